#pragma once

#include <QString>
#include <Qt>

class QLabel;

// Forms place their labels at fixed coordinates, measured for other fonts than the
// ones a machine may have. These keep such a label's whole text readable.
namespace TextFit {

// Grows the label to the size its text needs in its own font, never shrinking it.
// The edge it is aligned to stays put: a right-aligned label grows to the left, a
// centred one to both sides. A word-wrapped label grows in height only.
void growToText(QLabel* label);

// Shows the text cut with an ellipsis to the label's width. When it is cut, the whole
// text becomes the label's tooltip; when it fits, the tooltip is cleared.
void setElidedText(QLabel* label, const QString& text, Qt::TextElideMode mode = Qt::ElideRight);

} // namespace TextFit
