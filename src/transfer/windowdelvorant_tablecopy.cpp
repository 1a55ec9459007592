#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "app/moduleglobal.h"
#include "app/windowablaufbalken.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/tabledragdata.h"
#include "platform/dialogseam.h"
#include "platform/writescope.h"
#include "schema/sqltabpanel.h"
#include "transfer/tablecopytexts.h"
#include "transfer/windowtablecopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>

// The table copy: a table or view dragged from a schema list onto a schema list,
// or Duplicate Table, becomes a new table of the target window's database, shaped
// in the copy dialog. The rows are copied inside the engine: the target's
// connection reads the source file attached, so every value arrives as stored.

namespace {

using namespace TableCopyTexts;

// The schema name the source file is attached under on the target's connection.
const QString kSourceSchema = QStringLiteral("delvorant_copy_source");
// The copy's savepoint inside a transaction the user began.
const QString kCopySavepoint = QStringLiteral("delvorant_copy");

// Engine steps between two looks at the progress sheet's Cancel button; the
// sheet itself is redrawn at most this often (milliseconds).
constexpr int kProgressSteps = 10000;
constexpr qint64 kRedrawMs = 50;

} // namespace

void WindowDelvorant::bindTableCopy()
{
    connect(BevelButtonDuplicateTable(), &QPushButton::clicked, this,
            [this] { BevelButtonDuplicateTable_Action(); });
    schemaList()->onDragRow = [this](int row) { return ListboxTabellen_DragRow(row).release(); };
}

QByteArray WindowDelvorant::tableDragRecord(int row)
{
    SchemaListBox* list = schemaList();
    // Field and index rows name their table in cell 10; they are not dragged.
    if (row < 0 || row >= list->rowCount() || !list->cell(row, 10).isEmpty())
        return QByteArray();
    const QString table = list->cell(row, 0);
    return dragRecord({table, QDir::toNativeSeparators(MyDatabaseSQliteFile),
                       DatabaseFieldsMaster(table, false)});
}

std::unique_ptr<QMimeData> WindowDelvorant::ListboxTabellen_DragRow(int row)
{
    const QByteArray record = tableDragRecord(row);
    if (record.isEmpty())
        return nullptr;
    ModuleGlobal::GlobalDraggedWindowDelvorant = this;
    return std::make_unique<TableDragData>(record);
}

void WindowDelvorant::BevelButtonDuplicateTable_Action()
{
    if (WindowAblaufbalken::isRunning()) {
        dialogs().beep();
        return;
    }
    const QByteArray record = tableDragRecord(schemaList()->listIndex());
    if (record.isEmpty())
        return;
    ModuleGlobal::GlobalDraggedWindowDelvorant = this;
    DropCopyTable(record);
}

bool WindowDelvorant::copySourceAvailable(const QString& sourceFile)
{
    // The rows are read from the file the source window shows; a drag record
    // naming another file, or a source window that has gone, copies nothing.
    WindowDelvorant* source = DraggedWindowDelvorant;
    if (source && source->MyDatabaseSQlite->isConnected()
        && sameFile(source->MyDatabaseSQliteFile, QDir::fromNativeSeparators(sourceFile)))
        return true;
    ModuleGlobal::ALERT(this, QStringLiteral("The table cannot be copied."),
                        source ? QStringLiteral("Its window no longer shows the database it was "
                                                "dragged from.")
                               : QStringLiteral("The window it was dragged from has been closed."));
    return false;
}

void WindowDelvorant::DropCopyTable(const QByteArray& dragData)
{
    // One transfer at a time: a second one would run on a connection in use.
    if (WindowAblaufbalken::isRunning()) {
        dialogs().beep();
        return;
    }
    DraggedWindowDelvorant = ModuleGlobal::GlobalDraggedWindowDelvorant;
    const std::optional<DragRecord> record = parseDragRecord(dragData);
    if (!record || !copySourceAvailable(record->file))
        return;
    // The source's definition holds what its field list cannot carry: the
    // expressions of generated columns, WITHOUT ROWID and STRICT.
    SchemaTexts::TableShape shape;
    if (!DraggedWindowDelvorant->DatabaseTableShape(record->table, shape))
        return;
    const QList<FieldDefinition> rows = fieldRows(record->fields, shape.generated);
    const QString unreadable = unreadableGeneratedColumn(rows);
    if (!unreadable.isEmpty()) {
        ModuleGlobal::ALERT(this, QStringLiteral("The table cannot be copied."),
                            QStringLiteral("The expression of its generated column \"") + unreadable
                                + QStringLiteral("\" could not be read from its definition."));
        return;
    }
    const std::optional<CopyDescriptor> descriptor =
        WindowTableCopy::ShowMe(this, record->table, rows, shape);
    if (!descriptor || descriptor->table.isEmpty())
        return;
    // The source window may have closed while the dialog was open.
    if (!copySourceAvailable(record->file))
        return;
    TableCopyRun(record->table, *descriptor);
}

