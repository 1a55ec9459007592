#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "app/moduleglobal.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "platform/dbreport.h"

#include <QPrinter>
#include <QPushButton>

// Report definitions per table and the report button. The definitions live only
// in the window's memory, one per table, and are gone with the window.

QString WindowDelvorant::ReportGet(const QString& table) const
{
    const int i = ArrayReportTable.indexOf(table);
    return i > 0 ? ArrayReportXML.at(i) : QString();
}

void WindowDelvorant::ReportSet(const QString& table, const QString& xml)
{
    const int i = ArrayReportTable.indexOf(table);
    if (i > 0) {
        ArrayReportXML.set(i, xml);
    } else {
        ArrayReportTable.append(table);
        ArrayReportXML.append(xml);
    }
    ReportChanged = true;
}

void WindowDelvorant::bindReport()
{
    BevelButtonReport_Open();
    connect(BevelButtonReport(), &QPushButton::clicked, this, [this] { BevelButtonReport_Action(); });
}

void WindowDelvorant::BevelButtonReport_Open()
{
    BevelButtonReport()->setVisible(2 <= qint64(DELVORANT_VERSION_MAJOR));
}

void WindowDelvorant::BevelButtonReport_Action()
{
    DBReport report;
    if (!CurrentRecordSet || CurrentTable.isEmpty()) {
        ModuleGlobal::ALERT(nullptr, QStringLiteral("Please select a table first"), QString());
        return;
    }
    const QString definition = ReportGet(CurrentTable);

    if (!ModuleGlobal::pageSetupReady())
        return;
    report.PrinterSettings = ReportTexts::pageSettingsText(*ModuleGlobal::pageSetup);
    report.Name = CurrentTable + QStringLiteral(" list");

    // The grid has read its record set to the end; the report reads it again from
    // the first record, without the rowid the grid fetched out of sight. A statement
    // that writes is not run a second time: the report then takes the rows the grid
    // shows.
    const GridResult& shown = ListboxDaten()->result();
    const int hidden = qMax(0, CurrentRecordSet->fieldCount() - shown.columnCount());
    if (CurrentRecordSet->moveFirst()) {
        report.RecordSet(0, CurrentRecordSet, hidden + 1);
    } else {
        ReportRows rows;
        for (int c = 0; c < shown.filledColumns(); ++c)
            rows.fields << shown.heading(c);
        for (int r = 0; r < shown.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < shown.filledColumns(); ++c)
                row << shown.text(r, c);
            rows.rows.append(row);
        }
        report.RecordSet(0, rows);
    }

    report.LoadXML(definition);
    report.Designer(true);
    if (report.GetXML() != definition)
        ReportSet(CurrentTable, report.GetXML());
}
