#include "transfer/gridexport.h"

#include "app/textencodings.h"
#include "mainwindow/grids/gridmodel.h"
#include "transfer/longvaluereader.h"

#include <QSaveFile>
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

} // namespace

GridExportOutcome writeGridExport(const GridResult& grid, const ExportDescriptor& descriptor,
                                  const QString& path, LongValueReader* longValues)
{
    using namespace ExportTexts;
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

    const Format format = descriptor.format;
    const int columns = grid.columnCount();

    // Headings, or JSON keys, as UTF-8 once for the whole file.
    std::vector<QByteArray> headingBytes(static_cast<size_t>(columns));
    std::vector<QByteArrayView> headings(static_cast<size_t>(columns));
    for (int k = 0; k < columns; ++k) {
        const QString heading = grid.heading(k);
        headingBytes[size_t(k)] = (format == Format::Json ? jsonKey(heading) : heading).toUtf8();
        headings[size_t(k)] = headingBytes[size_t(k)];
    }
    // Columns past the filled ones keep empty values, which are not NULL.
    using Kind = GridResult::CellKind;
    std::vector<QByteArrayView> values(static_cast<size_t>(columns));
    std::vector<Kind> kinds(static_cast<size_t>(columns), Kind::Text);
    // The one long value read again at a time.
    QByteArray longValue;

    PieceWriter writer(file, encoding);
    QByteArray& out = writer.piece();
    bool ok = true;
    if (format == Format::Json)
        out.append('[');
    else if (descriptor.header)
        appendDelimitedLine(out, format, headings.data(), columns);

    const char d = delimiter(format);
    for (int row = 0; ok && row < grid.rowCount(); ++row) {
        grid.rowBytes(row, values.data(), kinds.data());
        if (format == Format::Json) {
            if (row > 0)
                out.append(',');
            out.append(kLineEnd);
            out.append('{');
        }
        for (int k = 0; ok && k < columns; ++k) {
            QByteArrayView value = values[size_t(k)];
            // SQL NULL is JSON null; the delimited formats write it as the empty
            // value the grid shows.
            bool null = kinds[size_t(k)] == Kind::Null;
            bool whole = false;
            if (kinds[size_t(k)] == Kind::LongValue) {
                const LongValueReader::Read read =
                    longValues ? longValues->read(row, k, longValue) : LongValueReader::Read::Unread;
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
            if (format == Format::Json) {
                if (k > 0)
                    out.append(',');
                appendJsonMember(out, headings[size_t(k)], value, null);
            } else {
                if (k > 0)
                    out.append(d);
                appendDelimitedValue(out, format, value, columns == 1);
            }
            if (whole) {
                ok = writer.flush();
                longValue.clear();
            }
        }
        out.append(format == Format::Json ? '}' : kLineEnd);
        ok = ok && writer.lineDone();
    }
    if (ok && format == Format::Json) {
        out.append(kLineEnd);
        out.append(']');
    }
    ok = ok && writer.flush();

    outcome.lossless = writer.lossless();
    if (!ok) {
        outcome.error = file.errorString();
        file.cancelWriting();
        return outcome;
    }
    if (!file.commit()) {
        outcome.error = file.errorString();
        return outcome;
    }
    outcome.written = true;
    return outcome;
}
