#include "mainwindow/schemalistbox.h"

#include "app/moduleglobal.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Cells 2 to 31 live in item data of column 0, one role per cell.
constexpr int kCellRole = Qt::UserRole + 64;

const QColor kArrowColour(0xAA, 0xAA, 0xAA);

} // namespace

SchemaListBox::SchemaListBox(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setIndentation(18);
    // A double-click has an action of its own; rows open with their arrow or
    // the keyboard.
    setExpandsOnDoubleClick(false);
    setItemsExpandable(true);
    // Files are dropped on the rows' area; what is taken is the window's choice.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    // Table and view rows are dragged to a schema list as copies; what a drag
    // carries is the window's choice.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);

    connect(this, &QTreeWidget::itemExpanded, this, &SchemaListBox::rowExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &SchemaListBox::rowCollapsed);

    // Any change of the rows moves the remembered positions.
    QAbstractItemModel* m = model();
    const auto forget = [this] { forgetPositions(); };
    const auto forgetAll = [this] {
        forgetPositions();
        lastRow_ = -1;
    };
    modelConnections_ = {
        connect(m, &QAbstractItemModel::rowsInserted, this, forget),
        connect(m, &QAbstractItemModel::rowsMoved, this, forget),
        connect(m, &QAbstractItemModel::layoutChanged, this, forget),
        connect(m, &QAbstractItemModel::rowsRemoved, this, forgetAll),
        connect(m, &QAbstractItemModel::modelReset, this, forgetAll),
    };
}

SchemaListBox::~SchemaListBox()
{
    // The rows go after the window that handles the list's events; nothing of the
    // teardown may reach its handlers.
    onExpandRow = nullptr;
    onKeyDown = nullptr;
    acceptsDrop = nullptr;
    onDrop = nullptr;
    onDragRow = nullptr;
    disconnect(this, &QTreeWidget::itemSelectionChanged, nullptr, nullptr);
    disconnect(this, &QTreeWidget::itemExpanded, nullptr, nullptr);
    disconnect(this, &QTreeWidget::itemCollapsed, nullptr, nullptr);
    for (const QMetaObject::Connection& c : std::as_const(modelConnections_))
        disconnect(c);
}

void SchemaListBox::forgetPositions() { memoRow_ = memoTop_ = memoChild_ = -1; }

void SchemaListBox::remember(int row, int top, int child) const
{
    memoRow_ = row;
    memoTop_ = top;
    memoChild_ = child;
}

int SchemaListBox::rowCount() const
{
    int rows = 0;
    const int tops = topLevelItemCount();
    for (int t = 0; t < tops; ++t)
        rows += 1 + topLevelItem(t)->childCount();
    return rows;
}

QTreeWidgetItem* SchemaListBox::itemAtRow(int row) const
{
    if (row < 0)
        return nullptr;
    if (memoRow_ >= 0 && (row == memoRow_ || row == memoRow_ + 1)) {
        int top = memoTop_;
        int child = memoChild_;
        if (row == memoRow_ + 1) {
            // The next row in list order: the next child, else the next top-level row.
            QTreeWidgetItem* t = topLevelItem(top);
            if (t && child + 1 < t->childCount()) {
                ++child;
            } else {
                ++top;
                child = -1;
            }
        }
        if (QTreeWidgetItem* t = topLevelItem(top)) {
            QTreeWidgetItem* item = child < 0 ? t : t->child(child);
            if (item) {
                remember(row, top, child);
                return item;
            }
        }
        return nullptr;
    }

    int r = 0;
    const int tops = topLevelItemCount();
    for (int t = 0; t < tops; ++t) {
        QTreeWidgetItem* item = topLevelItem(t);
        if (r == row) {
            remember(row, t, -1);
            return item;
        }
        const int children = item->childCount();
        if (row <= r + children) {
            const int child = row - r - 1;
            remember(row, t, child);
            return item->child(child);
        }
        r += 1 + children;
    }
    return nullptr;
}

int SchemaListBox::rowOfItem(const QTreeWidgetItem* item) const
{
    if (!item || item->treeWidget() != this)
        return -1;
    QTreeWidgetItem* parent = item->parent();
    const QTreeWidgetItem* topItem = parent ? parent : item;
    const int top = indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(topItem));
    if (top < 0)
        return -1;
    int row = 0;
    for (int t = 0; t < top; ++t)
        row += 1 + topLevelItem(t)->childCount();
    int child = -1;
    if (parent) {
        child = parent->indexOfChild(const_cast<QTreeWidgetItem*>(item));
        row += 1 + child;
    }
    remember(row, top, child);
    return row;
}

void SchemaListBox::removeAllRows()
{
    clear();
    lastRow_ = -1;
}

void SchemaListBox::addFolder(const QString& text)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    addTopLevelItem(item);
    const int top = topLevelItemCount() - 1;
    lastRow_ = rowCount() - 1;
    remember(lastRow_, top, -1);
}

void SchemaListBox::addRow(const QString& text)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    item->setFlags(item->flags() | Qt::ItemNeverHasChildren);

    QTreeWidgetItem* parent = expanding_.isValid() ? itemFromIndex(expanding_) : nullptr;
    if (!parent) {
        addTopLevelItem(item);
        const int top = topLevelItemCount() - 1;
        lastRow_ = rowCount() - 1;
        remember(lastRow_, top, -1);
        return;
    }
    parent->addChild(item);
    const int child = parent->childCount() - 1;
    const int top = indexOfTopLevelItem(parent);
    lastRow_ = expandingRow_ + 1 + child;
    remember(lastRow_, top, child);
}

