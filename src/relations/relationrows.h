#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The rows of the relation editor and the relation records they stand for, and the
// key marker of its field pick lists: plain functions of values.
namespace RelationRows {

// "🔑 ", put before field names that look like keys.
QString keyMarker();
// Contains "rowid", "sequenz" or "UID", or is "id", or ends in "id"; case ignored.
bool isKeyLike(const QString& name);
// The name as a field pick list shows it: with the key marker when it looks like a key.
QString shownFieldName(const QString& name);
// The text with every key marker removed, wherever it stands.
QString withoutKeyMarker(const QString& text);
// Whether a name can stand in a relation record: one holding a TAB or a line
// break would split its record or the stored list.
bool fitsRecord(const QString& name);

// One row of the relation list: cells 0 to 6 as shown (cell 3 always "=") and the
// owner, empty for a relation read from a foreign key.
struct Row
{
    std::array<QString, 7> cells;
    QString owner;
};

// The row of a relation record; missing trailing fields give empty cells.
Row rowFromRecord(const QString& record);
// The record of a row: owner, source table, source fields, related table, related
// fields, joined by TAB.
QString recordFromRow(const Row& row);

// What one editing of a list of records changed: the records of `after` that
// `before` did not hold and those of `before` that `after` no longer holds, in
// their lists' order; a record standing n times counts n times.
struct Changes
{
    QStringList added;
    QStringList removed;
};
Changes changes(const QStringList& before, const QStringList& after);

} // namespace RelationRows
