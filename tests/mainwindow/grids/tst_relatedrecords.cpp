/*
 * Checks how a selected row in the main grid leads to related rows in the second grid. One half
 * calls the pure text functions of RelationTexts with made-up records and compares the SQL or the
 * chosen columns. The other half opens a real window on SQLite files and goes from table to tab to
 * row, then reads the statement shown, the second grid and the error log. Both database files and
 * the global list of stored relations are set up once and shared, while each window test builds
 * its own window. The order in those tests matters: the tabs depend on the table, and the lookup
 * needs a selected row.
 */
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

// Passed to the query builders as their quoting function. An empty name gives [], the form in
// which an absent second field appears in one of the expected statements below.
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
    "INSERT INTO notes VALUES ('first', 'r'), ('second', 'b'), ('third', 'r'), ('fourth', 'red');"
    // Foreign keys over two columns, named and not, the second column alone
    // matching other parents; foreign keys that name no parent column.
    "CREATE TABLE plant (site TEXT, line INTEGER, name TEXT, PRIMARY KEY (site, line));"
    "INSERT INTO plant VALUES ('north', 1, 'n1'), ('south', 1, 's1'), ('north', 2, 'n2');"
    "CREATE TABLE machine (label TEXT, site TEXT, line INTEGER,"
    "  FOREIGN KEY (site, line) REFERENCES plant (site, line));"
    "INSERT INTO machine VALUES ('press', 'north', 1), ('lathe', 'south', 1),"
    "  ('drill', 'north', 2), ('saw', 'north', 1);"
    "CREATE TABLE crew (name TEXT, site TEXT, line INTEGER,"
    "  FOREIGN KEY (site, line) REFERENCES plant);"
    "INSERT INTO crew VALUES ('ann', 'south', 1), ('bo', 'north', 1), ('cy', 'south', 2);"
    "CREATE TABLE shelf (room TEXT, code TEXT PRIMARY KEY);"
    "INSERT INTO shelf VALUES ('hall', 's1'), ('attic', 's2');"
    "CREATE TABLE book (title TEXT, shelf TEXT REFERENCES shelf);"
    "INSERT INTO book VALUES ('atlas', 's2'), ('bible', 's1'), ('codex', 's2');"
    "CREATE TABLE box (label TEXT);"
    "INSERT INTO box VALUES ('red box'), ('blue box');"
    "CREATE TABLE item (name TEXT, box INTEGER REFERENCES box);"
    "INSERT INTO item VALUES ('pen', 2), ('cup', 1), ('ink', 2);";

// Tracks in playlists, keyed by both columns: the table WITHOUT ROWID and with one;
// a table of playlist entries without a key.
const char* kPlaylistFixture =
    "CREATE TABLE playlist (PlaylistId INTEGER PRIMARY KEY, Name TEXT);"
    "INSERT INTO playlist VALUES (1, 'Music'), (2, 'Movies');"
    "CREATE TABLE track (TrackId INTEGER PRIMARY KEY, Name TEXT);"
    "INSERT INTO track VALUES (1, 'For Those About To Rock'), (2, 'Balls to the Wall'),"
    "  (3503, 'Koyaanisqatsi');"
    "CREATE TABLE PlaylistTrack (PlaylistId INTEGER NOT NULL REFERENCES playlist (PlaylistId),"
    "  TrackId INTEGER NOT NULL REFERENCES track (TrackId), PRIMARY KEY (PlaylistId, TrackId))"
    "  WITHOUT ROWID;"
    "INSERT INTO PlaylistTrack VALUES (1, 3503), (1, 1), (1, 2), (2, 1);"
    "CREATE TABLE PlaylistTrackR (PlaylistId INTEGER NOT NULL REFERENCES playlist (PlaylistId),"
    "  TrackId INTEGER NOT NULL REFERENCES track (TrackId), PRIMARY KEY (PlaylistId, TrackId));"
    "INSERT INTO PlaylistTrackR VALUES (1, 3503), (1, 1), (1, 2), (2, 1);"
    "CREATE TABLE loose (name TEXT, PlaylistId INTEGER REFERENCES playlist (PlaylistId));"
    "INSERT INTO loose VALUES ('a', 1), ('b', 2);";

// The stored relations of the fixture's file name: parts to stock on two fields.
const char* kTwoFieldRelation = "rel.sqlite\tparts\tmaker\tcode\tstock\tmaker\tcode";

} // namespace

