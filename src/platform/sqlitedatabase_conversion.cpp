#include "platform/sqlitedatabase.h"
#include "platform/databaseexport.h"
#include "platform/filemode.h"
#include "platform/sqliteinternal.h"
#include "platform/tempfilebeside.h"

#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

// Encrypting, decrypting and re-keying the open file by a verified export that
// replaces it, and backing it up into another file.

using sqlitelayer::execOne;
using sqlitelayer::exportInto;
using sqlitelayer::fileKey;
using sqlitelayer::openFiles;
using sqlitelayer::pragmaInt;
using sqlitelayer::readSchema;

namespace {

void removeCompanions(const QString& path)
{
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    QFile::remove(path + "-journal");
}

// Opens a file read-only on a handle of its own, with the key when one is given,
// and reads its schema; null when it cannot be opened or its schema not read.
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
    if (readSchema(db, !key.isEmpty()) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// Orders texts by their bytes; see standInCollation.
int compareBytes(void*, int size1, const void* text1, int size2, const void* text2)
{
    const int common = qMin(size1, size2);
    const int order = common > 0 ? std::memcmp(text1, text2, size_t(common)) : 0;
    return order != 0 ? order : size1 - size2;
}

// A file may name collations in its indexes that only the program that made it
// has; the engine then refuses to prepare the quick check at all. The check gets
// a stand-in of that name. It never orders anything by it: the quick check does
// not look at the order of index entries, and on a read-only connection the
// engine keeps no CHECK constraints that could compare by it.
void standInCollation(void*, sqlite3* db, int, const char* name)
{
    sqlite3_create_collation(db, name, SQLITE_UTF8, nullptr, compareBytes);
}

// Opens a file with a key on a handle of its own and checks that it reads whole.
bool verifyFile(const QString& path, const QByteArray& key, qint64 expectedObjects)
{
    sqlite3* db = openReadOnly(path, key);
    if (!db)
        return false;
    sqlite3_collation_needed(db, nullptr, standInCollation);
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

// Whether the key opens the file: its schema reads.
bool opensWith(const QString& path, const QByteArray& key)
{
    sqlite3* db = openReadOnly(path, key);
    sqlite3_close_v2(db);
    return db != nullptr;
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

// Whether `path` leads to the file the connection has open. The engine tells
// whether the name it opened the file by now names another file, or none; `path`
// must lead to the same file, device and inode, as that name.
bool leadsToOpenFile(sqlite3* db, const QString& path)
{
    int moved = 1;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
        return false;
    const char* opened = sqlite3_db_filename(db, "main");
    return opened && *opened && sameFile(QFile::decodeName(opened), path);
}

// The page sizes of the database and of its export, when they differ.
SQLiteDatabase::PageSizeChange exportPageSizes(sqlite3* db, bool encrypted)
{
    const int own = int(pragmaInt(db, "PRAGMA main.page_size"));
    const int copy = sqlitelayer::copyPageSize(own, encrypted);
    if (own == copy)
        return {};
    return {own, copy};
}

} // namespace

// ---- Encryption and backup ----------------------------------------------------

bool SQLiteDatabase::encrypt(const QString& key)
{
    pageSizeChange_ = {};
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
    pageSizeChange_ = {};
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
    // A file open read-only stays as it is: its converted copy would take its place.
    if (!checkWritable())
        return false;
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
    pageSizeChange_ = {};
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
            pageSizeChange_ = {};
            conn_->setError(target.errorCode(), target.errorMessage());
            return false;
        }
        conn_->setOk();
        return true;
    }
    qint64 objects = 0;
    return copyPages(target, objects);
}

bool SQLiteDatabase::copyPages(SQLiteDatabase& target, qint64& objects)
{
    // The whole copy reads in one transaction of the source, so that it is one
    // state of the file. A step outside a transaction reads in one of its own,
    // and the engine starts the copy over from the first page whenever another
    // connection has committed since the step before: beside a program that
    // commits every few milliseconds it would never end. In write-ahead-log mode
    // the other program goes on writing meanwhile; in rollback mode it waits for
    // the copy, up to its own busy timeout. Counting the schema takes the lock,
    // and gives the number of objects of the very state that is copied.
    sqlite3* db = conn_->db;
    const bool ownRead = sqlite3_get_autocommit(db);
    auto endRead = [&] {
        if (ownRead && !sqlite3_get_autocommit(db))
            execOne(db, "ROLLBACK");
    };
    {
        int rc = ownRead ? execOne(db, "BEGIN") : SQLITE_OK;
        if (rc == SQLITE_OK)
            objects = pragmaInt(db, "SELECT count(*) FROM main.sqlite_master", &rc);
        if (rc != SQLITE_OK) {
            const QString message = (rc & 0xff) == SQLITE_BUSY
                                        ? QStringLiteral("the database file is in use by another program")
                                        : QString::fromUtf8(sqlite3_errmsg(db));
            endRead();
            conn_->setError(rc & 0xff, message);
            return false;
        }
    }
    sqlite3_backup* backup = sqlite3_backup_init(target.conn_->db, "main", db, "main");
    if (!backup) {
        conn_->setError(sqlite3_errcode(target.conn_->db),
                        QString::fromUtf8(sqlite3_errmsg(target.conn_->db)));
        endRead();
        return false;
    }
    // A step waits for a lock up to the busy timeout. A file still locked after
    // another busy timeout is held by another program, which may keep it for
    // ever: the backup gives up rather than freeze the window.
    // The copy goes in steps of some pages, so that a progress handler set on
    // this connection is asked between them as it is during a statement.
    QElapsedTimer blocked;
    int rc;
    for (;;) {
        rc = sqlite3_backup_step(backup, kBackupStepPages);
        const bool locked = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        if (rc != SQLITE_OK && !locked)
            break;
        if (!locked) {
            blocked.invalidate();
            if (conn_->progress && conn_->progress()) {
                rc = SQLITE_INTERRUPT;
                break;
            }
            continue;
        }
        if (!blocked.isValid())
            blocked.start();
        else if (blocked.hasExpired(busyTimeoutMs_))
            break;
        QThread::msleep(10);
    }
    sqlite3_backup_finish(backup); // rolls back whatever the target got of a failed copy
    endRead();
    if (rc != SQLITE_DONE) {
        conn_->setError(rc & 0xff,
                        rc == SQLITE_BUSY
                            ? QStringLiteral("the database file or the backup file is in use by another program")
                        : rc == SQLITE_INTERRUPT ? QStringLiteral("the backup was cancelled")
                                                 : QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    }
    conn_->setOk();
    return true;
}

bool SQLiteDatabase::backUpToFile(const QString& targetPath, const QString& key)
{
    pageSizeChange_ = {};
    sqlite3* db = conn_->db;
    if (!db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return false;
    }
    if (sameFile(file_, targetPath)) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("the backup file is the database file itself"));
        return false;
    }
    // A database open here, or its journal, log or shared-memory file: the engine
    // would take the copy for part of that database, or delete it.
    if (fileInUse(targetPath)) {
        conn_->setError(SQLITE_BUSY, QStringLiteral("the backup file is in use by this program"));
        return false;
    }
    if (!sqlite3_get_autocommit(db)) {
        conn_->setError(SQLITE_ERROR, QStringLiteral("cannot back up the database inside a transaction"));
        return false;
    }
    // Copies of earlier backups into this file that were killed while writing.
    TempFileBeside::removeLeftovers(targetPath, TempFileBeside::Kind::Backup);
    const TempFileBeside temp(targetPath, TempFileBeside::Kind::Backup);
    const QString tempPath = temp.path();
    if (tempPath.isEmpty()) {
        conn_->setError(SQLITE_CANTOPEN, QStringLiteral("cannot create a file in ")
                                             + QFileInfo(targetPath).absolutePath());
        return false;
    }
    auto fail = [&](int rc, const QString& message) {
        temp.remove();
        conn_->setError(rc & 0xff, message);
        return false;
    };

