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

// Whether the desktop file may be replaced now; a note when it is open here or
// in another program, which would go on writing into the replaced file.
bool targetFree(const QString& target)
{
    if (SQLiteDatabase::fileInUse(target)) {
        ModuleGlobal::ALERT(nullptr, QStringLiteral("The file \"%1\" is open in a window.").arg(kDatabaseFileName),
                            QStringLiteral("Close that window first: the database is built anew in its place."));
        return false;
    }
    if (SQLiteDatabase::fileInUseByAnotherProcess(target)) {
        ModuleGlobal::ALERT(nullptr,
                            QStringLiteral("The file \"%1\" is in use by another program.").arg(kDatabaseFileName),
                            QStringLiteral("Close it there first: the database is built anew in its place."));
        return false;
    }
    return true;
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
    if (!AssignServerSettings())
        return false;
    const QString target = DesktopDatabasePath();
    if (target.isEmpty() || !targetFree(target))
        return false;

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
    const int tables = CreateDatenbankstruktur(db, skipped);
    db.close();

    // An earlier file may hold loaded records: a server that answered nothing
    // usable does not put an empty file in its place. A window or another program
    // may have opened the old file while the build let events through.
    const bool kept = tables == 0 && QFileInfo::exists(target);
    bool placed = false;
    if (kept) {
        tell(QStringLiteral("No table was built: \"%1\" was kept as it was.").arg(kDatabaseFileName));
    } else if (targetFree(target)) {
        QString failure;
        placed = replaceTarget(built, target, failure);
        if (!placed)
            ModuleGlobal::ALERT(nullptr, QStringLiteral("The new database could not take the place of \"%1\".")
                                             .arg(QDir::toNativeSeparators(target)),
                                failure);
    }
    if (!placed)
        removeWithCompanions(built);
    if (!skipped.isEmpty() && (placed || kept))
        tell(QStringLiteral("CreateDatenbankstruktur, no answer from the server, tables not created: ")
             + skipped.join(QStringLiteral(", ")));
    return placed;
}

void CreateTableArray()
{
    TableNameArray.reset();
    const QString reply = Connect(QStringLiteral("TABLES"));
    if (LastRequestFailure() == RequestFailure::TooLarge) {
        tell(QStringLiteral("CreateTableArray.TABLES, ") + TooLargeText());
        return;
    }
    if (IsFehler(reply)) {
        tell(QStringLiteral("CreateTableArray.TABLES, ") + reply);
        return;
    }
    for (const QString& name : TableNames(reply))
        TableNameArray.append(name);
}

int CreateDatenbankstruktur(SQLiteDatabase& db, QStringList& skipped)
{
    // The sheet comes first, so that its Cancel also ends a TABLES request that waits.
    // A window's operation may have begun under the questions asked before.
    if (!WindowAblaufbalken::begin(nullptr, true))
        return 0;
    CreateTableArray();
    const int n = TableNameArray.count();
    int created = 0;
    bool cancelled = WindowAblaufbalken::instance()->Abgebrochen();
    for (int p = 1; p <= n && !cancelled; ++p) {
        const QString table = TableNameArray.at(p);
        if (!ServerReachable()) {
            skipped << table;
            continue;
        }
        // A Cancel seen here still lets this table be built; one pressed while its
        // request waits ends the request and the build.
        cancelled = WindowAblaufbalken::instance()->Update(
            QStringLiteral("Lade Datenbankstruktur für Tabelle ") + table + QStringLiteral("..."), n, p);
        const QString reply = Connect(QStringLiteral("FIELDS"), table);
        const QString place = QStringLiteral("CreateDatenbankstruktur, Tabelle: ") + table;
        if (LastRequestFailure() == RequestFailure::Cancelled)
            break;
        if (LastRequestFailure() == RequestFailure::TooLarge) {
            tell(place + QStringLiteral(", ") + TooLargeText() + QStringLiteral(": the build stopped there"));
            break;
        }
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
        const QList<FieldDefinition> fields = FieldDefinitions(reply);
        if (fields.size() > kMaxServerFields) {
            tell(place + QStringLiteral(", the server named more than %1 fields, more than a table can take: "
                                        "the table was not built")
                             .arg(kMaxServerFields));
            continue;
        }
        const QString sql = CreateTableStatement(table, fields);
        if (db.sqlExecuteSingle(sql))
            ++created;
        else
            tell(QStringLiteral("SQLExecute, Tabelle: ") + table + QStringLiteral(", ") + db.errorMessage()
                 + QStringLiteral(", ") + sql);
    }
    WindowAblaufbalken::instance()->close();
    return created;
}

} // namespace VARNOtoSQlite
