#include "mainwindow/windowdelvorant.h"

#include "app/helpers.h"
#include "app/menubar.h"
#include "app/windowablaufbalken.h"
#include "controls/qvlistboxprinter.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/menutexts.h"
#include "platform/dialogseam.h"
#include "tools/windowpassword.h"
#include "tools/windowpragmas.h"

#include <QFileInfo>
#include <QPushButton>

// The ten menu items a main window serves itself, and the "Print..." button. Every
// handler acts on this window's database and grids only; failures of the engine go
// to the error log.

using ModuleGlobal::ALERT;
using ModuleGlobal::FRAGE;

void WindowDelvorant::AddMenuHandlers()
{
    MainMenuBar* bar = MainMenuBar::instance();
    using Handler = bool (WindowDelvorant::*)();
    const std::pair<const char*, Handler> items[] = {
        {"ToolsVacuum", &WindowDelvorant::_ToolsVacuum_Action},
        {"ToolsSQLExecute", &WindowDelvorant::_ToolsSQLExecute_Action},
        {"FileCloseWindow", &WindowDelvorant::_FileCloseWindow_Action},
        {"ToolsDecryptDatabase", &WindowDelvorant::_ToolsDecryptDatabase_Action},
        {"ToolsEncryptDatabase", &WindowDelvorant::_ToolsEncryptDatabase_Action},
        {"ToolsOptimize", &WindowDelvorant::_ToolsOptimize_Action},
        {"ToolsBackup", &WindowDelvorant::_ToolsBackup_Action},
        {"ToolsPragmas", &WindowDelvorant::_ToolsPragmas_Action},
        {"PrintSubtable", &WindowDelvorant::_PrintSubtable_Action},
        {"PrintTable", &WindowDelvorant::_PrintTable_Action},
    };
    for (const auto& [name, handler] : items) {
        const QString item = QString::fromLatin1(name);
        if (item == QLatin1String("FileCloseWindow")) {
            // Closing waits by itself for an operation under the progress sheet.
            bar->addMenuHandler(this, item, [this, handler] { return (this->*handler)(); });
            continue;
        }
        // While an operation runs under the progress sheet (there is one, for the
        // whole process), no second one starts: it would run on a connection in use.
        bar->addMenuHandler(this, item, [this, handler] {
            if (WindowAblaufbalken::isRunning()) {
                dialogs().beep();
                return true;
            }
            return (this->*handler)();
        });
    }
    connect(BevelButtonPrint(), &QPushButton::clicked, this,
            &WindowDelvorant::BevelButtonPrint_Action);
}

bool WindowDelvorant::_ToolsVacuum_Action()
{
    if (!MyDatabaseSQlite)
        return true;
    if (!FRAGE(this, QStringLiteral("Do you really want to vacuum the Database?"), QString()))
        return true;
    const QString label = MenuTexts::vacuumLabel(GetDatabaseName());
    const bool ran = runUnderBusySheet(label, [this, &label] {
        MyDatabaseSQlite->sqlExecute(MenuTexts::kVacuum);
        // Checked at once: the update below lets events through.
        IsNotDatabaseErrorSQlite(*MyDatabaseSQlite, QStringLiteral("Menu.ToolsVacuum"),
                                 MenuTexts::kVacuum);
        WindowAblaufbalken::instance()->Update(label, 1, 1);
    });
    if (ran)
        reloadAfterRenumbering();
    return true;
}

void WindowDelvorant::reloadAfterRenumbering()
{
    // A table without an INTEGER PRIMARY KEY may now hold its records under other
    // rowids: the rows the grids keep would name other records.
    if (MyDatabaseSQlite && MyDatabaseSQlite->isConnected())
        reloadShownGrids();
}

bool WindowDelvorant::runUnderBusySheet(const QString& label, const std::function<void()>& work,
                                        bool offerCancel)
{
    // Engine steps between two looks at the clock; the sheet moves at most every
    // WindowAblaufbalken::kPulseMs.
    constexpr int kPulseSteps = 20000;
    // An operation of another window may have begun under a question asked first.
    WindowAblaufbalken* sheet = WindowAblaufbalken::begin(this, offerCancel);
    if (!sheet)
        return false;
    sheet->Busy(label);
    SQLiteDatabase& db = *MyDatabaseSQlite;
    // A press on Cancel stops the engine's work at its next look (code 9,
    // SQLITE_INTERRUPT); without the button nothing can press it.
    db.setProgressHandler(kPulseSteps, [sheet, offerCancel] { return sheet->Pulse() && offerCancel; });
    work();
    db.setProgressHandler(0, {});
    sheet->close();
    return true;
}

