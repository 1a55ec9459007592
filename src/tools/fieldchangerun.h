#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

class SQLiteDatabase;

// One run of the bulk value change on a connection: the UPDATE with the new value
// bound to ?1 and the rowid to ?2, prepared once and run for every row inside one
// transaction, so that the rows cost one commit together and a Cancel undoes them
// all. Within a transaction the user began (a typed BEGIN) the run nests in a
// savepoint and commits nothing: the user's COMMIT or ROLLBACK decides.
//
// Before any row of a transaction is written, every row still to run is checked
// (checkRows): a record that no longer holds what the grid showed stops the run
// with no row changed. The check and the writes share the transaction, so no
// other connection can change a record between them.
//
// A row the engine refuses (a constraint, a trigger's RAISE, a value of the wrong
// type) is reported and the others go on. When the refusal ended the whole
// transaction (ON CONFLICT ROLLBACK, RAISE(ROLLBACK)), the rows changed since it
// began were undone with it: a new transaction begins and they run again, before
// the rows not yet reached, so that in the end every row not refused is changed.
// Within the user's transaction such a refusal has undone everything since the
// user's BEGIN; the run stops there and begins nothing of its own. Any other
// failure (a read-only or full disk, a lock, an interrupt) is no fault of the
// row: the run stops and undoes every row of it.
class FieldChangeRun
{
public:
    enum class Outcome {
        Done,      // every row was run; refused rows were reported
        Cancelled, // the progress callback asked to stop: no row changed
        Failed,    // a failure that is no row's own stopped the run: no row changed
        Changed,   // a record no longer held what was shown: no row changed
        // A refusal with ROLLBACK ended the user's transaction: everything since
        // the user's BEGIN is undone, this run's rows included.
        UsersTransactionLost
    };

    // What checkRows finds for the rows' records.
    enum class Check {
        Same,    // every one holds what was shown
        Changed, // one holds something else, or is gone
        Failed   // one could not be read; the check reports that itself
    };

    // `rows` is the number of rows; `value` writes the UTF-8 text of the value of
    // row k into `out`, `rowid` answers row k's rowid. A row that runs again after
    // a rollback asks for its value again.
    FieldChangeRun(SQLiteDatabase& db, const QString& updateSql, int rows,
                   std::function<void(int k, QByteArray& out)> value,
                   std::function<qint64(int k)> rowid);

    // Asked with the rows still to run, in order, before the first row of each
    // transaction is written. Without it no row is checked.
    std::function<Check(const std::vector<int>& rows)> checkRows;
    // Called with the connection's error state still that of the failure: a row
    // the engine refused, with the value it was given.
    std::function<void(int k, const QByteArray& value)> onRowRefused;
    // Called the same way for a failure that is no row's own: the statement that
    // failed (BEGIN, COMMIT, the UPDATE's preparation), or row k's run with its
    // value (k is -1 for the others).
    std::function<void(const QString& statement, int k, const QByteArray& value)> onFailure;
    // Asked before the first row, every few rows and before the commit, with the
    // rows whose fate is known (changed or refused, for now: rows undone by a
    // rollback count again as not done); answering true cancels the run.
    // `saving` is true for the last call, just before the commit.
    std::function<bool(int settled, int rows, bool saving)> onProgress;

    Outcome run();

    // Rows reported as refused.
    int refusedRows() const { return refused_; }
    // How often a refusal ended the transaction, so that rows ran again.
    int transactionsLost() const { return lost_; }
    // Commits the run made (0 or 1; 0 inside the user's transaction).
    int commits() const { return commits_; }

    // How many rows run between two calls of onProgress.
    static constexpr int kProgressRows = 16;
    static const char* const kSavepoint;

private:
    static bool refusedByRow(int code);

    SQLiteDatabase& db_;
    QString sql_;
    int rows_;
    std::function<void(int, QByteArray&)> value_;
    std::function<qint64(int)> rowid_;
    int refused_ = 0;
    int lost_ = 0;
    int commits_ = 0;
};
