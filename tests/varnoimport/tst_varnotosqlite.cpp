#include "app/netzwerk.h"
#include "app/preferences.h"
#include "app/windowerrorlog.h"
#include "support/scripteddialogs.h"
#include "support/varnofixtures.h"
#include "support/varnoserver.h"
#include "varnoimport/varnotosqlite.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTime>
#include <QtTest>

using namespace VARNOtoSQlite;

Q_DECLARE_METATYPE(VARNOtoSQlite::RequestFailure)

namespace {

const QString kPrefix = QStringLiteral("/4DACTION/meinVARNO_Connect/");

// Everything Qt logs while a test runs.
QStringList& capturedLog()
{
    static QStringList lines;
    return lines;
}
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text) { capturedLog() << text; }

const char* const kFieldsT1 = "Nummer\tx\tGanzzahl\tx\t0\rName\tx\tAlpha\tx\t40";

QJsonObject baseFixture()
{
    return QJsonObject{
        {"tables", "T1\rMenuItems\r\rT2"},
        {"fields", QJsonObject{{"T1", kFieldsT1},
                               {"Bestände", "Menge\tx\tZahl\tx\t0"}}},
        {"count", QJsonObject{{"T1", "250"}}},
        {"records", QJsonObject{{"T1", QJsonArray{QJsonArray{"uuid-1", "1", "Anna"},
                                                  QJsonArray{"uuid-2", "2", "O'Brien"},
                                                  QJsonArray{"uuid-3", "3", "Jürgen"}}}}},
    };
}

QStringList partsOf(const QJsonObject& request)
{
    QStringList parts;
    for (const QJsonValue& v : request.value("parts").toArray())
        parts << v.toString();
    return parts;
}

} // namespace

