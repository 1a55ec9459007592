/*
 * Checks SQL text builders twice over: the text is compared with the expected one and then run, so
 * a statement that reads well but does something else still fails. initTestCase makes one database
 * file and opens it in a window which the statement tests share, and the quoting function given to
 * the builders goes through that window. These tests leave traces behind: createIndex rows add
 * indexes to the file, and each dropView row uses up one view. What the engine did is read back
 * from the file by its path, not taken from the builder.
 */
#include "database/sqltext.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/sqlitedatabase.h"
#include "schema/indexviewtexts.h"
#include "support/databasefixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace IndexViewTexts;

// The statements of the index dialog and the view editor, quoted as the main window
// quotes names and run on a real file; the size texts of the trigger list; and
// which texts hold no statement for the view editor.
class TestIndexViewTexts : public QObject
{
    Q_OBJECT

private:
    // Declared before the window because members are destroyed in reverse order: the folder goes
    // last, after whatever still has the file open.
    QTemporaryDir dir_;
    std::unique_ptr<WindowDelvorant> window_;

    // The returned function keeps a bare pointer to the window, so it must not be called once
    // cleanupTestCase has reset window_.
    QuoteName quote() const
    {
        WindowDelvorant* w = window_.get();
        return [w](const QString& n) { return w->GetTableWithQuotes(n); };
    }

