#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The 100-byte header at the start of a plain SQLite database file, and what it
// says about the file behind it. An encrypted file begins with its salt instead:
// its header can only be read through its key, by the engine.
namespace DatabaseHeader {

constexpr int kSize = 100;

// Whether the bytes begin the way every plain database file begins.
bool isPlain(const QByteArray& bytes);

// What does not fit between a plain file's header and the file itself, as a short
// text for the user ("its header counts 12 pages of 4096 bytes, but …"); the
// empty text when everything fits, and for a file that is not plain. `read`
// answers `size` bytes of the database file from `offset` (fewer at its end),
// `fileSize` is the size of the file and `walSize` that of its -wal (0 when there
// is none). Reads the header and, when the file is longer than its header says,
// the one page after the counted ones.
QString damage(const std::function<QByteArray(qint64 offset, int size)>& read, qint64 fileSize,
               qint64 walSize);

} // namespace DatabaseHeader
