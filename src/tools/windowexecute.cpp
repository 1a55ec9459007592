#include "tools/windowexecute.h"

#include "app/drawing.h"
#include "app/helpers.h"
#include "controls/textareacode.h"
#include "platform/dialogseam.h"
#include "tools/examplescript.h"

#include <QPainter>
#include <QPushButton>

QString WindowExecute::ShowMe(QWidget* window)
{
    WindowExecute sheet(window);
    dialogs().exec(&sheet);
    return sheet.SQLCommando;
}

WindowExecute::WindowExecute(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WindowExecute"));
    setWindowTitle(QString());
    // A sheet: no close, minimise or maximise button, and a fixed size.
    setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(800, 450);

    canvas1_ = new AppIconCanvas(this);
    canvas1_->setObjectName(QStringLiteral("Canvas1"));
    canvas1_->setGeometry(8, 6, 129, 130);
    canvas1_->setFocusPolicy(Qt::NoFocus);
    canvas1_->setAttribute(Qt::WA_TranslucentBackground);

    textArea1_ = new TextAreaCode(this);
    textArea1_->setObjectName(QStringLiteral("TextArea1"));
    textArea1_->setGeometry(149, 13, 631, 387);
    textArea1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textArea1_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab moves on to the buttons instead of typing a tab.
    textArea1_->setTabChangesFocus(true);
    textArea1_->setPlainText(ExampleScript());
    TextArea1_Open();

    pushButton2_ = new QPushButton(QStringLiteral("Cancel"), this);
    pushButton2_->setObjectName(QStringLiteral("PushButton2"));
    pushButton2_->setGeometry(528, 410, 120, 20);
    pushButton2_->setAutoDefault(false);

    pushButton1_ = new QPushButton(QStringLiteral("Execute"), this);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setGeometry(660, 410, 120, 20);
    pushButton1_->setDefault(true);

    setTabOrder(textArea1_, pushButton2_);
    setTabOrder(pushButton2_, pushButton1_);
    textArea1_->setFocus();

    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

WindowExecute::~WindowExecute() = default;

void WindowExecute::TextArea1_Open()
{
    QFont font;
    if (ModuleGlobal::FontInstalliert(QStringLiteral("Source Code Pro"))) {
        font.setFamily(QStringLiteral("Source Code Pro"));
        font.setPointSize(13);
    } else {
        font.setFamily(QStringLiteral("Monaco"));
        font.setPointSize(12);
    }
    // Where the named face is missing, a fixed-width one stands in.
    font.setStyleHint(QFont::Monospace);
    textArea1_->setFont(font);
    textArea1_->Update();
}

void WindowExecute::PushButton1_Action()
{
    const QString text = textArea1_->toPlainText();
    if (text.isEmpty()) {
        dialogs().beep();
        return;
    }
    SQLCommando = text;
    accept();
}

void WindowExecute::PushButton2_Action()
{
    SQLCommando.clear();
    QDialog::reject();
}

// Escape means "Cancel".
void WindowExecute::reject() { PushButton2_Action(); }

void WindowExecute::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    ModuleGlobal::DrawWindowBackground(g, width(), height());
}
