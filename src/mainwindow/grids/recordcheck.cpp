#include "mainwindow/grids/recordcheck.h"

#include "mainwindow/grids/gridmodel.h"
#include "platform/sqlitedatabase.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>

RecordCheck::RecordCheck(SQLiteDatabase& db, const GridResult& rows, const QString& table,
                         const QString& rowidName, const QString& rowidColumn,
                         const std::function<QString(const QString&)>& columnSql)
    : db_(db), rows_(rows)
{
    QStringList read;
    for (int k = 0; k < rows.filledColumns(); ++k) {
        const bool key = !rowidColumn.isEmpty()
                         && rows.heading(k).compare(rowidColumn, Qt::CaseInsensitive) == 0;
        if (!rows.isWritableColumn(k) || key)
            continue;
        columns_.push_back(k);
        read << columnSql(rows.heading(k));
    }
    // Without a column of its own the row still needs its record.
    const QString columns = read.isEmpty() ? QStringLiteral("1") : read.join(QStringLiteral(", "));
    sql_ = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table
           + QStringLiteral(" WHERE ") + rowidName + QStringLiteral(" = ?1");
    scanSql_ = QStringLiteral("SELECT ") + rowidName + QStringLiteral(", ") + columns
               + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + rowidName
               + QStringLiteral(" >= ?1 ORDER BY ") + rowidName;
}

RecordCheck::~RecordCheck() = default;

bool RecordCheck::prepare()
{
    if (!read_)
        read_ = db_.prepare(sql_);
    return read_ != nullptr;
}

RecordCheck::Found RecordCheck::check(int row, int edited, const QString& before)
{
    if (row < 0 || row >= rows_.rowCount() || !rows_.hasRowids())
        return Found::Missing;
    if (!prepare())
        return Found::Failed;
    read_->bindInt64(1, rows_.rowid(row));
    if (!read_->fetch())
        return db_.error() ? Found::Failed : Found::Missing;
    const Found found = compare(*read_, 0, row, edited, before);
    read_->reset();
    return found;
}

RecordCheck::Found RecordCheck::compare(const PreparedStatement& record, int first, int row,
                                        int edited, const QString& before) const
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        const int column = columns_[i];
        sqlite3_value* value = record.value(first + int(i));
        const bool same = column == edited ? GridResult::showsText(value, before)
                                           : rows_.holds(row, column, value);
        if (!same)
            return Found::Changed;
    }
    return Found::Same;
}

RecordCheck::Found RecordCheck::checkRows(std::vector<int> rows)
{
    // A lookup of its own costs about as much as walking on this many records.
    constexpr qint64 kWalk = 16;
    if (!rows_.hasRowids())
        return rows.empty() ? Found::Same : Found::Missing;
    for (int row : rows)
        if (row < 0 || row >= rows_.rowCount())
            return Found::Missing;
    std::sort(rows.begin(), rows.end(),
              [this](int a, int b) { return rows_.rowid(a) < rows_.rowid(b); });
    if (!scan_)
        scan_ = db_.prepare(scanSql_);
    if (!scan_)
        return Found::Failed;

    Found found = Found::Same;
    bool open = false; // the scan stands on a record, its rowid `at`
    qint64 at = 0;
    for (int row : rows) {
        const qint64 wanted = rows_.rowid(row);
        if (!open || wanted < at || wanted - at > kWalk) {
            scan_->reset();
            scan_->bindInt64(1, wanted);
            open = scan_->fetch();
            if (open)
                at = sqlite3_value_int64(scan_->value(0));
        }
        while (open && at < wanted) {
            open = scan_->fetch();
            if (open)
                at = sqlite3_value_int64(scan_->value(0));
        }
        if (!open && db_.error()) {
            found = Found::Failed;
            break;
        }
        if (!open || at != wanted) {
            found = Found::Missing;
            break;
        }
        found = compare(*scan_, 1, row, -1, QString());
        if (found != Found::Same)
            break;
    }
    scan_->reset();
    return found;
}

bool RecordCheck::refresh(GridModel& model, int row, qint64 rowid)
{
    if (!prepare())
        return false;
    read_->bindInt64(1, rowid);
    if (!read_->fetch())
        return false;
    std::vector<sqlite3_value*> values(size_t(rows_.filledColumns()), nullptr);
    for (size_t i = 0; i < columns_.size(); ++i)
        values[size_t(columns_[i])] = read_->value(int(i));
    model.setRowValues(row, values.data());
    read_->reset();
    return true;
}
