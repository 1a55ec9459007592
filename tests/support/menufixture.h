#pragma once

#include "app/menubar.h"
#include "controls/textareacode.h"
#include "support/databasefixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Choosing menu items as a user does: the window comes to the front, the menu
// opens (which updates the items' enabled state) and the item is chosen.
namespace menufixture {

// The item of that name in the window's own menu bar, submenus included.
inline QAction* menuItem(QMainWindow* window, const QString& name)
{
    for (QMenu* menu : window->menuBar()->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->objectName() == name)
                return a;
    return nullptr;
}

inline bool bringToFront(QMainWindow* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Brings the window to the front and chooses the item; false when the item is
// missing or not offered.
inline bool choose(QMainWindow* window, const QString& name)
{
    if (!bringToFront(window))
        return false;
    QAction* item = menuItem(window, name);
    if (!item)
        return false;
    for (QMenu* menu : window->menuBar()->findChildren<QMenu*>())
        if (menu->actions().contains(item))
            emit menu->aboutToShow();
    if (!item->isEnabled())
        return false;
    item->trigger();
    return true;
}

// A new database file of that name in the folder, holding what the SQL made;
// the empty text when it could not be made.
inline QString freshDatabase(const QTemporaryDir& dir, const QString& name, const QString& key,
                             const QString& sql)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    return fixture::makeDatabase(path, key, sql) ? path : QString();
}

// Runs a command-line program with the text on its standard input and answers
// what it printed, standard output and error together.
inline QString runShell(const QString& program, const QStringList& args, const QString& input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(30000))
        return QStringLiteral("cannot start ") + program;
    p.write(input.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAll()).trimmed();
}

// Scripts the sheet of Tools > SQL Execute: replaces the editor's text (unless it
// is null) and presses Execute, or Cancel when `execute` is false.
inline void answerScript(ScriptedDialogs& seam, const QString& text, bool execute = true)
{
    seam.answerDialog([=](QDialog* d) {
        auto* editor = d->findChild<TextAreaCode*>("TextArea1");
        if (!editor)
            return int(QDialog::Rejected);
        if (!text.isNull())
            editor->setPlainText(text);
        d->findChild<QPushButton*>(execute ? "PushButton1" : "PushButton2")->click();
        return d->result();
    });
}

} // namespace menufixture
