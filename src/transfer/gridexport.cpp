#include "transfer/gridexport.h"

#include "app/textencodings.h"
#include "mainwindow/grids/gridmodel.h"
#include "platform/recordset.h"
#include "platform/savefilecommit.h"
#include "transfer/longvaluereader.h"

#include <sqlcipher/sqlite3.h>

#include <QSaveFile>
#include <QStringList>
#include <functional>
#include <vector>

namespace {

// Lines gather to about this many bytes before they are converted and written.
constexpr qsizetype kPieceBytes = qsizetype(256) << 10;

// Collects lines as UTF-8 and writes them converted to the encoding. Pieces end
// at a line end, or just after a whole value, so no character is ever split
// between two of them.
class PieceWriter
{
public:
    PieceWriter(QSaveFile& file, const TextEncoding& encoding) : file_(file), encoding_(encoding)
    {
        piece_.reserve(kPieceBytes + (kPieceBytes >> 2));
    }

    QByteArray& piece() { return piece_; }
    bool lossless() const { return lossless_; }

    // Writes the piece once it is large enough; false when writing failed.
    bool lineDone() { return piece_.size() < kPieceBytes || flush(); }

    bool flush()
    {
        if (piece_.isEmpty())
            return true;
        qint64 written;
        // UTF-8 text passes as it is: converting it would give the same bytes.
        // Invalid bytes go through the conversion, which writes them as U+FFFD,
        // as the grid shows them.
        if (encoding_.id() == TextEncoding::Id::UTF8 && QByteArrayView(piece_).isValidUtf8()) {
            written = file_.write(piece_);
            ok_ = written == piece_.size();
        } else {
            bool fits = true;
            // No byte-order mark: the export writes none of its own.
            const QByteArray bytes = encoding_.encode(QString::fromUtf8(piece_), &fits, false);
            lossless_ = lossless_ && fits;
            written = file_.write(bytes);
            ok_ = written == bytes.size();
        }
        piece_.clear();
        return ok_;
    }

private:
    QSaveFile& file_;
    TextEncoding encoding_;
    QByteArray piece_;
    bool lossless_ = true;
    bool ok_ = true;
};

// The lines of one export in its format: the opening (a header line, or "["),
// then value by value and row by row, then the end.
class ExportLines
{
public:
    ExportLines(PieceWriter& writer, ExportTexts::Format format, bool header,
                const QStringList& headings)
        : writer_(writer), out_(writer.piece()), format_(format), header_(header),
          delimiter_(ExportTexts::delimiter(format)), columns_(int(headings.size()))
    {
        // Headings, or JSON keys, as UTF-8 once for the whole file.
        const bool json = format == ExportTexts::Format::Json;
        for (const QString& heading : headings)
            headingBytes_.push_back((json ? ExportTexts::jsonKey(heading) : heading).toUtf8());
        for (const QByteArray& bytes : headingBytes_)
            headings_.push_back(bytes);
    }

    void begin()
    {
        if (format_ == ExportTexts::Format::Json)
            out_.append('[');
        else if (header_)
            ExportTexts::appendDelimitedLine(out_, format_, headings_.data(), columns_);
    }

    void beginRow()
    {
        if (format_ != ExportTexts::Format::Json)
            return;
        if (rows_ > 0)
            out_.append(',');
        out_.append(ExportTexts::kLineEnd);
        out_.append('{');
    }

    void value(int column, QByteArrayView value, bool null)
    {
        if (format_ == ExportTexts::Format::Json) {
            if (column > 0)
                out_.append(',');
            ExportTexts::appendJsonMember(out_, headings_[size_t(column)], value, null);
        } else {
            if (column > 0)
                out_.append(delimiter_);
            ExportTexts::appendDelimitedValue(out_, format_, value, columns_ == 1);
        }
    }

    // Writes what is gathered at once: after a long value, so no more than one
    // is held at a time. False when writing failed.
    bool flush() { return writer_.flush(); }
    // Writes what is gathered once it is large enough.
    bool valueDone() { return writer_.lineDone(); }

    bool endRow()
    {
        out_.append(format_ == ExportTexts::Format::Json ? '}' : ExportTexts::kLineEnd);
        ++rows_;
        return writer_.lineDone();
    }

