#pragma once

#include <QString>
#include <QStringList>

// A kind of file the program opens, saves or accepts by drop. On this platform the
// extension list describes the type; the other fields are kept as the program
// declares them.
struct FileType
{
    QString Name;
    QString Extensions; // ".a;.b", each with its full stop
    QString MacType;
    QString MacCreator;
    QString MimeType;
    bool Imported = false;
    QString ConformsTo;
    QString UTI;
    QString label; // what the file dialogs call the type

    QStringList extensionList() const;
    // The Qt name filter of the open and save dialogs.
    QString filter() const;
    // Whether a file of this name is of the type (any file when there are no extensions).
    bool accepts(const QString& fileName) const;
};

namespace FileTypes {

// Builds the nine types; called once at start.
void _Initialize();

const FileType& SQliteDatabaseExport();
const FileType& SQliteDatabaseImport();
const FileType& SpecialAny();
const FileType& ExportCSV();
const FileType& ExportText();
const FileType& ExportJSON();
const FileType& ImportCSV();
const FileType& ImportTEXT();

// All nine, in the order they are built (the raw byte type has no accessor).
const QList<FileType>& all();

} // namespace FileTypes