    const QByteArray targetKey = key.toUtf8();
    qint64 objects = 0;
    const PageSizeChange pages = exportPageSizes(db, !targetKey.isEmpty());
    // The engine's backup copies page for page, into a copy that, encrypted, has
    // the cipher's default page size; it refuses to change that size, and to copy
    // between a plain and an encrypted database.
    const bool pageForPage =
        key_.isEmpty() == targetKey.isEmpty()
        && (targetKey.isEmpty()
            || pragmaInt(db, "PRAGMA main.page_size") == pragmaInt(db, "PRAGMA cipher_default_page_size"));
    if (pageForPage) {
        // The same form: the engine's page-by-page backup into the new file.
        SQLiteDatabase copy;
        copy.setDatabaseFile(tempPath);
        copy.setEncryptionKey(key);
        if (!copy.createDatabaseFile())
            return fail(copy.errorCode(), copy.errorMessage());
        // Closed before the file goes, also when the copy failed.
        const bool copied = copyPages(copy, objects);
        copy.close();
        if (!copied)
            return fail(errorCode(), errorMessage());
    } else {
        // The export writes the copy in the key's form instead.
        conn_->finalizeAll();
        QString message;
        const int rc = exportInto(db, tempPath, targetKey, objects, message);
        if ((rc & 0xff) == SQLITE_BUSY)
            return fail(rc, QStringLiteral("the database file is in use by another program"));
        if ((rc & 0xff) == SQLITE_INTERRUPT)
            return fail(rc, QStringLiteral("the backup was cancelled"));
        if (rc != SQLITE_OK)
            return fail(rc, message);
    }
    if (!verifyFile(tempPath, targetKey, objects))
        return fail(SQLITE_CORRUPT, QStringLiteral("the copy did not read back whole"));
    // A copy in write-ahead-log mode gets an empty log and index from the read-only
    // check above; they belong to the temporary name and would stay behind.
    removeCompanions(tempPath);

