/*
 * Paints one schema list cell in layers: paint widens the name column's cell to the left, moves
 * the painter's origin to that cell's corner, then lets paintBackground and paintText draw in the
 * cell's own coordinates. Band, markers and text colour are chosen from the text cells kept with
 * the row, read afresh through SchemaListBox::cellOf at each painting. Later layers cover earlier
 * ones, so the order of the calls matters.
 */
#include "mainwindow/schemalistdelegate.h"

#include "app/moduleglobal.h"
#include "mainwindow/schemalistbox.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeView>

namespace {

const QColor kTopLine(0x00, 0x00, 0x00);
const QColor kChildBand(0x44, 0x44, 0x44);
const QColor kChildFrame(0x65, 0x65, 0x65);
const QColor kPrimaryKey(0x62, 0x68, 0xFF);
const QColor kNotNull(0xF0, 0xC8, 0x32);
const QColor kDefault(0x00, 0xA7, 0x00);
const QColor kTriggerBar(0xFF, 0xFF, 0xFF);
const QColor kDetailText(0x88, 0x88, 0x88);
const QColor kSelectedText(0xFF, 0xFF, 0xFF);
const QColor kIndexText(0xEE, 0x7D, 0x5E);

// The band of child rows starts here in the name column, right of the parent's arrow.
constexpr int kBandLeft = 18;
// Other columns leave this much of their right edge uncovered by the band.
constexpr int kBandRightGap = 6;
// The selection veil lets 70 % of what lies under it through.
constexpr qreal kSelectionOpacity = 0.3;

bool sameText(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void SchemaListDelegate::paintBackground(QPainter& painter, const QModelIndex& index, int w,
                                         int h, bool selected)
{
    painter.fillRect(0, 0, w, h, Einstellungen::prefColorBackground);
    // Without a valid index there is no row to read, so the plain background stands alone, without
    // a selection veil.
    if (!index.isValid())
        return;

    const int column = index.column();
    const QString kind = SchemaListBox::cellOf(index, 30);
    const bool childRow = !SchemaListBox::cellOf(index, 10).isEmpty();
    // Tested before childRow: a table or view row gets the line and no band, even if its cell 10
    // holds text.
    if (sameText(kind, "Tabelle") || sameText(kind, "View")) {
        painter.setPen(kTopLine);
        painter.drawLine(0, 0, w, 0);
    } else if (childRow && column == 0) {
        painter.fillRect(kBandLeft, 0, w - kBandLeft, h, kChildBand);
        painter.setPen(kChildFrame);
        painter.drawLine(kBandLeft, 0, w, 0);
        painter.drawLine(kBandLeft, 0, kBandLeft, h);
    } else if (childRow) {
        // With w = 100 the band fills x 0 to 93 and the frame line stands at x = 94; the pixels
        // right of it keep the plain background.
        painter.fillRect(0, 0, w - kBandRightGap, h, kChildBand);
        painter.setPen(kChildFrame);
        painter.drawLine(0, 0, w - kBandRightGap, 0);
        painter.drawLine(w - kBandRightGap, 0, w - kBandRightGap, h);
    }

    if (column == 0) {
        if (SchemaListBox::cellOf(index, 23) == QLatin1String("1"))
            painter.fillRect(19, 0, 9, 7, kPrimaryKey);
        if (SchemaListBox::cellOf(index, 21) == QLatin1String("1"))
            painter.fillRect(19, 7, 9, 7, kNotNull);
        // Here any text counts, so a default of "0" shows the marker, while the other markers need
        // exactly "1".
        if (!SchemaListBox::cellOf(index, 22).isEmpty())
            painter.fillRect(19, 14, 9, 7, kDefault);
        if (SchemaListBox::cellOf(index, 31) == QLatin1String("1"))
            painter.fillRect(0, 0, 3, h, kTriggerBar);
    }

    // Drawn last so that it tints band and markers alike; restoring the opacity keeps the text,
    // painted next with the same painter, at full strength.
    if (selected) {
        painter.save();
        painter.setOpacity(kSelectionOpacity);
        painter.fillRect(0, 0, w, h, Einstellungen::prefColorBackgroundSelected);
        painter.restore();
    }
}

void SchemaListDelegate::paintText(QPainter& painter, const QModelIndex& index, int x, int w,
                                   int h, bool selected)
{
    const int column = index.column();
    QColor colour = selected ? kSelectedText
                             : (column == 1 ? kDetailText : Einstellungen::prefColorFont);
    // Comes after the selection's choice and overrides it: these rows keep the index colour while
    // selected, in both columns.
    if (sameText(SchemaListBox::cellOf(index, 1), "Index")
        || SchemaListBox::cellOf(index, 23) == QLatin1String("1"))
        colour = kIndexText;
    painter.setPen(colour);
    // For x = 20 and w = 200 the text runs from 22 to 200; qMax avoids a negative width in a very
    // narrow column.
    painter.drawText(QRect(x + 2, 0, qMax(0, w - x - 2), h),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     index.data(Qt::DisplayRole).toString());
}

void SchemaListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    // The name column's cell reaches from the list's left edge: the indentation
    // in front of a row belongs to it, with the markers and the trigger bar.
    QRect cell = option.rect;
    if (index.column() == 0)
        if (const auto* view = qobject_cast<const QTreeView*>(option.widget))
            cell.setLeft(view->header()->sectionViewportPosition(0));

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    // Set before the translation, since cell is still in the view's coordinates. The markers stack
    // to 21 pixels, so in a 20 pixel row the last one loses its bottom line here.
    painter->setClipRect(cell);
    painter->translate(cell.topLeft());
    painter->setFont(option.font);
    paintBackground(*painter, index, cell.width(), cell.height(), selected);
    // An option.rect starting at 20 in a cell widened to 0 gives x = 20, so the text stays
    // indented.
    paintText(*painter, index, option.rect.left() - cell.left(), cell.width(), cell.height(),
              selected);
    painter->restore();
}

QSize SchemaListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // Only the width follows font and text; the fixed height suits the markers' fixed positions.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
}
