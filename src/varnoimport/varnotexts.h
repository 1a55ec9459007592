#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The texts of the VARNO import: how the server's TABLES, FIELDS, count and
// record replies are read, and the SQL and progress texts built from them.
// Plain functions of values; the runs in varnobuild.cpp and varnorecords.cpp
// send the requests and run the statements.
namespace VARNOtoSQlite {

// Stands for every single quote of a record reply in the stored texts.
inline const QString kApostropheMarker = QStringLiteral("#*@039*#");
// The column that keeps the server's record identifier.
inline const QString kUuidColumn = QStringLiteral("VARNOuuid");
// The file the build leaves in the desktop folder.
inline const QString kDatabaseFileName = QStringLiteral("VARNO8 Daten.sqlite");

// A count above this is no record count: its blocks would not fit the progress bar.
inline constexpr qint64 kMaxRecordCount = 2147483647;

// The most columns a table may have, the engine's limit; a mirrored table's
// rowid and VARNOuuid leave the rest to the server's fields.
inline constexpr int kColumnLimit = 2000;
inline constexpr int kMaxServerFields = kColumnLimit - 2;

// One field of a server table as a column of the mirrored table.
struct FieldDefinition
{
    QString column;     // the trimmed name after ColumnName
    QString serverType; // trimmed
    qint64 length = 0;
};

// The table names of a TABLES reply: its CR-separated lines as written, without
// the empty ones and "MenuItems" (any case). The caller tests for an error reply.
QStringList TableNames(const QString& reply);

// Whether a FIELDS reply reports an unknown field ("#Feld unbekannt#", any case).
bool ReportsUnknownField(const QString& reply);

// The field definitions of a FIELDS reply: one per CR-separated line whose first
// TAB-separated field is not blank; name, type (field 3) and length (field 5)
// trimmed. The caller tests for an error reply. Reading stops after
// kMaxServerFields + 1 fields: more than kMaxServerFields make no table.
QList<FieldDefinition> FieldDefinitions(const QString& reply);

// A server field name as a column name: the words TEXT, Update, Order, Default,
// Index and Alter (any case, whole name) get a trailing "_", blanks become "_"
// and the precomposed umlauts are spelled out.
QString ColumnName(const QString& name);

// The column type for a server type; the length counts for "Alpha" only.
QString SqlType(const QString& serverType, qint64 length);

// The whole number a text begins with after leading white space, with an optional
// sign; a fraction or anything after the digits is ignored. 0 when the text does
// not begin with a number or its magnitude is above `bound`.
qint64 LeadingNumber(const QString& text, qint64 bound);

// The mirrored table's CREATE TABLE: rowid and VARNOuuid, then one column per field.
QString CreateTableStatement(const QString& table, const QList<FieldDefinition>& fields);

// The server's field names of a FIELDS reply, trimmed, in reply order: the text
// before the first TAB of each CR-separated line that is not blank there. Like
// FieldDefinitions, it stops after kMaxServerFields + 1 names.
QStringList ServerFieldNames(const QString& reply);
// The mirrored table's columns for those fields: VARNOuuid, then each name
// rewritten by ColumnName.
QStringList ColumnNames(const QStringList& serverFieldNames);

// The number of records a count reply announces, 0 for no usable number.
qint64 RecordCount(const QString& reply);
// Records per request: 10 for the picture catalogue "Bildkatalog" (any case), else 100.
int BlockSize(const QString& table);
// Requests needed for `count` records in blocks of `blockSize`.
qint64 BlockCount(qint64 count, int blockSize);
// "first-last" of one block.
QString RangeText(qint64 first, qint64 last);
// The progress sheet's text while all records come in one request, and per block.
QString OneRequestProgressText(qint64 count, const QString& table);
QString BlockProgressText(qint64 count, const QString& table, qint64 first, qint64 last);

// The records of a record reply that is not an error reply: the elements between
// characters 2, each split at its characters 1 after a trailing one is removed,
// with every single quote replaced by the apostrophe marker. An element without a
// character 1 or with a blank first field (the record identifier) is no record.
QList<QStringList> Records(const QString& reply);
// The same records handed to `take` one at a time, so that no more than one
// record's values are held beside the reply.
void ForEachRecord(const QString& reply, const std::function<void(const QStringList&)>& take);
// The most values a record of the reply has, counted without splitting it; 0 for
// a reply without records.
qsizetype WidestRecord(const QString& reply);
// A record's values as shown in a message: each in single quotes, joined by commas.
QString ValuesList(const QStringList& values);
// The INSERT of one record into the table, with one parameter per value.
QString InsertStatement(const QString& table, const QStringList& columns, int valueCount);
// What a refused INSERT reports: table, record identifier, the engine's message,
// the column list and the values list.
QString InsertErrorText(const QString& table, const QString& recordId, const QString& engineMessage,
                        const QStringList& columns, const QString& valuesList);

} // namespace VARNOtoSQlite
