#include "mainwindow/windowdelvorant.h"

#include "tools/windowexecute.h"

// Tools > SQL Execute: a script from the script sheet, run all or nothing.

void WindowDelvorant::DatabaseExecute()
{
    const QString script = WindowExecute::ShowMe(this);
    if (script.isEmpty())
        return;
    // One transaction around the whole script; a statement of it that would begin
    // or end a transaction is refused, and any failure rolls everything back.
    SQLExecute(script, QStringLiteral("Menu.ToolsSQLExecute"));
    DatabaseSchemaRebuild();
}
