#include "app/moduleglobal.h"
#include "controls/classbuttons.h"
#include "controls/customtabpaneltabs.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/grids/relationtexts.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;
using RelationTexts::Side;

namespace {

QString brackets(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// Customers and their orders by a foreign key, employees with their manager (a
// self-relation), parts and stock joined on two fields, tags whose key is not their
// first column, and a table without a primary key.
const char* kFixture =
    "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
    "INSERT INTO customers VALUES (1, 'Anna'), (2, 'O''Brien'), (3, 'Carl');"
    "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER REFERENCES customers(id),"
    "  invoice INTEGER, total REAL);"
    "INSERT INTO orders VALUES (10, 1, 2, 5.5), (11, 1, 3, 6), (12, 2, 2, 7), (13, NULL, 1, 8);"
    "CREATE TABLE employees (id INTEGER PRIMARY KEY, name TEXT,"
    "  manager INTEGER REFERENCES employees(id));"
    "INSERT INTO employees VALUES (1, 'boss', NULL), (2, 'ann', 1), (3, 'bob', 1), (4, 'cid', 2);"
    "CREATE TABLE parts (maker TEXT, code TEXT, label TEXT, PRIMARY KEY (maker, code));"
    "INSERT INTO parts VALUES ('acme', 'x1', 'bolt'), ('acme', 'x2', 'nut'), ('zeta', 'x1', 'pin');"
    "CREATE TABLE stock (place TEXT, maker TEXT, code TEXT, amount INTEGER);"
    "INSERT INTO stock VALUES ('hall', 'acme', 'x1', 5), ('yard', 'zeta', 'x1', 7),"
    "  ('shed', 'acme', 'x2', 9), ('loft', 'acme', 'x1', 2);"
    "CREATE TABLE tags (label TEXT, code TEXT PRIMARY KEY);"
    "INSERT INTO tags VALUES ('red', 'r'), ('Red', 'R2'), ('blue', 'b');"
    "CREATE TABLE notes (body TEXT, tag TEXT REFERENCES tags(code));"
    "INSERT INTO notes VALUES ('first', 'r'), ('second', 'b'), ('third', 'r'), ('fourth', 'red');";

// The stored relations of the fixture's file name: parts to stock on two fields.
const char* kTwoFieldRelation = "rel.sqlite\tparts\tmaker\tcode\tstock\tmaker\tcode";

} // namespace

// The related-records grid: which tab, which relation, the key query and the
// related-rows query, driven by clicking rows and tabs of real files.
class TestRelatedRecords : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString file_;

    static int gridRow(const DataGrid* grid, int column, const QString& text)
    {
        for (int r = 0; r < grid->rows(); ++r)
            if (grid->cell(r, column) == text)
                return r;
        return -1;
    }

    static void chooseTab(WindowDelvorant& w, const QString& caption)
    {
        CustomTabPanelTabs* tabs = w.TabPanelRelationen();
        for (int i = 0; i < tabs->tabCount(); ++i)
            if (tabs->caption(i) == caption) {
                tabs->setValue(i);
                return;
            }
        QFAIL(qPrintable("no tab " + caption));
    }

    static QStringList column(const DataGrid* grid, int c)
    {
        QStringList out;
        for (int r = 0; r < grid->rows(); ++r)
            out << grid->cell(r, c);
        return out;
    }

    // One column of the error-log entry `age` entries below the newest.
    static QString errorEntry(int age, int c)
    {
        if (!WindowErrorlog::exists())
            return QString();
        QTableWidgetItem* item = WindowErrorlog::instance()->ListboxErrors()->item(age, c);
        return item ? item->text() : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath("rel.sqlite");
        QVERIFY(makeDatabase(file_, QString(), kFixture));
        ModuleGlobal::ArrayGlobaleRelationen = {QString(), "other.db\tparts\tlabel\t\tstock\tplace\t",
                                                kTwoFieldRelation};
    }

