#pragma once

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>

// Another program with a file open, doing nothing with it: a process that keeps
// the file as its input (read-only, as a pager or tail -f has it), or open for
// appending (as a program that writes a log has it), until the holder ends it.
class FileHolder
{
public:
    enum class Access { Read, Write };

    explicit FileHolder(const QString& file, Access access = Access::Read)
    {
        if (access == Access::Read) {
            process_.setStandardInputFile(file);
            process_.start(QStringLiteral("sleep"), {QStringLiteral("600")});
            started_ = process_.waitForStarted(10000);
            return;
        }
        // The shell opens the file as descriptor 3 and becomes the sleep that
        // keeps it, so that ending the process lets go of the file.
        process_.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                              QStringLiteral("exec 3>>\"$1\"; exec sleep 600"),
                                              QStringLiteral("sh"), file});
        if (!process_.waitForStarted(10000))
            return;
        const QString descriptor = QStringLiteral("/proc/%1/fd/3").arg(process_.processId());
        const QDeadlineTimer deadline(30000);
        while (!started_ && !deadline.hasExpired() && process_.state() == QProcess::Running) {
            started_ = QFileInfo(descriptor).symLinkTarget() == QFileInfo(file).canonicalFilePath();
            if (!started_)
                QThread::msleep(5);
        }
    }
    ~FileHolder()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    bool holds() const { return started_; }

private:
    QProcess process_;
    bool started_ = false;
};
