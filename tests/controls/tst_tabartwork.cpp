// The tab strip's pictures, the picture type with its separate mask, the shared
// tab helpers and the small picture button.
#include "controls/customtabglobals.h"
#include "controls/maskedpicture.h"
#include "controls/picturebutton.h"
#include "controls/tabstripartwork.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>
#include <cmath>

namespace {

using Accessor = const MaskedPicture& (*)();

// Holds the accessor function rather than the picture, so a test can call it twice and compare
// addresses. The name labels failures.
struct Named
{
    const char* name;
    Accessor picture;
};

// The names are more than labels: masksAreGreyLevels() picks its pictures by "Mask" in the name. A
// new entry also changes the count checked in everyPictureIsDrawnOnceAndKept().
const Named kAllPictures[] = {
    {"closeBoxData", closeBoxData},
    {"closeBoxMask", closeBoxMask},
    {"closeBoxMaskOver", closeBoxMaskOver},
    {"closeBoxMaskClicked", closeBoxMaskClicked},
    {"moreTabsData", moreTabsData},
    {"moreTabsMask", moreTabsMask},
    {"moreTabsMaskOver", moreTabsMaskOver},
    {"moreTabsMaskClicked", moreTabsMaskClicked},
    {"leftTabOutline", leftTabOutline},
    {"leftTabOutlineMask", leftTabOutlineMask},
    {"leftTabOutlineS", leftTabOutlineS},
    {"leftTabOutlineMaskS", leftTabOutlineMaskS},
    {"rightTabOutline", rightTabOutline},
    {"rightTabOutlineMask", rightTabOutlineMask},
    {"rightTabOutlineS", rightTabOutlineS},
    {"rightTabOutlineMaskS", rightTabOutlineMaskS},
    {"leftTabMask", leftTabMask},
    {"rightTabMask", rightTabMask},
    {"leftTabMaskS", leftTabMaskS},
    {"rightTabMaskS", rightTabMaskS},
    {"leftTabMaskE", leftTabMaskE},
    {"rightTabMaskE", rightTabMaskE},
    {"rightTabMaskW", rightTabMaskW},
    {"leftTabMaskW", leftTabMaskW},
    {"tabBackground", tabBackground},
    {"tabBackgroundS", tabBackgroundS},
    {"tabSeparator", tabSeparator},
    {"tabSeparatorS", tabSeparatorS},
    {"tabSeparatorE", tabSeparatorE},
    {"tabSeparatorW", tabSeparatorW},
    {"tabTopMostSeparator", tabTopMostSeparator},
    {"tabTopMostSeparatorS", tabTopMostSeparatorS},
    {"tabTopMostSeparatorE", tabTopMostSeparatorE},
    {"tabTopMostSeparatorW", tabTopMostSeparatorW},
};

// One flat colour lets areaOf() find where the picture landed after scaling.
MaskedPicture solidPicture(int w, int h, QRgb colour)
{
    MaskedPicture picture(w, h);
    picture.fill(QColor::fromRgb(colour));
    return picture;
}

// The bounding rectangle of the pixels of one colour.
QRect areaOf(const MaskedPicture& picture, QRgb colour)
{
    // Starts as a null rectangle, which united() ignores, so the first hit gives a 1x1 area. If
    // the colour is absent the result stays null.
    QRect area;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixels().pixel(x, y) & 0xFFFFFF) == colour)
                area = area.united(QRect(x, y, 1, 1));
    return area;
}

// Opens the button's press flag (clicked) and hover flag (toggle) to the tests, and gives it the
// close box pictures, 13x13 in size.
class ButtonProbe : public LittleMiscButton
{
public:
    ButtonProbe()
        : LittleMiscButton(closeBoxData(), closeBoxMask(), closeBoxMaskOver(), closeBoxMaskClicked())
    {
        // Away from the origin, so that a hit test which forgot the position would fail. The
        // button answers to x 20 to 33 and y 10 to 23.
        x = 20;
        y = 10;
    }
    using LittleMiscButton::clicked;
    using LittleMiscButton::toggle;
};

} // namespace

