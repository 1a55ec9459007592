#pragma once

#include "mainwindow/grids/gridmodel.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class PreparedStatement;
class SQLiteDatabase;

// Finds records by rowid through a statement that reads the records from a rowid
// on (?1), rowid first, in rowid order: a record a little after the last one
// found is reached by walking on, any other by a search of its own.
class RowidWalk
{
public:
    RowidWalk(SQLiteDatabase& db, std::unique_ptr<PreparedStatement> scan);
    ~RowidWalk();
    RowidWalk(const RowidWalk&) = delete;
    RowidWalk& operator=(const RowidWalk&) = delete;

    enum class Step {
        Found,   // the statement stands on the record of that rowid
        Missing, // there is none
        Failed   // it could not be read: the connection's error state says why
    };
    Step find(qint64 rowid);
    // The record find() stood on, until the next find() or reset().
    const PreparedStatement& record() const { return *scan_; }
    // Ends the statement's run.
    void reset();

private:
    SQLiteDatabase& db_;
    std::unique_ptr<PreparedStatement> scan_;
    bool open_ = false; // the statement stands on a record, its rowid `at_`
    qint64 at_ = 0;
};

// The digests of the columns that a grid's rows do not keep (GridResult), read
// record by record while a load reads the rows, in the same read of the file.
class UnkeptDigests
{
public:
    // The table and the names of its rowid and of the unkept columns come
    // written for SQL.
    UnkeptDigests(SQLiteDatabase& db, const QString& table, const QString& rowidName,
                  const QStringList& columns);
    ~UnkeptDigests();
    UnkeptDigests(const UnkeptDigests&) = delete;
    UnkeptDigests& operator=(const UnkeptDigests&) = delete;

    // The digest of the record of that rowid; 0 when there is none. False when
    // it could not be read; the connection's error state says why.
    bool read(qint64 rowid, quint64& digest);
    // Ends the read.
    void finish();
    QString statement() const { return sql_; }

private:
    SQLiteDatabase& db_;
    QString sql_;
    std::unique_ptr<RowidWalk> walk_;
    bool failed_ = false;
};

// Whether the records behind a grid's rows still hold what the rows show. A row
// keeps the rowid it was loaded with, the stored bytes of its cells and a digest
// of the rest of its record; since the load another program may have changed the
// record at that rowid, and a vacuum gives the records of a table without an
// INTEGER PRIMARY KEY new rowids, so that the kept rowid names another record.
// The check reads the record by the kept rowid: the grid's columns that are the
// table's own, converted as a load converts them and compared by kind and stored
// bytes with the row's cells, and the digest of the table's other columns and of
// the long values behind placeholders, compared with the row's. So the whole
// record is compared: one that agrees with the row only in what the grid shows
// is another record. A missing record fails the check. Run in the transaction of
// the write that follows, nothing can change in between.
class RecordCheck
{
public:
    // The rows' table, by its name and as written for SQL, its rowid's name,
    // its INTEGER PRIMARY KEY column (empty for none), and the way a column name
    // is written for SQL; the statement is prepared at the first check. The key
    // column is not read: found by the kept rowid, the record holds that very
    // value in it, as the row's cell does.
    RecordCheck(SQLiteDatabase& db, const GridResult& rows, const QString& tableName,
                const QString& table, const QString& rowidName, const QString& rowidColumn,
                const std::function<QString(const QString&)>& columnSql);
    ~RecordCheck();
    RecordCheck(const RecordCheck&) = delete;
    RecordCheck& operator=(const RecordCheck&) = delete;

    enum class Found {
        Same,    // the record holds what the row shows
        Changed, // it holds something else
        Missing, // there is no record of that rowid
        // The record could not be read because the table lost a column the
        // check reads, or the table itself: another program renamed or dropped it.
        TableChanged,
        Failed // it could not be read: the connection's error state says why
    };

    // Checks the record of the row.
    Found check(int row);
    // The same for a row whose cell `edited` holds a typed text not yet written:
    // the record is compared there with `before`, the cell as its editor found it.
    Found check(int row, int edited, const GridResult::StoredCell& before);
    // Checks the records of many rows, up to the first that is not Same. They are
    // read in rowid order, walking on through the table from one to the next
    // where they lie close together, which costs far less than a lookup each.
    Found checkRows(std::vector<int> rows);
    // After a write: the row's cells in the table's own columns, and its digest,
    // take what the record with that rowid holds now. False when it cannot be read.
    bool refresh(GridModel& model, int row, qint64 rowid);
    // The statement that reads a record, for the error log.
    QString statement() const { return sql_; }

private:
    bool prepare();
    // Why a statement of the check failed: TableChanged when the table lost a
    // column it reads (the engine finds out while preparing it, or, when its
    // copy of the schema was older, while running it), otherwise Failed.
    Found whyFailed() const;
    // Compares the record that a statement has at hand, its columns from
    // `first` on, with the row's cells and digest.
    Found compare(const PreparedStatement& record, int first, int row, int edited,
                  const GridResult::StoredCell* before);
    Found checkOne(int row, int edited, const GridResult::StoredCell* before);

    SQLiteDatabase& db_;
    const GridResult& rows_;
    QString tableName_;
    // One record by its rowid; and the records from a rowid on, rowid first.
    QString sql_;
    QString scanSql_;
    // The grid's columns that the statements read, in their order, then the
    // digest of the unkept columns when there are any.
    std::vector<int> columns_;
    bool readsDigest_ = false;
    // Every column name the statements read, to tell a lost column.
    QStringList names_;
    std::unique_ptr<PreparedStatement> read_;
    std::unique_ptr<RowidWalk> walk_;
    // A row's cells, read in one pass.
    std::vector<QByteArrayView> bytes_;
    std::vector<GridResult::CellKind> kinds_;
};