void WindowDelvorant::TableCopyRun(const QString& sourceTable, const CopyDescriptor& descriptor)
{
    if (WindowAblaufbalken::isRunning()) {
        dialogs().beep();
        return;
    }
    // Another file's rows come in through ATTACH, which the engine refuses inside
    // a transaction; the user's own transaction is the user's to end.
    if (descriptor.copyRecords && copyAttachesSource() && MyDatabaseSQlite->inTransaction()) {
        ModuleGlobal::ALERT(this, QStringLiteral("The table cannot be copied while a transaction is open."),
                            QStringLiteral("Its rows come from another database file, which cannot be "
                                           "attached inside a transaction. Commit or roll back the "
                                           "open transaction first."));
        return;
    }
    WindowAblaufbalken* sheet = WindowAblaufbalken::instance();
    sheet->ShowMe(this, true);
    // Cancel before the table exists creates nothing.
    if (!sheet->Update(kProgressCreate, 3, 1))
        copyTable(sourceTable, descriptor);
    sheet->close();
    DatabaseSchemaRebuild();
}

bool WindowDelvorant::copyAttachesSource() const
{
    const WindowDelvorant* source = DraggedWindowDelvorant;
    return source && source != this && !sameFile(source->MyDatabaseSQliteFile, MyDatabaseSQliteFile);
}

int WindowDelvorant::copySourceExists(const QString& schema, const QString& table)
{
    // The engine finds a table whatever the letter case of its ASCII letters, as
    // NOCASE compares.
    const QString sql = QStringLiteral("SELECT count(*) FROM ")
                        + (schema.isEmpty() ? QStringLiteral("main") : schema)
                        + QStringLiteral(".sqlite_master WHERE type IN ('table', 'view') AND "
                                         "name = ?1 COLLATE NOCASE");
    RecordSetPtr rs = MyDatabaseSQlite->selectSQL(sql, {table});
    if (!IsNotDatabaseErrorSQlite(*MyDatabaseSQlite, kPlaceData, sql) || !rs || rs->eof())
        return -1;
    return rs->idxField(1).stringValue().toInt() > 0 ? 1 : 0;
}

QStringList WindowDelvorant::sourceColumns(const QString& schema, const QString& table)
{
    // The statement is only prepared: no row is read.
    const QString sql = QStringLiteral("SELECT * FROM ")
                        + (schema.isEmpty() ? QString() : schema + QLatin1Char('.'))
                        + GetTableWithQuotes(table) + QStringLiteral(" LIMIT 0");
    QStringList columns;
    RecordSetPtr rs = MyDatabaseSQlite->selectSQL(sql);
    for (int column = 0; rs && column < rs->fieldCount(); ++column)
        columns << rs->columnName(column);
    return columns;
}

