#pragma once

#include "platform/stringlist.h"

#include <QList>
#include <QString>
#include <functional>

// The texts the schema readers build from what the engine reports: the field list
// of a table, the record-count text, relation records read from foreign keys and
// the example CREATE VIEW text. Plain functions of values; the main window reads
// the values and calls them.
namespace SchemaTexts {

// The note on a name the file already holds, naming the kind of the object that
// holds it ("table", "view" or "index", as sqlite_master's type column has it):
// "The index <name> already exists." when it is of the kind the user is creating,
// else "A table named <name> already exists.", "An index named <name> ...".
QString nameTakenText(const QString& kind, const QString& name, const QString& creating);

// One column as "PRAGMA table_xinfo" reports it, every value as text.
struct Field
{
    QString name;
    QString type;
    QString pk;      // position in the primary key, "0" outside it
    QString notNull; // "1" or "0"
    QString defaultValue;
    // A generated column's kind, "VIRTUAL" or "STORED"; empty for any other.
    QString generated = QString();
};

// The kind of a generated column for the engine's "hidden" value of the column
// (2 virtual, 3 stored); empty for any other value.
QString generatedKind(const QString& hidden);

// One line per column, in column order, lines joined by CR: name, type, key
// position, not-null flag and default, joined by TAB, and for a generated
// column a sixth field with its kind.
QString fieldListText(const QList<Field>& fields);

// A generated column as its table's CREATE TABLE text defines it.
struct GeneratedColumn
{
    QString name;
    // The expression between the parentheses after AS, on one line.
    QString expression;
    bool stored = false;
};

// The generated columns of a CREATE TABLE text, in column order, read with the
// engine's tokenization: only the first statement of the text counts, and
// parentheses, commas and the word AS inside strings, quoted names and comments
// are no part of the structure.
QList<GeneratedColumn> generatedColumns(const QString& createTable);

// What a copy of a table needs besides its field list.
struct TableShape
{
    bool withoutRowid = false;
    bool strict = false;
    QList<GeneratedColumn> generated;
};

// Whether the field list can carry the column: a TAB, CR or LF in its name, type
// or default would split its line and misplace every value after it.
bool fitsFieldList(const Field& field);

// "<count> Records"; the empty text for a count of 0 or none.
QString recordCountText(const QString& count);

// A relation record from one row of "PRAGMA foreign_key_list": no owner, the
// table, the row's from column cut at its first two commas, the parent table and
// its to column cut the same way; seven fields joined by TAB.
QString foreignKeyRelation(const QString& table, const QString& parentTable, const QString& from,
                           const QString& to);

// One column of the table an example view is written for.
struct ViewColumn
{
    QString name;
    QString pk;
};

// The example CREATE VIEW text for a table: its columns under upper-case
// aliases, then a join line for each relation record that starts from the table
// and belongs to no other file, or a commented example join when the window has
// no relation record at all. Every line ends with `separator`. Names stand bare
// where they can and are quoted by `quote` (GetTableWithQuotes) otherwise, so
// that the text is one statement whatever the file's names hold.
QString viewExampleText(const QString& table, const QList<ViewColumn>& columns,
                        const StringList& relations, const QString& databaseName,
                        const QString& separator,
                        const std::function<QString(const QString&)>& quote);

} // namespace SchemaTexts
