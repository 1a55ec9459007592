#include "varnoimport/varnotosqlite.h"

#include "app/netzwerk.h"
#include "app/preferences.h"
#include "platform/dialogseam.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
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

const QLatin1String kConnectPath("/4DACTION/meinVARNO_Connect/");

// The fixed pieces of the client token.
const QLatin1String kTokenStart("DLVR");   // four characters
const QLatin1String kTokenTime("ZT");      // two characters
const QLatin1String kTokenHttps("S");      // one character each
const QLatin1String kTokenHttp("P");
const QLatin1String kTokenAddress("LOCIP:"); // six characters

// A decompressed reply is collected in pieces of at most this size.
constexpr int kUnzipPiece = 1000000;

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

ServerSettings ReadServerSettings()
{
    ServerSettings settings;
    QFile file(ServerSettingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return settings;
    const QJsonObject o = doc.object();
    auto text = [&](const char* key, QString& target) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString())
            target = v.toString();
    };
    text("host", settings.host);
    text("client", settings.client);
    text("user", settings.user);
    text("password", settings.password);
    const QJsonValue port = o.value(QLatin1String("port"));
    if (port.isDouble() && port.toDouble() == double(port.toInt()) && port.toInt() >= 1
        && port.toInt() <= 65535)
        settings.port = port.toInt();
    const QJsonValue https = o.value(QLatin1String("https"));
    if (https.isBool())
        settings.https = https.toBool();
    return settings;
}

void AssignServerSettings()
{
    const ServerSettings s = ReadServerSettings();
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

QString UnZIP(const QByteArray& data)
{
    if (data.isEmpty())
        return QString();
    z_stream stream{};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return QString();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());

    QList<QByteArray> pieces;
    qsizetype total = 0;
    bool complete = false;
    for (;;) {
        QByteArray piece(kUnzipPiece, Qt::Uninitialized);
        stream.next_out = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_out = uInt(piece.size());
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const int produced = kUnzipPiece - int(stream.avail_out);
        if (produced > 0) {
            piece.truncate(produced);
            total += produced;
            pieces.append(piece);
        }
        if (rc == Z_STREAM_END) {
            complete = true;
            break;
        }
        // Damaged data, or input used up before the stream's end (a cut body):
        // either way the reader stops here.
        if (rc != Z_OK || (produced == 0 && stream.avail_in == 0))
            break;
    }
    inflateEnd(&stream);
    if (!complete)
        return QString();

    QByteArray all;
    all.reserve(total);
    for (const QByteArray& piece : pieces)
        all.append(piece);
    return QString::fromUtf8(all);
}

bool IsFehler(const QString& reply)
{
    return reply.startsWith(QLatin1String("FEHLER:"), Qt::CaseInsensitive);
}

QString Connect(const QString& command, const QString& a1, const QString& a2, const QString& a3,
                const QString& a4, const QString& a5, const QString& a6)
{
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

    // Guarded: a new run replacing the clients while we wait takes the reply with them.
    QPointer<QNetworkReply> reply = client->get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(RequestTimeoutMs());
    // The request is synchronous for the caller: nothing the user does is handled
    // while it waits.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!reply)
        return QString();
    QByteArray body;
    if (reply->isFinished())
        body = reply->readAll();
    else
        reply->abort();
    reply->deleteLater();
    return UnZIP(body);
}

} // namespace VARNOtoSQlite
