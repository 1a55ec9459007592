/*
 * Shows a hint below the shared menus and turns its own closing into a program quit.
 */
#include "app/startwindow.h"

#include "app/app.h"
#include "app/menubar.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

StartWindow::StartWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("StartWindow"));
    setWindowTitle(QStringLiteral("SQlite Delvorant"));
    setMenuBar(MainMenuBar::instance()->createMenuBar(this));
    auto* label = new QLabel(tr("Open a database file or create a new one from the File menu."), this);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(24);
    setCentralWidget(label);
    resize(460, 140);
}

void StartWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    App* app = App::instance();
    // The quit is queued so that this close event finishes first. A quit already under way may
    // close this window itself, and isQuitting keeps that from starting another.
    if (app && !app->isQuitting())
        QTimer::singleShot(0, app, [app] { app->quit(); });
}
