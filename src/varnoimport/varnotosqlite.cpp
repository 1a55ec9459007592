#include "varnoimport/varnotosqlite.h"

#include "app/helpers.h"
#include "app/netzwerk.h"
#include "app/preferences.h"
#include "app/windowablaufbalken.h"
#include "platform/dialogseam.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <zlib.h>

namespace VARNOtoSQlite {

QString PrefIP;
bool PrefSSL = false;
QString PrefMandant;
QString PrefBenutzername;
QString PrefKennwort;

namespace {

// The plain and the secure client. Both belong to the application object, so they
// go with it at quit; a run replaces them with new ones.
QPointer<QNetworkAccessManager> myHTTPSocket;
QPointer<QNetworkAccessManager> myHTTPSecureSocket;

RequestFailure lastFailure = RequestFailure::None;

const QLatin1String kConnectPath("/4DACTION/meinVARNO_Connect/");

// The fixed pieces of the client token.
const QLatin1String kTokenStart("DLVR");   // four characters
const QLatin1String kTokenTime("ZT");      // two characters
const QLatin1String kTokenHttps("S");      // one character each
const QLatin1String kTokenHttp("P");
const QLatin1String kTokenAddress("LOCIP:"); // six characters

// A decompressed reply is collected in pieces of at most this size.
constexpr int kUnzipPiece = 1000000;
// How often a waiting request looks at the clock and at the progress sheet's Cancel.
constexpr int kWatchMs = 100;

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// The host of PrefIP: the text before the last ":", without IPv6 brackets.
QString hostOf(const QString& address)
{
    if (address.startsWith(QLatin1Char('['))) {
        const int close = address.indexOf(QLatin1Char(']'));
        return close > 0 ? address.mid(1, close - 1) : address.mid(1);
    }
    const int colon = address.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 ? address.left(colon) : address;
}

// The keys of the settings file into `settings`; what is wrong with the first key
// that cannot be used, or "".
QString settingsFrom(const QJsonObject& o, ServerSettings& settings)
{
    for (const auto& [key, target] : {std::pair{"host", &settings.host}, std::pair{"client", &settings.client},
                                      std::pair{"user", &settings.user}, std::pair{"password", &settings.password}}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            continue;
        if (!v.isString())
            return QStringLiteral("The key \"%1\" must be a text.").arg(QLatin1String(key));
        *target = v.toString();
    }
    if (settings.host.trimmed().isEmpty())
        return QStringLiteral("The key \"host\" must name the server.");
    const QJsonValue port = o.value(QLatin1String("port"));
    if (!port.isUndefined()) {
        const double n = port.toDouble(-1);
        if (!port.isDouble() || n != std::floor(n) || n < 1 || n > 65535)
            return QStringLiteral("The key \"port\" must be a whole number from 1 to 65535.");
        settings.port = int(n);
    }
    const QJsonValue https = o.value(QLatin1String("https"));
    if (!https.isUndefined()) {
        if (!https.isBool())
            return QStringLiteral("The key \"https\" must be true or false.");
        settings.https = https.toBool();
    }
    return QString();
}

QNetworkAccessManager* newClient()
{
    auto* client = new QNetworkAccessManager(QCoreApplication::instance());
    // The body of a redirect is the reply like any other: the login in the path
    // goes to no address but the configured one.
    client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return client;
}

} // namespace

QString ServerSettingsPath()
{
    return PreferencesModule::folderPath() + QLatin1String("/VARNO Server.json");
}

ServerSettings ReadServerSettings(QString* problem)
{
    ServerSettings settings;
    QString why;
    const QString path = ServerSettingsPath();
    const QFileInfo info(path);
    if (info.isDir()) {
        why = QStringLiteral("It is a folder.");
    } else if (info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("It cannot be read: ") + file.errorString() + QLatin1Char('.');
        } else {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
            if (error.error != QJsonParseError::NoError)
                why = QStringLiteral("It is not valid JSON: %1 at character %2.")
                          .arg(error.errorString())
                          .arg(error.offset + 1);
            else if (!doc.isObject())
                why = QStringLiteral("It holds no JSON object.");
            else
                why = settingsFrom(doc.object(), settings);
        }
    }
    // A file that cannot be used is used for nothing.
    if (!why.isEmpty())
        settings = ServerSettings();
    if (problem)
        *problem = why;
    return settings;
}

