#include "app/windowerrorlog.h"
#include "controls/customtabpaneltabs.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/analysistexts.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/sqlitedatabase.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"
#include "support/scripteddialogs.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;
using AnalysisTexts::StatisticsRow;

namespace {

const QString CR = QString(QChar(13));

// Orders with an index on their customer, a table without any index, and
// customers that the orders refer to (a relation tab for the second grid).
const char* kFixture =
    "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
    "CREATE INDEX customers_name ON customers(name);"
    "INSERT INTO customers VALUES (1, 'Anna'), (2, 'Bert');"
    "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER REFERENCES customers(id), total REAL);"
    "CREATE INDEX orders_customer ON orders(customer);"
    "INSERT INTO orders VALUES (10, 1, 5.5), (11, 1, 6), (12, 2, 7);"
    "CREATE TABLE notes (body TEXT);"
    "INSERT INTO notes VALUES ('a'), ('b');";

} // namespace

// The query-time buttons: the plan line and the statistics blocks of the note,
// driven on real files, and the promise that the file keeps its statistics and
// the user's own transaction.
class TestQueryAnalysis : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    QString freshFile(const QString& extra = QString())
    {
        const QString file = dir_.filePath(QStringLiteral("analysis%1.sqlite").arg(++files_));
        if (!makeDatabase(file, QString(), QString::fromLatin1(kFixture) + extra))
            return QString();
        return file;
    }

    static QStringList notes(ScopedDialogs& seam)
    {
        QStringList out;
        for (const auto& call : seam->callsOf("message"))
            out << call.text;
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void statisticsBlock_data()
    {
        QTest::addColumn<QList<StatisticsRow>>("rows");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("block");

        const QList<StatisticsRow> two = {{"orders", "orders_customer", "3 2"},
                                          {"customers", "customers_name", "2 1"},
                                          {"ORDERS", "orders_total", "3 1 1"}};
        QTest::newRow("two indexes, other tables left out, case ignored")
            << two << "Orders"
            << CR + CR + "ANALYZE Table: orders" + CR + "ANALYZE Index: orders_customer" + CR
                   + "ANALYZE Rows: 3" + CR + "ANALYZE Statistics: 3 2" + CR
                   + "ANALYZE Table: ORDERS" + CR + "ANALYZE Index: orders_total" + CR
                   + "ANALYZE Rows: 3" + CR + "ANALYZE Statistics: 3 1 1" + CR;
        QTest::newRow("no index, no blank in the statistics")
            << QList<StatisticsRow>{{"notes", "", "2"}} << "notes"
            << CR + CR + "ANALYZE Table: notes" + CR + "ANALYZE Index: " + CR + "ANALYZE Rows: 2"
                   + CR + "ANALYZE Statistics: 2" + CR;
        QTest::newRow("no row of the table") << two << "notes" << CR + CR;
        QTest::newRow("empty table name") << two << "" << CR + CR;
    }
    void statisticsBlock()
    {
        QFETCH(QList<StatisticsRow>, rows);
        QFETCH(QString, table);
        QFETCH(QString, block);
        QCOMPARE(AnalysisTexts::statisticsBlock(rows, table), block);
    }

    // The whole note for a statement that uses an index and for one that cannot;
    // a data-changing statement is only explained.
    void note_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("note");
        QTest::newRow("with an index")
            << "orders" << "SELECT * FROM orders WHERE customer = 1"
            << "EXPLAIN QUERY PLAN: SEARCH orders USING INDEX orders_customer (customer=?)" + CR + CR
                   + "ANALYZE Table: orders" + CR + "ANALYZE Index: orders_customer" + CR
                   + "ANALYZE Rows: 3" + CR + "ANALYZE Statistics: 3 2" + CR;
        QTest::newRow("without an index")
            << "notes" << "SELECT * FROM notes WHERE body = 'a'"
            << "EXPLAIN QUERY PLAN: SCAN notes" + CR + CR + "ANALYZE Table: notes" + CR
                   + "ANALYZE Index: " + CR + "ANALYZE Rows: 2" + CR + "ANALYZE Statistics: 2" + CR;
        QTest::newRow("a DELETE is only explained")
            << "notes" << "DELETE FROM notes WHERE body = 'a'"
            << "EXPLAIN QUERY PLAN: SCAN notes" + CR + CR + "ANALYZE Table: notes" + CR
                   + "ANALYZE Index: " + CR + "ANALYZE Rows: 2" + CR + "ANALYZE Statistics: 2" + CR;
    }
    void note()
    {
        QFETCH(QString, table);
        QFETCH(QString, sql);
        QFETCH(QString, note);
        const QString file = freshFile();
        ScopedDialogs seam;
        {
            WindowDelvorant w;
            QVERIFY(w.DatabaseOpen(file));
            selectSchemaRow(w, table);
            w.SearchControlSQLdaten()->setText(sql);
            QVERIFY(w.BevelButtonSpeed()->isEnabled());
            w.BevelButtonSpeed()->click();
            QCOMPARE(notes(seam), QStringList{note});
            QVERIFY(seam->callsOf("message").first().modalToWindow);
        }
        // Neither the statistics nor the rows changed.
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"),
                 QString("0"));
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM notes"), QString("2"));
    }

    // Statistics from an earlier analysis stay exactly as they were, although
    // the table has grown since and a new analysis would count differently.
    void storedStatisticsUnchanged()
    {
        const QString file = freshFile("ANALYZE; INSERT INTO orders VALUES (13, 2, 1), (14, 2, 2);");
        const QString statsQuery = "SELECT tbl || ':' || coalesce(idx, '') || ':' || stat FROM sqlite_stat1 ORDER BY 1";
        const QString before = query(file, QString(), statsQuery);
        QVERIFY(before.contains("orders:orders_customer:3 2"));
        ScopedDialogs seam;
        {
            WindowDelvorant w;
            QVERIFY(w.DatabaseOpen(file));
            selectSchemaRow(w, "orders");
            w.BevelButtonSpeed()->click();
            QCOMPARE(notes(seam).size(), 1);
            // The note shows what the analysis counted now.
            QVERIFY2(notes(seam).first().contains("ANALYZE Statistics: 5 3"), qPrintable(notes(seam).first()));
        }
        QCOMPARE(query(file, QString(), statsQuery), before);
    }

    // A transaction the user began by typing BEGIN keeps its pending change
    // through a press, and a later COMMIT stores it.
    void typedTransactionSurvives()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        {
            WindowDelvorant w;
            QVERIFY(w.DatabaseOpen(file));
            selectSchemaRow(w, "notes");
            typeAndRun(w, "BEGIN");
            typeAndRun(w, "INSERT INTO notes VALUES ('pending')");
            QVERIFY(w.MyDatabaseSQlite->inTransaction());
            typeAndRun(w, "SELECT * FROM notes");
            w.BevelButtonSpeed()->click();
            // The statistics were gathered within the user's transaction, and the
            // pending row counts.
            QCOMPARE(notes(seam), QStringList{"EXPLAIN QUERY PLAN: SCAN notes" + CR + CR
                                              + "ANALYZE Table: notes" + CR + "ANALYZE Index: " + CR
                                              + "ANALYZE Rows: 3" + CR + "ANALYZE Statistics: 3" + CR});
            QVERIFY(w.MyDatabaseSQlite->inTransaction());
            typeAndRun(w, "COMMIT");
            QVERIFY(!w.MyDatabaseSQlite->inTransaction());
        }
        QCOMPARE(query(file, QString(), "SELECT group_concat(body) FROM notes"), QString("a,b,pending"));
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"),
                 QString("0"));
    }

    // A rollback of the analysis that fails (here the engine interrupts it) is
    // logged once under the button's place, and no transaction stays open: after
    // a failed ROLLBACK TO of the savepoint in a typed transaction, that whole
    // transaction is rolled back, so the statistics cannot be committed with it.
    // An edit made afterwards is in the file once the window has closed it.
    void failedRollbackLeavesNoTransaction_data()
    {
        QTest::addColumn<bool>("typedBegin");
        QTest::addColumn<QString>("interrupted");
        QTest::newRow("the analysis's own transaction") << false << "ROLLBACK";
        QTest::newRow("savepoint in a typed transaction") << true << "ROLLBACK TO delvorant_analysis";
    }

    void failedRollbackLeavesNoTransaction()
    {
        QFETCH(bool, typedBegin);
        QFETCH(QString, interrupted);
        const QString file = freshFile();
        ScopedDialogs seam;
        {
            WindowDelvorant w;
            QVERIFY(w.DatabaseOpen(file));
            SQLiteDatabase& db = *w.MyDatabaseSQlite;
            selectSchemaRow(w, "notes");
            if (typedBegin) {
                typeAndRun(w, "BEGIN");
                typeAndRun(w, "INSERT INTO notes VALUES ('pending')");
                QVERIFY(db.inTransaction());
            }
            typeAndRun(w, "SELECT * FROM notes");
            const int logged = errorLogCount();
            interruptStatement(db, interrupted);
            w.BevelButtonSpeed()->click();
            db.setProgressHandler(0, {});
            QCOMPARE(notes(seam).size(), 1);
            QCOMPARE(errorLogCount(), logged + 1);
            QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.BevelButtonSpeed"));
            QCOMPARE(newestError(WindowErrorlog::ColStatement), interrupted);
            QCOMPARE(newestError(WindowErrorlog::ColError), QString("9"));
            QVERIFY(!db.inTransaction());
            QVERIFY(db.sqlExecute("UPDATE notes SET body = 'later' WHERE body = 'a'"));
        }
        QCOMPARE(query(file, QString(), "SELECT group_concat(body) FROM notes"), QString("later,b"));
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"),
                 QString("0"));
    }

    // An empty SQL field only beeps; a statement the engine cannot explain is
    // logged under the button's place and the note keeps the statistics.
    void emptyAndFailingStatements()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        selectSchemaRow(w, "notes");
        w.SearchControlSQLdaten()->setText(QString());
        w.BevelButtonSpeed()->click();
        QCOMPARE(seam->beeps, 1);
        QVERIFY(notes(seam).isEmpty());

        const int logged = errorLogCount();
        w.SearchControlSQLdaten()->setText("SELECT * FROM nowhere");
        w.BevelButtonSpeed()->click();
        QCOMPARE(errorLogCount(), logged + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.BevelButtonSpeed"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("EXPLAIN QUERY PLAN SELECT * FROM nowhere"));
        QCOMPARE(notes(seam), QStringList{CR + CR + "ANALYZE Table: notes" + CR + "ANALYZE Index: " + CR
                                          + "ANALYZE Rows: 2" + CR + "ANALYZE Statistics: 2" + CR});
    }

    // The second grid's button analyses its own statement for the chosen tab's
    // table.
    void relatedGrid()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        selectSchemaRow(w, "orders");
        CustomTabPanelTabs* tabs = w.TabPanelRelationen();
        QCOMPARE(tabs->tabCount(), 1);
        QCOMPARE(tabs->caption(tabs->value()), QString("customers"));
        w.SearchControlSQLsubdaten()->setText(QString());
        w.BevelButtonSubSpeed()->click();
        QCOMPARE(seam->beeps, 1);

        w.SearchControlSQLsubdaten()->setText("SELECT * FROM customers WHERE name = 'Anna'");
        QVERIFY(w.BevelButtonSubSpeed()->isEnabled());
        w.BevelButtonSubSpeed()->click();
        QCOMPARE(notes(seam),
                 QStringList{"EXPLAIN QUERY PLAN: SEARCH customers USING COVERING INDEX customers_name (name=?)"
                             + CR + CR + "ANALYZE Table: customers" + CR + "ANALYZE Index: customers_name"
                             + CR + "ANALYZE Rows: 2" + CR + "ANALYZE Statistics: 2 1" + CR});
    }
};

QTEST_MAIN(TestQueryAnalysis)
#include "tst_queryanalysis.moc"
