#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QSize>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;

// What the list printer reads of a list: the grid as it is shown, read-only.
class PrintableList
{
public:
    enum Alignment { AlignDefault = 0, AlignLeft = 1, AlignCentre = 2, AlignRight = 3 };
    struct CellStyle
    {
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };

    virtual ~PrintableList() = default;
    virtual int columnCount() const = 0;
    virtual int rowCount() const = 0;
    // The column's width as shown, in pixels.
    virtual int columnWidth(int column) const = 0;
    virtual bool hasHeading() const = 0;
    virtual QString heading(int column) const = 0;
    virtual QString cellText(int row, int column) const = 0;
    virtual CellStyle cellStyle(int row, int column) const = 0;
    // One of Alignment.
    virtual int columnAlignment(int column) const = 0;
    virtual QFont font() const = 0;
};

// Prints a list as a paginated table: an optional custom page header, a bold heading
// row, the cells in the list's font and styles with every other row shaded, grid lines
// and a frame, and a footer band naming the page, the table and the database.
//
// Measures are in points (1/72 inch) of the page's printable area, the list's column
// widths and font size taken as points. The page setup is the process-wide
// ModuleGlobal::pageSetup: asked for once, then reused without its dialog.
class qvListboxPrinter
{
public:
    qvListboxPrinter();
    virtual ~qvListboxPrinter();

    QColor LineColor{0xDD, 0xDD, 0xDD};
    QColor TextColor{0x00, 0x00, 0x00};
    int LeftMargin = 20;
    int RightMargin = 20;
    int TopMargin = 40;
    int BottomMargin = 10;
    int CellPadding = 4;
    QColor AlternateColor{0xE6, 0xE6, 0xE6};
    // The number of the page whose footer was printed last.
    int pageNumber = 0;
    // Whether the footer band is printed.
    bool UsePageNumbers = true;
    // Alignment code of the footer text being drawn: 1 left, 2 centred, 3 right.
    int NumberOrientation = 2;
    bool DrawLines = true;
    QColor PageNumberColor{0x99, 0x99, 0x99};

    // Draws a custom page header above the heading row of each page and answers the
    // height it took. The painter is clipped to the area inside the margins, with its
    // origin at that area's top left; the size is the area's.
    std::function<int(QPainter& g, const QSize& area)> DrawHeader;

    // The window over which the progress sheet of a print is shown; none: the
    // sheet stands on its own.
    QPointer<QWidget> progressWindow;

    // Asks for the page setup when there is none yet, then for the print dialog, and
    // prints the list under the progress sheet, which offers Cancel. With fitToWidth
    // the columns are scaled to the printable width. A PDF file appears only when
    // the whole job was written; a cancelled job leaves an existing file as it was.
    virtual void Print(const PrintableList& list, bool fitToWidth, const QString& table,
                       const QString& database);

protected:
    // Prints the heading row from the first column given and fills lefts with every
    // column's left edge; answers the bottom of the heading row (TopMargin for a list
    // without one, 0 when the job was cancelled).
    virtual int printHeaders(int firstColumn, QPainter& g, float scale, QList<int>& lefts);
    // Prints one cell at x, y in width w and sets h to its height.
    virtual void printCell(int row, int column, QPainter& g, int x, int y, int w, int& h);

    const PrintableList* source = nullptr;
    int headerHeight = 0;

private:
    int printFooter(QPainter& g, const QString& table, const QString& database);
    void printVerticalLines(QPainter& g, const QList<int>& lefts);
    int rowHeight(int row, QPainter& g, const QList<int>& lefts);
    int cellHeight(int row, int column, QPainter& g, int x, int w, int* textX, int* room);
    int rightEdge(const QList<int>& lefts) const;
    int scaledWidth(int column) const;
    QFont listFont() const;
    // The job was cancelled, by the user on the progress sheet or by the printer.
    bool cancelled() const;

    float columnScale = 0;
    QPrinter* Printer = nullptr;
    int lastPixel = 0;
    QSize surface_;
    bool stopped_ = false;
};
