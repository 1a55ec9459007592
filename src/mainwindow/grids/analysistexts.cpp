/*
 * Builds the texts of a query analysis by plain joining, so a statement or table name must arrive
 * ready to stand in SQL.
 */
#include "mainwindow/grids/analysistexts.h"

namespace AnalysisTexts {

QString planStatement(const QString& sql)
{
    return QStringLiteral("EXPLAIN QUERY PLAN ") + sql;
}

QString planLine(const QString& detail)
{
    return QStringLiteral("EXPLAIN QUERY PLAN: ") + detail;
}

QString analyzeStatement(const QString& quotedTable)
{
    return QStringLiteral("ANALYZE ") + quotedTable;
}

QString statisticsBlock(const QList<StatisticsRow>& rows, const QString& table)
{
    const QChar cr(13);
    QString text = QString(cr) + cr;
    for (const StatisticsRow& row : rows) {
        if (row.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // Statistics of "120 4 1" give a row count of 120; a text without a blank is taken whole.
        // Rows of other tables were skipped above, so with no match the block is just its two
        // leading CRs.
        const qsizetype blank = row.statistics.indexOf(QLatin1Char(' '));
        text += QStringLiteral("ANALYZE Table: ") + row.table + cr;
        text += QStringLiteral("ANALYZE Index: ") + row.index + cr;
        text += QStringLiteral("ANALYZE Rows: ")
                + (blank < 0 ? row.statistics : row.statistics.left(blank)) + cr;
        text += QStringLiteral("ANALYZE Statistics: ") + row.statistics + cr;
    }
    return text;
}

} // namespace AnalysisTexts
