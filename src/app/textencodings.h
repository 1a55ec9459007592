#pragma once

#include <QByteArray>
#include <QString>

// One of the program's named text encodings, converting file bytes to text and back.
// A default-constructed value is "no encoding": every conversion on it answers
// empty and reports a loss.
class TextEncoding
{
public:
    enum class Id { None, UTF8, UTF16, UTF32, WindowsLatin1, MacRoman, ASCII, ISOLatin1, ISOLatin9 };

    TextEncoding() = default;
    explicit TextEncoding(Id id) : id_(id) {}

    Id id() const { return id_; }
    bool isValid() const { return id_ != Id::None; }
    // The encoding's standard name ("UTF-8", "windows-1252", "macintosh", ...).
    QString standardName() const;

    // The bytes of a whole file as text. UTF16 and UTF32 honour a byte-order mark
    // and read little-endian without one; the mark itself is not part of the text.
    // `lossless` becomes false when a byte sequence has no character in the
    // encoding; such a sequence reads as U+FFFD.
    QString decode(const QByteArray& bytes, bool* lossless = nullptr) const;
    // The text as bytes. UTF16 and UTF32 are written little-endian and start with a
    // byte-order mark when `startOfFile` is true (pass false for later chunks of
    // the same file). `lossless` becomes false when a character has no place in the
    // encoding; such a character is written as "?" (an unpaired surrogate as U+FFFD
    // in UTF8, UTF16 and UTF32).
    QByteArray encode(const QString& text, bool* lossless = nullptr, bool startOfFile = true) const;

    bool operator==(const TextEncoding& other) const { return id_ == other.id_; }

private:
    Id id_ = Id::None;
};

namespace ModuleGlobal {

// Fills ArrayTextencodings with the nine encoding names at indexes 1 to 9.
void TextencodingCreateArray();
// The encoding for one of the nine names, letter case ignored; none for any other text.
TextEncoding TextencodingGet(const QString& name);
// The name of the encoding guessed for the beginning of a file to import: "UTF8"
// for valid UTF-8 with characters beyond ASCII (a character cut off at the end of
// the sample aside); otherwise the first of "UTF8", "WindowsLatin1", "MacRoman",
// "ISOLatin9 (ISO 8859-15)" and "ISOLatin1 (ISO 8859-1)" under which the bytes
// hold a German letter or a typographic single quote; the empty text when none does.
QString TextencodingAutodetect(const QByteArray& sample);

} // namespace ModuleGlobal
