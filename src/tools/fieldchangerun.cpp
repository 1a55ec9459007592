#include "tools/fieldchangerun.h"

#include "platform/sqlitedatabase.h"
#include "platform/writescope.h"

#include <numeric>
#include <optional>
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
    // Within the user's transaction the run nests, and leaves the commit to the
    // user. Otherwise the write lock is taken at once: a file that another
    // connection is writing fails here, once, and no row is tried.
    WriteScope scope(db_, QLatin1String(kSavepoint));
    scope.onFailure = [this](const QString& statement) {
        if (onFailure)
            onFailure(statement, -1, QByteArray());
    };

    // The rows still to run, in order, and those changed in the open transaction.
    std::vector<int> work(static_cast<size_t>(rows_));
    std::iota(work.begin(), work.end(), 0);
    size_t next = 0;
    std::vector<int> done;
    done.reserve(size_t(rows_));
    QByteArray value;
    int sinceProgress = 0;
    // Begins a transaction and checks every row still to run in it, before any
    // of them is written.
    const auto beginAndCheck = [&]() -> std::optional<Outcome> {
        if (!scope.begin())
            return Outcome::Failed;
        if (!checkRows)
            return std::nullopt;
        const Check found =
            checkRows(std::vector<int>(work.begin() + std::ptrdiff_t(next), work.end()));
        if (found == Check::Same)
            return std::nullopt;
        scope.rollback();
        return found == Check::Changed ? Outcome::Changed : Outcome::Failed;
    };
    if (const std::optional<Outcome> stop = beginAndCheck())
        return *stop;

    while (next < work.size()) {
        if (++sinceProgress >= kProgressRows) {
            sinceProgress = 0;
            const int settled = rows_ - int(work.size() - next);
            if (onProgress && onProgress(settled, rows_, false)) {
                scope.rollback();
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
            scope.rollback();
            return Outcome::Failed;
        }
        ++refused_;
        if (onRowRefused)
            onRowRefused(k, value);
        if (!scope.lost())
            continue;
        // The refusal rolled the whole transaction back (ON CONFLICT ROLLBACK,
        // RAISE(ROLLBACK)), the rows changed in it with it. The user's own
        // transaction went as well, with all the user did since BEGIN: nothing
        // of the run may be committed in its place.
        ++lost_;
        if (scope.nested())
            return Outcome::UsersTransactionLost;
        // The run's own transaction: the rows run again in a new one, ahead of
        // the rows not reached yet. Each such round leaves out the refused row,
        // so the rounds come to an end.
        std::vector<int> again;
        again.reserve(done.size() + (work.size() - next));
        again.insert(again.end(), done.begin(), done.end());
        again.insert(again.end(), work.begin() + std::ptrdiff_t(next), work.end());
        work.swap(again);
        next = 0;
        done.clear();
        if (const std::optional<Outcome> stop = beginAndCheck())
            return *stop;
    }
    if (onProgress && onProgress(rows_, rows_, true)) {
        scope.rollback();
        return Outcome::Cancelled;
    }
    if (!scope.commit())
        return Outcome::Failed;
    commits_ = scope.commits();
    return Outcome::Done;
}
