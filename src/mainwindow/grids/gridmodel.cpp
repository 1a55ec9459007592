/*
 * Keeps the rows of an SQLite query packed in memory, serves them to Qt views, and builds the SQL
 * statements and message texts that go with them. Loading steps through the record set, turns
 * engine values into cells and packs them row by row into large blocks; reading a cell decodes its
 * row again. Row pointers, rowids and digests are kept in step by row number, so removing rows has
 * to touch them all. A changed row is written to new space and its pointer replaced, never altered
 * in place. The model adds range checks and Qt's change signals around these operations, so
 * changes made while a view is attached have to go through it.
 */
#include "mainwindow/grids/gridmodel.h"

#include "database/sqltext.h"
#include "mainwindow/grids/recorddigest.h"
#include "platform/recordset.h"

#include <sqlite3.h>

#include <QLatin1String>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace GridTexts {

// Rounds to the nearest whole 1024 bytes, halves upward: 1536 bytes give 1.5 and so 2, while 511
// bytes give 0.
QString sizePlaceholder(qint64 bytes)
{
    return QString::number(std::llround(double(bytes) / 1024.0)) + QLatin1String(kPlaceholderEnding);
}

// Writes X'..' with two digits per byte and no terminating zero, so out needs room for 2 * bytes +
// 3 characters. The bytes 0A FF become X'0AFF', seven characters. The result points just past the
// closing quote.
char* writeBlobLiteral(char* out, const unsigned char* data, qint64 bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    *out++ = 'X';
    *out++ = '\'';
    for (qint64 i = 0; i < bytes; ++i) {
        *out++ = digits[data[i] >> 4];
        *out++ = digits[data[i] & 15];
    }
    *out++ = '\'';
    return out;
}

// Goes by the ending alone and ignores case, so a text from any source counts when it ends that
// way.
bool isSizePlaceholder(const QString& text)
{
    return text.endsWith(QLatin1String(kPlaceholderEnding), Qt::CaseInsensitive);
}

