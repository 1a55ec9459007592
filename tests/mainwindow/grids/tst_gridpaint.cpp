#include "app/moduleglobal.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace fixture;

namespace {

const QColor kBackground(0x33, 0x33, 0x33);
const QColor kSelected(0x5C, 0x5C, 0x5C); // 30 % of 0xBBBBBB over the background
const QColor kPlaceholder(0xB6, 0x82, 0x2B);
const QColor kMarker(0xFF, 0x55, 0x55);
const QColor kKey(0x62, 0x68, 0xFF);
const QColor kGridLine(0x55, 0x55, 0x55);

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

int countPixels(const QImage& image, const QRect& r, const std::function<bool(const QColor&)>& test)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixelColor(x, y));
    return n;
}

// Fraction of the rectangle's pixels that are the colour, give or take a few units.
double share(const QImage& image, const QRect& r, const QColor& colour)
{
    const int n = countPixels(image, r, [&](const QColor& c) { return near(c, colour, 3); });
    return double(n) / double(r.width() * r.height());
}

// Pixels of the key column's blue text.
int bluePixels(const QImage& image, const QRect& r)
{
    return countPixels(image, r, [](const QColor& c) { return near(c, kKey, 10); });
}

// Pixels of any bluish text.
int bluishPixels(const QImage& image, const QRect& r)
{
    return countPixels(image, r, [](const QColor& c) { return c.blue() - c.red() > 40; });
}

} // namespace

