/*
 * Plays the user for code that prompts through the dialog seam. The answer methods append to one
 * queue, and a prompt that needs an answer first logs itself in `calls`, then asks `take` for the
 * front of that queue. Answers of all kinds share this order, so a test must script them in the
 * sequence in which the program will ask. Handlers run at the moment of the prompt, not when they
 * are scripted. ScopedDialogs puts such a seam in place and restores the one before it.
 */
#include "scripteddialogs.h"

#include <QDialog>
#include <QMenu>
#include <QPrinter>

void ScriptedDialogs::answerQuestion(bool yes)
{
    answerQuestion(yes ? QMessageBox::Yes : QMessageBox::No);
}

void ScriptedDialogs::answerQuestion(QMessageBox::StandardButton button)
{
    Answer a;
    a.kind = "question";
    // Both fields are filled because `question` reads `yes` and `questionWithCancel` reads
    // `button`; Cancel gives yes = false, which a Yes/No question takes as No.
    a.yes = button == QMessageBox::Yes;
    a.button = button;
    answers_.push_back(a);
}

void ScriptedDialogs::answerOpenFile(const QString& path)
{
    Answer a;
    a.kind = "openFile";
    a.path = path;
    answers_.push_back(a);
}

void ScriptedDialogs::answerSaveFile(const QString& path)
{
    Answer a;
    a.kind = "saveFile";
    a.path = path;
    answers_.push_back(a);
}

void ScriptedDialogs::answerPageSetup(bool ok)
{
    Answer a;
    a.kind = "pageSetup";
    a.yes = ok;
    answers_.push_back(a);
}

void ScriptedDialogs::answerPrint(bool ok, std::function<void(QPrinter*)> configure)
{
    Answer a;
    a.kind = "print";
    a.yes = ok;
    a.configure = std::move(configure);
    answers_.push_back(a);
}

void ScriptedDialogs::answerPrintToPdf(const QString& path)
{
    // The path is captured by value, since the handler runs later, when the caller's string may be
    // gone.
    answerPrint(true, [path](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
    });
}

void ScriptedDialogs::answerDialog(std::function<int(QDialog*)> handler)
{
    Answer a;
    a.kind = "dialog";
    a.dialog = std::move(handler);
    answers_.push_back(a);
}

void ScriptedDialogs::answerPopup(std::function<QAction*(QMenu*)> handler)
{
    Answer a;
    a.kind = "popup";
    a.popup = std::move(handler);
    answers_.push_back(a);
}

QList<ScriptedDialogs::Call> ScriptedDialogs::callsOf(const QString& kind) const
{
    QList<Call> out;
    for (const Call& c : calls)
        if (c.kind == kind)
            out.append(c);
    return out;
}

bool ScriptedDialogs::take(const QString& kind, const QString& what, Answer& out)
{
    // A mismatch leaves the queue as it is: with an "openFile" answer in front, a question is
    // refused and the file answer still waits for the next openFile call.
    if (answers_.empty() || answers_.front().kind != kind) {
        unexpected.append(kind + ": " + what);
        return false;
    }
    out = std::move(answers_.front());
    // Removed before the caller runs a handler, so a prompt opened from inside that handler meets
    // the next answer.
    answers_.pop_front();
    return true;
}

void ScriptedDialogs::message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                              const QString& informative)
{
    calls.append({"message", text, informative, icon, parent != nullptr});
}

bool ScriptedDialogs::question(QWidget* parent, const QString& text, const QString& informative)
{
    calls.append({"question", text, informative, QMessageBox::Question, parent != nullptr});
    Answer a;
    return take("question", text, a) && a.yes;
}

QMessageBox::StandardButton ScriptedDialogs::questionWithCancel(QWidget* parent, const QString& text,
                                                                const QString& informative)
{
    // The kind stays "question", so `callsOf` finds both forms; only the last field tells them
    // apart.
    calls.append({"question", text, informative, QMessageBox::Question, parent != nullptr, true});
    Answer a;
    return take("question", text, a) ? a.button : QMessageBox::Cancel;
}

QString ScriptedDialogs::openFile(QWidget* parent, const QString& caption, const QString&,
                                  const QString& filter)
{
    calls.append({"openFile", caption, filter, QMessageBox::NoIcon, parent != nullptr});
    Answer a;
    // An empty path stands for a cancelled dialog, so scripting one has the same result as having
    // no answer, but without an entry in `unexpected`.
    return take("openFile", filter, a) ? a.path : QString();
}

QString ScriptedDialogs::saveFile(QWidget* parent, const QString& caption,
                                  const QString& proposedPath, const QString&)
{
    calls.append({"saveFile", caption, proposedPath, QMessageBox::NoIcon, parent != nullptr});
    Answer a;
    return take("saveFile", proposedPath, a) ? a.path : QString();
}

bool ScriptedDialogs::pageSetup(QPrinter*, QWidget* parent)
{
    calls.append({"pageSetup", QString(), QString(), QMessageBox::NoIcon, parent != nullptr});
    Answer a;
    return take("pageSetup", QString(), a) && a.yes;
}

bool ScriptedDialogs::printDialog(QPrinter* printer, QWidget* parent)
{
    calls.append({"print", QString(), QString(), QMessageBox::NoIcon, parent != nullptr});
    Answer a;
    if (!take("print", QString(), a))
        return false;
    // Runs before the result is returned, so the printer is configured even when the scripted
    // answer is a refusal.
    if (a.configure)
        a.configure(printer);
    return a.yes;
}

int ScriptedDialogs::exec(QDialog* dialog)
{
    // A dialog without an object name is logged under its class name, so the entry can still be
    // identified.
    const QString name = dialog->objectName().isEmpty()
                             ? QString::fromLatin1(dialog->metaObject()->className())
                             : dialog->objectName();
    calls.append({"dialog", name, dialog->windowTitle(), QMessageBox::NoIcon,
                  dialog->parentWidget() != nullptr});
    Answer a;
    if (!take("dialog", name, a))
        return QDialog::Rejected;
    // The dialog is not executed here; the handler works on it directly. The check matters because
    // calling an empty std::function throws.
    return a.dialog ? a.dialog(dialog) : QDialog::Rejected;
}

QAction* ScriptedDialogs::popup(QMenu* menu, const QPoint&)
{
    calls.append({"popup", menu->title(), QString(), QMessageBox::NoIcon, false});
    Answer a;
    if (!take("popup", menu->title(), a))
        return nullptr;
    return a.popup ? a.popup(menu) : nullptr;
}

ScopedDialogs::ScopedDialogs()
{
    auto seam = std::make_unique<ScriptedDialogs>();
    // Taken before the move, which leaves `seam` null; `seam_` does not own the object.
    seam_ = seam.get();
    previous_ = DialogSeam::install(std::move(seam));
}

ScopedDialogs::~ScopedDialogs() { DialogSeam::install(std::move(previous_)); }