    QString file() const { return window_->MyDatabaseSQliteFile; }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath("texts.sqlite");
        // Tables, columns and views that later rows run against have to be made here, with one
        // view for each dropView row. Names holding ] are written in double quotes, since a name
        // in brackets would end at that character.
        QVERIFY(fixture::makeDatabase(
            path, QString(),
            "CREATE TABLE Orders (CustomerID, \"my col\", \"order\", \"a]b\");"
            "CREATE TABLE \"my table\" (x);"
            "CREATE TABLE \"t]1\" (y);"
            "CREATE VIEW v1 AS SELECT 1; CREATE VIEW \"my view\" AS SELECT 2;"
            "CREATE VIEW \"select\" AS SELECT 3; CREATE VIEW \"v]2\" AS SELECT 4;"));
        window_ = std::make_unique<WindowDelvorant>();
        QVERIFY(window_->DatabaseOpen(path));
    }
    void cleanupTestCase() { window_.reset(); }

    void proposedName_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Orders" << "CustomerID" << "IDX_Orders_CustomerID";
        // Both parts are joined untrimmed and unquoted, so "my table" and " x " give "IDX_my
        // table_ x ". Quoting is the business of the statement that uses the name.
        QTest::newRow("blanks kept") << "my table" << " x " << "IDX_my table_ x ";
    }
    void proposedName()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QCOMPARE(proposedIndexName(table, field), expected);
    }

    // Give each new row an index name of its own. The rows share one file and the statement says
    // IF NOT EXISTS, so a repeated name would run without making anything and the checks would
    // read the earlier index.
    void createIndex_data()
    {
        QTest::addColumn<bool>("unique");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("runs");
        // The table is bracketed even when its name is plain; index and column get quotes only
        // when their names need them.
        QTest::newRow("plain names") << false << "IDX_Orders_CustomerID" << "Orders" << "CustomerID"
                                     << "CREATE INDEX IF NOT EXISTS IDX_Orders_CustomerID ON [Orders] (CustomerID)"
                                     << true;
        QTest::newRow("unique") << true << "IDX_U" << "Orders" << "CustomerID"
                                << "CREATE UNIQUE INDEX IF NOT EXISTS IDX_U ON [Orders] (CustomerID)" << true;
        QTest::newRow("blanks in all three") << false << "IDX_my table_my col" << "my table" << "x"
                                             << "CREATE INDEX IF NOT EXISTS [IDX_my table_my col] ON [my table] (x)"
                                             << true;
        QTest::newRow("column with a blank") << false << "i2" << "Orders" << "my col"
                                             << "CREATE INDEX IF NOT EXISTS i2 ON [Orders] ([my col])" << true;
        QTest::newRow("keywords") << false << "index" << "Orders" << "order"
                                  << "CREATE INDEX IF NOT EXISTS [index] ON [Orders] ([order])" << true;
        // Brackets cannot enclose a name that itself holds ], because [t]1] would end after the t.
        // Such names switch to double quotes.
        QTest::newRow("brackets in names") << false << "i]3" << "t]1" << "y"
                                           << "CREATE INDEX IF NOT EXISTS \"i]3\" ON \"t]1\" (y)" << true;
        QTest::newRow("column with a bracket") << false << "i4" << "Orders" << "a]b"
                                               << "CREATE INDEX IF NOT EXISTS i4 ON [Orders] (\"a]b\")" << true;
        QTest::newRow("leading digit") << false << "1st" << "Orders" << "CustomerID"
                                       << "CREATE INDEX IF NOT EXISTS [1st] ON [Orders] (CustomerID)" << true;
        // The engine refuses an index without a name; no index named by the empty
        // text comes of it.
        QTest::newRow("empty name") << false << "" << "Orders" << "CustomerID"
                                    << "CREATE INDEX IF NOT EXISTS  ON [Orders] (CustomerID)" << false;
    }
    void createIndex()
    {
        QFETCH(bool, unique);
        QFETCH(QString, index);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        QFETCH(bool, runs);
        const QString sql = createIndexStatement(unique, index, table, column, quote());
        QCOMPARE(sql, expected);

        SQLiteDatabase& db = *window_->MyDatabaseSQlite;
        // Comparing with the flag tests both directions: a statement meant to be refused fails the
        // row if it runs.
        QCOMPARE(db.sqlExecute(sql), runs);
        if (!runs)
            return;
        // The index stands on the table's column under exactly the typed name.
        const QString indexName = SqlText::literal(index);
        // Reads table and column as one text, for example "t]1|y" for the index "i]3". The index
        // name goes in as a string literal, so a mistake in identifier quoting cannot hide itself
        // by being repeated in the check.
        QCOMPARE(fixture::query(file(), QString(),
                                "SELECT tbl_name || '|' || (SELECT name FROM pragma_index_info("
                                    + indexName + ")) FROM sqlite_master WHERE type = 'index' "
                                    "AND name = " + indexName),
                 table + "|" + column);
        // The IF NOT EXISTS text runs with or without UNIQUE, so the flag is read from the engine
        // as 1 or 0. The column name is quoted because unique is a keyword.
        QCOMPARE(fixture::query(file(), QString(),
                                "SELECT \"unique\" FROM pragma_index_list(" + SqlText::literal(table)
                                    + ") WHERE name = " + indexName),
                 QString(unique ? "1" : "0"));
    }

    // Each row drops a view for good, so a new row needs a further view in initTestCase.
    void dropView_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "v1" << "DROP VIEW IF EXISTS v1;";
        QTest::newRow("blank") << "my view" << "DROP VIEW IF EXISTS [my view];";
        QTest::newRow("keyword") << "select" << "DROP VIEW IF EXISTS [select];";
        QTest::newRow("bracket") << "v]2" << "DROP VIEW IF EXISTS \"v]2\";";
    }
    void dropView()
    {
        QFETCH(QString, view);
        QFETCH(QString, expected);
        const QString sql = dropViewStatement(view, quote());
        QCOMPARE(sql, expected);
        QVERIFY(window_->MyDatabaseSQlite->sqlExecute(sql));
        // IF EXISTS lets a wrongly quoted name succeed without dropping anything. Only the count
        // of 0 shows that the intended view is gone.
        QCOMPARE(fixture::query(file(), QString(),
                                "SELECT count(*) FROM sqlite_master WHERE name = " + SqlText::literal(view)),
                 QString("0"));
    }

    void triggerSize_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "0 Bytes";
        QTest::newRow("120 plain") << QString(120, 'x') << "120 Bytes";
        // Characters, not UTF-8 bytes and not UTF-16 units.
        QTest::newRow("120 with umlauts") << QString(110, 'x') + QString(10, QChar(0xE4)) << "120 Bytes";
        // One character beyond the BMP tells the ways of counting apart: 119 + 1 is 120
        // characters, but 121 UTF-16 units and 123 UTF-8 bytes.
        QTest::newRow("outside the BMP") << QString(119, 'x') + QString::fromUcs4(U"\U0001F600")
                                         << "120 Bytes";
    }
    void triggerSize()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(triggerSizeText(sql), expected);
    }

    void holdsNoStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("none");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks and line ends") << "  \r\n\t " << true;
        QTest::newRow("line comment") << "-- nothing here\n-- nor here" << true;
        QTest::newRow("block comment") << "/* CREATE VIEW x AS SELECT 1 */ ;" << true;
        // SQLite lets a block comment run to the end of the text when it is not closed, so the
        // words inside it are no statement.
        QTest::newRow("open block comment") << "/* CREATE VIEW x AS" << true;
        QTest::newRow("statement after comments") << "-- new view\nCREATE VIEW x AS SELECT 1" << false;
        // The question is whether there is anything to run, not whether it is valid: a misspelt
        // statement still counts as one.
        QTest::newRow("bad text") << "CREATE VUE" << false;
    }
    void holdsNoStatement()
    {
        QFETCH(QString, sql);
        QFETCH(bool, none);
        QCOMPARE(SQLiteDatabase::holdsNoStatement(sql), none);
        // The engine agrees: a text without a statement runs and changes nothing.
        if (none) {
            // Only texts without a statement are run. The others would add a view to the shared
            // file or be refused by the engine.
            QVERIFY(window_->MyDatabaseSQlite->sqlExecute(sql));
            QCOMPARE(window_->MyDatabaseSQlite->changes(), 0);
        }
    }
};

QTEST_MAIN(TestIndexViewTexts)
#include "tst_indexviewtexts.moc"
