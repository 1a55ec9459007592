#include "platform/sqlitedatabase.h"
#include "platform/recordset.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QHash>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

using sqlitelayer::Connection;
using sqlitelayer::Statement;

namespace {

constexpr int kBusyTimeoutMs = 5000;

void silenceCipherLog(sqlite3* db)
{
    // SQLCipher writes HMAC failures (every wrong key) to stderr; the caller gets
    // the error code instead.
    static bool done = false;
    if (!done) {
        done = true;
        sqlite3_exec(db, "PRAGMA cipher_log_source = NONE", nullptr, nullptr, nullptr);
    }
}

bool bindAll(sqlite3_stmt* stmt, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(stmt, i + 1, b.constData(), sqlite3_uint64(b.size()),
                                     SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                   || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(stmt, i + 1, v.value<double>());
        } else {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, i + 1, t.constData(), sqlite3_uint64(t.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// Runs one statement to its end on a bare handle; used for the steps of a
// conversion, which report through the connection's error state afterwards.
int execOne(sqlite3* db, const char* sql, const QVariantList& params = {})
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    if (!bindAll(stmt, params)) {
        sqlite3_finalize(stmt);
        return SQLITE_RANGE;
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The first column of the first row; `rc`, when given, gets the failure code (0
// when a row came back).
qint64 pragmaInt(sqlite3* db, const char* sql, int* rc = nullptr)
{
    sqlite3_stmt* stmt = nullptr;
    qint64 value = 0;
    int result = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (result == SQLITE_OK) {
        result = sqlite3_step(stmt);
        if (result == SQLITE_ROW) {
            value = sqlite3_column_int64(stmt, 0);
            result = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    if (rc)
        *rc = result;
    return value;
}

// Gives the export copy the database's own value of a header setting.
int copySetting(sqlite3* db, const char* name)
{
    const qint64 value = pragmaInt(db, QByteArray("PRAGMA main.").append(name).constData());
    return execOne(db, QByteArray("PRAGMA delvorant_export.")
                           .append(name)
                           .append(" = ")
                           .append(QByteArray::number(value))
                           .constData());
}

void removeCompanions(const QString& path)
{
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    QFile::remove(path + "-journal");
}

// Opens a file read-only on a handle of its own, with the key when one is given;
// null when it cannot be opened.
sqlite3* openReadOnly(const QString& path, const QByteArray& key)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    if (!key.isEmpty())
        sqlite3_key_v2(db, "main", key.constData(), int(key.size()));
    return db;
}

// Opens a file with a key on a handle of its own and checks that it reads whole.
bool verifyFile(const QString& path, const QByteArray& key, qint64 expectedObjects)
{
    sqlite3* db = openReadOnly(path, key);
    if (!db)
        return false;
    bool ok = false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        ok = t && qstrcmp(t, "ok") == 0;
    }
    sqlite3_finalize(stmt);
    ok = ok && pragmaInt(db, "SELECT count(*) FROM sqlite_master") == expectedObjects;
    sqlite3_close_v2(db);
    return ok;
}

// Whether the rest of a statement text holds nothing but blanks, semicolons and
// comments, read as the engine reads them.
bool onlyBlanks(const char* p, const char* end)
{
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ';') {
            ++p;
        } else if (c == '-' && p + 1 < end && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (c == '/' && p + 1 < end && p[1] == '*') {
            p += 2;
            while (p < end && !(*p == '*' && p + 1 < end && p[1] == '/'))
                ++p;
            p = p < end ? p + 2 : end;
        } else {
            return false;
        }
    }
    return true;
}

// The engine stops reading a statement text at a NUL character: what follows it
// can neither be run nor skipped.
const QString kNulInText = QStringLiteral(
    "the statement text holds a NUL character (U+0000) outside a string, where the engine "
    "stops reading");

// Whether the key opens the file: its schema reads.
bool opensWith(const QString& path, const QByteArray& key)
{
    sqlite3* db = openReadOnly(path, key);
    if (!db)
        return false;
    const bool ok = execOne(db, "SELECT count(*) FROM sqlite_master") == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

QByteArray pragmaText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    QByteArray value;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        value = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return value;
}

// Back to normal locking after lockFile; the engine lets go of the kept lock at
// the next access to the file.
void unlockFile(sqlite3* db)
{
    if (!sqlite3_get_autocommit(db))
        execOne(db, "ROLLBACK");
    execOne(db, "PRAGMA main.locking_mode = NORMAL");
    execOne(db, "SELECT count(*) FROM main.sqlite_master");
}

// Takes the main file's exclusive lock and keeps it after the transaction: in
// exclusive locking mode the engine holds a lock until the mode is set back, so
// no other connection, of this program or another, reads or writes the file
// until unlockFile. A write-ahead log is then used by this connection alone.
// Answers SQLITE_BUSY when another connection still has the file open after the
// busy timeout (in write-ahead-log mode even an idle one holds it).
int lockFile(sqlite3* db)
{
    int rc = execOne(db, "PRAGMA main.locking_mode = EXCLUSIVE");
    if (rc == SQLITE_OK)
        rc = execOne(db, "BEGIN EXCLUSIVE");
    if (rc == SQLITE_OK)
        rc = execOne(db, "COMMIT");
    if (rc != SQLITE_OK)
        unlockFile(db);
    return rc;
}

// Copies the write-ahead log into the file and empties it. A reader or writer
// elsewhere that keeps part of the log from being copied shows only in the
// result row; it is answered as SQLITE_BUSY.
int checkpointAll(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA main.wal_checkpoint(TRUNCATE)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            rc = sqlite3_column_int(stmt, 0) != 0 ? SQLITE_BUSY : SQLITE_OK;
        else if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Whether a failure comes from statements still running on the connection.
bool blockedByOpenStatements(sqlite3* db, int rc)
{
    if ((rc & 0xff) == SQLITE_LOCKED)
        return true;
    const char* message = sqlite3_errmsg(db);
    return message && std::strstr(message, "statements in progress");
}

// Open connections per file, so that a conversion never swaps a file out from
// under another connection of this process (two windows on one file).
QHash<QString, int>& openFiles()
{
    static QHash<QString, int> files;
    return files;
}

// The file a name leads to, links followed.
QString fileKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Whether two names lead to one file, also through a hard link.
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa;
    struct stat sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0
        && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return fileKey(a) == fileKey(b);
}

} // namespace

// ---- Connection -------------------------------------------------------------

void Connection::setOk()
{
    error = false;
    errorCode = 0;
    errorMessage.clear();
}

void Connection::setError(int code, const QString& message)
{
    error = true;
    errorCode = code;
    errorMessage = message;
}

void Connection::setErrorFromHandle(int code)
{
    const int primary = code & 0xff;
    QString message;
    if (db && sqlite3_errcode(db) != SQLITE_OK)
        message = QString::fromUtf8(sqlite3_errmsg(db));
    if (message.isEmpty() || message == QLatin1String("not an error"))
        message = QString::fromUtf8(sqlite3_errstr(primary));
    setError(primary, message);
}

void Connection::finalizeAll()
{
    for (auto& weak : statements) {
        if (auto s = weak.lock()) {
            sqlite3_finalize(s->stmt);
            s->stmt = nullptr;
            s->atEnd = true;
        }
    }
    statements.clear();
}

bool Connection::hasOpenStatements() const
{
    for (const auto& weak : statements)
        if (auto s = weak.lock(); s && s->stmt)
            return true;
    return false;
}

std::shared_ptr<Statement> Connection::track(sqlite3_stmt* stmt)
{
    auto s = std::make_shared<Statement>();
    s->stmt = stmt;
    if (statements.size() > 32) {
        std::erase_if(statements, [](const std::weak_ptr<Statement>& w) { return w.expired(); });
    }
    statements.push_back(s);
    return s;
}

// ---- SQLiteDatabase ---------------------------------------------------------

SQLiteDatabase::SQLiteDatabase()
    : conn_(std::make_shared<Connection>()), busyTimeoutMs_(kBusyTimeoutMs)
{
}

SQLiteDatabase::~SQLiteDatabase()
{
    close();
    key_.fill('\0');
}

QString SQLiteDatabase::libraryVersion() { return QString::fromLatin1(sqlite3_libversion()); }

QString SQLiteDatabase::unquoteName(const QString& name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        return name.mid(1, name.size() - 2);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
        QString inner = name.mid(1, name.size() - 2);
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
        return inner;
    }
    return name;
}

bool SQLiteDatabase::open(bool create)
{
    close();
    if (file_.isEmpty()) {
        conn_->setError(SQLITE_CANTOPEN, QStringLiteral("no database file"));
        return false;
    }
    if (create) {
        // Never turn an existing file into something else: creating means a new file.
        QFileInfo info(file_);
        if (info.exists() && info.size() > 0) {
            conn_->setError(SQLITE_CANTOPEN, QStringLiteral("the file already exists"));
            return false;
        }
    }
    sqlite3* db = nullptr;
    // A connection is only ever used by the thread that opened it, so the engine
    // need not lock its own mutexes around every call (a large share of the time
    // spent stepping through a big result).
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(file_).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db))
                                   : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        conn_->setError(rc & 0xff, message);
        return false;
    }
    silenceCipherLog(db);
    sqlite3_busy_timeout(db, busyTimeoutMs_);
    sqlite3_extended_result_codes(db, 0);
    if (!key_.isEmpty())
        sqlite3_key_v2(db, "main", key_.constData(), int(key_.size()));

