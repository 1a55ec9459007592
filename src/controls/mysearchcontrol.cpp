#include "controls/mysearchcontrol.h"

#include <QKeyEvent>

MySearchControl::MySearchControl(QWidget* parent) : QLineEdit(parent)
{
    setClearButtonEnabled(true);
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
