#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

struct FileType;

// The grid export's formats and the texts it writes. Lines and values are built
// as UTF-8 bytes; the writer converts them to the file's encoding afterwards, so
// every function here works on bytes and touches only ASCII ones: the bytes of
// other characters pass through unchanged.
namespace ExportTexts {

enum class Format { Text, CommaCsv, SemicolonCsv, Json };

// The format of the export dialog's format field (TAB, ",", ";" or "JSON");
// nothing for any other text.
std::optional<Format> formatFromField(const QString& field);
// The format field as the dialog writes it.
QString formatField(Format format);
// The byte between two values of a delimited format (none for JSON).
char delimiter(Format format);
bool isDelimited(Format format);

// "<table> Export.txt", ".csv" or ".json". A path separator in the table name
// becomes "_", so the proposal stays a name in the folder the dialog shows.
QString proposedFileName(const QString& table, Format format);
// The save dialog's file type for the format.
const FileType& fileType(Format format);

// Lines end in CR alone, in every format.
inline constexpr char kLineEnd = '\r';

// One value of a CSV line: between double quotes, each double quote doubled.
void appendCsvField(QByteArray& out, QByteArrayView utf8);
// Whether a value of the TAB format goes between double quotes: only one that
// holds a TAB, a double quote, CR or LF, the rule of the csv readers and writers
// that quote when needed (Python's QUOTE_MINIMAL), so such files read back whole.
bool needsTextQuotes(QByteArrayView utf8);
// One value of a delimited format: CSV quotes every value; TAB only those
// needsTextQuotes names, and an empty one that is `alone` on its line, which
// would otherwise be a blank line that readers skip.
void appendDelimitedValue(QByteArray& out, Format format, QByteArrayView utf8, bool alone);
// One line of a delimited format: the values joined by the delimiter, then the
// line end.
void appendDelimitedLine(QByteArray& out, Format format, const QByteArrayView* values, int count);

// A JSON string: between double quotes, with '"', '\' and every character below
// 32 escaped (the short forms where JSON has them, else \u00XX).
void appendJsonString(QByteArray& out, QByteArrayView utf8);
// The key of a column: its heading, "Key" when the heading is empty.
QString jsonKey(const QString& heading);
// One member of a JSON object: "key":"value", the value always a string, or
// "key":null for SQL NULL. An object is "{", its members joined by ",", "}".
void appendJsonMember(QByteArray& out, QByteArrayView key, QByteArrayView value, bool null);

// The statement that reads one column of one record again by its rowid, the
// rowid bound as its one parameter. Table and column come already written for
// SQL; rowidName is the name the table's rowid is read under.
QString longValueStatement(const QString& table, const QString& column, const QString& rowidName);

// The note after an export that wrote some long values as their size, because
// they could not be read again from their records.
QString unreadLongValuesText(qint64 count);
QString unreadLongValuesExplanation();

// The note after an export that wrote only the columns the grid fills: the
// columns first to last (counted from 1, the last being the result's last) were
// left out, with the names of the first and the last when they are known.
QString leftOutColumnsText(int first, int last, const QString& firstName, const QString& lastName);
QString leftOutColumnsExplanation(int filledColumns);

} // namespace ExportTexts

// What the export dialog answers: the format, whether a header line of column
// names is written (delimited formats only) and the name of the text encoding.
struct ExportDescriptor
{
    ExportTexts::Format format = ExportTexts::Format::Text;
    bool header = true;
    QString encoding = QStringLiteral("UTF8");

    // The three fields, each followed by character 1.
    QString text() const;
};
