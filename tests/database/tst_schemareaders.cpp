/*
 * Builds small SQLite files from SQL text, opens them in a WindowDelvorant and compares what its
 * schema readers leave behind: the rows of the list, the window's string lists, the tab-separated
 * field text and the error log. The tests write into one shared temporary directory but open their
 * files in windows of their own. ModuleGlobal::ArrayGlobaleRelationen is process-wide and feeds
 * the relation list during an open, so it is reset before the first test and again by the test
 * that fills it. List rows are addressed by visible position, so expanding a row moves all the
 * rows below it.
 */
#include "app/moduleglobal.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// The schema readers on real files: the rows and cells of the schema list after an
// open, expanding and collapsing table rows, the field list text, primary keys,
// the relation list and the outside-product test.
class TestSchemaReaders : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and deletes its contents with itself; the windows are local
    // to the tests and are gone by then.
    QTemporaryDir dir_;

    // Tables with foreign keys, composite and missing primary keys, a view, two
    // triggers (one naming its table in other letter case), indexes, and names
    // with blanks, keywords and "]".
    static QString shopSql()
    {
        // The literals join into one text of many statements. A doubled quote inside a quoted SQL
        // name stands for one, so that table is called we"i]rd. Row numbers and record counts in
        // the tests rest on this text: customers holds 2 records, orders 1, we"i]rd 3 and the
        // other tables none, and the creation order is the order in the list.
        return QStringLiteral(
            "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
            "  city VARCHAR(80) DEFAULT 'Bern', since DATE DEFAULT CURRENT_DATE, memo DEFAULT NULL);"
            "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id),"
            "  total REAL NOT NULL DEFAULT 0, note);"
            "CREATE TABLE \"order items\" (order_id INTEGER, pos INTEGER, \"select\" TEXT,"
            "  PRIMARY KEY (pos, order_id), FOREIGN KEY (order_id, pos) REFERENCES parts(a, b));"
            "CREATE TABLE \"we\"\"i]rd\" (x);"
            "CREATE TABLE empty_log (msg TEXT);"
            "CREATE TABLE parts (a, b, FOREIGN KEY (a) REFERENCES customers);"
            "CREATE INDEX idx_orders_total ON orders(total);"
            "CREATE UNIQUE INDEX \"idx order]s\" ON orders(note);"
            "CREATE VIEW v_orders AS SELECT id, total FROM orders;"
            "CREATE TRIGGER trg_insert AFTER INSERT ON ORDERS BEGIN SELECT 1; END;"
            "CREATE TRIGGER trg_delete AFTER DELETE ON orders BEGIN SELECT 1; END;"
            "INSERT INTO customers (name) VALUES ('Anna'), ('Ben');"
            "INSERT INTO orders (customer_id, total) VALUES (1, 9.5);"
            "INSERT INTO \"we\"\"i]rd\" VALUES (1), (2), (3);");
    }

    // Returns the full path, or an empty string when the SQL could not be run. Callers that check
    // the path fail at that point instead of in a later comparison.
    QString makeFile(const QString& name, const QString& sql)
    {
        const QString file = dir_.filePath(name);
        // Data-driven tests come here once per data row with the same file name, and the tables of
        // the row before would make CREATE TABLE fail. A file that does not exist yet just makes
        // remove return false, which does not matter here.
        QFile::remove(file);
        if (!makeDatabase(file, QString(), sql))
            return QString();
        return file;
    }

    // One row's cells 0, 1, 10, 21, 22, 23, 30 and 31, joined by "|".
    static QString cells(SchemaListBox* list, int row)
    {
        // Eight cells give seven bars however many are empty, so a value can be told by its place.
        // In "orders|1 Records|||||Tabelle|1" cells 10, 21, 22 and 23 are empty, cell 30 is
        // "Tabelle" and cell 31 is "1".
        QStringList out;
        for (int c : {0, 1, 10, 21, 22, 23, 30, 31})
            out << list->cell(row, c);
        return out.join(QLatin1Char('|'));
    }

    static QStringList column0(SchemaListBox* list)
    {
        QStringList out;
        for (int row = 0; row < list->rowCount(); ++row)
            out << list->cell(row, 0);
        return out;
    }

