#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

// The dump's text on its way to the file: a buffer that is handed to the file
// whenever it holds a piece, so that an entry of any size, a value of hundreds
// of megabytes included, passes in pieces and is never held whole. Without a
// file the text stays in the buffer, where the texts' tests read it.
class DumpOutput
{
public:
    static constexpr qsizetype kPieceSize = qsizetype(1) << 20;

    explicit DumpOutput(QIODevice* file = nullptr);

    void append(QByteArrayView bytes);
    void append(char c);
    // The bytes as upper-case hexadecimal digits, two for each.
    void appendHex(QByteArrayView bytes);
    // Hands what the buffer holds to the file; false once a write has failed.
    bool flush();
    // Whether a write to the file failed; nothing more is written after it.
    bool failed() const { return failed_; }
    // What the buffer holds: all of the text when there is no file.
    const QByteArray& held() const { return buffer_; }

private:
    QIODevice* file_;
    QByteArray buffer_;
    bool failed_ = false;
};
