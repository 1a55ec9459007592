#include "mainwindow/windowdelvorant.h"

#include "mainwindow/schemalistbox.h"
#include "schema/windowfield.h"
#include "schema/windowtableeditor.h"

// The schema buttons that design a new table and add a column to a table: each
// opens its editor over the window, runs the one statement it answers in a
// transaction of its own and shows the result in the schema list.

void WindowDelvorant::BevelButtonCreateTable_Action()
{
    const QString sql = WindowTableEditor::ShowMe(this);
    if (sql.isEmpty())
        return;
    // A failure is rolled back and stands in the error log; the list stays.
    if (SQLExecuteSingle(sql, QStringLiteral("WindowDelvorant.BevelButtonCreateTable")))
        DatabaseSchemaRebuild();
}

void WindowDelvorant::BevelButtonCreateField_Action()
{
    SchemaListBox* list = schemaList();
    const int row = list->listIndex();
    // The selection can be gone by now (the list was rebuilt): nothing to add to.
    if (row < 0)
        return;
    const bool tableRow =
        list->cell(row, 30).compare(QLatin1String("Tabelle"), Qt::CaseInsensitive) == 0;
    const QString table = tableRow ? list->cell(row, 0) : list->cell(row, 10);

    const QString sql = WindowField::ShowMe(this, table);
    if (sql.isEmpty())
        return;
    const bool added = SQLExecuteSingle(sql, QStringLiteral("WindowDelvorant.BevelButtonCreateField"));
    // Read the table's fields again, whether the column came or not.
    ReloadFieldsFromTablename(table);
    // A grid that shows the table shows the new column too.
    if (added && CurrentTable.compare(table, Qt::CaseInsensitive) == 0)
        DatabaseDatenReload();
}
