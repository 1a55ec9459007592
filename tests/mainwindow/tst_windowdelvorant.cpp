/*
 * Builds real main windows and checks four things: where named controls stand at 1280x800 and
 * 1480x900, what a fresh window shows, the order in which Tab visits its controls, and what
 * decides whether a close goes through. Every test creates its own window, so none depends on
 * another's state. Tests that expect the window to disappear allocate it on the heap and watch it
 * through a QPointer, which turns null once the deferred deletion has run. Answers to dialogs are
 * queued in a ScopedDialogs before the call that asks; one test installs the real Qt dialogs
 * instead and operates the box from a timer.
 */
#include "app/menubar.h"
#include "app/windowablaufbalken.h"
#include "controls/classbuttons.h"
#include "controls/customtabpaneltabs.h"
#include "controls/mysearchcontrol.h"
#include "controls/qvlistboxprinter.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"

#include <QAction>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

// The main window as the user meets it: its form at the start size and after a
// resize, its start state, and how it closes.
class TestWindowDelvorant : public QObject
{
    Q_OBJECT

private:
    static QWidget* control(WindowDelvorant& w, const char* name)
    {
        return w.formArea()->findChild<QWidget*>(QString::fromLatin1(name));
    }

    // Resizes the window so that its form area has the given size.
    static void resizeForm(WindowDelvorant& w, const QSize& size)
    {
        // The difference is what the window needs around its form area. If the window were
        // 1280x840 with a form of 1280x800, extra would be 0x40, and a wanted form of 1480x900
        // would make the window 1480x940.
        const QSize extra = w.size() - w.formArea()->size();
        w.resize(size + extra);
        // Lets pending resize and layout events run, so that callers read the final geometry and
        // not the one from before.
        QCoreApplication::processEvents();
    }

    // Each row holds a rectangle (x, y, width, height) at the start size and one after the form
    // has grown by 200x100. The difference between the two shows which edges a control is tied to.
    static void addGeometryRows()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("atStart");
        QTest::addColumn<QRect>("at1480x900");
        // The control's name is also the tag of the row, so a failure names the control.
        auto row = [](const char* name, QRect start, QRect grown) {
            QTest::newRow(name) << QString::fromLatin1(name) << start << grown;
        };
        // Only the height follows the form: 733 + 100 = 833, while the width stays 339.
        row("ListboxTabellen", {0, 27, 339, 733}, {0, 27, 339, 833});
        // The upper grid takes both extra amounts: 910 + 200 = 1110 and 410 + 100 = 510.
        row("ListboxDaten", {370, 80, 910, 410}, {370, 80, 1110, 510});
        // The lower grid keeps its height of 252 and moves down from 548 to 648, which leaves all
        // the extra height to the grid above it.
        row("ListboxDatenSubrecords", {370, 548, 910, 252}, {370, 648, 1110, 252});
        // Tied to the right and to the lower grid, it moves by the full 200 and 100 without
        // changing size.
        row("BevelButtonEditLinks", {1137, 527, 143, 22}, {1337, 627, 143, 22});
        row("BevelButtonExport", {1146, 33, 130, 20}, {1346, 33, 130, 20});
        row("BevelButtonReport", {747, 33, 130, 20}, {947, 33, 130, 20});
        // Tied to the left and top, so both rectangles are the same, unlike Export and Report
        // above, which move right by 200.
        row("BevelButtonQuery", {370, 33, 130, 20}, {370, 33, 130, 20});
        row("BevelButtonChange", {503, 33, 130, 20}, {503, 33, 130, 20});
        row("BevelButtonRecords", {1043, 59, 119, 22}, {1243, 59, 119, 22});
        row("BevelButtonSubSpeed", {1019, 527, 119, 22}, {1219, 627, 119, 22});
        row("BevelButtonCreateTable", {0, 758, 86, 23}, {0, 858, 86, 23});
        row("BevelButtonUnused", {255, 778, 84, 23}, {255, 878, 84, 23});
        row("Separator2", {338, 57, 942, 4}, {338, 57, 1142, 4});
        row("RoundRectangle3", {150, 7, 14, 14}, {150, 7, 14, 14});
        row("Label5", {304, 4, 43, 20}, {304, 4, 43, 20});
        row("TabPanelRelationen", {370, 501, 910, 27}, {370, 601, 1110, 27});
        // The field widens exactly as far as BevelButtonRecords moves: its right edge goes from
        // 370 + 674 = 1044 to 370 + 874 = 1244, one pixel over the button's left edge at 1043 and
        // 1243.
        row("SearchControlSQLdaten", {370, 59, 674, 22}, {370, 59, 874, 22});
        row("SearchControlSQLsubdaten", {370, 527, 532, 22}, {370, 627, 732, 22});
        row("BevelButtonNewRecord", {339, 96, 32, 25}, {339, 96, 32, 25});
        row("BevelButtonDeleteRecord", {339, 120, 32, 25}, {339, 120, 32, 25});
    }

