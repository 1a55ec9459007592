#include "platform/dbreport.h"

#include "platform/dbreportdesigner.h"
#include "platform/dbreportprint.h"
#include "platform/dialogseam.h"
#include "platform/recordset.h"

QString& DBReport::BrandName()
{
    static QString name = QStringLiteral("DBReport");
    return name;
}

void DBReport::RecordSet(int index, const RecordSetPtr& rs, int firstField)
{
    if (index != 0)
        return;
    rows_ = rs ? ReportTexts::readRows(*rs, firstField) : ReportRows();
}

void DBReport::RecordSet(int index, const ReportRows& rows)
{
    if (index == 0)
        rows_ = rows;
}

void DBReport::LoadXML(const QString& text)
{
    if (text.isEmpty())
        return;
    ReportDefinition read;
    QString reason;
    if (!ReportTexts::fromXml(text, read, &reason)) {
        dialogs().message(nullptr, QMessageBox::Warning,
                          QStringLiteral("The report definition could not be read."),
                          reason + QStringLiteral("\nThe report starts with an empty definition."));
        return;
    }
    definition_ = read;
    loaded_ = read;
    loadedXml_ = text;
}

void DBReport::Designer(bool /*modal*/)
{
    // Columns the definition does not size start as wide as their texts need on
    // the page, all of them within its width.
    const QList<int> widths = ReportPrint::startWidths(
        rows_, ReportPrint::printableWidth(PrinterSettings, definition_.landscape));
    const ReportDefinition shown = ReportTexts::effective(definition_, rows_.fields, Name, widths);
    ReportDesigner designer(BrandName() + QStringLiteral(" - ") + Name, shown, rows_,
                            PrinterSettings, widths);
    if (dialogs().exec(&designer) != QDialog::Accepted)
        return;
    // What the designer showed unchanged keeps the definition as it was, so an
    // empty definition stays empty.
    const ReportDefinition designed = designer.definition();
    if (designed != shown)
        definition_ = designed;
}

QString DBReport::GetXML() const
{
    if (definition_ == loaded_)
        return loadedXml_;
    return ReportTexts::toXml(definition_);
}
