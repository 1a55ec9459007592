#pragma once

#include "platform/stringlist.h"

#include "database/sqltext.h"

#include <QString>

// The relation lookup and the two statements of the related-records grid: plain
// functions of values. The window gathers the values and runs the statements.
namespace RelationTexts {

// The quoting of a name that cannot stand bare: the main window's GetTableWithQuotes.
using QuoteName = SqlText::QuoteName;

// Field n (from 1) of a TAB-separated relation record; empty past its end.
QString field(const QString& record, int n);

// One end of a relation: a table and one or two of its fields.
struct Side
{
    QString table;
    QString field1;
    QString field2;
};

// The relation joining two tables: its key side belongs to the current table,
// its target side to the related one.
struct Choice
{
    bool found = false;
    Side key;
    Side target;
};

// Walks every record; the last one that joins the two tables, read in either
// direction, wins. A record of a table to itself is read backwards.
Choice chooseRelation(const StringList& relations, const QString& table,
                      const QString& relatedTable);

// "SELECT f1[,f2] FROM [table] WHERE keyColumn = 'rowKey'": the key values of the
// selected row.
QString keyQuery(const Side& key, const QString& keyColumn, const QString& rowKey,
                 const QuoteName& quote);

// "SELECT <columns> FROM [table] WHERE f1 = 'v1'[ AND f2 = 'v2']": the related rows.
// The second pair follows when the key side has a second field.
QString relatedRowsQuery(const Side& target, bool twoFields, const QString& value1,
                         const QString& value2, const QuoteName& quote,
                         const QString& columns = QStringLiteral("*"));

} // namespace RelationTexts
