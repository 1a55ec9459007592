/*
 * Builds display and SQL texts from values handed in. Lists travel as one string in which TAB
 * parts the fields and CR the lines, which is why fitsFieldList refuses columns that hold either.
 * generatedColumns walks the tokens of a CREATE TABLE text one definition at a time.
 * foreignKeyRelation and viewExampleText share a record layout: the first writes the fields that
 * the second reads by number.
 */
#include "database/schematexts.h"

#include "database/sqltext.h"
#include "database/sqltokens.h"

#include <QStringList>

namespace SchemaTexts {

QString nameTakenText(const QString& kind, const QString& name, const QString& creating)
{
    if (kind == creating)
        return QStringLiteral("The ") + kind + QLatin1Char(' ') + name
               + QStringLiteral(" already exists.");
    const bool vowel = kind.startsWith(QLatin1Char('i'));
    return (vowel ? QStringLiteral("An ") : QStringLiteral("A ")) + kind
           + QStringLiteral(" named ") + name + QStringLiteral(" already exists.");
}

namespace {

const QChar kTab(u'\t');
const QChar kCr(u'\r');

bool holdsLineBreakOrTab(const QString& text)
{
    return text.contains(kTab) || text.contains(kCr) || text.contains(QChar(u'\n'));
}

} // namespace

QString generatedKind(const QString& hidden)
{
    if (hidden == QLatin1String("2"))
        return QStringLiteral("VIRTUAL");
    if (hidden == QLatin1String("3"))
        return QStringLiteral("STORED");
    return QString();
}

QString fieldListText(const QList<Field>& fields)
{
    QStringList lines;
    lines.reserve(fields.size());
    for (const Field& f : fields) {
        QStringList parts{f.name, f.type, f.pk, f.notNull, f.defaultValue};
        if (!f.generated.isEmpty())
            parts << f.generated;
        lines << parts.join(kTab);
    }
    return lines.join(kCr);
}

QList<GeneratedColumn> generatedColumns(const QString& createTable)
{
    using namespace SqlTokens;
    const QList<Token> t = tokens(createTable);
    // The column list is the first parenthesis of the statement.
    qsizetype open = 0;
    // A semicolon before the first parenthesis ends the statement without a column list, as in
    // CREATE TABLE t AS SELECT 1;
    while (open < t.size() && t.at(open).kind != Kind::Open) {
        if (t.at(open).kind == Kind::Semicolon)
            return {};
        ++open;
    }
    const qsizetype close = closing(t, open);
    if (open >= t.size() || close < 0)
        return {};

    QList<GeneratedColumn> columns;
    qsizetype first = open + 1;
    while (first < close) {
        // One column definition or table constraint runs to the next comma
        // outside parentheses.
        qsizetype end = first;
        // On a parenthesis the index jumps to its partner, so the comma in DECIMAL(10, 2) does not
        // end the definition.
        for (; end < close && t.at(end).kind != Kind::Comma; ++end)
            if (t.at(end).kind == Kind::Open)
                end = closing(t, end);
        const qsizetype next = end + 1;
        const bool tableConstraint =
            isWord(createTable, t.at(first), "CONSTRAINT") || isWord(createTable, t.at(first), "PRIMARY")
            || isWord(createTable, t.at(first), "UNIQUE") || isWord(createTable, t.at(first), "CHECK")
            || isWord(createTable, t.at(first), "FOREIGN");
        // For b INT AS (a * 2) STORED, with b as token 0, AS is 2, the expression 4 to 6, its
        // closing parenthesis 7, and STORED is found at 8. The bound keeps the look at the token
        // after AS inside the definition.
        for (qsizetype i = first + 1; !tableConstraint && i + 1 < end; ++i) {
            // An AS in here is part of an expression, such as a CAST in a CHECK, and does not make
            // the column generated.
            if (t.at(i).kind == Kind::Open) {
                i = closing(t, i);
                continue;
            }
            if (!isWord(createTable, t.at(i), "AS") || t.at(i + 1).kind != Kind::Open)
                continue;
            const qsizetype exprEnd = closing(t, i + 1);
            GeneratedColumn column;
            column.name = unquoted(createTable, t.at(first));
            column.expression = joined(createTable, t, i + 2, exprEnd);
            // Without the word STORED the column stays virtual, SQLite's default.
            for (qsizetype k = exprEnd + 1; k < end; ++k) {
                if (t.at(k).kind == Kind::Open)
                    k = closing(t, k);
                else if (isWord(createTable, t.at(k), "STORED"))
                    column.stored = true;
            }
            columns << column;
            break;
        }
        first = next;
    }
    return columns;
}

bool fitsFieldList(const Field& field)
{
    // The other fields need no check: numbers and the fixed words of generatedKind hold no such
    // characters.
    return !holdsLineBreakOrTab(field.name) && !holdsLineBreakOrTab(field.type)
           && !holdsLineBreakOrTab(field.defaultValue);
}

QString recordCountText(const QString& count)
{
    if (count.isEmpty() || count == QLatin1String("0"))
        return QString();
    return count + QStringLiteral(" Records");
}

QString foreignKeyRelation(const QString& table, const QString& parentTable, const QString& from,
                           const QString& to)
{
    const QChar comma(u',');
    // A lone column leaves its second field empty; from "a,b,c" only a and b are kept.
    return QStringList{QString(),           table,
                       from.section(comma, 0, 0), from.section(comma, 1, 1),
                       parentTable,         to.section(comma, 0, 0),
                       to.section(comma, 1, 1)}
        .join(kTab);
}

QString viewExampleText(const QString& table, const QList<ViewColumn>& columns,
                        const StringList& relations, const QString& databaseName,
                        const QString& separator,
                        const std::function<QString(const QString&)>& quote)
{
    const auto name = [&quote](const QString& n) { return SqlText::nameInSql(n, quote); };
    const auto qualified = [&name](const QString& t, const QString& c) {
        return name(t) + QLatin1Char('.') + name(c);
    };
    const QString indent = QStringLiteral("    ");
    // The suffix joins the name before quoting is decided, so any quotes enclose both.
    QString text = QStringLiteral("CREATE VIEW ") + name(table.toUpper() + QStringLiteral("_VIEW"))
                   + separator + QStringLiteral("AS") + separator + QStringLiteral("SELECT")
                   + separator;

    QString keyReference;
    for (const ViewColumn& c : columns) {
        // In a key of several columns this is the first one; without a key the reference stays
        // empty.
        if (c.pk == QLatin1String("1"))
            keyReference = qualified(table, c.name);
        text += indent + qualified(table, c.name) + QStringLiteral(" AS ") + name(c.name.toUpper())
                + QLatin1Char(',') + separator;
    }
    // The last column line loses its comma and line end; the line end comes back
    // either way.
    const QString lastEnd = QLatin1Char(',') + separator;
    if (text.endsWith(lastEnd))
        text.chop(lastEnd.size());
    text += separator;

    text += QStringLiteral("FROM") + separator + indent + name(table) + separator;

    // The list is read from 1 to lastIndex(), so a value below 1 means no records. Records that
    // all fail to match give neither joins nor this comment.
    if (relations.lastIndex() < 1) {
        // Quotes do not end a comment: a "*/" in a name would.
        keyReference.replace(QLatin1String("*/"), QLatin1String("* /"));
        text += QStringLiteral("/* INNER JOIN Table ON Table.Relation = ") + keyReference
                + QStringLiteral("*/") + separator;
        return text;
    }
    for (int i = 1; i <= relations.lastIndex(); ++i) {
        const QString record = relations.at(i);
        if (record.isEmpty())
            continue;
        const QStringList f = record.split(kTab);
        // Fields are numbered from 1, and value() gives an empty string for one that a short
        // record lacks.
        const auto field = [&f](int n) { return f.value(n - 1); };
        const QString owner = field(1);
        // An empty owner, as foreignKeyRelation writes it, counts as this database.
        if (!owner.isEmpty() && owner.compare(databaseName, Qt::CaseInsensitive) != 0)
            continue;
        if (field(2).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // A record from orders, customer_id to customers, id gives INNER JOIN customers ON
        // customers.id = orders.customer_id.
        text += QStringLiteral("INNER JOIN ") + name(field(5)) + QStringLiteral(" ON ")
                + qualified(field(5), field(6)) + QStringLiteral(" = ") + qualified(field(2), field(3))
                + separator;
    }
    return text;
}

} // namespace SchemaTexts
