/*
 * Joins SQL statements and display texts out of plain strings, touching neither a database nor a
 * widget; names are quoted through the function the caller hands in.
 */
#include "schema/indexviewtexts.h"

#include <QList>

namespace IndexViewTexts {

QString proposedIndexName(const QString& table, const QString& field)
{
    return QStringLiteral("IDX_") + table + QLatin1Char('_') + field;
}

QString createIndexStatement(bool unique, const QString& index, const QString& table,
                             const QString& column, const QuoteName& quote)
{
    return (unique ? QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ")
                   : QStringLiteral("CREATE INDEX IF NOT EXISTS "))
           + (index.isEmpty() ? QString() : SqlText::nameInSql(index, quote)) + QStringLiteral(" ON ")
           + quote(table) + QStringLiteral(" (") + SqlText::nameInSql(column, quote) + QLatin1Char(')');
}

QString dropViewStatement(const QString& view, const QuoteName& quote)
{
    return QStringLiteral("DROP VIEW IF EXISTS ") + SqlText::nameInSql(view, quote) + QLatin1Char(';');
}

QString triggerSizeText(const QString& sql)
{
    // toUcs4 folds a surrogate pair into one element, so a letter followed by an emoji gives "2
    // Bytes", while QString's own size() would count 3.
    return QString::number(sql.toUcs4().size()) + QStringLiteral(" Bytes");
}

} // namespace IndexViewTexts
