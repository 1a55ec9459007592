#include "app/filetypes.h"
#include "app/windowablaufbalken.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/menufixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace fixture;
using namespace menufixture;

namespace {

// Another connection that commits one record after another into `log` until it
// is stopped, each in a transaction of its own, as a program that logs does.
// A trigger counts the records in `counter`, so a copy that mixed two states of
// the file would show a count apart from its records.
class SteadyWriter
{
public:
    SteadyWriter(const QString& path, const QString& key)
    {
        thread_.reset(QThread::create([this, path, key] { run(path, key); }));
        thread_->start();
        const QDeadlineTimer deadline(60000);
        while (!started_ && !thread_->isFinished() && !deadline.hasExpired())
            QThread::msleep(1);
    }
    ~SteadyWriter() { stop(); }

    void stop()
    {
        stop_ = true;
        thread_->wait();
    }
    bool writing() const { return started_ && !failed_; }
    // Written once, before the writer ends on it.
    QString failure() const { return failed_ ? failure_ : QString(); }
    int commits() const { return commits_; }
    int waits() const { return waits_; }

    // Returns once the writer has committed again, or has found the file locked,
    // since the counts given. The writer runs on; nothing here measures time.
    void awaitNextTurn(int commits, int waits) const
    {
        const QDeadlineTimer deadline(30000);
        while (commits_ == commits && waits_ == waits && !stop_ && thread_->isRunning()
               && !deadline.hasExpired())
            QThread::yieldCurrentThread();
    }

private:
    static int busy(void* self, int)
    {
        auto* writer = static_cast<SteadyWriter*>(self);
        ++writer->waits_;
        if (writer->stop_)
            return 0;
        QThread::usleep(200);
        return 1;
    }

    void run(const QString& path, const QString& key)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (!key.isEmpty())
            sqlite3_key_v2(db, "main", key.toUtf8().constData(), int(key.toUtf8().size()));
        sqlite3_busy_handler(db, busy, this);
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(db, "INSERT INTO log (v) VALUES (randomblob(64))", -1, &insert, nullptr)
            != SQLITE_OK) {
            failure_ = QString::fromUtf8(sqlite3_errmsg(db));
            failed_ = true;
            started_ = true;
            sqlite3_close_v2(db);
            return;
        }
        while (!stop_) {
            const int rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (rc == SQLITE_DONE) {
                ++commits_;
                // A moment between two commits, as a program that logs every
                // 10 ms has: in rollback mode a writer with a shorter one keeps a
                // reader that polls for the lock out for good on a loaded machine.
                QThread::msleep(10);
            }
            else if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
                failure_ = QString::fromUtf8(sqlite3_errmsg(db));
                failed_ = true;
            }
            started_ = true;
            if (failed_)
                break;
        }
        sqlite3_finalize(insert);
        sqlite3_close_v2(db);
    }

    std::unique_ptr<QThread> thread_;
    std::atomic<bool> started_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> commits_{0};
    std::atomic<int> waits_{0};
    QString failure_;
};

// Another program holding an flock on a file until it ends.
class FlockHolder
{
public:
    explicit FlockHolder(const QString& file)
    {
        process_.start(QStringLiteral("flock"), {QStringLiteral("-x"), file, QStringLiteral("sleep"),
                                                 QStringLiteral("600")});
        if (!process_.waitForStarted(10000))
            return;
        // Held once this process can no longer take the lock.
        const QDeadlineTimer deadline(30000);
        while (!holds_ && !deadline.hasExpired()) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                holds_ = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                ::close(fd);
            }
            if (!holds_)
                QThread::msleep(5);
        }
    }
    ~FlockHolder()
    {
        process_.kill();
        process_.waitForFinished(10000);
    }
    bool holds() const { return holds_; }

private:
    QProcess process_;
    bool holds_ = false;
};

