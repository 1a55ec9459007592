/*
 * Calls DatabaseOpen, DatabaseNew and DatabaseClose on real windows and checks the result together
 * with the window title, the prompts shown and the growth of the error log. A test that expects a
 * key prompt sets its answer on the ScopedDialogs object before it calls the window, since the
 * prompt runs inside that call. The temporary folder belongs to the test object and outlives the
 * single tests, so a test either uses a file name of its own or removes the file first. Log
 * entries are compared with a count taken beforehand, so what earlier tests logged does not
 * matter.
 */
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/shellpeer.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// Opening, creating and closing database files in main windows, with the key
// prompt answered through the dialog seam.
class TestDatabaseOpen : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Runs the deletions that deleteLater has queued. The test functions do not return to an event
    // loop, so without this call a window that closed itself would still exist when its QPointer
    // is checked.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static QString tableNames(WindowDelvorant& w)
    {
        RecordSetPtr rs = w.SQLSelect("SELECT group_concat(name, ',') FROM sqlite_master "
                                      "WHERE type = 'table'");
        return rs && !rs->eof() ? rs->idxField(1).stringValue() : QStringLiteral("<none>");
    }

private slots:
    // Runs before the first test. The expected window titles and user names below are this same
    // text, so a change here has to be made there too.
    void initTestCase() { QApplication::setApplicationName("SQlite Delvorant"); }

    void openPlain()
    {
        ScopedDialogs seam;
        const QString file = path("Plain Data.sqlite");
        QVERIFY(makeDatabase(file, QString(), "CREATE TABLE kunden (id INTEGER PRIMARY KEY);"));
        const int before = errorLogCount();
        WindowDelvorant w;
        QCOMPARE(w.windowTitle(), QString("SQlite Delvorant"));
        QVERIFY(w.DatabaseOpen(file));
        // A file without a key must open without any dialog.
        QVERIFY(seam->calls.isEmpty());
        QCOMPARE(w.windowTitle(), QString("Plain Data.sqlite"));
        QCOMPARE(w.windowFilePath(), file);
        QCOMPARE(w.CurrentDatabase, QString("SQlite"));
        QVERIFY(w.MyDatabaseSQlite->isConnected());
        QVERIFY(w.MyDatabaseSQlite->multiUser());
        QCOMPARE(w.MyDatabaseSQlite->userName(), QString("SQlite Delvorant"));
        QCOMPARE(w.CurrentDatabaseUsername, QString("SQlite Delvorant"));
        QCOMPARE(tableNames(w), QString("kunden"));
        QCOMPARE(errorLogCount(), before);

        // Closing and opening again reuses the connection; no record set survives.
        w.CurrentRecordSet = w.SQLSelect("SELECT * FROM kunden");
        QVERIFY(w.CurrentRecordSet);
        // The raw pointer is kept only to compare identity after reopening; the window still owns
        // the connection. DatabaseClose must disconnect this object and not replace it.
        SQLiteDatabase* connection = w.MyDatabaseSQlite.get();
        w.DatabaseClose();
        QVERIFY(!w.MyDatabaseSQlite->isConnected());
        QVERIFY(!w.CurrentRecordSet);
        // The window supplies the path itself, so closing must leave MyDatabaseSQliteFile filled
        // in.
        QVERIFY(w.DatabaseOpen(w.MyDatabaseSQliteFile));
        QCOMPARE(w.MyDatabaseSQlite.get(), connection);
        QVERIFY(w.MyDatabaseSQlite->isConnected());
    }

    void encryptedKey_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("right key") << "geheim 42" << true;
        QTest::newRow("wrong key") << "falsch" << false;
    }

    void encryptedKey()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opened);
        ScopedDialogs seam;
        const QString file = path("secret.sqlite");
        // Both rows use the same name, so the file left by the first row has to go before the
        // second creates it again.
        QFile::remove(file);
        QVERIFY(makeDatabase(file, "geheim 42", "CREATE TABLE geheim (a);"));
        const int before = errorLogCount();

        WindowDelvorant w;
        answerPassword(*seam, answer, "OK", "Cancel");
        QCOMPARE(w.DatabaseOpen(file), opened);
        QCOMPARE(seam->callsOf("dialog").size(), 1); // never a second prompt
        QCOMPARE(seam->callsOf("dialog").first().text, QString("WindowPassword"));
        QVERIFY(seam->callsOf("dialog").first().modalToWindow);
        QVERIFY(seam->unexpected.isEmpty());
        // The title names the file and the window is visible with the wrong key too: a failed key
        // leaves the window open, unlike a cancelled prompt, which closes it.
        QCOMPARE(w.windowTitle(), QString("secret.sqlite"));
        QVERIFY(w.isVisible());
        QCOMPARE(w.MyDatabaseSQlite->isConnected(), opened);
        if (opened) {
            QCOMPARE(tableNames(w), QString("geheim"));
            QCOMPARE(errorLogCount(), before);
            // A reload after closing connects with the key it already has.
            w.DatabaseClose();
            QVERIFY(w.DatabaseOpen(file));
            QCOMPARE(seam->callsOf("dialog").size(), 1);
        } else {
            // 26 is SQLite's code for a file that is not a database, which is also what a wrong
            // key looks like. The failure adds exactly one entry, so the attempt without a key
            // that leads to the prompt must not be logged as well.
            QCOMPARE(errorLogCount(), before + 1);
            QCOMPARE(newestError(WindowErrorlog::ColError), QString("26"));
            QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseOpen"));
            QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("Connect"));
        }
    }

    void cancelledPromptClosesWindow()
    {
        ScopedDialogs seam;
        const QString file = path("cancel.sqlite");
        QVERIFY(makeDatabase(file, "k", QString()));
        const int before = errorLogCount();
        // Created on the heap because closing deletes the window; on the stack it would be
        // destroyed twice. The QPointer turns null once the deletion has happened.
        QPointer<WindowDelvorant> w = new WindowDelvorant;
        answerPassword(*seam, QString(), "OK", "Cancel");
        QVERIFY(!w->DatabaseOpen(file));
        // Has to come before settle(): the window is already hidden but its deletion is still
        // pending, so it can be asked here and no longer afterwards.
        QVERIFY(!w->isVisible());
        settle();
        QVERIFY(w.isNull());
        QCOMPARE(errorLogCount(), before);
    }

    void notADatabase()
    {
        ScopedDialogs seam;
        const QString file = path("notes.sqlite");
        {
            // The inner block closes the file, so that the buffered text is on disk before the
            // window opens it. The text is 39 bytes, repeated 200 times, which makes 7800 bytes.
            // The file must not be empty, since SQLite accepts an empty file as a new database.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("These are not the pages of a database.\n").repeated(200));
        }
        const int before = errorLogCount();
        WindowDelvorant w;
        // The engine cannot tell such a file from an encrypted one: a key is asked
        // for, and no key helps.
        answerPassword(*seam, "any", "OK", "Cancel");
        QVERIFY(!w.DatabaseOpen(file));
        QCOMPARE(seam->callsOf("dialog").size(), 1);
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(newestError(WindowErrorlog::ColError), QString("26"));
    }

    void connectFailsOtherwise()
    {
        ScopedDialogs seam;
        const QString folder = path("a folder.sqlite");
        // A folder exists under the given name but cannot be opened as a database, so connecting
        // fails with a code other than 26. Only 26 leads to the key prompt, hence no dialog is
        // expected.
        QVERIFY(QDir().mkpath(folder));
        const int before = errorLogCount();
        WindowDelvorant w;
        QVERIFY(!w.DatabaseOpen(folder));
        QVERIFY(seam->calls.isEmpty());
        // The title changes although connecting failed. In missingFile it stays at the application
        // name, because there the path is turned down before it is taken over.
        QCOMPARE(w.windowTitle(), QString("a folder.sqlite"));
        QVERIFY(!w.MyDatabaseSQlite->isConnected());
        // Logged once, so that the empty window does not pass for an empty database.
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseOpen"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("Connect"));
        QVERIFY(newestError(WindowErrorlog::ColError) != QString("26"));
    }

    void missingFile()
    {
        ScopedDialogs seam;
        const int before = errorLogCount();
        WindowDelvorant w;
        // A missing file and an empty path are both refused without a prompt or a log entry. The
        // same window takes both calls, so the first refusal must leave it usable.
        QVERIFY(!w.DatabaseOpen(path("gone.sqlite")));
        QVERIFY(!w.DatabaseOpen(QString()));
        QCOMPARE(w.windowTitle(), QString("SQlite Delvorant"));
        QCOMPARE(w.CurrentDatabase, QString("SQlite"));
        QVERIFY(seam->calls.isEmpty());
        QCOMPARE(errorLogCount(), before);
    }

    void createFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("without encryption") << QString();
        QTest::newRow("encrypted") << "neu geheim";
    }

    void createFile()
    {
        QFETCH(QString, key);
        ScopedDialogs seam;
        const QString file = path("new.sqlite");
        QFile::remove(file);
        const int before = errorLogCount();
        WindowDelvorant w;
        // The empty key of the first row ends in "Without Encryption" and still creates a file,
        // whereas the empty answer in cancelledPromptClosesWindow cancels.
        answerPassword(*seam, key, "Encrypt", "Without Encryption");
        QVERIFY(w.DatabaseNew(file));
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(w.windowTitle(), QString("new.sqlite"));
        QCOMPARE(w.windowFilePath(), file);
        QVERIFY(w.MyDatabaseSQlite->isConnected());
        QVERIFY(w.MyDatabaseSQlite->multiUser());
        QVERIFY(w.SQLExecute("CREATE TABLE made (a)", "Test.Create"));
        // Closed first, so that the queries below read what has reached the file through a
        // connection of their own.
        w.DatabaseClose();
        QCOMPARE(errorLogCount(), before);
        if (key.isEmpty()) {
            QCOMPARE(query(file, QString(), "SELECT name FROM sqlite_master"), QString("made"));
        } else {
            // Reading without the key has to fail, otherwise the file would have been written in
            // plain form despite the key.
            QCOMPARE(query(file, QString(), "SELECT name FROM sqlite_master"), QString("error 26"));
            QCOMPARE(query(file, key, "SELECT name FROM sqlite_master"), QString("made"));
        }
    }

    // Escape at the key prompt of a new database cancels it: the key is asked
    // before anything is removed or created, so no file is written, an existing
    // one stays as it was with its journal, and the window closes.
    void createEscaped_data()
    {
        QTest::addColumn<bool>("existing");
        // This row has to stay first. The other row leaves its database behind, and the "escape*"
        // count below would then find 1 file where this row expects 0.
        QTest::newRow("no file yet") << false;
        QTest::newRow("an existing file") << true;
    }

    void createEscaped()
    {
        QFETCH(bool, existing);
        ScopedDialogs seam;
        const QString file = path(existing ? "escape existing.sqlite" : "escape new.sqlite");
        QFile::remove(file);
        QFile::remove(file + "-journal");
        if (existing) {
            QVERIFY(makeDatabase(file, QString(), "CREATE TABLE old (a); INSERT INTO old VALUES (1);"));
            QFile journal(file + "-journal");
            QVERIFY(journal.open(QIODevice::WriteOnly));
            journal.write("kept");
        }
        const int before = errorLogCount();
        QPointer<WindowDelvorant> w = new WindowDelvorant;
        bool escaped = false;
        seam->answerDialog([&](QDialog* d) {
            auto* field = d->findChild<QLineEdit*>(QStringLiteral("TextField1"));
            auto* second = d->findChild<QPushButton*>(QStringLiteral("PushButton2"));
            // If the dialog is not the expected key prompt, it is accepted without setting the
            // flag, so the check of escaped below fails.
            if (!field || !second || second->text() != "Without Encryption")
                return int(QDialog::Accepted);
            // Text is typed before Escape to show that an entered key does not turn the cancel
            // into a creation.
            field->setText("typed key");
            connect(d, &QDialog::finished, d, [&escaped] { escaped = true; });
            // The key click is handled synchronously, so the dialog has finished and its result is
            // set when the next line reads it.
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        QVERIFY(!w->DatabaseNew(file));
        QVERIFY(escaped);
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(seam->callsOf("message").isEmpty());
        QCOMPARE(errorLogCount(), before);
        settle();
        QVERIFY(w.isNull());
        // With an existing file the count is 2, the database and its journal; without one it is 0.
        // Hidden files are included so that a leftover of that kind would be noticed.
        QCOMPARE(QDir(dir_.path()).entryList({"escape*"}, QDir::Files | QDir::Hidden).size(),
                 existing ? 2 : 0);
        if (existing) {
            QFile journal(file + "-journal");
            QVERIFY(journal.open(QIODevice::ReadOnly));
            QCOMPARE(journal.readAll(), QByteArray("kept"));
            journal.close();
            // The made-up journal is removed before the query, so that SQLite does not find it
            // beside the database and act on it.
            QVERIFY(journal.remove());
            QCOMPARE(query(file, QString(), "SELECT a FROM old"), QString("1"));
        }
    }

    void createReplacesExistingFile()
    {
        ScopedDialogs seam;
        const QString file = path("replace.sqlite");
        QVERIFY(makeDatabase(file, QString(), "CREATE TABLE old (a);"));
        // A stale journal beside the file would be played into the new one.
        {
            QFile journal(file + "-journal");
            QVERIFY(journal.open(QIODevice::WriteOnly));
            journal.write("stale");
        }
        WindowDelvorant w;
        answerPassword(*seam, QString(), "Encrypt", "Without Encryption");
        QVERIFY(w.DatabaseNew(file));
        QVERIFY(!QFile::exists(file + "-journal"));
        // An empty list shows that the old table is gone; without the replacement the result would
        // be "old".
        QCOMPARE(tableNames(w), QString());
        QVERIFY(seam->callsOf("message").isEmpty());
    }

    void createRefusesFileOpenElsewhere()
    {
        ScopedDialogs seam;
        const QString file = path("busy.sqlite");
        QVERIFY(makeDatabase(file, QString(), "CREATE TABLE keep (a);"));
        WindowDelvorant first;
        QVERIFY(first.DatabaseOpen(file));

        WindowDelvorant second;
        // The path goes through "./", so it differs as text from the one the first window opened.
        // The two must be recognised as the same file and not merely compared as strings.
        QVERIFY(!second.DatabaseNew(QDir(dir_.path()).filePath("./busy.sqlite")));
        QCOMPARE(seam->callsOf("message").size(), 1);
        QVERIFY(seam->callsOf("message").first().modalToWindow);
        QVERIFY(seam->callsOf("dialog").isEmpty()); // no key was asked for
        QCOMPARE(tableNames(first), QString("keep"));

        // Once that window has closed the file, it can be replaced.
        first.DatabaseClose();
        answerPassword(*seam, QString(), "Encrypt", "Without Encryption");
        // The refusal left the second window in working order, so the same object can create the
        // file now.
        QVERIFY(second.DatabaseNew(file));
        QCOMPARE(tableNames(second), QString());
    }

    // Another program that has the file open, even idle, would go on writing into
    // the deleted file; the file is not replaced under it.
    void createRefusesFileAnotherProgramHas_data()
    {
        QTest::addColumn<bool>("wal");
        QTest::newRow("rollback, idle") << false;
        QTest::newRow("wal, idle") << true;
    }
    void createRefusesFileAnotherProgramHas()
    {
        QFETCH(bool, wal);
        ScopedDialogs seam;
        const QString file = path(wal ? "peer-wal.sqlite" : "peer-rollback.sqlite");
        QVERIFY(makeDatabase(file, QString(),
                             wal ? "PRAGMA journal_mode = WAL; CREATE TABLE keep (a);"
                                 : "CREATE TABLE keep (a);"));
        // Declared outside the block because it is checked after the peer has ended.
        QString added;
        {
            ShellPeer peer(file, QString());
            // The query makes the peer really open the file, and once it has answered no
            // transaction is left running. In rollback mode such an idle connection holds no lock
            // on the file, so a test for locks alone would miss it; in WAL mode it keeps a shared
            // lock.
            QCOMPARE(peer.run("SELECT count(*) FROM keep;"), QString("0"));
            WindowDelvorant w;
            QVERIFY(!w.DatabaseNew(file));
            QCOMPARE(seam->callsOf("message").size(), 1);
            QVERIFY2(seam->callsOf("message").first().text.contains("another program"),
                     qPrintable(seam->callsOf("message").first().text));
            QVERIFY(seam->callsOf("dialog").isEmpty()); // no key was asked for
            // The peer writes after the refusal. Reading "theirs" back by path below proves that
            // the file under that name is still the one the peer has open; had it been replaced,
            // the row would have gone into the deleted file.
            added = peer.run("INSERT INTO keep VALUES ('theirs');");
        }
        QCOMPARE(added, QString());
        QCOMPARE(query(file, QString(), "SELECT a FROM keep"), QString("theirs"));
    }

    void createFailures()
    {
        ScopedDialogs seam;
        // A folder in the way cannot be deleted: a note, and nothing is created.
        const QString folder = path("in the way.sqlite");
        // The subfolder keeps the folder from being empty, so removing it as an empty directory
        // fails too.
        QVERIFY(QDir().mkpath(folder + "/inside"));
        WindowDelvorant blocked;
        QVERIFY(!blocked.DatabaseNew(folder));
        QCOMPARE(seam->callsOf("message").size(), 1);
        QVERIFY(seam->callsOf("dialog").isEmpty());
        QVERIFY(QFileInfo(folder).isDir());

        // A folder that does not exist: the creation fails and is logged once.
        const int before = errorLogCount();
        WindowDelvorant missing;
        answerPassword(*seam, QString(), "Encrypt", "Without Encryption");
        // SQLite creates a missing file but not a missing folder. Nothing is in the way here, so
        // the key is asked for first and the failure comes only when connecting.
        QVERIFY(!missing.DatabaseNew(path("no such folder/new.sqlite")));
        QCOMPARE(missing.windowTitle(), QString("new.sqlite"));
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseNew"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("Connect"));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestDatabaseOpen)
#include "tst_databaseopen.moc"