    // Read the schema once: a wrong key or a file that is no database shows here.
    rc = execOne(db, "SELECT count(*) FROM sqlite_master");
    if (rc == SQLITE_OK && create) {
        // Write the header now, so the file exists (and carries its encryption)
        // from the moment it is created.
        rc = execOne(db, "PRAGMA user_version = 0");
    }
    if (rc != SQLITE_OK) {
        QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        conn_->setError(rc & 0xff, message);
        return false;
    }
    conn_->db = db;
    conn_->setOk();
    multiUser_ = false;
    openKey_ = fileKey(file_);
    ++openFiles()[openKey_];
    return true;
}

bool SQLiteDatabase::connect() { return open(false); }

void SQLiteDatabase::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs_ = qMax(0, milliseconds);
    if (conn_->db)
        sqlite3_busy_timeout(conn_->db, busyTimeoutMs_);
}

bool SQLiteDatabase::createDatabaseFile() { return open(true); }

void SQLiteDatabase::close()
{
    if (!conn_->db)
        return;
    conn_->finalizeAll();
    sqlite3_close_v2(conn_->db);
    conn_->db = nullptr;
    if (--openFiles()[openKey_] <= 0)
        openFiles().remove(openKey_);
    openKey_.clear();
}

bool SQLiteDatabase::setMultiUser(bool on)
{
    if (!conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(conn_->db,
                                on ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE",
                                -1, &stmt, nullptr);
    QByteArray mode;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            mode = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) {
        conn_->setErrorFromHandle(rc);
        return false;
    }
    if (mode.compare(on ? "wal" : "delete", Qt::CaseInsensitive) != 0) {
        conn_->setError(SQLITE_ERROR, QStringLiteral("journal mode stays ") + QString::fromLatin1(mode));
        return false;
    }
    multiUser_ = on;
    conn_->setOk();
    return true;
}