// Gives the count in units of 1024 * 1024 with at most two decimals: 1572864 characters become
// "1.50" and then "1.5".
QString dataSize(qint64 characters)
{
    const double hundredths = std::round(double(characters) / 1024.0 / 1024.0 * 100.0);
    QString text = QString::number(hundredths / 100.0, 'f', 2);
    // The decimal point stops this loop, so zeros of the whole part stay: "10.00" becomes "10."
    // here, and the step after it takes the point off.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Five decimals are kept: 1234567 microseconds give "1.23457 Seconds".
QString speedCaption(qint64 microseconds)
{
    return QString::asprintf("%.5f Seconds", double(microseconds) / 1000000.0);
}

QString runningLabel() { return QStringLiteral("Running the statement..."); }

// One row reads "the row read until then", three read "the 3 rows read until then"; a count of
// zero or less gets a sentence of its own.
QString cancelledExplanation(int rows)
{
    if (rows <= 0)
        return QStringLiteral("It was stopped before it answered any row: the grid shows none.");
    return QStringLiteral("The grid shows the %1 read until then.")
        .arg(rows == 1 ? QStringLiteral("row") : QString::number(rows) + QStringLiteral(" rows"));
}

QString noRowidExplanation()
{
    return QStringLiteral("The rows of this result have no rowid to find their records by: they "
                          "come from a join, a grouping, a view, a table WITHOUT ROWID or a "
                          "statement that does not read the rowid first.");
}

QString fullWidthExplanation(int columns)
{
    return QStringLiteral("The table has %1 columns, as many as one result can hold: no room is "
                          "left beside them for the rowid that finds each row's record. A "
                          "statement that reads the rowid first and fewer columns can change "
                          "its records.")
        .arg(columns);
}

QString emptyTableNameExplanation()
{
    return QStringLiteral("The table's name is empty, and an empty name stands for no table in "
                          "this program: the table's records are shown, but not changed or "
                          "deleted here.");
}

QString changedRecordNote(bool oneRecord)
{
    return oneRecord ? QStringLiteral("The record has changed since the grid was loaded.")
                     : QStringLiteral("A record has changed since the grid was loaded.");
}

// notDone is a whole sentence with its own full stop, as it is set between two finished sentences.
QString changedRecordExplanation(const QString& notDone)
{
    return QStringLiteral("Another program may have changed it, or a vacuum may have given the "
                          "records new rowids. ")
           + notDone + QStringLiteral(" The grid is loaded again.");
}

QString changedTableNote()
{
    return QStringLiteral("The table has changed since the grid was loaded.");
}

QString changedTableExplanation(const QString& notDone)
{
    return QStringLiteral("Another program may have renamed or dropped one of its columns, or "
                          "the table itself. ")
           + notDone + QStringLiteral(" The grid is loaded again.");
}

// action is a bare noun without an article: it follows "The " here and "this " in the matching
// explanation.
QString usersTransactionLostNote(const QString& action)
{
    return QStringLiteral("The ") + action + QStringLiteral(" rolled back your transaction.");
}

QString usersTransactionLostExplanation(const QString& action)
{
    return QStringLiteral("A record refused it with ROLLBACK, which undid everything since your "
                          "BEGIN, this ")
           + action + QStringLiteral(" included. The grid is loaded again.");
}

QString keptRecordsNote(int records)
{
    return records == 1 ? QStringLiteral("1 record was not deleted.")
                        : QStringLiteral("%1 records were not deleted.").arg(records);
}

QString keptRecordsExplanation()
{
    return QStringLiteral("The database engine kept them: a trigger of the table ignored their "
                          "deletion.");
}

// Only text and rowid are turned into SQL literals. The table, column and rowid names go in as
// they are, so the caller passes them already quoted where SQL needs it.
QString updateStatement(const QString& table, const QString& column, const QString& text,
                        const QString& rowidName, const QString& rowid)
{
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column
           + QStringLiteral(" = ") + SqlText::literal(text) + QStringLiteral(" WHERE ") + rowidName
           + QStringLiteral(" = ") + SqlText::literal(rowid);
}

// As in updateStatement, the names go in unchanged and only the rowid is made a literal.
QString deleteStatement(const QString& table, const QString& rowidName, const QString& rowid)
{
    return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + rowidName
           + QStringLiteral(" = ") + SqlText::literal(rowid);
}

QString newRecordNotShownNote()
{
    return QStringLiteral("The new record was added, but the grid's statement does not show it.");
}

QString newRecordNotShownExplanation()
{
    return QStringLiteral("The statement in the SQL field leaves it out, so no row was opened "
                          "for editing.");
}

QString newRecordNotOpenedNote()
{
    return QStringLiteral("The new record was added, but it can not be opened for editing here.");
}

QString newRecordPlace(const QString& table, qint64 rowid)
{
    return QStringLiteral("It is the record of %1 with rowid %2.").arg(table).arg(rowid);
}

// Naming no columns lets the engine fill the record from the table's own defaults.
QString insertStatement(const QString& table)
{
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" default values");
}

} // namespace GridTexts

