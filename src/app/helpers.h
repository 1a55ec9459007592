#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace ModuleGlobal {

// A Yes/No question; true on Yes. Modal within `parent` when one is given.
bool FRAGE(QWidget* parent, const QString& message, const QString& explanation);
// A note with one OK button. Modal within `parent` when one is given.
void ALERT(QWidget* parent, const QString& message, const QString& explanation);
// Whether a font of that name is installed (letter case ignored).
bool FontInstalliert(const QString& name);
// The whole file as bytes; the empty text for a missing file.
QByteArray File_Load(const QString& path);
// A new random UUID as plain hexadecimal digits.
QString GenerateUUID();
// Turns typed text into a usable table or column name.
QString FixFieldnameOrTablename(const QString& name);

} // namespace ModuleGlobal
