#include "mainwindow/grids/relationtexts.h"

#include "database/sqltext.h"

namespace RelationTexts {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString field(const QString& record, int n)
{
    return record.section(QLatin1Char('\t'), n - 1, n - 1);
}

Choice chooseRelation(const StringList& relations, const QString& table,
                      const QString& relatedTable)
{
    Choice choice;
    for (int i = 1; i <= relations.lastIndex(); ++i) {
        const QString record = relations.at(i);
        const Side source{field(record, 2), field(record, 3), field(record, 4)};
        const Side related{field(record, 5), field(record, 6), field(record, 7)};
        if (sameName(source.table, table) && sameName(related.table, relatedTable))
            choice = {true, source, related};
        if (sameName(source.table, relatedTable) && sameName(related.table, table))
            choice = {true, related, source};
    }
    return choice;
}

QString keyQuery(const Side& key, const QString& keyColumn, const QString& rowKey,
                 const QuoteName& quote)
{
    QString sql = QStringLiteral("SELECT ") + SqlText::nameInSql(key.field1, quote);
    if (!key.field2.isEmpty())
        sql += QLatin1Char(',') + SqlText::nameInSql(key.field2, quote);
    return sql + QStringLiteral(" FROM ") + quote(key.table) + QStringLiteral(" WHERE ")
           + SqlText::nameInSql(keyColumn, quote) + QStringLiteral(" = ") + SqlText::literal(rowKey);
}

QString relatedRowsQuery(const Side& target, bool twoFields, const QString& value1,
                         const QString& value2, const QuoteName& quote, const QString& columns)
{
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ")
                  + quote(target.table) + QStringLiteral(" WHERE ") + SqlText::nameInSql(target.field1, quote)
                  + QStringLiteral(" = ") + SqlText::literal(value1);
    if (twoFields)
        sql += QStringLiteral(" AND ") + SqlText::nameInSql(target.field2, quote) + QStringLiteral(" = ")
               + SqlText::literal(value2);
    return sql;
}

} // namespace RelationTexts
