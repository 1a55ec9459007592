#include "mainwindow/windowdelvorant.h"

#include "database/schematexts.h"
#include "mainwindow/schemalistbox.h"

#include <QSet>

// The schema list's top-level rows and the window's name lists: triggers, views,
// tables and their record counts, read afresh from sqlite_master at every call.

namespace {

constexpr int kCorrupt = 11; // SQLITE_CORRUPT

// Fills three parallel lists from sqlite_master rows of one type: tbl_name, name
// and sql (columns 3, 2 and 5); `eachRow` runs after each row's appends.
template <typename EachRow>
void readMaster(WindowDelvorant& w, const char* type, StringList& tables, StringList& names,
                StringList& sqls, EachRow eachRow)
{
    tables.reset();
    names.reset();
    sqls.reset();
    RecordSetPtr rs = w.SQLSelect(QStringLiteral("SELECT * FROM sqlite_master WHERE type = '")
                                  + QLatin1String(type) + QLatin1Char('\''));
    if (!rs)
        return;
    for (; !rs->eof(); rs->moveNext()) {
        const QString name = rs->idxField(2).stringValue();
        tables.append(rs->idxField(3).stringValue());
        names.append(name);
        sqls.append(rs->idxField(5).stringValue());
        eachRow(name);
    }
    rs->close();
}

} // namespace

void WindowDelvorant::DatabaseSchemaRebuild()
{
    // The tables need the trigger list for their flag, the relations the table list.
    DatabaseTriggers();
    DatabaseTables();
    DatabaseViews();
    DatabaseForeignKeys();
}

void WindowDelvorant::DatabaseTriggers()
{
    readMaster(*this, "trigger", ArrayTriggerTablename, ArrayTriggerName, ArrayTriggerSQL,
               [](const QString&) {});
}

void WindowDelvorant::DatabaseViews()
{
    SchemaListBox* list = schemaList();
    readMaster(*this, "view", ArrayViewTablename, ArrayViewName, ArrayViewSQL,
               [list](const QString& name) {
                   list->addRow(name);
                   const int row = list->lastIndex();
                   list->setCell(row, 1, QStringLiteral("View"));
                   list->setCell(row, 10, QString());
                   list->setCell(row, 30, QStringLiteral("View"));
               });
}

void WindowDelvorant::DatabaseTables()
{
    ArrayTabellen.reset();
    SchemaListBox* list = schemaList();
    list->removeAllRows();

    RecordSetPtr rs = SQLTableSchema();
    if (!rs)
        return;
    for (; !rs->eof(); rs->moveNext()) {
        const QString name = rs->idxField(1).stringValue();
        list->addFolder(name);
        const int row = list->lastIndex();
        ArrayTabellen.append(name);
        list->setCell(row, 1, RecordCount(name));
        list->setCell(row, 10, QString());
        list->setCell(row, 31, ArrayTriggerTablename.contains(name) ? QStringLiteral("1") : QString());
        list->setCell(row, 30, QStringLiteral("Tabelle"));
    }
    rs->close();
}

QString WindowDelvorant::RecordCount(const QString& table)
{
    // One full count per table at every rebuild of the list.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + GetTableWithQuotes(table);
    RecordSetPtr rs = MyDatabaseSQlite->selectSQL(sql);
    // A file opened read-only for its damage has had that damage logged once; a
    // count that runs into it leaves the cell empty.
    if (!rs && MyDatabaseSQlite->isReadOnlyForDamage()
        && MyDatabaseSQlite->errorCode() == kCorrupt)
        return QString();
    if (!IsNotDatabaseErrorSQlite(*MyDatabaseSQlite, QStringLiteral("WindowDelvorant.RecordCount"),
                                  sql))
        return QString();
    if (!rs || rs->eof())
        return QString();
    return SchemaTexts::recordCountText(rs->idxField(1).stringValue());
}

void WindowDelvorant::refreshRecordCounts(const QString& table)
{
    if (!MyDatabaseSQlite || !MyDatabaseSQlite->isConnected())
        return;
    // A table that a rollback took away again keeps its row until the list is
    // read anew; there is nothing of it to count.
    QSet<QString> tables;
    RecordSetPtr rs = MyDatabaseSQlite->selectSQL(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    for (; rs && !rs->eof(); rs->moveNext())
        tables.insert(rs->idxField(1).stringValue().toCaseFolded());
    SchemaListBox* list = schemaList();
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->cell(row, 30).compare(QLatin1String("Tabelle"), Qt::CaseInsensitive) != 0)
            continue;
        const QString name = list->cell(row, 0);
        if ((table.isEmpty() || name.compare(table, Qt::CaseInsensitive) == 0)
            && tables.contains(name.toCaseFolded()))
            list->setCell(row, 1, RecordCount(name));
    }
}

void WindowDelvorant::refreshRecordCountsAfter(qint64 changesBefore, bool transactionBefore)
{
    SQLiteDatabase* db = MyDatabaseSQlite.get();
    if (!db || !db->isConnected())
        return;
    if (db->totalChanges() != changesBefore || (transactionBefore && !db->inTransaction()))
        refreshRecordCounts();
}

QString WindowDelvorant::SchemaNameKind(const QString& name)
{
    if (!MyDatabaseSQlite || !MyDatabaseSQlite->isConnected())
        return QString();
    // Tables, views and indexes share one set of names; triggers have their own.
    RecordSetPtr rs = MyDatabaseSQlite->selectSQL(
        QStringLiteral("SELECT type FROM sqlite_master WHERE type IN ('table', 'view', 'index') "
                       "AND name = ?1 COLLATE NOCASE"),
        {name});
    const QString kind = rs && !rs->eof() ? rs->idxField(1).stringValue() : QString();
    if (rs)
        rs->close();
    return kind;
}
