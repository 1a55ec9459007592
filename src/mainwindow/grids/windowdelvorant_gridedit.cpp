#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "controls/mysearchcontrol.h"
#include "database/sqltext.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/grids/recordcheck.h"
#include "mainwindow/schemalistbox.h"
#include "platform/writescope.h"

#include <QPointer>

// In-place editing of both grids: the text a cell had when its editor opened is
// remembered, and a changed text is written back to its record with one UPDATE
// when the editor closes, once the record is found to hold what the row shows.
// What the user is told about an edit waits until the editor is gone.

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Why a cell cannot be written back.
struct ReadOnlyNote
{
    QString text;
    QString explanation;
};

// `withoutRowid` says why the rows carry no rowids, where that is the reason.
ReadOnlyNote readOnlyNote(const DataGrid* grid, int row, int column, const QString& withoutRowid)
{
    const GridResult& result = grid->result();
    const QString text = grid->cell(row, column);
    const QString refused = QStringLiteral("You can not change this cell!");
    if (GridTexts::isSizePlaceholder(text))
        return {refused, text};
    if (result.holdsBinary(row, column))
        return {refused, QStringLiteral("It holds binary data, which an edit would turn into text.")};
    if (result.hasRowids() && !result.isWritableColumn(column))
        return {refused, QStringLiteral("This column is not a column of the table under its own name.")};
    return {QStringLiteral("This record can not be changed here."), withoutRowid};
}

} // namespace

void WindowDelvorant::ListboxDaten_CellGotFocus(DataGrid* grid, int row, int column)
{
    ListCellOldData = grid->cell(row, column);
    ListCellOldStored = grid->result().storedCell(row, column);
}

void WindowDelvorant::ListboxDatenSubrecords_CellGotFocus(DataGrid* grid, int row, int column)
{
    ListCellOldSubData = grid->cell(row, column);
    ListCellOldSubStored = grid->result().storedCell(row, column);
}

void WindowDelvorant::ListboxDaten_CellLostFocus(DataGrid* grid, int row, int column)
{
    cellLostFocus(grid, row, column, ListCellOldData, ListCellOldStored, SearchControlSQLdaten(),
                  CurrentTable, mainTarget_,
                  QStringLiteral("WindowDelvorant.ListboxDaten.CellLostFocus"));
}

void WindowDelvorant::ListboxDatenSubrecords_CellLostFocus(DataGrid* grid, int row, int column)
{
    cellLostFocus(grid, row, column, ListCellOldSubData, ListCellOldSubStored,
                  SearchControlSQLsubdaten(), CurrentSubTable, subTarget_,
                  QStringLiteral("WindowDelvorant.ListboxDatenSubrecords.CellLostFocus"));
}

void WindowDelvorant::cellLostFocus(DataGrid* grid, int row, int column, const QString& old,
                                    const GridResult::StoredCell& oldStored,
                                    MySearchControl* sqlField, const QString& table,
                                    const GridTarget& loaded, const QString& place)
{
    const QString text = grid->cell(row, column);
    if (text == old)
        return;
    // A refused text goes at once and the cell shows what its record holds, as
    // stored; the note follows once the editor is gone.
    const auto restore = [grid, row, column, &oldStored] {
        grid->gridModel()->restoreCell(row, column, oldStored);
    };
    if (!sqlField->Suchtext().contains(table, Qt::CaseInsensitive)) {
        restore();
        afterEditorClosed([this] {
            ModuleGlobal::ALERT(this, QStringLiteral("Table not in SQL query!"), QString());
        });
        return;
    }
    if (GridTexts::isSizePlaceholder(old)) {
        restore();
        afterEditorClosed([this, old] {
            ModuleGlobal::ALERT(this, QStringLiteral("You can not change this cell!"), old);
        });
        return;
    }
    // Binary data, a row without a record of this table behind it (rows loaded
    // for another table are never written into this one), or a column that is
    // not the table's own: a write would change the wrong value or none.
    if (!loaded.hasRowid || !sameName(loaded.table, table) || !grid->isCellEditable(row, column)) {
        restore();
        const ReadOnlyNote note = readOnlyNote(grid, row, column, withoutRowidExplanation(grid));
        afterEditorClosed([this, note] { ModuleGlobal::ALERT(this, note.text, note.explanation); });
        return;
    }
    writeCell(grid, row, column, oldStored, table, loaded, place);
}

