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
    // One transaction around the whole script; a statement of it that would begin
    // or end a transaction is refused, and any failure rolls everything back. A
    // script that runs for long can be stopped from the progress sheet: it is
    // rolled back as a failure would be.
    bool cancelled = false;
    execute(script, QStringLiteral("Menu.ToolsSQLExecute"), false, &cancelled);
    if (cancelled)
        ModuleGlobal::ALERT(this, StatementWatch::cancelledNote(),
                            QStringLiteral("The script runs as one transaction: none of its "
                                           "statements took effect."));
    DatabaseSchemaRebuild();
}
