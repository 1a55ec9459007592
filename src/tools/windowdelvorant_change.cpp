#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "app/windowablaufbalken.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/grids/recordcheck.h"
#include "platform/dialogseam.h"
#include "tools/changetexts.h"
#include "tools/fieldchangerun.h"
#include "tools/windowchange.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPushButton>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

// "Change Field Data...": one column of the current table set to a text, a
// counter, the time of the click or a new UUID, in every row of the grid or in
// its selected rows. One prepared UPDATE runs for every row, all rows in one
// transaction (FieldChangeRun); a long run shows the progress sheet, whose Cancel
// undoes every row.

namespace {

// A change of this many rows shows the progress sheet from its start; a smaller
// one shows it once it has run this long.
constexpr int kSheetRows = 10000;
constexpr qint64 kSheetAfterMs = 500;
// The sheet is redrawn, and its Cancel looked at, this often.
constexpr qint64 kRedrawMs = 100;

} // namespace

void WindowDelvorant::bindChangeAction()
{
    connect(BevelButtonChange(), &QPushButton::clicked, this,
            [this] { BevelButtonChange_Action(); });
}

void WindowDelvorant::BevelButtonChange_Action()
{
    // While an operation runs under the progress sheet, no second one starts on
    // the connection it uses.
    if (WindowAblaufbalken::isRunning()) {
        dialogs().beep();
        return;
    }
    // Every row gets the time the button was pressed, however long the dialog stays open.
    const QDateTime moment = QDateTime::currentDateTime();
    if (CurrentTable.isEmpty()) {
        ModuleGlobal::ALERT(nullptr, QStringLiteral("Please select a table first"), QString());
        return;
    }
    const std::optional<ChangeDescriptor> change = WindowChange::ShowMe(this, CurrentTable);
    if (!change)
        return;
    // An operation of another window may have begun under the dialog.
    if (WindowAblaufbalken::isRunning()) {
        dialogs().beep();
        return;
    }

    DataGrid* grid = ListboxDaten();
    // Rows are found by the rowid they were loaded with, never by a shown text, and
    // only rows loaded for this very table can name one of its records.
    const bool rowsHaveRowids =
        grid->result().hasRowids() && mainTarget_.hasRowid
        && mainTarget_.table.compare(change->table, Qt::CaseInsensitive) == 0;
    const QString table = GetTableWithQuotes(change->table);
    const QString column = columnSql(change->column);
    const QString rowidName = mainTarget_.rowidName;
    const QString sql = ChangeTexts::updateStatement(table, column, rowidName);
    const QString place = QStringLiteral("WindowDelvorant.BevelButtonChange");
    const QString timestamp = ChangeTexts::timestampText(moment);
    SQLiteDatabase& db = *MyDatabaseSQlite;

    // The rows to change, in grid order. The sheet keeps the grid as it is while
    // the change runs, so they are taken once, and the rows keep their rowids.
    QList<int> gridRows;
    if (change->onlySelected) {
        gridRows = grid->selectedRowsDescending();
        std::reverse(gridRows.begin(), gridRows.end());
    } else {
        gridRows.resize(grid->rows());
        std::iota(gridRows.begin(), gridRows.end(), 0);
    }
    int skipped = 0;
    if (rowsHaveRowids) {
        gridRows.removeIf([grid](int row) { return row < 0 || row >= grid->rows(); });
    } else {
        skipped = int(gridRows.size());
        gridRows.clear();
    }
    const GridResult& shown = grid->result();
    const auto rowid = [&](int k) { return shown.rowid(gridRows.at(k)); };

    // The value of the k-th changed row. The counter counts every row run, a
    // refused one too, so the changed rows take consecutive numbers in grid order
    // unless one was refused.
    const qint64 start =
        change->mode == ChangeMode::Counter ? ChangeTexts::counterStart(change->value) : 0;
    const QByteArray typed = change->value.toUtf8();
    const QByteArray stamp = timestamp.toUtf8();
    const ChangeMode mode = change->mode;
    const auto value = [&](int k, QByteArray& out) {
        switch (mode) {
        case ChangeMode::Text:
            out = typed;
            break;
        case ChangeMode::Counter: {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits,
                                           ChangeTexts::counterValue(start, k)).ptr;
            out.resize(end - digits);
            std::memcpy(out.data(), digits, size_t(end - digits));
            break;
        }
        case ChangeMode::CurrentTimestamp:
            out = stamp;
            break;
        case ChangeMode::UUID:
            out = ModuleGlobal::GenerateUUID().toUtf8();
            break;
        }
    };
    // The statement a row is logged with: the values written into it.
    const auto rowStatement = [&](int k, const QByteArray& v) {
        return GridTexts::updateStatement(table, column, QString::fromUtf8(v), rowidName,
                                          QString::number(rowid(k)));
    };

    FieldChangeRun run(db, sql, int(gridRows.size()), value, rowid);
    // Every record must still hold what its row shows: another program, or a
    // vacuum that gave the records new rowids, may have changed it since the load.
    RecordCheck check(db, shown, change->table, table, rowidName, mainTarget_.rowidColumn,
                      [this](const QString& name) { return columnSql(name); });
    // Whether a record was refused because the table lost a column the check reads.
    bool tableChanged = false;
    run.checkRows = [&](const std::vector<int>& ks) {
        std::vector<int> checked;
        checked.reserve(ks.size());
        for (int k : ks)
            checked.push_back(gridRows.at(k));
        switch (check.checkRows(std::move(checked))) {
        case RecordCheck::Found::Same:
            return FieldChangeRun::Check::Same;
        case RecordCheck::Found::TableChanged:
            tableChanged = true;
            return FieldChangeRun::Check::Changed;
        case RecordCheck::Found::Changed:
        case RecordCheck::Found::Missing:
            return FieldChangeRun::Check::Changed;
        case RecordCheck::Found::Failed:
            break;
        }
        IsNotDatabaseErrorSQlite(db, place, check.statement());
        return FieldChangeRun::Check::Failed;
    };
    // A refused row is logged and the others go on; a failure that is no row's own
    // is logged, and no row is changed.
    run.onRowRefused = [&](int k, const QByteArray& v) {
        IsNotDatabaseErrorSQlite(db, place, rowStatement(k, v));
    };
    run.onFailure = [&](const QString& statement, int k, const QByteArray& v) {
        IsNotDatabaseErrorSQlite(db, place, k >= 0 ? rowStatement(k, v) : statement);
    };
    WindowAblaufbalken* sheet = nullptr;
    QElapsedTimer started;
    started.start();
    QElapsedTimer drawn;
    run.onProgress = [&](int settled, int rows, bool saving) {
        if (!sheet) {
            if (rows < kSheetRows && started.elapsed() < kSheetAfterMs)
                return false;
            // Shown, the sheet lets the events through that take the closed
            // dialog off the window and draw the window again.
            sheet = WindowAblaufbalken::instance();
            sheet->ShowMe(this, true);
        } else if (!saving && drawn.elapsed() < kRedrawMs) {
            return false;
        }
        drawn.start();
        return sheet->Update(saving ? ChangeTexts::savingText()
                                    : ChangeTexts::progressText(settled, rows),
                             rows, settled);
    };
    // The window is drawn again without the dialog before the rows run; a long
    // change's sheet then lets the window system's events through as well.
    repaint();
    const FieldChangeRun::Outcome outcome = run.run();
    if (sheet)
        sheet->close();

    const QString action = QStringLiteral("change");
    switch (outcome) {
    case FieldChangeRun::Outcome::Changed: {
        reloadShownGrids();
        const QString notDone = QStringLiteral("No record was changed.");
        if (tableChanged)
            ModuleGlobal::ALERT(this, GridTexts::changedTableNote(),
                                GridTexts::changedTableExplanation(notDone));
        else
            ModuleGlobal::ALERT(this, GridTexts::changedRecordNote(false),
                                GridTexts::changedRecordExplanation(notDone));
        return;
    }
    case FieldChangeRun::Outcome::UsersTransactionLost:
        reloadShownGrids();
        ModuleGlobal::ALERT(this, GridTexts::usersTransactionLostNote(action),
                            GridTexts::usersTransactionLostExplanation(action));
        return;
    default:
        break;
    }
    DatabaseDatenReload();
    if (skipped > 0)
        ModuleGlobal::ALERT(this, ChangeTexts::skippedRowsNote(skipped),
                            withoutRowidExplanation(ListboxDaten()));
}
