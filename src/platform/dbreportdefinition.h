#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;
class RecordSet;

// One column of a report: the data field it shows, its heading and its width in
// points.
struct ReportColumn
{
    QString field;
    QString title;
    int width = 120;

    bool operator==(const ReportColumn&) const = default;
};

// What a report shows: its title, the page orientation and its columns in order.
// The empty definition (no title, portrait, no columns) stands for every field of
// the data under its own name, titled with the report's name.
struct ReportDefinition
{
    QString title;
    bool landscape = false;
    QList<ReportColumn> columns;

    bool operator==(const ReportDefinition&) const = default;
    bool isEmpty() const { return *this == ReportDefinition(); }
};

// The data of a report: field names and the rows' texts, copied out of a record set
// so that the designer, the preview and the print can read them as often as needed.
struct ReportRows
{
    QStringList fields;
    QList<QStringList> rows;
};

namespace ReportTexts {

inline constexpr int kDefaultWidth = 120;
inline constexpr int kMinWidth = 10;
inline constexpr int kMaxWidth = 2000;

// The definition as our own XML text:
//   <report version="1"><title>..</title><orientation>portrait|landscape</orientation>
//   <columns><column field=".." title=".." width="120"/>..</columns></report>
// A title, or a column's field and title, holding a character XML would not give
// back (a CR, another control character but TAB and LF, U+FFFE, U+FFFF, an unpaired
// surrogate) is written escaped in an element marked escaped="1": a backslash
// doubled, each such character as "\u" and four hex digits. Other definitions
// are written without the mark, as ever.
QString toXml(const ReportDefinition& definition);
// Reads a text written by toXml. Answers false, with a reason, for a text that is
// not such a definition; `out` is then left as it was.
bool fromXml(const QString& text, ReportDefinition& out, QString* reason = nullptr);

// The definition as the designer and the print use it for these fields: the empty
// one becomes every field, titled with `name`, each column as wide as `widths`
// holds for its field (kDefaultWidth where it holds none).
ReportDefinition effective(const ReportDefinition& definition, const QStringList& fields,
                           const QString& name, const QList<int>& widths = {});
// A width read from the user or a file, kept within sensible bounds; 0 or text
// that is no number gives the default.
int sanitizedWidth(const QString& text);

// The page setup as a short text: "paper=<w>x<h>;orientation=portrait|landscape;
// margins=<l>,<t>,<r>,<b>", sizes in points.
QString pageSettingsText(const QPrinter& printer);
// Applies such a text to a printer; parts missing or unreadable are left as the
// printer has them.
void applyPageSettings(const QString& text, QPrinter& printer);

// Copies the record set's rows from its current record to its end; the fields
// from `firstField` on (counted from 1) are the report's.
ReportRows readRows(RecordSet& rs, int firstField = 1);

} // namespace ReportTexts
