#include "mainwindow/windowdelvorant.h"

#include "app/moduleglobal.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"

#include <QPainter>

// Both grids draw their cells themselves on the list colours: markers for values
// that begin or end with a blank or control character (and, in the main grid, for
// placeholders and very long values), the selection as a veil over them, and the
// main grid's column 0 in blue.

namespace {

const QColor kPlaceholderColour(0xB6, 0x82, 0x2B);
const QColor kMarkerColour(0xFF, 0x55, 0x55);
const QColor kKeyColour(0x62, 0x68, 0xFF);
// Longest text that a cell draws; more never fits its width.
constexpr int kLongestDrawn = 2000;

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

qint64 characterCount(const QString& text)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate())
            ++n;
    return n;
}

} // namespace

bool WindowDelvorant::cellBackgroundPaint(DataGrid* grid, bool mainGrid, QPainter& g, int row,
                                          int column, int width, int height)
{
    const QRect cell(0, 0, width, height);
    g.fillRect(cell, Einstellungen::prefColorBackground);
    if (row >= 0 && row < grid->rows() && column >= 0) {
        const QString text = grid->cell(row, column);
        if (mainGrid && GridTexts::isSizePlaceholder(text))
            g.fillRect(cell, kPlaceholderColour);
        else if (!text.isEmpty() && isBlankOrControl(text.front()))
            g.fillRect(cell, kMarkerColour);
        else if (!text.isEmpty() && isBlankOrControl(text.back()))
            g.fillRect(cell, kMarkerColour);
        else if (mainGrid && text.size() > 1000000 && characterCount(text) > 1000000)
            g.fillRect(cell, kMarkerColour);
    }
    if (grid->isRowSelected(row)) {
        g.save();
        g.setOpacity(0.3);
        g.fillRect(cell, Einstellungen::prefColorBackgroundSelected);
        g.restore();
    }
    return true;
}

bool WindowDelvorant::cellTextPaint(DataGrid* grid, bool mainGrid, QPainter& g, int row, int column,
                                    int x, int y)
{
    QColor colour = grid->isRowSelected(row) ? QColor(0xFF, 0xFF, 0xFF) : Einstellungen::prefColorFont;
    if (mainGrid && row >= 0 && row < grid->rows() && column == 0)
        colour = kKeyColour;
    g.setPen(colour);
    // One line, neither wrapped nor shortened: the cell's bounds cut it off.
    g.drawText(QPoint(x, y), grid->cell(row, column).left(kLongestDrawn));
    return true;
}

bool WindowDelvorant::ListboxDaten_CellBackgroundPaint(QPainter& g, int row, int column, int width,
                                                       int height)
{
    return cellBackgroundPaint(ListboxDaten(), true, g, row, column, width, height);
}

bool WindowDelvorant::ListboxDaten_CellTextPaint(QPainter& g, int row, int column, int x, int y)
{
    return cellTextPaint(ListboxDaten(), true, g, row, column, x, y);
}

bool WindowDelvorant::ListboxDatenSubrecords_CellBackgroundPaint(QPainter& g, int row, int column,
                                                                 int width, int height)
{
    return cellBackgroundPaint(ListboxDatenSubrecords(), false, g, row, column, width, height);
}

bool WindowDelvorant::ListboxDatenSubrecords_CellTextPaint(QPainter& g, int row, int column, int x,
                                                           int y)
{
    return cellTextPaint(ListboxDatenSubrecords(), false, g, row, column, x, y);
}
