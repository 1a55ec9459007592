/*
 * Finishes a file write: data is flushed and checked before it may replace the target, and a
 * failed write is probed for the system's reason.
 */
#include "platform/savefilecommit.h"

#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

QString writeFailureCause(QFileDevice& file)
{
    const QString qtCause = file.errorString();
    const int fd = file.isOpen() ? file.handle() : -1;
    if (fd < 0)
        return qtCause;
    const char probe = '\n';
    ssize_t written;
    // A write interrupted by a signal tells nothing about the disk, so it is tried again.
    do
        written = ::write(fd, &probe, 1);
    while (written < 0 && errno == EINTR);
    if (written < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // The probe byte was accepted, so Qt's text is all there is.
    return qtCause;
}

bool commitSaveFile(QSaveFile& file, QString* reason)
{
    if (!file.isOpen() || file.error() != QFileDevice::NoError || !file.flush()
        || file.error() != QFileDevice::NoError) {
        // Cancelling overwrites the error: the cause is taken first.
        const QString why = writeFailureCause(file);
        if (reason)
            *reason = why;
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}
