/*
 * Supplies the measuring and drawing helpers from which tabs are sized and composed. Text is
 * measured through the same font lookup that supplies the drawing font, so equal names and sizes
 * give matching widths. The tab-end pictures live in two file-level caches that are filled on
 * first use and drawn afresh on each valid request, so callers share those objects and must not
 * treat them as private copies.
 */
#include "controls/customtabglobals.h"

#include "controls/tabstripartwork.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <array>
#include <cmath>
#include <memory>

namespace CustomTabGlobals {

namespace {

// Slot 0: facings 0, 2 and 3; slot 1: facing 1; slot 2 stays empty.
std::array<std::unique_ptr<MaskedPicture>, 3> leftTabPic;
std::array<std::unique_ptr<MaskedPicture>, 3> rightTabPic;

// An unsupported facing leaves before the cache is touched. The picture is allocated once per
// slot, at the size of its outline, and later calls draw into it again, which keeps the pointers
// handed out earlier valid.
const MaskedPicture* endPicture(std::array<std::unique_ptr<MaskedPicture>, 3>& cache, int facing,
                                const MaskedPicture& outline0, const MaskedPicture& mask0,
                                const MaskedPicture& outline1, const MaskedPicture& mask1)
{
    int slot = 0;
    switch (facing) {
    case 0:
    case 2:
    case 3:
        slot = 0;
        break;
    case 1:
        slot = 1;
        break;
    default:
        return nullptr;
    }
    const MaskedPicture& outline = slot == 0 ? outline0 : outline1;
    const MaskedPicture& outlineMask = slot == 0 ? mask0 : mask1;
    if (!cache[slot])
        cache[slot] = std::make_unique<MaskedPicture>(outline.width(), outline.height());
    MaskedPicture& picture = *cache[slot];
    {
        QPainter mask(&picture.mask());
        outlineMask.draw(mask, 0, 0);
    }
    {
        QPainter pixels(&picture.pixels());
        outline.draw(pixels, 0, 0);
    }
    return &picture;
}

} // namespace

MaskedPicture scaleToFit(const MaskedPicture& picture, int boxWidth, int boxHeight, int transparency,
                         const QColor& background)
{
    if (picture.isNull())
        return MaskedPicture();
    MaskedPicture fitted(boxWidth, boxHeight);
    const int pw = picture.width();
    const int ph = picture.height();
    {
        QPainter p(&fitted.pixels());
        if (pw <= boxWidth && ph <= boxHeight) {
            // An odd remainder goes to the right and bottom: a 9-pixel picture in a box of 16 gets
            // 3 pixels before it and 4 after.
            picture.draw(p, int((boxWidth - pw) / 2.0), int((boxHeight - ph) / 2.0));
        } else {
            // The ratio is held in single precision: 16 / 25 then lies just below
            // 0.64 and a 25-pixel picture becomes 15 pixels, not 16.
            const float ratio = float(std::min(double(boxWidth) / pw, double(boxHeight) / ph));
            // A 40 x 20 picture in a 16 x 16 box has the ratio 0.4 and becomes 16 x 8, placed at
            // (0, 4).
            const int nw = int(pw * double(ratio));
            const int nh = int(ph * double(ratio));
            const int x = int((boxWidth - nw) / 2.0);
            const int y = int((boxHeight - nh) / 2.0);
            if (transparency == 0)
                fitted.fill(background);
            picture.draw(p, QRect(x, y, nw, nh));
        }
    }
    fitted.transparent = transparency;
    return fitted;
}

int stringWidth(const QString& text, int size, const QString& fontName)
{
    if (text.isEmpty())
        return 0;
    // Nothing is drawn on this image; it only gives the metrics a device whose resolution they can
    // use.
    QImage scratch(2, 2, QImage::Format_RGB32);
    QPainter p(&scratch);
    p.setFont(captionFont(fontName, size));
    const QFontMetricsF metrics(p.font(), p.device());
    return int(std::trunc(metrics.horizontalAdvance(text)));
}

// Facings 2 and 3 get the upright artwork of facing 0, since buildTabEW turns the finished face as
// a whole.
const MaskedPicture* leftTabImg(int facing)
{
    return endPicture(leftTabPic, facing, leftTabOutline(), leftTabOutlineMask(), leftTabOutlineS(),
                      leftTabOutlineMaskS());
}

const MaskedPicture* rightTabImg(int facing)
{
    return endPicture(rightTabPic, facing, rightTabOutline(), rightTabOutlineMask(), rightTabOutlineS(),
                      rightTabOutlineMaskS());
}

QFont captionFont(const QString& name, int size)
{
    QFont font = name.isEmpty() || name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0
                     ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                     : QFont(name);
    // Qt accepts only pixel sizes above 0, so a size of 0 or less becomes 1.
    font.setPixelSize(qMax(size, 1));
    return font;
}

} // namespace CustomTabGlobals
