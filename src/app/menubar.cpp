/*
 * Builds one shared action per menu row from a single table, then hangs those actions into a
 * separate menu bar for each window that asks. A chosen action comes back by name to trigger,
 * which sends Edit items to the focused text control and other names to the front window's owner
 * first, then to the application's. updateEnabled uses the same lookups to grey out what nobody
 * would answer; it runs on changes of focus, front window or handlers and before a menu opens.
 */
#include "app/menubar.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace {

using Kind = MainMenuBar::Kind;

// These names bypass the handler map: they act on the focused text control, are enabled by text
// focus, and their shortcuts are left to the field. EditAbout is absent, so it needs a bound
// handler although it sits in the Edit menu.
const QStringList kEditItems = {QStringLiteral("EditUndo"), QStringLiteral("EditCut"),
                                QStringLiteral("EditCopy"), QStringLiteral("EditPaste"),
                                QStringLiteral("EditClear"), QStringLiteral("EditSelectAll")};

// The text control that has the keyboard focus, when there is one.
QWidget* focusedTextControl()
{
    // With no focus widget this is null; the casts below accept null and the result is null too.
    QWidget* w = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)
        || qobject_cast<QPlainTextEdit*>(w))
        return w;
    // The spin box can hold the focus itself while its text lives in a child editor. Its
    // lineEdit() is protected, hence the child search.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return spin->findChild<QLineEdit*>();
    // A combo box that is not editable has no line edit, so it yields null and counts as no text
    // control.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit();
    return nullptr;
}

} // namespace

const QList<MainMenuBar::ItemDef>& MainMenuBar::definition()
{
    // A title or submenu row must come before the rows that name it as their menu, because
    // createMenuBar resolves parents in one pass. Names must be unique, separators included, since
    // they are the keys of actions_. A row ending in false, false is hidden and left out of
    // automatic enabling.
    static const QList<ItemDef> items = {
        {"", "FileMenu", "&File", "", Kind::Title},
        {"FileMenu", "FileNew", "New Database...", "Cmd+N"},
        {"FileMenu", "FileOpen", "Open Database...", "Cmd+O"},
        {"FileMenu", "UntitledSeparator", "-", "", Kind::Separator},
        {"FileMenu", "FileCloseWindow", "Close Window", "Cmd+W"},
        {"FileMenu", "UntitledSeparator0", "-", "", Kind::Separator},
        {"FileMenu", "FilePageSetup", "Page Setup...", "Cmd+Option+P"},
        {"FileMenu", "FilePrint", "Print", "", Kind::Submenu},
        {"FilePrint", "PrintTable", "Table...", "Cmd+P"},
        {"FilePrint", "PrintSubtable", "Subtable...", "Cmd+Shift+P"},
        {"FileMenu", "UntitledSeparator5", "-", "", Kind::Separator},
        {"FileMenu", "FileQuit", "&Quit", "Cmd+Q", Kind::QuitItem},
        {"", "EditMenu", "&Edit", "", Kind::Title},
        {"EditMenu", "EditUndo", "&Undo", "Cmd+Z"},
        {"EditMenu", "EditSeparator1", "-", "", Kind::Separator},
        {"EditMenu", "EditCut", "Cu&t", "Cmd+X"},
        {"EditMenu", "EditCopy", "&Copy", "Cmd+C"},
        {"EditMenu", "EditPaste", "&Paste", "Cmd+V"},
        {"EditMenu", "EditClear", "&Delete", ""},
        {"EditMenu", "EditSeparator2", "-", "", Kind::Separator},
        {"EditMenu", "EditSelectAll", "Select &All", "Cmd+A"},
        {"EditMenu", "EditAbout", "About SQlite Delvorant...", "", Kind::AboutItem},
        {"", "ToolsMenu", "Tools", "", Kind::Title},
        {"ToolsMenu", "ToolsCreateVARNO8Database", "Create Database", "", Kind::Item, false, false},
        {"ToolsMenu", "UntitledSeparator1", "-", "", Kind::Separator, false},
        {"ToolsMenu", "ToolsSQLExecute", "SQL Execute...", "Cmd+E"},
        {"ToolsMenu", "UntitledSeparator3", "-", "", Kind::Separator},
        {"ToolsMenu", "ToolsVacuum", "Vacuum...", "Cmd+U"},
        {"ToolsMenu", "ToolsOptimize", "Optimize", "Cmd+T"},
        {"ToolsMenu", "ToolsBackup", "Backup...", "Cmd+B"},
        {"ToolsMenu", "UntitledSeparator2", "-", "", Kind::Separator},
        {"ToolsMenu", "ToolsDecryptDatabase", "Decrypt Database...", ""},
        {"ToolsMenu", "ToolsEncryptDatabase", "Encrypt Database..", ""},
        {"ToolsMenu", "UntitledSeparator4", "-", "", Kind::Separator},
        {"ToolsMenu", "ToolsPragmas", "Pragmas...", "Cmd+I"},
    };
    return items;
}

