#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "controls/classbuttons.h"
#include "database/sqltext.h"
#include "mainwindow/roundrectangle.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/schemalisttexts.h"
#include "schema/windowtrigger.h"
#include "schema/windowview.h"

#include <QPushButton>

// The schema list's handlers: expanding a table row, the selection, the
// double-click, the keys that drop the selected object, and the colours of the
// legend above the list.

namespace {

bool sameText(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

SchemaListBox* WindowDelvorant::schemaList() const
{
    return static_cast<SchemaListBox*>(c_.ListboxTabellen);
}

void WindowDelvorant::ListboxTabellen_ExpandRow(int row)
{
    // Rows appended now become the row's children: its fields, then its indexes.
    const QString table = schemaList()->cell(row, 0);
    DatabaseFieldsMaster(table, true);
    DatabaseIndexes(table);
}

void WindowDelvorant::ListboxTabellen_Change()
{
    SchemaListBox* list = schemaList();
    for (QPushButton* b : {BevelButtonCreateField(), BevelButtonDuplicateTable(),
                           BevelButtonCreateView(), BevelButtonCreateIndex()})
        b->setEnabled(false);

    const int row = list->listIndex();
    if (row >= 0 && !list->cell(row, 10).isEmpty()) {
        // A field row offers a new index on it and a new column in its table; an
        // index row offers nothing. The grid, IsEditable and New Record stay.
        if (!sameText(list->cell(row, 1), "Index")) {
            BevelButtonCreateIndex()->setEnabled(true);
            BevelButtonCreateField()->setEnabled(true);
        }
        return;
    }

    if (row >= 0) {
        const QString kind = list->cell(row, 30);
        if (sameText(kind, "Tabelle")) {
            BevelButtonDuplicateTable()->setEnabled(true);
            BevelButtonCreateField()->setEnabled(true);
            BevelButtonCreateView()->setEnabled(true);
            IsEditable = true;
        } else if (sameText(kind, "View")) {
            IsEditable = false;
        }
        BevelButtonNewRecord()->setEnabled(IsEditable);
    }

    if (row < 0) {
        ListboxTableReset();
        return;
    }
    const QString table = list->cell(row, 0);
    DatabaseDaten(table, QStringLiteral("SELECT * FROM ") + GetTableWithQuotes(table));

    // A table that had no records when the tables were read shows no count.
    if (list->cell(row, 1).isEmpty()) {
        BevelButtonRecords()->setText(QString());
        BevelButtonRecords()->setToolTip(QString());
    }
}

void WindowDelvorant::ListboxTabellen_DoubleClick()
{
    SchemaListBox* list = schemaList();
    const int row = list->listIndex();
    if (row < 0)
        return;

    // A field or index row shows its details.
    if (!list->cell(row, 10).isEmpty()) {
        ModuleGlobal::ALERT(this,
                            SchemaListTexts::fieldDetails(list->cell(row, 0), list->cell(row, 1),
                                                          list->cell(row, 23), list->cell(row, 21),
                                                          list->cell(row, 22)),
                            QString());
        return;
    }

    // In a database mirrored from the VARNO server a table row fetches its
    // records; a view cannot take them and opens the view editor as anywhere else.
    if (sameText(list->cell(row, 30), "Tabelle") && IsVARNOdatabase()) {
        VARNOLiveReload(row);
        return;
    }

    const QString name = list->cell(row, 0);
    if (sameText(list->cell(row, 30), "View")) {
        // A view row never expands; one missing from the view list does nothing.
        // The editor gets the view's own statement, all the engine reads of its
        // stored text: whatever a file stores after it never reaches the editor,
        // whose text is run as it stands.
        const int i = ArrayViewName.indexOf(name);
        if (i > 0)
            WindowView::ShowMe(this, SqlText::firstStatement(ArrayViewSQL.at(i)), name);
        return;
    }
    if (ArrayTriggerTablename.contains(name)) {
        WindowTrigger::ShowMe(this, name);
        return;
    }
    list->setRowExpanded(row, !list->isRowExpanded(row));
}

bool WindowDelvorant::ListboxTabellen_KeyDown(const QString& key)
{
    const ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
    if (code != 8 && code != 127)
        return false;
    SchemaListBox* list = schemaList();
    const int row = list->listIndex();
    if (row < 0)
        return false;
    const QString kind = list->cell(row, 30);
    if (sameText(kind, "Tabelle"))
        DeleteTable();
    else if (sameText(kind, "View"))
        DeleteView();
    else if (sameText(kind, "Index"))
        DeleteIndex();
    // A field row drops nothing, and the key goes no further either.
    return true;
}

void WindowDelvorant::RoundRectangle1_Open() { RoundRectangle1()->setFillColor(QColor(0x62, 0x68, 0xFF)); }

void WindowDelvorant::RoundRectangle2_Open() { RoundRectangle2()->setFillColor(QColor(0xF0, 0xC8, 0x32)); }

void WindowDelvorant::RoundRectangle3_Open() { RoundRectangle3()->setFillColor(QColor(0x00, 0xA7, 0x00)); }

void WindowDelvorant::RoundRectangle4_Open() { RoundRectangle4()->setFillColor(QColor(0xEE, 0x7D, 0x5E)); }

// The trigger bar is white, the colour the swatch already has.
void WindowDelvorant::RoundRectangle5_Open() {}
