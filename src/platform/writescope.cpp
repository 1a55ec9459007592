#include "platform/writescope.h"

#include "platform/sqlitedatabase.h"

WriteScope::WriteScope(SQLiteDatabase& db, const QString& savepoint, Lock lock)
    : db_(db), savepoint_(savepoint), lock_(lock)
{
}

void WriteScope::report(const QString& statement)
{
    if (onFailure)
        onFailure(statement);
}

bool WriteScope::begin()
{
    nested_ = db_.inTransaction();
    const QString sql = nested_                ? QStringLiteral("SAVEPOINT ") + savepoint_
                        : lock_ == Lock::AtBegin ? QStringLiteral("BEGIN IMMEDIATE TRANSACTION")
                                                 : QStringLiteral("BEGIN TRANSACTION");
    if (db_.sqlExecute(sql))
        return true;
    report(sql);
    return false;
}

bool WriteScope::lost() const
{
    return !db_.inTransaction();
}

void WriteScope::rollback()
{
    // A refusal that ended the transaction has undone the writes already.
    if (lost())
        return;
    if (nested_) {
        const QString back = QStringLiteral("ROLLBACK TO ") + savepoint_;
        if (db_.sqlExecute(back)) {
            const QString release = QStringLiteral("RELEASE ") + savepoint_;
            if (!db_.sqlExecute(release))
                report(release);
            return;
        }
        // Released without being undone, the writes would be committed with the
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

bool WriteScope::commit()
{
    // Undone by a refusal: nothing is left to make stand.
    if (lost())
        return false;
    if (nested_) {
        const QString release = QStringLiteral("RELEASE ") + savepoint_;
        if (db_.sqlExecute(release))
            return true;
        report(release);
        rollback();
        return false;
    }
    // A commit that fails (a full disk) leaves the transaction open: it is rolled
    // back, so that no write counts as made that is not.
    if (db_.commit()) {
        ++commits_;
        return true;
    }
    report(QStringLiteral("COMMIT"));
    rollback();
    return false;
}
