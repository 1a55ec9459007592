#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "controls/customtabpaneltabs.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/analysistexts.h"
#include "platform/dialogseam.h"
#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"

#include <QPushButton>

// The query-time buttons of both grids. A press explains the grid's statement and
// shows the index statistics the engine gathers for the grid's table. ANALYZE
// writes those statistics into the file, so it runs inside a transaction that is
// always rolled back: the statistics stored before the press stay as they were.
// A rollback that fails is logged, and no transaction is left open by it.

namespace {

const QString kSavepoint = QStringLiteral("delvorant_analysis");

} // namespace

void WindowDelvorant::bindQueryAnalysis()
{
    connect(BevelButtonSpeed(), &QPushButton::clicked, this, [this] { BevelButtonSpeed_Action(); });
    connect(BevelButtonSubSpeed(), &QPushButton::clicked, this,
            [this] { BevelButtonSubSpeed_Action(); });
}

void WindowDelvorant::BevelButtonSpeed_Action()
{
    QueryAnalysis(SearchControlSQLdaten()->Suchtext(), CurrentTable,
                  QStringLiteral("WindowDelvorant.BevelButtonSpeed"));
}

void WindowDelvorant::BevelButtonSubSpeed_Action()
{
    // The second grid's table is the chosen relation tab; no tab, no table.
    CustomTabPanelTabs* tabs = TabPanelRelationen();
    const QString table = tabs->tabCount() > 0 ? tabs->caption(tabs->value()) : QString();
    QueryAnalysis(SearchControlSQLsubdaten()->Suchtext(), table,
                  QStringLiteral("WindowDelvorant.BevelButtonSubSpeed"));
}

void WindowDelvorant::QueryAnalysis(const QString& sql, const QString& table, const QString& place)
{
    if (sql.isEmpty()) {
        dialogs().beep();
        return;
    }
    if (!MyDatabaseSQlite)
        return;
    SQLiteDatabase& db = *MyDatabaseSQlite;

    // Only the plan's last row is shown.
    QString text;
    const QString plan = AnalysisTexts::planStatement(sql);
    if (RecordSetPtr rows = db.selectSQL(plan); IsNotDatabaseErrorSQlite(db, place, plan) && rows) {
        for (; !rows->eof(); rows->moveNext())
            text = AnalysisTexts::planLine(rows->idxField(4).stringValue());
        rows->close();
    }

    // A transaction the user began (a typed BEGIN) keeps its pending changes: the
    // analysis then nests in a savepoint and rolls back to it alone. When neither
    // can begin, ANALYZE would write the statistics for good, so it does not run.
    const bool nested = db.inTransaction();
    const bool begun = nested ? db.sqlExecute(QStringLiteral("SAVEPOINT ") + kSavepoint)
                              : db.sqlExecute(QStringLiteral("BEGIN TRANSACTION"));
    if (begun)
        db.sqlExecute(AnalysisTexts::analyzeStatement(GetTableWithQuotes(table)));

    const QString statsQuery = QString::fromLatin1(AnalysisTexts::kStatisticsQuery);
    if (RecordSetPtr rows = db.selectSQL(statsQuery);
        IsNotDatabaseErrorSQlite(db, place, statsQuery) && rows) {
        QList<AnalysisTexts::StatisticsRow> stats;
        for (; !rows->eof(); rows->moveNext())
            stats.append({rows->idxField(1).stringValue(), rows->idxField(2).stringValue(),
                          rows->idxField(3).stringValue()});
        rows->close();
        text += AnalysisTexts::statisticsBlock(stats, table);
    }

    if (begun && nested) {
        const QString rollbackTo = QStringLiteral("ROLLBACK TO ") + kSavepoint;
        db.sqlExecute(rollbackTo);
        if (IsNotDatabaseErrorSQlite(db, place, rollbackTo)) {
            db.sqlExecute(QStringLiteral("RELEASE ") + kSavepoint);
        } else {
            // Released without it, the statistics would be committed with the
            // user's transaction: that whole transaction is rolled back instead.
            rollbackChecked(place);
        }
    } else if (begun) {
        rollbackChecked(place);
    }

    if (!text.isEmpty())
        ModuleGlobal::ALERT(this, text, QString());
}
