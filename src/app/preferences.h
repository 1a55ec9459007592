#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace PreferencesModule {

// Raised by Prefs::Get for a key the store does not hold.
class PreferenceNotFoundException : public std::runtime_error
{
public:
    explicit PreferenceNotFoundException(const QString& key);
    QString message() const { return QString::fromUtf8(what()); }
};

// The process's named-value store, kept in memory as one JSON object and read from
// and written to one file in the user's data folder.
class Prefs
{
public:
    explicit Prefs(const QString& appName);

    enum class LoadStatus {
        Loaded,
        Missing,    // no file yet
        NotJson,    // read, but its text is no JSON object
        Unreadable, // there, but it could not be opened or read
    };
    // What Load found; true only when the file was read.
    struct LoadResult
    {
        LoadStatus status = LoadStatus::Missing;
        QString error; // why an unreadable file could not be read
        explicit operator bool() const { return status == LoadStatus::Loaded; }
    };

    // Finds the file (creating its folder) and reads it. When the file is missing,
    // not valid JSON or unreadable, the values held stay as they were.
    LoadResult Load();
    // Writes every value to the file, replacing it in one step; false when Load has
    // not run, when Load found the file but could not read it (it still holds what
    // the user stored), or when the file cannot be written. A failed write leaves
    // the old file.
    bool Save();
    // Why Load could not read the file that is there; empty when it could.
    QString ReadError() const { return mReadError; }

    // The value of a key (exact comparison); throws PreferenceNotFoundException.
    QVariant Get(const QString& key) const;
    void Set(const QString& key, const QVariant& value);
    bool Has(const QString& key) const { return mPreferences.contains(key); }
    QStringList Keys() const { return mPreferences.keys(); }

    QString File() const { return mPreferencesFile; }

    // The file text: one member per line, two-space indent, ":" without blanks,
    // no line end after the closing brace.
    static QByteArray Format(const QJsonObject& object);

private:
    QJsonObject mPreferences;
    QString mPreferencesFile;
    QString mAppName;
    QString mReadError;
};

// The folder that holds the preferences file.
QString folderPath();

// Creates the one store of the process for the application name, replacing any
// earlier one. It does not load.
void Initialize(const QString& appName);
Prefs* Preferences();

} // namespace PreferencesModule