namespace {

// Blocks grow from small to large, so that a small result takes little memory
// and a large one few blocks. Large blocks are aligned for huge pages, which
// spares the kernel most page faults while a big result streams in.
constexpr size_t kFirstBlockSize = size_t(64) << 10;
// Sizes double from 64 KiB, so the sixth block is the first of 2 MiB and the tenth reaches this
// limit. Only a single row larger than this gets a bigger block.
constexpr size_t kLargestBlockSize = size_t(32) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

// Counts seven bits to a byte: 127 takes one byte, 128 takes two, and 0 still takes one. It has to
// agree with putVarint, because encodeRow reserves its space by this count.
size_t varintSize(quint64 v)
{
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Writes the lowest seven bits first and sets the high bit on each byte that has another after it:
// 300 becomes AC 02. Returns the place after the last byte written.
unsigned char* putVarint(unsigned char* p, quint64 v)
{
    while (v >= 0x80) {
        *p++ = static_cast<unsigned char>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<unsigned char>(v);
    return p;
}

// Reverses putVarint: AC 02 gives 44 + (2 << 7) = 300. It has no end to check against, so p must
// stand at the start of a number that putVarint wrote.
const unsigned char* getVarint(const unsigned char* p, quint64& v)
{
    v = 0;
    int shift = 0;
    while (*p & 0x80) {
        v |= quint64(*p++ & 0x7F) << shift;
        shift += 7;
    }
    v |= quint64(*p++) << shift;
    return p;
}

// Characters of valid UTF-8: every byte that does not continue a sequence.
qint64 utf8Characters(const unsigned char* p, qint64 n)
{
    qint64 continuation = 0;
    qint64 i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        // Copied rather than read through a cast pointer, since the text may start at an address
        // not aligned for eight bytes.
        std::memcpy(&word, p + i, 8);
        // With no high bit set, all eight bytes are ASCII and none continues a sequence, so plain
        // text is passed eight bytes at a time.
        if (!(word & 0x8080808080808080ULL))
            continue;
        for (int k = 0; k < 8; ++k)
            continuation += (p[i + k] & 0xC0) == 0x80;
    }
    // Counts the up to seven bytes left after the last full word.
    for (; i < n; ++i)
        continuation += (p[i] & 0xC0) == 0x80;
    return n - continuation;
}

} // namespace

// ---- GridResult -------------------------------------------------------------------

GridResult::GridResult() : nextBlockSize_(kFirstBlockSize) {}

// Blocks come from malloc or aligned_alloc, and memory from both is given back with free.
void GridResult::FreeBlock::operator()(unsigned char* p) const
{
    std::free(p);
}
GridResult::~GridResult() = default;

// Hands out the next size bytes of the current block and opens a new block when they do not fit;
// the rest of the old block then stays unused. The bytes have no particular alignment. Earlier
// blocks neither move nor shrink, so pointers handed out before stay valid until removeAllRows or
// the end of the result.
unsigned char* GridResult::allocate(size_t size)
{
    if (size > freeSize_) {
        // A row larger than the planned block gets a block of at least its own size, so a row is
        // never split.
        size_t blockSize = std::max(size, nextBlockSize_);
        nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlockSize);
        void* block = nullptr;
        if (blockSize >= kHugePage) {
            // aligned_alloc wants a size that is a multiple of the alignment: a row of 3 MiB leads
            // to a block of 4 MiB, and the surplus serves later rows. Doubled sizes from 2 MiB up
            // are multiples already.
            blockSize = (blockSize + kHugePage - 1) / kHugePage * kHugePage;
            block = std::aligned_alloc(kHugePage, blockSize);
            // Only a hint to the kernel: the block is just as usable when the call fails, so its
            // result is not looked at.
            if (block)
                madvise(block, blockSize, MADV_HUGEPAGE);
        } else {
            block = std::malloc(blockSize);
        }
        if (!block)
            throw std::bad_alloc();
        blocks_.emplace_back(static_cast<unsigned char*>(block));
        free_ = blocks_.back().get();
        freeSize_ = blockSize;
    }
    unsigned char* p = free_;
    free_ += size;
    freeSize_ -= size;
    return p;
}

