#pragma once

#include "app/textencodings.h"

#include <QByteArray>
#include <QChar>
#include <QFile>
#include <QString>
#include <memory>

class QStringDecoder;

// Reading a text file to import: the look at its beginning before the import
// dialog opens, and the decoded text in pieces while the lines are imported. The
// file is read piece by piece and never held whole.
namespace ImportFile {

// What the beginning of the file says before the dialog opens.
struct Probe
{
    bool empty = true;       // missing, unreadable or empty: nothing to do
    bool sqlFile = false;    // begins with "CREATE TABLE " (letter case ignored)
    QString lineEnd;         // empty when the text holds no line end
    QChar delimiter;
    QByteArray headerLine;   // the sample line as the file's bytes, without a byte-order
                             // mark unless the file is big-endian UTF-16 or UTF-32
    QByteArray sample;       // the first 100,000 bytes, undecoded
};

// Whether the name stands for something that is there but no regular file (a
// FIFO, a device, a socket, a folder, or a link to one of them). Such a thing is
// never opened: opening a FIFO waits for a writer, and a device such as /dev/zero
// gives bytes without end. A name that is not there is no special file.
bool isSpecialFile(const QString& path);

// Looks at the file. A file that begins with a UTF-16 or UTF-32 byte-order mark
// is looked at as that text; any other file byte by byte (a UTF-8 byte-order mark
// left out), which finds the line end and delimiter in every encoding the
// import offers.
Probe probe(const QString& path);

// A file's text, decoded piece by piece in one encoding. A byte-order mark at the
// start is not part of the text. UTF16 and UTF32 take their byte order from the
// mark and read little-endian without one. Bytes that are no character in the
// encoding read as U+FFFD, also a character cut off by the end of the file.
class TextReader
{
public:
    TextReader(const QString& path, const TextEncoding& encoding);
    ~TextReader();

    bool isOpen() const { return file_.isOpen(); }
    // The next piece of the text; false at the end of the file (or a read failure).
    bool read(QString& piece);
    // The file's size when it was opened, and the bytes read since.
    qint64 size() const { return size_; }
    qint64 bytesRead() const { return bytesRead_; }
    // After the last piece: fewer bytes came than the file had when it was opened.
    bool endedEarly() const { return bytesRead_ < size_; }
    // The U+FFFD that stand for bytes the encoding has no character for; a U+FFFD
    // that the file holds as a character does not count.
    qint64 replacedCharacters() const { return replaced_; }

private:
    enum class Decoding { SingleByte, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };
    // The length of the chunk's bytes that end with a whole character; the rest
    // waits for the next chunk.
    qsizetype wholeCharacters(const QByteArray& bytes) const;
    QString decode(QByteArrayView bytes);

    QFile file_;
    TextEncoding encoding_;
    Decoding decoding_ = Decoding::SingleByte;
    std::unique_ptr<QStringDecoder> decoder_;
    qint64 size_ = 0;
    qint64 bytesRead_ = 0;
    qint64 replaced_ = 0;
    bool first_ = true;
    bool latin1_ = false;
    bool ended_ = false;
    QByteArray chunk_;
    QByteArray rest_; // the start of a character cut off by the end of the last chunk

    friend Probe probe(const QString& path);
    // Reads the file as Latin-1: every byte one character.
    void readAsBytes() { latin1_ = true; }
};

} // namespace ImportFile
