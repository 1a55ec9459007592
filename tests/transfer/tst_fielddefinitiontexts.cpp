/*
 * Builds field definitions from short row strings and compares the SQL, row lists and descriptors
 * made from them with expected text. One window on one database file is set up before the first
 * test and shared by all slots: quote() borrows it to quote names, and createTableRuns uses its
 * connection to execute a statement. That slot is the one that changes the database; the other
 * tests compare strings. Nothing may call quote() before initTestCase has made the window or after
 * cleanupTestCase has destroyed it.
 */
#include "app/moduleglobal.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/fieldrowsfixture.h"
#include "transfer/fielddefinitiontexts.h"
#include "transfer/importdescriptor.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace fixture;

namespace {

} // namespace

// The texts the import and copy dialogs build from their grid: the one-line
// CREATE TABLE, the included-row list and both descriptors, with names quoted by
// a real main window and the statements run on a real file.
class TestFieldDefinitionTexts : public QObject
{
    Q_OBJECT

private:
    // Declared before window_, and members are destroyed in reverse order, so the folder outlives
    // the window that has a file open in it.
    QTemporaryDir dir_;
    QString file_;
    std::unique_ptr<WindowDelvorant> window_;

    // The returned function holds a plain pointer to the window and does not keep it alive, so use
    // it only while window_ is set.
    FieldDefinitionTexts::QuoteName quote() const
    {
        WindowDelvorant* w = window_.get();
        return [w](const QString& name) { return w->GetTableWithQuotes(name); };
    }

private slots:
    // A failed check here makes Qt Test skip all the test slots, so they can rely on window_ and
    // file_ without checking them again.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
        file_ = dir_.filePath("texts.sqlite");
        QVERIFY(makeDatabase(file_, QString(), QString()));
        window_ = std::make_unique<WindowDelvorant>();
        QVERIFY(window_->DatabaseOpen(file_));
    }

    void cleanupTestCase() { window_.reset(); }

    // A row reads tick|name|type|flags|default: "+" is ticked and "-" is not, p asks for PRIMARY
    // KEY and n for NOT NULL. An empty last part means no DEFAULT clause.
    void createTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("included");
        QTest::newRow("the example")
            << "Example" << QStringList{"+|ID_Example|INTEGER|p|", "+|created|DATETIME||CURRENT_TIMESTAMP"}
            << "CREATE TABLE [Example] (ID_Example INTEGER PRIMARY KEY, created DATETIME DEFAULT "
               "CURRENT_TIMESTAMP)"
            << "1,2";
        // PRIMARY KEY comes before NOT NULL, and DEFAULT is last. A number is no exception to
        // quoting: 0 becomes '0'.
        QTest::newRow("clauses in their order")
            << "T" << QStringList{"+|n|INTEGER|pn|0"}
            << "CREATE TABLE [T] (n INTEGER PRIMARY KEY NOT NULL DEFAULT '0')" << "1";
        QTest::newRow("keywords in any case, other texts quoted")
            << "T" << QStringList{"+|a|TIME||current_time", "+|b|TEXT||CURRENT_TIMESTAMP()", "+|c|TEXT||NOW"}
            << "CREATE TABLE [T] (a TIME DEFAULT current_time, b TEXT DEFAULT 'CURRENT_TIMESTAMP()', "
               "c TEXT DEFAULT 'NOW')"
            << "1,2,3";
        // Quotes are doubled without regard to pairs already typed: the five in the value become
        // ten, and the enclosing pair is added around them.
        QTest::newRow("single quotes doubled")
            << "T" << QStringList{"+|a|TEXT||it's ''x''"}
            << "CREATE TABLE [T] (a TEXT DEFAULT 'it''s ''''x''''')" << "1";
        // The space before and the space after the type are both written, so an empty type leaves
        // two in a row.
        QTest::newRow("empty type") << "T" << QStringList{"+|a||p|"}
                                    << "CREATE TABLE [T] (a  PRIMARY KEY)" << "1";
        // Ticked but unnamed counts as left out: row 4 is missing from the statement and from the
        // list just like the unticked row 3.
        QTest::newRow("unticked and unnamed rows left out")
            << "T" << QStringList{"+|a|INTEGER|p|", "+|b|TEXT||", "-|c|TEXT||", "+||TEXT||"}
            << "CREATE TABLE [T] (a INTEGER PRIMARY KEY, b TEXT)" << "1,2";
        QTest::newRow("no included rows") << "T" << QStringList{"-|a|TEXT||", "+||TEXT||"}
                                          << "CREATE TABLE [T] ()" << "";
        QTest::newRow("empty table name") << "" << QStringList{"+|a|TEXT||"}
                                          << "CREATE TABLE [] (a TEXT)" << "1";
        // Column names are quoted just where they need it: a keyword or a space calls for
        // brackets, and a name holding "]" takes double quotes because that character would close
        // the bracket early. The table name is bracketed even when it could stand bare, as [T]
        // above shows.
        QTest::newRow("names that cannot stand bare")
            << "my table" << QStringList{"+|order|TEXT||", "+|first name|TEXT||", "+|a]b|TEXT||", "+|_x1|TEXT||"}
            << "CREATE TABLE [my table] ([order] TEXT, [first name] TEXT, \"a]b\" TEXT, _x1 TEXT)"
            << "1,2,3,4";
        QTest::newRow("table name with a bracket")
            << "a]b" << QStringList{"+|a|TEXT||"} << "CREATE TABLE \"a]b\" (a TEXT)" << "1";
    }

    void createTable()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        QFETCH(QString, statement);
        QFETCH(QString, included);
        const QList<FieldDefinition> grid = fixture::fieldRows(rows);
        QCOMPARE(FieldDefinitionTexts::createTableStatement(table, grid, quote()), statement);
        // Taken from the same grid as the statement, so the list and the columns must agree on
        // which rows count.
        QCOMPARE(FieldDefinitionTexts::includedRowList(FieldDefinitionTexts::includedRows(grid)),
                 included);
    }

    // The statement with awkward names and defaults runs, and the file keeps the
    // names and default texts as typed.
    void createTableRuns()
    {
        const QList<FieldDefinition> grid =
            fixture::fieldRows({"+|ID_x|INTEGER|p|", "+|order|TEXT|n|it's", "+|first name|TEXT||CURRENT_DATE",
                       "+|a]b|REAL||1.5"});
        const QString sql = FieldDefinitionTexts::createTableStatement("new ]table", grid, quote());
        QVERIFY(window_->MyDatabaseSQlite->sqlExecute(sql));
        // Each column comes back as name:type:, then the pk and notnull digits, then the default;
        // "10" is a primary key without NOT NULL. The column notnull is quoted because SQLite also
        // reads that word as an operator. Defaults are returned as SQL source, so 1.5 shows the
        // quotes it was written with, while CURRENT_DATE stays bare.
        QCOMPARE(query(file_, QString(),
                       "SELECT name || ':' || type || ':' || pk || \"notnull\" || ':' || "
                       "ifnull(dflt_value, '') FROM pragma_table_info('new ]table')"),
                 QString("ID_x:INTEGER:10:,order:TEXT:01:'it''s',first name:TEXT:00:CURRENT_DATE,"
                         "a]b:REAL:00:'1.5'"));
    }

    void copyDescriptor_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("copyRecords");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("descriptor"); // "^" stands for character 1
        // Four fields, each closed by the separator: table, copy flag, included rows, statement.
        // The list gives positions in the grid, not among the chosen rows: with row 2 unticked it
        // reads 1,3.
        QTest::newRow("records copied")
            << "Kunden_2" << true << QStringList{"+|id|INTEGER|p|", "-|name|TEXT||", "+|ort|TEXT||"}
            << "Kunden_2^1^1,3^CREATE TABLE [Kunden_2] (id INTEGER PRIMARY KEY, ort TEXT)^";
        // Empty fields keep their separators, so the later ones stay at their places.
        QTest::newRow("no records, no included rows")
            << "" << false << QStringList{"-|id|INTEGER||"} << "^0^^CREATE TABLE [] ()^";
    }

    void copyDescriptor()
    {
        QFETCH(QString, table);
        QFETCH(bool, copyRecords);
        QFETCH(QStringList, rows);
        QFETCH(QString, descriptor);
        QCOMPARE(FieldDefinitionTexts::copyDescriptor(table, copyRecords, fixture::fieldRows(rows), quote()),
                 QString(descriptor).replace('^', QChar(1)));
    }

    void importDescriptor_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("flags"); // t trim, h header, c create records
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QList<int>>("included");
        QTest::addColumn<QString>("text"); // "~" stands for TAB
        // Ten fields, each closed by a TAB. The three ticks stand in fields 4, 7 and 9, the row
        // count in field 6 and the included rows in field 10. The count of 4 is written as given,
        // although just two rows are included.
        QTest::newRow("all ticked") << "T" << "thc" << 4 << QList<int>{1, 2}
                                    << "T~UTF8~1~1~SQL~4~1~1~1~1,2~";
        QTest::newRow("nothing ticked: fields 3 and 8 stay 1")
            << "T" << "" << 1 << QList<int>{1} << "T~UTF8~1~0~SQL~1~0~1~0~1~";
        // One TAB closes field 9 and the other closes the empty list.
        QTest::newRow("no included rows ends with two TABs")
            << "T" << "thc" << 2 << QList<int>{} << "T~UTF8~1~1~SQL~2~1~1~1~~";
        QTest::newRow("empty name starts with the separator")
            << "" << "thc" << 1 << QList<int>{1} << "~UTF8~1~1~SQL~1~1~1~1~1~";
    }

    void importDescriptor()
    {
        QFETCH(QString, table);
        QFETCH(QString, flags);
        QFETCH(int, rowCount);
        QFETCH(QList<int>, included);
        QFETCH(QString, text);
        // Filled by hand, without a grid or name quoting, so this tests just the order and form of
        // the fields; "SQL" stands where the CREATE TABLE statement goes.
        ImportDescriptor d;
        d.table = table;
        d.encoding = "UTF8";
        d.trim = flags.contains('t');
        d.createTable = "SQL";
        d.rowCount = rowCount;
        d.header = flags.contains('h');
        d.createRecords = flags.contains('c');
        d.includedRows = included;
        QCOMPARE(d.text(), QString(text).replace('~', '\t'));
    }
};

QTEST_MAIN(TestFieldDefinitionTexts)
#include "tst_fielddefinitiontexts.moc"