RecordSetPtr SQLiteDatabase::selectSQL(const QString& sql, const QVariantList& params)
{
    if (!conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return nullptr;
    }
    textLeftUnrun_ = false;
    const QByteArray text = sql.toUtf8();
    const char* end = text.constData() + text.size();
    const char* next = end;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(conn_->db, text.constData(), int(text.size()), &stmt, &next);
    if (rc != SQLITE_OK) {
        conn_->setErrorFromHandle(rc);
        return nullptr;
    }
    if (!stmt && next < end) {
        conn_->setError(SQLITE_ERROR, kNulInText);
        return nullptr;
    }
    textLeftUnrun_ = !onlyBlanks(next, end);
    if (stmt && !bindAll(stmt, params)) {
        conn_->setErrorFromHandle(SQLITE_RANGE);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    auto tracked = conn_->track(stmt);
    if (stmt) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            conn_->setErrorFromHandle(rc);
            sqlite3_finalize(stmt);
            tracked->stmt = nullptr;
            return nullptr;
        }
        tracked->atEnd = rc == SQLITE_DONE;
        if (tracked->atEnd)
            sqlite3_reset(stmt); // an exhausted statement holds no lock
    }
    conn_->setOk();
    return std::make_shared<RecordSet>(conn_, tracked);
}

