#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <vector>

// How a delimited text file is read into records: the pure parts of the text
// import, free of files, windows and the database.
//
// Quoted fields follow RFC 4180 for every delimiter: a double quote at the start
// of a field opens it, a doubled double quote inside is one double quote, and a
// delimiter or line end inside quotes belongs to the field, so a record may span
// several lines. A double quote anywhere else in a field is text.
namespace ImportRecords {

// Where a text stands in the quoting of its fields while the delimiter is not
// known yet: any of the delimiters the import knows ends a field there, so a
// double quote after one of them opens a quoted field.
class QuoteScan
{
public:
    // Takes the next character of a record; answers whether it stands outside
    // quotes (a double quote that opens, closes or doubles counts as inside).
    bool outside(char16_t c);
    // The next character begins a record.
    void startRecord() { state_ = State::FieldStart; }
    bool inQuotes() const { return state_ == State::Quoted; }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    State state_ = State::FieldStart;
};

// The line end of a text fed piece by piece: the first CR LF, LF or CR that stands
// outside double quotes. A line end inside quotes is part of a value and says
// nothing; a line that begins with "#" is a comment whose quotes are text. When
// every line end stands inside quotes (a quote that never closes), the first of
// them serves.
class LineEndFinder
{
public:
    // Takes the next piece; true once the line end is decided.
    bool feed(QStringView text);
    // No more text follows.
    void finish();
    // "\r\n", "\n" or "\r"; empty when the text holds none.
    QString lineEnd() const;

private:
    enum class Kind { None, Lf, Cr, CrLf };
    QuoteScan scan_;
    bool recordStart_ = true;
    bool comment_ = false;
    bool pendingCr_ = false;    // a CR outside quotes: the next character decides
    Kind found_ = Kind::None;
    bool anyPendingCr_ = false; // the same for the first line end anywhere
    Kind any_ = Kind::None;
};

// The sample line: the text of the first record that is neither empty nor begins
// with "#", up to its first line end outside quotes. When no record qualifies,
// the last line serves. The text stops growing at `limit` characters, so a first
// record that never ends is not held whole.
class SampleLineFinder
{
public:
    explicit SampleLineFinder(const QString& lineEnd, qsizetype limit = qsizetype(1) << 20);
    // Takes the next piece; true once the sample line is found.
    bool feed(QStringView text);
    // No more text follows: the record or line read last is the sample line.
    void finish();
    const QString& line() const { return line_; }

private:
    enum class State { LineStart, Comment, Record };
    QString lineEnd_;
    qsizetype limit_;
    QuoteScan scan_;
    State state_ = State::LineStart;
    bool pendingCr_ = false; // a CR that may begin a CR LF line end
    bool found_ = false;
    QString line_;
};

// The line end of a whole text and its sample line, as the finders above decide.
QString detectLineEnd(QStringView text);
QString sampleLine(QStringView text, const QString& lineEnd);
// TAB, ";", "," and ":" in this order: the first that occurs in the line; "|" when none.
QChar detectDelimiter(QStringView line);

// A value as it stands between single quotes in a logged INSERT statement:
// single quotes doubled, and with `trim` white space at both ends removed.
QString ImportFeldKonvertierung(const QString& value, bool trim);

// Reads records from decoded text fed to it piece by piece, with the quoting
// above. Empty lines and lines beginning with "#" are skipped where a record
// would begin. A record cut by the end of a piece is resumed where it stopped:
// its fields so far and the quote state are kept, and no text is read twice.
class RecordReader
{
public:
    RecordReader(QChar delimiter, const QString& lineEnd);

    // Appends the next piece of the text. The piece is shared, not copied.
    void feed(const QString& text);
    // Says that no more text follows: the rest is the last record.
    void finish() { finished_ = true; }

    // Reads the next record. False when the text fed so far ends inside the record
    // (feed more) or, after finish(), when no record is left.
    bool next();
    // The record's fields: the first count() of them.
    const std::vector<QString>& fields() const { return fields_; }
    int count() const { return count_; }

    // Lines skipped as comments so far.
    qint64 commentLines() const { return comments_; }
    // The line (counted from 1, as an editor counts CR LF, LF and CR) of a quote
    // that was never closed and took the rest of the text; 0 when none was.
    qint64 unclosedQuoteLine() const { return unclosedLine_; }

private:
    enum class State { RecordStart, Comment, FieldStart, Unquoted, Quoted };
    QString& newField();
    // Counts the line breaks of the buffer up to `end`.
    void countLinesTo(qsizetype end);

    char16_t delimiter_;
    char16_t endFirst_;
    bool crlf_;
    QString buffer_;
    qsizetype pos_ = 0;
    State state_ = State::RecordStart;
    bool finished_ = false;
    std::vector<QString> fields_;
    int count_ = 0;
    qint64 comments_ = 0;
    // Lines: breaks are counted lazily, up to `counted_` of the buffer; the
    // character before the buffer tells whether an LF at its start ends a CR LF.
    qint64 line_ = 1;
    qsizetype counted_ = 0;
    char16_t beforeBuffer_ = 0;
    qint64 quoteLine_ = 0;
    qint64 unclosedLine_ = 0;
};

} // namespace ImportRecords
