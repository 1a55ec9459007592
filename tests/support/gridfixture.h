#pragma once

#include "controls/customtabpaneltabs.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"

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

// Selects the schema list's row of that name, as a click does: a table or view
// row loads the main grid.
inline void selectSchemaRow(WindowDelvorant& w, const QString& name)
{
    const int row = rowNamed(w.schemaList(), name);
    QVERIFY2(row >= 0, qPrintable(name));
    w.schemaList()->setListIndex(row);
}

// Types the statement into the main grid's SQL field and confirms it.
inline void typeAndRun(WindowDelvorant& w, const QString& sql)
{
    w.SearchControlSQLdaten()->setText(sql);
    w.SearchControlSQLdaten_Suche();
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
