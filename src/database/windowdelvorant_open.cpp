#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "tools/windowpassword.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTreeWidget>

// Binding a main window to its database file: open, create and close.

namespace {

constexpr int kNotADatabase = 26; // SQLITE_NOTADB: encrypted, wrong key, or no database

// Removes a file when it is there; false only when it stays.
bool removeIfPresent(const QString& path)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    return QFile::remove(path);
}

} // namespace

void WindowDelvorant::setTitleFromFile(const QString& path)
{
    setWindowTitle(QFileInfo(path).fileName());
    setWindowFilePath(path);
}

bool WindowDelvorant::sameFile(const QString& a, const QString& b)
{
    auto key = [](const QString& path) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    };
    return key(a) == key(b);
}

bool WindowDelvorant::fileOpenInAnotherWindow(const QString& path) const
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* other = qobject_cast<WindowDelvorant*>(w);
        if (other && other != this && other->MyDatabaseSQlite->isConnected()
            && sameFile(other->MyDatabaseSQliteFile, path))
            return true;
    }
    return false;
}

bool WindowDelvorant::DatabaseOpen(const QString& file)
{
    // Whichever way the open ends, "Foreign Keys..." follows the connection.
    const auto followConnection = qScopeGuard([this] { updateEditLinksEnabled(); });
    MyDatabaseSQliteFile = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    CurrentDatabase = QStringLiteral("SQlite");
    if (MyDatabaseSQliteFile.isEmpty() || !QFileInfo::exists(MyDatabaseSQliteFile))
        return false;

    setTitleFromFile(MyDatabaseSQliteFile);
    ListboxTabellen()->clear();
    ListboxTableReset();
    ListboxSubtableReset();

    SQLiteDatabase& db = *MyDatabaseSQlite;
    const QString place = QStringLiteral("WindowDelvorant.DatabaseOpen");
    db.setDatabaseFile(MyDatabaseSQliteFile);
    if (!db.connect()) {
        if (db.errorCode() != kNotADatabase) {
            // A file the engine cannot open at all would otherwise look like an
            // empty database.
            IsNotDatabaseErrorSQlite(db, place, QStringLiteral("Connect"));
            return false;
        }
        // Encrypted (or not a database at all, which no key mends): one try with a key.
        const QString key =
            WindowPassword::ShowMe(this, QStringLiteral("OK"), QStringLiteral("Cancel"));
        if (key.isEmpty()) {
            close();
            return false;
        }
        db.setEncryptionKey(key);
        if (!db.connect()) {
            IsNotDatabaseErrorSQlite(db, place, QStringLiteral("Connect"));
            return false;
        }
    }

    if (!checkBeforeWriting(db, place))
        return false;
    CurrentDatabaseUsername = QApplication::applicationName();
    db.setUserName(CurrentDatabaseUsername);
    DatabaseSchemaRebuild();
    return true;
}

bool WindowDelvorant::checkBeforeWriting(SQLiteDatabase& db, const QString& place)
{
    // Nothing is written before the file has been looked at: the switch to
    // multi-user mode rewrites its header, and a damaged file must not have
    // anything committed into it. Each of these ends in at most one entry.
    QString check = QStringLiteral("Connect");
    if (!db.isReadOnly()) {
        if (!db.checkIntact(&check)) {
            const QString reason = db.errorMessage()
                                   + QStringLiteral(" It is open read-only, so that nothing is "
                                                    "written into it.");
            if (!db.connectReadOnly(db.errorCode(), reason)) {
                IsNotDatabaseErrorSQlite(db, place, QStringLiteral("Connect"));
                return false;
            }
        } else if (!db.setMultiUser(true)) {
            // Another program's write transaction keeps the journal as it is; the
            // window works on in the file's own mode.
            IsNotDatabaseErrorSQlite(db, place, QStringLiteral("PRAGMA journal_mode = WAL"));
        }
    }
    if (!db.checkWritable())
        IsNotDatabaseErrorSQlite(db, place, check);
    return true;
}