bool WindowDelvorant::_ToolsOptimize_Action()
{
    if (!MyDatabaseSQlite)
        return true;
    if (!FRAGE(this, QStringLiteral("Do you really want to optimize the Database?"), QString()))
        return true;
    MyDatabaseSQlite->sqlExecute(MenuTexts::kOptimize);
    if (IsNotDatabaseErrorSQlite(*MyDatabaseSQlite, QStringLiteral("Menu.ToolsOptimize"),
                                 MenuTexts::kOptimize))
        ALERT(this, QStringLiteral("The database is optimized"), QString());
    return true;
}

// The conversions write a verified copy, put it in place of the file and connect
// the window's connection to it again, with the new key or none; on failure the
// file stays as it was and the connection on it. Should the connection fail to
// come back, the buttons that need it follow.
bool WindowDelvorant::_ToolsDecryptDatabase_Action()
{
    if (!runUnderBusySheet(MenuTexts::decryptLabel(GetDatabaseName()),
                           [this] { MyDatabaseSQlite->decrypt(); }))
        return true;
    updateEditLinksEnabled();
    const bool decrypted = IsNotDatabaseErrorSQlite(
        *MyDatabaseSQlite, QStringLiteral("Menu.ToolsDecryptDatabase"), QStringLiteral("Decrypt"));
    reloadAfterRenumbering();
    if (decrypted)
        ALERT(this, QStringLiteral("The database is decrypted!"), QString());
    return true;
}

bool WindowDelvorant::_ToolsEncryptDatabase_Action()
{
    QString key = WindowPassword::ShowMe(this, QStringLiteral("OK"), QStringLiteral("Cancel"));
    if (key.isEmpty())
        return true;
    const bool ran = runUnderBusySheet(MenuTexts::encryptLabel(GetDatabaseName()),
                                       [this, &key] { MyDatabaseSQlite->encrypt(key); });
    key.fill(QLatin1Char(' '));
    if (!ran)
        return true;
    updateEditLinksEnabled();
    // The log names the operation, never the key.
    const bool encrypted = IsNotDatabaseErrorSQlite(
        *MyDatabaseSQlite, QStringLiteral("Menu.ToolsCryptDatabase"), QStringLiteral("Encrypt"));
    reloadAfterRenumbering();
    // A success says nothing, unless the file could not keep its page size.
    const SQLiteDatabase::PageSizeChange pages = MyDatabaseSQlite->pageSizeChange();
    if (encrypted && pages.to != 0)
        ALERT(this, QStringLiteral("The database is encrypted."),
              MenuTexts::pageSizeNote(pages.from, pages.to));
    return true;
}

bool WindowDelvorant::_ToolsSQLExecute_Action()
{
    DatabaseExecute();
    return true;
}

bool WindowDelvorant::_ToolsBackup_Action()
{
    DatabaseBackup();
    return true;
}

bool WindowDelvorant::_ToolsPragmas_Action()
{
    WindowPragmas::ShowMe(this);
    return true;
}

bool WindowDelvorant::_FileCloseWindow_Action()
{
    close();
    return true;
}

// Both grids print as they are shown, scaled to the page width, with the table and
// the database file named in the footer.
bool WindowDelvorant::_PrintTable_Action()
{
    qvListboxPrinter1()->Print(*ListboxDaten(), true, CurrentTable,
                               QFileInfo(MyDatabaseSQliteFile).fileName());
    return true;
}

bool WindowDelvorant::_PrintSubtable_Action()
{
    qvListboxPrinter1()->Print(*ListboxDatenSubrecords(), true, CurrentSubTable,
                               QFileInfo(MyDatabaseSQliteFile).fileName());
    return true;
}

void WindowDelvorant::BevelButtonPrint_Action()
{
    if (CurrentTable.isEmpty()) {
        ALERT(nullptr, QStringLiteral("Please select a table first"), QString());
        return;
    }
    _PrintTable_Action();
}
