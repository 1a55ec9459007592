#include "app/app.h"
#include "app/moduleglobal.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "support/databasefixture.h"
#include "tools/windowexecute.h"
#include "tools/windowpassword.h"
#include "tools/windowpragmas.h"

#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// Quit chosen in one main window while another one shows a sheet. The sheet runs
// its own event loop as a stack object of the code that opened it; closing its
// window there would delete the window, and the sheet with it, inside that loop.
class TestQuitWithSheets : public QObject
{
    Q_OBJECT

private:
    // The real dialogs, so that sheets run their own event loops; notes are only
    // recorded, so that nothing waits on them.
    class RealSheets : public QtDialogSeam
    {
    public:
        void message(QWidget*, QMessageBox::Icon, const QString& text,
                     const QString& informative) override
        {
            notes << text + QLatin1Char('|') + informative;
        }
        QStringList notes;
    };

    using OpenSheet = std::function<void(WindowDelvorant*)>;

private slots:
    void initTestCase() { ModuleGlobal::FillSchemaLists(); }

    void quitWhileASheetIsOpen_data()
    {
        QTest::addColumn<OpenSheet>("open");
        QTest::newRow("pragmas") << OpenSheet([](WindowDelvorant* w) { WindowPragmas::ShowMe(w); });
        QTest::newRow("SQL execute")
            << OpenSheet([](WindowDelvorant* w) { WindowExecute::ShowMe(w); });
        QTest::newRow("key prompt") << OpenSheet([](WindowDelvorant* w) {
            WindowPassword::ShowMe(w, QStringLiteral("OK"), QStringLiteral("Cancel"));
        });
    }

