#pragma once

#include "transfer/fielddefinitiontexts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The import dialog's proposal of the new table's columns, made from the header
// line of the file: plain functions of values.
namespace ImportFields {

// The record-number key column's name for the name field's text: "ID_" + the text.
QString keyName(const QString& tableFieldText);

// The column names for the header line's fields: the bytes decoded in the named
// encoding (a byte-order mark at the start dropped), cut at every delimiter, each
// part made a usable name. "ID" in any letter case becomes "ID_2", an empty part
// "Field", a name already taken gets "_2", "_3", ... (letter case ignored), and an
// empty last part (a line ending with the delimiter) gives no name. `key`, the
// key column's name, counts as taken from the start, so no field shares it.
QStringList fieldNames(const QByteArray& headerLine, const QString& delimiter,
                       const QString& encodingName, const QString& key = QString());
// How many names fieldNames gives, without making them.
qsizetype fieldCount(const QByteArray& headerLine, const QString& delimiter,
                     const QString& encodingName);

// The grid rows proposed for those names: first the record-number key column
// keyName(the name field's text) (INTEGER, primary key), then one TEXT column per
// name; every row ticked for import.
QList<FieldDefinition> proposedRows(const QString& tableFieldText, const QStringList& names);

} // namespace ImportFields
