#include "transfer/importfile.h"

#include "transfer/importrecords.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace ImportFile {

namespace {

constexpr qint64 kPieceSize = 1 << 20;
constexpr qint64 kSampleSize = 100000;

enum class Bom { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

Bom bomOf(const QByteArray& head)
{
    if (head.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)))
        return Bom::Utf32LE;
    if (head.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
        return Bom::Utf32BE;
    if (head.startsWith("\xFF\xFE"))
        return Bom::Utf16LE;
    if (head.startsWith("\xFE\xFF"))
        return Bom::Utf16BE;
    if (head.startsWith("\xEF\xBB\xBF"))
        return Bom::Utf8;
    return Bom::None;
}

QStringConverter::Encoding qtEncoding(Bom bom)
{
    switch (bom) {
    case Bom::Utf16LE: return QStringConverter::Utf16LE;
    case Bom::Utf16BE: return QStringConverter::Utf16BE;
    case Bom::Utf32LE: return QStringConverter::Utf32LE;
    case Bom::Utf32BE: return QStringConverter::Utf32BE;
    default: return QStringConverter::Utf8;
    }
}

} // namespace

TextReader::TextReader(const QString& path, const TextEncoding& encoding)
    : file_(path), encoding_(encoding)
{
    if (!file_.open(QIODevice::ReadOnly))
        return;
    size_ = file_.size();
    const QByteArray head = file_.peek(4);
    const Bom bom = bomOf(head);
    switch (encoding_.id()) {
    case TextEncoding::Id::UTF8:
    case TextEncoding::Id::None: // no encoding named: the bytes as UTF-8
        decoder_ = std::make_unique<QStringDecoder>(QStringConverter::Utf8);
        break;
    case TextEncoding::Id::UTF16:
        decoder_ = std::make_unique<QStringDecoder>(bom == Bom::Utf16BE ? QStringConverter::Utf16BE
                                                                         : QStringConverter::Utf16LE);
        break;
    case TextEncoding::Id::UTF32:
        decoder_ = std::make_unique<QStringDecoder>(bom == Bom::Utf32BE ? QStringConverter::Utf32BE
                                                                         : QStringConverter::Utf32LE);
        break;
    default:
        break; // single-byte: every piece decodes on its own
    }
}

TextReader::~TextReader() = default;

bool TextReader::read(QString& piece)
{
    if (!file_.isOpen())
        return false;
    chunk_.resize(kPieceSize);
    const qint64 got = file_.read(chunk_.data(), kPieceSize);
    if (got <= 0)
        return false;
    chunk_.resize(got);
    bytesRead_ += got;
    if (latin1_)
        piece = QString::fromLatin1(chunk_);
    else if (decoder_)
        piece = decoder_->decode(chunk_);
    else
        piece = encoding_.decode(chunk_);
    if (first_ && !piece.isEmpty()) {
        first_ = false;
        if (piece.startsWith(QChar(0xFEFF)))
            piece.remove(0, 1);
    }
    return true;
}

Probe probe(const QString& path)
{
    Probe out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    out.sample = file.read(kSampleSize);
    file.close();
    if (out.sample.isEmpty())
        return out;
    out.empty = false;
    // Only the bytes as they stand: a blank, an empty line or a byte-order mark
    // before the words makes the file delimited text.
    if (out.sample.size() >= 13
        && out.sample.left(13).compare(QByteArrayLiteral("CREATE TABLE "), Qt::CaseInsensitive) == 0) {
        out.sqlFile = true;
        return out;
    }

    const Bom bom = bomOf(out.sample);
    const bool unicode = bom != Bom::None && bom != Bom::Utf8;
    const TextEncoding encoding(bom == Bom::Utf16LE || bom == Bom::Utf16BE ? TextEncoding::Id::UTF16
                                : unicode                                  ? TextEncoding::Id::UTF32
                                                                           : TextEncoding::Id::None);
    auto openReader = [&]() {
        auto reader = std::make_unique<TextReader>(path, encoding);
        if (!unicode) {
            reader->readAsBytes();
            reader->first_ = false;
        }
        return reader;
    };
    auto skipUtf8Bom = [&](QString& piece, bool first) {
        if (first && bom == Bom::Utf8)
            piece.remove(0, 3);
    };

    // The line end: the first that stands outside quotes. The reading stops there.
    {
        auto reader = openReader();
        ImportRecords::LineEndFinder finder;
        QString piece;
        bool decided = false;
        for (bool first = true; !decided && reader->read(piece); first = false) {
            skipUtf8Bom(piece, first);
            decided = finder.feed(piece);
        }
        finder.finish();
        out.lineEnd = finder.lineEnd();
    }
    if (out.lineEnd.isEmpty())
        return out;

    // The sample line: the first record neither empty nor a comment, else the last
    // line. The reading stops once it is found.
    QString line;
    {
        auto reader = openReader();
        ImportRecords::SampleLineFinder finder(out.lineEnd);
        QString piece;
        bool found = false;
        for (bool first = true; !found && reader->read(piece); first = false) {
            skipUtf8Bom(piece, first);
            found = finder.feed(piece);
        }
        finder.finish();
        line = finder.line();
    }
    out.delimiter = ImportRecords::detectDelimiter(line);
    if (unicode) {
        // The line in the file's own encoding. Text without a mark reads as
        // little-endian, so a big-endian line keeps its mark, which reading drops.
        const bool bigEndian = bom == Bom::Utf16BE || bom == Bom::Utf32BE;
        QStringConverter::Flags flags = QStringConverter::Flag::Stateless;
        if (bigEndian)
            flags |= QStringConverter::Flag::WriteBom;
        QStringEncoder encoder(qtEncoding(bom), flags);
        out.headerLine = encoder.encode(line);
    } else {
        out.headerLine = line.toLatin1();
    }
    return out;
}

} // namespace ImportFile
