#pragma once

#include "schema/indexviewtexts.h"

#include <QList>
#include <QString>
#include <QStringList>

// The SELECT statement of the query builder: plain functions of the ticked columns
// and the condition rows. The dialog gathers the values and calls them; the main
// window asks for the same statement with the table's rowid in front, so that the
// rows it shows can be written back.
namespace QueryTexts {

// Quotes a table or column name for SQL: the main window's GetTableWithQuotes.
using QuoteName = IndexViewTexts::QuoteName;

// The nine comparison names, in the order the condition grid offers them; the
// first is the comparison of a new condition.
QStringList comparisonNames();

// The SQL that follows a column name in a condition. "is equal to" and the three
// LIKE forms put the value between single quotes, its own single quotes doubled;
// the five other relational comparisons insert it as typed (a number, a name or
// an expression; a text there carries its own quotes). The name is matched
// without regard to letter case; an unknown name gives the empty text.
QString comparison(const QString& name, const QString& value);

// One row of the condition grid as it reads: operator (ignored in the first row),
// column name (with or without the key marker), comparison name and value.
struct Condition
{
    QString op;
    QString field;
    QString comparison;
    QString value;
};

// What the dialog's two lists hold.
struct Query
{
    QString table;
    // The ticked columns, in list order, and how many columns the list has.
    QStringList tickedColumns;
    int columnCount = 0;
    QList<Condition> conditions;
};

// The column part: "*" when every column is ticked (also for an empty list),
// otherwise the ticked names joined by "," without blanks, each bare where it can
// stand bare.
QString columnPart(const Query& query, const QuoteName& quote);

// " WHERE a = 'x' AND b > 3 OR ...": the first row after WHERE, each later one
// after its operator in upper case, the key marker taken off every column name.
// The empty text for no rows.
QString whereClause(const QList<Condition>& conditions, const QuoteName& quote);

// "SELECT <columns> FROM <table><where>", the table always quoted.
QString selectStatement(const Query& query, const QuoteName& quote);

// The same statement with the table's rowid read first, under the name given
// (rowid, _rowid_, oid or the INTEGER PRIMARY KEY column).
QString selectWithRowid(const Query& query, const QString& rowidName, const QuoteName& quote);

} // namespace QueryTexts