    void quitWhileASheetIsOpen()
    {
        QFETCH(OpenSheet, open);
        QTemporaryDir dir;
        const QString fileA = dir.filePath(QStringLiteral("a.sqlite"));
        const QString fileB = dir.filePath(QStringLiteral("b.sqlite"));
        QVERIFY(fixture::makeDatabase(fileA, QString(), "CREATE TABLE t (v)"));
        QVERIFY(fixture::makeDatabase(fileB, QString(), "CREATE TABLE u (v)"));

        auto* seam = new RealSheets;
        std::unique_ptr<DialogSeam> previous = DialogSeam::install(std::unique_ptr<DialogSeam>(seam));
        App app;
        QPointer<WindowDelvorant> a = new WindowDelvorant;
        QPointer<WindowDelvorant> b = new WindowDelvorant;
        QVERIFY(a->DatabaseOpen(fileA));
        QVERIFY(b->DatabaseOpen(fileB));

        // While A's sheet runs: Quit, as chosen in B, and a close of A. Then the
        // sheet is cancelled.
        bool quitAnswer = true;
        bool closeAnswer = true;
        bool sheetSeen = false;
        QTimer::singleShot(50, &app, [&] {
            auto* sheet = qobject_cast<QDialog*>(DialogSeam::openModal(a));
            sheetSeen = sheet != nullptr;
            quitAnswer = app.quit();
            closeAnswer = a->close(); // the window itself waits for its sheet too
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (sheet)
                sheet->done(QDialog::Rejected);
        });
        open(a);

        QVERIFY(sheetSeen);
        QVERIFY(!quitAnswer);
        QVERIFY(!closeAnswer);
        QVERIFY(!app.isQuitting());
        QVERIFY(a && b);
        QCOMPARE(seam->notes.size(), 1);
        QVERIFY2(seam->notes.first().contains(QStringLiteral("a.sqlite")),
                 qPrintable(seam->notes.first()));

        // With the sheet gone the quit goes through and closes both windows.
        QVERIFY(app.quit());
        QVERIFY(app.isQuitting());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!a && !b);
        DialogSeam::install(std::move(previous));
    }

    // Quit closes every main window the way closing one does: each window whose
    // user left a transaction open asks about it, and its answer decides what
    // goes into its file; the quit goes through.
    void quitAsksAboutOpenTransactions()
    {
        QTemporaryDir dir;
        const QString fileA = dir.filePath(QStringLiteral("a.sqlite"));
        const QString fileB = dir.filePath(QStringLiteral("b.sqlite"));
        const QString fileC = dir.filePath(QStringLiteral("c.sqlite"));
        for (const QString& file : {fileA, fileB, fileC})
            QVERIFY(fixture::makeDatabase(file, QString(), "CREATE TABLE t (v)"));
        ScopedDialogs seam;
        App app;
        QPointer<WindowDelvorant> a = new WindowDelvorant;
        QPointer<WindowDelvorant> b = new WindowDelvorant;
        QPointer<WindowDelvorant> c = new WindowDelvorant;
        QVERIFY(a->DatabaseOpen(fileA));
        QVERIFY(b->DatabaseOpen(fileB));
        QVERIFY(c->DatabaseOpen(fileC));
        QVERIFY(a->MyDatabaseSQlite->sqlExecute("BEGIN; INSERT INTO t VALUES ('a')"));
        QVERIFY(c->MyDatabaseSQlite->sqlExecute("BEGIN; INSERT INTO t VALUES ('c')"));
        seam->answerQuestion(true);  // a: commit
        seam->answerQuestion(false); // c: roll back
        QVERIFY(app.quit());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!a && !b && !c);
        QCOMPARE(seam->callsOf("question").size(), 2);
        QCOMPARE(seam->pendingAnswers(), 0);
        QCOMPARE(fixture::query(fileA, QString(), "SELECT count(*) FROM t"), QString("1"));
        QCOMPARE(fixture::query(fileC, QString(), "SELECT count(*) FROM t"), QString("0"));
    }

    // Every window is asked before any closes: Cancel at one of them stops the
    // quit with every window open and every transaction as it was, the one
    // answered Yes before the Cancel included (nothing of it committed). The next
    // quit asks again and carries the answers out.
    void quitCancelledKeepsEveryWindow()
    {
        QTemporaryDir dir;
        const QString fileA = dir.filePath(QStringLiteral("a.sqlite"));
        const QString fileB = dir.filePath(QStringLiteral("b.sqlite"));
        const QString fileC = dir.filePath(QStringLiteral("c.sqlite"));
        for (const QString& file : {fileA, fileB, fileC})
            QVERIFY(fixture::makeDatabase(file, QString(), "CREATE TABLE t (v)"));
        ScopedDialogs seam;
        App app;
        QPointer<WindowDelvorant> a = new WindowDelvorant;
        QPointer<WindowDelvorant> b = new WindowDelvorant;
        QPointer<WindowDelvorant> c = new WindowDelvorant;
        QVERIFY(a->DatabaseOpen(fileA));
        QVERIFY(b->DatabaseOpen(fileB));
        QVERIFY(c->DatabaseOpen(fileC));
        QVERIFY(a->MyDatabaseSQlite->sqlExecute("BEGIN; INSERT INTO t VALUES ('a')"));
        QVERIFY(c->MyDatabaseSQlite->sqlExecute("BEGIN; INSERT INTO t VALUES ('c')"));

        seam->answerQuestion(QMessageBox::Yes);    // a
        seam->answerQuestion(QMessageBox::Cancel); // c
        QVERIFY(!app.quit());
        QVERIFY(!app.isQuitting());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(a && b && c);
        QVERIFY(a->isVisible() && b->isVisible() && c->isVisible());
        QCOMPARE(seam->callsOf("question").size(), 2);
        QVERIFY(seam->callsOf("question").at(0).offersCancel);
        QVERIFY(a->MyDatabaseSQlite->inTransaction());
        QVERIFY(c->MyDatabaseSQlite->inTransaction());
        QCOMPARE(fixture::query(fileA, QString(), "SELECT count(*) FROM t"), QString("0"));
        QCOMPARE(fixture::query(fileC, QString(), "SELECT count(*) FROM t"), QString("0"));

        // A close of its own afterwards asks again: the quit's answer is not kept.
        seam->answerQuestion(QMessageBox::Cancel);
        QVERIFY(!a->close());
        QCOMPARE(seam->callsOf("question").size(), 3);
        QVERIFY(a->MyDatabaseSQlite->inTransaction());

        seam->answerQuestion(QMessageBox::No);  // a
        seam->answerQuestion(QMessageBox::Yes); // c
        QVERIFY(app.quit());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!a && !b && !c);
        QCOMPARE(seam->callsOf("question").size(), 5);
        QCOMPARE(seam->pendingAnswers(), 0);
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(fixture::query(fileA, QString(), "SELECT count(*) FROM t"), QString("0"));
        QCOMPARE(fixture::query(fileC, QString(), "SELECT v FROM t"), QString("c"));
    }
};

QTEST_MAIN(TestQuitWithSheets)
#include "tst_quitwithsheets.moc"
