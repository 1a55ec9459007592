#pragma once

#include "schema/tabletexts.h"

#include <QList>
#include <QString>

// One row of the import and copy dialogs' field-definition grid: a column of the
// new table, and whether it is created at all ("Imp.").
struct FieldDefinition : TableTexts::FieldRow
{
    bool included = true;
    // Copy dialog only: the source column the row's values come from, its place
    // in the source's primary key (0: not in it), its default as the engine
    // stored it, which is SQL text already, and its declared type. The import
    // leaves them empty.
    QString sourceColumn = QString();
    int keyPosition = 0;
    QString storedDefault = QString();
    QString sourceType = QString();
    // Copy dialog only: a generated column's kind ("VIRTUAL" or "STORED") and its
    // expression as the source's definition writes it; empty for other columns.
    // A generated column is created with its expression and never filled.
    QString generated = QString();
    QString generatedExpression = QString();
};

// The texts the import and copy dialogs build from their grid: plain functions of
// values. The dialogs gather the rows and call them.
namespace FieldDefinitionTexts {

using QuoteName = TableTexts::QuoteName;

// Whether a row becomes a column: "Imp." ticked and a name typed.
bool isIncluded(const FieldDefinition& row);

// The included rows, numbered from 1 (the grid's first row is 1), in grid order.
QList<int> includedRows(const QList<FieldDefinition>& rows);

// The included-row numbers joined by "," with no blanks; empty when none.
QString includedRowList(const QList<int>& rows);

// "CREATE TABLE <table> (<column>, <column>)" on one line: the table always quoted,
// each included row's column text as the table editor writes it. Without included
// rows the parentheses stay empty; an empty name gives the quoted empty name. The
// engine refuses both when the statement runs.
QString createTableStatement(const QString& table, const QList<FieldDefinition>& rows,
                             const QuoteName& quote);

// " DEFAULT " and a default as the engine reports it, which is SQL text already,
// written so that the engine reads what it read in the source: a default of one
// name (a keyword such as CURRENT_TIMESTAMP, or a bare or quoted name, which the
// engine keeps as that text) as it stands, any other in parentheses (a number,
// string, blob or expression means the same there). The empty default gives no
// clause.
QString storedDefaultClause(const QString& storedDefault);

// The copy dialog's CREATE TABLE on one line. As createTableStatement, except:
// a default the row still holds as the engine stored it goes in as
// storedDefaultClause writes it; a generated column keeps its expression and
// kind; several rows ticked as key become one PRIMARY KEY(a, b) constraint at
// the end, in the order of their source key positions (rows without one after
// them, in grid order); column names quoted where they must be; WITHOUT ROWID
// and STRICT at the end when asked for.
QString copyTableStatement(const QString& table, const QList<FieldDefinition>& rows,
                           const QuoteName& quote, bool withoutRowid = false, bool strict = false);

// The copy dialog's result as one text: the table name as typed, the "Copy
// Records" flag ("1" or "0"), the included-row list and the statement, each
// followed by character 1.
QString copyDescriptor(const QString& table, bool copyRecords,
                       const QList<FieldDefinition>& rows, const QuoteName& quote);

} // namespace FieldDefinitionTexts
