#include "app/textencodings.h"

#include "app/moduleglobal.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QSysInfo>
#include <QtEndian>

#include <cerrno>
#include <iconv.h>

namespace {

struct NamedEncoding
{
    const char* name;
    TextEncoding::Id id;
};

// The names as the import and export dialogs show and store them, in their order.
constexpr NamedEncoding kEncodings[] = {
    {"UTF8", TextEncoding::Id::UTF8},
    {"UTF16", TextEncoding::Id::UTF16},
    {"UTF32", TextEncoding::Id::UTF32},
    {"WindowsLatin1", TextEncoding::Id::WindowsLatin1},
    {"MacRoman", TextEncoding::Id::MacRoman},
    {"ASCII", TextEncoding::Id::ASCII},
    {"WindowsANSI", TextEncoding::Id::WindowsLatin1},
    {"ISOLatin1 (ISO 8859-1)", TextEncoding::Id::ISOLatin1},
    {"ISOLatin9 (ISO 8859-15)", TextEncoding::Id::ISOLatin9},
};

// glibc's names of the single-byte encodings.
const char* iconvName(TextEncoding::Id id)
{
    switch (id) {
    case TextEncoding::Id::WindowsLatin1: return "CP1252";
    case TextEncoding::Id::MacRoman: return "MACINTOSH";
    case TextEncoding::Id::ASCII: return "ASCII";
    case TextEncoding::Id::ISOLatin1: return "ISO-8859-1";
    case TextEncoding::Id::ISOLatin9: return "ISO-8859-15";
    default: return nullptr;
    }
}

// QString's own code units as iconv names them on this machine.
const char* utf16Host()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

// One iconv descriptor, closed when done.
class Iconv
{
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts as much as it can; answers false with errno set at the first
    // sequence it cannot convert, with `in` pointing at it.
    bool run(char*& in, size_t& inLeft, char*& out, size_t& outLeft)
    {
        return iconv(cd_, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
    }

private:
    iconv_t cd_;
};

// Single-byte encodings: every byte is one character or none, so the text never
// needs more code units than there are bytes.
QString decodeSingleByte(const char* encoding, const QByteArray& bytes, bool& lossless)
{
    Iconv cv(utf16Host(), encoding);
    if (!cv.ok()) {
        lossless = false;
        return QString();
    }
    QString text(bytes.size(), Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* outStart = reinterpret_cast<char*>(text.data());
    char* out = outStart;
    size_t outLeft = size_t(text.size()) * sizeof(char16_t);
    while (inLeft > 0) {
        if (cv.run(in, inLeft, out, outLeft))
            break;
        // A byte without a character in this encoding.
        lossless = false;
        *reinterpret_cast<char16_t*>(out) = char16_t(0xFFFD);
        out += sizeof(char16_t);
        outLeft -= sizeof(char16_t);
        ++in;
        --inLeft;
    }
    text.resize(qsizetype((out - outStart) / qsizetype(sizeof(char16_t))));
    return text;
}

QByteArray encodeSingleByte(const char* encoding, const QString& text, bool& lossless)
{
    Iconv cv(encoding, utf16Host());
    if (!cv.ok()) {
        lossless = false;
        return QByteArray();
    }
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = size_t(text.size()) * sizeof(char16_t);
    char* out = bytes.data();
    size_t outLeft = size_t(bytes.size());
    while (inLeft > 0) {
        if (cv.run(in, inLeft, out, outLeft))
            break;
        // A character this encoding has no byte for, or a lone surrogate: one "?"
        // for the whole character.
        lossless = false;
        size_t skip = sizeof(char16_t);
        const char16_t unit = *reinterpret_cast<const char16_t*>(in);
        if (QChar::isHighSurrogate(unit) && inLeft >= 2 * sizeof(char16_t)
            && QChar::isLowSurrogate(*reinterpret_cast<const char16_t*>(in + sizeof(char16_t))))
            skip = 2 * sizeof(char16_t);
        *out++ = '?';
        --outLeft;
        in += skip;
        inLeft -= skip;
    }
    bytes.resize(out - bytes.data());
    return bytes;
}

// UTF-16: a byte-order mark decides, else little-endian.
QStringConverter::Encoding unicodeDecoding(TextEncoding::Id id, const QByteArray& bytes)
{
    if (id == TextEncoding::Id::UTF16)
        return bytes.startsWith("\xFE\xFF") ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
    return QStringConverter::Utf8;
}

// UTF-32 by hand: Qt's decoder lets code points beyond Unicode and surrogates
// through without a word.
QString decodeUtf32(const QByteArray& bytes, bool& lossless)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    qsizetype at = 0;
    bool bigEndian = false;
    if (bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4))) {
        bigEndian = true;
        at = 4;
    } else if (bytes.startsWith(QByteArray("\xFF\xFE\x00\x00", 4))) {
        at = 4;
    }
    QString text;
    text.reserve((bytes.size() - at) / 4 + 1);
    for (; at + 4 <= bytes.size(); at += 4) {
        const char32_t c = bigEndian ? qFromBigEndian<quint32>(data + at) : qFromLittleEndian<quint32>(data + at);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            text += QChar(QChar::ReplacementCharacter);
            lossless = false;
        } else {
            text += QString::fromUcs4(&c, 1);
        }
    }
    if (at != bytes.size()) {
        text += QChar(QChar::ReplacementCharacter);
        lossless = false;
    }
    return text;
}

// Answers whether it replaced any surrogate that is not half of a pair.
bool replaceUnpairedSurrogates(QString& text)
{
    bool replaced = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        text[i] = QChar(QChar::ReplacementCharacter);
        replaced = true;
    }
    return replaced;
}

