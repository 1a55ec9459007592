#pragma once

#include <QList>
#include <QString>

// The query analysis behind the query-time buttons: the statements it runs and
// the note it builds from their rows. Plain functions of values; the window runs
// the statements.
namespace AnalysisTexts {

// "EXPLAIN QUERY PLAN " followed by the statement, which is only explained.
QString planStatement(const QString& sql);

// The note's first line: "EXPLAIN QUERY PLAN: " and the detail column of the
// plan's last row.
QString planLine(const QString& detail);

// "ANALYZE " followed by the table name as the caller quotes it.
QString analyzeStatement(const QString& quotedTable);

// The statistics table is read whole; only the rows of the analysed table count.
inline const char* kStatisticsQuery = "SELECT * FROM sqlite_stat1";

// One row of the engine's statistics table, by position: table, index, statistics.
struct StatisticsRow
{
    QString table;
    QString index; // empty for the row of a table without an index
    QString statistics;
};

// Two CRs, then four CR-ended lines for each row whose table equals `table`
// (letter case ignored), in the order of the rows: table, index, the row count
// (the statistics up to their first blank) and the statistics in full.
QString statisticsBlock(const QList<StatisticsRow>& rows, const QString& table);

} // namespace AnalysisTexts
