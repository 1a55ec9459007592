/*
 * Builds SELECT statements from short condition texts, compares them letter by letter, and runs
 * most of them on a small SQLite file, so a statement that reads well but finds the wrong rows
 * fails too. conditionsFrom turns the text into conditions, a Query carries them with the table
 * and columns, and quote() lends the main window's quoting. The file and the window are made once
 * in initTestCase and shared by the tests, which only read; quote() and file() work only between
 * initTestCase and cleanupTestCase.
 */
#include "mainwindow/windowdelvorant.h"
#include "relations/relationrows.h"
#include "support/databasefixture.h"
#include "tools/querytexts.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace QueryTexts;

namespace {

// Condition rows written "operator|column|comparison|value", rows apart by ";".
QList<Condition> conditionsFrom(const QString& text)
{
    QList<Condition> out;
    // Splitting an empty string gives a list with one empty string, so without this return ""
    // would become one blank condition instead of none.
    if (text.isEmpty())
        return out;
    for (const QString& row : text.split(';')) {
        const QStringList c = row.split('|');
        // value() gives an empty string past the end of the list, so a row with fewer than four
        // parts leaves the rest empty. As ";" and "|" separate, no part can contain them.
        out.append({c.value(0), c.value(1), c.value(2), c.value(3)});
    }
    return out;
}

const QString key = RelationRows::keyMarker();

} // namespace

// The query builder's SELECT, quoted as the main window quotes names, and run on a
// real file: the rows it finds show that the quoting and doubling hold.
class TestQueryTexts : public QObject
{
    Q_OBJECT

private:
    // Declared before window_ and therefore destroyed after it: the directory with the database
    // file outlives the window that opened it.
    QTemporaryDir dir_;
    std::unique_ptr<WindowDelvorant> window_;

    QuoteName quote() const
    {
        // The returned function holds a plain pointer and does not keep the window alive, so it
        // must not be called after window_ is reset.
        WindowDelvorant* w = window_.get();
        return [w](const QString& n) { return w->GetTableWithQuotes(n); };
    }

