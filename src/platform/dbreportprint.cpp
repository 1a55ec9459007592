#include "platform/dbreportprint.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace ReportPrint {

namespace {

// One cell's text on one line: line breaks and tabs read as blanks.
QString oneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return line;
}

struct Layout
{
    QList<double> lefts;
    QList<double> widths;
    QList<int> fieldIndex; // position of each column's field in the rows, -1 if absent
};

Layout columnLayout(const ReportDefinition& definition, const QStringList& fields, double pageWidth)
{
    Layout l;
    double total = 0;
    for (const ReportColumn& c : definition.columns)
        total += c.width;
    const double scale = total > pageWidth && total > 0 ? pageWidth / total : 1.0;
    double x = 0;
    for (const ReportColumn& c : definition.columns) {
        l.lefts << x;
        l.widths << c.width * scale;
        x += c.width * scale;
        int index = -1;
        for (int i = 0; i < fields.size() && index < 0; ++i)
            if (fields.at(i).compare(c.field, Qt::CaseInsensitive) == 0)
                index = i;
        l.fieldIndex << index;
    }
    return l;
}

// A font of the report at `size` points of the page: sized in pixels, which the
// print's scale makes points.
QFont reportFont(int size, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

// A text's width on one line as the sum of its characters' advances, each character
// measured once: far quicker than laying the text out, and hardly ever narrower than
// the laid-out text, since kerning pulls letters together.
class QuickWidth
{
public:
    explicit QuickWidth(const QFont& font) : metrics_(font), advances_(0x10000, -1) {}

    double operator()(const QString& text)
    {
        double width = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
                auto found = outsideBmp_.constFind(code);
                if (found == outsideBmp_.constEnd())
                    found = outsideBmp_.insert(code, metrics_.horizontalAdvance(text.mid(i, 2)));
                width += *found;
                ++i;
                continue;
            }
            float& advance = advances_[c.unicode()];
            if (advance < 0) {
                // Line breaks and tabs print as blanks.
                const bool blank = c == QLatin1Char('\n') || c == QLatin1Char('\r')
                                   || c == QLatin1Char('\t');
                advance = float(metrics_.horizontalAdvance(blank ? QChar(u' ') : c));
            }
            width += advance;
        }
        return width;
    }

private:
    QFontMetricsF metrics_;
    QList<float> advances_;
    QHash<char32_t, double> outsideBmp_;
};

// The width of a column for a text `advance` points wide, with a point to spare so
// that rounding never elides a text that just fits.
int columnWidthFor(double advance)
{
    return int(std::ceil(advance + 2 * kCellPadding)) + 1;
}

} // namespace

QFont titleFont()
{
    return reportFont(14, true);
}

QFont headingFont()
{
    return reportFont(9, true);
}

QFont bodyFont()
{
    return reportFont(9, false);
}

int headingWidth(const QString& heading)
{
    return columnWidthFor(QFontMetricsF(headingFont()).horizontalAdvance(oneLine(heading)));
}

double printableWidth(const QString& pageSettings, bool landscape)
{
    QPrinter printer(QPrinter::HighResolution);
    ReportTexts::applyPageSettings(pageSettings, printer);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return printer.pageLayout().paintRect(QPageLayout::Point).width();
}