QString MainMenuBar::qtShortcut(const QString& shortcut)
{
    // Other parts of the text pass through unchanged: "Cmd+Shift+P" becomes "Ctrl+Shift+P".
    QString s = shortcut;
    s.replace(QLatin1String("Cmd"), QLatin1String("Ctrl"));
    s.replace(QLatin1String("Option"), QLatin1String("Alt"));
    return s;
}

bool MainMenuBar::isMenuKey(const QKeyEvent* key)
{
    // Built on the first call and kept. The [0] takes the first chord of a sequence, so a shortcut
    // in the table has to be a single chord. Modifiers must match exactly: Ctrl+P and Ctrl+Shift+P
    // are both found as separate entries, Ctrl+Shift+E is not.
    static const QList<QKeyCombination> keys = [] {
        QList<QKeyCombination> out;
        for (const ItemDef& def : definition())
            if (!def.shortcut.isEmpty() && !kEditItems.contains(def.name))
                out << QKeySequence(qtShortcut(def.shortcut))[0];
        return out;
    }();
    // A key of the number pad is the same key to the menu.
    const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    return keys.contains(pressed);
}

MainMenuBar* MainMenuBar::instance()
{
    // The first call must come after the QApplication exists, because the constructor connects to
    // qApp. The object is not deleted here, so no destructor runs during static teardown, when the
    // QApplication of main is already gone.
    static MainMenuBar* bar = new MainMenuBar;
    return bar;
}

