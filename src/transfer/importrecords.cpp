#include "transfer/importrecords.h"

namespace ImportRecords {

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kTab = u'\t';

} // namespace

QString detectLineEnd(QStringView text)
{
    if (text.contains(u"\r\n"))
        return QStringLiteral("\r\n");
    if (text.contains(u'\n'))
        return QStringLiteral("\n");
    if (text.contains(u'\r'))
        return QStringLiteral("\r");
    return QString();
}

QString sampleLine(QStringView text, QStringView lineEnd)
{
    if (lineEnd.isEmpty())
        return text.toString();
    qsizetype at = 0;
    while (true) {
        const qsizetype end = text.indexOf(lineEnd, at);
        const QStringView line = text.mid(at, end < 0 ? -1 : end - at);
        if (end < 0 || (!line.isEmpty() && !line.startsWith(u'#')))
            return line.toString();
        at = end + lineEnd.size();
    }
}

QChar detectDelimiter(QStringView line)
{
    for (char16_t c : {u'\t', u';', u',', u':'})
        if (line.contains(QChar(c)))
            return QChar(c);
    return QLatin1Char('|');
}

QStringList splitTabLine(QStringView line)
{
    QStringList fields;
    if (line.size() < 1 || line.front() != kQuote || line.back() != kQuote) {
        for (QStringView f : line.split(QChar(kTab)))
            fields.append(f.toString());
        return fields;
    }
    // A line enclosed in quotes: a quote at the start or after a TAB opens a field,
    // a quote before a TAB closes it; inside, TABs and quotes are text.
    QString field;
    bool inside = false;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = line[i].unicode();
        const char16_t after = i + 1 < n ? line[i + 1].unicode() : 0;
        if (!inside) {
            if (i == 0 && c == kQuote) {
                inside = true;
                continue;
            }
            if (c == kTab && after == kQuote) {
                fields.append(field);
                field.clear();
                inside = true;
                ++i;
                continue;
            }
            if (c == kTab) {
                fields.append(field);
                field.clear();
            } else {
                field.append(QChar(c));
            }
            continue;
        }
        if (c == kQuote && after == kTab) {
            inside = false;
            continue;
        }
        field.append(QChar(c));
    }
    // The closing quote of a quoted last field has no TAB after it.
    if (field.endsWith(QChar(kQuote)))
        field.chop(1);
    fields.append(field);
    return fields;
}

QString ImportFeldKonvertierung(const QString& value, bool trim)
{
    QString out = value;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return trim ? out.trimmed() : out;
}

// ---- RecordReader -------------------------------------------------------------

RecordReader::RecordReader(QChar delimiter, const QString& lineEnd)
    : delimiter_(delimiter), lineEnd_(lineEnd.isEmpty() ? QStringLiteral("\n") : lineEnd)
{
}

void RecordReader::feed(QStringView text)
{
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    buffer_.append(text);
}

bool RecordReader::next(std::vector<QString>& fields, int& count)
{
    while (true) {
        qsizetype at = pos_;
        switch (parseAt(at, fields, count)) {
        case Step::Record:
            pos_ = at;
            return true;
        case Step::Skipped:
            pos_ = at;
            break;
        case Step::NeedMore:
            return false;
        }
    }
}

bool RecordReader::lineEndAt(qsizetype at) const
{
    return QStringView(buffer_).mid(at, lineEnd_.size()) == lineEnd_;
}

qsizetype RecordReader::findLineEnd(qsizetype at, bool& partial) const
{
    const qsizetype end = buffer_.indexOf(lineEnd_, at);
    partial = end < 0 && !finished_;
    return end;
}

RecordReader::Step RecordReader::parseAt(qsizetype& at, std::vector<QString>& fields, int& count)
{
    const qsizetype n = buffer_.size();
    const qsizetype endSize = lineEnd_.size();
    if (at >= n)
        return Step::NeedMore;
    // A line end may still be arriving in the next piece.
    if (!finished_ && n - at < endSize)
        return Step::NeedMore;
    const char16_t* s = reinterpret_cast<const char16_t*>(buffer_.utf16());
    auto field = [&fields, &count]() -> QString& {
        if (size_t(count) >= fields.size())
            fields.emplace_back();
        QString& f = fields[size_t(count++)];
        f.resize(0);
        return f;
    };
    count = 0;

    // Empty lines and comment lines count only where a record begins.
    if (lineEndAt(at)) {
        at += endSize;
        return Step::Skipped;
    }
    if (s[at] == u'#') {
        bool partial = false;
        const qsizetype end = findLineEnd(at, partial);
        if (partial)
            return Step::NeedMore;
        at = end < 0 ? n : end + endSize;
        return Step::Skipped;
    }

    if (delimiter_ == QChar(kTab)) {
        bool partial = false;
        const qsizetype end = findLineEnd(at, partial);
        if (partial)
            return Step::NeedMore;
        const QStringList parts = splitTabLine(QStringView(buffer_).mid(at, (end < 0 ? n : end) - at));
        for (const QString& part : parts)
            field().append(part);
        at = end < 0 ? n : end + endSize;
        return Step::Record;
    }

    const char16_t delimiter = delimiter_.unicode();
    const char16_t endFirst = lineEnd_.at(0).unicode();
    qsizetype i = at;
    while (true) {
        QString& f = field();
        if (i < n && s[i] == kQuote) {
            // A quoted field runs to the quote that is not doubled.
            ++i;
            while (true) {
                const char16_t* q = std::char_traits<char16_t>::find(s + i, size_t(n - i), kQuote);
                if (!q) {
                    if (!finished_)
                        return Step::NeedMore;
                    f.append(QStringView(s + i, n - i)); // no closing quote: the rest of the text
                    i = n;
                    break;
                }
                const qsizetype j = q - s;
                f.append(QStringView(s + i, j - i));
                if (j + 1 >= n && !finished_)
                    return Step::NeedMore; // a doubled quote may be cut in two
                if (j + 1 < n && s[j + 1] == kQuote) {
                    f.append(QChar(kQuote));
                    i = j + 2;
                    continue;
                }
                i = j + 1;
                break;
            }
        }
        // Unquoted text, or what follows a closing quote, up to the delimiter or line end.
        const qsizetype start = i;
        while (i < n) {
            const char16_t c = s[i];
            if (c == delimiter)
                break;
            if (c == endFirst) {
                if (n - i >= endSize) {
                    if (endSize == 1 || lineEndAt(i))
                        break;
                } else if (!finished_) {
                    return Step::NeedMore;
                }
            }
            ++i;
        }
        f.append(QStringView(s + start, i - start));
        if (i >= n) {
            if (!finished_)
                return Step::NeedMore;
            at = n;
            return Step::Record;
        }
        if (s[i] == delimiter) {
            ++i;
            continue;
        }
        at = i + endSize;
        return Step::Record;
    }
}

} // namespace ImportRecords