// Packs a row as all its heads followed by all its bytes, both in column order; cell and rowBytes
// depend on this layout. A cell of 5 bytes has the head 20 plus its kind. The sources may lie in
// an older row of this same result, since allocate leaves existing blocks where they are.
const unsigned char* GridResult::encodeRow(const Cell* cells, int count)
{
    // Each cell's head: its size, then its kind in the two lowest bits.
    const auto head = [](const Cell& c) { return (quint64(c.size) << 2) | quint64(c.kind); };
    size_t total = 0;
    for (int k = 0; k < count; ++k)
        total += varintSize(head(cells[k])) + size_t(cells[k].size);
    // A result without filled columns needs no bytes, but asking for one still gives its row a
    // real address.
    unsigned char* row = allocate(total == 0 ? 1 : total);
    unsigned char* p = row;
    for (int k = 0; k < count; ++k)
        p = putVarint(p, head(cells[k]));
    for (int k = 0; k < count; ++k) {
        // An empty cell may carry a null pointer, which memcpy must not be given even for a length
        // of zero.
        if (cells[k].size > 0)
            std::memcpy(p, cells[k].data, size_t(cells[k].size));
        p += cells[k].size;
    }
    return row;
}

// Reads from the record set's current row to its end. False means that the digest callback refused
// a row; the rows before it stay loaded, and the caller has to decide what becomes of them.
bool GridResult::load(RecordSet& rs, const LoadOptions& options)
{
    sqlite3_stmt* stmt = rs.statement();
    // A hidden rowid is column 0 of the statement, so the grid's column k is then the statement's
    // column k + 1.
    const int first = options.hiddenRowid ? 1 : 0;
    const int resultColumns = stmt ? sqlite3_column_count(stmt) : 0;
    // Without a statement the count is 0, and a hidden rowid would make it -1.
    columnCount_ = std::max(0, resultColumns - first);
    // Columns past this limit still count in columnCount_ but have no heading or bytes here, and
    // read as empty.
    filledColumns_ = std::min(columnCount_, GridTexts::kFilledColumns);
    editable_ = options.editable;
    writable_ = options.writableColumns;
    // Gives each filled column a flag; those the options do not mention are not writable.
    writable_.resize(size_t(filledColumns_), false);
    headings_.clear();
    for (int k = 0; k < filledColumns_; ++k)
        headings_.append(QString::fromUtf8(sqlite3_column_name(stmt, first + k)));

    // Both options mean that column 0 of the statement is the rowid. They differ only in whether
    // the grid shows it.
    keepsRowids_ = options.hiddenRowid || options.firstColumnIsRowid;
    const bool keepRowids = keepsRowids_;
    unkeptColumns_ = keepRowids ? options.unkeptColumns : QStringList();
    const bool readDigests = keepRowids && !unkeptColumns_.isEmpty() && options.unkeptDigest;
    std::vector<Cell> cells(static_cast<size_t>(filledColumns_));
    // Hexadecimal forms and placeholders of the current row live here until the
    // row is copied.
    std::vector<QByteArray> made(static_cast<size_t>(filledColumns_));

    while (stmt && !rs.eof()) {
        qint64 rowid = 0;
        quint64 digest = 0;
        if (keepRowids) {
            rowid = sqlite3_column_int64(stmt, 0);
            // Runs before anything of this row is stored, so a refusal leaves rowids_ and rows_
            // equally long.
            if (readDigests && !options.unkeptDigest(rowid, digest))
                return false;
        }
        bool longValues = false;
        for (int k = 0; k < filledColumns_; ++k) {
            // The cell's value is looked up once and read directly: the column
            // functions would look it up again for its type, text and size. The
            // connection is used by this thread alone, which is all that reading
            // a value taken this way asks for.
            Cell& c = cells[size_t(k)];
            // Sums the full lengths, so a value shown as a placeholder counts with all its
            // characters.
            characters_ += readValue(sqlite3_column_value(stmt, first + k), c, made[size_t(k)]);
            longValues |= c.kind == CellKind::LongValue;
        }
        // A writable cell that shows a placeholder keeps its whole value in the
        // digest, so that a check compares the value and not only its size.
        if (keepRowids && longValues) {
            for (int k = 0; k < filledColumns_; ++k)
                if (cells[size_t(k)].kind == CellKind::LongValue && writable_[size_t(k)])
                    digest = RecordDigest::addLongValue(digest, k,
                                                        sqlite3_column_value(stmt, first + k));
        }
        if (keepRowids)
            rowids_.push_back(rowid);
        // Copies the cells' bytes, which must happen before moveNext: the engine's pointers to the
        // current row's values do not outlive the step to the next.
        rows_.push_back(encodeRow(cells.data(), filledColumns_));
        // As long as all digests are zero nothing is stored. After the first other one, zeros are
        // stored too, which keeps the list as long as the rows.
        if (digest != 0 || !digests_.empty())
            setDigest(rowCount() - 1, digest);
        rs.moveNext();
    }
    return true;
}

