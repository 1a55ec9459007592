#pragma once

#include "schema/indexviewtexts.h"

#include <QList>
#include <QString>

// The statements of the table editor and the column editor: CREATE TABLE from the
// rows of a field grid, ALTER TABLE ... ADD COLUMN from one column's values. Plain
// functions of values; the dialogs gather the values and call them.
namespace TableTexts {

// Quotes a table or column name for SQL: the main window's GetTableWithQuotes.
using QuoteName = IndexViewTexts::QuoteName;

// One row of a field grid: a column of the table to create.
struct FieldRow
{
    QString name;
    QString type;
    bool primaryKey = false;
    bool notNull = false;
    QString defaultValue;
};

// A column name as it stands in a statement (SqlText::nameInSql). The
// empty name stays empty, so that the engine refuses the statement rather than
// creating a column without a name.
QString columnName(const QString& name, const QuoteName& quote);

// " DEFAULT " and the value: one of the default keywords (CURRENT_TIMESTAMP,
// CURRENT_TIME, CURRENT_DATE, any letter case) as typed, any other text as a
// literal with its single quotes doubled. The empty value gives no clause.
QString defaultClause(const QString& value);

// The note for a column whose type is no column type (SqlText::isColumnType),
// and its explanation. Every dialog that writes a type checks it first, so a
// type read from a file or typed by the user cannot reach beyond its column's
// definition.
QString typeRefusedText(const QString& column);
QString typeRefusedExplanation(const QString& type);

// One column of a CREATE TABLE statement: the name, a blank, the type as typed,
// then " PRIMARY KEY", " NOT NULL" and the default clause where they apply.
QString columnText(const FieldRow& row, const QuoteName& quote);

// "CREATE TABLE IF NOT EXISTS" with one line per named row, in row order, lines
// joined by `separator`, no comma after the last column and no ";" at the end.
// Rows without a name are left out.
QString createTableStatement(const QString& table, const QList<FieldRow>& rows,
                             const QuoteName& quote, const QString& separator);

// "ALTER TABLE ... ADD COLUMN ..." with its NOT NULL and DEFAULT clauses on lines
// of their own, each line ended by CR.
QString addColumnStatement(const QString& table, const QString& column, const QString& type,
                           bool notNull, const QString& defaultValue, const QuoteName& quote);

} // namespace TableTexts
