#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "app/windowablaufbalken.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "platform/dialogseam.h"
#include "tools/changetexts.h"
#include "tools/windowchange.h"

#include <QDateTime>
#include <QPushButton>

// "Change Field Data...": one column of the current table set to a text, a
// counter, the time of the click or a new UUID, in every row of the grid or in
// its selected rows, one UPDATE per row without a transaction.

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

    DataGrid* grid = ListboxDaten();
    // Rows are found by the rowid they were loaded with, never by a shown text, and
    // only rows loaded for this very table can name one of its records.
    const bool rowsHaveRowids =
        grid->result().hasRowids() && mainTarget_.hasRowid
        && mainTarget_.table.compare(change->table, Qt::CaseInsensitive) == 0;
    const QString table = GetTableWithQuotes(change->table);
    const QString column = GridTexts::isBareName(change->column)
                               ? change->column
                               : GetTableWithQuotes(change->column);
    const QString rowidName = mainTarget_.rowidName;
    const QString sql = ChangeTexts::updateStatement(table, column, rowidName);
    const QString place = QStringLiteral("WindowDelvorant.BevelButtonChange");
    const QString timestamp = ChangeTexts::timestampText(moment);
    SQLiteDatabase& db = *MyDatabaseSQlite;

    qint64 n = change->mode == ChangeMode::Counter ? ChangeTexts::counterStart(change->value) : 0;
    int skipped = 0;
    for (int row = 0; row < grid->rows(); ++row) {
        if (change->onlySelected && !grid->isRowSelected(row))
            continue;
        if (!rowsHaveRowids) {
            ++skipped;
            continue;
        }
        QString value;
        switch (change->mode) {
        case ChangeMode::Text:
            value = change->value;
            break;
        case ChangeMode::Counter:
            value = QString::number(n);
            break;
        case ChangeMode::CurrentTimestamp:
            value = timestamp;
            break;
        case ChangeMode::UUID:
            value = ModuleGlobal::GenerateUUID();
            break;
        }
        const qint64 rowid = grid->result().rowid(row);
        // Each row commits on its own; a refused row is logged and the others go on.
        db.sqlExecute(sql, {value, rowid});
        IsNotDatabaseErrorSQlite(db, place,
                                 GridTexts::updateStatement(table, column, value, rowidName,
                                                            QString::number(rowid)));
        n = ChangeTexts::counterNext(n);
    }

    DatabaseDatenReload();
    if (skipped > 0)
        ModuleGlobal::ALERT(this, ChangeTexts::skippedRowsNote(skipped),
                            GridTexts::noRowidExplanation());
}
