#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QTableWidget>

// Pop-up menus and list cells as the tests of the dialogs' grids meet them.
namespace popupfixture {

// The texts of a menu's items, separators as "-".
inline QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

inline QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// A point in a list's viewport, x pixels from a cell's left edge.
inline QPoint cellPoint(const QTableWidget* list, int row, int column, int x)
{
    const QRect cell = list->visualRect(list->model()->index(row, column));
    return QPoint(cell.left() + x, cell.center().y());
}

} // namespace popupfixture
