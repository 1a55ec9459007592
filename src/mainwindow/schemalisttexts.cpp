#include "mainwindow/schemalisttexts.h"

namespace SchemaListTexts {

QString fieldDetails(const QString& name, const QString& type, const QString& primaryPosition,
                     const QString& notNull, const QString& defaultValue)
{
    // The message box breaks its lines at LF only; a CR would run them together.
    const QChar end(u'\n');
    QString text = QStringLiteral("Field: ") + name + end + QStringLiteral("Typ: ") + type + end;
    if (primaryPosition == QLatin1String("1"))
        text += QStringLiteral("Primary: YES") + end;
    if (notNull == QLatin1String("1"))
        text += QStringLiteral("Not Null: YES") + end;
    if (!defaultValue.isEmpty())
        text += QStringLiteral("Default: ") + defaultValue + end;
    return text;
}

} // namespace SchemaListTexts
