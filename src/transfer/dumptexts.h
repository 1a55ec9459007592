#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

class DumpOutput;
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

// One value of a record as the dump writes it, read before anything of its
// entry is written, so that the entry's size is known first. Numbers and NULL
// are held as their literal; texts and blobs as the view of their bytes, which
// stays valid while the record set stays on the record.
struct Value
{
    enum class Kind { Literal, Text, TextBytes, Blob };
    Kind kind = Kind::Literal;
    QByteArray literal;  // Kind::Literal: the whole literal
    QByteArrayView bytes; // the text's or blob's bytes
    // Kind::Text: what goes before and after the quoted text, the replace()
    // calls that turn the markers back into CR and LF; empty without them.
    QByteArray prefix;
    QByteArray suffix;
    QByteArray crMarker; // stands for each CR inside the quotes; empty without CR
    QByteArray lfMarker; // stands for each LF inside the quotes; empty without LF
    qint64 size = 0;     // bytes of the literal
};

// Literals of numbers and NULL.
QByteArray nullLiteral();
QByteArray integerLiteral(qint64 value);
// 17 significant digits, so that the same double comes back; always with ".",
// "e" or "E", so that it comes back as a REAL; infinities as 1e999 and -1e999.
QByteArray realLiteral(double value);

// A text is written between single quotes with its own doubled. A text with CR
// or LF holds a marker in place of each, and replace() calls around the quotes
// turn them back, "replace('a\nb','\n',char(10))": one call for each kind
// whatever their number, so the expression stays shallow, and the file's lines
// hold no CR or LF of a value (the sqlite3 shell reads a file line by line and
// would turn a CR LF inside a literal into LF). A text holding a NUL byte is
// written as CAST(X'<hex>' AS TEXT). A blob is X'<hex>'.
Value textValue(QByteArrayView utf8);
Value blobValue(QByteArrayView bytes);
// `base` when the text does not hold it, else `base` followed by the smallest
// number that makes a marker the text does not hold. The markers of CR and LF
// ("\r", "\n", "\r1", ...) begin with a backslash found nowhere else in them
// and part at their second character, so replace() finds no marker across the
// edge of another, nor inside the text.
QByteArray unusedMarker(QByteArrayView text, QByteArrayView base);

// The value of a record set's column (counted from 0) by its storage class;
// false when the engine could not give a text's bytes (out of memory).
bool readValue(const RecordSet& rs, int column, Value& value);
void writeValue(DumpOutput& out, const Value& value);

// The record set's current record in the given columns (counted from 0); false
// when a value could not be read.
bool readRecord(const RecordSet& rs, const QList<int>& columns, QList<Value>& values);
// The INSERT entry's length through its ";": what the engine measures against
// its statement limit (the CR LF after it is not counted).
qint64 entrySize(const QByteArray& start, const QList<Value>& values);
// One INSERT entry: the start, the values joined by ", ", ");" and CR LF.
void writeEntry(DumpOutput& out, const QByteArray& start, const QList<Value>& values);

// The query of a table's generated columns, the table's name bound: an INSERT
// cannot write them, their values follow from the others.
QString generatedColumnsQuery();

// The progress sheet's line while a table is dumped: "Dump <table>: <n> records...".
QString progressText(const QString& table, qint64 records);

// Why no file was written: a record (counted from 1) whose INSERT entry would
// be longer than the engine reads as one statement; memory that ran out.
QString tooLongText(qint64 record, qint64 size, qint64 limit);
QString outOfMemoryText();

} // namespace DumpTexts
