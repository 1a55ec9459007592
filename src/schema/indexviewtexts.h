#pragma once

#include "database/sqltext.h"

#include <QString>

// The texts of the index dialog, the view editor and the trigger viewer: plain
// functions of values. The dialogs gather the values and run or show the texts.
namespace IndexViewTexts {

// The quoting of a name that cannot stand bare: the main window's GetTableWithQuotes.
using QuoteName = SqlText::QuoteName;

// The index name the dialog proposes: "IDX_" + table + "_" + field, both unchanged.
QString proposedIndexName(const QString& table, const QString& field);

// "CREATE [UNIQUE ]INDEX IF NOT EXISTS <index> ON <table> (<column>)": the table
// always quoted, index and column bare where they can be. An empty index name
// stays empty, so that the engine refuses the statement rather than naming an
// index by the empty text.
QString createIndexStatement(bool unique, const QString& index, const QString& table,
                             const QString& column, const QuoteName& quote);

// "DROP VIEW IF EXISTS <view>;", the name bare where it can be.
QString dropViewStatement(const QString& view, const QuoteName& quote);

// The Size column of the trigger list: the SQL text's length in characters (not
// UTF-16 units, not bytes) followed by " Bytes".
QString triggerSizeText(const QString& sql);

} // namespace IndexViewTexts
