#include "app/filetypes.h"
#include "app/moduleglobal.h"
#include "app/textencodings.h"
#include "app/windowablaufbalken.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/filesizelimit.h"
#include "support/progresswatch.h"
#include "support/shellpeer.h"
#include "transfer/importinserter.h"
#include "transfer/importtexts.h"
#include "transfer/windowimport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace fixture;

// The text import when the database, not a line, fails: a full disk or a lock
// held by another program ends the run with the records before the failing batch
// kept, one entry in the error log and one note; Cancel ends a wait for a lock.
class TestImportStops : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int files_ = 0;

    QString newDatabase(const QString& sql = QString())
    {
        const QString file = dir_.filePath(QString("db%1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), "CREATE TABLE Kunden (id INTEGER PRIMARY KEY);" + sql)
                   ? file
                   : QString();
    }

    // A file "<name>.csv" of a header and `lines` lines "n<i>,<i><padding>".
    QString numberedFile(const QString& name, int lines, int padding = 0)
    {
        const QString path = dir_.filePath(name + ".csv");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        QByteArray bytes = "name,number\n";
        const QByteArray pad(padding, 'p');
        for (int i = 1; i <= lines; ++i)
            bytes += "n" + QByteArray::number(i) + "," + QByteArray::number(i) + pad + "\n";
        return f.write(bytes) == bytes.size() ? path : QString();
    }

    // Import Table with the file chosen and the import dialog answered with OK.
    static void importTable(WindowDelvorant& w, ScriptedDialogs& seam, const QString& path)
    {
        seam.answerOpenFile(path);
        answerWithOk<WindowImport>(seam);
        w.BevelButtonImportTable()->click();
    }

    // How many records the table holds, after it checked that they are records
    // 1 to that number, each with its own line's values: a prefix of the file.
    static qint64 prefixLength(const QString& db, const QString& table)
    {
        const QString counts = query(db, QString(),
                                     QString("SELECT count(*) || ',' || ifnull(max(ID_%1), 0) || ',' "
                                             "|| ifnull(sum(name = 'n' || ID_%1), 0) FROM %1")
                                         .arg(table));
        const QStringList parts = counts.split(',');
        if (parts.size() != 3 || parts.at(0) != parts.at(1) || parts.at(0) != parts.at(2)) {
            qWarning("not a prefix: count, highest number, matching lines = %s", qPrintable(counts));
            return -1;
        }
        return parts.at(0).toLongLong();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
        ModuleGlobal::TextencodingCreateArray();
        FileTypes::_Initialize();
    }

    void cleanup() { QVERIFY(!WindowAblaufbalken::isRunning()); }

    // The disk fills up during the run, with the classic journal and with the
    // write-ahead log: the table ends before the batch that met it, nothing after
    // it was tried, the log holds the failure once and the note names it.
    void fullDisk_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::newRow("rollback journal") << "DELETE";
        QTest::newRow("write-ahead log") << "WAL";
    }

    void fullDisk()
    {
        QFETCH(QString, journal);
        const int total = 20000;
        const QString table = QString("full%1").arg(files_);
        const QString path = numberedFile(table, total, 20);
        QVERIFY(!path.isEmpty());
        const QString db = newDatabase("PRAGMA journal_mode = " + journal);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        const int logged = errorLogCount();
        {
            const FileSizeLimit limit(QFileInfo(db).size() + 96 * 1024);
            QVERIFY(limit.ok());
            importTable(w, *seam, path);
        }
        const qint64 kept = prefixLength(db, table);
        QVERIFY2(kept > 0 && kept < total, qPrintable(QString::number(kept)));
        QCOMPARE(errorLogCount() - logged, 1);
        QCOMPARE(newestError(3), ImportTexts::kPlaceInsert);
        const QString cause = newestError(2);
        QVERIFY2(cause == "database or disk is full" || cause == "disk I/O error", qPrintable(cause));
        ImportTexts::RunLosses expected;
        expected.stoppedAt = kept + 1;
        expected.stopCause = cause;
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).text, ImportTexts::lossesText(expected));
        QCOMPARE(notes.at(0).informative, ImportTexts::lossesExplanation(expected));
        // The run set back what it changed on the connection, and it still works.
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());
        QVERIFY(w.MyDatabaseSQlite->sqlExecute(QString("INSERT INTO %1 (name) VALUES ('after')").arg(table)));
    }

    // Another program takes the write lock in the middle of the run and keeps it:
    // once the busy timeout has passed, the run ends with the records before the
    // waiting batch, one log entry and a note naming the lock. Cancel pressed
    // while the run waits ends it as any Cancel does, with nothing logged. A lock
    // released while the run waits costs nothing.
    void lockHeldByAnotherProgram_data()
    {
        QTest::addColumn<QString>("whileWaiting");
        QTest::newRow("lock outlasts the busy timeout") << "nothing";
        QTest::newRow("Cancel while waiting") << "cancel";
        QTest::newRow("lock released while waiting") << "release";
    }

    void lockHeldByAnotherProgram()
    {
        QFETCH(QString, whileWaiting);
        const int total = 500000;
        const QString table = QString("locked%1").arg(files_);
        const QString path = numberedFile(table, total);
        QVERIFY(!path.isEmpty());
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        // A run that overlooks the Cancel or the release waits this long, and
        // then ends as a failure.
        w.MyDatabaseSQlite->setBusyTimeout(whileWaiting == "nothing" ? 100 : 20000);
        const int logged = errorLogCount();
        ShellPeer peer(db, QString());
        QString lockAnswer = "not locked";
        bool waitShown = false;
        // The lock is taken once the first batches are in, while the sheet shows
        // their progress between two batches.
        ProgressWatch watch([&](const QString& text) {
            if (text.endsWith(" Sek. for 100 Records)") && lockAnswer == "not locked")
                lockAnswer = peer.run("BEGIN IMMEDIATE;");
            if (text == ImportTexts::waitingText("[" + table + "]") && !waitShown) {
                waitShown = true;
                if (whileWaiting == "cancel")
                    WindowAblaufbalken::instance()->PushButton1()->click();
                else if (whileWaiting == "release")
                    QCOMPARE(peer.run("ROLLBACK;"), QString());
            }
        });
        importTable(w, *seam, path);
        if (whileWaiting != "release")
            QCOMPARE(peer.run("ROLLBACK;"), QString());
        QCOMPARE(lockAnswer, QString());
        QCOMPARE(waitShown, whileWaiting != "nothing");

        const qint64 kept = prefixLength(db, table);
        const auto notes = seam->callsOf("message");
        if (whileWaiting == "release") {
            QCOMPARE(kept, qint64(total));
            QCOMPARE(errorLogCount() - logged, 0);
            QCOMPARE(notes.size(), 0);
            return;
        }
        QVERIFY2(kept > 0 && kept < total, qPrintable(QString::number(kept)));
        ImportTexts::RunLosses expected;
        if (whileWaiting == "cancel") {
            QCOMPARE(errorLogCount() - logged, 0);
            expected.cancelledAfter = kept;
        } else {
            QCOMPARE(errorLogCount() - logged, 1);
            QCOMPARE(newestError(1), QString("5"));
            expected.stoppedAt = kept + 1;
            expected.stopCause = "database is locked";
        }
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).text, ImportTexts::lossesText(expected));
        // The connection waits with its busy timeout again.
        w.MyDatabaseSQlite->setBusyTimeout(100);
        QVERIFY(peer.run("BEGIN IMMEDIATE;").isEmpty());
        QVERIFY(!w.MyDatabaseSQlite->sqlExecute(QString("INSERT INTO %1 (name) VALUES ('x')").arg(table)));
        QCOMPARE(w.MyDatabaseSQlite->errorCode(), 5);
        QCOMPARE(peer.run("ROLLBACK;"), QString());
    }

    // Inside a transaction the user opened, the inserter ends nothing of it: a
    // lock leaves it open with the lines before the failure, while a full disk
    // makes the engine roll it back by itself, which the stop tells.
    void usersTransaction_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<bool>("lost");
        QTest::newRow("lock: the transaction stays") << false << false;
        QTest::newRow("full disk: the engine rolls it back") << true << true;
    }

    void usersTransaction()
    {
        QFETCH(bool, fullDisk);
        QFETCH(bool, lost);
        const QString db = newDatabase("CREATE TABLE t (n INTEGER, v TEXT)");
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        SQLiteDatabase& connection = *w.MyDatabaseSQlite;
        connection.setBusyTimeout(50);
        // Few pages in memory, so that the open transaction writes to the file.
        QVERIFY(connection.sqlExecute("PRAGMA cache_size = 4"));
        QVERIFY(connection.sqlExecute("BEGIN"));
        std::unique_ptr<ShellPeer> peer;
        std::unique_ptr<FileSizeLimit> limit;
        if (fullDisk) {
            QVERIFY(connection.sqlExecute("INSERT INTO t VALUES (0, 'mine')"));
            limit = std::make_unique<FileSizeLimit>(QFileInfo(db).size() + 64 * 1024);
            QVERIFY(limit->ok());
        } else {
            peer = std::make_unique<ShellPeer>(db, QString());
            QCOMPARE(peer->run("BEGIN IMMEDIATE;"), QString());
        }
        const int logged = errorLogCount();
        ImportInserter inserter(w, "[t]", {-1, 0}, false);
        QVERIFY(inserter.isReady());
        const QString value(200, QChar('v'));
        for (int n = 1; n <= 20000 && !inserter.stopped(); ++n) {
            inserter.add(n, {value}, 1);
            if (inserter.pending() == 171)
                inserter.executeBatch();
        }
        inserter.executeBatch();
        limit.reset();
        if (peer)
            QCOMPARE(peer->run("ROLLBACK;"), QString());

        QVERIFY(inserter.stopped());
        QCOMPARE(inserter.stop().transactionLost, lost);
        QCOMPARE(connection.inTransaction(), !lost);
        QCOMPARE(inserter.failedLines(), qint64(0));
        QCOMPARE(errorLogCount() - logged, 1);
        if (!fullDisk)
            QCOMPARE(inserter.stop().atRecord, qint64(1));
        // What the user's transaction holds is the user's to commit; after the
        // engine's rollback nothing of it is left.
        QVERIFY(connection.commit());
        QCOMPARE(query(db, QString(), "SELECT count(*) FROM t"), QString("0"));
    }
};

QTEST_MAIN(TestImportStops)
#include "tst_importstops.moc"
