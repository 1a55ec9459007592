#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "app/statementwatch.h"
#include "tools/windowexecute.h"

// Tools > SQL Execute: a script from the script sheet, run all or nothing.

void WindowDelvorant::DatabaseExecute()
{
    const QString script = WindowExecute::ShowMe(this);
    if (script.isEmpty())
        return;
    // One transaction around the whole script (within the user's own, a savepoint
    // of it); a statement of it that would begin or end a transaction is
    // refused, and any failure rolls everything of the script back. A script
    // that runs for long can be stopped from the progress sheet: it is rolled
    // back as a failure would be.
    const bool usersTransaction = MyDatabaseSQlite->inTransaction();
    bool cancelled = false;
    execute(script, QStringLiteral("Menu.ToolsSQLExecute"), false, &cancelled);
    if (cancelled) {
        QString explanation = QStringLiteral("The script runs as one transaction: none of its "
                                             "statements took effect.");
        // Stopping a statement that writes ends the user's transaction as well.
        if (usersTransaction && !MyDatabaseSQlite->inTransaction()) {
            explanation += QLatin1Char(' ') + StatementWatch::transactionLostNote();
            reloadShownGrids();
        }
        ModuleGlobal::ALERT(this, StatementWatch::cancelledNote(), explanation);
    }
    DatabaseSchemaRebuild();
}