    QString file() const { return window_->MyDatabaseSQliteFile; }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath("query.sqlite");
        // The data is chosen to expose bad quoting: Order is an SQL keyword used as both table and
        // column name, "my col" has a blank, and the name in row 20 holds a single quote. The gap
        // between IDs 5 and 11 lets "ID > 10" leave out exactly one row.
        QVERIFY(fixture::makeDatabase(
            path, QString(),
            "CREATE TABLE Customer (ID INTEGER PRIMARY KEY, Name TEXT, City TEXT);"
            "INSERT INTO Customer VALUES (5, 'Anna', 'Paris'), (11, 'Hans', 'Rom'),"
            " (12, 'Jan', 'Berlin'), (13, 'Olaf', 'Hamburg'), (20, 'O''Brien', 'Berlin');"
            "CREATE TABLE \"Order\" (\"my col\" TEXT, \"Order\" TEXT, n INTEGER);"
            "INSERT INTO \"Order\" VALUES ('x', 'o''k', 1), ('x', 'no', 2), ('y', 'o''k', 3);"));
        window_ = std::make_unique<WindowDelvorant>();
        QVERIFY(window_->DatabaseOpen(path));
    }
    void cleanupTestCase() { window_.reset(); }

    void comparisons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("equal") << "is equal to" << "Berlin" << " = 'Berlin'";
        QTest::newRow("equal, quote doubled") << "is equal to" << "O'Brien" << " = 'O''Brien'";
        QTest::newRow("equal, empty") << "is equal to" << "" << " = ''";
        // Equality puts the value in quotes, but this and the four relational comparisons insert
        // it as typed. A text value therefore needs its quotes in the input, as 'Jan' does below,
        // and blanks around a value stay.
        QTest::newRow("not equal") << "is not equal to" << "5" << " != 5";
        QTest::newRow("greater") << "is greater than" << "10" << " > 10";
        QTest::newRow("greater or equal") << "is greater than or equal to" << "10" << " >= 10";
        QTest::newRow("less") << "is less than" << "'Jan'" << " < 'Jan'";
        QTest::newRow("less or equal") << "is less than or equal to" << " 3 " << " <=  3 ";
        QTest::newRow("greater, empty") << "is greater than" << "" << " > ";
        QTest::newRow("contains") << "contains" << "an" << " LIKE '%an%'";
        // The quote is doubled before it lands between the wildcards: 'Br becomes '%''Br%'.
        QTest::newRow("contains, quote doubled") << "contains" << "'Br" << " LIKE '%''Br%'";
        QTest::newRow("begins") << "beginns" << "O'" << " LIKE 'O''%'";
        QTest::newRow("ends") << "ends" << "'Brien" << " LIKE '%''Brien'";
        QTest::newRow("letter case ignored") << "IS EQUAL TO" << "a" << " = 'a'";
        // An unknown name gives an empty fragment, not an error.
        QTest::newRow("unknown name") << "matches" << "a" << "";
    }
    void comparisons()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, fragment);
        QCOMPARE(comparison(name, value), fragment);
    }

    void comparisonNamesInOrder()
    {
        // Fixes both the order and the spelling; comparison() is called with these same texts, so
        // a changed name has to change in its tests as well.
        QCOMPARE(comparisonNames().join(','),
                 QString("is equal to,is not equal to,is greater than,is greater than or equal to,"
                         "is less than,is less than or equal to,contains,beginns,ends"));
    }

    void statements_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("ticked");
        // The number of columns the table has. When as many are ticked, the statement says "*": 3
        // of 3 and also 0 of 0, while 2 of 3 lists the names.
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("rows"); // first column of the result, or "error"

        const QStringList all = {"ID", "Name", "City"};
        // No brackets are added, so AND binds before OR: the first two conditions find 11 and 12,
        // and the Berlin condition adds 20. "Or" comes out in capitals.
        QTest::newRow("example with three conditions")
            << "Customer" << QStringList{"ID", "City"} << 3
            << "|" + key + "ID|is greater than|10;AND|Name|contains|an;Or|City|is equal to|Berlin"
            << "SELECT ID,City FROM [Customer] WHERE ID > 10 AND Name LIKE '%an%' OR City = 'Berlin'"
            << "11,12,20";
        QTest::newRow("example with every column")
            << "Customer" << all << 3 << "|" + key + "ID|is greater than|10"
            << "SELECT * FROM [Customer] WHERE ID > 10" << "11,12,13,20";
        QTest::newRow("first column alone, no conditions")
            << "Customer" << QStringList{"ID"} << 3 << "" << "SELECT ID FROM [Customer]"
            << "5,11,12,13,20";
        QTest::newRow("no columns read") << "Customer" << QStringList{} << 0 << ""
                                         << "SELECT * FROM [Customer]" << "5,11,12,13,20";
        // The first row's "Or" has nothing before it to join and is left out; only the later
        // operators appear.
        QTest::newRow("first operator ignored")
            << "Customer" << all << 3 << "Or|City|is equal to|Berlin;Or|Name|beginns|A"
            << "SELECT * FROM [Customer] WHERE City = 'Berlin' OR Name LIKE 'A%'" << "5,12,20";
        QTest::newRow("names that need quotes")
            << "Order" << QStringList{"my col", "Order"} << 3
            << "|my col|is equal to|x;And|Order|beginns|o'"
            << "SELECT [my col],[Order] FROM [Order] WHERE [my col] = 'x' AND [Order] LIKE 'o''%'"
            << "x";
        // Each of the three conditions alone finds only row 20, so a quote handled wrongly in one
        // could be hidden by the others; the comparison of the text catches that.
        QTest::newRow("quoted values with quotes")
            << "Customer" << QStringList{"ID"} << 3
            << "|Name|is equal to|O'Brien;or|Name|contains|'Br;or|Name|ends|'Brien"
            << "SELECT ID FROM [Customer] WHERE Name = 'O''Brien' OR Name LIKE '%''Br%' "
               "OR Name LIKE '%''Brien'"
            << "20";
        QTest::newRow("relational values as typed")
            << "Customer" << QStringList{"ID"} << 3
            << "|Name|is less than or equal to|'Jan';and|ID|is not equal to|5"
            << "SELECT ID FROM [Customer] WHERE Name <= 'Jan' AND ID != 5" << "11,12";
        // rowid is not a declared column, but SQLite accepts it as another name for the INTEGER
        // PRIMARY KEY, here ID. Below 12 lie 5 and 11.
        QTest::newRow("key marker taken off")
            << "Customer" << QStringList{"Name"} << 3 << "|" + key + "rowid|is less than|12"
            << "SELECT Name FROM [Customer] WHERE rowid < 12" << "Anna,Hans";
        // The builder passes the empty value on and leaves a trailing blank; the statement is
        // refused only when it runs.
        QTest::newRow("empty bare value fails in the engine")
            << "Customer" << all << 3 << "|Name|is greater than|"
            << "SELECT * FROM [Customer] WHERE Name > " << "error";
    }
    void statements()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, ticked);
        QFETCH(int, columns);
        QFETCH(QString, conditions);
        QFETCH(QString, statement);
        QFETCH(QString, rows);
        const Query q{table, ticked, columns, conditionsFrom(conditions)};
        // QCOMPARE leaves the test on a mismatch, so the expected statement run below is the same
        // text that was built.
        QCOMPARE(selectStatement(q, quote()), statement);
        const QString found = fixture::query(file(), QString(), statement);
        // The engine's message is cut down to "error", so its wording does not matter.
        QCOMPARE(found.startsWith("error") ? QString("error") : found, rows);
    }

    // The statement with the rowid first: the same rows, each led by its rowid.
    void withRowid_data()
    {
        QTest::addColumn<QString>("rowidName");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("statement");
        // Left empty when the statement is only compared and not run.
        QTest::addColumn<QString>("firstColumn");
        // No city matches the value with the quote, so the AND part finds nothing and rows 12 and
        // 20 come from the OR part alone. The rowid is followed by a comma and a blank, the ticked
        // columns by a comma only.
        QTest::newRow("rowid, chosen columns")
            << "rowid" << QStringList{"Name", "City"}
            << "SELECT rowid, Name,City FROM [Customer] WHERE ID > 10 AND City = 'O''Berlin' "
               "OR City = 'Berlin'"
            << "12,20";
        QTest::newRow("other name, every column")
            << "_rowid_" << QStringList{"ID", "Name", "City"}
            << "SELECT _rowid_, * FROM [Customer] WHERE ID > 10 AND City = 'O''Berlin' "
               "OR City = 'Berlin'"
            << "12,20";
        // Customer has no column "my id"; this row checks the brackets around the name, and
        // running it would fail.
        QTest::newRow("key column that needs quotes")
            << "my id" << QStringList{"Name"}
            << "SELECT [my id], Name FROM [Customer] WHERE ID > 10 AND City = 'O''Berlin' "
               "OR City = 'Berlin'"
            << "";
    }
    void withRowid()
    {
        QFETCH(QString, rowidName);
        QFETCH(QStringList, ticked);
        QFETCH(QString, statement);
        QFETCH(QString, firstColumn);
        const Query q{"Customer", ticked, 3,
                      conditionsFrom("|ID|is greater than|10;And|City|is equal to|O'Berlin;"
                                     "Or|City|is equal to|Berlin")};
        QCOMPARE(selectWithRowid(q, rowidName, quote()), statement);
        if (!firstColumn.isEmpty())
            QCOMPARE(fixture::query(file(), QString(), statement), firstColumn);
    }
};

QTEST_MAIN(TestQueryTexts)
#include "tst_querytexts.moc"
