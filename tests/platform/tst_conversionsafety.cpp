#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
#include "support/databasefixture.h"
#include "support/shellpeer.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

// Encrypting, decrypting, changing the key and backing up against what real
// machines do to them: other programs holding the file, a full disk, symbolic
// links, file modes and header settings. Each call either does all it says or
// reports a failure and leaves the file as it was.

namespace {

// Short, so that a refusal after the busy timeout keeps the tests quick.
constexpr int kBusyTimeoutMs = 250;
// Only a call that never returns reaches it: far above what any call here needs,
// under the sanitizers on a loaded machine too, and below the test driver's limit.
constexpr int kTimeLimitS = 240;

// Runs one call of the layer under a time limit: a call that never returns ends
// the test program at once instead of stalling it until the driver gives up.
bool withinTimeLimit(const char* what, const std::function<bool()>& call)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(kTimeLimitS), [&] { return done; }))
            qFatal("%s did not return within %d s", what, kTimeLimitS);
    });
    const bool result = call();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    return result;
}

// A file that nothing may write, rename over or delete while this lives (needs a
// file system and a user that can set the immutable attribute).
class ImmutableFile
{
public:
    explicit ImmutableFile(const QString& path) : path_(path)
    {
        set_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
    }
    ~ImmutableFile() { release(); }
    bool isSet() const { return set_; }
    void release()
    {
        if (set_)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
        set_ = false;
    }

private:
    QString path_;
    bool set_ = false;
};

// What the sqlcipher shell reads in the file with the key: "<quick_check>|<names
// in t>", or "error: <message>" at the first failure.
QString shellRead(const QString& file, const QString& key)
{
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {QStringLiteral("-bail"), file});
    QString input;
    if (!key.isEmpty())
        input += QStringLiteral("PRAGMA key = '%1';\n").arg(key);
    input += QStringLiteral("PRAGMA quick_check;\nSELECT group_concat(name) FROM t;\n");
    p.write(input.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return QStringLiteral("error: the shell did not finish");
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (!key.isEmpty() && !out.isEmpty())
        out.removeFirst(); // the "ok" of PRAGMA key
    if (p.exitCode() != 0) {
        const QStringList err = QString::fromUtf8(p.readAllStandardError()).split('\n');
        for (const QString& line : err)
            if (line.contains(QLatin1String("error near line")))
                return QStringLiteral("error: ") + line.section(QLatin1String(": "), 1);
        return QStringLiteral("error: ") + err.join(' ');
    }
    return out.join('|');
}

// Creates a file like the window would: a small table t, an index and the two
// header values, in rollback or write-ahead-log mode, with `settings` run before
// the first table and `fillBytes` of data in a second table.
bool makeSample(const QString& file, const QString& key, bool wal, const QString& settings = {},
                int fillBytes = 0)
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    db.setEncryptionKey(key);
    if (!db.createDatabaseFile() || (wal && !db.setMultiUser(true)))
        return false;
    if (!settings.isEmpty() && !db.sqlExecute(settings))
        return false;
    if (!db.sqlExecute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                       "INSERT INTO t (name) VALUES ('alpha'), ('beta'), ('gamma');"
                       "CREATE INDEX t_name ON t(name);"
                       "PRAGMA user_version = 7; PRAGMA application_id = 4242;"))
        return false;
    if (fillBytes > 0
        && !db.sqlExecute(QStringLiteral("CREATE TABLE fill (b BLOB);"
                                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                         "WHERE i < %1) INSERT INTO fill SELECT randomblob(1000) FROM n;")
                              .arg(fillBytes / 1000)))
        return false;
    db.close();
    return true;
}

// Creates an empty file, as the window does for a backup's target.
bool makeEmpty(const QString& file, const QString& key)
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    db.setEncryptionKey(key);
    return db.createDatabaseFile();
}

// Backs the file up into an existing target (an empty one made as the window
// makes it, when none exists), each on a connection of its own. Answers the
// failure, empty on success.
QString backUp(const QString& source, const QString& target, const QString& targetKey)
{
    if (!QFile::exists(target) && !makeEmpty(target, targetKey))
        return QStringLiteral("cannot create ") + target;
    SQLiteDatabase src;
    src.setDatabaseFile(source);
    SQLiteDatabase dst;
    dst.setDatabaseFile(target);
    dst.setEncryptionKey(targetKey);
    if (!src.connect() || !dst.connect())
        return QStringLiteral("cannot open the files");
    if (withinTimeLimit("a backup", [&] { return src.backUp(dst); }))
        return QString();
    return QStringLiteral("backup failed: ") + src.errorMessage();
}