bool SQLiteDatabase::sqlExecute(const QString& sql, const QVariantList& params)
{
    if (!conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return false;
    }
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    const char* end = tail + text.size();
    bool first = true;
    bool retried = false;
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = tail;
        int rc = sqlite3_prepare_v2(conn_->db, tail, int(end - tail), &stmt, &next);
        if (rc != SQLITE_OK) {
            conn_->setErrorFromHandle(rc);
            return false;
        }
        if (!stmt) { // blank or comment only, up to the end or a NUL
            if (next < end) {
                conn_->setError(SQLITE_ERROR, kNulInText);
                return false;
            }
            tail = next;
            continue;
        }
        if (first && !params.isEmpty() && !bindAll(stmt, params)) {
            conn_->setErrorFromHandle(SQLITE_RANGE);
            sqlite3_finalize(stmt);
            return false;
        }
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE && !retried && conn_->hasOpenStatements()
            && blockedByOpenStatements(conn_->db, rc)) {
            // A record set still being read keeps VACUUM or a DROP from running.
            // Such record sets are given up (they answer as empty from now on)
            // and the statement runs once more.
            sqlite3_finalize(stmt);
            conn_->finalizeAll();
            retried = true;
            continue;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            conn_->setErrorFromHandle(rc);
            return false;
        }
        first = false;
        retried = false;
        tail = next;
    }
    conn_->setOk();
    return true;
}

bool SQLiteDatabase::sqlExecuteSingle(const QString& sql)
{
    if (!conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return false;
    }
    const QByteArray text = sql.toUtf8();
    const char* end = text.constData() + text.size();
    const char* tail = text.constData();
    int statements = 0;
    // Only preparing, never stepping: what follows the first statement is looked
    // at, not run.
    while (tail < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = tail;
        const int rc = sqlite3_prepare_v2(conn_->db, tail, int(end - tail), &stmt, &next);
        if (rc != SQLITE_OK) {
            conn_->setErrorFromHandle(rc);
            return false;
        }
        if (!stmt && next < end) {
            conn_->setError(SQLITE_ERROR, kNulInText);
            return false;
        }
        if (stmt) {
            sqlite3_finalize(stmt);
            if (++statements > 1) {
                conn_->setError(SQLITE_ERROR, QStringLiteral("more than one statement"));
                return false;
            }
        }
        tail = next;
    }
    return sqlExecute(sql);
}

bool SQLiteDatabase::commit()
{
    if (conn_->db && sqlite3_get_autocommit(conn_->db)) {
        conn_->setOk(); // nothing to commit
        return true;
    }
    return sqlExecute(QStringLiteral("COMMIT"));
}

bool SQLiteDatabase::rollback()
{
    if (conn_->db && sqlite3_get_autocommit(conn_->db)) {
        conn_->setOk();
        return true;
    }
    return sqlExecute(QStringLiteral("ROLLBACK"));
}

