/*
 * Turns column values into CREATE TABLE and ALTER TABLE text, and words the notes for a refused
 * type. Both statements take a column's name from columnName and its default from defaultClause,
 * so these read alike in either one. The type text is copied in unchanged, so it has to be checked
 * before a statement is built.
 */
#include "schema/tabletexts.h"

#include "app/moduleglobal.h"
#include "database/sqltext.h"

namespace TableTexts {

QString typeRefusedText(const QString& column)
{
    return QStringLiteral("The type of the column \"") + column
           + QStringLiteral("\" is not a column type.");
}

QString typeRefusedExplanation(const QString& type)
{
    return QStringLiteral("A column type is one or more words of letters, digits and "
                          "underscores, optionally followed by a size in parentheses such as "
                          "VARCHAR(80) or DECIMAL(10, 2). The type reads: ")
           + type;
}

QString columnName(const QString& name, const QuoteName& quote)
{
    return name.isEmpty() ? name : SqlText::nameInSql(name, quote);
}

QString defaultClause(const QString& value)
{
    if (value.isEmpty())
        return QString();
    // A keyword must stay bare: quoted as 'CURRENT_DATE' it would store those letters instead of
    // the day's date. Other text becomes a literal, so it's turns into 'it''s'.
    if (ModuleGlobal::ArrayDefaultCommandos.contains(value))
        return QStringLiteral(" DEFAULT ") + value;
    return QStringLiteral(" DEFAULT ") + SqlText::literal(value);
}

QString columnText(const FieldRow& row, const QuoteName& quote)
{
    QString text = columnName(row.name, quote) + QLatin1Char(' ') + row.type;
    if (row.primaryKey)
        text += QStringLiteral(" PRIMARY KEY");
    if (row.notNull)
        text += QStringLiteral(" NOT NULL");
    return text + defaultClause(row.defaultValue);
}

QString createTableStatement(const QString& table, const QList<FieldRow>& rows,
                             const QuoteName& quote, const QString& separator)
{
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quote(table)
                  + QStringLiteral(" (") + separator;
    for (const FieldRow& row : rows) {
        if (row.name.isEmpty())
            continue;
        sql += columnText(row, quote) + QLatin1Char(',') + separator;
    }
    // The last column takes no comma; without any column nothing is cut.
    const QString lastComma = QLatin1Char(',') + separator;
    if (sql.endsWith(lastComma))
        sql.chop(lastComma.size());
    // The chop took the last separator along with the comma, so it is added again to put the
    // parenthesis on its own line.
    return sql + separator + QLatin1Char(')');
}

QString addColumnStatement(const QString& table, const QString& column, const QString& type,
                           bool notNull, const QString& defaultValue, const QuoteName& quote)
{
    const QChar cr(13);
    QString sql = QStringLiteral("ALTER TABLE ") + quote(table) + QLatin1Char(' ') + cr;
    sql += QStringLiteral("ADD COLUMN ") + columnName(column, quote) + QLatin1Char(' ') + type + cr;
    if (notNull)
        sql += QStringLiteral(" NOT NULL") + cr;
    // Without this test an empty default would still add its CR and leave a blank line, since
    // defaultClause returns empty text for it.
    if (!defaultValue.isEmpty())
        sql += defaultClause(defaultValue) + cr;
    return sql;
}

} // namespace TableTexts