    bool end()
    {
        if (format_ == ExportTexts::Format::Json) {
            out_.append(ExportTexts::kLineEnd);
            out_.append(']');
        }
        return writer_.flush();
    }

private:
    PieceWriter& writer_;
    QByteArray& out_;
    ExportTexts::Format format_;
    bool header_;
    char delimiter_;
    int columns_;
    std::vector<QByteArray> headingBytes_;
    std::vector<QByteArrayView> headings_;
    qint64 rows_ = 0;
};

// Opens the file beside the target, has `rows` write every row through the
// lines (false: a failure), and puts the file in its place when all went well.
GridExportOutcome writeExportFile(const ExportDescriptor& descriptor, const QString& path,
                                  const QStringList& headings,
                                  const std::function<bool(ExportLines&, GridExportOutcome&)>& rows)
{
    GridExportOutcome outcome;
    const TextEncoding encoding = ModuleGlobal::TextencodingGet(descriptor.encoding);
    if (!encoding.isValid()) {
        outcome.error = QStringLiteral("Unknown text encoding \"%1\".").arg(descriptor.encoding);
        return outcome;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }

    PieceWriter writer(file, encoding);
    ExportLines lines(writer, descriptor.format, descriptor.header, headings);
    lines.begin();
    const bool ok = rows(lines, outcome) && lines.end();

    outcome.lossless = writer.lossless();
    if (!ok) {
        if (outcome.error.isEmpty())
            outcome.error = writeFailureCause(file);
        file.cancelWriting();
        return outcome;
    }
    if (!commitSaveFile(file, &outcome.error))
        return outcome;
    outcome.written = true;
    return outcome;
}

} // namespace

GridExportOutcome writeGridExport(const GridResult& grid, const ExportDescriptor& descriptor,
                                  const QString& path, LongValueReader* longValues)
{
    const int columns = grid.filledColumns();
    QStringList headings;
    for (int k = 0; k < columns; ++k)
        headings << grid.heading(k);

    return writeExportFile(descriptor, path, headings,
                           [&](ExportLines& lines, GridExportOutcome& outcome) {
        using Kind = GridResult::CellKind;
        std::vector<QByteArrayView> values(static_cast<size_t>(columns));
        std::vector<Kind> kinds(static_cast<size_t>(columns), Kind::Text);
        // The one long value read again at a time.
        QByteArray longValue;
        for (int row = 0; row < grid.rowCount(); ++row) {
            grid.rowBytes(row, values.data(), kinds.data());
            lines.beginRow();
            for (int k = 0; k < columns; ++k) {
                QByteArrayView value = values[size_t(k)];
                // SQL NULL is JSON null; the delimited formats write it as the
                // empty value the grid shows.
                bool null = kinds[size_t(k)] == Kind::Null;
                bool whole = false;
                if (kinds[size_t(k)] == Kind::LongValue) {
                    const LongValueReader::Read read =
                        longValues ? longValues->read(row, k, longValue)
                                   : LongValueReader::Read::Unread;
                    if (read == LongValueReader::Read::Value) {
                        value = longValue;
                        whole = true;
                    } else if (read == LongValueReader::Read::Null) {
                        value = QByteArrayView();
                        null = true;
                    } else {
                        ++outcome.unreadLongValues;
                    }
                }
                lines.value(k, value, null);
                if (whole) {
                    if (!lines.flush())
                        return false;
                    longValue.clear();
                }
            }
            if (!lines.endRow())
                return false;
        }
        return true;
    });
}

GridExportOutcome writeStatementExport(RecordSet& rows, int firstColumn, const SQLiteDatabase& db,
                                       const ExportDescriptor& descriptor, const QString& path)
{
    const int columns = qMax(0, rows.fieldCount() - firstColumn);
    QStringList headings;
    for (int k = 0; k < columns; ++k)
        headings << rows.columnName(firstColumn + k);

    return writeExportFile(descriptor, path, headings,
                           [&](ExportLines& lines, GridExportOutcome& outcome) {
        // A blob's digits, made for one value at a time.
        QByteArray digits;
        for (; !rows.eof(); rows.moveNext()) {
            lines.beginRow();
            for (int k = 0; k < columns; ++k) {
                const int c = firstColumn + k;
                switch (rows.columnType(c)) {
                case SQLITE_NULL:
                    lines.value(k, QByteArrayView(), true);
                    break;
                case SQLITE_BLOB: {
                    const QByteArrayView blob = rows.blobView(c);
                    digits.resize(GridTexts::blobLiteralSize(blob.size()));
                    GridTexts::writeBlobLiteral(
                        digits.data(), reinterpret_cast<const unsigned char*>(blob.data()),
                        blob.size());
                    lines.value(k, digits, false);
                    break;
                }
                default:
                    lines.value(k, rows.textView(c), false);
                    break;
                }
                if (!lines.valueDone())
                    return false;
            }
            if (!lines.endRow())
                return false;
        }
        if (db.error()) {
            outcome.error = db.errorMessage();
            return false;
        }
        return true;
    });
}