// The tests fall into three groups: the fixed pictures and their sizes, MaskedPicture with the
// helpers that scale and cache, and the button's mouse states and painting.
class TestTabArtwork : public QObject
{
    Q_OBJECT

private slots:
    void everyPictureIsDrawnOnceAndKept()
    {
        QCOMPARE(int(std::size(kAllPictures)), 34);
        for (const Named& entry : kAllPictures) {
            const MaskedPicture& first = entry.picture();
            QVERIFY2(!first.isNull(), entry.name);
            // The same address on a second call means the accessor keeps one picture, so callers
            // may hold on to the reference.
            QVERIFY2(&first == &entry.picture(), entry.name);
        }
    }

    void sizeRelations()
    {
        const int thickness = tabBackground().height();
        QCOMPARE(thickness, 21);
        // The separator adds 6 to the 21 of the tab background.
        QCOMPARE(thickness + tabSeparator().height(), 27);
        QCOMPARE(rightTabOutline().width(), 10); // the overlap of neighbouring tabs
        QCOMPARE(closeBoxData().size(), QSize(13, 13));

        // The three masks are swapped over one and the same picture, so a differing size would
        // leave pixels without a mask value.
        for (Accessor mask : {closeBoxMask, closeBoxMaskOver, closeBoxMaskClicked})
            QCOMPARE(mask().size(), closeBoxData().size());
        for (Accessor mask : {moreTabsMask, moreTabsMaskOver, moreTabsMaskClicked})
            QCOMPARE(mask().size(), moreTabsData().size());
        // The button must fit in the strip: at most 17 wide, and at most 19 tall because two
        // pixels of the 21 are kept free.
        QVERIFY(moreTabsData().width() <= 17 && moreTabsData().height() + 2 <= thickness);

        for (Accessor end : {leftTabOutline, leftTabOutlineS, rightTabOutline, rightTabOutlineS, leftTabMask,
                             rightTabMask, leftTabMaskS, rightTabMaskS})
            QCOMPARE(end().height(), thickness);
        QCOMPARE(leftTabOutlineS().width(), leftTabOutline().width());
        QCOMPARE(rightTabOutlineS().width(), rightTabOutline().width());
        QCOMPARE(leftTabOutlineMask().size(), leftTabOutline().size());
        QCOMPARE(leftTabOutlineMaskS().size(), leftTabOutlineS().size());
        QCOMPARE(rightTabOutlineMask().size(), rightTabOutline().size());
        QCOMPARE(rightTabOutlineMaskS().size(), rightTabOutlineS().size());

        // The E and W pictures belong to upright strips, where the thickness of 21 runs across, so
        // width takes the place of height.
        for (Accessor end : {leftTabMaskE, rightTabMaskE, rightTabMaskW, leftTabMaskW})
            QCOMPARE(end().width(), thickness);
        QCOMPARE(rightTabMaskE().size(), leftTabMaskE().size());

        QCOMPARE(tabSeparatorS().height(), tabSeparator().height());
        // Turned by a quarter as well: the width here matches the height of the flat separator.
        QCOMPARE(tabSeparatorE().width(), tabSeparator().height());
        QCOMPARE(tabSeparatorW().width(), tabSeparatorE().width());
    }

