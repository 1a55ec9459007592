#include "platform/databaseheader.h"
#include "platform/sqlitedatabase.h"
#include "platform/sqliteinternal.h"

#include <sqlcipher/sqlite3.h>

#include <QFileInfo>

// The look for damage that a connection takes before anything is written to its
// file: a page that is already damaged must not have further changes committed
// around it.

using sqlitelayer::execOne;
using sqlitelayer::fileKey;
using sqlitelayer::pragmaInt;

namespace {

const char kSchemaStatement[] = "SELECT type, name, tbl_name, rootpage, sql FROM sqlite_master";
const char kQuickCheckStatement[] = "PRAGMA main.quick_check(1)";

// The codes by which the engine says that what it read is damaged; an encrypted
// page whose authentication code does not match reads as one of them too.
bool isDamage(int rc)
{
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// Reads every column of every schema row, so that overflow pages are read too.
int readSchema(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, kSchemaStatement, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(stmt); ++column)
            sqlite3_column_bytes(stmt, column);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Bytes of the database file, read through the engine's own handle: a descriptor
// of our own would, when closed, drop every lock this process holds on the file.
// At the end of the file the engine fills up with zeros; those are cut off.
QByteArray readThroughEngine(sqlite3_file* file, qint64 offset, int size, qint64 fileSize)
{
    QByteArray bytes(size, '\0');
    const int rc = file->pMethods->xRead(file, bytes.data(), size, offset);
    if (rc == SQLITE_IOERR_SHORT_READ)
        return bytes.left(int(qBound(qint64(0), fileSize - offset, qint64(size))));
    return rc == SQLITE_OK ? bytes : QByteArray();
}

// What the engine's quick check found first; empty when it found nothing, or
// could not look.
QString quickCheck(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, kQuickCheckStatement, -1, &stmt, nullptr);
    QString found;
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        found = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        if (found == QLatin1String("ok"))
            found.clear();
        found.remove(QStringLiteral("*** in database main ***\n"));
    } else if (isDamage(rc)) {
        found = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    return found;
}

} // namespace

bool SQLiteDatabase::checkIntact(QString* check)
{
    sqlite3* db = conn_->db;
    if (!db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return false;
    }
    // One read transaction around every look, so that no commit of another
    // program comes between what they see.
    const bool inTransaction = execOne(db, "BEGIN") == SQLITE_OK;
    QString found;
    QString by;

    const int rc = readSchema(db);
    if (isDamage(rc)) {
        found = QStringLiteral("its schema cannot be read (%1)")
                    .arg(QString::fromUtf8(sqlite3_errmsg(db)));
        by = QString::fromLatin1(kSchemaStatement);
    }

    // Only a plain file's header can be read beside the engine; an encrypted
    // file's pages, the first one included, are checked by the engine's HMAC
    // whenever it reads them.
    sqlite3_file* file = nullptr;
    if (found.isEmpty()
        && sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file
        && file->pMethods) {
        const QString path = fileKey(file_);
        const qint64 size = QFileInfo(path).size();
        const auto read = [&](qint64 offset, int bytes) {
            return readThroughEngine(file, offset, bytes, size);
        };
        found = DatabaseHeader::damage(read, size, QFileInfo(path + QLatin1String("-wal")).size());
        by = QStringLiteral("Database header");
    }

    if (found.isEmpty()) {
        const qint64 bytes =
            pragmaInt(db, "PRAGMA main.page_count") * pragmaInt(db, "PRAGMA main.page_size");
        if (bytes <= kQuickCheckBytes) {
            found = quickCheck(db);
            by = QString::fromLatin1(kQuickCheckStatement);
        }
    }
    if (inTransaction)
        execOne(db, "COMMIT");

    if (found.isEmpty()) {
        if (check)
            check->clear();
        conn_->setOk();
        return true;
    }
    if (check)
        *check = by;
    // Closing the last connection of a multi-user file copies the pages of its
    // -wal into the file: into a damaged file nothing is copied, the -wal stays
    // as it is.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    conn_->setError(SQLITE_CORRUPT, QStringLiteral("The file is damaged: %1.").arg(found));
    return false;
}
