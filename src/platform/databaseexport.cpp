#include "platform/databaseexport.h"
#include "platform/sqliteinternal.h"

#include <sqlcipher/sqlite3.h>

#include <QList>
#include <QSet>

// The export behind encrypting, decrypting and a backup in the other form: the
// whole database copied into an attached file, as the engine's own export does,
// but with every record under its own rowid. The engine's export copies a table
// as INSERT … SELECT *, which numbers the records of a table without an INTEGER
// PRIMARY KEY anew, so that whatever holds their rowids (a full-text index over
// the table, another table) then points at other records.

namespace sqlitelayer {

namespace {

const QByteArray kCopy = QByteArrayLiteral("delvorant_export");

// A name as the engine quotes one: in double quotes, with its own doubled.
QByteArray quoted(const QByteArray& name)
{
    char* text = sqlite3_mprintf("\"%w\"", name.constData());
    const QByteArray out(text);
    sqlite3_free(text);
    return out;
}

// Connection settings the copy needs while it runs, put back when it ends.
// Records already in the database go in as they are: their foreign keys are not
// looked up and their check constraints not tested. The writable schema lets the
// copy take the tables the engine keeps for itself (sqlite_stat1) and the schema
// rows of views, triggers and virtual tables. Foreign keys can only be switched
// outside a transaction: this lives from before the copy's transaction to after
// its end.
class CopySettings
{
public:
    explicit CopySettings(sqlite3* db) : db_(db)
    {
        for (Setting& s : settings_) {
            s.was = pragmaInt(db_, QByteArray("PRAGMA ").append(s.name).constData());
            set(s.name, s.during);
        }
    }
    ~CopySettings()
    {
        for (const Setting& s : settings_)
            set(s.name, s.was);
    }
    CopySettings(const CopySettings&) = delete;
    CopySettings& operator=(const CopySettings&) = delete;

private:
    struct Setting
    {
        const char* name;
        qint64 during;
        qint64 was;
    };
    void set(const char* name, qint64 value)
    {
        const QByteArray sql = QByteArray("PRAGMA ") + name + " = " + QByteArray::number(value);
        execOne(db_, sql.constData());
    }

    sqlite3* db_;
    Setting settings_[3] = {
        {"foreign_keys", 0, 0}, {"ignore_check_constraints", 1, 0}, {"writable_schema", 1, 0}};
};

struct SchemaRow
{
    QByteArray type;
    QByteArray name;
    qint64 rootpage = 0;
    QByteArray sql;
};

// The copy of the main database's contents into the attached file, inside the
// caller's transaction. Each step answers the engine's code; `message` tells
// what failed.
class Export
{
public:
    explicit Export(sqlite3* db) : db_(db) {}
    int run();
    QString message;

private:
    int exec(const QByteArray& sql);
    int fail(const QString& text);
    QList<QList<QByteArray>> rows(const char* sql, const QByteArray& parameter, int& rc);
    int create(const SchemaRow& row);
    int copyRecords(const QByteArray& table);
    int copyRecordsOneByOne(const QByteArray& table, const QByteArray& rowid, const QByteArray& list);
    QByteArray rowidName(const QByteArray& table, const QSet<QByteArray>& columns);
    int copySequence();

    sqlite3* db_;
};

int Export::exec(const QByteArray& sql)
{
    const int rc = execOne(db_, sql.constData());
    if (rc != SQLITE_OK)
        message = QString::fromUtf8(sqlite3_errmsg(db_));
    return rc;
}

int Export::fail(const QString& text)
{
    message = text;
    return SQLITE_ERROR;
}

// The rows of a statement with one bound text, each as its columns' texts (a
// NULL as a null byte array).
QList<QList<QByteArray>> Export::rows(const char* sql, const QByteArray& parameter, int& rc)
{
    QList<QList<QByteArray>> out;
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK && !parameter.isNull())
        rc = sqlite3_bind_text(stmt, 1, parameter.constData(), int(parameter.size()), SQLITE_TRANSIENT);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QList<QByteArray> row;
        for (int column = 0; column < sqlite3_column_count(stmt); ++column)
            row << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
        out << row;
        rc = SQLITE_OK;
    }
    if (rc == SQLITE_DONE)
        rc = SQLITE_OK;
    if (rc != SQLITE_OK)
        message = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_finalize(stmt);
    return out;
}

// Creates a table or an index in the copy from its definition. The engine keeps
// every such text as "CREATE TABLE name…", "CREATE INDEX name…" or "CREATE UNIQUE
// INDEX name…", the name without a schema; the copy's schema goes in front of it.
int Export::create(const SchemaRow& row)
{
    for (const char* head : {"CREATE TABLE ", "CREATE INDEX ", "CREATE UNIQUE INDEX "}) {
        const int length = int(qstrlen(head));
        if (row.sql.size() > length && qstrnicmp(row.sql.constData(), head, uint(length)) == 0)
            return exec(QByteArray(head) + kCopy + '.' + row.sql.mid(length));
    }
    return fail(QStringLiteral("the definition of %1 cannot be copied").arg(QString::fromUtf8(row.name)));
}

