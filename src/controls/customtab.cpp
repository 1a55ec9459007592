#include "controls/customtab.h"

#include "controls/customtabglobals.h"
#include "controls/tabstripartwork.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

std::unique_ptr<LittleMiscButton> newCloseBox()
{
    return std::make_unique<LittleMiscButton>(closeBoxData(), closeBoxMask(), closeBoxMaskOver(),
                                              closeBoxMaskClicked());
}

const QColor kPressedTint = QColor::fromRgb(0x000000);
const QColor kBehindTint = QColor::fromRgb(0x888888);
const QColor kDisabledWash = QColor::fromRgb(0xFFFFFF);

} // namespace

CustomTab::CustomTab(const QString& caption, const MaskedPicture& icon, bool closeBox, const QString& font,
                     int size, int bodyMin)
{
    captionStr = caption;
    if (closeBox)
        closeBoxButton = newCloseBox();
    iconPic = icon;
    tabFacing = 0;
    TabFont = font;
    TabFontSize = size;
    TabBodyMin = bodyMin;
    buildTabNS(0);
}

CustomTab::~CustomTab() = default;

int CustomTab::optimumSize()
{
    int size = leftTabOutline().width();
    if (!iconPic.isNull()) {
        // The icon is reduced once; the reduced copy takes the given icon's place.
        if (iconPic.width() > 16 || iconPic.height() > 16)
            iconPic = CustomTabGlobals::scaleToFit(iconPic, 16, 16, 1, QColor::fromRgb(0xFFFFFF));
        size += 16;
    }
    size += 7;
    if (closeBoxButton)
        size += closeBoxData().width();
    size += rightTabOutline().width();
    // Always measured in the system font at 11, whatever font the caption is drawn in.
    size += CustomTabGlobals::stringWidth(captionStr, 11, QStringLiteral("System"));
    return size;
}

bool CustomTab::hit(int px, int py) const
{
    return visible && enabled && x() <= px && px <= x() + width() && y() <= py && py <= y() + height();
}

bool CustomTab::mouseMove(int px, int py)
{
    if (!visible || !enabled || !closeBoxButton)
        return false;
    return closeBoxButton->mouseMove(px - x(), py - y());
}

bool CustomTab::mouseDown(int px, int py)
{
    // The close box is asked even on a hidden or disabled tab.
    closing = closeBoxButton ? closeBoxButton->mouseDown(px - x(), py - y()) : false;
    return hit(px, py) || closing;
}

bool CustomTab::mouseDrag(int px, int py)
{
    if (!visible || !enabled)
        return false;
    if (closeBoxButton && closing) {
        if (closeBoxButton->mouseMove(px - x(), py - y())) {
            closeBoxButton->mouseDrag(px - x(), py - y());
            return true;
        }
        return false;
    }
    const bool before = mouseHit;
    mouseHit = hit(px, py);
    return mouseHit != before;
}

bool CustomTab::mouseUp(int px, int py)
{
    mouseHit = false;
    if (closeBoxButton && closing) {
        closing = false;
        // A point outside any close box: ends the press and the hover, and answers
        // whether the pointer was on the box at the last move or drag.
        return closeBoxButton->mouseUp(-1, -1);
    }
    return hit(px, py);
}

void CustomTab::paint(QPainter& g, bool front)
{
    if (!visible)
        return;
    {
        QPainter p(&tabPicture.pixels());
        tabData.draw(p, 0, 0);
        // Tabs behind the front tab are greyed, a pressed one darkened.
        if (!front) {
            if (!mouseHit) {
                hitOverlay.fill(kBehindTint);
                hitOverlayColour = kBehindTint;
            }
            hitOverlay.draw(p, 0, 0);
        }
        if (enabled) {
            if (hitOverlayColour != kPressedTint) {
                hitOverlay.fill(kPressedTint);
                hitOverlayColour = kPressedTint;
            }
        } else {
            hitOverlay.fill(kDisabledWash);
            hitOverlayColour = kDisabledWash;
            hitOverlay.draw(p, 0, 0);
        }
    }
    tabPicture.draw(g, x(), y());
    if (closeBoxButton)
        closeBoxButton->paint(g, x(), y());
    if (!front)
        return;

    // The front tab lays its piece over the band so that it joins the content.
    const int surfaceWidth = g.device() ? g.device()->width() : 0;
    const int surfaceHeight = g.device() ? g.device()->height() : 0;
    switch (tabFacing) {
    case 0: {
        const MaskedPicture& piece = tabTopMostSeparator();
        piece.draw(g, QRect(x() + 1, surfaceHeight - piece.height(), width() - 2, piece.height()));
        break;
    }
    case 1: {
        const MaskedPicture& piece = tabTopMostSeparatorS();
        piece.draw(g, QRect(x() + 1, 0, width() - 2, piece.height()));
        break;
    }
    case 2: {
        const MaskedPicture& piece = tabTopMostSeparatorE();
        piece.draw(g, QRect(0, y() + 1, piece.width(), height() - 2));
        break;
    }
    case 3: {
        const MaskedPicture& piece = tabTopMostSeparatorW();
        piece.draw(g, QRect(surfaceWidth - piece.width(), y() + 1, piece.width(), height() - 2));
        break;
    }
    default:
        break;
    }
}

void CustomTab::setCaption(const QString& text)
{
    if (QString::compare(text, captionStr, Qt::CaseInsensitive) == 0)
        return;
    captionStr = text;
    recompose();
}

void CustomTab::setIcon(const MaskedPicture& picture)
{
    iconPic = picture;
    recompose();
}

void CustomTab::setCloseBox(bool on)
{
    if (on == closeBox())
        return;
    if (on) {
        closeBoxButton = newCloseBox();
    } else {
        closeBoxButton.reset();
        // A press that began on the dropped box can no longer close the tab.
        closing = false;
    }
    recompose();
}

void CustomTab::setWidth(int value)
{
    if (value != width() && (tabFacing == 0 || tabFacing == 1))
        buildTabNS(value);
}

void CustomTab::setHeight(int value)
{
    if (value != height() && (tabFacing == 2 || tabFacing == 3))
        buildTabEW(value);
}

void CustomTab::setFacing(int value)
{
    if (value == tabFacing)
        return;
    tabFacing = value;
    recompose();
}

void CustomTab::recompose()
{
    if (tabFacing == 0 || tabFacing == 1)
        buildTabNS(0, true);
    else if (tabFacing == 2 || tabFacing == 3)
        buildTabEW(0, true);
}