MainMenuBar::MainMenuBar()
{
    setObjectName(QStringLiteral("MainMenuBar"));
    for (const ItemDef& def : definition()) {
        // Titles and submenus get no shared action, since each menu bar makes its own QMenu for
        // them. Looking one up in actions_ gives null.
        if (def.kind == Kind::Title || def.kind == Kind::Submenu)
            continue;
        // "-" only says that the item is a separator: the style would draw any
        // text of a separator beside its line.
        auto* a = new QAction(def.kind == Kind::Separator ? QString() : def.text, this);
        a->setObjectName(def.name);
        a->setVisible(def.visible);
        a->setSeparator(def.kind == Kind::Separator);
        if (!def.shortcut.isEmpty())
            a->setShortcut(QKeySequence(qtShortcut(def.shortcut)));
        // On macOS Qt moves items with these roles into the application menu. NoRole switches off
        // its guessing by text, which could otherwise take "Page Setup..." for the preferences
        // item.
        if (def.kind == Kind::AboutItem)
            a->setMenuRole(QAction::AboutRole);
        else if (def.kind == Kind::QuitItem)
            a->setMenuRole(QAction::QuitRole);
        else
            a->setMenuRole(QAction::NoRole);
        // This is the lasting state for such a row: updateEnabled passes over it.
        if (!def.autoEnable)
            a->setEnabled(false);
        if (def.kind != Kind::Separator) {
            const QString name = def.name;
            connect(a, &QAction::triggered, this, [this, name] { trigger(name); });
        }
        actions_.insert(def.name, a);
    }
    // A window without a focus widget (the about box) changes no focus when it
    // comes to the front: follow the front window as well.
    connect(qApp, &QApplication::focusChanged, this, [this] { updateEnabled(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { updateEnabled(); });
    updateEnabled();
}

MainMenuBar::~MainMenuBar() = default;

QMenuBar* MainMenuBar::createMenuBar(QWidget* parent) const
{
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("MainMenuBar"));
    // Grows as the rows go by: the FilePrint row finds FileMenu here and adds itself, and
    // PrintTable then finds FilePrint.
    QHash<QString, QMenu*> menus;
    for (const ItemDef& def : definition()) {
        switch (def.kind) {
        case Kind::Title: {
            QMenu* m = bar->addMenu(def.text);
            m->setObjectName(def.name);
            m->menuAction()->setObjectName(def.name);
            menus.insert(def.name, m);
            break;
        }
        case Kind::Submenu: {
            // The parent is used without a null check, so a misspelt or later-listed menu name
            // would crash here.
            QMenu* m = menus.value(def.menu)->addMenu(def.text);
            m->setObjectName(def.name);
            m->menuAction()->setObjectName(def.name);
            menus.insert(def.name, m);
            break;
        }
        default:
            menus.value(def.menu)->addAction(actions_.value(def.name));
            break;
        }
    }
    // Catches changes that refresh nothing themselves, such as setApplicationOwner. The call goes
    // through instance() because this method is const and updateEnabled is not.
    for (QMenu* m : std::as_const(menus))
        connect(m, &QMenu::aboutToShow, this, [] { MainMenuBar::instance()->updateEnabled(); });
    return bar;
}

void MainMenuBar::addMenuHandler(QObject* owner, const QString& name, Handler handler)
{
    // Tested before the insert below creates the owner's entry, so an owner gets one destroyed
    // connection however many names it binds. Binding a name again replaces the earlier handler.
    if (!handlers_.contains(owner))
        connect(owner, &QObject::destroyed, this, [this, owner] {
            // The owner is already being torn down, so the pointer serves as a key and is not
            // dereferenced. Removal comes first so that the refresh no longer counts its handlers.
            handlers_.remove(owner);
            updateEnabled();
        });
    handlers_[owner].insert(name, std::move(handler));
    updateEnabled();
}

bool MainMenuBar::hasHandler(QObject* owner, const QString& name) const
{
    // An unknown or null owner gives an empty map and so false. value() also adds no entry, which
    // ownerFor would mistake for a window with handlers.
    return handlers_.value(owner).contains(name);
}

QObject* MainMenuBar::ownerFor(QWidget* window) const
{
    // The window in front answers for itself, or for the main window under its sheet.
    for (QWidget* w = window ? window->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        // The nearest window with any binding wins, even if it lacks the item in question; trigger
        // then turns to the application, not to windows further up.
        if (handlers_.contains(w))
            return w;
    }
    return nullptr;
}

bool MainMenuBar::trigger(const QString& name, QWidget* window)
{
    // Edit items follow the keyboard focus, so the window argument has no influence on them.
    if (kEditItems.contains(name))
        return runEditItem(name);
    if (!window)
        window = QApplication::activeWindow();
    if (QObject* owner = ownerFor(window)) {
        // Copied out before the call, because the handler may destroy its window and with it the
        // map entry. Its answer is final: false does not pass the item on to the application.
        const Handler h = handlers_.value(owner).value(name);
        if (h)
            return h();
    }
    // Quit works even when nobody has bound it; an application handler, if there is one, takes
    // precedence over this direct exit.
    if (name == QLatin1String("FileQuit") && !hasHandler(appOwner_, name)) {
        QApplication::quit();
        return true;
    }
    if (appOwner_) {
        const Handler h = handlers_.value(appOwner_.data()).value(name);
        if (h)
            return h();
    }
    return false;
}

namespace {

// The six Edit items on one kind of text control; `clear` deletes the selection.
template <class Edit, class Clear>
void applyEditItem(Edit* edit, const QString& name, Clear clear)
{
    // The last branch takes any remaining name as Select All, so callers must pass a name from
    // kEditItems.
    if (name == QLatin1String("EditUndo"))
        edit->undo();
    else if (name == QLatin1String("EditCut"))
        edit->cut();
    else if (name == QLatin1String("EditCopy"))
        edit->copy();
    else if (name == QLatin1String("EditPaste"))
        edit->paste();
    else if (name == QLatin1String("EditClear"))
        clear();
    else
        edit->selectAll();
}

template <class Edit>
void clearDocumentSelection(Edit* edit)
{
    // A text cursor edits the document directly and ignores the widget's read-only state, hence
    // the check. Without a selection nothing is removed.
    if (!edit->isReadOnly())
        edit->textCursor().removeSelectedText();
}

} // namespace

bool MainMenuBar::runEditItem(const QString& name)
{
    // Spin boxes and editable combo boxes arrive as their inner line edit, so three cases are
    // enough.
    QWidget* w = focusedTextControl();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        applyEditItem(line, name, [line] { line->del(); });
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        applyEditItem(plain, name, [plain] { clearDocumentSelection(plain); });
    else if (auto* rich = qobject_cast<QTextEdit*>(w))
        applyEditItem(rich, name, [rich] { clearDocumentSelection(rich); });
    else
        return false;
    return true;
}

void MainMenuBar::updateEnabled()
{
    QWidget* window = QApplication::activeWindow();
    QObject* owner = ownerFor(window);
    const bool textFocus = focusedTextControl() != nullptr;
    for (const ItemDef& def : definition()) {
        QAction* a = actions_.value(def.name);
        // A null action here is a title or submenu.
        if (!a || !def.autoEnable || def.kind == Kind::Separator)
            continue;
        // Follows the order of trigger: text focus for Edit items, Quit at all times because it
        // has a fallback, otherwise a binding of the front owner or the application.
        bool enabled;
        if (kEditItems.contains(def.name))
            enabled = textFocus;
        else if (def.kind == Kind::QuitItem)
            enabled = true;
        else
            enabled = (owner && hasHandler(owner, def.name)) || hasHandler(appOwner_, def.name);
        a->setEnabled(enabled);
    }
}