// The name under which the table's rowid can be read: the first of the engine's
// three names for it that no column took. Empty for a table without rowid
// (WITHOUT ROWID), and for one whose columns took all three.
QByteArray Export::rowidName(const QByteArray& table, const QSet<QByteArray>& columns)
{
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        if (columns.contains(name))
            continue;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray probe = QByteArray("SELECT ") + name + " FROM main." + quoted(table);
        const bool readable = sqlite3_prepare_v2(db_, probe.constData(), -1, &stmt, nullptr) == SQLITE_OK;
        sqlite3_finalize(stmt);
        return readable ? QByteArray(name) : QByteArray();
    }
    return QByteArray();
}

// Copies a table's records, each under its own rowid. Generated columns are left
// out: the copy computes them again by the same definition.
int Export::copyRecords(const QByteArray& table)
{
    int rc;
    const auto columns = rows("SELECT name, hidden FROM pragma_table_xinfo(?1, 'main')", table, rc);
    if (rc != SQLITE_OK)
        return rc;
    QSet<QByteArray> taken;
    QList<QByteArray> names;
    for (const QList<QByteArray>& column : columns) {
        taken.insert(column.at(0).toLower());
        if (column.at(1) == "0")
            names << quoted(column.at(0));
    }
    const QByteArray rowid = rowidName(table, taken);
    // A result has room for as many columns as a table: a table that has them all
    // leaves none for its rowid beside them.
    if (!rowid.isEmpty() && names.size() >= sqlite3_limit(db_, SQLITE_LIMIT_COLUMN, -1))
        return copyRecordsOneByOne(table, rowid, names.join(", "));
    if (!rowid.isEmpty())
        names.prepend(rowid);
    const QByteArray list = names.join(", ");
    return exec("INSERT INTO " + kCopy + '.' + quoted(table) + " (" + list + ") SELECT " + list
                + " FROM main." + quoted(table));
}

// Copies the records of a table whose rowid cannot be read beside its columns
// (`list`), one at a time in the order of their rowids. A record goes in under
// the next free rowid, one above the record before, and is moved from there to
// its own, which lies above every rowid in the copy so far: no two ever meet.
int Export::copyRecordsOneByOne(const QByteArray& table, const QByteArray& rowid, const QByteArray& list)
{
    const QByteArray source = "main." + quoted(table);
    const QByteArray copy = kCopy + '.' + quoted(table);
    const QByteArray sql[] = {
        "SELECT " + rowid + " FROM " + source + " ORDER BY " + rowid,
        "INSERT INTO " + copy + " (" + list + ") SELECT " + list + " FROM " + source + " WHERE " + rowid
            + " = ?1",
        "UPDATE " + copy + " SET " + rowid + " = ?1 WHERE " + rowid + " = ?2",
    };
    sqlite3_stmt* stmt[3] = {};
    int rc = SQLITE_OK;
    for (int i = 0; i < 3 && rc == SQLITE_OK; ++i)
        rc = sqlite3_prepare_v2(db_, sql[i].constData(), int(sql[i].size()), &stmt[i], nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt[0])) == SQLITE_ROW) {
        const sqlite3_int64 own = sqlite3_column_int64(stmt[0], 0);
        sqlite3_bind_int64(stmt[1], 1, own);
        rc = sqlite3_step(stmt[1]);
        sqlite3_reset(stmt[1]);
        if (rc != SQLITE_DONE)
            break;
        rc = SQLITE_OK;
        const sqlite3_int64 given = sqlite3_last_insert_rowid(db_);
        if (given == own)
            continue;
        sqlite3_bind_int64(stmt[2], 1, own);
        sqlite3_bind_int64(stmt[2], 2, given);
        rc = sqlite3_step(stmt[2]);
        sqlite3_reset(stmt[2]);
        if (rc != SQLITE_DONE)
            break;
        rc = SQLITE_OK;
    }
    if (rc == SQLITE_DONE)
        rc = SQLITE_OK;
    if (rc != SQLITE_OK)
        message = QString::fromUtf8(sqlite3_errmsg(db_));
    for (sqlite3_stmt* s : stmt)
        sqlite3_finalize(s);
    return rc;
}

// The sequence table as it was. Copying the records of a table that counts up by
// itself set its number to the largest rowid, which may lie below the number the
// original had reached; and a file may keep the table with no such table left.
int Export::copySequence()
{
    int rc;
    const auto made = rows("SELECT count(*) FROM delvorant_export.sqlite_master "
                           "WHERE name = 'sqlite_sequence'",
                           QByteArray(), rc);
    if (rc != SQLITE_OK)
        return rc;
    // The engine keeps the table when the last table that counted up by itself is
    // dropped; the copy has it too, made as the engine makes it (the writable
    // schema lets a name of the engine's own be given).
    if (made.value(0).value(0) == "0")
        rc = exec("CREATE TABLE " + kCopy + ".sqlite_sequence(name,seq)");
    if (rc == SQLITE_OK)
        rc = exec("DELETE FROM " + kCopy + ".sqlite_sequence");
    if (rc == SQLITE_OK)
        rc = exec("INSERT INTO " + kCopy + ".sqlite_sequence (name, seq) "
                  "SELECT name, seq FROM main.sqlite_sequence");
    return rc;
}