private slots:
    // QtTest runs this slot once before the others and skips them all if it fails, so no test has
    // to check the directory again.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // One empty element is the empty state of this list: records start at index 1, as in the
        // window's own lists.
        ModuleGlobal::ArrayGlobaleRelationen = QStringList{QString()};
    }

    // Six tables and one view make seven rows. Triggers and indexes get no row at this level; the
    // triggers show up only in the window's lists.
    void topLevelRowsAfterOpen()
    {
        // Declared before the window and therefore destroyed after it, so it is still in place
        // while the window is torn down.
        ScopedDialogs seam;
        const QString file = makeFile("shop.sqlite", shopSql());
        QVERIFY(!file.isEmpty());
        // The log is not bound to one window and may hold entries of earlier tests, so only the
        // difference to this count says anything.
        const int errorsBefore = errorLogCount();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();

        // Tables in the engine's order, then the view.
        QCOMPARE(list->rowCount(), 7);
        // The record count is a text in cell 1. A table without records leaves the cell empty
        // instead of showing 0, as the rows of "order items", empty_log and parts do.
        QCOMPARE(cells(list, 0), QString("customers|2 Records|||||Tabelle|"));
        QCOMPARE(cells(list, 1), QString("orders|1 Records|||||Tabelle|1"));
        QCOMPARE(cells(list, 2), QString("order items||||||Tabelle|"));
        QCOMPARE(cells(list, 3), QString("we\"i]rd|3 Records|||||Tabelle|"));
        QCOMPARE(cells(list, 4), QString("empty_log||||||Tabelle|"));
        QCOMPARE(cells(list, 5), QString("parts||||||Tabelle|"));
        // A view is not counted; cell 1 carries the word View in place of a number.
        QCOMPARE(cells(list, 6), QString("v_orders|View|||||View|"));
        QCOMPARE(list->cell(0, 30), QString("Tabelle"));
        // Rows 0 to 5 are the tables. They show the expand mark although no child has been read
        // yet, because the children are fetched on expanding; the view in row 6 has none to fetch
        // and shows no mark.
        for (int row = 0; row < 7; ++row) {
            QVERIFY(!list->isRowExpanded(row));
            QCOMPARE(list->itemAtRow(row)->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator,
                     row < 6);
        }
        // The valid rows are 0 to 6, so -1 means that opening a file leaves no row current.
        QCOMPARE(list->listIndex(), -1);

        QCOMPARE(w.ArrayTabellen.entries(), (QStringList{"customers", "orders", "order items",
                                                         "we\"i]rd", "empty_log", "parts"}));
        QCOMPARE(w.ArrayTriggerName.entries(), (QStringList{"trg_insert", "trg_delete"}));
        // The table name is kept as the CREATE TRIGGER statement spells it, here in two ways for
        // one table. Whoever looks up the triggers of a table in this list has to ignore letter
        // case.
        QCOMPARE(w.ArrayTriggerTablename.entries(), (QStringList{"ORDERS", "orders"}));
        // Index 1 is the first trigger; element 0 is the placeholder that entries() leaves out.
        QVERIFY(w.ArrayTriggerSQL.at(1).startsWith("CREATE TRIGGER trg_insert AFTER INSERT ON ORDERS"));
        QCOMPARE(w.ArrayViewName.entries(), QStringList{"v_orders"});
        QCOMPARE(w.ArrayViewTablename.entries(), QStringList{"v_orders"});
        QCOMPARE(w.ArrayViewSQL.at(1), QString("CREATE VIEW v_orders AS SELECT id, total FROM orders"));
        QCOMPARE(errorLogCount(), errorsBefore);

        // Rebuilding the table rows alone leaves no view rows; the view lists stay.
        w.DatabaseTables();
        QCOMPARE(list->rowCount(), 6);
        QCOMPARE(w.ArrayViewName.entries(), QStringList{"v_orders"});
    }

    void emptyFile()
    {
        ScopedDialogs seam;
        const QString file = makeFile("empty.sqlite", QString());
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        QCOMPARE(w.schemaList()->rowCount(), 0);
        // A last index of 0 means that only the placeholder element is there, so loops that start
        // at 1 do not run at all.
        for (const StringList* l : {&w.ArrayTabellen, &w.ArrayTriggerName, &w.ArrayTriggerTablename,
                                    &w.ArrayTriggerSQL, &w.ArrayViewName, &w.ArrayViewTablename,
                                    &w.ArrayViewSQL, &w.ArrayRelationen})
            QCOMPARE(l->lastIndex(), 0);
    }

    void expandAndCollapse()
    {
        ScopedDialogs seam;
        const QString file = makeFile("expand.sqlite", shopSql());
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();

        list->setRowExpanded(1, true); // orders
        QVERIFY(list->isRowExpanded(1));
        // The six children are four columns and two indexes. They count as rows too: they take 2
        // to 7, "order items" moves from 2 to 8 and the view from 6 to 12.
        QCOMPARE(list->rowCount(), 7 + 6);
        QCOMPARE(cells(list, 2), QString("id|INTEGER|orders|0||1|Feld|"));
        QCOMPARE(cells(list, 3), QString("customer_id|INTEGER|orders|0||0|Feld|"));
        // For a field row, cell 21 is the NOT NULL flag, 22 the default and 23 the position in the
        // primary key. total is declared NOT NULL DEFAULT 0 and outside the key, which gives 1, 0
        // and 0.
        QCOMPARE(cells(list, 4), QString("total|REAL|orders|1|0|0|Feld|"));
        QCOMPARE(cells(list, 5), QString("note||orders|0||0|Feld|"));
        QCOMPARE(cells(list, 6), QString("idx_orders_total|Index|orders||||Index|"));
        QCOMPARE(cells(list, 7), QString("idx order]s|Index|orders||||Index|"));
        QCOMPARE(list->cell(8, 0), QString("order items"));
        QCOMPARE(list->itemAtRow(2)->parent(), list->itemAtRow(1));
        QCOMPARE(list->cell(12, 0), QString("v_orders"));

        // Defaults as the engine reports them, NULL included.
        list->setRowExpanded(0, true); // customers
        QCOMPARE(cells(list, 1), QString("id|INTEGER|customers|0||1|Feld|"));
        // Defaults stay SQL text: 'Bern' keeps its quotes, and DEFAULT NULL gives the word NULL,
        // while a column without a default has an empty cell.
        QCOMPARE(cells(list, 3), QString("city|VARCHAR(80)|customers|0|'Bern'|0|Feld|"));
        QCOMPARE(cells(list, 4), QString("since|DATE|customers|0|CURRENT_DATE|0|Feld|"));
        QCOMPARE(cells(list, 5), QString("memo||customers|0|NULL|0|Feld|"));
        QCOMPARE(list->cell(6, 0), QString("orders"));

        // A composite key: positions in the key's own order, and its automatic index.
        const int items = rowNamed(list, "order items");
        list->setRowExpanded(items, true);
        // The key is declared as (pos, order_id), so order_id has position 2 although it is the
        // first column of the table.
        QCOMPARE(cells(list, items + 1), QString("order_id|INTEGER|order items|0||2|Feld|"));
        QCOMPARE(cells(list, items + 2), QString("pos|INTEGER|order items|0||1|Feld|"));
        QCOMPARE(cells(list, items + 3), QString("select|TEXT|order items|0||0|Feld|"));
        QCOMPARE(cells(list, items + 4),
                 QString("sqlite_autoindex_order items_1|Index|order items||||Index|"));

        // Collapsing removes the children; expanding reads them again.
        const int orders = rowNamed(list, "orders");
        // The children are deleted and not just hidden, so the row after orders is the next table
        // again.
        list->setRowExpanded(orders, false);
        QVERIFY(!list->isRowExpanded(orders));
        QCOMPARE(list->itemAtRow(orders)->childCount(), 0);
        QCOMPARE(list->cell(orders + 1, 0), QString("order items"));
        list->setRowExpanded(orders, true);
        QCOMPARE(list->itemAtRow(orders)->childCount(), 6);

        // Re-reading a table's children by name, in any letter case; names that
        // only a view or a field row carries do nothing.
        w.MyDatabaseSQlite->sqlExecute("ALTER TABLE orders ADD COLUMN paid INTEGER");
        w.ReloadFieldsFromTablename("ORDERS");
        QCOMPARE(list->itemAtRow(orders)->childCount(), 7);
        // Columns come before indexes, so paid follows the four older columns at offset 5 and the
        // two indexes move to offsets 6 and 7.
        QCOMPARE(list->cell(orders + 5, 0), QString("paid"));
        const int rows = list->rowCount();
        w.ReloadFieldsFromTablename("v_orders");
        w.ReloadFieldsFromTablename("customer_id");
        QCOMPARE(list->rowCount(), rows);
        // The row is left expanded also when it was collapsed.
        list->setRowExpanded(items, false);
        w.ReloadFieldsFromTablename("order items");
        QVERIFY(list->isRowExpanded(rowNamed(list, "order items")));
    }

    // A field record is name, type, key position, NOT NULL flag and default, separated by TABs;
    // records are separated by CR with none after the last. Key and NOT NULL stand in the reverse
    // order of the list's cells 21 and 23. For title in catalogue, "0\t1\t'x'" reads as not in the
    // key, NOT NULL, default 'x'.
    void fieldListText()
    {
        ScopedDialogs seam;
        const QString file = makeFile(
            "fields.sqlite", "CREATE TABLE catalogue (id INTEGER PRIMARY KEY, title TEXT NOT NULL "
                             "DEFAULT 'x', note);"
                             "CREATE TABLE pair (id INTEGER, title TEXT, PRIMARY KEY (title, id));"
                             "CREATE TABLE nokey (a, b);"
                             "CREATE TABLE gen (a INT, b AS (a + 1) STORED, c TEXT AS (lower(a)));"
                             "CREATE VIEW v AS SELECT id, title FROM catalogue;");
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        const int errorsBefore = errorLogCount();
        // Compared again after the calls below: with false as second argument the reader may only
        // return text and must leave the list as it is.
        const int rows = w.schemaList()->rowCount();

        QCOMPARE(w.DatabaseFieldsMaster("catalogue", false),
                 QString("id\tINTEGER\t1\t0\t\rtitle\tTEXT\t0\t1\t'x'\rnote\t\t0\t0\t"));
        // The table was created as pair, so the name is matched in any letter case. id has key
        // position 2, since the key is (title, id).
        QCOMPARE(w.DatabaseFieldsMaster("PAIR", false),
                 QString("id\tINTEGER\t2\t0\t\rtitle\tTEXT\t1\t0\t"));
        // A view's columns keep the declared types but neither key nor NOT NULL, although id is
        // the key of the table beneath.
        QCOMPARE(w.DatabaseFieldsMaster("v", false), QString("id\tINTEGER\t0\t0\t\rtitle\tTEXT\t0\t0\t"));
        // Generated columns are columns too, with their kind in a sixth field.
        QCOMPARE(w.DatabaseFieldsMaster("gen", false),
                 QString("a\tINT\t0\t0\t\rb\t\t0\t0\t\tSTORED\rc\tTEXT\t0\t0\t\tVIRTUAL"));
        QCOMPARE(w.DatabaseFieldsMaster("no such table", false), QString());
        QCOMPARE(w.schemaList()->rowCount(), rows); // no rows without addRows
        QCOMPARE(errorLogCount(), errorsBefore);

        QCOMPARE(w.DatabaseGetPrimaryKey("catalogue"), QString("id"));
        // Only one column is returned for a composite key: the one at key position 1, not the one
        // declared first.
        QCOMPARE(w.DatabaseGetPrimaryKey("pair"), QString("title"));
        QCOMPARE(w.DatabaseGetPrimaryKey("nokey"), QString());
        QCOMPARE(w.DatabaseGetPrimaryKey("v"), QString());
        QCOMPARE(w.DatabaseGetPrimaryKey("no such table"), QString());
        QCOMPARE(errorLogCount(), errorsBefore);
    }

    // A TAB, CR or LF in a name, type or default cannot travel in the field list:
    // the rows still show, the text is empty, and the log says why.
    void fieldListRefusesSeparators_data()
    {
        // Holds a column definition that the test puts after the id column of table t. Names and
        // types are quoted, so SQLite accepts the control characters in them.
        QTest::addColumn<QString>("column");
        QTest::newRow("tab in name") << "\"a\tb\" TEXT";
        QTest::newRow("cr in name") << "\"a\rb\" TEXT";
        QTest::newRow("lf in type") << "a \"TEXT\nTEXT\"";
        // Written into the field list, this default would break at the CR and pass off "fake",
        // INT, 0, 0 as a second column that does not exist.
        QTest::newRow("tab and cr in default") << "a TEXT DEFAULT 'x\rfake\tINT\t0\t0\ty'";
    }

    void fieldListRefusesSeparators()
    {
        QFETCH(QString, column);
        ScopedDialogs seam;
        const QString file = makeFile("separators.sqlite",
                                      "CREATE TABLE t (id INTEGER PRIMARY KEY, " + column + ");");
        QVERIFY(!file.isEmpty());
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        const int errorsBefore = errorLogCount();
        QCOMPARE(w.DatabaseFieldsMaster("t", false), QString());
        // The refusal adds one entry and not more; the query itself succeeded.
        QCOMPARE(errorLogCount(), errorsBefore + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseFieldsMaster"));
        // Logged as a failure: a code of 0 would read as success.
        QCOMPARE(newestError(WindowErrorlog::ColError), QString("1"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("PRAGMA table_xinfo([t]);"));

        SchemaListBox* list = w.schemaList();
        list->setRowExpanded(0, true);
        // Both columns are listed, since cells need no separators. Expanding meets the same
        // refusal again and logs it once more, hence the count of 2 below.
        QCOMPARE(list->itemAtRow(0)->childCount(), 2);
        QCOMPARE(list->cell(1, 0), QString("id"));
        QCOMPARE(errorLogCount(), errorsBefore + 2);
    }

    void unreadableTable()
    {
        // A virtual table whose module this program lacks: it can be listed but
        // neither counted nor described.
        ScopedDialogs seam;
        // CREATE VIRTUAL TABLE would fail for lack of the module, so the schema row is inserted by
        // hand, which SQLite allows only while writable_schema is on. The root page is 0 because a
        // virtual table has no pages of its own in the file.
        const QString file = makeFile(
            "vtab.sqlite", "CREATE TABLE a (x); INSERT INTO a VALUES (1);"
                           "PRAGMA writable_schema = ON;"
                           "INSERT INTO sqlite_master VALUES ('table', 'vt', 'vt', 0, "
                           "'CREATE VIRTUAL TABLE vt USING nosuchmodule(x)');"
                           "PRAGMA writable_schema = OFF;");
        QVERIFY(!file.isEmpty());
        const int errorsBefore = errorLogCount();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();
        // The failed count does not stop the open: both tables are listed, vt gets an empty cell
        // 1, and the one log entry names the count statement.
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(cells(list, 0), QString("a|1 Records|||||Tabelle|"));
        QCOMPARE(cells(list, 1), QString("vt||||||Tabelle|"));
        QCOMPARE(errorLogCount(), errorsBefore + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.RecordCount"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("SELECT COUNT(*) FROM [vt]"));

        // A failed column read: no rows, the select wrapper's entry and the reader's.
        list->setRowExpanded(1, true);
        QCOMPARE(list->itemAtRow(1)->childCount(), 0);
        QCOMPARE(errorLogCount(), errorsBefore + 3);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseFields"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("PRAGMA table_xinfo([vt]);"));
        // An empty key name is also the answer for a table without a key; only the log entry tells
        // the failed read from that.
        QCOMPARE(w.DatabaseGetPrimaryKey("vt"), QString());
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseGetPrimaryKey"));
    }

    // The seven fields of a record are file name, table, its two columns, related table and the
    // two columns there. Records made from foreign keys leave the file name empty.
    void relationList()
    {
        ScopedDialogs seam;
        const QString file = makeFile("Shop.sqlite", shopSql());
        // Has to be set before the open, which is when the window copies the matching records into
        // its own list.
        ModuleGlobal::ArrayGlobaleRelationen = QStringList{
            QString(),
            "SHOP.SQLITE\torders\tcustomer_id\t\tcustomers\tid\t",
            "other.sqlite\torders\tnote\t\tparts\ta\t",
            "shop.sqlite\tparts\tb\t\torders\tid\t",
        };
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        // Reset before the comparisons, because a failed QCOMPARE leaves the function at once and
        // would pass the records on to the next test.
        ModuleGlobal::ArrayGlobaleRelationen = QStringList{QString()};

        // Foreign keys table by table, one record per column pair, then the stored
        // records of this file name in any letter case; a repeat stays a repeat.
        QCOMPARE(w.ArrayRelationen.at(0), QString());
        // The two-column key of "order items" gives two records with one pair each. parts names no
        // parent column, so that field stays empty. customer_id appears twice, from its foreign
        // key and from the stored record, and the record of other.sqlite is left out.
        QCOMPARE(w.ArrayRelationen.entries(),
                 (QStringList{
                     "\torders\tcustomer_id\t\tcustomers\tid\t",
                     "\torder items\torder_id\t\tparts\ta\t",
                     "\torder items\tpos\t\tparts\tb\t",
                     "\tparts\ta\t\tcustomers\t\t",
                     "SHOP.SQLITE\torders\tcustomer_id\t\tcustomers\tid\t",
                     "shop.sqlite\tparts\tb\t\torders\tid\t",
                 }));

        // Without foreign keys and stored relations only element 0 is left.
        WindowDelvorant plain;
        QVERIFY(plain.DatabaseOpen(makeFile("plain.sqlite", "CREATE TABLE t (a);")));
        QCOMPARE(plain.ArrayRelationen.lastIndex(), 0);
    }

    // The list is compared through raw() because entries() would hide a difference in element 0;
    // it must equal that of a newly made StringList.
    void createdFileHasNoRelationList()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        // The answer is laid down before the call, since DatabaseNew asks its question while it
        // runs.
        answerPassword(*seam, QString(), "Encrypt", "Without Encryption");
        QVERIFY(w.DatabaseNew(dir_.filePath("new.sqlite")));
        QCOMPARE(w.ArrayRelationen.raw(), StringList().raw());
        QCOMPARE(w.schemaList()->rowCount(), 0);
    }

    // Names of tables, views and indexes are taken in any letter case; trigger and
    // column names are not names a new table or index could collide with.
    void schemaNameKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("table") << "orders" << "table";
        QTest::newRow("table, other case") << "ORDERS" << "table";
        QTest::newRow("quoted name") << "we\"i]rd" << "table";
        QTest::newRow("view") << "V_Orders" << "view";
        QTest::newRow("index") << "idx order]s" << "index";
        QTest::newRow("trigger") << "trg_insert" << "";
        QTest::newRow("column") << "total" << "";
        QTest::newRow("free") << "invoices" << "";
        // An apostrophe would end a string literal if the name were put unescaped into the query;
        // the lookup has to come back empty for it.
        QTest::newRow("quote in name") << "o'rders" << "";
    }
    void schemaNameKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        ScopedDialogs seam;
        const QString file = makeFile("names.sqlite", shopSql());
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        QCOMPARE(w.SchemaNameKind(name), kind);
    }

    void varnoDatabase_data()
    {
        QTest::addColumn<int>("tables");
        QTest::addColumn<bool>("expandWithEtats");
        QTest::addColumn<bool>("expected");
        QTest::newRow("8 of the names") << 8 << false << false;
        QTest::newRow("9 of the names") << 9 << false << true;
        // The list row of an expanded field counts like a table row: 8 tables plus the field Etats
        // reach 9. Without expanding, the same file stays at 8, so the answer depends on what the
        // list shows at that moment.
        QTest::newRow("8 and a field named after a ninth") << 8 << true << true;
    }

    void varnoDatabase()
    {
        QFETCH(int, tables);
        QFETCH(bool, expandWithEtats);
        QFETCH(bool, expected);
        // In other letter case than the product writes them.
        const QStringList names = {"ags",   "ANGEBOTE",    "Automator", "Banken",
                                   "Berufskennzeichen", "Finanzamtmeldungen", "Eigene_Konten",
                                   "ELWRG", "EMailkonten"};
        // Created first and therefore list row 0, which is the row expanded below. Its own name is
        // none of the nine; only its field is meant to count.
        QString sql = "CREATE TABLE other (Etats TEXT);";
        for (int i = 0; i < tables; ++i)
            sql += "CREATE TABLE [" + names.at(i) + "] (id);";
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(makeFile("varno.sqlite", sql)));
        if (expandWithEtats)
            w.schemaList()->setRowExpanded(0, true);
        QCOMPARE(w.IsVARNOdatabase(), expected);
    }
};

// Supplies main with the application object that the widgets need. The moc file is included after
// it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSchemaReaders)
#include "tst_schemareaders.moc"
