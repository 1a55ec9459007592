#pragma once

#include "app/windowerrorlog.h"
#include "mainwindow/schemalistbox.h"
#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
#include "support/scripteddialogs.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>
#include <sqlcipher/sqlite3.h>

// Small helpers for tests that open real database files in main windows.
namespace fixture {

// Counts the commits of a connection while it lives.
class CommitCount
{
public:
    explicit CommitCount(SQLiteDatabase& db) : handle_(db.handle())
    {
        sqlite3_commit_hook(handle_, &hook, this);
    }
    ~CommitCount() { sqlite3_commit_hook(handle_, nullptr, nullptr); }
    int commits = 0;

private:
    static int hook(void* self)
    {
        ++static_cast<CommitCount*>(self)->commits;
        return 0;
    }
    sqlite3* handle_;
};

// Creates a database file (encrypted when a key is given) and runs the SQL in it.
inline bool makeDatabase(const QString& path, const QString& key, const QString& sql)
{
    SQLiteDatabase db;
    db.setDatabaseFile(path);
    db.setEncryptionKey(key);
    if (!db.createDatabaseFile())
        return false;
    const bool ok = sql.isEmpty() || db.sqlExecute(sql);
    db.close();
    return ok;
}

// SQL that makes the table big with records 1 to `rows` in its INTEGER PRIMARY KEY
// id and one more column declared as `column`, NULL in every record.
inline QString bigTableSql(int rows, const QString& column)
{
    return QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, %1);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < %2) INSERT INTO big (id) SELECT i FROM n;")
        .arg(column)
        .arg(rows);
}

// The first column of a query's rows on the connection, joined by ","; "error"
// and the message when the query fails.
inline QString firstColumn(SQLiteDatabase& db, const QString& sql)
{
    RecordSetPtr rs = db.selectSQL(sql);
    if (!rs)
        return QStringLiteral("error ") + db.errorMessage();
    QStringList rows;
    for (; !rs->eof(); rs->moveNext())
        rows << rs->idxField(1).stringValue();
    return rows.join(QLatin1Char(','));
}

// The first column of a query on a file of its own connection, rows joined by
// ","; "error N" when the file cannot be read with that key.
inline QString query(const QString& path, const QString& key, const QString& sql)
{
    SQLiteDatabase db;
    db.setDatabaseFile(path);
    db.setEncryptionKey(key);
    if (!db.connect())
        return QStringLiteral("error %1").arg(db.errorCode());
    return firstColumn(db, sql);
}

// Every byte of a file; "unreadable" when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
}

// Scripts the password sheet: checks its two captions, types the key and presses
// the first button, or presses the second one when the key is empty.
inline void answerPassword(ScriptedDialogs& seam, const QString& key, const QString& okCaption,
                           const QString& cancelCaption)
{
    seam.answerDialog([=](QDialog* d) {
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("PushButton1"));
        auto* cancel = d->findChild<QPushButton*>(QStringLiteral("PushButton2"));
        auto* field = d->findChild<QLineEdit*>(QStringLiteral("TextField1"));
        if (!ok || !cancel || !field || ok->text() != okCaption || cancel->text() != cancelCaption)
            return int(QDialog::Rejected);
        if (key.isEmpty()) {
            cancel->click();
        } else {
            field->setText(key);
            ok->click();
        }
        return d->result();
    });
}

// Number of entries in the error log (0 while none is open).
inline int errorLogCount()
{
    return WindowErrorlog::exists() ? WindowErrorlog::instance()->ListboxErrors()->rowCount() : 0;
}

// The schema list's row whose name (column 0) is the given one; -1 when none.
inline int rowNamed(SchemaListBox* list, const QString& name)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->cell(row, 0) == name)
            return row;
    return -1;
}

// One column of the newest error-log entry.
inline QString newestError(int column)
{
    if (!WindowErrorlog::exists())
        return QString();
    QTableWidgetItem* item = WindowErrorlog::instance()->ListboxErrors()->item(0, column);
    return item ? item->text() : QString();
}

// One column of the newest `count` error-log entries, the oldest of them first.
inline QStringList newestErrors(int column, int count)
{
    QStringList out;
    for (int row = qMin(count, errorLogCount()) - 1; row >= 0; --row) {
        QTableWidgetItem* item = WindowErrorlog::instance()->ListboxErrors()->item(row, column);
        out << (item ? item->text() : QString());
    }
    return out;
}

// Makes the engine interrupt the next `times` runs of one statement of the
// connection, named by its exact text: each fails with code 9 (SQLITE_INTERRUPT),
// as a statement does whose progress handler answers true. An interrupted ROLLBACK
// or ROLLBACK TO leaves the transaction open. Takes the connection's progress
// handler; a pending statement no longer makes a ROLLBACK fail in this engine.
inline void interruptStatement(SQLiteDatabase& db, const QString& sql, int times = 1)
{
    sqlite3* handle = db.handle();
    const QByteArray text = sql.toUtf8();
    auto left = std::make_shared<int>(times);
    db.setProgressHandler(1, [handle, text, left] {
        if (*left <= 0)
            return false;
        for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s)) {
            if (sqlite3_stmt_busy(s) && text == sqlite3_sql(s)) {
                --*left;
                return true;
            }
        }
        return false;
    });
}

} // namespace fixture
