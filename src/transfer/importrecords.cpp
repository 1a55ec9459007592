#include "transfer/importrecords.h"

#include <string>

namespace ImportRecords {

namespace {

constexpr char16_t kQuote = u'"';
constexpr qsizetype kNone = -1;

bool isKnownDelimiter(char16_t c)
{
    return c == u'\t' || c == u';' || c == u',' || c == u':' || c == u'|';
}

const char16_t* utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// The next double quote at or after `from`; kNone when there is none.
qsizetype findQuote(const char16_t* s, qsizetype from, qsizetype n)
{
    const char16_t* q = std::char_traits<char16_t>::find(s + from, size_t(n - from), kQuote);
    return q ? q - s : kNone;
}

} // namespace

// ---- Detection ----------------------------------------------------------------

bool QuoteScan::outside(char16_t c)
{
    switch (state_) {
    case State::Quoted:
        if (c == kQuote)
            state_ = State::QuoteInQuoted;
        return false;
    case State::QuoteInQuoted:
        if (c == kQuote) {
            state_ = State::Quoted; // a doubled quote: still inside
            return false;
        }
        state_ = State::Unquoted; // the quote before closed the field
        break;
    case State::FieldStart:
        if (c == kQuote) {
            state_ = State::Quoted;
            return false;
        }
        state_ = State::Unquoted;
        break;
    case State::Unquoted:
        break;
    }
    if (isKnownDelimiter(c))
        state_ = State::FieldStart;
    return true;
}

bool LineEndFinder::feed(QStringView text)
{
    if (found_ != Kind::None)
        return true;
    const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (any_ == Kind::None) {
            if (anyPendingCr_)
                any_ = c == u'\n' ? Kind::CrLf : Kind::Cr;
            else if (c == u'\r')
                anyPendingCr_ = true;
            else if (c == u'\n')
                any_ = Kind::Lf;
        }
        if (pendingCr_) {
            found_ = c == u'\n' ? Kind::CrLf : Kind::Cr;
            return true;
        }
        if (recordStart_) {
            recordStart_ = false;
            comment_ = c == u'#';
        }
        if (!comment_ && !scan_.outside(c)) {
            // Inside quotes nothing decides: go on at the next quote once the
            // fallback is known.
            if (any_ != Kind::None && scan_.inQuotes()) {
                const qsizetype q = findQuote(s, i + 1, n);
                i = (q == kNone ? n : q) - 1;
            }
            continue;
        }
        if (c == u'\r')
            pendingCr_ = true;
        else if (c == u'\n') {
            found_ = Kind::Lf;
            return true;
        }
    }
    return false;
}

void LineEndFinder::finish()
{
    if (found_ == Kind::None && pendingCr_)
        found_ = Kind::Cr;
    if (any_ == Kind::None && anyPendingCr_)
        any_ = Kind::Cr;
}

QString LineEndFinder::lineEnd() const
{
    switch (found_ != Kind::None ? found_ : any_) {
    case Kind::CrLf: return QStringLiteral("\r\n");
    case Kind::Lf: return QStringLiteral("\n");
    case Kind::Cr: return QStringLiteral("\r");
    case Kind::None: break;
    }
    return QString();
}

SampleLineFinder::SampleLineFinder(const QString& lineEnd, qsizetype limit)
    : lineEnd_(lineEnd), limit_(limit)
{
}

bool SampleLineFinder::feed(QStringView text)
{
    if (found_)
        return true;
    // Without a line end the whole text is one line.
    const bool hasEnd = !lineEnd_.isEmpty();
    const char16_t endFirst = hasEnd ? lineEnd_.at(0).unicode() : 0;
    const bool crlf = lineEnd_.size() == 2;
    // A line ends; answers whether it was the sample line.
    auto endLine = [this]() {
        if (state_ == State::Record && !line_.isEmpty())
            return found_ = true;
        state_ = State::LineStart;
        return false;
    };
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (pendingCr_) {
            pendingCr_ = false;
            if (c == u'\n') {
                if (endLine())
                    return true;
                continue;
            }
            line_.append(QLatin1Char('\r')); // a CR alone is text
            if (line_.size() >= limit_)
                return found_ = true;
        }
        if (state_ == State::LineStart) {
            line_.clear();
            scan_.startRecord();
            state_ = c == u'#' ? State::Comment : State::Record;
        }
        // A comment's quotes are text; it ends at the first line end.
        const bool outside = state_ == State::Comment || scan_.outside(c);
        if (hasEnd && outside && c == endFirst) {
            if (crlf) {
                pendingCr_ = true;
                continue;
            }
            if (endLine())
                return true;
            continue;
        }
        line_.append(ch);
        if (line_.size() >= limit_)
            return found_ = true;
    }
    return false;
}

void SampleLineFinder::finish()
{
    if (found_)
        return;
    if (pendingCr_)
        line_.append(QLatin1Char('\r'));
    pendingCr_ = false;
    // The text ends with a line end: the last line is the empty one after it.
    if (state_ == State::LineStart)
        line_.clear();
    found_ = true;
}

QString detectLineEnd(QStringView text)
{
    LineEndFinder finder;
    finder.feed(text);
    finder.finish();
    return finder.lineEnd();
}

QString sampleLine(QStringView text, const QString& lineEnd)
{
    SampleLineFinder finder(lineEnd);
    finder.feed(text);
    finder.finish();
    return finder.line();
}

QChar detectDelimiter(QStringView line)
{
    for (char16_t c : {u'\t', u';', u',', u':'})
        if (line.contains(QChar(c)))
            return QChar(c);
    return QLatin1Char('|');
}

