#pragma once

#include "platform/stringlist.h"

#include <QString>
#include <QStringList>

class SQLiteDatabase;

// Building the mirrored database: one empty table for every table of the VARNO
// server, in "VARNO8 Daten.sqlite" in the desktop folder.
namespace VARNOtoSQlite {

// The server's table names of the last build, in reply order (from index 1).
extern StringList TableNameArray;

// Where the build puts its file: "VARNO8 Daten.sqlite" in the desktop folder;
// empty when there is no desktop folder.
QString DesktopDatabasePath();

// Builds the mirrored database into a new file beside the desktop file and puts
// it in that file's place. True when a new file is in place; false when the run
// was refused (another build or load runs: a beep; the settings file cannot be
// used, or the desktop file is open in a window or in another program: a note),
// when the new file could not be created, or when it could not take the old
// one's place (a note). The old file stays unless a new one replaces it, and a
// new one replaces it only when it holds at least one table.
bool CreateDatabase();

// Reads the table list and creates one table per server table on `db`, under the
// progress sheet with Cancel; answers how many were created. Tables that got no
// answer from the server are not created; their names go to `skipped`.
int CreateDatenbankstruktur(SQLiteDatabase& db, QStringList& skipped);

// Refills TableNameArray from the server's TABLES reply.
void CreateTableArray();

} // namespace VARNOtoSQlite
