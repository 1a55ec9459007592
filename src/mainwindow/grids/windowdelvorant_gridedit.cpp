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
    GridTarget target = mainTarget_;
    // Rows of another table than the current one are never written into it.
    if (!sameName(target.table, CurrentTable))
        target = GridTarget{CurrentTable, QString(), QString(), false};
    cellLostFocus(grid, row, column, ListCellOldData, SearchControlSQLdaten(), target,
                  QStringLiteral("WindowDelvorant.ListboxDaten.CellLostFocus"));
}

void WindowDelvorant::ListboxDatenSubrecords_CellLostFocus(DataGrid* grid, int row, int column)
{
    GridTarget target = subTarget_;
    if (!sameName(target.table, CurrentSubTable))
        target = GridTarget{CurrentSubTable, QString(), QString(), false};
    cellLostFocus(grid, row, column, ListCellOldSubData, SearchControlSQLsubdaten(), target,
                  QStringLiteral("WindowDelvorant.ListboxDatenSubrecords.CellLostFocus"));
}

void WindowDelvorant::cellLostFocus(DataGrid* grid, int row, int column, const QString& old,
                                    MySearchControl* sqlField, const GridTarget& target,
                                    const QString& place)
{
    const QString text = grid->cell(row, column);
    if (text == old)
        return;
    if (!sqlField->Suchtext().contains(target.table, Qt::CaseInsensitive)) {
        ModuleGlobal::ALERT(this, QStringLiteral("Table not in SQL query!"), QString());
        return;
    }
    if (GridTexts::isSizePlaceholder(old)) {
        grid->setCell(row, column, old);
        ModuleGlobal::ALERT(this, QStringLiteral("You can not change this cell!"), old);
        return;
    }
    const GridResult& result = grid->result();
    if (!target.hasRowid || !grid->isCellEditable(row, column)) {
        // Binary data, a row without a record behind it, or a column that is not
        // the table's own: a write would change the wrong value or none.
        grid->setCell(row, column, old);
        explainReadOnlyCell(grid, row, column);
        return;
    }

    const QString heading = result.heading(column);
    const QString columnSql = GridTexts::isBareName(heading) ? heading : GetTableWithQuotes(heading);
    const qint64 rowid = result.rowid(row);
    const QString sql = GridTexts::updateStatement(GetTableWithQuotes(target.table), columnSql, text,
                                                   target.rowidName, QString::number(rowid));
    SQLiteDatabase& db = *MyDatabaseSQlite;
    db.sqlExecuteSingle(sql);
    const bool written = IsNotDatabaseErrorSQlite(db, place, sql) && db.changes() > 0;
    if (!written) {
        // The record keeps its value, and so does the cell.
        grid->setCell(row, column, old);
        return;
    }
    // A new value of the rowid itself moves the record to that rowid.
    const bool rowidColumn = target.rowidColumn.isEmpty()
                                 ? sameName(heading, target.rowidName)
                                 : sameName(heading, target.rowidColumn);
    bool isNumber = false;
    const qint64 moved = text.trimmed().toLongLong(&isNumber);
    if (rowidColumn && isNumber)
        grid->gridModel()->result().setRowid(row, moved);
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
    } else if (!result.hasRowids()) {
        ModuleGlobal::ALERT(this, QStringLiteral("This record can not be changed here."),
                            QStringLiteral("The rows of this result have no rowid to find their "
                                           "records by: they come from a join, a grouping, a view, "
                                           "a table WITHOUT ROWID or a statement that does not "
                                           "read the rowid first."));
    } else if (!result.isWritableColumn(column)) {
        ModuleGlobal::ALERT(this, QStringLiteral("You can not change this cell!"),
                            QStringLiteral("This column is not a column of the table under its "
                                           "own name."));
    }
}
