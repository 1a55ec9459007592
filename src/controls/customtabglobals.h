#pragma once

#include "controls/maskedpicture.h"

#include <QColor>
#include <QFont>
#include <QString>

// Shared helpers of the drawn tabs: fitting a picture into a box, measuring a
// caption, and the two tab-end pictures per facing, kept for the process's life.
namespace CustomTabGlobals {

// A new picture of exactly boxWidth x boxHeight with the picture centred in it,
// unscaled when it fits and reduced (aspect kept) when it does not. Transparency 0
// fills the margins of a reduced picture with `background`; 1 makes white pixels,
// margins included, transparent. A null picture answers the null picture.
MaskedPicture scaleToFit(const MaskedPicture& picture, int boxWidth, int boxHeight, int transparency,
                         const QColor& background);

// The width in whole pixels (fraction cut off) of a text in a font and size; 0 for
// the empty text.
int stringWidth(const QString& text, int size, const QString& fontName);

// The cached left-end and right-end pictures of a tab: slot 0 serves facings 0, 2
// and 3, slot 1 facing 1. Every call answers the same object for its slot, redrawn
// from the outline artwork; any other facing answers nullptr and touches no cache.
const MaskedPicture* leftTabImg(int facing);
const MaskedPicture* rightTabImg(int facing);

// The font in which captions are measured and drawn. "System" is the platform's
// user-interface font; sizes are pixels, as on the screen the tabs were drawn for.
QFont captionFont(const QString& name, int size);

} // namespace CustomTabGlobals
