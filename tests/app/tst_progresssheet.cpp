#include "app/app.h"
#include "app/windowablaufbalken.h"
#include "support/scripteddialogs.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

WindowAblaufbalken* sheet() { return WindowAblaufbalken::instance(); }

// Closes the sheet the way an operation does and lets the window go.
void closeSheet()
{
    sheet()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A click that arrives while the operation runs: it waits in the event queue until
// the sheet lets events through.
void clickCancelLater()
{
    QTimer::singleShot(0, sheet()->PushButton1(), &QPushButton::click);
}

} // namespace

class TestProgressSheet : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        closeSheet();
        QVERIFY(!WindowAblaufbalken::isRunning());
    }

    void cancelReachesTheOperation()
    {
        sheet()->ShowMe(nullptr, true);
        QVERIFY(sheet()->PushButton1()->isVisible());
        QVERIFY(!sheet()->Update("Step 1", 3, 1));
        clickCancelLater();
        // The pending click is handled inside the update that follows it.
        QVERIFY(sheet()->Update("Step 2", 3, 2));
        QVERIFY(sheet()->Update("Step 3", 3, 3));
        QCOMPARE(sheet()->Label1()->text(), QStringLiteral("Step 3"));
        QCOMPARE(sheet()->ProgressBar1()->maximum(), 3);
        QCOMPARE(sheet()->ProgressBar1()->value(), 3);
        closeSheet();

        // The next operation starts uncancelled.
        sheet()->ShowMe(nullptr, true);
        QVERIFY(!sheet()->Update("Again", 0, 0));
    }

    // Two operations one right after the other, with no turn of the event loop
    // between them: the first one's sheet is deleted when events are let through,
    // which happens inside the second one's ShowMe. The second one gets a sheet of
    // its own that lives through its run.
    void nextOperationRightAfterAClose()
    {
        sheet()->ShowMe(nullptr, false);
        QVERIFY(!sheet()->Update("First", 1, 1));
        sheet()->close();
        QPointer<WindowAblaufbalken> next = WindowAblaufbalken::instance();
        next->ShowMe(nullptr, true);
        QVERIFY(next);
        QVERIFY(WindowAblaufbalken::isRunning());
        clickCancelLater();
        QVERIFY(next->Update("Second", 1, 0));
    }

    // Busy mode: the bar is indeterminate, and work that cannot report steps lets
    // the sheet move, and a Cancel through, when it calls Pulse, at most every
    // kPulseMs. The test drives the clock.
    void busyModeAndPulse()
    {
        qint64 clock = 1000;
        WindowAblaufbalken::setClock([&clock] { return clock; });
        const auto steadyClock = qScopeGuard([] { WindowAblaufbalken::setClock({}); });
        sheet()->ShowMe(nullptr, true);
        QVERIFY(!sheet()->Update("Counting", 10, 4));
        QVERIFY(!sheet()->Busy("Working"));
        QCOMPARE(sheet()->Label1()->text(), QStringLiteral("Working"));
        QCOMPARE(sheet()->ProgressBar1()->maximum(), 0);
        QCOMPARE(sheet()->ProgressBar1()->value(), 0);
        clickCancelLater();
        QVERIFY(!sheet()->Pulse()); // at once after Busy: nothing let through
        clock += WindowAblaufbalken::kPulseMs;
        QVERIFY(!sheet()->Pulse()); // still within kPulseMs
        clock += 1;
        QVERIFY(sheet()->Pulse()); // past it: the pending click came through
    }

    // One operation at a time owns the sheet: a second one, from any window, is
    // refused with a beep while the first runs, and the first keeps its sheet.
    void secondOperationIsRefused()
    {
        ScopedDialogs seam;
        QWidget first;
        QWidget second;
        first.show();
        second.show();
        QPointer<WindowAblaufbalken> running = WindowAblaufbalken::begin(&first, true);
        QVERIFY(running);
        QVERIFY(WindowAblaufbalken::refuseWhileRunning());
        QCOMPARE(WindowAblaufbalken::begin(&second, true), nullptr);
        QCOMPARE(WindowAblaufbalken::begin(nullptr, false), nullptr);
        QCOMPARE(seam->beeps, 3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(running);
        QVERIFY(WindowAblaufbalken::isRunning(&first));
        QCOMPARE(running->parentWidget(), &first);
        QVERIFY(!running->Update("First", 2, 1));
        closeSheet();

        // Once it has ended, the next operation starts without a beep.
        QVERIFY(!WindowAblaufbalken::refuseWhileRunning());
        QVERIFY(WindowAblaufbalken::begin(&second, false));
        QVERIFY(WindowAblaufbalken::isRunning(&second));
        QCOMPARE(seam->beeps, 3);
    }

    void withoutCancelButton()
    {
        sheet()->ShowMe(nullptr, false);
        QVERIFY(!sheet()->PushButton1()->isVisible());
        QVERIFY(!sheet()->Update("Vacuum", 0, 0));
        QVERIFY(!sheet()->Update("Vacuum", 0, 0));
    }

    void secondShowMeKeepsTheCancel()
    {
        sheet()->ShowMe(nullptr, true);
        clickCancelLater();
        QVERIFY(sheet()->Update("Loading", 10, 4));
        sheet()->ShowMe(nullptr, true);
        QCOMPARE(sheet()->Label1()->text(), QString());
        QCOMPARE(sheet()->ProgressBar1()->maximum(), 0);
        QCOMPARE(sheet()->ProgressBar1()->value(), 0);
        QVERIFY(sheet()->Update("Loading", 10, 5));
    }

    void modalityAndBusyState()
    {
        QWidget mainWindow;
        QWidget other;
        mainWindow.show();
        other.show();
        QVERIFY(!WindowAblaufbalken::isRunning());

        sheet()->ShowMe(&mainWindow, false);
        QCOMPARE(sheet()->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet()->parentWidget(), &mainWindow);
        QVERIFY(sheet()->isWindow());
        QVERIFY(WindowAblaufbalken::isRunning());
        QVERIFY(WindowAblaufbalken::isRunning(&mainWindow));
        QVERIFY(!WindowAblaufbalken::isRunning(&other));
        closeSheet();
        QVERIFY(!WindowAblaufbalken::isRunning(&mainWindow));

        sheet()->ShowMe(nullptr, false);
        QCOMPARE(sheet()->windowModality(), Qt::ApplicationModal);
        QVERIFY(WindowAblaufbalken::isRunning());
        QVERIFY(!WindowAblaufbalken::isRunning(&mainWindow));
    }

    void userCannotCloseTheSheet()
    {
        sheet()->ShowMe(nullptr, true);
        // As the window system closes a window.
        QVERIFY(sheet()->windowHandle());
        QVERIFY(!sheet()->windowHandle()->close());
        QVERIFY(sheet()->isVisible());
        QVERIFY(WindowAblaufbalken::isRunning());
        QTest::keyClick(sheet(), Qt::Key_Escape);
        QVERIFY(WindowAblaufbalken::isRunning());
        QVERIFY(!sheet()->Update("Still running", 0, 0));
    }

    // A quit chosen while an operation runs would free its connection under it: it
    // waits until the sheet closes.
    void quitWaitsForTheSheet()
    {
        ScopedDialogs seam; // quitting reports a preferences store it cannot write
        App app;
        sheet()->ShowMe(nullptr, false);
        QTimer::singleShot(0, &app, [&app] { app.quit(); });
        QTimer::singleShot(0, &app, [&app] { app.quit(); });
        sheet()->Update("Working", 0, 0);
        QVERIFY(!app.isQuitting());
        QCoreApplication::processEvents();
        QVERIFY(!app.isQuitting());

        closeSheet();
        QVERIFY(!app.isQuitting());
        QCoreApplication::processEvents();
        QVERIFY(app.isQuitting());
    }

    void whenIdleWithoutSheetRunsSoon()
    {
        int calls = 0;
        QObject context;
        WindowAblaufbalken::whenIdle(&context, [&calls] { ++calls; });
        QCOMPARE(calls, 0);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
    }
};

QTEST_MAIN(TestProgressSheet)
#include "tst_progresssheet.moc"
