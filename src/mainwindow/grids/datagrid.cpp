/*
 * Shows a GridModel as a table and hands keys, clicks, painting and cell editing to callbacks that
 * its owner may set; where one is unset, the table view's own behaviour applies. An editor opens
 * through edit(), and the delegate's createEditor() notes its cell in editing_ and its widget in
 * editor_. commitData() writes the text and reports the cell as left, and closeEditor() clears
 * both again, so a commit has to come before the close. Tab keys pressed inside an editor travel
 * from the delegate's event filter through editorKey() to onCellKeyDown, while keys outside one
 * reach onKeyDown.
 */
#include "mainwindow/grids/datagrid.h"

#include "app/menubar.h"
#include "mainwindow/grids/gridmodel.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new GridModel(this))
{
    // The grid is the parent of both the model and the delegate, so Qt deletes them along with it.
    setModel(model_);
    setItemDelegate(new DataGridDelegate(this));
    // A click on a selected editable cell or a double-click opens its editor; edit()
    // keeps the user from opening the others.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);
    setTabKeyNavigation(false);
}

DataGrid::~DataGrid() = default;

const GridResult& DataGrid::result() const
{
    return model_->result();
}

int DataGrid::rows() const
{
    return model_->rowCount();
}

int DataGrid::columns() const
{
    return model_->columnCount();
}

QString DataGrid::cell(int row, int column) const
{
    return model_->cellText(row, column);
}

void DataGrid::setCell(int row, int column, const QString& text)
{
    model_->setCellText(row, column, text);
}

int DataGrid::listIndex() const
{
    // The ranges come in no set row order, so the smallest top wins: row 7 selected before row 2
    // still gives 2. Nothing selected gives -1.
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return first;
}

void DataGrid::setListIndex(int row)
{
    if (row < 0 || row >= rows()) {
        selectionModel()->clearSelection();
        return;
    }
    // Moving the current index along with the selection lets the keyboard go on from this row. The
    // branch above clears the selection alone and leaves the current index where it was.
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int DataGrid::selCount() const
{
    QList<int> rowsSeen = selectedRowsDescending();
    return int(rowsSeen.size());
}

bool DataGrid::isRowSelected(int row) const
{
    if (row < 0 || row >= rows() || columns() == 0)
        return false;
    // Column 0 stands for the whole row here, whereas selCount() and listIndex() count a row with
    // a selected cell in any column.
    return selectionModel()->isSelected(model_->index(row, 0));
}

QList<int> DataGrid::selectedRowsDescending() const
{
    QList<int> result;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            result.append(r);
    // Several ranges can cover one row, and std::unique drops only neighbouring duplicates, so the
    // sort has to come first: rows 2 to 4 and 4 to 5 give 5, 4, 3, 2. With the highest row first,
    // a caller can remove rows one by one without shifting those still to come.
    std::sort(result.begin(), result.end(), std::greater<int>());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

bool DataGrid::isCellEditable(int row, int column) const
{
    return model_->result().isEditable(row, column);
}

void DataGrid::editCell(int row, int column)
{
    if (row < 0 || row >= rows() || column < 0 || column >= columns())
        return;
    // Qt opens no second editor while the view is in its editing state, so the open one is written
    // back and closed first. The local pointer is needed because closeEditor() clears editor_.
    // Called from within onCellLostFocus, the commit does nothing, as one is already running, and
    // the editor just closes.
    if (editor_) {
        QWidget* open = editor_;
        commitData(open);
        closeEditor(open, QAbstractItemDelegate::NoHint);
    }
    // Code may open a cell that isCellEditable() refuses to the user; the model's item flags still
    // have their say in Qt's edit().
    forcing_ = true;
    edit(model_->index(row, column), QAbstractItemView::AllEditTriggers, nullptr);
    forcing_ = false;
}

void DataGrid::setScrollPosition(int row)
{
    if (row < 0 || row >= rows())
        return;
    scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
}

QString DataGrid::keyText(const QKeyEvent* event)
{
    // Keys that type no character of their own become one control character, Left being 28 and
    // Down 31, so that handlers compare plain strings. Return (13) and the keypad's Enter (3) stay
    // distinct.
    switch (event->key()) {
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    case Qt::Key_End:
        return QString(QChar(4));
    case Qt::Key_Home:
        return QString(QChar(1));
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_Tab:
    // Both directions give the same text; a handler tells them apart with shiftDown().
    case Qt::Key_Backtab:
        return QString(QChar(9));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Delete:
        return QString(QChar(127));
    case Qt::Key_Escape:
        return QString(QChar(27));
    default:
        return event->text();
    }
}

// ---- Editing --------------------------------------------------------------------

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!index.isValid())
        return QTableView::edit(index, trigger, event);
    const bool userTrigger = trigger == SelectedClicked || trigger == DoubleClicked
                             || trigger == EditKeyPressed || trigger == AnyKeyPressed;
    // A refused double-click is reported, while the other user triggers are refused silently.
    if (userTrigger && !forcing_ && !isCellEditable(index.row(), index.column())) {
        if (trigger == DoubleClicked && onRefusedEdit)
            onRefusedEdit(index.row(), index.column());
        return false;
    }
    if (!QTableView::edit(index, trigger, event))
        return false;
    // Success from Qt does not mean that an editor is open: a click on a selected cell merely
    // starts a delay, and the editor opens in a later call with AllEditTriggers. The callback
    // therefore waits until an editor exists for this very cell.
    if (editor_ && editing_ == index && onCellGotFocus)
        onCellGotFocus(index.row(), index.column());
    return true;
}

