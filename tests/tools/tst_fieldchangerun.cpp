#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
#include "support/databasefixture.h"
#include "tools/fieldchangerun.h"

#include <QTemporaryDir>
#include <algorithm>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

using namespace fixture;

namespace {

// failat(x): fails with SQLITE_FULL, as a full disk would, when x is 500.
void failAt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_int64(argv[0]) == 500)
        sqlite3_result_error_code(ctx, SQLITE_FULL);
    else
        sqlite3_result_null(ctx);
}

const char* const kUpdate = "UPDATE [big] SET c = ?1 WHERE rowid = ?2";

} // namespace

// The run of the bulk value change on a plain connection: one transaction, rows
// refused inside it, transactions the engine ended, the user's own transaction,
// Cancel and failures that are no row's own.
class TestFieldChangeRun : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    // A file with big (id 1..rows, c NULL), the column declared as given, then the
    // extra SQL; connected in WAL mode as the program keeps its files.
    QString bigFile(int rows, const QString& column = QStringLiteral("c"),
                    const QString& extra = QString())
    {
        const QString file = dir_.filePath(QStringLiteral("r%1.sqlite").arg(++files_));
        const QString sql =
            QStringLiteral("PRAGMA journal_mode = WAL;") + bigTableSql(rows, column) + extra;
        return makeDatabase(file, QString(), sql) ? file : QString();
    }

    static bool connect(SQLiteDatabase& db, const QString& file)
    {
        db.setDatabaseFile(file);
        return db.connect();
    }

    // Row k (from 0) is the record k + 1 and gets its number as text.
    struct Run
    {
        explicit Run(SQLiteDatabase& db, int rows, const QString& sql = QString::fromLatin1(kUpdate))
            : run(db, sql, rows,
                  [this](int k, QByteArray& out) {
                      ++values;
                      out = QByteArray::number(k + 1);
                  },
                  [](int k) { return qint64(k + 1); })
        {
            run.onRowRefused = [this](int k, const QByteArray& value) {
                refused << QStringLiteral("%1=%2").arg(k + 1).arg(QString::fromLatin1(value));
            };
            run.onFailure = [this, &db](const QString& statement, int k, const QByteArray&) {
                failures << QStringLiteral("%1|%2|%3").arg(statement).arg(k).arg(db.errorCode());
            };
        }
        FieldChangeRun run;
        // Values asked for: one per row run.
        int values = 0;
        QStringList refused;
        QStringList failures;
    };

    // The records whose c is not their own id, as "id:c" (NULL as "-").
    static QString unchanged(const QString& file)
    {
        return query(file, QString(),
                     "SELECT id || ':' || ifnull(c, '-') FROM big WHERE c IS NOT CAST(id AS TEXT) "
                     "ORDER BY id");
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Every row in one transaction: one commit for all of them.
    void oneCommitForAllRows()
    {
        const QString file = bigFile(5000);
        SQLiteDatabase db;
        QVERIFY(connect(db, file));
        CommitCount commits(db);
        Run r(db, 5000);
        int calls = 0;
        int last = -1;
        r.run.onProgress = [&](int settled, int rows, bool saving) {
            ++calls;
            if (!saving)
                last = settled;
            return rows != 5000;
        };
        QCOMPARE(r.run.run(), FieldChangeRun::Outcome::Done);
        QCOMPARE(commits.commits, 1);
        QCOMPARE(r.run.commits(), 1);
        QCOMPARE(unchanged(file), QString());
        QVERIFY(r.refused.isEmpty());
        QVERIFY(r.failures.isEmpty());
        QVERIFY(!db.inTransaction());
        // Before the first row, every few rows, and before the commit.
        QVERIFY(calls >= 5000 / FieldChangeRun::kProgressRows);
        QVERIFY(last > 4900);
    }

    // Rows refused inside the transaction are reported; the others are changed,
    // also those that the engine's rollback undid and that ran again.
    void refusedRowsInsideTheTransaction_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("lost");
        QTest::addColumn<QString>("left");
        QTest::newRow("UNIQUE ON CONFLICT ROLLBACK")
            << "c UNIQUE ON CONFLICT ROLLBACK"
            << "UPDATE big SET c = '700' WHERE id = 2000;" << "700=700" << 1 << "700:-";
        QTest::newRow("rollbacks one after the other")
            << "c UNIQUE ON CONFLICT ROLLBACK"
            << "UPDATE big SET c = CAST(id - 1000 AS TEXT) WHERE id > 1990;"
            << "991=991,992=992,993=993,994=994,995=995,996=996,997=997,998=998,999=999,1000=1000"
            << 10 << "991:-,992:-,993:-,994:-,995:-,996:-,997:-,998:-,999:-,1000:-";
        QTest::newRow("RAISE(ROLLBACK)")
            << "c"
            << "CREATE TRIGGER no BEFORE UPDATE ON big WHEN NEW.id IN (1, 300, 2000) "
               "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;"
            << "1=1,300=300,2000=2000" << 3 << "1:-,300:-,2000:-";
        QTest::newRow("RAISE(ABORT) keeps the transaction")
            << "c"
            << "CREATE TRIGGER no BEFORE UPDATE ON big WHEN NEW.id IN (5, 1500) "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            << "5=5,1500=1500" << 0 << "5:-,1500:-";
        QTest::newRow("NOT NULL ON CONFLICT ROLLBACK and ABORT mixed")
            << "c CHECK (c <> '10')"
            << "CREATE TABLE side (x NOT NULL ON CONFLICT ROLLBACK);"
               "CREATE TRIGGER keep AFTER UPDATE ON big BEGIN "
               "INSERT INTO side VALUES (CASE WHEN NEW.id = 1200 THEN NULL ELSE 1 END); END;"
            << "10=10,1200=1200" << 1 << "10:-,1200:-";
    }
    void refusedRowsInsideTheTransaction()
    {
        QFETCH(QString, column);
        QFETCH(QString, extra);
        QFETCH(QString, refused);
        QFETCH(int, lost);
        QFETCH(QString, left);
        const QString file = bigFile(2000, column, extra);
        SQLiteDatabase db;
        QVERIFY(connect(db, file));
        CommitCount commits(db);
        Run r(db, 2000);
        QCOMPARE(r.run.run(), FieldChangeRun::Outcome::Done);
        QCOMPARE(r.refused.join(','), refused);
        QCOMPARE(r.run.refusedRows(), int(r.refused.size()));
        QCOMPARE(r.run.transactionsLost(), lost);
        QVERIFY(r.failures.isEmpty());
        QCOMPARE(commits.commits, 1);
        QCOMPARE(unchanged(file), left);
        QVERIFY(!db.inTransaction());
    }

    // Cancel undoes every row, also those changed again after a rollback.
    void cancelUndoesEveryRow_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("extra");
        QTest::newRow("plain") << "c" << "";
        QTest::newRow("after a rollback")
            << "c"
            << "CREATE TRIGGER no BEFORE UPDATE ON big WHEN NEW.id = 100 "
               "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;";
    }
    void cancelUndoesEveryRow()
    {
        QFETCH(QString, column);
        QFETCH(QString, extra);
        const QString file = bigFile(2000, column, extra);
        SQLiteDatabase db;
        QVERIFY(connect(db, file));
        CommitCount commits(db);
        Run r(db, 2000);
        QString seenElsewhere;
        r.run.onProgress = [&](int settled, int, bool) {
            if (settled < 1000)
                return false;
            // Not committed: another connection sees none of it.
            seenElsewhere = query(file, QString(), "SELECT count(*) FROM big WHERE c IS NOT NULL");
            return true;
        };
        QCOMPARE(r.run.run(), FieldChangeRun::Outcome::Cancelled);
        QCOMPARE(seenElsewhere, QString("0"));
        QCOMPARE(commits.commits, 0);
        QVERIFY(!db.inTransaction());
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM big WHERE c IS NOT NULL"), QString("0"));
    }

    // Within the user's transaction the run nests: done, it commits nothing, and
    // the user's ROLLBACK takes its rows back too; cancelled, it undoes its own
    // rows only.
    void withinTheUsersTransaction()
    {
        const QString file = bigFile(1000);
        SQLiteDatabase db;
        QVERIFY(connect(db, file));
        CommitCount commits(db);
        QVERIFY(db.sqlExecute("BEGIN; INSERT INTO big (id, c) VALUES (5000, 'mine')"));
        {
            Run r(db, 1000);
            QCOMPARE(r.run.run(), FieldChangeRun::Outcome::Done);
            QCOMPARE(r.run.commits(), 0);
        }
        QVERIFY(db.inTransaction());
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM big WHERE c IS NOT NULL"), QString("0"));
        RecordSetPtr rs = db.selectSQL("SELECT count(*) FROM big WHERE c = CAST(id AS TEXT)");
        QVERIFY(rs);
        QCOMPARE(rs->idxField(1).integerValue(), qint64(1000));
        rs.reset();
        QVERIFY(db.rollback());
        QCOMPARE(commits.commits, 0);
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM big WHERE c IS NOT NULL OR id > 1000"),
                 QString("0"));

        QVERIFY(db.sqlExecute("BEGIN; INSERT INTO big (id, c) VALUES (5000, 'mine')"));
        {
            Run r(db, 1000);
            r.run.onProgress = [](int settled, int, bool) { return settled >= 500; };
            QCOMPARE(r.run.run(), FieldChangeRun::Outcome::Cancelled);
        }
        QVERIFY(db.inTransaction());
        rs = db.selectSQL("SELECT group_concat(id || ':' || c) FROM big WHERE c IS NOT NULL");
        QVERIFY(rs);
        QCOMPARE(rs->idxField(1).stringValue(), QString("5000:mine"));
        rs.reset();
        QVERIFY(db.commit());
        QCOMPARE(commits.commits, 1);
        QCOMPARE(query(file, QString(), "SELECT group_concat(id || ':' || c) FROM big WHERE c IS NOT NULL"),
                 QString("5000:mine"));
    }

    // A refusal that ends the user's transaction ends it whole, as the engine
    // does, and every row of the run with it. The run stops there: it begins no
    // transaction of its own and commits nothing.
    void rollbackEndsTheUsersTransaction()
    {
        const QString file = bigFile(1000, "c",
                                     "CREATE TRIGGER no BEFORE UPDATE ON big WHEN NEW.id = 400 "
                                     "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;");
        SQLiteDatabase db;
        QVERIFY(connect(db, file));
        CommitCount commits(db);
        QVERIFY(db.sqlExecute("BEGIN; INSERT INTO big (id, c) VALUES (5000, 'mine')"));
        Run r(db, 1000);
        QCOMPARE(r.run.run(), FieldChangeRun::Outcome::UsersTransactionLost);
        QCOMPARE(r.refused, QStringList{"400=400"});
        QVERIFY(r.failures.isEmpty());
        QCOMPARE(r.run.commits(), 0);
        QCOMPARE(commits.commits, 0);
        QCOMPARE(r.values, 400);
        QVERIFY(!db.inTransaction());
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM big WHERE c IS NOT NULL OR id > 1000"),
                 QString("0"));
    }

    // Every row is checked before any row of its transaction is written, and again
    // in the transaction that follows a rollback. A record that no longer holds
    // what was shown stops the run with no row changed; so does a check that
    // cannot be made.
    void recordsAreCheckedBeforeAnyWrite_data()
    {
        QTest::addColumn<int>("changedRow"); // the row whose check answers Changed, or -1
        QTest::addColumn<int>("failedRow");  // the row whose check answers Failed, or -1
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("checkedAfter"); // per round of checks: values asked before, rows
        QTest::addColumn<QString>("left");
        const QString raise = "CREATE TRIGGER no BEFORE UPDATE ON big WHEN NEW.id = 400 "
                              "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;";
        QTest::newRow("every record as shown")
            << -1 << -1 << "" << int(FieldChangeRun::Outcome::Done) << "0:1000" << "";
        QTest::newRow("one record changed")
            << 700 << -1 << "" << int(FieldChangeRun::Outcome::Changed) << "0:1000"
            << QString("ALL");
        QTest::newRow("a check that cannot be made")
            << -1 << 10 << "" << int(FieldChangeRun::Outcome::Failed) << "0:1000" << QString("ALL");
        QTest::newRow("checked again after a rollback")
            << -1 << -1 << raise << int(FieldChangeRun::Outcome::Done) << "0:1000,400:999"
            << "400:-";
    }
    void recordsAreCheckedBeforeAnyWrite()
    {
        QFETCH(int, changedRow);
        QFETCH(int, failedRow);
        QFETCH(QString, extra);
        QFETCH(int, outcome);
        QFETCH(QString, checkedAfter);
        QFETCH(QString, left);
        const QString file = bigFile(1000, "c", extra);
        SQLiteDatabase db;
        QVERIFY(connect(db, file));
        CommitCount commits(db);
        Run r(db, 1000);
        QStringList rounds;
        r.run.checkRows = [&](const std::vector<int>& rows) {
            rounds << QStringLiteral("%1:%2").arg(r.values).arg(rows.size());
            if (std::find(rows.begin(), rows.end(), changedRow) != rows.end())
                return FieldChangeRun::Check::Changed;
            if (std::find(rows.begin(), rows.end(), failedRow) != rows.end())
                return FieldChangeRun::Check::Failed;
            return FieldChangeRun::Check::Same;
        };
        QCOMPARE(int(r.run.run()), outcome);
        QCOMPARE(rounds.join(','), checkedAfter);
        QVERIFY(r.failures.isEmpty());
        QVERIFY(!db.inTransaction());
        if (left == QLatin1String("ALL")) {
            QCOMPARE(r.values, 0);
            QCOMPARE(commits.commits, 0);
            QCOMPARE(query(file, QString(), "SELECT count(*) FROM big WHERE c IS NOT NULL"),
                     QString("0"));
        } else {
            QCOMPARE(commits.commits, 1);
            QCOMPARE(unchanged(file), left);
        }
    }

    // A failure that is no row's own stops the run and undoes all of it: one
    // report, no row changed, no transaction left open.
    void failureThatIsNoRowsOwn()
    {
        const QString file = bigFile(1000, "c",
                                     "CREATE TABLE side (x);"
                                     "CREATE TRIGGER f BEFORE UPDATE ON big BEGIN "
                                     "INSERT INTO side SELECT failat(NEW.id); END;");
        SQLiteDatabase db;
        QVERIFY(connect(db, file));
        QCOMPARE(sqlite3_create_function_v2(db.handle(), "failat", 1, SQLITE_UTF8, nullptr, &failAt,
                                            nullptr, nullptr, nullptr),
                 SQLITE_OK);
        CommitCount commits(db);
        Run r(db, 1000);
        QCOMPARE(r.run.run(), FieldChangeRun::Outcome::Failed);
        QCOMPARE(r.failures, QStringList{QString("%1|499|%2").arg(kUpdate).arg(SQLITE_FULL)});
        QVERIFY(r.refused.isEmpty());
        QCOMPARE(commits.commits, 0);
        QVERIFY(!db.inTransaction());
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM big WHERE c IS NOT NULL"), QString("0"));
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM side"), QString("0"));
    }

    // Another connection writing: the transaction cannot begin, which is said
    // once, and no row is tried.
    void lockedFileTriesNoRow()
    {
        const QString file = bigFile(100);
        SQLiteDatabase other;
        QVERIFY(connect(other, file));
        QVERIFY(other.sqlExecute("BEGIN IMMEDIATE"));
        SQLiteDatabase db;
        QVERIFY(connect(db, file));
        db.setBusyTimeout(20);
        Run r(db, 100);
        QCOMPARE(r.run.run(), FieldChangeRun::Outcome::Failed);
        QCOMPARE(r.failures, QStringList{QString("BEGIN IMMEDIATE TRANSACTION|-1|%1").arg(SQLITE_BUSY)});
        QVERIFY(r.refused.isEmpty());
        QVERIFY(!db.inTransaction());
        QVERIFY(other.rollback());
    }

    // A statement that cannot be prepared is said once; nothing begins.
    void statementThatCannotBePrepared()
    {
        const QString file = bigFile(100);
        SQLiteDatabase db;
        QVERIFY(connect(db, file));
        const QString sql = "UPDATE [big] SET nosuch = ?1 WHERE rowid = ?2";
        Run r(db, 100, sql);
        QCOMPARE(r.run.run(), FieldChangeRun::Outcome::Failed);
        QCOMPARE(r.failures, QStringList{QString("%1|-1|%2").arg(sql).arg(SQLITE_ERROR)});
        QVERIFY(!db.inTransaction());
    }

    // No rows: nothing is prepared, begun or asked.
    void noRows()
    {
        const QString file = bigFile(10);
        SQLiteDatabase db;
        QVERIFY(connect(db, file));
        CommitCount commits(db);
        Run r(db, 0, "not even SQL");
        int calls = 0;
        r.run.onProgress = [&](int, int, bool) {
            ++calls;
            return false;
        };
        QCOMPARE(r.run.run(), FieldChangeRun::Outcome::Done);
        QCOMPARE(calls, 0);
        QVERIFY(r.failures.isEmpty());
        QCOMPARE(commits.commits, 0);
    }
};

QTEST_GUILESS_MAIN(TestFieldChangeRun)
#include "tst_fieldchangerun.moc"
