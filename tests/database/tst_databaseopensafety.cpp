#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace fixture;

namespace {

const QString kPlace = QStringLiteral("WindowDelvorant.DatabaseOpen");

// Root writes into any folder and file whatever their modes say. While an object
// of this lives, the calling thread (the one that runs the engine) goes without
// the capabilities that allow that, so modes hold for it as for any user.
class ModesHoldForRoot
{
public:
    ModesHoldForRoot()
    {
        if (geteuid() != 0)
            return;
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH)
                                  | (1u << CAP_FOWNER));
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~ModesHoldForRoot()
    {
        if (dropped_)
            syscall(SYS_capset, &header_, saved_);
    }
    ModesHoldForRoot(const ModesHoldForRoot&) = delete;
    ModesHoldForRoot& operator=(const ModesHoldForRoot&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
};

// Whether this thread can create a file in the folder (trying it, since access()
// answers for root by its real identity).
bool canCreateIn(const QString& folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("missing");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// The files the engine keeps beside a database, with their sizes: "-wal 0".
QStringList sideFiles(const QString& path)
{
    QStringList present;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QFileInfo info(path + QLatin1String(suffix));
        if (info.exists())
            present << QStringLiteral("%1 %2").arg(QLatin1String(suffix)).arg(info.size());
    }
    return present;
}

// Leaves the rows of the last changes in the -wal only: the connection closes
// without the checkpoint that would copy them into the file.
void closeWithoutCheckpoint(SQLiteDatabase& db)
{
    sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db.close();
}

void damageBytes(const QString& path, qint64 offset, int count)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(offset));
    f.write(QByteArray(count, char(0xff)));
}

void setPageCount(const QString& path, quint32 pages)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(28));
    const char bytes[4] = {char(pages >> 24), char(pages >> 16), char(pages >> 8), char(pages)};
    f.write(bytes, 4);
}

} // namespace

