#include "database/sqltokens.h"

namespace SqlTokens {

namespace {

// A run of blanks begins with a space, tab, line feed, form feed or carriage
// return, as in the engine's tokenizer; once begun it takes in vertical tabs too.
// A vertical tab anywhere else is a character of its own, which the engine
// refuses, and no blank.
bool startsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool continuesBlank(QChar c) { return startsBlank(c) || c == u'\v'; }

// The engine's identifier characters: ASCII letters and digits, "_", "$", and
// every character beyond ASCII.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
           || u == u'_' || u == u'$' || u >= 0x80;
}

// The engine stops reading a text at its first NUL: no token, string or comment
// runs past one.
qsizetype nulOrEnd(const QString& sql, qsizetype from, qsizetype end)
{
    const qsizetype nul = sql.indexOf(QChar(0), from);
    return nul >= 0 && nul < end ? nul : end;
}

// The end of a quoted token that starts at `i` and closes with `close`; a
// doubled closing character stands for itself except inside [ ]. -1 when the
// text ends first.
qsizetype quotedEnd(const QString& sql, qsizetype i, QChar close, bool doubles)
{
    const qsizetype n = nulOrEnd(sql, i + 1, sql.size());
    for (qsizetype j = i + 1; j < n; ++j) {
        if (sql.at(j) != close)
            continue;
        if (doubles && j + 1 < n && sql.at(j + 1) == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return -1;
}

// The end of a parameter that starts at `i` with "$", "@", ":" or "#", read as
// the engine reads it: identifier characters and "::" pairs, and after at least
// one identifier character a Tcl-style "(...)" that runs to the first ")" or
// blank, whatever stands between (quotes and semicolons included). `named` tells
// whether it holds a name at all; `closed` is false for a "(" that no ")" closes.
qsizetype parameterEnd(const QString& sql, qsizetype i, bool* named, bool* closed)
{
    const qsizetype n = sql.size();
    qsizetype idChars = 0;
    qsizetype j = i + 1;
    while (j < n && sql.at(j) != QChar(0)) {
        const QChar c = sql.at(j);
        if (isWordChar(c)) {
            ++idChars;
            ++j;
        } else if (c == u'(' && idChars > 0) {
            ++j;
            while (j < n && sql.at(j) != QChar(0) && !continuesBlank(sql.at(j)) && sql.at(j) != u')')
                ++j;
            if (j < n && sql.at(j) == u')')
                ++j;
            else
                *closed = false;
            break;
        } else if (c == u':' && j + 1 < n && sql.at(j + 1) == u':') {
            j += 2;
        } else {
            break;
        }
    }
    *named = idChars > 0;
    return j;
}

} // namespace

QList<Token> tokens(const QString& sql)
{
    QList<Token> out;
    const qsizetype n = sql.size();
    bool spaced = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (startsBlank(c)) {
            while (i < n && continuesBlank(sql.at(i)))
                ++i;
            spaced = true;
            continue;
        }
        // A byte order mark where a token could begin is a blank to the engine.
        if (c == QChar(0xFEFF)) {
            ++i;
            spaced = true;
            continue;
        }
        // A line comment ends before its line break, which then begins a blank.
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype lineEnd = sql.indexOf(QLatin1Char('\n'), i);
            i = nulOrEnd(sql, i, lineEnd < 0 ? n : lineEnd);
            spaced = true;
            continue;
        }
        // "/*" is a comment only when something follows it.
        if (c == u'/' && i + 2 < n && sql.at(i + 1) == u'*' && sql.at(i + 2) != QChar(0)) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = nulOrEnd(sql, i + 2, close < 0 ? n : close + 2);
            spaced = true;
            continue;
        }
        Token t;
        t.start = i;
        t.spaced = spaced;
        spaced = false;
        qsizetype end = i + 1;
        if (c == u'\'') {
            t.kind = Kind::String;
            end = quotedEnd(sql, i, c, true);
        } else if (c == u'"' || c == u'`') {
            t.kind = Kind::QuotedName;
            end = quotedEnd(sql, i, c, true);
        } else if (c == u'[') {
            t.kind = Kind::QuotedName;
            end = quotedEnd(sql, i, QLatin1Char(']'), false);
        } else if (c == u'$' || c == u'@' || c == u':' || c == u'#') {
            bool named = false;
            end = parameterEnd(sql, i, &named, &t.closed);
            t.kind = named ? Kind::Parameter : Kind::Other;
        } else if (c == u'?') {
            t.kind = Kind::Parameter;
            while (end < n && sql.at(end) >= u'0' && sql.at(end) <= u'9')
                ++end;
        } else if (isWordChar(c)) {
            t.kind = Kind::Word;
            while (end < n && isWordChar(sql.at(end)))
                ++end;
        } else if (c == u'(') {
            t.kind = Kind::Open;
        } else if (c == u')') {
            t.kind = Kind::Close;
        } else if (c == u',') {
            t.kind = Kind::Comma;
        } else if (c == u';') {
            t.kind = Kind::Semicolon;
        }
        if (end < 0) {
            end = nulOrEnd(sql, i + 1, n);
            t.closed = false;
        }
        t.length = end - i;
        out << t;
        i = end;
    }
    return out;
}

QString text(const QString& sql, const Token& token) { return sql.mid(token.start, token.length); }

QString joined(const QString& sql, const QList<Token>& tokens, qsizetype from, qsizetype to)
{
    QString out;
    for (qsizetype i = from; i < to; ++i) {
        if (i > from && tokens.at(i).spaced)
            out += QLatin1Char(' ');
        out += text(sql, tokens.at(i));
    }
    return out;
}

QString unquoted(const QString& sql, const Token& token)
{
    const QString t = text(sql, token);
    if (token.kind != Kind::QuotedName && token.kind != Kind::String)
        return t;
    const QChar open = t.at(0);
    const QChar close = open == u'[' ? QChar(u']') : open;
    QString inner = t.mid(1);
    if (token.closed)
        inner.chop(1);
    if (open != u'[')
        inner.replace(QString(2, close), QString(close));
    return inner;
}

bool isWord(const QString& sql, const Token& token, const char* keyword)
{
    return token.kind == Kind::Word
           && QStringView(sql).mid(token.start, token.length).compare(QLatin1String(keyword),
                                                                     Qt::CaseInsensitive)
                  == 0;
}

qsizetype closing(const QList<Token>& tokens, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (tokens.at(i).kind == Kind::Open)
            ++depth;
        else if (tokens.at(i).kind == Kind::Close && --depth == 0)
            return i;
    }
    return -1;
}

bool isSingleName(const QString& sql)
{
    const QList<Token> t = tokens(sql);
    // The token is the whole text: no blank or comment around it.
    if (t.size() != 1 || t.first().start != 0 || t.first().length != sql.size())
        return false;
    if (t.first().kind == Kind::QuotedName)
        return t.first().closed;
    // A word beginning with a digit is a number.
    return t.first().kind == Kind::Word && !sql.at(0).isDigit();
}

} // namespace SqlTokens
