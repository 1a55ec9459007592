/*
 * Small helpers shared across the program: questions and notes passed to the replaceable dialogs()
 * object, a font lookup, file reading, UUID text and the cleaning of names for tables and columns.
 */
#include "app/helpers.h"

#include "app/moduleglobal.h"
#include "platform/dialogseam.h"

#include <QFile>
#include <QUuid>

namespace ModuleGlobal {

bool FRAGE(QWidget* parent, const QString& message, const QString& explanation)
{
    return dialogs().question(parent, message, explanation);
}

void ALERT(QWidget* parent, const QString& message, const QString& explanation)
{
    dialogs().message(parent, QMessageBox::Information, message, explanation);
}

bool FontInstalliert(const QString& name)
{
    // Looks in the list that App::Event_Open fills; before that no font is found.
    return ArrayFonts.contains(name);
}

QByteArray File_Load(const QString& path)
{
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    // A missing file, one that cannot be opened and an empty one all give the same empty result,
    // so callers cannot tell them apart.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString GenerateUUID()
{
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString FixFieldnameOrTablename(const QString& name)
{
    // For example, "Straße & Nr." becomes "Straße___Nr_" after the replacements, then
    // "Strasse___Nr_", and ends as "Strasse_Nr".
    QString s = name.trimmed();
    auto remove = [&s](std::initializer_list<const char16_t*> chars) {
        for (const char16_t* c : chars)
            s.remove(QString::fromUtf16(c));
    };
    auto underscore = [&s](std::initializer_list<const char16_t*> chars) {
        for (const char16_t* c : chars)
            s.replace(QString::fromUtf16(c), QStringLiteral("_"));
    };
    remove({u"\"", u"!", u"§", u"$", u"%"});
    underscore({u"&", u"/", u"(", u")"});
    remove({u"=", u"?", u"`"});
    underscore({u"*", u"+"});
    remove({u"'", u"\u2019", u"\u2018"});
    underscore({u"#"});
    underscore({u".", u":", u";", u"<", u">", u"-", u" ", u"[", u"]", u"|"});
    remove({u","});
    const std::pair<const char16_t*, const char*> german[] = {
        {u"Ä", "Ae"}, {u"Ü", "Ue"}, {u"Ö", "Oe"}, {u"ä", "ae"}, {u"ü", "ue"}, {u"ö", "oe"}, {u"ß", "ss"}};
    for (const auto& [letter, spelled] : german)
        s.replace(QString::fromUtf16(letter), QLatin1String(spelled), Qt::CaseSensitive);
    // Four passes, each once over the text: longer runs are not shortened further.
    for (const char* run : {"_____", "____", "___", "__"})
        s.replace(QLatin1String(run), QLatin1String("_"));
    // At most one underscore goes from each end, and the result can be empty, as for "!?".
    if (s.startsWith(QLatin1Char('_')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('_')))
        s.chop(1);
    return s;
}

} // namespace ModuleGlobal
