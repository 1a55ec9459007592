/*
 * Runs an editable list of fields whose cells hold either text or a tick box. A mouse press is
 * handed to onCellClick with its position inside the cell, and fieldCellClick turns such a
 * position into a text editor or a pick list. Changes made by the user come back through
 * itemChanged to onCellAction, while writes through setCellText and setCellChecked set
 * settingCells_ and stay silent. setFieldColumns must name the columns first, since painting,
 * clicks and width fitting all go by them.
 */
#include "schema/fieldgrid.h"

#include "app/drawing.h"
#include "app/helpers.h"
#include "app/moduleglobal.h"
#include "mainwindow/grids/datagrid.h"
#include "platform/dialogseam.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

namespace {

const QColor kPillFill(0x74, 0x8D, 0xB4);

} // namespace

FieldGrid::FieldGrid(QWidget* parent) : QTableWidget(parent)
{
    // Cells open for editing only when the owner's click handler asks for it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (settingCells_)
            return;
        // Widths are fitted before the callback, so onCellAction already finds the column wide
        // enough for the new text.
        if (item->column() == typeColumn_ || item->column() == defaultColumn_)
            fitColumnsToText();
        if (onCellAction)
            onCellAction(item->row(), item->column());
    });
}

// The change signal arrives while setText is still running, so the flag needs to cover only that
// call. A cell without an item is skipped, not created.
void FieldGrid::setCellText(int row, int column, const QString& text)
{
    QTableWidgetItem* it = item(row, column);
    if (!it)
        return;
    settingCells_ = true;
    it->setText(text);
    settingCells_ = false;
}

void FieldGrid::setCellChecked(int row, int column, bool checked)
{
    QTableWidgetItem* it = item(row, column);
    if (!it)
        return;
    settingCells_ = true;
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    settingCells_ = false;
}

