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

// The texts of the notes shown so far, in order.
inline QStringList messageTexts(ScriptedDialogs& seam)
{
    QStringList out;
    for (const ScriptedDialogs::Call& call : seam.callsOf(QStringLiteral("message")))
        out << call.text;
    return out;
}

} // namespace fixture
