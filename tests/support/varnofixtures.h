#pragma once

#include "support/scripteddialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <zlib.h>

#if defined(__SANITIZE_ADDRESS__)
#define VARNO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNO_TEST_ASAN 1
#endif
#endif

// Helpers of the VARNO import's tests against the local test server.
namespace fixture {

// A fixture of the test server from tests/varnoimport/fixtures/; empty when missing.
inline QJsonObject varnoFixture(const QString& name)
{
    QFile file(QFileInfo(QStringLiteral(DELVORANT_VARNO_TEST_SERVER)).absolutePath()
               + QStringLiteral("/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// `text` as one gzip member.
inline QByteArray gzipMember(const QByteArray& text)
{
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(int(deflateBound(&stream, uLong(text.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.truncate(out.size() - int(stream.avail_out));
    deflateEnd(&stream);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Points the home, configuration and data folders (and so the desktop and the
// preferences folder) into a temporary folder; the server test needs python3.
inline bool useTemporaryHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    return home.isValid();
}

// One of the process's memory figures in /proc/self/status, in KB; -1 when unread.
inline qint64 memoryKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
// The most memory the process has held since the last reset (VmHWM).
inline qint64 peakMemoryKb() { return memoryKb("VmHWM:"); }
// Makes the memory in use now the peak, and answers it.
inline qint64 resetPeakMemoryKb()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    refs.close();
    return memoryKb("VmRSS:");
}

// Holds the process's address space to what it uses now plus `headroom` bytes
// while it lives, so that work whose memory grows beyond its input fails there.
// Inactive (`why()` says why) under the address sanitizer, which reserves far
// more address space than any such limit leaves, and where no limit can be set.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 headroom)
    {
#ifdef VARNO_TEST_ASAN
        Q_UNUSED(headroom)
        why_ = QStringLiteral("The address sanitizer reserves more address space than any limit leaves.");
#else
        const qint64 usedKb = memoryKb("VmSize:");
        if (usedKb <= 0 || getrlimit(RLIMIT_AS, &saved_) != 0) {
            why_ = QStringLiteral("The address space cannot be read here.");
            return;
        }
        const rlim_t wanted = rlim_t(usedKb) * 1024 + rlim_t(headroom);
        if (saved_.rlim_max != RLIM_INFINITY && saved_.rlim_max < wanted) {
            why_ = QStringLiteral("The address space cannot be limited here.");
            return;
        }
        rlimit lowered = saved_;
        lowered.rlim_cur = wanted;
        if (setrlimit(RLIMIT_AS, &lowered) != 0)
            why_ = QStringLiteral("The address space cannot be limited here.");
#endif
    }
    ~AddressSpaceLimit()
    {
        if (why_.isEmpty())
            setrlimit(RLIMIT_AS, &saved_);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    // Empty when the limit holds.
    const QString& why() const { return why_; }

private:
    rlimit saved_{};
    QString why_;
};

// The texts of the notes shown so far, in order.
inline QStringList messageTexts(ScriptedDialogs& seam)
{
    QStringList out;
    for (const ScriptedDialogs::Call& call : seam.callsOf(QStringLiteral("message")))
        out << call.text;
    return out;
}

} // namespace fixture
