#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class RecordSet;
struct sqlite3_value;

// The texts a grid load writes next to its rows.
namespace GridTexts {

// Values longer than this many characters are measured but not kept.
inline constexpr qint64 kLongestShownValue = 102400;
inline constexpr char kPlaceholderEnding[] = " KB, BLOB or TEXT";
// Only the first 256 columns of a result get headings and values.
inline constexpr int kFilledColumns = 256;

// "100 KB, BLOB or TEXT": the stand-in of a value that holds that many bytes, as
// the file stores it (a text in the database's encoding, a blob as it is).
QString sizePlaceholder(qint64 bytes);
// A blob as the grid shows it: the digits of an SQL blob literal, X'00FF'.
// blobLiteralSize gives the characters; writeBlobLiteral writes exactly that
// many at `out` and answers the end.
inline constexpr qint64 blobLiteralSize(qint64 bytes) { return 3 + 2 * bytes; }
char* writeBlobLiteral(char* out, const unsigned char* data, qint64 bytes);
// Whether a cell text ends like a size placeholder, letter case ignored.
bool isSizePlaceholder(const QString& text);
// Megabytes of characters with at most two decimals and no trailing zeros: "3.75".
QString dataSize(qint64 characters);
// "0.00213 Seconds".
QString speedCaption(qint64 microseconds);
// The progress sheet's line while a grid's statement runs for long.
QString runningLabel();
// What the grid shows after the user stopped its statement, having read that
// many rows.
QString cancelledExplanation(int rows);

// Why rows cannot be changed or deleted in place: they carry no rowid.
QString noRowidExplanation();
// The same for the rows of a table with that many columns, as many as one
// result can hold, so that its rowid has no room beside them.
QString fullWidthExplanation(int columns);
// The same for the rows of a table whose name is empty.
QString emptyTableNameExplanation();

// The note when the record behind a row no longer holds what the row shows: for
// the one record of an edited cell, or for the records of a deletion or a bulk
// change. The explanation says what was not done ("Nothing was written.").
QString changedRecordNote(bool oneRecord);
QString changedRecordExplanation(const QString& notDone);
// The note when the check could not read a record because the table lost one of
// the columns it reads, or went: another program renamed or dropped it. The
// explanation says what was not done.
QString changedTableNote();
QString changedTableExplanation(const QString& notDone);
// The note when a refusal with ROLLBACK ended the transaction the user began,
// for the action that was refused ("edit", "deletion", "change").
QString usersTransactionLostNote(const QString& action);
QString usersTransactionLostExplanation(const QString& action);
// The note when the engine kept records that a deletion asked for.
QString keptRecordsNote(int records);
QString keptRecordsExplanation();

// The notes after a new record was added when no row can be opened for editing
// on it: the grid's statement leaves it out, or the grid's rows carry no rowid
// to find it by. newRecordPlace names the record, for the explanation.
QString newRecordNotShownNote();
QString newRecordNotShownExplanation();
QString newRecordNotOpenedNote();
QString newRecordPlace(const QString& table, qint64 rowid);

// The statements that write one grid row back. Table and column come already
// written for SQL; rowidName is the name the table's rowid is read under.
QString updateStatement(const QString& table, const QString& column, const QString& text,
                        const QString& rowidName, const QString& rowid);
QString deleteStatement(const QString& table, const QString& rowidName, const QString& rowid);
QString insertStatement(const QString& table);

} // namespace GridTexts

// One whole result as a grid shows it. The cell texts of a row sit together in one
// block of UTF-8 bytes behind a run of variable-length sizes, so that a result
// costs little more than its own text: no object per cell, no QString kept. Texts
// are made when a cell is read.
class GridResult
{
public:
    GridResult();
    ~GridResult();
    GridResult(const GridResult&) = delete;
    GridResult& operator=(const GridResult&) = delete;

    // How the record set's columns are read.
    struct LoadOptions
    {
        // The record set's first column is the row's rowid and is not shown.
        bool hiddenRowid = false;
        // The first shown column is the row's rowid (the table's rowid or its
        // INTEGER PRIMARY KEY); rows keep it.
        bool firstColumnIsRowid = false;
        // Values may be edited in place (the window's IsEditable at load).
        bool editable = false;
        // Per shown column: it is a column of the table being written, under its
        // own name. Missing entries count as false.
        std::vector<bool> writableColumns;
        // Rows that keep rowids: the table's columns that they do not keep as
        // writable cells (left out of the statement, past the filled columns, or
        // shown under another name), and the digest of those columns of the
        // record of a rowid, read while the load's own read is open; false when
        // it could not be read.
        QStringList unkeptColumns;
        std::function<bool(qint64 rowid, quint64& digest)> unkeptDigest;
    };

    // Reads the record set from its current row to its end. Throws std::bad_alloc
    // when memory runs out; the caller keeps its previous result then. False when
    // the digest of a row could not be read: the rows before it are kept.
    bool load(RecordSet& rs, const LoadOptions& options);

    int columnCount() const { return columnCount_; }
    int filledColumns() const { return filledColumns_; }
    int rowCount() const { return int(rows_.size()); }
    QString heading(int column) const;
    // Characters of every value of the filled columns, placeholders at their real
    // length.
    qint64 characters() const { return characters_; }

