/*
 * Splits images into colour and opacity and joins the two again for painting. fromImage takes an
 * image with alpha apart, composed puts the parts back together, and both draw overloads use that
 * result unless the picture is fully opaque. Nothing caches the composed image, so a change to the
 * pixels, the mask or the transparency mode shows at the next draw.
 */
#include "controls/maskedpicture.h"

#include <QColor>
#include <QPainter>

// Sizes below 1 are raised to 1, so 0 by 5 becomes 1 by 5 and the picture is not null.
MaskedPicture::MaskedPicture(int width, int height)
    : pixels_(qMax(width, 1), qMax(height, 1), QImage::Format_RGB32)
{
    pixels_.fill(Qt::white);
}

MaskedPicture MaskedPicture::fromImage(const QImage& image)
{
    MaskedPicture picture;
    if (image.isNull())
        return picture;
    // One fixed 32-bit layout, with colours not multiplied by alpha, lets the loops read each scan
    // line as QRgb.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    picture.pixels_ = QImage(argb.size(), QImage::Format_RGB32);
    bool anyTransparent = false;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(picture.pixels_.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            out[x] = qRgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x]));
            anyTransparent = anyTransparent || qAlpha(in[x]) != 255;
        }
    }
    if (anyTransparent) {
        QImage& mask = picture.mask();
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                // Mask levels run opposite to alpha: alpha 255 gives 0 (black), alpha 64 gives
                // 191.
                const int grey = 255 - qAlpha(in[x]);
                out[x] = qRgb(grey, grey, grey);
            }
        }
    }
    return picture;
}

QImage& MaskedPicture::mask()
{
    // A null picture has no size to copy, so its mask stays null.
    if (mask_.isNull() && !pixels_.isNull()) {
        mask_ = QImage(pixels_.size(), QImage::Format_RGB32);
        mask_.fill(Qt::black);
    }
    return mask_;
}

void MaskedPicture::fill(const QColor& colour)
{
    // Passing only the three channels drops the colour's alpha.
    pixels_.fill(QColor(colour.red(), colour.green(), colour.blue()));
}

int MaskedPicture::opacityAt(int x, int y) const
{
    const QRgb pixel = pixels_.pixel(x, y);
    if (transparent == 1 && (pixel & 0xFFFFFF) == 0xFFFFFF)
        return 0;
    if (mask_.isNull())
        return 255;
    // A grey mask: the red channel carries the level; white is transparent.
    return 255 - qRed(mask_.pixel(x, y));
}

QImage MaskedPicture::composed() const
{
    if (pixels_.isNull())
        return QImage();
    QImage out(pixels_.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels_.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(pixels_.constScanLine(y));
        const QRgb* m = mask_.isNull() ? nullptr : reinterpret_cast<const QRgb*>(mask_.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < pixels_.width(); ++x) {
            int alpha = m ? 255 - qRed(m[x]) : 255;
            if (transparent == 1 && (in[x] & 0xFFFFFF) == 0xFFFFFF)
                alpha = 0;
            // The format stores colours already multiplied by alpha: red 200 under mask level 155
            // has alpha 100 and is stored as 78.
            o[x] = qPremultiply(qRgba(qRed(in[x]), qGreen(in[x]), qBlue(in[x]), alpha));
        }
    }
    return out;
}

void MaskedPicture::draw(QPainter& painter, int x, int y) const
{
    if (pixels_.isNull())
        return;
    painter.drawImage(QPoint(x, y), drawsOpaque() ? pixels_ : composed());
}

void MaskedPicture::draw(QPainter& painter, const QRect& target) const
{
    if (pixels_.isNull() || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, drawsOpaque() ? pixels_ : composed(), QRect(QPoint(0, 0), pixels_.size()));
    painter.restore();
}
