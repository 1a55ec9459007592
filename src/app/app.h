#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QMainWindow;
class QWidget;

// The application object: start-up and shut-down, the application-level commands
// and the stored relations. Exactly one exists per process; reach it with
// App::instance().
class App : public QObject
{
    Q_OBJECT

public:
    App();
    ~App() override;

    static App* instance();

    // Binds the five application-level menu handlers, in their order.
    void bindMenuHandlers();
    // Runs Event_Open, opens the handed-over documents, and shows the start
    // window when no main window came of them.
    void startUp(const QStringList& documents);

    void Event_Open();
    void Event_Close();
    void Event_OpenDocument(const QString& path);
    void Event_NewDocument();

    bool FileOpen();
    bool FileNew();
    bool FilePageSetup();
    bool EditAbout();
    bool ToolsCreateVARNO8Database();

    void RelationsLoad();
    void RelationsSave();
    void RelationsDelete(const QString& databaseName);
    void RelationsAdd(const QString& record);
    // Removes one stored record equal to `record`; false when none is stored.
    bool RelationsRemove(const QString& record);
    // The stored records of a database file's name, in stored order.
    static QStringList RelationsOf(const QString& databaseName);

    // Closes every main window and quits, writing the preferences on the way.
    // Each window with a transaction the user left open is asked about it first.
    // Answers false when the user cancelled one of those questions (every window
    // stays), when a window refused to close (nothing is quit then), when a
    // dialog is open (the user is told to end it first), or when an operation runs
    // under the progress sheet (the quit follows once it ends).
    bool quit();
    bool isQuitting() const { return quitting_; }

    // Main windows register themselves, so that the start window stands in for
    // the menu bar whenever none is open.
    void registerMainWindow(QWidget* window);
    QList<QWidget*> mainWindows() const;
    QMainWindow* startWindow() const;

private:
    void mainWindowGone();
    void showStartWindowIfAlone();

    QList<QPointer<QWidget>> mainWindows_;
    QPointer<QMainWindow> startWindow_;
    bool started_ = false;
    bool quitting_ = false;
    bool closed_ = false;
};
