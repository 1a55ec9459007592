#pragma once

#include "support/scripteddialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

// Helpers of the VARNO import's tests against the local test server.
namespace fixture {

// A fixture of the test server from tests/varnoimport/fixtures/; empty when missing.
inline QJsonObject varnoFixture(const QString& name)
{
    QFile file(QFileInfo(QStringLiteral(DELVORANT_VARNO_TEST_SERVER)).absolutePath()
               + QStringLiteral("/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Points the home, configuration and data folders (and so the desktop and the
// preferences folder) into a temporary folder; the server test needs python3.
inline bool useTemporaryHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    return home.isValid();
}

// One of the process's memory figures in /proc/self/status, in KB; -1 when unread.
inline qint64 memoryKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
// The most memory the process has held since the last reset (VmHWM).
inline qint64 peakMemoryKb() { return memoryKb("VmHWM:"); }
// Makes the memory in use now the peak, and answers it.
inline qint64 resetPeakMemoryKb()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    refs.close();
    return memoryKb("VmRSS:");
}

// The texts of the notes shown so far, in order.
inline QStringList messageTexts(ScriptedDialogs& seam)
{
    QStringList out;
    for (const ScriptedDialogs::Call& call : seam.callsOf(QStringLiteral("message")))
        out << call.text;
    return out;
}

} // namespace fixture