bool AssignServerSettings()
{
    lastFailure = RequestFailure::None;
    QString problem;
    const ServerSettings s = ReadServerSettings(&problem);
    const QString path = QDir::toNativeSeparators(ServerSettingsPath());
    if (!problem.isEmpty()) {
        ModuleGlobal::ALERT(nullptr, QStringLiteral("The VARNO server settings cannot be used."),
                            QStringLiteral("\"%1\": %2 Nothing was sent to the server.").arg(path, problem));
        return false;
    }
    if (!s.password.isEmpty()
        && (QFileInfo(ServerSettingsPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther))) {
        ModuleGlobal::ALERT(nullptr, QStringLiteral("The VARNO server settings hold a password that other "
                                                    "users can read."),
                            QStringLiteral("Make \"%1\" readable by you only (chmod 600).").arg(path));
    }
    // An IPv6 literal needs its brackets, or its last group would read as the port.
    const QString host = s.host.contains(QLatin1Char(':')) && !s.host.startsWith(QLatin1Char('['))
                             ? QLatin1Char('[') + s.host + QLatin1Char(']')
                             : s.host;
    PrefIP = host + QLatin1Char(':') + QString::number(s.port);
    PrefSSL = s.https;
    PrefMandant = s.client;
    PrefBenutzername = s.user;
    PrefKennwort = s.password;
    delete myHTTPSecureSocket.data();
    delete myHTTPSocket.data();
    myHTTPSecureSocket = newClient();
    myHTTPSocket = newClient();
    return true;
}

int& RequestTimeoutMs()
{
    static int timeout = 60000;
    return timeout;
}

std::function<bool()>& ConnectedProbe()
{
    static std::function<bool()> probe = &Netzwerk::Connected;
    return probe;
}

bool ServerReachable()
{
    // A server on this machine needs no network: ask nothing for it.
    const QString host = hostOf(PrefIP);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    if (!address.isNull() && address.isLoopback())
        return true;
    return ConnectedProbe() && ConnectedProbe()();
}

QString Encode_Parameter(const QString& value)
{
    return QString::fromLatin1(value.toUtf8().toBase64());
}

QString ClientToken(int secondsSinceMidnight, bool https, const QString& localIP)
{
    return kTokenStart + twoDigits(DELVORANT_VERSION_MAJOR) + twoDigits(DELVORANT_VERSION_MINOR)
           + twoDigits(DELVORANT_VERSION_BUG) + kTokenTime
           + QStringLiteral("%1").arg(secondsSinceMidnight, 6, 10, QLatin1Char('0'))
           + (https ? kTokenHttps : kTokenHttp) + kTokenAddress + localIP;
}

QString LoginString()
{
    const int seconds = QTime::currentTime().msecsSinceStartOfDay() / 1000;
    const QString token = ClientToken(seconds, PrefSSL, Netzwerk::GetLokalIP());
    return Encode_Parameter(token) + QLatin1Char(';') + Encode_Parameter(PrefMandant)
           + QLatin1Char(';') + Encode_Parameter(PrefBenutzername) + QLatin1Char(';')
           + Encode_Parameter(PrefKennwort);
}

QString UnZIP(const QByteArray& data, RequestFailure* failure)
{
    RequestFailure result = RequestFailure::None;
    QString text;
    if (!data.isEmpty()) {
        z_stream stream{};
        // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
        if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
            result = RequestFailure::Damaged;
        } else {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
            stream.avail_in = uInt(data.size());
            // One buffer serves every member: each inflate step's bytes go straight
            // into the text, so a body of many tiny members holds no more than it
            // inflates to.
            QByteArray piece(kUnzipPiece, Qt::Uninitialized);
            QByteArray all;
            for (;;) {
                stream.next_out = reinterpret_cast<Bytef*>(piece.data());
                stream.avail_out = uInt(piece.size());
                const int rc = inflate(&stream, Z_NO_FLUSH);
                const int produced = kUnzipPiece - int(stream.avail_out);
                if (all.size() + produced > kReplyLimitBytes) {
                    result = RequestFailure::TooLarge;
                    break;
                }
                all.append(piece.constData(), produced);
                if (rc == Z_STREAM_END) {
                    if (stream.avail_in == 0)
                        break;
                    // A gzip body may hold several members one after another; bytes
                    // that are no member fail at the next header check.
                    inflateReset(&stream);
                    continue;
                }
                // Damaged data, or input used up before the stream's end (a cut body).
                if (rc != Z_OK || (produced == 0 && stream.avail_in == 0)) {
                    result = RequestFailure::Damaged;
                    break;
                }
            }
            inflateEnd(&stream);
            piece = QByteArray();
            if (result == RequestFailure::None)
                text = QString::fromUtf8(all);
        }
    }
    if (failure)
        *failure = result;
    return text;
}

