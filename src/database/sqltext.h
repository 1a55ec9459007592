#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

// The rules that turn names and values into SQL text, and read a statement text
// without handing it to the engine: plain functions of values that every
// statement builder of the program uses, so that each rule has one form.
namespace SqlText {

// The quoting of a name that cannot stand bare: the main window's
// GetTableWithQuotes, which leaves a name as it is while the window has no file.
using QuoteName = std::function<QString(const QString&)>;

// Whether a name can stand in a statement without quotes: letters, digits and
// underscores, not starting with a digit, and no SQL keyword.
bool isBareName(const QString& name);

// A name as it goes into a statement: bare when isBareName allows it, otherwise
// quoted by `quote`.
QString nameInSql(const QString& name, const QuoteName& quote);

// "[name]"; a name that itself holds "]" cannot stand between square brackets
// and goes between double quotes instead (doubleQuoted).
QString bracketed(const QString& name);

// "\"name\"", every double quote inside the name doubled: a name in the standard
// SQL form, which reaches the engine as one name whatever it holds.
QString doubleQuoted(const QString& name);

// A name written as [name] or "name" (its doubled quotes single) without its
// quotes; any other text as it stands.
QString unquotedName(const QString& name);

// The text between single quotes, its own single quotes doubled.
QString literal(const QString& text);

// Whether a typed text is a column type: empty, or one or more words of letters,
// digits and underscores (none beginning with a digit), optionally followed by
// one size in parentheses of one or two signed numbers, "VARCHAR(80)",
// "DECIMAL(10, 2)". Words such as UNIQUE or NOT NULL pass: typed into the type
// they add their clause to the column, as users write them there.
bool isColumnType(const QString& type);

// Where the first statement of a text ends, read as the engine reads it but
// without handing the text to it: just after the semicolon that ends the
// statement, or the text's length when none does. Semicolons inside strings,
// quoted names, comments and Tcl-style parameters ($name(...)) end nothing, nor
// do those between BEGIN and END of a CREATE TRIGGER. Semicolons before the
// first statement belong to it.
qsizetype firstStatementEnd(const QString& sql);

// Whether the text holds nothing but blanks, comments and semicolons, read as
// the engine reads them: handed to the engine, it would run no statement.
bool holdsNoStatement(const QString& sql);

// The first statement of the text (firstStatementEnd) from its first token to
// its last: without the semicolons before and after it, and without the blanks
// and comments around it. Empty when the text holds no statement. The engine
// reads only this much of a stored schema text; whatever a file stores after it
// is never part of the object.
QString firstStatement(const QString& sql);

// Whether the first statement of the text holds the keywords as words one right
// after the other (blanks and comments may stand between them), in any letter
// case; words inside strings, quoted names and comments do not count.
bool holdsKeywords(const QString& sql, std::initializer_list<const char*> keywords);

} // namespace SqlText
