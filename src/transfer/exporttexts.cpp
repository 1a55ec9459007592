#include "transfer/exporttexts.h"

#include "app/filetypes.h"

namespace ExportTexts {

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
    return 0;
}

bool isDelimited(Format format) { return format != Format::Json; }

QString proposedFileName(const QString& table, Format format)
{
    QString name = table;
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

void appendDelimitedLine(QByteArray& out, Format format, const QByteArrayView* values, int count)
{
    const char d = delimiter(format);
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            out.append(d);
        if (format != Format::Text || needsTextQuotes(values[k]))
            appendCsvField(out, values[k]);
        else
            out.append(values[k]);
    }
    // A line of one empty value would be a blank line, which readers skip rather
    // than read as a row.
    if (format == Format::Text && count == 1 && values[0].isEmpty())
        out.append("\"\"");
    out.append(kLineEnd);
}

void appendJsonString(QByteArray& out, QByteArrayView utf8)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    qsizetype from = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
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

void appendJsonObject(QByteArray& out, const QByteArrayView* keys, const QByteArrayView* values,
                      int count, const bool* nulls)
{
    out.append('{');
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            out.append(',');
        appendJsonString(out, keys[k]);
        out.append(':');
        if (nulls && nulls[k])
            out.append("null");
        else
            appendJsonString(out, values[k]);
    }
    out.append('}');
}

} // namespace ExportTexts

QString ExportDescriptor::text() const
{
    const QChar sep(1);
    return ExportTexts::formatField(format) + sep + (header ? QStringLiteral("1") : QStringLiteral("0"))
           + sep + encoding + sep;
}