// A digest of zero stands for none, and the list stays empty until a row needs another value. If
// row 5 is the first of six rows to have one, the list is made with six zeros and the last is then
// set.
void GridResult::setDigest(int row, quint64 digest)
{
    if (row < 0 || row >= rowCount())
        return;
    if (digests_.empty()) {
        if (digest == 0)
            return;
        digests_.assign(rows_.size(), 0);
    }
    // Rows added since the first digest take theirs in turn.
    digests_.resize(rows_.size(), 0);
    digests_[size_t(row)] = digest;
}

// Turns an engine value into the form the grid shows and returns its length in characters, before
// any placeholder replaces it. The cell owns nothing: its data lies in the value or in made, so
// both must stay unchanged until the cell is copied. Without measure, the count of a short text is
// its bytes, enough only for the test against the limit.
qint64 GridResult::readValue(sqlite3_value* value, Cell& c, QByteArray& made, bool measure)
{
    qint64 characters;
    // The bytes the value holds, as the engine's length(CAST(x AS BLOB)) counts
    // them: a text in the encoding it is kept in, read before the text is asked
    // for as UTF-8, which converts it.
    qint64 stored;
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_BLOB) {
        // A blob shows as the digits of an SQL blob literal, whatever its bytes,
        // and cannot be edited: an edit would store it as text.
        const auto* data = static_cast<const unsigned char*>(sqlite3_value_blob(value));
        const qint64 size = sqlite3_value_bytes(value);
        stored = size;
        characters = GridTexts::blobLiteralSize(size);
        // The literal of a longer blob is not built at all; the placeholder step at the end fills
        // the cell instead.
        if (characters <= GridTexts::kLongestShownValue) {
            made.resize(characters);
            GridTexts::writeBlobLiteral(made.data(), data, size);
            c.data = reinterpret_cast<const unsigned char*>(made.constData());
            c.size = made.size();
        }
        c.kind = CellKind::Blob;
    } else if (type == SQLITE_NULL) {
        // Shown empty, as an empty text is; the kind keeps them apart.
        c.data = nullptr;
        c.size = 0;
        c.kind = CellKind::Null;
        characters = 0;
        stored = 0;
    } else {
        c.kind = CellKind::Text;
        const bool utf16 = type == SQLITE_TEXT && sqlite3_value_encoding(value) != SQLITE_UTF8;
        stored = utf16 ? sqlite3_value_bytes16(value) : -1;
        // The text is asked for before its size, because this call may convert the value and
        // sqlite3_value_bytes then gives the length of the UTF-8 form. Numbers come out as their
        // text as well.
        c.data = sqlite3_value_text(value);
        c.size = sqlite3_value_bytes(value);
        if (stored < 0)
            stored = c.size;
        // Bytes are at least as many as characters: unmeasured, only a long value
        // needs counting for the placeholder test.
        characters = measure || c.size > GridTexts::kLongestShownValue
                         ? utf8Characters(c.data, c.size)
                         : c.size;
    }
    // Replaces the kind set above too, so a long blob and a long text both end as LongValue and
    // are closed to editing.
    if (characters > GridTexts::kLongestShownValue) {
        made = GridTexts::sizePlaceholder(stored).toUtf8();
        c.data = reinterpret_cast<const unsigned char*>(made.constData());
        c.size = made.size();
        c.kind = CellKind::LongValue;
    }
    return characters;
}

