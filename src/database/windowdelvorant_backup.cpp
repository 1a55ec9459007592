#include "mainwindow/windowdelvorant.h"

#include "app/filetypes.h"
#include "app/helpers.h"
#include "app/windowerrorlog.h"
#include "mainwindow/menutexts.h"
#include "platform/dialogseam.h"
#include "tools/windowpassword.h"

#include <QDir>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

// Tools > Backup: a copy of the open database in a file of the user's choice. The
// copy is written to a new file beside the target, read back, and only then put
// in place of the target; until then an existing target stays as it was. A file
// that a database of this program or another program is using is never replaced.
// The sheet offers Cancel; a cancelled backup leaves the target as it was.

namespace {

const QString kPlace = QStringLiteral("WindowDelvorant.DatabaseBackup");

} // namespace

void WindowDelvorant::DatabaseBackup()
{
    const QString folder = QFileInfo(MyDatabaseSQliteFile).absolutePath();
    const QString proposed = MyDatabaseSQliteFile.isEmpty()
                                 ? QStringLiteral("Database Backup.sqlite")
                                 : QDir(folder).filePath(QStringLiteral("Database Backup.sqlite"));
    const QString chosen = dialogs().saveFile(this, QString(), proposed,
                                              FileTypes::SQliteDatabaseExport().filter());
    if (chosen.isEmpty())
        return;
    const QString target = QFileInfo(chosen).absoluteFilePath();

    // The copy never takes the place of a database that a window is working on.
    if (!MyDatabaseSQliteFile.isEmpty() && sameFile(target, MyDatabaseSQliteFile)) {
        ModuleGlobal::ALERT(this, QStringLiteral("The backup cannot replace the database itself."),
                            QStringLiteral("Choose another name for the backup."));
        return;
    }
    if (fileOpenInAnotherWindow(target)) {
        ModuleGlobal::ALERT(this, QStringLiteral("The file is open in another window."),
                            QStringLiteral("Close that window first, or choose another name "
                                           "for the backup."));
        return;
    }
    if (SQLiteDatabase::fileInUse(target)) {
        // The journal, log or shared-memory file of a database open here: the
        // engine would read the copy as part of that database, or delete it.
        ModuleGlobal::ALERT(this, QStringLiteral("The file belongs to a database open in this program."),
                            QStringLiteral("Choose another name for the backup."));
        return;
    }
    if (SQLiteDatabase::fileHeldForWritingByAnotherProcess(target)) {
        // Whatever that program writes after the swap would go into the replaced
        // file and be lost; one that only reads it loses nothing. Asked again just
        // before the swap.
        ModuleGlobal::ALERT(this, QStringLiteral("The file is in use by another program."),
                            QStringLiteral("Close it there first, or choose another name "
                                           "for the backup."));
        return;
    }

    // The second button makes a copy without encryption; Escape cancels the
    // backup as a cancelled save dialog does, and nothing is written.
    std::optional<QString> answer = WindowPassword::Ask(this, QStringLiteral("Encrypt"),
                                                        QStringLiteral("Without Encryption"));
    if (!answer)
        return;
    QString key = std::move(*answer);
    SQLiteDatabase& db = *MyDatabaseSQlite;
    bool written = false;
    const bool ran = runUnderBusySheet(MenuTexts::backupLabel(GetDatabaseName()),
                                       [&] { written = db.backUpToFile(target, key); }, true);
    key.fill(QLatin1Char(' '));
    if (!ran)
        return;
    if (!written && db.errorCode() == SQLITE_INTERRUPT) {
        // The user's own choice, not a failure: nothing for the error log.
        dialogs().message(this, QMessageBox::NoIcon, QStringLiteral("The backup was cancelled."),
                          QStringLiteral("No file was written or changed."));
        return;
    }
    if (!written) {
        const QString reason = db.errorMessage();
        WindowErrorlog::instance()->ShowMe(this, db.errorCode(), reason, kPlace,
                                           QStringLiteral("Backup"));
        ModuleGlobal::ALERT(this, QStringLiteral("The backup could not be written."), reason);
        return;
    }
    const SQLiteDatabase::PageSizeChange pages = db.pageSizeChange();
    dialogs().message(this, QMessageBox::NoIcon, QStringLiteral("Backup finished!"),
                      pages.to != 0 ? MenuTexts::pageSizeNote(pages.from, pages.to) : QString());
}
