#include "mainwindow/windowdelvorant.h"

#include "app/filetypes.h"
#include "app/helpers.h"
#include "app/windowablaufbalken.h"
#include "controls/mysearchcontrol.h"
#include "database/sqltext.h"
#include "platform/dialogseam.h"
#include "platform/recordset.h"
#include "platform/savefilecommit.h"
#include "schema/indexviewtexts.h"
#include "transfer/dumpoutput.h"
#include "transfer/dumptexts.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <new>
#include <sqlcipher/sqlite3.h>

// "Dump Table...": one table as a file of SQL statements, its CREATE statement
// and one INSERT statement per record of the grid's statement, the INSERT
// statements in one transaction. The file is written beside its target under a
// temporary name and takes the target's place only when the whole dump was
// written, and never the place of a file another program has open.

namespace {

const QString kPlaceTable = QStringLiteral("WindowDelvorant.DatabaseDumpTableFile.Table");
const QString kPlaceData = QStringLiteral("WindowDelvorant.DatabaseDumpTableFile.Data");
// The progress sheet is redrawn at most this often (milliseconds).
constexpr qint64 kProgressMs = 50;
// Records written between two looks at the clock, which would otherwise be read
// once per record.
constexpr qint64 kProgressRecords = 256;

} // namespace

void WindowDelvorant::bindDumpTable()
{
    connect(BevelButtonDumpTable(), &QPushButton::clicked, this,
            [this] { BevelButtonDumpTable_Action(); });
}

void WindowDelvorant::BevelButtonDumpTable_Action()
{
    // Another window's operation holds the one progress sheet.
    if (WindowAblaufbalken::refuseWhileRunning())
        return;
    if (CurrentTable.isEmpty()) {
        ModuleGlobal::ALERT(nullptr, QStringLiteral("Please select a table first"), QString());
        return;
    }
    const QString file = dialogs().saveFile(this, QString(), CurrentTable + QStringLiteral(" Dump.txt"),
                                            FileTypes::ExportText().filter());
    if (file.isEmpty())
        return;
    // The records are written under the progress sheet, which counts them and
    // offers Cancel; a cancelled dump leaves no file and an existing one as it was.
    // An operation of another window may have begun under the file dialog.
    WindowAblaufbalken* sheet = WindowAblaufbalken::begin(this, true);
    if (!sheet)
        return;
    QString failure;
    const bool written = DatabaseDumpTableFile(CurrentTable, SearchControlSQLdaten()->Suchtext(),
                                               file, &failure);
    const bool cancelled = sheet->Abgebrochen();
    sheet->close();
    if (cancelled)
        return;
    if (!written) {
        dialogs().message(this, QMessageBox::Warning, QStringLiteral("The dump was not written."),
                          failure);
        return;
    }
    dialogs().message(nullptr, QMessageBox::NoIcon, QStringLiteral("Dump finished!"), QString());
}

// Whatever runs short of memory while the dump is written ends it as a failure
// the user hears of, never as an exception through the event loop; the new file
// goes with the rest. The engine reports its own shortage as an error.
bool WindowDelvorant::DatabaseDumpTableFile(const QString& table, const QString& sql,
                                            const QString& file, QString* failure)
