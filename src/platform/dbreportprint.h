#pragma once

#include "platform/dbreportdefinition.h"

class QPrinter;

namespace ReportPrint {

// Paints the report on the printer's pages: the title, a heading row with the
// columns' titles and one line per row, with the page number at the foot of every
// page. Columns wider together than the page are narrowed in proportion. Answers
// false when the printer could not be started. `definition` is the effective one.
bool paintReport(QPrinter& printer, const ReportDefinition& definition, const ReportRows& rows);

} // namespace ReportPrint
