/*
 * Defines the values that the rest of the program reads and changes directly, plus two helpers:
 * one fills the schema lists, the other obtains the page setup on demand. RecordTrennzeichen is
 * empty until FillSchemaLists has run.
 */
#include "app/moduleglobal.h"

#include "platform/dialogseam.h"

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

bool pageSetupReady()
{
    if (pageSetup)
        return true;
    // The dialog edits this printer in place, so it has to exist before the user has agreed to
    // anything. Cancelling discards it again, because the test above takes any existing printer as
    // an accepted setup.
    pageSetup = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (dialogs().pageSetup(pageSetup.get(), nullptr))
        return true;
    pageSetup.reset();
    return false;
}

void FillSchemaLists()
{
    ArrayFieldTypes.reset();
    for (const char* type : {"INTEGER", "REAL", "TEXT", "BLOB", "-", "VARCHAR(80)", "NVARCHAR(80)",
                             "FLOAT", "DOUBLE", "NUMERIC", "NUMERIC(10,2)", "DATE", "DATETIME",
                             "TIME", "TIMESTAMP", "BOOLEAN"})
        ArrayFieldTypes.append(QString::fromLatin1(type));

    ArrayDefaultCommandos.reset();
    for (const char* keyword : {"CURRENT_TIMESTAMP", "CURRENT_TIME", "CURRENT_DATE"})
        ArrayDefaultCommandos.append(QString::fromLatin1(keyword));

    RecordTrennzeichen = QStringLiteral("\r\n");
}

} // namespace ModuleGlobal

namespace Einstellungen {

QColor prefColorBackground(0, 0, 0);
QColor prefColorBackgroundSelected(0, 0, 0);
QColor prefColorFont(0, 0, 0);

} // namespace Einstellungen
