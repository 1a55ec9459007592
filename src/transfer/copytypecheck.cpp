#include "transfer/copytypecheck.h"

#include "platform/recordset.h"

namespace {

// The table a type is tried on; dropped after every try.
const QString kProbe = QStringLiteral("delvorant_type_probe");

} // namespace

CopyTypeCheck::CopyTypeCheck()
{
    db_.setDatabaseFile(QStringLiteral(":memory:"));
    db_.connect();
}

bool CopyTypeCheck::keepsType(const QString& type)
{
    if (type.isEmpty())
        return true;
    const auto found = judged_.constFind(type);
    if (found != judged_.constEnd())
        return found.value();
    const bool kept = judge(type);
    judged_.insert(type, kept);
    return kept;
}

bool CopyTypeCheck::judge(const QString& type)
{
    if (!db_.isConnected())
        return false;
    // Only the first statement of the text is run; a type that ends it and
    // carries another is refused for the text it leaves unrun.
    RecordSetPtr created = db_.selectSQL(QStringLiteral("CREATE TABLE ") + kProbe
                                         + QStringLiteral(" (c ") + type + QLatin1Char(')'));
    bool kept = created && !db_.textLeftUnrun();
    created.reset();
    if (kept) {
        // One column, its type exactly as written, and nothing else: no NOT
        // NULL, default, key, generated expression, index or reference. A
        // type reported whole is the whole of the column's definition, so a
        // CHECK or COLLATE cannot follow it either.
        RecordSetPtr columns = db_.selectSQL(
            QStringLiteral("SELECT type = ?1 AND \"notnull\" = 0 AND dflt_value IS NULL AND pk = 0 "
                           "AND hidden = 0 AND (SELECT count(*) FROM pragma_table_xinfo(?2)) = 1 "
                           "AND NOT EXISTS (SELECT 1 FROM pragma_index_list(?2)) "
                           "AND NOT EXISTS (SELECT 1 FROM pragma_foreign_key_list(?2)) "
                           "FROM pragma_table_xinfo(?2) WHERE name = 'c'"),
            {type, kProbe});
        kept = columns && !columns->eof() && columns->idxField(1).integerValue() == 1;
    }
    db_.sqlExecute(QStringLiteral("DROP TABLE IF EXISTS ") + kProbe);
    return kept;
}
