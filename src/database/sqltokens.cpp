#include "database/sqltokens.h"

namespace SqlTokens {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The engine's identifier characters: ASCII letters and digits, "_", "$", and
// every character beyond ASCII.
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
           || u == u'_' || u == u'$' || u >= 0x80;
}

// The end of a quoted token that starts at `i` and closes with `close`; a
// doubled closing character stands for itself except inside [ ]. -1 when the
// text ends first.
qsizetype quotedEnd(const QString& sql, qsizetype i, QChar close, bool doubles)
{
    const qsizetype n = sql.size();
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

} // namespace

QList<Token> tokens(const QString& sql)
{
    QList<Token> out;
    const qsizetype n = sql.size();
    bool spaced = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (isBlank(c)) {
            spaced = true;
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
            spaced = true;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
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
            end = n;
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
    // A word beginning with a digit is a number, one beginning with "$" a parameter.
    const QChar c = sql.at(0);
    return t.first().kind == Kind::Word && !c.isDigit() && c != u'$';
}

} // namespace SqlTokens
