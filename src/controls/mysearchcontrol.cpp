#include "controls/mysearchcontrol.h"

#include <QKeyEvent>
#include <limits>

MySearchControl::MySearchControl(QWidget* parent) : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    // A pasted statement longer than a line editor's default 32,767 characters
    // would otherwise run cut short.
    setMaxLength(std::numeric_limits<int>::max());
}

void MySearchControl::keyPressEvent(QKeyEvent* event)
{
    // The key is used up here, also when no one listens to Suche, so that it does
    // not go on to a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit Suche();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