    void masksAreGreyLevels()
    {
        // A mask stores opacity as inverted grey: black is opaque and white is see-through. Each
        // one must hold both kinds of pixel, since a mask of one kind only would hide nothing or
        // everything.
        for (const Named& entry : kAllPictures) {
            const QString name = QString::fromLatin1(entry.name);
            if (!name.contains(QLatin1String("Mask")))
                continue;
            const QImage& image = entry.picture().pixels();
            bool grey = true;
            bool someOpaque = false;
            bool someTransparent = false;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    grey = grey && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
                    // Reading red alone is enough, because the grey flag demands that the three
                    // channels agree.
                    someOpaque = someOpaque || qRed(p) < 128;
                    someTransparent = someTransparent || qRed(p) == 255;
                }
            QVERIFY2(grey && someOpaque && someTransparent, entry.name);
        }
    }

    void pictureWithSeparateMask()
    {
        // A new picture is white and has no mask, which counts as opaque everywhere.
        MaskedPicture picture(4, 2);
        QCOMPARE(picture.pixels().pixel(0, 0), qRgb(255, 255, 255));
        QVERIFY(!picture.hasMask());
        QCOMPARE(picture.opacityAt(0, 0), 255);
        // Called for its side effect: the non-const mask() creates the mask.
        picture.mask(); // a mask created on request starts fully opaque
        QCOMPARE(picture.opacityAt(3, 1), 255);

        picture.fill(QColor::fromRgb(0x204060));
        // Grey 0x88 is 136, so the composed alpha must be 255 - 136 = 119.
        picture.mask().setPixel(1, 0, qRgb(0x88, 0x88, 0x88));
        picture.mask().setPixel(2, 0, qRgb(255, 255, 255));
        const QImage composed = picture.composed().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(composed.pixel(0, 0)), 255);
        QCOMPARE(qAlpha(composed.pixel(1, 0)), 255 - 0x88);
        QCOMPARE(qAlpha(composed.pixel(2, 0)), 0);

        // Transparency mode 1: pure white is see-through, whatever the mask says.
        MaskedPicture white(2, 1);
        // One step off white in a single channel is enough to stay opaque; the match is exact,
        // without tolerance.
        white.pixels().setPixel(1, 0, qRgb(254, 255, 255));
        white.transparent = 1;
        QCOMPARE(white.opacityAt(0, 0), 0);
        QCOMPARE(white.opacityAt(1, 0), 255);

        // An image's alpha becomes the mask and comes back when drawn.
        QImage argb(2, 1, QImage::Format_ARGB32);
        argb.setPixel(0, 0, qRgba(255, 0, 0, 255));
        argb.setPixel(1, 0, qRgba(0, 0, 255, 0));
        const MaskedPicture fromImage = MaskedPicture::fromImage(argb);
        QCOMPARE(fromImage.opacityAt(0, 0), 255);
        QCOMPARE(fromImage.opacityAt(1, 0), 0);
        QImage target(2, 1, QImage::Format_RGB32);
        // White under the second pixel shows that its blue, which has alpha 0, is not painted.
        target.fill(Qt::white);
        QPainter p(&target);
        fromImage.draw(p, 0, 0);
        p.end();
        QCOMPARE(target.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(target.pixel(1, 0), qRgb(255, 255, 255));
    }

    void scaleToFit_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QRect>("drawn");
        // Smaller pictures are not enlarged, just centred: (16 - 10) / 2 = 3 on both axes.
        QTest::newRow("10x10 unscaled, centred") << QSize(10, 10) << QRect(3, 3, 10, 10);
        QTest::newRow("16x16 copied") << QSize(16, 16) << QRect(0, 0, 16, 16);
        // The longer side sets the factor: 16 / 32 = 0.5 gives 16x8, and the top margin is (16 -
        // 8) / 2 = 4.
        QTest::newRow("32x16 halved") << QSize(32, 16) << QRect(0, 4, 16, 8);
        // 16 / 25 = 0.64 falls just short in single precision, so 25 times the factor is cut to
        // 15, not 16. The odd pixel goes to the far side, as (16 - 15) / 2 is cut to 0.
        QTest::newRow("25x25 single precision") << QSize(25, 25) << QRect(0, 0, 15, 15);
        QTest::newRow("49x49") << QSize(49, 49) << QRect(0, 0, 15, 15);
        QTest::newRow("48x48") << QSize(48, 48) << QRect(0, 0, 16, 16);
        QTest::newRow("17x17") << QSize(17, 17) << QRect(0, 0, 16, 16);
        // 5 * 16 / 17 is about 4.7 and is cut to 4, which leaves (16 - 4) / 2 = 6 above.
        QTest::newRow("17x5") << QSize(17, 5) << QRect(0, 6, 16, 4);
        // The height is 7 * 0.16 = 1.12, cut to 1, and the top margin 7.5 is cut to 7.
        QTest::newRow("100x7") << QSize(100, 7) << QRect(0, 7, 15, 1);
    }
    void scaleToFit()
    {
        QFETCH(QSize, source);
        QFETCH(QRect, drawn);
        const MaskedPicture red = solidPicture(source.width(), source.height(), 0xFF0000);
        // The fourth argument asks for an opaque result, and the last is the colour for the
        // margins. Blue cannot be mistaken for the red picture or for the white of a new one.
        const MaskedPicture opaque = CustomTabGlobals::scaleToFit(red, 16, 16, 0, QColor(Qt::blue));
        QCOMPARE(opaque.size(), QSize(16, 16));
        QCOMPARE(areaOf(opaque, 0xFF0000), drawn);
        QCOMPARE(opaque.transparent, 0);

        const bool scaled = source.width() > 16 || source.height() > 16;
        // A picture that fills the square has no margin to probe.
        if (drawn != QRect(0, 0, 16, 16)) {
            // Margins: the background colour only where the picture was reduced.
            const QPoint corner = drawn.top() > 0 ? QPoint(8, 0) : QPoint(15, 8);
            QCOMPARE(opaque.pixels().pixel(corner) & 0xFFFFFF, scaled ? 0x0000FFu : 0xFFFFFFu);
            // In the transparent mode the margins become see-through while the picture itself
            // stays opaque.
            const MaskedPicture seeThrough = CustomTabGlobals::scaleToFit(red, 16, 16, 1, QColor(Qt::blue));
            QCOMPARE(seeThrough.opacityAt(corner.x(), corner.y()), 0);
            QCOMPARE(seeThrough.opacityAt(drawn.x(), drawn.y()), 255);
        }
    }

    void scaleToFitWithoutPicture()
    {
        // No picture in means no picture out, not an empty 16x16 square.
        QVERIFY(CustomTabGlobals::scaleToFit(MaskedPicture(), 16, 16, 1, Qt::white).isNull());
    }

    void stringWidthCutsTheFraction()
    {
        QCOMPARE(CustomTabGlobals::stringWidth(QString(), 11, "System"), 0);
        const QFont font = CustomTabGlobals::captionFont("System", 11);
        QCOMPARE(font.pixelSize(), 11);
        const qreal exact = QFontMetricsF(font).horizontalAdvance("Customers");
        // The width is cut, not rounded, so callers can get up to one pixel less than the text
        // needs.
        QCOMPARE(CustomTabGlobals::stringWidth("Customers", 11, "System"), int(std::trunc(exact)));
        // Guards against a size argument that is ignored, which the comparison at one size could
        // miss.
        QVERIFY(CustomTabGlobals::stringWidth("Customers", 22, "System") >
                CustomTabGlobals::stringWidth("Customers", 11, "System"));
    }

    void endPicturesAreCachedPerSlot()
    {
        using CustomTabGlobals::leftTabImg;
        using CustomTabGlobals::rightTabImg;
        // Compares pointers, not contents: slots 0, 2 and 3 must hand out the very same picture,
        // slot 1 has its own, and an index outside 0 to 3 gives null.
        const MaskedPicture* left0 = leftTabImg(0);
        QVERIFY(left0);
        QCOMPARE(leftTabImg(0), left0);
        QCOMPARE(leftTabImg(2), left0);
        QCOMPARE(leftTabImg(3), left0);
        QVERIFY(leftTabImg(1) && leftTabImg(1) != left0);
        QVERIFY(!leftTabImg(4));
        QVERIFY(!leftTabImg(-1));
        QVERIFY(!rightTabImg(4));
        QVERIFY(rightTabImg(0) != left0);
        QCOMPARE(rightTabImg(3), rightTabImg(0));

        // The outline drawn through the outline's mask.
        QCOMPARE(left0->size(), leftTabOutline().size());
        // Slot 0 is built from the plain outline and its mask; slot 1 uses the S variants.
        QCOMPARE(left0->maskImage(), leftTabOutlineMask().pixels());
        QCOMPARE(left0->pixels(), leftTabOutline().pixels());
        QCOMPARE(rightTabImg(1)->maskImage(), rightTabOutlineMaskS().pixels());
    }

    void buttonHitIncludesTheFarEdges()
    {
        ButtonProbe button;
        QCOMPARE(button.width(), 13);
        // Both far edges count as inside, so a 13 pixel button answers on 14 positions: x = 33
        // hits and x = 34 misses.
        QVERIFY(button.mouseDown(20 + 13, 10 + 13));
        QVERIFY(!button.mouseDown(20 + 14, 10));
        QVERIFY(!button.mouseDown(19, 10));
    }

    void buttonStates()
    {
        ButtonProbe button;
        // A press with no move before it: pressed without hover.
        QVERIFY(button.mouseDown(25, 15));
        // mouseDown() sets the press alone; hover comes from mouseMove() or mouseUp().
        QVERIFY(button.clicked && !button.toggle);
        // Dragging off and back on takes the pressed look away and back.
        QVERIFY(!button.mouseDrag(60, 15));
        QVERIFY(!button.clicked);
        QVERIFY(button.mouseDrag(25, 15));
        QVERIFY(button.clicked);

        // Moves answer whether the hover state changed.
        QVERIFY(button.mouseMove(25, 15));
        QVERIFY(!button.mouseMove(26, 16));
        QVERIFY(button.clicked); // kept while on the button
        // Released over a button already hovered: no change, so false.
        QVERIFY(!button.mouseUp(25, 15));
        // The release ends the press but leaves the hover, since the pointer is still on the
        // button.
        QVERIFY(!button.clicked && button.toggle);
        // (-1, -1) tells the hover state as it was, and ends it.
        QVERIFY(button.mouseUp(-1, -1));
        QVERIFY(!button.toggle);
        // Moving off clears a press too.
        button.mouseMove(25, 15);
        button.mouseDown(25, 15);
        QVERIFY(button.mouseMove(80, 80));
        QVERIFY(!button.clicked);
    }

    void invisibleButtonKeepsItsFlags()
    {
        ButtonProbe button;
        // Both flags are set while the button is still visible, because a hidden one refuses these
        // calls.
        button.mouseMove(25, 15);
        button.mouseDown(25, 15);
        button.visible = false;
        // Even a move far off the button leaves the hover flag set while it is hidden.
        QVERIFY(!button.mouseMove(80, 80));
        QVERIFY(!button.mouseDown(25, 15));
        QVERIFY(!button.mouseDrag(25, 15));
        QVERIFY(button.toggle && button.clicked);
        QVERIFY(!button.mouseUp(25, 15));
        QVERIFY(button.toggle && !button.clicked); // only the press is cleared

        QImage surface(60, 40, QImage::Format_RGB32);
        surface.fill(Qt::red);
        QPainter p(&surface);
        button.paint(p, 0, 0);
        p.end();
        // The point lies well inside the button, so red here means paint() drew nothing.
        QCOMPARE(surface.pixel(26, 16), qRgb(255, 0, 0));
    }

    void buttonPaintsItsMaskOverARoundBackdrop()
    {
        ButtonProbe button;
        // Captures the button by reference, so the second call paints the hover state set in
        // between.
        auto paintAt = [&button](int ox, int oy) {
            QImage surface(60, 40, QImage::Format_RGB32);
            surface.fill(Qt::red);
            QPainter p(&surface);
            button.paint(p, ox, oy);
            return surface;
        };
        // Offsets shift the button; the corner outside the oval stays untouched.
        const QImage normal = paintAt(5, 3);
        // The button's corner (20, 10) lands on (25, 13) with the offsets 5 and 3 added.
        QCOMPARE(normal.pixel(25, 13), qRgb(255, 0, 0));
        QCOMPARE(normal.pixel(25 + 6, 13 + 2), qRgb(0xEE, 0xEE, 0xEE)); // backdrop, no glyph
        const QPoint glyph(25 + 6, 13 + 6); // the middle of the cross
        button.mouseMove(25, 15);
        const QImage over = paintAt(5, 3);
        QVERIFY(qGray(over.pixel(glyph)) < qGray(normal.pixel(glyph)));
        // Under the hover mask the centre shows the picture's own grey at full strength; the
        // normal mask lets the backdrop lighten it.
        QCOMPARE(qGray(over.pixel(glyph)), qGray(closeBoxData().pixels().pixel(6, 6)));
    }
};

QTEST_MAIN(TestTabArtwork)
#include "tst_tabartwork.moc"
