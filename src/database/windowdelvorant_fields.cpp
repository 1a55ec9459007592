/*
 * Asks the engine about one table and turns each answer into rows of the schema list, a field list
 * text, a table shape or the name of a key column. Every reader checks the connection for an error
 * before it touches the record set, and leaves early on failure. Result columns are counted from 1
 * here. The rows added for columns and indexes carry their table in cell 10 and their kind in cell
 * 30, and the reload at the end finds its table row by that kind.
 */
#include "mainwindow/windowdelvorant.h"

#include "app/windowerrorlog.h"
#include "database/schematexts.h"
#include "mainwindow/schemalistbox.h"

// One table's columns, indexes and primary key, and the re-reading of a table
// row's children after its schema changed.

namespace {

// table_xinfo: table_info leaves generated columns out.
QString tableInfoStatement(const WindowDelvorant& w, const QString& table)
{
    return QStringLiteral("PRAGMA table_xinfo(") + w.GetTableWithQuotes(table) + QStringLiteral(");");
}

// The hidden columns of a virtual table (hidden 1) take no values of their own.
bool hiddenColumn(const QString& hidden) { return hidden == QLatin1String("1"); }

} // namespace

QString WindowDelvorant::DatabaseFieldsMaster(const QString& table, bool addRows)
{
    bool fits = true;
    const QString text = DatabaseFields(table, addRows, &fits);
    // A failed read also arrives here with fits still true, so its empty text is returned without
    // a second entry in the error log.
    if (fits)
        return text;
    // The copy and the drag would build a wrong table from a split line; they get
    // no field list at all instead.
    WindowErrorlog::instance()->ShowMe(
        this, WindowErrorlog::kRefusedCode,
        QStringLiteral("A column name, type or default of the table holds a TAB, CR or LF, "
                       "which its field list cannot carry."),
        QStringLiteral("WindowDelvorant.DatabaseFieldsMaster"), tableInfoStatement(*this, table));
    return QString();
}

// A column that does not fit only clears the flag: reading goes on, rows are still added and the
// text is still built, so the caller has to look at the flag before using the text. A null
// fitsFieldList skips the test.
QString WindowDelvorant::DatabaseFields(const QString& table, bool addRows, bool* fitsFieldList)
{
    if (fitsFieldList)
        *fitsFieldList = true;
    const QString sql = tableInfoStatement(*this, table);
    RecordSetPtr rs = SQLSelect(sql);
    if (!IsNotDatabaseErrorSQlite(*MyDatabaseSQlite, QStringLiteral("WindowDelvorant.DatabaseFields"),
                                  sql))
        return QString();
    if (!rs)
        return QString();

    SchemaListBox* list = schemaList();
    QList<SchemaTexts::Field> fields;
    for (; !rs->eof(); rs->moveNext()) {
        // Column 7 is 0 for an ordinary column, 1 for a hidden one, 2 for a virtual and 3 for a
        // stored generated column; only 1 is skipped.
        const QString hidden = rs->idxField(7).stringValue();
        if (hiddenColumn(hidden))
            continue;
        SchemaTexts::Field f{rs->idxField(2).stringValue(), rs->idxField(3).stringValue(),
                             rs->idxField(6).stringValue(), rs->idxField(4).stringValue(),
                             rs->idxField(5).stringValue(), SchemaTexts::generatedKind(hidden)};
        if (fitsFieldList && !SchemaTexts::fitsFieldList(f))
            *fitsFieldList = false;
        if (addRows) {
            list->addRow(f.name);
            const int row = list->lastIndex();
            list->setCell(row, 1, f.type);
            list->setCell(row, 10, table);
            list->setCell(row, 21, f.notNull);
            list->setCell(row, 22, f.defaultValue);
            list->setCell(row, 23, f.pk);
            list->setCell(row, 30, QStringLiteral("Feld"));
        }
        // The move empties f, so it has to come after the cells are filled.
        fields.append(std::move(f));
    }
    rs->close();
    return SchemaTexts::fieldListText(fields);
}

// False means the query failed. A table that is not found gives true with the shape at its
// defaults.
bool WindowDelvorant::DatabaseTableShape(const QString& table, SchemaTexts::TableShape& shape)
{
    shape = SchemaTexts::TableShape();
    // The engine says whether the table has a rowid and whether it is STRICT;
    // the expressions of its generated columns stand only in its definition.
    const QString sql = QStringLiteral(
        "SELECT l.wr, m.sql, l.strict FROM pragma_table_list AS l JOIN main.sqlite_master AS m "
        "ON m.type = 'table' AND m.name = l.name "
        "WHERE l.schema = 'main' AND l.name = ?1 COLLATE NOCASE");
    RecordSetPtr rs = MyDatabaseSQlite->selectSQL(sql, {table});
    if (!IsNotDatabaseErrorSQlite(*MyDatabaseSQlite, QStringLiteral("WindowDelvorant.DatabaseTableShape"),
                                  sql))
        return false;
    if (rs && !rs->eof()) {
        shape.withoutRowid = rs->idxField(1).stringValue() == QLatin1String("1");
        shape.generated = SchemaTexts::generatedColumns(rs->idxField(2).stringValue());
        shape.strict = rs->idxField(3).stringValue() == QLatin1String("1");
        rs->close();
    }
    return true;
}

void WindowDelvorant::DatabaseIndexes(const QString& table)
{
    // The statement needs the quoted name, while cell 10 below gets the plain one.
    RecordSetPtr rs = MyDatabaseSQlite->indexSchema(GetTableWithQuotes(table));
    if (!IsNotDatabaseErrorSQlite(*MyDatabaseSQlite, QStringLiteral("WindowDelvorant.DatabaseIndexes"),
                                  QStringLiteral("IndexSchema")))
        return;
    if (!rs)
        return;
    SchemaListBox* list = schemaList();
    for (; !rs->eof(); rs->moveNext()) {
        list->addRow(rs->idxField(1).stringValue());
        const int row = list->lastIndex();
        list->setCell(row, 1, QStringLiteral("Index"));
        list->setCell(row, 10, table);
        list->setCell(row, 30, QStringLiteral("Index"));
    }
    rs->close();
}

QString WindowDelvorant::DatabaseGetPrimaryKey(const QString& table)
{
    const QString sql = tableInfoStatement(*this, table);
    RecordSetPtr rs = MyDatabaseSQlite->selectSQL(sql);
    if (!IsNotDatabaseErrorSQlite(*MyDatabaseSQlite,
                                  QStringLiteral("WindowDelvorant.DatabaseGetPrimaryKey"), sql))
        return QString();
    if (!rs)
        return QString();
    for (; !rs->eof(); rs->moveNext())
        if (rs->idxField(6).stringValue() == QLatin1String("1"))
            return rs->idxField(2).stringValue();
    rs->close();
    return QString();
}

void WindowDelvorant::ReloadFieldsFromTablename(const QString& table)
{
    SchemaListBox* list = schemaList();
    int candidate = -1;
    const int rows = list->rowCount();
    // The kind is compared too, since a column or index may bear the table's name. With several
    // matches the last one wins.
    for (int row = 0; row < rows; ++row)
        if (list->cell(row, 0).compare(table, Qt::CaseInsensitive) == 0
            && list->cell(row, 30).compare(QLatin1String("Tabelle"), Qt::CaseInsensitive) == 0)
            candidate = row;
    if (candidate < 0)
        return;
    // Collapsing first makes the expansion a real change even for a row that was already open; a
    // row that was closed ends up open.
    list->setRowExpanded(candidate, false);
    list->setRowExpanded(candidate, true);
}
