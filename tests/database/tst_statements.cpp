#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace fixture;

// The select and execute wrappers, the error check and the name quoting of a main
// window, on real database files.
class TestStatements : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // A main window on a fresh plain file holding table t (id, name) with one row.
    WindowDelvorant* openSample(const QString& name)
    {
        const QString path = dir_.filePath(name);
        QFile::remove(path);
        if (!makeDatabase(path, QString(),
                          "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                          "INSERT INTO t (name) VALUES ('alpha');"))
            return nullptr;
        auto* w = new WindowDelvorant;
        if (!w->DatabaseOpen(path)) {
            delete w;
            return nullptr;
        }
        return w;
    }

private slots:
    void noKindYet()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        const int before = errorLogCount();
        QVERIFY(w.CurrentDatabase.isEmpty());
        QVERIFY(!w.SQLSelect("SELECT 1"));
        QVERIFY(!w.SQLTableSchema());
        QVERIFY(!w.SQLExecute("CREATE TABLE x (a)", "Test.noKindYet"));
        QCOMPARE(w.GetTableWithQuotes("a b"), QString("a b"));
        QCOMPARE(w.GetDatabaseName(), QString());
        QCOMPARE(errorLogCount(), before);
        QVERIFY(seam->calls.isEmpty());
    }

    void selects()
    {
        ScopedDialogs seam;
        std::unique_ptr<WindowDelvorant> w(openSample("select.sqlite"));
        QVERIFY(w);
        int before = errorLogCount();

        // No rows: a record set at its end, nothing logged.
        RecordSetPtr none = w->SQLSelect("SELECT * FROM t WHERE id = 99");
        QVERIFY(none);
        QVERIFY(none->eof());
        QCOMPARE(errorLogCount(), before);

        RecordSetPtr tables = w->SQLTableSchema();
        QVERIFY(tables);
        QCOMPARE(tables->idxField(1).stringValue(), QString("t"));

        // A syntax error: none, and one entry naming the wrapper and the statement.
        const QString bad = "SELEC * FROM t";
        QVERIFY(!w->SQLSelect(bad));
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(newestError(WindowErrorlog::ColDatabase), QString("select.sqlite"));
        QCOMPARE(newestError(WindowErrorlog::ColError), QString("1"));
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.SQLSelect.SQlite"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), bad);
    }

    void executeIsAllOrNothing()
    {
        ScopedDialogs seam;
        std::unique_ptr<WindowDelvorant> w(openSample("execute.sqlite"));
        QVERIFY(w);
        const QString path = w->MyDatabaseSQliteFile;
        const int before = errorLogCount();

        QVERIFY(w->SQLExecute("INSERT INTO t (name) VALUES ('beta')", "Test.Place"));
        QCOMPARE(query(path, QString(), "SELECT name FROM t ORDER BY id"), QString("alpha,beta"));
        QCOMPARE(errorLogCount(), before);

        // The second of three statements fails: the first is undone, one entry
        // carries the caller's place and the whole text.
        const QString three = "INSERT INTO t (name) VALUES ('gamma');"
                              "INSERT INTO nowhere VALUES (1);"
                              "INSERT INTO t (name) VALUES ('delta');";
        QVERIFY(!w->SQLExecute(three, "Test.Place"));
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("Test.Place"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), three);
        QCOMPARE(query(path, QString(), "SELECT name FROM t ORDER BY id"), QString("alpha,beta"));
        // No transaction is left open behind the failure.
        QVERIFY(w->SQLExecute("INSERT INTO t (name) VALUES ('epsilon')", "Test.Place"));
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM t"), QString("3"));
    }

    void failedCommitIsAFailureAndTheUsersTransactionStays()
    {
        ScopedDialogs seam;
        std::unique_ptr<WindowDelvorant> w(openSample("commit.sqlite"));
        QVERIFY(w);
        const QString path = w->MyDatabaseSQliteFile;
        SQLiteDatabase& db = *w->MyDatabaseSQlite;
        int before = errorLogCount();

        // A deferred foreign key is checked only at COMMIT.
        QVERIFY(db.sqlExecute("PRAGMA foreign_keys = ON;"
                              "CREATE TABLE child (pid INTEGER REFERENCES t(id) "
                              "DEFERRABLE INITIALLY DEFERRED);"));
        QVERIFY(!w->SQLExecute("INSERT INTO child VALUES (99)", "Test.Commit"));
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("COMMIT"));
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("Test.Commit"));
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM child"), QString("0"));

        // A transaction the user began is open: the text runs in a savepoint of
        // it and ends nothing of it; the user's ROLLBACK undoes it, and a text
        // that fails in it undoes only itself.
        QVERIFY(db.sqlExecute("BEGIN"));
        before = errorLogCount();
        QVERIFY(w->SQLExecute("INSERT INTO t (name) VALUES ('x')", "Test.Begin"));
        QCOMPARE(errorLogCount(), before);
        QVERIFY(db.inTransaction());
        QVERIFY(!w->SQLExecute("INSERT INTO t (name) VALUES ('y'); INSERT INTO nowhere VALUES (1)",
                               "Test.Begin"));
        QCOMPARE(errorLogCount(), before + 1);
        QVERIFY(db.inTransaction());
        QCOMPARE(firstColumn(db, "SELECT group_concat(name) FROM t"), QString("alpha,x"));
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM t"), QString("1"));
        QVERIFY(db.rollback());
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM t"), QString("1"));
    }

    // A ROLLBACK that fails (here the engine interrupts it) is logged once and run
    // again, so that no transaction stays open to swallow later edits; should the
    // second one fail too, it is logged as well.
    void failedRollbackIsLoggedAndRepeated_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("interrupts");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<bool>("leftOpen");
        const QString failing = "INSERT INTO t (name) VALUES ('gamma'); INSERT INTO nowhere VALUES (1)";
        QTest::newRow("after a failed statement") << failing << 1 << QStringList{failing, "ROLLBACK"} << false;
        QTest::newRow("after a failed commit")
            << "INSERT INTO t (name) VALUES ('gamma'); INSERT INTO child VALUES (99)" << 1
            << QStringList{"COMMIT", "ROLLBACK"} << false;
        QTest::newRow("failing twice") << failing << 2 << QStringList{failing, "ROLLBACK", "ROLLBACK"} << true;
    }

    void failedRollbackIsLoggedAndRepeated()
    {
        QFETCH(QString, text);
        QFETCH(int, interrupts);
        QFETCH(QStringList, logged);
        QFETCH(bool, leftOpen);
        ScopedDialogs seam;
        std::unique_ptr<WindowDelvorant> w(openSample("rollback.sqlite"));
        QVERIFY(w);
        const QString path = w->MyDatabaseSQliteFile;
        SQLiteDatabase& db = *w->MyDatabaseSQlite;
        // A deferred foreign key is checked only at COMMIT.
        QVERIFY(db.sqlExecute("PRAGMA foreign_keys = ON;"
                              "CREATE TABLE child (pid INTEGER REFERENCES t(id) DEFERRABLE INITIALLY DEFERRED);"));
        const int before = errorLogCount();

        interruptStatement(db, "ROLLBACK", interrupts);
        QVERIFY(!w->SQLExecute(text, "Test.Rollback"));
        QCOMPARE(errorLogCount(), before + logged.size());
        QCOMPARE(newestErrors(WindowErrorlog::ColStatement, int(logged.size())), logged);
        QCOMPARE(newestErrors(WindowErrorlog::ColMethod, int(logged.size())),
                 QStringList(logged.size(), "Test.Rollback"));
        QCOMPARE(newestError(WindowErrorlog::ColError), QString("9"));
        QCOMPARE(db.inTransaction(), leftOpen);
        db.setProgressHandler(0, {});
        if (leftOpen)
            QVERIFY(db.rollback());

        // An edit made afterwards, as a cell edit writes without a transaction of
        // its own, is in the file once the window has closed it.
        QVERIFY(db.sqlExecute("UPDATE t SET name = 'later' WHERE id = 1"));
        w->DatabaseClose();
        QCOMPARE(query(path, QString(), "SELECT group_concat(name) FROM t"), QString("later"));
    }

    // The wrapper runs its text as one transaction: a statement of the text that
    // would begin or end a transaction is refused before it runs, and everything
    // before it is rolled back. Savepoints inside the transaction stay allowed.
    void wrapperRefusesTransactionStatements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("named"); // the refused statement, or the rows kept
        QTest::newRow("COMMIT") << "COMMIT" << true << "COMMIT";
        QTest::newRow("COMMIT TRANSACTION") << "COMMIT TRANSACTION" << true << "COMMIT";
        QTest::newRow("END") << "END" << true << "END";
        QTest::newRow("END TRANSACTION") << "end transaction" << true << "END";
        QTest::newRow("ROLLBACK") << "ROLLBACK" << true << "ROLLBACK";
        QTest::newRow("BEGIN") << "BEGIN" << true << "BEGIN";
        QTest::newRow("BEGIN IMMEDIATE") << "BEGIN IMMEDIATE TRANSACTION" << true << "BEGIN";
        QTest::newRow("savepoint released") << "SAVEPOINT s; INSERT INTO t (name) VALUES ('in'); RELEASE s"
                                            << false << "alpha,first,in,last";
        QTest::newRow("savepoint rolled back") << "SAVEPOINT s; DELETE FROM t; ROLLBACK TO s; RELEASE s"
                                               << false << "alpha,first,last";
    }

    void wrapperRefusesTransactionStatements()
    {
        QFETCH(QString, statement);
        QFETCH(bool, refused);
        QFETCH(QString, named);
        ScopedDialogs seam;
        std::unique_ptr<WindowDelvorant> w(openSample("transactions.sqlite"));
        QVERIFY(w);
        const QString path = w->MyDatabaseSQliteFile;
        const int before = errorLogCount();
        const QString text = "INSERT INTO t (name) VALUES ('first');" + statement
                             + ";INSERT INTO t (name) VALUES ('last');";
        QCOMPARE(w->SQLExecute(text, "Test.Transactions"), !refused);
        if (refused) {
            QCOMPARE(errorLogCount(), before + 1);
            QCOMPARE(newestError(WindowErrorlog::ColError), QString("23"));
            const QString why = newestError(WindowErrorlog::ColDescription);
            QVERIFY2(why.contains(named) && why.contains("one transaction"), qPrintable(why));
            QCOMPARE(newestError(WindowErrorlog::ColStatement), text);
            QCOMPARE(query(path, QString(), "SELECT group_concat(name) FROM t"), QString("alpha"));
        } else {
            QCOMPARE(errorLogCount(), before);
            QCOMPARE(query(path, QString(), "SELECT group_concat(name) FROM t"), named);
        }
        // The refusal ends with the wrapper: the connection's own calls may commit.
        QVERIFY(w->MyDatabaseSQlite->sqlExecute("BEGIN; INSERT INTO t (name) VALUES ('own'); COMMIT"));
        QVERIFY(query(path, QString(), "SELECT group_concat(name) FROM t").endsWith("own"));
    }

    // The engine stops reading a text at U+0000 outside a string. The calls end,
    // each in a child process given ten seconds, and report a failure; nothing
    // after the NUL runs.
    void nulCharacterEndsTheText_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("text");
        const QString nul(QChar(0));
        for (const char* call : {"execute", "single", "wrapper"}) {
            QTest::addRow("%s after a statement", call) << call << "SELECT 1;" + nul + "DELETE FROM t";
            QTest::addRow("%s at the start", call) << call << nul + "DELETE FROM t";
            QTest::addRow("%s after blanks", call) << call << "  " + nul + " DELETE FROM t";
        }
        QTest::newRow("select at the start") << "select" << nul + "SELECT 1";
    }

    void nulCharacterEndsTheText()
    {
        QFETCH(QString, call);
        QFETCH(QString, text);
        ScopedDialogs seam;
        std::unique_ptr<WindowDelvorant> w(openSample("nul.sqlite"));
        QVERIFY(w);
        const pid_t child = fork();
        if (child == 0) {
            SQLiteDatabase& db = *w->MyDatabaseSQlite;
            bool ok = false;
            if (call == "execute")
                ok = db.sqlExecute(text);
            else if (call == "single")
                ok = db.sqlExecuteSingle(text);
            else if (call == "wrapper")
                ok = w->SQLExecute(text, "Test.Nul");
            else
                ok = db.selectSQL(text) != nullptr;
            _exit(ok ? 1 : (db.errorMessage().contains("NUL") || call == "wrapper" ? 0 : 2));
        }
        QVERIFY(child > 0);
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 1000 && done == 0; ++i) {
            done = waitpid(child, &status, WNOHANG);
            if (done == 0)
                QThread::msleep(10);
        }
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            QFAIL("the call did not return");
        }
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(query(w->MyDatabaseSQliteFile, QString(), "SELECT count(*) FROM t"), QString("1"));
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "Kunden" << "[Kunden]";
        QTest::newRow("blanks") << "Order Lines" << "[Order Lines]";
        QTest::newRow("reserved word") << "select" << "[select]";
        QTest::newRow("double quote") << "say \"hi\"" << "[say \"hi\"]";
        QTest::newRow("bracket") << "a]b" << "\"a]b\"";
        QTest::newRow("bracket and quote") << "x\"]y" << "\"x\"\"]y\"";
    }

    void quoting()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        ScopedDialogs seam;
        std::unique_ptr<WindowDelvorant> w(openSample("quoting.sqlite"));
        QVERIFY(w);
        QCOMPARE(w->GetTableWithQuotes(name), quoted);
        // The engine takes the quoted name back as the same name.
        const int before = errorLogCount();
        QVERIFY(w->SQLExecute("CREATE TABLE " + quoted + " (v); INSERT INTO " + quoted
                                  + " VALUES (7);",
                              "Test.Quoting"));
        RecordSetPtr rs = w->SQLSelect("SELECT v FROM " + quoted);
        QVERIFY(rs && !rs->eof());
        QCOMPARE(rs->idxField(1).stringValue(), QString("7"));
        RecordSetPtr names = w->SQLSelect("SELECT name FROM sqlite_master WHERE name <> 't'");
        QVERIFY(names && !names->eof());
        QCOMPARE(names->idxField(1).stringValue(), name);
        QCOMPARE(errorLogCount(), before);
    }

    void databaseName()
    {
        ScopedDialogs seam;
        std::unique_ptr<WindowDelvorant> w(openSample("Database Backup.sqlite"));
        QVERIFY(w);
        QCOMPARE(w->GetDatabaseName(), QString("Database Backup.sqlite"));
    }
};

QTEST_MAIN(TestStatements)
#include "tst_statements.moc"