// The related-records grid: which tab, which relation, the key query and the
// related-rows query, driven by clicking rows and tabs of real files.
class TestRelatedRecords : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // The base name has to stay the same as the first field of kTwoFieldRelation. A stored
    // relation counts only for the file it names, so a different name here would take the stock
    // tab away from parts.
    QString file_;

    // Returns the first row whose cell equals the text exactly, case included, so "red" in tags
    // finds the record with code 'r' and not 'Red'. Callers hand the result straight to
    // setListIndex, where -1 means no selection; a text that is not found therefore shows up as an
    // empty second grid and statement.
    static int gridRow(const DataGrid* grid, int column, const QString& text)
    {
        for (int r = 0; r < grid->rows(); ++r)
            if (grid->cell(r, column) == text)
                return r;
        return -1;
    }

    // Finds the tab by its caption, so the tests do not depend on the order of the tabs. When no
    // caption matches, QFAIL marks the running test as failed but leaves only this helper, and the
    // caller goes on with whatever tab is current.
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

    // Gives the cells in grid order, so a comparison with the result pins the order of the related
    // rows as well as their texts and number.
    static QStringList column(const DataGrid* grid, int c)
    {
        QStringList out;
        for (int r = 0; r < grid->rows(); ++r)
            out << grid->cell(r, c);
        return out;
    }

    // The grid's row that shows those texts under those headings; -1 when none.
    static int gridRowShowing(const DataGrid* grid, const QStringList& headings,
                              const QStringList& texts)
    {
        for (int r = 0; r < grid->rows(); ++r) {
            bool all = true;
            // The two lists run in parallel, so texts needs an entry for every heading. The loop
            // stops at the first cell that differs.
            for (qsizetype i = 0; i < headings.size() && all; ++i) {
                // The column is looked up by heading for each text, which keeps the search
                // independent of column order: "1|2" finds the same record whether PlaylistId or
                // TrackId comes first.
                int c = 0;
                while (c < grid->columns() && grid->result().heading(c) != headings.at(i))
                    ++c;
                // A heading the grid lacks leaves c equal to columns(). The range test comes
                // first, so no cell is read outside the grid and the row simply does not match.
                all = c < grid->columns() && grid->cell(r, c) == texts.at(i);
            }
            if (all)
                return r;
        }
        return -1;
    }

    // One column of the error-log entry `age` entries below the newest.
    static QString errorEntry(int age, int c)
    {
        // Without an error log there is nothing to read and the entry counts as empty. The same
        // empty text comes back for an age beyond the last entry, where the table has no item.
        if (!WindowErrorlog::exists())
            return QString();
        QTableWidgetItem* item = WindowErrorlog::instance()->ListboxErrors()->item(age, c);
        return item ? item->text() : QString();
    }

