/*
 * Checks the about box in two ways: the version line and the mail link as plain functions of their
 * arguments, and the window itself as App::EditAbout opens it. The window tests reach the box
 * through WindowAbout's one shared instance. A closed box disappears only with Qt's deferred
 * deletion, and no event loop runs between the steps, so the tests deliver those events themselves
 * before they ask whether it still exists.
 */
#include "app/app.h"
#include "app/menubar.h"
#include "app/windowabout.h"
#include "platform/sqlitedatabase.h"
#include "support/scripteddialogs.h"

#include <QLabel>
#include <QtTest>

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void versionLine_data()
    {
        // The stage picks the word: 0 Development, 1 Alpha, 2 Beta, 3 Final. For 4 and -1 the word
        // is empty but the blanks around it stay, so {1, 2, 3, 4, 5} ends in "1.2.3", two blanks
        // and "5".
        QTest::addColumn<QList<int>>("parts"); // major, minor, bug, stage, non-release
        QTest::addColumn<QString>("line");
        QTest::newRow("final") << QList<int>{2, 1, 0, 3, 7} << "SQlite Delvorant Version 2.1.0 Final 7";
        QTest::newRow("final keeps its number") << QList<int>{1, 2, 3, 3, 0} << "SQlite Delvorant Version 1.2.3 Final 0";
        QTest::newRow("development") << QList<int>{2, 0, 0, 0, 12} << "SQlite Delvorant Version 2.0.0 Development 12";
        QTest::newRow("alpha") << QList<int>{2, 0, 1, 1, 3} << "SQlite Delvorant Version 2.0.1 Alpha 3";
        QTest::newRow("beta") << QList<int>{10, 20, 30, 2, 40} << "SQlite Delvorant Version 10.20.30 Beta 40";
        QTest::newRow("unknown stage: two blanks") << QList<int>{1, 2, 3, 4, 5} << "SQlite Delvorant Version 1.2.3  5";
        QTest::newRow("negative stage") << QList<int>{1, 2, 3, -1, 5} << "SQlite Delvorant Version 1.2.3  5";
    }
    void versionLine()
    {
        QFETCH(QList<int>, parts);
        QFETCH(QString, line);
        // The parts are handed over by position, so a data row needs all five numbers in the order
        // the column's comment gives.
        QCOMPARE(WindowAbout::VersionLine(parts[0], parts[1], parts[2], parts[3], parts[4]), line);
    }

    void mailLink()
    {
        const QUrl link = WindowAbout::MailLink("help@example.org", "SQlite Delvorant", 2, 0, 1);
        QCOMPARE(link.scheme(), QStringLiteral("mailto"));
        // Only the fully encoded form shows that the blanks are stored as %20; toString without it
        // would give them back as plain blanks. The empty body stays in the link.
        QCOMPARE(link.toString(QUrl::FullyEncoded),
                 QStringLiteral("mailto:help@example.org?subject=SQlite%20Delvorant%202.0.1&body="));
    }

    void aboutBox()
    {
        ScopedDialogs seam;
        App app;
        MainMenuBar::instance();
        QVERIFY(app.EditAbout());
        QVERIFY(WindowAbout::exists());
        WindowAbout* about = WindowAbout::instance();
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("About"));
        QCOMPARE(about->size(), QSize(550, 352));
        QCOMPARE(about->Label1()->text(), QStringLiteral("SQlite Delvorant"));
        // The expected line comes from the same function, so this proves only that the box passes
        // on the build's numbers in the right order. The next check pins the major version to 2
        // and has to change with it.
        QCOMPARE(about->Label2()->text(),
                 WindowAbout::VersionLine(DELVORANT_VERSION_MAJOR, DELVORANT_VERSION_MINOR, DELVORANT_VERSION_BUG,
                                          DELVORANT_VERSION_STAGE, DELVORANT_VERSION_NONRELEASE));
        QVERIFY(about->Label2()->text().startsWith(QStringLiteral("SQlite Delvorant Version 2.")));
        QCOMPARE(about->Label6()->text(), "SQlite Library Version " + SQLiteDatabase::libraryVersion());
        QVERIFY(about->Label6()->text().startsWith(QStringLiteral("SQlite Library Version 3.")));
        // A fixed text, so a new report version must be entered here too.
        QCOMPARE(about->Label8()->text(), QStringLiteral("Report Version 1.4.4407"));
        // A link is offered only when the build configures its address.
        QCOMPARE(about->Label4()->isVisible(), !WindowAbout::webAddress().isEmpty());
        QCOMPARE(about->Label5()->isVisible(), !WindowAbout::supportAddress().isEmpty());

        // About again: the same window with the same lines.
        about->Label2()->setText(QStringLiteral("marked"));
        QVERIFY(app.EditAbout());
        QCOMPARE(WindowAbout::instance(), about);
        // A second box, or a refill of the first, would have put the version line back over the
        // mark.
        QCOMPARE(about->Label2()->text(), QStringLiteral("marked"));

        // File > Close Window closes the about box and nothing else.
        QWidget other;
        other.show();
        QVERIFY(MainMenuBar::instance()->trigger(QStringLiteral("FileCloseWindow"), about));
        // Without this the closed box would still count as existing in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowAbout::exists());
        QVERIFY(other.isVisible());

        // The next About builds a fresh one.
        QVERIFY(app.EditAbout());
        // The mark set above is gone, which shows that this is a new object and not the closed one
        // shown again.
        QVERIFY(WindowAbout::instance()->Label2()->text().startsWith(QStringLiteral("SQlite Delvorant Version")));
        WindowAbout::instance()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(seam->openedUrls.isEmpty());
    }

    // Close Window's shortcut and Escape close the about box in front.
    void keysClose_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Close Window") << QKeySequence(QStringLiteral("Ctrl+W"));
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
    }
    void keysClose()
    {
        QFETCH(QKeySequence, keys);
        ScopedDialogs seam;
        App app;
        MainMenuBar::instance()->setApplicationOwner(&app);
        QVERIFY(app.EditAbout());
        // The box is destroyed during the test; a QPointer turns null then, where a plain pointer
        // would dangle.
        QPointer<WindowAbout> about = WindowAbout::instance();
        QApplication::setActiveWindow(about);
        // Shortcuts are matched only in the active window, so Ctrl+W sent any earlier could be
        // lost.
        QVERIFY(QTest::qWaitForWindowActive(about));
        QTest::keySequence(about.data(), keys);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Two separate facts: the object is destroyed, and the class no longer counts it as its
        // instance.
        QVERIFY(about.isNull());
        QVERIFY(!WindowAbout::exists());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