// Converts the value just as a load would and compares the results. The number 1 and the text "1"
// are therefore equal, while NULL and an empty text differ by kind. Long values compare only by
// their placeholders, that is by rounded size.
bool GridResult::keeps(CellKind kind, QByteArrayView bytes, sqlite3_value* value)
{
    Cell read;
    QByteArray made;
    readValue(value, read, made, false);
    return kind == read.kind && bytes == QByteArrayView(read.data, read.size);
}

bool GridResult::holds(int row, int column, sqlite3_value* value) const
{
    const Cell kept = cell(row, column);
    return keeps(kept.kind, QByteArrayView(kept.data, kept.size), value);
}

// Copies the bytes, so the stored cell outlasts later changes to the row and even the removal of
// all rows.
GridResult::StoredCell GridResult::storedCell(int row, int column) const
{
    const Cell c = cell(row, column);
    return {c.kind, QByteArray(reinterpret_cast<const char*>(c.data), c.size)};
}

// Puts back the kind along with the bytes, so a cell that was NULL becomes NULL again, which
// setText could not do.
void GridResult::setStoredCell(int row, int column, const StoredCell& stored)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= filledColumns_)
        return;
    replaceCell(row, column,
                {reinterpret_cast<const unsigned char*>(stored.bytes.constData()),
                 stored.bytes.size(), stored.kind});
}

// Row and column must be in range, as the callers check. The other cells are taken from the old
// row as views and copied into the new one, with their kinds.
void GridResult::replaceCell(int row, int column, const Cell& c)
{
    std::vector<QByteArrayView> bytes(static_cast<size_t>(filledColumns_));
    std::vector<CellKind> kinds(static_cast<size_t>(filledColumns_));
    rowBytes(row, bytes.data(), kinds.data());
    std::vector<Cell> cells(static_cast<size_t>(filledColumns_));
    for (int k = 0; k < filledColumns_; ++k) {
        const QByteArrayView b = bytes[size_t(k)];
        cells[size_t(k)] = k == column ? c
                                       : Cell{reinterpret_cast<const unsigned char*>(b.data()),
                                              b.size(), kinds[size_t(k)]};
    }
    // The row is written anew; its old bytes stay unused in their block.
    rows_[size_t(row)] = encodeRow(cells.data(), filledColumns_);
}

// values must have one entry per filled column. A null entry keeps the cell as it is, which is
// different from an entry holding an SQL NULL.
void GridResult::setValues(int row, sqlite3_value* const* values)
{
    if (row < 0 || row >= rowCount())
        return;
    std::vector<Cell> cells(static_cast<size_t>(filledColumns_));
    // One buffer per column, since the cells may point into them until encodeRow has copied the
    // whole row.
    std::vector<QByteArray> made(static_cast<size_t>(filledColumns_));
    for (int k = 0; k < filledColumns_; ++k) {
        if (values[k])
            readValue(values[k], cells[size_t(k)], made[size_t(k)]);
        else
            cells[size_t(k)] = cell(row, k);
    }
    // The row is written anew; its old bytes stay unused in their block.
    rows_[size_t(row)] = encodeRow(cells.data(), filledColumns_);
}

QString GridResult::heading(int column) const
{
    if (column < 0 || column >= headings_.size())
        return QString();
    return headings_.at(column);
}

// Finds a cell by walking the row's heads. Outside the filled cells it answers an empty Text cell
// with a null pointer, so callers that must tell this from a real empty text check the range
// themselves.
GridResult::Cell GridResult::cell(int row, int column) const
{
    Cell c{nullptr, 0, CellKind::Text};
    if (row < 0 || row >= rowCount() || column < 0 || column >= filledColumns_)
        return c;
    const unsigned char* p = rows_[size_t(row)];
    qint64 offset = 0;
    // The loop goes on past the wanted column because the bytes begin only after the last head.
    // With sizes 3, 0 and 5, the third cell starts 3 bytes after that point.
    for (int k = 0; k < filledColumns_; ++k) {
        quint64 head;
        p = getVarint(p, head);
        if (k < column) {
            offset += qint64(head >> 2);
        } else if (k == column) {
            c.size = qint64(head >> 2);
            c.kind = CellKind(head & 3);
        }
    }
    c.data = p + offset;
    return c;
}