// The hidden names in the folder that begin like the temporary files of a
// backup into `target`.
QStringList tempFilesBeside(const QString& folder, const QString& target)
{
    return QDir(folder).entryList({"." + target + "*"}, QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// The backup beside another program that writes, cancelled, and the temporary
// files it writes its copy into.
class TestBackupSafety : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

    static QString tag() { return QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'); }

    // A database of several megabytes, so that the backup takes many steps, with
    // the log that a writer fills and the count its trigger keeps.
    QString bigDatabase(const QString& name, const QString& key, bool wal)
    {
        const QString path = dir_.filePath(name);
        QFile::remove(path);
        const QString sql = QString(wal ? "PRAGMA journal_mode = WAL;" : "")
                            + "CREATE TABLE counter (n INTEGER); INSERT INTO counter VALUES (0);"
                              "CREATE TABLE log (id INTEGER PRIMARY KEY, v BLOB);"
                              "CREATE TRIGGER counted AFTER INSERT ON log "
                              "BEGIN UPDATE counter SET n = n + 1; END;"
                              "CREATE TABLE filler (id INTEGER PRIMARY KEY, v BLOB);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 8000) INSERT INTO filler (v) SELECT randomblob(1000) FROM n;";
        return makeDatabase(path, key, sql) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        FileTypes::_Initialize(); // done at start by the application
    }

    void cleanup() { WindowAblaufbalken::setClock({}); }

    // Another connection commits a record between every two steps of the backup,
    // or waits for the lock the backup holds. The backup ends after about as many
    // steps as the file has pages to copy, never starting over, and the copy is
    // one state of the file: whole, its records numbered without a gap and counted
    // as the trigger counted them. A backup that starts over is stopped by the
    // test once it has taken several times the steps the file needs.
    void backupBesideASteadyWriter_data()
    {
        QTest::addColumn<bool>("wal");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("copyKey");
        QTest::newRow("plain, write-ahead log") << true << QString() << QString();
        QTest::newRow("plain, rollback journal") << false << QString() << QString();
        QTest::newRow("encrypted, write-ahead log") << true << "db-key" << "copy-key";
        QTest::newRow("encrypted, rollback journal") << false << "db-key" << "copy-key";
        // Written by an export in one transaction, which never started over.
        QTest::newRow("plain to encrypted, write-ahead log") << true << QString() << "copy-key";
    }

    void backupBesideASteadyWriter()
    {
        QFETCH(bool, wal);
        QFETCH(QString, key);
        QFETCH(QString, copyKey);
        const QString path = bigDatabase("writer-" + tag() + ".sqlite", key, wal);
        QVERIFY(!path.isEmpty());
        const QString target = dir_.filePath("writer-" + tag() + " Backup.sqlite");
        SQLiteDatabase db;
        db.setDatabaseFile(path);
        db.setEncryptionKey(key);
        QVERIFY(db.connect());
        const qint64 pages = firstColumn(db, "PRAGMA page_count").toLongLong();
        QVERIFY(pages > 4 * SQLiteDatabase::kBackupStepPages);
        const qint64 enough = 4 * (pages / SQLiteDatabase::kBackupStepPages + 1) + 20;

        SteadyWriter writer(path, key);
        QVERIFY2(writer.writing(), qPrintable(writer.failure()));
        // Asked between the backup's steps, and every so many engine steps of a
        // statement, the export's among them; only the former are counted.
        int calls = 0;
        int turns = 0;
        sqlite3* handle = db.handle();
        db.setProgressHandler(10000, [&] {
            bool inStatement = false;
            for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
                inStatement = inStatement || sqlite3_stmt_busy(s);
            if (!inStatement && ++calls > enough)
                return true;
            const int commits = writer.commits();
            const int waits = writer.waits();
            writer.awaitNextTurn(commits, waits);
            turns += writer.commits() != commits || writer.waits() != waits;
            return false;
        });
        const bool written = db.backUpToFile(target, copyKey);
        db.setProgressHandler(0, {});
        writer.stop();
        QVERIFY2(writer.failure().isEmpty(), qPrintable(writer.failure()));
        QVERIFY2(written, qPrintable(QString("after %1 calls: %2").arg(calls).arg(db.errorMessage())));
        QVERIFY(turns > 0);
        QVERIFY(writer.commits() > 0);

        // The source is not left inside a transaction, and the writer could go on.
        QVERIFY(sqlite3_get_autocommit(db.handle()));
        QVERIFY(db.sqlExecute("INSERT INTO log (v) VALUES (1)"));
        QCOMPARE(query(target, copyKey,
                       "SELECT (SELECT count(*) FROM log) = (SELECT ifnull(max(id), 0) FROM log) "
                       "AND (SELECT count(*) FROM log) = (SELECT n FROM counter) "
                       "AND (SELECT count(*) FROM filler) = 8000"),
                 QString("1"));
        QCOMPARE(query(target, copyKey, "PRAGMA integrity_check"), QString("ok"));
        QCOMPARE(tempFilesBeside(dir_.path(), QFileInfo(target).fileName()), QStringList());
    }

    // Cancel on the backup's sheet, pressed while the copy is being written: the
    // copy and its companions are gone, an earlier file of the chosen name is as
    // it was, and one short note says so; the error log gets no entry, since
    // nothing failed.
    void cancelledBackup_data()
    {
        QTest::addColumn<QString>("copyKey");
        QTest::newRow("page by page") << QString();
        QTest::newRow("by an export") << "copy-key";
    }

    void cancelledBackup()
    {
        QFETCH(QString, copyKey);
        const QString path = bigDatabase("cancel-" + tag() + ".sqlite", QString(), true);
        QVERIFY(!path.isEmpty());
        const QString folder = dir_.filePath("cancel " + tag());
        QVERIFY(QDir().mkpath(folder));
        const QString target = QDir(folder).filePath("Database Backup.sqlite");
        QVERIFY(makeDatabase(target, QString(), "CREATE TABLE earlier (a); INSERT INTO earlier VALUES (1);"));
        const QByteArray before = fileBytes(target);

        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();
        seam->answerSaveFile(target);
        answerPassword(*seam, copyKey, "Encrypt", "Without Encryption");
        // Every look of the sheet lets events through, so that the press is seen
        // at once; it is pressed once the copy has begun to be written.
        qint64 clock = 0;
        WindowAblaufbalken::setClock([&clock] { return clock += 1000; });
        bool offered = false;
        bool pressed = false;
        QTimer press;
        press.setInterval(0);
        connect(&press, &QTimer::timeout, this, [&] {
            if (pressed || !WindowAblaufbalken::isRunning())
                return;
            QStringList temps = tempFilesBeside(folder, "Database Backup.sqlite");
            const QString copy = temps.value(0);
            if (copy.isEmpty() || QFileInfo(QDir(folder).filePath(copy)).size() == 0)
                return;
            QPushButton* cancel = WindowAblaufbalken::instance()->PushButton1();
            offered = cancel->isVisible();
            pressed = true;
            cancel->click();
        });
        press.start();
        QVERIFY(choose(&w, "ToolsBackup"));
        press.stop();
        QVERIFY(pressed);
        QVERIFY(offered);
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(seam->callsOf("message").at(0).text, QString("The backup was cancelled."));
        QCOMPARE(errorLogCount(), errors);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Database Backup.sqlite"});
        QVERIFY(fileBytes(target) == before);
        // The window's connection is usable and outside any transaction.
        QVERIFY(sqlite3_get_autocommit(w.MyDatabaseSQlite->handle()));
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("INSERT INTO log (v) VALUES (1)"));
    }

    // The copy of a backup that was killed stays beside the target under a
    // hidden name that carries the program's mark. The next backup into that
    // folder removes those of its own target, with their companions, once no
    // running backup holds them; every other file stays with its companions: a
    // held copy of another run, a copy of the other kind, another user's, and the
    // user's own files that look like copies.
    void leftoversOfAKilledBackup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("held");   // another process holds it as a running backup does
        QTest::addColumn<bool>("foreign"); // another user owns it
        QTest::addColumn<bool>("removed");
        const QString copy = ".Database Backup.sqlite.delvorant-backup-Ab3xZ9";
        QTest::newRow("left by a killed backup") << copy << false << false << true;
        QTest::newRow("held by a running backup") << copy << true << false << false;
        QTest::newRow("another user's") << copy << false << true << false;
        QTest::newRow("a conversion's") << ".Database Backup.sqlite.delvorant-conversion-Ab3xZ9" << false
                                        << false << false;
        QTest::newRow("a shorter name") << copy.chopped(1) << false << false << false;
        QTest::newRow("a longer name") << copy + "0" << false << false << false;
        QTest::newRow("not hidden") << copy.mid(1) << false << false << false;
        QTest::newRow("another target's") << ".Other Backup.sqlite.delvorant-backup-Ab3xZ9" << false << false
                                          << false;
        QTest::newRow("another character") << ".Database Backup.sqlite.delvorant-backup-Ab3x-9" << false
                                           << false << false;
        QTest::newRow("a companion alone") << copy + "-journal" << false << false << false;
        // The user's own, named as a copy once was named.
        QTest::newRow("the user's .backup") << ".Database Backup.sqlite.backup" << false << false << false;
        QTest::newRow("the user's .before") << ".Database Backup.sqlite.before" << false << false << false;
        QTest::newRow("the user's .ORIG01") << ".Database Backup.sqlite.ORIG01" << false << false << false;
        QTest::newRow("rsync's temporary file") << ".Database Backup.sqlite.Ab3xZ9" << false << false
                                                << false;
    }

    void leftoversOfAKilledBackup()
    {
        QFETCH(QString, name);
        QFETCH(bool, held);
        QFETCH(bool, foreign);
        QFETCH(bool, removed);
        const QString path = dir_.filePath("leftover.sqlite");
        if (!QFileInfo::exists(path))
            QVERIFY(makeDatabase(path, QString(), "CREATE TABLE t (a); INSERT INTO t VALUES (1);"));
        const QString folder = dir_.filePath("leftover " + tag());
        QVERIFY(QDir().mkpath(folder));
        const QString leftover = QDir(folder).filePath(name);
        {
            QFile f(leftover);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
        }
        if (foreign
            && (::geteuid() != 0 || ::chown(QFile::encodeName(leftover).constData(), 65534, 65534) != 0))
            QSKIP("only the superuser can give a file to another user");
        // A killed backup's companions, beside the copy they belonged to.
        QStringList companions;
        if (!name.endsWith("-journal"))
            for (const char* suffix : {"-journal", "-wal", "-shm"}) {
                companions << leftover + suffix;
                QFile f(companions.last());
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        std::unique_ptr<FlockHolder> holder;
        if (held) {
            holder = std::make_unique<FlockHolder>(leftover);
            QVERIFY(holder->holds());
        }
        SQLiteDatabase db;
        db.setDatabaseFile(path);
        QVERIFY(db.connect());
        const QString target = QDir(folder).filePath("Database Backup.sqlite");
        QVERIFY2(db.backUpToFile(target, QString()), qPrintable(db.errorMessage()));
        QCOMPARE(query(target, QString(), "SELECT group_concat(a) FROM t"), QString("1"));
        QCOMPARE(QFileInfo::exists(leftover), !removed);
        if (!removed)
            QCOMPARE(fileBytes(leftover), QByteArray(8192, 'x'));
        for (const QString& companion : companions)
            QCOMPARE(QFileInfo::exists(companion), !removed);
    }
};

QTEST_MAIN(TestBackupSafety)
#include "tst_backupsafety.moc"
