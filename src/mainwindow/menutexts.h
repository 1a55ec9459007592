#pragma once

#include <QString>

// The fixed texts of the main window's menu handlers.
namespace MenuTexts {

inline const QString kVacuum = QStringLiteral("VACUUM");
inline const QString kOptimize = QStringLiteral("PRAGMA optimize");

// The progress sheet's line while a database is vacuumed.
QString vacuumLabel(const QString& databaseName);
// The progress sheet's lines while a database is encrypted, decrypted or backed up.
QString encryptLabel(const QString& databaseName);
QString decryptLabel(const QString& databaseName);
QString backupLabel(const QString& databaseName);

// The note after an encryption or an encrypted backup whose copy could not keep
// the page size of `from` bytes and was written with `to`.
QString pageSizeNote(int from, int to);

} // namespace MenuTexts
