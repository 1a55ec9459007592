#pragma once

#include "platform/dialogseam.h"

#include <QDialog>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <deque>
#include <functional>

// The dialog seam of the tests: answers every prompt from a script the test sets
// up beforehand and records what was asked. Notes need no answer; a question, file
// dialog, dialog or menu without a scripted answer is recorded in `unexpected` and
// answered as cancelled, so a test fails instead of waiting on a window.
class ScriptedDialogs : public DialogSeam
{
public:
    struct Call
    {
        QString kind;        // "message", "question", "openFile", "saveFile", "pageSetup",
                             // "print", "dialog", "popup"
        QString text;        // message text, caption, dialog class or object name
        QString informative; // explanation, proposed path or filter
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool modalToWindow = false; // a parent window was given
        bool offersCancel = false;  // a question with Cancel beside Yes and No
    };

    void answerQuestion(bool yes);
    // Yes, No or Cancel; a Yes/No question takes Cancel as No.
    void answerQuestion(QMessageBox::StandardButton button);
    void answerOpenFile(const QString& path);
    void answerSaveFile(const QString& path);
    void answerPageSetup(bool ok);
    void answerPrint(bool ok, std::function<void(QPrinter*)> configure = {});
    // Accepts the print dialog with the printer writing a PDF to `path`.
    void answerPrintToPdf(const QString& path);
    // The handler gets the dialog, may fill and click it, and answers its result
    // code (QDialog::Accepted or QDialog::Rejected).
    void answerDialog(std::function<int(QDialog*)> handler);
    void answerPopup(std::function<QAction*(QMenu*)> handler);

    // Calls of one kind, in order.
    QList<Call> callsOf(const QString& kind) const;
    // Answers that were scripted but never asked for.
    int pendingAnswers() const { return int(answers_.size()); }

    QList<Call> calls;
    QStringList unexpected;
    int beeps = 0;
    QList<QUrl> openedUrls;

    void message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                 const QString& informative) override;
    bool question(QWidget* parent, const QString& text, const QString& informative) override;
    QMessageBox::StandardButton questionWithCancel(QWidget* parent, const QString& text,
                                                   const QString& informative) override;
    QString openFile(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& caption, const QString& proposedPath,
                     const QString& filter) override;
    bool pageSetup(QPrinter* printer, QWidget* parent) override;
    bool printDialog(QPrinter* printer, QWidget* parent) override;
    int exec(QDialog* dialog) override;
    QAction* popup(QMenu* menu, const QPoint& globalPos) override;
    void beep() override { ++beeps; }
    bool openUrl(const QUrl& url) override
    {
        openedUrls.append(url);
        return true;
    }

private:
    struct Answer
    {
        QString kind;
        bool yes = false;
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        QString path;
        std::function<void(QPrinter*)> configure;
        std::function<int(QDialog*)> dialog;
        std::function<QAction*(QMenu*)> popup;
    };
    // The next answer when it is of the given kind; otherwise records the call as
    // unexpected and answers nothing.
    bool take(const QString& kind, const QString& what, Answer& out);

    std::deque<Answer> answers_;
};

// Answers the next dialog when it is a `Dialog`: `adjust` may change its form,
// then its first button (OK) is clicked and the dialog's own result answered.
// Any other dialog is answered as cancelled.
template <class Dialog>
void answerWithOk(ScriptedDialogs& seam, std::function<void(Dialog*)> adjust = {})
{
    seam.answerDialog([adjust](QDialog* d) {
        auto* dialog = qobject_cast<Dialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        if (adjust)
            adjust(dialog);
        dialog->PushButton1()->click();
        return d->result();
    });
}

// Installs a ScriptedDialogs for the lifetime of the object and puts the previous
// seam back afterwards.
class ScopedDialogs
{
public:
    ScopedDialogs();
    ~ScopedDialogs();
    ScriptedDialogs* operator->() { return seam_; }
    ScriptedDialogs& operator*() { return *seam_; }

private:
    ScriptedDialogs* seam_;
    std::unique_ptr<DialogSeam> previous_;
};
