/*
 * Asks for a database key in a modal sheet and reports which of three ways it ended. Ask builds
 * the sheet, runs it and then reads two fields that the handlers leave behind: answered_ says
 * whether a button was pressed, tempPassword_ holds the text. ShowMe is a thin layer over Ask for
 * callers that need only two outcomes.
 */
#include "tools/windowpassword.h"

#include "app/drawing.h"
#include "platform/dialogseam.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

QString WindowPassword::ShowMe(QWidget* window, const QString& okCaption,
                               const QString& cancelCaption)
{
    // Dismissal and the second button both become the empty text here, so a caller that must tell
    // them apart needs Ask.
    return Ask(window, okCaption, cancelCaption).value_or(QString());
}

std::optional<QString> WindowPassword::Ask(QWidget* window, const QString& okCaption,
                                           const QString& secondCaption)
{
    WindowPassword sheet(window);
    sheet.pushButton1_->setText(okCaption);
    sheet.pushButton2_->setText(secondCaption);
    sheet.textField1_->setFocus();
    dialogs().exec(&sheet);
    // The text alone cannot decide this: it is empty after the second button and after Escape
    // alike.
    if (!sheet.answered_)
        return std::nullopt;
    return sheet.tempPassword_;
}

WindowPassword::WindowPassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WindowPassword"));
    setWindowTitle(QStringLiteral("Database Password"));
    // A sheet: no close, minimise or maximise button, and a fixed size.
    setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(474, 150);

    canvas1_ = new AppIconCanvas(this);
    canvas1_->setObjectName(QStringLiteral("Canvas1"));
    canvas1_->setGeometry(11, 10, 129, 130);
    canvas1_->setFocusPolicy(Qt::NoFocus);
    canvas1_->setAttribute(Qt::WA_TranslucentBackground);

    label1_ = new QLabel(QStringLiteral("Database Password"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(152, 18, 120, 20);
    label1_->setFont(ModuleGlobal::ArialFont());

    textField1_ = new QLineEdit(this);
    textField1_->setObjectName(QStringLiteral("TextField1"));
    textField1_->setGeometry(284, 18, 170, 22);
    textField1_->setFont(ModuleGlobal::ArialFont());
    textField1_->setEchoMode(QLineEdit::Password);

    pushButton2_ = new QPushButton(QStringLiteral("Cancel"), this);
    pushButton2_->setObjectName(QStringLiteral("PushButton2"));
    pushButton2_->setGeometry(166, 112, 140, 20);
    // Without auto-default, this button does not take over Enter when it has the focus; Enter
    // still presses the default button.
    pushButton2_->setAutoDefault(false);

    pushButton1_ = new QPushButton(QStringLiteral("OK"), this);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setGeometry(314, 112, 140, 20);
    pushButton1_->setDefault(true);

    setTabOrder(textField1_, pushButton2_);
    setTabOrder(pushButton2_, pushButton1_);

    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

WindowPassword::~WindowPassword() = default;

void WindowPassword::PushButton1_Action()
{
    const QString text = textField1_->text();
    // The empty text is the second button's answer, so it must not leave through this one.
    if (text.isEmpty()) {
        dialogs().beep();
        return;
    }
    tempPassword_ = text;
    answered_ = true;
    accept();
}

void WindowPassword::PushButton2_Action()
{
    tempPassword_.clear();
    answered_ = true;
    // The base class is called by name on purpose: this class's own reject() would set answered_
    // back to false, and Ask would report a dismissal.
    QDialog::reject();
}

// Escape and the window manager's close press neither button: where the second
// button means a file without encryption, they must not write one.
void WindowPassword::reject()
{
    tempPassword_.clear();
    answered_ = false;
    QDialog::reject();
}

void WindowPassword::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    ModuleGlobal::DrawWindowBackground(g, width(), height());
}
