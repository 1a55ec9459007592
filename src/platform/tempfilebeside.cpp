#include "platform/tempfilebeside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The random part of the name: as many letters and digits as the template has X.
constexpr int kRandomChars = 6;

// Everything of the name before its random part: hidden, the target's name, and
// the program's mark with the kind of copy.
QString namePrefix(const QString& target, TempFileBeside::Kind kind)
{
    const QLatin1String mark(kind == TempFileBeside::Kind::Backup ? ".delvorant-backup-"
                                                                  : ".delvorant-conversion-");
    return QLatin1Char('.') + QFileInfo(target).fileName() + mark;
}

bool isCopyName(const QString& name, const QString& prefix)
{
    if (name.size() != prefix.size() + kRandomChars || !name.startsWith(prefix))
        return false;
    for (int i = prefix.size(); i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

// Whether the name still leads to the file open on `fd`, and it is a regular file.
bool leadsTo(const QByteArray& path, int fd)
{
    struct stat byName;
    struct stat open;
    return ::lstat(path.constData(), &byName) == 0 && ::fstat(fd, &open) == 0
           && S_ISREG(byName.st_mode) && byName.st_dev == open.st_dev && byName.st_ino == open.st_ino;
}

// Whether the file open on `fd` belongs to this user, as every copy this program
// makes does.
bool ownedBySelf(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
}

// The companions first: should the removal stop half-way, the copy that is left
// is still found by its name the next time.
void removeWithCompanions(const QString& path)
{
    QFile::remove(path + QLatin1String("-journal"));
    QFile::remove(path + QLatin1String("-wal"));
    QFile::remove(path + QLatin1String("-shm"));
    QFile::remove(path);
}

} // namespace

TempFileBeside::TempFileBeside(const QString& target, Kind kind)
{
    const QString folder = QFileInfo(target).absolutePath();
    // Another run may take the lock of a file just made, before its maker does,
    // and remove it as a leftover; the maker then sees the lock taken or its
    // name leading elsewhere, and makes another. A file system without flock
    // takes the copy unlocked; no run removes anything there.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QByteArray name = QFile::encodeName(folder + QLatin1Char('/') + namePrefix(target, kind)
                                            + QString(kRandomChars, QLatin1Char('X')));
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return;
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!taken && leadsTo(name, fd)) {
            fd_ = fd;
            path_ = QFile::decodeName(name);
            return;
        }
        ::close(fd);
    }
}

TempFileBeside::~TempFileBeside()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TempFileBeside::remove() const
{
    if (!path_.isEmpty())
        removeWithCompanions(path_);
}

void TempFileBeside::removeLeftovers(const QString& target, Kind kind)
{
    const QDir folder = QFileInfo(target).absoluteDir();
    const QString prefix = namePrefix(target, kind);
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!isCopyName(name, prefix))
            continue;
        const QString path = folder.filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Removed under the lock, so that no run can take the file meanwhile.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && leadsTo(encoded, fd) && ownedBySelf(fd))
            removeWithCompanions(path);
        ::close(fd);
    }
}
