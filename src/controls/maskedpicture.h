#pragma once

#include <QImage>
#include <QRect>

class QColor;
class QPainter;

// A picture in the manner of the drawn tab strip's artwork: opaque pixels plus an
// optional separate grey-level mask of the same size, in which black is opaque,
// white transparent and grey partly transparent. The two are only combined into an
// alpha channel when the picture is drawn, so that code can paint into the mask with
// ordinary drawing calls (a shape, another picture, a fill).
//
// A new picture starts opaque white without a mask; the mask, when first asked for,
// starts fully opaque. A default-constructed picture is "none". Copies share their
// pixels until one of them is drawn into (QImage's implicit sharing).
class MaskedPicture
{
public:
    MaskedPicture() = default;
    MaskedPicture(int width, int height);
    // The picture of an image with alpha: its colours become the pixels and its
    // alpha the mask (only when the image has transparent pixels).
    static MaskedPicture fromImage(const QImage& image);

    bool isNull() const { return pixels_.isNull(); }
    int width() const { return pixels_.width(); }
    int height() const { return pixels_.height(); }
    QSize size() const { return pixels_.size(); }

    // The pixels, RGB32 and always opaque; paint into them with a QPainter.
    QImage& pixels() { return pixels_; }
    const QImage& pixels() const { return pixels_; }

    bool hasMask() const { return !mask_.isNull(); }
    // The mask, created fully opaque (black) on first request; a grey-level RGB32
    // image of the picture's size.
    QImage& mask();
    // The mask as it stands: the null image while the picture has none.
    const QImage& maskImage() const { return mask_; }

    // The framework's transparency mode: 0 opaque, 1 pure white pixels are drawn
    // transparent (on top of what the mask says).
    int transparent = 0;

    // Fills the pixels with a colour.
    void fill(const QColor& colour);

    // Pixels and mask combined into one premultiplied ARGB image.
    QImage composed() const;
    // The opacity (0 transparent … 255 opaque) with which a pixel is drawn.
    int opacityAt(int x, int y) const;

    // Draws the picture at its own size with its top-left corner at (x, y).
    void draw(QPainter& painter, int x, int y) const;
    // Draws the whole picture stretched into a rectangle (nearest pixel, no smoothing).
    void draw(QPainter& painter, const QRect& target) const;

private:
    bool drawsOpaque() const { return mask_.isNull() && transparent == 0; }

    QImage pixels_;
    QImage mask_;
};
