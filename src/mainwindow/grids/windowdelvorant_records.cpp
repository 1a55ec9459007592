#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"

#include <functional>
#include <utility>

// The two record buttons beside the main grid: a new record with the table's
// defaults, opened for editing, and the deletion of the selected rows.

namespace {

bool tableInQuery(const QString& sql, const QString& table)
{
    return sql.contains(table, Qt::CaseInsensitive);
}

} // namespace

void WindowDelvorant::BevelButtonNewRecord_MouseAction()
{
    if (!tableInQuery(SearchControlSQLdaten()->Suchtext(), CurrentTable)) {
        ModuleGlobal::ALERT(this, QStringLiteral("Table not in SQL query!"), QString());
        return;
    }
    SQLiteDatabase& db = *MyDatabaseSQlite;
    const QString sql = GridTexts::insertStatement(GetTableWithQuotes(CurrentTable));
    db.sqlExecuteSingle(sql);
    if (!IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowDelvorant.BevelButtonNewRecord"), sql))
        return;

    DatabaseDatenReload();
    DataGrid* grid = ListboxDaten();
    const int n = grid->rows();
    if (n == 0)
        return;
    grid->setListIndex(n - 1);
    grid->setScrollPosition(n - 1);
    grid->editCell(n - 1, 0);
}

void WindowDelvorant::BevelButtonDeleteRecord_MouseAction()
{
    DataGrid* grid = ListboxDaten();
    if (grid->listIndex() < 0) {
        ModuleGlobal::ALERT(this, QStringLiteral("Please select a record"), QString());
        return;
    }
    if (!tableInQuery(SearchControlSQLdaten()->Suchtext(), CurrentTable)) {
        ModuleGlobal::ALERT(this, QStringLiteral("Table not in SQL query!"), QString());
        return;
    }
    // Rows are deleted by the rowid they were loaded with, never by a shown text.
    if (!grid->result().hasRowids() || !mainTarget_.hasRowid
        || mainTarget_.table.compare(CurrentTable, Qt::CaseInsensitive) != 0) {
        ModuleGlobal::ALERT(this, QStringLiteral("These records can not be deleted here."),
                            GridTexts::noRowidExplanation());
        return;
    }
    if (!ModuleGlobal::FRAGE(this, QStringLiteral("Do you really want to delete the records?"),
                             QString()))
        return;

    SQLiteDatabase& db = *MyDatabaseSQlite;
    const QString table = GetTableWithQuotes(CurrentTable);
    const QString place = QStringLiteral("WindowDelvorant.BevelButtonDeleteRecord");
    // From the bottom up; the rows that went are taken out of the grid afterwards,
    // a run of neighbours at a time.
    QList<int> deleted;
    for (int row : grid->selectedRowsDescending()) {
        const QString sql = GridTexts::deleteStatement(table, mainTarget_.rowidName,
                                                       QString::number(grid->result().rowid(row)));
        db.sqlExecuteSingle(sql);
        if (IsNotDatabaseErrorSQlite(db, place, sql))
            deleted.append(row);
    }
    // The selection follows the rows only once all of them are gone: until then it
    // names records that were just deleted, whose related rows cannot be looked up.
    const std::function<void()> change = std::exchange(grid->onChange, nullptr);
    for (qsizetype i = 0; i < deleted.size();) {
        qsizetype j = i;
        while (j + 1 < deleted.size() && deleted.at(j + 1) == deleted.at(j) - 1)
            ++j;
        grid->gridModel()->removeRowRange(deleted.at(j), int(j - i + 1));
        i = j + 1;
    }
    grid->onChange = change;
    if (!deleted.isEmpty() && change)
        change();
}