// The first column of a query's rows, joined by ","; "error N" on failure.
QString rows(SQLiteDatabase& db, const QString& sql)
{
    RecordSetPtr rs = db.selectSQL(sql);
    if (!rs)
        return QStringLiteral("error %1").arg(db.errorCode());
    QStringList out;
    for (; !rs->eof(); rs->moveNext())
        out << rs->idxField(1).stringValue();
    return out.join(',');
}

QString names(SQLiteDatabase& db) { return rows(db, QStringLiteral("SELECT name FROM t ORDER BY id")); }

// Opens the file on a connection of its own and answers the query's rows.
QString query(const QString& file, const QString& key, const QString& sql)
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    db.setEncryptionKey(key);
    if (!db.connect())
        return QStringLiteral("error %1").arg(db.errorCode());
    return rows(db, sql);
}

// Hidden files of a folder: a conversion's temporary copy would be one.
QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Hidden | QDir::Files);
}

int modeOf(const QString& file)
{
    struct stat st;
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The three conversions of a file in place, by name: from which key to which.
struct Conversion
{
    QString from;
    QString to;
};

Conversion conversion(const QString& op)
{
    if (op == QLatin1String("encrypt"))
        return {QString(), QStringLiteral("new key")};
    if (op == QLatin1String("decrypt"))
        return {QStringLiteral("old key"), QString()};
    return {QStringLiteral("old key"), QStringLiteral("new key")}; // change key
}

bool runConversion(SQLiteDatabase& db, const Conversion& c)
{
    return withinTimeLimit("a conversion", [&] { return c.to.isEmpty() ? db.decrypt() : db.encrypt(c.to); });
}

} // namespace

