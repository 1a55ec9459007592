#include "mainwindow/windowdelvorant.h"

#include "app/filetypes.h"
#include "app/helpers.h"
#include "database/sqltext.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "platform/dialogseam.h"
#include "transfer/exporttexts.h"
#include "transfer/gridexport.h"
#include "transfer/longvaluereader.h"
#include "transfer/windowexport.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

// The grid export: the main grid, as it is shown but with its long values whole,
// into a tab-separated, CSV or JSON file; and the record-count buttons, which
// show their grid's data size.

void WindowDelvorant::bindExportActions()
{
    connect(BevelButtonExport(), &QPushButton::clicked, this,
            [this] { BevelButtonExport_Action(); });
    connect(BevelButtonRecords(), &QPushButton::clicked, this,
            [this] { BevelButtonRecords_Action(); });
    connect(BevelButtonSubRecords(), &QPushButton::clicked, this,
            [this] { BevelButtonSubRecords_Action(); });
}

void WindowDelvorant::BevelButtonExport_Action()
{
    if (CurrentTable.isEmpty()) {
        ModuleGlobal::ALERT(nullptr, QStringLiteral("Please select a table first"), QString());
        return;
    }
    if (ListboxDaten()->rows() == 0) {
        ModuleGlobal::ALERT(this, QStringLiteral("No data in this table!"), QString());
        return;
    }
    ListboxDataExport(ListboxDaten(), CurrentTable);
}

bool WindowDelvorant::ListboxDataExport(DataGrid* grid, const QString& table)
{
    if (!grid || grid->rows() == 0)
        return false;
    const std::optional<ExportDescriptor> descriptor = WindowExport::ShowMe(this);
    if (!descriptor)
        return false;

    // The proposal sits beside the database file.
    QString proposed = ExportTexts::proposedFileName(table, descriptor->format);
    if (!MyDatabaseSQliteFile.isEmpty())
        proposed = QFileInfo(MyDatabaseSQliteFile).absoluteDir().filePath(proposed);
    const QString chosen = dialogs().saveFile(this, QString(), proposed,
                                              ExportTexts::fileType(descriptor->format).filter());
    if (chosen.isEmpty())
        return false;
    const QString target = QFileInfo(chosen).absoluteFilePath();

    // Putting the export in place of an open database would pull the file from
    // under its connection.
    if (SQLiteDatabase::fileInUse(target)) {
        ModuleGlobal::ALERT(this,
                            QStringLiteral("The export cannot replace a database open in this "
                                           "program."),
                            QStringLiteral("Choose another name for the export."));
        return false;
    }
    // Another program with the file open for writing would go on with the replaced
    // file, and whatever it writes from then on would be lost. One that only reads
    // it (a pager, tail -f) loses nothing.
    if (SQLiteDatabase::fileHeldForWritingByAnotherProcess(target)) {
        ModuleGlobal::ALERT(this, QStringLiteral("The file is in use by another program."),
                            QStringLiteral("Close it there first, or choose another name for "
                                           "the export."));
        return false;
    }

    // A result wider than the columns the grid fills is read again from the grid's
    // statement, every column whole; only a statement that changes nothing runs
    // again. The record set must still be the one the grid's rows came from.
    const GridResult& result = grid->result();
    const RecordSetPtr statement = grid == ListboxDaten() ? CurrentRecordSet : CurrentRecordSubSet;
    const int firstColumn = statement ? statement->fieldCount() - result.columnCount() : -1;
    bool sameResult = firstColumn == 0 || firstColumn == 1;
    for (int k = 0; sameResult && k < result.filledColumns(); ++k)
        sameResult = statement->columnName(firstColumn + k) == result.heading(k);
    const bool leftOut = result.columnCount() > result.filledColumns();
    if (leftOut && sameResult && statement->moveFirst()) {
        const GridExportOutcome outcome =
            writeStatementExport(*statement, firstColumn, *MyDatabaseSQlite, *descriptor, target);
        return reportExport(outcome, *descriptor);
    }

    // Values too long for the grid to keep are read again from their records,
    // which rows loaded from one table with their rowids can name: each column
    // that is the table's own under its own name, quoted as the grid's edits
    // quote it.
    const GridTarget& loaded = grid == ListboxDaten() ? mainTarget_ : subTarget_;
    std::unique_ptr<LongValueReader> longValues;
    if (result.hasRowids() && loaded.hasRowid && MyDatabaseSQlite->isConnected()) {
        QStringList columns;
        for (int k = 0; k < result.filledColumns(); ++k) {
            const QString heading = result.heading(k);
            columns << (!result.isWritableColumn(k) ? QString()
                        : SqlText::isBareName(heading) ? heading
                                                         : GetTableWithQuotes(heading));
        }
        longValues = std::make_unique<LongValueReader>(*MyDatabaseSQlite, result,
                                                       GetTableWithQuotes(loaded.table),
                                                       loaded.rowidName, columns);
    }

    const GridExportOutcome outcome =
        writeGridExport(result, *descriptor, target, longValues.get());
    if (!reportExport(outcome, *descriptor))
        return false;
    if (leftOut) {
        const int first = result.filledColumns();
        const int last = result.columnCount() - 1;
        ModuleGlobal::ALERT(
            this,
            ExportTexts::leftOutColumnsText(
                first + 1, last + 1,
                sameResult ? statement->columnName(firstColumn + first) : QString(),
                sameResult ? statement->columnName(firstColumn + last) : QString()),
            ExportTexts::leftOutColumnsExplanation(result.filledColumns()));
    }
    return true;
}

bool WindowDelvorant::reportExport(const GridExportOutcome& outcome,
                                   const ExportDescriptor& descriptor)
{
    if (!outcome.written) {
        ModuleGlobal::ALERT(this, QStringLiteral("The export file could not be written."),
                            outcome.error
                                + QStringLiteral("\nAn existing file of that name was left as "
                                                 "it was."));
        return false;
    }
    if (!outcome.lossless)
        ModuleGlobal::ALERT(this,
                            QStringLiteral("Some characters have no place in the encoding "
                                           "%1 and were written as \"?\".")
                                .arg(descriptor.encoding),
                            QStringLiteral("Export in UTF8 to keep every character."));
    if (outcome.unreadLongValues > 0)
        ModuleGlobal::ALERT(this, ExportTexts::unreadLongValuesText(outcome.unreadLongValues),
                            ExportTexts::unreadLongValuesExplanation());
    return true;
}

void WindowDelvorant::BevelButtonRecords_Action()
{
    ModuleGlobal::ALERT(this, BevelButtonRecords()->toolTip(), QString());
}

void WindowDelvorant::BevelButtonSubRecords_Action()
{
    ModuleGlobal::ALERT(this, BevelButtonSubRecords()->toolTip(), QString());
}
