#pragma once

#include "schema/dialogframe.h"

#include <QString>

class QLabel;
class QLineEdit;
class TextAreaCode;

// The view editor: shows a CREATE VIEW text and saves it all or nothing. Save drops
// the view named in the sheet (when one is named) and runs the edited text in one
// transaction on the main window's connection; after a save the main window reads
// its file again. An empty name means a new view: nothing is dropped.
class WindowView : public DialogFrame
{
    Q_OBJECT

public:
    static void ShowMe(WindowDelvorant* mainWindow, const QString& sql, const QString& viewName);

    explicit WindowView(WindowDelvorant* window);
    ~WindowView() override;

    QLabel* Label1() const { return label1_; }
    QLineEdit* TextFieldName() const { return textFieldName_; }
    TextAreaCode* textAreaCode() const { return textAreaCode_; }
    QPushButton* PushButton3() const { return helpButton(); }

    // Drops the view (when a name is given) and runs the text, in one transaction
    // on the window's connection; every failure is logged and rolled back. True
    // when the transaction was committed.
    static bool saveView(WindowDelvorant& window, const QString& viewName, const QString& sql);

protected:
    void PushButton1_Action() override;

private:
    QLabel* label1_ = nullptr;
    QLineEdit* textFieldName_ = nullptr;
    TextAreaCode* textAreaCode_ = nullptr;
    bool saved_ = false;
};
