#include "tools/fieldchangerun.h"

#include "platform/sqlitedatabase.h"

#include <numeric>
#include <sqlcipher/sqlite3.h>

const char* const FieldChangeRun::kSavepoint = "delvorant_change";

FieldChangeRun::FieldChangeRun(SQLiteDatabase& db, const QString& updateSql, int rows,
                               std::function<void(int, QByteArray&)> value,
                               std::function<qint64(int)> rowid)
    : db_(db), sql_(updateSql), rows_(rows), value_(std::move(value)), rowid_(std::move(rowid))
{
}

bool FieldChangeRun::refusedByRow(int code)
{
    // The engine's answers about one row and its value. A lock, a read-only or
    // full disk, an I/O error, an interrupt or a damaged file would meet every
    // row after it as well.
    switch (code & 0xff) {
    case SQLITE_ERROR:      // a trigger's own failure, a function's error
    case SQLITE_CONSTRAINT: // NOT NULL, UNIQUE, CHECK, a foreign key, RAISE
    case SQLITE_MISMATCH:   // a STRICT column, a rowid that is no integer
    case SQLITE_TOOBIG:
        return true;
    default:
        return false;
    }
}

bool FieldChangeRun::begin()
{
    // Inside the user's transaction the run nests, and leaves the commit to the
    // user. Otherwise the write lock is taken at once: a file that another
    // connection is writing fails here, once, and no row is tried.
    nested_ = db_.inTransaction();
    const QString sql = nested_ ? QStringLiteral("SAVEPOINT ") + QLatin1String(kSavepoint)
                                : QStringLiteral("BEGIN IMMEDIATE TRANSACTION");
    if (db_.sqlExecute(sql))
        return true;
    if (onFailure)
        onFailure(sql, -1, QByteArray());
    return false;
}

void FieldChangeRun::undo()
{
    // A failure that ended the transaction has undone the run already.
    if (!db_.inTransaction())
        return;
    const auto report = [this](const QString& sql) {
        if (onFailure)
            onFailure(sql, -1, QByteArray());
    };
    if (nested_) {
        const QString back = QStringLiteral("ROLLBACK TO ") + QLatin1String(kSavepoint);
        if (db_.sqlExecute(back)) {
            const QString release = QStringLiteral("RELEASE ") + QLatin1String(kSavepoint);
            if (!db_.sqlExecute(release))
                report(release);
            return;
        }
        // Released without being undone, the rows would be committed with the
        // user's transaction: the whole transaction goes back instead.
        report(back);
    }
    // A ROLLBACK that fails leaves the transaction open, and every later edit of
    // the window would stay uncommitted in it: it runs once more.
    const QString rollback = QStringLiteral("ROLLBACK");
    if (db_.rollback())
        return;
    report(rollback);
    if (db_.inTransaction() && !db_.rollback())
        report(rollback);
}

bool FieldChangeRun::finish()
{
    if (nested_) {
        const QString release = QStringLiteral("RELEASE ") + QLatin1String(kSavepoint);
        if (db_.sqlExecute(release))
            return true;
        if (onFailure)
            onFailure(release, -1, QByteArray());
        undo();
        return false;
    }
    // A commit that fails (a full disk) leaves the transaction open: it is rolled
    // back, so that no row counts as changed that is not.
    if (db_.commit()) {
        ++commits_;
        return true;
    }
    if (onFailure)
        onFailure(QStringLiteral("COMMIT"), -1, QByteArray());
    undo();
    return false;
}

FieldChangeRun::Outcome FieldChangeRun::run()
{
    if (rows_ <= 0)
        return Outcome::Done;
    // The first call shows the progress sheet of a long run before any row runs.
    if (onProgress && onProgress(0, rows_, false))
        return Outcome::Cancelled;
    std::unique_ptr<PreparedStatement> update = db_.prepare(sql_);
    if (!update) {
        if (onFailure)
            onFailure(sql_, -1, QByteArray());
        return Outcome::Failed;
    }
    if (!begin())
        return Outcome::Failed;

    // The rows still to run, in order, and those changed in the open transaction.
    std::vector<int> work(static_cast<size_t>(rows_));
    std::iota(work.begin(), work.end(), 0);
    size_t next = 0;
    std::vector<int> done;
    done.reserve(size_t(rows_));
    QByteArray value;
    int sinceProgress = 0;
    while (next < work.size()) {
        if (++sinceProgress >= kProgressRows) {
            sinceProgress = 0;
            const int settled = rows_ - int(work.size() - next);
            if (onProgress && onProgress(settled, rows_, false)) {
                undo();
                return Outcome::Cancelled;
            }
        }
        const int k = work[next++];
        value_(k, value);
        update->bindText(1, value.constData(), value.size());
        update->bindInt64(2, rowid_(k));
        if (update->execute()) {
            done.push_back(k);
            continue;
        }
        if (!refusedByRow(db_.errorCode())) {
            if (onFailure)
                onFailure(sql_, k, value);
            undo();
            return Outcome::Failed;
        }
        ++refused_;
        if (onRowRefused)
            onRowRefused(k, value);
        if (db_.inTransaction())
            continue;
        // The refusal rolled the whole transaction back (ON CONFLICT ROLLBACK,
        // RAISE(ROLLBACK)), the rows changed in it with it: they run again in a
        // new transaction, ahead of the rows not reached yet. Each such round
        // leaves out the refused row, so the rounds come to an end.
        ++lost_;
        std::vector<int> again;
        again.reserve(done.size() + (work.size() - next));
        again.insert(again.end(), done.begin(), done.end());
        again.insert(again.end(), work.begin() + std::ptrdiff_t(next), work.end());
        work.swap(again);
        next = 0;
        done.clear();
        if (!begin())
            return Outcome::Failed;
    }
    if (onProgress && onProgress(rows_, rows_, true)) {
        undo();
        return Outcome::Cancelled;
    }
    return finish() ? Outcome::Done : Outcome::Failed;
}
