#include "platform/printoutputfile.h"

#include "platform/filemode.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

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
    if (::chmod(from.constData(), replacementFileMode(target_)) != 0
        || std::rename(from.constData(), to.constData()) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    temp_.clear();
    return true;
}
