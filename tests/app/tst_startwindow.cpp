/*
 * Runs App through its start-up and checks that the start window shows only while no main window
 * is registered, and that closing it ends the application. Each test builds its own App and binds
 * the menu handlers before startUp.
 */
#include "app/app.h"
#include "app/menubar.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

// The start window carries the menu bar whenever no main window is open.
class TestStartWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Static, so the directory outlives this function and still exists while the tests run.
        static QTemporaryDir dir;
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    }

    void standsInWhileNoMainWindowIsOpen()
    {
        App app;
        app.bindMenuHandlers();
        app.startUp({});
        QMainWindow* start = app.startWindow();
        QVERIFY(start);
        QVERIFY(start->isVisible());
        QVERIFY(start->menuBar());
        // Items only a main window answers are offered disabled there.
        MainMenuBar::instance()->updateEnabled();
        QVERIFY(!MainMenuBar::instance()->trigger("ToolsVacuum", start));

        auto* main = new QMainWindow;
        // Closing then deletes the window through the event loop, which is why the next checks
        // wait with QTRY_VERIFY.
        main->setAttribute(Qt::WA_DeleteOnClose);
        app.registerMainWindow(main);
        main->show();
        QVERIFY(!start->isVisible());

        main->close();
        QTRY_VERIFY(start->isVisible());
        QCOMPARE(app.mainWindows().size(), 0);
    }

    void closingItQuits()
    {
        App app;
        app.bindMenuHandlers();
        app.startUp({});
        app.startWindow()->close();
        QTRY_VERIFY(app.isQuitting());
    }
};

QTEST_MAIN(TestStartWindow)
#include "tst_startwindow.moc"
