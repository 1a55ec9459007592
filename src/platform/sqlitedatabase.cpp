#include "platform/sqlitedatabase.h"

#include "database/sqltext.h"
#include "platform/recordset.h"
#include "platform/sqliteinternal.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <cstring>

using sqlitelayer::Connection;
using sqlitelayer::Statement;
using sqlitelayer::execOne;
using sqlitelayer::fileKey;
using sqlitelayer::openFiles;

namespace {

constexpr int kBusyTimeoutMs = 5000;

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

// Whether the rest of a statement text holds nothing but blanks, semicolons and
// comments, read as the engine reads them.
bool onlyBlanks(const char* p, const char* end)
{
    return SqlText::holdsNoStatement(QString::fromUtf8(p, end - p));
}

// The engine stops reading a statement text at a NUL character: what follows it
// can neither be run nor skipped.
const QString kNulInText = QStringLiteral(
    "the statement text holds a NUL character (U+0000) outside a string, where the engine "
    "stops reading");

const QString kMoreThanOne = QStringLiteral("more than one statement");

// Whether a failure comes from statements still running on the connection.
bool blockedByOpenStatements(sqlite3* db, int rc)
{
    if ((rc & 0xff) == SQLITE_LOCKED)
        return true;
    const char* message = sqlite3_errmsg(db);
    return message && std::strstr(message, "statements in progress");
}

// Whether a pragma acts while its statement is only prepared: SQLCipher carries
// out its own pragmas then, before any step. A key or rekey changes the key the
// connection reads with or re-encrypts the file; a cipher setting such as
// cipher_page_size or cipher_migrate leaves the connection unable to read it.
bool actsWhilePrepared(const char* pragma)
{
    static const char* const named[] = {"key",       "rekey",    "hexkey",        "hexrekey",
                                        "textkey",   "textrekey", "kdf_iter",     "fast_kdf_iter",
                                        "rekey_cipher", "rekey_kdf_iter"};
    if (!pragma)
        return false;
    for (const char* name : named)
        if (sqlite3_stricmp(pragma, name) == 0)
            return true;
    return sqlite3_strnicmp(pragma, "cipher_", 7) == 0;
}

// The authorizer of every connection: it refuses transaction statements while
// they are refused (the engine reports END as COMMIT), and, while a statement is
// prepared only to be looked at or while they are refused, the pragmas that
// would act meanwhile.
int authorize(void* context, int action, const char* operation, const char*, const char*,
              const char*)
{
    auto* conn = static_cast<Connection*>(context);
    if (action == SQLITE_PRAGMA && conn->lookingOnly && actsWhilePrepared(operation)) {
        conn->refusedLook = true;
        return SQLITE_DENY;
    }
    if (action == SQLITE_PRAGMA && conn->refuseKeyPragmas && actsWhilePrepared(operation)) {
        conn->refusedKeyPragma = QByteArray(operation);
        return SQLITE_DENY;
    }
    if (action != SQLITE_TRANSACTION || !conn->refuseTransactions)
        return SQLITE_OK;
    conn->refusedTransaction = operation ? QByteArray(operation) : QByteArray("BEGIN");
    return SQLITE_DENY;
}

// A file in multi-user mode needs its -wal and -shm beside it even to be read: in
// a folder that cannot be written the engine fails to create them
// (SQLITE_READONLY_DIRECTORY, or SQLITE_CANTOPEN for the -shm), whether the file
// is opened for writing or only for reading. Read as immutable it needs neither.
// That is safe only while no -wal holds committed pages and no journal waits to
// be played back: reading without them would show an older state of the file.
bool readableOnlyAsImmutable(int extendedCode, const QString& file)
{
    if (extendedCode != SQLITE_READONLY_DIRECTORY && (extendedCode & 0xff) != SQLITE_CANTOPEN)
        return false;
    return QFileInfo(file + QLatin1String("-wal")).size() == 0
           && QFileInfo(file + QLatin1String("-journal")).size() == 0;
}

} // namespace

