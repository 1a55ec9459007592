#include "controls/tabstripartwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace {

// Sizes; the strip's layout follows from them.
constexpr int kBodyThickness = 21;
constexpr int kBodyLength = 8;
constexpr int kEndWidth = 10;
constexpr int kSeparatorThickness = 6;
constexpr int kButtonSize = 13;

// Colours of the look.
constexpr QRgb kBorder = 0x8E8E8E;
constexpr QRgb kBodyTop = 0xFBFBFB;
constexpr QRgb kBodyBottom = 0xE2E2E2;
constexpr QRgb kBandFill = kBodyBottom;
constexpr QRgb kBandFoot = 0xC6C6C6;
constexpr QRgb kGlyph = 0x505050;
constexpr QRgb kMaskFaint = 0x7A7A7A;  // glyph about half opaque
constexpr QRgb kMaskPressed = 0xC8C8C8; // a light shadow over the round backdrop

MaskedPicture fromPixels(const QImage& image)
{
    MaskedPicture picture(image.width(), image.height());
    picture.pixels() = image.convertToFormat(QImage::Format_RGB32);
    return picture;
}

MaskedPicture flippedVertically(const MaskedPicture& source)
{
    return fromPixels(source.pixels().mirrored(false, true));
}

MaskedPicture mirroredHorizontally(const MaskedPicture& source)
{
    return fromPixels(source.pixels().mirrored(true, false));
}

// A quarter turn clockwise (degrees 90) or counter-clockwise (-90), pixel exact.
MaskedPicture turned(const MaskedPicture& source, int degrees)
{
    return fromPixels(source.pixels().transformed(QTransform().rotate(degrees)));
}

int channel(QRgb from, QRgb to, int shift, int step, int steps)
{
    const int a = int((from >> shift) & 0xFF);
    const int b = int((to >> shift) & 0xFF);
    return a + (b - a) * step / steps;
}

// The body of an upward tab: a border along the top row and a light vertical
// gradient that ends in the band's colour, so the front tab runs into the band.
MaskedPicture drawBody()
{
    MaskedPicture picture(kBodyLength, kBodyThickness);
    QImage& image = picture.pixels();
    for (int y = 0; y < kBodyThickness; ++y) {
        QRgb colour = kBorder;
        if (y > 0) {
            const int steps = kBodyThickness - 2;
            const int step = y - 1;
            colour = qRgb(channel(kBodyTop, kBodyBottom, 16, step, steps),
                          channel(kBodyTop, kBodyBottom, 8, step, steps),
                          channel(kBodyTop, kBodyBottom, 0, step, steps));
        }
        for (int x = 0; x < kBodyLength; ++x)
            image.setPixel(x, y, colour);
    }
    return picture;
}

// The left edge of an upward tab: rising in a soft S from the bottom-left corner
// to the top border.
QPainterPath leftEdge()
{
    QPainterPath edge;
    edge.moveTo(0.0, 21.0);
    edge.cubicTo(2.6, 21.0, 3.4, 16.5, 4.5, 10.5);
    edge.cubicTo(5.6, 4.5, 6.6, 0.5, 10.0, 0.5);
    return edge;
}

