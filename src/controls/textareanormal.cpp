#include "controls/textareanormal.h"

TextAreaNormal::TextAreaNormal(QWidget* parent) : QPlainTextEdit(parent)
{
    // Black on white; Tab moves the focus instead of entering a tab.
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    setTabChangesFocus(true);
}
