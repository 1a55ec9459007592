#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// The local VARNO test server (tests/varnoimport/varno_test_server.py) run by python3
// on 127.0.0.1 with a port the system chooses. The fixture file it answers from is
// read again for every request, so a test may rewrite it between requests.
class VarnoTestServer
{
public:
    VarnoTestServer();
    ~VarnoTestServer();
    VarnoTestServer(const VarnoTestServer&) = delete;
    VarnoTestServer& operator=(const VarnoTestServer&) = delete;

    // The python3 program, or "" when the machine has none (tests then QSKIP).
    static QString python();

    // Starts the server on the fixture file; false when python3 is missing or the
    // server did not announce its port. It listens on 127.0.0.1 unless another
    // local address is given.
    bool start(const QString& fixturePath, const QString& address = QStringLiteral("127.0.0.1"));
    // Writes the fixture into a file of the server's own and starts on it.
    bool start(const QJsonObject& fixture, const QString& address = QStringLiteral("127.0.0.1"));
    int port() const { return port_; }
    void stop();

    // Replaces the fixture file's content.
    bool setFixture(const QJsonObject& fixture);
    // One object per request received so far, in order: {"path": raw path,
    // "parts": the decoded parts, or null when the path could not be decoded,
    // "acceptEncoding": the request's Accept-Encoding header, or null}.
    QList<QJsonObject> requests() const;
    // Forgets the requests received so far.
    void clearRequests();

    // Writes "VARNO Server.json" into the preferences folder (which the test points
    // XDG_DATA_HOME at): the server's address, its port, plain HTTP, and the given
    // keys on top.
    bool writeServerSettings(const QJsonObject& extra = {}) const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> process_;
    QString fixturePath_;
    QString logPath_;
    QString address_;
    int port_ = 0;
};

namespace fixture {
// Writes an object as the settings file "VARNO Server.json" in the preferences
// folder, readable by the user only, replacing the file in one step.
bool writeVarnoSettings(const QJsonObject& settings);
} // namespace fixture
