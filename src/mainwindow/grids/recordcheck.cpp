/*
 * Decides whether the records of an SQLite table still match the rows a grid loaded from it, so
 * that a write can be withheld when they don't. RowidWalk moves one ordered scan forward from
 * rowid to rowid; UnkeptDigests uses it for digests of columns the rows leave out, and RecordCheck
 * uses it to check many rows, with a second statement for single ones. Both build their SQL when
 * constructed and prepare it at first use. A comparison goes cell by cell and then by digest, and
 * refresh() rebuilds that digest in the same order, so the two have to change together.
 */
#include "mainwindow/grids/recordcheck.h"

#include "mainwindow/grids/recorddigest.h"
#include "platform/sqlitedatabase.h"

#include <sqlcipher/sqlite3.h>

#include <QSet>
#include <algorithm>

namespace {

// The engine compares names with ASCII letters alike in either case, and no
// other letters.
QByteArray foldedName(const QString& name)
{
    // Bytes of letters outside ASCII lie above 'Z' or are negative as char, so they pass through
    // unchanged: "NAME" and "name" fold alike, "É" and "é" stay different.
    QByteArray bytes = name.toUtf8();
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return bytes;
}

} // namespace

// ---- RowidWalk ---------------------------------------------------------------------

RowidWalk::RowidWalk(SQLiteDatabase& db, std::unique_ptr<PreparedStatement> scan)
    : db_(db), scan_(std::move(scan))
{
}

// Defined here because the header only declares PreparedStatement, and unique_ptr needs the
// complete type to delete it.
RowidWalk::~RowidWalk() = default;

// With records 10, 11 and 14 and the statement on 10, find(12) walks to 14 and answers Missing.
// The statement stays on 14, so a following find(14) reads nothing more. A distance of 16 is still
// walked, 17 starts a new search, and so does a smaller rowid.
RowidWalk::Step RowidWalk::find(qint64 wanted)
{
    // A search of its own costs about as much as walking on this many records.
    constexpr quint64 kWalk = 16;
    // With `at_` below `wanted`, their distance as unsigned numbers is exact,
    // wherever in the 64-bit range the two lie.
    if (!open_ || wanted < at_ || quint64(wanted) - quint64(at_) > kWalk) {
        // SQLite refuses to bind a parameter while a statement is running, so the reset comes
        // first.
        scan_->reset();
        scan_->bindInt64(1, wanted);
        open_ = scan_->fetch();
        if (open_)
            at_ = sqlite3_value_int64(scan_->value(0));
    }
    while (open_ && at_ < wanted) {
        open_ = scan_->fetch();
        if (open_)
            at_ = sqlite3_value_int64(scan_->value(0));
    }
    // fetch() answers false at the end of the records as well as on an error; the connection's
    // error state tells the two apart.
    if (!open_)
        return db_.error() ? Step::Failed : Step::Missing;
    return at_ == wanted ? Step::Found : Step::Missing;
}

// Clearing `open_` makes the next find() search anew instead of relying on a position the
// statement no longer holds.
void RowidWalk::reset()
{
    scan_->reset();
    open_ = false;
}

// ---- UnkeptDigests -----------------------------------------------------------------

UnkeptDigests::UnkeptDigests(SQLiteDatabase& db, const QString& table, const QString& rowidName,
                             const QStringList& columns)
    : db_(db)
{
    // RowidWalk depends on this shape: the rowid as value 0, ascending order, and ?1 as the
    // inclusive start. The digest follows as value 1.
    sql_ = QStringLiteral("SELECT ") + rowidName + QStringLiteral(", ")
           + RecordDigest::expression(db.handle(), columns) + QStringLiteral(" FROM ") + table
           + QStringLiteral(" WHERE ") + rowidName + QStringLiteral(" >= ?1 ORDER BY ")
           + rowidName;
}

UnkeptDigests::~UnkeptDigests() = default;

bool UnkeptDigests::read(qint64 rowid, quint64& digest)
{
    // A failure is final for this object: later calls answer false without trying the statement
    // again.
    if (failed_)
        return false;
    if (!walk_) {
        std::unique_ptr<PreparedStatement> scan;
        if (RecordDigest::install(db_.handle()))
            scan = db_.prepare(sql_);
        if (!scan) {
            failed_ = true;
            return false;
        }
        walk_ = std::make_unique<RowidWalk>(db_, std::move(scan));
    }
    switch (walk_->find(rowid)) {
    case RowidWalk::Step::Found:
        digest = quint64(sqlite3_value_int64(walk_->record().value(1)));
        return true;
    case RowidWalk::Step::Missing:
        digest = 0;
        return true;
    case RowidWalk::Step::Failed:
        break;
    }
    failed_ = true;
    return false;
}