namespace sqlitelayer {

// Runs one statement to its end on a bare handle; used for the steps of a
// conversion, which report through the connection's error state afterwards.
int execOne(sqlite3* db, const char* sql, const QVariantList& params)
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
qint64 pragmaInt(sqlite3* db, const char* sql, int* rc)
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

int readSchema(sqlite3* db, bool keyed)
{
    const char* const read = "SELECT count(*) FROM main.sqlite_master";
    int rc = execOne(db, read);
    if ((rc & 0xff) != SQLITE_NOTADB || !keyed)
        return rc;
    const qint64 first = pragmaInt(db, "PRAGMA main.cipher_page_size");
    for (int size = 512; size <= 65536 && (rc & 0xff) == SQLITE_NOTADB; size *= 2) {
        if (size == first)
            continue;
        const QByteArray setting = "PRAGMA main.cipher_page_size = " + QByteArray::number(size);
        execOne(db, setting.constData());
        rc = execOne(db, read);
    }
    return rc;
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

} // namespace sqlitelayer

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
    if (primary == SQLITE_AUTH && !refusedTransaction.isEmpty()) {
        const QString what = refusedTransaction == "COMMIT" ? QStringLiteral("COMMIT or END")
                                                            : QString::fromLatin1(refusedTransaction);
        message = what + QStringLiteral(" is not allowed here: the statements run as one "
                                        "transaction, all or nothing");
        refusedTransaction.clear();
    }
    if (primary == SQLITE_AUTH && !refusedKeyPragma.isEmpty()) {
        message = QStringLiteral("PRAGMA ") + QString::fromUtf8(refusedKeyPragma)
                  + QStringLiteral(" is not allowed here: the file's key and cipher settings "
                                   "change only through Encrypt and Decrypt");
        refusedKeyPragma.clear();
    }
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

// Opens a handle on the file, keys it and reads the schema once: a wrong key or a
// file that is no database shows here. Answers the engine's code, extended.
int SQLiteDatabase::openHandle(int flags, bool immutable, sqlite3** handle, QString* message)
{
    *handle = nullptr;
    QByteArray name = QFile::encodeName(file_);
    if (immutable) {
        // The engine takes no lock on an immutable file and never looks for its
        // -wal or -shm; opened read-only, it cannot write to it either.
        name = "file:" + QUrl::toPercentEncoding(file_, "/") + "?mode=ro&immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        *message = db ? QString::fromUtf8(sqlite3_errmsg(db))
                      : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return rc;
    }
    silenceCipherLog(db);
    sqlite3_busy_timeout(db, busyTimeoutMs_);
    sqlite3_extended_result_codes(db, 0);
    if (!key_.isEmpty())
        sqlite3_key_v2(db, "main", key_.constData(), int(key_.size()));

    rc = sqlitelayer::readSchema(db, !key_.isEmpty());
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_CREATE)) {
        // Write the header now, so the file exists (and carries its encryption)
        // from the moment it is created.
        rc = execOne(db, "PRAGMA user_version = 0");
    }
    if (rc != SQLITE_OK) {
        *message = QString::fromUtf8(sqlite3_errmsg(db));
        rc = sqlite3_extended_errcode(db);
        sqlite3_close_v2(db);
        return rc;
    }
    *handle = db;
    return SQLITE_OK;
}

bool SQLiteDatabase::open(OpenMode mode)
{
    close();
    if (file_.isEmpty()) {
        conn_->setError(SQLITE_CANTOPEN, QStringLiteral("no database file"));
        return false;
    }
    if (mode == OpenMode::Create) {
        // Never turn an existing file into something else: creating means a new file.
        QFileInfo info(file_);
        if (info.exists() && info.size() > 0) {
            conn_->setError(SQLITE_CANTOPEN, QStringLiteral("the file already exists"));
            return false;
        }
    }
    // A connection is only ever used by the thread that opened it, so the engine
    // need not lock its own mutexes around every call (a large share of the time
    // spent stepping through a big result).
    const int flags = (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)
                      | SQLITE_OPEN_NOMUTEX | (mode == OpenMode::Create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    QString message;
    const int rc = openHandle(flags, false, &db, &message);
    bool immutable = false;
    if (rc != SQLITE_OK && mode != OpenMode::Create
        && readableOnlyAsImmutable(rc, fileKey(file_))) {
        QString immutableMessage;
        immutable = openHandle(SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, true, &db,
                               &immutableMessage)
                    == SQLITE_OK;
    }
    if (rc != SQLITE_OK && !immutable) {
        conn_->setError(rc & 0xff, message);
        return false;
    }
    conn_->db = db;
    // Installed once: setting it again would expire the statements of record sets
    // still being read.
    sqlite3_set_authorizer(db, authorize, conn_.get());
    conn_->setOk();
    multiUser_ = false;
    if (immutable) {
        readOnlyCode_ = SQLITE_READONLY;
        readOnlyReason_ = QStringLiteral(
            "The engine cannot create or open the -wal and -shm files that a database in "
            "multi-user mode needs beside it (the folder of the file cannot be written, or they "
            "are another user's). The file is open read-only; changes that other programs make "
            "to it meanwhile are not seen.");
    } else if (mode != OpenMode::ReadOnly && sqlite3_db_readonly(db, "main") == 1) {
        readOnlyCode_ = SQLITE_READONLY;
        readOnlyReason_ = QStringLiteral("The file cannot be written: it is open read-only.");
    }
    openKey_ = fileKey(file_);
    ++openFiles()[openKey_];
    return true;
}

bool SQLiteDatabase::connect() { return open(OpenMode::Existing); }

bool SQLiteDatabase::connectReadOnly(int code, const QString& reason)
{
    if (!open(OpenMode::ReadOnly))
        return false;
    readOnlyCode_ = code;
    readOnlyReason_ = reason;
    return true;
}

bool SQLiteDatabase::checkWritable()
{
    if (readOnlyReason_.isEmpty()) {
        conn_->setOk();
        return true;
    }
    conn_->setError(readOnlyCode_, readOnlyReason_);
    return false;
}

void SQLiteDatabase::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs_ = qMax(0, milliseconds);
    if (conn_->db && !conn_->busy)
        sqlite3_busy_timeout(conn_->db, busyTimeoutMs_);
}

