#pragma once

#include "controls/maskedpicture.h"

// The 34 pictures of the drawn tab strip: the ends, body and shape masks of a tab,
// the separator band along the strip's content edge, the piece the front tab lays
// over that band, and the close-box and hidden-tabs buttons with their three masks.
//
// Names: part + role + facing suffix (none for facing 0, S for 1, E for 2, W for 3).
// Each accessor draws its picture on first use and answers that same object for the
// rest of the process; callers only read it. The pictures are drawn by the program
// itself, so an accessor always answers a picture, never "none".
//
// Size relations the drawing and layout rely on:
//   tab thickness      = height of tabBackground (21)
//   strip thickness    = height of tabBackground + height of tabSeparator (27)
//   overlap of tabs    = width of rightTabOutline (10)
//   close box          = 13 x 13, square; every button mask has its data's size
//   end outlines, end masks (facings 0, 1) are as tall as tabBackground; end masks
//   of facings 2 and 3 are as wide as tabBackground is tall; separators E and W are
//   as wide as tabSeparator is tall.

// Buttons.
const MaskedPicture& closeBoxData();
const MaskedPicture& closeBoxMask();
const MaskedPicture& closeBoxMaskOver();
const MaskedPicture& closeBoxMaskClicked();
const MaskedPicture& moreTabsData();
const MaskedPicture& moreTabsMask();
const MaskedPicture& moreTabsMaskOver();
const MaskedPicture& moreTabsMaskClicked();

// End drawings and the masks of those drawings.
const MaskedPicture& leftTabOutline();
const MaskedPicture& leftTabOutlineMask();
const MaskedPicture& leftTabOutlineS();
const MaskedPicture& leftTabOutlineMaskS();
const MaskedPicture& rightTabOutline();
const MaskedPicture& rightTabOutlineMask();
const MaskedPicture& rightTabOutlineS();
const MaskedPicture& rightTabOutlineMaskS();

// End shapes, drawn into a tab picture's mask.
const MaskedPicture& leftTabMask();
const MaskedPicture& rightTabMask();
const MaskedPicture& leftTabMaskS();
const MaskedPicture& rightTabMaskS();
const MaskedPicture& leftTabMaskE();
const MaskedPicture& rightTabMaskE();
const MaskedPicture& rightTabMaskW();
const MaskedPicture& leftTabMaskW();

// Tab bodies.
const MaskedPicture& tabBackground();
const MaskedPicture& tabBackgroundS();

// The separator band, one per facing, and the front tab's piece over it.
const MaskedPicture& tabSeparator();
const MaskedPicture& tabSeparatorS();
const MaskedPicture& tabSeparatorE();
const MaskedPicture& tabSeparatorW();
const MaskedPicture& tabTopMostSeparator();
const MaskedPicture& tabTopMostSeparatorS();
const MaskedPicture& tabTopMostSeparatorE();
const MaskedPicture& tabTopMostSeparatorW();