qint64 SQLiteDatabase::lastRowID() const
{
    return conn_->db ? sqlite3_last_insert_rowid(conn_->db) : 0;
}

int SQLiteDatabase::changes() const { return conn_->db ? sqlite3_changes(conn_->db) : 0; }

RecordSetPtr SQLiteDatabase::tableSchema()
{
    return selectSQL(QStringLiteral(
        "SELECT name AS TableName FROM sqlite_master "
        "WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
}

RecordSetPtr SQLiteDatabase::indexSchema(const QString& table)
{
    return selectSQL(QStringLiteral("SELECT name AS IndexName FROM sqlite_master "
                                    "WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE"),
                     {unquoteName(table)});
}

RecordSetPtr SQLiteDatabase::fieldSchema(const QString& table)
{
    return selectSQL(QStringLiteral("SELECT name AS ColumnName, type AS FieldType, pk AS IsPrimary, "
                                    "\"notnull\" AS \"NotNull\", dflt_value AS DefaultValue "
                                    "FROM pragma_table_info(?1)"),
                     {unquoteName(table)});
}

// ---- Encryption and backup ----------------------------------------------------

bool SQLiteDatabase::encrypt(const QString& key)
{
    if (!conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return false;
    }
    const QByteArray newKey = key.toUtf8();
    if (newKey.isEmpty()) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("empty key"));
        return false;
    }
    if (newKey == key_) {
        conn_->setOk(); // already encrypted with this key
        return true;
    }
    // A key change is a conversion like any other, never the engine's re-key:
    // that answers success also when another program's write transaction or a
    // full disk kept it from changing anything, and the file then no longer
    // opens with the key it was given.
    return replaceWithKey(newKey);
}

bool SQLiteDatabase::decrypt()
{
    if (!conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return false;
    }
    if (key_.isEmpty()) {
        conn_->setOk(); // already plain
        return true;
    }
    return replaceWithKey(QByteArray());
}

// Converts the open file to `newKey` and reconnects with it. Both keys are tried
// on the result: the new one has to open it (the reconnect reads its schema), the
// old one must not open it any more.
bool SQLiteDatabase::replaceWithKey(const QByteArray& newKey)
{
    if (!convert(file_, newKey, this))
        return keepConnectedAfterFailure();
    QByteArray oldKey = key_;
    key_ = newKey;
    const bool reopened = reopenAfterReplace();
    const bool oldKeyOpens = reopened && opensWith(file_, oldKey);
    oldKey.fill('\0');
    if (oldKeyOpens) {
        conn_->setError(SQLITE_ERROR, QStringLiteral("the file still opens with its old key"));
        return false;
    }
    return reopened;
}

bool SQLiteDatabase::backUp(SQLiteDatabase& target)
{
    if (!conn_->db || !target.conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return false;
    }
    // A copy onto the database itself would wait for its own lock for ever, or
    // replace the database with the copy.
    if (sameFile(file_, target.file_)) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("the backup file is the database file itself"));
        return false;
    }
    if (key_.isEmpty() != target.key_.isEmpty()) {
        // The engine's backup refuses to copy between a plain and an encrypted
        // database; an export writes the copy in the target's form instead.
        if (!convert(target.file_, target.key_, &target)) {
            if (!target.isConnected())
                target.keepConnectedAfterFailure();
            return false;
        }
        if (!target.reopenAfterReplace()) {
            conn_->setError(target.errorCode(), target.errorMessage());
            return false;
        }
        conn_->setOk();
        return true;
    }
    sqlite3_backup* backup = sqlite3_backup_init(target.conn_->db, "main", conn_->db, "main");
    if (!backup) {
        conn_->setError(sqlite3_errcode(target.conn_->db),
                        QString::fromUtf8(sqlite3_errmsg(target.conn_->db)));
        return false;
    }
    // A step waits for a lock up to the busy timeout. A file still locked after
    // another busy timeout is held by another program, which may keep it for
    // ever: the backup gives up rather than freeze the window.
    QElapsedTimer blocked;
    int rc;
    for (;;) {
        rc = sqlite3_backup_step(backup, -1);
        const bool locked = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        if (rc != SQLITE_OK && !locked)
            break;
        if (!locked)
            blocked.invalidate();
        else if (!blocked.isValid())
            blocked.start();
        else if (blocked.hasExpired(busyTimeoutMs_))
            break;
        QThread::msleep(10);
    }
    sqlite3_backup_finish(backup); // rolls back whatever the target got of a failed copy
    if (rc != SQLITE_DONE) {
        conn_->setError(rc & 0xff,
                        rc == SQLITE_BUSY
                            ? QStringLiteral("the database file or the backup file is in use by another program")
                            : QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    }
    conn_->setOk();
    return true;
}

