#pragma once

#include <QFile>
#include <QString>
#include <sys/stat.h>

// The mode a file written in place of `target` gets: the target's own, else that
// of a new file of this process.
inline mode_t replacementFileMode(const QString& target)
{
    struct stat st;
    if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
