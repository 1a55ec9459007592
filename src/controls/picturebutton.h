#pragma once

#include "controls/maskedpicture.h"

class QPainter;

// A small drawn button that is no widget: its owner keeps it, paints it into the
// owner's graphics and forwards the owner's mouse positions to it, all in the
// owner's coordinates. It shows one data picture through one of three masks
// (normal, pointer over it, pressed) on a light round backdrop. Serves as a tab's
// close box and as the tab strip's hidden-tabs button.
class LittleMiscButton
{
public:
    // The data picture and the masks of the normal, hover and pressed looks.
    LittleMiscButton(const MaskedPicture& data, const MaskedPicture& mask, const MaskedPicture& over,
                     const MaskedPicture& down);
    virtual ~LittleMiscButton() = default;

    // Draws the button at (x, y) shifted by the offsets; nothing while invisible.
    void paint(QPainter& g, int offsetX, int offsetY);

    // Each answers whether the owner should repaint (or act, for mouseDown):
    // mouseMove and mouseUp whether the hover state changed, mouseDown and
    // mouseDrag whether the press is on the button.
    bool mouseMove(int px, int py);
    bool mouseUp(int px, int py);
    bool mouseDown(int px, int py);
    bool mouseDrag(int px, int py);

    int width() const { return pic.width(); }
    int height() const { return pic.height(); }

    // Left and top edge in the owner's coordinates.
    int x = 0;
    int y = 0;
    // An invisible button neither paints nor takes part in hit testing.
    bool visible = true;

protected:
    // Whether the point lies on the button, right and bottom edges included.
    bool hit(int px, int py) const;

    MaskedPicture data;
    MaskedPicture mask;
    MaskedPicture over;
    MaskedPicture down;
    // The button's own copy of the data, whose mask each paint replaces.
    MaskedPicture pic;
    bool toggle = false;  // hover: the last move or release was on the button
    bool clicked = false; // pressed
};
