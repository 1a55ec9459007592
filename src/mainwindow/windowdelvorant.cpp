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
    DatabaseClose();
    event->accept();
}
