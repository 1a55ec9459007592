#pragma once

#include <QPersistentModelIndex>
#include <QString>
#include <QTreeWidget>
#include <functional>

// The schema list's control: a hierarchical list box addressed the way the main
// window's schema code thinks of it. Rows are counted flat from 0, top to bottom,
// child rows of an expanded row right after it. Every row has text cells 0 to 31;
// cells 0 and 1 are the two shown columns, the others are kept with the row and
// never shown. Rows appended while a row is expanding become that row's children;
// collapsing a row removes its children, so they are read again at the next
// expansion.
class SchemaListBox : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int kCellCount = 32;

    explicit SchemaListBox(QWidget* parent = nullptr);
    ~SchemaListBox() override;

    // Raised while a row expands, before the expanding call returns; rows appended
    // meanwhile become the row's children.
    std::function<void(int row)> onExpandRow;
    // A key pressed while the list has the focus, as its text (Backspace is
    // character 8, Delete character 127). Answering true consumes the key.
    std::function<bool(const QString& key)> onKeyDown;
    // Drops: the list takes what acceptsDrop answers true for and hands it to onDrop.
    std::function<bool(const QMimeData* data)> acceptsDrop;
    std::function<void(const QMimeData* data)> onDrop;
    // Table drag: the data a drag of the row carries, handed to the drag that
    // starts with it; none refuses the drag.
    std::function<QMimeData*(int row)> onDragRow;

    // Number of rows, child rows of expanded rows included.
    int rowCount() const;
    void removeAllRows();
    // Appends a collapsed top-level row that can be expanded.
    void addFolder(const QString& text);
    // Appends a plain row: at the end of the top level, or, while a row is
    // expanding, as that row's last child.
    void addRow(const QString& text);
    // The row appended last; -1 when rows were removed since.
    int lastIndex() const { return lastRow_; }
    // The selected row, or -1.
    int listIndex() const;
    // Selects a row; -1 (or any row outside the list) clears the selection.
    void setListIndex(int row);

    // A cell's text; "" for a cell never written or outside the list.
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);

    bool isRowExpanded(int row) const;
    // Expanding raises onExpandRow for the row before it returns; collapsing
    // removes the row's children.
    void setRowExpanded(int row, bool expanded);
    // Removes the row (and its children).
    void removeRow(int row);

    QTreeWidgetItem* itemAtRow(int row) const;
    int rowOfItem(const QTreeWidgetItem* item) const;

    // A cell of the row that a model index of this list belongs to.
    static QString cellOf(const QModelIndex& index, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent* event) override;
    // The delegate paints the whole row, the indentation included; only the
    // expand arrow is drawn here, on top.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    void rowExpanded(QTreeWidgetItem* item);
    void rowCollapsed(QTreeWidgetItem* item);
    // Clears the selection when it lies in `item` or its children: a removed row
    // leaves the list without a selection, not with a neighbour selected.
    void releaseSelectionWithin(const QTreeWidgetItem* item);
    void forgetPositions();
    void remember(int row, int top, int child) const;

    // Our own connections to the model, undone before the list's teardown.
    QList<QMetaObject::Connection> modelConnections_;
    // The row being expanded, while its expand handler runs.
    QPersistentModelIndex expanding_;
    int expandingRow_ = -1;
    int lastRow_ = -1;

    // The last row looked up, as top-level index and child index (-1 for the
    // top-level row itself): loops over rows and the cells of the row appended
    // last are found without walking the list again.
    mutable int memoRow_ = -1;
    mutable int memoTop_ = -1;
    mutable int memoChild_ = -1;
};
