#include "app/app.h"

#include "app/filetypes.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "varnoimport/varnobuild.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// The application commands that create main windows: one new main window per
// database file, told at once to open or create its file. The window keeps itself
// alive until it is closed; whatever the open or create answers, the command is done.

namespace {

QString proposedPath(const QString& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(name);
}

// Asks where to create a new database file and creates it in a new main window.
void newDatabaseFromSaveDialog()
{
    const QString path = dialogs().saveFile(nullptr, QString(), proposedPath(QStringLiteral("Database.sqlite")),
                                            FileTypes::SQliteDatabaseExport().filter());
    if (path.isEmpty())
        return;
    auto* window = new WindowDelvorant;
    window->DatabaseNew(path);
}

} // namespace

void App::Event_OpenDocument(const QString& path)
{
    if (path.isEmpty())
        return;
    // A handed-over file is opened without testing that it exists: the window
    // shows what it could do with it.
    auto* window = new WindowDelvorant;
    window->DatabaseOpen(path);
}

void App::Event_NewDocument() { newDatabaseFromSaveDialog(); }

bool App::FileOpen()
{
    const QString path = dialogs().openFile(nullptr, QString(), QString(),
                                            FileTypes::SQliteDatabaseImport().filter());
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    auto* window = new WindowDelvorant;
    window->DatabaseOpen(path);
    return true;
}

bool App::FileNew()
{
    newDatabaseFromSaveDialog();
    return true;
}

bool App::ToolsCreateVARNO8Database()
{
    // The build answers whether a new file took the desktop file's place; only
    // then is there something new to open.
    if (VARNOtoSQlite::CreateDatabase()) {
        const QString path = VARNOtoSQlite::DesktopDatabasePath();
        if (QFileInfo::exists(path)) {
            auto* window = new WindowDelvorant;
            window->DatabaseOpen(path);
        }
    }
    return true;
}
