#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"

// In-place editing of both grids: the text a cell had when its editor opened is
// remembered, and a changed text is written back to its record with one UPDATE
// when the editor closes.

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void WindowDelvorant::ListboxDaten_CellGotFocus(DataGrid* grid, int row, int column)
{
    ListCellOldData = grid->cell(row, column);
}

void WindowDelvorant::ListboxDatenSubrecords_CellGotFocus(DataGrid* grid, int row, int column)
{
    ListCellOldSubData = grid->cell(row, column);
}

void WindowDelvorant::ListboxDaten_CellLostFocus(DataGrid* grid, int row, int column)
{
    cellLostFocus(grid, row, column, ListCellOldData, SearchControlSQLdaten(), CurrentTable,
                  mainTarget_, QStringLiteral("WindowDelvorant.ListboxDaten.CellLostFocus"));
}

void WindowDelvorant::ListboxDatenSubrecords_CellLostFocus(DataGrid* grid, int row, int column)
{
    cellLostFocus(grid, row, column, ListCellOldSubData, SearchControlSQLsubdaten(), CurrentSubTable,
                  subTarget_, QStringLiteral("WindowDelvorant.ListboxDatenSubrecords.CellLostFocus"));
}

void WindowDelvorant::cellLostFocus(DataGrid* grid, int row, int column, const QString& old,
                                    MySearchControl* sqlField, const QString& table,
                                    const GridTarget& loaded, const QString& place)
{
    const QString text = grid->cell(row, column);
    if (text == old)
        return;
    if (!sqlField->Suchtext().contains(table, Qt::CaseInsensitive)) {
        ModuleGlobal::ALERT(this, QStringLiteral("Table not in SQL query!"), QString());
        return;
    }
    if (GridTexts::isSizePlaceholder(old)) {
        grid->setCell(row, column, old);
        ModuleGlobal::ALERT(this, QStringLiteral("You can not change this cell!"), old);
        return;
    }
    const GridResult& result = grid->result();
    // Binary data, a row without a record of this table behind it (rows loaded
    // for another table are never written into this one), or a column that is
    // not the table's own: a write would change the wrong value or none.
    if (!loaded.hasRowid || !sameName(loaded.table, table) || !grid->isCellEditable(row, column)) {
        grid->setCell(row, column, old);
        explainReadOnlyCell(grid, row, column);
        return;
    }

    const QString heading = result.heading(column);
    const QString columnSql = GridTexts::isBareName(heading) ? heading : GetTableWithQuotes(heading);
    const qint64 rowid = result.rowid(row);
    const QString sql = GridTexts::updateStatement(GetTableWithQuotes(table), columnSql, text,
                                                   loaded.rowidName, QString::number(rowid));
    SQLiteDatabase& db = *MyDatabaseSQlite;
    db.sqlExecuteSingle(sql);
    const bool written = IsNotDatabaseErrorSQlite(db, place, sql) && db.changes() > 0;
    if (!written) {
        // The record keeps its value, and so does the cell.
        grid->setCell(row, column, old);
        return;
    }
    // A new value of the rowid, under its own name or its column's, moves the
    // record. Where to is the engine's decision ("7." and "1e3" are whole numbers
    // to it), so the row asks it for the rowid the value now stands for.
    const bool rowidEdited = (!loaded.rowidColumn.isEmpty() && sameName(heading, loaded.rowidColumn))
                             || (loaded.rowidName == QLatin1String("rowid")
                                 && sameName(heading, loaded.rowidName));
    if (!rowidEdited)
        return;
    const QString find = QStringLiteral("SELECT ") + loaded.rowidName + QStringLiteral(" FROM ")
                         + GetTableWithQuotes(table) + QStringLiteral(" WHERE ") + loaded.rowidName
                         + QStringLiteral(" = ") + GridTexts::literal(text);
    RecordSetPtr moved = db.selectSQL(find);
    if (!IsNotDatabaseErrorSQlite(db, place, find) || !moved || moved->eof())
        return;
    grid->gridModel()->result().setRowid(row, moved->idxField(1).integerValue());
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
    const GridResult& result = grid->result();
    const QString text = grid->cell(row, column);
    if (GridTexts::isSizePlaceholder(text)) {
        ModuleGlobal::ALERT(this, QStringLiteral("You can not change this cell!"), text);
    } else if (result.holdsBinary(row, column)) {
        ModuleGlobal::ALERT(this, QStringLiteral("You can not change this cell!"),
                            QStringLiteral("It holds binary data, which an edit would turn into text."));
    } else if (result.hasRowids() && !result.isWritableColumn(column)) {
        ModuleGlobal::ALERT(this, QStringLiteral("You can not change this cell!"),
                            QStringLiteral("This column is not a column of the table under its "
                                           "own name."));
    } else {
        ModuleGlobal::ALERT(this, QStringLiteral("This record can not be changed here."),
                            GridTexts::noRowidExplanation());
    }
}
