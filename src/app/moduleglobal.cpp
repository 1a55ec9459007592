#include "app/moduleglobal.h"

#include <QPrinter>

namespace ModuleGlobal {

StringList ArrayFonts;
StringList ArrayFieldTypes;
StringList ArrayDefaultCommandos;
StringList ArrayTextencodings;
QStringList ArrayGlobaleRelationen;
QString RecordTrennzeichen;
std::unique_ptr<QPrinter> pageSetup;
QPointer<WindowDelvorant> GlobalDraggedWindowDelvorant;

} // namespace ModuleGlobal

namespace Einstellungen {

QColor prefColorBackground(0, 0, 0);
QColor prefColorBackgroundSelected(0, 0, 0);
QColor prefColorFont(0, 0, 0);

} // namespace Einstellungen
