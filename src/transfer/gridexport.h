#pragma once

#include "transfer/exporttexts.h"

#include <QString>

class GridResult;
class LongValueReader;
class RecordSet;
class SQLiteDatabase;

// How writing an export file ended.
struct GridExportOutcome
{
    // The whole file was written and has taken the place of the target.
    bool written = false;
    // Why not, as the system or the file layer says.
    QString error;
    // Every character fitted the encoding; when false, some were written as "?".
    bool lossless = true;
    // Values the grid keeps only as their size that could not be read again and
    // were written as that size.
    qint64 unreadLongValues = 0;
};

// Writes every row of the grid into the file in the descriptor's format and
// encoding, with the columns the grid fills: each value as the grid shows it,
// except that a value the grid keeps only as its size is written whole, as
// `longValues` reads it again from its record (without a reader, or where it
// cannot, the size is written); an SQL NULL, shown empty, is null in JSON. The
// file is written beside the target and put in its place only when complete: a
// failure leaves an existing file as it was. The text is converted and written
// in pieces of a few hundred kilobytes, never as a whole, and a long value
// leaves as soon as it is written, so no more than one is held at a time.
GridExportOutcome writeGridExport(const GridResult& grid, const ExportDescriptor& descriptor,
                                  const QString& path, LongValueReader* longValues = nullptr);

// The same for the rows of a statement, from its current record to its end, with
// every column from `firstColumn` on, as a grid shows them (a blob as the digits
// of a blob literal) but whole, however long: the export of a result wider than
// the columns a grid fills. A read that fails half way, as `db` then reports,
// writes no file.
GridExportOutcome writeStatementExport(RecordSet& rows, int firstColumn, const SQLiteDatabase& db,
                                       const ExportDescriptor& descriptor, const QString& path);
