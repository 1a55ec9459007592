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

// Open connections per file, so that a conversion never swaps a file out from
// under another connection of this process (two windows on one file).
QHash<QString, int>& openFiles();

// The file a name leads to, links followed.
QString fileKey(const QString& path);

} // namespace sqlitelayer
