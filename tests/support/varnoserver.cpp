/*
 * Runs the Python test server as a child process and exchanges data with it through files: a JSON
 * fixture and a request log holding one JSON object per line. `start` ends any earlier run,
 * launches the script and waits for the port it prints. `writeServerSettings` passes that port and
 * the address on to the import's settings, so it belongs after a successful start.
 */
#include "support/varnoserver.h"

#include "app/preferences.h"
#include "varnoimport/varnotosqlite.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Writes the text beside the target with owner-only permissions and renames it
// over the target.
bool writePrivateFile(const QString& path, const QByteArray& text)
{
    const QString temp = path + QLatin1String(".tmp");
    // A leftover temporary file would make the open below fail, because NewOnly refuses an
    // existing file.
    QFile::remove(temp);
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // The flush is part of the test because `write` may only fill a buffer, and a full disk can
    // show up first when that is emptied.
    const bool written = file.write(text) == text.size() && file.flush();
    file.close();
    // std::rename replaces an existing target in one step, where QFile::rename would refuse it.
    if (!written || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

QByteArray jsonText(const QJsonObject& object) { return QJsonDocument(object).toJson(); }

} // namespace

namespace fixture {
bool writeVarnoSettings(const QJsonObject& settings)
{
    QDir().mkpath(PreferencesModule::folderPath());
    return writePrivateFile(VARNOtoSQlite::ServerSettingsPath(), jsonText(settings));
}
} // namespace fixture

VarnoTestServer::VarnoTestServer() : dir_(std::make_unique<QTemporaryDir>()) {}

VarnoTestServer::~VarnoTestServer() { stop(); }

QString VarnoTestServer::python() { return QStandardPaths::findExecutable(QStringLiteral("python3")); }

bool VarnoTestServer::start(const QJsonObject& fixture, const QString& address)
{
    const QString path = dir_->filePath(QStringLiteral("fixture.json"));
    // Set before `setFixture`, which writes to whatever path is stored; otherwise a file named in
    // an earlier start would be overwritten.
    fixturePath_ = path;
    return setFixture(fixture) && start(path, address);
}

bool VarnoTestServer::start(const QString& fixturePath, const QString& address)
{
    stop();
    const QString program = python();
    if (program.isEmpty() || !dir_->isValid())
        return false;
    fixturePath_ = fixturePath;
    address_ = address;
    logPath_ = dir_->filePath(QStringLiteral("requests.jsonl"));
    QFile::remove(logPath_);
    QFile(logPath_).open(QIODevice::WriteOnly);

    process_ = std::make_unique<QProcess>();
    // The script's errors go to the test's own error output, which leaves standard output to the
    // port line.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(program, {QStringLiteral(DELVORANT_VARNO_TEST_SERVER), QStringLiteral("--fixture"),
                              fixturePath_, QStringLiteral("--log"), logPath_, QStringLiteral("--host"),
                              address_});
    if (!process_->waitForStarted(10000))
        return false;
    // The server prints "PORT <n>" once it listens.
    QByteArray line;
    while (!line.endsWith('\n')) {
        // Buffered bytes are checked first, since waitForReadyRead waits for new data. A line may
        // arrive in pieces, so reading goes on until its newline, a timeout or the end of the
        // process.
        if (process_->bytesAvailable() == 0 && !process_->waitForReadyRead(15000))
            break;
        line += process_->readLine();
    }
    if (!line.startsWith("PORT ")) {
        stop();
        return false;
    }
    // "PORT 8123\n" gives 8123 after the first five characters are cut; text that is no number
    // gives 0 and so a failed start.
    port_ = line.mid(5).trimmed().toInt();
    return port_ > 0;
}

void VarnoTestServer::stop()
{
    if (process_) {
        if (process_->state() != QProcess::NotRunning) {
            process_->terminate();
            // A server that ignores the polite request for five seconds is killed.
            if (!process_->waitForFinished(5000)) {
                process_->kill();
                process_->waitForFinished(5000);
            }
        }
        process_.reset();
    }
    port_ = 0;
}

bool VarnoTestServer::setFixture(const QJsonObject& fixture)
{
    if (fixturePath_.isEmpty())
        fixturePath_ = dir_->filePath(QStringLiteral("fixture.json"));
    return writePrivateFile(fixturePath_, jsonText(fixture));
}

QList<QJsonObject> VarnoTestServer::requests() const
{
    QList<QJsonObject> list;
    QFile file(logPath_);
    if (!file.open(QIODevice::ReadOnly))
        return list;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Blank lines are skipped, while a line that is not valid JSON yields an empty object.
        if (!line.isEmpty())
            list.append(QJsonDocument::fromJson(line).object());
    }
    return list;
}

void VarnoTestServer::clearRequests()
{
    QFile file(logPath_);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool VarnoTestServer::writeServerSettings(const QJsonObject& extra) const
{
    QJsonObject settings{{QStringLiteral("host"), address_},
                         {QStringLiteral("port"), port_},
                         {QStringLiteral("https"), false}};
    // Inserted last so that `extra` wins: a "port" in it replaces the running server's port.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        settings.insert(it.key(), it.value());
    return fixture::writeVarnoSettings(settings);
}
