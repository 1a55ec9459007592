#pragma once

#include <QLineEdit>

// The one-line SQL field above each grid of the main window. It shows the statement
// whose result its grid holds; Return or Enter raise Suche, and only they run
// anything: typing alone never does.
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
    void keyPressEvent(QKeyEvent* event) override;
};
