#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>

struct sqlite3;

// What the connection code and the conversions share, inside the SQLite layer.
namespace sqlitelayer {

// Runs one statement to its end on a bare handle and answers the engine's code;
// used for the steps of a conversion, which report through the connection's
// error state afterwards.
int execOne(sqlite3* db, const char* sql, const QVariantList& params = {});

// The first column of the first row of a statement on a bare handle; `rc`, when
// given, gets the failure code (0 when a row came back).
qint64 pragmaInt(sqlite3* db, const char* sql, int* rc = nullptr);

// Reads the schema of the main database once: a missing or wrong key, or a file
// that is no database, shows here (26, SQLITE_NOTADB). An encrypted file does not
// tell the page size it was written with, and the cipher reads it with its
// default one; for a file opened with a key (`keyed`) that does not read so, each
// other page size is tried in turn. The key is derived once, so a try costs the
// reading of one page. Answers the engine's code of the last reading.
int readSchema(sqlite3* db, bool keyed);

// Open connections per file, so that a conversion never swaps a file out from
// under another connection of this process (two windows on one file).
QHash<QString, int>& openFiles();

// The file a name leads to, links followed.
QString fileKey(const QString& path);

} // namespace sqlitelayer
