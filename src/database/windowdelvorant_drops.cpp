#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "mainwindow/schemalistbox.h"

// Dropping the table, index or view of the schema list's selected row, after a
// question. The statement runs on the connection itself, without a transaction;
// only the row goes from the list, every other list of the window stays until the
// file is opened again.

namespace {

struct DropKind
{
    const char* question; // "Do you really want to delete the <what> "
    const char* statement; // "DROP <WHAT> IF EXISTS "
    const char* place;
};

const DropKind kTable{"Do you really want to delete the table ", "DROP TABLE IF EXISTS ",
                      "WindowDelvorant.BevelButtonDelete"};
const DropKind kIndex{"Do you really want to delete the index ", "DROP INDEX IF EXISTS ",
                      "WindowDelvorant.BevelButtonDeleteIndex"};
const DropKind kView{"Do you really want to delete the view ", "DROP VIEW IF EXISTS ",
                     "WindowDelvorant.BevelButtonDeleteView"};

// Asks about the selected row's object and drops it on Yes. The name goes into the
// statement quoted as an identifier, so the statement drops exactly that object
// whatever characters the name holds.
void dropSelected(WindowDelvorant& w, const DropKind& kind, bool collapseFirst)
{
    SchemaListBox* list = w.schemaList();
    const int row = list->listIndex();
    if (row < 0)
        return;
    const QPersistentModelIndex asked = list->indexFromItem(list->itemAtRow(row));
    if (collapseFirst)
        list->setRowExpanded(row, false);
    const QString name = list->cell(row, 0);

    if (!ModuleGlobal::FRAGE(&w, QLatin1String(kind.question) + name + QLatin1Char('?'), QString()))
        return;
    // The question lets events through; a row that went meanwhile drops nothing.
    if (!asked.isValid())
        return;

    const QString sql = QLatin1String(kind.statement) + w.GetTableWithQuotes(name);
    w.MyDatabaseSQlite->sqlExecute(sql);
    if (!w.IsNotDatabaseErrorSQlite(*w.MyDatabaseSQlite, QLatin1String(kind.place), sql))
        return;
    // The row asked about, wherever it stands now.
    const int current = asked.isValid() ? list->rowOfItem(list->itemFromIndex(asked)) : -1;
    if (current >= 0)
        list->removeRow(current);
}

} // namespace

void WindowDelvorant::DeleteTable() { dropSelected(*this, kTable, true); }

void WindowDelvorant::DeleteIndex() { dropSelected(*this, kIndex, false); }

void WindowDelvorant::DeleteView() { dropSelected(*this, kView, false); }
