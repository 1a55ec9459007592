#pragma once

#include <QStyledItemDelegate>

// Paints the schema list's rows from their cells in the list's dark scheme: a top
// line over table and view rows, a lighter band behind field and index rows, the
// primary-key, not-null and default markers and the trigger bar in the name
// column, the index colour for index rows and first key columns, and a light
// veil over the selected row. Rows are 20 pixels high.
class SchemaListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowHeight = 20;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The cell's background and markers, in cell coordinates (0, 0, w, h).
    static void paintBackground(QPainter& painter, const QModelIndex& index, int width,
                                int height, bool selected);
    // The cell's text from x on, without wrapping.
    static void paintText(QPainter& painter, const QModelIndex& index, int x, int width,
                          int height, bool selected);
};