    void keyQuery_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field1");
        QTest::addColumn<QString>("field2");
        QTest::addColumn<QString>("keyColumn");
        QTest::addColumn<QString>("rowKey");
        QTest::addColumn<QString>("sql");
        QTest::newRow("one field") << "orders" << "customer" << "" << "id" << "10"
                                   << "SELECT customer FROM [orders] WHERE id = '10'";
        QTest::newRow("two fields, no comma blank") << "parts" << "maker" << "code" << "rowid" << "3"
                                                    << "SELECT maker,code FROM [parts] WHERE rowid = '3'";
        QTest::newRow("quote doubled") << "customers" << "id" << "" << "name" << "O'Brien"
                                       << "SELECT id FROM [customers] WHERE name = 'O''Brien'";
        QTest::newRow("names that cannot stand bare")
            << "order items" << "my col" << "group" << "order" << "1"
            << "SELECT [my col],[group] FROM [order items] WHERE [order] = '1'";
        QTest::newRow("no key") << "orders" << "customer" << "" << "id" << ""
                                << "SELECT customer FROM [orders] WHERE id = ''";
    }
    void keyQuery()
    {
        QFETCH(QString, table);
        QFETCH(QString, field1);
        QFETCH(QString, field2);
        QFETCH(QString, keyColumn);
        QFETCH(QString, rowKey);
        QFETCH(QString, sql);
        QCOMPARE(RelationTexts::keyQuery(Side{table, field1, field2}, keyColumn, rowKey, brackets), sql);
    }

    void relatedRowsQuery_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field1");
        QTest::addColumn<QString>("field2");
        QTest::addColumn<bool>("twoFields");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("sql");
        QTest::newRow("one field") << "orders" << "customer" << "" << false << "*"
                                   << "SELECT * FROM [orders] WHERE customer = 'O''B'";
        QTest::newRow("two fields") << "stock" << "maker" << "code" << true << "*"
                                    << "SELECT * FROM [stock] WHERE maker = 'O''B' AND code = 'x'";
        QTest::newRow("second field only on the key side")
            << "stock" << "maker" << "" << true << "*"
            << "SELECT * FROM [stock] WHERE maker = 'O''B' AND [] = 'x'";
        QTest::newRow("second field only on the target side")
            << "stock" << "maker" << "code" << false << "*"
            << "SELECT * FROM [stock] WHERE maker = 'O''B'";
        QTest::newRow("with the rowid first") << "my stock" << "make r" << "" << false << "_rowid_, *"
                                              << "SELECT _rowid_, * FROM [my stock] WHERE [make r] = 'O''B'";
    }
    void relatedRowsQuery()
    {
        QFETCH(QString, table);
        QFETCH(QString, field1);
        QFETCH(QString, field2);
        QFETCH(bool, twoFields);
        QFETCH(QString, columns);
        QFETCH(QString, sql);
        QCOMPARE(RelationTexts::relatedRowsQuery(Side{table, field1, field2}, twoFields, "O'B", "x",
                                                 brackets, columns),
                 sql);
    }

    void chooseRelation_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("related");
        QTest::addColumn<QString>("chosen"); // key side | target side, or empty
        const QStringList fk = {"\torders\tcustomer\t\tcustomers\tid\t"};
        QTest::newRow("forward") << fk << "ORDERS" << "customers" << "orders customer  | customers id ";
        QTest::newRow("backward") << fk << "customers" << "Orders" << "customers id  | orders customer ";
        QTest::newRow("none") << fk << "orders" << "tags" << "";
        QTest::newRow("later record wins")
            << QStringList{fk.first(), "rel.sqlite\torders\tinvoice\t\tcustomers\tid\t"} << "orders"
            << "customers" << "orders invoice  | customers id ";
        QTest::newRow("self relation reads backwards")
            << QStringList{"\temployees\tmanager\t\temployees\tid\t"} << "employees" << "employees"
            << "employees id  | employees manager ";
        QTest::newRow("missing trailing fields") << QStringList{"\ta\tx\t\tb"} << "a" << "b"
                                                 << "a x  | b  ";
    }
    void chooseRelation()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, table);
        QFETCH(QString, related);
        QFETCH(QString, chosen);
        StringList list;
        for (const QString& r : records)
            list.append(r);
        const RelationTexts::Choice c = RelationTexts::chooseRelation(list, table, related);
        const QString got = c.found ? QStringList{c.key.table, c.key.field1, c.key.field2}.join(' ')
                                          + " | "
                                          + QStringList{c.target.table, c.target.field1,
                                                        c.target.field2}.join(' ')
                                    : QString();
        QCOMPARE(got, chosen);
    }

    // Rows and tabs clicked as a user does; each case reads the key query's result
    // and the related rows from the file.
    void relatedRowsOfASelectedRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("keyColumn");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("shownColumn");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("foreign key, parent to children")
            << "customers" << 0 << "1" << "orders" << "SELECT * FROM [orders] WHERE customer = '1'"
            << 0 << QStringList{"10", "11"};
        QTest::newRow("foreign key, child to parent, quote doubled")
            << "orders" << 0 << "12" << "customers" << "SELECT * FROM [customers] WHERE id = '2'"
            << 1 << QStringList{"O'Brien"};
        QTest::newRow("self relation") << "employees" << 0 << "1" << "employees"
                                       << "SELECT * FROM [employees] WHERE manager = '1'" << 1
                                       << QStringList{"ann", "bob"};
        QTest::newRow("two fields, stored relation wins")
            << "parts" << 2 << "nut" << "stock"
            << "SELECT * FROM [stock] WHERE maker = 'acme' AND code = 'x2'" << 0
            << QStringList{"shed"};
        // The first key column alone would find both acme parts.
        QTest::newRow("two key columns: the kept rowid")
            << "parts" << 2 << "bolt" << "stock"
            << "SELECT * FROM [stock] WHERE maker = 'acme' AND code = 'x1'" << 0
            << QStringList{"hall", "loft"};
        QTest::newRow("key not in the first column")
            << "tags" << 0 << "red" << "notes" << "SELECT * FROM [notes] WHERE tag = 'r'" << 0
            << QStringList{"first", "third"};
        QTest::newRow("no primary key: the kept rowid")
            << "notes" << 0 << "second" << "tags" << "SELECT * FROM [tags] WHERE code = 'b'" << 0
            << QStringList{"blue"};
    }
    void relatedRowsOfASelectedRow()
    {
        QFETCH(QString, table);
        QFETCH(int, keyColumn);
        QFETCH(QString, key);
        QFETCH(QString, tab);
        QFETCH(QString, sql);
        QFETCH(int, shownColumn);
        QFETCH(QStringList, shown);

        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        const int errors = errorLogCount();
        selectSchemaRow(w, table);
        chooseTab(w, tab);
        DataGrid* main = w.ListboxDaten();
        main->setListIndex(gridRow(main, keyColumn, key));
        QCOMPARE(w.SearchControlSQLsubdaten()->text(), sql);
        QCOMPARE(w.CurrentSubTable, tab);
        QCOMPARE(column(w.ListboxDatenSubrecords(), shownColumn), shown);
        QCOMPARE(w.BevelButtonSubRecords()->text(), QString::number(shown.size()) + " Records");
        QCOMPARE(errorLogCount(), errors);
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(main));
    }

    void tabsFollowTheTable()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        CustomTabPanelTabs* tabs = w.TabPanelRelationen();
        const auto captions = [tabs] {
            QStringList out;
            for (int i = 0; i < tabs->tabCount(); ++i)
                out << tabs->caption(i);
            return out;
        };
        // The stored two-field relation gives one tab; another file's record
        // between the same tables none.
        selectSchemaRow(w, "parts");
        QCOMPARE(captions(), QStringList{"stock"});
        selectSchemaRow(w, "employees");
        QCOMPARE(captions(), QStringList{"employees"});
        selectSchemaRow(w, "customers");
        QCOMPARE(captions(), QStringList{"orders"});

        // A tab chosen with no row selected loads nothing; with a row it does.
        DataGrid* main = w.ListboxDaten();
        tabs->setValue(0);
        QCOMPARE(w.ListboxDatenSubrecords()->rows(), 0);
        main->setListIndex(gridRow(main, 0, "3"));
        QCOMPARE(w.SearchControlSQLsubdaten()->text(),
                 QString("SELECT * FROM [orders] WHERE customer = '3'"));
        QCOMPARE(w.ListboxDatenSubrecords()->rows(), 0);
        main->setListIndex(-1);
        QCOMPARE(w.CurrentSubTable, QString());
        QCOMPARE(w.SearchControlSQLsubdaten()->text(), QString());
        QVERIFY(!w.BevelButtonDeleteRecord()->isEnabled());
    }

    // Without a key value the lookup logs one entry; a key query the engine
    // refuses logs its own error under it.
    void keyQueryFailures()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        DataGrid* main = w.ListboxDaten();

        // An order without a customer: the key query finds NULL.
        selectSchemaRow(w, "orders");
        int before = errorLogCount();
        main->setListIndex(gridRow(main, 0, "13"));
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(errorEntry(0, WindowErrorlog::ColError), QString("262691"));
        QCOMPARE(errorEntry(0, WindowErrorlog::ColDescription), QString("Do not find the Relations field."));
        QCOMPARE(errorEntry(0, WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseRelation"));
        QCOMPARE(errorEntry(0, WindowErrorlog::ColStatement),
                 QString("SELECT customer FROM [orders] WHERE id = '13'"));
        QCOMPARE(w.ListboxDatenSubrecords()->rows(), 0);
        QCOMPARE(w.CurrentSubTable, QString());

        // A typed statement without the key column and without rowids.
        w.SearchControlSQLdaten()->setText("SELECT total FROM orders");
        w.SearchControlSQLdaten_Suche();
        before = errorLogCount();
        main->setListIndex(0);
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(errorEntry(0, WindowErrorlog::ColError), QString("262691"));
        QCOMPARE(errorEntry(0, WindowErrorlog::ColStatement),
                 QString("SELECT customer FROM [orders] WHERE id = ''"));

        // A relation field that is not there.
        w.ArrayRelationen.append("rel.sqlite\torders\tnosuch\t\tcustomers\tid\t");
        selectSchemaRow(w, "customers");
        selectSchemaRow(w, "orders");
        before = errorLogCount();
        main->setListIndex(gridRow(main, 0, "10"));
        QCOMPARE(errorLogCount(), before + 2);
        const QString keySql = "SELECT nosuch FROM [orders] WHERE id = '10'";
        QCOMPARE(errorEntry(0, WindowErrorlog::ColError), QString("262691"));
        QCOMPARE(errorEntry(0, WindowErrorlog::ColStatement), keySql);
        QCOMPARE(errorEntry(1, WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseRelation"));
        QCOMPARE(errorEntry(1, WindowErrorlog::ColStatement), keySql);
        QVERIFY(errorEntry(1, WindowErrorlog::ColDescription).contains("nosuch"));
    }

    // The related rows keep their records' rowids: an edit writes the row shown.
    void editingTheSecondGrid()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        selectSchemaRow(w, "parts");
        DataGrid* main = w.ListboxDaten();
        main->setListIndex(gridRow(main, 2, "bolt"));
        DataGrid* sub = w.ListboxDatenSubrecords();
        QCOMPARE(column(sub, 0), QStringList({"hall", "loft"}));
        QCOMPARE(sub->columns(), 4);
        QVERIFY(editTo(sub, 1, 3, "12"));
        QCOMPARE(query(file_, QString(), "SELECT place || '=' || amount FROM stock ORDER BY rowid"),
                 QString("hall=5,yard=7,shed=9,loft=12"));
        QVERIFY(editTo(sub, 0, 0, "h'all"));
        QCOMPARE(query(file_, QString(), "SELECT place FROM stock WHERE rowid = 1"), QString("h'all"));
        QVERIFY(seam->calls.isEmpty());
        QVERIFY(editTo(sub, 0, 0, "hall"));
    }
};

QTEST_MAIN(TestRelatedRecords)
#include "tst_relatedrecords.moc"
