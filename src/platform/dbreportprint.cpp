#include "platform/dbreportprint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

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

} // namespace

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

    // Fonts sized in pixels, which the scale above makes points of the page.
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    QFont headFont(QStringLiteral("Arial"));
    headFont.setPixelSize(9);
    headFont.setBold(true);
    QFont bodyFont(QStringLiteral("Arial"));
    bodyFont.setPixelSize(9);
    const double titleHeight = QFontMetricsF(titleFont).height() + 8;
    const double lineHeight = QFontMetricsF(bodyFont).height() + 3;
    const double footHeight = lineHeight + 4;

    const Layout l = columnLayout(definition, rows.fields, page.width());
    const int columns = int(definition.columns.size());
    const double padding = 2;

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