// What the two data grids draw: the list colours, the markers for values that
// begin or end with a blank or control character, the placeholder colour of the
// main grid, its blue key column, the selection veil and the empty area below.
class TestGridPaint : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;

    static QImage shot(DataGrid* grid)
    {
        QCoreApplication::processEvents();
        return grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A cell in the coordinates of the grid's grab, which includes its heading.
    static QRect cellRect(DataGrid* grid, int row, int column)
    {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        return r.translated(grid->viewport()->geometry().topLeft());
    }

    // The last 20 pixels of the cell, away from any short text.
    static QRect rightEdge(DataGrid* grid, int row, int column)
    {
        const QRect r = cellRect(grid, row, column);
        return QRect(r.right() - 20, r.top(), 20, r.height());
    }

    // The grid lines: a thin solid line along the bottom of every row, over the
    // cells whatever they show, no line between columns and none below the last row.
    static void checkGridLines(DataGrid* grid, const QImage& image)
    {
        for (int row = 0; row < grid->rows(); ++row) {
            for (int column = 0; column < grid->columns(); ++column) {
                const QRect cell = cellRect(grid, row, column);
                const QRect line(cell.left(), cell.bottom(), cell.width(), 1);
                QVERIFY2(share(image, line, kGridLine) == 1.0,
                         qPrintable(QStringLiteral("row %1, column %2: %3").arg(row).arg(column)
                                        .arg(image.pixelColor(line.center()).name())));
                QVERIFY(share(image, line.translated(0, -1), kGridLine) < 0.5);
            }
        }
        // Row 4 holds a one-letter key and an empty value: nothing at the edges
        // between the columns.
        const QRect key = cellRect(grid, 4, 0);
        const QRect value = cellRect(grid, 4, 1);
        QCOMPARE(image.pixelColor(key.right(), key.center().y()), kBackground);
        QCOMPARE(image.pixelColor(value.left(), value.center().y()), kBackground);
        QCOMPARE(image.pixelColor(value.right(), value.center().y()), kBackground);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        Einstellungen::prefColorBackground = kBackground;
        Einstellungen::prefColorBackgroundSelected = QColor(0xBB, 0xBB, 0xBB);
        Einstellungen::prefColorFont = QColor(0xFF, 0xFF, 0xFF);
        file_ = dir_.filePath("paint.sqlite");
        QVERIFY(makeDatabase(file_, QString(),
                             "CREATE TABLE paint (k TEXT, v TEXT);"
                             "INSERT INTO paint VALUES ('Blueberry', 'ab'), ('b', ' lead'),"
                             "  ('c', 'trail' || char(9)), ('d', 'm' || char(9) || 'd'),"
                             "  ('e', NULL), ('f', replace(hex(zeroblob(102401)), '00', 'w'));"));
    }

    void mainGrid()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        w.DatabaseDaten("paint", "SELECT k, v FROM paint");
        DataGrid* grid = w.ListboxDaten();
        QCOMPARE(grid->rows(), 6);
        QImage image = shot(grid);

        // Plain cells show the list background; an empty one shows nothing else.
        QCOMPARE(image.pixelColor(rightEdge(grid, 0, 1).center()), kBackground);
        QVERIFY(share(image, cellRect(grid, 0, 1), kBackground) > 0.8);
        QCOMPARE(share(image, cellRect(grid, 4, 1).adjusted(0, 0, 0, -1), kBackground), 1.0);
        checkGridLines(grid, image);
        // A leading blank and a trailing tab are marked; a tab inside is not.
        QVERIFY(share(image, cellRect(grid, 1, 1), kMarker) > 0.6);
        QVERIFY(share(image, cellRect(grid, 2, 1), kMarker) > 0.6);
        QCOMPARE(share(image, cellRect(grid, 3, 1), kMarker), 0.0);
        QCOMPARE(image.pixelColor(rightEdge(grid, 3, 1).center()), kBackground);
        // A size placeholder is filled.
        QVERIFY(share(image, cellRect(grid, 5, 1), kPlaceholder) > 0.5);
        // Column 0 is written in blue, column 1 is not.
        QVERIFY(bluePixels(image, cellRect(grid, 0, 0)) >= 5);
        QCOMPARE(bluishPixels(image, cellRect(grid, 0, 1)), 0);
        // Below the last row: the background alone.
        const QRect last = cellRect(grid, 5, 0);
        const QRect viewport = grid->viewport()->geometry();
        const QRect below(viewport.left(), last.bottom() + 1, viewport.width(),
                          viewport.bottom() - last.bottom());
        QVERIFY(below.height() > 20);
        QCOMPARE(share(image, below, kBackground), 1.0);

        // A selected row is veiled; the others are not.
        grid->setListIndex(0);
        image = shot(grid);
        const QColor veiled = image.pixelColor(rightEdge(grid, 0, 1).center());
        QVERIFY2(near(veiled, kSelected, 3), qPrintable(veiled.name()));
        QVERIFY(share(image, rightEdge(grid, 0, 1), kSelected) > 0.9);
        QCOMPARE(image.pixelColor(rightEdge(grid, 3, 1).center()), kBackground);
        checkGridLines(grid, image);
    }

    void relatedGrid()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        w.CurrentSubTable = "paint";
        w.DatabaseRelationExecute("SELECT k, v FROM paint");
        DataGrid* grid = w.ListboxDatenSubrecords();
        QCOMPARE(grid->rows(), 6);
        const QImage image = shot(grid);

        // The same markers, but a placeholder and column 0 look like any cell.
        QVERIFY(share(image, cellRect(grid, 1, 1), kMarker) > 0.6);
        QVERIFY(share(image, cellRect(grid, 2, 1), kMarker) > 0.6);
        QCOMPARE(share(image, cellRect(grid, 3, 1), kMarker), 0.0);
        QCOMPARE(share(image, cellRect(grid, 5, 1), kPlaceholder), 0.0);
        QVERIFY(share(image, cellRect(grid, 5, 1), kBackground) > 0.5);
        QCOMPARE(bluishPixels(image, cellRect(grid, 0, 0)), 0);
        QCOMPARE(share(image, cellRect(grid, 4, 1).adjusted(0, 0, 0, -1), kBackground), 1.0);
        checkGridLines(grid, image);
    }
};

QTEST_MAIN(TestGridPaint)
#include "tst_gridpaint.moc"
