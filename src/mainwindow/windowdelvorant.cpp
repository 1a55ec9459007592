#include "mainwindow/windowdelvorant.h"

#include "app/app.h"
#include "app/drawing.h"
#include "app/windowablaufbalken.h"
#include "controls/mysearchcontrol.h"
#include "controls/qvlistboxprinter.h"
#include "platform/dialogseam.h"

#include <QCloseEvent>
#include <QPainter>

WindowDelvorant::WindowDelvorant(QWidget* parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WindowDelvorant"));
    Layout();
    CreateControls();
    AddMenuHandlers();
    Event_Open();
    resize(minimumSizeHint());
    if (App* app = App::instance())
        app->registerMainWindow(this);
    show();
}

WindowDelvorant::~WindowDelvorant() = default;

void WindowDelvorant::Event_Open()
{
    MyDatabaseSQlite = std::make_unique<SQLiteDatabase>();
    ArrayReportTable.reset();
    ArrayReportXML.reset();
    ReportChanged = false;
}

void WindowDelvorant::Event_Paint(QPainter& painter)
{
    ModuleGlobal::DrawWindowBackground(painter, formArea()->width(), formArea()->height());
}

void WindowDelvorant::closeEvent(QCloseEvent* event)
{
    // An operation under the progress sheet lets events through, this close among
    // them; closing now would free the connection under it. The window closes once
    // the operation has ended.
    if (WindowAblaufbalken::isRunning()) {
        event->ignore();
        if (!closePending_) {
            closePending_ = true;
            WindowAblaufbalken::whenIdle(this, [this] {
                closePending_ = false;
                close();
            });
        }
        return;
    }
    // A sheet over this window runs its own event loop as a stack object of the
    // code that opened it: the window, which would be deleted on closing, must
    // outlive it.
    if (DialogSeam::openModal(this)) {
        event->ignore();
        return;
    }
    // Moving the focus away from the grids ends a cell edit while the connection
    // is still open.
    SearchControlSQLdaten()->setFocus(Qt::OtherFocusReason);
    // Cancel at the question about the user's transaction keeps the window open,
    // and the transaction with it.
    if (!endOpenTransaction()) {
        event->ignore();
        return;
    }
    DatabaseClose();
    event->accept();
}

namespace {

bool usersTransactionOpen(const QString& currentDatabase, SQLiteDatabase& db)
{
    return currentDatabase == QLatin1String("SQlite") && db.inTransaction();
}

} // namespace

int WindowDelvorant::askAboutOpenTransaction()
{
    return dialogs().questionWithCancel(
        this, QStringLiteral("Commit the open transaction before closing?"),
        QStringLiteral("A transaction begun in this window is still open. Yes commits its "
                       "changes to the database file; No rolls them back, and they are lost; "
                       "Cancel keeps the window open with the transaction."));
}

bool WindowDelvorant::askBeforeClosing()
{
    closeAnswer_ = QMessageBox::NoButton;
    // A cell edit ends first, as at closing: its write belongs to what is asked
    // about.
    SearchControlSQLdaten()->setFocus(Qt::OtherFocusReason);
    if (!usersTransactionOpen(CurrentDatabase, *MyDatabaseSQlite))
        return true;
    const int answer = askAboutOpenTransaction();
    if (answer == QMessageBox::Cancel)
        return false;
    closeAnswer_ = answer;
    return true;
}

void WindowDelvorant::forgetCloseAnswer() { closeAnswer_ = QMessageBox::NoButton; }

bool WindowDelvorant::endOpenTransaction()
{
    // A transaction the user began (a typed BEGIN) holds changes that closing the
    // connection would throw away unasked: the user says whether they go into the
    // file, or that the window stays open. Only a No the user chose rolls back.
    const int kept = closeAnswer_;
    closeAnswer_ = QMessageBox::NoButton;
    if (!usersTransactionOpen(CurrentDatabase, *MyDatabaseSQlite))
        return true;
    const int answer = kept != QMessageBox::NoButton ? kept : askAboutOpenTransaction();
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return false;
    // A statement a grid still holds (an INSERT ... RETURNING) would keep the
    // COMMIT from ending the transaction.
    CurrentRecordSet.reset();
    CurrentRecordSubSet.reset();
    const QString place = QStringLiteral("WindowDelvorant.Close");
    SQLiteDatabase& db = *MyDatabaseSQlite;
    if (answer == QMessageBox::Yes) {
        db.commit();
        if (IsNotDatabaseErrorSQlite(db, place, QStringLiteral("COMMIT")))
            return true;
        // A COMMIT that fails (a lock another program holds, a full disk) mostly
        // leaves the transaction open: the user asked for its changes to be kept,
        // so the window stays open with them, for another try or a No.
        if (db.inTransaction()) {
            dialogs().message(
                this, QMessageBox::Warning, QStringLiteral("The open transaction could not be committed."),
                QStringLiteral("Its changes are kept in this window, which stays open; the error log "
                               "says why. Close the window again to commit them once more, or to "
                               "roll them back."));
            return false;
        }
        return true;
    }
    rollbackChecked(place);
    return true;
}
