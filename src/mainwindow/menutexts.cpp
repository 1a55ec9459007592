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

QString pageSizeNote(int from, int to)
{
    return QStringLiteral("The page size changed from %1 to %2 bytes: an encrypted file cannot "
                          "have pages smaller than %2 bytes.")
        .arg(from)
        .arg(to);
}

} // namespace MenuTexts
