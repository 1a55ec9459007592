/*
 * Keeps a fixed table of file kinds and turns each kind's extension string into a dialog filter or
 * a test on a file name. _Initialize fills the table, and the named accessors pick entries from it
 * by position, so it has to run before any of them. Both filter and accepts go through
 * extensionList and treat an empty list as "any file".
 */
#include "app/filetypes.h"

#include <QFileInfo>

namespace {

const QString kDatabaseExtensions = QStringLiteral(".sqlite;.db;.sql;.database;.sql3;.sqlite3");
const QString kTextExtensions = QStringLiteral(
    ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt");
const QString kTextConforms = QStringLiteral("public.data, public.content");

// Positions in the table, in exactly the order in which _Initialize appends. Inserting or moving
// an entry in one place without the other makes the accessors answer the wrong type.
enum Index { DbExport, OctetStream, Any, CsvExport, TextExport, JsonExport, CsvImport, TextImport, DbImport };

QList<FileType>& types()
{
    static QList<FileType> list;
    return list;
}

} // namespace

QStringList FileType::extensionList() const
{
    // Empty parts are skipped, so the trailing semicolon of ".binary;" adds no blank extension,
    // which accepts would find at the end of every name.
    QStringList out;
    for (const QString& e : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.append(e);
    return out;
}

QString FileType::filter() const
{
    const QStringList exts = extensionList();
    if (exts.isEmpty())
        return label + QLatin1String(" (*)");
    // Each extension already carries its full stop, so only the star is put in front: ".csv"
    // labelled "CSV Text" becomes "CSV Text (*.csv)".
    QStringList patterns;
    for (const QString& e : exts)
        patterns.append(QLatin1Char('*') + e);
    return label + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool FileType::accepts(const QString& fileName) const
{
    const QStringList exts = extensionList();
    if (exts.isEmpty())
        return true;
    // Only the last path component is compared, so a folder called "x.csv" does not make its
    // contents match.
    const QString name = QFileInfo(fileName).fileName();
    for (const QString& e : exts)
        if (name.endsWith(e, Qt::CaseInsensitive) && name.size() > e.size())
            return true;
    return false;
}

namespace FileTypes {

void _Initialize()
{
    auto make = [](const char* name, const QString& ext, const char* type, const char* creator,
                   bool imported, const QString& conforms, const char* uti, const char* label) {
        FileType t;
        t.Name = QString::fromLatin1(name);
        t.Extensions = ext;
        t.MacType = QString::fromLatin1(type);
        t.MacCreator = QString::fromLatin1(creator);
        t.Imported = imported;
        t.ConformsTo = conforms;
        t.UTI = QString::fromLatin1(uti);
        t.label = QString::fromLatin1(label);
        return t;
    };
    QList<FileType>& list = types();
    // Clearing first keeps the table at nine entries if this runs again, but references handed out
    // by the accessors earlier no longer hold after that.
    list.clear();
    list.append(make("application/sql", kDatabaseExtensions, "????", "", false, {}, "public.sql",
                     "SQLite Database"));
    list.append(make("application/octet-stream", QStringLiteral(".binary;"), "BINA", "hDmp", true,
                     {}, "", "Binary Data"));
    list.append(make("special/any", {}, "????", "????", true, {}, "", "All Files"));
    list.append(make("text/plain", QStringLiteral(".csv"), "TEXT", "????", false, kTextConforms,
                     "public.text", "CSV Text"));
    list.append(make("text/plain", kTextExtensions, "TEXT", "????", false, kTextConforms,
                     "public.text", "Text"));
    list.append(make("text/plain", QStringLiteral(".json"), "TEXT", "????", false, kTextConforms,
                     "public.text", "JSON Text"));
    list.append(make("text/plain", QStringLiteral(".csv"), "TEXT", "", true, kTextConforms,
                     "public.text", "CSV Text"));
    list.append(make("text/plain", kTextExtensions, "TEXT", "", true, kTextConforms, "public.text",
                     "Text"));
    list.append(make("application/sql", kDatabaseExtensions, "????", "????", true, {}, "public.sql",
                     "SQLite Database"));
}

const QList<FileType>& all() { return types(); }

// The accessors return references into the table, not copies; at() requires the position to exist,
// so the table must be filled by then.
const FileType& SQliteDatabaseExport() { return types().at(DbExport); }
const FileType& SQliteDatabaseImport() { return types().at(DbImport); }
const FileType& SpecialAny() { return types().at(Any); }
const FileType& ExportCSV() { return types().at(CsvExport); }
const FileType& ExportText() { return types().at(TextExport); }
const FileType& ExportJSON() { return types().at(JsonExport); }
const FileType& ImportCSV() { return types().at(CsvImport); }
const FileType& ImportTEXT() { return types().at(TextImport); }

} // namespace FileTypes