void DataGrid::editorCreated(QWidget* editor)
{
    editor_ = editor;
}

void DataGrid::commitData(QWidget* editor)
{
    // A callback that takes the focus from the editor can cause another commit while this one
    // runs; without the guard the cell would be written and reported twice.
    if (committing_ || editor != editor_)
        return;
    committing_ = true;
    // The copy outlasts a closeEditor() during the commit, and being persistent it turns invalid
    // if the row is removed, in which case nothing is reported. The callback runs after the base
    // call and so finds the new text in the model.
    const QPersistentModelIndex index = editing_;
    QTableView::commitData(editor);
    if (index.isValid() && onCellLostFocus)
        onCellLostFocus(index.row(), index.column());
    committing_ = false;
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Moving to the next cell is the key handlers' decision alone.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    // Cleared before the base call, so that whatever it sets off finds no editor open and a late
    // commit for this widget stops at the first check in commitData().
    if (editor == editor_) {
        editor_ = nullptr;
        editing_ = QPersistentModelIndex();
    }
    QTableView::closeEditor(editor, hint);
}

bool DataGrid::editorKey(QKeyEvent* event)
{
    if (!onCellKeyDown || !editing_.isValid())
        return false;
    // Holds 1 or 0 while the callback runs and -1 otherwise. Shift+Tab arrives as Key_Backtab,
    // which counts as shifted whatever its modifiers say.
    keyShift_ = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    const bool taken = onCellKeyDown(editing_.row(), editing_.column(), keyText(event));
    keyShift_ = -1;
    return taken;
}

