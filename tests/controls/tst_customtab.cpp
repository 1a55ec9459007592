// One drawn tab: its optimum length, composition, hit test, press states and paint.
#include "controls/customtab.h"
#include "controls/customtabglobals.h"
#include "controls/tabstripartwork.h"

#include <QPainter>
#include <QtTest>

namespace {

// Republishes the tab's inner members to the tests and fixes the font arguments, so a probe
// differs only in caption, icon, close box and least length. With bodyMin left at 0 a fresh tab
// takes its optimum length.
class TabProbe : public CustomTab
{
public:
    TabProbe(const QString& caption, const MaskedPicture& icon = MaskedPicture(), bool closeBox = false,
             int bodyMin = 0)
        : CustomTab(caption, icon, closeBox, QStringLiteral("System"), 11, bodyMin)
    {
    }
    using CustomTab::closeBoxButton;
    using CustomTab::hit;
    using CustomTab::hitOverlay;
    using CustomTab::mouseHit;
    using CustomTab::tabData;
    using CustomTab::tabPicture;

    // A QImage gets another cacheKey when its pixels are altered or replaced, so an equal key
    // before and after a call shows that the picture was left alone.
    qint64 pictureKey() const { return tabPicture.pixels().cacheKey(); }
    // The button's position is relative to the tab, while the mouse methods take the coordinates
    // in which the tab itself is placed; adding the tab's origin converts one to the other.
    QPoint closeBoxAt() const { return QPoint(x() + closeBoxButton->x, y() + closeBoxButton->y); }
};

MaskedPicture solidPicture(int w, int h, QRgb colour)
{
    MaskedPicture picture(w, h);
    // QColor::fromRgb ignores the alpha byte, so a plain 0xFF0000 gives opaque red.
    picture.fill(QColor::fromRgb(colour));
    return picture;
}

bool isRed(QRgb p)
{
    // The margins leave room for small colour changes while composing; the greys of a tab face
    // fail because their three channels lie close together.
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}

// A colour laid over another at the opacity of a mask grey.
int blend(int under, int over, int maskGrey)
{
    // A dark mask grey covers and a light one lets through. For 0x88 the alpha is 119, so black
    // over 255 gives 255 - 119 = 136.
    const int alpha = 255 - maskGrey;
    return under + (over - under) * alpha / 255;
}

const int kOutlines = 10 + 10 + 7; // both ends and the 7-pixel gap

} // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data fills the table from
// which the slot without that ending is run once per row.
class TestCustomTab : public QObject
{
    Q_OBJECT

private slots:
    // The column extra is what a row adds to the 27 pixels of kOutlines: 13 for a close box, 16
    // for an icon, the text width for a caption. An invalid QSize means no icon.
    void optimumSize_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("iconSize");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<int>("extra");
        QTest::addColumn<QSize>("iconAfter");
        QTest::newRow("nothing") << QString() << QSize() << false << 0 << QSize();
        QTest::newRow("close box") << QString() << QSize() << true << 13 << QSize();
        QTest::newRow("small icon counts 16") << QString() << QSize(10, 10) << false << 16 << QSize(10, 10);
        // Both sides are forced to 16, so 32 x 24 loses its proportions, while the 10 x 10 icon
        // above keeps its size and merely occupies 16 pixels of length.
        QTest::newRow("large icon reduced") << QString() << QSize(32, 24) << false << 16 << QSize(16, 16);
        // The text width is asked of the same helper and not written as a number, because it
        // depends on the fonts of the machine.
        QTest::newRow("caption")
            << "Customers" << QSize() << false << CustomTabGlobals::stringWidth("Customers", 11, "System")
            << QSize();
    }
    void optimumSize()
    {
        QFETCH(QString, caption);
        QFETCH(QSize, iconSize);
        QFETCH(bool, closeBox);
        QFETCH(int, extra);
        QFETCH(QSize, iconAfter);
        const MaskedPicture icon = iconSize.isValid() ? solidPicture(iconSize.width(), iconSize.height(), 0xFF0000)
                                                      : MaskedPicture();
        TabProbe tab(caption, icon, closeBox);
        QCOMPARE(tab.width(), kOutlines + extra);
        QCOMPARE(tab.height(), 21);
        QCOMPARE(tab.icon().isNull(), !iconAfter.isValid());
        if (iconAfter.isValid())
            QCOMPARE(tab.icon().size(), iconAfter);
        QCOMPARE(tab.closeBox(), closeBox);
    }

    // Lengths are offsets from the optimum, which varies with the font. The expected length is the
    // request cut down to the optimum and then raised to the least length: with an optimum of 200
    // and a least length of 130, requests of 170, 250 and 100 give 170, 200 and 130.
    void lengthIsBoundedByOptimumAndLeastLength_data()
    {
        QTest::addColumn<int>("facing");
        QTest::addColumn<int>("bodyMinOverOptimum");
        QTest::addColumn<int>("requestOverOptimum"); // 0: no request
        QTest::addColumn<int>("lengthOverOptimum");
        for (int facing : {0, 2}) {
            const QByteArray f = facing == 0 ? "horizontal, " : "vertical, ";
            QTest::newRow(f + "no request") << facing << -70 << 0 << 0;
            QTest::newRow(f + "shorter request") << facing << -70 << -30 << -30;
            QTest::newRow(f + "longer request") << facing << -70 << 50 << 0;
            QTest::newRow(f + "request below least") << facing << -70 << -100 << -70;
            QTest::newRow(f + "least above optimum, no request") << facing << 30 << 0 << 30;
            QTest::newRow(f + "least above optimum, request") << facing << 30 << -30 << 30;
        }
    }
    void lengthIsBoundedByOptimumAndLeastLength()
    {
        QFETCH(int, facing);
        QFETCH(int, bodyMinOverOptimum);
        QFETCH(int, requestOverOptimum);
        QFETCH(int, lengthOverOptimum);
        const int optimum = TabProbe("Invoices of the year 2024").width();
        // The rows subtract up to 100 from the optimum, so a shorter caption would turn the
        // smallest request into zero or a negative length.
        QVERIFY(optimum > 100);
        TabProbe tab("Invoices of the year 2024", MaskedPicture(), false, optimum + bodyMinOverOptimum);
        tab.setFacing(facing);
        auto length = [&] { return facing == 0 ? tab.width() : tab.height(); };
        // The thickness stays 21 in either direction; only the length follows caption and
        // requests.
        QCOMPARE(facing == 0 ? tab.height() : tab.width(), 21);
        QCOMPARE(length(), std::max(optimum, optimum + bodyMinOverOptimum));
        if (requestOverOptimum != 0) {
            const int request = optimum + requestOverOptimum;
            if (facing == 0)
                tab.setWidth(request);
            else
                tab.setHeight(request);
        }
        QCOMPARE(length(), optimum + lengthOverOptimum);
        // The three images describe the same tab, so after a change of length or facing they must
        // agree in size, or hit testing and painting would work on different areas.
        QCOMPARE(tab.hitOverlay.size(), tab.tabPicture.size());
        QCOMPARE(tab.tabData.size(), tab.tabPicture.size());
    }

    // Setting a length composes the images anew only when the resulting length differs. The cache
    // key reveals needless work that a comparison of pixels would miss.
    void unchangedLengthComposesNothing()
    {
        TabProbe tab("Invoices of the year 2024", MaskedPicture(), false, 80);
        // The least length of 80 lies below the optimum here, so the initial width is the optimum.
        // For the last step the optimum must also be at least 110, or the request of optimum - 30
        // would be raised to 80.
        const int optimum = tab.width();
        const qint64 key = tab.pictureKey();
        tab.setWidth(optimum);      // the current width
        tab.setWidth(optimum + 50); // computes the optimum again
        tab.setHeight(40);          // a horizontal tab takes no height
        QCOMPARE(tab.pictureKey(), key);
        // A real change must give a new key; without this check a key that stayed constant would
        // let the comparison above pass for the wrong reason.
        tab.setWidth(optimum - 30);
        QVERIFY(tab.pictureKey() != key);
        QCOMPARE(tab.hitOverlay.size(), QSize(optimum - 30, 21));
    }

    void captionChanges()
    {
        // The least length of 180 holds the width for both captions, so a change in the image can
        // come only from the text.
        TabProbe tab("Orders", MaskedPicture(), false, 180);
        QCOMPARE(tab.width(), 180);
        // Held by value: a reference would follow the tab's own image and compare it with itself
        // after the caption changes.
        const QImage before = tab.tabData.pixels();
        tab.setCaption("ORDERS"); // differs in letter case only: not taken
        QCOMPARE(tab.caption(), QString("Orders"));
        QCOMPARE(tab.tabData.pixels(), before);
        tab.setCaption("Tables"); // same length, new face
        QCOMPARE(tab.caption(), QString("Tables"));
        QCOMPARE(tab.width(), 180);
        QVERIFY(tab.tabData.pixels() != before);
    }

    void iconAndCloseBoxPlaces()
    {
        // The icon and close box need only 27 + 16 + 13 = 56 pixels, so the least length of 120
        // decides the width. The box must stand at 120 - 10 - 13 = 97, not directly behind the
        // icon.
        TabProbe tab(QString(), solidPicture(16, 16, 0xFF0000), true, 120);
        const QImage& face = tab.tabData.pixels();
        // The icon fills columns 10 to 25 and rows 3 to 18. Two opposite corners must be red and
        // their neighbours outside must not, which catches a shift of one pixel.
        QVERIFY(isRed(face.pixel(10, 3)));
        QVERIFY(isRed(face.pixel(25, 18)));
        QVERIFY(!isRed(face.pixel(10, 2)));
        QVERIFY(!isRed(face.pixel(25, 19)));
        QVERIFY(!isRed(face.pixel(26, 10)));
        QCOMPARE(tab.closeBoxButton->x, 120 - 10 - 13);
        QCOMPARE(tab.closeBoxButton->y, 5);

        // Added later to a tab held at its least length: at the right end.
        TabProbe later("Orders", MaskedPicture(), false, 180);
        later.setCloseBox(true);
        QCOMPARE(later.width(), 180);
        QCOMPARE(later.closeBoxButton->x, 180 - 10 - 13);
        later.setCloseBox(false);
        QVERIFY(!later.closeBox());
    }

    void verticalTabsAreTurned_data()
    {
        QTest::addColumn<int>("facing");
        QTest::addColumn<QPoint>("closeBox");
        QTest::addColumn<QRect>("icon");
        // The face's icon (columns 10..25, rows 3..18) turned about (9.5, 60) clockwise,
        // or about (10.5, 58) counter-clockwise.
        QTest::newRow("facing 2") << 2 << QPoint(4, 120 - 10 - 13) << QRect(QPoint(1, 10), QPoint(16, 25));
        // For facing 3 a face row becomes the column and column x becomes row 117 - x, so columns
        // 10 to 25 land on rows 107 to 92. For facing 2 column x becomes row x and row y becomes
        // column 19 - y, so rows 3 to 18 land on columns 16 to 1.
        QTest::newRow("facing 3") << 3 << QPoint(5, 10) << QRect(QPoint(3, 92), QPoint(18, 107));
    }
    void verticalTabsAreTurned()
    {
        QFETCH(int, facing);
        QFETCH(QPoint, closeBox);
        QFETCH(QRect, icon);
        TabProbe tab(QString(), solidPicture(16, 16, 0xFF0000), true, 120);
        tab.setFacing(facing);
        // Width and height change places: the length of 120 now runs downwards.
        QCOMPARE(tab.tabPicture.size(), QSize(21, 120));
        QCOMPARE(QPoint(tab.closeBoxButton->x, tab.closeBoxButton->y), closeBox);
        const QImage& face = tab.tabData.pixels();
        QVERIFY(isRed(face.pixel(icon.topLeft())));
        QVERIFY(isRed(face.pixel(icon.bottomRight())));
        // One pixel beyond each of the four sides must be free of red, so a turn about a centre
        // that is half a pixel off fails.
        QVERIFY(!isRed(face.pixel(icon.topLeft() - QPoint(1, 0))));
        QVERIFY(!isRed(face.pixel(icon.topLeft() - QPoint(0, 1))));
        QVERIFY(!isRed(face.pixel(icon.bottomRight() + QPoint(1, 0))));
        QVERIFY(!isRed(face.pixel(icon.bottomRight() + QPoint(0, 1))));
    }

    void longCaptionIsShortenedWithinItsRoom()
    {
        const QString caption = QString(40, QLatin1Char('W'));
        // A least length of 0 lets the request of 120 through unchanged; the forty letters then
        // have to be cut to fit.
        TabProbe tab(caption, MaskedPicture(), false, 0);
        tab.setWidth(120);
        QCOMPARE(tab.width(), 120);
        // The caption ends before the right end's 10 pixels and the 4-pixel margin.
        const QImage& face = tab.tabData.pixels();
        // Both flags are needed: a caption dropped altogether would also leave the margin clean,
        // and only inkInside tells that case apart.
        bool inkInside = false;
        bool inkBeyond = false;
        for (int y = 3; y < 19; ++y)
            for (int x = 13; x < 110; ++x) {
                const bool ink = qGray(face.pixel(x, y)) < 120;
                // Text starts at column 13 and has 120 - 27 = 93 pixels, so columns 106 to 109
                // must stay free of dark pixels.
                if (x < 13 + 120 - 27)
                    inkInside = inkInside || ink;
                else
                    inkBeyond = inkBeyond || ink;
            }
        QVERIFY(inkInside);
        QVERIFY(!inkBeyond);
    }

    void hitIncludesTheFarEdges()
    {
        TabProbe tab("Orders");
        tab.setX(50);
        tab.setY(4);
        // The far edge counts as inside: a tab at 50 is hit up to 50 + width and missed from 51 +
        // width on.
        QVERIFY(tab.hit(50 + tab.width(), 4 + tab.height()));
        QVERIFY(tab.hit(50, 4));
        QVERIFY(!tab.hit(51 + tab.width(), 4));
        QVERIFY(!tab.hit(49, 4));
        tab.enabled = false;
        QVERIFY(!tab.hit(60, 10));
        QVERIFY(!tab.mouseDown(60, 10));
        // Enabled again first, so that the last check fails for the hidden state alone.
        tab.enabled = true;
        tab.visible = false;
        QVERIFY(!tab.hit(60, 10));
    }

    // mouseDown tells whether the tab took the press, mouseDrag whether its look changed and
    // mouseUp whether the release still lies on it. A second drag inside the tab therefore answers
    // false, and dragging off answers true once more.
    void pressOnTheBody()
    {
        TabProbe tab("Orders");
        tab.setX(50);
        QVERIFY(tab.mouseDown(60, 10));
        QVERIFY(!tab.isClosing());
        QVERIFY(!tab.mouseHit); // the pressed look shows only from the first drag on
        QVERIFY(tab.mouseUp(60, 10));

        QVERIFY(tab.mouseDown(60, 10));
        QVERIFY(tab.mouseDrag(61, 10));
        QVERIFY(tab.mouseHit);
        QVERIFY(!tab.mouseDrag(62, 10));
        QVERIFY(tab.mouseDrag(500, 10)); // dragged off
        QVERIFY(!tab.mouseUp(500, 10));
        QVERIFY(!tab.mouseDown(500, 10));
    }

    void pressOnTheCloseBox_data()
    {
        QTest::addColumn<bool>("dragOffAndBack");
        QTest::addColumn<bool>("releaseOn");
        QTest::addColumn<bool>("closes");
        QTest::newRow("released on the box") << false << true << true;
        QTest::newRow("dragged off, released elsewhere") << false << false << false;
        QTest::newRow("dragged off and back") << true << true << true;
    }
    void pressOnTheCloseBox()
    {
        QFETCH(bool, dragOffAndBack);
        QFETCH(bool, releaseOn);
        QFETCH(bool, closes);
        TabProbe tab("Orders", MaskedPicture(), true);
        tab.setX(40);
        // Six pixels in from the corner is the middle of the 13-pixel box.
        const QPoint box = tab.closeBoxAt() + QPoint(6, 6);
        QVERIFY(!tab.mouseMove(box.x() - 40, box.y())); // off the box: no change
        QVERIFY(tab.mouseMove(box.x(), box.y()));       // hover
        QVERIFY(tab.mouseDown(box.x(), box.y()));
        QVERIFY(tab.isClosing());
        if (dragOffAndBack) {
            QVERIFY(tab.mouseDrag(box.x() - 40, box.y()));
            QVERIFY(tab.mouseDrag(box.x(), box.y()));
        }
        if (!releaseOn)
            QVERIFY(tab.mouseDrag(box.x() - 40, box.y()));
        // Leaving the box does not end the closing state; only the release does, and its position
        // decides whether the tab closes.
        QVERIFY(tab.isClosing());
        QCOMPARE(tab.mouseUp(releaseOn ? box.x() : box.x() - 40, box.y()), closes);
        QVERIFY(!tab.isClosing());
    }

    // overColour and thenColour are grey levels laid over the whole tab through the mask grey
    // 0x88. A body of 255 behind and disabled becomes 200 after the grey and 225 after the white.
    void paintTints_data()
    {
        QTest::addColumn<bool>("front");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("overColour"); // -1: untinted
        QTest::addColumn<int>("thenColour"); // a second layer, -1 none
        QTest::newRow("front: untinted") << true << false << true << -1 << -1;
        QTest::newRow("front while pressed: untinted") << true << true << true << -1 << -1;
        QTest::newRow("behind: greyed") << false << false << true << 0x88 << -1;
        QTest::newRow("pressed behind: darkened") << false << true << true << 0x00 << -1;
        QTest::newRow("disabled front: washed") << true << false << false << 0xFF << -1;
        QTest::newRow("disabled behind: greyed and washed") << false << false << false << 0x88 << 0xFF;
    }
    void paintTints()
    {
        QFETCH(bool, front);
        QFETCH(bool, pressed);
        QFETCH(bool, enabled);
        QFETCH(int, overColour);
        QFETCH(int, thenColour);
        TabProbe tab("Orders", MaskedPicture(), false, 180);
        tab.setX(30);
        // The pressed look needs a drag after the press, and both must come before enabled is set,
        // because a disabled tab refuses mouseDown.
        if (pressed) {
            tab.mouseDown(100, 10);
            tab.mouseDrag(101, 10);
        }
        tab.enabled = enabled;
        QImage surface(300, 27, QImage::Format_RGB32);
        // Blue marks the pixels that paint leaves untouched.
        surface.fill(Qt::blue);
        QPainter p(&surface);
        tab.paint(p, front);
        p.end();

        // Row 2 of the body, far from the caption.
        int expected = qRed(tabBackground().pixels().pixel(0, 2));
        if (overColour >= 0)
            expected = blend(expected, overColour, 0x88);
        if (thenColour >= 0)
            expected = blend(expected, thenColour, 0x88);
        const int got = qRed(surface.pixel(30 + 150, 2));
        // The tolerance of 2 absorbs the rounding of up to two blended layers.
        QVERIFY2(qAbs(got - expected) <= 2, qPrintable(QString("%1 != %2").arg(got).arg(expected)));

        // The front tab lays its piece over the band, 1 pixel inside each end.
        const QRgb bandPiece = tabTopMostSeparator().pixels().pixel(0, 0);
        QCOMPARE(surface.pixel(30, 21) == qRgb(0, 0, 255), true);
        QCOMPARE(surface.pixel(31, 21) == bandPiece, front);
        // For a tab 180 wide at 30 the piece covers columns 31 to 208, so column 209 keeps the
        // blue.
        QCOMPARE(surface.pixel(30 + 178, 21) == bandPiece, front);
        QCOMPARE(surface.pixel(30 + 179, 21), qRgb(0, 0, 255));
    }

    void hiddenTabDrawsNothing()
    {
        // The close box and the front flag are set so that neither the button nor the band piece
        // may slip through when the tab is hidden.
        TabProbe tab("Orders", MaskedPicture(), true);
        tab.visible = false;
        QImage surface(300, 27, QImage::Format_RGB32);
        surface.fill(Qt::blue);
        const QImage before = surface;
        QPainter p(&surface);
        tab.paint(p, true);
        p.end();
        QCOMPARE(surface, before);
    }
};

// QTEST_MAIN creates the QApplication that fonts and painting need. The moc output is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCustomTab)
#include "tst_customtab.moc"