bool IsFehler(const QString& reply)
{
    return reply.startsWith(QLatin1String("FEHLER:"), Qt::CaseInsensitive);
}

QString Connect(const QString& command, const QString& a1, const QString& a2, const QString& a3,
                const QString& a4, const QString& a5, const QString& a6)
{
    lastFailure = RequestFailure::None;
    if (!ServerReachable()) {
        dialogs().beep();
        return QString();
    }
    QNetworkAccessManager* client = PrefSSL ? myHTTPSecureSocket.data() : myHTTPSocket.data();
    if (!client)
        return QString();

    QStringList parts{LoginString(), Encode_Parameter(command)};
    for (const QString* a : {&a1, &a2, &a3, &a4, &a5, &a6})
        parts << Encode_Parameter(*a);
    // The address carries the login: it is never logged or shown.
    const QUrl url(QLatin1String(PrefSSL ? "https://" : "http://") + PrefIP + kConnectPath
                       + parts.join(QLatin1Char(';')),
                   QUrl::TolerantMode);
    if (!url.isValid())
        return QString();

    QNetworkRequest request(url);
    // The body is gzip data that we inflate ourselves; Qt must neither ask for
    // another encoding nor inflate it on its own.
    request.setRawHeader("Accept-Encoding", "identity");
#if QT_CONFIG(ssl)
    if (PrefSSL) {
        // Certificate and host name are checked as Qt does by default; errors are
        // never ignored.
        QSslConfiguration tls = request.sslConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        request.setSslConfiguration(tls);
    }
#endif

    // The clock runs from the request: a server that keeps sending cannot hold it
    // open past the time-out, nor one that sends more than a reply can hold.
    QElapsedTimer clock;
    clock.start();
    RequestFailure failure = RequestFailure::None;
    QByteArray body;
    // A Cancel pressed before this request lets it come in, as the runs expect;
    // one pressed while it waits ends it.
    const bool sheetRuns = WindowAblaufbalken::isRunning();
    const bool cancelledBefore = sheetRuns && WindowAblaufbalken::instance()->Abgebrochen();

    // Guarded: a new run replacing the clients while we wait takes the reply with them.
    QPointer<QNetworkReply> reply = client->get(request);
    // Qt stops reading from the socket while this much waits unread, so a fast
    // server fills no buffer but ours, which the limit bounds.
    reply->setReadBufferSize(qint64(1) << 20);
    QEventLoop loop;
    auto stop = [&](RequestFailure why) {
        if (failure == RequestFailure::None)
            failure = why;
        loop.quit();
    };
    auto watch = [&] {
        if (clock.hasExpired(RequestTimeoutMs()))
            stop(RequestFailure::TimedOut);
        else if (sheetRuns && !cancelledBefore && WindowAblaufbalken::isRunning()
                 && WindowAblaufbalken::instance()->Abgebrochen())
            stop(RequestFailure::Cancelled);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (failure != RequestFailure::None)
            return;
        body += reply->readAll();
        if (body.size() > kReplyLimitBytes)
            stop(RequestFailure::TooLarge);
        else
            watch();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &loop, watch);
    ticker.start(kWatchMs);
    // The request is synchronous for the caller. Under the progress sheet, which
    // holds every other window, the sheet's Cancel is let through; else nothing the
    // user does is handled while it waits.
    if (!reply->isFinished())
        loop.exec(sheetRuns ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    ticker.stop();

    if (!reply)
        return QString();
    if (failure == RequestFailure::None && !reply->isFinished())
        failure = RequestFailure::TimedOut;
    if (failure == RequestFailure::None) {
        body += reply->readAll();
        if (body.size() > kReplyLimitBytes)
            failure = RequestFailure::TooLarge;
    }
    if (!reply->isFinished())
        reply->abort();
    // Deleted now, not later: a new run deletes the clients before a later delete
    // would come, and the reply's parts would outlive them.
    delete reply.data();
    QString text;
    if (failure == RequestFailure::None)
        text = UnZIP(body, &failure);
    lastFailure = failure;
    return text;
}

RequestFailure LastRequestFailure() { return lastFailure; }

QString TooLargeText()
{
    return QStringLiteral("the server's reply was larger than %1 MB and was not read").arg(kReplyLimitBytes >> 20);
}

} // namespace VARNOtoSQlite