void WindowDelvorant::copyTable(const QString& sourceTable, const CopyDescriptor& descriptor)
{
    // The sheet let events through: the source window may have closed.
    WindowDelvorant* source = DraggedWindowDelvorant;
    if (descriptor.copyRecords && (!source || !source->MyDatabaseSQlite->isConnected())) {
        ModuleGlobal::ALERT(this, QStringLiteral("The table cannot be copied."),
                            QStringLiteral("The window it was dragged from has been closed."));
        return;
    }
    SQLiteDatabase& db = *MyDatabaseSQlite;
    const bool attach = descriptor.copyRecords && copyAttachesSource();
    // The source file is attached with its own key; from here on the source
    // window is not needed, and may close. Attaching needs to be done outside
    // the transaction.
    if (attach) {
        db.attachDatabase(*source->MyDatabaseSQlite, kSourceSchema);
        if (!IsNotDatabaseErrorSQlite(db, kPlaceData,
                                      QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(kSourceSchema)))
            return;
    }

    // The source is read through this connection when it is in this file or
    // attached; a copy of the table alone from another file does not read it.
    const bool readsSource = attach || (source && !copyAttachesSource());

    // The new table and its rows are one transaction: a copy cancelled or failed
    // at any step leaves no table behind. Within a transaction the user began (a
    // typed BEGIN) the copy nests in a savepoint of its own and commits nothing:
    // the user's COMMIT or ROLLBACK decides, and no failure of the copy ends it.
    bool sourceGone = false;
    WriteScope scope(db, kCopySavepoint);
    scope.onFailure = [&](const QString& statement) { IsNotDatabaseErrorSQlite(db, kPlaceFields, statement); };
    if (scope.begin()) {
        scope.onFailure = [&](const QString& statement) { IsNotDatabaseErrorSQlite(db, kPlaceData, statement); };
        // Another program may have dropped the source while the dialog was open.
        // Inside the transaction no other connection can drop it any more; a new
        // table of the source's name would otherwise be created in its place and
        // filled from itself.
        const int exists = readsSource
                               ? copySourceExists(attach ? kSourceSchema : QString(), sourceTable)
                               : 1;
        sourceGone = exists == 0;
        bool keep = exists > 0;
        if (keep) {
            db.sqlExecuteSingle(descriptor.createTable);
            keep = IsNotDatabaseErrorSQlite(db, kPlaceFields, descriptor.createTable);
        }
        if (keep && descriptor.copyRecords)
            keep = copyTableRows(sourceTable, descriptor, attach ? kSourceSchema : QString(), scope.nested());
        // Within the user's transaction only the copy's own savepoint is undone.
        if (keep)
            scope.commit();
        else
            scope.rollback();
    }
    if (attach) {
        db.detachDatabase(kSourceSchema);
        IsNotDatabaseErrorSQlite(db, kPlaceData, QStringLiteral("DETACH DATABASE ") + kSourceSchema);
    }
    // Told once the transaction has ended: a note open meanwhile would keep the
    // file locked for other programs.
    if (sourceGone)
        ModuleGlobal::ALERT(this, QStringLiteral("The table cannot be copied."),
                            QStringLiteral("\"") + sourceTable
                                + QStringLiteral("\" is no longer in its database; another program "
                                                 "may have removed it. Nothing was created."));
}

bool WindowDelvorant::copyTableRows(const QString& sourceTable, const CopyDescriptor& descriptor,
                                    const QString& schema, bool nested)
{
    WindowAblaufbalken* sheet = WindowAblaufbalken::instance();
    SQLiteDatabase& db = *MyDatabaseSQlite;
    // A Cancel pressed now is seen by the engine's progress handler below.
    if (sheet->Update(kProgressCopy, 3, 2))
        return false;
    const QString sql = insertSelectStatement(descriptor.table, schema, sourceTable, descriptor.rows,
                                              quoteThrough(this), sourceColumns(schema, sourceTable));
    if (sql.isEmpty())
        return true;

    // An interrupted write ends the whole transaction in the engine: inside the
    // user's transaction the copy runs to its end, and a Cancel pressed meanwhile
    // is taken afterwards.
    QElapsedTimer shown;
    shown.start();
    db.setProgressHandler(kProgressSteps, [sheet, &shown, nested] {
        if (sheet->Abgebrochen())
            return !nested;
        if (shown.elapsed() < kRedrawMs)
            return false;
        shown.restart();
        return sheet->Update(kProgressCopy, 3, 2) && !nested;
    });
    db.sqlExecute(sql);
    db.setProgressHandler(0, {});
    if (sheet->Abgebrochen())
        return false; // cancelled by the user: nothing stays, and nothing to report
    // Rows that fail take the new table with them: a copy is whole or not made.
    if (!IsNotDatabaseErrorSQlite(db, kPlaceData, sql))
        return false;
    return !sheet->Update(kProgressSave, 3, 3);
}
