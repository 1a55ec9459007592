#include "mainwindow/windowdelvorant.h"

#include "mainwindow/grids/datagrid.h"

// The keys both grids handle themselves: Tab and Shift-Tab move an open editor to
// the next or previous editable cell, the left and right arrows move the selected
// row, Return and End open the editor on column 1. Clicks are left to the grid.

bool WindowDelvorant::ListboxDaten_CellKeyDown(DataGrid* grid, int row, int column, const QString& key)
{
    return cellKeyDown(grid, row, column, key);
}

bool WindowDelvorant::ListboxDatenSubrecords_CellKeyDown(DataGrid* grid, int row, int column,
                                                         const QString& key)
{
    return cellKeyDown(grid, row, column, key);
}

bool WindowDelvorant::ListboxDaten_KeyDown(DataGrid* grid, const QString& key)
{
    return gridKeyDown(grid, key);
}

bool WindowDelvorant::ListboxDatenSubrecords_KeyDown(DataGrid* grid, const QString& key)
{
    return gridKeyDown(grid, key);
}

bool WindowDelvorant::ListboxDaten_CellClick(DataGrid*, int, int, int, int)
{
    return false;
}

bool WindowDelvorant::ListboxDatenSubrecords_CellClick(DataGrid*, int, int, int, int)
{
    return false;
}

void WindowDelvorant::ListboxDaten_DoubleClick(DataGrid*) {}

bool WindowDelvorant::cellKeyDown(DataGrid* grid, int row, int column, const QString& key)
{
    if (key.isEmpty() || key.at(0).unicode() != 9)
        return false;
    const int last = grid->columns() - 1;
    if (!grid->shiftDown()) {
        for (int c = column + 1; c <= last; ++c)
            if (grid->isCellEditable(row, c)) {
                grid->editCell(row, c);
                return true;
            }
        if (row + 1 >= grid->rows())
            return false;
        // The wrap looks at the next row only.
        for (int c = 0; c <= last; ++c)
            if (grid->isCellEditable(row + 1, c)) {
                grid->editCell(row + 1, c);
                return true;
            }
        return false;
    }
    for (int c = column - 1; c >= 0; --c)
        if (grid->isCellEditable(row, c)) {
            grid->editCell(row, c);
            return true;
        }
    if (row - 1 < 0)
        return false;
    for (int c = last; c >= 0; --c)
        if (grid->isCellEditable(row - 1, c)) {
            grid->editCell(row - 1, c);
            return true;
        }
    return false;
}

bool WindowDelvorant::gridKeyDown(DataGrid* grid, const QString& key)
{
    const int r = grid->listIndex();
    if (r < 0 || key.isEmpty())
        return false;
    switch (key.at(0).unicode()) {
    case 28:
        if (r > 0)
            grid->setListIndex(r - 1);
        return false;
    case 29:
        if (r < grid->rows() - 1)
            grid->setListIndex(r + 1);
        return false;
    case 4:
    case 13:
        // A grid of one column opens its only column.
        if (grid->columns() == 0)
            return false;
        grid->editCell(r, qMin(1, grid->columns() - 1));
        return true;
    default:
        return false;
    }
}
