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

    // Finds the file (creating its folder) and reads it; false when the file is
    // missing or not valid JSON, in which case the values held stay as they were.
    bool Load();
    // Writes every value to the file, replacing it in one step; false when Load has
    // not run or the file cannot be written. A failed write leaves the old file.
    bool Save();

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
};

// The folder that holds the preferences file.
QString folderPath();

// Creates the one store of the process for the application name, replacing any
// earlier one. It does not load.
void Initialize(const QString& appName);
Prefs* Preferences();

} // namespace PreferencesModule
