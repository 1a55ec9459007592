#include "platform/printoutputfile.h"

#include "platform/filemode.h"
#include "platform/savefilecommit.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

// The PDF writer does not tell when a write of its file failed (a full disk):
// a file that reached the disk whole ends with the end-of-file marker, which
// the writer puts last, and a cut-off one does not.
static bool pdfWrittenWhole(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const qint64 tail = std::min<qint64>(file.size(), 1024);
    if (file.seek(file.size() - tail) && file.read(tail).contains("%%EOF"))
        return true;
    // The writer's own failure is not known: a byte added to the file that is
    // thrown away anyway meets the system's refusal (a full disk), named then.
    file.close();
    if (!file.open(QIODevice::Append)) {
        error = file.errorString();
        return false;
    }
    const QString cause = writeFailureCause(file);
    error = cause == file.errorString() ? QStringLiteral("The file could not be written in full.")
                                        : cause;
    return false;
}

bool PrintOutputFile::commit()
{
    if (temp_.isEmpty())
        return ready_;
    if (!pdfWrittenWhole(temp_, error_))
        return false;
    const QByteArray from = QFile::encodeName(temp_);
    const QByteArray to = QFile::encodeName(target_);
    if (::chmod(from.constData(), replacementFileMode(target_)) != 0
        || std::rename(from.constData(), to.constData()) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    temp_.clear();
    return true;
}
