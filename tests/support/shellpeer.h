#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

// Another program on a database file: the sqlcipher shell kept running with its
// input open, so that it can sit idle, inside a read or inside a write transaction
// while the program works on the file.
class ShellPeer
{
public:
    ShellPeer(const QString& file, const QString& key)
    {
        shell_.setProcessChannelMode(QProcess::MergedChannels);
        shell_.start(QStringLiteral("sqlcipher"), {file});
        if (!key.isEmpty())
            run(QStringLiteral("PRAGMA key = '%1';").arg(key)); // answers "ok"
        // A lock of ours left behind shows as an error after this long.
        run(QStringLiteral(".timeout 2000"));
    }
    ~ShellPeer()
    {
        shell_.closeWriteChannel();
        if (!shell_.waitForFinished(5000))
            shell_.kill();
    }
    ShellPeer(const ShellPeer&) = delete;
    ShellPeer& operator=(const ShellPeer&) = delete;

    // Runs the lines and answers what the shell printed for them, once it has: the
    // statements have run by then, and the locks they take are held.
    QString run(const QString& lines)
    {
        const QByteArray marker = "--- done " + QByteArray::number(++count_);
        shell_.write(lines.toUtf8() + "\n.print " + marker + "\n");
        QByteArray out;
        const QDeadlineTimer deadline(20000);
        while (!out.contains(marker) && !deadline.hasExpired()) {
            if (!shell_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
                && shell_.state() != QProcess::Running)
                break;
            out += shell_.readAll();
        }
        if (!out.contains(marker))
            return QStringLiteral("error: no answer from the shell: ") + QString::fromUtf8(out);
        return QString::fromUtf8(out.left(out.indexOf(marker))).trimmed();
    }

private:
    QProcess shell_;
    int count_ = 0;
};