bool SQLiteDatabase::createDatabaseFile() { return open(OpenMode::Create); }

void SQLiteDatabase::close()
{
    if (!conn_->db)
        return;
    conn_->finalizeAll();
    sqlite3_close_v2(conn_->db);
    conn_->db = nullptr;
    readOnlyCode_ = 0;
    readOnlyReason_.clear();
    if (--openFiles()[openKey_] <= 0)
        openFiles().remove(openKey_);
    openKey_.clear();
}

void SQLiteDatabase::setTransactionStatementsRefused(bool refuse)
{
    conn_->refuseTransactions = refuse;
    conn_->refusedTransaction.clear();
}

void SQLiteDatabase::setKeyPragmasRefused(bool refuse)
{
    conn_->refuseKeyPragmas = refuse;
    conn_->refusedKeyPragma.clear();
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
    return runStatements(sql, params, false);
}

bool SQLiteDatabase::runStatements(const QString& sql, const QVariantList& params, bool onlyOne)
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
        // The engine's own tail tells whether more than this statement follows;
        // that statement has not been prepared, and nothing runs.
        if (onlyOne && !onlyBlanks(next, end)) {
            sqlite3_finalize(stmt);
            conn_->setError(SQLITE_ERROR, std::memchr(next, 0, end - next) ? kNulInText : kMoreThanOne);
            return false;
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

// Table dump and grid reloads: the test of a statement that may run again.
bool SQLiteDatabase::isReadOnlyQuery(const QString& sql)
{
    if (!conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return false;
    }
    // Only the first statement is ever prepared, and nothing in it may act while
    // it is: a text that holds more is no query to run again.
    const qsizetype first = SqlText::firstStatementEnd(sql);
    if (!holdsNoStatement(sql.mid(first))) {
        conn_->setOk();
        return false;
    }
    const QByteArray text = sql.left(first).toUtf8();
    const char* end = text.constData() + text.size();
    const char* next = end;
    sqlite3_stmt* stmt = nullptr;
    conn_->lookingOnly = true;
    conn_->refusedLook = false;
    const int rc = sqlite3_prepare_v2(conn_->db, text.constData(), int(text.size()), &stmt, &next);
    conn_->lookingOnly = false;
    if (rc != SQLITE_OK && conn_->refusedLook) {
        conn_->setOk();
        return false;
    }
    if (rc != SQLITE_OK) {
        conn_->setErrorFromHandle(rc);
        return false;
    }
    // A statement that answers no columns (BEGIN, ATTACH, a PRAGMA that sets a
    // value) is no query even where the engine calls it read-only.
    const bool readOnly = stmt && sqlite3_stmt_readonly(stmt) && sqlite3_column_count(stmt) > 0
                          && onlyBlanks(next, end);
    sqlite3_finalize(stmt);
    conn_->setOk();
    return readOnly;
}

bool SQLiteDatabase::holdsNoStatement(const QString& sql)
{
    return SqlText::holdsNoStatement(sql);
}

bool SQLiteDatabase::sqlExecuteSingle(const QString& sql)
{
    if (!conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return false;
    }
    // What follows the first statement is told from the text's tokens, never
    // prepared: preparing it would already act on it. Only the first statement
    // goes to the engine, which runs it only when its own reading ends the
    // statement where the tokens do.
    const qsizetype first = SqlText::firstStatementEnd(sql);
    const QString rest = sql.mid(first);
    if (!holdsNoStatement(rest)) {
        conn_->setError(SQLITE_ERROR, rest.contains(QChar(0)) ? kNulInText : kMoreThanOne);
        return false;
    }
    return runStatements(sql.left(first), {}, true);
}

bool SQLiteDatabase::commit()
{
    if (conn_->db && sqlite3_get_autocommit(conn_->db)) {
        conn_->setOk(); // nothing to commit
        return true;
    }
    return sqlExecute(QStringLiteral("COMMIT"));
}

bool SQLiteDatabase::inTransaction() const
{
    return conn_->db && !sqlite3_get_autocommit(conn_->db);
}

bool SQLiteDatabase::isWriting() const
{
    if (!conn_->db)
        return false;
    sqlite3* db = conn_->db;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s))
            return true;
    return false;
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

