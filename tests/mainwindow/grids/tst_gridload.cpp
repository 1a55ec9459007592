/*
 * Runs statements through a real WindowDelvorant and checks what its main grid and its related
 * grid show, keep and allow to be edited. Before the first test one small SQLite file is written,
 * and most tests open it by its path, so a test that changed its rows would disturb the ones after
 * it; tests that need another encoding or write rows make files of their own. A window test builds
 * the dialog seam first, then the window, opens a file, loads by a direct call, a schema row or a
 * typed statement, and reads back grids, buttons, fields and tabs. The error log may already hold
 * entries from earlier tests, so its count is taken before a load and compared afterwards.
 */
#include "app/windowerrorlog.h"
#include "controls/customtabpaneltabs.h"
#include "controls/mysearchcontrol.h"
#include "controls/classbuttons.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"

#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro and Clang through __has_feature. Both ways
// lead to the one name that the memory test asks for.
#define GRID_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The question stands in an #if of its own because a preprocessor without __has_feature could not
// parse it, even behind a defined() in the same condition.
#define GRID_TEST_ASAN 1
#endif
#endif

using namespace fixture;

namespace {

// A text of n copies of one character, written as SQL.
QString repeated(int n, const QString& character)
{
    // The engine builds the text, so the statement stays short however long the value is.
    // zeroblob(3) is three zero bytes, hex writes them as 000000, and replacing each 00 by x gives
    // xxx. The character is put between single quotes as it is, so it must not be a quote itself.
    return QStringLiteral("replace(hex(zeroblob(%1)), '00', '%2')").arg(n).arg(character);
}

// The process's address space in bytes, as the kernel counts it; 0 when unknown.
rlim_t addressSpace()
{
    // This file exists on Linux; elsewhere opening it fails and the answer is 0, on which the
    // memory test skips itself.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report a size of 0, so a loop that waits for the end of the file could
    // stop at once; reading everything first avoids that. From a line such as "VmSize: 2048 kB"
    // the label's seven characters are cut off, and the first word, 2048, times 1024 gives 2097152
    // bytes.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    return 0;
}

} // namespace

// Loading results into the main window's two grids: what a load shows, which rows
// keep their rowids and which cells can be edited, failures, emptying, the
// relation tabs that follow a load, and the main grid's selection.
class TestGridLoad : public QObject
{
    Q_OBJECT

private:
    // The directory and the databases in it are removed when the test object is destroyed.
    QTemporaryDir dir_;
    // The shared database, set once by initTestCase.
    QString file_;
    // The time a load takes differs from run to run, so just its form is checked: whole seconds, a
    // point and exactly five decimals.
    const QRegularExpression speed_{QStringLiteral("^\\d+\\.\\d{5} Seconds$")};

    // Reads the headings through the model, column by column. Comparing the list therefore checks
    // the number of columns as well as their order.
    static QStringList headings(const DataGrid* grid)
    {
        QStringList out;
        for (int c = 0; c < grid->columns(); ++c)
            out << grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }

