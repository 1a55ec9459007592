#include "app/moduleglobal.h"
#include "app/windowablaufbalken.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/recordset.h"
#include "support/gridfixture.h"
#include "support/tablecopyfixture.h"
#include "transfer/fielddefinitiongrid.h"
#include "transfer/tablecopytexts.h"

#include <sqlcipher/sqlite3.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace fixture;

// The table copy inside a transaction the user began by typing BEGIN: the copy
// nests in it, undoes only its own work, and never ends it; the user's COMMIT
// decides what goes into the file.
class TestTableCopyTransaction : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int files_ = 0;

    QString newDatabase(const QString& sql)
    {
        const QString file = dir_.filePath(QString("db %1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), sql) ? file : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
    }

    void cleanup() { QVERIFY(!WindowAblaufbalken::isRunning()); }

    // The user's own transaction (BEGIN typed in the SQL field, then an INSERT ...
    // RETURNING whose statement the grid still holds) survives Duplicate Table in
    // every way the copy can end: the copy nests in it, undoes only its own work,
    // and the user's COMMIT puts the user's row into the file together with what
    // the copy kept.
    void duplicateInsideTheUsersTransaction_data()
    {
        QTest::addColumn<QString>("copyName");
        QTest::addColumn<bool>("copyRecords");
        QTest::addColumn<bool>("keyOnB"); // a key the copied values break
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("place"); // of the one error-log entry, if any
        QTest::newRow("with records") << "t2" << true << false << "t,t2" << "1,2,3" << "";
        QTest::newRow("table only") << "t2" << false << false << "t,t2" << "" << "";
        QTest::newRow("name taken") << "t" << true << false << "t" << "-" << TableCopyTexts::kPlaceFields;
        // Rows refused take the new table with them: nothing of a failed copy stays.
        QTest::newRow("rows refused") << "t2" << true << true << "t" << "-" << TableCopyTexts::kPlaceData;
    }

    void duplicateInsideTheUsersTransaction()
    {
        QFETCH(QString, copyName);
        QFETCH(bool, copyRecords);
        QFETCH(bool, keyOnB);
        QFETCH(QString, tables);
        QFETCH(QString, copied);
        QFETCH(QString, place);
        const QString db = newDatabase("CREATE TABLE t (a INTEGER, b TEXT);"
                                                  "INSERT INTO t VALUES (1, 'x'), (2, 'x');");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        // The table stays chosen in the schema list while the user types.
        selectSchemaRow(w, "t");
        typeAndRun(w, "BEGIN");
        typeAndRun(w, "INSERT INTO t VALUES (3, 'x') RETURNING *");
        QVERIFY(w.CurrentRecordSet);
        QVERIFY(w.MyDatabaseSQlite->inTransaction());
        const int logged = errorLogCount();

        answerCopy(*seam, [&](WindowTableCopy* d) {
            renameTo(d, copyName);
            d->CheckBox1()->setChecked(copyRecords);
            if (keyOnB)
                d->ListboxFields()->setCellChecked(1, FieldDefinitionGrid::PrimaryKey, true);
        });
        w.BevelButtonDuplicateTable()->click();
        QCOMPARE(seam->callsOf("dialog").size(), 1);
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(seam->callsOf("message").isEmpty());
        QCOMPARE(errorLogCount() - logged, place.isEmpty() ? 0 : 1);
        if (!place.isEmpty())
            QCOMPARE(newestError(3), place);
        QVERIFY(w.MyDatabaseSQlite->inTransaction());
        // Nothing is in the file before the user commits.
        QCOMPARE(tablesOf(db), QString("t"));

        typeAndRun(w, "COMMIT");
        QCOMPARE(errorLogCount() - logged, place.isEmpty() ? 0 : 1);
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());
        QCOMPARE(query(db, QString(), "SELECT group_concat(a) FROM (SELECT a FROM t ORDER BY a)"),
                 QString("1,2,3"));
        QCOMPARE(tablesOf(db), tables);
        if (copied != "-")
            QCOMPARE(query(db, QString(), "SELECT group_concat(a) FROM (SELECT a FROM t2 ORDER BY a)"),
                     copied);
    }

    // Cancel while the rows are copied inside the user's transaction: the engine
    // would end the whole transaction if it were interrupted, so the copy runs to
    // its end and is then undone back to its own savepoint; the user's row stays
    // for the user's COMMIT.
    void cancelInsideTheUsersTransaction()
    {
        const QString db = newDatabase("CREATE TABLE big (n INTEGER, s TEXT);"
                                       "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                       "FROM c WHERE n < 1000000) INSERT INTO big SELECT n, "
                                       "'row ' || n FROM c;");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("BEGIN; INSERT INTO big VALUES (0, 'mine')"));
        // Clicks Cancel once the engine is copying the rows.
        sqlite3* handle = w.MyDatabaseSQlite->handle();
        QTimer poll;
        bool clicked = false;
        connect(&poll, &QTimer::timeout, [&] {
            if (clicked || !WindowAblaufbalken::isRunning())
                return;
            for (sqlite3_stmt* s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
                if (sqlite3_stmt_busy(s) && QByteArray(sqlite3_sql(s)).startsWith("INSERT INTO [big2]")) {
                    clicked = true;
                    WindowAblaufbalken::instance()->PushButton1()->click();
                    return;
                }
        });
        poll.start(0);
        const int logged = errorLogCount();
        answerCopy(*seam, [](WindowTableCopy* d) { renameTo(d, "big2"); });
        dragTable(w, w, "big"); // as Duplicate Table, without loading the grid
        QVERIFY(clicked);
        QCOMPARE(errorLogCount(), logged);
        QVERIFY(w.MyDatabaseSQlite->inTransaction());
        RecordSetPtr rs = w.MyDatabaseSQlite->selectSQL("SELECT count(*) FROM sqlite_master WHERE name = 'big2'");
        QVERIFY(rs);
        QCOMPARE(rs->idxField(1).stringValue(), QString("0"));
        rs.reset();
        QVERIFY(w.MyDatabaseSQlite->commit());
        QCOMPARE(tablesOf(db), QString("big"));
        QCOMPARE(query(db, QString(), "SELECT s FROM big WHERE n = 0"), QString("mine"));
    }

    // Rows from another file come in through ATTACH, which the engine refuses
    // inside a transaction: the copy is refused with a note before anything is
    // created, and the user's transaction stays open. Without records nothing is
    // attached, and the table is created inside the user's transaction.
    void dragIntoTheUsersTransaction_data()
    {
        QTest::addColumn<bool>("copyRecords");
        QTest::newRow("with records: refused") << true;
        QTest::newRow("table only") << false;
    }

    void dragIntoTheUsersTransaction()
    {
        QFETCH(bool, copyRecords);
        const QString source = newDatabase("CREATE TABLE [my table] (k INTEGER, v TEXT);"
                                           "INSERT INTO [my table] VALUES (1, 'a');");
        const QString target = newDatabase("CREATE TABLE t (x)");
        ScopedDialogs seam;
        WindowDelvorant from;
        WindowDelvorant to;
        QVERIFY(from.DatabaseOpen(source));
        QVERIFY(to.DatabaseOpen(target));
        QVERIFY(to.MyDatabaseSQlite->sqlExecute("BEGIN; INSERT INTO t VALUES ('mine')"));
        const int logged = errorLogCount();
        answerCopy(*seam, [&](WindowTableCopy* d) { d->CheckBox1()->setChecked(copyRecords); });
        dragTable(from, to, "my table");
        QCOMPARE(errorLogCount(), logged);
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), copyRecords ? 1 : 0);
        if (copyRecords) {
            QCOMPARE(notes.at(0).text, QString("The table cannot be copied while a transaction is open."));
            QVERIFY(notes.at(0).informative.contains("Commit or roll back"));
        }
        QVERIFY(to.MyDatabaseSQlite->inTransaction());
        QVERIFY(to.MyDatabaseSQlite->commit());
        QCOMPARE(query(target, QString(), "SELECT x FROM t"), QString("mine"));
        QCOMPARE(tablesOf(target), copyRecords ? QString("t") : QString("my table,t"));
        QCOMPARE(query(target, QString(), "SELECT count(*) FROM pragma_database_list"), QString("1"));
    }
};

QTEST_MAIN(TestTableCopyTransaction)
#include "tst_tablecopytransaction.moc"
