#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// How a delimited text file is read into records: the pure parts of the text
// import, free of files, windows and the database.
namespace ImportRecords {

// What the beginning of a decoded file says about its layout.
struct Layout
{
    QString lineEnd;    // "\r\n", "\n" or "\r"; empty when the text holds none
    QString sampleLine; // the first line neither empty nor a "#" comment, else the last line
    QChar delimiter;    // TAB, ';', ',', ':' or '|'
};

// The line end of a text: CR LF when it holds one anywhere, else LF, else CR, else none.
QString detectLineEnd(QStringView text);
// The first line that is neither empty nor begins with "#"; the last line when
// none is. `text` is split at `lineEnd`.
QString sampleLine(QStringView text, QStringView lineEnd);
// TAB, ";", "," and ":" in this order: the first that occurs in the line; "|" when none.
QChar detectDelimiter(QStringView line);

// A TAB-delimited line split into its fields: split at every TAB, except that a
// line beginning and ending with a double quote is scanned for quoted fields
// (a quote right after a TAB opens one, a quote right before a TAB closes it).
QStringList splitTabLine(QStringView line);

// A value as it stands between single quotes in a logged INSERT statement:
// single quotes doubled, and with `trim` white space at both ends removed.
QString ImportFeldKonvertierung(const QString& value, bool trim);

// Reads records from decoded text fed to it piece by piece. A record is one line
// (split at the line end) for TAB; for every other delimiter quoted fields follow
// RFC 4180: a doubled double quote inside quotes is one double quote, and a
// delimiter or line end inside quotes belongs to the field, so a record may span
// several lines. Empty lines and lines beginning with "#" are skipped where a
// record would begin.
class RecordReader
{
public:
    RecordReader(QChar delimiter, const QString& lineEnd);

    // Appends the next piece of the text.
    void feed(QStringView text);
    // Says that no more text follows: the rest of the buffer is the last record.
    void finish() { finished_ = true; }

    // Reads the next record into `fields` (their count is the record's). False when
    // the text fed so far ends inside the record (feed more) or, after finish(),
    // when no record is left.
    bool next(std::vector<QString>& fields, int& count);
    // Characters fed but not yet read as records.
    qsizetype buffered() const { return buffer_.size() - pos_; }

private:
    enum class Step { Record, Skipped, NeedMore };
    Step parseAt(qsizetype& at, std::vector<QString>& fields, int& count);
    // The position of the line end at or after `at`; -1 when the text fed so far
    // has none (or might end in the middle of one).
    qsizetype findLineEnd(qsizetype at, bool& partial) const;
    bool lineEndAt(qsizetype at) const;

    QChar delimiter_;
    QString lineEnd_;
    QString buffer_;
    qsizetype pos_ = 0;
    bool finished_ = false;
};

} // namespace ImportRecords