    // What a cell holds. It sits in two bits beside the cell's size, so telling
    // a NULL from an empty text costs no memory. A long value shows as its size
    // placeholder, a blob as the digits of a blob literal; neither can be edited.
    enum class CellKind : unsigned char { Text = 0, LongValue = 1, Null = 2, Blob = 3 };

    QString text(int row, int column) const;
    // The cell's text as stored: UTF-8 bytes, valid until the row changes.
    QByteArrayView bytes(int row, int column) const;
    CellKind kind(int row, int column) const;
    // The stored texts of a row's filled columns, read in one pass: out (and
    // kinds, when given) get filledColumns() entries, valid until the row changes.
    // For readers of every cell, such as the export, where bytes() per cell would
    // walk the row each time.
    void rowBytes(int row, QByteArrayView* out, CellKind* kinds = nullptr) const;
    // Whether the load made the cell editable in place.
    bool isEditable(int row, int column) const;
    // Why an editable-looking cell is not: binary data.
    bool holdsBinary(int row, int column) const;

    // Whether the rows carry their records' rowids (also when there are none).
    bool hasRowids() const { return keepsRowids_; }
    qint64 rowid(int row) const { return rowids_.at(size_t(row)); }
    void setRowid(int row, qint64 rowid) { rowids_.at(size_t(row)) = rowid; }
    bool isWritableColumn(int column) const;

    // What a row keeps of its record beyond its cells, taken at the load: the
    // digest (RecordDigest) of the unkept columns' values, followed by the whole
    // values of the writable cells that show a size placeholder, in column
    // order. 0 for a row that keeps its whole record in its cells.
    quint64 digest(int row) const { return digests_.empty() ? 0 : digests_[size_t(row)]; }
    void setDigest(int row, quint64 digest);
    // The table's columns whose values only the digest keeps.
    const QStringList& unkeptColumns() const { return unkeptColumns_; }

    // A cell as the grid keeps it: its kind and its stored bytes, which for a
    // text that is not valid UTF-8 are not the bytes of the text it shows.
    struct StoredCell
    {
        CellKind kind = CellKind::Text;
        QByteArray bytes;
    };
    StoredCell storedCell(int row, int column) const;
    // Whether a value of the engine, read as a load reads it, is what a cell of
    // that kind and those bytes keeps (a blob or a long value as what the grid
    // keeps for it).
    static bool keeps(CellKind kind, QByteArrayView bytes, sqlite3_value* value);
    static bool keeps(const StoredCell& cell, sqlite3_value* value)
    {
        return keeps(cell.kind, cell.bytes, value);
    }
    // Whether the row keeps that value in that column.
    bool holds(int row, int column, sqlite3_value* value) const;
    // Replaces the cells of a row by values read as a load reads them, one per
    // filled column; a column without a value (nullptr) keeps its cell.
    void setValues(int row, sqlite3_value* const* values);

    // Replaces the text of one cell; the cell keeps its editability. Set to the
    // text it shows, as an editor closed unchanged does, a cell keeps what it
    // holds: a NULL stays NULL, and stored bytes that are not UTF-8 stay as they
    // are. A NULL set to another text holds that text from then on.
    void setText(int row, int column, const QString& text);
    // Puts back a cell as storedCell() took it.
    void setStoredCell(int row, int column, const StoredCell& cell);
    void removeRows(int first, int count);
    void removeAllRows();

private:
    struct Cell
    {
        const unsigned char* data;
        qint64 size;
        CellKind kind;
    };
    Cell cell(int row, int column) const;
    // Rewrites a row with one cell replaced.
    void replaceCell(int row, int column, const Cell& c);
    // Reads a value as the grid keeps it into `c`, its text made in `made` when
    // the engine holds none (a blob's digits, a placeholder); answers the
    // value's length in characters. Unless `measure` is set, a text short enough
    // to be shown answers its bytes instead, which are no fewer. A value too long
    // to be shown keeps its size placeholder, which gives the bytes it holds.
    static qint64 readValue(sqlite3_value* value, Cell& c, QByteArray& made, bool measure = true);
    unsigned char* allocate(size_t size);
    const unsigned char* encodeRow(const Cell* cells, int count);

    int columnCount_ = 0;
    int filledColumns_ = 0;
    QStringList headings_;
    bool editable_ = false;
    bool keepsRowids_ = false;
    std::vector<bool> writable_;
    std::vector<const unsigned char*> rows_;
    std::vector<qint64> rowids_;
    // Empty while every row's digest is 0.
    std::vector<quint64> digests_;
    QStringList unkeptColumns_;
    qint64 characters_ = 0;

    struct FreeBlock
    {
        void operator()(unsigned char* p) const;
    };
    std::vector<std::unique_ptr<unsigned char, FreeBlock>> blocks_;
    size_t nextBlockSize_;
    unsigned char* free_ = nullptr;
    size_t freeSize_ = 0;
};

// The model of a data grid: a GridResult, replaced whole by each load.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const GridResult& result() const { return *result_; }
    GridResult& result() { return *result_; }
    void setResult(std::unique_ptr<GridResult> result);
    // No rows; the columns and headings stay.
    void removeAllRows();
    // No rows and no columns.
    void reset();
    void removeRowRange(int first, int count);

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    // The row's cells take values read as a load reads them (GridResult::setValues).
    void setRowValues(int row, sqlite3_value* const* values);
    // Puts back a cell as GridResult::storedCell took it.
    void restoreCell(int row, int column, const GridResult::StoredCell& cell);

private:
    std::unique_ptr<GridResult> result_;
};