try {
    const auto fail = [failure](const QString& why) {
        if (failure)
            *failure = why;
        return false;
    };
    const auto statementFailed = [&fail](SQLiteDatabase& db) {
        return fail(db.errorMessage() + QStringLiteral(" (the error log has the statement)"));
    };
    if (file.isEmpty())
        return fail(QStringLiteral("No file was chosen."));
    SQLiteDatabase& db = *MyDatabaseSQlite;
    const IndexViewTexts::QuoteName quote = [this](const QString& name) {
        return GetTableWithQuotes(name);
    };
    const QString tableInSql = SqlText::nameInSql(table, quote);
    // A field holding only blanks is an empty field: the whole table.
    const QString dataQuery =
        sql.trimmed().isEmpty() ? DumpTexts::defaultDataQuery(tableInSql) : sql;

    // The statement of the SQL field only reads: a dump never changes the
    // database, whatever the field holds.
    if (!db.isReadOnlyQuery(dataQuery)) {
        if (!IsNotDatabaseErrorSQlite(db, kPlaceData, dataQuery))
            return statementFailed(db);
        return fail(QStringLiteral("Only a single statement that reads rows can be dumped. The "
                                   "statement in the SQL field was not run."));
    }
    // Putting the file in place of an open database would destroy it.
    if (SQLiteDatabase::fileInUse(file))
        return fail(QStringLiteral("The file is a database that is open."));
    // Another program with the file open for writing would go on with the replaced
    // file, and whatever it writes from then on would be lost; one that only reads
    // it loses nothing. Asked again before the swap.
    const QString inUseElsewhere = QStringLiteral(
        "The file is in use by another program. Close it there first, or choose another name "
        "for the dump.");
    if (SQLiteDatabase::fileHeldForWritingByAnotherProcess(file))
        return fail(inUseElsewhere);

    // Until commit the text goes to a new file beside the target; leaving this
    // function without commit removes it and leaves the target as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    DumpOutput text(&out);

    const QString schemaQuery = DumpTexts::schemaQuery();
    RecordSetPtr schema = db.selectSQL(schemaQuery, {table});
    if (!IsNotDatabaseErrorSQlite(db, kPlaceTable, schemaQuery) || !schema)
        return statementFailed(db);
    // A view or a missing table has no CREATE text; the last one found counts.
    QString createText;
    for (; !schema->eof(); schema->moveNext())
        createText = schema->idxField(3).stringValue();
    if (!IsNotDatabaseErrorSQlite(db, kPlaceTable, schemaQuery))
        return statementFailed(db);
    schema->close();
    QByteArray create = DumpTexts::createEntry(createText);
    if (createText.isEmpty()) {
        // A view's rows go into a table of its name, which the file creates: the
        // INSERT statements could not write into the view itself.
        const QString viewQuery = DumpTexts::viewColumnsQuery();
        RecordSetPtr viewColumns = db.selectSQL(viewQuery, {table});
        QStringList columns;
        for (; viewColumns && !viewColumns->eof(); viewColumns->moveNext())
            columns << SqlText::nameInSql(viewColumns->idxField(1).stringValue(), quote);
        if (!IsNotDatabaseErrorSQlite(db, kPlaceTable, viewQuery))
            return statementFailed(db);
        if (!columns.isEmpty())
            create = DumpTexts::createTableEntry(tableInSql, columns);
    }
    text.append(create);

    RecordSetPtr data = db.selectSQL(dataQuery);
    if (!IsNotDatabaseErrorSQlite(db, kPlaceData, dataQuery) || !data)
        return statementFailed(db);
    // Every column of the statement but the table's generated ones, which an
    // INSERT cannot write: their values follow from the others on re-import.
    QSet<QString> generated;
    const QString generatedQuery = DumpTexts::generatedColumnsQuery();
    RecordSetPtr generatedColumns = db.selectSQL(generatedQuery, {table});
    for (; generatedColumns && !generatedColumns->eof(); generatedColumns->moveNext())
        generated.insert(generatedColumns->idxField(1).stringValue().toLower());
    if (!IsNotDatabaseErrorSQlite(db, kPlaceTable, generatedQuery))
        return statementFailed(db);
    QList<int> written;
    QStringList columns;
    for (int column = 0; column < data->fieldCount(); ++column) {
        if (generated.contains(data->columnName(column).toLower()))
            continue;
        written << column;
        columns << SqlText::nameInSql(data->columnName(column), quote);
    }
    const QByteArray start = DumpTexts::insertStart(tableInSql, columns);
    // An entry longer than the engine reads as one statement could never run
    // again: such a record ends the dump before any of its entry is written.
    const qint64 statementLimit = sqlite3_limit(db.handle(), SQLITE_LIMIT_SQL_LENGTH, -1);

    // One entry per record, its size known before it is written, its text handed
    // to the file in pieces. A progress sheet shown by the caller counts the
    // records, at most every kProgressMs, and its Cancel ends the dump without a
    // file.
    WindowAblaufbalken* sheet = WindowAblaufbalken::isRunning(this) ? WindowAblaufbalken::instance()
                                                                      : nullptr;
    QElapsedTimer shown;
    qint64 records = 0;
    QList<DumpTexts::Value> values;
    for (; !data->eof(); data->moveNext(), ++records) {
        if (sheet && records % kProgressRecords == 0
            && (!shown.isValid() || shown.hasExpired(kProgressMs))) {
            shown.start();
            if (sheet->Update(DumpTexts::progressText(table, records), 0, 0))
                return fail(QStringLiteral("The dump was cancelled."));
        }
        if (!DumpTexts::readRecord(*data, written, values))
            return fail(DumpTexts::outOfMemoryText());
        const qint64 size = DumpTexts::entrySize(start, values);
        if (size > statementLimit)
            return fail(DumpTexts::tooLongText(records + 1, size, statementLimit));
        if (records == 0)
            text.append(DumpTexts::kTransactionStart);
        DumpTexts::writeEntry(text, start, values);
        if (text.failed())
            return fail(writeFailureCause(out));
    }
    if (!IsNotDatabaseErrorSQlite(db, kPlaceData, dataQuery))
        return statementFailed(db);
    data->close();
    if (records > 0)
        text.append(DumpTexts::kTransactionEnd);
    if (!text.flush())
        return fail(writeFailureCause(out));
    if (SQLiteDatabase::fileHeldForWritingByAnotherProcess(file))
        return fail(inUseElsewhere);
    QString why;
    if (!commitSaveFile(out, &why))
        return fail(why);
    return true;
} catch (const std::bad_alloc&) {
    if (failure)
        *failure = DumpTexts::outOfMemoryText();
    return false;
}
