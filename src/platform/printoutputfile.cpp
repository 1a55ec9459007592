#include "platform/printoutputfile.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// The mode the finished file gets: the target's own, else that of a new file of
// this process.
mode_t modeFor(const QString& target)
{
    struct stat st;
    if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

PrintOutputFile::PrintOutputFile(QPrinter& printer) : printer_(printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    target_ = printer.outputFileName();
    const QFileInfo info(target_);
    QTemporaryFile temp(info.absolutePath() + QLatin1String("/.") + info.fileName()
                        + QLatin1String(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open()) {
        error_ = temp.errorString();
        ready_ = false;
        target_.clear();
        return;
    }
    temp_ = temp.fileName();
    temp.close();
    printer.setOutputFileName(temp_);
}

PrintOutputFile::~PrintOutputFile()
{
    if (!temp_.isEmpty())
        QFile::remove(temp_);
    if (!target_.isEmpty())
        printer_.setOutputFileName(target_);
}

bool PrintOutputFile::commit()
{
    if (temp_.isEmpty())
        return ready_;
    const QByteArray from = QFile::encodeName(temp_);
    const QByteArray to = QFile::encodeName(target_);
    if (::chmod(from.constData(), modeFor(target_)) != 0
        || std::rename(from.constData(), to.constData()) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    temp_.clear();
    return true;
}
