#include "app/app.h"

#include "app/menubar.h"
#include "app/moduleglobal.h"
#include "app/preferences.h"
#include "app/startwindow.h"
#include "app/textencodings.h"
#include "app/windowablaufbalken.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dbreport.h"
#include "platform/dialogseam.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPrinter>
#include <QTimer>

namespace {
App* g_app = nullptr;
// A quit waits for the running operation's progress sheet to close.
bool g_quitDeferred = false;
} // namespace

App::App()
{
    g_app = this;
    setObjectName(QStringLiteral("App"));
}

App::~App()
{
    if (startWindow_)
        delete startWindow_.data();
    ModuleGlobal::pageSetup.reset();
    if (g_app == this)
        g_app = nullptr;
}

App* App::instance() { return g_app; }

void App::bindMenuHandlers()
{
    MainMenuBar* bar = MainMenuBar::instance();
    bar->setApplicationOwner(this);
    bar->addMenuHandler(this, QStringLiteral("FileOpen"), [this] { return FileOpen(); });
    bar->addMenuHandler(this, QStringLiteral("FileNew"), [this] { return FileNew(); });
    bar->addMenuHandler(this, QStringLiteral("EditAbout"), [this] { return EditAbout(); });
    bar->addMenuHandler(this, QStringLiteral("ToolsCreateVARNO8Database"),
                        [this] { return ToolsCreateVARNO8Database(); });
    bar->addMenuHandler(this, QStringLiteral("FilePageSetup"), [this] { return FilePageSetup(); });
    bar->addMenuHandler(this, QStringLiteral("FileQuit"), [this] {
        quit();
        return true;
    });
}

void App::startUp(const QStringList& documents)
{
    Event_Open();
    started_ = true;
    // Files handed over are opened only now: opening reads the stored relations
    // and the dialogs use the lists that the open event filled.
    for (const QString& path : documents)
        Event_OpenDocument(path);
    showStartWindowIfAlone();
}

void App::Event_Open()
{
    DBReport::BrandName() = QStringLiteral("Report");

    Einstellungen::prefColorBackgroundSelected = QColor(0xBB, 0xBB, 0xBB);
    Einstellungen::prefColorBackground = QColor(0x33, 0x33, 0x33);
    Einstellungen::prefColorFont = QColor(0xFF, 0xFF, 0xFF);

    ModuleGlobal::ArrayFonts.reset();
    for (const QString& family : QFontDatabase::families())
        ModuleGlobal::ArrayFonts.append(family);

    ModuleGlobal::FillSchemaLists();
    ModuleGlobal::TextencodingCreateArray();

    PreferencesModule::Initialize(QStringLiteral("SQlite Delvorant"));
    PreferencesModule::Prefs* prefs = PreferencesModule::Preferences();
    // Without a file that could be read the program runs on the defaults; a file
    // that is there but unreadable is left alone at quit (see Event_Close).
    if (!prefs->Load()) {
        prefs->Set(QStringLiteral("PrefVersion"), 1);
        prefs->Set(QStringLiteral("Gremlins"), QString());
        prefs->Set(QStringLiteral("ColorSchema"), 0);
        prefs->Set(QStringLiteral("Relationen"), QString());
    }
    RelationsLoad();
}

void App::Event_Close()
{
    if (closed_)
        return;
    closed_ = true;
    RelationsSave();
    PreferencesModule::Prefs* prefs = PreferencesModule::Preferences();
    if (!prefs || !prefs->Save()) {
        // A file that could not be read at start is kept; say why this run's
        // changes are not in it.
        QString why;
        if (prefs && !prefs->ReadError().isEmpty())
            why = QStringLiteral("The preferences file %1 could not be read at start (%2), so it was "
                                 "left as it is. Changes to the stored relations made since then "
                                 "are not saved.")
                      .arg(QDir::toNativeSeparators(prefs->File()), prefs->ReadError());
        dialogs().message(nullptr, QMessageBox::Warning, QStringLiteral("Could not save preferences."),
                          why);
    }
}

bool App::FilePageSetup()
{
    // Always start from the platform's defaults; a cancelled dialog leaves none.
    ModuleGlobal::pageSetup = std::make_unique<QPrinter>();
    if (!dialogs().pageSetup(ModuleGlobal::pageSetup.get(), nullptr))
        ModuleGlobal::pageSetup.reset();
    return true;
}

bool App::quit()
{
    if (quitting_)
        return true;
    // An operation under the progress sheet lets events through; quitting now would
    // close its window and free the connection under it. Quit once it has ended.
    if (WindowAblaufbalken::isRunning()) {
        if (!g_quitDeferred) {
            g_quitDeferred = true;
            WindowAblaufbalken::whenIdle(this, [this] {
                g_quitDeferred = false;
                quit();
            });
        }
        return false;
    }
    // A sheet runs its own event loop as a stack object of the code that opened
    // it; closing its main window now would delete the window, and the sheet with
    // it, inside that loop. Ending the sheet for the user is no better: whatever
    // was typed or chosen in it would be lost unasked. The user ends it first.
    if (QWidget* sheet = DialogSeam::openModal()) {
        sheet->raise();
        sheet->activateWindow();
        const QWidget* owner = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
        const QString what =
            owner ? QStringLiteral("Finish or cancel the dialog over the window \"%1\", then "
                                   "quit again.")
                        .arg(owner->windowTitle())
                  : QStringLiteral("Finish or cancel the open dialog, then quit again.");
        dialogs().message(nullptr, QMessageBox::Information,
                          QStringLiteral("The program cannot quit while a dialog is open."), what);
        return false;
    }
    // Every window whose user left a transaction open is asked before any window
    // closes: a Cancel at any of them stops the quit with every window, and every
    // transaction, as it was. The answers are carried out as the windows close.
    QList<QPointer<WindowDelvorant>> asked;
    const auto forgetAnswers = [&asked] {
        for (const QPointer<WindowDelvorant>& w : asked)
            if (w)
                w->forgetCloseAnswer();
    };
    for (const QPointer<QWidget>& w : QList<QPointer<QWidget>>(mainWindows_)) {
        auto* window = qobject_cast<WindowDelvorant*>(w.data());
        if (!window)
            continue;
        asked.append(window);
        if (!window->askBeforeClosing()) {
            forgetAnswers();
            return false;
        }
    }
    quitting_ = true;
    for (const QPointer<QWidget>& w : QList<QPointer<QWidget>>(mainWindows_)) {
        if (w && !w->close()) {
            forgetAnswers();
            quitting_ = false;
            return false;
        }
    }
    Event_Close();
    QCoreApplication::quit();
    return true;
}

void App::registerMainWindow(QWidget* window)
{
    mainWindows_.append(window);
    connect(window, &QObject::destroyed, this, [this] { mainWindowGone(); });
    if (startWindow_)
        startWindow_->hide();
}

QList<QWidget*> App::mainWindows() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& w : mainWindows_)
        if (w)
            out.append(w);
    return out;
}

QMainWindow* App::startWindow() const { return startWindow_; }

void App::mainWindowGone()
{
    mainWindows_.removeAll(nullptr);
    // Wait until the window is gone for good before deciding.
    QTimer::singleShot(0, this, [this] { showStartWindowIfAlone(); });
}

void App::showStartWindowIfAlone()
{
    if (!started_ || quitting_)
        return;
    for (const QPointer<QWidget>& w : mainWindows_)
        if (w && w->isVisible())
            return;
    if (!mainWindows().isEmpty())
        return;
    if (!startWindow_)
        startWindow_ = new StartWindow;
    startWindow_->show();
    startWindow_->raise();
    startWindow_->activateWindow();
}
