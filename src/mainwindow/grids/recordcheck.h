#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class GridModel;
class GridResult;
class PreparedStatement;
class SQLiteDatabase;

// Whether the records behind a grid's rows still hold what the rows show. A row
// keeps the rowid it was loaded with and the texts of its cells; since the load
// another program may have changed the record at that rowid, and a vacuum gives
// the records of a table without an INTEGER PRIMARY KEY new rowids, so that the
// kept rowid names another record. The check reads the record by the kept rowid
// in the grid's columns that are the table's own, converts each value as a load
// does, and compares kind and text with the row's cells: a blob or a long value
// compares by what the grid keeps for it. A missing record fails the check. Run
// in the transaction of the write that follows, nothing can change in between.
class RecordCheck
{
public:
    // The rows' table, its rowid's name, its INTEGER PRIMARY KEY column (empty
    // for none), and the way a column name is written for SQL; the statement is
    // prepared at the first check. The key column is not read: found by the kept
    // rowid, the record holds that very value in it, as the row's cell does.
    RecordCheck(SQLiteDatabase& db, const GridResult& rows, const QString& table,
                const QString& rowidName, const QString& rowidColumn,
                const std::function<QString(const QString&)>& columnSql);
    ~RecordCheck();
    RecordCheck(const RecordCheck&) = delete;
    RecordCheck& operator=(const RecordCheck&) = delete;

    enum class Found {
        Same,    // the record holds what the row shows
        Changed, // it holds something else
        Missing, // there is no record of that rowid
        Failed   // it could not be read: the connection's error state says why
    };

    // Checks the record of the row. `edited`, when not -1, is a column whose cell
    // holds a typed text not yet written: the record is compared there with
    // `before`, the text the cell showed when its editor opened.
    Found check(int row, int edited = -1, const QString& before = QString());
    // Checks the records of many rows, up to the first that is not Same. They are
    // read in rowid order, walking on through the table from one to the next
    // where they lie close together, which costs far less than a lookup each.
    Found checkRows(std::vector<int> rows);
    // After a write: the row's cells in the table's own columns take what the
    // record with that rowid holds now. False when it cannot be read.
    bool refresh(GridModel& model, int row, qint64 rowid);
    // The statement that reads a record, for the error log.
    QString statement() const { return sql_; }

private:
    bool prepare();
    // Compares the record that a statement has at hand, its columns from
    // `first` on, with the row's cells.
    Found compare(const PreparedStatement& record, int first, int row, int edited,
                  const QString& before) const;

    SQLiteDatabase& db_;
    const GridResult& rows_;
    // One record by its rowid; and the records from a rowid on, rowid first.
    QString sql_;
    QString scanSql_;
    // The grid's columns that the statements read, in their order.
    std::vector<int> columns_;
    std::unique_ptr<PreparedStatement> read_;
    std::unique_ptr<PreparedStatement> scan_;
};
