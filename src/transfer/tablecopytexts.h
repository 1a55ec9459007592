#pragma once

#include "database/schematexts.h"
#include "transfer/fielddefinitiontexts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The table copy's texts: the drag record a table drag carries, the copy dialog's
// rows read from a field list, its result and the INSERT ... SELECT that copies the
// rows inside the engine. Plain functions of values.
namespace TableCopyTexts {

// The private drag type of a table dragged from a schema list.
inline const QString kDragType = QStringLiteral("SQlite.Delvorant");

// Where failures of the copy are logged.
inline const QString kPlaceFields = QStringLiteral("WindowDelvorant.DropCopyTable.SQLFields");
inline const QString kPlaceData = QStringLiteral("WindowDelvorant.DropCopyTable.SQLData");

// The progress sheet's three steps.
inline const QString kProgressCreate = QStringLiteral("Creating Table structure...");
inline const QString kProgressCopy = QStringLiteral("Copy records...");
inline const QString kProgressSave = QStringLiteral("Save records...");

// A table drag: the table's or view's name, the source database file's native
// path and its field list text (lines "name TAB type TAB key position TAB not
// null TAB default", joined by CR).
struct DragRecord
{
    QString table;
    QString file;
    QString fields;
};

// The three fields joined by character 1, as UTF-8; empty when a field holds
// character 1 itself and so could not be told apart from the next one.
QByteArray dragRecord(const DragRecord& record);
// The record read back; nothing unless the text holds exactly three fields.
std::optional<DragRecord> parseDragRecord(const QByteArray& bytes);

// The copy dialog's rows for a field list: one row per line, in the source's
// column order, every row ticked for copying, "Primary Key" ticked for every
// column of the source's key, each row remembering its source column, key
// position, stored default and declared type, and a generated column its kind
// and its expression out of `generated` (matched by name in any letter case). A
// field a line lacks reads as empty.
QList<FieldDefinition> fieldRows(const QString& fieldList,
                                 const QList<SchemaTexts::GeneratedColumn>& generated = {});

// The first generated column whose expression is unknown, so that the copy
// could not create it; empty when there is none.
QString unreadableGeneratedColumn(const QList<FieldDefinition>& rows);

// The first included row whose type is not the one its source column declares
// (compared without regard to letter case); empty when every column of the copy
// keeps its declared type.
QString changedTypeColumn(const QList<FieldDefinition>& rows);

// The note on the copy of a STRICT table that cannot stay STRICT, for the
// column whose type was changed. A type that is not one of the few a STRICT
// table allows would make the copy fail, and one that is could refuse the
// copied values: the copy is made as an ordinary table instead. The
// explanation also names the columns of type ANY that go without a type
// (anyColumns).
inline const QString kNotStrictText = QStringLiteral("The copy will not be STRICT.");
QString notStrictExplanation(const QString& column, const QStringList& anyColumns = {});

// The included rows whose source column declares ANY and whose type is still
// ANY (in any letter case), by name. In a STRICT table ANY keeps every value as
// stored; in a table that is not STRICT it is an ordinary type name of numeric
// affinity, which would turn the text '0012' into the number 12. In the copy of
// a STRICT table that cannot stay STRICT, such a column goes without a type,
// which keeps every value as stored.
QStringList anyColumns(const QList<FieldDefinition>& rows);

// Whether a type read from the source can stand in the copy's definition as it
// is (CopyTypeCheck::keepsType tells it from the engine).
using KeepsType = std::function<bool(const QString& type)>;

// The included rows whose type is still the one read from the source and which
// `keepsType` refuses: written into the copy's definition the type would be
// stored changed, or its words would add constraints the source column does not
// have ("x UNIQUE ON CONFLICT REPLACE", declared as a quoted type, would keep
// one row of many). Such a column is copied without a type; a type typed in its
// place is the user's.
QList<FieldDefinition> untypedRows(const QList<FieldDefinition>& rows, const KeepsType& keepsType);

// The note on a copy that leaves out such types, for their rows, and its
// explanation for the first one's type.
QString untypedText(const QList<FieldDefinition>& rows);
QString untypedExplanation(const QString& type);

// What the copy dialog answers on OK.
struct CopyDescriptor
{
    // The new table's name as typed.
    QString table;
    bool copyRecords = true;
    // The grid's rows at OK, each with its source column.
    QList<FieldDefinition> rows;
    // The included rows, numbered from 1 in grid order.
    QList<int> includedRows;
    // Whether the copy is a STRICT table.
    bool strict = false;
    QString createTable;
};

// A column of untypedRows goes without a type, in `rows` as in the statement.
// A source WITHOUT ROWID gives a copy WITHOUT ROWID. A STRICT source gives a
// STRICT copy while every column of the copy keeps its declared type
// (changedTypeColumn), so that the values keep their types; otherwise an
// ordinary table, whose anyColumns go without a type.
CopyDescriptor copyDescriptor(const QString& table, bool copyRecords,
                              const QList<FieldDefinition>& rows,
                              const FieldDefinitionTexts::QuoteName& quote,
                              const KeepsType& keepsType, bool withoutRowid = false,
                              bool strictSource = false);

// "INSERT INTO <new> (<column>, ...) SELECT <source column>, ... FROM
// [<schema>.]<source>": each included row's values come from its own source
// column, named, whatever rows were removed, reordered or unticked; a generated
// column computes its own and is left out. `schema` is
// a plain schema name, or empty for the connection's own database. Empty when
// no included row has a source column.
// `sourceColumns` are the source's columns as "SELECT *" gives them. When the
// included rows take exactly these, in this order, the statement is "INSERT INTO
// <new> SELECT * FROM <source>": the same rows, and the engine can copy a table
// of the same definition record by record instead of value by value.
QString insertSelectStatement(const QString& newTable, const QString& schema,
                              const QString& sourceTable, const QList<FieldDefinition>& rows,
                              const FieldDefinitionTexts::QuoteName& quote,
                              const QStringList& sourceColumns = {});

} // namespace TableCopyTexts