bool WindowDelvorant::DatabaseNew(const QString& file)
{
    const auto followConnection = qScopeGuard([this] { updateEditLinksEnabled(); });
    MyDatabaseSQliteFile = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    CurrentDatabase = QStringLiteral("SQlite");
    if (MyDatabaseSQliteFile.isEmpty())
        return false;
    const QString path = MyDatabaseSQliteFile;

    // Replacing a file: never one that a window is working on, and never on top of
    // what is left of the old one (a stale journal would be played into the new file).
    const auto replacementRefused = [this, &path] {
        if (!QFileInfo::exists(path))
            return false;
        if (fileOpenInAnotherWindow(path)) {
            ModuleGlobal::ALERT(this, QStringLiteral("The file is open in another window."),
                                QStringLiteral("Close that window first, or choose another name "
                                               "for the new database."));
            return true;
        }
        // Another program with the file open, even idle, would go on writing into
        // the deleted file and lose all it writes.
        if (SQLiteDatabase::fileInUseByAnotherProcess(path)) {
            ModuleGlobal::ALERT(this, QStringLiteral("The file is in use by another program."),
                                QStringLiteral("Close it there first, or choose another name "
                                               "for the new database."));
            return true;
        }
        return false;
    };
    if (replacementRefused())
        return false;
    const QStringList files{path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
                            path + QStringLiteral("-journal")};
    const auto cannotReplace = [this](const QString& p) {
        ModuleGlobal::ALERT(this, QStringLiteral("The existing file could not be replaced."),
                            QStringLiteral("Could not delete ") + QDir::toNativeSeparators(p)
                                + QStringLiteral("."));
        return false;
    };
    // A folder in the way can never be replaced: that is said before anything is
    // asked.
    for (const QString& p : files)
        if (QFileInfo(p).isDir() && !QFileInfo(p).isSymLink())
            return cannotReplace(p);

    // The key comes first: Escape at its prompt cancels, and then no file has been
    // removed or created. The window closes, as after a cancelled key prompt at
    // opening. The second button means a file without encryption.
    const std::optional<QString> key = WindowPassword::Ask(this, QStringLiteral("Encrypt"),
                                                           QStringLiteral("Without Encryption"));
    if (!key) {
        close();
        return false;
    }
    // The prompt let events through: another window may have opened the file.
    if (replacementRefused())
        return false;
    for (const QString& p : files)
        if (!removeIfPresent(p))
            return cannotReplace(p);

    setTitleFromFile(path);
    ListboxTabellen()->clear();
    ListboxTableReset();
    ListboxSubtableReset();

    SQLiteDatabase& db = *MyDatabaseSQlite;
    db.setDatabaseFile(path);
    db.setEncryptionKey(*key);
    if (!db.createDatabaseFile()) {
        IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowDelvorant.DatabaseNew"),
                                 QStringLiteral("Connect"));
        return false;
    }

    db.setMultiUser(true);
    CurrentDatabaseUsername = QApplication::applicationName();
    db.setUserName(CurrentDatabaseUsername);
    DatabaseTriggers();
    DatabaseViews();
    DatabaseTables();
    return true;
}

bool WindowDelvorant::DatabaseReload()
{
    // Opening empties the grids, and with them the names of the tables they were
    // loaded for; a reload of the same file keeps those names.
    const QString table = CurrentTable;
    const QString subTable = CurrentSubTable;
    bool opened = true;
    if (CurrentDatabase == QLatin1String("SQlite") && MyDatabaseSQlite->inTransaction()) {
        // Closing the connection would throw away the transaction the user began:
        // the schema is read again on the connection as it is, inside it.
        ListboxTabellen()->clear();
        ListboxTableReset();
        ListboxSubtableReset();
        DatabaseSchemaRebuild();
    } else {
        DatabaseClose();
        opened = DatabaseOpen(MyDatabaseSQliteFile);
    }
    CurrentTable = table;
    CurrentSubTable = subTable;
    return opened;
}

void WindowDelvorant::DatabaseClose()
{
    // A record set kept past the close would be bound again by a reload.
    CurrentRecordSet.reset();
    CurrentRecordSubSet.reset();
    if (CurrentDatabase == QLatin1String("SQlite"))
        MyDatabaseSQlite->close();
    updateEditLinksEnabled();
}
