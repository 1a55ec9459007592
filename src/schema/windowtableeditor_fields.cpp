#include "schema/windowtableeditor.h"

#include "app/drawing.h"
#include "app/moduleglobal.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "schema/fieldgrid.h"

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

// The table editor's field grid: one row per column of the new table, filled with
// an example by ShowMe, with a menu of types and one of default keywords, one
// primary key at most, and Backspace or Delete removing the selected row.

namespace {

enum Column { Fieldname = 0, Fieldtype = 1, PrimaryKey = 2, NotNull = 3, Default = 4 };

// The strip at the left of a type or default cell where its pop-up marker is drawn.
bool onMarker(int x) { return x > 0 && x < 24; }

const QColor kPillFill(0x74, 0x8D, 0xB4);

// The grid holds 255 rows after each opening: two example rows and the empty ones.
constexpr int kRows = 255;

} // namespace

// ---- FieldGrid ---------------------------------------------------------------

FieldGrid::FieldGrid(QWidget* parent) : QTableWidget(parent)
{
    // Cells open for editing only when the owner's click handler asks for it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!settingCells_ && onCellAction)
            onCellAction(item->row(), item->column());
    });
}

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

bool FieldGrid::cellChecked(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    return it && it->checkState() == Qt::Checked;
}

int FieldGrid::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void FieldGrid::mousePressEvent(QMouseEvent* event)
{
    QTableWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !onCellClick)
        return;
    const QRect cell = visualRect(index);
    onCellClick(index.row(), index.column(), pos.x() - cell.left(), pos.y() - cell.top());
}

void FieldGrid::keyPressEvent(QKeyEvent* event)
{
    const QString key = DataGrid::keyText(event);
    if (!key.isEmpty() && onKeyDown && onKeyDown(key)) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// ---- The dialog's grid handlers ----------------------------------------------

void WindowTableEditor::setUpFieldGrid()
{
    FieldGrid* list = listboxFields_;
    list->setColumnCount(5);
    list->setHorizontalHeaderLabels({QStringLiteral("Fieldname"), QStringLiteral("Fieldtype"),
                                     QStringLiteral("Primary Key"), QStringLiteral("Not Null"),
                                     QStringLiteral("Default")});
    setUpPaintedList(list, [this](QPainter& g, const QRect& cell, int row, int column,
                                  const QString&, bool) {
        return ListboxFields_CellTextPaint(g, cell, row, column);
    });
    list->onCellClick = [this](int row, int column, int x, int y) {
        ListboxFields_CellClick(row, column, x, y);
    };
    list->onKeyDown = [this](const QString& key) { return ListboxFields_KeyDown(key); };
    list->onCellAction = [this](int row, int column) { ListboxFields_CellAction(row, column); };
}

void WindowTableEditor::fill()
{
    SQLCommando.clear();
    textFieldTablename_->setFocus();
    textFieldTablename_->setText(QStringLiteral("Example"));

    FieldGrid* list = listboxFields_;
    list->setColumnCount(5);
    // The first column takes what the other four leave.
    QHeaderView* header = list->horizontalHeader();
    header->setSectionResizeMode(Fieldname, QHeaderView::Stretch);
    list->setColumnWidth(Fieldtype, 130);
    list->setColumnWidth(PrimaryKey, 70);
    list->setColumnWidth(NotNull, 60);
    list->setColumnWidth(Default, 130);

    list->setRowCount(0);
    appendRow(QStringLiteral("ID_Example"), QStringLiteral("INTEGER"), true, QString());
    appendRow(QStringLiteral("created"), QStringLiteral("DATETIME"), false,
              ModuleGlobal::ArrayDefaultCommandos.at(1));
    while (list->rowCount() < kRows)
        appendRow(QString(), QString(), false, QString());
    list->clearSelection();
}

void WindowTableEditor::appendRow(const QString& name, const QString& type, bool primaryKey,
                                  const QString& defaultValue)
{
    FieldGrid* list = listboxFields_;
    const QSignalBlocker quiet(list);
    const int row = list->rowCount();
    list->insertRow(row);
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    for (int column : {Fieldname, Fieldtype, Default}) {
        auto* item = new QTableWidgetItem;
        item->setFlags(base | Qt::ItemIsEditable);
        list->setItem(row, column, item);
    }
    for (int column : {PrimaryKey, NotNull}) {
        auto* item = new QTableWidgetItem;
        item->setFlags(base | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        list->setItem(row, column, item);
    }
    list->item(row, Fieldname)->setText(name);
    list->item(row, Fieldtype)->setText(type);
    list->item(row, PrimaryKey)->setCheckState(primaryKey ? Qt::Checked : Qt::Unchecked);
    list->item(row, Default)->setText(defaultValue);
}

QList<TableTexts::FieldRow> WindowTableEditor::fieldRows() const
{
    QList<TableTexts::FieldRow> rows;
    const FieldGrid* list = listboxFields_;
    for (int row = 0; row < list->rowCount(); ++row)
        rows.append({list->cellText(row, Fieldname), list->cellText(row, Fieldtype),
                     list->cellChecked(row, PrimaryKey), list->cellChecked(row, NotNull),
                     list->cellText(row, Default)});
    return rows;
}

bool WindowTableEditor::ListboxFields_CellTextPaint(QPainter& g, const QRect& cell, int row,
                                                    int column)
{
    const QString text = listboxFields_->cellText(row, column);
    if (column == Fieldname)
        ModuleGlobal::ListboxDrawPopup(g, cell, text, false, kPillFill, true);
    else if (column == Fieldtype || column == Default)
        ModuleGlobal::ListboxDrawPopup(g, cell, text, true, kPillFill, true);
    // The check-box columns show their boxes alone.
    return true;
}

bool WindowTableEditor::ListboxFields_KeyDown(const QString& key)
{
    const ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
    if (code != 8 && code != 127)
        return false;
    const int row = listboxFields_->selectedRow();
    if (row < 0)
        return false;
    listboxFields_->removeRow(row);
    return true;
}

bool WindowTableEditor::ListboxFields_CellClick(int row, int column, int x, int)
{
    FieldGrid* list = listboxFields_;
    if ((column == Fieldtype || column == Default) && onMarker(x)) {
        const StringList& entries = column == Fieldtype ? ModuleGlobal::ArrayFieldTypes
                                                        : ModuleGlobal::ArrayDefaultCommandos;
        QString chosen;
        if (choose(list->horizontalHeaderItem(column)->text(), entries.entries(), chosen))
            list->setCellText(row, column, chosen);
        return false;
    }
    if (column == Fieldname || column == Fieldtype || column == Default)
        list->editItem(list->item(row, column));
    // The check boxes toggle by themselves.
    return false;
}

bool WindowTableEditor::choose(const QString& title, const QStringList& entries, QString& chosen)
{
    QMenu menu(title, this);
    for (const QString& entry : entries) {
        if (entry == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(entry);
        action->setData(entry);
    }
    QAction* action = dialogs().popup(&menu, QCursor::pos());
    if (!action || action->isSeparator() || !menu.actions().contains(action))
        return false;
    chosen = action->data().toString();
    return true;
}

void WindowTableEditor::ListboxFields_CellAction(int row, int column)
{
    if (column != PrimaryKey)
        return;
    // One primary key at most: the clicked row holds it, ticked or unticked.
    FieldGrid* list = listboxFields_;
    for (int r = 0; r < list->rowCount(); ++r)
        list->setCellChecked(r, PrimaryKey, false);
    list->setCellChecked(row, PrimaryKey, true);
}
