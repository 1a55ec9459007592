/*
 * Shows field definitions as editable table rows and reads them back as the same structures. The
 * constructor sets up the six columns and routes paint, click, action and key events to the
 * ListboxFields handlers, which lean on helpers of the base grid. Six values that have no column
 * of their own travel as item data on the name cell, so appendRow and rows must use the same role
 * for the same field. The cells are the only store: rows reports whatever they hold at the time of
 * the call.
 */
#include "transfer/fielddefinitiongrid.h"

#include "schema/dialogframe.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace {

// What a copy row remembers of its source, kept with its name cell so that it
// goes wherever the row goes.
constexpr int kSourceColumnRole = Qt::UserRole + 1;
constexpr int kKeyPositionRole = Qt::UserRole + 2;
constexpr int kStoredDefaultRole = Qt::UserRole + 3;
constexpr int kGeneratedRole = Qt::UserRole + 4;
constexpr int kGeneratedExpressionRole = Qt::UserRole + 5;
constexpr int kSourceTypeRole = Qt::UserRole + 6;

} // namespace

FieldDefinitionGrid::FieldDefinitionGrid(QWidget* parent) : FieldGrid(parent)
{
    setColumnCount(6);
    setHorizontalHeaderLabels({QStringLiteral("Imp."), QStringLiteral("Fieldname"),
                               QStringLiteral("Fieldtype"), QStringLiteral("Primary Key"),
                               QStringLiteral("Not Null"), QStringLiteral("Default")});
    setUpPaintedList(this, [this](QPainter& g, const QRect& cell, int row, int column,
                                  const QString&, bool) {
        return ListboxFields_CellTextPaint(g, cell, row, column);
    });
    // "35,,130,70,60,130": the name column takes what the others leave.
    horizontalHeader()->setSectionResizeMode(Fieldname, QHeaderView::Stretch);
    // The 0 only keeps the array in step with the column numbers: the loop skips the name column,
    // whose width the header works out from what the others leave.
    const int widths[] = {35, 0, 130, 70, 60, 130};
    for (int column = 0; column < 6; ++column)
        if (column != Fieldname)
            setColumnWidth(column, widths[column]);

    setFieldColumns(Fieldname, Fieldtype, Default);
    onCellClick = [this](int row, int column, int x, int y) {
        ListboxFields_CellClick(row, column, x, y);
    };
    onCellAction = [this](int row, int column) { ListboxFields_CellAction(row, column); };
    onKeyDown = [this](const QString& key) { return ListboxFields_KeyDown(key); };
}

void FieldDefinitionGrid::setRows(const QList<FieldDefinition>& rows)
{
    // Dropping the old rows first makes the new ones start at row 0, so the definition at index i
    // of the list ends up in row i.
    setRowCount(0);
    for (const FieldDefinition& row : rows)
        appendRow(row);
    fitColumnsToText();
}

void FieldDefinitionGrid::appendRow(const FieldDefinition& definition)
{
    // Setting a tick or a text makes the table emit its change signals. They stay blocked until
    // this function returns, so filling a row does not look like an edit.
    const QSignalBlocker quiet(this);
    appendEmptyRow({Fieldname, Fieldtype, Default});
    const int row = rowCount() - 1;
    item(row, Imp)->setCheckState(definition.included ? Qt::Checked : Qt::Unchecked);
    item(row, Fieldname)->setText(definition.name);
    // The visible name can be edited later while the name under this role stays, so a renamed row
    // still tells which source column its values come from.
    item(row, Fieldname)->setData(kSourceColumnRole, definition.sourceColumn);
    item(row, Fieldname)->setData(kKeyPositionRole, definition.keyPosition);
    item(row, Fieldname)->setData(kStoredDefaultRole, definition.storedDefault);
    item(row, Fieldname)->setData(kGeneratedRole, definition.generated);
    item(row, Fieldname)->setData(kGeneratedExpressionRole, definition.generatedExpression);
    item(row, Fieldname)->setData(kSourceTypeRole, definition.sourceType);
    item(row, Fieldtype)->setText(definition.type);
    item(row, PrimaryKey)->setCheckState(definition.primaryKey ? Qt::Checked : Qt::Unchecked);
    item(row, NotNull)->setCheckState(definition.notNull ? Qt::Checked : Qt::Unchecked);
    item(row, Default)->setText(definition.defaultValue);
}

// Unticked and unnamed rows are returned as well, with their flags, so an index in the list equals
// the row number in the grid.
QList<FieldDefinition> FieldDefinitionGrid::rows() const
{
    QList<FieldDefinition> rows;
    for (int row = 0; row < rowCount(); ++row) {
        FieldDefinition definition;
        definition.included = cellChecked(row, Imp);
        definition.name = cellText(row, Fieldname);
        definition.type = cellText(row, Fieldtype);
        definition.primaryKey = cellChecked(row, PrimaryKey);
        definition.notNull = cellChecked(row, NotNull);
        definition.defaultValue = cellText(row, Default);
        // Without a name item the six remembered fields keep their defaults: empty texts and key
        // position 0.
        if (const QTableWidgetItem* name = item(row, Fieldname)) {
            definition.sourceColumn = name->data(kSourceColumnRole).toString();
            definition.keyPosition = name->data(kKeyPositionRole).toInt();
            definition.storedDefault = name->data(kStoredDefaultRole).toString();
            definition.generated = name->data(kGeneratedRole).toString();
            definition.generatedExpression = name->data(kGeneratedExpressionRole).toString();
            definition.sourceType = name->data(kSourceTypeRole).toString();
        }
        rows << definition;
    }
    return rows;
}

bool FieldDefinitionGrid::ListboxFields_CellTextPaint(QPainter& g, const QRect& cell, int row,
                                                      int column)
{
    return paintFieldCell(g, cell, row, column);
}

bool FieldDefinitionGrid::ListboxFields_CellClick(int row, int column, int x, int)
{
    fieldCellClick(row, column, x);
    return false;
}

void FieldDefinitionGrid::ListboxFields_CellAction(int row, int column)
{
    // The first row is always created: the import's record number, the copy's
    // first remaining column.
    if (column == Imp && row == 0)
        setCellChecked(0, Imp, true);
    else if (column == PrimaryKey)
        tickInOneRow(row, PrimaryKey);
}

bool FieldDefinitionGrid::ListboxFields_KeyDown(const QString& key)
{
    // Calling an unset std::function throws, so it is tested before it is asked. The question is
    // put at each key press, so the owner's answer may change while the grid is open.
    if (!rowsRemovable || !rowsRemovable())
        return false;
    return removeSelectedRowOnKey(key);
}
