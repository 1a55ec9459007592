/*
 * Compiles SQL text into a statement that can be bound and run many times, and reports each
 * outcome through the connection's error state. A caller binds values, then calls execute to run
 * to the end, or fetch row by row with value reading the columns. Binding reports nothing itself:
 * a failure is held until startRun, which both ways of running pass through. Finishing a run
 * clears the bindings, so they must be set again before the next one.
 */
#include "platform/sqlitedatabase.h"
#include "platform/sqliteinternal.h"

#include <sqlcipher/sqlite3.h>

using sqlitelayer::Connection;
using sqlitelayer::Statement;

std::unique_ptr<PreparedStatement> SQLiteDatabase::prepare(const QString& sql)
{
    if (!conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("not connected"));
        return nullptr;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // Kept for many runs: the engine may choose its plan for that.
    const int rc = sqlite3_prepare_v3(conn_->db, text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) {
        conn_->setErrorFromHandle(rc);
        return nullptr;
    }
    // SQLite reports success with a null statement for text that is empty or holds just comments.
    if (!stmt) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("the text holds no statement"));
        return nullptr;
    }
    conn_->setOk();
    return std::unique_ptr<PreparedStatement>(new PreparedStatement(conn_, conn_->track(stmt)));
}

PreparedStatement::PreparedStatement(std::shared_ptr<Connection> conn,
                                     std::shared_ptr<Statement> stmt)
    : conn_(std::move(conn)), stmt_(std::move(stmt))
{
}

// The handle is shared through stmt_ and null once closed, so the check prevents a second
// finalize.
PreparedStatement::~PreparedStatement()
{
    if (stmt_->stmt) {
        sqlite3_finalize(stmt_->stmt);
        stmt_->stmt = nullptr;
    }
}

int PreparedStatement::parameterCount() const
{
    return stmt_->stmt ? sqlite3_bind_parameter_count(stmt_->stmt) : 0;
}

void PreparedStatement::bindInt64(int index, qint64 value)
{
    if (!stmt_->stmt)
        return;
    const int rc = sqlite3_bind_int64(stmt_->stmt, index, value);
    if (rc != SQLITE_OK && !bindFailure_)
        bindFailure_ = rc;
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the caller's bytes must stay
// alive and unchanged until the bindings are cleared or this index is bound again.
void PreparedStatement::bindText(int index, const char* utf8, qsizetype size)
{
    if (!stmt_->stmt)
        return;
    const int rc = sqlite3_bind_text64(stmt_->stmt, index, utf8, sqlite3_uint64(size),
                                       SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK && !bindFailure_)
        bindFailure_ = rc;
}

sqlite3_stmt* PreparedStatement::startRun()
{
    sqlite3_stmt* stmt = stmt_->stmt;
    if (!stmt || !conn_->db) {
        conn_->setError(SQLITE_MISUSE, QStringLiteral("the statement was closed with its connection"));
        return nullptr;
    }
    // The first bind error stops the run before any step, then is forgotten, so the statement can
    // be bound afresh.
    if (bindFailure_) {
        const int rc = bindFailure_;
        bindFailure_ = 0;
        sqlite3_clear_bindings(stmt);
        conn_->setErrorFromHandle(rc);
        return nullptr;
    }
    return stmt;
}

bool PreparedStatement::execute()
{
    sqlite3_stmt* stmt = startRun();
    if (!stmt)
        return false;
    int rc;
    // Rows are stepped over and dropped: a query with two rows steps three times, the last giving
    // SQLITE_DONE.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    // The error code and message belong to the step; reset would overwrite the
    // handle's message with its own copy, so read them first.
    if (rc != SQLITE_DONE)
        conn_->setErrorFromHandle(rc);
    else
        conn_->setOk();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

// After a row the statement stays mid-run, and binding then fails until reset. False means either
// the end or an error, which the connection's state tells apart.
bool PreparedStatement::fetch()
{
    sqlite3_stmt* stmt = startRun();
    if (!stmt)
        return false;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        conn_->setOk();
        return true;
    }
    if (rc == SQLITE_DONE)
        conn_->setOk();
    else
        conn_->setErrorFromHandle(rc);
    reset();
    return false;
}

// Columns count from 0, parameters from 1. The value is valid only until the next fetch or reset.
sqlite3_value* PreparedStatement::value(int column) const
{
    return stmt_->stmt ? sqlite3_column_value(stmt_->stmt, column) : nullptr;
}

void PreparedStatement::reset()
{
    if (!stmt_->stmt)
        return;
    sqlite3_reset(stmt_->stmt);
    sqlite3_clear_bindings(stmt_->stmt);
}