private slots:
    void initTestCase()
    {
        // The form's "Arial" comes out as Arial or its metric-compatible stand-in.
        const QString family = QFontInfo(QFont("Arial")).family();
        // Another family gives only a warning and the run goes on, so the log explains text that
        // comes out in other widths.
        if (family != "Arial" && family != "Liberation Sans")
            qWarning("Arial resolves to %s", qPrintable(family));
    }

    void geometry_data() { addGeometryRows(); }

    // Takes one control through start size, grown size and back. The return trip catches a layout
    // that adds up offsets from resize to resize instead of deriving them from the form's size.
    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, atStart);
        QFETCH(QRect, at1480x900);
        WindowDelvorant w;
        // The expected rectangles hold only for exactly this form size, so it is checked before
        // any of them.
        QCOMPARE(w.formArea()->size(), QSize(1280, 800));
        QWidget* c = w.formArea()->findChild<QWidget*>(name);
        QVERIFY(c);
        QCOMPARE(c->geometry(), atStart);
        resizeForm(w, {1480, 900});
        QCOMPARE(w.formArea()->size(), QSize(1480, 900));
        QCOMPARE(c->geometry(), at1480x900);
        resizeForm(w, {1280, 800});
        QCOMPARE(c->geometry(), atStart);
    }

    // The start size is also the minimum: a request for 1000x600 leaves the form at 1280x800.
    void cannotShrink()
    {
        WindowDelvorant w;
        resizeForm(w, {1000, 600});
        QCOMPARE(w.formArea()->size(), QSize(1280, 800));
    }

    // No database is opened here, so the empty lists, fields and tabs are those of a fresh window.
    void startState()
    {
        WindowDelvorant w;
        QCOMPARE(w.windowTitle(), QString("SQlite Delvorant"));
        // No show() is called in the test: constructing the window is enough to make it visible.
        QVERIFY(w.isVisible());

        // Only the eight schema buttons carry a help tag.
        const QStringList schemaButtons = {
            "BevelButtonCreateTable",   "BevelButtonCreateField",    "BevelButtonCreateIndex",
            "BevelButtonCreateView",    "BevelButtonCreateTrigger",  "BevelButtonDuplicateTable",
            "BevelButtonImportTable",   "BevelButtonUnused"};
        // Direct children only, because widgets inside a compound control are not controls of the
        // form and could have tips of their own.
        for (QWidget* c : w.formArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QString expected = schemaButtons.contains(c->objectName())
                                         ? QString("This action changes the database.")
                                         : QString();
            QCOMPARE(c->toolTip(), expected);
        }
        // The two blank schema buttons never take part.
        QVERIFY(!w.BevelButtonCreateTrigger()->isEnabled());
        QVERIFY(!w.BevelButtonUnused()->isEnabled());
        QVERIFY(w.BevelButtonCreateTrigger()->text().isEmpty());

        QTreeWidget* schema = w.ListboxTabellen();
        QCOMPARE(schema->columnCount(), 2);
        QVERIFY(schema->isHeaderHidden());
        QCOMPARE(schema->topLevelItemCount(), 0);
        QCOMPARE(schema->selectionMode(), QAbstractItemView::SingleSelection);
        // The columns share the viewport's width, 65 percent to the first by integer division and
        // the rest to the second. A width of 337 gives 219 and 118, so no pixel is lost to
        // rounding.
        const int width = schema->viewport()->width();
        QCOMPARE(schema->columnWidth(0), width * 65 / 100);
        QCOMPARE(schema->columnWidth(0) + schema->columnWidth(1), width);

        for (QTableView* grid : {static_cast<QTableView*>(w.ListboxDaten()), static_cast<QTableView*>(w.ListboxDatenSubrecords())}) {
            QVERIFY(grid->horizontalHeader()->isVisible());
            QCOMPARE(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
            QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 20);
            // pixelSize() is -1 for a font set in points, so this also requires that the size was
            // set in pixels.
            QCOMPARE(grid->font().pixelSize(), 12);
        }
        // QFontInfo reports the size of the font actually used, whichever unit it was set in.
        QCOMPARE(QFontInfo(w.BevelButtonCreateTable()->font()).pixelSize(), 11);
        QVERIFY(w.BevelButtonExport()->font().bold());
        QCOMPARE(w.Label2()->text(), QString("Not Null"));
        QCOMPARE(w.Label2()->font().pixelSize(), 10);
        QVERIFY(w.ToolbarDelvorant());

        for (MySearchControl* field : {w.SearchControlSQLdaten(), w.SearchControlSQLsubdaten()}) {
            QVERIFY(field->text().isEmpty());
            QVERIFY(field->placeholderText().isEmpty());
            QVERIFY(field->isClearButtonEnabled());
        }
        QVERIFY(w.BevelButtonNewRecord()->ButtonAdd && !w.BevelButtonNewRecord()->ButtonDelete);
        QVERIFY(w.BevelButtonDeleteRecord()->ButtonDelete && !w.BevelButtonDeleteRecord()->ButtonAdd);
        QVERIFY(!w.BevelButtonDeleteRecord()->isEnabled());
        QCOMPARE(w.BevelButtonNewRecord()->focusPolicy(), Qt::NoFocus);
        CustomTabPanelTabs* tabs = w.TabPanelRelationen();
        QCOMPARE(tabs->tabCount(), 0);
        // Without tabs the value is -1, so that it cannot be taken for the index of a first tab.
        QCOMPARE(tabs->value(), -1);
        QCOMPARE(tabs->TabSizeMinimum, 180);
        QCOMPARE(tabs->TabFont, QString("System"));
        QCOMPARE(tabs->TabFontSize, 11);
        QCOMPARE(tabs->Facing(), 0);
        QCOMPARE(tabs->focusPolicy(), Qt::NoFocus);
        QVERIFY(w.qvListboxPrinter1());
        QCOMPARE(w.qvListboxPrinter1()->NumberOrientation, 1);
        QCOMPARE(w.qvListboxPrinter1()->AlternateColor, QColor(0xFE, 0xFF, 0xFE));
    }

    // Follows Qt's focus chain from the schema list and notes the first nine controls of the form
    // that Tab can reach.
    void tabOrder()
    {
        WindowDelvorant w;
        QStringList order;
        QWidget* c = w.ListboxTabellen();
        // The chain is a ring that also runs through inner widgets. The limit of 400 steps ends
        // the loop even if fewer than nine names turn up, and the comparison below then fails
        // instead of the test hanging.
        for (int i = 0; i < 400 && order.size() < 9; ++i, c = c->nextInFocusChain()) {
            // Skips inner widgets and controls that take no focus by Tab. The check for names
            // already noted keeps a second trip round the ring from adding them again.
            if (c->parentWidget() == w.formArea() && (c->focusPolicy() & Qt::TabFocus))
                if (!order.contains(c->objectName()))
                    order << c->objectName();
        }
        QCOMPARE(order, (QStringList{"ListboxTabellen", "ListboxDaten", "BevelButtonEditLinks",
                                     "ListboxDatenSubrecords", "BevelButtonCreateTable",
                                     "BevelButtonCreateIndex", "SearchControlSQLdaten",
                                     "SearchControlSQLsubdaten", "BevelButtonSpeed"}));
    }

    void grabbedAtStartSize()
    {
        WindowDelvorant w;
        // A grab is measured in device pixels, so these sizes hold at a device pixel ratio of 1;
        // at 2 the image would be 2560x1600.
        const QImage shot = w.formArea()->grab().toImage();
        QCOMPARE(shot.size(), QSize(1280, 800));
        resizeForm(w, {1480, 900});
        QCOMPARE(w.formArea()->grab().size(), QSize(1480, 900));
    }

    void menuHandlers()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("menu.sqlite");
        QVERIFY(fixture::makeDatabase(file, QString(), "CREATE TABLE t (a);"));
        ScopedDialogs seam;
        // On the heap, because closing deletes the window.
        QPointer<WindowDelvorant> w = new WindowDelvorant;
        QVERIFY(w->DatabaseOpen(file));
        MainMenuBar* bar = MainMenuBar::instance();
        QVERIFY(bar->hasHandler(w, "FileCloseWindow"));
        // Opening a file is not an item that the window itself registers for.
        QVERIFY(!bar->hasHandler(w, "FileOpen"));

        // Close Window closes the window and its connection.
        SQLiteDatabase* db = w->MyDatabaseSQlite.get();
        QVERIFY(db->isConnected());
        QVERIFY(bar->trigger("FileCloseWindow", w));
        QVERIFY(!w->isVisible());
        // Read before the deferred deletion below: the window owns the database object, so db
        // dangles once the window is gone.
        QVERIFY(!db->isConnected());
        // Deferred deletions wait for an event loop, which a test function does not return to
        // here, so they are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    // A transaction the user began by typing BEGIN and left open: closing asks
    // whether its changes go into the file. Yes commits and No rolls back, and
    // the window closes; a COMMIT that fails is logged and rolled back. Cancel
    // (also Escape or closing the box) keeps the window open with the
    // transaction and its rows, for a COMMIT of the user's. Without a
    // transaction nothing is asked.
    void closeAsksAboutOpenTransaction_data()
    {
        QTest::addColumn<bool>("begin");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("commitFails");
        // The file's content after the close attempt, as row count, colon and names in id order
        // with '-' for NULL. "2:edited,-" is the edited row plus the new one without a name;
        // "1:old" is the file as it was made.
        QTest::addColumn<QString>("rows");
        QTest::newRow("Yes commits") << true << int(QMessageBox::Yes) << false << "2:edited,-";
        QTest::newRow("No rolls back") << true << int(QMessageBox::No) << false << "1:old";
        QTest::newRow("Yes, and the COMMIT fails: the window and the transaction stay")
            << true << int(QMessageBox::Yes) << true << "1:old";
        QTest::newRow("Cancel keeps the window and the transaction")
            << true << int(QMessageBox::Cancel) << false << "1:old";
        // With no transaction open, the edit and the new record reach the file at once, so the
        // expected rows equal those after Yes.
        QTest::newRow("no transaction") << false << int(QMessageBox::NoButton) << false << "2:edited,-";
    }

    // Changes one row and adds another through the grid, closes the window with the given answer,
    // and compares the dialogs, the log and the file. The cases that stay open then commit and
    // close a second time.
    void closeAsksAboutOpenTransaction()
    {
        QFETCH(bool, begin);
        QFETCH(int, answer);
        QFETCH(bool, commitFails);
        QFETCH(QString, rows);
        QTemporaryDir dir;
        const QString file = dir.filePath("typed.sqlite");
        QVERIFY(fixture::makeDatabase(file, QString(),
                                      "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                                      "INSERT INTO t VALUES (1, 'old');"));
        // The inner ORDER BY fixes the order of the names. group_concat leaves out NULL, so
        // without ifnull the two rows would read "2:edited".
        const QString rowsSql = "SELECT count(*) || ':' || group_concat(ifnull(name, '-')) "
                                "FROM (SELECT name FROM t ORDER BY id)";
        ScopedDialogs seam;
        QPointer<WindowDelvorant> w = new WindowDelvorant;
        QVERIFY(w->DatabaseOpen(file));
        fixture::selectSchemaRow(*w, "t");
        if (begin)
            fixture::typeAndRun(*w, "BEGIN");
        fixture::typeAndRun(*w, "SELECT * FROM t");
        QVERIFY(fixture::editTo(w->ListboxDaten(), 0, 1, "edited"));
        w->BevelButtonNewRecord_MouseAction();
        QVERIFY(w->ListboxDaten()->editorWidget());
        // Escape leaves the editor without a value; the inserted record stays, with NULL as its
        // name.
        QTest::keyClick(w->ListboxDaten()->editorWidget(), Qt::Key_Escape);
        // With a typed BEGIN the edits must not have ended the transaction; without one they must
        // not have left one open.
        QCOMPARE(w->MyDatabaseSQlite->inTransaction(), begin);
        QVERIFY(seam->calls.isEmpty());
        const int logged = fixture::errorLogCount();
        // Set up after the edits, so that it meets the COMMIT made by the close. The COMMIT typed
        // at the end of the test goes through again.
        if (commitFails)
            fixture::interruptStatement(*w->MyDatabaseSQlite, "COMMIT");

        if (begin)
            seam->answerQuestion(QMessageBox::StandardButton(answer));
        // A COMMIT that fails keeps the window open as Cancel does: the rows the
        // user asked to keep are not rolled back.
        const bool cancel = answer == QMessageBox::Cancel || commitFails;
        // close() returns true only if the window accepted the close.
        QCOMPARE(w->close(), !cancel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Were the window to delete itself in spite of a refused close, the pointer would be null
        // here.
        QCOMPARE(w.isNull(), !cancel);
        const auto questions = seam->callsOf("question");
        const auto notes = seam->callsOf("message");
        // Questions and messages add up to all calls, so no other kind of dialog was shown.
        QCOMPARE(seam->calls.size(), questions.size() + notes.size());
        QCOMPARE(notes.size(), commitFails ? 1 : 0);
        if (commitFails)
            QCOMPARE(notes.at(0).text, QString("The open transaction could not be committed."));
        QCOMPARE(questions.size(), begin ? 1 : 0);
        if (begin) {
            QCOMPARE(questions.at(0).text, QString("Commit the open transaction before closing?"));
            QVERIFY(questions.at(0).offersCancel);
            QVERIFY(questions.at(0).informative.contains("Yes commits"));
            QVERIFY(questions.at(0).informative.contains("No rolls them back"));
            QVERIFY(questions.at(0).informative.contains("Cancel keeps the window open"));
            QVERIFY(questions.at(0).modalToWindow);
        }
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(fixture::errorLogCount() - logged, commitFails ? 1 : 0);
        if (commitFails) {
            QCOMPARE(fixture::newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.Close"));
            QCOMPARE(fixture::newestError(WindowErrorlog::ColStatement), QString("COMMIT"));
        }
        // Reads the file, not the window's connection, so changes in a transaction that is still
        // open do not show: after Cancel it gives "1:old".
        QCOMPARE(fixture::query(file, QString(), rowsSql), rows);
        if (!cancel)
            return;

        // Still open, with the transaction and its rows: the user commits them.
        QVERIFY(w->isVisible());
        QVERIFY(w->MyDatabaseSQlite->isConnected());
        QVERIFY(w->MyDatabaseSQlite->inTransaction());
        fixture::typeAndRun(*w, "COMMIT");
        QVERIFY(!w->MyDatabaseSQlite->inTransaction());
        // Both changes arrive, which proves that the refused close had rolled nothing back.
        QCOMPARE(fixture::query(file, QString(), rowsSql), QString("2:edited,-"));
        QVERIFY(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        // The total is still one: the second close found no open transaction and asked nothing.
        QCOMPARE(seam->callsOf("question").size(), 1);
    }

    // The real question box at closing, as the user meets it: Escape, or
    // closing the box, keeps the window open with the transaction and its row;
    // nothing is rolled back.
    void escapeAtTheCloseQuestionKeepsTheWindow_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("box closed") << false;
    }

    void escapeAtTheCloseQuestionKeepsTheWindow()
    {
        QFETCH(bool, escape);
        QTemporaryDir dir;
        const QString file = dir.filePath("escape.sqlite");
        QVERIFY(fixture::makeDatabase(file, QString(), "CREATE TABLE t (v TEXT);"));
        // Real message boxes replace the scripted answers; the previous seam is kept so that it
        // can be put back.
        std::unique_ptr<DialogSeam> previous = DialogSeam::install(std::make_unique<QtDialogSeam>());
        QPointer<WindowDelvorant> w = new WindowDelvorant;
        QVERIFY(w->DatabaseOpen(file));
        QVERIFY(w->MyDatabaseSQlite->sqlExecute("BEGIN; INSERT INTO t VALUES ('typed')"));

        QString asked;
        // close() does not return while the modal box is open, so the key press must come from a
        // timer that fires in the box's own event loop.
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            // The first ticks may come before the box is up; they do nothing and leave the timer
            // running.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped before acting, so that a later tick cannot operate the same box twice.
            poll.stop();
            asked = box->text();
            if (escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        poll.start(20);
        const bool closed = w->close();
        poll.stop();
        // If the close had been accepted after all, the window would be deleted here and the check
        // of w below would fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Put back before the checks below, because a failing check returns at once and would
        // leave real boxes to the tests that follow.
        DialogSeam::install(std::move(previous));

        QCOMPARE(asked, QString("Commit the open transaction before closing?"));
        QVERIFY(!closed);
        QVERIFY(w && w->isVisible());
        QVERIFY(w->MyDatabaseSQlite->inTransaction());
        // The window's own connection sees its uncommitted row; the query on the file further down
        // sees it only after commit().
        QCOMPARE(fixture::firstColumn(*w->MyDatabaseSQlite, "SELECT v FROM t"), QString("typed"));
        QVERIFY(w->MyDatabaseSQlite->commit());
        QCOMPARE(fixture::query(file, QString(), "SELECT v FROM t"), QString("typed"));
        ScopedDialogs seam;
        QVERIFY(w->close());
        QVERIFY(seam->calls.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    void closeWaitsForProgressSheet()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("busy.sqlite");
        QVERIFY(fixture::makeDatabase(file, QString(), "CREATE TABLE t (a);"));
        ScopedDialogs seam;
        QPointer<WindowDelvorant> w = new WindowDelvorant;
        QVERIFY(w->DatabaseOpen(file));

        // While an operation runs under the sheet, its connection stays.
        WindowAblaufbalken::instance()->ShowMe(w, false);
        // The close is refused for as long as the sheet is up, without a question.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(w->MyDatabaseSQlite->isConnected());

        // The close follows once the operation has ended.
        WindowAblaufbalken::instance()->close();
        // The postponed close runs from the event loop, so the macro keeps processing events until
        // the window is gone or its timeout ends.
        QTRY_VERIFY(w.isNull());
    }
};

// Supplies main() with a QApplication. The include below is needed because a Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestWindowDelvorant)
#include "tst_windowdelvorant.moc"
