#include "mainwindow/windowdelvorant.h"

#include "app/app.h"
#include "database/schematexts.h"
#include "mainwindow/schemalistbox.h"

// The window's relation list, and whether its file was built by the outside
// product's import.

void WindowDelvorant::DatabaseForeignKeys()
{
    ArrayRelationen.reset();

    // The engine lists a foreign key over several columns as one row per column
    // pair; each becomes a record of its own.
    for (int i = 1; i <= ArrayTabellen.lastIndex(); ++i) {
        const QString table = ArrayTabellen.at(i);
        RecordSetPtr rs = SQLSelect(QStringLiteral("PRAGMA foreign_key_list(")
                                    + GetTableWithQuotes(table) + QStringLiteral(");"));
        if (!rs)
            continue;
        for (; !rs->eof(); rs->moveNext())
            ArrayRelationen.append(SchemaTexts::foreignKeyRelation(
                table, rs->idxField(3).stringValue(), rs->idxField(4).stringValue(),
                rs->idxField(5).stringValue()));
        rs->close();
    }

    // Stored relations belong to a file name, whatever folder the file is in.
    for (const QString& record : App::RelationsOf(GetDatabaseName()))
        ArrayRelationen.append(record);
}

bool WindowDelvorant::IsVARNOdatabase()
{
    static const char* const kVarnoTables[] = {
        "AGS",           "Angebote", "Automator",   "Banken", "Berufskennzeichen", "Finanzamtmeldungen",
        "Eigene_Konten", "ELWRG",    "EMailkonten", "Etats",  "Etiketten"};
    // Every row counts, child rows of expanded tables too, once per name it equals.
    SchemaListBox* list = schemaList();
    int count = 0;
    const int rows = list->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString name = list->cell(row, 0);
        for (const char* varno : kVarnoTables)
            if (name.compare(QLatin1String(varno), Qt::CaseInsensitive) == 0)
                ++count;
    }
    return count > 8;
}

void WindowDelvorant::RelationsDelete(const QString& databaseName)
{
    // Records read from foreign keys have no owner and stay.
    StringList kept;
    for (int i = 1; i <= ArrayRelationen.lastIndex(); ++i) {
        const QString record = ArrayRelationen.at(i);
        if (record.section(QLatin1Char('\t'), 0, 0).compare(databaseName, Qt::CaseInsensitive) != 0)
            kept.append(record);
    }
    ArrayRelationen = kept;
}
