/*
 * Presents a SQL script for editing and returns the result as text. ShowMe builds the sheet on the
 * stack, waits in runSheet and then reads SQLCommando. The button handlers therefore have to set
 * that field before they call closeSheet.
 */
#include "tools/windowexecute.h"

#include "controls/textareacode.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "tools/examplescript.h"

#include <QPushButton>

QString WindowExecute::ShowMe(WindowDelvorant* window)
{
    WindowExecute sheet(window);
    sheet.runSheet();
    return sheet.SQLCommando;
}

WindowExecute::WindowExecute(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowExecute"), 800, 450)
{
    makeIconCanvas(8, 6);

    textArea1_ = new TextAreaCode(this);
    textArea1_->setObjectName(QStringLiteral("TextArea1"));
    textArea1_->setGeometry(149, 13, 631, 387);
    textArea1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textArea1_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab moves on to the buttons instead of typing a tab.
    textArea1_->setTabChangesFocus(true);
    textArea1_->setPlainText(ExampleScript());
    setUpSqlEditor(textArea1_);

    makeButtons(QStringLiteral("Execute"), QRect(660, 410, 120, 20), QRect(528, 410, 120, 20));
    // Both buttons have to exist by now, so this follows makeButtons.
    setTabOrder(textArea1_, PushButton2());
    setTabOrder(PushButton2(), PushButton1());
    textArea1_->setFocus();
}

WindowExecute::~WindowExecute() = default;

void WindowExecute::PushButton1_Action()
{
    const QString text = textArea1_->toPlainText();
    // Only a completely empty editor is refused, with the sheet left open; a script of blanks
    // alone still passes.
    if (text.isEmpty()) {
        dialogs().beep();
        return;
    }
    SQLCommando = text;
    closeSheet(true);
}

void WindowExecute::PushButton2_Action()
{
    SQLCommando.clear();
    closeSheet(false);
}
