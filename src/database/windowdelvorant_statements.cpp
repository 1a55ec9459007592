#include "mainwindow/windowdelvorant.h"

#include "app/statementwatch.h"
#include "app/windowerrorlog.h"
#include "database/sqltext.h"

#include <QFileInfo>
#include <optional>

// The statement layer of a main window: every statement of the window and its
// dialogs runs on the window's connection, and every failure becomes one entry in
// the error log. Nothing here shows a message or throws.

namespace {

const QString kSQlite = QStringLiteral("SQlite");
const QString kRunningScript = QStringLiteral("Running the SQL script...");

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

    // A transaction that cannot begin would leave the statements to run one by one
    // without the all-or-nothing the callers rely on: nothing runs then.
    db.sqlExecute(QStringLiteral("BEGIN TRANSACTION"));
    if (!IsNotDatabaseErrorSQlite(db, place, QStringLiteral("BEGIN TRANSACTION")))
        return false;

    // The text runs all or nothing: a statement of it that would commit or end
    // the transaction is refused, since nothing could undo what came before it.
    db.setTransactionStatementsRefused(true);
    {
        std::optional<StatementWatch> watch;
        // The transaction is the text's own, begun above: stopping it loses
        // nothing of the user's.
        if (cancelled)
            watch.emplace(this, db, kRunningScript, false);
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
        rollbackChecked(place);
        return false;
    }
    if (!IsNotDatabaseErrorSQlite(db, place, sql)) {
        rollbackChecked(place);
        return false;
    }

    // A commit that fails (a lock held by another connection, a full disk) leaves
    // the transaction open: it is rolled back and the caller hears of the failure.
    db.commit();
    if (!IsNotDatabaseErrorSQlite(db, place, QStringLiteral("COMMIT"))) {
        rollbackChecked(place);
        return false;
    }
    return true;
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