// What an open writes, and when it must not: the switch to multi-user mode that
// another program keeps from happening, files the engine can only read, and
// damaged files, which are opened read-only and left exactly as they are.
class TestDatabaseOpenSafety : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    static QString tableValues(WindowDelvorant& w)
    {
        RecordSetPtr rs = w.SQLSelect("SELECT group_concat(v, ',') FROM t");
        return rs && !rs->eof() ? rs->idxField(1).stringValue() : QStringLiteral("<none>");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QApplication::setApplicationName("SQlite Delvorant");
    }

    void multiUserSwitchRefused()
    {
        ScopedDialogs seam;
        const QString file = path("journal.sqlite");
        QVERIFY(makeDatabase(file, QString(), "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('a')"));
        // Another program in a write transaction: the journal mode cannot change.
        SQLiteDatabase other;
        other.setDatabaseFile(file);
        QVERIFY(other.connect());
        QVERIFY(other.sqlExecute("BEGIN IMMEDIATE; INSERT INTO t VALUES ('b');"));

        const int before = errorLogCount();
        WindowDelvorant w;
        w.MyDatabaseSQlite->setBusyTimeout(50);
        QVERIFY(w.DatabaseOpen(file));
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), kPlace);
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("PRAGMA journal_mode = WAL"));
        QCOMPARE(newestError(WindowErrorlog::ColError), QString("5"));
        QCOMPARE(newestError(WindowErrorlog::ColDescription), QString("database is locked"));
        QVERIFY(!w.MyDatabaseSQlite->multiUser());
        QVERIFY(!w.MyDatabaseSQlite->isReadOnly());
        QVERIFY(rowNamed(w.schemaList(), "t") >= 0);

        // The window works on in the file's own journal mode.
        QVERIFY(other.commit());
        other.close();
        QVERIFY(w.SQLExecute("INSERT INTO t VALUES ('c')", "Test.Insert"));
        QCOMPARE(tableValues(w), QString("a,b,c"));
        QCOMPARE(errorLogCount(), before + 1);
    }

    void readOnlyFiles_data()
    {
        QTest::addColumn<bool>("multiUser");
        QTest::addColumn<bool>("rowsInWal");  // the last rows live in a -wal without its -shm
        QTest::addColumn<bool>("lockFolder"); // the folder cannot be written
        QTest::addColumn<bool>("lockFile");   // the file cannot be written
        QTest::addColumn<QString>("reason");  // part of the read-only entry; empty: no open

        // The engine needs a -wal and a -shm beside a multi-user file even to read
        // it, and cannot create them in the folder; as immutable it needs neither.
        QTest::newRow("multi-user file in a folder that cannot be written")
            << true << false << true << false << "folder of the file cannot be written";
        // Read without its -wal the file would show an older state: no open.
        QTest::newRow("rows in a -wal without -shm, folder cannot be written")
            << true << true << true << false << QString();
        QTest::newRow("file that cannot be written")
            << false << false << false << true << "file cannot be written";
    }

    void readOnlyFiles()
    {
        QFETCH(bool, multiUser);
        QFETCH(bool, rowsInWal);
        QFETCH(bool, lockFolder);
        QFETCH(bool, lockFile);
        QFETCH(QString, reason);
        ScopedDialogs seam;
        const QString folder = path(QString("locked %1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath("data.sqlite");
        {
            SQLiteDatabase db;
            db.setDatabaseFile(file);
            QVERIFY(db.createDatabaseFile());
            QVERIFY(db.setMultiUser(multiUser));
            QVERIFY(db.sqlExecute("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('a');"));
            if (rowsInWal) {
                QVERIFY(db.sqlExecute("INSERT INTO t VALUES ('in the wal')"));
                closeWithoutCheckpoint(db);
                QVERIFY(QFile::remove(file + "-shm"));
            }
        }
        const QByteArray hash = hashOf(file);
        const QStringList besides = sideFiles(file);
        const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto enterable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        if (lockFolder)
            QVERIFY(QFile::setPermissions(folder, readable | enterable));
        if (lockFile)
            QVERIFY(QFile::setPermissions(file, readable));
        auto unlock = qScopeGuard([&] {
            QFile::setPermissions(folder, readable | enterable | QFile::WriteOwner);
            QFile::setPermissions(file, readable | QFile::WriteOwner);
        });

        {
            ModesHoldForRoot modes;
            if (lockFolder && canCreateIn(folder))
                QSKIP("this process writes into any folder: one it cannot write cannot be shown");
            if (lockFile && QFile(file).open(QIODevice::ReadWrite))
                QSKIP("this process writes any file: a file it cannot write cannot be shown");

            const int before = errorLogCount();
            WindowDelvorant w;
            QCOMPARE(w.DatabaseOpen(file), !reason.isEmpty());
            QVERIFY(seam->calls.isEmpty());
            QCOMPARE(errorLogCount(), before + 1);
            QCOMPARE(newestError(WindowErrorlog::ColMethod), kPlace);
            QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("Connect"));
            if (!reason.isEmpty()) {
                QCOMPARE(newestError(WindowErrorlog::ColError), QString("8"));
                QVERIFY2(newestError(WindowErrorlog::ColDescription).contains(reason),
                         qPrintable(newestError(WindowErrorlog::ColDescription)));
                QVERIFY(w.MyDatabaseSQlite->isReadOnly());
                QVERIFY(!w.MyDatabaseSQlite->multiUser());
                QVERIFY(rowNamed(w.schemaList(), "t") >= 0);
                QCOMPARE(tableValues(w), QString("a"));

                // An edit fails through the error check like any other.
                QVERIFY(!w.SQLExecute("UPDATE t SET v = 'b'", "Test.Edit"));
                QCOMPARE(errorLogCount(), before + 2);
                QCOMPARE(newestError(WindowErrorlog::ColError), QString("8"));
                // Nor does an encryption put a converted copy in the file's place.
                QVERIFY(!w.MyDatabaseSQlite->encrypt("neu"));
                QCOMPARE(w.MyDatabaseSQlite->errorCode(), 8);
            } else {
                QVERIFY(!w.MyDatabaseSQlite->isConnected());
            }
            w.DatabaseClose();
        }
        QCOMPARE(hashOf(file), hash);
        QCOMPARE(sideFiles(file), besides);
    }

    void damagedFileOpensReadOnly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("multiUser");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("damage"); // "page": bytes in a page of t; "count": the page count
        QTest::addColumn<QString>("check");  // the statement of the entry; empty: intact, no entry
        QTest::addColumn<bool>("rowsInWal"); // a row of u is committed in the -wal only

        const QString quickCheck = QStringLiteral("PRAGMA main.quick_check(1)");
        QTest::newRow("damaged table page") << QString() << false << 2000 << "page" << quickCheck << false;
        QTest::newRow("damaged table page, multi-user file")
            << QString() << true << 2000 << "page" << quickCheck << false;
        // The -wal's pages would be copied into the damaged file when the
        // connection that looked at it closes.
        QTest::newRow("damaged table page, multi-user file, rows in its -wal")
            << QString() << true << 2000 << "page" << quickCheck << true;
        QTest::newRow("damaged table page, encrypted")
            << QString("geheim") << false << 2000 << "page" << quickCheck << false;
        // Too large for the quick check: the header is what shows it.
        QTest::newRow("header counts a page less than the file holds")
            << QString() << false << 40000 << "count" << QString("Database header") << false;
        QTest::newRow("intact, too large for the quick check")
            << QString() << false << 40000 << QString() << QString() << false;
    }

    void damagedFileOpensReadOnly()
    {
        QFETCH(QString, key);
        QFETCH(bool, multiUser);
        QFETCH(int, rows);
        QFETCH(QString, damage);
        QFETCH(QString, check);
        QFETCH(bool, rowsInWal);
        ScopedDialogs seam;
        const QString file = path(QString("%1.sqlite").arg(QTest::currentDataTag()));
        qint64 pages = 0;
        {
            SQLiteDatabase db;
            db.setDatabaseFile(file);
            db.setEncryptionKey(key);
            QVERIFY(db.createDatabaseFile());
            QVERIFY(db.setMultiUser(multiUser));
            QVERIFY(db.sqlExecute(
                QString("CREATE TABLE u (a); CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < %1) INSERT INTO t SELECT i, printf('value %05d', i) FROM n;")
                    .arg(rows)));
            pages = db.selectSQL("PRAGMA page_count")->idxField(1).integerValue();
        }
        if (rowsInWal) {
            SQLiteDatabase db;
            db.setDatabaseFile(file);
            QVERIFY(db.connect());
            QVERIFY(db.sqlExecute("INSERT INTO u VALUES ('in the wal')"));
            closeWithoutCheckpoint(db);
        }
        const bool small = pages * 4096 <= SQLiteDatabase::kQuickCheckBytes;
        QCOMPARE(small, rows == 2000);
        if (damage == "page")
            damageBytes(file, 4 * 4096 + 1000, 200); // inside the rows of a page of t
        else if (damage == "count")
            setPageCount(file, quint32(pages - 1));
        const QByteArray hash = hashOf(file);
        const QByteArray walHash = hashOf(file + "-wal");
        const QStringList besides = sideFiles(file);
        QCOMPARE(besides.isEmpty(), !rowsInWal);

        const int before = errorLogCount();
        WindowDelvorant w;
        if (!key.isEmpty())
            answerPassword(*seam, key, "OK", "Cancel");
        QVERIFY(w.DatabaseOpen(file));
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(w.MyDatabaseSQlite->isConnected());
        QVERIFY(rowNamed(w.schemaList(), "t") >= 0);
        if (check.isEmpty()) {
            QCOMPARE(errorLogCount(), before);
            QVERIFY(!w.MyDatabaseSQlite->isReadOnly());
            QVERIFY(w.MyDatabaseSQlite->multiUser());
            return;
        }

        // One entry names the damage; the file is open read-only.
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), kPlace);
        QCOMPARE(newestError(WindowErrorlog::ColStatement), check);
        QCOMPARE(newestError(WindowErrorlog::ColError), QString("11"));
        const QString description = newestError(WindowErrorlog::ColDescription);
        QVERIFY2(description.startsWith("The file is damaged: ")
                     && description.contains("read-only"),
                 qPrintable(description));
        QVERIFY(w.MyDatabaseSQlite->isReadOnly());
        QVERIFY(!w.MyDatabaseSQlite->multiUser());
        // The rows of the -wal are read from there.
        RecordSetPtr walRows = w.SQLSelect("SELECT count(*) FROM u");
        QVERIFY(walRows);
        QCOMPARE(walRows->idxField(1).stringValue(), QString(rowsInWal ? "1" : "0"));
        walRows.reset();

        // Edits fail through the error check; nothing reaches the file.
        QVERIFY(!w.SQLExecute("INSERT INTO u VALUES (1)", "Test.Edit"));
        QCOMPARE(errorLogCount(), before + 2);
        QCOMPARE(newestError(WindowErrorlog::ColError), QString("8"));
        w.DatabaseClose();
        QCOMPARE(hashOf(file), hash);
        // Reading a multi-user file takes an empty -wal and the index of it (-shm)
        // beside it; nothing is ever written into the -wal, nor is a -wal that
        // holds rows emptied into the file.
        QStringList after = sideFiles(file);
        if (rowsInWal) {
            QCOMPARE(hashOf(file + "-wal"), walHash);
            QCOMPARE(after, besides.filter("-wal ") + after.filter("-shm "));
        } else if (multiUser) {
            QVERIFY2(after.removeAll("-wal 0") == 1, qPrintable(after.join(", ")));
            QCOMPARE(after.size(), 1);
            QVERIFY(after.first().startsWith("-shm "));
        } else {
            QCOMPARE(after, besides);
        }
    }
};

QTEST_MAIN(TestDatabaseOpenSafety)
#include "tst_databaseopensafety.moc"
