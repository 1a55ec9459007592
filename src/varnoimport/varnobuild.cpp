#include "varnoimport/varnobuild.h"

#include "app/helpers.h"
#include "app/windowablaufbalken.h"
#include "platform/dialogseam.h"
#include "platform/sqlitedatabase.h"
#include "varnoimport/varnorecords.h"
#include "varnoimport/varnotexts.h"
#include "varnoimport/varnotosqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace VARNOtoSQlite {

StringList TableNameArray;

namespace {

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

void tell(const QString& text) { ModuleGlobal::ALERT(nullptr, text, QString()); }

void refuseOpenFile()
{
    ModuleGlobal::ALERT(nullptr, QStringLiteral("The file \"%1\" is open in a window.").arg(kDatabaseFileName),
                        QStringLiteral("Close that window first: the database is built anew in its place."));
}

// A name in the target's folder that no file has yet; the engine creates the file.
QString newFileBeside(const QString& target)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString path = info.absolutePath() + QStringLiteral("/.") + info.fileName()
                             + QLatin1Char('.') + ModuleGlobal::GenerateUUID().left(12);
        if (!QFileInfo::exists(path))
            return path;
    }
    return QString();
}

void removeWithCompanions(const QString& path)
{
    QFile::remove(path);
    for (const char* suffix : kCompanions)
        QFile::remove(path + QLatin1String(suffix));
}

// Puts the new file in the target's place. A journal or log of the old file
// would be played into the new one at its first opening, so they go first.
bool replaceTarget(const QString& built, const QString& target, QString& failure)
{
    for (const char* suffix : kCompanions) {
        const QString companion = target + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::remove(companion)) {
            failure = QStringLiteral("Could not delete ") + QDir::toNativeSeparators(companion)
                      + QLatin1Char('.');
            return false;
        }
    }
    if (std::rename(QFile::encodeName(built).constData(), QFile::encodeName(target).constData()) != 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

QString DesktopDatabasePath()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return desktop.isEmpty() ? QString() : QDir(desktop).filePath(kDatabaseFileName);
}

bool CreateDatabase()
{
    if (Busy()) {
        dialogs().beep();
        return false;
    }
    RunGuard run;
    AssignServerSettings();
    const QString target = DesktopDatabasePath();
    if (target.isEmpty())
        return false;
    if (SQLiteDatabase::fileInUse(target)) {
        refuseOpenFile();
        return false;
    }

    // The build writes a file of its own and through a connection of its own, so
    // neither the earlier file nor a load's connection is touched on the way.
    const QString built = newFileBeside(target);
    if (built.isEmpty())
        return false;
    SQLiteDatabase db;
    db.setDatabaseFile(built);
    if (!db.createDatabaseFile()) {
        db.close();
        removeWithCompanions(built);
        return false;
    }
    QStringList skipped;
    CreateDatenbankstruktur(db, skipped);
    db.close();

    // A window may have opened the old file while the build let events through.
    bool placed = false;
    QString failure;
    if (SQLiteDatabase::fileInUse(target)) {
        refuseOpenFile();
    } else if (!replaceTarget(built, target, failure)) {
        ModuleGlobal::ALERT(nullptr, QStringLiteral("The new database could not take the place of \"%1\".")
                                         .arg(QDir::toNativeSeparators(target)),
                            failure);
    } else {
        placed = true;
    }
    if (!placed)
        removeWithCompanions(built);
    else if (!skipped.isEmpty())
        tell(QStringLiteral("CreateDatenbankstruktur, no answer from the server, tables not created: ")
             + skipped.join(QStringLiteral(", ")));
    return placed;
}

void CreateTableArray()
{
    TableNameArray.reset();
    const QString reply = Connect(QStringLiteral("TABLES"));
    if (IsFehler(reply)) {
        tell(QStringLiteral("CreateTableArray.TABLES, ") + reply);
        return;
    }
    for (const QString& name : TableNames(reply))
        TableNameArray.append(name);
}

void CreateDatenbankstruktur(SQLiteDatabase& db, QStringList& skipped)
{
    CreateTableArray();
    const int n = TableNameArray.count();
    WindowAblaufbalken::instance()->ShowMe(nullptr, true);
    bool cancelled = false;
    for (int p = 1; p <= n && !cancelled; ++p) {
        const QString table = TableNameArray.at(p);
        if (!ServerReachable()) {
            skipped << table;
            continue;
        }
        // A Cancel seen here still lets this table be built.
        cancelled = WindowAblaufbalken::instance()->Update(
            QStringLiteral("Lade Datenbankstruktur für Tabelle ") + table + QStringLiteral("..."), n, p);
        const QString reply = Connect(QStringLiteral("FIELDS"), table);
        const QString place = QStringLiteral("CreateDatenbankstruktur, Tabelle: ") + table;
        if (IsFehler(reply)) {
            tell(place + QStringLiteral(", ") + reply);
            continue;
        }
        // No answer at all is no empty table: a bare table would hide the failure.
        if (reply.isEmpty()) {
            skipped << table;
            continue;
        }
        if (ReportsUnknownField(reply))
            tell(place + QStringLiteral(", #Feld unbekannt#"));
        const QString sql = CreateTableStatement(table, FieldDefinitions(reply));
        if (!db.sqlExecuteSingle(sql))
            tell(QStringLiteral("SQLExecute, Tabelle: ") + table + QStringLiteral(", ") + db.errorMessage()
                 + QStringLiteral(", ") + sql);
    }
    WindowAblaufbalken::instance()->close();
}

} // namespace VARNOtoSQlite
