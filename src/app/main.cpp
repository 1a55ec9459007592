#include "app/app.h"
#include "app/drawing.h"
#include "app/filetypes.h"
#include "app/menubar.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SQlite Delvorant"));
    QApplication::setOrganizationDomain(QStringLiteral("quimbrel.com"));
    ModuleGlobal::InstallApplicationIcon();
    // Quitting is the application's own decision: the start window stands in for
    // the menu bar whenever no main window is open.
    QApplication::setQuitOnLastWindowClosed(false);

    FileTypes::_Initialize();
    App app;
    MainMenuBar::instance();
    app.bindMenuHandlers();

    // Database files named on the command line are the documents the system hands over.
    QStringList documents = QApplication::arguments().mid(1);
    QTimer::singleShot(0, &app, [&app, documents] { app.startUp(documents); });
    const int rc = QApplication::exec();
    app.Event_Close();
    return rc;
}
