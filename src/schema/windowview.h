#pragma once

#include "schema/dialogframe.h"

#include <QString>

class QLabel;
class QLineEdit;
class TextAreaCode;

// The view editor: shows a CREATE VIEW text and saves it all or nothing. Save drops
// the view named in the sheet (when one is named) and runs the edited text, which
// may hold several statements, in one transaction on the main window's connection
// (a savepoint within a transaction the user began); after a save the main window
// reads its file again. An empty name means a new view: nothing is dropped.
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
    // on the window's connection, or in one savepoint within the user's open
    // transaction; every failure is logged and rolled back. Statements of the text
    // that begin or end a transaction, and key and cipher pragmas, are refused.
    // True when the writes stand (committed, or released into the user's
    // transaction).
    static bool saveView(WindowDelvorant& window, const QString& viewName, const QString& sql);

protected:
    void PushButton1_Action() override;

private:
    QLabel* label1_ = nullptr;
    QLineEdit* textFieldName_ = nullptr;
    TextAreaCode* textAreaCode_ = nullptr;
    bool saved_ = false;
};