    if (::chmod(QFile::encodeName(tempPath).constData(), replacementFileMode(targetPath)) != 0)
        return fail(SQLITE_IOERR, QStringLiteral("cannot set the mode of the backup file"));
    // A cancel pressed while the copy was read back still keeps the target.
    if (conn_->progress && conn_->progress())
        return fail(SQLITE_INTERRUPT, QStringLiteral("the backup was cancelled"));
    // Another program with the target open for writing would go on writing into
    // the replaced file, and all it commits from now on would be lost; one that
    // only reads it loses nothing. Asked last before the swap, so that little time
    // is left for a program to open the file after it.
    if (fileHeldForWritingByAnotherProcess(targetPath))
        return fail(SQLITE_BUSY, QStringLiteral("the backup file is in use by another program"));
    // A journal or log left beside the old target would be played into the new
    // file at its first opening.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = targetPath + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::remove(companion))
            return fail(SQLITE_IOERR, QStringLiteral("cannot remove ") + companion);
    }
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(targetPath).constData())
        != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return fail(SQLITE_IOERR, QStringLiteral("cannot replace %1: %2").arg(targetPath, reason));
    }
    if (!pageForPage)
        pageSizeChange_ = pages;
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
// Only the file `reopen` has open is replaced: a file that another program has
// put at its name is refused, before the export and again just before the swap.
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
    // Only the file the connection has open is ever replaced: another program
    // may have moved it away and put another file at its name.
    const QString notOpenHere = QStringLiteral("%1 is no longer the database file that is open here: "
                                               "another program has moved or replaced it. Nothing "
                                               "was changed.")
                                    .arg(realPath);
    if (!leadsToOpenFile(targetDb, realPath)) {
        conn_->setError(SQLITE_ERROR, notOpenHere);
        return false;
    }
    // A conversion's copy sits beside the database, a backup's beside the backup
    // file. Copies of the same kind that earlier runs left when they were killed
    // go first: a conversion's may hold every record in plain text.
    const auto kind = reopen == this ? TempFileBeside::Kind::Conversion : TempFileBeside::Kind::Backup;
    TempFileBeside::removeLeftovers(realPath, kind);
    const TempFileBeside temp(realPath, kind);
    const QString tempPath = temp.path();
    if (tempPath.isEmpty()) {
        conn_->setError(SQLITE_CANTOPEN, QStringLiteral("cannot create a temporary file beside ")
                                             + realPath);
        return false;
    }
    const QString targetInUse = reopen == this ? QStringLiteral("the database file is in use by another program")
                                               : QStringLiteral("the backup file is in use by another program");
    auto fail = [&](int rc, const QString& message) {
        temp.remove();
        unlockFile(targetDb);
        conn_->setError(rc & 0xff, message);
        return false;
    };
    auto failWith = [&](int rc, const QString& message) {
        if ((rc & 0xff) == SQLITE_BUSY)
            return fail(rc, QStringLiteral("the database file is in use by another program"));
        return fail(rc, message);
    };
    auto failOn = [&](int rc, sqlite3* handle) {
        return failWith(rc, QString::fromUtf8(sqlite3_errmsg(handle)));
    };

    conn_->finalizeAll();
    reopen->conn_->finalizeAll();
    int rc = lockFile(targetDb);
    if ((rc & 0xff) == SQLITE_BUSY)
        return fail(rc, targetInUse);
    if (rc != SQLITE_OK)
        return failOn(rc, targetDb);

    qint64 objects = 0;
    QString message;
    const PageSizeChange pages = exportPageSizes(db, !targetKey.isEmpty());
    rc = exportInto(db, tempPath, targetKey, objects, message);
    if (rc != SQLITE_OK)
        return failWith(rc, message);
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
    // A program idle on the file in rollback mode holds no lock that the one taken
    // above could have met, only its descriptor; it would go on writing into the
    // replaced file.
    if (fileInUseByAnotherProcess(realPath))
        return fail(SQLITE_BUSY, targetInUse);
    if (::chmod(QFile::encodeName(tempPath).constData(), original.st_mode & 07777) != 0)
        return fail(SQLITE_IOERR, QStringLiteral("cannot set the mode of the converted copy"));
    // Asked once more, last before the swap: the name may have changed hands
    // while the copy was written.
    if (!leadsToOpenFile(targetDb, realPath))
        return fail(SQLITE_ERROR, notOpenHere);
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
    pageSizeChange_ = pages;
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
    if (!open(OpenMode::Existing))
        return false;
    if (wasMultiUser)
        return setMultiUser(true);
    return true;
}
