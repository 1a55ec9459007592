#include "mainwindow/windowdelvorant.h"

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