bool DataGrid::shiftDown() const
{
    // While an editor key is handled, the key event itself decides; at other times the keyboard is
    // asked for its present state.
    if (keyShift_ >= 0)
        return keyShift_ == 1;
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

// ---- Keys and mouse ------------------------------------------------------------------

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    if (state() != EditingState && onKeyDown) {
        const QString key = keyText(event);
        if (onKeyDown(key)) {
            event->accept();
            return;
        }
        // Left and right move rows, never the current column.
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && onCellClick) {
        const QRect r = visualRect(index);
        // The callback gets the position within the cell: a click at x 112 in a cell starting at
        // 100 gives 12. A click it takes neither changes the selection nor opens an editor.
        const QPoint p = event->position().toPoint() - r.topLeft();
        if (onCellClick(index.row(), index.column(), p.x(), p.y())) {
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Runs before the base call tries to open an editor, so on a cell that may not be edited
    // onRefusedEdit can follow it. It also runs for a double-click below the last row.
    if (onDoubleClick)
        onDoubleClick();
    QTableView::mouseDoubleClickEvent(event);
}

void DataGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (onChange)
        onChange();
}

void DataGrid::reset()
{
    QTableView::reset();
    // Qt clears the selection on a model reset without a signal, so selectionChanged() does not
    // run and the change is reported here.
    if (onChange)
        onChange();
}

void DataGrid::paintEvent(QPaintEvent* event)
{
    // The area below the last row shows the list background alone.
    if (onCellBackgroundPaint) {
        // The row count as row and -1 as column mark the empty area; with 5 rows the callback gets
        // row 5. The cells are painted over it afterwards, and this painter must end before the
        // base call opens its own on the viewport.
        QPainter painter(viewport());
        const QRect area = viewport()->rect();
        onCellBackgroundPaint(painter, rows(), -1, area.width(), area.height());
    }
    QTableView::paintEvent(event);
    if (horizontalGridLines_ && columns() > 0)
        paintHorizontalGridLines();
}

void DataGrid::setHorizontalGridLines(bool on)
{
    horizontalGridLines_ = on;
    viewport()->update();
}

void DataGrid::paintHorizontalGridLines()
{
    // Qt's own grid would draw lines between the columns as well; these lie on the
    // last pixel row of each row, under its columns.
    const int first = std::max(0, rowAt(0));
    // rowAt() gives -1 when the rows end above the bottom edge, and the last row is taken instead.
    // Without any rows that is -1 too, and the loop draws nothing.
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = rows() - 1;
    // Scrolled 40 pixels to the right, columns 300 wide in all have lines from -40 to 259.
    const int left = -horizontalOffset();
    const int right = left + horizontalHeader()->length() - 1;
    QPainter painter(viewport());
    painter.setPen(QColor(0x55, 0x55, 0x55));
    for (int row = first; row <= last; ++row) {
        const int y = rowViewportPosition(row) + rowHeight(row) - 1;
        painter.drawLine(left, y, right, y);
    }
}

// ---- PrintableList ---------------------------------------------------------------------

int DataGrid::columnCount() const
{
    return columns();
}

int DataGrid::rowCount() const
{
    return rows();
}

int DataGrid::columnWidth(int column) const
{
    // The qualified call is needed: an unqualified one would find this method again and recurse
    // without end.
    return QTableView::columnWidth(column);
}

QString DataGrid::heading(int column) const
{
    return model_->result().heading(column);
}

QString DataGrid::cellText(int row, int column) const
{
    return cell(row, column);
}

// ---- Delegate ----------------------------------------------------------------------------

DataGridDelegate::DataGridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

void DataGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    // A single callback is enough to replace Qt's painting of the cell altogether, the selection
    // highlight included; with just the background callback set, no text is drawn.
    if (!grid_->onCellBackgroundPaint && !grid_->onCellTextPaint) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect r = option.rect;
    painter->save();
    // The callbacks draw from (0, 0) as the cell's top left corner, and the clip keeps long text
    // out of the neighbouring cells.
    painter->translate(r.topLeft());
    painter->setClipRect(QRect(0, 0, r.width(), r.height()));
    if (grid_->onCellBackgroundPaint)
        grid_->onCellBackgroundPaint(*painter, index.row(), index.column(), r.width(), r.height());
    if (grid_->onCellTextPaint) {
        painter->setFont(option.font);
        const QFontMetrics fm(option.font);
        // The baseline that centres the text: height 20, ascent 12 and descent 4 give 14, leaving
        // 2 pixels above and below.
        const int y = (r.height() + fm.ascent() - fm.descent()) / 2;
        grid_->onCellTextPaint(*painter, index.row(), index.column(), 3, y);
    }
    painter->restore();
}

QWidget* DataGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // A line editor keeps 32,767 characters unless told otherwise and cuts the
    // rest of a longer value, which would then be written back short.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setMaxLength(std::numeric_limits<int>::max());
    grid_->editing_ = index;
    grid_->editorCreated(editor);
    return editor;
}

bool DataGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The menu's keys are the menu's, in a cell as in the SQL field: the editor
    // neither claims them ahead of the menu's shortcuts nor edits with them.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && MainMenuBar::isMenuKey(static_cast<QKeyEvent*>(event))) {
        // Returning true keeps the key from the editor, and leaving the event ignored lets the
        // shortcut have it.
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Tab does not get through to the base filter, which would commit and ask for the next
            // cell by itself. A handler that takes the key has to commit and close the editor
            // where that is wanted.
            if (grid_->editorKey(key))
                return true;
            // Not taken: the editor's text is kept and the editor closes.
            if (auto* editor = qobject_cast<QWidget*>(object)) {
                // The commit has to go first: after the close the grid no longer knows this editor
                // and would drop its text.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
            return true;
        }
        // The editor's text is one line, so the start and end of the whole text
        // are the line's. A line editor leaves these keys alone, and the grid
        // would take them to move to its first or last cell, closing the editor.
        if (auto* line = qobject_cast<QLineEdit*>(object)) {
            if (key->matches(QKeySequence::MoveToStartOfDocument)
                || key->matches(QKeySequence::SelectStartOfDocument)) {
                // With true the selection is extended to the start; with false only the cursor
                // moves.
                line->home(key->matches(QKeySequence::SelectStartOfDocument));
                return true;
            }
            if (key->matches(QKeySequence::MoveToEndOfDocument)
                || key->matches(QKeySequence::SelectEndOfDocument)) {
                line->end(key->matches(QKeySequence::SelectEndOfDocument));
                return true;
            }
        }
    }
    // Qt's filter handles the rest: Return and a loss of focus commit and close, Escape closes
    // without a commit, each through the grid's commitData() and closeEditor().
    return QStyledItemDelegate::eventFilter(object, event);
}
