#include "transfer/fielddefinitiontexts.h"

#include <QStringList>

namespace FieldDefinitionTexts {

bool isIncluded(const FieldDefinition& row) { return row.included && !row.name.isEmpty(); }

QList<int> includedRows(const QList<FieldDefinition>& rows)
{
    QList<int> numbers;
    for (int i = 0; i < rows.size(); ++i)
        if (isIncluded(rows.at(i)))
            numbers.append(i + 1);
    return numbers;
}

QString includedRowList(const QList<int>& rows)
{
    QStringList numbers;
    for (int row : rows)
        numbers << QString::number(row);
    return numbers.join(QLatin1Char(','));
}

QString createTableStatement(const QString& table, const QList<FieldDefinition>& rows,
                             const QuoteName& quote)
{
    QStringList columns;
    for (const FieldDefinition& row : rows)
        if (isIncluded(row))
            columns << TableTexts::columnText(row, quote);
    return QStringLiteral("CREATE TABLE ") + quote(table) + QStringLiteral(" (")
           + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString copyDescriptor(const QString& table, bool copyRecords,
                       const QList<FieldDefinition>& rows, const QuoteName& quote)
{
    const QChar separator(1);
    return table + separator + (copyRecords ? QLatin1Char('1') : QLatin1Char('0')) + separator
           + includedRowList(includedRows(rows)) + separator
           + createTableStatement(table, rows, quote) + separator;
}

} // namespace FieldDefinitionTexts
