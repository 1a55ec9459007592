#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "app/textencodings.h"
#include "app/windowablaufbalken.h"
#include "platform/dialogseam.h"
#include "platform/recordset.h"
#include "transfer/importdescriptor.h"
#include "transfer/importfields.h"
#include "transfer/importfile.h"
#include "transfer/importinserter.h"
#include "transfer/importrecords.h"
#include "transfer/importtexts.h"
#include "transfer/windowimport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

// The text import: a delimited text file becomes a new table, one row per
// record; a file that begins with "CREATE TABLE " runs as SQL instead.

namespace {

// Lines per transaction; progress and Cancel are looked at between batches.
constexpr int kBatchLines = 171;

// Commits wait for the disk only at checkpoints while the import runs: a batch
// committed in write-ahead-log mode still survives a crash of the program. The
// connection's own setting comes back afterwards, whatever way the run ends.
class SynchronousNormal
{
public:
    explicit SynchronousNormal(SQLiteDatabase& db) : db_(db)
    {
        RecordSetPtr rs = db_.selectSQL(QStringLiteral("PRAGMA synchronous"));
        if (!rs || rs->eof())
            return;
        previous_ = rs->idxField(1).integerValue();
        rs->close();
        changed_ = db_.sqlExecute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    ~SynchronousNormal()
    {
        if (changed_)
            db_.sqlExecute(QStringLiteral("PRAGMA synchronous = %1").arg(previous_));
    }
    SynchronousNormal(const SynchronousNormal&) = delete;
    SynchronousNormal& operator=(const SynchronousNormal&) = delete;

private:
    SQLiteDatabase& db_;
    qint64 previous_ = 2;
    bool changed_ = false;
};

// Drawing the sheet costs more than inserting a batch: the sheet shows the
// progress at most this often, while Cancel is looked at after every batch.
constexpr qint64 kRedrawMs = 50;

// While a statement waits for a lock that another program holds, the window
// stays alive: the wait goes in short sleeps and lets events through, so that
// Cancel can be pressed, and it ends at Cancel or once the connection's busy
// timeout has passed. A wait that lasts shows why the bar stands still. The
// connection's busy timeout comes back when the run ends.
class LockWait
{
public:
    LockWait(SQLiteDatabase& db, WindowAblaufbalken* sheet, std::function<void()> showWaiting)
        : db_(db), sheet_(sheet), showWaiting_(std::move(showWaiting))
    {
        db_.setBusyHandler([this](int count) { return wait(count); });
    }
    ~LockWait() { db_.setBusyHandler({}); }
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

private:
    static constexpr int kSleepMs = 10;
    static constexpr qint64 kShowAfterMs = 100;

    bool wait(int count)
    {
        if (count == 0) {
            waited_.start();
            shown_ = false;
        }
        const qint64 ms = waited_.elapsed();
        if (ms >= db_.busyTimeout())
            return false;
        if (!shown_ && ms >= kShowAfterMs) {
            shown_ = true;
            showWaiting_();
        }
        if (sheet_->Pulse())
            return false;
        QThread::msleep(kSleepMs);
        return true;
    }

