#include "app/databasenamesource.h"
#include "app/moduleglobal.h"
#include "app/windowerrorlog.h"
#include "support/scripteddialogs.h"
#include "support/tooltipfixture.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

namespace {

// A name source that is no window: the log learns the database's name from it but gets no hint
// where to open.
class NamedDatabase : public DatabaseNameSource
{
public:
    explicit NamedDatabase(const QString& name) : name_(name) {}
    QString GetDatabaseName() const override { return name_; }

private:
    QString name_;
};

// Asked afresh on each use and never kept, since after a close the next call gives a different
// window.
WindowErrorlog* errorlog() { return WindowErrorlog::instance(); }
QTableWidget* list() { return errorlog()->ListboxErrors(); }

// A main window as far as the log sees one: a window that names its database.
class NamedWindow : public QMainWindow, public DatabaseNameSource
{
public:
    explicit NamedWindow(const QString& name) : name_(name) {}
    QString GetDatabaseName() const override { return name_; }

private:
    QString name_;
};

constexpr int ColError = WindowErrorlog::ColError;
constexpr int ColDescription = WindowErrorlog::ColDescription;
constexpr int ColMethod = WindowErrorlog::ColMethod;

QString toolTipOver(int row, int column) { return fixture::toolTipOver(list(), row, column); }

// A cell without an item reads as "", so a comparison with an empty text cannot tell a missing
// item from a blank one.
QString cell(int row, int column)
{
    const QTableWidgetItem* item = list()->item(row, column);
    return item ? item->text() : QString();
}

// The existence check comes first because instance() would otherwise build a log just to close it.
// The deferred deletions are delivered in either case, which also finishes off a log that the test
// closed itself.
void closeErrorlog()
{
    if (WindowErrorlog::exists())
        errorlog()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Selects through the model, which leaves the current cell alone: only the selection decides what
// a following double-click shows. Each row is added to those before it, hence the clearing at the
// start.
void selectRows(std::initializer_list<int> rows)
{
    list()->clearSelection();
    for (int row : rows)
        list()->selectionModel()->select(list()->model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

class TestErrorlog : public QObject
{
    Q_OBJECT

private slots:
    // The colours are set before the first log is built. listColours works out its expected pixels
    // from the same 0x33 and 0xBB, so the values there must change along with these.
    void initTestCase()
    {
        Einstellungen::prefColorBackground = QColor(0x33, 0x33, 0x33);
        Einstellungen::prefColorBackgroundSelected = QColor(0xBB, 0xBB, 0xBB);
        Einstellungen::prefColorFont = QColor(0xFF, 0xFF, 0xFF);
    }
    // Runs after a failed test as well, where a failing check has left the test function early
    // with the log still open.
    void cleanup() { closeErrorlog(); }

    void entriesNewestOnTop()
    {
        QVERIFY(!WindowErrorlog::exists());
        const NamedDatabase kunden("Kunden.sqlite");
        const NamedDatabase lager("Lager.db");
        errorlog()->ShowMe(&kunden, 1, "near \"SELEC\": syntax error", "WindowDelvorant.SQLSelect.SQlite",
                           "SELEC * FROM [Kunden]");
        QVERIFY(errorlog()->isVisible());
        QCOMPARE(errorlog()->windowTitle(), QStringLiteral("Error log"));
        QCOMPARE(list()->rowCount(), 1);
        errorlog()->ShowMe(&lager, -5, "negative", "Menu.ToolsVacuum", "VACUUM");
        // Without a name source the entry is still logged, with an empty database column.
        errorlog()->ShowMe(nullptr, 0, "no window", "Place", QString());

        QCOMPARE(list()->rowCount(), 3);
        // In reverse order of the calls: the last entry stands in row 0 and the first in row 2.
        // Columns 0 to 3 hold the database, error number, description and method, and column 10
        // holds the statement.
        const QStringList expected[] = {
            {"", "0", "no window", "Place", ""},
            {"Lager.db", "-5", "negative", "Menu.ToolsVacuum", "VACUUM"},
            {"Kunden.sqlite", "1", "near \"SELEC\": syntax error", "WindowDelvorant.SQLSelect.SQlite",
             "SELEC * FROM [Kunden]"},
        };
        for (int row = 0; row < 3; ++row) {
            const QStringList got = {cell(row, 0), cell(row, 1), cell(row, 2), cell(row, 3), cell(row, 10)};
            QCOMPARE(got, expected[row]);
            // The columns between the method and the statement stay blank.
            for (int c = 4; c < 10; ++c)
                QCOMPARE(cell(row, c), QString());
        }
        // Four columns shown; the statement is kept but hidden.
        QStringList headings;
        for (int c = 0; c < list()->columnCount(); ++c)
            if (!list()->isColumnHidden(c))
                headings << list()->horizontalHeaderItem(c)->text();
        QCOMPARE(headings, QStringList({"Database", "Error", "Description", "Method"}));
        QVERIFY(list()->isColumnHidden(10));
    }

    void newEntryKeepsTheSelection()
    {
        const NamedDatabase db("a.sqlite");
        errorlog()->ShowMe(&db, 1, "first", "P", "S1");
        errorlog()->ShowMe(&db, 2, "second", "P", "S2");
        selectRows({0});
        errorlog()->ShowMe(&db, 3, "third", "P", "S3");
        // The selection has to follow the entry and not the row number: "second" was selected in
        // row 0 and stands in row 1 once "third" is put above it.
        const QModelIndexList selected = list()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(cell(selected.first().row(), 2), QStringLiteral("second"));
    }

    void doubleClickShowsTheStatement()
    {
        ScopedDialogs seam;
        const NamedDatabase db("a.sqlite");
        errorlog()->ShowMe(&db, 1, "m", "P", "SELECT 1");
        errorlog()->ShowMe(&db, 1, "m", "P", QString());
        errorlog()->ShowMe(&db, 1, "m", "P", "SELECT 3");
        // Rows now: SELECT 3, (empty), SELECT 1.

        list()->clearSelection();
        // The handler is called directly here, so that no mouse click can change the selection
        // first. With nothing selected no message may appear.
        errorlog()->ListboxErrors_DoubleClick();
        QVERIFY(seam->calls.isEmpty());

        // The entry in row 1 was logged without a statement, so there is nothing to show.
        selectRows({1});
        errorlog()->ListboxErrors_DoubleClick();
        QVERIFY(seam->calls.isEmpty());

        // With several rows selected one message appears, for the topmost: row 0 with SELECT 3,
        // although row 2 was selected before it.
        selectRows({2, 0});
        errorlog()->ListboxErrors_DoubleClick();
        QCOMPARE(seam->calls.size(), 1);
        QCOMPARE(seam->calls[0].kind, QStringLiteral("message"));
        QCOMPARE(seam->calls[0].text, QStringLiteral("SELECT 3"));
        QCOMPARE(seam->calls[0].informative, QString());
        QVERIFY(!seam->calls[0].modalToWindow);

        // A real double-click on a row.
        QWidget* viewport = list()->viewport();
        const QRect row2 = list()->visualRect(list()->model()->index(2, 2));
        // The plain click comes first, as it does with a real mouse, and makes row 2 the only
        // selected row. Were row 0 still selected from the step before, the message would read
        // SELECT 3 again.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, row2.center());
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, row2.center());
        QCOMPARE(seam->calls.size(), 2);
        QCOMPARE(seam->calls[1].text, QStringLiteral("SELECT 1"));

        // Below the last row: the selected row's statement, and nothing without a
        // selection.
        const QPoint below(row2.center().x(), row2.bottom() + 20);
        // Both conditions make the clicks below meaningful: the point must hit no row, yet still
        // lie inside the viewport.
        QVERIFY(!list()->indexAt(below).isValid());
        QVERIFY(below.y() < viewport->height());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, row2.center());
        // A click on the empty area leaves row 2 selected, which is why the double-click there
        // still shows SELECT 1.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
        QCOMPARE(seam->calls.size(), 3);
        QCOMPARE(seam->calls[2].text, QStringLiteral("SELECT 1"));
        list()->clearSelection();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
        QCOMPARE(seam->calls.size(), 3);
    }

    void closingDiscardsTheEntries()
    {
        const NamedDatabase db("a.sqlite");
        errorlog()->ShowMe(&db, 1, "old", "P", "S");
        errorlog()->ShowMe(&db, 1, "old", "P", "S");
        closeErrorlog();
        QVERIFY(!WindowErrorlog::exists());
        errorlog()->ShowMe(&db, 2, "new", "P", "S");
        // Two entries went in before the close, so a count of 1 shows that neither came back.
        QCOMPARE(list()->rowCount(), 1);
        QCOMPARE(cell(0, 2), QStringLiteral("new"));
    }

    // A new log covers no main window's menu bar, wherever the windows stand.
    void opensClearOfMenuBars_data()
    {
        QTest::addColumn<QList<double>>("tops"); // main windows' tops, in parts of the screen's height
        QTest::newRow("one window at the top") << QList<double>{0.0};
        QTest::newRow("windows at the top and at the bottom") << QList<double>{0.0, 0.9};
        QTest::newRow("windows at the top, the middle and the bottom") << QList<double>{0.0, 0.5, 0.9};
    }
    void opensClearOfMenuBars()
    {
        QFETCH(QList<double>, tops);
        const QRect area = QApplication::primaryScreen()->availableGeometry();
        // Owns the main windows until the test returns, so they are still on the screen when the
        // log picks its place.
        std::vector<std::unique_ptr<QMainWindow>> windows;
        for (double top : tops) {
            auto w = std::make_unique<QMainWindow>();
            w->menuBar()->addMenu(QStringLiteral("&File"));
            // A bar without a menu could take up no room, and the overlap check would then pass
            // without proving anything.
            w->setCentralWidget(new QWidget);
            // As wide as the screen, so the log cannot avoid a menu bar by moving sideways and has
            // to find free height.
            w->resize(area.width(), 300);
            // On an area 1000 pixels high, 0.9 puts the window's top 900 pixels down. Its lower
            // part then hangs off the screen, but the menu bar at its top is still in view.
            w->move(area.left(), area.top() + int(top * area.height()));
            w->show();
            windows.push_back(std::move(w));
        }
        const NamedDatabase db("a.sqlite");
        errorlog()->ShowMe(&db, 1, "m", "P", "S");
        const QRect log = errorlog()->frameGeometry();
        // Checked before the bars, since a log pushed off the screen would clear all of them too.
        QVERIFY2(area.contains(log), qPrintable(QStringLiteral("log frame %1,%2 %3x%4 outside the screen's %5x%6")
                                                    .arg(log.x()).arg(log.y()).arg(log.width())
                                                    .arg(log.height()).arg(area.width()).arg(area.height())));
        for (const auto& w : windows) {
            const QMenuBar* bar = w->menuBar();
            // The bar's own position is relative to its window; it is mapped to the screen because
            // the log's frame is in screen coordinates.
            const QRect barArea(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            QVERIFY2(!barArea.intersects(log), qPrintable(QStringLiteral("log at %1,%2 over a menu bar at %3,%4")
                                                               .arg(log.x()).arg(log.y())
                                                               .arg(barArea.x()).arg(barArea.y())));
        }
    }

    // At the window's first size every column shows its texts whole, and the
    // description fills the rest of the width.
    void columnsFitTheirTexts()
    {
        // The widest texts are split over the two entries: one has the long method, the other the
        // long name and number. A width taken from a single row would cut a text of the other.
        const NamedDatabase longName("Kundenverwaltung Nord.sqlite");
        const NamedDatabase shortName("a.db");
        errorlog()->ShowMe(&shortName, 1, "near \"SELEC\": syntax error", "WindowDelvorant.SQLSelect.SQlite",
                           "SELEC 1");
        errorlog()->ShowMe(&longName, -1234567, "x", "P", "S");
        // 800 x 140, or narrower where the screen leaves less room for it and its frame.
        const int room = errorlog()->screen()->availableGeometry().width()
                         - (errorlog()->frameGeometry().width() - errorlog()->width());
        // The screen's width less the frame's share is the limit. With 1024 pixels and a frame of
        // 10, 1014 are left and the log is 800 wide; with 640 it is 630.
        QCOMPARE(errorlog()->size(), QSize(std::min(800, room), 140));
        const QFontMetrics metrics(list()->font());
        // The cells draw their text 3 pixels in and keep 2 free at the right.
        for (int row = 0; row < 2; ++row)
            for (int c : {0, 1, 3})
                QVERIFY2(list()->columnWidth(c) >= metrics.horizontalAdvance(cell(row, c)) + 5,
                         qPrintable(cell(row, c)));
        // The four visible columns must add up to exactly the viewport's width, leaving neither a
        // gap at the right nor anything to scroll sideways.
        int total = 0;
        for (int c = 0; c <= 3; ++c)
            total += list()->columnWidth(c);
        QCOMPARE(total, list()->viewport()->width());
        // The description takes what the other columns leave, so its texts are not measured above;
        // it must only keep a usable width.
        QVERIFY(list()->columnWidth(2) > 100);
    }

    // A log opened for a main window lies wholly on that window's screen, frame and
    // all, wherever the window stands.
    void opensOnTheScreenOfItsWindow_data()
    {
        QTest::addColumn<QPoint>("at"); // the main window's place, in parts of the screen
        QTest::newRow("top left") << QPoint(0, 0);
        QTest::newRow("bottom right") << QPoint(1, 1);
    }
    void opensOnTheScreenOfItsWindow()
    {
        QFETCH(QPoint, at);
        const QRect area = QApplication::primaryScreen()->availableGeometry();
        NamedWindow window("a.sqlite");
        window.resize(area.width() / 2, area.height() / 2);
        // The window is half the screen in each direction, so a factor of 1 moves it by the other
        // half, into the bottom right corner: on a width of 1920 it starts at 960 and ends at the
        // edge.
        window.move(area.left() + at.x() * area.width() / 2, area.top() + at.y() * area.height() / 2);
        window.show();
        // The window must really be on the screen before the log is opened for it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        errorlog()->ShowMe(&window, 1, "m", "P", "S");
        QCOMPARE(errorlog()->screen(), window.screen());
        // The frame is measured and not just the contents, so a title bar or border beyond the
        // edge fails too.
        const QRect log = errorlog()->frameGeometry();
        QVERIFY2(area.contains(log), qPrintable(QStringLiteral("log frame %1,%2 %3x%4 outside the screen's %5x%6")
                                                    .arg(log.x()).arg(log.y()).arg(log.width())
                                                    .arg(log.height()).arg(area.width()).arg(area.height())));
    }

    void escapeClosesTheLog()
    {
        const NamedDatabase db("a.sqlite");
        errorlog()->ShowMe(&db, 1, "m", "P", "S");
        QTest::keyClick(list(), Qt::Key_A); // other keys leave it open
        // Delivers a deletion that the letter key might have caused; without it a wrongly closed
        // log would still seem to exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(WindowErrorlog::exists());
        QTest::keyClick(list(), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowErrorlog::exists());
    }

    // A text its column cuts ends in an ellipsis and shows whole in the tooltip; a
    // text that fits has none.
    void cutTextsShowWholeInTheirTooltip()
    {
        const QString description = "CHECK constraint failed: length(kundenname) > 0 AND "
                                    "length(kundenname) < 200 AND kundenname NOT LIKE '%  %' AND "
                                    "kundennummer BETWEEN 1000 AND 99999";
        const NamedDatabase db("a.sqlite");
        errorlog()->ShowMe(&db, 19, description, "WindowDelvorant.DatabaseDaten", "UPDATE x");
        // Makes sure the column really cuts the text; otherwise the tooltip check would be testing
        // a text that fits.
        QVERIFY(list()->columnWidth(ColDescription) < QFontMetrics(list()->font()).horizontalAdvance(description));

        QCOMPARE(toolTipOver(0, ColDescription), description);
        // The error number and the method fit their columns, so they give no tooltip.
        QCOMPARE(toolTipOver(0, ColError), QString());
        QCOMPARE(toolTipOver(0, ColMethod), QString());
    }

    void listColours()
    {
        const NamedDatabase db("a.sqlite");
        errorlog()->ShowMe(&db, 1, "x", "P", "S");
        errorlog()->ShowMe(&db, 1, "x", "P", "S");
        selectRows({0});
        const QImage image = list()->viewport()->grab().toImage();
        auto background = [&](int row) {
            const QRect r = list()->visualRect(list()->model()->index(row, 2));
            // Taken close to the cell's right edge, where the short text "x" does not reach, so
            // the pixel shows pure background.
            return QColor(image.pixel(r.right() - 3, r.center().y()));
        };
        // The selected-row grey at 70 percent transparency over the background.
        const int blended = 0x33 + qRound((0xBB - 0x33) * 0.3);
        QVERIFY2(qAbs(background(0).red() - blended) <= 1, qPrintable(background(0).name()));
        // The unselected row is not blended, so its colour must match exactly.
        QCOMPARE(background(1), QColor(0x33, 0x33, 0x33));
    }
};

QTEST_MAIN(TestErrorlog)
#include "tst_errorlog.moc"