// The requests to the VARNO server and how its replies become text, against the
// local test server.
class TestVarnoToSQlite : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir data_;
    VarnoTestServer server_;

    // Writes the settings (host 127.0.0.1 and the server's port under the given
    // keys) and assigns them as a run does.
    void useSettings(const QJsonObject& extra = {})
    {
        QVERIFY(server_.writeServerSettings(extra));
        AssignServerSettings();
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        if (VarnoTestServer::python().isEmpty())
            QSKIP("python3 is not installed: the local VARNO test server cannot run");
        QVERIFY(server_.start(baseFixture()));
    }

    void init()
    {
        // A server on 127.0.0.1 is reachable whatever the machine's network says.
        ConnectedProbe() = [] { return false; };
        RequestTimeoutMs() = 60000;
        QVERIFY(server_.setFixture(baseFixture()));
        server_.clearRequests();
        useSettings({{"client", "Mandant A"}, {"user", "Benutzer B"}, {"password", "Kennwort C"}});
    }

    void cleanup()
    {
        ConnectedProbe() = &Netzwerk::Connected;
        // A settings row that failed may have left its folder in the file's place.
        if (QFileInfo(ServerSettingsPath()).isDir())
            QDir().rmdir(ServerSettingsPath());
    }

    void requests_data()
    {
        QTest::addColumn<QStringList>("args");     // command, a1 .. a6
        QTest::addColumn<QStringList>("rawParts"); // the path's parts 5 to 11 as sent
        QTest::addColumn<QString>("reply");
        const QString e;
        QTest::newRow("TABLES: six empty arguments")
            << QStringList{"TABLES", e, e, e, e, e, e} << QStringList{"VEFCTEVT", e, e, e, e, e, e}
            << "T1\rMenuItems\r\rT2";
        QTest::newRow("FIELDS: the table name's UTF-8 bytes")
            << QStringList{"FIELDS", "Bestände", e, e, e, e, e}
            << QStringList{"RklFTERT", "QmVzdMOkbmRl", e, e, e, e, e} << "Menge\tx\tZahl\tx\t0";
        QTest::newRow("QUERY: the record count")
            << QStringList{"QUERY", "T1", e, e, e, e, e} << QStringList{"UVVFUlk=", "VDE=", e, e, e, e, e}
            << "250";
        QTest::newRow("QUERY: a block of records")
            << QStringList{"QUERY", "T1", e, e, "Nummer,Name", "2-3", e}
            << QStringList{"UVVFUlk=", "VDE=", e, e, "TnVtbWVyLE5hbWU=", "Mi0z", e}
            << QString::fromUtf8("uuid-2\x01"
                                 "2\x01O'Brien\x01\x02uuid-3\x01"
                                 "3\x01Jürgen\x01");
        QTest::newRow("QUERY: \"/\", \"+\" and \"=\" stand in the path as they are")
            << QStringList{"QUERY", "T1", e, e, "Größe>?,Preis>>€", "1-1", e}
            << QStringList{"UVVFUlk=", "VDE=", e, e, "R3LDtsOfZT4/LFByZWlzPj7igqw=", "MS0x", e}
            << QString::fromUtf8("uuid-1\x01"
                                 "1\x01"
                                 "Anna\x01");
    }
    void requests()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, rawParts);
        QFETCH(QString, reply);
        QCOMPARE(Connect(args[0], args[1], args[2], args[3], args[4], args[5], args[6]), reply);

        const QList<QJsonObject> log = server_.requests();
        QCOMPARE(log.size(), 1);
        const QString path = log[0].value("path").toString();
        QVERIFY2(path.startsWith(kPrefix), qPrintable(path));
        const QStringList raw = path.mid(kPrefix.size()).split(';');
        QCOMPARE(raw.size(), 11);
        QCOMPARE(raw.mid(4), rawParts);
        // Decoded: the login, then the command and its six arguments.
        const QStringList parts = partsOf(log[0]);
        QCOMPARE(parts.mid(1, 3), (QStringList{"Mandant A", "Benutzer B", "Kennwort C"}));
        QCOMPARE(parts.mid(4), args);
        // The gzip body is ours to inflate: the request asks for no other encoding.
        QCOMPARE(log[0].value("acceptEncoding").toString(), "identity");
    }

    void clientToken_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("timeAndKind"); // pieces 4 and 5
        QTest::newRow("midnight, plain HTTP") << 0 << false << "10.0.0.7" << "000000P";
        QTest::newRow("last second of the day, HTTPS") << 86399 << true << "" << "086399S";
        QTest::newRow("noon") << 43200 << false << "192.168.1.4" << "043200P";
    }
    void clientToken()
    {
        QFETCH(int, seconds);
        QFETCH(bool, https);
        QFETCH(QString, ip);
        QFETCH(QString, timeAndKind);
        const QString version = QStringLiteral("%1%2%3")
                                    .arg(DELVORANT_VERSION_MAJOR, 2, 10, QLatin1Char('0'))
                                    .arg(DELVORANT_VERSION_MINOR, 2, 10, QLatin1Char('0'))
                                    .arg(DELVORANT_VERSION_BUG, 2, 10, QLatin1Char('0'));
        QCOMPARE(ClientToken(seconds, https, ip), "DLVR" + version + "ZT" + timeAndKind + "LOCIP:" + ip);
    }

    // The token a real request carries: the time it was built, the plain-HTTP
    // character and the machine's local address.
    void clientTokenOfARequest()
    {
        const int before = QTime::currentTime().msecsSinceStartOfDay() / 1000;
        QVERIFY(!Connect("TABLES").isEmpty());
        const int after = QTime::currentTime().msecsSinceStartOfDay() / 1000;
        if (after < before)
            QSKIP("the request crossed midnight");
        const QString token = partsOf(server_.requests().value(0)).value(0);
        const QString start = ClientToken(0, false, QString()).left(10) + "ZT";
        QVERIFY2(token.startsWith(start), qPrintable(token));
        const int seconds = token.mid(start.size(), 6).toInt();
        QVERIFY(seconds >= before && seconds <= after);
        QCOMPARE(token.mid(start.size() + 6), "PLOCIP:" + Netzwerk::GetLokalIP());
    }

    void replies_data()
    {
        QTest::addColumn<QString>("mode"); // "raw" reply text, or a failure mode
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("reply");
        QString big;
        for (int i = 0; i < 312500; ++i)
            big += QStringLiteral("%1\n").arg(i, 7, 10, QLatin1Char('0'));
        QTest::newRow("2,500,000 bytes, whole and in order") << "raw" << big << big;
        QTest::newRow("server error, unchanged")
            << "raw" << "FEHLER: Tabelle gesperrt" << "FEHLER: Tabelle gesperrt";
        QTest::newRow("two UTF-8 bytes, one character") << "raw" << "Grüße" << "Grüße";
        QTest::newRow("gzip of nothing") << "raw" << "" << "";
        QTest::newRow("not gzip") << "not-gzip" << "" << "";
        QTest::newRow("cut-off gzip") << "truncated" << "" << "";
        QTest::newRow("HTTP 500, gzip body") << "http500" << "" << "Nummer\tx\tGanzzahl\tx\t0\rName\tx\tAlpha\tx\t40";
        QTest::newRow("unknown field marker") << "feld-unbekannt" << ""
                                              << "Nummer\t#Feld unbekannt#\tGanzzahl\tx\t0\rName\tx\tAlpha\tx\t40";
        QTest::newRow("server error mode") << "fehler" << "" << "FEHLER: Testfehler bei FIELDS:T1";
    }
    void replies()
    {
        QFETCH(QString, mode);
        QFETCH(QString, raw);
        QFETCH(QString, reply);
        QJsonObject f = baseFixture();
        if (mode == "raw")
            f["raw"] = QJsonObject{{"FIELDS:T1", raw}};
        else
            f["fail"] = QJsonObject{{"FIELDS:T1", mode}};
        QVERIFY(server_.setFixture(f));
        const QString got = Connect("FIELDS", "T1");
        QCOMPARE(got.size(), reply.size());
        QVERIFY(got == reply);
        QCOMPARE(server_.requests().size(), 1);
    }

    void slowReplyPastTheTimeOutGivesNothing()
    {
        ScopedDialogs seam;
        QJsonObject f = baseFixture();
        f["fail"] = QJsonObject{{"TABLES:", "slow"}};
        f["slowSeconds"] = 5;
        QVERIFY(server_.setFixture(f));
        RequestTimeoutMs() = 200;
        QCOMPARE(Connect("TABLES"), QString());
        QCOMPARE(seam->beeps, 0);
        // A new run right after the time-out replaces the clients (a leak checker
        // would see what the aborted request left behind).
        useSettings();
        // The next request is answered as usual.
        RequestTimeoutMs() = 60000;
        QCOMPARE(Connect("QUERY", "T1"), "250");
    }

    // What a broken or hostile server may send: every gzip member of a body is
    // read; bytes after the last member make the reply damaged; a body that
    // inflates or arrives beyond the limit ends the request, in bounded memory.
    void hostileReplies_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<RequestFailure>("failure");
        QTest::newRow("two gzip members") << "members" << QString(kFieldsT1) << RequestFailure::None;
        QTest::newRow("garbage after the last member") << "trailing-garbage" << "" << RequestFailure::Damaged;
        QTest::newRow("320 MB of zeros in 320 KB of gzip") << "bomb" << "" << RequestFailure::TooLarge;
        QTest::newRow("a body without end") << "endless" << "" << RequestFailure::TooLarge;
    }
    void hostileReplies()
    {
        QFETCH(QString, mode);
        QFETCH(QString, reply);
        QFETCH(RequestFailure, failure);
        QJsonObject f = baseFixture();
        f["fail"] = QJsonObject{{"FIELDS:T1", mode}};
        f["bombMegabytes"] = 320;
        QVERIFY(server_.setFixture(f));
        const qint64 before = fixture::resetPeakMemoryKb();
        const QString got = Connect("FIELDS", "T1");
        const qint64 grown = fixture::peakMemoryKb() - before;
        QCOMPARE(got, reply);
        QCOMPARE(LastRequestFailure(), failure);
        // The limit's bytes, and their copy while they are joined or read.
        QVERIFY2(grown < 3 * (kReplyLimitBytes >> 10), qPrintable(QString("%1 KB").arg(grown)));
        // The connection stays usable.
        QCOMPARE(Connect("QUERY", "T1"), "250");
        QCOMPARE(LastRequestFailure(), RequestFailure::None);
    }

    // A body of many tiny gzip members inflates in memory in proportion to what
    // it inflates to: under a limit of 512 MB above what the process uses, 50,000
    // members of two bytes each are read whole (a buffer of 1 MB per member would
    // take 50 GB).
    void manyGzipMembersInflateInTheirOwnSize()
    {
        const int members = 50000;
        const QByteArray member = fixture::gzipMember("ab");
        QVERIFY(!member.isEmpty());
        const QByteArray body = member.repeated(members);
        QString text;
        RequestFailure failure = RequestFailure::Damaged;
        {
            fixture::AddressSpaceLimit limit(qint64(512) << 20);
            if (!limit.why().isEmpty())
                QSKIP(qPrintable(limit.why()));
            text = UnZIP(body, &failure);
        }
        QCOMPARE(failure, RequestFailure::None);
        QCOMPARE(text.size(), 2 * members);
        QCOMPARE(text.count(QStringLiteral("ab")), members);
    }

    // The time-out counts from the request, however long the server keeps sending:
    // counted from the last bytes, the endless reply would never end the request.
    void timeOutCountsFromTheRequest()
    {
        QJsonObject f = baseFixture();
        f["fail"] = QJsonObject{{"TABLES:", "endless"}};
        f["endlessPause"] = 0.001;
        QVERIFY(server_.setFixture(f));
        RequestTimeoutMs() = 1000;
        QCOMPARE(Connect("TABLES"), QString());
        QCOMPARE(LastRequestFailure(), RequestFailure::TimedOut);
    }

    // HTTPS goes to the server as TLS, never as plain HTTP: the plain test server
    // sees no request it could read.
    void httpsIsNeverSentInThePlain()
    {
        useSettings({{"https", true}});
        QVERIFY(PrefSSL);
        RequestTimeoutMs() = 10000;
        QCOMPARE(Connect("TABLES"), QString());
        QCOMPARE(server_.requests().size(), 0);
    }

    void reachable_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("127.0.0.1, no network") << "127.0.0.1" << false << true;
        QTest::newRow("127.1.2.3, no network") << "127.1.2.3" << false << true;
        QTest::newRow("localhost in any case") << "LocalHost" << false << true;
        QTest::newRow("::1") << "::1" << false << true;
        QTest::newRow("remote, no network") << "192.0.2.1" << false << false;
        QTest::newRow("remote, network") << "192.0.2.1" << true << true;
        QTest::newRow("name that begins like localhost") << "localhost.example.com" << false << false;
        QTest::newRow("name that begins like a loopback address") << "127.0.0.1.example.com" << false << false;
    }
    void reachable()
    {
        QFETCH(QString, host);
        QFETCH(bool, connected);
        QFETCH(bool, reachable);
        useSettings({{"host", host}});
        ConnectedProbe() = [connected] { return connected; };
        QCOMPARE(ServerReachable(), reachable);
    }

    // A server on this machine's own network address counts as remote: with the
    // network reported down every request beeps and none is sent; reported up,
    // the same requests reach it.
    void unreachableServerBeepsAndSendsNothing()
    {
        const QString address = Netzwerk::GetLokalIP();
        if (address.isEmpty())
            QSKIP("this machine has no network address besides loopback");
        VarnoTestServer remote;
        QVERIFY(remote.start(baseFixture(), address));
        QVERIFY(remote.writeServerSettings());
        AssignServerSettings();

        ScopedDialogs seam;
        bool connected = false;
        int asked = 0;
        ConnectedProbe() = [&] {
            ++asked;
            return connected;
        };
        QVERIFY(!ServerReachable());
        QCOMPARE(Connect("TABLES"), QString());
        QCOMPARE(Connect("FIELDS", "T1"), QString());
        QCOMPARE(asked, 3);
        QCOMPARE(seam->beeps, 2);
        QVERIFY(seam->calls.isEmpty());
        QCOMPARE(remote.requests().size(), 0);

        connected = true;
        QCOMPARE(Connect("QUERY", "T1"), "250");
        QCOMPARE(remote.requests().size(), 1);
        QCOMPARE(seam->beeps, 2);
    }

    // Neither the login nor the address that carries it reaches a log or a window,
    // whether the request succeeds or fails.
    void loginIsNeverLoggedOrShown()
    {
        ScopedDialogs seam;
        const QString client = "Mandant-7f3a", user = "Benutzer-91c2", password = "Kennwort-d40e";
        useSettings({{"client", client}, {"user", user}, {"password", password}});
        QJsonObject f = baseFixture();
        f["fail"] = QJsonObject{{"FIELDS:T1", "not-gzip"}, {"FIELDS:T2", "truncated"}, {"QUERY:T1", "http500"}};
        QVERIFY(server_.setFixture(f));

        capturedLog().clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        Connect("TABLES");
        Connect("FIELDS", "T1");
        Connect("FIELDS", "T2");
        Connect("QUERY", "T1");
        Connect("FIELDS", "unbekannt");
        useSettings({{"client", client}, {"user", user}, {"password", password}, {"https", true}});
        Connect("TABLES"); // a plain server does not speak TLS
        useSettings({{"client", client}, {"user", user}, {"password", password}, {"port", 1}});
        Connect("TABLES"); // nothing listens there
        qInstallMessageHandler(previous);

        QCOMPARE(server_.requests().size(), 5);
        const QString logged = capturedLog().join('\n');
        for (const QString& secret : {client, user, password}) {
            QVERIFY2(!logged.contains(secret), qPrintable(logged));
            QVERIFY2(!logged.contains(Encode_Parameter(secret)), qPrintable(logged));
        }
        QVERIFY(!logged.contains(kPrefix));
        QVERIFY(!WindowErrorlog::exists());
        QVERIFY(seam->calls.isEmpty());
    }

    // The settings file as read, and what a run makes of it: a file that cannot be
    // used is named in one note and the run goes no further; a password that other
    // users may read is warned about and the run goes on.
    void settingsFile_data()
    {
        QTest::addColumn<QByteArray>("file"); // "" for no file, "/" for a folder
        QTest::addColumn<int>("permissions");
        QTest::addColumn<QStringList>("expected"); // host, port, https, client, user, password
        QTest::addColumn<QString>("prefIP");
        QTest::addColumn<QString>("problem"); // how the reason begins
        QTest::addColumn<QString>("note");
        const QStringList defaults{"127.0.0.1", "8080", "false", "", "", ""};
        const QByteArray six(R"({"host":"varno.example.com","port":8443,"https":true,)"
                             R"("client":"Mandant","user":"Anna","password":"geheim"})");
        const QStringList sixValues{"varno.example.com", "8443", "true", "Mandant", "Anna", "geheim"};
        const int own = 0600, everyone = 0644;
        const QString unusable = "The VARNO server settings cannot be used.";
        QTest::newRow("all six keys") << six << own << sixValues << "varno.example.com:8443" << "" << "";
        QTest::newRow("password others can read")
            << six << everyone << sixValues << "varno.example.com:8443" << ""
            << "The VARNO server settings hold a password that other users can read.";
        QTest::newRow("no password, others can read")
            << QByteArray(R"({"host":"::1","port":9000})") << everyone
            << QStringList{"::1", "9000", "false", "", "", ""} << "[::1]:9000" << "" << "";
        QTest::newRow("missing file") << QByteArray() << own << defaults << "127.0.0.1:8080" << "" << "";
        QTest::newRow("a folder") << QByteArray("/") << own << defaults << "" << "It is a folder." << unusable;
        QTest::newRow("not JSON") << QByteArray(R"({"host":"varno.example.com",)") << own << defaults << ""
                                  << "It is not valid JSON: " << unusable;
        QTest::newRow("an array") << QByteArray("[1,2]") << own << defaults << "" << "It holds no JSON object."
                                  << unusable;
        QTest::newRow("host not a text") << QByteArray(R"({"host":7})") << own << defaults << ""
                                         << "The key \"host\" must be a text." << unusable;
        QTest::newRow("empty host") << QByteArray(R"({"host":" "})") << own << defaults << ""
                                    << "The key \"host\" must name the server." << unusable;
        for (const char* port : {"70000", "0", "80.5", "\"8080\""})
            QTest::addRow("port %s", port) << QByteArray(R"({"port":)") + port + "}" << own << defaults << ""
                                           << "The key \"port\" must be a whole number from 1 to 65535."
                                           << unusable;
        QTest::newRow("https not true or false") << QByteArray(R"({"https":"yes"})") << own << defaults << ""
                                                 << "The key \"https\" must be true or false." << unusable;
    }
    void settingsFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, permissions);
        QFETCH(QStringList, expected);
        QFETCH(QString, prefIP);
        QFETCH(QString, problem);
        QFETCH(QString, note);
        const QString path = ServerSettingsPath();
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(PreferencesModule::folderPath()).absolutePath());
        QCOMPARE(QFileInfo(path).fileName(), "VARNO Server.json");
        QFile::remove(path);
        if (file == "/") {
            QVERIFY(QDir().mkdir(path));
        } else if (!file.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
            f.close();
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(
                                                    (permissions & 0600 ? QFile::ReadOwner | QFile::WriteOwner : 0)
                                                    | (permissions & 0044 ? QFile::ReadGroup | QFile::ReadOther : 0))));
        }
        QString why;
        const ServerSettings s = ReadServerSettings(&why);
        QVERIFY2(problem.isEmpty() ? why.isEmpty() : why.startsWith(problem), qPrintable(why));
        QCOMPARE((QStringList{s.host, QString::number(s.port), s.https ? "true" : "false", s.client, s.user,
                              s.password}),
                 expected);

        ScopedDialogs seam;
        PrefIP = "unchanged";
        QCOMPARE(AssignServerSettings(), problem.isEmpty());
        QCOMPARE(fixture::messageTexts(*seam), note.isEmpty() ? QStringList() : QStringList{note});
        if (!problem.isEmpty()) {
            QVERIFY(seam->calls.first().informative.contains(why));
            QCOMPARE(PrefIP, QString("unchanged"));
        } else {
            QCOMPARE(PrefIP, prefIP);
            QCOMPARE(PrefSSL, s.https);
            QCOMPARE((QStringList{PrefMandant, PrefBenutzername, PrefKennwort}), expected.mid(3));
        }
        // The note never shows the password.
        for (const ScriptedDialogs::Call& call : seam->calls)
            QVERIFY(!(call.text + call.informative).contains("geheim"));
        // Reading never creates or changes the file.
        QCOMPARE(QFileInfo::exists(path), !file.isEmpty());
        if (file == "/")
            QVERIFY(QDir().rmdir(path));
        else
            QFile::remove(path);
    }

    void isFehler_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("fehler");
        QTest::newRow("capitals") << "FEHLER: Tabelle unbekannt" << true;
        QTest::newRow("mixed case, nothing after") << "Fehler:" << true;
        QTest::newRow("no colon") << "FEHLER Tabelle" << false;
        QTest::newRow("leading blank") << " FEHLER: x" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("later in the text") << "T1\rFEHLER:" << false;
    }
    void isFehler()
    {
        QFETCH(QString, reply);
        QFETCH(bool, fehler);
        QCOMPARE(IsFehler(reply), fehler);
    }

    void cleanupTestCase() { server_.stop(); }
};

QTEST_MAIN(TestVarnoToSQlite)
#include "tst_varnotosqlite.moc"
