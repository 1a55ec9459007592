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
    endOpenTransaction();
    DatabaseClose();
    event->accept();
}

void WindowDelvorant::endOpenTransaction()
{
    // A transaction the user began (a typed BEGIN) holds changes that closing the
    // connection would throw away unasked: the user says whether they go into the
    // file. The window closes either way.
    if (CurrentDatabase != QLatin1String("SQlite") || !MyDatabaseSQlite->inTransaction())
        return;
    // A statement a grid still holds (an INSERT ... RETURNING) would keep the
    // COMMIT from ending the transaction.
    CurrentRecordSet.reset();
    CurrentRecordSubSet.reset();
    const bool commit = dialogs().question(
        this, QStringLiteral("Commit the open transaction before closing?"),
        QStringLiteral("A transaction begun in this window is still open. Yes commits its "
                       "changes to the database file; No rolls them back, and they are lost."));
    const QString place = QStringLiteral("WindowDelvorant.Close");
    SQLiteDatabase& db = *MyDatabaseSQlite;
    if (commit) {
        // A COMMIT that fails (a lock another program holds, a full disk) leaves
        // the transaction open: logged, and rolled back as the closing would.
        db.commit();
        if (IsNotDatabaseErrorSQlite(db, place, QStringLiteral("COMMIT")))
            return;
    }
    rollbackChecked(place);
}
