#include "database/sqltext.h"

#include "database/sqltokens.h"

#include <QList>
#include <QRegularExpression>
#include <sqlcipher/sqlite3.h>

namespace SqlText {

namespace {

bool isKeyword(QStringView word)
{
    const QByteArray utf8 = word.toUtf8();
    return sqlite3_keyword_check(utf8.constData(), int(utf8.size())) != 0;
}

// The shape of a column type. Blanks as the engine knows them, but no line
// breaks; words separated by blanks, so that no text can be read as words in
// more than one way; a number as the engine writes one, with an optional sign.
const QRegularExpression& typeShape()
{
    static const QString blank = QStringLiteral("[ \\t]");
    static const QString word = QStringLiteral("[\\p{L}_][\\p{L}\\p{N}_]*");
    static const QString number = QStringLiteral(
        "[+-]?[ \\t]*(?:0[xX][0-9a-fA-F]+|(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)");
    static const QString size = QStringLiteral("\\(%1*%2%1*(?:,%1*%2%1*)?\\)").arg(blank, number);
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral("%1*(?:(%2(?:%1+%2)*)%1*(?:%3%1*)?)?").arg(blank, word, size)));
    return shape;
}

// The classes of token that tell where a statement ends, as the engine's own
// sqlite3_complete tells it: only a semicolon ends a statement, except within
// the body of a CREATE [TEMP] TRIGGER, which ends with "; END ;".
enum Class { Semi, Other, Explain, Create, Temp, Trigger, End };

Class classOf(const QString& sql, const SqlTokens::Token& token)
{
    using SqlTokens::isWord;
    if (token.kind == SqlTokens::Kind::Semicolon)
        return Semi;
    if (isWord(sql, token, "EXPLAIN"))
        return Explain;
    if (isWord(sql, token, "CREATE"))
        return Create;
    if (isWord(sql, token, "TEMP") || isWord(sql, token, "TEMPORARY"))
        return Temp;
    if (isWord(sql, token, "TRIGGER"))
        return Trigger;
    if (isWord(sql, token, "END"))
        return End;
    return Other;
}

} // namespace

bool isBareName(const QString& name)
{
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        if (!plain)
            return false;
    }
    return !isKeyword(name);
}

QString nameInSql(const QString& name, const QuoteName& quote)
{
    return isBareName(name) ? name : quote(name);
}

QString bracketed(const QString& name)
{
    // SQLite has no escape inside [ ].
    if (!name.contains(QLatin1Char(']')))
        return QLatin1Char('[') + name + QLatin1Char(']');
    return doubleQuoted(name);
}

QString doubleQuoted(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString unquotedName(const QString& name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        return name.mid(1, name.size() - 2);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
        QString inner = name.mid(1, name.size() - 2);
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
        return inner;
    }
    return name;
}

QString literal(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

bool isColumnType(const QString& type) { return typeShape().match(type).hasMatch(); }

qsizetype firstStatementEnd(const QString& sql)
{
    // The states and moves of sqlite3_complete; blanks and comments never move.
    enum State { Invalid, Start, Normal, InExplain, InCreate, InTrigger, AfterSemi, AfterEnd };
    static const State move[8][7] = {
        //             Semi       Other      Explain    Create     Temp       Trigger    End
        /* Invalid */ {Start,     Normal,    InExplain, InCreate,  Normal,    Normal,    Normal},
        /* Start */   {Start,     Normal,    InExplain, InCreate,  Normal,    Normal,    Normal},
        /* Normal */  {Start,     Normal,    Normal,    Normal,    Normal,    Normal,    Normal},
        /* Explain */ {Start,     InExplain, Normal,    InCreate,  Normal,    Normal,    Normal},
        /* Create */  {Start,     Normal,    Normal,    Normal,    InCreate,  InTrigger, Normal},
        /* Trigger */ {AfterSemi, InTrigger, InTrigger, InTrigger, InTrigger, InTrigger, InTrigger},
        /* Semi */    {AfterSemi, InTrigger, InTrigger, InTrigger, InTrigger, InTrigger, AfterEnd},
        /* End */     {Start,     InTrigger, InTrigger, InTrigger, InTrigger, InTrigger, InTrigger},
    };
    State state = Invalid;
    for (const SqlTokens::Token& token : SqlTokens::tokens(sql)) {
        const State before = state;
        state = move[before][classOf(sql, token)];
        // A semicolon that closes a statement, not an empty one before it.
        if (state == Start && before != Invalid && before != Start)
            return token.start + token.length;
    }
    return sql.size();
}

bool holdsNoStatement(const QString& sql)
{
    for (const SqlTokens::Token& token : SqlTokens::tokens(sql))
        if (token.kind != SqlTokens::Kind::Semicolon)
            return false;
    return true;
}

QString firstStatement(const QString& sql)
{
    using SqlTokens::Kind;
    const QList<SqlTokens::Token> t = SqlTokens::tokens(sql.left(firstStatementEnd(sql)));
    qsizetype from = 0;
    qsizetype to = t.size();
    while (from < to && t.at(from).kind == Kind::Semicolon)
        ++from;
    while (to > from && t.at(to - 1).kind == Kind::Semicolon)
        --to;
    if (from == to)
        return QString();
    const qsizetype start = t.at(from).start;
    return sql.mid(start, t.at(to - 1).start + t.at(to - 1).length - start);
}

bool holdsKeywords(const QString& sql, std::initializer_list<const char*> keywords)
{
    const QList<SqlTokens::Token> t = SqlTokens::tokens(sql.left(firstStatementEnd(sql)));
    const qsizetype count = qsizetype(keywords.size());
    for (qsizetype i = 0; i + count <= t.size(); ++i) {
        qsizetype k = 0;
        for (const char* keyword : keywords) {
            if (!SqlTokens::isWord(sql, t.at(i + k), keyword))
                break;
            ++k;
        }
        if (k == count)
            return true;
    }
    return false;
}

} // namespace SqlText
