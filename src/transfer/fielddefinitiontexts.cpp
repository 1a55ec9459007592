/*
 * Builds the SQL and the descriptor texts for a new table from a list of field rows. Everything
 * rests on isIncluded: the row numbers, the column lists and the key all pass over rows that fail
 * it, so they agree with each other. The copy statement differs from the plain one in how it
 * writes keys, stored defaults and generated columns, and copyDescriptor packs that statement
 * together with the row numbers. The functions keep no state and leave their input unchanged;
 * quoting is left to the function the caller passes in.
 */
#include "transfer/fielddefinitiontexts.h"

#include "database/sqltokens.h"

#include <QStringList>
#include <algorithm>
#include <climits>

namespace FieldDefinitionTexts {

bool isIncluded(const FieldDefinition& row) { return row.included && !row.name.isEmpty(); }

// Numbers count all rows, not just the included ones: with the second of three rows unticked the
// result is 1, 3.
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

// For example, CURRENT_TIMESTAMP gives " DEFAULT CURRENT_TIMESTAMP", while 1+2 gives " DEFAULT
// (1+2)". The leading blank lets the caller append the clause directly to the column text.
QString storedDefaultClause(const QString& storedDefault)
{
    if (storedDefault.isEmpty())
        return QString();
    // The engine reports a default as the text of its expression, without the
    // parentheses an expression needs after DEFAULT. In parentheses a name would
    // name a column, which a default cannot use: it goes back as written.
    if (SqlTokens::isSingleName(storedDefault))
        return QStringLiteral(" DEFAULT ") + storedDefault;
    return QStringLiteral(" DEFAULT (") + storedDefault + QLatin1Char(')');
}

namespace {

QString copyColumnText(const FieldDefinition& row, bool columnKey, const QuoteName& quote)
{
    QString text = TableTexts::columnName(row.name, quote) + QLatin1Char(' ') + row.type;
    if (columnKey)
        text += QStringLiteral(" PRIMARY KEY");
    if (row.notNull)
        text += QStringLiteral(" NOT NULL");
    // The stored text counts only while the default cell still equals it. With 1+2 stored and 1+2
    // in the cell, the clause is DEFAULT (1+2); once the cell is edited to 5, the text is the
    // user's and takes the ordinary route through defaultClause.
    if (!row.storedDefault.isEmpty() && row.defaultValue == row.storedDefault)
        text += storedDefaultClause(row.storedDefault);
    else
        text += TableTexts::defaultClause(row.defaultValue);
    if (!row.generated.isEmpty())
        text += QStringLiteral(" GENERATED ALWAYS AS (") + row.generatedExpression
                + QStringLiteral(") ") + row.generated;
    return text;
}

} // namespace

QString copyTableStatement(const QString& table, const QList<FieldDefinition>& rows,
                           const QuoteName& quote, bool withoutRowid, bool strict)
{
    QList<FieldDefinition> keyRows;
    for (const FieldDefinition& row : rows)
        if (isIncluded(row) && row.primaryKey)
            keyRows << row;
    // SQLite accepts one PRIMARY KEY per table, so two or more key columns need a table
    // constraint, and the column texts then carry no key of their own. A single key stays with its
    // column.
    const bool tableKey = keyRows.size() > 1;

    QStringList columns;
    for (const FieldDefinition& row : rows)
        if (isIncluded(row))
            columns << copyColumnText(row, row.primaryKey && !tableKey, quote);
    if (tableKey) {
        // Source key positions first, in their order; 0 means none and goes last.
        std::stable_sort(keyRows.begin(), keyRows.end(),
                         [](const FieldDefinition& a, const FieldDefinition& b) {
                             // Mapping 0 to INT_MAX sorts rows without a source position last, and
                             // the stable sort keeps their grid order. Rows a, b, c with positions
                             // 2, 0, 1 come out as c, a, b.
                             const int pa = a.keyPosition > 0 ? a.keyPosition : INT_MAX;
                             const int pb = b.keyPosition > 0 ? b.keyPosition : INT_MAX;
                             return pa < pb;
                         });
        QStringList names;
        for (const FieldDefinition& row : keyRows)
            names << TableTexts::columnName(row.name, quote);
        columns << QStringLiteral("PRIMARY KEY(") + names.join(QStringLiteral(", "))
                       + QLatin1Char(')');
    }
    QStringList options;
    if (withoutRowid)
        options << QStringLiteral("WITHOUT ROWID");
    if (strict)
        options << QStringLiteral("STRICT");
    // With both options the text ends in ") WITHOUT ROWID, STRICT"; with neither, nothing follows
    // the closing parenthesis, not even a blank.
    return QStringLiteral("CREATE TABLE ") + quote(table) + QStringLiteral(" (")
           + columns.join(QStringLiteral(", ")) + QLatin1Char(')')
           + (options.isEmpty() ? QString() : QLatin1Char(' ') + options.join(QStringLiteral(", ")));
}

QString copyDescriptor(const QString& table, bool copyRecords,
                       const QList<FieldDefinition>& rows, const QuoteName& quote)
{
    // A control character separates the fields because the row list and the statement contain
    // commas and blanks themselves.
    const QChar separator(1);
    return table + separator + (copyRecords ? QLatin1Char('1') : QLatin1Char('0')) + separator
           + includedRowList(includedRows(rows)) + separator
           + copyTableStatement(table, rows, quote) + separator;
}

} // namespace FieldDefinitionTexts
