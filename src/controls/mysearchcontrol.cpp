#include "controls/mysearchcontrol.h"

#include "app/menubar.h"

#include <QKeyEvent>
#include <limits>

MySearchControl::MySearchControl(QWidget* parent) : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    // A pasted statement longer than a line editor's default 32,767 characters
    // would otherwise run cut short.
    setMaxLength(std::numeric_limits<int>::max());
}

bool MySearchControl::event(QEvent* event)
{
    // Not taking the key here lets the menu's shortcut have it.
    if (event->type() == QEvent::ShortcutOverride
        && MainMenuBar::isMenuKey(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void MySearchControl::keyPressEvent(QKeyEvent* event)
{
    // A menu key arrives here only when its item is not offered now; it still
    // does nothing to the statement.
    if (MainMenuBar::isMenuKey(event)) {
        event->ignore();
        return;
    }
    // The key is used up here, also when no one listens to Suche, so that it does
    // not go on to a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit Suche();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