// The prepared walk is kept, so a later read() would start a new search. Without any read() before
// it there is nothing to end.
void UnkeptDigests::finish()
{
    if (walk_)
        walk_->reset();
}

// ---- RecordCheck -------------------------------------------------------------------

RecordCheck::RecordCheck(SQLiteDatabase& db, const GridResult& rows, const QString& tableName,
                         const QString& table, const QString& rowidName,
                         const QString& rowidColumn,
                         const std::function<QString(const QString&)>& columnSql)
    : db_(db), rows_(rows), tableName_(tableName)
{
    // For filled columns id (the key), name and a computed one that is not writable, `columns_`
    // becomes {1} and only name is read. If there are unkept columns, their digest comes right
    // after, at index columns_.size() = 1; compare() and refresh() find it by that index.
    QStringList read;
    for (int k = 0; k < rows.filledColumns(); ++k) {
        const bool key = !rowidColumn.isEmpty()
                         && rows.heading(k).compare(rowidColumn, Qt::CaseInsensitive) == 0;
        if (!rows.isWritableColumn(k) || key)
            continue;
        columns_.push_back(k);
        read << columnSql(rows.heading(k));
        // The rowid read under its name is no column of the table.
        if (rows.heading(k).compare(rowidName, Qt::CaseInsensitive) != 0)
            names_ << rows.heading(k);
    }
    const QStringList& unkept = rows.unkeptColumns();
    if (!unkept.isEmpty()) {
        QStringList unkeptSql;
        for (const QString& name : unkept)
            unkeptSql << columnSql(name);
        read << RecordDigest::expression(db.handle(), unkeptSql);
        names_ << unkept;
        readsDigest_ = true;
    }
    // Without a column of its own the row still needs its record.
    const QString columns = read.isEmpty() ? QStringLiteral("1") : read.join(QStringLiteral(", "));
    sql_ = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table
           + QStringLiteral(" WHERE ") + rowidName + QStringLiteral(" = ?1");
    // The rowid in front shifts the other values by one, which is why checkRows() passes 1 as
    // `first` to compare() and checkOne() passes 0.
    scanSql_ = QStringLiteral("SELECT ") + rowidName + QStringLiteral(", ") + columns
               + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + rowidName
               + QStringLiteral(" >= ?1 ORDER BY ") + rowidName;
    // rowBytes() fills one entry per filled column, so these buffers fit as long as the result
    // keeps the column count it has now.
    bytes_.resize(size_t(rows.filledColumns()));
    kinds_.resize(size_t(rows.filledColumns()));
}

RecordCheck::~RecordCheck() = default;

bool RecordCheck::prepare()
{
    // A statement once prepared is reused by later checks and by refresh(); after a failure the
    // next call tries again.
    if (!read_ && (!readsDigest_ || RecordDigest::install(db_.handle())))
        read_ = db_.prepare(sql_);
    return read_ != nullptr;
}

RecordCheck::Found RecordCheck::whyFailed() const
{
    // The table's columns are read on the handle itself, so that the
    // connection's error state keeps the failure of the statement for the log.
    sqlite3_stmt* stmt = nullptr;
    // table_xinfo also lists generated and hidden columns, which table_info leaves out; a grid
    // column of that sort would otherwise look lost.
    if (sqlite3_prepare_v2(db_.handle(), "SELECT name FROM pragma_table_xinfo(?1)", -1, &stmt,
                           nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Found::Failed;
    }
    // SQLITE_STATIC makes SQLite use these bytes without copying them, so the array has to outlive
    // the statement.
    const QByteArray table = tableName_.toUtf8();
    sqlite3_bind_text(stmt, 1, table.constData(), int(table.size()), SQLITE_STATIC);
    QSet<QByteArray> now;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        now.insert(foldedName(QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
            sqlite3_column_bytes(stmt, 0))));
    sqlite3_finalize(stmt);
    // A listing cut short by an error lacks names that may well exist, so it must not be taken for
    // a changed table.
    if (rc != SQLITE_DONE)
        return Found::Failed;
    // A table that is gone has no columns.
    if (now.isEmpty())
        return Found::TableChanged;
    for (const QString& name : names_)
        if (!now.contains(foldedName(name)))
            return Found::TableChanged;
    return Found::Failed;
}

RecordCheck::Found RecordCheck::check(int row)
{
    return checkOne(row, -1, nullptr);
}

RecordCheck::Found RecordCheck::check(int row, int edited, const GridResult::StoredCell& before)
{
    return checkOne(row, edited, &before);
}

RecordCheck::Found RecordCheck::checkOne(int row, int edited, const GridResult::StoredCell* before)
{
    if (row < 0 || row >= rows_.rowCount() || !rows_.hasRowids())
        return Found::Missing;
    if (!prepare())
        return whyFailed();
    read_->bindInt64(1, rows_.rowid(row));
    if (!read_->fetch())
        return db_.error() ? whyFailed() : Found::Missing;
    // The values belong to the record the statement stands on, so the comparison has to finish
    // before the reset.
    const Found found = compare(*read_, 0, row, edited, before);
    read_->reset();
    return found;
}

