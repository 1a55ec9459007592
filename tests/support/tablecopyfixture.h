#pragma once

#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "transfer/windowtablecopy.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

// Helpers for tests that copy tables as a user does: the copy dialog answered,
// a table dragged between schema lists or duplicated.
namespace fixture {

inline QString tablesOf(const QString& file, const QString& key = QString())
{
    return query(file, key, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
}

// The copy dialog answered: `adjust` may change the form, then OK.
inline void answerCopy(ScriptedDialogs& seam, std::function<void(WindowTableCopy*)> adjust = {})
{
    answerWithOk<WindowTableCopy>(seam, std::move(adjust));
}

inline void renameTo(WindowTableCopy* d, const QString& name) { d->TextFieldTablename()->setText(name); }

// Drags the table from one window's schema list and drops it on another's, as
// the drag start and the drop handler do; the copy starts once the drop ended.
inline void dragTable(WindowDelvorant& from, WindowDelvorant& to, const QString& table)
{
    std::unique_ptr<QMimeData> data = from.ListboxTabellen_DragRow(rowNamed(from.schemaList(), table));
    QVERIFY(data);
    QVERIFY(to.ListboxTabellen_AcceptsDrop(data.get()));
    to.ListboxTabellen_DropObject(data.get());
    data.reset();
    QCoreApplication::processEvents();
}

// Duplicate Table on the table in `from`, or, given another window, the table
// dragged from `from` onto it.
inline void copyTable(WindowDelvorant& from, WindowDelvorant* to, const QString& table)
{
    if (to) {
        dragTable(from, *to, table);
        return;
    }
    from.schemaList()->setListIndex(rowNamed(from.schemaList(), table));
    from.BevelButtonDuplicateTable()->click();
}

} // namespace fixture
