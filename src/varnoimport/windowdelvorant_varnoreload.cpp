#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "mainwindow/schemalistbox.h"
#include "platform/dialogseam.h"
#include "varnoimport/varnorecords.h"

#include <QScrollBar>

// A double-click on a table of a database mirrored from the VARNO server: the
// table's records are fetched and appended, and the file is opened afresh so the
// schema list and the record counts show them.

void WindowDelvorant::VARNOLiveReload(int row)
{
    // A load or build already runs: its progress sheet lets this click through.
    if (VARNOtoSQlite::Busy()) {
        dialogs().beep();
        return;
    }
    // The records go in in a transaction of the load's own, and the file is opened
    // afresh afterwards: a transaction the user began (a typed BEGIN) would be
    // thrown away with the connection.
    if (MyDatabaseSQlite->inTransaction()) {
        ModuleGlobal::ALERT(this, QStringLiteral("The records cannot be loaded while a transaction is open."),
                            QStringLiteral("Commit or roll back the open transaction first."));
        return;
    }
    SchemaListBox* list = schemaList();
    const int scroll = list->verticalScrollBar()->value();
    VARNOtoSQlite::VARNOLiveGetRecords(*MyDatabaseSQlite, list->cell(row, 0));

    DatabaseClose();
    if (!DatabaseOpen(MyDatabaseSQliteFile))
        return;
    // The reopened list has every table collapsed; the row at the same position is
    // chosen again, or none when the list has become shorter.
    list->verticalScrollBar()->setValue(scroll);
    list->setListIndex(row);
}
