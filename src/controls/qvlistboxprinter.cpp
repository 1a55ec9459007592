#include "controls/qvlistboxprinter.h"

#include "app/moduleglobal.h"
#include "app/windowablaufbalken.h"
#include "platform/dialogseam.h"
#include "platform/printoutputfile.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QTextOption>

namespace {

constexpr int kFooterBand = 28;
// The progress sheet is redrawn at most this often (milliseconds).
constexpr qint64 kProgressMs = 50;

// Wraps at word boundaries, or anywhere in a word longer than the line.
QTextOption wrapping()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The height of the text wrapped at the width, at least one line.
int wrappedHeight(QPainter& g, const QString& text, int width)
{
    const QRectF box = g.boundingRect(QRectF(0, 0, std::max(1, width), 1e7), text, wrapping());
    return std::max(int(std::ceil(box.height())), g.fontMetrics().height());
}

void drawWrapped(QPainter& g, const QString& text, int x, int y, int width, int height)
{
    g.drawText(QRectF(x, y, std::max(1, width), height), text, wrapping());
}

} // namespace

qvListboxPrinter::qvListboxPrinter() = default;
qvListboxPrinter::~qvListboxPrinter() = default;

bool qvListboxPrinter::cancelled() const
{
    return stopped_ || !Printer || Printer->printerState() == QPrinter::Aborted;
}

// The list's font with its size taken as points of the page.
QFont qvListboxPrinter::listFont() const
{
    QFont font = source->font();
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return font;
}

int qvListboxPrinter::scaledWidth(int column) const
{
    return int(source->columnWidth(column) * columnScale);
}

// The table's right edge; a list without columns frames the whole printable width.
int qvListboxPrinter::rightEdge(const QList<int>& lefts) const
{
    if (lefts.isEmpty())
        return surface_.width() - RightMargin;
    return lefts.last() + scaledWidth(int(lefts.size()) - 1);
}

void qvListboxPrinter::Print(const PrintableList& list, bool fitToWidth, const QString& table,
                             const QString& database)
{
    // Another window's operation holds the one progress sheet.
    if (WindowAblaufbalken::refuseWhileRunning())
        return;
    source = &list;
    if (!ModuleGlobal::pageSetupReady()) {
        source = nullptr;
        return;
    }
    QPrinter* printer = ModuleGlobal::pageSetup.get();
    if (!dialogs().printDialog(printer, nullptr)) {
        source = nullptr;
        return;
    }

    // A file is written under a new name and takes its place only when complete.
    PrintOutputFile output(*printer);
    const auto tell = [this](const QString& why) {
        dialogs().message(progressWindow, QMessageBox::Warning,
                          QStringLiteral("The list could not be printed."), why);
    };
    QPainter g;
    if (!output.ready()) {
        source = nullptr;
        tell(output.errorString());
        return;
    }
    if (!g.begin(printer)) {
        source = nullptr;
        tell(QStringLiteral("The printer could not be started."));
        return;
    }
    Printer = printer;
    stopped_ = false;
    pageNumber = 0;
    // Laying out and writing a long list takes a while: the progress sheet shows
    // how far it got and offers Cancel. An operation of another window may have
    // begun under the print dialog.
    WindowAblaufbalken* sheet = WindowAblaufbalken::begin(progressWindow, true);
    if (!sheet) {
        g.end();
        source = nullptr;
        return;
    }
    QElapsedTimer shown;
    const auto progress = [&](int row) {
        if (shown.isValid() && !shown.hasExpired(kProgressMs))
            return;
        shown.start();
        if (sheet->Update(QStringLiteral("Printing page %1...").arg(pageNumber), list.rowCount(), row))
            stopped_ = true;
    };
    // One unit of the drawing is one point of the page.
    const double unitsPerPoint = printer->resolution() / 72.0;
    g.scale(unitsPerPoint, unitsPerPoint);
    const QRectF printable = printer->pageLayout().paintRect(QPageLayout::Point);
    surface_ = QSize(int(printable.width()), int(printable.height()));

    columnScale = 1.0f;
    if (fitToWidth) {
        double total = LeftMargin + RightMargin;
        for (int c = 0; c < list.columnCount(); ++c)
            total += list.columnWidth(c);
        if (total > 0)
            columnScale = float(printable.width() / total);
    }

    QList<int> lefts;
    lastPixel = printFooter(g, table, database) - 3;
    int y = printHeaders(0, g, columnScale, lefts) + 3;
    int pageTop = y;
    for (int row = 0; row < list.rowCount() && !cancelled(); ++row) {
        progress(row);
        if (cancelled())
            break;
        const int height = rowHeight(row, g, lefts);
        // A row that would run into the footer starts the next page, unless it already
        // stands at the top of one: then it is too tall for any page and is cut off.
        if (y + height > lastPixel && y > pageTop) {
            printVerticalLines(g, lefts);
            Printer->newPage();
            lastPixel = printFooter(g, table, database) - 3;
            y = printHeaders(0, g, columnScale, lefts) + 3;
            pageTop = y;
        }
        const bool cut = y + height > lastPixel;
        if (cut) {
            g.save();
            g.setClipRect(QRect(0, y, surface_.width(), std::max(0, lastPixel - y)));
        }
        for (int c = 0; c < list.columnCount() && !cancelled(); ++c) {
            const int w = scaledWidth(c);
            if (w <= 0)
                continue;
            int h = 0;
            printCell(row, c, g, lefts.at(c), y, w, h);
        }
        if (cut)
            g.restore();
        y += height + 2;
    }
    printVerticalLines(g, lefts);

    if (!cancelled())
        sheet->Update(QStringLiteral("Writing %1 pages...").arg(pageNumber), list.rowCount(),
                      list.rowCount());
    // A job for a printer is withdrawn; a file is not put in place.
    const bool stopped = cancelled();
    if (stopped && printer->outputFormat() != QPrinter::PdfFormat)
        printer->abort();
    const bool written = g.end();
    QString failure;
    if (!stopped && !written)
        failure = QStringLiteral("The printout could not be finished.");
    else if (!stopped && !output.commit())
        failure = output.errorString();
    sheet->close();
    Printer = nullptr;
    source = nullptr;
    if (!failure.isEmpty())
        tell(failure);
}

