#include "app/filetypes.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/fileholder.h"
#include "support/menufixture.h"
#include "support/shellpeer.h"
#include "tools/examplescript.h"
#include "controls/textareacode.h"

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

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

    // Opens the file in the window, with its key when it has one, then chooses
    // Tools > Backup with the save dialog answered by `target` and the key sheet
    // by `copyKey`. Answers the error log's count from before the backup; -1 when
    // the file did not open or the menu item could not be chosen.
    static int openAndBackUp(ScriptedDialogs& seam, WindowDelvorant& w, const QString& path,
                             const QString& key, const QString& target, const QString& copyKey)
    {
        if (!key.isEmpty())
            answerPassword(seam, key, "OK", "Cancel");
        if (!w.DatabaseOpen(path))
            return -1;
        const int errors = errorLogCount();
        seam.answerSaveFile(target);
        answerPassword(seam, copyKey, "Encrypt", "Without Encryption");
        return choose(&w, "ToolsBackup") ? errors : -1;
    }

    // Texts in the reverse of their byte order: a collation that this program
    // does not have.
    static int backwards(void*, int size1, const void* text1, int size2, const void* text2)
    {
        const int order = std::memcmp(text1, text2, size_t(qMin(size1, size2)));
        return order != 0 ? -order : size2 - size1;
    }

    // Runs the statements on a connection of another program, one that has the
    // collation Backwards, creating the file or opening it; the first column of
    // every row they answer, or "error" and the message.
    static QStringList withBackwardsCollation(const QString& path, const QString& key, bool create,
                                              const QString& sql)
    {
        SQLiteDatabase db;
        db.setDatabaseFile(path);
        db.setEncryptionKey(key);
        if (!(create ? db.createDatabaseFile() : db.connect()))
            return {"error " + db.errorMessage()};
        sqlite3_create_collation(db.handle(), "Backwards", SQLITE_UTF8, nullptr, backwards);
        QStringList rows;
        for (const QString& statement : sql.split(';', Qt::SkipEmptyParts)) {
            RecordSetPtr rs = db.selectSQL(statement);
            if (!rs)
                return {"error " + db.errorMessage()};
            for (; !rs->eof(); rs->moveNext())
                rows << rs->idxField(1).stringValue();
        }
        return rows;
    }

    // The current row's name, fit for a file name.
    static QString tag()
    {
        return QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',').remove('\'');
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
        WindowDelvorant w;
        const int errors = openAndBackUp(*seam, w, path, sourceKey, target, copyKey);
        QVERIFY(errors >= 0);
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

    // Escape at the key prompt cancels the backup, as a cancelled save dialog
    // does: nothing is written, an existing target stays as it was, and nothing
    // claims a backup. Of an encrypted database it could only be a plain copy.
    void backupEscaped_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new target") << false;
        QTest::newRow("existing target") << true;
    }

    void backupEscaped()
    {
        QFETCH(bool, existing);
        const QString path = freshFile("escape source.sqlite", "geheim",
                                       "CREATE TABLE secret (v); INSERT INTO secret VALUES ('x');");
        const QString folder = dir_.filePath("escape " + tag());
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath("Database Backup.sqlite");
        if (existing)
            QVERIFY(makeDatabase(target, QString(), "CREATE TABLE old (a);"));
        ScopedDialogs seam;
        answerPassword(*seam, "geheim", "OK", "Cancel");
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();
        seam->answerSaveFile(target);
        bool escaped = false;
        seam->answerDialog([&](QDialog* d) {
            connect(d, &QDialog::finished, d, [&escaped] { escaped = true; });
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        QVERIFY(choose(&w, "ToolsBackup"));
        QVERIFY(escaped);
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(seam->callsOf("message").isEmpty());
        QCOMPARE(errorLogCount(), errors);
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, existing ? QStringList{"Database Backup.sqlite"} : QStringList());
        if (existing)
            QCOMPARE(query(target, QString(), "SELECT group_concat(name) FROM sqlite_master"), QString("old"));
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

    // An index ordered by a collation that only the program that made the file
    // has: the copy is made, checked and finished like any other, and, read with
    // that collation, it is whole, its index in order included. A copy that
    // changes the encryption builds its indexes anew, which needs the collation:
    // it is refused with the reason, and no file is written.
    void backupOfAnIndexWithAnotherProgramsCollation_data()
    {
        QTest::addColumn<QString>("sourceKey");
        QTest::addColumn<QString>("copyKey");
        QTest::addColumn<QString>("refusal"); // empty: the backup is finished
        QTest::newRow("plain to plain") << QString() << QString() << QString();
        QTest::newRow("encrypted to encrypted") << "db-key" << "copy-key" << QString();
        QTest::newRow("plain to encrypted")
            << QString() << "copy-key" << "no such collation sequence: Backwards";
    }

    void backupOfAnIndexWithAnotherProgramsCollation()
    {
        QFETCH(QString, sourceKey);
        QFETCH(QString, copyKey);
        QFETCH(QString, refusal);
        const QString path = dir_.filePath("collation-" + tag() + ".sqlite");
        const QString target = dir_.filePath("collation-" + tag() + " Backup.sqlite");
        const QString sql = "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                            "CREATE INDEX byName ON t (name COLLATE Backwards);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 3000) INSERT INTO t (name) SELECT printf('name %05d', i) FROM n;";
        QVERIFY(withBackwardsCollation(path, sourceKey, true, sql).isEmpty());
        ScopedDialogs seam;
        WindowDelvorant w;
        const int errors = openAndBackUp(*seam, w, path, sourceKey, target, copyKey);
        QVERIFY(errors >= 0);
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(seam->callsOf("message").size(), 1);
        if (!refusal.isEmpty()) {
            QCOMPARE(seam->callsOf("message").at(0).text, QString("The backup could not be written."));
            QCOMPARE(seam->callsOf("message").at(0).informative, refusal);
            QCOMPARE(errorLogCount(), errors + 1);
            const QStringList left =
                QDir(dir_.path()).entryList({"*collation-" + tag() + "*"}, QDir::Files | QDir::Hidden);
            QVERIFY2(left.filter("Backup").isEmpty(), qPrintable(left.join(' ')));
            return;
        }
        QCOMPARE(seam->callsOf("message").at(0).text, QString("Backup finished!"));
        QCOMPARE(errorLogCount(), errors);
        QCOMPARE(withBackwardsCollation(target, copyKey, false,
                                        "PRAGMA integrity_check; SELECT count(*) FROM t "
                                        "WHERE name < 'name 01000' COLLATE Backwards;"),
                 QStringList({"ok", "2000"}));
    }

    // The database itself by any name, a file another window has open, and the
    // journal, log or shared-memory file of either are refused with a note before
    // anything is asked or written. Written over, a log or shared-memory file
    // would make other programs read the database as malformed, and the engine
    // would delete the "backup" when the window closes.
    void backupRefusesFilesOpenHere_data()
    {
        QTest::addColumn<QString>("chosen"); // a name in the row's folder
        QTest::newRow("the database") << "self.sqlite";
        QTest::newRow("the database by another spelling") << "./self.sqlite";
        QTest::newRow("a link to the database") << "link-to-self.sqlite";
        QTest::newRow("a file another window has open") << "other.sqlite";
        QTest::newRow("the database's log") << "self.sqlite-wal";
        QTest::newRow("the database's shared memory") << "self.sqlite-shm";
        QTest::newRow("the database's journal") << "self.sqlite-journal";
        QTest::newRow("the log of another window's file") << "other.sqlite-wal";
    }

    void backupRefusesFilesOpenHere()
    {
        QFETCH(QString, chosen);
        const QString folder = dir_.filePath("open-" + tag());
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/self.sqlite";
        const QString other = folder + "/other.sqlite";
        QVERIFY(makeDatabase(path, QString(), "CREATE TABLE t (a); INSERT INTO t VALUES (1);"));
        QVERIFY(makeDatabase(other, QString(), "CREATE TABLE o (a);"));
        QVERIFY(QFile::link(path, folder + "/link-to-self.sqlite"));
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        WindowDelvorant second;
        QVERIFY(second.DatabaseOpen(other));
        // Rows that so far stand only in the write-ahead logs.
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("INSERT INTO t VALUES (2)"));
        QVERIFY(second.MyDatabaseSQlite->sqlExecute("INSERT INTO o VALUES (3)"));
        const int errors = errorLogCount();

        seam->answerSaveFile(folder + "/" + chosen);
        // Answered, so that a backup that goes ahead runs to its end.
        answerPassword(*seam, QString(), "Encrypt", "Without Encryption");
        QVERIFY(choose(&w, "ToolsBackup"));
        // Both files read whole for another program while the windows have them open.
        QCOMPARE(runShell("sqlite3", {path}, "PRAGMA quick_check; SELECT group_concat(a) FROM t;\n"),
                 QString("ok\n1,2"));
        QCOMPARE(runShell("sqlite3", {other}, "PRAGMA quick_check; SELECT group_concat(a) FROM o;\n"),
                 QString("ok\n3"));
        QVERIFY(w.MyDatabaseSQlite->isConnected());
        QCOMPARE(query(path, QString(), "SELECT group_concat(a) FROM t"), QString("1,2"));
        QCOMPARE(query(other, QString(), "SELECT group_concat(name) FROM sqlite_master"), QString("o"));
        QCOMPARE(seam->callsOf("dialog").size(), 0); // no key sheet
        QCOMPARE(seam->callsOf("message").size(), 1);
        QVERIFY(seam->callsOf("message").at(0).text != QString("Backup finished!"));
        QVERIFY(seam->callsOf("message").at(0).modalToWindow);
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Another program with the chosen file open, idle, reading or inside a write
    // transaction, or with the database open whose log is chosen: the backup is
    // refused with a note before the key is asked, nothing is written, and all
    // that program commits afterwards is in its file.
    void backupRefusesFilesAnotherProgramHas_data()
    {
        QTest::addColumn<bool>("wal");
        QTest::addColumn<QString>("hold");    // what the other program runs before the backup
        QTest::addColumn<QString>("release"); // ...and after it
        QTest::addColumn<QString>("suffix");  // added to its file's name for the chosen name
        const QString create = "CREATE TABLE theirs (a);";
        const QString read = "SELECT count(*) FROM old;";
        QTest::newRow("writing, rollback") << false << "BEGIN IMMEDIATE; " + create << "COMMIT;" << "";
        QTest::newRow("writing, wal") << true << "BEGIN IMMEDIATE; " + create << "COMMIT;" << "";
        QTest::newRow("reading, rollback") << false << "BEGIN; " + read << "COMMIT; " + create << "";
        QTest::newRow("idle, rollback") << false << read << create << "";
        QTest::newRow("idle, wal") << true << read << create << "";
        QTest::newRow("idle, wal, its log chosen") << true << read << create << "-wal";
    }

    void backupRefusesFilesAnotherProgramHas()
    {
        QFETCH(bool, wal);
        QFETCH(QString, hold);
        QFETCH(QString, release);
        QFETCH(QString, suffix);
        const QString path = freshFile("source-" + tag() + ".sqlite", QString(), "CREATE TABLE fresh (a);");
        const QString held = freshFile("held-" + tag() + ".sqlite", QString(),
                                       QString(wal ? "PRAGMA journal_mode = WAL;" : "")
                                           + "CREATE TABLE old (a); INSERT INTO old VALUES (1);");
        QVERIFY(!path.isEmpty() && !held.isEmpty());
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();

        QString released;
        {
            ShellPeer peer(held, QString());
            const QString answer = peer.run(hold);
            QVERIFY2(!answer.contains("rror"), qPrintable(answer));
            seam->answerSaveFile(held + suffix);
            // Answered, so that a backup that goes ahead runs to its end.
            answerPassword(*seam, QString(), "Encrypt", "Without Encryption");
            QVERIFY(choose(&w, "ToolsBackup"));
            released = peer.run(release);
        }
        QVERIFY2(!released.contains("rror"), qPrintable(released));
        QCOMPARE(query(held, QString(),
                       "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master ORDER BY name)"),
                 QString("old,theirs"));
        QCOMPARE(query(held, QString(), "SELECT count(*) FROM old"), QString("1"));
        QCOMPARE(query(held, QString(), "PRAGMA integrity_check"), QString("ok"));
        QCOMPARE(seam->callsOf("dialog").size(), 0); // no key sheet
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(seam->callsOf("message").at(0).text, QString("The file is in use by another program."));
        QVERIFY(seam->callsOf("message").at(0).modalToWindow);
        QCOMPARE(errorLogCount(), errors);
        const QStringList left = QDir(dir_.path()).entryList({".held-*"}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    }

    // A program that only reads the chosen file (a pager, tail -f) goes on with
    // the old file and loses nothing: the backup takes the file's place. One that
    // has it open for writing keeps it: the backup is refused before the key is
    // asked.
    void backupBesideAnotherProgramsDescriptor_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("reading") << false;
        QTest::newRow("writing") << true;
    }
    void backupBesideAnotherProgramsDescriptor()
    {
        QFETCH(bool, writing);
        const QString path = freshFile("source-" + tag() + ".sqlite", QString(),
                                       "CREATE TABLE fresh (a); INSERT INTO fresh VALUES (7);");
        const QString held = freshFile("holder-" + tag() + ".sqlite", QString(), "CREATE TABLE old (a);");
        QVERIFY(!path.isEmpty() && !held.isEmpty());
        const QByteArray before = fileBytes(held);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();
        {
            FileHolder other(held, writing ? FileHolder::Access::Write : FileHolder::Access::Read);
            QVERIFY(other.holds());
            seam->answerSaveFile(held);
            if (!writing)
                answerPassword(*seam, QString(), "Encrypt", "Without Encryption");
            QVERIFY(choose(&w, "ToolsBackup"));
        }
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());
        if (!writing) {
            QCOMPARE(seam->callsOf("message").at(0).text, QString("Backup finished!"));
            QCOMPARE(query(held, QString(), "SELECT group_concat(a) FROM fresh"), QString("7"));
            return;
        }
        QCOMPARE(seam->callsOf("message").at(0).text, QString("The file is in use by another program."));
        QCOMPARE(seam->callsOf("dialog").size(), 0); // no key sheet
        QVERIFY(fileBytes(held) == before);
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
