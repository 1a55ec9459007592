#pragma once

#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>

// Whether the texts of the dialogs' field grids show whole in the fonts of this
// machine, measured with the grid's own font metrics.
namespace gridtextfixture {

// The headings and the pill texts that a grid's columns cut, as "heading" or
// "row,column text", joined by "; "; empty when every text fits. A heading needs
// its text's advance in bold and the header margin on both sides; a pill's text starts
// 17 pixels into its cell after the pop-up marker (4 without one), and the pill,
// which ends 3 pixels before the cell's right edge, keeps 4 pixels after it.
inline QString cutTexts(const QTableWidget* grid, const QList<int>& pillColumns,
                        const QList<int>& markerColumns)
{
    QStringList cut;
    const QHeaderView* header = grid->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The header shows a heading bold while its column holds the selection.
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics headingMetrics(bold);
    for (int column = 0; column < grid->columnCount(); ++column) {
        const QString heading = grid->horizontalHeaderItem(column)->text();
        if (header->sectionSize(column) < headingMetrics.horizontalAdvance(heading) + 2 * margin)
            cut << heading;
    }
    for (int column : pillColumns) {
        const int start = markerColumns.contains(column) ? 17 : 4;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QString text = grid->item(row, column)->text();
            if (!text.isEmpty()
                && grid->columnWidth(column) < start + grid->fontMetrics().horizontalAdvance(text) + 7)
                cut << QStringLiteral("%1,%2 %3").arg(row).arg(column).arg(text);
        }
    }
    return cut.join(QStringLiteral("; "));
}

} // namespace gridtextfixture