void qvListboxPrinter::printVerticalLines(QPainter& g, const QList<int>& lefts)
{
    if (!DrawLines || cancelled())
        return;
    g.setPen(LineColor);
    const int top = TopMargin + headerHeight;
    QList<int> xs = lefts;
    xs.append(rightEdge(lefts));
    if (lefts.isEmpty())
        xs.prepend(LeftMargin);
    for (int x : xs)
        g.drawLine(x, top, x, lastPixel);
    g.setPen(TextColor);
}

int qvListboxPrinter::printHeaders(int firstColumn, QPainter& g, float scale, QList<int>& lefts)
{
    if (cancelled())
        return 0;
    lefts.clear();
    int x = LeftMargin;
    for (int c = 0; c < source->columnCount(); ++c) {
        lefts.append(x);
        x += int(source->columnWidth(c) * scale);
    }
    QFont font = listFont();
    g.setFont(font);
    const int right = rightEdge(lefts);

    if (!source->hasHeading()) {
        if (DrawLines) {
            g.setPen(LineColor);
            g.drawLine(LeftMargin, TopMargin + headerHeight, right, TopMargin + headerHeight);
            g.drawLine(LeftMargin, lastPixel, right, lastPixel);
            g.setPen(TextColor);
        }
        return TopMargin;
    }

    const QSize area(surface_.width() - LeftMargin - RightMargin,
                     surface_.height() - TopMargin - BottomMargin);
    headerHeight = 0;
    if (DrawHeader) {
        g.save();
        g.translate(LeftMargin, TopMargin);
        g.setClipRect(QRect(QPoint(0, 0), area));
        headerHeight = DrawHeader(g, area);
        g.restore();
        g.setFont(font);
    }

    const int y0 = TopMargin + headerHeight;
    font.setBold(true);
    g.setFont(font);
    g.setPen(TextColor);
    int rowHeight = 0;
    x = LeftMargin;
    for (int c = std::max(0, firstColumn); c < source->columnCount(); ++c) {
        const int w = int(source->columnWidth(c) * scale);
        if (w <= 0)
            continue;
        const QString text = source->heading(c);
        const int textWidth = int(g.fontMetrics().horizontalAdvance(text));
        // Centred when it fits, otherwise from the padding and wrapped.
        const int offset = textWidth < w ? int(w / 2.0 - textWidth / 2.0) : CellPadding;
        const int height = wrappedHeight(g, text, w - offset);
        drawWrapped(g, text, x + offset, y0, w - offset, height);
        x += w;
        rowHeight = std::max(rowHeight, height);
    }
    const int bottom = y0 + rowHeight;
    if (DrawLines) {
        g.setPen(LineColor);
        g.drawLine(LeftMargin, y0, right, y0);
        g.drawLine(LeftMargin, bottom, right, bottom);
        g.drawLine(LeftMargin, lastPixel, right, lastPixel);
        g.setPen(TextColor);
    }
    font.setBold(false);
    g.setFont(font);
    return bottom;
}

