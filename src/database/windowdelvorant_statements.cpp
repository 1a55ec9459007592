#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "app/statementwatch.h"
#include "app/windowerrorlog.h"
#include "database/sqltext.h"
#include "mainwindow/grids/gridmodel.h"
#include "platform/writescope.h"

#include <QFileInfo>
#include <optional>

// The statement layer of a main window: every statement of the window and its
// dialogs runs on the window's connection, and every failure becomes one entry in
// the error log. Nothing here throws, and nothing shows a message but the note
// that a failure took the user's own transaction with it.

namespace {

const QString kSQlite = QStringLiteral("SQlite");
const QString kRunningScript = QStringLiteral("Running the SQL script...");
// The savepoint a text runs in within the user's own transaction.
const QString kExecuteSavepoint = QStringLiteral("delvorant_execute");

} // namespace

RecordSetPtr WindowDelvorant::SQLSelect(const QString& sql)
{
    if (CurrentDatabase != kSQlite)
        return nullptr;
    RecordSetPtr rs = MyDatabaseSQlite->selectSQL(sql);
    if (!IsNotDatabaseErrorSQlite(*MyDatabaseSQlite, QStringLiteral("WindowDelvorant.SQLSelect.")
                                                         + CurrentDatabase,
                                  sql))
        return nullptr;
    return rs;
}

bool WindowDelvorant::SQLExecute(const QString& sql, const QString& place)
{
    return execute(sql, place, false);
}

bool WindowDelvorant::SQLExecuteSingle(const QString& sql, const QString& place)
{
    return execute(sql, place, true);
}

bool WindowDelvorant::execute(const QString& sql, const QString& place, bool single,
                              bool* cancelled)
{
    if (CurrentDatabase != kSQlite)
        return false;
    SQLiteDatabase& db = *MyDatabaseSQlite;

    // The text runs all or nothing: in a transaction of its own, or, within one
    // the user began (a typed BEGIN), in a savepoint of it, where the user's
    // COMMIT or ROLLBACK decides. A transaction of its own begins deferred, as
    // the text may only read. One that cannot begin would leave the statements
    // to run one by one without the all-or-nothing the callers rely on: nothing
    // runs then.
    WriteScope scope(db, kExecuteSavepoint, WriteScope::Lock::AtFirstWrite);
    scope.onFailure = [&](const QString& statement) { IsNotDatabaseErrorSQlite(db, place, statement); };
    if (!scope.begin())
        return false;

    // A statement of the text that would commit or end the transaction is
    // refused, since nothing could undo what came before it.
    db.setTransactionStatementsRefused(true);
    {
        std::optional<StatementWatch> watch;
        // Stopping a text in a transaction of its own loses nothing of the
        // user's; within the user's transaction a Cancel of a writing statement
        // asks first, as the engine would roll back all of it.
        if (cancelled)
            watch.emplace(this, db, kRunningScript, scope.nested());
        if (single)
            db.sqlExecuteSingle(sql);
        else
            db.sqlExecute(sql);
        if (watch) {
            watch->finish();
            *cancelled = watch->cancelled();
        }
    }
    db.setTransactionStatementsRefused(false);
    // The user stopped the text: an interruption asked for, no failure to log.
    if (cancelled && *cancelled) {
        scope.rollback();
        return false;
    }
    if (!IsNotDatabaseErrorSQlite(db, place, sql)) {
        // A refusal with ROLLBACK (ON CONFLICT ROLLBACK, RAISE(ROLLBACK)) has
        // ended the user's transaction too, and everything since the user's BEGIN
        // is gone: the user hears of it, and the grids show the file again.
        if (scope.nested() && scope.lost()) {
            reloadShownGrids();
            ModuleGlobal::ALERT(this, GridTexts::usersTransactionLostNote(QStringLiteral("statement")),
                                GridTexts::usersTransactionLostExplanation(QStringLiteral("statement")));
        }
        scope.rollback();
        return false;
    }
    // A commit that fails (a lock held by another connection, a full disk) is
    // logged and rolled back, and the caller hears of the failure.
    return scope.commit();
}

bool WindowDelvorant::rollbackChecked(const QString& place)
{
    // A transaction left open would keep every later edit of the window
    // uncommitted, and closing the file would throw them away. A ROLLBACK that
    // fails (the engine was interrupted, or refused it) leaves the transaction
    // open: it is logged and run once more, and a second failure is logged too.
    SQLiteDatabase& db = *MyDatabaseSQlite;
    const QString rollback = QStringLiteral("ROLLBACK");
    if (db.rollback())
        return true;
    IsNotDatabaseErrorSQlite(db, place, rollback);
    if (db.inTransaction() && !db.rollback())
        IsNotDatabaseErrorSQlite(db, place, rollback);
    return !db.inTransaction();
}

RecordSetPtr WindowDelvorant::SQLTableSchema()
{
    if (CurrentDatabase != kSQlite)
        return nullptr;
    RecordSetPtr rs = MyDatabaseSQlite->tableSchema();
    if (!IsNotDatabaseErrorSQlite(*MyDatabaseSQlite,
                                  QStringLiteral("WindowDelvorant.SQLTableSchema.") + CurrentDatabase,
                                  QStringLiteral("TableSchema")))
        return nullptr;
    return rs;
}

bool WindowDelvorant::IsNotDatabaseErrorSQlite(SQLiteDatabase& db, const QString& place,
                                               const QString& sql)
{
    if (!db.error())
        return true;
    WindowErrorlog::instance()->ShowMe(this, db.errorCode(), db.errorMessage(), place, sql);
    return false;
}

QString WindowDelvorant::GetTableWithQuotes(const QString& name) const
{
    if (CurrentDatabase != kSQlite)
        return name;
    return SqlText::bracketed(name);
}

QString WindowDelvorant::GetDatabaseName() const
{
    if (CurrentDatabase != kSQlite)
        return QString();
    return QFileInfo(MyDatabaseSQliteFile).fileName();
}
