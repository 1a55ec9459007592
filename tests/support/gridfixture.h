#pragma once

#include "controls/customtabpaneltabs.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/windowdelvorant.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QStringList>
#include <QtTest>

// Helpers for tests that edit the data grids and read the relation tabs.
namespace fixture {

// Return in the open cell editor; the grid commits it once the key is handled.
inline bool confirmEdit(DataGrid* grid)
{
    QTest::keyClick(grid->editorWidget(), Qt::Key_Return);
    for (int i = 0; i < 20 && grid->editorWidget(); ++i)
        QCoreApplication::processEvents();
    return !grid->editorWidget();
}

// Opens the editor on the cell, types the text and confirms it with Return.
inline bool editTo(DataGrid* grid, int row, int column, const QString& text)
{
    grid->editCell(row, column);
    auto* editor = qobject_cast<QLineEdit*>(grid->editorWidget());
    if (!editor)
        return false;
    editor->setText(text);
    return confirmEdit(grid);
}

// The captions of the window's relation tabs, in order.
inline QStringList tabCaptions(WindowDelvorant& w)
{
    QStringList out;
    for (int i = 0; i < w.TabPanelRelationen()->tabCount(); ++i)
        out << w.TabPanelRelationen()->caption(i);
    return out;
}

} // namespace fixture
