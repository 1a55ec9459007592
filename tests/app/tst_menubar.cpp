/*
 * Checks the menu bar's contents, the routing of its items to handlers, and the file types offered
 * for import and export. The tests share one MainMenuBar instance, so a binding made in one would
 * be seen by the next if it did not end with its owner; the owners here are therefore local
 * objects. Routing tests bind handlers, call updateEnabled where they look at an item's enabled
 * state, and then trigger items by name. The file type tests call _Initialize before they use a
 * type.
 */
#include "app/filetypes.h"
#include "app/menubar.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

// The one menu bar: its items as the user sees them, and who answers each.
class TestMenuBar : public QObject
{
    Q_OBJECT

private:
    // "menu/name/text/shortcut/visible" of every item of a built menu bar, in order.
    static QStringList describe(QMenuBar* bar)
    {
        QStringList out;
        // A std::function rather than a plain lambda, because the walk calls itself for submenus
        // and needs a name it can capture.
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                const QString text = a->isSeparator() ? QStringLiteral("-") : a->text();
                // Empty parts stay in place, so an item without a shortcut shows two slashes in a
                // row, as in "FileMenu/FilePrint/Print//shown".
                out << QStringList{menu->objectName(), a->objectName(), text,
                                   a->shortcut().toString(), a->isVisible() ? "shown" : "hidden"}
                           .join('/');
                // A submenu's items follow directly after the item that opens it. Print is listed
                // under FileMenu, then its two entries under FilePrint, the submenu's own object
                // name.
                if (a->menu())
                    walk(a->menu());
            }
        };
        for (QAction* title : bar->actions()) {
            out << title->menu()->objectName() + "/" + title->text();
            walk(title->menu());
        }
        return out;
    }

