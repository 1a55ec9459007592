#pragma once

#include <QString>
#include <QStringList>

class SQLiteDatabase;

// Loading one table's records from the VARNO server into a mirrored table, and
// writing one record reply into it.
namespace VARNOtoSQlite {

// The connection the record replies are written to. A load points it at the
// connection it was given and clears it again when it ends.
extern SQLiteDatabase* DatabaseVARNO;

// One build or load runs at a time: the module's settings, clients and target
// connection serve only one. Busy() also answers true while any other operation
// runs under the progress sheet; a run that is refused beeps.
bool Busy();
class RunGuard
{
public:
    RunGuard();
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

// Fetches the table's records from the server in blocks and appends them to the
// table on `db`, under the progress sheet with Cancel. Answers the size of the
// record replies in KB (characters / 1024); 0 when nothing came or the load was
// refused because another one runs.
double VARNOLiveGetRecords(SQLiteDatabase& db, const QString& table);

// Reads the table's fields from the server into the server's field names and the
// table's column names. False when the network is down or the server answered an
// error (which is shown); both lists are then left as they were.
bool VARNOLiveGetStruktur(const QString& table, QStringList& serverFields, QStringList& columns);

// Writes one record reply into the table on DatabaseVARNO, all records in one
// transaction. An error reply, a refused record and a failed transaction are shown;
// a failed commit is rolled back, and a rollback that fails is shown and repeated.
void VARNOLiveSetRecords(const QString& table, const QStringList& columns, const QString& reply);

// Inserts one record (its first value is the record identifier); the empty text
// on success, else the text that describes the failure.
QString VARNOLiveINSERT(const QString& table, const QStringList& columns, const QStringList& values);

} // namespace VARNOtoSQlite
