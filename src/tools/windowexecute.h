#pragma once

#include "schema/dialogframe.h"

#include <QString>

class TextAreaCode;
class WindowDelvorant;

// The SQL script sheet: a colouring SQL editor that starts with an example script,
// and the buttons "Execute" and "Cancel". It only edits the text; the main window
// runs it.
class WindowExecute : public DialogFrame
{
    Q_OBJECT

public:
    // Shows a new sheet modally over `window` and answers the editor's text as it
    // stands when "Execute" closed the sheet, or the empty text after "Cancel".
    // Every showing starts again from the example script.
    static QString ShowMe(WindowDelvorant* window);

    explicit WindowExecute(WindowDelvorant* window);
    ~WindowExecute() override;

    TextAreaCode* TextArea1() const { return textArea1_; }

protected:
    void PushButton1_Action() override;
    void PushButton2_Action() override;

private:
    QString SQLCommando;
    TextAreaCode* textArea1_ = nullptr;
};
