#pragma once

#include "platform/dbreportdefinition.h"

#include <QFont>
#include <functional>

class QPrinter;

namespace ReportPrint {

// The fonts of the printed report, sized in points of the page.
QFont titleFont();
QFont headingFont();
QFont bodyFont();
// Blank space on either side of a cell's text, in points.
inline constexpr double kCellPadding = 2;
// The narrowest a column is made to fit the page, unless its texts need less.
inline constexpr int kMinFittedWidth = 36;

// The width in points a column needs for its heading to print whole.
int headingWidth(const QString& heading);
// The width in points that the page setup text leaves for the columns, with the
// page turned as `landscape` says.
double printableWidth(const QString& pageSettings, bool landscape);
// A starting width in points for each field of the data, headed by its own name:
// as wide as the heading and the field's widest value need in print. When the
// fields need more than `pageWidth` together, they are narrowed in proportion to
// fit it, none below kMinFittedWidth unless its texts need less.
QList<int> startWidths(const ReportRows& rows, double pageWidth);

// Paints the report on the printer's pages: the title, a heading row with the
// columns' titles and one line per row, with the page number at the foot of every
// page. Columns wider together than the page are narrowed in proportion. Answers
// false when the printer could not be started. `definition` is the effective one.
// `progress`, when given, is asked before each row with the page it goes on and
// the row's index; answering true stops the print there (a job for a printer is
// withdrawn; what a file got is the caller's to discard).
bool paintReport(QPrinter& printer, const ReportDefinition& definition, const ReportRows& rows,
                 const std::function<bool(int page, int row)>& progress = {});

} // namespace ReportPrint
