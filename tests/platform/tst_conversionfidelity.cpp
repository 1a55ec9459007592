#include "platform/sqlitedatabase.h"
#include "support/databasefixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// What a converted or backed-up file keeps of the original: every record under
// its own rowid (an index or another table that stores rowids still points at the
// right records), every kind of schema object, and the header's settings, the
// page size included. Each conversion writes a new file by an export.

using fixture::firstColumn;

namespace {

// The header settings a plain sample is made with, before its first table; an
// encrypted one keeps the cipher's page size.
const QString kPlainSettings = QStringLiteral("PRAGMA page_size = 65536; PRAGMA auto_vacuum = 1; VACUUM;");
const QString kEncryptedSettings = QStringLiteral("PRAGMA auto_vacuum = 1; VACUUM;");

// One of each kind of table and schema object, with rowids that have gaps where a
// copy could renumber them.
const QString kSampleSchema = QStringLiteral(
    // No INTEGER PRIMARY KEY and no index.
    "CREATE TABLE gaps (name TEXT);"
    "INSERT INTO gaps (rowid, name) VALUES (1, 'one'), (3, 'three'), (4, 'four'), (9, 'nine');"
    "CREATE TABLE ipk (id INTEGER PRIMARY KEY, v TEXT);"
    "INSERT INTO ipk VALUES (2, 'b'), (5, 'e');"
    "CREATE INDEX ipk_v ON ipk (v);"
    // The sequence stays above the largest id, at the deleted record's.
    "CREATE TABLE auto (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT);"
    "INSERT INTO auto (v) VALUES ('x'), ('y'), ('z'); DELETE FROM auto WHERE id = 3;"
    "CREATE TABLE wr (k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID;"
    "INSERT INTO wr VALUES ('b', 2), ('a', 1);"
    "CREATE UNIQUE INDEX wr_v ON wr (v);"
    "CREATE TABLE gen (a INTEGER, s INTEGER GENERATED ALWAYS AS (a * 2) STORED,"
    " v TEXT GENERATED ALWAYS AS ('v' || a) VIRTUAL);"
    "INSERT INTO gen (rowid, a) VALUES (2, 10), (7, 20);"
    // A full-text index over another table's records, found by their rowids.
    "CREATE TABLE docs (body TEXT);"
    "INSERT INTO docs (rowid, body) VALUES (1, 'apple pie'), (2, 'banana split'), (5, 'apple tart'),"
    " (6, 'cherry');"
    "CREATE VIRTUAL TABLE ft USING fts5 (body, content = 'docs');"
    "INSERT INTO ft (ft) VALUES ('rebuild');"
    // A trigger that would add to the log for every record copied into gaps.
    "CREATE TABLE log (what TEXT);"
    "CREATE TRIGGER gaps_logged AFTER INSERT ON gaps BEGIN INSERT INTO log VALUES ('gaps ' || new.name); END;"
    "INSERT INTO gaps (rowid, name) VALUES (12, 'twelve');"
    "CREATE VIEW gap_names AS SELECT name FROM gaps WHERE rowid > 3;"
    // Records that break their check constraint and their foreign key.
    "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
    "CREATE TABLE child (pid INTEGER REFERENCES parent (id), CHECK (pid > 0));"
    "PRAGMA ignore_check_constraints = ON; INSERT INTO child VALUES (0), (7);"
    "PRAGMA ignore_check_constraints = OFF;"
    "ANALYZE;"
    "PRAGMA user_version = 7; PRAGMA application_id = 4242;");

// What the file holds, one labelled line per aspect.
const char* const kAspects[][2] = {
    {"gaps", "SELECT group_concat(rowid || '=' || name, ',') FROM gaps"},
    {"ipk", "SELECT group_concat(id || '=' || v, ',') FROM ipk"},
    {"auto", "SELECT group_concat(id || '=' || v, ',') FROM auto"},
    {"sequence", "SELECT group_concat(name || '=' || seq, ',') FROM sqlite_sequence"},
    {"without rowid", "SELECT group_concat(k || '=' || v, ',') FROM wr"},
    {"generated", "SELECT group_concat(rowid || '=' || a || '/' || s || '/' || v, ',') FROM gen"},
    {"full text", "SELECT group_concat(rowid || '=' || body, ',') FROM ft WHERE ft MATCH 'apple'"},
    {"log", "SELECT group_concat(what, ',') FROM log"},
    {"view", "SELECT group_concat(name, ',') FROM gap_names"},
    {"child", "SELECT group_concat(pid, ',') FROM child"},
    {"stat1", "SELECT group_concat(tbl || '/' || idx || '=' || stat, ',') "
              "FROM (SELECT * FROM sqlite_stat1 ORDER BY tbl, idx)"},
    {"schema", "SELECT group_concat(type || ' ' || name, ',') "
               "FROM (SELECT * FROM sqlite_master ORDER BY type, name)"},
    {"header", "SELECT (SELECT user_version FROM pragma_user_version) || '/' || "
               "(SELECT application_id FROM pragma_application_id) || '/' || "
               "(SELECT auto_vacuum FROM pragma_auto_vacuum) || '/' || "
               "(SELECT page_size FROM pragma_page_size)"},
    {"integrity", "PRAGMA integrity_check"},
};

// Every aspect of the file, read on one connection (an encrypted file costs a key
// derivation per opening).
QStringList aspects(const QString& file, const QString& key)
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    db.setEncryptionKey(key);
    if (!db.connect())
        return {QStringLiteral("error %1: %2").arg(db.errorCode()).arg(db.errorMessage())};
    QStringList out;
    for (const auto& aspect : kAspects)
        out << QString::fromLatin1(aspect[0]) + QStringLiteral(": ")
                   + firstColumn(db, QString::fromLatin1(aspect[1]));
    return out;
}

} // namespace

