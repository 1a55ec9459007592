// Composition of a tab's pictures: its shape (the mask of tabPicture), its face
// (tabData) and its tint layer (hitOverlay), and the place of its close box. Vertical
// tabs are composed as horizontal ones and turned a quarter turn.
#include "controls/customtab.h"

#include "controls/customtabglobals.h"
#include "controls/tabstripartwork.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Facings 2 and 3 share the artwork of facing 0 because their face is drawn lying down and turned
// later by buildTabEW. For a facing outside 0 to 3 the null answer makes composeFace leave the
// body out.
const MaskedPicture* CustomTab::backPattern() const
{
    switch (tabFacing) {
    case 0:
    case 2:
    case 3:
        return &tabBackground();
    case 1:
        return &tabBackgroundS();
    default:
        return nullptr;
    }
}

// A request of 0 or less asks for the optimum. TabBodyMin is applied last and so wins over both:
// with a minimum of 50 and an optimum of 120, requests of 200, 30 and 0 give 120, 50 and 120.
int CustomTab::composedLength(int requested)
{
    // Must run before composeFace, which draws iconPic at the size it finds: optimumSize is what
    // reduces an oversized icon.
    const int optimum = optimumSize();
    if (requested > 0)
        return std::max(TabBodyMin, std::min(requested, optimum));
    return std::max(TabBodyMin, optimum);
}

MaskedPicture CustomTab::composeFace(int length, int thickness)
{
    MaskedPicture face(length, thickness);
    QPainter p(&face.pixels());
    p.setFont(CustomTabGlobals::captionFont(TabFont, TabFontSize));

    if (const MaskedPicture* body = backPattern())
        body->draw(p, QRect(0, 0, length, thickness));
    if (const MaskedPicture* left = CustomTabGlobals::leftTabImg(tabFacing))
        left->draw(p, 0, 0);
    if (const MaskedPicture* right = CustomTabGlobals::rightTabImg(tabFacing))
        right->draw(p, length - right->width(), thickness - right->height());

    const int leftWidth = leftTabOutline().width();
    const int rightWidth = rightTabOutline().width();
    int captionX = leftWidth + 3;
    int iconAllowance = 0;
    if (!iconPic.isNull()) {
        iconPic.draw(p, leftWidth, int((thickness - iconPic.height()) / 2.0 + 1));
        captionX = leftWidth + iconPic.width() + 3;
        iconAllowance = 16;
    }
    const int closeAllowance = closeBoxButton ? closeBoxData().width() : 0;
    // With ends 5 wide, an icon, a close box 12 wide and a length of 100, the caption starts at 5
    // + 16 + 3 = 24 and gets 100 - 45 = 55 pixels. It ends by 79, 4 pixels short of the close box
    // at 83.
    const int available = length - (rightWidth + iconAllowance + leftWidth + closeAllowance + 7);

    // A tab too short for any text shows none.
    if (available > 0 && !captionStr.isEmpty()) {
        const QFontMetrics metrics(p.font(), &face.pixels());
        const int fullWidth = int(std::trunc(QFontMetricsF(p.font(), &face.pixels()).horizontalAdvance(captionStr)));
        // Even a tab of optimum length may need this, since optimumSize measures the caption in
        // another font than the one drawn here.
        const QString shown =
            fullWidth <= available ? captionStr : metrics.elidedText(captionStr, Qt::ElideRight, available);
        p.setPen(Qt::black);
        // The point is the left end of the baseline: thickness 24 and ascent 12 give 18, which
        // centres the ascent.
        p.drawText(QPoint(captionX, int((thickness + metrics.ascent()) / 2.0)), shown);
    }
    return face;
}

void CustomTab::buildTabNS(int requested, bool contentChanged)
{
    const int w = composedLength(requested);
    // Compares the clamped length, so a request that ends at the present width costs nothing.
    // Changes of caption, icon or close box pass contentChanged because they alter the picture
    // even at an equal width.
    if (!contentChanged && !tabPicture.isNull() && tabPicture.width() == w)
        return;
    const int t = tabBackground().height();

    tabPicture = MaskedPicture(w, t);
    {
        QPainter shape(&tabPicture.mask());
        const MaskedPicture& leftMask = tabFacing == 0 ? leftTabMask() : leftTabMaskS();
        const MaskedPicture& rightMask = tabFacing == 0 ? rightTabMask() : rightTabMaskS();
        leftMask.draw(shape, 0, 0);
        rightMask.draw(shape, w - rightMask.width(), 0);
    }

    hitOverlay = MaskedPicture(w, t);
    hitOverlay.mask().fill(QColor::fromRgb(0x888888));
    hitOverlay.fill(Qt::black);
    // Has to name the colour the layer really holds: paint skips refilling when it already equals
    // the wanted tint.
    hitOverlayColour = Qt::black;

    tabData = composeFace(w, t);

    if (closeBoxButton) {
        // Relative to the tab's own corner; paint and the mouse methods account for the tab's
        // place in the strip.
        closeBoxButton->x = w - rightTabOutline().width() - closeBoxData().width();
        closeBoxButton->y = int((t - closeBoxData().height()) / 2.0 + 1);
    }
}

void CustomTab::buildTabEW(int requested, bool contentChanged)
{
    const int h = composedLength(requested);
    if (!contentChanged && !tabPicture.isNull() && tabPicture.height() == h)
        return;
    const int t = tabBackground().height();

    tabPicture = MaskedPicture(t, h);
    {
        QPainter shape(&tabPicture.mask());
        if (tabFacing == 2) {
            leftTabMaskE().draw(shape, 0, 0);
            rightTabMaskE().draw(shape, 0, h - rightTabMaskE().height());
        } else {
            rightTabMaskW().draw(shape, 0, 0);
            leftTabMaskW().draw(shape, 0, h - leftTabMaskW().height());
        }
    }

    hitOverlay = MaskedPicture(t, h);
    hitOverlay.mask().fill(QColor::fromRgb(0x888888));
    hitOverlay.fill(Qt::black);
    hitOverlayColour = Qt::black;

    const MaskedPicture face = composeFace(h, t);

    if (closeBoxButton) {
        closeBoxButton->x = int((t - closeBoxData().width()) / 2.0);
        if (tabFacing == 2) {
            // The box itself is not turned, but the tab's end is, so the width of the right end
            // counts along the height here. Facing 3 has that end at the top, hence the place just
            // below it.
            closeBoxButton->y = h - rightTabOutline().width() - closeBoxData().width();
        } else {
            closeBoxButton->x += 1;
            closeBoxButton->y = rightTabOutline().width();
        }
    }

    // Turn the face a quarter turn about the given centre: clockwise for facing 2
    // (caption reading downwards), counter-clockwise for facing 3 (reading upwards).
    tabData = MaskedPicture(t, h);
    QPainter p(&tabData.pixels());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (tabFacing == 2) {
        p.translate(t / 2.0 - 1, h / 2.0);
        p.rotate(90);
    } else {
        p.translate(t / 2.0, h / 2.0 - 2);
        p.rotate(-90);
    }
    // Applied to the face first, before the turn. With t = 24 and h = 100, a face point (fx, fy)
    // lands at (23 - fy, fx) for facing 2 and at (fy, 98 - fx) for facing 3.
    p.translate(-face.width() / 2.0, -face.height() / 2.0);
    face.draw(p, 0, 0);
}