private slots:
    // Qt Test runs this slot once before the others, and a failed check here keeps them from
    // running, so they can rely on both files being there.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath("rel.sqlite");
        QVERIFY(makeDatabase(file_, QString(), kFixture));
        // No stored relation names this file, so its tabs and joins come from foreign keys alone.
        QVERIFY(makeDatabase(dir_.filePath("playlists.sqlite"), QString(), kPlaylistFixture));
        // A record holds seven fields parted by tabs: file name, then table, first field and
        // second field of one side, then the same three for the other. The other.db record joins
        // the same two tables on different fields, so a lookup that ignored the file name would
        // have a second relation between parts and stock to pick from.
        ModuleGlobal::ArrayGlobaleRelationen = {QString(), "other.db\tparts\tlabel\t\tstock\tplace\t",
                                                kTwoFieldRelation};
    }

    // Qt Test pairs this slot with the one of the same name without _data and runs that once per
    // row. The names and types given to addColumn must match those in the QFETCH lines.
    void keyQuery_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field1");
        QTest::addColumn<QString>("field2");
        QTest::addColumn<QString>("keyColumn");
        QTest::addColumn<QString>("rowKey");
        QTest::addColumn<QString>("sql");
        // The key is written as a text literal even for a number. SQLite converts it when the
        // column has integer affinity, so '10' still finds the record with id 10.
        QTest::newRow("one field") << "orders" << "customer" << "" << "id" << "10"
                                   << "SELECT customer FROM [orders] WHERE id = '10'";
        QTest::newRow("two fields, no comma blank") << "parts" << "maker" << "code" << "rowid" << "3"
                                                    << "SELECT maker,code FROM [parts] WHERE rowid = '3'";
        // Without the doubled quote the literal would end after the O and leave the rest as broken
        // SQL.
        QTest::newRow("quote doubled") << "customers" << "id" << "" << "name" << "O'Brien"
                                       << "SELECT id FROM [customers] WHERE name = 'O''Brien'";
        // A blank in a name or a reserved word such as group or order would not parse bare, so
        // these fields get brackets while plain names elsewhere stay as they are.
        QTest::newRow("names that cannot stand bare")
            << "order items" << "my col" << "group" << "order" << "1"
            << "SELECT [my col],[group] FROM [order items] WHERE [order] = '1'";
        // An empty key gets no special treatment in the text: the statement stays complete and
        // compares with an empty literal, which no integer id equals.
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
        // The test passes the same two values for every row, O'B and x. The second value appears
        // only where twoFields is true.
        QTest::newRow("one field") << "orders" << "customer" << "" << false << "*"
                                   << "SELECT * FROM [orders] WHERE customer = 'O''B'";
        QTest::newRow("two fields") << "stock" << "maker" << "code" << true << "*"
                                    << "SELECT * FROM [stock] WHERE maker = 'O''B' AND code = 'x'";
        // The flag decides about the AND part, not the target's second field. With the flag set
        // and that field empty, the condition is still written, against the empty name in
        // brackets.
        QTest::newRow("second field only on the key side")
            << "stock" << "maker" << "" << true << "*"
            << "SELECT * FROM [stock] WHERE maker = 'O''B' AND [] = 'x'";
        // The reverse case: the target has a second field, but with the flag off neither that
        // field nor the value x gets into the statement.
        QTest::newRow("second field only on the target side")
            << "stock" << "maker" << "code" << false << "*"
            << "SELECT * FROM [stock] WHERE maker = 'O''B'";
        // The column list goes in exactly as given, without quoting, so it may hold several items
        // and a star.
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
        // The empty first field marks a record that comes from a foreign key; stored relations
        // have their file name there. The child table stands on the first side and the parent on
        // the second.
        const QStringList fk = {"\torders\tcustomer\t\tcustomers\tid\t"};
        // Table names match regardless of case, and the result takes the record's spelling: ORDERS
        // comes back as orders.
        QTest::newRow("forward") << fk << "ORDERS" << "customers" << "orders customer  | customers id ";
        // The selected table stands on the second side of the record, so the sides are swapped.
        // The key side of the result is thus the selected table's side in both directions.
        QTest::newRow("backward") << fk << "customers" << "Orders" << "customers id  | orders customer ";
        QTest::newRow("none") << fk << "orders" << "tags" << "";
        // Both records join the same two tables, and the last one in the list decides: the key
        // field becomes invoice instead of customer.
        QTest::newRow("later record wins")
            << QStringList{fk.first(), "rel.sqlite\torders\tinvoice\t\tcustomers\tid\t"} << "orders"
            << "customers" << "orders invoice  | customers id ";
        // Both sides match here, so the direction has to be settled by rule. Read backwards, id is
        // the key and manager the target, and selecting employee 1 lists the employees who have 1
        // as manager.
        QTest::newRow("self relation reads backwards")
            << QStringList{"\temployees\tmanager\t\temployees\tid\t"} << "employees" << "employees"
            << "employees id  | employees manager ";
        // Split at the tabs, this record has five fields: empty, a, x, empty and b. The two absent
        // ones read as empty, so the target has a table but no fields.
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
        // Empty fields still take their separator when joined. A side without a second field
        // therefore ends in a blank, which is why the expected texts have two blanks before the
        // bar and one at the end. A choice that was not found gives an empty text.
        const QString got = c.found ? QStringList{c.key.table, c.key.field1, c.key.field2}.join(' ')
                                          + " | "
                                          + QStringList{c.target.table, c.target.field1,
                                                        c.target.field2}.join(' ')
                                    : QString();
        QCOMPARE(got, chosen);
    }

    // The columns a chosen record joins. A foreign-key record stands for every pair
    // of the last foreign key that holds it; one that names no parent column takes
    // the parent's key. Rows: id, parent, from, to, "|" between rows.
    void relationColumns_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("related");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("parentKey");
        QTest::addColumn<QString>("columns"); // key columns | target columns
        // One foreign key with the id 0 that points to parent p over two columns, a to x and b to
        // y. Several cases share it, so their results differ only by the record and the direction.
        const QString pair = "0 p a x|0 p b y";
        // A stored relation is taken as written: the foreign key over a and b is there, but the
        // result stays with the one pair the record names.
        QTest::newRow("stored, one field") << "f.db\tc\ta\t\tp\tx\t" << "c" << "p" << pair
                                           << QStringList{} << "a | x";
        // The target gets an empty second name, so both lists keep the same length. That empty
        // name is the blank at the end of the expected text.
        QTest::newRow("stored, second field on the key side only")
            << "f.db\tc\ta\tb\tp\tx\t" << "c" << "p" << "" << QStringList{} << "a b | x ";
        // The record names just the second pair, b to y, yet the result holds both pairs in the
        // order of the foreign key's rows.
        QTest::newRow("two columns, child to parent") << "\tc\tb\t\tp\ty\t" << "c" << "p" << pair
                                                      << QStringList{} << "a b | x y";
        QTest::newRow("two columns, parent to child") << "\tc\tb\t\tp\ty\t" << "p" << "c" << pair
                                                      << QStringList{} << "x y | a b";
        // Keys 0 and 1 both hold a to x for parent p, and the later one, 1, brings b to y along.
        // Key 2 comes last but points to q, so it does not count.
        QTest::newRow("the last foreign key holding the pair")
            << "\tc\ta\t\tp\tx\t" << "c" << "p" << "0 p a x|1 p a x|1 p b y|2 q a x"
            << QStringList{} << "a b | x y";
        // The columns fit, but the rows belong to parent q. With no foreign key left for p, the
        // record's own fields stand.
        QTest::newRow("another parent's key is not taken")
            << "\tc\ta\t\tp\tx\t" << "c" << "p" << "0 q a x|0 q b y" << QStringList{} << "a | x";
        // Child columns pair with the parent's key by position. The key is given as y, x, so a
        // goes with y and b with x, not in the order of the names.
        QTest::newRow("no parent column: the parent's key in its order")
            << "\tc\tb\t\tp\t\t" << "c" << "p" << "3 p a -|3 p b -" << QStringList{"y", "x"}
            << "a b | y x";
        // Seen from the parent, the rowid stands on the key side. The caller passes it as the
        // parent's key when the table declares none.
        QTest::newRow("no parent column: the rowid")
            << "\tc\ta\t\tp\t\t" << "p" << "c" << "0 p a -" << QStringList{"rowid"} << "rowid | a";
        // One child column cannot be paired with a key of two, so nothing is taken from the
        // parent's key and the record's empty target field remains.
        QTest::newRow("no parent column, keys of different sizes: the record")
            << "\tc\ta\t\tp\t\t" << "c" << "p" << "0 p a -" << QStringList{"x", "y"} << "a | ";
        // The choice already has the parent side first for a self-relation, and the foreign key's
        // row, which runs from boss to id, has to be turned round to fit it.
        QTest::newRow("self relation, parent side first")
            << "\te\tboss\t\te\tid\t" << "e" << "e" << "0 e boss id" << QStringList{"id"}
            << "id | boss";
    }
    void relationColumns()
    {
        QFETCH(QString, record);
        QFETCH(QString, table);
        QFETCH(QString, related);
        QFETCH(QString, rows);
        QFETCH(QStringList, parentKey);
        QFETCH(QString, columns);
        StringList list;
        list.append(record);
        const RelationTexts::Choice choice = RelationTexts::chooseRelation(list, table, related);
        // Only a found choice has sides to work with, so a record that does not join the two
        // tables ends the case here.
        QVERIFY(choice.found);
        QList<RelationTexts::ForeignKeyRow> keyRows;
        // Skipping empty parts turns an empty text into no rows at all. Otherwise it would give
        // one row without fields, and reading its second field would run past the end.
        for (const QString& row : rows.split('|', Qt::SkipEmptyParts)) {
            const QStringList f = row.split(' ');
            // The row "3 p a -" becomes id 3, parent p, column a and an empty parent column, which
            // stands for a foreign key that names none.
            keyRows.append({f.at(0).toLongLong(), f.at(1), f.at(2),
                            f.at(3) == "-" ? QString() : f.at(3)});
        }
        const RelationTexts::Columns got =
            RelationTexts::relationColumns(choice, keyRows, parentKey);
        QCOMPARE(got.key.join(' ') + " | " + got.target.join(' '), columns);
    }

    // Rows and tabs clicked as a user does; each case reads the key query's result
    // and the related rows from the file.
    void relatedRowsOfASelectedRow_data()
    {
        // The key text is looked up in keyColumn of the main grid to pick the row, and shown is
        // compared with shownColumn of the second grid. The key need not be the table's key: parts
        // are picked by their label.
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
        // The two tables have no foreign key between them, so the stored record alone joins them.
        // The nut has maker acme and code x2, and shed is the one stock row with both.
        QTest::newRow("two fields, stored relation wins")
            << "parts" << 2 << "nut" << "stock"
            << "SELECT * FROM [stock] WHERE maker = 'acme' AND code = 'x2'" << 0
            << QStringList{"shed"};
        // The first key column alone would find both acme parts.
        QTest::newRow("two key columns: the kept rowid")
            << "parts" << 2 << "bolt" << "stock"
            << "SELECT * FROM [stock] WHERE maker = 'acme' AND code = 'x1'" << 0
            << QStringList{"hall", "loft"};
        // The label 'red' belongs to code 'r', which the first and third notes carry. The fourth
        // note has 'red' itself as its tag and would turn up if the first column were taken for
        // the key.
        QTest::newRow("key not in the first column")
            << "tags" << 0 << "red" << "notes" << "SELECT * FROM [notes] WHERE tag = 'r'" << 0
            << QStringList{"first", "third"};
        QTest::newRow("no primary key: the kept rowid")
            << "notes" << 0 << "second" << "tags" << "SELECT * FROM [tags] WHERE code = 'b'" << 0
            << QStringList{"blue"};
        // A foreign key over two columns matches on both, in either direction.
        QTest::newRow("two-column foreign key, parent to children")
            << "plant" << 2 << "n1" << "machine"
            << "SELECT * FROM [machine] WHERE site = 'north' AND line = '1'" << 0
            << QStringList{"press", "saw"};
        QTest::newRow("two-column foreign key, child to parent")
            << "machine" << 0 << "lathe" << "plant"
            << "SELECT * FROM [plant] WHERE site = 'south' AND line = '1'" << 2
            << QStringList{"s1"};
        // A foreign key that names no parent column refers to the parent's primary
        // key, in the key's own order; with none declared, to its rowid.
        QTest::newRow("to the parent's two-column key, child to parent")
            << "crew" << 0 << "ann" << "plant"
            << "SELECT * FROM [plant] WHERE site = 'south' AND line = '1'" << 2
            << QStringList{"s1"};
        QTest::newRow("to the parent's two-column key, parent to children")
            << "plant" << 2 << "s1" << "crew"
            << "SELECT * FROM [crew] WHERE site = 'south' AND line = '1'" << 0
            << QStringList{"ann"};
        QTest::newRow("to the parent's key, child to parent")
            << "book" << 0 << "atlas" << "shelf" << "SELECT * FROM [shelf] WHERE code = 's2'" << 0
            << QStringList{"attic"};
        QTest::newRow("to the parent's key, parent to children")
            << "shelf" << 0 << "attic" << "book" << "SELECT * FROM [book] WHERE shelf = 's2'" << 0
            << QStringList{"atlas", "codex"};
        // The box table has no primary key, so the pen's value 2 refers to the second box
        // inserted, which has rowid 2.
        QTest::newRow("to the rowid of a parent without a key, child to parent")
            << "item" << 0 << "pen" << "box" << "SELECT * FROM [box] WHERE rowid = '2'" << 0
            << QStringList{"blue box"};
        QTest::newRow("to the rowid of a parent without a key, parent to children")
            << "box" << 0 << "blue box" << "item" << "SELECT * FROM [item] WHERE box = '2'" << 0
            << QStringList{"pen", "ink"};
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

        // Declared before the window so that it is destroyed after it and is still in place while
        // the window closes.
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        // Counted after opening, and compared only as a difference: the log is shared by all
        // windows, so it may already hold entries from earlier tests.
        const int errors = errorLogCount();
        selectSchemaRow(w, table);
        chooseTab(w, tab);
        DataGrid* main = w.ListboxDaten();
        // Selecting the row starts the lookup. It comes last because the tab chosen before it
        // decides which table the lookup goes to.
        main->setListIndex(gridRow(main, keyColumn, key));
        QCOMPARE(w.SearchControlSQLsubdaten()->text(), sql);
        QCOMPARE(w.CurrentSubTable, tab);
        QCOMPARE(column(w.ListboxDatenSubrecords(), shownColumn), shown);
        // The caption always uses the plural, so a single related row reads "1 Records".
        QCOMPARE(w.BevelButtonSubRecords()->text(), QString::number(shown.size()) + " Records");
        QCOMPARE(errorLogCount(), errors);
        // Filling the second grid must not take the focus away from the main one. The cast gives
        // both sides of the comparison the same pointer type.
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(main));
    }

    // A key over two columns finds the selected row's record by both of them,
    // whichever order the grid shows them in, with or without the rowid.
    void relatedRowsOfARecordKeyedByTwoColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("statement"); // empty: the table's own SELECT
        QTest::addColumn<QString>("selected");  // PlaylistId|TrackId
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("shown");
        // Playlist 1 has three tracks and track 1 is in two playlists, so neither column alone
        // tells which record is selected.
        QTest::newRow("without rowid, whole table")
            << "PlaylistTrack" << "" << "1|1" << "track" << "SELECT * FROM [track] WHERE TrackId = '1'"
            << QStringList{"For Those About To Rock"};
        QTest::newRow("without rowid, one playlist")
            << "PlaylistTrack" << "SELECT * FROM [PlaylistTrack] WHERE PlaylistId = 1" << "1|1"
            << "track" << "SELECT * FROM [track] WHERE TrackId = '1'"
            << QStringList{"For Those About To Rock"};
        // Here the first column shows the track. Read by position, the values 2 and 1 would mean
        // playlist 2 with track 1, a record that exists too, and the wrong track would be shown
        // without an error.
        QTest::newRow("without rowid, key columns swapped")
            << "PlaylistTrack" << "SELECT TrackId, PlaylistId FROM PlaylistTrack" << "1|2" << "track"
            << "SELECT * FROM [track] WHERE TrackId = '2'" << QStringList{"Balls to the Wall"};
        QTest::newRow("without rowid, to the playlist")
            << "PlaylistTrack" << "" << "2|1" << "playlist"
            << "SELECT * FROM [playlist] WHERE PlaylistId = '2'" << QStringList{"Movies"};
        // The table has rowids, but this statement does not fetch them, so the record has to be
        // found by the two key columns shown in the grid.
        QTest::newRow("rowid table, rows without rowids")
            << "PlaylistTrackR" << "SELECT PlaylistId, TrackId FROM PlaylistTrackR WHERE PlaylistId = 1"
            << "1|1" << "track" << "SELECT * FROM [track] WHERE TrackId = '1'"
            << QStringList{"For Those About To Rock"};
        QTest::newRow("rowid table, the kept rowid")
            << "PlaylistTrackR" << "" << "1|2" << "track" << "SELECT * FROM [track] WHERE TrackId = '2'"
            << QStringList{"Balls to the Wall"};
    }
    void relatedRowsOfARecordKeyedByTwoColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, statement);
        QFETCH(QString, selected);
        QFETCH(QString, tab);
        QFETCH(QString, sql);
        QFETCH(QStringList, shown);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(dir_.filePath("playlists.sqlite")));
        const int errors = errorLogCount();
        selectSchemaRow(w, table);
        // The statement is typed after the table is selected because selecting a table fills the
        // grid with that table's own rows. Setting the text is one step and running it the other.
        if (!statement.isEmpty()) {
            w.SearchControlSQLdaten()->setText(statement);
            w.SearchControlSQLdaten_Suche();
        }
        chooseTab(w, tab);
        DataGrid* main = w.ListboxDaten();
        const int row = gridRowShowing(main, {"PlaylistId", "TrackId"}, selected.split('|'));
        // A row that is not found would be passed on as -1 and clear the selection, so the case
        // stops here with a clearer failure.
        QVERIFY(row >= 0);
        main->setListIndex(row);
        QCOMPARE(w.SearchControlSQLsubdaten()->text(), sql);
        // Column 1 is the Name column in both target tables, track and playlist.
        QCOMPARE(column(w.ListboxDatenSubrecords(), 1), shown);
        QCOMPARE(errorLogCount(), errors);
    }

    // Where the grid does not show what tells the selected row's record, no
    // record's related rows are shown in its place, and the error log says why.
    void relatedRowsOfAnUntoldRecord_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        // The grid shows the playlist but not the track. Three records share PlaylistId 1, so
        // picking any one of them could show the wrong track.
        QTest::newRow("without rowid, one key column shown")
            << "PlaylistTrack" << "SELECT PlaylistId, 'x' AS note FROM PlaylistTrack"
            << "The related records are not shown: the grid does not show every column of the key "
               "of PlaylistTrack (PlaylistId, TrackId), which would find the selected row's record.";
        // This table has rowids as well as a key of two columns, so the message names both ways in
        // which the record could have been found.
        QTest::newRow("rowid table, one key column shown")
            << "PlaylistTrackR" << "SELECT PlaylistId FROM PlaylistTrackR"
            << "The related records are not shown: the grid shows neither the rowid of the "
               "selected row nor every column of the key of PlaylistTrackR (PlaylistId, TrackId), "
               "which would find its record.";
        // With no primary key declared, the rowid is the only way to find the record, and the
        // message mentions no key columns.
        QTest::newRow("no key, no rowid shown")
            << "loose" << "SELECT name FROM loose"
            << "The related records are not shown: the grid does not show the rowid of the "
               "selected row, the only key of loose to find its record by.";
    }
    void relatedRowsOfAnUntoldRecord()
    {
        QFETCH(QString, table);
        QFETCH(QString, statement);
        QFETCH(QString, message);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(dir_.filePath("playlists.sqlite")));
        selectSchemaRow(w, table);
        w.SearchControlSQLdaten()->setText(statement);
        w.SearchControlSQLdaten_Suche();
        // The tab has to be one the table really has: loose refers to playlist alone, while the
        // two other tables also refer to track.
        chooseTab(w, table == "loose" ? "playlist" : "track");
        DataGrid* main = w.ListboxDaten();
        // Counted just before the row is selected, so the one new entry can only come from the
        // lookup.
        const int errors = errorLogCount();
        main->setListIndex(0);
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(errorEntry(0, WindowErrorlog::ColError), QString("262691"));
        QCOMPARE(errorEntry(0, WindowErrorlog::ColDescription), message);
        QCOMPARE(errorEntry(0, WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseRelation"));
        // No key query is run in this case, so the entry carries the statement that filled the
        // grid.
        QCOMPARE(errorEntry(0, WindowErrorlog::ColStatement), statement);
        // The second grid loses its columns as well as its rows. The table name and the statement
        // are cleared with it, so nothing on screen refers to an earlier lookup.
        QCOMPARE(w.ListboxDatenSubrecords()->rows(), 0);
        QCOMPARE(w.ListboxDatenSubrecords()->columns(), 0);
        QCOMPARE(w.CurrentSubTable, QString());
        QCOMPARE(w.SearchControlSQLsubdaten()->text(), QString());
        QVERIFY(seam->calls.isEmpty());
    }

    void tabsFollowTheTable()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        CustomTabPanelTabs* tabs = w.TabPanelRelationen();
        // Reads the captions anew at each call, since the set of tabs changes with every table
        // selected.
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
        // The self-relation could be read in both directions, yet it gives a single tab.
        selectSchemaRow(w, "employees");
        QCOMPARE(captions(), QStringList{"employees"});
        selectSchemaRow(w, "customers");
        QCOMPARE(captions(), QStringList{"orders"});

        // A tab chosen with no row selected loads nothing; with a row it does.
        DataGrid* main = w.ListboxDaten();
        tabs->setValue(0);
        QCOMPARE(w.ListboxDatenSubrecords()->rows(), 0);
        // Customer 3 has no orders. The second grid is as empty as before the row was selected, so
        // only the statement shows that the lookup ran.
        main->setListIndex(gridRow(main, 0, "3"));
        QCOMPARE(w.SearchControlSQLsubdaten()->text(),
                 QString("SELECT * FROM [orders] WHERE customer = '3'"));
        QCOMPARE(w.ListboxDatenSubrecords()->rows(), 0);
        // Taking the selection away clears the table name and the statement, and the delete button
        // goes off with them.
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
        // The same grid object serves every table and statement below, so the pointer is fetched
        // once.
        DataGrid* main = w.ListboxDaten();

        // An order without a customer: the key query finds NULL.
        selectSchemaRow(w, "orders");
        int before = errorLogCount();
        // No tab is chosen in this test. The lookup uses the tab that is current once the table is
        // selected, which for orders leads to customers.
        main->setListIndex(gridRow(main, 0, "13"));
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(errorEntry(0, WindowErrorlog::ColError), QString("262691"));
        QCOMPARE(errorEntry(0, WindowErrorlog::ColDescription), QString("Do not find the Relations field."));
        QCOMPARE(errorEntry(0, WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseRelation"));
        // The key query did run and found NULL, so it is the statement in the entry. Where no key
        // query runs, the entry has the grid's statement instead, as in the next case.
        QCOMPARE(errorEntry(0, WindowErrorlog::ColStatement),
                 QString("SELECT customer FROM [orders] WHERE id = '13'"));
        QCOMPARE(w.ListboxDatenSubrecords()->rows(), 0);
        QCOMPARE(w.CurrentSubTable, QString());

        // A typed statement without the key column and without rowids: no key
        // query runs, and the entry says why.
        w.SearchControlSQLdaten()->setText("SELECT total FROM orders");
        w.SearchControlSQLdaten_Suche();
        before = errorLogCount();
        main->setListIndex(0);
        QCOMPARE(errorLogCount(), before + 1);
        QCOMPARE(errorEntry(0, WindowErrorlog::ColError), QString("262691"));
        QCOMPARE(errorEntry(0, WindowErrorlog::ColDescription),
                 QString("The related records are not shown: the grid shows neither the rowid of "
                         "the selected row nor the key of orders (id), which would find its record."));
        QCOMPARE(errorEntry(0, WindowErrorlog::ColStatement), QString("SELECT total FROM orders"));
        QCOMPARE(w.ListboxDatenSubrecords()->rows(), 0);

        // A relation field that is not there.
        w.ArrayRelationen.append("rel.sqlite\torders\tnosuch\t\tcustomers\tid\t");
        // Going to another table and back loads orders afresh. The typed statement had left only
        // the total column in the grid, and the search below needs id in column 0.
        selectSchemaRow(w, "customers");
        selectSchemaRow(w, "orders");
        before = errorLogCount();
        main->setListIndex(gridRow(main, 0, "10"));
        // The refused query logs the engine's error first and the lookup's own entry second. The
        // newest entry has age 0, so the engine's error is found at age 1.
        QCOMPARE(errorLogCount(), before + 2);
        const QString keySql = "SELECT nosuch FROM [orders] WHERE id = '10'";
        QCOMPARE(errorEntry(0, WindowErrorlog::ColError), QString("262691"));
        QCOMPARE(errorEntry(0, WindowErrorlog::ColStatement), keySql);
        QCOMPARE(errorEntry(1, WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseRelation"));
        QCOMPARE(errorEntry(1, WindowErrorlog::ColStatement), keySql);
        // Only the column name is looked for, so the test does not depend on the engine's wording.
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
        // The bolt's two stock rows are hall and loft, records 1 and 4 of the table. Their places
        // in the second grid, 0 and 1, thus differ from their order in the file.
        main->setListIndex(gridRow(main, 2, "bolt"));
        DataGrid* sub = w.ListboxDatenSubrecords();
        QCOMPARE(column(sub, 0), QStringList({"hall", "loft"}));
        // Place, maker, code and amount: the rowid kept for editing does not appear as a column of
        // its own.
        QCOMPARE(sub->columns(), 4);
        // The edit in the grid's second row has to reach loft, record 4. Counting rows instead of
        // using the rowid would write to yard, the second record.
        QVERIFY(editTo(sub, 1, 3, "12"));
        // Reads every stock row back from the file, so a write to the wrong record would show as
        // well as one that did not arrive.
        QCOMPARE(query(file_, QString(), "SELECT place || '=' || amount FROM stock ORDER BY rowid"),
                 QString("hall=5,yard=7,shed=9,loft=12"));
        // The quote in the new value must reach the file as part of the text and not end an SQL
        // literal.
        QVERIFY(editTo(sub, 0, 0, "h'all"));
        QCOMPARE(query(file_, QString(), "SELECT place FROM stock WHERE rowid = 1"), QString("h'all"));
        QVERIFY(seam->calls.isEmpty());
        QVERIFY(editTo(sub, 0, 0, "hall"));
    }
};

// Supplies main with the application object that widgets need. The moc include below is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRelatedRecords)
#include "tst_relatedrecords.moc"
