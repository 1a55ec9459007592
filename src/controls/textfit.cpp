/*
 * Measures a label's text in its own font, then either enlarges the label's rectangle to hold it
 * or cuts the text to the rectangle.
 */
#include "controls/textfit.h"

#include <QLabel>

namespace TextFit {

void growToText(QLabel* label)
{
    QRect place = label->geometry();
    if (label->wordWrap()) {
        place.setHeight(qMax(place.height(), label->heightForWidth(place.width())));
        label->setGeometry(place);
        return;
    }
    const QSize need = label->sizeHint();
    const int extra = need.width() - place.width();
    if (extra > 0) {
        const Qt::Alignment align = label->alignment();
        // Moving the left edge keeps the right one: at left 100 and width 50, a need of 70 moves
        // left to 80, and width 70 ends where it did.
        if (align & Qt::AlignRight)
            place.setLeft(place.left() - extra);
        else if (align & Qt::AlignHCenter)
            place.setLeft(place.left() - extra / 2);
        place.setWidth(need.width());
    }
    if (need.height() > place.height()) {
        // Grow around the middle so that a vertically centred text keeps its line.
        const int grow = need.height() - place.height();
        place.setTop(place.top() - grow / 2);
        place.setHeight(need.height());
    }
    label->setGeometry(place);
}

void setElidedText(QLabel* label, const QString& text, Qt::TextElideMode mode)
{
    // A negative indent, QLabel's default, takes no room here.
    const int room = label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent());
    const QString shown = label->fontMetrics().elidedText(text, mode, qMax(0, room));
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

} // namespace TextFit
