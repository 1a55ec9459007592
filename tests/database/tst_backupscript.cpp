#include "app/filetypes.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/menufixture.h"
#include "tools/examplescript.h"
#include "controls/textareacode.h"

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;
using namespace menufixture;

// Tools > Backup and Tools > SQL Execute, chosen from the menu, on real files.
class TestBackupScript : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

    QString freshFile(const QString& name, const QString& key, const QString& sql)
    {
        return freshDatabase(dir_, name, key, sql);
    }

    // Scripts the script sheet: replaces the editor's text (unless it is null) and
    // presses Execute, or Cancel when `execute` is false.
    static void answerScript(ScriptedDialogs& seam, const QString& text, bool execute = true)
    {
        seam.answerDialog([=](QDialog* d) {
            auto* editor = d->findChild<TextAreaCode*>("TextArea1");
            if (!editor)
                return int(QDialog::Rejected);
            if (!text.isNull())
                editor->setPlainText(text);
            d->findChild<QPushButton*>(execute ? "PushButton1" : "PushButton2")->click();
            return d->result();
        });
    }

    static QStringList schemaRows(WindowDelvorant& w)
    {
        QStringList rows;
        for (int r = 0; r < w.schemaList()->rowCount(); ++r)
            rows << w.schemaList()->cell(r, 0);
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        FileTypes::_Initialize(); // done at start by the application
    }

    // The copy opens with the key given for it, or none, and holds the rows and the
    // header's user_version, whatever the form of the database.
    void backup_data()
    {
        QTest::addColumn<QString>("sourceKey");
        QTest::addColumn<QString>("copyKey");
        QTest::newRow("plain to plain") << QString() << QString();
        QTest::newRow("plain to encrypted") << QString() << "copy-key";
        QTest::newRow("encrypted to plain") << "db-key" << QString();
        QTest::newRow("encrypted to encrypted") << "db-key" << "copy-key";
    }

    void backup()
    {
        QFETCH(QString, sourceKey);
        QFETCH(QString, copyKey);
        const QString path = freshFile("source.sqlite", sourceKey,
                                       "CREATE TABLE t (v); INSERT INTO t VALUES ('first'), ('second');"
                                       "CREATE VIEW v AS SELECT * FROM t; PRAGMA user_version = 9;");
        const QString target = dir_.filePath("Database Backup.sqlite");
        QFile::remove(target);
        ScopedDialogs seam;
        if (!sourceKey.isEmpty())
            answerPassword(*seam, sourceKey, "OK", "Cancel");
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();

        seam->answerSaveFile(target);
        answerPassword(*seam, copyKey, "Encrypt", "Without Encryption");
        QVERIFY(choose(&w, "ToolsBackup"));
        QCOMPARE(seam->callsOf("saveFile").size(), 1);
        QVERIFY(seam->callsOf("saveFile").at(0).informative.endsWith("/Database Backup.sqlite"));
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(seam->callsOf("message").at(0).text, QString("Backup finished!"));
        QCOMPARE(errorLogCount(), errors);

        QCOMPARE(query(target, copyKey, "SELECT group_concat(v) FROM t"), QString("first,second"));
        QCOMPARE(query(target, copyKey, "PRAGMA user_version"), QString("9"));
        QCOMPARE(query(target, copyKey, "SELECT count(*) FROM sqlite_master"), QString("2"));
        if (copyKey.isEmpty()) {
            const QString shell = runShell("sqlite3", {target}, "SELECT count(*) FROM t;\n");
            QCOMPARE(shell, QString("2"));
        } else {
            QCOMPARE(query(target, QString(), "SELECT count(*) FROM t"), QString("error 26"));
        }
        // Nothing is left beside the copy.
        const QStringList left = QDir(dir_.path()).entryList({".Database Backup*"}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
        QFile::remove(target);
    }

    // An existing target is replaced whole, and a journal left by the old file is
    // not played into the new one at its first opening.
    void backupReplacesAnExistingFile()
    {
        const QString path = freshFile("replace.sqlite", QString(), "CREATE TABLE fresh (a);");
        const QString target = freshFile("old.sqlite", QString(),
                                         "CREATE TABLE stale (a); INSERT INTO stale VALUES (1);");
        const QString saved = dir_.filePath("saved-journal");
        QFile::remove(saved);
        {
            // A transaction under way on the old file, its journal kept as a crash
            // would leave it.
            SQLiteDatabase old;
            old.setDatabaseFile(target);
            QVERIFY(old.connect());
            QVERIFY(old.sqlExecute("PRAGMA synchronous = OFF; BEGIN;"
                                   "DROP TABLE stale; CREATE TABLE other (b);"));
            QVERIFY(QFile::copy(target + "-journal", saved));
            QVERIFY(old.rollback());
        }
        QVERIFY(QFile::copy(saved, target + "-journal"));
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        seam->answerSaveFile(target);
        answerPassword(*seam, QString(), "Encrypt", "Without Encryption");
        QVERIFY(choose(&w, "ToolsBackup"));
        QCOMPARE(seam->callsOf("message").at(0).text, QString("Backup finished!"));
        QCOMPARE(query(target, QString(), "SELECT group_concat(name) FROM sqlite_master"), QString("fresh"));
        QCOMPARE(query(target, QString(), "PRAGMA integrity_check"), QString("ok"));
    }

    // The database itself, by any name, and a file another window has open are
    // refused with a note before anything is asked or written.
    void backupRefusesOpenFiles()
    {
        const QString path = freshFile("self.sqlite", QString(),
                                       "CREATE TABLE t (a); INSERT INTO t VALUES (1);");
        const QString other = freshFile("other.sqlite", QString(), "CREATE TABLE o (a);");
        QVERIFY(QFile::link(path, dir_.filePath("link-to-self.sqlite")));
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        WindowDelvorant second;
        QVERIFY(second.DatabaseOpen(other));
        const int errors = errorLogCount();

        const QStringList refused = {path, dir_.filePath("./self.sqlite"), dir_.filePath("link-to-self.sqlite"),
                                     other};
        for (const QString& target : refused) {
            seam->calls.clear();
            seam->answerSaveFile(target);
            QVERIFY(choose(&w, "ToolsBackup"));
            QCOMPARE(seam->callsOf("dialog").size(), 0); // no key sheet
            QCOMPARE(seam->callsOf("message").size(), 1);
            QVERIFY(seam->callsOf("message").at(0).text != QString("Backup finished!"));
            QVERIFY(seam->callsOf("message").at(0).modalToWindow);
        }
        QCOMPARE(errorLogCount(), errors);
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM t"), QString("1"));
        QCOMPARE(query(other, QString(), "SELECT group_concat(name) FROM sqlite_master"), QString("o"));
        QVERIFY(w.MyDatabaseSQlite->isConnected());
        QVERIFY(seam->unexpected.isEmpty());
    }

    // A folder the backup cannot write into: the failure is logged and shown,
    // "Backup finished!" is not, and nothing is written.
    void backupIntoAFolderThatCannotBeWritten()
    {
        const QString path = freshFile("nowrite.sqlite", QString(), "CREATE TABLE t (a);");
        const QString folder = dir_.filePath("locked");
        QVERIFY(QDir().mkpath(folder));
        QString target = folder + "/Database Backup.sqlite";
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            // Permissions do not bind this user: a folder that is a file stands in.
            probe.close();
            probe.remove();
            QFile plain(dir_.filePath("not-a-folder"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.close();
            target = dir_.filePath("not-a-folder/Database Backup.sqlite");
        }
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();
        seam->answerSaveFile(target);
        answerPassword(*seam, QString(), "Encrypt", "Without Encryption");
        QVERIFY(choose(&w, "ToolsBackup"));
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseBackup"));
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(seam->callsOf("message").at(0).text, QString("The backup could not be written."));
        QVERIFY(!QFileInfo::exists(target));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(QDir(folder).isEmpty());
    }

    // The example script builds four tables, a trigger and a view in one run; the
    // schema list shows the tables at once. Run again, its first INSERT fails and
    // the whole second run is undone.
    void exampleScript()
    {
        const QString example = ExampleScript();
        QCOMPARE(example.count('\r'), 77);
        QVERIFY(example.endsWith('\r') && !example.contains('\n'));
        const QString path = freshFile("school.sqlite", QString(), "CREATE TABLE existing (a);");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();

        answerScript(*seam, QString());
        QVERIFY(choose(&w, "ToolsSQLExecute"));
        QCOMPARE(errorLogCount(), errors);
        QCOMPARE(query(path, QString(), "SELECT group_concat(type || ':' || name) FROM "
                                        "(SELECT type, name FROM sqlite_master ORDER BY type, name)"),
                 QString("table:Departments,table:Marks,table:Students,table:Tests,table:existing,"
                         "trigger:validate_email_before_insert_Students,view:Students_Departments"));
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM Students_Departments"), QString("8"));
        for (const char* table : {"Departments", "Students", "Tests", "Marks", "existing",
                                  "Students_Departments"})
            QVERIFY2(schemaRows(w).contains(table), table);
        // The trigger works: an address without an at sign is refused.
        QVERIFY(!w.MyDatabaseSQlite->sqlExecute("INSERT INTO Students (StudentName, EMail) VALUES ('x', 'nowhere')"));
        QCOMPARE(w.MyDatabaseSQlite->errorMessage(), QString("Invalid email address"));

        answerScript(*seam, QString());
        QVERIFY(choose(&w, "ToolsSQLExecute"));
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("Menu.ToolsSQLExecute"));
        QVERIFY(newestError(WindowErrorlog::ColStatement).startsWith("CREATE TABLE IF NOT EXISTS [Departments]"));
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM Departments"), QString("4"));
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM sqlite_master"), QString("7"));
    }

    // A script whose third statement fails leaves nothing of the first two.
    void failingScriptLeavesNothing()
    {
        const QString path = freshFile("allornothing.sqlite", QString(),
                                       "CREATE TABLE t (v); INSERT INTO t VALUES ('before');");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();
        const QString script = "CREATE TABLE made (a);\rINSERT INTO t VALUES ('during');\r"
                               "INSERT INTO missing VALUES (1);\rINSERT INTO t VALUES ('after');\r";
        answerScript(*seam, script);
        QVERIFY(choose(&w, "ToolsSQLExecute"));
        QCOMPARE(errorLogCount(), errors + 1);
        QVERIFY(newestError(WindowErrorlog::ColDescription).contains("missing"));
        QCOMPARE(query(path, QString(), "SELECT group_concat(v) FROM t"), QString("before"));
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM sqlite_master WHERE name = 'made'"), QString("0"));
        QVERIFY(!schemaRows(w).contains("made"));
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("INSERT INTO t VALUES ('later')")); // no transaction left open
    }

    // A script that would commit or end the transaction it runs in is refused as
    // it reaches that statement: nothing of it stays, and the log says why.
    void scriptWithItsOwnCommit()
    {
        const QString path = freshFile("commit.sqlite", QString(), "CREATE TABLE t (v);");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();
        answerScript(*seam, "INSERT INTO t VALUES (1);\rCOMMIT;\rINSERT INTO t VALUES (2);\r");
        QVERIFY(choose(&w, "ToolsSQLExecute"));
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColError), QString("23"));
        QVERIFY2(newestError(WindowErrorlog::ColDescription).contains("COMMIT"),
                 qPrintable(newestError(WindowErrorlog::ColDescription)));
        QVERIFY(newestError(WindowErrorlog::ColDescription).contains("one transaction"));
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM t"), QString("0"));
    }

    // Cancel runs nothing and leaves the schema list as it was, views included;
    // Execute with an empty editor beeps and keeps the sheet open.
    void cancelAndEmptyScript()
    {
        const QString path = freshFile("cancel.sqlite", QString(),
                                       "CREATE TABLE t (v); CREATE VIEW w AS SELECT * FROM t;");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const QStringList rows = schemaRows(w);
        QVERIFY(rows.contains("w"));
        answerScript(*seam, "DROP TABLE t;", false);
        QVERIFY(choose(&w, "ToolsSQLExecute"));
        QCOMPARE(schemaRows(w), rows);
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM sqlite_master"), QString("2"));

        bool stayedOpen = false;
        seam->answerDialog([&](QDialog* d) {
            auto* editor = d->findChild<TextAreaCode*>("TextArea1");
            QString shown = editor->toPlainText();
            shown.replace('\n', '\r');
            if (shown != ExampleScript()) // every showing starts from the example
                return int(QDialog::Rejected);
            int closed = 0;
            connect(d, &QDialog::finished, d, [&closed] { ++closed; });
            editor->clear();
            d->findChild<QPushButton*>("PushButton1")->click();
            stayedOpen = closed == 0;
            d->findChild<QPushButton*>("PushButton2")->click();
            return d->result();
        });
        const int beeps = seam->beeps;
        QVERIFY(choose(&w, "ToolsSQLExecute"));
        QVERIFY(stayedOpen);
        QCOMPARE(seam->beeps, beeps + 1);
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM sqlite_master"), QString("2"));
        QVERIFY(seam->unexpected.isEmpty());
    }
};

QTEST_MAIN(TestBackupScript)
#include "tst_backupscript.moc"