// Whether the bytes are UTF-8 that holds at least one character beyond ASCII:
// every sequence well formed (no overlong form, no surrogate, nothing beyond
// U+10FFFF). A sequence cut off by the end of the bytes counts neither way, for
// the bytes may be the beginning of a longer file.
bool isUtf8BeyondAscii(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    bool beyondAscii = false;
    for (qsizetype at = 0; at < n;) {
        const uchar lead = b[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int length = 0;
        uchar low = 0x80; // the range of the second byte, narrowed for the lead
        uchar high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong below
            else if (lead == 0xED)
                high = 0x9F; // surrogates above
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F; // beyond U+10FFFF above
        } else {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            if (at + k >= n)
                return beyondAscii;
            const uchar c = b[at + k];
            if (k == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80)
                return false;
        }
        beyondAscii = true;
        at += length;
    }
    return beyondAscii;
}

} // namespace

QString TextEncoding::standardName() const
{
    switch (id_) {
    case Id::None: return QString();
    case Id::UTF8: return QStringLiteral("UTF-8");
    case Id::UTF16: return QStringLiteral("UTF-16");
    case Id::UTF32: return QStringLiteral("UTF-32");
    case Id::WindowsLatin1: return QStringLiteral("windows-1252");
    case Id::MacRoman: return QStringLiteral("macintosh");
    case Id::ASCII: return QStringLiteral("US-ASCII");
    case Id::ISOLatin1: return QStringLiteral("ISO-8859-1");
    case Id::ISOLatin9: return QStringLiteral("ISO-8859-15");
    }
    return QString();
}

QString TextEncoding::decode(const QByteArray& bytes, bool* lossless) const
{
    bool ok = isValid();
    QString text;
    switch (id_) {
    case Id::None:
        break;
    case Id::UTF32:
        text = decodeUtf32(bytes, ok);
        break;
    case Id::UTF8:
    case Id::UTF16: {
        // Stateless: a sequence cut off at the end of the file counts as invalid.
        QStringDecoder decoder(unicodeDecoding(id_, bytes), QStringConverter::Flag::Stateless);
        text = decoder.decode(bytes);
        ok = !decoder.hasError();
        if (id_ == Id::UTF16) {
            // The decoder passes unpaired surrogates through and drops an odd last
            // byte without a word; both are damage the caller must hear about.
            if (replaceUnpairedSurrogates(text))
                ok = false;
            if (bytes.size() % 2 != 0) {
                text += QChar(QChar::ReplacementCharacter);
                ok = false;
            }
        }
        break;
    }
    default:
        text = decodeSingleByte(iconvName(id_), bytes, ok);
        break;
    }
    if (lossless)
        *lossless = ok;
    return text;
}

QByteArray TextEncoding::encode(const QString& text, bool* lossless, bool startOfFile) const
{
    bool ok = isValid();
    QByteArray bytes;
    switch (id_) {
    case Id::None:
        break;
    case Id::UTF8:
    case Id::UTF16:
    case Id::UTF32: {
        const QStringConverter::Encoding encoding = id_ == Id::UTF8    ? QStringConverter::Utf8
                                                    : id_ == Id::UTF16 ? QStringConverter::Utf16LE
                                                                       : QStringConverter::Utf32LE;
        QStringConverter::Flags flags = QStringConverter::Flag::Stateless;
        if (id_ != Id::UTF8 && startOfFile)
            flags |= QStringConverter::Flag::WriteBom;
        // Qt's UTF-16 and UTF-32 encoders write unpaired surrogates as they are.
        QString clean = text;
        const bool damaged = replaceUnpairedSurrogates(clean);
        QStringEncoder encoder(encoding, flags);
        bytes = encoder.encode(clean);
        ok = !encoder.hasError() && !damaged;
        break;
    }
    default:
        bytes = encodeSingleByte(iconvName(id_), text, ok);
        break;
    }
    if (lossless)
        *lossless = ok;
    return bytes;
}

namespace ModuleGlobal {

void TextencodingCreateArray()
{
    ArrayTextencodings.reset();
    for (const NamedEncoding& e : kEncodings)
        ArrayTextencodings.append(QString::fromLatin1(e.name));
}

TextEncoding TextencodingGet(const QString& name)
{
    for (const NamedEncoding& e : kEncodings)
        if (QString::compare(name, QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return TextEncoding(e.id);
    return TextEncoding();
}

QString TextencodingAutodetect(const QByteArray& sample)
{
    static const char* const candidates[] = {"UTF8", "WindowsLatin1", "MacRoman",
                                             "ISOLatin9 (ISO 8859-15)", "ISOLatin1 (ISO 8859-1)"};
    // ä ü ö ß ‘ ’: letters of German text and the typographic quotes that a plain
    // ASCII file lacks, each at a different byte in the candidates.
    static const char16_t telltales[] = {u'ä', u'ü', u'ö', u'ß', u'\u2018', u'\u2019'};
    // Valid UTF-8 with characters beyond ASCII is UTF-8: text in a single-byte
    // encoding seldom forms well-formed sequences, while the bytes of a UTF-8
    // character can read as one of these letters in another encoding (those of
    // 😀 hold Mac OS Roman's ü).
    if (isUtf8BeyondAscii(sample))
        return QString::fromLatin1(candidates[0]);
    for (const char* candidate : candidates) {
        const QString name = QString::fromLatin1(candidate);
        const QString text = TextencodingGet(name).decode(sample);
        for (char16_t c : telltales)
            if (text.contains(QChar(c), Qt::CaseInsensitive))
                return name;
    }
    return QString();
}

} // namespace ModuleGlobal
