#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

class RecordSet;

// The texts of the table dump: plain functions of values. A dump file is UTF-8
// text in which every statement is one entry ending with ";" and CR LF; each
// value is written in its own storage class, so that running the file in the
// sqlite3 shell or in this program gives back the same values and types.
namespace DumpTexts {

inline constexpr char kEntryEnd[] = ";\r\n";

// The schema query; the table name is bound as its one parameter.
QString schemaQuery();
// The data query of the whole table, the name already written for SQL.
QString defaultDataQuery(const QString& tableInSql);
// The first statement of the stored CREATE text (SqlText::firstStatement) with
// its first "CREATE TABLE" made "CREATE TABLE IF NOT EXISTS", then ";" and CR LF;
// ";" and CR LF alone when there is no text.
QByteArray createEntry(const QString& createText);
// A view's rows are dumped as the rows of a table of the view's name: "CREATE
// TABLE IF NOT EXISTS <name> (<column>, ...)", ";" and CR LF. The columns carry
// no declared type, so that every value reads back in the storage class it is
// written in; names already written for SQL.
QByteArray createTableEntry(const QString& tableInSql, const QStringList& columnsInSql);
// The query of a view's columns, in their order; the view's name bound as its
// one parameter. No rows when the name is not a view of the main database.
QString viewColumnsQuery();

// The INSERT entries stand in one transaction, so that a replay commits once,
// not once per row. It is written as a savepoint: it begins a transaction of its
// own, and it nests where the file runs inside one (a script run of this
// program, which refuses BEGIN and COMMIT, or a shell's open transaction).
inline constexpr char kTransactionStart[] = "SAVEPOINT dump;\r\n";
inline constexpr char kTransactionEnd[] = "RELEASE dump;\r\n";

// "INSERT INTO <table> (<column>, ...) VALUES (": the start of every INSERT
// entry, names already written for SQL.
QByteArray insertStart(const QString& tableInSql, const QStringList& columnsInSql);

// Value literals, appended to a line in the making.
void appendNull(QByteArray& line);
void appendInteger(QByteArray& line, qint64 value);
// 17 significant digits, so that the same double comes back; always with ".",
// "e" or "E", so that it comes back as a REAL; infinities as 1e999 and -1e999.
void appendReal(QByteArray& line, double value);
// Between single quotes with its own doubled. CR and LF go outside the quotes as
// char(13) and char(10): the sqlite3 shell reads a file line by line and would
// turn a CR LF inside a literal into LF. A text holding a NUL byte is written
// as CAST(X'<hex>' AS TEXT).
void appendText(QByteArray& line, QByteArrayView utf8);
// X'<hex>'.
void appendBlob(QByteArray& line, QByteArrayView bytes);
// The value of a record set's column (counted from 0) by its storage class.
void appendValue(QByteArray& line, const RecordSet& rs, int column);

// Appends one INSERT entry for the record set's current record: the start, the
// values of the given columns (counted from 0) joined by ", ", ");" and CR LF.
void appendInsertEntry(QByteArray& out, const QByteArray& start, const RecordSet& rs,
                       const QList<int>& columns);

// The query of a table's generated columns, the table's name bound: an INSERT
// cannot write them, their values follow from the others.
QString generatedColumnsQuery();

// The progress sheet's line while a table is dumped: "Dump <table>: <n> records...".
QString progressText(const QString& table, qint64 records);

} // namespace DumpTexts
