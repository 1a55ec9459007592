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

// Every statement that changes rows, as the window sent it to the engine: a
// trace callback of the connection, collecting into a QStringList.
inline int traceWrites(unsigned, void* context, void*, void* text)
{
    const QString sql = QString::fromUtf8(static_cast<const char*>(text));
    if (sql.startsWith(QLatin1String("UPDATE")) || sql.startsWith(QLatin1String("DELETE"))
        || sql.startsWith(QLatin1String("INSERT")))
        static_cast<QStringList*>(context)->append(sql);
    return 0;
}

// Opens the file and shows the named table or view in the main grid; the
// statements that change rows are traced into `writes` from then on.
inline void openTraced(WindowDelvorant& w, const QString& file, const QString& table,
                       QStringList& writes)
{
    QVERIFY(w.DatabaseOpen(file));
    w.schemaList()->setListIndex(rowNamed(w.schemaList(), table));
    QCOMPARE(w.CurrentTable, table);
    sqlite3_trace_v2(w.MyDatabaseSQlite->handle(), SQLITE_TRACE_STMT, traceWrites, &writes);
}

// Runs a statement with bound values on a connection of its own.
inline bool runBound(const QString& file, const QString& sql, const QVariantList& values = {})
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    return db.connect() && db.sqlExecute(sql, values);
}

// The grid's row whose first column shows that text; -1 when none.
inline int gridRow(const DataGrid* grid, const QString& first)
{
    for (int r = 0; r < grid->rows(); ++r)
        if (grid->cell(r, 0) == first)
            return r;
    return -1;
}

// Return in the open cell editor; the grid commits it once the key is handled,
// and a note about the edit is shown.
inline bool confirmEdit(DataGrid* grid)
{
    QTest::keyClick(grid->editorWidget(), Qt::Key_Return);
    for (int i = 0; i < 20 && grid->editorWidget(); ++i)
        QCoreApplication::processEvents();
    // A note about the edit follows once the editor has closed.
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
