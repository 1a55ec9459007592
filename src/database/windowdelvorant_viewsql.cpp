#include "mainwindow/windowdelvorant.h"

#include "app/moduleglobal.h"
#include "database/schematexts.h"

// The example CREATE VIEW text that the Create View button hands to the view editor.

QString WindowDelvorant::ViewExampleSQL(const QString& table)
{
    const QString sql =
        QStringLiteral("PRAGMA table_info(") + GetTableWithQuotes(table) + QStringLiteral(");");
    RecordSetPtr rs = MyDatabaseSQlite->selectSQL(sql);
    QList<SchemaTexts::ViewColumn> columns;
    // A failed column query still gives the text, without column lines.
    if (IsNotDatabaseErrorSQlite(*MyDatabaseSQlite, QStringLiteral("WindowDelvorant.ViewExampleSQL"),
                                 sql)
        && rs) {
        for (; !rs->eof(); rs->moveNext())
            columns.append({rs->idxField(2).stringValue(), rs->idxField(6).stringValue()});
        rs->close();
    }
    return SchemaTexts::viewExampleText(table, columns, ArrayRelationen, GetDatabaseName(),
                                        ModuleGlobal::RecordTrennzeichen,
                                        [this](const QString& name) { return GetTableWithQuotes(name); });
}
