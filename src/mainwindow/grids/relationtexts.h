#pragma once

#include "database/sqltext.h"
#include "platform/stringlist.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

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
// its target side to the related one. A record read from a foreign key (it names
// no file) has its child table on the record's source side.
struct Choice
{
    bool found = false;
    Side key;
    Side target;
    bool foreignKey = false;
    bool keyIsSource = false;
};

// Walks every record; the last one that joins the two tables, read in either
// direction, wins. A record of a table to itself is read backwards.
Choice chooseRelation(const StringList& relations, const QString& table,
                      const QString& relatedTable);

// The columns a chosen relation joins, pair by pair: the key side's and the
// target side's.
struct Columns
{
    QStringList key;
    QStringList target;
};

// One row of the engine's foreign-key list of a table: the foreign key's id, its
// parent table, and one column pair (`to` empty where the key names no parent
// column).
struct ForeignKeyRow
{
    qint64 id = 0;
    QString parent;
    QString from;
    QString to;
};

// The columns of a chosen relation. A stored record joins its first fields, and
// its second ones when the key side has one. A record read from a foreign key
// stands for every pair of that key: the last foreign key among `rows` (the
// child table's list, in the engine's order) to the record's parent that holds
// the record's pair. A key that names no parent column refers to `parentKey`,
// the parent's primary-key columns in the key's order ("rowid" for a table that
// declares none). When no foreign key fits, the record's own fields stand.
Columns relationColumns(const Choice& choice, const QList<ForeignKeyRow>& rows,
                        const QStringList& parentKey);

// "SELECT f1[,f2...] FROM [table] WHERE keyColumn = 'rowKey'": the key values of
// the selected row.
QString keyQuery(const QString& table, const QStringList& fields, const QString& keyColumn,
                 const QString& rowKey, const QuoteName& quote);
// The same for a row told by several key columns: "... WHERE k1 = 'v1' AND k2 = 'v2'",
// one pair per key column, its value from `rowKey` (empty past its end).
QString keyQuery(const QString& table, const QStringList& fields, const QStringList& keyColumns,
                 const QStringList& rowKey, const QuoteName& quote);
QString keyQuery(const Side& key, const QString& keyColumn, const QString& rowKey,
                 const QuoteName& quote);
// Why a selected row shows no related records when it does not tell its record:
// the key columns of the table that the grid would have to show ("rowid" alone
// for a table without a primary key), and whether the table has a rowid that
// the grid could have kept.
QString untoldRecordMessage(const QString& table, const QStringList& keyColumns, bool hasRowid);

// "SELECT <columns> FROM [table] WHERE f1 = 'v1'[ AND f2 = 'v2'...]": the related
// rows, one pair per field, its value from `values` (empty past their end).
QString relatedRowsQuery(const QString& table, const QStringList& fields, const QStringList& values,
                         const QuoteName& quote, const QString& columns = QStringLiteral("*"));
// The same for a side's first field, and its second when `twoFields`.
QString relatedRowsQuery(const Side& target, bool twoFields, const QString& value1,
                         const QString& value2, const QuoteName& quote,
                         const QString& columns = QStringLiteral("*"));

} // namespace RelationTexts