class TestConversionFidelity : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // A chain of steps on a sample file, each on a connection of its own with
    // foreign keys on: "encrypt:<key>" and "decrypt" convert the file in place,
    // "backup:<key>" writes a copy (encrypted with the key, plain without one),
    // which the next steps and the checks work on.
    void everyRowidAndSettingKept_data()
    {
        QTest::addColumn<QString>("sampleKey");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("encrypt") << QString() << QStringList{"encrypt:k"};
        QTest::newRow("decrypt") << QStringLiteral("k") << QStringList{"decrypt"};
        QTest::newRow("change key") << QStringLiteral("k") << QStringList{"encrypt:k2"};
        QTest::newRow("encrypt, decrypt") << QString() << QStringList{"encrypt:k", "decrypt"};
        QTest::newRow("backup with a key") << QString() << QStringList{"backup:k"};
        QTest::newRow("backup without a key") << QStringLiteral("k") << QStringList{"backup:"};
        QTest::newRow("encrypt, backup with another key") << QString() << QStringList{"encrypt:k", "backup:k2"};
        QTest::newRow("encrypt, backup without a key") << QString() << QStringList{"encrypt:k", "backup:"};
    }
    void everyRowidAndSettingKept()
    {
        QFETCH(QString, sampleKey);
        QFETCH(QStringList, steps);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',');
        const QString folder = dir_.filePath(tag);
        QVERIFY(QDir().mkpath(folder));
        QString file = folder + "/sample.sqlite";
        QString key = sampleKey;
        {
            SQLiteDatabase db;
            db.setDatabaseFile(file);
            db.setEncryptionKey(key);
            QVERIFY(db.createDatabaseFile());
            QVERIFY2(db.sqlExecute((key.isEmpty() ? kPlainSettings : kEncryptedSettings) + kSampleSchema),
                     qPrintable(db.errorMessage()));
        }
        const QStringList before = aspects(file, key);
        QVERIFY2(before.at(0) == "gaps: 1=one,3=three,4=four,9=nine,12=twelve", qPrintable(before.join('\n')));
        QCOMPARE(before.at(6), QStringLiteral("full text: 1=apple pie,5=apple tart"));
        QVERIFY2(before.at(12).endsWith(key.isEmpty() ? "7/4242/1/65536" : "7/4242/1/4096"),
                 qPrintable(before.at(12)));

        for (const QString& step : steps) {
            const QString verb = step.section(':', 0, 0);
            const QString stepKey = step.section(':', 1);
            SQLiteDatabase db;
            db.setDatabaseFile(file);
            db.setEncryptionKey(key);
            QVERIFY2(db.connect(), qPrintable(step + ": " + db.errorMessage()));
            QVERIFY(db.sqlExecute("PRAGMA foreign_keys = ON"));
            if (verb == QLatin1String("encrypt")) {
                QVERIFY2(db.encrypt(stepKey), qPrintable(step + ": " + db.errorMessage()));
                key = stepKey;
            } else if (verb == QLatin1String("decrypt")) {
                QVERIFY2(db.decrypt(), qPrintable(step + ": " + db.errorMessage()));
                key.clear();
            } else {
                const QString copy = folder + "/copy.sqlite";
                QVERIFY2(db.backUpToFile(copy, stepKey), qPrintable(step + ": " + db.errorMessage()));
                // The connection that was copied keeps its own settings.
                QCOMPARE(firstColumn(db, "PRAGMA foreign_keys"), QStringLiteral("1"));
                QCOMPARE(firstColumn(db, "PRAGMA writable_schema"), QStringLiteral("0"));
                file = copy;
                key = stepKey;
            }
        }
        const QStringList after = aspects(file, key);
        QCOMPARE(after.size(), before.size());
        QStringList changed;
        for (qsizetype i = 0; i < before.size(); ++i)
            if (after.at(i) != before.at(i))
                changed << before.at(i) + QStringLiteral("  became  ")
                               + after.at(i).section(QLatin1String(": "), 1);
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join('\n')));

        // The triggers work again after the copy, and the sequence goes on where
        // it was.
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        db.setEncryptionKey(key);
        QVERIFY(db.connect());
        QVERIFY(db.sqlExecute("INSERT INTO gaps (name) VALUES ('new'); INSERT INTO auto (v) VALUES ('w');"));
        QCOMPARE(firstColumn(db, "SELECT (SELECT max(rowid) FROM gaps) || '/' || (SELECT max(id) FROM auto)"
                                 " || '/' || (SELECT group_concat(what, ',') FROM log)"),
                 QStringLiteral("13/4/gaps twelve,gaps new"));
        db.close();
        QCOMPARE(QDir(folder).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression("^\\.")),
                 QStringList());
    }

    // Plain files that an encryption or an encrypted backup once refused: a
    // table of as many columns as a table may have, with and without an INTEGER
    // PRIMARY KEY (no room for the rowid beside its columns); pages of 512 bytes,
    // too small for the cipher; and the sequence table that the engine keeps
    // after the last table that counted up by itself was dropped. Each converts
    // with every record under its own rowid and every schema object; pages too
    // small become the smallest the cipher takes, and the call says so.
    void filesOnceRefused_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("probe");   // what must read the same after the copy
        QTest::addColumn<int>("pageSize");    // the copy's
        QTest::addColumn<QString>("op");
        QStringList columns;
        QStringList ipkColumns{"id INTEGER PRIMARY KEY"};
        for (int i = 1; i <= 2000; ++i) {
            columns << QString("c%1").arg(i);
            if (i > 1)
                ipkColumns << QString("c%1").arg(i);
        }
        const QString wide =
            "CREATE TABLE wide (" + columns.join(", ") + ");"
            "INSERT INTO wide (rowid, c1, c2000) VALUES (-5, 'a', 'z'), (3, 'b', 'y'), (4, 'c', 'x'),"
            " (40, 'd', 'w');"
            "CREATE INDEX wide_c2000 ON wide (c2000);"
            "CREATE TABLE wide_ipk (" + ipkColumns.join(", ") + ");"
            "INSERT INTO wide_ipk (id, c2, c2000) VALUES (2, 'e', 'v'), (9, 'f', 'u');";
        const QString wideProbe =
            "SELECT (SELECT group_concat(rowid || '=' || c1 || '/' || c2000) FROM wide) || ';' || "
            "(SELECT group_concat(id || '=' || c2 || '/' || c2000) FROM wide_ipk) || ';' || "
            "(SELECT group_concat(c2000) FROM wide INDEXED BY wide_c2000 WHERE c2000 > 'a')";
        const QString gaps = "CREATE TABLE gaps (name TEXT);"
                             "INSERT INTO gaps (rowid, name) VALUES (1, 'one'), (3, 'three'), (9, 'nine');";
        const QString gapsProbe = "SELECT group_concat(rowid || '=' || name) FROM gaps";
        const QString small = "PRAGMA page_size = 512; VACUUM;" + gaps
                              + "CREATE TABLE filler (b); INSERT INTO filler VALUES (randomblob(3000));";
        const QString dropped = "CREATE TABLE counted (id INTEGER PRIMARY KEY AUTOINCREMENT, v);"
                                "INSERT INTO counted (v) VALUES (1), (2); DROP TABLE counted;"
                                + gaps;
        const QString sequenceProbe =
            "SELECT (" + gapsProbe + ") || ';' || (SELECT count(*) FROM sqlite_sequence)";
        for (const char* op : {"encrypt", "backup"}) {
            QTest::addRow("2000 columns, %s", op) << wide << wideProbe << 4096 << op;
            QTest::addRow("512-byte pages, %s", op) << small << gapsProbe << 1024 << op;
            QTest::addRow("sequence of a dropped table, %s", op) << dropped << sequenceProbe << 4096 << op;
        }
        // Conversions that keep their form keep the page size too.
        QTest::newRow("512-byte pages, plain backup") << small << gapsProbe << 512 << "plain backup";
    }
    void filesOnceRefused()
    {
        QFETCH(QString, sample);
        QFETCH(QString, probe);
        QFETCH(int, pageSize);
        QFETCH(QString, op);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',');
        const QString folder = dir_.filePath(tag);
        QVERIFY(QDir().mkpath(folder));
        QString file = folder + "/sample.sqlite";
        const QString schema = "SELECT group_concat(type || ' ' || name) FROM "
                               "(SELECT * FROM sqlite_master ORDER BY type, name)";
        QString before;
        QString schemaBefore;
        int pagesBefore = 0;
        const QString key = op == QLatin1String("plain backup") ? QString() : QStringLiteral("k");
        {
            SQLiteDatabase db;
            db.setDatabaseFile(file);
            QVERIFY(db.createDatabaseFile());
            QVERIFY2(db.sqlExecute(sample), qPrintable(db.errorMessage()));
            before = firstColumn(db, probe);
            schemaBefore = firstColumn(db, schema);
            pagesBefore = firstColumn(db, "PRAGMA page_size").toInt();
            bool ok;
            if (op == QLatin1String("encrypt")) {
                ok = db.encrypt(key);
            } else {
                const QString copy = folder + "/copy.sqlite";
                ok = db.backUpToFile(copy, key);
                file = copy;
            }
            QVERIFY2(ok, qPrintable(db.errorMessage()));
            const SQLiteDatabase::PageSizeChange change = db.pageSizeChange();
            if (pageSize == pagesBefore) {
                QCOMPARE(change.from, 0);
                QCOMPARE(change.to, 0);
            } else {
                QCOMPARE(change.from, pagesBefore);
                QCOMPARE(change.to, pageSize);
            }
        }
        QVERIFY2(!before.startsWith("error"), qPrintable(before));
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        db.setEncryptionKey(key);
        QVERIFY2(db.connect(), qPrintable(db.errorMessage()));
        QCOMPARE(firstColumn(db, probe), before);
        QCOMPARE(firstColumn(db, schema), schemaBefore);
        QCOMPARE(firstColumn(db, "PRAGMA page_size"), QString::number(pageSize));
        QCOMPARE(firstColumn(db, "PRAGMA integrity_check"), QStringLiteral("ok"));
        // A table that counts up by itself, made after the copy, finds the
        // engine's sequence table and counts in it.
        QVERIFY2(db.sqlExecute("CREATE TABLE later (id INTEGER PRIMARY KEY AUTOINCREMENT, v);"
                               "INSERT INTO later (v) VALUES (1);"),
                 qPrintable(db.errorMessage()));
        QCOMPARE(firstColumn(db, "SELECT group_concat(name || '=' || seq) FROM sqlite_sequence"),
                 QStringLiteral("later=1"));
    }

    // An encrypted file whose page size is not the cipher's default (a plain
    // file of 65536-byte pages, encrypted) opens with its key alone and is
    // attached with it for a table copy; a wrong key still fails with 26, and a
    // file created encrypted afterwards gets the default page size.
    void otherPageSizeOpensWithTheKeyAlone()
    {
        const QString file = dir_.filePath("large-pages.sqlite");
        {
            SQLiteDatabase db;
            db.setDatabaseFile(file);
            QVERIFY(db.createDatabaseFile());
            QVERIFY(db.sqlExecute(kPlainSettings + "CREATE TABLE t (name TEXT);"
                                                   "INSERT INTO t VALUES ('alpha'), ('beta');"));
            QVERIFY2(db.encrypt("k"), qPrintable(db.errorMessage()));
        }
        SQLiteDatabase wrong;
        wrong.setDatabaseFile(file);
        wrong.setEncryptionKey("not k");
        QVERIFY(!wrong.connect());
        QCOMPARE(wrong.errorCode(), 26);

        SQLiteDatabase source;
        source.setDatabaseFile(file);
        source.setEncryptionKey("k");
        QVERIFY2(source.connect(), qPrintable(source.errorMessage()));
        QCOMPARE(firstColumn(source, "PRAGMA page_size"), QStringLiteral("65536"));
        SQLiteDatabase target;
        target.setDatabaseFile(dir_.filePath("copy-target.sqlite"));
        QVERIFY(target.createDatabaseFile());
        QVERIFY2(target.attachDatabase(source, "source"), qPrintable(target.errorMessage()));
        QCOMPARE(firstColumn(target, "SELECT group_concat(name) FROM source.t"), QStringLiteral("alpha,beta"));
        QVERIFY(target.detachDatabase("source"));

        SQLiteDatabase fresh;
        fresh.setDatabaseFile(dir_.filePath("fresh.sqlite"));
        fresh.setEncryptionKey("k");
        QVERIFY(fresh.createDatabaseFile());
        QCOMPARE(firstColumn(fresh, "PRAGMA page_size"), QStringLiteral("4096"));
    }
};

QTEST_GUILESS_MAIN(TestConversionFidelity)
#include "tst_conversionfidelity.moc"
