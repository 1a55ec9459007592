#pragma once

#include "platform/sqlitedatabase.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class RecordSet;

// One field of the current record, read by position or by name.
class Field
{
public:
    Field(const RecordSet* rs, int column) : rs_(rs), column_(column) {}
    bool isValid() const { return column_ >= 0; }
    QString name() const;
    // Text form: the engine's own text for numbers, the empty text for NULL.
    QString stringValue() const;
    qint64 integerValue() const;
    double doubleValue() const;
    bool booleanValue() const;
    bool isNull() const;
    QByteArray blobValue() const;

private:
    const RecordSet* rs_;
    int column_;
};

// The rows of one statement, read forward. A record set never keeps its connection
// from closing: when the connection closes first, the record set answers as empty.
class RecordSet
{
public:
    RecordSet(std::shared_ptr<sqlitelayer::Connection> conn,
              std::shared_ptr<sqlitelayer::Statement> stmt);
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    // True past the last record, and for a closed or finalised record set.
    bool eof() const;
    // Steps to the next record; false at the end or on failure (the connection then
    // holds the error).
    bool moveNext();
    // Runs the statement again from its first record, as a report reads the rows a
    // grid has read to their end. Only a statement that changes nothing is run
    // again: answers false, and leaves the record set as it is, for one that
    // writes (INSERT ... RETURNING and the like), one without columns (BEGIN,
    // SAVEPOINT, ATTACH) or a closed record set. A run that starts leaves the
    // connection without an error, so that one of a later step can be told.
    bool moveFirst();
    void close();

    int fieldCount() const;
    // Fields counted from 1, as the callers count them.
    Field idxField(int index) const { return Field(this, index >= 1 && index <= fieldCount() ? index - 1 : -1); }
    Field field(const QString& name) const;

    // Zero-based access for hot paths: no allocation per call.
    QString columnName(int column) const;
    QString declaredType(int column) const;
    int columnType(int column) const; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    QByteArrayView textView(int column) const;
    QByteArrayView blobView(int column) const;
    qint64 int64At(int column) const;
    double doubleAt(int column) const;
    // The table and column a result column comes from, when it comes straight from one.
    QString originTable(int column) const;
    QString originColumn(int column) const;

    sqlite3_stmt* statement() const;

private:
    std::shared_ptr<sqlitelayer::Connection> conn_;
    std::shared_ptr<sqlitelayer::Statement> stmt_;
};
