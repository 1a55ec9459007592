#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QKeyEvent;
class QMenuBar;
class QWidget;

// The program's one menu bar: File, Edit and Tools, built from one definition. Every
// window that shows the menus gets its own QMenuBar holding the same shared actions.
// Commands reach their handlers by item name: a handler bound by the active window
// wins, else the application's.
class MainMenuBar : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Title, Item, Separator, Submenu, AboutItem, QuitItem };

    struct ItemDef
    {
        QString menu;     // name of the menu or submenu it sits in; empty for titles
        QString name;
        QString text;
        QString shortcut; // "Cmd+Shift+P" form; Cmd is Ctrl here, Option is Alt
        Kind kind = Kind::Item;
        bool visible = true;
        bool autoEnable = true;
    };

    using Handler = std::function<bool()>;

    // The one menu bar of the process, built on first use.
    static MainMenuBar* instance();
    // Every title, item and separator in order.
    static const QList<ItemDef>& definition();
    // "Cmd+Option+P" as a Qt key sequence text, "Ctrl+Alt+P".
    static QString qtShortcut(const QString& shortcut);
    // Whether the key is the shortcut of an item that text editing does not serve
    // (any but the Edit menu's). The text fields of a main window leave such a key
    // to the menu, whatever the platform's key bindings would have a field make of
    // it: under X11 a line editor takes Ctrl+U (delete the line) and Ctrl+E (end
    // of line) for itself.
    static bool isMenuKey(const QKeyEvent* key);

    QAction* action(const QString& name) const { return actions_.value(name); }
    // A new QMenuBar for a window, holding the shared actions.
    QMenuBar* createMenuBar(QWidget* parent = nullptr) const;

    // Binds a handler to an item name for an owner: the application object or a
    // window. The binding ends when the owner is destroyed.
    void addMenuHandler(QObject* owner, const QString& name, Handler handler);
    bool hasHandler(QObject* owner, const QString& name) const;
    // Runs the item as if chosen while `window` is in front (null: the active
    // window). Answers whether a handler took it.
    bool trigger(const QString& name, QWidget* window = nullptr);

    // The object whose handlers stand for the application.
    void setApplicationOwner(QObject* owner) { appOwner_ = owner; }

    // Enables the items that someone would answer right now.
    void updateEnabled();

private:
    MainMenuBar();
    ~MainMenuBar() override;
    bool runEditItem(const QString& name);
    QObject* ownerFor(QWidget* window) const;

    QHash<QString, QAction*> actions_;
    QHash<QObject*, QHash<QString, Handler>> handlers_;
    QPointer<QObject> appOwner_;
};