QString ImportFeldKonvertierung(const QString& value, bool trim)
{
    QString out = value;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return trim ? out.trimmed() : out;
}

// ---- RecordReader -------------------------------------------------------------

RecordReader::RecordReader(QChar delimiter, const QString& lineEnd)
    : delimiter_(delimiter.unicode()),
      endFirst_(lineEnd.isEmpty() ? u'\n' : lineEnd.at(0).unicode()),
      crlf_(lineEnd.size() == 2)
{
}

void RecordReader::feed(const QString& text)
{
    countLinesTo(pos_);
    if (pos_ > 0)
        beforeBuffer_ = buffer_.at(pos_ - 1).unicode();
    // At most the start of a line end or a quote that may be doubled is left over.
    if (pos_ < buffer_.size()) {
        QString joined;
        joined.reserve(buffer_.size() - pos_ + text.size());
        joined.append(QStringView(buffer_).mid(pos_)).append(text);
        buffer_ = std::move(joined);
    } else
        buffer_ = text;
    pos_ = 0;
    counted_ = 0;
}

void RecordReader::countLinesTo(qsizetype end)
{
    // A CR ends a line, and so does an LF that does not follow a CR.
    const char16_t* s = utf16(buffer_);
    char16_t before = counted_ > 0 ? s[counted_ - 1] : beforeBuffer_;
    qint64 breaks = 0;
    for (qsizetype i = counted_; i < end; ++i) {
        const char16_t c = s[i];
        breaks += (c == u'\r') + (c == u'\n' && before != u'\r');
        before = c;
    }
    line_ += breaks;
    counted_ = std::max(counted_, end);
}

QString& RecordReader::newField()
{
    if (size_t(count_) >= fields_.size())
        fields_.emplace_back();
    QString& f = fields_[size_t(count_++)];
    // Reused for the next records, except a huge one's storage.
    if (f.capacity() > (qsizetype(1) << 20))
        f = QString();
    else
        f.resize(0);
    return f;
}

bool RecordReader::next()
{
    const char16_t* s = utf16(buffer_);
    const qsizetype n = buffer_.size();
    qsizetype i = pos_;
    // The length of the line end at `at`: 0 when none stands there, kNone when the
    // text fed so far ends inside it.
    auto lineEndAt = [&](qsizetype at) -> qsizetype {
        if (s[at] != endFirst_)
            return 0;
        if (!crlf_)
            return 1;
        if (at + 1 < n)
            return s[at + 1] == u'\n' ? 2 : 0;
        return finished_ ? 0 : kNone;
    };

    while (true) {
        if (i >= n) {
            pos_ = n;
            if (!finished_)
                return false;
            // The end of the text ends the record read so far.
            const State state = state_;
            state_ = State::RecordStart;
            if (state == State::RecordStart || state == State::Comment)
                return false;
            if (state == State::Quoted)
                unclosedLine_ = quoteLine_;
            return true;
        }
        switch (state_) {
        case State::RecordStart: {
            // Empty lines and comment lines count only where a record begins.
            count_ = 0;
            const qsizetype end = lineEndAt(i);
            if (end == kNone) {
                pos_ = i;
                return false;
            }
            if (end > 0) {
                i += end;
                continue;
            }
            if (s[i] == u'#') {
                ++comments_;
                ++i;
                state_ = State::Comment;
                continue;
            }
            newField();
            state_ = State::FieldStart;
            continue;
        }
        case State::Comment: {
            const char16_t* e = std::char_traits<char16_t>::find(s + i, size_t(n - i), endFirst_);
            if (!e) {
                i = n;
                continue;
            }
            i = e - s;
            const qsizetype end = lineEndAt(i);
            if (end == kNone) {
                pos_ = i;
                return false;
            }
            if (end == 0) {
                ++i;
                continue;
            }
            i += end;
            state_ = State::RecordStart;
            continue;
        }
        case State::FieldStart:
            if (s[i] == kQuote) {
                countLinesTo(i);
                quoteLine_ = line_;
                ++i;
                state_ = State::Quoted;
                continue;
            }
            state_ = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted: {
            // Unquoted text, or what follows a closing quote, up to the delimiter or line end.
            QString& f = fields_[size_t(count_ - 1)];
            const qsizetype start = i;
            while (i < n && s[i] != delimiter_ && s[i] != endFirst_)
                ++i;
            f.append(QStringView(s + start, i - start));
            if (i >= n)
                continue;
            if (s[i] == delimiter_) {
                ++i;
                newField();
                state_ = State::FieldStart;
                continue;
            }
            const qsizetype end = lineEndAt(i);
            if (end == kNone) {
                pos_ = i;
                return false;
            }
            if (end == 0) {
                f.append(QChar(s[i])); // a CR without its LF is text
                ++i;
                continue;
            }
            pos_ = i + end;
            state_ = State::RecordStart;
            return true;
        }
        case State::Quoted: {
            // A quoted field runs to the quote that is not doubled.
            QString& f = fields_[size_t(count_ - 1)];
            const qsizetype j = findQuote(s, i, n);
            if (j == kNone) {
                f.append(QStringView(s + i, n - i));
                i = n;
                continue;
            }
            f.append(QStringView(s + i, j - i));
            if (j + 1 >= n) {
                if (!finished_) {
                    pos_ = j; // a doubled quote may be cut in two
                    return false;
                }
                i = j + 1;
                state_ = State::Unquoted;
                continue;
            }
            if (s[j + 1] == kQuote) {
                f.append(QChar(kQuote));
                i = j + 2;
                continue;
            }
            i = j + 1;
            state_ = State::Unquoted;
            continue;
        }
        }
    }
}

} // namespace ImportRecords
