#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

// Backing up against what real machines do: other programs holding the files.
// Each call either does all it says or reports a failure and leaves the files as
// they were.

namespace {

// Short, so that a refusal after the busy timeout keeps the tests quick.
constexpr int kBusyTimeoutMs = 250;
// Far above what any call here needs, far below the test driver's own limit.
constexpr int kTimeLimitS = 30;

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

// The sqlcipher shell kept running on a file with its input open, so that it can
// sit idle, inside a read or inside a write transaction while the layer works.
class Peer
{
public:
    Peer(const QString& file, const QString& key)
    {
        shell_.setProcessChannelMode(QProcess::MergedChannels);
        shell_.start(QStringLiteral("sqlcipher"), {file});
        if (!key.isEmpty())
            run(QStringLiteral("PRAGMA key = '%1';").arg(key)); // answers "ok"
        // A lock of ours left behind shows as an error after this long.
        run(QStringLiteral(".timeout 2000"));
    }
    ~Peer()
    {
        shell_.closeWriteChannel();
        if (!shell_.waitForFinished(5000))
            shell_.kill();
    }
    // Runs the lines and answers what the shell printed for them, once it has.
    QString run(const QString& lines)
    {
        const QByteArray marker = "--- done " + QByteArray::number(++count_);
        shell_.write(lines.toUtf8() + "\n.print " + marker + "\n");
        QByteArray out;
        const QDeadlineTimer deadline(20000);
        while (!out.contains(marker) && !deadline.hasExpired()) {
            if (!shell_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
                && shell_.state() != QProcess::Running)
                break;
            out += shell_.readAll();
        }
        if (!out.contains(marker))
            return QStringLiteral("error: no answer from the shell: ") + QString::fromUtf8(out);
        return QString::fromUtf8(out.left(out.indexOf(marker))).trimmed();
    }

private:
    QProcess shell_;
    int count_ = 0;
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

} // namespace

class TestConversionSafety : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }
    static QString tag() { return QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(','); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
            QSKIP("the sqlcipher shell is not installed");
    }

    // A backup gives up on a lock that outlasts the busy timeout, and on a target
    // that is the database file itself, instead of waiting for ever; the target
    // keeps what it held. "engine" rows copy plain to plain through the engine's
    // backup.
    void backUpGivesUpInsteadOfWaiting_data()
    {
        QTest::addColumn<QString>("targetKey");
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("engine, source locked") << QString() << QStringLiteral("source locked");
        QTest::newRow("engine, target locked") << QString() << QStringLiteral("target locked");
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
            std::unique_ptr<Peer> peer;
            if (obstacle == QLatin1String("source locked")) {
                peer = std::make_unique<Peer>(source, QString());
                QCOMPARE(peer->run("BEGIN EXCLUSIVE;"), QString());
            } else if (obstacle == QLatin1String("target locked")) {
                peer = std::make_unique<Peer>(target, targetKey);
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

};

QTEST_GUILESS_MAIN(TestConversionSafety)
#include "tst_conversionsafety.moc"
