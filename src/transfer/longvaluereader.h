#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class GridResult;
class SQLiteDatabase;

// Reads again, from the table a grid's rows were loaded from, the whole values
// that the grid keeps only as their size. A record is found by the rowid its row
// was loaded with, bound to the statement, never written into it.
class LongValueReader
{
public:
    enum class Read { Value, Null, Unread };

    // `table` comes written for SQL, and rowidName is the name the table's rowid
    // is read under. `columns` holds, per grid column, the table's column written
    // for SQL, or the empty text where the grid's column is not a column of the
    // table under its own name (an expression, a renamed or a joined column).
    LongValueReader(SQLiteDatabase& db, const GridResult& grid, const QString& table,
                    const QString& rowidName, const QStringList& columns);

    // The cell's whole value as the grid would show it, into `value`: a text as
    // stored, a blob as the digits of a blob literal. Unread when the grid's rows
    // carry no rowids, the column is none of the table's, or the record is gone.
    Read read(int row, int column, QByteArray& value);

private:
    SQLiteDatabase& db_;
    const GridResult& grid_;
    QString table_;
    QString rowidName_;
    QStringList columns_;
};