private slots:
    void itemsInOrder()
    {
        QMenuBar* bar = MainMenuBar::instance()->createMenuBar();
        // Order, object names, ampersands and dots are all compared literally, so a change to the
        // menu needs the same change here. Hidden items are listed too: the database creation item
        // and the separator below it.
        const QStringList expected = {
            "FileMenu/&File",
            "FileMenu/FileNew/New Database.../Ctrl+N/shown",
            "FileMenu/FileOpen/Open Database.../Ctrl+O/shown",
            "FileMenu/UntitledSeparator/-//shown",
            "FileMenu/FileCloseWindow/Close Window/Ctrl+W/shown",
            "FileMenu/UntitledSeparator0/-//shown",
            "FileMenu/FilePageSetup/Page Setup.../Ctrl+Alt+P/shown",
            "FileMenu/FilePrint/Print//shown",
            "FilePrint/PrintTable/Table.../Ctrl+P/shown",
            "FilePrint/PrintSubtable/Subtable.../Ctrl+Shift+P/shown",
            "FileMenu/UntitledSeparator5/-//shown",
            "FileMenu/FileQuit/&Quit/Ctrl+Q/shown",
            "EditMenu/&Edit",
            "EditMenu/EditUndo/&Undo/Ctrl+Z/shown",
            "EditMenu/EditSeparator1/-//shown",
            "EditMenu/EditCut/Cu&t/Ctrl+X/shown",
            "EditMenu/EditCopy/&Copy/Ctrl+C/shown",
            "EditMenu/EditPaste/&Paste/Ctrl+V/shown",
            "EditMenu/EditClear/&Delete//shown",
            "EditMenu/EditSeparator2/-//shown",
            "EditMenu/EditSelectAll/Select &All/Ctrl+A/shown",
            "EditMenu/EditAbout/About SQlite Delvorant...//shown",
            "ToolsMenu/Tools",
            "ToolsMenu/ToolsCreateVARNO8Database/Create Database//hidden",
            "ToolsMenu/UntitledSeparator1/-//hidden",
            "ToolsMenu/ToolsSQLExecute/SQL Execute.../Ctrl+E/shown",
            "ToolsMenu/UntitledSeparator3/-//shown",
            "ToolsMenu/ToolsVacuum/Vacuum.../Ctrl+U/shown",
            "ToolsMenu/ToolsOptimize/Optimize/Ctrl+T/shown",
            "ToolsMenu/ToolsBackup/Backup.../Ctrl+B/shown",
            "ToolsMenu/UntitledSeparator2/-//shown",
            "ToolsMenu/ToolsDecryptDatabase/Decrypt Database...//shown",
            "ToolsMenu/ToolsEncryptDatabase/Encrypt Database..//shown",
            "ToolsMenu/UntitledSeparator4/-//shown",
            "ToolsMenu/ToolsPragmas/Pragmas.../Ctrl+I/shown",
        };
        QCOMPARE(describe(bar), expected);
        // A separator is a line alone: the style draws a separator's text beside it.
        int separators = 0;
        for (QMenu* menu : bar->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (a->isSeparator()) {
                    ++separators;
                    QCOMPARE(a->text(), QString());
                }
        // Three in File, two in Edit and four in Tools, counting the hidden one. The count also
        // proves that the loop above found the menus, since with none found its comparison would
        // never run.
        QCOMPARE(separators, 9);
        // Every window's bar holds the same actions.
        QMenuBar* second = MainMenuBar::instance()->createMenuBar();
        // This compares pointers, not texts: both bars show the same QAction object, so a change
        // to an item's state appears in every window at once.
        QCOMPARE(second->actions().at(0)->menu()->actions().at(0), bar->actions().at(0)->menu()->actions().at(0));
        QCOMPARE(MainMenuBar::instance(), MainMenuBar::instance());
        delete bar;
        delete second;
        QVERIFY(MainMenuBar::instance()->action("FileNew")); // the shared actions outlive the bars
    }

    void createDatabaseIsNeverReachable()
    {
        MainMenuBar* bar = MainMenuBar::instance();
        QObject app;
        // The local object stands in for the application as the owner of handlers that are not
        // tied to a window.
        bar->setApplicationOwner(&app);
        int created = 0;
        bar->addMenuHandler(&app, "ToolsCreateVARNO8Database", [&] { ++created; return true; });
        // Recomputing the enabled states after a handler is bound shows that the binding alone
        // does not make this item available.
        bar->updateEnabled();
        QAction* a = bar->action("ToolsCreateVARNO8Database");
        QVERIFY(!a->isVisible());
        QVERIFY(!a->isEnabled());
        // The handler stays bound for whoever calls it by name.
        QVERIFY(bar->trigger("ToolsCreateVARNO8Database"));
        QCOMPARE(created, 1);
    }

    void windowHandlersWinOverTheApplication()
    {
        MainMenuBar* bar = MainMenuBar::instance();
        // Held by pointer so that the test can destroy the owner midway and see its binding go.
        auto app = std::make_unique<QObject>();
        bar->setApplicationOwner(app.get());
        QStringList log;
        bar->addMenuHandler(app.get(), "FileNew", [&] { log << "app new"; return true; });
        QMainWindow window;
        bar->addMenuHandler(&window, "ToolsVacuum", [&] { log << "window vacuum"; return true; });
        // Declared after the window so that it is destroyed first. A child still attached when its
        // parent dies would be deleted by the parent, which must not happen to an object on the
        // stack.
        QWidget sheet(&window, Qt::Dialog); // a sheet over the window answers for it

        // The window has no handler for FileNew, so the call passes on to the application's
        // handler.
        QVERIFY(bar->trigger("FileNew", &window));
        QVERIFY(bar->trigger("ToolsVacuum", &window));
        QVERIFY(bar->trigger("ToolsVacuum", &sheet));
        QVERIFY(!bar->trigger("ToolsVacuum", nullptr)); // no window in front: nobody answers
        // Two vacuum entries, not three: the call without a window ran no handler, and the call
        // through the sheet reached its parent window's handler.
        QCOMPARE(log, QStringList({"app new", "window vacuum", "window vacuum"}));

        // Items nobody answers are offered disabled.
        bar->updateEnabled();
        QVERIFY(bar->action("FileNew")->isEnabled());
        QVERIFY(!bar->action("ToolsPragmas")->isEnabled());
        // Quit is enabled although this test binds no handler to it.
        QVERIFY(bar->action("FileQuit")->isEnabled());

        app.reset(); // bindings end with their owner
        QVERIFY(!bar->trigger("FileNew", &window));
    }

    void editItemsActOnTheFocusedText()
    {
        QMainWindow window;
        auto* edit = new QLineEdit("hello world", &window);
        window.setCentralWidget(edit);
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        // Focus arrives through the event loop once the window is active, so the test waits for
        // it. The edit items depend on which widget has the focus, and checking earlier could find
        // none.
        QVERIFY(QTest::qWaitFor([&] { return edit->hasFocus(); }));
        MainMenuBar* bar = MainMenuBar::instance();
        bar->updateEnabled();
        QVERIFY(bar->action("EditSelectAll")->isEnabled());
        QVERIFY(bar->trigger("EditSelectAll"));
        QCOMPARE(edit->selectedText(), QStringLiteral("hello world"));
        // Clear works on the selection made by the step before, so the order matters; a single
        // undo then brings the whole text back.
        QVERIFY(bar->trigger("EditClear"));
        QCOMPARE(edit->text(), QString());
        QVERIFY(bar->trigger("EditUndo"));
        QCOMPARE(edit->text(), QStringLiteral("hello world"));
    }

    void fileTypes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("database");
        QTest::addColumn<bool>("droppable"); // CSV or text import
        // The last extension is in capitals while the filter lists it in small letters, so these
        // rows also cover matching without regard to case.
        for (const char* ext : {".sqlite", ".db", ".sql", ".database", ".sql3", ".SQLITE3"})
            QTest::newRow(ext) << QString("x") + ext << true << false;
        QTest::newRow("csv") << "data.csv" << false << true;
        QTest::newRow("txt") << "notes.TXT" << false << true;
        QTest::newRow("asc") << "a.asc" << false << true;
        QTest::newRow("json") << "a.json" << false << false;
        // The name of an extension without its dot does not count as one.
        QTest::newRow("no extension") << "sqlite" << false << false;
        // A name needs something before its extension, so a bare ".db" is refused.
        QTest::newRow("extension only") << ".db" << false << false;
    }
    void fileTypes()
    {
        QFETCH(QString, file);
        QFETCH(bool, database);
        QFETCH(bool, droppable);
        FileTypes::_Initialize();
        QCOMPARE(FileTypes::SQliteDatabaseImport().accepts(file), database);
        QCOMPARE(FileTypes::SQliteDatabaseExport().accepts(file), database);
        // Either of the two import types may accept the file. The JSON row expects false because
        // neither of them takes it.
        QCOMPARE(FileTypes::ImportCSV().accepts(file) || FileTypes::ImportTEXT().accepts(file), droppable);
        QVERIFY(FileTypes::SpecialAny().accepts(file));
    }

    void fileTypeFields()
    {
        FileTypes::_Initialize();
        // In a full run _Initialize has already been called for every row of the test before, so
        // the count also shows that repeated calls add no duplicates.
        QCOMPARE(FileTypes::all().size(), 9);
        QCOMPARE(FileTypes::SQliteDatabaseImport().filter(),
                 QStringLiteral("SQLite Database (*.sqlite *.db *.sql *.database *.sql3 *.sqlite3)"));
        QCOMPARE(FileTypes::SpecialAny().filter(), QStringLiteral("All Files (*)"));
        // Reached by position, so the order of the list is fixed here along with the trailing
        // semicolon.
        QCOMPARE(FileTypes::all().at(1).Extensions, QStringLiteral(".binary;"));
        // The creator differs between import and export, and the other way round for the two
        // formats: the database export and the CSV import have none, while their counterparts do.
        // The pairs cannot simply share one definition.
        QCOMPARE(FileTypes::SQliteDatabaseExport().MacCreator, QString());
        QCOMPARE(FileTypes::SQliteDatabaseImport().MacCreator, QStringLiteral("????"));
        QCOMPARE(FileTypes::ImportCSV().MacCreator, QString());
        QCOMPARE(FileTypes::ExportCSV().MacCreator, QStringLiteral("????"));
        // The accessor hands out a reference to one lasting object, so its address may be compared
        // or kept between calls.
        QCOMPARE(&FileTypes::ExportJSON(), &FileTypes::ExportJSON());
    }
};

QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