// Writes this database into a new file beside `targetPath` with the target key (an
// empty key for a plain file), checks the copy, and puts it in place of the target.
// `reopen` is the connection on the target file. It holds the target exclusively
// from before the export until after the swap, so that no other program writes
// into a file that is being replaced; it is closed after the swap and reconnected
// by the caller through reopenAfterReplace. A link is followed: the file it leads
// to is replaced in its own folder, with its own mode, and the link stays a link.
// Unless every step succeeded the target is untouched and `reopen` stays connected.
bool SQLiteDatabase::convert(const QString& targetPath, const QByteArray& targetKey,
                             SQLiteDatabase* reopen)
{
    sqlite3* db = conn_->db;
    sqlite3* targetDb = reopen->conn_->db;
    const int ownConnections = reopen->isConnected() ? 1 : 0;
    if (openFiles().value(fileKey(targetPath)) > ownConnections) {
        conn_->setError(SQLITE_BUSY, QStringLiteral("the database file is open on another connection"));
        return false;
    }
    if (!sqlite3_get_autocommit(db) || !sqlite3_get_autocommit(targetDb)) {
        conn_->setError(SQLITE_ERROR, QStringLiteral("cannot convert the database inside a transaction"));
        return false;
    }
    const QString realPath = fileKey(targetPath);
    struct stat original;
    if (::stat(QFile::encodeName(realPath).constData(), &original) != 0) {
        conn_->setError(SQLITE_CANTOPEN, QStringLiteral("cannot read ") + realPath);
        return false;
    }
    const QFileInfo realInfo(realPath);
    QString tempPath;
    {
        QTemporaryFile temp(realInfo.absolutePath() + QLatin1String("/.") + realInfo.fileName()
                            + QLatin1String(".XXXXXX"));
        temp.setAutoRemove(false);
        if (!temp.open()) {
            conn_->setError(SQLITE_CANTOPEN, QStringLiteral("cannot create a temporary file beside ")
                                                 + realPath);
            return false;
        }
        tempPath = temp.fileName();
    }
    const QString targetInUse = reopen == this ? QStringLiteral("the database file is in use by another program")
                                               : QStringLiteral("the backup file is in use by another program");
    auto fail = [&](int rc, const QString& message) {
        if (!sqlite3_get_autocommit(db))
            execOne(db, "ROLLBACK");
        execOne(db, "DETACH DATABASE delvorant_export");
        QFile::remove(tempPath);
        removeCompanions(tempPath);
        unlockFile(targetDb);
        conn_->setError(rc & 0xff, message);
        return false;
    };
    auto failOn = [&](int rc, sqlite3* handle) {
        if ((rc & 0xff) == SQLITE_BUSY)
            return fail(rc, QStringLiteral("the database file is in use by another program"));
        return fail(rc, QString::fromUtf8(sqlite3_errmsg(handle)));
    };

    conn_->finalizeAll();
    reopen->conn_->finalizeAll();
    int rc = lockFile(targetDb);
    if ((rc & 0xff) == SQLITE_BUSY)
        return fail(rc, targetInUse);
    if (rc != SQLITE_OK)
        return failOn(rc, targetDb);

    rc = execOne(db, "ATTACH DATABASE ?1 AS delvorant_export KEY ?2",
                 {tempPath, QString::fromUtf8(targetKey)});
    if (rc != SQLITE_OK)
        return failOn(rc, db);
    // Header settings that the export leaves at their defaults and that only an
    // empty file takes: the page size (a plain copy's; an encrypted one has the
    // cipher's), then auto_vacuum, whose setting writes the copy's first page.
    if (targetKey.isEmpty())
        rc = copySetting(db, "page_size");
    if (rc == SQLITE_OK)
        rc = copySetting(db, "auto_vacuum");
    if (rc != SQLITE_OK)
        return failOn(rc, db);
    // One transaction, so that the copy is one state of the database. Counting
    // the schema first takes the read lock, so that a lock held elsewhere shows
    // with its own code (the export reports every failure as a plain error).
    rc = execOne(db, "BEGIN");
    qint64 objects = 0;
    if (rc == SQLITE_OK)
        objects = pragmaInt(db, "SELECT count(*) FROM main.sqlite_master", &rc);
    if (rc == SQLITE_OK)
        rc = execOne(db, "SELECT sqlcipher_export('delvorant_export')");
    // The export leaves out the two header values; carry them over by hand.
    if (rc == SQLITE_OK)
        rc = copySetting(db, "user_version");
    if (rc == SQLITE_OK)
        rc = copySetting(db, "application_id");
    if (rc == SQLITE_OK)
        rc = execOne(db, "COMMIT");
    if (rc != SQLITE_OK)
        return failOn(rc, db);
    rc = execOne(db, "DETACH DATABASE delvorant_export");
    if (rc != SQLITE_OK)
        return failOn(rc, db);
    if (!verifyFile(tempPath, targetKey, objects))
        return fail(SQLITE_CORRUPT, QStringLiteral("the converted copy did not verify"));

    // The swap, still under the lock. The write-ahead log goes into the file
    // first: anything left in it would be lost with the old file.
    const bool walMode = pragmaText(targetDb, "PRAGMA main.journal_mode") == "wal";
    rc = checkpointAll(targetDb);
    if ((rc & 0xff) == SQLITE_BUSY)
        return fail(rc, targetInUse);
    if (rc != SQLITE_OK)
        return failOn(rc, targetDb);
    if (QFileInfo(realPath + QLatin1String("-wal")).size() > 0)
        return fail(SQLITE_BUSY, targetInUse);
    if (::chmod(QFile::encodeName(tempPath).constData(), original.st_mode & 07777) != 0)
        return fail(SQLITE_IOERR, QStringLiteral("cannot set the mode of the converted copy"));
    const QByteArray realName = QFile::encodeName(realPath);
    if (std::rename(QFile::encodeName(tempPath).constData(), realName.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return fail(SQLITE_IOERR, QStringLiteral("cannot replace %1: %2").arg(realPath, reason));
    }
    // The engine keeps the log and its index beside a file that was replaced
    // under it. They are this connection's own, empty, and must not be taken
    // for the new file's.
    if (walMode) {
        QFile::remove(realPath + QLatin1String("-wal"));
        QFile::remove(realPath + QLatin1String("-shm"));
    }
    reopen->close();
    conn_->setOk();
    return true;
}

// A conversion that failed after its connection let go of the file reconnects to
// the untouched original, keeping the failure as the answer.
bool SQLiteDatabase::keepConnectedAfterFailure()
{
    if (!isConnected()) {
        const int code = conn_->errorCode;
        const QString message = conn_->errorMessage;
        reopenAfterReplace();
        conn_->setError(code, message);
    }
    return false;
}

bool SQLiteDatabase::reopenAfterReplace()
{
    const bool wasMultiUser = multiUser_;
    if (!open(false))
        return false;
    if (wasMultiUser)
        return setMultiUser(true);
    return true;
}

// ---- RecordSet ----------------------------------------------------------------

RecordSet::RecordSet(std::shared_ptr<Connection> conn, std::shared_ptr<Statement> stmt)
    : conn_(std::move(conn)), stmt_(std::move(stmt))
{
}

RecordSet::~RecordSet() { close(); }

sqlite3_stmt* RecordSet::statement() const { return stmt_ ? stmt_->stmt : nullptr; }

bool RecordSet::eof() const { return !statement() || stmt_->atEnd; }

bool RecordSet::moveNext()
{
    if (eof())
        return false;
    const int rc = sqlite3_step(stmt_->stmt);
    if (rc == SQLITE_ROW)
        return true;
    stmt_->atEnd = true;
    if (rc != SQLITE_DONE)
        conn_->setErrorFromHandle(rc);
    sqlite3_reset(stmt_->stmt); // release the read lock at once
    return false;
}

void RecordSet::close()
{
    if (stmt_ && stmt_->stmt) {
        sqlite3_finalize(stmt_->stmt);
        stmt_->stmt = nullptr;
        stmt_->atEnd = true;
    }
}

int RecordSet::fieldCount() const
{
    return statement() ? sqlite3_column_count(stmt_->stmt) : 0;
}

Field RecordSet::field(const QString& name) const
{
    const int n = fieldCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return Field(this, i);
    return Field(this, -1);
}

QString RecordSet::columnName(int column) const
{
    if (column < 0 || column >= fieldCount())
        return QString();
    return QString::fromUtf8(sqlite3_column_name(stmt_->stmt, column));
}

QString RecordSet::declaredType(int column) const
{
    if (column < 0 || column >= fieldCount())
        return QString();
    return QString::fromUtf8(sqlite3_column_decltype(stmt_->stmt, column));
}

int RecordSet::columnType(int column) const
{
    if (eof() || column < 0 || column >= fieldCount())
        return SQLITE_NULL;
    return sqlite3_column_type(stmt_->stmt, column);
}

QByteArrayView RecordSet::textView(int column) const
{
    if (eof() || column < 0 || column >= fieldCount())
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_->stmt, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(stmt_->stmt, column) : 0);
}

