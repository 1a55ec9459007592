#include "app/app.h"
#include "app/moduleglobal.h"
#include "app/preferences.h"

// The user-defined relations of all databases, one record per relation, loaded from
// the preference "Relationen" at start and written back at quit.

void App::RelationsLoad()
{
    // A file without "Relationen", or with a value of another kind there, counts
    // as holding no relations rather than stopping the start.
    QString text;
    if (PreferencesModule::Prefs* prefs = PreferencesModule::Preferences()) {
        try {
            const QVariant value = prefs->Get(QStringLiteral("Relationen"));
            if (value.typeId() == QMetaType::QString)
                text = value.toString();
        } catch (const PreferencesModule::PreferenceNotFoundException&) {
        }
    }
    ModuleGlobal::ArrayGlobaleRelationen = text.split(QLatin1Char('\r'));
}

void App::RelationsSave()
{
    if (PreferencesModule::Prefs* prefs = PreferencesModule::Preferences())
        prefs->Set(QStringLiteral("Relationen"), ModuleGlobal::ArrayGlobaleRelationen.join(QLatin1Char('\r')));
}

namespace {

// Records belong to a file name, whatever folder the file is in.
bool ownedBy(const QString& record, const QString& databaseName)
{
    return record.section(QLatin1Char('\t'), 0, 0).compare(databaseName, Qt::CaseInsensitive) == 0;
}

} // namespace

void App::RelationsDelete(const QString& databaseName)
{
    QStringList kept;
    for (const QString& record : std::as_const(ModuleGlobal::ArrayGlobaleRelationen))
        if (!ownedBy(record, databaseName))
            kept.append(record);
    ModuleGlobal::ArrayGlobaleRelationen = kept;
}

void App::RelationsAdd(const QString& record) { ModuleGlobal::ArrayGlobaleRelationen.append(record); }

bool App::RelationsRemove(const QString& record)
{
    QStringList& stored = ModuleGlobal::ArrayGlobaleRelationen;
    const qsizetype at = stored.indexOf(record);
    if (at < 0)
        return false;
    stored.removeAt(at);
    return true;
}

QStringList App::RelationsOf(const QString& databaseName)
{
    // The list's empty head belongs to no file.
    QStringList out;
    if (databaseName.isEmpty())
        return out;
    for (const QString& record : std::as_const(ModuleGlobal::ArrayGlobaleRelationen))
        if (ownedBy(record, databaseName))
            out.append(record);
    return out;
}