qint64 SQLiteDatabase::totalChanges() const
{
    return conn_->db ? sqlite3_total_changes64(conn_->db) : 0;
}

int SQLiteDatabase::columnLimit() const
{
    return conn_->db ? sqlite3_limit(conn_->db, SQLITE_LIMIT_COLUMN, -1) : 2000;
}

// ---- Table copy: attached source, progress ----------------------------------

namespace {

bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    return true;
}

int callProgress(void* context)
{
    auto* conn = static_cast<Connection*>(context);
    return conn->progress && conn->progress() ? 1 : 0;
}

int callBusy(void* context, int count)
{
    auto* conn = static_cast<Connection*>(context);
    return conn->busy && conn->busy(count) ? 1 : 0;
}

} // namespace

bool SQLiteDatabase::attachDatabase(const SQLiteDatabase& source, const QString& alias)
{
    if (!conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return false;
    }
    if (!isPlainIdentifier(alias)) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not a plain schema name: ") + alias);
        return false;
    }
    // The engine reads the schema of an encrypted file while attaching it, with
    // the cipher's default page size; a file of another page size is attached
    // with its own as that default, for the moment of the attach.
    const qint64 pageSize = source.key_.isEmpty() || !source.conn_->db
                                ? 0
                                : sqlitelayer::pragmaInt(source.conn_->db, "PRAGMA main.page_size");
    const qint64 defaultSize = sqlitelayer::pragmaInt(conn_->db, "PRAGMA cipher_default_page_size");
    const auto setDefault = [this](qint64 size) {
        const QByteArray setting = "PRAGMA cipher_default_page_size = " + QByteArray::number(size);
        execOne(conn_->db, setting.constData());
    };
    const bool otherSize = pageSize > 0 && defaultSize > 0 && pageSize != defaultSize;
    if (otherSize)
        setDefault(pageSize);
    // An empty key opens a plain file; without any KEY clause the engine would
    // open it with this connection's own key.
    const bool attached = sqlExecute(QStringLiteral("ATTACH DATABASE ?1 AS %1 KEY ?2").arg(alias),
                                     {source.file_, QString::fromUtf8(source.key_)});
    if (otherSize)
        setDefault(defaultSize);
    return attached;
}

bool SQLiteDatabase::detachDatabase(const QString& alias)
{
    if (!isPlainIdentifier(alias)) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not a plain schema name: ") + alias);
        return false;
    }
    return sqlExecute(QStringLiteral("DETACH DATABASE %1").arg(alias));
}

void SQLiteDatabase::setProgressHandler(int steps, std::function<bool()> handler)
{
    conn_->progress = std::move(handler);
    if (conn_->db)
        sqlite3_progress_handler(conn_->db, conn_->progress ? qMax(1, steps) : 0,
                                 conn_->progress ? callProgress : nullptr, conn_.get());
}

void SQLiteDatabase::setBusyHandler(std::function<bool(int count)> handler)
{
    conn_->busy = std::move(handler);
    if (!conn_->db)
        return;
    if (conn_->busy)
        sqlite3_busy_handler(conn_->db, callBusy, conn_.get());
    else
        sqlite3_busy_timeout(conn_->db, busyTimeoutMs_);
}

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
                     {SqlText::unquotedName(table)});
}

RecordSetPtr SQLiteDatabase::fieldSchema(const QString& table)
{
    return selectSQL(QStringLiteral("SELECT name AS ColumnName, type AS FieldType, pk AS IsPrimary, "
                                    "\"notnull\" AS \"NotNull\", dflt_value AS DefaultValue "
                                    "FROM pragma_table_info(?1)"),
                     {SqlText::unquotedName(table)});
}
