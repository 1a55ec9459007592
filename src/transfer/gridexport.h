#pragma once

#include "transfer/exporttexts.h"

#include <QString>

class GridResult;

// How writing an export file ended.
struct GridExportOutcome
{
    // The whole file was written and has taken the place of the target.
    bool written = false;
    // Why not, as the system or the file layer says.
    QString error;
    // Every character fitted the encoding; when false, some were written as "?".
    bool lossless = true;
};

// Writes every row of the grid, as the grid shows them, into the file in the
// descriptor's format and encoding; an SQL NULL, shown empty, is null in JSON. The file is written beside the target and
// put in its place only when complete: a failure leaves an existing file as it
// was. The text is converted and written in pieces of a few hundred kilobytes,
// never as a whole.
GridExportOutcome writeGridExport(const GridResult& grid, const ExportDescriptor& descriptor,
                                  const QString& path);
