#include "platform/sqlitedatabase.h"
#include "support/databasefixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Encrypt, Decrypt, a key change and a backup write their copy into a hidden file
// beside the file it is to replace. A run killed while it writes leaves that copy
// behind, a decrypted one with every record in plain text; the next run of the
// same kind on the same file removes it, and never a file of the user's that
// looks like one, nor a copy of the other kind.

using fixture::query;

namespace {

// A child that has not been caught copying by then has stalled.
constexpr int kChildTimeLimitMs = 240000;

// Names that users and other programs give files beside a database: a word or
// six letters and digits after the database's name, rsync's temporary file among
// them. Each gets the companions the engine gives a database.
const char* const kLookAlikes[] = {"backup", "before", "ORIG01", "Ab3xZ9"};
const char* const kCompanions[] = {"", "-journal", "-wal", "-shm"};

QStringList hiddenFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Hidden | QDir::Files, QDir::Name);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A database of some megabytes, so that its copy is written in many steps and
// reaches the disk before it is complete; each record of `fill` carries a text
// that shows in a plain copy.
bool makeSample(const QString& file, const QString& key)
{
    return fixture::makeDatabase(
        file, key,
        "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
        "INSERT INTO t (name) VALUES ('alpha'), ('beta');"
        "CREATE TABLE fill (v TEXT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 8000) "
        "INSERT INTO fill SELECT 'secret-' || i || '-' || hex(randomblob(500)) FROM n;");
}

// One operation on a connection of its own: "convert" turns the file from key
// `from` to key `to` (empty: plain); "backup" writes a copy of it into `target`
// with key `to`. `progress`, when given, is asked every thousand engine steps.
bool runOnce(const QString& op, const QString& file, const QString& from, const QString& to,
             const QString& target, const std::function<bool()>& progress, QString* error)
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    db.setEncryptionKey(from);
    if (!db.connect()) {
        *error = db.errorMessage();
        return false;
    }
    if (progress)
        db.setProgressHandler(1000, progress);
    bool ok;
    if (op == QLatin1String("backup"))
        ok = db.backUpToFile(target, to);
    else
        ok = to.isEmpty() ? db.decrypt() : db.encrypt(to);
    *error = db.errorMessage();
    return ok;
}

// Runs the operation in a child process and kills it (SIGKILL) while it writes
// its copy: once a hidden file that was not in the folder before, and is not the
// journal of one, has data in it. Answers false when the child ended or stalled
// before that.
bool killWhileCopying(const QString& op, const QString& file, const QString& from, const QString& to,
                      const QString& target)
{
    const QString folder = QFileInfo(file).absolutePath();
    const QStringList before = hiddenFiles(folder);
    int channel[2];
    if (::pipe(channel) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(channel[0]);
        const auto copying = [&] {
            for (const QString& name : hiddenFiles(folder))
                if (!before.contains(name) && !name.endsWith(QLatin1String("-journal"))
                    && QFileInfo(QDir(folder).filePath(name)).size() > 0) {
                    (void)!::write(channel[1], "w", 1);
                    for (;;)
                        ::pause(); // until it is killed
                }
            return false;
        };
        QString error;
        runOnce(op, file, from, to, target, copying, &error);
        (void)!::write(channel[1], "d", 1);
        ::_exit(0);
    }
    ::close(channel[1]);
    pollfd wait = {channel[0], POLLIN, 0};
    char told = 0;
    if (::poll(&wait, 1, kChildTimeLimitMs) == 1)
        (void)!::read(channel[0], &told, 1);
    ::close(channel[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return told == 'w' && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

class TestKilledCopies : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // A run killed while it writes its copy, then the same operation once more:
    // the second run goes through and removes the first one's copy with its
    // companions. The look-alikes of the user's beside the file, with their
    // companions, and a copy of the other kind stay as they were.
    void nextRunRemovesTheKilledRunsCopy_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("encrypt") << "convert" << QString() << "k";
        QTest::newRow("decrypt") << "convert" << "k" << QString();
        QTest::newRow("change key") << "convert" << "k" << "k2";
        QTest::newRow("backup") << "backup" << QString() << QString();
        QTest::newRow("encrypted backup") << "backup" << QString() << "k";
    }
    void nextRunRemovesTheKilledRunsCopy()
    {
        QFETCH(QString, op);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const QString folder = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/notes.db";
        const QString target = folder + "/Backup.db";
        QVERIFY(makeSample(file, from));
        // The file whose copy it is: the database for a conversion, the backup
        // file for a backup.
        const bool backup = op == QLatin1String("backup");
        const QString copied = QFileInfo(backup ? target : file).fileName();

        QStringList kept;
        for (const char* word : kLookAlikes)
            for (const char* companion : kCompanions)
                kept << "." + copied + "." + word + companion;
        kept << "." + copied + (backup ? ".delvorant-conversion-Zz9Yy8" : ".delvorant-backup-Zz9Yy8");
        for (const QString& name : kept)
            QVERIFY(writeFile(QDir(folder).filePath(name), "the user's own " + name.toUtf8()));

        QVERIFY2(killWhileCopying(op, file, from, to, target), "the run was not caught writing its copy");
        QStringList left = hiddenFiles(folder);
        for (const QString& name : kept)
            left.removeOne(name);
        QVERIFY2(!left.isEmpty(), "the killed run left no copy");
        if (op == QLatin1String("convert") && to.isEmpty()) {
            bool plain = false;
            for (const QString& name : left)
                plain = plain || fixture::fileBytes(QDir(folder).filePath(name)).contains("secret-");
            QVERIFY2(plain, qPrintable("no plain text in " + left.join(' ')));
        }

        QString error;
        QVERIFY2(runOnce(op, file, from, to, target, {}, &error), qPrintable(error));
        QCOMPARE(query(backup ? target : file, to, "SELECT count(*) FROM fill"), QString("8000"));
        kept.sort();
        QCOMPARE(hiddenFiles(folder), kept);
        for (const QString& name : kept)
            QCOMPARE(fixture::fileBytes(QDir(folder).filePath(name)), "the user's own " + name.toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestKilledCopies)
#include "tst_killedcopies.moc"
