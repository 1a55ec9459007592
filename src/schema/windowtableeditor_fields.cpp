#include "schema/windowtableeditor.h"

#include "app/moduleglobal.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/fieldgrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>

// The table editor's field grid: one row per column of the new table, filled with
// an example by ShowMe, with a menu of types and one of default keywords, one
// primary key at most, and Backspace or Delete removing the selected row.

namespace {

enum Column { Fieldname = 0, Fieldtype = 1, PrimaryKey = 2, NotNull = 3, Default = 4 };

// The grid holds 255 rows after each opening: two example rows and the empty ones.
constexpr int kRows = 255;

} // namespace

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
    list->setFieldColumns(Fieldname, Fieldtype, Default);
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
    list->fitColumnsToText();
    list->clearSelection();
}

void WindowTableEditor::appendRow(const QString& name, const QString& type, bool primaryKey,
                                  const QString& defaultValue)
{
    FieldGrid* list = listboxFields_;
    const QSignalBlocker quiet(list);
    list->appendEmptyRow({Fieldname, Fieldtype, Default});
    const int row = list->rowCount() - 1;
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
    return listboxFields_->paintFieldCell(g, cell, row, column);
}

bool WindowTableEditor::ListboxFields_KeyDown(const QString& key)
{
    return listboxFields_->removeSelectedRowOnKey(key);
}

bool WindowTableEditor::ListboxFields_CellClick(int row, int column, int x, int)
{
    listboxFields_->fieldCellClick(row, column, x);
    return false;
}

void WindowTableEditor::ListboxFields_CellAction(int row, int column)
{
    // One primary key at most: the clicked row holds it, ticked or unticked.
    if (column == PrimaryKey)
        listboxFields_->tickInOneRow(row, PrimaryKey);
}
