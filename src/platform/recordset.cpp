/*
 * Steps forward through the rows of one prepared statement and converts their columns to Qt types.
 * The engine's handle sits in a Statement shared with the connection, which may finalise it and
 * null it at any moment, so the accessors fetch it anew through statement() and fall back to empty
 * values. The first row is already stepped to when selectSQL makes the set: callers read it before
 * the first moveNext(). A Field holds only a pointer to its record set and a column number, so it
 * reads whichever row is current and must not outlive the set.
 */
#include "platform/recordset.h"

#include <sqlcipher/sqlite3.h>

using sqlitelayer::Connection;
using sqlitelayer::Statement;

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
    // At the end the statement stands reset, and one more step would start it again from its first
    // row.
    if (eof())
        return false;
    const int rc = sqlite3_step(stmt_->stmt);
    if (rc == SQLITE_ROW)
        return true;
    // Set on failure too, so no value is read from a row that never arrived.
    stmt_->atEnd = true;
    if (rc != SQLITE_DONE)
        conn_->setErrorFromHandle(rc);
    sqlite3_reset(stmt_->stmt); // release the read lock at once
    return false;
}

bool RecordSet::moveFirst()
{
    // BEGIN, SAVEPOINT and ATTACH are read-only to the engine, yet run again they
    // change the connection's state; without columns there are no rows to read.
    if (!statement() || !sqlite3_stmt_readonly(stmt_->stmt)
        || sqlite3_column_count(stmt_->stmt) == 0)
        return false;
    sqlite3_reset(stmt_->stmt);
    const int rc = sqlite3_step(stmt_->stmt);
    stmt_->atEnd = rc != SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        conn_->setErrorFromHandle(rc);
        sqlite3_reset(stmt_->stmt);
        return false;
    }
    // The run starts clean: a failure of a later step is its own.
    conn_->setOk();
    if (rc == SQLITE_ROW)
        return true;
    // True tells that the run started, not that a row is there: an empty result answers true with
    // eof() true as well.
    sqlite3_reset(stmt_->stmt);
    return true;
}

void RecordSet::close()
{
    if (stmt_ && stmt_->stmt) {
        sqlite3_finalize(stmt_->stmt);
        // The connection sees the same Statement: a null handle tells it that nothing is left to
        // finalise, and makes a second close() do nothing.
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
    // The first match wins: with columns "ID" and "id", either name gives column 0.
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
    // The text is fetched before its length, since the fetch may convert the value: the integer 12
    // becomes "12", 2 bytes. The view points into the engine's memory and ends with the next step,
    // reset or close.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_->stmt, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(stmt_->stmt, column) : 0);
}

QByteArrayView RecordSet::blobView(int column) const
{
    if (eof() || column < 0 || column >= fieldCount())
        return {};
    // An empty blob comes back as a null pointer, just as NULL does; columnType() tells them
    // apart.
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
    // The name in the table, not the alias: for "name AS TableName" this is "name", while
    // columnName() gives "TableName".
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

// Goes through the integer conversion, so 0.5 and the text "true" both read as false.
bool Field::booleanValue() const { return rs_->int64At(column_) != 0; }

bool Field::isNull() const { return rs_->columnType(column_) == SQLITE_NULL; }

// Copies the bytes, so the result outlives the row.
QByteArray Field::blobValue() const { return rs_->blobView(column_).toByteArray(); }