// A grey-level picture: white with the path filled or stroked in a grey.
MaskedPicture greyPicture(int width, int height, const QPainterPath& path, QRgb grey, bool fill,
                          qreal penWidth = 1.0)
{
    MaskedPicture picture(width, height);
    QPainter p(&picture.pixels());
    p.setRenderHint(QPainter::Antialiasing);
    if (fill) {
        p.fillPath(path, QColor(grey));
    } else {
        p.setPen(QPen(QColor(grey), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    return picture;
}

MaskedPicture drawLeftMask()
{
    QPainterPath shape = leftEdge();
    shape.lineTo(kEndWidth, 0.0);
    shape.lineTo(kEndWidth, kBodyThickness);
    shape.closeSubpath();
    return greyPicture(kEndWidth, kBodyThickness, shape, 0x000000, true);
}

MaskedPicture drawLeftOutlineMask()
{
    return greyPicture(kEndWidth, kBodyThickness, leftEdge(), 0x000000, false);
}

MaskedPicture solid(int width, int height, QRgb colour)
{
    MaskedPicture picture(width, height);
    picture.fill(QColor(colour));
    return picture;
}

MaskedPicture drawLeftOutline()
{
    return solid(kEndWidth, kBodyThickness, kBorder);
}

// The band along the strip's content edge; the front tab's piece is the same band
// without the border line that separates the other tabs from the content.
MaskedPicture drawBand(bool withBorder)
{
    MaskedPicture picture(kBodyLength, kSeparatorThickness);
    QImage& image = picture.pixels();
    for (int y = 0; y < kSeparatorThickness; ++y) {
        QRgb colour = kBandFill;
        if (y == 0 && withBorder)
            colour = kBorder;
        else if (y == kSeparatorThickness - 1)
            colour = kBandFoot;
        for (int x = 0; x < kBodyLength; ++x)
            image.setPixel(x, y, colour);
    }
    return picture;
}

// Button masks: the glyph in a grey (normal), in black (pointer over it), and in
// black over a light round shadow (pressed).
enum class ButtonLook { Normal, Over, Pressed };

MaskedPicture buttonMask(const QPainterPath& glyph, ButtonLook look, qreal penWidth)
{
    MaskedPicture picture(kButtonSize, kButtonSize);
    QPainter p(&picture.pixels());
    p.setRenderHint(QPainter::Antialiasing);
    if (look == ButtonLook::Pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(kMaskPressed));
        p.drawEllipse(QRectF(0.5, 0.5, kButtonSize - 1.0, kButtonSize - 1.0));
    }
    p.setPen(QPen(QColor(look == ButtonLook::Normal ? kMaskFaint : 0x000000), penWidth, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glyph);
    return picture;
}

QPainterPath crossGlyph()
{
    QPainterPath cross;
    cross.moveTo(4.5, 4.5);
    cross.lineTo(8.5, 8.5);
    cross.moveTo(8.5, 4.5);
    cross.lineTo(4.5, 8.5);
    return cross;
}

QPainterPath chevronsGlyph()
{
    QPainterPath chevrons;
    chevrons.moveTo(3.5, 4.0);
    chevrons.lineTo(6.0, 6.5);
    chevrons.lineTo(3.5, 9.0);
    chevrons.moveTo(7.0, 4.0);
    chevrons.lineTo(9.5, 6.5);
    chevrons.lineTo(7.0, 9.0);
    return chevrons;
}

} // namespace

// Each accessor keeps its picture in a function-local slot, drawn once.
#define TAB_ARTWORK(name, expression)                                                                    \
    const MaskedPicture& name()                                                                          \
    {                                                                                                    \
        static const MaskedPicture picture = (expression);                                               \
        return picture;                                                                                  \
    }

TAB_ARTWORK(closeBoxData, solid(kButtonSize, kButtonSize, kGlyph))
TAB_ARTWORK(closeBoxMask, buttonMask(crossGlyph(), ButtonLook::Normal, 1.6))
TAB_ARTWORK(closeBoxMaskOver, buttonMask(crossGlyph(), ButtonLook::Over, 1.6))
TAB_ARTWORK(closeBoxMaskClicked, buttonMask(crossGlyph(), ButtonLook::Pressed, 1.6))
TAB_ARTWORK(moreTabsData, solid(kButtonSize, kButtonSize, kGlyph))
TAB_ARTWORK(moreTabsMask, buttonMask(chevronsGlyph(), ButtonLook::Normal, 1.4))
TAB_ARTWORK(moreTabsMaskOver, buttonMask(chevronsGlyph(), ButtonLook::Over, 1.4))
TAB_ARTWORK(moreTabsMaskClicked, buttonMask(chevronsGlyph(), ButtonLook::Pressed, 1.4))

TAB_ARTWORK(leftTabOutline, drawLeftOutline())
TAB_ARTWORK(leftTabOutlineMask, drawLeftOutlineMask())
TAB_ARTWORK(leftTabOutlineS, flippedVertically(leftTabOutline()))
TAB_ARTWORK(leftTabOutlineMaskS, flippedVertically(leftTabOutlineMask()))
TAB_ARTWORK(rightTabOutline, mirroredHorizontally(leftTabOutline()))
TAB_ARTWORK(rightTabOutlineMask, mirroredHorizontally(leftTabOutlineMask()))
TAB_ARTWORK(rightTabOutlineS, flippedVertically(rightTabOutline()))
TAB_ARTWORK(rightTabOutlineMaskS, flippedVertically(rightTabOutlineMask()))

TAB_ARTWORK(leftTabMask, drawLeftMask())
TAB_ARTWORK(rightTabMask, mirroredHorizontally(leftTabMask()))
TAB_ARTWORK(leftTabMaskS, flippedVertically(leftTabMask()))
TAB_ARTWORK(rightTabMaskS, flippedVertically(rightTabMask()))
// A tab of facing 2 is the upward tab turned clockwise, one of facing 3 turned the
// other way; their end shapes are turned alike.
TAB_ARTWORK(leftTabMaskE, turned(leftTabMask(), 90))
TAB_ARTWORK(rightTabMaskE, turned(rightTabMask(), 90))
TAB_ARTWORK(rightTabMaskW, turned(rightTabMask(), -90))
TAB_ARTWORK(leftTabMaskW, turned(leftTabMask(), -90))

TAB_ARTWORK(tabBackground, drawBody())
TAB_ARTWORK(tabBackgroundS, flippedVertically(tabBackground()))

TAB_ARTWORK(tabSeparator, drawBand(true))
TAB_ARTWORK(tabSeparatorS, flippedVertically(tabSeparator()))
TAB_ARTWORK(tabSeparatorE, turned(tabSeparator(), 90))
TAB_ARTWORK(tabSeparatorW, turned(tabSeparator(), -90))
TAB_ARTWORK(tabTopMostSeparator, drawBand(false))
TAB_ARTWORK(tabTopMostSeparatorS, flippedVertically(tabTopMostSeparator()))
TAB_ARTWORK(tabTopMostSeparatorE, turned(tabTopMostSeparator(), 90))
TAB_ARTWORK(tabTopMostSeparatorW, turned(tabTopMostSeparator(), -90))

#undef TAB_ARTWORK
