#include "varnoimport/varnorecords.h"

#include "app/helpers.h"
#include "app/windowablaufbalken.h"
#include "platform/dialogseam.h"
#include "platform/sqlitedatabase.h"
#include "varnoimport/varnotexts.h"
#include "varnoimport/varnotosqlite.h"

#include <QByteArray>
#include <vector>

namespace VARNOtoSQlite {

SQLiteDatabase* DatabaseVARNO = nullptr;

namespace {

bool g_running = false;

// The import's failures are plain notes that carry the text alone.
void tell(const QString& text) { ModuleGlobal::ALERT(nullptr, text, QString()); }

// Whether the request just made ends the run: a reply above the limit, or Cancel.
bool runStopped()
{
    return LastRequestFailure() == RequestFailure::TooLarge || WindowAblaufbalken::instance()->Abgebrochen();
}

QString placeOf(const QString& table)
{
    return QStringLiteral("VARNOLiveGetRecords, Tabelle: ") + table + QStringLiteral(", ");
}

// The load itself, under the sheet, with the settings assigned: the size of the
// record replies in characters.
qint64 loadRecords(const QString& table)
{
    QStringList serverFields;
    QStringList columns;
    if (!ServerReachable() || !VARNOLiveGetStruktur(table, serverFields, columns) || runStopped())
        return 0;
    // Without fields the records request would be the count request itself, and
    // its answer would be stored as a record.
    if (serverFields.isEmpty()) {
        tell(placeOf(table) + QStringLiteral("the server named no fields: no records were loaded"));
        return 0;
    }
    const qint64 count = RecordCount(Connect(QStringLiteral("QUERY"), table));
    if (runStopped())
        return 0;
    const int blockSize = BlockSize(table);
    const QString fieldList = serverFields.join(QLatin1Char(','));
    qint64 received = 0;
    if (count > 0 && count <= blockSize) {
        WindowAblaufbalken::instance()->Update(OneRequestProgressText(count, table), int(count), int(count));
        const QString reply = Connect(QStringLiteral("QUERY"), table, {}, {}, fieldList, {});
        received += reply.size();
        VARNOLiveSetRecords(table, columns, reply);
    } else if (count > blockSize) {
        const qint64 blocks = BlockCount(count, blockSize);
        qint64 first = 1;
        qint64 last = blockSize;
        for (qint64 k = 1; k <= blocks; ++k) {
            // A Cancel seen here still lets this block come in; one pressed while
            // its request waits ends the request with nothing.
            WindowAblaufbalken::instance()->Update(BlockProgressText(count, table, first, last), int(blocks),
                                                   int(k));
            const QString reply =
                Connect(QStringLiteral("QUERY"), table, {}, {}, fieldList, RangeText(first, last));
            received += reply.size();
            VARNOLiveSetRecords(table, columns, reply);
            if (runStopped())
                break;
            first += blockSize;
            last += blockSize;
        }
    }
    return received;
}

} // namespace

bool Busy() { return g_running || WindowAblaufbalken::isRunning(); }

RunGuard::RunGuard() { g_running = true; }

RunGuard::~RunGuard() { g_running = false; }

double VARNOLiveGetRecords(SQLiteDatabase& db, const QString& table)
{
    if (Busy()) {
        dialogs().beep();
        return 0;
    }
    RunGuard run;
    qint64 received = 0;
    if (!WindowAblaufbalken::begin(nullptr, true))
        return 0;
    if (AssignServerSettings()) {
        DatabaseVARNO = &db;
        received = loadRecords(table);
        // A reply above the limit is the last request of a load.
        if (LastRequestFailure() == RequestFailure::TooLarge)
            tell(placeOf(table) + TooLargeText() + QStringLiteral(": the load stopped there"));
        // The connection belongs to the caller's window, which may close after the load.
        DatabaseVARNO = nullptr;
    }
    WindowAblaufbalken::instance()->close();
    return double(received) / 1024.0;
}

bool VARNOLiveGetStruktur(const QString& table, QStringList& serverFields, QStringList& columns)
{
    if (!ServerReachable())
        return false;
    const QString reply = Connect(QStringLiteral("FIELDS"), table);
    if (IsFehler(reply)) {
        tell(QStringLiteral("VARNOLiveGetStruktur, Tabelle: ") + table + QStringLiteral(", ") + reply);
        return false;
    }
    if (ReportsUnknownField(reply))
        tell(QStringLiteral("VARNOLiveGetStruktur, Tabelle: ") + table + QStringLiteral(", #Feld unbekannt#"));
    serverFields = ServerFieldNames(reply);
    if (serverFields.size() > kMaxServerFields) {
        tell(QStringLiteral("VARNOLiveGetStruktur, Tabelle: ") + table
             + QStringLiteral(", the server named more than %1 fields, more than a table can take: "
                              "no records were loaded")
                   .arg(kMaxServerFields));
        serverFields.clear();
        return false;
    }
    columns = ColumnNames(serverFields);
    return true;
}

void VARNOLiveSetRecords(const QString& table, const QStringList& columns, const QString& reply)
{
    if (IsFehler(reply)) {
        tell(QStringLiteral("meinVARNO_Connect.QUERY, Tabelle: ") + table + QStringLiteral(", ") + reply);
        return;
    }
    SQLiteDatabase* db = DatabaseVARNO;
    if (reply.isEmpty() || !db)
        return;
    const QString place = QStringLiteral("VARNOLiveSetRecords, Tabelle: ") + table + QStringLiteral(", ");
    // A record with more values than the table has columns could be written
    // nowhere; the reply is counted before it is split, so a hostile one is
    // refused without its values ever being held.
    const qsizetype widest = WidestRecord(reply);
    if (widest > columns.size()) {
        tell(place
             + QStringLiteral("a record of the server's reply has %1 fields, more than the table's %2 columns: "
                              "the reply was not written")
                   .arg(widest)
                   .arg(columns.size()));
        return;
    }
    if (!db->sqlExecute(QStringLiteral("BEGIN TRANSACTION"))) {
        tell(place + db->errorMessage());
        return;
    }
    ForEachRecord(reply, [&](const QStringList& record) {
        const QString failure = VARNOLiveINSERT(table, columns, record);
        if (!failure.isEmpty())
            tell(place + failure);
    });
    if (!db->commit()) {
        // The transaction ends before any note is shown. A ROLLBACK that fails
        // leaves it open on the window's connection, where it would keep every
        // later edit uncommitted until the file is closed: it is run once more,
        // and each failure is shown.
        QStringList failures{db->errorMessage()};
        if (!db->rollback()) {
            failures << QStringLiteral("ROLLBACK: ") + db->errorMessage();
            if (db->inTransaction() && !db->rollback())
                failures << QStringLiteral("ROLLBACK: ") + db->errorMessage();
        }
        for (const QString& failure : std::as_const(failures))
            tell(place + failure);
    }
}

QString VARNOLiveINSERT(const QString& table, const QStringList& columns, const QStringList& values)
{
    SQLiteDatabase& db = *DatabaseVARNO;
    std::unique_ptr<PreparedStatement> insert = db.prepare(InsertStatement(table, columns, int(values.size())));
    if (insert) {
        // The bound bytes must live until the statement has run.
        std::vector<QByteArray> bytes;
        bytes.reserve(values.size());
        for (const QString& value : values)
            bytes.push_back(value.toUtf8());
        for (int i = 0; i < int(bytes.size()); ++i)
            insert->bindText(i + 1, bytes[i].constData(), bytes[i].size());
        if (insert->execute())
            return QString();
    }
    return InsertErrorText(table, values.value(0), db.errorMessage(), columns, ValuesList(values));
}

} // namespace VARNOtoSQlite
