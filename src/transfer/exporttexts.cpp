/*
 * Turns values into the bytes of an export, as delimited lines or JSON members, and supplies the
 * names and messages that go with it. The functions keep no state: the Format passed in picks the
 * delimiter, the quoting and the file type, and the append functions add to the end of the
 * caller's buffer. Delimited output goes from line to value to quoted field, while JSON is built
 * member by member, with the braces and the commas between members left to the caller.
 */
#include "transfer/exporttexts.h"

#include "app/filetypes.h"

namespace ExportTexts {

// The inverse of formatField: the strings here and there must stay the same, or a stored format no
// longer reads back. The match is exact, so "json" or an empty field gives no format.
std::optional<Format> formatFromField(const QString& field)
{
    if (field == QLatin1String("\t"))
        return Format::Text;
    if (field == QLatin1String(","))
        return Format::CommaCsv;
    if (field == QLatin1String(";"))
        return Format::SemicolonCsv;
    if (field == QLatin1String("JSON"))
        return Format::Json;
    return std::nullopt;
}

QString formatField(Format format)
{
    switch (format) {
    case Format::Text: return QStringLiteral("\t");
    case Format::CommaCsv: return QStringLiteral(",");
    case Format::SemicolonCsv: return QStringLiteral(";");
    case Format::Json: return QStringLiteral("JSON");
    }
    return QString();
}

char delimiter(Format format)
{
    switch (format) {
    case Format::Text: return '\t';
    case Format::CommaCsv: return ',';
    case Format::SemicolonCsv: return ';';
    case Format::Json: break;
    }
    // JSON has no delimiter. Callers ask isDelimited first, as a 0 passed on to
    // appendDelimitedLine would put NUL bytes between the values.
    return 0;
}

bool isDelimited(Format format) { return format != Format::Json; }

QString proposedFileName(const QString& table, Format format)
{
    QString name = table;
    // A slash or backslash in a table name would read as a folder in the path: "a/b" as CommaCsv
    // gives "a_b Export.csv".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    switch (format) {
    case Format::Text: return name + QStringLiteral(" Export.txt");
    case Format::CommaCsv:
    case Format::SemicolonCsv: return name + QStringLiteral(" Export.csv");
    case Format::Json: return name + QStringLiteral(" Export.json");
    }
    return name;
}

const FileType& fileType(Format format)
{
    switch (format) {
    case Format::Text: return FileTypes::ExportText();
    case Format::Json: return FileTypes::ExportJSON();
    default: return FileTypes::ExportCSV();
    }
}

// Each inner quote is copied twice, as the end of one run and the start of the next: a"b first
// adds a" and then "b, which gives "a""b" with the outer quotes.
void appendCsvField(QByteArray& out, QByteArrayView utf8)
{
    out.append('"');
    qsizetype from = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '"')
            continue;
        // Copy up to and including the quote, and let the next run start at it again.
        out.append(utf8.sliced(from, i + 1 - from));
        from = i;
    }
    out.append(utf8.sliced(from));
    out.append('"');
}

bool needsTextQuotes(QByteArrayView utf8)
{
    for (const char c : utf8) {
        if (c == '\t' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

void appendDelimitedValue(QByteArray& out, Format format, QByteArrayView utf8, bool alone)
{
    // Both CSV formats quote every value; Text quotes only where a tab, quote or line break would
    // split or blur the field. An empty value that is alone on its line is written as "", since
    // the line would otherwise be blank and could pass for no record.
    if (format != Format::Text || needsTextQuotes(utf8) || (alone && utf8.isEmpty()))
        appendCsvField(out, utf8);
    else
        out.append(utf8);
}

void appendDelimitedLine(QByteArray& out, Format format, const QByteArrayView* values, int count)
{
    const char d = delimiter(format);
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            out.append(d);
        appendDelimitedValue(out, format, values[k], count == 1);
    }
    out.append(kLineEnd);
}

void appendJsonString(QByteArray& out, QByteArrayView utf8)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    qsizetype from = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Unsigned, because the bytes of a multi-byte UTF-8 character are 0x80 and up; as negative
        // chars they would pass for control characters and be escaped one by one.
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // The run stops before the escaped byte and the next one starts after it, so the byte
        // itself is left out and only its escape is written.
        out.append(utf8.sliced(from, i - from));
        from = i + 1;
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(escape, sizeof escape);
        }
        }
    }
    out.append(utf8.sliced(from));
    out.append('"');
}

QString jsonKey(const QString& heading)
{
    return heading.isEmpty() ? QStringLiteral("Key") : heading;
}

void appendJsonMember(QByteArray& out, QByteArrayView key, QByteArrayView value, bool null)
{
    appendJsonString(out, key);
    out.append(':');
    // The null flag alone decides, and value is then ignored. An empty value without the flag is
    // written as "", and numbers too are written as strings.
    if (null)
        out.append("null");
    else
        appendJsonString(out, value);
}

QString longValueStatement(const QString& table, const QString& column, const QString& rowidName)
{
    // The names are inserted as they come, so they must already be written for SQL; only the
    // rowid's value is bound. The rowid's name is passed in because a table's own column called
    // rowid hides the real one under that name.
    return QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table
           + QStringLiteral(" WHERE ") + rowidName + QStringLiteral(" = ?");
}

QString unreadLongValuesText(qint64 count)
{
    if (count == 1)
        return QStringLiteral("1 value longer than 100 KB was written as its size, as the grid "
                              "shows it.");
    return QStringLiteral("%1 values longer than 100 KB were written as their size, as the grid "
                          "shows them.")
        .arg(count);
}

QString unreadLongValuesExplanation()
{
    return QStringLiteral("The export reads such values again from their records, which was not "
                          "possible here: the rows come from a join, a view or a grouping and "
                          "carry no rowid, the column is an expression or renamed, or the record "
                          "was deleted after the grid was loaded.");
}

QString leftOutColumnsText(int first, int last, const QString& firstName, const QString& lastName)
{
    const bool named = !firstName.isEmpty() || !lastName.isEmpty();
    // The column number is also given as the total, so the range must reach to the result's last
    // column: 101 to 120 reads "Columns 101 to 120 of 120". The names are filled in last, so that
    // a "%1" within a column name is not taken for a placeholder.
    if (first == last)
        return QStringLiteral("Column %1 of %1%2 was left out of the export.")
            .arg(first)
            .arg(named ? QStringLiteral(" (") + firstName + QLatin1Char(')') : QString());
    return QStringLiteral("Columns %1 to %2 of %2%3 were left out of the export.")
        .arg(first)
        .arg(last)
        .arg(named ? QStringLiteral(" (") + firstName + QStringLiteral(" to ") + lastName
                         + QLatin1Char(')')
                   : QString());
}

QString leftOutColumnsExplanation(int filledColumns)
{
    return QStringLiteral("The grid keeps only the first %1 columns of a result; the others are "
                          "read by running the grid's statement again, which is not done for a "
                          "statement that changes the database, nor once a later statement "
                          "has failed.")
        .arg(filledColumns);
}

} // namespace ExportTexts

QString ExportDescriptor::text() const
{
    // Character U+0001 ends each part, the last included, so it cannot be confused with the tab,
    // comma or semicolon that the format part may consist of.
    const QChar sep(1);
    return ExportTexts::formatField(format) + sep + (header ? QStringLiteral("1") : QStringLiteral("0"))
           + sep + encoding + sep;
}