class TestConversionSafety : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
    static QString tag() { return QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(','); }

    // The columns of a row in which another program holds a file, after the
    // row's first column: the file's journal mode and what that program runs
    // before and after our call.
    static void addPeerColumns()
    {
        QTest::addColumn<bool>("wal");
        QTest::addColumn<QString>("hold");
        QTest::addColumn<QString>("release");
    }

    static void addConversionRows()
    {
        QTest::addColumn<QString>("op");
        for (const char* op : {"encrypt", "decrypt", "change key"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
            QSKIP("the sqlcipher shell is not installed");
    }

    // Another program with the file open, idle or inside a transaction: the
    // conversion is refused, that program's writes all arrive, and our own
    // connection carries on with the file as it was.
    void refusedWhileAnotherProgramHasTheFile_data()
    {
        QTest::addColumn<QString>("op");
        addPeerColumns();
        const QString insert = QStringLiteral("INSERT INTO t (name) VALUES ('peer');");
        for (const char* op : {"encrypt", "decrypt", "change key"}) {
            const QString o = QString::fromLatin1(op);
            QTest::addRow("%s, wal, idle", op) << o << true << QStringLiteral("SELECT count(*) FROM t;") << insert;
            QTest::addRow("%s, wal, reading", op)
                << o << true << QStringLiteral("BEGIN; SELECT count(*) FROM t;") << "COMMIT; " + insert;
            QTest::addRow("%s, wal, writing", op) << o << true << "BEGIN IMMEDIATE; " + insert << QStringLiteral("COMMIT;");
            QTest::addRow("%s, rollback, writing", op)
                << o << false << "BEGIN IMMEDIATE; " + insert << QStringLiteral("COMMIT;");
            // Idle in rollback mode it holds no lock at all, only its descriptor.
            QTest::addRow("%s, rollback, idle", op) << o << false << QStringLiteral("SELECT count(*) FROM t;") << insert;
        }
    }
    void refusedWhileAnotherProgramHasTheFile()
    {
        QFETCH(QString, op);
        QFETCH(bool, wal);
        QFETCH(QString, hold);
        QFETCH(QString, release);
        const Conversion c = conversion(op);
        const QString file = path("peer-" + tag() + ".sqlite");
        QVERIFY(makeSample(file, c.from, wal));

        SQLiteDatabase db;
        db.setBusyTimeout(kBusyTimeoutMs);
        db.setDatabaseFile(file);
        db.setEncryptionKey(c.from);
        QVERIFY(db.connect());
        QVERIFY(!wal || db.setMultiUser(true));
        bool ok;
        QString released;
        {
            ShellPeer peer(file, c.from);
            const QString held = peer.run(hold);
            QVERIFY2(!held.contains("error"), qPrintable(held));
            ok = runConversion(db, c);
            released = peer.run(release);
        }
        // Whatever our call answered, a write the other program was told succeeded is in the file.
        const QString keyNow = ok ? c.to : c.from;
        if (!released.contains("error"))
            QCOMPARE(shellRead(file, keyNow), QStringLiteral("ok|alpha,beta,gamma,peer"));
        QVERIFY2(!ok, "the conversion went ahead while another program had the file open");
        QCOMPARE(db.errorCode(), 5);
        QVERIFY2(db.errorMessage().contains("in use by another program"), qPrintable(db.errorMessage()));
        QVERIFY2(!released.contains("error"), qPrintable(released));
        // Our connection let go of its lock and still reads the file, now with the other program's row.
        QVERIFY(db.isConnected());
        QCOMPARE(names(db), QStringLiteral("alpha,beta,gamma,peer"));
        db.close();
        QCOMPARE(shellRead(file, c.from), QStringLiteral("ok|alpha,beta,gamma,peer"));
        QCOMPARE(leftovers(dir_.path()), QStringList());
    }

    // A key change either takes effect, shown by the shell opening an intact file
    // with the new key and no longer with the old one, or is reported as failed
    // with the file still opening with the old key. A full disk is a file-size limit.
    void keyChangeTakesEffectOrFails_data()
    {
        QTest::addColumn<bool>("wal");
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("rollback") << false << false;
        QTest::newRow("wal") << true << false;
        QTest::newRow("rollback, disk full") << false << true;
        QTest::newRow("wal, disk full") << true << true;
    }
    void keyChangeTakesEffectOrFails()
    {
        QFETCH(bool, wal);
        QFETCH(bool, diskFull);
        const QString file = path("rekey-" + tag() + ".sqlite");
        QVERIFY(makeSample(file, "old key", wal, {}, 400000));
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        db.setEncryptionKey("old key");
        QVERIFY(db.connect());
        QVERIFY(!wal || db.setMultiUser(true));
        bool ok;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (diskFull)
                limit = std::make_unique<FileSizeLimit>(64 * 1024);
            ok = withinTimeLimit("a key change", [&] { return db.encrypt("new key"); });
        }
        QCOMPARE(ok, !diskFull);
        if (!ok)
            QVERIFY(db.error() && !db.errorMessage().isEmpty());
        // Our connection goes on with the key that opens the file, and has let go
        // of it for the shell.
        QVERIFY(db.isConnected());
        QCOMPARE(names(db), QStringLiteral("alpha,beta,gamma"));
        QCOMPARE(rows(db, "SELECT count(*) FROM fill"), QStringLiteral("400"));
        const QString opens = ok ? QStringLiteral("new key") : QStringLiteral("old key");
        const QString refused = ok ? QStringLiteral("old key") : QStringLiteral("new key");
        QCOMPARE(shellRead(file, opens), QStringLiteral("ok|alpha,beta,gamma"));
        QCOMPARE(shellRead(file, refused), QStringLiteral("error: file is not a database (26)"));
        db.close();
        QCOMPARE(shellRead(file, opens), QStringLiteral("ok|alpha,beta,gamma"));
        QCOMPARE(leftovers(dir_.path()), QStringList());
    }

    // Another connection of this program on the file would fail every statement
    // after a key change under it: refused, with the conversions' note.
    void keyChangeRefusedWhileOpenOnAnotherConnection()
    {
        const QString file = path("twice.sqlite");
        QVERIFY(makeSample(file, "old key", true));
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        db.setEncryptionKey("old key");
        QVERIFY(db.connect());
        SQLiteDatabase other;
        other.setDatabaseFile(file);
        other.setEncryptionKey("old key");
        QVERIFY(other.connect());
        QVERIFY(!withinTimeLimit("a key change", [&] { return db.encrypt("new key"); }));
        QCOMPARE(db.errorCode(), 5);
        QCOMPARE(db.errorMessage(), QStringLiteral("the database file is open on another connection"));
        QCOMPARE(names(other), QStringLiteral("alpha,beta,gamma"));
        QCOMPARE(names(db), QStringLiteral("alpha,beta,gamma"));
        other.close();
        db.close();
        QCOMPARE(shellRead(file, "old key"), QStringLiteral("ok|alpha,beta,gamma"));
    }

    // Another program renames the open file and puts another database at its
    // name, before the call or once the conversion is under way: only the
    // file the connection has open may be replaced, so the conversion is refused.
    // Both files keep every byte, and our connection goes on with its own file.
    void refusedWhenAnotherFileTookItsName_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("wal");
        QTest::addColumn<bool>("duringTheConversion");
        for (const char* op : {"encrypt", "decrypt"}) {
            const QString o = QString::fromLatin1(op);
            QTest::addRow("%s, rollback", op) << o << false << false;
            QTest::addRow("%s, wal", op) << o << true << false;
            QTest::addRow("%s, during the conversion", op) << o << false << true;
        }
    }
    void refusedWhenAnotherFileTookItsName()
    {
        QFETCH(QString, op);
        QFETCH(bool, wal);
        QFETCH(bool, duringTheConversion);
        const Conversion c = conversion(op);
        const QString folder = path("swap-" + tag());
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/data.sqlite";
        const QString moved = folder + "/data moved.sqlite";
        const QString other = folder + "/other.sqlite";
        QVERIFY(makeSample(file, c.from, wal));
        QVERIFY(makeSample(other, QString(), false, QStringLiteral("CREATE TABLE theirs (x);")));
        const QByteArray ours = fixture::fileBytes(file);
        const QByteArray theirs = fixture::fileBytes(other);
        const auto swap = [&] {
            return QFile::rename(file, moved) && QFile::rename(other, file);
        };

        SQLiteDatabase db;
        db.setDatabaseFile(file);
        db.setEncryptionKey(c.from);
        QVERIFY(db.connect());
        QVERIFY(!wal || db.setMultiUser(true));
        QCOMPARE(names(db), QStringLiteral("alpha,beta,gamma"));
        bool swapped = false;
        if (duringTheConversion) {
            db.setProgressHandler(1, [&] {
                if (!swapped)
                    swapped = swap();
                return false;
            });
        } else {
            swapped = swap();
        }
        QVERIFY(!runConversion(db, c));
        QVERIFY(swapped);
        QVERIFY(db.error());
        QVERIFY2(db.errorMessage().contains("no longer"), qPrintable(db.errorMessage()));
        db.setProgressHandler(0, {});
        QVERIFY(db.isConnected());
        QCOMPARE(names(db), QStringLiteral("alpha,beta,gamma"));
        db.close();
        QVERIFY(fixture::fileBytes(file) == theirs);
        QVERIFY(fixture::fileBytes(moved) == ours);
        QCOMPARE(leftovers(folder), QStringList());
    }

    // A backup gives up on a lock that outlasts the busy timeout, and on a target
    // that is the database file itself, instead of waiting for ever; the target
    // keeps what it held. "engine" rows copy plain to plain through the engine's
    // backup, "export" rows plain to encrypted through an export.
    void backUpGivesUpInsteadOfWaiting_data()
    {
        QTest::addColumn<QString>("targetKey");
        QTest::addColumn<QString>("obstacle");
        for (const char* how : {"engine", "export"}) {
            const QString key = qstrcmp(how, "export") == 0 ? QStringLiteral("backup key") : QString();
            QTest::addRow("%s, source locked", how) << key << QStringLiteral("source locked");
            QTest::addRow("%s, target locked", how) << key << QStringLiteral("target locked");
        }
        QTest::newRow("target is the source") << QString() << QStringLiteral("same file");
        QTest::newRow("target is a link to the source") << QString() << QStringLiteral("link");
        QTest::newRow("target is a hard link to the source") << QString() << QStringLiteral("hard link");
    }
    void backUpGivesUpInsteadOfWaiting()
    {
        QFETCH(QString, targetKey);
        QFETCH(QString, obstacle);
        const QString source = path("bsrc-" + tag() + ".sqlite");
        QString target = path("bdst-" + tag() + ".sqlite");
        QVERIFY(makeSample(source, QString(), false));
        SQLiteDatabase src;
        src.setBusyTimeout(kBusyTimeoutMs);
        src.setDatabaseFile(source);
        QVERIFY(src.connect());
        SQLiteDatabase dst;
        dst.setBusyTimeout(kBusyTimeoutMs);
        dst.setEncryptionKey(targetKey);
        if (obstacle == QLatin1String("same file")) {
            target = source;
        } else if (obstacle == QLatin1String("link")) {
            QVERIFY(QFile::link(source, target));
        } else if (obstacle == QLatin1String("hard link")) {
            QVERIFY(::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0);
        }
        dst.setDatabaseFile(target);
        QVERIFY(QFile::exists(target) ? dst.connect() : dst.createDatabaseFile());

        bool ok;
        QString released;
        {
            std::unique_ptr<ShellPeer> peer;
            if (obstacle == QLatin1String("source locked")) {
                peer = std::make_unique<ShellPeer>(source, QString());
                QCOMPARE(peer->run("BEGIN EXCLUSIVE;"), QString());
            } else if (obstacle == QLatin1String("target locked")) {
                peer = std::make_unique<ShellPeer>(target, targetKey);
                const QString held = peer->run("BEGIN IMMEDIATE; CREATE TABLE t (name TEXT); "
                                               "INSERT INTO t VALUES ('peer');");
                QVERIFY2(!held.contains("error"), qPrintable(held));
            }
            ok = withinTimeLimit("a backup", [&] { return src.backUp(dst); });
            if (peer)
                released = peer->run("COMMIT;");
        }
        QVERIFY2(!ok, "the backup reported success");
        QVERIFY(src.error());
        if (obstacle.endsWith(QLatin1String("locked"))) {
            QVERIFY2(src.errorCode() == 5 || src.errorCode() == 6, qPrintable(src.errorMessage()));
            QVERIFY2(src.errorMessage().contains("in use by another program"), qPrintable(src.errorMessage()));
        }
        QVERIFY2(!released.contains("error"), qPrintable(released));
        dst.close();
        src.close();
        // The source as it was, and the target with only what the other program wrote.
        QCOMPARE(shellRead(source, QString()), QStringLiteral("ok|alpha,beta,gamma"));
        if (obstacle == QLatin1String("target locked"))
            QCOMPARE(shellRead(target, targetKey), QStringLiteral("ok|peer"));
        else if (obstacle == QLatin1String("source locked"))
            QCOMPARE(query(target, targetKey, "SELECT count(*) FROM sqlite_master"), QStringLiteral("0"));
        QCOMPARE(leftovers(dir_.path()), QStringList());
    }

    // A backup into a file that another program has open, idle or writing, is
    // refused, by the engine's copy and by the export alike: that program's writes
    // all arrive, the target keeps what it held, and nothing is left beside it.
    void backUpToFileRefusedWhileAnotherProgramHasTheTarget_data()
    {
        QTest::addColumn<QString>("backupKey");
        addPeerColumns();
        const QString insert = QStringLiteral("INSERT INTO t (name) VALUES ('peer');");
        const QString read = QStringLiteral("SELECT count(*) FROM t;");
        QTest::newRow("engine, rollback, writing") << QString() << false << "BEGIN IMMEDIATE; " + insert
                                                   << QStringLiteral("COMMIT;");
        QTest::newRow("engine, rollback, idle") << QString() << false << read << insert;
        QTest::newRow("export, wal, idle") << QStringLiteral("backup key") << true << read << insert;
    }
    void backUpToFileRefusedWhileAnotherProgramHasTheTarget()
    {
        QFETCH(QString, backupKey);
        QFETCH(bool, wal);
        QFETCH(QString, hold);
        QFETCH(QString, release);
        const QString source = path("fsrc-" + tag() + ".sqlite");
        const QString target = path("fdst-" + tag() + ".sqlite");
        QVERIFY(makeSample(source, QString(), false, QStringLiteral("CREATE TABLE source_only (a);")));
        QVERIFY(makeSample(target, QString(), wal));
        SQLiteDatabase src;
        src.setBusyTimeout(kBusyTimeoutMs);
        src.setDatabaseFile(source);
        QVERIFY(src.connect());
        bool ok;
        QString released;
        {
            ShellPeer peer(target, QString());
            const QString held = peer.run(hold);
            QVERIFY2(!held.contains("error"), qPrintable(held));
            ok = withinTimeLimit("a backup", [&] { return src.backUpToFile(target, backupKey); });
            released = peer.run(release);
        }
        QVERIFY2(!ok, "the backup replaced a file another program had open");
        QCOMPARE(src.errorCode(), 5);
        QVERIFY2(src.errorMessage().contains("in use by another program"), qPrintable(src.errorMessage()));
        QVERIFY2(!released.contains("error"), qPrintable(released));
        QCOMPARE(shellRead(target, QString()), QStringLiteral("ok|alpha,beta,gamma,peer"));
        QCOMPARE(query(target, QString(), "SELECT count(*) FROM sqlite_master WHERE name = 'source_only'"),
                 QStringLiteral("0"));
        QCOMPARE(leftovers(dir_.path()), QStringList());
    }

    // Through a symbolic link the file it points to is converted, in its own
    // folder; the link stays a link, and no unconverted copy stays behind.
    void linksStayLinks_data()
    {
        addConversionRows();
        QTest::newRow("backup") << QStringLiteral("backup");
    }
    void linksStayLinks()
    {
        QFETCH(QString, op);
        const QString realFolder = path("real-" + tag());
        const QString linkFolder = path("links-" + tag());
        QVERIFY(QDir().mkpath(realFolder) && QDir().mkpath(linkFolder));
        const QString real = realFolder + "/data.sqlite";
        const QString link = linkFolder + "/data.sqlite";
        Conversion c = conversion(op);
        if (op == QLatin1String("backup")) {
            c = {QString(), QStringLiteral("backup key")};
            const QString source = realFolder + "/source.sqlite";
            QVERIFY(makeSample(source, QString(), false));
            QVERIFY(makeEmpty(real, c.to));
            QVERIFY(QFile::link(real, link));
            QCOMPARE(backUp(source, link, c.to), QString());
        } else {
            QVERIFY(makeSample(real, c.from, false));
            QVERIFY(QFile::link(real, link));
            SQLiteDatabase db;
            db.setDatabaseFile(link);
            db.setEncryptionKey(c.from);
            QVERIFY(db.connect());
            QVERIFY2(runConversion(db, c), qPrintable(db.errorMessage()));
            QCOMPARE(names(db), QStringLiteral("alpha,beta,gamma"));
        }
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        QCOMPARE(shellRead(real, c.to), QStringLiteral("ok|alpha,beta,gamma"));
        if (c.from != c.to)
            QVERIFY(shellRead(real, c.from).startsWith("error"));
        QCOMPARE(QDir(linkFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList({"data.sqlite"}));
        QCOMPARE(leftovers(realFolder), QStringList());
    }

    // The converted file keeps the original's mode; a backup made by an export
    // gets the mode of a file the engine creates.
    void modesKept_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("mode");
        QTest::newRow("encrypt") << QStringLiteral("encrypt") << 0640;
        QTest::newRow("decrypt") << QStringLiteral("decrypt") << 0604;
        QTest::newRow("change key") << QStringLiteral("change key") << 0664;
        QTest::newRow("backup") << QStringLiteral("backup") << 0;
    }
    void modesKept()
    {
        QFETCH(QString, op);
        QFETCH(int, mode);
        const mode_t savedMask = ::umask(022); // makes a new file's mode differ from a temporary file's
        const auto restoreMask = qScopeGuard([&] { ::umask(savedMask); });
        const QString file = path("mode-" + tag() + ".sqlite");
        if (op == QLatin1String("backup")) {
            const QString source = path("mode-source.sqlite");
            const QString fresh = path("mode-fresh.sqlite");
            QVERIFY(makeSample(source, QString(), false));
            QVERIFY(makeEmpty(fresh, QString()));
            mode = modeOf(fresh);
            QVERIFY(mode != 0600);
            QCOMPARE(backUp(source, file, "backup key"), QString());
        } else {
            const Conversion c = conversion(op);
            QVERIFY(makeSample(file, c.from, true));
            QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
            SQLiteDatabase db;
            db.setDatabaseFile(file);
            db.setEncryptionKey(c.from);
            QVERIFY(db.connect());
            QVERIFY2(runConversion(db, c), qPrintable(db.errorMessage()));
        }
        QCOMPARE(QString::number(modeOf(file), 8), QString::number(mode, 8));
    }

    // The header settings an export leaves behind reach the converted file:
    // auto_vacuum (full and incremental), user_version, application_id and the
    // page size.
    void headerSettingsCarriedOver_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("autoVacuum");
        // Both values for encrypting and decrypting, one each for the key change
        // and the backup by export.
        for (const char* op : {"encrypt", "decrypt"})
            for (int av : {1, 2})
                QTest::addRow("%s, auto_vacuum %d", op, av) << QString::fromLatin1(op) << av;
        QTest::newRow("change key, auto_vacuum 2") << QStringLiteral("change key") << 2;
        QTest::newRow("backup, auto_vacuum 1") << QStringLiteral("backup") << 1;
    }
    void headerSettingsCarriedOver()
    {
        QFETCH(QString, op);
        QFETCH(int, autoVacuum);
        const QString header = QStringLiteral(
            "SELECT (SELECT auto_vacuum FROM pragma_auto_vacuum) || '|' || "
            "(SELECT user_version FROM pragma_user_version) || '|' || "
            "(SELECT application_id FROM pragma_application_id) || '|' || "
            "(SELECT page_size FROM pragma_page_size)");
        const QString settings = QStringLiteral("PRAGMA auto_vacuum = %1; VACUUM;").arg(autoVacuum);
        const QString file = path("header-" + tag() + ".sqlite");
        Conversion c = conversion(op);
        QString before;
        if (op == QLatin1String("backup")) {
            c = {QString(), QStringLiteral("backup key")};
            const QString source = path("header-source-" + tag() + ".sqlite");
            QVERIFY(makeSample(source, c.from, false, settings));
            before = query(source, c.from, header);
            QCOMPARE(backUp(source, file, c.to), QString());
        } else {
            QVERIFY(makeSample(file, c.from, false, settings));
            before = query(file, c.from, header);
            SQLiteDatabase db;
            db.setDatabaseFile(file);
            db.setEncryptionKey(c.from);
            QVERIFY(db.connect());
            QVERIFY2(runConversion(db, c), qPrintable(db.errorMessage()));
        }
        QVERIFY2(before.startsWith(QString::number(autoVacuum) + "|7|4242|"), qPrintable(before));
        QCOMPARE(query(file, c.to, header), before);
        QCOMPARE(query(file, c.to, "PRAGMA integrity_check"), QStringLiteral("ok"));
    }

    // Rows our connection committed last sit in the write-ahead log until a
    // checkpoint. When the file cannot be written (the checkpoint fails) or
    // replaced (in rollback mode, the rename fails), the conversion fails and the
    // rows are still there, for our connection and in the file.
    void failedSwapKeepsTheLastCommittedRows_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("wal");
        for (const char* op : {"encrypt", "decrypt", "change key"})
            QTest::addRow("%s, wal", op) << QString::fromLatin1(op) << true;
        QTest::newRow("change key, rollback") << QStringLiteral("change key") << false;
    }
    void failedSwapKeepsTheLastCommittedRows()
    {
        QFETCH(QString, op);
        QFETCH(bool, wal);
        const Conversion c = conversion(op);
        const QString folder = path("stuck-" + tag());
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/data.sqlite";
        QVERIFY(makeSample(file, c.from, wal));
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        db.setEncryptionKey(c.from);
        QVERIFY(db.connect());
        QVERIFY(!wal || db.setMultiUser(true));
        QVERIFY(db.sqlExecute("INSERT INTO t (name) VALUES ('delta')"));
        ImmutableFile stuck(file);
        if (!stuck.isSet())
            QSKIP("this file system or user cannot make a file immutable");
        QVERIFY(!runConversion(db, c));
        QVERIFY(db.error());
        QVERIFY(db.isConnected());
        QCOMPARE(names(db), QStringLiteral("alpha,beta,gamma,delta"));
        stuck.release();
        db.close();
        QCOMPARE(shellRead(file, c.from), QStringLiteral("ok|alpha,beta,gamma,delta"));
        QCOMPARE(leftovers(folder), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestConversionSafety)
#include "tst_conversionsafety.moc"
