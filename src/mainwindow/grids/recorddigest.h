#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_value;

// A 64-bit digest of stored values: each value's kind and its bytes as the file
// holds them (a number as its binary value, a text or blob as its bytes), never a
// converted text. The rows of a grid keep one digest each for what they do not
// keep themselves, the record's columns left out of the grid and the whole of
// its long values, so that a check before a write compares the whole record with
// what was loaded. An SQL function on the window's connection takes the digest
// of the columns inside the engine, without handing their values out.
namespace RecordDigest {

// Makes the SQL function known to the connection; its name is taken once per
// handle. False when the engine refused it.
bool install(sqlite3* db);

// The SQL expression that computes the digest of the columns, each written for
// SQL. The engine limits the arguments of one function call (127 unless built
// otherwise), so a longer list is digested in groups, and their digests again.
QString expression(sqlite3* db, const QStringList& columns);

// The digest of one value, as the SQL function takes each argument.
quint64 ofValue(sqlite3_value* value);

// A running digest with one more part; the parts' order counts.
quint64 add(quint64 digest, quint64 part);

// A running digest with the long value of a grid column, whose cell keeps only a
// size placeholder: its column and its value.
quint64 addLongValue(quint64 digest, int column, sqlite3_value* value);

} // namespace RecordDigest
