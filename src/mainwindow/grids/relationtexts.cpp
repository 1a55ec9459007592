/*
 * Turns a chosen pair of tables into the SQL that finds related rows, without running anything or
 * keeping state. A record picked from the relation list becomes a choice with a key and a target
 * side, which is then widened into two column lists. The key list goes into the query that reads
 * the selected row's values, and those values go with the target list into the query for the
 * related rows. All these lists are paired by index, so their order must survive from one step to
 * the next.
 */
#include "mainwindow/grids/relationtexts.h"

#include "database/sqltext.h"

#include <optional>

namespace RelationTexts {

namespace {

// Table names are matched through this, while relationColumns compares column names exactly.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString field(const QString& record, int n)
{
    // QString::section counts from 0, so n = 2 on "a\tb\tc" takes section 1, "b". n must be at
    // least 1: 0 would become -1, which counts from the right and yields the last field.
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
        const bool foreignKey = field(record, 1).isEmpty();
        if (sameName(source.table, table) && sameName(related.table, relatedTable))
            choice = {true, source, related, foreignKey, true};
        // Deliberately no else: for a table related to itself both tests hold and this one
        // overwrites the first. Source T.a and related T.b then end as key b and target a.
        if (sameName(source.table, relatedTable) && sameName(related.table, table))
            choice = {true, related, source, foreignKey, false};
    }
    return choice;
}

Columns relationColumns(const Choice& choice, const QList<ForeignKeyRow>& rows,
                        const QStringList& parentKey)
{
    Columns own{{choice.key.field1}, {choice.target.field1}};
    // The key side alone decides on the second pair, which keeps both lists equally long.
    if (!choice.key.field2.isEmpty()) {
        own.key << choice.key.field2;
        own.target << choice.target.field2;
    }
    if (!choice.foreignKey)
        return own;

    // The record holds the pair's columns as the relation list cut them.
    const Side& child = choice.keyIsSource ? choice.key : choice.target;
    const Side& parent = choice.keyIsSource ? choice.target : choice.key;
    const auto cut = [](const QString& name) { return name.section(QLatin1Char(','), 0, 0); };
    // Optional because 0 is a valid foreign-key id. The loop does not stop at a match, so a later
    // fitting key replaces an earlier one.
    std::optional<qint64> id;
    for (const ForeignKeyRow& row : rows)
        if (sameName(row.parent, parent.table) && cut(row.from) == child.field1
            && cut(row.to) == parent.field1)
            id = row.id;
    if (!id)
        return own;

    QStringList from;
    QStringList to;
    for (const ForeignKeyRow& row : rows) {
        // Rows sharing the id are the pairs of one composite key: a record holding only a and x
        // widens to {a, b} and {x, y} when the key also pairs b with y.
        if (row.id != *id)
            continue;
        from << row.from;
        to << row.to;
    }
    // A key that names no parent column refers to the parent's whole primary key.
    if (to.contains(QString())) {
        // With unequal counts, pairing by index would join the wrong columns or leave some without
        // a partner.
        if (parentKey.size() != to.size())
            return own;
        to = parentKey;
    }
    // `from` belongs to the child table, so the lists swap when the key side is the parent.
    return choice.keyIsSource ? Columns{from, to} : Columns{to, from};
}

QString keyQuery(const QString& table, const QStringList& fields, const QString& keyColumn,
                 const QString& rowKey, const QuoteName& quote)
{
    return keyQuery(table, fields, QStringList{keyColumn}, QStringList{rowKey}, quote);
}

// Needs at least one key column, since the condition is built from them alone.
QString keyQuery(const QString& table, const QStringList& fields, const QStringList& keyColumns,
                 const QStringList& rowKey, const QuoteName& quote)
{
    QStringList selected;
    for (const QString& f : fields)
        selected << SqlText::nameInSql(f, quote);
    QStringList pairs;
    for (qsizetype i = 0; i < keyColumns.size(); ++i)
        pairs << SqlText::nameInSql(keyColumns.at(i), quote) + QStringLiteral(" = ")
                     + SqlText::literal(rowKey.value(i));
    return QStringLiteral("SELECT ") + selected.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
           + quote(table) + QStringLiteral(" WHERE ") + pairs.join(QStringLiteral(" AND "));
}

QString keyQuery(const Side& key, const QString& keyColumn, const QString& rowKey,
                 const QuoteName& quote)
{
    QStringList fields{key.field1};
    if (!key.field2.isEmpty())
        fields << key.field2;
    return keyQuery(key.table, fields, keyColumn, rowKey, quote);
}

QString untoldRecordMessage(const QString& table, const QStringList& keyColumns, bool hasRowid)
{
    const QString lead = QStringLiteral("The related records are not shown: ");
    // Tested first, because the wording for tables with a rowid would otherwise name the rowid
    // twice, once as itself and once as the key.
    if (keyColumns.size() == 1 && sameName(keyColumns.first(), QStringLiteral("rowid")))
        return lead + QStringLiteral("the grid does not show the rowid of the selected row, the "
                                     "only key of ")
               + table + QStringLiteral(" to find its record by.");
    const QString key = (keyColumns.size() > 1 ? QStringLiteral("every column of the key of ")
                                                : QStringLiteral("the key of "))
                        + table + QStringLiteral(" (") + keyColumns.join(QStringLiteral(", "))
                        + QStringLiteral(")");
    if (hasRowid)
        return lead + QStringLiteral("the grid shows neither the rowid of the selected row nor ")
               + key + QStringLiteral(", which would find its record.");
    return lead + QStringLiteral("the grid does not show ") + key
           + QStringLiteral(", which would find the selected row's record.");
}

QString relatedRowsQuery(const QString& table, const QStringList& fields, const QStringList& values,
                         const QuoteName& quote, const QString& columns)
{
    QStringList pairs;
    for (qsizetype i = 0; i < fields.size(); ++i)
        pairs << SqlText::nameInSql(fields.at(i), quote) + QStringLiteral(" = ")
                     + SqlText::literal(values.value(i));
    // `columns` enters the statement as it is, so it must already be written for SQL.
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + quote(table)
           + QStringLiteral(" WHERE ") + pairs.join(QStringLiteral(" AND "));
}

QString relatedRowsQuery(const Side& target, bool twoFields, const QString& value1,
                         const QString& value2, const QuoteName& quote, const QString& columns)
{
    QStringList fields{target.field1};
    if (twoFields)
        fields << target.field2;
    // Both values are passed either way; the number of fields decides how many are used, so value2
    // is ignored for a single field.
    return relatedRowsQuery(target.table, fields, {value1, value2}, quote, columns);
}

} // namespace RelationTexts
