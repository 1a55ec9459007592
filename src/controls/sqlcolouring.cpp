/*
 * Turns SQL text into colour runs by running a fixed series of regular expressions over it, with
 * no tokeniser and no state kept between calls. The word table is sorted and cleaned into one
 * alternation, which becomes part of the keyword pattern; the compiled patterns are built on the
 * first non-empty text and then shared. colourRuns collects matches pass by pass, and colourMap
 * paints those runs into a per-character array. The order of the passes is the only precedence
 * rule, so moving one changes which colour wins where matches overlap.
 */
#include "controls/sqlcolouring.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace SqlColouring {

namespace {

// The SQL words as they were collected: mixed case, a few carrying punctuation that
// the keyword list drops or keeps (a comma drops the word, a semicolon stays).
const char* const kSqlWords[] = {
    "Abort", "KEY,", "END;", "Action", "Add", "After", "All", "Alter", "Analyze", "And", "As",
    "Asc", "Attach", "Autoincrement", "Before", "Begin", "Between", "By", "Cascade", "Case",
    "Cast", "Check", "Collate", "Column", "Commit", "Conflict", "Constraint", "Create", "Cross",
    "Current_Date", "Current_Time", "Current_Timestamp", "Database", "Default", "Deferrable",
    "Deferred", "Delete", "Desc", "Detach", "Distinct", "Drop", "Each", "Else", "End", "Escape",
    "Except", "Exclusive", "Exists", "Explain", "Fail", "For", "Foreign", "From", "Full", "Glob",
    "Group", "Having", "If", "Ignore", "Immediate", "In", "Index", "Indexed", "Initially", "Inner",
    "Insert", "Instead", "Intersect", "Into", "Is", "Isnull", "Join", "Key", "Left", "Like",
    "Limit", "Match", "Natural", "No", "Not", "Notnull", "Null", "Of", "Offset", "On", "Or",
    "Order", "Outer", "Plan", "Pragma", "Primary", "Query", "Raise", "Recursive", "References",
    "Regexp", "Reindex", "Release", "Rename", "Replace", "Restrict", "Right", "Rollback", "Row",
    "Savepoint", "Select", "Set", "Table", "Temp", "Temporary", "Then", "To", "Transaction",
    "Trigger", "Union", "Unique", "Update", "Using", "Vacuum", "Values", "View", "Virtual", "When",
    "Where", "With", "Without", "ABS", "CHANGES", "CHAR", "COALESCE", "GLOB", "HEX", "IFNULL",
    "INSTR", "LAST_INSERT_ROWID", "LENGTH", "LIKE", "LIKELIHOOD", "LIKELY", "LOAD_EXTENSION",
    "LOWER", "LTRIM", "MAX", "MIN", "NULLIF", "PRINTF", "QUOTE", "RANDOM", "RANDOMBLOB", "REPLACE",
    "ROUND", "RTRIM", "SOUNDEX", "SQLITE_COMPILEOPTION_GET", "SQLITE_COMPILEOPTION_USED",
    "SQLITE_SOURCE_ID", "SQLITE_VERSION", "SUBSTR", "TOTAL_CHANGES", "TRIM", "TYPEOF", "UNICODE",
    "UNLIKELY", "UPPER", "ZEROBLOB", "date", "time", "datetime", "julianday", "strftime", "avg",
    "count", "group_concat", "json", "json_array", "json_array_length", "json_each",
    "json_extract", "json_group_array", "json_group_object", "json_insert", "json_object",
    "json_patch", "json_quote", "json_remove", "json_replace", "json_set", "json_tree",
    "json_type", "json_valid", "max", "min", "sum", "total",
};

QString buildKeywords()
{
    QStringList words;
    for (const char* w : kSqlWords)
        words.append(QString::fromLatin1(w));
    // Sorting brings words that differ only in case side by side, which the duplicate check below
    // depends on. Being stable, it keeps "Glob" ahead of "GLOB"; the later one is then dropped.
    std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // From the back, so that each word is compared with its untouched predecessor.
    for (qsizetype i = words.size() - 1; i >= 1; --i) {
        QString w = words.at(i).toLower().trimmed();
        // "KEY," is emptied here and removed below, while "END;" passes and stays as "end;".
        if (w.contains(QLatin1Char(',')) || w.contains(QLatin1Char(')'))
            || w.contains(QLatin1Char('(')))
            w.clear();
        if (w.isEmpty() || QString::compare(w, words.at(i - 1), Qt::CaseInsensitive) == 0)
            words.removeAt(i);
        else
            words[i] = w;
    }
    if (!words.isEmpty() && words.first().isEmpty())
        words.removeFirst();
    // Words go into the pattern unescaped, so one holding a regular expression metacharacter would
    // change what the pattern matches.
    return words.join(QLatin1Char('|'));
}

// CR, LF and CR LF all end a line for ^, $ and "."; every pattern ignores case.
QRegularExpression pattern(const QString& source)
{
    // PCRE accepts the newline verb only at the very start of a pattern, so it has to precede the
    // source.
    QRegularExpression rx(QStringLiteral("(*ANYCRLF)") + source,
                          QRegularExpression::CaseInsensitiveOption
                              | QRegularExpression::MultilineOption);
    rx.optimize();
    return rx;
}

// The seven searching passes after the whole-text pass, compiled once per process.
struct Patterns
{
    // A keyword needs a space or a line edge on both sides. The lookarounds leave the space
    // unconsumed, so both words of "select from" match, and the closing one makes "as" give way to
    // "asc" where the longer word stands.
    QRegularExpression keywords = pattern(QStringLiteral("(?i)(?:^|(?<= ))(") + makeKeywords()
                                          + QStringLiteral(")(?:(?= )|$)"));
    // One digit at most follows the point: "12.34" gives the runs "12.3" and "4", which together
    // colour the whole number.
    QRegularExpression numbers = pattern(QStringLiteral(R"([-+]?[0-9]*\.?[0-9])"));
    // Two-character operators come first, so "<=" is one match rather than two.
    QRegularExpression operators = pattern(QStringLiteral(R"((<=|>=|!=|=|>|<|\+|-|\*|\^|%|/))"));
    // The dot stops at a line end, so a quoted text is coloured only if it closes on its own line.
    QRegularExpression singleQuoted = pattern(QStringLiteral("'.*?'"));
    QRegularExpression doubleQuoted = pattern(QStringLiteral(R"(\".*?\")"));
    QRegularExpression lineComments = pattern(QStringLiteral(R"((\-{2}(.*))$)"));
    // Unlike the dot, [\s\S] crosses line ends. The lazy repeat stops at the first closing mark,
    // and a comment left open has no match.
    QRegularExpression blockComments = pattern(QStringLiteral(R"(\/\*[\s\S]*?\*\/)"));
};

const Patterns& patterns()
{
    static const Patterns p;
    return p;
}

void addMatches(QList<Run>& runs, const QRegularExpression& rx, const QString& text,
                const QColor& colour)
{
    QRegularExpressionMatchIterator it = rx.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() > 0)
            runs.append({int(m.capturedStart()), int(m.capturedLength()), colour});
    }
}

} // namespace

