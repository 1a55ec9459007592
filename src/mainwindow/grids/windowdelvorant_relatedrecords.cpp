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
    const bool ownTable = sameName(mainTarget_.table, CurrentTable);
    const bool keptRowid = result.hasRowids() && mainTarget_.hasRowid && ownTable;
    const auto byRowid = [&] {
        key.values = {QString::number(result.rowid(row))};
        key.columns = {mainTarget_.rowidName};
        key.found = true;
        return key;
    };
    // A key over several columns tells a record by all of them together; any
    // one of them alone is shared by many records.
    const QStringList keyColumns =
        ownTable && mainTarget_.keyColumnNames.size() > 1
            ? mainTarget_.keyColumnNames
            : QStringList{CurrentTablePrimaryKey.isEmpty() ? QStringLiteral("rowid")
                                                           : CurrentTablePrimaryKey};
    if (keptRowid && keyColumns.size() > 1)
        return byRowid();

    // The grid's first column need not be the key: the columns named like it are.
    QStringList values;
    for (const QString& keyColumn : keyColumns) {
        int c = 0;
        while (c < result.filledColumns() && !sameName(result.heading(c), keyColumn))
            ++c;
        if (c == result.filledColumns())
            break;
        values << grid->cell(row, c);
    }
    if (values.size() == keyColumns.size()) {
        key.values = values;
        key.columns = keyColumns;
        key.found = true;
        return key;
    }
    // Rows of the current table carry their record's rowid, under the name the
    // grid read it by (another one when a column has taken "rowid").
    if (keptRowid)
        return byRowid();
    key.untold = RelationTexts::untoldRecordMessage(CurrentTable, keyColumns,
                                                    ownTable && mainTarget_.hasRowid);
    return key;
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
    // An empty key value names no record.
    if (table.isEmpty() || relatedTable.isEmpty()
        || (rowKey.found && rowKey.values.contains(QString())))
        return;

    const RelationTexts::Choice choice = RelationTexts::chooseRelation(ArrayRelationen, table,
                                                                       relatedTable);
    if (!choice.found)
        return;

    // A row that does not tell its record shows no related records: the rows of
    // another record would stand in their place.
    if (!rowKey.found) {
        WindowErrorlog::instance()->ShowMe(this, 262691, rowKey.untold, kPlace,
                                           SearchControlSQLdaten()->Suchtext());
        return;
    }

    const auto quote = [this](const QString& name) { return GetTableWithQuotes(name); };
    const RelationTexts::Columns columns = relationColumns(choice);
    const QString keySql = RelationTexts::keyQuery(choice.key.table, columns.key, rowKey.columns,
                                                   rowKey.values, quote);

    QStringList values;
    SQLiteDatabase& db = *MyDatabaseSQlite;
    RecordSetPtr rs = db.selectSQL(keySql);
    if (IsNotDatabaseErrorSQlite(db, kPlace, keySql) && rs) {
        // A column the engine names otherwise reads as a missing value.
        QList<int> read;
        for (const QString& keyField : columns.key)
            read << columnNamed(*rs, keyField);
        for (; !rs->eof(); rs->moveNext()) {
            values.clear();
            for (int c : read)
                values << (c ? rs->idxField(c).stringValue() : QString());
        }
        rs->close();
    }

    if (values.value(0).isEmpty()) {
        WindowErrorlog::instance()->ShowMe(this, 262691,
                                           QStringLiteral("Do not find the Relations field."),
                                           kPlace, keySql);
        return;
    }

    const QString targetTable = choice.target.table;
    const QStringList targetFields = columns.target;
    const QString sql = RelationTexts::relatedRowsQuery(targetTable, targetFields, values, quote);
    CurrentSubTable = targetTable;
    DatabaseRelationExecute(sql, [=](const QString& rowidName) {
        return RelationTexts::relatedRowsQuery(targetTable, targetFields, values, quote,
                                               rowidName + QStringLiteral(", *"));
    });
}

RelationTexts::Columns WindowDelvorant::relationColumns(const RelationTexts::Choice& choice)
{
    if (!choice.foreignKey)
        return RelationTexts::relationColumns(choice, {}, {});
    // The relation list holds a foreign key one column pair to a record; the
    // engine's list gives all of them, and the parent's key where none is named.
    SQLiteDatabase& db = *MyDatabaseSQlite;
    const RelationTexts::Side& child = choice.keyIsSource ? choice.key : choice.target;
    const RelationTexts::Side& parent = choice.keyIsSource ? choice.target : choice.key;
    QList<RelationTexts::ForeignKeyRow> rows;
    const QString listSql = QStringLiteral(
        "SELECT id, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?) ORDER BY id, seq");
    RecordSetPtr list = db.selectSQL(listSql, {child.table});
    if (!IsNotDatabaseErrorSQlite(db, kPlace, listSql))
        return RelationTexts::relationColumns(choice, {}, {});
    for (; list && !list->eof(); list->moveNext())
        rows.append({list->idxField(1).integerValue(), list->idxField(2).stringValue(),
                     list->idxField(3).stringValue(), list->idxField(4).stringValue()});

    QStringList parentKey;
    const QString keySql =
        QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk");
    RecordSetPtr key = db.selectSQL(keySql, {parent.table});
    if (!IsNotDatabaseErrorSQlite(db, kPlace, keySql))
        return RelationTexts::relationColumns(choice, {}, {});
    for (; key && !key->eof(); key->moveNext())
        parentKey << key->idxField(1).stringValue();
    if (parentKey.isEmpty())
        parentKey << QStringLiteral("rowid");
    return RelationTexts::relationColumns(choice, rows, parentKey);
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