// The view points into the result's blocks. After an edit of the row it still shows the old bytes,
// and it must not be used once all rows are removed.
QByteArrayView GridResult::bytes(int row, int column) const
{
    const Cell c = cell(row, column);
    return QByteArrayView(c.data, c.size);
}

GridResult::CellKind GridResult::kind(int row, int column) const
{
    return cell(row, column).kind;
}

// Decodes the heads once for the whole row, where calling cell for each column would walk them
// each time. out needs filledColumns_ entries, and kinds may be null. For a row out of range, both
// are left untouched.
void GridResult::rowBytes(int row, QByteArrayView* out, CellKind* kinds) const
{
    if (row < 0 || row >= rowCount())
        return;
    const unsigned char* p = rows_[size_t(row)];
    // load caps filledColumns_ at this size, so the array holds every row without an allocation.
    qint64 sizes[GridTexts::kFilledColumns];
    for (int k = 0; k < filledColumns_; ++k) {
        quint64 head;
        p = getVarint(p, head);
        sizes[k] = qint64(head >> 2);
        if (kinds)
            kinds[k] = CellKind(head & 3);
    }
    for (int k = 0; k < filledColumns_; ++k) {
        out[k] = QByteArrayView(p, sizes[k]);
        p += sizes[k];
    }
}

QString GridResult::text(int row, int column) const
{
    const Cell c = cell(row, column);
    return QString::fromUtf8(reinterpret_cast<const char*>(c.data), c.size);
}

bool GridResult::isWritableColumn(int column) const
{
    return column >= 0 && size_t(column) < writable_.size() && writable_[size_t(column)];
}

// Needs the rowid as well as a writable column, since a change finds its record by it. A long
// value is refused because the editor would start from the placeholder and not from the value.
bool GridResult::isEditable(int row, int column) const
{
    if (!editable_ || !hasRowids() || !isWritableColumn(column))
        return false;
    if (row < 0 || row >= rowCount())
        return false;
    const CellKind kind = cell(row, column).kind;
    return kind == CellKind::Text || kind == CellKind::Null;
}

// True only for a blob short enough to be shown as digits; a longer one has the kind LongValue.
bool GridResult::holdsBinary(int row, int column) const
{
    return cell(row, column).kind == CellKind::Blob;
}

void GridResult::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= filledColumns_)
        return;
    const Cell old = cell(row, column);
    const QByteArray utf8 = text.toUtf8();
    // The second comparison is for bytes that are not valid UTF-8: they show as replacement
    // characters, and giving back the same shown text must not overwrite them.
    if (QByteArrayView(old.data, old.size) == QByteArrayView(utf8)
        || QString::fromUtf8(reinterpret_cast<const char*>(old.data), old.size) == text)
        return;
    // A NULL becomes a text only when it gets characters: an empty text equals what it already
    // shows, so the method has returned before this and the cell stays NULL.
    const CellKind kind = old.kind == CellKind::Null ? CellKind::Text : old.kind;
    replaceCell(row, column,
                {reinterpret_cast<const unsigned char*>(utf8.constData()), utf8.size(), kind});
}

// Removes the whole range or nothing. The rows' bytes stay in their blocks, as these are released
// only all together.
void GridResult::removeRows(int first, int count)
{
    if (first < 0 || count <= 0 || first + count > rowCount())
        return;
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    // The rowids are empty when the load kept none, and so are the digests when no row needed one;
    // otherwise both are as long as the rows.
    if (!rowids_.empty())
        rowids_.erase(rowids_.begin() + first, rowids_.begin() + first + count);
    if (!digests_.empty())
        digests_.erase(digests_.begin() + first, digests_.begin() + first + count);
}