const QString& makeKeywords()
{
    static const QString list = buildKeywords();
    return list;
}

QList<Run> colourRuns(const QString& text, const Colours& colours)
{
    QList<Run> runs;
    if (text.isEmpty())
        return runs;
    const Patterns& p = patterns();
    // In "-1 -- x" the number pass takes characters 0 to 1, the operator pass recolours the signs
    // at 0, 3 and 4, and the line comment pass finally covers 3 to 6.
    runs.append({0, int(text.size()), colours.text});
    addMatches(runs, p.keywords, text, colours.keywords);
    addMatches(runs, p.numbers, text, colours.numbers);
    addMatches(runs, p.operators, text, colours.operators);
    addMatches(runs, p.singleQuoted, text, colours.strings);
    addMatches(runs, p.doubleQuoted, text, colours.strings);
    addMatches(runs, p.lineComments, text, colours.lineComments);
    addMatches(runs, p.blockComments, text, colours.blockComments);
    return runs;
}

QList<QRgb> colourMap(const QString& text, const Colours& colours)
{
    QList<QRgb> map(text.size());
    // The first run spans the whole text, so no entry keeps its initial zero.
    for (const Run& run : colourRuns(text, colours))
        std::fill_n(map.begin() + run.start, run.length, run.colour.rgb());
    return map;
}

} // namespace SqlColouring
