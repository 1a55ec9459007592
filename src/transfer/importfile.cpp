#include "transfer/importfile.h"

#include "transfer/importrecords.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <cstring>
#include <sys/stat.h>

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
    // Unbuffered: every byte is read when its piece is, so a change of the file
    // while it is read shows.
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    size_ = file_.size();
    const QByteArray head = file_.peek(4);
    const Bom bom = bomOf(head);
    switch (encoding_.id()) {
    case TextEncoding::Id::UTF8:
    case TextEncoding::Id::None: // no encoding named: the bytes as UTF-8
        decoding_ = Decoding::Utf8;
        break;
    case TextEncoding::Id::UTF16:
        decoding_ = bom == Bom::Utf16BE ? Decoding::Utf16BE : Decoding::Utf16LE;
        break;
    case TextEncoding::Id::UTF32:
        decoding_ = bom == Bom::Utf32BE ? Decoding::Utf32BE : Decoding::Utf32LE;
        break;
    default:
        break; // single-byte: every piece decodes on its own
    }
    const QStringConverter::Encoding qt = decoding_ == Decoding::Utf16LE ? QStringConverter::Utf16LE
                                          : decoding_ == Decoding::Utf16BE ? QStringConverter::Utf16BE
                                          : decoding_ == Decoding::Utf32LE ? QStringConverter::Utf32LE
                                          : decoding_ == Decoding::Utf32BE ? QStringConverter::Utf32BE
                                                                           : QStringConverter::Utf8;
    // Every chunk is decoded on its own and ends with a whole character: Qt's
    // decoder, carrying a cut sequence from one call to the next, loses the
    // character after it when the sequence proves invalid. A byte-order mark stays
    // in the decoded text and is removed once, at the start of the file.
    if (decoding_ != Decoding::SingleByte)
        decoder_ = std::make_unique<QStringDecoder>(
            qt, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
}

TextReader::~TextReader() = default;

qsizetype TextReader::wholeCharacters(const QByteArray& bytes) const
{
    const qsizetype n = bytes.size();
    if (latin1_)
        return n;
    switch (decoding_) {
    case Decoding::SingleByte:
        return n;
    case Decoding::Utf16LE:
    case Decoding::Utf16BE:
        return n & ~qsizetype(1);
    case Decoding::Utf32LE:
    case Decoding::Utf32BE:
        return n & ~qsizetype(3);
    case Decoding::Utf8:
        break;
    }
    // The last byte that is no continuation byte begins the last character: it
    // waits when fewer bytes follow it than its first byte announces.
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, n); ++back) {
        const uchar b = uchar(bytes.at(n - back));
        if ((b & 0xC0) == 0x80)
            continue;
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return back < length ? n - back : n;
    }
    return n; // continuation bytes only: none of them begins a character
}

QString TextReader::decode(QByteArrayView bytes)
{
    QString text;
    qsizetype unit = 1;
    bool cut = false;
    switch (decoding_) {
    case Decoding::SingleByte:
        text = encoding_.decode(QByteArray::fromRawData(bytes.data(), bytes.size()));
        break;
    case Decoding::Utf8:
        text = decoder_->decode(bytes);
        break;
    case Decoding::Utf16LE:
    case Decoding::Utf16BE:
    case Decoding::Utf32LE:
    case Decoding::Utf32BE:
        unit = decoding_ == Decoding::Utf16LE || decoding_ == Decoding::Utf16BE ? 2 : 4;
        text = decoder_->decode(bytes.first(bytes.size() - bytes.size() % unit));
        // A unit cut off by the end of the file.
        cut = bytes.size() % unit != 0;
        if (cut)
            text += QChar(QChar::ReplacementCharacter);
        break;
    }
    // The Unicode decoders remember whether they ever met invalid input: until
    // they do, and no unit was cut, the piece holds no replacement of theirs and
    // needs no second look.
    if (decoder_ && !decoder_->hasError() && !cut)
        return text;
    const qsizetype replacements = text.count(QChar(QChar::ReplacementCharacter));
    if (replacements == 0)
        return text;
    // Those the file holds as characters are no replacements. None of the
    // single-byte encodings has a U+FFFD of its own.
    qsizetype encoded = 0;
    const auto* b = reinterpret_cast<const uchar*>(bytes.data());
    switch (decoding_) {
    case Decoding::SingleByte:
        break;
    case Decoding::Utf8:
        encoded = bytes.count(QByteArrayView("\xEF\xBF\xBD"));
        break;
    case Decoding::Utf16LE:
    case Decoding::Utf16BE:
    case Decoding::Utf32LE:
    case Decoding::Utf32BE:
        for (qsizetype at = 0; at + unit <= bytes.size(); at += unit) {
            const quint32 value = decoding_ == Decoding::Utf16LE   ? qFromLittleEndian<quint16>(b + at)
                                  : decoding_ == Decoding::Utf16BE ? qFromBigEndian<quint16>(b + at)
                                  : decoding_ == Decoding::Utf32LE ? qFromLittleEndian<quint32>(b + at)
                                                                   : qFromBigEndian<quint32>(b + at);
            encoded += value == QChar::ReplacementCharacter;
        }
        break;
    }
    replaced_ += replacements - encoded;
    return text;
}

bool TextReader::read(QString& piece)
{
    if (!file_.isOpen() || ended_)
        return false;
    const qsizetype kept = rest_.size();
    chunk_.resize(kept + kPieceSize);
    if (kept > 0)
        std::memcpy(chunk_.data(), rest_.constData(), size_t(kept));
    const qint64 got = file_.read(chunk_.data() + kept, kPieceSize);
    if (got <= 0) {
        ended_ = true;
        if (kept == 0)
            return false;
        // The file ends inside a character.
        piece = decode(rest_);
        rest_.clear();
        return true;
    }
    chunk_.resize(kept + got);
    bytesRead_ += got;
    if (latin1_) {
        piece = QString::fromLatin1(chunk_);
    } else {
        const qsizetype whole = wholeCharacters(chunk_);
        rest_ = chunk_.sliced(whole);
        piece = decode(QByteArrayView(chunk_).first(whole));
    }
    if (first_ && !piece.isEmpty()) {
        first_ = false;
        if (piece.startsWith(QChar(0xFEFF)))
            piece.remove(0, 1);
    }
    return true;
}

bool isSpecialFile(const QString& path)
{
    // stat follows links, so a link answers for what it points to; it opens nothing.
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return !S_ISREG(st.st_mode);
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
