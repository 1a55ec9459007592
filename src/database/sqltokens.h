#pragma once

#include <QList>
#include <QString>

// SQL text cut into tokens as the engine's tokenizer cuts it: where a token,
// string, quoted name, parameter or comment begins and ends agrees with the
// engine, so that a semicolon ends a statement here exactly where it does there.
// Strings, quoted names, parameters, words, parentheses, commas and semicolons
// are told apart, blanks and comments are dropped, and every other character is
// a token of its own. The engine stops reading at a NUL character: no string,
// comment or parameter runs past one, and the NUL is a token of its own. Plain
// functions of values.
namespace SqlTokens {

enum class Kind {
    Word,       // letters, digits, "_", "$" and every character above ASCII
    Parameter,  // ?, ?NNN, and $name, @name, :name, #name, also in the Tcl form
                // $name(...), which runs to the first ")" or blank
    QuotedName, // "name", [name] or `name`
    String,     // 'text'
    Open,       // (
    Close,      // )
    Comma,
    Semicolon,
    Other
};

struct Token
{
    Kind kind = Kind::Other;
    qsizetype start = 0;
    qsizetype length = 0;
    // Blanks or a comment stand between this token and the one before it.
    bool spaced = false;
    // False for a string, quoted name or Tcl-style parameter that the text ends
    // before it closes.
    bool closed = true;
};

// Every token of the text, in order. A string, quoted name or comment that is
// not closed runs to the end of the text, or to its first NUL.
QList<Token> tokens(const QString& sql);

// The text of a token.
QString text(const QString& sql, const Token& token);

// The tokens [from, to) as text: each run of blanks and comments between two of
// them becomes one blank, so the result is on one line (unless a string holds a
// line break) and says what the tokens said.
QString joined(const QString& sql, const QList<Token>& tokens, qsizetype from, qsizetype to);

// A name as the engine reads it from one token: without its quotes, doubled
// quotes single; a word as it stands.
QString unquoted(const QString& sql, const Token& token);

// Whether a word is the given keyword, in any letter case.
bool isWord(const QString& sql, const Token& token, const char* keyword);

// The index of the token that closes the parenthesis opened at `open`; -1 when
// the text ends first.
qsizetype closing(const QList<Token>& tokens, qsizetype open);

// Whether the text is exactly one name token and nothing else: a word that
// does not begin with a digit (one beginning with "$" is a parameter), or a
// closed quoted name. After DEFAULT
// the engine reads such a name as a text constant.
bool isSingleName(const QString& sql);

} // namespace SqlTokens
