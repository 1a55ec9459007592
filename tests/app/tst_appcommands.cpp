#include "app/app.h"
#include "app/filetypes.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The application commands that open and create database files: one main window
// per file, none when a dialog is cancelled.
class TestAppCommands : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<App> app_;

    static QList<WindowDelvorant*> windows()
    {
        QList<WindowDelvorant*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<WindowDelvorant*>(w); main && main->isVisible())
                out << main;
        return out;
    }

private slots:
    void initTestCase()
    {
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toUtf8());
        FileTypes::_Initialize();
        app_ = std::make_unique<App>();
        QVERIFY(fixture::makeDatabase(dir_.filePath("one.sqlite"), QString(), "CREATE TABLE a (x);"));
    }

    void cleanup()
    {
        for (WindowDelvorant* w : windows())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(windows().isEmpty());
    }

    void openDialog()
    {
        ScopedDialogs seam;
        seam->answerOpenFile(QString());                          // cancelled
        seam->answerOpenFile(dir_.filePath("vanished.sqlite"));   // gone meanwhile
        QVERIFY(app_->FileOpen());
        QVERIFY(app_->FileOpen());
        QVERIFY(windows().isEmpty());
        QVERIFY(seam->callsOf("openFile").first().informative.contains("*.sqlite"));

        // The same file twice: two windows, each with its own connection.
        seam->answerOpenFile(dir_.filePath("one.sqlite"));
        seam->answerOpenFile(dir_.filePath("one.sqlite"));
        QVERIFY(app_->FileOpen());
        QVERIFY(app_->FileOpen());
        const QList<WindowDelvorant*> open = windows();
        QCOMPARE(open.size(), 2);
        QCOMPARE(open.at(0)->windowTitle(), QString("one.sqlite"));
        QVERIFY(open.at(0)->MyDatabaseSQlite->isConnected());
        QVERIFY(open.at(1)->MyDatabaseSQlite->isConnected());
        QVERIFY(app_->mainWindows().contains(open.at(0)));
    }

    void handedOverDocuments()
    {
        ScopedDialogs seam;
        app_->Event_OpenDocument(QString());
        QVERIFY(windows().isEmpty());
        // A missing file still gets its window, empty and with the form's title.
        app_->Event_OpenDocument(dir_.filePath("missing.sqlite"));
        QCOMPARE(windows().size(), 1);
        QCOMPARE(windows().first()->windowTitle(), QString("SQlite Delvorant"));
        QVERIFY(seam->calls.isEmpty());
    }

    void newDatabase()
    {
        ScopedDialogs seam;
        // Cancelled, from the menu and from the new-document event.
        seam->answerSaveFile(QString());
        QVERIFY(app_->FileNew());
        seam->answerSaveFile(QString());
        app_->Event_NewDocument();
        QCOMPARE(seam->callsOf("saveFile").size(), 2);
        for (const ScriptedDialogs::Call& call : seam->callsOf("saveFile"))
            QVERIFY(call.informative.endsWith("/Database.sqlite"));
        QVERIFY(windows().isEmpty());
        QVERIFY(seam->callsOf("dialog").isEmpty());

        const QString file = dir_.filePath("made.sqlite");
        seam->answerSaveFile(file);
        fixture::answerPassword(*seam, QString(), "Encrypt", "Without Encryption");
        QVERIFY(app_->FileNew());
        QCOMPARE(windows().size(), 1);
        QCOMPARE(windows().first()->windowTitle(), QString("made.sqlite"));
        QVERIFY(QFile::exists(file));
    }

    // Tools > Create Database opens no window when it could not create its file,
    // here for want of a desktop folder. The build itself is tested against the
    // local VARNO test server in tests/varnoimport/.
    void createDatabaseWithoutDesktop()
    {
        ScopedDialogs seam;
        QVERIFY(!QFileInfo::exists(dir_.filePath("Desktop")));
        QVERIFY(app_->ToolsCreateVARNO8Database());
        QVERIFY(windows().isEmpty());
        QVERIFY(seam->calls.isEmpty());
        QCOMPARE(seam->beeps, 0);
    }
};

QTEST_MAIN(TestAppCommands)
#include "tst_appcommands.moc"
