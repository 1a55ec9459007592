#include "mainwindow/windowdelvorant.h"

#include "app/filetypes.h"
#include "app/helpers.h"
#include "app/windowerrorlog.h"
#include "platform/dialogseam.h"
#include "tools/windowpassword.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

// Tools > Backup: a copy of the open database in a file of the user's choice. The
// copy is written to a new file beside the target, read back, and only then put
// in place of the target; until then an existing target stays as it was.

namespace {

constexpr int kCantOpen = 14; // SQLITE_CANTOPEN
constexpr int kIoError = 10;  // SQLITE_IOERR
constexpr int kCorrupt = 11;  // SQLITE_CORRUPT

const QString kPlace = QStringLiteral("WindowDelvorant.DatabaseBackup");

struct Failure
{
    int code = 0;
    QString message;
};

Failure failureOf(const SQLiteDatabase& db) { return {db.errorCode(), db.errorMessage()}; }

// The first column of the first row of a query, or the empty text.
QString firstValue(SQLiteDatabase& db, const QString& sql)
{
    RecordSetPtr rs = db.selectSQL(sql);
    return rs && !rs->eof() ? rs->idxField(1).stringValue() : QString();
}

void removeWithCompanions(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Whether the copy opens with its key, reads whole and holds as many schema
// objects as the database had.
bool verifyCopy(const QString& path, const QString& key, const QString& objects, Failure& failure)
{
    SQLiteDatabase copy;
    copy.setDatabaseFile(path);
    copy.setEncryptionKey(key);
    if (!copy.connect()) {
        failure = failureOf(copy);
        return false;
    }
    const bool whole = firstValue(copy, QStringLiteral("PRAGMA quick_check")) == QLatin1String("ok")
                       && firstValue(copy, QStringLiteral("SELECT count(*) FROM sqlite_master"))
                              == objects;
    copy.close();
    if (!whole)
        failure = {kCorrupt, QStringLiteral("the copy did not read back whole")};
    return whole;
}

// The mode the backup file gets: that of the file it replaces, else that of a new
// file of this process.
mode_t backupMode(const QString& target)
{
    struct stat st;
    if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes the copy beside the target and renames it over the target once it has
// read back whole. On failure the target is untouched and nothing else is left.
bool writeBackup(SQLiteDatabase& source, const QString& target, const QString& key,
                 Failure& failure)
{
    const QFileInfo info(target);
    QString tempPath;
    {
        QTemporaryFile temp(info.absolutePath() + QLatin1String("/.") + info.fileName()
                            + QLatin1String(".XXXXXX"));
        temp.setAutoRemove(false);
        if (!temp.open()) {
            failure = {kCantOpen, QStringLiteral("cannot create a file in ")
                                      + QDir::toNativeSeparators(info.absolutePath()) + QStringLiteral(": ")
                                      + temp.errorString()};
            return false;
        }
        tempPath = temp.fileName();
    }
    auto fail = [&](const Failure& f) {
        removeWithCompanions(tempPath);
        failure = f;
        return false;
    };

    const QString objects = firstValue(source, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (source.error())
        return fail(failureOf(source));
    {
        SQLiteDatabase copy;
        copy.setDatabaseFile(tempPath);
        copy.setEncryptionKey(key);
        if (!copy.createDatabaseFile())
            return fail(failureOf(copy));
        if (!source.backUp(copy))
            return fail(failureOf(source));
        copy.close();
    }
    Failure unread;
    if (!verifyCopy(tempPath, key, objects, unread))
        return fail(unread);

    if (::chmod(QFile::encodeName(tempPath).constData(), backupMode(target)) != 0)
        return fail({kIoError, QStringLiteral("cannot set the mode of the backup file")});
    // A journal or log left beside the old target would be played into the new
    // file at its first opening.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = target + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::remove(companion))
            return fail({kIoError, QStringLiteral("cannot remove ") + QDir::toNativeSeparators(companion)});
    }
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(target).constData())
        != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return fail({kIoError, QStringLiteral("cannot replace %1: %2")
                                   .arg(QDir::toNativeSeparators(target), reason)});
    }
    return true;
}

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

    // The second button makes a copy without encryption; it cancels nothing.
    QString key = WindowPassword::ShowMe(this, QStringLiteral("Encrypt"),
                                         QStringLiteral("Without Encryption"));
    Failure failure;
    const bool written = writeBackup(*MyDatabaseSQlite, target, key, failure);
    key.fill(QLatin1Char(' '));
    if (!written) {
        WindowErrorlog::instance()->ShowMe(this, failure.code, failure.message, kPlace,
                                           QStringLiteral("Backup"));
        ModuleGlobal::ALERT(this, QStringLiteral("The backup could not be written."), failure.message);
        return;
    }
    dialogs().message(this, QMessageBox::NoIcon, QStringLiteral("Backup finished!"), QString());
}