RecordCheck::Found RecordCheck::compare(const PreparedStatement& record, int first, int row,
                                        int edited, const GridResult::StoredCell* before)
{
    rows_.rowBytes(row, bytes_.data(), kinds_.data());
    quint64 digest = readsDigest_
                         ? quint64(sqlite3_value_int64(record.value(first + int(columns_.size()))))
                         : 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const int column = columns_[i];
        sqlite3_value* value = record.value(first + int(i));
        // The edited cell already shows the typed text. If it was NULL before and now shows "x",
        // the record must still hold NULL to count as unchanged.
        const bool typed = column == edited && before;
        const GridResult::CellKind kind = typed ? before->kind : kinds_[size_t(column)];
        const QByteArrayView bytes = typed ? QByteArrayView(before->bytes) : bytes_[size_t(column)];
        if (!GridResult::keeps(kind, bytes, value))
            return Found::Changed;
        // The placeholder gives just a size, so another long value of the same size would pass
        // keeps(). Folding the value into the digest catches that; the folding runs in column
        // order and starts from the unkept columns' digest, or from 0.
        if (kind == GridResult::CellKind::LongValue)
            digest = RecordDigest::addLongValue(digest, column, value);
    }
    return digest == rows_.digest(row) ? Found::Same : Found::Changed;
}

RecordCheck::Found RecordCheck::checkRows(std::vector<int> rows)
{
    if (!rows_.hasRowids())
        return rows.empty() ? Found::Same : Found::Missing;
    // All row numbers are checked before the sort, whose comparison reads the rowids and would
    // throw on one out of range.
    for (int row : rows)
        if (row < 0 || row >= rows_.rowCount())
            return Found::Missing;
    // Rows in grid order are mostly in rowid order already.
    const auto byRowid = [this](int a, int b) { return rows_.rowid(a) < rows_.rowid(b); };
    // The vector is the function's own copy, so the caller's order is untouched. Rowids 9, 3, 5
    // are visited as 3, 5, 9, one search and then short walks; a row given twice finds the
    // statement already on its record.
    if (!std::is_sorted(rows.begin(), rows.end(), byRowid))
        std::sort(rows.begin(), rows.end(), byRowid);
    if (!walk_) {
        std::unique_ptr<PreparedStatement> scan;
        if (!readsDigest_ || RecordDigest::install(db_.handle()))
            scan = db_.prepare(scanSql_);
        if (!scan)
            return whyFailed();
        walk_ = std::make_unique<RowidWalk>(db_, std::move(scan));
    }

    Found found = Found::Same;
    for (int row : rows) {
        switch (walk_->find(rows_.rowid(row))) {
        case RowidWalk::Step::Found:
            found = compare(walk_->record(), 1, row, -1, nullptr);
            break;
        case RowidWalk::Step::Missing:
            found = Found::Missing;
            break;
        case RowidWalk::Step::Failed:
            found = whyFailed();
            break;
        }
        if (found != Found::Same)
            break;
    }
    // Whatever ended the loop, the scan is closed here, so that no read stays open after the
    // check; the prepared walk remains for the next call.
    walk_->reset();
    return found;
}

// The grid's columns come from `rows_` while the values go into the model's result, so the two
// have to be the same result. The rowid kept for the row is not changed here, and a failed read
// leaves the model as it was.
bool RecordCheck::refresh(GridModel& model, int row, qint64 rowid)
{
    if (!prepare())
        return false;
    read_->bindInt64(1, rowid);
    if (!read_->fetch())
        return false;
    // Columns that are not read, such as the key or a computed one, stay null here, and
    // setRowValues() keeps their cells.
    std::vector<sqlite3_value*> values(size_t(rows_.filledColumns()), nullptr);
    for (size_t i = 0; i < columns_.size(); ++i)
        values[size_t(columns_[i])] = read_->value(int(i));
    model.setRowValues(row, values.data());
    // The digest as a load takes it, from the cells the row shows now.
    quint64 digest =
        readsDigest_ ? quint64(sqlite3_value_int64(read_->value(int(columns_.size())))) : 0;
    GridResult& result = model.result();
    // The kinds are asked after the cells were replaced: a text that grew past 102400 characters
    // is a LongValue by now and has to enter the digest, while one that shrank below that no
    // longer does.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (result.kind(row, columns_[i]) == GridResult::CellKind::LongValue)
            digest = RecordDigest::addLongValue(digest, columns_[i], read_->value(int(i)));
    result.setDigest(row, digest);
    read_->reset();
    return true;
}
