#pragma once

#include <QProcess>
#include <QString>

// Another program with a file open, doing nothing with it: a process that keeps
// the file as its input until the holder ends it.
class FileHolder
{
public:
    explicit FileHolder(const QString& file)
    {
        process_.setStandardInputFile(file);
        process_.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        started_ = process_.waitForStarted(10000);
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
