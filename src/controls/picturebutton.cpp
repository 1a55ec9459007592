/*
 * Turns the owner's mouse positions into a hover and a pressed flag, and paints the look those
 * flags select. The mouse methods only change the flags, so a new look shows once the owner paints
 * again. Without data the button is neither drawn nor hit.
 */
#include "controls/picturebutton.h"

#include <QPainter>

LittleMiscButton::LittleMiscButton(const MaskedPicture& data, const MaskedPicture& mask,
                                   const MaskedPicture& over, const MaskedPicture& down)
    : data(data), mask(mask), over(over), down(down)
{
    if (!data.isNull()) {
        pic = MaskedPicture(data.width(), data.height());
        QPainter p(&pic.pixels());
        data.draw(p, 0, 0);
    }
}

bool LittleMiscButton::hit(int px, int py) const
{
    if (!visible || pic.isNull())
        return false;
    return x <= px && px <= x + width() && y <= py && py <= y + height();
}

void LittleMiscButton::paint(QPainter& g, int offsetX, int offsetY)
{
    if (!visible || pic.isNull())
        return;
    // Pressed wins over hover.
    const MaskedPicture& look = clicked ? down : (toggle ? over : mask);
    {
        // The inner block ends this painter before the mask is read for drawing.
        QPainter m(&pic.mask());
        look.draw(m, 0, 0);
    }
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    const QRectF oval(offsetX + x, offsetY + y, width(), height());
    g.setPen(Qt::NoPen);
    g.setBrush(QColor::fromRgb(0xEEEEEE));
    g.drawEllipse(oval);
    g.setPen(QPen(QColor::fromRgb(0xBBBBBB), 1.0));
    g.setBrush(Qt::NoBrush);
    // The half-unit inset keeps the one-unit pen inside the oval.
    g.drawEllipse(oval.adjusted(0.5, 0.5, -0.5, -0.5));
    g.restore();
    pic.draw(g, offsetX + x, offsetY + y);
}

bool LittleMiscButton::mouseMove(int px, int py)
{
    if (!visible)
        return false;
    const bool before = toggle;
    toggle = hit(px, py);
    // Moving off ends the press and moving back does not restore it; mouseDrag does, since it
    // tests the position afresh.
    clicked = clicked && toggle;
    return toggle != before;
}

bool LittleMiscButton::mouseDown(int px, int py)
{
    if (!visible)
        return false;
    clicked = hit(px, py);
    return clicked;
}

bool LittleMiscButton::mouseDrag(int px, int py)
{
    return mouseDown(px, py);
}

bool LittleMiscButton::mouseUp(int px, int py)
{
    clicked = false;
    return mouseMove(px, py);
}
