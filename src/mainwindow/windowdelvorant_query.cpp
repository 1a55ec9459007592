#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "controls/mysearchcontrol.h"
#include "tools/querytexts.h"
#include "tools/windowquery.h"

#include <QPushButton>

// The "Query Editor..." button: the query builder on the current table, whose
// SELECT is shown in the SQL field and loaded into the grid. The window remembers
// the statement, so that the grid reads each row's rowid with it, out of sight,
// and its cells can be written back as those of the table's own statement can.

void WindowDelvorant::bindQueryEditor()
{
    connect(BevelButtonQuery(), &QPushButton::clicked, this, [this] { BevelButtonQuery_Action(); });
}

void WindowDelvorant::BevelButtonQuery_Action()
{
    if (CurrentTable.isEmpty()) {
        ModuleGlobal::ALERT(nullptr, QStringLiteral("Please select a table first"), QString());
        return;
    }
    QueryTexts::Query built;
    const QString sql = WindowQuery::ShowMe(this, CurrentTable, &built);
    if (sql.isEmpty())
        return;
    builtQuery_ = {CurrentTable, sql, [this, built](const QString& rowidName) {
                       return QueryTexts::selectWithRowid(
                           built, rowidName, [this](const QString& name) { return GetTableWithQuotes(name); });
                   }};
    SearchControlSQLdaten()->setText(sql);
    DatabaseDaten(CurrentTable, SearchControlSQLdaten()->Suchtext());
}

QString WindowDelvorant::builtQueryWithRowid(const QString& table, const QString& sql,
                                             const QString& rowidName) const
{
    if (!builtQuery_.withRowid || table.isEmpty() || sql != builtQuery_.sql
        || table.compare(builtQuery_.table, Qt::CaseInsensitive) != 0)
        return QString();
    return builtQuery_.withRowid(rowidName);
}