void WindowDelvorant::writeCell(DataGrid* grid, int row, int column,
                                const GridResult::StoredCell& old, const QString& table,
                                const GridTarget& loaded, const QString& place)
{
    SQLiteDatabase& db = *MyDatabaseSQlite;
    const GridResult& result = grid->result();
    const QString text = grid->cell(row, column);
    const QString heading = result.heading(column);
    const QString tableSql = GetTableWithQuotes(table);
    const qint64 rowid = result.rowid(row);
    const QString sql = GridTexts::updateStatement(tableSql, columnSql(heading), text,
                                                   loaded.rowidName, QString::number(rowid));

    // The record is checked and written in one transaction, or in a savepoint of
    // the user's: no other connection can change it in between.
    WriteScope scope(db, QStringLiteral("delvorant_edit"));
    scope.onFailure = [&](const QString& statement) { IsNotDatabaseErrorSQlite(db, place, statement); };
    const auto restore = [grid, row, column, &old] {
        grid->gridModel()->restoreCell(row, column, old);
    };
    if (!scope.begin()) {
        restore();
        return;
    }
    RecordCheck check(db, result, table, tableSql, loaded.rowidName, loaded.rowidColumn,
                      [this](const QString& name) { return columnSql(name); });
    const RecordCheck::Found found = check.check(row, column, old);
    if (found != RecordCheck::Found::Same) {
        if (found == RecordCheck::Found::Failed)
            IsNotDatabaseErrorSQlite(db, place, check.statement());
        scope.rollback();
        restore();
        const QString notDone = QStringLiteral("Nothing was written.");
        if (found == RecordCheck::Found::TableChanged)
            afterEditorClosed([this, notDone] {
                reloadShownGrids();
                ModuleGlobal::ALERT(this, GridTexts::changedTableNote(),
                                    GridTexts::changedTableExplanation(notDone));
            });
        else if (found != RecordCheck::Found::Failed)
            afterEditorClosed([this, notDone] {
                reloadShownGrids();
                ModuleGlobal::ALERT(this, GridTexts::changedRecordNote(true),
                                    GridTexts::changedRecordExplanation(notDone));
            });
        return;
    }

    const qint64 changesBefore = db.totalChanges();
    db.sqlExecuteSingle(sql);
    if (!IsNotDatabaseErrorSQlite(db, place, sql)) {
        // The record keeps its value, and so does the cell. A refusal with
        // ROLLBACK within the user's transaction has ended that transaction.
        const bool usersTransactionLost = scope.lost() && scope.nested();
        scope.rollback();
        restore();
        if (usersTransactionLost)
            afterEditorClosed([this] {
                const QString action = QStringLiteral("edit");
                reloadShownGrids();
                ModuleGlobal::ALERT(this, GridTexts::usersTransactionLostNote(action),
                                    GridTexts::usersTransactionLostExplanation(action));
            });
        return;
    }
    // A trigger's RAISE(IGNORE) changes no record: it keeps its value.
    const bool written = db.changes() > 0;
    // Records that triggers or foreign-key actions changed besides this one.
    const bool othersChanged = db.totalChanges() - changesBefore > db.changes();
    const bool committed = scope.commit();
    // Rows of either grid may show such records as they were: both grids are
    // loaded again, so that the next edit is checked against what the file
    // holds, not refused as a change of another program.
    if (committed && othersChanged)
        afterEditorClosed([this] { reloadShownGrids(); });
    if (!committed || !written) {
        restore();
        return;
    }

    // A new value of the rowid, under its own name or its column's, moves the
    // record. Where to is the engine's decision ("7." and "1e3" are whole numbers
    // to it), so the row asks it for the rowid the value now stands for.
    qint64 now = rowid;
    const bool rowidEdited = (!loaded.rowidColumn.isEmpty() && sameName(heading, loaded.rowidColumn))
                             || (loaded.rowidName == QLatin1String("rowid")
                                 && sameName(heading, loaded.rowidName));
    if (rowidEdited) {
        const QString find = QStringLiteral("SELECT ") + loaded.rowidName + QStringLiteral(" FROM ")
                             + tableSql + QStringLiteral(" WHERE ") + loaded.rowidName
                             + QStringLiteral(" = ") + SqlText::literal(text);
        RecordSetPtr moved = db.selectSQL(find);
        if (!IsNotDatabaseErrorSQlite(db, place, find) || !moved || moved->eof())
            return;
        now = moved->idxField(1).integerValue();
        grid->gridModel()->result().setRowid(row, now);
        grid->setCell(row, column, QString::number(now));
    }
    // The row shows what its record holds now: the engine's form of the typed
    // value, and what triggers wrote; the next check of the row compares with it.
    check.refresh(*grid->gridModel(), row, now);
}

QString WindowDelvorant::columnSql(const QString& name) const
{
    return SqlText::isBareName(name) ? name : GetTableWithQuotes(name);
}

void WindowDelvorant::afterEditorClosed(std::function<void()> work)
{
    // Queued behind the close of the editor, which follows its commit in the same
    // call of the view.
    QPointer<WindowDelvorant> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, work = std::move(work)] {
            if (self && self->MyDatabaseSQlite && self->MyDatabaseSQlite->isConnected())
                work();
        },
        Qt::QueuedConnection);
}

void WindowDelvorant::refusedEdit(DataGrid* grid, int row, int column)
{
    // With a statement about another table in the SQL field, the cell opens all
    // the same: the table test speaks first, and only when a changed cell closes.
    const bool mainGrid = grid == ListboxDaten();
    const QString table = mainGrid ? CurrentTable : CurrentSubTable;
    MySearchControl* sqlField = mainGrid ? SearchControlSQLdaten() : SearchControlSQLsubdaten();
    if (!sqlField->Suchtext().contains(table, Qt::CaseInsensitive)) {
        grid->editCell(row, column);
        return;
    }
    explainReadOnlyCell(grid, row, column);
}

void WindowDelvorant::explainReadOnlyCell(DataGrid* grid, int row, int column)
{
    const ReadOnlyNote note = readOnlyNote(grid, row, column, withoutRowidExplanation(grid));
    ModuleGlobal::ALERT(this, note.text, note.explanation);
}

QString WindowDelvorant::withoutRowidExplanation(const DataGrid* grid)
{
    const bool mainGrid = grid == ListboxDaten();
    // An empty table name means no table to the grid, its writes and the tools
    // that follow the current table; a table of that name is shown, never written.
    if (mainGrid && CurrentTable.isEmpty()) {
        const SchemaListBox* list = schemaList();
        const int row = list->listIndex();
        if (row >= 0 && list->cell(row, 0).isEmpty()
            && sameName(list->cell(row, 30), QStringLiteral("Tabelle")))
            return GridTexts::emptyTableNameExplanation();
    }
    const GridTarget& loaded = mainGrid ? mainTarget_ : subTarget_;
    if (loaded.hasRowid && !loaded.rowidFits)
        return GridTexts::fullWidthExplanation(loaded.columns);
    return GridTexts::noRowidExplanation();
}