QString FieldGrid::cellText(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

// A missing item and a partly checked one both count as unticked.
bool FieldGrid::cellChecked(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it && it->checkState() == Qt::Checked;
}

// Gives -1 when no row is selected. Only a row selected across all its columns counts, so the list
// needs row selection.
int FieldGrid::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void FieldGrid::setFieldColumns(int name, int type, int defaultValue)
{
    nameColumn_ = name;
    typeColumn_ = type;
    defaultColumn_ = defaultValue;
}

// Columns only grow. With a width of 90, a heading needing 60 and a longest text of 80 plus
// margins of 20, the column becomes 100, and stays 100 when that text is shortened later.
void FieldGrid::fitColumnsToText()
{
    QHeaderView* header = horizontalHeader();
    const QFontMetrics metrics = fontMetrics();
    for (int column = 0; column < columnCount(); ++column) {
        // The header sizes a stretched column itself, so a width set here would not last.
        if (header->sectionResizeMode(column) == QHeaderView::Stretch)
            continue;
        int need = header->sectionSizeHint(column);
        if (column == typeColumn_ || column == defaultColumn_) {
            // The pick list's entries are measured along with the cells, so an entry chosen later
            // already fits.
            QStringList texts = column == typeColumn_
                                    ? ModuleGlobal::ArrayFieldTypes.entries()
                                    : ModuleGlobal::ArrayDefaultCommandos.entries();
            for (int row = 0; row < rowCount(); ++row)
                texts << cellText(row, column);
            for (const QString& text : texts)
                need = qMax(need, metrics.horizontalAdvance(text)
                                      + ModuleGlobal::ListboxPopupTextMargins(true));
        }
        if (need > columnWidth(column))
            setColumnWidth(column, need);
    }
}

// Answers true even for columns where it draws nothing. Returned from a PaintedListDelegate text
// painter, that keeps the delegate from adding its own text.
bool FieldGrid::paintFieldCell(QPainter& g, const QRect& cell, int row, int column)
{
    if (column == nameColumn_ || column == typeColumn_ || column == defaultColumn_)
        paintTextCell(g, cell, cellText(row, column), column != nameColumn_);
    return true;
}

// x counts from the cell's left edge, as mousePressEvent reports it. Other columns do nothing
// here; their tick boxes are handled by the table widget.
void FieldGrid::fieldCellClick(int row, int column, int x)
{
    if (column == typeColumn_)
        popupCellClick(row, column, x, ModuleGlobal::ArrayFieldTypes.entries());
    else if (column == defaultColumn_)
        popupCellClick(row, column, x, ModuleGlobal::ArrayDefaultCommandos.entries());
    else if (column == nameColumn_)
        editCell(row, column);
}

void FieldGrid::paintTextCell(QPainter& g, const QRect& cell, const QString& text,
                              bool withMarker)
{
    ModuleGlobal::ListboxDrawPopup(g, cell, text, withMarker, kPillFill, true);
}

// Only a press on the marker opens the menu; anywhere else the cell opens for typing, so its text
// is not limited to the entries.
void FieldGrid::popupCellClick(int row, int column, int x, const QStringList& entries)
{
    if (!onPopupMarker(x)) {
        editCell(row, column);
        return;
    }
    popupCellMenu(row, column, entries);
}

bool FieldGrid::popupCellMenu(int row, int column, const QStringList& entries)
{
    const QTableWidgetItem* heading = horizontalHeaderItem(column);
    QMenu menu(heading ? heading->text() : QString(), this);
    for (const QString& entry : entries) {
        if (entry == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        // The entry is also stored as data and read back from there, so the cell's text does not
        // depend on how the menu shows it.
        menu.addAction(entry)->setData(entry);
    }
    QAction* action = dialogs().popup(&menu, QCursor::pos());
    // Dismissing the menu, or an action that is not one of its own, leaves the cell as it was.
    if (!action || action->isSeparator() || !menu.actions().contains(action))
        return false;
    // This write is silent, so onCellAction does not run for a picked entry, and the fitting that
    // the change handler skips is done here.
    setCellText(row, column, action->data().toString());
    if (column == typeColumn_ || column == defaultColumn_)
        fitColumnsToText();
    return true;
}

void FieldGrid::editCell(int row, int column)
{
    if (QTableWidgetItem* it = item(row, column)) {
        // Remembered because commitOpenEditor finds the open editor through this index.
        editedCell_ = indexFromItem(it);
        editItem(it);
    }
}

// Lets a dialog's OK count text still being typed, since its button takes no focus on a click and
// so does not end the editing. The commit must precede the close, which discards the editor. It
// raises itemChanged, so onCellAction runs before this returns.
void FieldGrid::commitOpenEditor()
{
    if (!isEditing() || !editedCell_.isValid())
        return;
    if (QWidget* editor = indexWidget(editedCell_)) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Makes the column's tick boxes exclusive: of three rows with row 2 given, all are cleared, then
// row 2 is ticked. A row that does not exist leaves the whole column unticked. onCellAction is not
// called.
void FieldGrid::tickInOneRow(int row, int column)
{
    for (int r = 0; r < rowCount(); ++r)
        setCellChecked(r, column, false);
    setCellChecked(row, column, true);
}

// Row 0 is taken as the key row. If the cleaned table name is Orders, its cell becomes ID_Orders,
// replacing whatever was there.
void FieldGrid::nameKeyRowAfter(int column, const QString& typedTable)
{
    if (rowCount() > 0)
        setCellText(0, column,
                    QStringLiteral("ID_") + ModuleGlobal::FixFieldnameOrTablename(typedTable));
}

bool FieldGrid::removeSelectedRowOnKey(const QString& key)
{
    // 8 is Backspace and 127 is Delete. For other keys, or without a selected row, false lets
    // keyPressEvent pass the key on.
    const ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
    if (code != 8 && code != 127)
        return false;
    const int row = selectedRow();
    if (row < 0)
        return false;
    removeRow(row);
    return true;
}

void FieldGrid::appendEmptyRow(const QList<int>& textColumns)
{
    // Keeps the change handler from calling onCellAction while the row is only partly filled.
    const QSignalBlocker quiet(this);
    // Read before the insertion: with three rows the new one gets index 3.
    const int row = rowCount();
    insertRow(row);
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    for (int column = 0; column < columnCount(); ++column) {
        auto* it = new QTableWidgetItem;
        if (textColumns.contains(column)) {
            it->setFlags(base | Qt::ItemIsEditable);
        } else {
            it->setFlags(base | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
        setItem(row, column, it);
    }
}

void FieldGrid::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so the pressed row is already selected when onCellClick runs.
    QTableWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !onCellClick)
        return;
    const QRect cell = visualRect(index);
    // A press at x 135 in a cell starting at 120 is reported as 15.
    onCellClick(index.row(), index.column(), pos.x() - cell.left(), pos.y() - cell.top());
}

void FieldGrid::keyPressEvent(QKeyEvent* event)
{
    const QString key = DataGrid::keyText(event);
    // onKeyDown sees the key first; when it answers true, the table's own handling, such as moving
    // the selection, is skipped.
    if (!key.isEmpty() && onKeyDown && onKeyDown(key)) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}