int Export::run()
{
    int rc;
    QList<SchemaRow> schema;
    for (const QList<QByteArray>& r : rows("SELECT type, name, rootpage, sql FROM main.sqlite_master "
                                           "ORDER BY rowid",
                                           QByteArray(), rc))
        schema.append({r.at(0), r.at(1), r.at(2).toLongLong(), r.at(3)});
    if (rc != SQLITE_OK)
        return rc;

    // The tables first; the sequence table comes with the first one that counts
    // up by itself.
    QList<QByteArray> tables;
    bool sequence = false;
    for (const SchemaRow& row : schema) {
        if (row.type != "table" || row.rootpage <= 0)
            continue;
        if (row.name == "sqlite_sequence") {
            sequence = true;
            continue;
        }
        if ((rc = create(row)) != SQLITE_OK)
            return rc;
        tables << row.name;
    }
    for (const QByteArray& table : tables)
        if ((rc = copyRecords(table)) != SQLITE_OK)
            return rc;
    // Indexes after the records, each built once from its sorted keys. Those
    // without a definition belong to a table's constraints and came with it.
    for (const SchemaRow& row : schema)
        if (row.type == "index" && !row.sql.isNull() && (rc = create(row)) != SQLITE_OK)
            return rc;
    if (sequence && (rc = copySequence()) != SQLITE_OK)
        return rc;
    // Views, triggers and virtual tables go in as the schema table's rows, last:
    // no trigger fires while the records go in, and a virtual table's own tables
    // have been copied with the others.
    return exec("INSERT INTO " + kCopy + ".sqlite_master (type, name, tbl_name, rootpage, sql) "
                "SELECT type, name, tbl_name, rootpage, sql FROM main.sqlite_master "
                "WHERE type IN ('view', 'trigger') OR (type = 'table' AND rootpage = 0) ORDER BY rowid");
}

// Gives the copy the database's own value of a header setting.
int copySetting(sqlite3* db, const char* name)
{
    const qint64 value = pragmaInt(db, QByteArray("PRAGMA main.").append(name).constData());
    return execOne(db, QByteArray("PRAGMA delvorant_export.")
                           .append(name)
                           .append(" = ")
                           .append(QByteArray::number(value))
                           .constData());
}

} // namespace

int copyPageSize(int pageSize, bool encrypted)
{
    return encrypted ? qMax(pageSize, kSmallestEncryptedPageSize) : pageSize;
}

int exportInto(sqlite3* db, const QString& path, const QByteArray& key, qint64& objects, QString& message)
{
    int rc = execOne(db, "ATTACH DATABASE ?1 AS delvorant_export KEY ?2", {path, QString::fromUtf8(key)});
    if (rc != SQLITE_OK) {
        message = QString::fromUtf8(sqlite3_errmsg(db));
        return rc;
    }
    {
        const CopySettings settings(db);
        // Header settings that only an empty file takes: the page size, then
        // auto_vacuum, whose setting writes the copy's first page. An encrypted
        // file's page size is the cipher's, set before the file is first read.
        const int pageSize = copyPageSize(int(pragmaInt(db, "PRAGMA main.page_size")), !key.isEmpty());
        rc = execOne(db, QByteArray("PRAGMA delvorant_export.")
                             .append(key.isEmpty() ? "page_size" : "cipher_page_size")
                             .append(" = ")
                             .append(QByteArray::number(pageSize))
                             .constData());
        if (rc == SQLITE_OK)
            rc = copySetting(db, "auto_vacuum");
        // One transaction, so that the copy is one state of the database. Counting
        // the schema first takes the read lock.
        if (rc == SQLITE_OK)
            rc = execOne(db, "BEGIN");
        if (rc == SQLITE_OK)
            objects = pragmaInt(db, "SELECT count(*) FROM main.sqlite_master", &rc);
        Export copy(db);
        if (rc == SQLITE_OK)
            rc = copy.run();
        if (rc == SQLITE_OK)
            rc = copySetting(db, "user_version");
        if (rc == SQLITE_OK)
            rc = copySetting(db, "application_id");
        if (rc == SQLITE_OK)
            rc = execOne(db, "COMMIT");
        if (rc != SQLITE_OK) {
            message = copy.message.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : copy.message;
            if (!sqlite3_get_autocommit(db))
                execOne(db, "ROLLBACK");
        }
    }
    const int detached = execOne(db, "DETACH DATABASE delvorant_export");
    if (rc == SQLITE_OK && detached != SQLITE_OK) {
        rc = detached;
        message = QString::fromUtf8(sqlite3_errmsg(db));
    }
    return rc;
}

} // namespace sqlitelayer
