#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The outside-product import's link to the VARNO server: the server settings, the
// two network clients and the one request operation. Everything here exists once
// per process; a run of the import assigns the settings before its first request.
namespace VARNOtoSQlite {

// What the settings file "VARNO Server.json" holds. No login is built in: client,
// user and password are empty until the user writes them into the file.
struct ServerSettings
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 8080;
    bool https = false;
    QString client;
    QString user;
    QString password;
};

// "VARNO Server.json" in the folder of the preferences file.
QString ServerSettingsPath();
// The settings file's values; the defaults for a missing file and for each key
// that is missing. A file that cannot be used (unreadable, a folder, no JSON
// object, a key of the wrong type or a port out of range) gives the defaults and
// says why in `problem`, which is empty otherwise. Never creates the file.
ServerSettings ReadServerSettings(QString* problem = nullptr);

extern QString PrefIP; // host + ":" + port; an IPv6 host stands in brackets
extern bool PrefSSL;
extern QString PrefMandant, PrefBenutzername, PrefKennwort;

// Called at the start of every build or load run: the five settings from the file,
// and new network clients in place of those of the run before. False, after a
// note that names the problem, when the file cannot be used: the run then sends
// nothing. A password in a file that other users may read is warned about, and
// the run goes on.
bool AssignServerSettings();

// How long one request may take in all, in milliseconds, counted from the request
// whatever arrives meanwhile; 60000 unless changed.
int& RequestTimeoutMs();

// The most a reply may hold, as sent and inflated: far above any real reply, so
// only a broken or hostile server reaches it.
inline constexpr qint64 kReplyLimitBytes = qint64(256) << 20;

// Why the last request gave no text, where the caller must know it: the run stops
// after a reply above the limit and after a Cancel. Every other failure of the
// transport (no connection, an HTTP error without a gzip body, a time-out, a
// damaged or cut-off gzip body) gives an empty text like an empty reply.
enum class RequestFailure { None, TimedOut, Damaged, TooLarge, Cancelled };
RequestFailure LastRequestFailure();
// What a run tells about a reply above the limit.
QString TooLargeText();

// Whether a request may be sent: the server's host is a loopback address or
// "localhost", or the machine reports a network connection.
bool ServerReachable();
// The question "is the machine connected?" that ServerReachable asks;
// Netzwerk::Connected unless replaced (tests answer it themselves).
std::function<bool()>& ConnectedProbe();

// Sends one request and answers the reply's text; "" for every failure of the
// transport. Beeps only when the server is not reachable, and then sends nothing.
// While the progress sheet runs, its Cancel ends the waiting request at once.
QString Connect(const QString& command, const QString& a1 = {}, const QString& a2 = {},
                const QString& a3 = {}, const QString& a4 = {}, const QString& a5 = {},
                const QString& a6 = {});

// The four login parts of a request (client token, client, user, password) joined by ";".
QString LoginString();
// The client token from its variable pieces: the time of day in seconds since
// midnight, the HTTPS flag and the local address.
QString ClientToken(int secondsSinceMidnight, bool https, const QString& localIP);
// The Base64 text of the value's UTF-8 bytes; "" for "".
QString Encode_Parameter(const QString& value);
// The text of a gzip body read as UTF-8, every member of it in order; "" when the
// data is no complete gzip stream (Damaged: also bytes after the last member that
// are no member) or inflates to more than kReplyLimitBytes (TooLarge).
QString UnZIP(const QByteArray& data, RequestFailure* failure = nullptr);
// Whether the reply is the server's error message: it starts with "FEHLER:" in any case.
bool IsFehler(const QString& reply);

} // namespace VARNOtoSQlite
