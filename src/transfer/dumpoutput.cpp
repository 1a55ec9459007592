/*
 * Gathers bytes in one buffer and, when there is a file, writes it out once more bytes arrive than
 * kPieceSize leaves room for. Appending flushes before it adds, never after, so the last piece,
 * even a full one, stays held until the caller calls flush. The first failed write sets failed_
 * for good, and later calls then add and write nothing.
 */
#include "transfer/dumpoutput.h"

#include <QIODevice>
#include <algorithm>

DumpOutput::DumpOutput(QIODevice* file)
    : file_(file)
{
    if (file_)
        buffer_.reserve(kPieceSize);
}

void DumpOutput::append(QByteArrayView bytes)
{
    if (!file_) {
        buffer_.append(bytes);
        return;
    }
    while (!bytes.isEmpty() && !failed_) {
        if (buffer_.size() >= kPieceSize)
            flush();
        const qsizetype take = std::min(bytes.size(), kPieceSize - buffer_.size());
        buffer_.append(bytes.first(take));
        bytes = bytes.sliced(take);
    }
}

void DumpOutput::append(char c)
{
    if (file_ && buffer_.size() >= kPieceSize)
        flush();
    if (!failed_)
        buffer_.append(c);
}

void DumpOutput::appendHex(QByteArrayView bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    while (!bytes.isEmpty() && !failed_) {
        // Both digits of a byte go into the same piece, so with a single byte of room left the
        // buffer is flushed one short of kPieceSize. Otherwise take would be 0 and the loop would
        // not end.
        if (file_ && kPieceSize - buffer_.size() < 2)
            flush();
        const qsizetype take =
            file_ ? std::min(bytes.size(), (kPieceSize - buffer_.size()) / 2) : bytes.size();
        const qsizetype start = buffer_.size();
        buffer_.resize(start + 2 * take);
        char* out = buffer_.data() + start;
        for (const char c : bytes.first(take)) {
            const auto b = static_cast<unsigned char>(c);
            *out++ = digits[b >> 4];
            *out++ = digits[b & 0x0F];
        }
        bytes = bytes.sliced(take);
    }
}

bool DumpOutput::flush()
{
    if (failed_)
        return false;
    if (!file_ || buffer_.isEmpty())
        return true;
    // A short write counts as a failure just as -1 does: the rest of the piece is not tried again.
    if (file_->write(buffer_) != buffer_.size())
        failed_ = true;
    // Keeps its capacity: the next piece goes into the same memory.
    buffer_.resize(0);
    return !failed_;
}
