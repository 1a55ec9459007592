/*
 * Assembles the query builder's SELECT from plain values, without a database or any state. Both
 * statement functions go through fromColumns(), which puts the column part before the quoted table
 * and the text of whereClause(). That in turn asks comparison() for what follows each column name.
 */
#include "tools/querytexts.h"

#include "database/sqltext.h"
#include "relations/relationrows.h"

namespace QueryTexts {

namespace {

QString fromColumns(const QString& columns, const Query& query, const QuoteName& quote)
{
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + quote(query.table)
           + whereClause(query.conditions, quote);
}

} // namespace

// The position of a name here is the case number in comparison(), so a name added or moved needs
// the same change there.
QStringList comparisonNames()
{
    return {QStringLiteral("is equal to"),
            QStringLiteral("is not equal to"),
            QStringLiteral("is greater than"),
            QStringLiteral("is greater than or equal to"),
            QStringLiteral("is less than"),
            QStringLiteral("is less than or equal to"),
            QStringLiteral("contains"),
            QStringLiteral("beginns"),
            QStringLiteral("ends")};
}

QString comparison(const QString& name, const QString& value)
{
    const QStringList names = comparisonNames();
    int index = -1;
    // The loop stops at the first match; without one the index stays -1 and falls to the default
    // case.
    for (int i = 0; i < names.size() && index < 0; ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            index = i;
    switch (index) {
    case 0:
        return QStringLiteral(" = ") + SqlText::literal(value);
    case 1:
        return QStringLiteral(" != ") + value;
    case 2:
        return QStringLiteral(" > ") + value;
    case 3:
        return QStringLiteral(" >= ") + value;
    case 4:
        return QStringLiteral(" < ") + value;
    case 5:
        return QStringLiteral(" <= ") + value;
    case 6:
        // The percent signs are joined on before the quoting, so they end up inside the literal:
        // "ab" gives LIKE '%ab%'.
        return QStringLiteral(" LIKE ") + SqlText::literal(QLatin1Char('%') + value + QLatin1Char('%'));
    case 7:
        return QStringLiteral(" LIKE ") + SqlText::literal(value + QLatin1Char('%'));
    case 8:
        return QStringLiteral(" LIKE ") + SqlText::literal(QLatin1Char('%') + value);
    default:
        return QString();
    }
}

QString columnPart(const Query& query, const QuoteName& quote)
{
    // Only the counts are compared, so columnCount must belong to the same list the ticked names
    // came from.
    if (query.tickedColumns.size() == query.columnCount)
        return QStringLiteral("*");
    QStringList names;
    for (const QString& name : query.tickedColumns)
        names << SqlText::nameInSql(name, quote);
    return names.join(QLatin1Char(','));
}

QString whereClause(const QList<Condition>& conditions, const QuoteName& quote)
{
    QString out;
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        const Condition& c = conditions.at(i);
        out += i == 0 ? QStringLiteral(" WHERE ")
                      : QLatin1Char(' ') + c.op.toUpper() + QLatin1Char(' ');
        // The marker comes off before the name is quoted, as it would otherwise count as part of
        // the name.
        out += SqlText::nameInSql(RelationRows::withoutKeyMarker(c.field), quote);
        out += comparison(c.comparison, c.value);
    }
    return out;
}

QString selectStatement(const Query& query, const QuoteName& quote)
{
    return fromColumns(columnPart(query, quote), query, quote);
}

QString selectWithRowid(const Query& query, const QString& rowidName, const QuoteName& quote)
{
    // The rowid becomes the first result column and moves the others one place on. With every
    // column ticked the list reads "rowid, *", so an INTEGER PRIMARY KEY named as the rowid is
    // read twice.
    return fromColumns(SqlText::nameInSql(rowidName, quote) + QStringLiteral(", ")
                           + columnPart(query, quote),
                       query, quote);
}

} // namespace QueryTexts
