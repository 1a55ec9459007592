/*
 * Converts relation records, seven TAB-separated fields, to list rows and back, and compares two
 * record lists by counting equal texts. The functions keep no state between calls. Names go
 * through fitsRecord before they enter a record, as nothing here escapes a TAB.
 */
#include "relations/relationrows.h"

#include <QHash>

namespace RelationRows {

QString keyMarker()
{
    return QString::fromUtf8("\xF0\x9F\x94\x91 ");
}

bool isKeyLike(const QString& name)
{
    for (const char* part : {"rowid", "sequenz", "UID"})
        if (name.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    // Any such ending counts, so "paid" is marked as well as "userid".
    return name.endsWith(QLatin1String("id"), Qt::CaseInsensitive);
}

QString shownFieldName(const QString& name)
{
    return isKeyLike(name) ? keyMarker() + name : name;
}

QString withoutKeyMarker(const QString& text)
{
    QString out = text;
    return out.remove(keyMarker());
}

bool fitsRecord(const QString& name)
{
    return !name.contains(QLatin1Char('\t')) && !name.contains(QLatin1Char('\r'))
           && !name.contains(QLatin1Char('\n'));
}

Row rowFromRecord(const QString& record)
{
    // A field past the record's end reads as empty; an eighth is dropped.
    const auto field = [&record](int n) { return record.section(QLatin1Char('\t'), n - 1, n - 1); };
    Row row;
    row.owner = field(1);
    row.cells = {field(2), field(3), field(4), QStringLiteral("="), field(5), field(6), field(7)};
    return row;
}

QString recordFromRow(const Row& row)
{
    // Cell 3 is skipped; six TABs are written even when fields are empty.
    return QStringList{row.owner,    row.cells[0], row.cells[1], row.cells[2],
                       row.cells[4], row.cells[5], row.cells[6]}
        .join(QLatin1Char('\t'));
}

Changes changes(const QStringList& before, const QStringList& after)
{
    // Each record of `before` matches one equal record of `after`; what is left
    // over on either side is the change.
    QHash<QString, int> unmatched;
    for (const QString& record : before)
        ++unmatched[record];
    Changes out;
    for (const QString& record : after) {
        // An unknown record enters with 0 and so counts as added.
        int& left = unmatched[record];
        if (left > 0)
            --left;
        else
            out.added.append(record);
    }
    // The counts left are surplus copies, taken from the front: A, A, B against A leaves one A and
    // one B, both removed.
    for (const QString& record : before) {
        int& left = unmatched[record];
        if (left > 0) {
            --left;
            out.removed.append(record);
        }
    }
    return out;
}

} // namespace RelationRows
