#include "mainwindow/windowdelvorant.h"

#include "app/windowerrorlog.h"
#include "controls/customtabpaneltabs.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/grids/relationtexts.h"
#include "mainwindow/schemalistbox.h"
#include "relations/windowrelationeditor.h"

#include <QPushButton>

// The related records of the main grid's selected row: the relation tab's handler,
// the relation lookup with its key query, and the "Foreign Keys..." button.

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QString kPlace = QStringLiteral("WindowDelvorant.DatabaseRelation");

// Whether the record set has a column of that name, letter case ignored.
int columnNamed(const RecordSet& rs, const QString& name)
{
    for (int i = 0; i < rs.fieldCount(); ++i)
        if (sameName(rs.columnName(i), name))
            return i + 1;
    return 0;
}

} // namespace

void WindowDelvorant::bindRelations()
{
    connect(TabPanelRelationen(), &CustomTabPanelTabs::TabChanged, this,
            [this](int) { TabPanelRelationen_TabChanged(); });
    connect(BevelButtonEditLinks(), &QPushButton::clicked, this,
            [this] { BevelButtonEditLinks_Action(); });
}

WindowDelvorant::RowKey WindowDelvorant::selectedRowKey() const
{
    RowKey key;
    const DataGrid* grid = ListboxDaten();
    const int row = grid->listIndex();
    if (row < 0)
        return key;
    const GridResult& result = grid->result();
    const bool keptRowid = result.hasRowids() && mainTarget_.hasRowid
                           && sameName(mainTarget_.table, CurrentTable);
    const auto byRowid = [&] {
        key.value = QString::number(result.rowid(row));
        key.column = mainTarget_.rowidName;
        key.found = true;
        return key;
    };
    // Many records share the first column of a key over several columns.
    if (keptRowid && mainTarget_.keyColumns > 1)
        return byRowid();

    // The grid's first column need not be the key: the column named like it is.
    const QString keyColumn = CurrentTablePrimaryKey.isEmpty() ? QStringLiteral("rowid")
                                                               : CurrentTablePrimaryKey;
    for (int c = 0; c < result.filledColumns(); ++c) {
        if (sameName(result.heading(c), keyColumn)) {
            key.value = grid->cell(row, c);
            key.column = keyColumn;
            key.found = true;
            return key;
        }
    }
    // Rows of the current table carry their record's rowid, under the name the
    // grid read it by (another one when a column has taken "rowid").
    return keptRowid ? byRowid() : key;
}

void WindowDelvorant::TabPanelRelationen_TabChanged()
{
    if (CurrentTable.isEmpty() || ListboxDaten()->listIndex() < 0)
        return;
    CustomTabPanelTabs* tabs = TabPanelRelationen();
    DatabaseRelation(CurrentTable, selectedRowKey(), tabs->caption(tabs->value()));
}

void WindowDelvorant::DatabaseRelation(const QString& table, const RowKey& rowKey,
                                       const QString& relatedTable)
{
    ListboxSubtableReset();
    if (table.isEmpty() || relatedTable.isEmpty() || (rowKey.found && rowKey.value.isEmpty()))
        return;

    const RelationTexts::Choice choice = RelationTexts::chooseRelation(ArrayRelationen, table,
                                                                       relatedTable);
    if (!choice.found)
        return;

    const auto quote = [this](const QString& name) { return GetTableWithQuotes(name); };
    const QString keyColumn = rowKey.found ? rowKey.column
                              : CurrentTablePrimaryKey.isEmpty() ? QStringLiteral("rowid")
                                                                 : CurrentTablePrimaryKey;
    const QString keySql = RelationTexts::keyQuery(choice.key, keyColumn, rowKey.value, quote);
    const bool twoFields = !choice.key.field2.isEmpty();

    QString value1;
    QString value2;
    if (rowKey.found) {
        SQLiteDatabase& db = *MyDatabaseSQlite;
        RecordSetPtr rs = db.selectSQL(keySql);
        if (IsNotDatabaseErrorSQlite(db, kPlace, keySql) && rs) {
            // A column the engine names otherwise reads as a missing value.
            const int first = columnNamed(*rs, choice.key.field1);
            const int second = twoFields ? columnNamed(*rs, choice.key.field2) : 0;
            for (; !rs->eof(); rs->moveNext()) {
                value1 = first ? rs->idxField(first).stringValue() : QString();
                if (twoFields)
                    value2 = second ? rs->idxField(second).stringValue() : QString();
            }
            rs->close();
        }
    }

    if (value1.isEmpty()) {
        WindowErrorlog::instance()->ShowMe(this, 262691,
                                           QStringLiteral("Do not find the Relations field."),
                                           kPlace, keySql);
        return;
    }

    const RelationTexts::Side target = choice.target;
    const QString sql = RelationTexts::relatedRowsQuery(target, twoFields, value1, value2, quote);
    CurrentSubTable = target.table;
    DatabaseRelationExecute(sql, [=](const QString& rowidName) {
        return RelationTexts::relatedRowsQuery(target, twoFields, value1, value2, quote,
                                               rowidName + QStringLiteral(", *"));
    });
}

void WindowDelvorant::updateEditLinksEnabled()
{
    // The editor's OK replaces the stored relations of every file of this file's
    // name with the rows it shows; a window without its file has none to show.
    BevelButtonEditLinks()->setEnabled(MyDatabaseSQlite && MyDatabaseSQlite->isConnected());
}

void WindowDelvorant::BevelButtonEditLinks_Action()
{
    // The editor's OK changes ArrayRelationen; a reload rebuilds the tabs from it.
    // The window may close while the editor is open.
    QPointer<WindowDelvorant> self(this);
    if (schemaList()->listIndex() < 0) {
        WindowRelationEditor::ShowMe(this, QString());
        return;
    }
    WindowRelationEditor::ShowMe(this, CurrentTable);
    if (!self || !self->isVisible())
        return;
    DatabaseDatenReload();
}
