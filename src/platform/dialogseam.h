#pragma once

#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <memory>

class QAction;
class QDialog;
class QMenu;
class QPrinter;
class QWidget;

// Every modal interaction of the program goes through this one interface: message
// boxes, questions, open and save dialogs, page setup and print dialogs, our own
// modal dialogs and sheets, pop-up menus, the beep and opened web addresses. The
// program installs the Qt implementation; tests install one that answers from a
// script and records what was asked, so that nothing ever waits on a window.
class DialogSeam
{
public:
    virtual ~DialogSeam() = default;

    // A note with one OK button. Window-modal over `parent` when one is given,
    // application-modal otherwise.
    virtual void message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                         const QString& informative) = 0;

    // A Yes/No question; true on Yes.
    virtual bool question(QWidget* parent, const QString& text, const QString& informative) = 0;
    // A Yes/No question that can also be left unanswered: answers QMessageBox::Yes,
    // No or Cancel. Escape and closing the box mean Cancel, never No, so that only
    // a No the user chose counts as one.
    virtual QMessageBox::StandardButton questionWithCancel(QWidget* parent, const QString& text,
                                                           const QString& informative) = 0;

    // File dialogs; the empty text means cancelled. `filter` is a Qt name filter list.
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& directory,
                             const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& caption, const QString& proposedPath,
                             const QString& filter) = 0;

    // Page setup and print dialogs on the given printer; true on OK.
    virtual bool pageSetup(QPrinter* printer, QWidget* parent) = 0;
    virtual bool printDialog(QPrinter* printer, QWidget* parent) = 0;

    // Runs one of the program's own dialogs modally (window-modal when it has a
    // parent) and answers its result code, QDialog::Accepted or QDialog::Rejected.
    virtual int exec(QDialog* dialog) = 0;

    // Pops a menu up at a global position and answers the chosen action, or none.
    virtual QAction* popup(QMenu* menu, const QPoint& globalPos) = 0;

    virtual void beep() = 0;
    virtual bool openUrl(const QUrl& url) = 0;

    // A modal window that is open now (a dialog running its own event loop), over
    // the given window when one is given; none when there is none.
    static QWidget* openModal(const QWidget* over = nullptr);

    // The installed seam; the Qt implementation until another one is installed.
    static DialogSeam& instance();
    // Installs a seam and answers the one it replaces.
    static std::unique_ptr<DialogSeam> install(std::unique_ptr<DialogSeam> seam);
};

// The program's own implementation: the real Qt dialogs. The first one made also
// sees to it that no dialog of the process, Qt's own included, opens a file it
// lists: closing such a descriptor would drop this process's locks on an open
// database.
class QtDialogSeam : public DialogSeam
{
public:
    QtDialogSeam();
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
    void beep() override;
    bool openUrl(const QUrl& url) override;
};

inline DialogSeam& dialogs() { return DialogSeam::instance(); }