// Gives the memory back, which clear alone would not do for the lists, but keeps columns and
// headings, so the grid still shows its header.
void GridResult::removeAllRows()
{
    rows_.clear();
    rows_.shrink_to_fit();
    rowids_.clear();
    rowids_.shrink_to_fit();
    digests_.clear();
    digests_.shrink_to_fit();
    blocks_.clear();
    nextBlockSize_ = kFirstBlockSize;
    // The free space lay in a block that is gone now; a size of zero makes the next allocate open
    // a new one.
    free_ = nullptr;
    freeSize_ = 0;
}

// ---- GridModel --------------------------------------------------------------------

GridModel::GridModel(QObject* parent)
    : QAbstractTableModel(parent), result_(std::make_unique<GridResult>())
{
}

GridModel::~GridModel() = default;

// A cell has no rows below it: Qt expects a table model to answer 0 for a valid parent.
int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : result_->rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : result_->columnCount();
}

// Display and editing get the same text, so an editor starts with what the cell shows. A NULL
// comes out as an empty string.
QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return result_->text(index.row(), index.column());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return result_->heading(section);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every cell can take an editor: the grid decides which cells the user opens
    // by clicking, and code may open any.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Changes only the text kept in memory; no SQL runs here.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    setCellText(index.row(), index.column(), value.toString());
    return true;
}

// Takes ownership and frees the old result, so references into it end here. The result must not be
// null, as the other methods use it unchecked. The reset signals make views drop their indexes and
// selection.
void GridModel::setResult(std::unique_ptr<GridResult> result)
{
    beginResetModel();
    result_ = std::move(result);
    endResetModel();
}

void GridModel::removeAllRows()
{
    // With no rows the range announced below would be 0 to -1, which Qt does not accept.
    if (result_->rowCount() == 0)
        return;
    beginRemoveRows(QModelIndex(), 0, result_->rowCount() - 1);
    result_->removeAllRows();
    endRemoveRows();
}

// Unlike removeAllRows, this drops the columns and headings too.
void GridModel::reset()
{
    setResult(std::make_unique<GridResult>());
}

void GridModel::removeRowRange(int first, int count)
{
    // The same test as in GridResult::removeRows, needed before the signal: views must not be told
    // of a removal that the result then refuses.
    if (first < 0 || count <= 0 || first + count > result_->rowCount())
        return;
    // Qt wants the last row itself and not the one after it: first 3 and count 2 announce rows 3
    // to 4.
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    result_->removeRows(first, count);
    endRemoveRows();
}

QString GridModel::cellText(int row, int column) const
{
    return result_->text(row, column);
}

// Signals a change even when the text was the same already, so views repaint the cell in either
// case.
void GridModel::setCellText(int row, int column, const QString& text)
{
    if (row < 0 || row >= result_->rowCount() || column < 0 || column >= result_->filledColumns())
        return;
    result_->setText(row, column, text);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

// Undoes an edit with a cell taken earlier by storedCell, including its kind, and has views read
// it again.
void GridModel::restoreCell(int row, int column, const GridResult::StoredCell& cell)
{
    if (row < 0 || row >= result_->rowCount() || column < 0 || column >= result_->filledColumns())
        return;
    result_->setStoredCell(row, column, cell);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

void GridModel::setRowValues(int row, sqlite3_value* const* values)
{
    // Without filled columns the signal's last index would have column -1 and be invalid.
    if (row < 0 || row >= result_->rowCount() || result_->filledColumns() == 0)
        return;
    result_->setValues(row, values);
    // One signal covers the whole row, including cells whose entry was null and which kept their
    // value.
    emit dataChanged(index(row, 0), index(row, result_->filledColumns() - 1),
                     {Qt::DisplayRole, Qt::EditRole});
}
