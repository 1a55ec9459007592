#include "mainwindow/menutexts.h"

namespace MenuTexts {

QString vacuumLabel(const QString& databaseName)
{
    return QStringLiteral("Vacuum ") + databaseName + QStringLiteral(" Database...");
}

QString encryptLabel(const QString& databaseName)
{
    return QStringLiteral("Encrypt ") + databaseName + QStringLiteral(" Database...");
}

QString decryptLabel(const QString& databaseName)
{
    return QStringLiteral("Decrypt ") + databaseName + QStringLiteral(" Database...");
}

QString backupLabel(const QString& databaseName)
{
    return QStringLiteral("Backup ") + databaseName + QStringLiteral(" Database...");
}

} // namespace MenuTexts