QList<int> startWidths(const ReportRows& rows, double pageWidth)
{
    const QFontMetricsF head(headingFont());
    const QFontMetricsF body(bodyFont());
    QuickWidth quick(bodyFont());
    const int fieldCount = int(rows.fields.size());
    const double cap = qMin(pageWidth, double(ReportTexts::kMaxWidth));
    QList<double> widest;
    for (const QString& field : rows.fields)
        widest << head.horizontalAdvance(oneLine(field));
    // Laying out every value would take longer than reading them: values are
    // summed up character by character, and the widest of each column is laid
    // out as well, in case its script's shaping makes it wider than the sum.
    QList<const QString*> widestValue(fieldCount, nullptr);
    for (const QStringList& row : rows.rows) {
        for (int f = 0; f < fieldCount && f < row.size(); ++f) {
            if (widest.at(f) >= cap)
                continue;
            const double width = quick(row.at(f));
            if (width > widest.at(f)) {
                widest[f] = width;
                widestValue[f] = &row.at(f);
            }
        }
    }
    for (int f = 0; f < fieldCount; ++f)
        if (widestValue.at(f))
            widest[f] = qMax(widest.at(f), body.horizontalAdvance(oneLine(*widestValue.at(f))));
    QList<int> needed;
    const int widestColumn = qMax(ReportTexts::kMinWidth, int(cap));
    for (double w : widest)
        needed << qBound(ReportTexts::kMinWidth, columnWidthFor(w), widestColumn);

    double total = 0;
    for (int w : needed)
        total += w;
    if (total <= pageWidth)
        return needed;

    // Narrowed in proportion; a column that would fall below its least width keeps
    // that, and the others share what remains, until the shares settle.
    QList<int> least;
    for (int w : needed)
        least << qMin(w, kMinFittedWidth);
    QList<bool> fixed(fieldCount, false);
    double room = pageWidth;
    double pool = total;
    for (bool settled = false; !settled;) {
        settled = true;
        const double scale = pool > 0 ? room / pool : 0;
        for (int f = 0; f < fieldCount; ++f) {
            if (!fixed.at(f) && needed.at(f) * scale < least.at(f)) {
                fixed[f] = true;
                room -= least.at(f);
                pool -= needed.at(f);
                settled = false;
            }
        }
    }
    QList<int> widths;
    if (room < 0) {
        // Too many columns for even their least widths: equal shares of the page.
        const int share = qMax(1, int(pageWidth / qMax(1, fieldCount)));
        for (int f = 0; f < fieldCount; ++f)
            widths << qMin(needed.at(f), share);
        return widths;
    }
    const double scale = pool > 0 ? room / pool : 0;
    for (int f = 0; f < fieldCount; ++f)
        widths << (fixed.at(f) ? least.at(f) : int(std::floor(needed.at(f) * scale)));
    return widths;
}

bool paintReport(QPrinter& printer, const ReportDefinition& definition, const ReportRows& rows,
                 const std::function<bool(int page, int row)>& progress)
{
    QPainter g;
    if (!g.begin(&printer))
        return false;
    // One unit of the drawing is one point of the page.
    const double unitsPerPoint = printer.resolution() / 72.0;
    g.scale(unitsPerPoint, unitsPerPoint);
    const QRectF page(QPointF(0, 0), printer.pageLayout().paintRect(QPageLayout::Point).size());

    const QFont titleFont = ReportPrint::titleFont();
    const QFont headFont = headingFont();
    const QFont bodyFont = ReportPrint::bodyFont();
    const double titleHeight = QFontMetricsF(titleFont).height() + 8;
    const double lineHeight = QFontMetricsF(bodyFont).height() + 3;
    const double footHeight = lineHeight + 4;

    const Layout l = columnLayout(definition, rows.fields, page.width());
    const int columns = int(definition.columns.size());
    const double padding = kCellPadding;

    int pageNumber = 0;
    double y = 0;
    const auto cell = [&](double left, double width, double top, const QString& text) {
        const QRectF box(left + padding, top, qMax(0.0, width - 2 * padding), lineHeight);
        const QString shown = QFontMetricsF(g.font()).elidedText(oneLine(text), Qt::ElideRight,
                                                                 box.width());
        g.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
    };
    const auto startPage = [&] {
        if (pageNumber > 0)
            printer.newPage();
        ++pageNumber;
        y = 0;
        g.setFont(titleFont);
        g.drawText(QRectF(0, 0, page.width(), titleHeight), Qt::AlignLeft | Qt::AlignTop,
                   oneLine(definition.title));
        y = titleHeight;
        g.setFont(headFont);
        for (int c = 0; c < columns; ++c)
            cell(l.lefts.at(c), l.widths.at(c), y, definition.columns.at(c).title);
        y += lineHeight;
        g.drawLine(QPointF(0, y), QPointF(page.width(), y));
        y += 2;
        g.setFont(bodyFont);
        g.drawText(QRectF(0, page.height() - footHeight + 4, page.width(), lineHeight),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page %1").arg(pageNumber));
    };

    startPage();
    int rowsOnPage = 0;
    for (qsizetype r = 0; r < rows.rows.size(); ++r) {
        const QStringList& row = rows.rows.at(r);
        // A page too small for even one row still takes one, so that no page
        // goes out without rows.
        const bool pageFull = y + lineHeight > page.height() - footHeight && rowsOnPage > 0;
        if (progress && progress(pageFull ? pageNumber + 1 : pageNumber, int(r))) {
            if (printer.outputFormat() != QPrinter::PdfFormat)
                printer.abort();
            break;
        }
        if (pageFull) {
            startPage();
            rowsOnPage = 0;
        }
        ++rowsOnPage;
        for (int c = 0; c < columns; ++c) {
            const int f = l.fieldIndex.at(c);
            cell(l.lefts.at(c), l.widths.at(c), y, f >= 0 ? row.value(f) : QString());
        }
        y += lineHeight;
    }
    return g.end();
}

} // namespace ReportPrint
