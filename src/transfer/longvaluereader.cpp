/*
 * Fetches the full value of one grid cell from the database, by the rowid of its row and with a
 * SELECT of its own for each call.
 */
#include "transfer/longvaluereader.h"

#include "mainwindow/grids/gridmodel.h"
#include "platform/recordset.h"
#include "transfer/exporttexts.h"

#include <sqlcipher/sqlite3.h>

// The database and the grid are held by reference and must outlive the reader.
LongValueReader::LongValueReader(SQLiteDatabase& db, const GridResult& grid, const QString& table,
                                 const QString& rowidName, const QStringList& columns)
    : db_(db), grid_(grid), table_(table), rowidName_(rowidName), columns_(columns)
{
}

LongValueReader::Read LongValueReader::read(int row, int column, QByteArray& value)
{
    // The checks come before the grid is asked for a rowid; the column list may be shorter than
    // the grid.
    if (!grid_.hasRowids() || row < 0 || row >= grid_.rowCount() || column < 0
        || column >= columns_.size() || columns_.at(column).isEmpty())
        return Read::Unread;
    // Values this long are rare, and each costs far more to read than its
    // statement to prepare: one statement per value keeps nothing open between them.
    const QString sql = ExportTexts::longValueStatement(table_, columns_.at(column), rowidName_);
    RecordSetPtr rs = db_.selectSQL(sql, {QVariant(qlonglong(grid_.rowid(row)))});
    // A failed statement and a vanished record give the same answer.
    if (!rs || rs->eof())
        return Read::Unread;
    // The stored value's type decides here, not the column's declared type. NULL leaves value
    // untouched.
    switch (rs->columnType(0)) {
    case SQLITE_NULL:
        return Read::Null;
    case SQLITE_BLOB: {
        const QByteArrayView blob = rs->blobView(0);
        // The writer fills a raw buffer, so the size must be set first.
        value.resize(GridTexts::blobLiteralSize(blob.size()));
        GridTexts::writeBlobLiteral(value.data(), reinterpret_cast<const unsigned char*>(blob.data()),
                                    blob.size());
        return Read::Value;
    }
    default:
        value = rs->textView(0).toByteArray();
        return Read::Value;
    }
}
