#pragma once

#include <QLineEdit>

// The one-line SQL field above each grid of the main window. It shows the statement
// whose result its grid holds; Return or Enter raise Suche, and only they run
// anything: typing alone never does. The keys of the menu's items are the menu's
// here as everywhere in the window: the field never takes them for its own
// editing.
class MySearchControl : public QLineEdit
{
    Q_OBJECT

public:
    explicit MySearchControl(QWidget* parent = nullptr);

    // The statement in the field.
    QString Suchtext() const { return text(); }

signals:
    void Suche();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
