#pragma once

#include "platform/stringlist.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class WindowDelvorant;

// Values the whole process shares. They are filled once by the application's open
// event and live until the process ends.
namespace ModuleGlobal {

extern StringList ArrayFonts;
extern StringList ArrayFieldTypes;
extern StringList ArrayDefaultCommandos;
extern StringList ArrayTextencodings;
// The stored relation records of all databases; used from index 0.
extern QStringList ArrayGlobaleRelationen;
// CR LF, the line separator of generated SQL.
extern QString RecordTrennzeichen;
// The one page setup of the process, or none.
extern std::unique_ptr<QPrinter> pageSetup;
// The page setup, asked for once per process on first use: false when the user
// cancels, and then none is kept, so the next use asks again.
bool pageSetupReady();
// The main window a table drag started from.
extern QPointer<WindowDelvorant> GlobalDraggedWindowDelvorant;

// Fills the column types and the default keywords that the schema dialogs offer,
// and sets the line separator of generated SQL to CR LF.
void FillSchemaLists();

} // namespace ModuleGlobal

// The list colours, set at start.
namespace Einstellungen {

extern QColor prefColorBackground;
extern QColor prefColorBackgroundSelected;
extern QColor prefColorFont;

} // namespace Einstellungen