    SQLiteDatabase& db_;
    WindowAblaufbalken* sheet_;
    std::function<void()> showWaiting_;
    QElapsedTimer waited_;
    bool shown_ = false;
};

// The progress bar counts the file's bytes, scaled down to fit the bar's range.
int scaled(qint64 bytes, int shift)
{
    return int(bytes >> shift);
}

} // namespace

void WindowDelvorant::DropImportData(const QString& file)
{
    // One transfer at a time: a second one would run on the connection in use.
    if (WindowAblaufbalken::isRunning()) {
        dialogs().beep();
        return;
    }
    // A FIFO or a device is refused before anything opens it: the open of a FIFO
    // waits for a writer, and a device may give bytes without end.
    if (ImportFile::isSpecialFile(file)) {
        ModuleGlobal::ALERT(this, ImportTexts::notRegularFileText(file),
                            ImportTexts::notRegularFileExplanation());
        return;
    }
    // Reading a database file of this program outside the engine would drop the
    // engine's locks on it.
    if (SQLiteDatabase::fileInUse(file)) {
        ModuleGlobal::ALERT(this, QStringLiteral("This file is a database open in this program."),
                            QStringLiteral("It cannot be imported as text."));
        return;
    }
    const QString table = ImportTexts::proposedTableName(QFileInfo(file).fileName());
    const ImportFile::Probe probe = ImportFile::probe(file);
    if (probe.empty)
        return;
    if (probe.sqlFile) {
        const QByteArray text = ModuleGlobal::File_Load(file);
        SQLExecute(QString::fromUtf8(text), ImportTexts::kPlaceSqlFile);
        DatabaseSchemaRebuild();
        return;
    }
    if (probe.lineEnd.isEmpty())
        return;
    // A table wider than the engine allows could not be created: say so before
    // the dialog lists thousands of columns that cannot be used.
    const QString delimiter(probe.delimiter);
    const qsizetype fields = ImportFields::fieldCount(
        probe.headerLine, delimiter, WindowImport::preselectedEncoding(probe.sample));
    const int columnLimit = MyDatabaseSQlite->columnLimit();
    if (fields + 1 > columnLimit) {
        ModuleGlobal::ALERT(this, ImportTexts::tooManyColumnsText(),
                            ImportTexts::tooManyColumnsExplanation(fields, columnLimit));
        return;
    }
    const std::optional<ImportDescriptor> descriptor = WindowImport::ShowMe(
        this, table, delimiter, probe.headerLine, probe.sample);
    if (!descriptor)
        return;
    ImportTextRun(file, *descriptor, probe.lineEnd, probe.delimiter);
}

void WindowDelvorant::ImportTextRun(const QString& file, const ImportDescriptor& descriptor,
                                    const QString& lineEnd, QChar delimiter)
{
    if (WindowAblaufbalken::isRunning()) {
        dialogs().beep();
        return;
    }
    const QString table = GetTableWithQuotes(descriptor.table);
    if (!SQLExecuteSingle(descriptor.createTable, ImportTexts::kPlaceCreate))
        return;
    QElapsedTimer started;
    started.start();
    if (!descriptor.createRecords) {
        DatabaseSchemaRebuild();
        return;
    }

    // The value of each included grid row, in grid order: the first row is the
    // key column and takes the record number, row m the line's field m - 1.
    std::vector<int> sources;
    for (int m = 1; m <= descriptor.rowCount; ++m)
        if (descriptor.includedRows.contains(m))
            sources.push_back(m == 1 ? -1 : m - 2);

    ImportFile::TextReader reader(file, ModuleGlobal::TextencodingGet(descriptor.encoding));
    int shift = 0;
    while ((reader.size() >> shift) > std::numeric_limits<int>::max())
        ++shift;
    const int maximum = scaled(reader.size(), shift);

    // The statement and the synchronous setting end with the block, before the
    // schema is read again and the note is shown.
    ImportTexts::RunLosses losses;
    {
        SynchronousNormal synchronous(*MyDatabaseSQlite);
        WindowAblaufbalken* sheet = WindowAblaufbalken::instance();
        sheet->ShowMe(this, true);
        sheet->Update(ImportTexts::progressText(table), maximum, 0);
        QApplication::processEvents(QEventLoop::AllEvents, 100);
        QElapsedTimer shown;
        shown.start();

        ImportInserter inserter(*this, table, std::move(sources), descriptor.trim);
        inserter.setCancelled([sheet] { return sheet->Abgebrochen(); });
        const LockWait lockWait(*MyDatabaseSQlite, sheet, [&] {
            sheet->Update(ImportTexts::waitingText(table), maximum,
                          scaled(reader.bytesRead(), shift));
        });
        ImportRecords::RecordReader records(delimiter, lineEnd);
        // Grid row 1 is the key column; every other row takes one field of a line.
        const int columns = std::max(descriptor.rowCount - 1, 0);
        qint64 recordNumber = 0;
        bool headerPending = descriptor.header;
        bool atEnd = false;
        bool cancelled = false;
        QString piece;
        while (true) {
            if (!records.next()) {
                if (atEnd)
                    break;
                if (reader.read(piece)) {
                    records.feed(piece);
                } else {
                    records.finish();
                    atEnd = true;
                }
                continue;
            }
            // The first record that is neither empty nor a comment is the header.
            if (headerPending) {
                headerPending = false;
                continue;
            }
            const std::vector<QString>& fields = records.fields();
            const int count = records.count();
            // Fields beyond the columns are left out; only those holding text are a loss.
            for (int k = columns; k < count; ++k) {
                if (!fields[size_t(k)].isEmpty()) {
                    ++losses.extraFieldLines;
                    break;
                }
            }
            inserter.add(++recordNumber, fields, count);
            if (inserter.pending() < kBatchLines)
                continue;
            inserter.executeBatch();
            if (inserter.stopped())
                break;
            if (shown.elapsed() < kRedrawMs) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                cancelled = sheet->Abgebrochen();
                if (cancelled)
                    break;
                continue;
            }
            shown.restart();
            const double secondsPer100 = started.nsecsElapsed() / 1e9 / double(recordNumber) * 100.0;
            cancelled = sheet->Update(ImportTexts::progressText(table, secondsPer100), maximum,
                                      scaled(reader.bytesRead(), shift));
            if (cancelled)
                break;
        }
        inserter.executeBatch();
        losses.failedLines = inserter.failedLines();
        losses.commentLines = records.commentLines();
        losses.unclosedQuoteLine = records.unclosedQuoteLine();
        losses.replacedCharacters = reader.replacedCharacters();
        losses.endedEarly = atEnd && reader.endedEarly();
        if (inserter.stopped()) {
            // A batch that met the failure went back: the table ends before it.
            const ImportInserter::Stop& stop = inserter.stop();
            if (stop.cancelled) {
                losses.cancelledAfter = stop.atRecord - 1;
            } else {
                losses.stoppedAt = stop.atRecord;
                losses.stopCause = stop.cause;
                losses.transactionRolledBack = stop.transactionLost;
            }
        } else if (cancelled) {
            losses.cancelledAfter = recordNumber;
        }
        sheet->close();
    }
    DatabaseSchemaRebuild();
    // One note tells everything the table lacks of the file.
    if (losses.any())
        dialogs().message(this, QMessageBox::Warning, ImportTexts::lossesText(losses),
                          ImportTexts::lossesExplanation(losses));
}