    // The texts the cells of one row show, from left to right. A NULL and an empty text look the
    // same here; cellsOfValues tells them apart by their kind.
    static QStringList rowTexts(const DataGrid* grid, int row)
    {
        QStringList out;
        for (int c = 0; c < grid->columns(); ++c)
            out << grid->cell(row, c);
        return out;
    }

private slots:
    // Qt Test calls this once before the first test, and a failure here keeps the tests from
    // running.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath("grids.sqlite");
        // The rows are chosen so that mix-ups show. Keys start at 7 and the rowid in loose is 5,
        // so a rowid cannot pass for a row's position. In codes, b is inserted before a, so rowid
        // 1 belongs to b and not to the first key in sorted order. The long note has one character
        // more than the 102400 that are still shown in full, and Items refers to people in two
        // spellings.
        QVERIFY(makeDatabase(
            file_, QString(),
            "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT, note TEXT, data BLOB);"
            "CREATE INDEX people_name ON people(name);"
            "INSERT INTO people VALUES (7, 'Anna', 'first', X'00FF10'),"
            "  (8, 'Bert', NULL, CAST('h\u00e9llo' AS BLOB)),"
            "  (9, 'Anna', " + repeated(102401, "x") + ", NULL);"
            "CREATE TABLE codes (code TEXT PRIMARY KEY, label TEXT);"
            "INSERT INTO codes VALUES ('b', 'Bee'), ('a', 'Ay');"
            "CREATE TABLE loose (a TEXT, b INTEGER);"
            "INSERT INTO loose (rowid, a, b) VALUES (5, 'x', 1);"
            "CREATE TABLE compact (code TEXT PRIMARY KEY, n INTEGER) WITHOUT ROWID;"
            "INSERT INTO compact VALUES ('k', 3);"
            "CREATE VIEW people_view AS SELECT id, name FROM people;"
            "CREATE TABLE orders (id INTEGER PRIMARY KEY, person INTEGER REFERENCES people(id),"
            "  total REAL);"
            "INSERT INTO orders VALUES (1, 7, 2.5), (2, 8, 10);"
            "CREATE TABLE Items (id INTEGER PRIMARY KEY, person INTEGER REFERENCES PEOPLE(id),"
            "  owner INTEGER REFERENCES people(id));"
            "CREATE TABLE staff (id INTEGER PRIMARY KEY, boss INTEGER REFERENCES staff(id));"));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        // The value counts microseconds: 2130 divided by 1,000,000 is 0.00213, written with five
        // decimals even where they are zeros.
        QTest::newRow("speed 2130 us") << "speed" << qint64(2130) << "0.00213 Seconds";
        QTest::newRow("speed 2.5 s") << "speed" << qint64(2500000) << "2.50000 Seconds";
        QTest::newRow("speed 0") << "speed" << qint64(0) << "0.00000 Seconds";
        QTest::newRow("size 0") << "size" << qint64(0) << "0";
        // Sizes are megabytes of 1,048,576, rounded to two decimals with trailing zeros dropped:
        // 5000 gives 0.0048 and so 0.
        QTest::newRow("size 5000") << "size" << qint64(5000) << "0";
        // 10485 is just under a hundredth of a megabyte, 0.009999, so this row tells rounding from
        // cutting off, which would give 0.
        QTest::newRow("size 10485") << "size" << qint64(10485) << "0.01";
        QTest::newRow("size 52428") << "size" << qint64(52428) << "0.05";
        QTest::newRow("size 1 MB") << "size" << qint64(1048576) << "1";
        QTest::newRow("size 1.5 MB") << "size" << qint64(1572864) << "1.5";
        QTest::newRow("size 3932160") << "size" << qint64(3932160) << "3.75";
        // 102401 / 1024 is a little over 100, and the fraction is rounded away.
        QTest::newRow("placeholder 102401") << "placeholder" << qint64(102401) << "100 KB, BLOB or TEXT";
        QTest::newRow("placeholder 1 MB") << "placeholder" << qint64(1048576) << "1024 KB, BLOB or TEXT";
    }

    void texts()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        // The functions are called without a window, so a failure here points at the formatting
        // and not at the load. A kind other than speed or size is taken as a placeholder.
        if (kind == "speed")
            QCOMPARE(GridTexts::speedCaption(value), expected);
        else if (kind == "size")
            QCOMPARE(GridTexts::dataSize(value), expected);
        else
            QCOMPARE(GridTexts::sizePlaceholder(value), expected);
    }

    void loadShowsResult()
    {
        // Built before the window and so destroyed after it, which keeps the seam in place while
        // the window closes.
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        DataGrid* grid = w.ListboxDaten();
        const int errors = errorLogCount();

        // The join brings together what a display could get wrong: an alias as heading, a NULL
        // note, real numbers and a value in exponent form.
        const QString sql = "SELECT o.id, o.total, p.name AS who, p.note, 1e20 AS big "
                            "FROM orders o JOIN people p ON p.id = o.person ORDER BY o.id";
        w.DatabaseDaten("orders", sql);
        QCOMPARE(w.CurrentTable, QString("orders"));
        QCOMPARE(w.CurrentTablePrimaryKey, QString("id"));
        QCOMPARE(w.SearchControlSQLdaten()->text(), sql);
        QVERIFY2(speed_.match(w.BevelButtonSpeed()->text()).hasMatch(),
                 qPrintable(w.BevelButtonSpeed()->text()));
        QVERIFY(w.CurrentRecordSet);
        QCOMPARE(headings(grid), QStringList({"id", "total", "who", "note", "big"}));
        QCOMPARE(grid->rows(), 2);
        // The engine's own texts; NULL is empty.
        QCOMPARE(rowTexts(grid, 0), QStringList({"1", "2.5", "Anna", "first", "1.0e+20"}));
        // The column total is declared REAL, so the 10 that was inserted is stored as a real
        // number and the engine writes it as 10.0.
        QCOMPARE(rowTexts(grid, 1), QStringList({"2", "10.0", "Bert", "", "1.0e+20"}));
        QCOMPARE(w.BevelButtonRecords()->text(), QString("2 Records"));
        QCOMPARE(w.BevelButtonRecords()->toolTip(), QString("0 MB"));
        for (int c = 0; c < grid->columns(); ++c)
            QCOMPARE(grid->columnWidth(c), 120);

        // A column the user widened is 120 wide again after the next load; a result
        // without rows still shows its headings.
        grid->horizontalHeader()->resizeSection(0, 300);
        // WHERE 0 lets no row through, yet the statement still has column names to show.
        typeAndRun(w, "SELECT * FROM loose WHERE 0");
        QCOMPARE(headings(grid), QStringList({"a", "b"}));
        QCOMPARE(grid->rows(), 0);
        QCOMPARE(grid->columnWidth(0), 120);
        QCOMPARE(w.BevelButtonRecords()->text(), QString("0 Records"));
        QCOMPARE(w.BevelButtonRecords()->toolTip(), QString("0 MB"));
        // A typed statement does not change the current table, although this one reads from loose.
        QCOMPARE(w.CurrentTable, QString("orders"));

        // The caption has one form for every count, so a single row also reads "1 Records".
        typeAndRun(w, "SELECT * FROM loose");
        QCOMPARE(w.BevelButtonRecords()->text(), QString("1 Records"));
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Whether a value is shown and the data size count characters: an a-umlaut
    // takes two bytes but is one character. A placeholder gives the bytes.
    void longValues_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("megabytes");
        // An empty third value means that the cell shows the text itself. 102400 characters are
        // the longest text shown in full here, although these take 204800 bytes.
        QTest::newRow("102400 umlauts in full") << 102400 << "\u00e4" << QString() << "0.1 MB";
        // One character more turns the cell into a placeholder. 204802 bytes are 200 KB, while the
        // data size counts 102401 characters and stays at 0.1 MB; counting bytes would give 0.2.
        QTest::newRow("102401 umlauts") << 102401 << "\u00e4" << "200 KB, BLOB or TEXT" << "0.1 MB";
        QTest::newRow("1 MB of umlauts") << 1048576 << "\u00e4" << "2048 KB, BLOB or TEXT" << "1 MB";
        QTest::newRow("102401 plain letters") << 102401 << "x" << "100 KB, BLOB or TEXT" << "0.1 MB";
    }

    void longValues()
    {
        QFETCH(int, length);
        QFETCH(QString, character);
        QFETCH(QString, shown);
        QFETCH(QString, megabytes);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        // No table is named, so the result belongs to none; here just the text and its size
        // matter.
        w.DatabaseDaten(QString(), "SELECT " + repeated(length, character) + " AS v");
        DataGrid* grid = w.ListboxDaten();
        QCOMPARE(grid->rows(), 1);
        // One QChar is enough because the characters used here are single UTF-16 units. A sign
        // outside the basic plane needs two units and could not be rebuilt this way.
        const QString expected = shown.isEmpty() ? QString(length, character.at(0)) : shown;
        QCOMPARE(grid->cell(0, 0), expected);
        QCOMPARE(w.BevelButtonRecords()->toolTip(), megabytes);
    }

    // A size placeholder gives what the value holds in the file, in KB rounded:
    // the engine's length(CAST(x AS BLOB)) / 1024, a text in the database's
    // encoding, a blob as it is; the column still takes it as a placeholder.
    void placeholderSizes_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("kilobytes");
        QTest::newRow("plain letters") << "UTF-8" << repeated(102401, "x") << 100;
        QTest::newRow("two-byte letters") << "UTF-8" << repeated(102401, "\u00e4") << 200;
        // 150000 signs of three bytes make 450000 bytes, and 450000 / 1024 is 439.45, so 439.
        QTest::newRow("three-byte signs") << "UTF-8" << repeated(150000, "\u20ac") << 439;
        QTest::newRow("four-byte signs") << "UTF-8" << repeated(102401, "\U0001F600") << 400;
        // 102000 bytes and 1000 letters of two bytes make 104000 bytes, or 101.56 KB, rounded up
        // to 102. The 103000 characters are over the limit for showing the text.
        QTest::newRow("mixed") << "UTF-8" << repeated(102000, "x") + " || " + repeated(1000, "\u00e4")
                               << 102;
        // 60000 bytes are 58.59 KB, rounded to 59. The blob gets a placeholder although it has
        // fewer than 102400 bytes; as hexadecimal digits in X'' it would take 120003 characters.
        QTest::newRow("blob") << "UTF-8" << "zeroblob(60000)" << 59;
        QTest::newRow("blob of 1 MB") << "UTF-8" << "zeroblob(1048576)" << 1024;
        // In UTF-16 a plain letter takes two bytes, so the same text is 200 KB here and 100 KB in
        // the UTF-8 row above.
        QTest::newRow("UTF-16, plain letters") << "UTF-16le" << repeated(102401, "x") << 200;
        // A sign outside the basic plane takes four bytes in both encodings, as a surrogate pair
        // here, so the size equals that of the UTF-8 row.
        QTest::newRow("UTF-16, four-byte signs") << "UTF-16be" << repeated(102401, "\U0001F600") << 400;
    }
    void placeholderSizes()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, value);
        QFETCH(int, kilobytes);
        // Rows with the same encoding share a file name and run one after another.
        const QString file = dir_.filePath("sizes-" + encoding + ".sqlite");
        // The file of the row before must go: SQLite takes an encoding just while a database is
        // still empty, and the table could not be created twice.
        QFile::remove(file);
        // The column v has no declared type, so the value is stored as it comes, a blob as a blob.
        QVERIFY(makeDatabase(file, QString(),
                             "PRAGMA encoding = '" + encoding + "';"
                             "CREATE TABLE big (id INTEGER PRIMARY KEY, v);"
                             "INSERT INTO big VALUES (1, " + value + ");"));
        // The engine confirms the expected number before the grid is judged. Its division drops
        // the fraction, so adding 512 first rounds to the nearest: (60000 + 512) / 1024 is 59,
        // without it 58.
        QCOMPARE(query(file, QString(), "SELECT (length(CAST(v AS BLOB)) + 512) / 1024 FROM big"),
                 QString::number(kilobytes));

        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        selectSchemaRow(w, "big");
        DataGrid* grid = w.ListboxDaten();
        QCOMPARE(grid->rows(), 1);
        QCOMPARE(grid->cell(0, 1), QString::number(kilobytes) + " KB, BLOB or TEXT");
        // Being a placeholder blocks this cell alone; the key in the same row stays editable.
        QVERIFY(!grid->result().isEditable(0, 1));
        QVERIFY(grid->result().isEditable(0, 0));
        QVERIFY(seam->calls.isEmpty());
    }

    void wideResult()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        QStringList columns;
        // The names count from 1 and grid columns from 0, so c256 is column 255.
        for (int k = 1; k <= 300; ++k)
            columns << QStringLiteral("s AS c%1").arg(k);
        // Every value holds 10,000 characters: 256 of them make 2.44 MB, 300 would
        // make 2.86 MB.
        w.DatabaseDaten(QString(), "WITH v(s) AS (SELECT " + repeated(10000, "y") + ") SELECT "
                                       + columns.join(", ") + " FROM v");
        DataGrid* grid = w.ListboxDaten();
        // The grid keeps its full number of columns, also past the last one it fills.
        QCOMPARE(grid->columns(), 300);
        QCOMPARE(grid->rows(), 1);
        const QStringList shown = headings(grid);
        QCOMPARE(shown.at(0), QString("c1"));
        QCOMPARE(shown.at(255), QString("c256"));
        QCOMPARE(grid->cell(0, 255), QString(10000, 'y'));
        // The first two columns past the filled ones and the very last: their headings and cells
        // stay empty.
        for (int c : {256, 257, 299}) {
            QCOMPARE(shown.at(c), QString());
            QCOMPARE(grid->cell(0, c), QString());
        }
        // The size counts the 256 values that were taken over; had the others been counted too, it
        // would be 2.86 MB.
        QCOMPARE(w.BevelButtonRecords()->toolTip(), QString("2.44 MB"));
    }

    // Which loads keep their rows' rowids, and which cells of the first row can be
    // edited ('1'), cannot ('0') or are not judged here ('?').
    void rowidsAndEditability_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("rowids");
        QTest::addColumn<qint64>("firstRowid");
        QTest::addColumn<QString>("editable");
        // QVERIFY and QCOMPARE later fetch these values by type, so the C strings are turned into
        // QString here to match the declared columns. Where no rowids are expected, firstRowid is
        // -1 and is not compared.
        auto row = [](const char* name, const char* table, const char* typed, bool rowids,
                      qint64 firstRowid, const char* editable) {
            QTest::newRow(name) << QString(table) << QString(typed) << rowids << firstRowid
                                << QString(editable);
        };
        // The schema list's own statement.
        row("integer key table", "people", "", true, 7, "1110");
        // The key is a text, but the table has a rowid beside it, and the schema list's load keeps
        // it without showing it. The first row is b, inserted first.
        row("text key table", "codes", "", true, 1, "11");
        row("table without key", "loose", "", true, 5, "11");
        // A WITHOUT ROWID table has no number that an edit could use to find the row again, and
        // the same holds for a view.
        row("without rowid", "compact", "", false, -1, "00");
        row("view", "people_view", "", false, -1, "00");
        // Typed statements.
        row("key first", "people", "SELECT id, name FROM people", true, 7, "11");
        // The engine names the rowid after the key column it stands for.
        row("rowid for the key", "people", "SELECT rowid, name FROM people", true, 7, "11");
        // The cells headed k and n do not carry the name of a column in the table, so they cannot
        // be edited; note kept its name and can.
        row("aliases", "people", "SELECT id AS k, name AS n, note FROM people", true, 7, "001");
        // Bert comes first in descending order, so the rowid must follow the row and not its place
        // in the table.
        row("sorted", "people", "SELECT id, name FROM people ORDER BY name DESC", true, 8, "11");
        // Two rows are named Anna. Entries of an index that are equal stand in the order of their
        // rowids, so 7 comes before 9.
        row("index lookup", "people", "SELECT id, name, note FROM people WHERE name = 'Anna'",
            true, 7, "111");
        // The index on name also holds the rowid, which is the id, so the engine can answer
        // without reading the table itself. The rowids must be kept in this case too.
        row("covering index", "people", "SELECT id, name FROM people WHERE name = 'Bert'", true, 8,
            "11");
        // The rowids of a typed statement come from its first column. With the key in second place
        // the load has none, and no cell can be edited.
        row("key not first", "people", "SELECT name, id FROM people", false, -1, "00");
        // The values equal the keys, but an expression is no longer the key column.
        row("expression first", "people", "SELECT id + 0, name FROM people", false, -1, "00");
        row("join", "people",
            "SELECT people.id, people.name, orders.total FROM people "
            "JOIN orders ON orders.person = people.id", false, -1, "000");
        // With two orders the result has four rows, and each order appears twice. An edit of one
        // would leave its double showing the old value.
        row("self join", "orders", "SELECT a.id, a.total FROM orders a, orders b", false, -1, "00");
        // Both sides can be read from the index here, so the double use of people must also be
        // noticed when the table itself is not opened.
        row("self join read from an index", "people", "SELECT a.id, a.name FROM people a, people b",
            false, -1, "00");
        row("self join over an index", "people",
            "SELECT a.id, a.name FROM people a JOIN people b ON b.name = a.name", false, -1, "00");
        // The id beside the count is taken from some row of the group; a row of this result does
        // not stand for one row of the table.
        row("aggregate", "people", "SELECT id, count(*) FROM people", false, -1, "00");
        row("group by", "people", "SELECT id, name FROM people GROUP BY name", false, -1, "00");
        // The ids are those of orders while people is the current table. Taken as rowids, they
        // could lead an edit to an unrelated person.
        row("another table", "people", "SELECT id, total FROM orders", false, -1, "00");
        // The leading rowid is not a column of the table, so its own cell is left unjudged; what
        // counts is that the columns after it become editable.
        row("text key: rowid", "codes", "SELECT rowid, code, label FROM codes", true, 1, "?11");
        // The same columns without the rowid: a typed statement gets none added, and a text key
        // does not serve as one.
        row("text key: key", "codes", "SELECT code, label FROM codes", false, -1, "00");
        row("no key: rowid", "loose", "SELECT rowid, a, b FROM loose", true, 5, "?11");
        row("no key: columns", "loose", "SELECT a, b FROM loose", false, -1, "00");
        row("without rowid typed", "compact", "SELECT code, n FROM compact", false, -1, "00");
        row("view typed", "people_view", "SELECT id, name FROM people_view", false, -1, "00");
    }

    void rowidsAndEditability()
    {
        QFETCH(QString, table);
        QFETCH(QString, typed);
        QFETCH(bool, rowids);
        QFETCH(qint64, firstRowid);
        QFETCH(QString, editable);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        const int errors = errorLogCount();
        // Selecting the row runs the schema list's own statement and sets the current table,
        // against which a typed statement is then judged.
        selectSchemaRow(w, table);
        QCOMPARE(w.SearchControlSQLdaten()->text(), "SELECT * FROM [" + table + "]");
        // An empty text means that the schema list's load itself is under test.
        if (!typed.isEmpty())
            typeAndRun(w, typed);
        QCOMPARE(errorLogCount(), errors);
        QCOMPARE(w.CurrentTable, table);

        DataGrid* grid = w.ListboxDaten();
        QVERIFY(grid->rows() > 0);
        // The hidden rowid is never a column of its own.
        QCOMPARE(grid->columns(), int(editable.size()));
        QCOMPARE(grid->result().hasRowids(), rowids);
        if (rowids)
            QCOMPARE(grid->result().rowid(0), firstRowid);
        // The answers are gathered in one string, so a failure shows the whole row at once. A
        // question mark is copied over and matches itself.
        QString seen;
        for (int c = 0; c < grid->columns(); ++c)
            seen += editable.at(c) == '?' ? QChar('?') : QChar(grid->isCellEditable(0, c) ? '1' : '0');
        QCOMPARE(seen, editable);
    }

    // Tables whose rows show without their rowids for a reason of their own: the
    // notes of an edit and of a deletion say that reason, nothing is written, and
    // a table as wide whose first column is its INTEGER PRIMARY KEY stays editable.
    void readOnlyTablesSayWhy_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("shownSql");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("reason"); // a piece of the explanation; empty: editable
        // 2000 is the number of columns SQLite allows by default, so a result of this width has no
        // room for the rowid as a further one.
        QTest::newRow("as wide as the engine allows")
            << "wide" << "SELECT * FROM [wide]" << 2000 << "2000 columns";
        // The INTEGER PRIMARY KEY in first place is the rowid, so no further column is needed and
        // the table can be edited.
        QTest::newRow("as wide, its key first")
            << "wide keyed" << "SELECT * FROM [wide keyed]" << 2000 << "";
        QTest::newRow("empty name") << "" << "SELECT * FROM []" << 2 << "name is empty";
    }
    void readOnlyTablesSayWhy()
    {
        QFETCH(QString, table);
        QFETCH(QString, shownSql);
        QFETCH(int, columns);
        QFETCH(QString, reason);
        QStringList plain;
        QStringList keyed{"id INTEGER PRIMARY KEY"};
        for (int i = 1; i <= 2000; ++i) {
            plain << QString("c%1 TEXT").arg(i);
            // The key takes the place of c1, which keeps both tables at 2000 columns.
            if (i > 1)
                keyed << QString("c%1 TEXT").arg(i);
        }
        // The rows look alike in the three tables: 5 and 6 come first, as keys in one and as plain
        // texts in the others, where they must not be taken for rowids.
        const QString schema =
            "CREATE TABLE wide (" + plain.join(", ") + ");"
            "INSERT INTO wide (c1, c2, c2000) VALUES ('5', 'b', 'z'), ('6', 'b2', 'z2');"
            "CREATE TABLE [wide keyed] (" + keyed.join(", ") + ");"
            "INSERT INTO [wide keyed] (id, c2, c2000) VALUES (5, 'b', 'z'), (6, 'b2', 'z2');"
            "CREATE TABLE \"\" (c1 TEXT, c2 TEXT);"
            "INSERT INTO \"\" VALUES ('5', 'b'), ('6', 'b2');";
        // The counter is static because the function runs once for each data row. Every run gets a
        // new file, since the tables are created again and one run changes a row.
        static int files = 0;
        const QString file = dir_.filePath(QStringLiteral("readonly%1.sqlite").arg(++files));
        QVERIFY(makeDatabase(file, QString(), schema));
        ScopedDialogs seam;
        // Declared before the window, so the list outlives the connection whose trace writes into
        // it.
        QStringList writes;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        const int errors = errorLogCount();
        // The trace needs an open connection and therefore follows DatabaseOpen. It is given the
        // address of the list, in which the write statements turn up that the checks below
        // compare.
        sqlite3_trace_v2(w.MyDatabaseSQlite->handle(), SQLITE_TRACE_STMT, traceWrites, &writes);
        selectSchemaRow(w, table);
        QCOMPARE(errorLogCount(), errors);
        QCOMPARE(w.SearchControlSQLdaten()->text(), shownSql);
        // The window allows editing, so a refusal below comes from the table alone.
        QVERIFY(w.IsEditable);
        DataGrid* grid = w.ListboxDaten();
        QCOMPARE(grid->rows(), 2);
        QCOMPARE(grid->columns(), columns);
        QCOMPARE(grid->cell(0, 1), QString("b"));

        // The result is true for a refused edit as well, so what became of the change is checked
        // separately below.
        QVERIFY(editTo(grid, 0, 1, "changed"));
        if (reason.isEmpty()) {
            QVERIFY(seam->calls.isEmpty());
            // Exactly one write, which finds its row by the rowid and quotes the table name
            // because of its blank.
            QCOMPARE(writes,
                     QStringList{"UPDATE [wide keyed] SET c2 = 'changed' WHERE rowid = '5'"});
            QCOMPARE(query(file, QString(), "SELECT c2 FROM [wide keyed] WHERE id = 5"),
                     QString("changed"));
            // What follows concerns tables that refuse the change.
            return;
        }
        // The cell shows its old text again, not the one that was refused.
        QCOMPARE(grid->cell(0, 1), QString("b"));
        QCOMPARE(seam->calls.size(), 1);
        QCOMPARE(seam->calls.last().text, QString("This record can not be changed here."));
        QVERIFY2(seam->calls.last().informative.contains(reason),
                 qPrintable(seam->calls.last().informative));
        // The general explanation for missing rowids would not help here, so the dialog must give
        // another text.
        QVERIFY(seam->calls.last().informative != GridTexts::noRowidExplanation());

        // Deleting works on the selected row, so one has to be selected first.
        grid->setListIndex(0);
        w.BevelButtonDeleteRecord_MouseAction();
        QCOMPARE(seam->calls.last().text, QString("These records can not be deleted here."));
        QVERIFY(seam->calls.last().informative.contains(reason));
        QVERIFY(writes.isEmpty());
        // The first 14 characters are "SELECT * FROM ", so what remains is the quoted table name,
        // such as [wide] or [].
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM " + shownSql.mid(14)), QString("2"));
        QCOMPARE(errorLogCount(), errors);
    }

    void cellsOfValues()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        selectSchemaRow(w, "people");
        DataGrid* grid = w.ListboxDaten();
        QCOMPARE(headings(grid), QStringList({"id", "name", "note", "data"}));
        QCOMPARE(grid->rows(), 3);
        QCOMPARE(grid->result().rowid(2), qint64(9));

        // Every blob as hexadecimal digits, not editable, also one whose bytes are text.
        QCOMPARE(grid->cell(0, 3), QString("X'00FF10'"));
        QVERIFY(!grid->isCellEditable(0, 3));
        // The accented letter is the two bytes C3 A9 in UTF-8, so five letters give six pairs of
        // digits.
        QCOMPARE(grid->cell(1, 3), QString("X'68C3A96C6C6F'"));
        QVERIFY(!grid->isCellEditable(1, 3));
        // NULL is an empty, editable cell; a placeholder is not editable.
        QCOMPARE(grid->cell(1, 2), QString());
        QVERIFY(grid->isCellEditable(1, 2));
        QCOMPARE(grid->cell(2, 2), QString("100 KB, BLOB or TEXT"));
        QVERIFY(!grid->isCellEditable(2, 2));
        // The long note blocks its own cell; the name in the same row can still be edited.
        QVERIFY(grid->isCellEditable(2, 1));

        // What each cell holds, NULL told apart from the empty text it shows.
        GridResult& result = grid->gridModel()->result();
        using Kind = GridResult::CellKind;
        // The last one is a NULL in the BLOB column: the kind follows the stored value, not the
        // declared type.
        const QList<Kind> kinds = {result.kind(1, 0), result.kind(1, 2), result.kind(1, 3),
                                   result.kind(2, 2), result.kind(2, 3)};
        QCOMPARE(kinds, (QList<Kind>{Kind::Text, Kind::Null, Kind::Blob, Kind::LongValue, Kind::Null}));
        QVERIFY(!result.holdsBinary(1, 2));
        // An editor closed unchanged leaves a NULL; a changed text replaces it.
        grid->setCell(1, 2, QString());
        // The empty text equals what a NULL shows, so it counts as no change.
        QCOMPARE(result.kind(1, 2), Kind::Null);
        grid->setCell(1, 2, "now text");
        QCOMPARE(result.kind(1, 2), Kind::Text);
        QCOMPARE(grid->cell(1, 2), QString("now text"));
        QVERIFY(grid->isCellEditable(1, 2));

        // Editability is decided at load: a later load without it edits nothing.
        w.IsEditable = false;
        typeAndRun(w, "SELECT id, name FROM people");
        // The rowids are kept even though the cells are locked: whether a row can be found again
        // and whether it may be edited are separate questions.
        QVERIFY(grid->result().hasRowids());
        QVERIFY(!grid->isCellEditable(0, 0));
        QVERIFY(!grid->isCellEditable(0, 1));
    }

    void failedLoadKeepsGrid()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        selectSchemaRow(w, "orders");
        DataGrid* grid = w.ListboxDaten();
        // What the grid shows is noted before the failure, to be compared piece by piece
        // afterwards.
        const QStringList before = headings(grid);
        const QString records = w.BevelButtonRecords()->text();
        const QString size = w.BevelButtonRecords()->toolTip();
        const QStringList tabs = tabCaptions(w);
        QCOMPARE(records, QString("2 Records"));
        // The table orders refers to people, which gives the one tab that has to survive the
        // failed load.
        QCOMPARE(tabs, QStringList({"people"}));

        const int errors = errorLogCount();
        // A marker that no load would write: if it is replaced by a time, the failed load has
        // reported its duration too.
        w.BevelButtonSpeed()->setText("unchanged");
        const QString bad = "SELECT nothing FROM nowhere";
        // A failed load splits the state. The current table and the statement field follow the
        // attempt, while rows, headings, counts and tabs still belong to orders.
        w.DatabaseDaten("codes", bad);
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseDaten"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), bad);
        QVERIFY2(speed_.match(w.BevelButtonSpeed()->text()).hasMatch(),
                 qPrintable(w.BevelButtonSpeed()->text()));
        QCOMPARE(w.CurrentTable, QString("codes"));
        QCOMPARE(w.SearchControlSQLdaten()->text(), bad);
        QVERIFY(!w.CurrentRecordSet);
        QCOMPARE(headings(grid), before);
        QCOMPARE(grid->rows(), 2);
        QCOMPARE(rowTexts(grid, 0), QStringList({"1", "7", "2.5"}));
        QCOMPARE(w.BevelButtonRecords()->text(), records);
        QCOMPARE(w.BevelButtonRecords()->toolTip(), size);
        QCOMPARE(tabCaptions(w), tabs);
    }

    // A grid runs the first statement of a typed text; the rest is named in the
    // error log as not run, and a trailing comment is no rest.
    void onlyTheFirstStatementRuns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("noted");
        QTest::newRow("a second statement") << "SELECT * FROM loose; DELETE FROM loose" << true;
        // A QString can hold a NUL, but a C string ends there. The rest behind it has to be
        // noticed although a reader of C strings would not see it.
        QTest::newRow("after a NUL") << QString("SELECT * FROM loose;") + QChar(0) + "DELETE FROM loose"
                                     << true;
        // Comments, blanks and a lone semicolon contain nothing to run, so no entry is expected.
        QTest::newRow("comments and blanks") << "SELECT * FROM loose; -- all of it\n /* end */ ;"
                                             << false;
    }

    void onlyTheFirstStatementRuns()
    {
        QFETCH(QString, typed);
        QFETCH(bool, noted);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        selectSchemaRow(w, "loose");
        const int errors = errorLogCount();
        typeAndRun(w, typed);
        QCOMPARE(w.ListboxDaten()->rows(), 1);
        // Counted in the file itself, which shows that the DELETE did not run; the shared row also
        // stays for the other tests.
        QCOMPARE(query(file_, QString(), "SELECT count(*) FROM loose"), QString("1"));
        QCOMPARE(errorLogCount(), errors + (noted ? 1 : 0));
        if (noted) {
            QCOMPARE(newestError(WindowErrorlog::ColDescription),
                     QString("Only the first statement ran; the rest of the text was not run."));
            QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseDaten"));
            QCOMPARE(newestError(WindowErrorlog::ColStatement), typed);
            // Not 0, which reads as success: the engine's code for a text not run.
            QCOMPARE(newestError(WindowErrorlog::ColError), QString("1"));
        }
        QVERIFY(seam->calls.isEmpty());
    }

    void outOfMemoryKeepsGrid()
    {
#ifdef GRID_TEST_ASAN
        QSKIP("The address sanitizer reserves more address space than any limit leaves.");
#endif
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        w.DatabaseDaten("people", "SELECT id, name FROM people ORDER BY id");
        DataGrid* grid = w.ListboxDaten();
        // These three rows are what must still be there after the load runs out of memory.
        QCOMPARE(grid->rows(), 3);
        // The error log exists before memory gets short.
        WindowErrorlog::instance();
        const int errors = errorLogCount();

        rlimit saved{};
        // Both limits are saved, to be put back unchanged after the load.
        QCOMPARE(getrlimit(RLIMIT_AS, &saved), 0);
        const rlim_t used = addressSpace();
        // 128 shifted by 20 bits is 134,217,728 bytes, or 128 MB.
        const rlim_t headroom = rlim_t(128) << 20;
        // Without a known size there is nothing to add the headroom to, and a soft limit above the
        // hard one would be rejected. An unlimited hard limit is asked for first, since it needs
        // no comparison.
        if (used == 0 || (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < used + headroom))
            QSKIP("The address space cannot be limited here.");
        // 600 MB of text against 128 MB of headroom.
        const QString huge = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 1000000) SELECT i, " + repeated(600, "z") + " FROM n";
        rlimit lowered = saved;
        // The limit covers the whole process, so it starts from what is already in use. The hard
        // limit stays as it was, because an ordinary process could not raise it again.
        lowered.rlim_cur = used + headroom;
        QCOMPARE(setrlimit(RLIMIT_AS, &lowered), 0);
        w.DatabaseDaten("people", huge);
        // Restored before anything is checked: a failed QCOMPARE leaves the function at once, and
        // the later tests would then run under the lowered limit.
        const int restored = setrlimit(RLIMIT_AS, &saved);
        QCOMPARE(restored, 0);

        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseDaten"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), huge);
        QCOMPARE(grid->rows(), 3);
        QCOMPARE(rowTexts(grid, 1), QStringList({"8", "Bert"}));
        QCOMPARE(w.BevelButtonRecords()->text(), QString("3 Records"));
    }

    void resetEmptiesMainGrid()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        selectSchemaRow(w, "orders");
        DataGrid* grid = w.ListboxDaten();
        QCOMPARE(grid->rows(), 2);
        // Shows that there is something to clear, so that the empty buttons below mean something.
        QVERIFY(!w.BevelButtonSpeed()->text().isEmpty());

        // Clearing the schema selection empties the grid, its buttons and its field.
        w.schemaList()->setListIndex(-1);
        // Unlike a result without rows, which keeps its headings, an emptied grid has no columns
        // either.
        QCOMPARE(grid->columns(), 0);
        QCOMPARE(grid->rows(), 0);
        for (QPushButton* b : {w.BevelButtonRecords(), w.BevelButtonSpeed()}) {
            QCOMPARE(b->text(), QString());
            QCOMPARE(b->toolTip(), QString());
        }
        QCOMPARE(w.SearchControlSQLdaten()->text(), QString());
        QCOMPARE(w.CurrentTable, QString());

        // A statement confirmed now loads for no table.
        const int errors = errorLogCount();
        typeAndRun(w, "SELECT 1 AS one, 'two' AS two");
        QCOMPARE(w.CurrentTable, QString());
        QCOMPARE(headings(grid), QStringList({"one", "two"}));
        QCOMPARE(rowTexts(grid, 0), QStringList({"1", "two"}));
        QCOMPARE(w.BevelButtonRecords()->text(), QString("1 Records"));
        // Without a current table there are no rows that an edit could be written to.
        QVERIFY(!grid->result().hasRowids());
        QCOMPARE(errorLogCount(), errors);
    }

    void relatedRecordsGrid()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        selectSchemaRow(w, "people");
        DataGrid* main = w.ListboxDaten();
        DataGrid* sub = w.ListboxDatenSubrecords();
        // Captions of the main grid, to show later that loading related rows leaves them alone.
        const QString mainRecords = w.BevelButtonRecords()->text();
        const QString mainSpeed = w.BevelButtonSpeed()->text();
        const int errors = errorLogCount();

        // DatabaseRelationExecute is given just the statement, so the table its rows belong to is
        // set beforehand.
        w.CurrentSubTable = "orders";
        const QString sql = "SELECT * FROM orders WHERE person = 7";
        w.DatabaseRelationExecute(sql);
        QCOMPARE(w.SearchControlSQLsubdaten()->text(), sql);
        QCOMPARE(headings(sub), QStringList({"id", "person", "total"}));
        QCOMPARE(sub->rows(), 1);
        QCOMPARE(rowTexts(sub, 0), QStringList({"1", "7", "2.5"}));
        QCOMPARE(w.BevelButtonSubRecords()->text(), QString("1 Records"));
        QCOMPARE(w.BevelButtonSubRecords()->toolTip(), QString("0 MB"));
        QVERIFY2(speed_.match(w.BevelButtonSubSpeed()->text()).hasMatch(),
                 qPrintable(w.BevelButtonSubSpeed()->text()));
        QVERIFY(w.CurrentRecordSubSet);
        // The first column of orders is its INTEGER PRIMARY KEY, so the related rows have rowids
        // and can be edited like those of the main grid.
        QCOMPARE(sub->result().rowid(0), qint64(1));
        QVERIFY(sub->isCellEditable(0, 2));
        QCOMPARE(errorLogCount(), errors);
        // The main grid and its buttons are not touched.
        QCOMPARE(main->rows(), 3);
        QCOMPARE(w.BevelButtonRecords()->text(), mainRecords);
        QCOMPARE(w.BevelButtonSpeed()->text(), mainSpeed);

        // A failed statement leaves the related grid without rows.
        const QString bad = "SELECT * FROM orders WHERE";
        w.DatabaseRelationExecute(bad);
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod),
                 QString("WindowDelvorant.DatabaseRelationExecute"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), bad);
        // Here the two grids differ: the main grid keeps its old rows after a failure, while the
        // related one would otherwise show rows that no longer match the statement in its field.
        QCOMPARE(sub->rows(), 0);
        QCOMPARE(w.SearchControlSQLsubdaten()->text(), bad);
        QVERIFY(!w.CurrentRecordSubSet);
        QCOMPARE(main->rows(), 3);

        // Filled again, because the failed statement has already emptied the grid and the reset
        // needs something to clear.
        w.DatabaseRelationExecute(sql);
        QCOMPARE(sub->rows(), 1);
        w.ListboxSubtableReset();
        QCOMPARE(sub->columns(), 0);
        QCOMPARE(sub->rows(), 0);
        QCOMPARE(w.SearchControlSQLsubdaten()->text(), QString());
        for (QPushButton* b : {w.BevelButtonSubRecords(), w.BevelButtonSubSpeed()}) {
            QCOMPARE(b->text(), QString());
            QCOMPARE(b->toolTip(), QString());
        }
        QCOMPARE(w.CurrentSubTable, QString());
        QVERIFY(!w.CurrentRecordSubSet);
        QCOMPARE(main->rows(), 3);
    }

    void mainSelection()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        selectSchemaRow(w, "people");
        DataGrid* main = w.ListboxDaten();
        DataGrid* sub = w.ListboxDatenSubrecords();
        QWidget* deleteButton = w.BevelButtonDeleteRecord();
        // Asks the button anew at each call, as its state changes with the selection.
        auto offered = [deleteButton] { return deleteButton->isEnabled(); };
        w.CurrentSubTable = "orders";
        w.DatabaseRelationExecute("SELECT * FROM orders");
        // Both orders are shown at first, so the single row after the selection proves that the
        // grid was loaded again for person 7.
        QCOMPARE(sub->rows(), 2);

        // A selected row offers Delete exactly when the grid is editable, and shows
        // its related rows on the chosen tab.
        main->setListIndex(0);
        QVERIFY(offered());
        QCOMPARE(w.TabPanelRelationen()->caption(w.TabPanelRelationen()->value()), QString("orders"));
        // The key is written as a text. The column person is an INTEGER, so the engine converts
        // '7' before comparing and still finds the order.
        QCOMPARE(w.SearchControlSQLsubdaten()->text(), QString("SELECT * FROM [orders] WHERE person = '7'"));
        QCOMPARE(sub->rows(), 1);
        // The Delete button reads this flag when a row is selected, so the change shows with the
        // next selection and needs no new load.
        w.IsEditable = false;
        main->setListIndex(1);
        QVERIFY(!offered());
        w.IsEditable = true;
        main->setListIndex(2);
        QVERIFY(offered());

        // No selected row: the related grid empties and Delete is withdrawn.
        main->setListIndex(-1);
        QVERIFY(!offered());
        QCOMPARE(sub->columns(), 0);
        QCOMPARE(w.CurrentSubTable, QString());
        QCOMPARE(w.SearchControlSQLsubdaten()->text(), QString());
    }

    void relationTabsFromFile()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        CustomTabPanelTabs* tabs = w.TabPanelRelationen();

        // people is referred to by orders and (twice, in two spellings) by Items.
        selectSchemaRow(w, "people");
        // Sorted without regard to case, because the order of the tabs is not the point here.
        QStringList captions = tabCaptions(w);
        captions.sort(Qt::CaseInsensitive);
        QCOMPARE(captions, QStringList({"Items", "orders"}));
        QCOMPARE(tabs->value(), 0);
        selectSchemaRow(w, "Items");
        // Both columns of Items lead to people, once spelled PEOPLE, and they share one tab.
        // Either spelling is accepted for its caption.
        QCOMPARE(tabCaptions(w).size(), 1);
        QCOMPARE(tabCaptions(w).at(0).toLower(), QString("people"));
        // A table related to itself gets one tab.
        selectSchemaRow(w, "staff");
        QCOMPARE(tabCaptions(w), QStringList({"staff"}));
        selectSchemaRow(w, "codes");
        QCOMPARE(tabs->tabCount(), 0);
    }

    void relationTabRules()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        CustomTabPanelTabs* tabs = w.TabPanelRelationen();
        // The relations read from the file are replaced by records made here, so this must come
        // after DatabaseOpen.
        w.ArrayRelationen.reset();
        // Tabs separate the fields: the second and third name a table and its column, the fifth
        // and sixth the table and column it is related to. For people, the first record gives
        // places, the second Orders in spite of the capitals, the third repeats places in another
        // spelling and adds nothing, and the fourth relates people to itself. The last record
        // names no second table and gives no tab.
        for (const char* record : {"grids.sqlite\tpeople\tx\t\tplaces\ty\t",
                                   "\tOrders\tp\t\tPEOPLE\tid\t",
                                   "\tPLACES\tx\t\tpeople\ty\t",
                                   "\tpeople\tboss\t\tpeople\tid\t",
                                   "\tcodes\ta\t\tloose\tb\t",
                                   "\tloose\ta\t\t\t\t"})
            w.ArrayRelationen.append(QString::fromLatin1(record));

        // Tabs depend on the table name and not on the statement, so any statement that succeeds
        // will do. They stand in the order of the records, in the spelling found first.
        w.DatabaseDaten("people", "SELECT 1");
        QCOMPARE(tabCaptions(w), QStringList({"places", "Orders", "people"}));
        QCOMPARE(tabs->value(), 0);

        // A failed load keeps the tabs; the next load rebuilds them.
        w.DatabaseDaten("codes", "SELECT FROM");
        // Had the tabs been rebuilt for codes, the only one would be loose.
        QCOMPARE(tabCaptions(w), QStringList({"places", "Orders", "people"}));
        w.DatabaseDaten("loose", "SELECT 1");
        // The relation is followed from its other end, and the record without a second table adds
        // no empty tab.
        QCOMPARE(tabCaptions(w), QStringList({"codes"}));
        QCOMPARE(tabs->value(), 0);
        // No record names compact, so the old tab goes and none takes its place.
        w.DatabaseDaten("compact", "SELECT 1");
        QCOMPARE(tabs->tabCount(), 0);
    }
};

// Supplies main with the application object that widgets need. The class is declared in a source
// file, so its generated code has to be included below, or Q_OBJECT would lack its definitions.
QTEST_MAIN(TestGridLoad)
#include "tst_gridload.moc"
