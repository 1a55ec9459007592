#include "platform/sqlitedatabase.h"
#include "platform/sqliteinternal.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Who has a database file open: the connections of this process, and other
// processes. A file is only ever looked at from the outside (stat, the kernel's
// tables); opening and closing it here would drop the locks this process holds
// on it.

namespace {

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

struct FileId
{
    dev_t dev;
    ino_t ino;
};

// The database a name belongs to: the name itself, or the database of which it
// names the journal, write-ahead log or shared-memory file.
QString databaseOf(const QString& path)
{
    for (const char* suffix : kCompanions) {
        const QLatin1String end(suffix);
        if (path.endsWith(end))
            return path.chopped(end.size());
    }
    return path;
}

// The existing files among a database and its companions, by device and inode,
// so that a hard link or another spelling of a name is the same file.
QList<FileId> databaseFiles(const QString& database)
{
    QList<FileId> ids;
    QStringList names = {database};
    for (const char* suffix : kCompanions)
        names << database + QLatin1String(suffix);
    for (const QString& name : names) {
        struct stat st;
        if (::stat(QFile::encodeName(name).constData(), &st) == 0)
            ids.append({st.st_dev, st.st_ino});
    }
    return ids;
}

bool isOneOf(const QList<FileId>& files, dev_t dev, ino_t ino)
{
    for (const FileId& f : files)
        if (f.dev == dev && f.ino == ino)
            return true;
    return false;
}

// Whether the kernel's lock table holds a lock of another process on one of the
// files. Every process shows there, also one whose descriptors we may not read.
// A line reads "1: POSIX  ADVISORY  WRITE 7202 fe:00:5318156 0 EOF" (a waiting
// lock has "->" after the number); the device is written as its major and minor
// number in hex. A lock whose holder is not known to us (-1, 0) counts as
// another's.
bool lockedByAnotherProcess(const QList<FileId>& files)
{
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QList<QByteArray> id = fields.at(i).split(':');
            if (id.size() != 3)
                continue;
            bool ok = true;
            const unsigned major = id.at(0).toUInt(&ok, 16);
            const unsigned minor = ok ? id.at(1).toUInt(&ok, 16) : 0;
            const qulonglong inode = ok ? id.at(2).toULongLong(&ok) : 0;
            if (ok && fields.at(i - 1) != self
                && isOneOf(files, makedev(major, minor), ino_t(inode)))
                return true;
            break;
        }
    }
    return false;
}

// Whether the descriptor `fd` of a process was opened with write access: the
// open mode is in /proc/<pid>/fdinfo/<fd>, on the line "flags:" in octal. A mode
// that cannot be read counts as writing.
bool opensForWriting(const QByteArray& process, const char* fd)
{
    QFile info(QByteArray("/proc/") + process + "/fdinfo/" + fd);
    if (!info.open(QIODevice::ReadOnly))
        return true;
    for (const QByteArray& line : info.readAll().split('\n')) {
        if (!line.startsWith("flags:"))
            continue;
        bool ok = false;
        const uint flags = line.mid(6).trimmed().toUInt(&ok, 8);
        return !ok || (flags & O_ACCMODE) != O_RDONLY;
    }
    return true;
}

// Whether another process has a descriptor open on one of the files, read from
// /proc/<pid>/fd; with `writersOnly`, one opened with write access. An idle
// connection in rollback mode holds no lock, only its descriptor. The
// descriptors of another user's processes cannot be read; their locks still show
// in the lock table.
bool openInAnotherProcess(const QList<FileId>& files, bool writersOnly)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    const long self = long(::getpid());
    bool found = false;
    while (!found) {
        const dirent* process = ::readdir(proc);
        if (!process)
            break;
        char* end = nullptr;
        const long pid = std::strtol(process->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        const QByteArray folder = QByteArray("/proc/") + process->d_name + "/fd/";
        DIR* fds = ::opendir(folder.constData());
        if (!fds)
            continue;
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            const QByteArray entry = folder + fd->d_name;
            // Only a descriptor of a file has a path; pipes and sockets are
            // passed over without a look at them.
            char first = '\0';
            struct stat st;
            if (::readlink(entry.constData(), &first, 1) == 1 && first == '/'
                && ::stat(entry.constData(), &st) == 0 && isOneOf(files, st.st_dev, st.st_ino)
                && (!writersOnly || opensForWriting(process->d_name, fd->d_name))) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

} // namespace

bool SQLiteDatabase::fileInUse(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString key = sqlitelayer::fileKey(path);
    if (sqlitelayer::openFiles().contains(key))
        return true;
    for (const char* suffix : kCompanions) {
        const QLatin1String end(suffix);
        if (key.endsWith(end)
            && sqlitelayer::openFiles().contains(sqlitelayer::fileKey(key.chopped(end.size()))))
            return true;
    }
    return false;
}

bool SQLiteDatabase::fileInUseByAnotherProcess(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QList<FileId> files = databaseFiles(databaseOf(path));
    return !files.isEmpty() && (lockedByAnotherProcess(files) || openInAnotherProcess(files, false));
}

bool SQLiteDatabase::fileHeldForWritingByAnotherProcess(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QList<FileId> files = databaseFiles(databaseOf(path));
    return !files.isEmpty() && (lockedByAnotherProcess(files) || openInAnotherProcess(files, true));
}
