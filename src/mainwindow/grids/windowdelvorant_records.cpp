#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/grids/recordcheck.h"
#include "platform/writescope.h"

#include <functional>
#include <utility>

// The two record buttons beside the main grid: a new record with the table's
// defaults, opened for editing, and the deletion of the selected rows.

namespace {

bool tableInQuery(const QString& sql, const QString& table)
{
    return sql.contains(table, Qt::CaseInsensitive);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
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
    const qint64 changesBefore = db.totalChanges();
    db.sqlExecuteSingle(sql);
    if (!IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowDelvorant.BevelButtonNewRecord"), sql))
        return;
    // The new record is known by its rowid, and only in a table that has one: a
    // table WITHOUT ROWID leaves the connection's last rowid as it was, and so
    // does a record that a trigger ignored (nothing was added then).
    const bool added = db.changes() > 0;
    const qint64 rowid = db.lastRowID();
    const QString table = CurrentTable;
    const bool tableHasRowid = gridTarget(table).hasRowid;
    // Triggers and foreign-key actions may have added or removed records of
    // other tables as well.
    refreshRecordCounts(db.totalChanges() - changesBefore > db.changes() ? QString() : table);

    DatabaseDatenReload();
    if (!added)
        return;
    // The editor opens on the new record's row, wherever the grid's statement
    // sorts it: any other row is another record, whose value the edit would
    // replace.
    DataGrid* grid = ListboxDaten();
    const GridResult& result = grid->result();
    const bool rowsKeepRowids = result.hasRowids() && mainTarget_.hasRowid
                                && sameName(mainTarget_.table, table);
    if (!tableHasRowid || !rowsKeepRowids) {
        QString explanation = withoutRowidExplanation(grid);
        if (tableHasRowid)
            explanation = GridTexts::newRecordPlace(table, rowid) + QLatin1Char(' ') + explanation;
        ModuleGlobal::ALERT(this, GridTexts::newRecordNotOpenedNote(), explanation);
        return;
    }
    int row = 0;
    while (row < result.rowCount() && result.rowid(row) != rowid)
        ++row;
    if (row == result.rowCount()) {
        ModuleGlobal::ALERT(this, GridTexts::newRecordNotShownNote(),
                            GridTexts::newRecordPlace(table, rowid) + QLatin1Char(' ')
                                + GridTexts::newRecordNotShownExplanation());
        return;
    }
    grid->setListIndex(row);
    grid->setScrollPosition(row);
    grid->editCell(row, 0);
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
                            withoutRowidExplanation(grid));
        return;
    }
    if (!ModuleGlobal::FRAGE(this, QStringLiteral("Do you really want to delete the records?"),
                             QString()))
        return;

    SQLiteDatabase& db = *MyDatabaseSQlite;
    const QString table = GetTableWithQuotes(CurrentTable);
    const QString place = QStringLiteral("WindowDelvorant.BevelButtonDeleteRecord");
    const QString action = QStringLiteral("deletion");
    const GridResult& result = grid->result();

    // From the bottom up, in one transaction (a savepoint of the user's, within
    // one): every record is checked before the first goes, so that a record
    // that is no longer what its row shows stops the whole deletion, and no
    // other connection can change one in between. Each row's DELETE stands on
    // its own within it: a refused one stays and the others go on.
    QList<int> todo = grid->selectedRowsDescending();
    QList<int> deleted;
    QList<int> kept;
    bool othersChanged = false;
    for (;;) {
        WriteScope scope(db, QStringLiteral("delvorant_delete"));
        scope.onFailure = [&](const QString& statement) { IsNotDatabaseErrorSQlite(db, place, statement); };
        if (!scope.begin())
            return;
        RecordCheck check(db, result, CurrentTable, table, mainTarget_.rowidName,
                          mainTarget_.rowidColumn,
                          [this](const QString& name) { return columnSql(name); });
        const RecordCheck::Found found = check.checkRows(std::vector<int>(todo.begin(), todo.end()));
        if (found != RecordCheck::Found::Same) {
            scope.rollback();
            if (found == RecordCheck::Found::Failed) {
                IsNotDatabaseErrorSQlite(db, place, check.statement());
                return;
            }
            reloadShownGrids();
            const QString notDone = QStringLiteral("No record was deleted.");
            if (found == RecordCheck::Found::TableChanged)
                ModuleGlobal::ALERT(this, GridTexts::changedTableNote(),
                                    GridTexts::changedTableExplanation(notDone));
            else
                ModuleGlobal::ALERT(this, GridTexts::changedRecordNote(false),
                                    GridTexts::changedRecordExplanation(notDone));
            return;
        }

        deleted.clear();
        kept.clear();
        const qint64 changesBefore = db.totalChanges();
        int refused = -1;
        for (int row : todo) {
            const QString sql = GridTexts::deleteStatement(table, mainTarget_.rowidName,
                                                           QString::number(result.rowid(row)));
            db.sqlExecuteSingle(sql);
            if (!IsNotDatabaseErrorSQlite(db, place, sql)) {
                if (scope.lost()) {
                    refused = row;
                    break;
                }
                continue;
            }
            // A trigger's RAISE(IGNORE) leaves the record where it was; a record
            // that the trigger of a row deleted before it is gone all the same.
            const bool gone = db.changes() > 0 || check.check(row) == RecordCheck::Found::Missing;
            (gone ? deleted : kept).append(row);
        }
        if (refused < 0) {
            // Records that triggers or foreign-key actions changed besides.
            othersChanged = db.totalChanges() - changesBefore > deleted.size();
            if (!scope.commit())
                return;
            break;
        }
        // The refusal ended the transaction (RAISE(ROLLBACK)) and undid the rows
        // deleted before it. The user's own transaction went with it, with all the
        // user did since BEGIN: the grid shows what is left. The window's own: the
        // rows are deleted again, in a new one, without the refused row.
        if (scope.nested()) {
            reloadShownGrids();
            ModuleGlobal::ALERT(this, GridTexts::usersTransactionLostNote(action),
                                GridTexts::usersTransactionLostExplanation(action));
            return;
        }
        todo.removeOne(refused);
    }

    // The table list counts the records that are left; triggers and foreign-key
    // actions may have removed records of other tables too.
    if (!deleted.isEmpty() || othersChanged)
        refreshRecordCounts(othersChanged ? QString() : CurrentTable);
    if (othersChanged) {
        DatabaseDatenReload();
    } else {
        // The selection follows the rows only once all of them are gone: until
        // then it names records that were just deleted, whose related rows cannot
        // be looked up.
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
    if (!kept.isEmpty())
        ModuleGlobal::ALERT(this, GridTexts::keptRecordsNote(int(kept.size())),
                            GridTexts::keptRecordsExplanation());
}
