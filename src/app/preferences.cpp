/*
 * Keeps named values in one JSON object in memory and moves them to and from a file per user.
 * Initialize comes first, then Load, which sets the path that Save needs. Get and Set touch memory
 * alone, so a change reaches the disk through Save.
 */
#include "app/preferences.h"

#include "platform/savefilecommit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace PreferencesModule {

namespace {
// Holds null until Initialize has run, so callers of Preferences() have to check.
std::unique_ptr<Prefs>& store()
{
    static std::unique_ptr<Prefs> prefs;
    return prefs;
}
} // namespace

PreferenceNotFoundException::PreferenceNotFoundException(const QString& key)
    : std::runtime_error(QStringLiteral("Preference value '%1' does not exist.").arg(key).toStdString())
{
}

QString folderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QLatin1String("/com.quimbrel.sqlitedelvorant");
}

// A pointer taken from Preferences() before a second call dangles afterwards.
void Initialize(const QString& appName) { store() = std::make_unique<Prefs>(appName); }

Prefs* Preferences() { return store().get(); }

Prefs::Prefs(const QString& appName) : mAppName(appName) {}

Prefs::LoadResult Prefs::Load()
{
    const QString folder = folderPath();
    QDir().mkpath(folder);
    // Set before anything is read, so Save has its path even when no file exists yet.
    mPreferencesFile = folder + QLatin1Char('/') + mAppName + QLatin1String(".pref");
    // Lets a later successful Load lift the block on Save.
    mReadError.clear();
    QFile file(mPreferencesFile);
    if (!file.exists())
        return {LoadStatus::Missing, {}};
    // A file that is there but cannot be read (no permission, a folder in its
    // place, an I/O error) is reported, and Save leaves it alone: replacing it
    // would lose the relations it holds.
    QByteArray text;
    if (file.open(QIODevice::ReadOnly))
        text = file.readAll();
    // Covers a failed open and a failed read alike; readAll by itself would just return fewer
    // bytes.
    if (file.error() != QFileDevice::NoError) {
        mReadError = file.errorString();
        // Save recognises the failure by this text, so it must not stay empty.
        if (mReadError.isEmpty())
            mReadError = QStringLiteral("unknown error");
        return {LoadStatus::Unreadable, mReadError};
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // Valid JSON with an array at the top counts as NotJson too. mReadError stays empty here, so
    // Save may replace the file.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {LoadStatus::NotJson, {}};
    mPreferences = doc.object();
    return {LoadStatus::Loaded, {}};
}

QByteArray Prefs::Format(const QJsonObject& object)
{
    // The loop below would turn an empty object into braces with a blank line between them.
    if (object.isEmpty())
        return QByteArrayLiteral("{}");
    QByteArray out = "{\n";
    bool first = true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!first)
            out += ",\n";
        first = false;
        // Qt's compact writer gives the escaped key and value; strip the array and
        // object brackets around them.
        const QByteArray key = QJsonDocument(QJsonArray{it.key()}).toJson(QJsonDocument::Compact);
        // The array is needed because a JSON document takes no bare value at its top. A value of 3
        // is written as [3] and cut back to 3.
        QByteArray value = QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact);
        out += "  " + key.mid(1, key.size() - 2) + ':' + value.mid(1, value.size() - 2);
    }
    out += "\n}";
    return out;
}

bool Prefs::Save()
{
    if (mPreferencesFile.isEmpty() || !mReadError.isEmpty())
        return false;
    QSaveFile file(mPreferencesFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = Format(mPreferences);
    // Catches both a short write and the -1 of an error. Cancelling keeps the old file in place.
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}

QVariant Prefs::Get(const QString& key) const
{
    // Without this test a missing key would come back as an invalid QVariant instead of an
    // exception.
    if (!mPreferences.contains(key))
        throw PreferenceNotFoundException(key);
    return mPreferences.value(key).toVariant();
}

void Prefs::Set(const QString& key, const QVariant& value)
{
    mPreferences.insert(key, QJsonValue::fromVariant(value));
}

} // namespace PreferencesModule