QByteArrayView RecordSet::blobView(int column) const
{
    if (eof() || column < 0 || column >= fieldCount())
        return {};
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_->stmt, column));
    return QByteArrayView(data, data ? sqlite3_column_bytes(stmt_->stmt, column) : 0);
}

qint64 RecordSet::int64At(int column) const
{
    if (eof() || column < 0 || column >= fieldCount())
        return 0;
    return sqlite3_column_int64(stmt_->stmt, column);
}

double RecordSet::doubleAt(int column) const
{
    if (eof() || column < 0 || column >= fieldCount())
        return 0.0;
    return sqlite3_column_double(stmt_->stmt, column);
}

QString RecordSet::originTable(int column) const
{
    if (column < 0 || column >= fieldCount())
        return QString();
    return QString::fromUtf8(sqlite3_column_table_name(stmt_->stmt, column));
}

QString RecordSet::originColumn(int column) const
{
    if (column < 0 || column >= fieldCount())
        return QString();
    return QString::fromUtf8(sqlite3_column_origin_name(stmt_->stmt, column));
}

// ---- Field ----------------------------------------------------------------------

QString Field::name() const { return rs_->columnName(column_); }

QString Field::stringValue() const
{
    const QByteArrayView v = rs_->textView(column_);
    return QString::fromUtf8(v.data(), v.size());
}

qint64 Field::integerValue() const { return rs_->int64At(column_); }

double Field::doubleValue() const { return rs_->doubleAt(column_); }

bool Field::booleanValue() const { return rs_->int64At(column_) != 0; }

bool Field::isNull() const { return rs_->columnType(column_) == SQLITE_NULL; }

QByteArray Field::blobValue() const { return rs_->blobView(column_).toByteArray(); }
