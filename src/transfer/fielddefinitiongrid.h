#pragma once

#include "schema/fieldgrid.h"
#include "transfer/fielddefinitiontexts.h"

#include <QList>
#include <functional>

class QPainter;

// The field-definition grid of the import and copy dialogs: one row per column of
// the new table, with the columns "Imp.", "Fieldname", "Fieldtype", "Primary Key",
// "Not Null" and "Default". The type and default cells offer menus behind their
// pop-up markers; the first row's "Imp." box stays ticked; once a "Primary Key" box
// is clicked, exactly one row holds the key. Rows are removed by Backspace or
// Delete only where the owning dialog allows it.
class FieldDefinitionGrid : public FieldGrid
{
public:
    enum Column { Imp = 0, Fieldname, Fieldtype, PrimaryKey, NotNull, Default };

    explicit FieldDefinitionGrid(QWidget* parent = nullptr);

    // Whether Backspace or Delete may remove the selected row at the moment. Unset
    // (the import dialog), rows are never removed.
    std::function<bool()> rowsRemovable;

    // Empties the grid and fills it with the rows, without raising onCellAction.
    void setRows(const QList<FieldDefinition>& rows);
    // The grid's rows as they stand, top to bottom.
    QList<FieldDefinition> rows() const;

    // The grid's handlers.
    bool ListboxFields_CellTextPaint(QPainter& g, const QRect& cell, int row, int column);
    bool ListboxFields_CellClick(int row, int column, int x, int y);
    void ListboxFields_CellAction(int row, int column);
    bool ListboxFields_KeyDown(const QString& key);

private:
    void appendRow(const FieldDefinition& row);
};
