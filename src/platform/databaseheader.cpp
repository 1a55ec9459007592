#include "platform/databaseheader.h"

namespace {

quint32 bigEndian(const QByteArray& bytes, int offset, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

bool allZero(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (c != 0)
            return false;
    return true;
}

} // namespace

namespace DatabaseHeader {

bool isPlain(const QByteArray& bytes)
{
    static const QByteArray magic("SQLite format 3\0", 16);
    return bytes.startsWith(magic);
}

QString damage(const std::function<QByteArray(qint64 offset, int size)>& read, qint64 fileSize,
               qint64 walSize)
{
    const QByteArray header = read(0, kSize);
    if (header.size() < kSize || !isPlain(header))
        return QString();

    const quint32 sizeField = bigEndian(header, 16, 2);
    const qint64 pageSize = sizeField == 1 ? 65536 : sizeField;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("its header gives a page size of %1 bytes").arg(sizeField);

    // The page count in the header holds only while the version-valid-for number
    // equals the change counter. Writers older than SQLite 3.7.0 did not keep the
    // count and leave the two apart; the engine then goes by the file's size, and
    // so is there nothing to compare.
    const quint32 pages = bigEndian(header, 28, 4);
    if (pages == 0 || bigEndian(header, 24, 4) != bigEndian(header, 92, 4))
        return QString();

    // Page 1 is never free, and every page the header points at lies within the
    // pages it counts.
    const quint32 freelistTrunk = bigEndian(header, 32, 4);
    const quint32 freePages = bigEndian(header, 36, 4);
    if (freelistTrunk > pages || freePages >= pages)
        return QStringLiteral("its header lists free pages beyond the %1 pages it counts")
            .arg(pages);
    const quint32 largestRoot = bigEndian(header, 52, 4);
    if (largestRoot > pages)
        return QStringLiteral("its header names page %1 as a table's root, beyond the %2 pages "
                              "it counts")
            .arg(largestRoot)
            .arg(pages);

    // In multi-user (write-ahead log) mode committed pages may live in the -wal
    // alone, and the file may be longer than its pages until a checkpoint cuts it:
    // while the -wal holds a frame, the file's size says nothing.
    const bool walMode = header.at(18) == 2 && header.at(19) == 2;
    constexpr qint64 kWalHeader = 32;
    constexpr qint64 kFrameHeader = 24;
    if (walMode && walSize >= kWalHeader + kFrameHeader + pageSize)
        return QString();

    const qint64 counted = qint64(pages) * pageSize;
    if (fileSize < counted)
        return QStringLiteral("its header counts %1 pages of %2 bytes, but the file holds only "
                              "%3 bytes")
            .arg(pages)
            .arg(pageSize)
            .arg(fileSize);
    // A writer that grows its files in chunks leaves zeros after the last page;
    // data there means the count is wrong, and the engine would write new pages
    // over pages still in use.
    if (fileSize > counted && !allZero(read(counted, int(pageSize))))
        return QStringLiteral("its header counts %1 pages of %2 bytes, but the file holds %3 "
                              "bytes, with data after the last counted page")
            .arg(pages)
            .arg(pageSize)
            .arg(fileSize);
    return QString();
}

} // namespace DatabaseHeader
