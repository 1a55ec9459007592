#pragma once

#include "platform/dbreportdefinition.h"

#include <functional>

class QPrinter;

namespace ReportPrint {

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