// Sets the cell's font on the painter and answers the height of its text; textX and
// room receive where the text starts and how wide it may run before the cell's edge.
int qvListboxPrinter::cellHeight(int row, int column, QPainter& g, int x, int w, int* textX,
                                 int* room)
{
    const QString text = source->cellText(row, column);
    const PrintableList::CellStyle style = source->cellStyle(row, column);
    QFont font = listFont();
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    g.setFont(font);

    const int sw = int(g.fontMetrics().horizontalAdvance(text));
    int X;
    switch (source->columnAlignment(column)) {
    case PrintableList::AlignCentre:
        X = int(x + (w - sw) / 2.0);
        break;
    case PrintableList::AlignRight:
        X = x + w - sw - CellPadding;
        break;
    default:
        X = x + CellPadding;
        break;
    }
    if (X < x)
        X = x + CellPadding;
    // The text wraps at the cell's right edge.
    const int width = std::max(1, x + w - X);
    if (textX)
        *textX = X;
    if (room)
        *room = width;
    return wrappedHeight(g, text, width);
}

int qvListboxPrinter::rowHeight(int row, QPainter& g, const QList<int>& lefts)
{
    int height = 0;
    for (int c = 0; c < source->columnCount(); ++c) {
        const int w = scaledWidth(c);
        if (w > 0)
            height = std::max(height, cellHeight(row, c, g, lefts.at(c), w, nullptr, nullptr));
    }
    return height;
}

void qvListboxPrinter::printCell(int row, int column, QPainter& g, int x, int y, int w, int& h)
{
    if (cancelled())
        return;
    int X = 0;
    int room = 0;
    h = cellHeight(row, column, g, x, w, &X, &room);
    if (row % 2 == 0)
        g.fillRect(QRect(x, y, w, h), AlternateColor);
    g.setPen(TextColor);
    drawWrapped(g, source->cellText(row, column), X, y, room, h);
}

int qvListboxPrinter::printFooter(QPainter& g, const QString& table, const QString& database)
{
    if (cancelled())
        return 0;
    ++pageNumber;
    if (!UsePageNumbers)
        return surface_.height() - BottomMargin;

    g.setFont(listFont());
    const QRect band(LeftMargin, surface_.height() - BottomMargin - kFooterBand,
                     surface_.width() - LeftMargin - RightMargin, kFooterBand);
    g.save();
    g.translate(band.topLeft());
    g.setClipRect(QRect(QPoint(0, 0), band.size()));
    g.setPen(PageNumberColor);
    g.drawRect(QRect(0, 0, band.width() - 1, band.height() - 1));
    const QFontMetrics fm = g.fontMetrics();
    const int baseline = int(fm.ascent() + (band.height() - fm.height()) / 2.0);
    const std::pair<int, QString> texts[] = {
        {1, QStringLiteral("Page: ") + QString::number(pageNumber)},
        {2, QStringLiteral("Table: ") + table},
        {3, QStringLiteral("Database: ") + database},
    };
    for (const auto& [alignment, text] : texts) {
        NumberOrientation = alignment;
        const int textWidth = int(fm.horizontalAdvance(text));
        int x = CellPadding;
        if (alignment == 2)
            x = int((band.width() - textWidth) / 2.0);
        else if (alignment == 3)
            x = int(band.width() - CellPadding - textWidth);
        g.drawText(x, baseline, text);
    }
    g.restore();
    g.setPen(TextColor);
    return surface_.height() - BottomMargin - 32;
}
