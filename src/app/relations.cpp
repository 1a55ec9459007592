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

void App::RelationsDelete(const QString& databaseName)
{
    QStringList kept;
    for (const QString& record : std::as_const(ModuleGlobal::ArrayGlobaleRelationen)) {
        const QString owner = record.section(QLatin1Char('\t'), 0, 0);
        if (owner.compare(databaseName, Qt::CaseInsensitive) != 0)
            kept.append(record);
    }
    ModuleGlobal::ArrayGlobaleRelationen = kept;
}

void App::RelationsAdd(const QString& record) { ModuleGlobal::ArrayGlobaleRelationen.append(record); }