int SchemaListBox::listIndex() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : rowOfItem(selected.first());
}

void SchemaListBox::setListIndex(int row)
{
    if (QTreeWidgetItem* item = itemAtRow(row))
        setCurrentItem(item);
    else
        selectionModel()->clear();
}

QString SchemaListBox::cell(int row, int column) const
{
    if (column < 0 || column >= kCellCount)
        return QString();
    QTreeWidgetItem* item = itemAtRow(row);
    if (!item)
        return QString();
    return column < 2 ? item->text(column) : item->data(0, kCellRole + column).toString();
}

void SchemaListBox::setCell(int row, int column, const QString& text)
{
    if (column < 0 || column >= kCellCount)
        return;
    QTreeWidgetItem* item = itemAtRow(row);
    if (!item)
        return;
    if (column < 2)
        item->setText(column, text);
    else
        item->setData(0, kCellRole + column, text);
}

QString SchemaListBox::cellOf(const QModelIndex& index, int column)
{
    if (!index.isValid() || column < 0 || column >= kCellCount)
        return QString();
    if (column < 2)
        return index.siblingAtColumn(column).data(Qt::DisplayRole).toString();
    return index.siblingAtColumn(0).data(kCellRole + column).toString();
}

bool SchemaListBox::isRowExpanded(int row) const
{
    QTreeWidgetItem* item = itemAtRow(row);
    return item && item->isExpanded();
}

void SchemaListBox::setRowExpanded(int row, bool expanded)
{
    if (QTreeWidgetItem* item = itemAtRow(row))
        item->setExpanded(expanded);
}

void SchemaListBox::removeRow(int row)
{
    QTreeWidgetItem* item = itemAtRow(row);
    if (!item)
        return;
    releaseSelectionWithin(item);
    delete item;
}

void SchemaListBox::releaseSelectionWithin(const QTreeWidgetItem* item)
{
    for (const QTreeWidgetItem* selected : selectedItems()) {
        for (const QTreeWidgetItem* p = selected; p; p = p->parent()) {
            if (p == item) {
                selectionModel()->clear();
                return;
            }
        }
    }
}

void SchemaListBox::rowExpanded(QTreeWidgetItem* item)
{
    if (!item || item->parent())
        return;
    // Appends during the handler go under this row; an expansion inside the
    // handler gets its own row and gives this one back afterwards.
    const QPersistentModelIndex outer = expanding_;
    expanding_ = indexFromItem(item);
    expandingRow_ = rowOfItem(item);
    if (onExpandRow)
        onExpandRow(expandingRow_);
    expanding_ = outer;
    expandingRow_ = outer.isValid() ? rowOfItem(itemFromIndex(outer)) : -1;
}

void SchemaListBox::rowCollapsed(QTreeWidgetItem* item)
{
    if (!item || item->childCount() == 0)
        return;
    // The row itself may stay selected; a selected child goes with the children.
    for (const QTreeWidgetItem* selected : selectedItems()) {
        if (selected->parent() == item) {
            selectionModel()->clear();
            break;
        }
    }
    qDeleteAll(item->takeChildren());
}

void SchemaListBox::keyPressEvent(QKeyEvent* event)
{
    QString key = event->text();
    if (event->key() == Qt::Key_Backspace)
        key = QString(QChar(8));
    else if (event->key() == Qt::Key_Delete)
        key = QString(QChar(127));
    if (!key.isEmpty() && onKeyDown && onKeyDown(key)) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void SchemaListBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrop && acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SchemaListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrop && acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SchemaListBox::dropEvent(QDropEvent* event)
{
    if (!acceptsDrop || !acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (onDrop)
        onDrop(event->mimeData());
}

void SchemaListBox::startDrag(Qt::DropActions)
{
    QMimeData* data = onDragRow ? onDragRow(listIndex()) : nullptr;
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void SchemaListBox::paintEvent(QPaintEvent* event)
{
    // The list's own background, also below the last row, is the list colour of
    // the moment.
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), Einstellungen::prefColorBackground);
    }
    QTreeWidget::paintEvent(event);
}

void SchemaListBox::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QTreeWidget::drawRow(painter, option, index);
    const QTreeWidgetItem* item = itemFromIndex(index);
    if (!item || item->parent()
        || item->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator)
        return;

    // The expand arrow of a table row, in the indentation left of its name.
    const int left = header()->sectionViewportPosition(0);
    const QRectF box(left + 4, option.rect.top() + (option.rect.height() - 10) / 2.0, 10, 10);
    QPainterPath arrow;
    if (item->isExpanded()) {
        arrow.moveTo(box.left(), box.top() + 2);
        arrow.lineTo(box.right(), box.top() + 2);
        arrow.lineTo(box.center().x(), box.bottom() - 1);
    } else {
        arrow.moveTo(box.left() + 2, box.top());
        arrow.lineTo(box.right() - 1, box.center().y());
        arrow.lineTo(box.left() + 2, box.bottom());
    }
    arrow.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(arrow, kArrowColour);
    painter->restore();
}
