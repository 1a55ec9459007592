/*
 * Compares the schema text builders with literal expected texts, mostly through tables of cases
 * that need no open file. Names go through the quoting of a real main window, so the expected
 * texts show which names get brackets or double quotes. The parser for generated columns is also
 * held against SQLite, which gets the same CREATE TABLE text and must report the same columns. The
 * last test runs the whole path: a file is opened, the example view text is built from its columns
 * and relations, saved through the view editor and looked up in the file.
 */
#include "database/schematexts.h"
#include "database/sqltokens.h"
#include "mainwindow/windowdelvorant.h"
#include "app/moduleglobal.h"
#include "controls/textareacode.h"
#include "schema/windowview.h"
#include "support/databasefixture.h"

#include <QPushButton>

#include <QTemporaryDir>
#include <QtTest>

using namespace SchemaTexts;

// QTest::addColumn and QFETCH handle values through Qt's type system, which has to know this list
// type. The macro must stand at global scope and before the first use.
Q_DECLARE_METATYPE(QList<SchemaTexts::ViewColumn>)

// The texts the schema readers build: record counts, relation records from
// foreign keys and the example CREATE VIEW text, line ends included.
class TestSchemaTexts : public QObject
{
    Q_OBJECT

private:
    // Lets the data rows hold a plain QStringList, which is easy to write down, while the builder
    // gets the list type of the window.
    static StringList relations(const QStringList& records)
    {
        StringList list;
        for (const QString& r : records)
            list.append(r);
        return list;
    }

    // The last line is ended as well as the others, and an empty item gives a blank line:
    // "SELECT", "", "FROM" becomes SELECT, an empty line and FROM.
    static QString lines(const QStringList& l) { return l.join("\r\n") + "\r\n"; }

    // Names quoted as a main window quotes them.
    static std::function<QString(const QString&)> quote()
    {
        // Made on the first call, which comes from a running test, because a widget must not be
        // built before the application object exists. No file is opened in it; CurrentDatabase is
        // set by hand instead.
        static WindowDelvorant* window = [] {
            auto* w = new WindowDelvorant;
            w->CurrentDatabase = "SQlite";
            return w;
        }();
        // Needs no capture, because the window is static; the returned function can be used after
        // quote() has ended.
        return [](const QString& name) { return window->GetTableWithQuotes(name); };
    }

private slots:
    void recordCount_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "" << "";
        // Zero and an unknown count both give an empty text, so an empty cell in the list does not
        // say which of the two it was.
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("one, no singular") << "1" << "1 Records";
        // The number is passed on as text, without digit grouping.
        QTest::newRow("many") << "1000000" << "1000000 Records";
    }

    void recordCount()
    {
        QFETCH(QString, count);
        QFETCH(QString, expected);
        QCOMPARE(recordCountText(count), expected);
    }

    void foreignKey_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        // One column on each side leaves the second column slot of that side empty, so the record
        // keeps its seven fields.
        QTest::newRow("one column") << "customer_id" << "id" << "\torders\tcustomer_id\t\tcustomers\tid\t";
        // A foreign key may leave out the parent column; the record then has an empty field there,
        // and none is filled in.
        QTest::newRow("parent key not named") << "customer_id" << "" << "\torders\tcustomer_id\t\tcustomers\t\t";
        // A record has room for two columns on each side. From a,b,c and x,y,z the pairs a/x and
        // b/y are kept, and c and z are dropped.
        QTest::newRow("commas cut at two") << "a,b,c" << "x,y,z" << "\torders\ta\tb\tcustomers\tx\ty";
    }

    void foreignKey()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        QCOMPARE(foreignKeyRelation("orders", "customers", from, to), expected);
    }

    void viewExample_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<ViewColumn>>("columns");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("expected");

        // Each column is its name and its key position as text; "1" marks the one the commented
        // join line falls back on.
        const QList<ViewColumn> orders = {{"id", "1"}, {"customer_id", "0"}, {"total", "0"}};
        // The view name and the aliases are in upper case, while table and columns keep their
        // spelling. Each column line but the last ends with a comma.
        const QStringList head = {"CREATE VIEW ORDERS_VIEW", "AS", "SELECT",
                                  "    orders.id AS ID,", "    orders.customer_id AS CUSTOMER_ID,",
                                  "    orders.total AS TOTAL", "FROM", "    orders"};
        const QString fk = "\torders\tcustomer_id\t\tcustomers\tid\t";

        QTest::newRow("worked example") << "orders" << orders << QStringList{fk}
                                        << lines(head + QStringList{"INNER JOIN customers ON customers.id = orders.customer_id"});
        // With no relation in the list, a commented join is added as a pattern to fill in, built
        // on the key column.
        QTest::newRow("no relation at all") << "orders" << orders << QStringList{}
                                            << lines(head + QStringList{"/* INNER JOIN Table ON Table.Relation = orders.id*/"});
        // Relations exist, but orders appears only on the related side or not at all. That gives
        // neither a join nor the pattern comment, which is kept for an empty list.
        QTest::newRow("relations of other tables only")
            << "orders" << orders
            << QStringList{"\tcustomers\tid\t\torders\tcustomer_id\t", "\tparts\ta\t\tcustomers\t\t"}
            << lines(head);
        // File and table names match in any letter case, but the join repeats the record's own
        // spelling, hence ORDERS.total. The empty record and the one of the other file are
        // skipped, and the joins keep the order of the records.
        QTest::newRow("stored relations: this file in other case, another file, an empty record")
            << "orders" << orders
            << QStringList{"", "SHOP.sqlite\tORDERS\ttotal\t\tprices\tamount\t",
                           "other.sqlite\torders\tnote\t\tnotes\tid\t", fk}
            << lines(head + QStringList{"INNER JOIN prices ON prices.amount = ORDERS.total",
                                        "INNER JOIN customers ON customers.id = orders.customer_id"});
        // Without a key column nothing follows the equals sign; the blank after it stays.
        QTest::newRow("one column, no key")
            << "Log" << QList<ViewColumn>{{"msg", "0"}} << QStringList{}
            << lines({"CREATE VIEW LOG_VIEW", "AS", "SELECT", "    Log.msg AS MSG", "FROM", "    Log",
                      "/* INNER JOIN Table ON Table.Relation = */"});
        // Title is taken although id comes first in the list, because Title has key position 1.
        QTest::newRow("composite key: position 1 only")
            << "pair" << QList<ViewColumn>{{"id", "2"}, {"Title", "1"}} << QStringList{}
            << lines({"CREATE VIEW PAIR_VIEW", "AS", "SELECT", "    pair.id AS ID,",
                      "    pair.Title AS TITLE", "FROM", "    pair",
                      "/* INNER JOIN Table ON Table.Relation = pair.Title*/"});
        // An empty column list still leaves its blank line between SELECT and FROM.
        QTest::newRow("no columns read")
            << "gone" << QList<ViewColumn>{} << QStringList{}
            << lines({"CREATE VIEW GONE_VIEW", "AS", "SELECT", "", "FROM", "    gone",
                      "/* INNER JOIN Table ON Table.Relation = */"});
        // Names are put in upper case before quoting. Brackets are the usual quotes; a name that
        // itself holds "]" would end them early, so a]b gets double quotes. Plain names such as c
        // stay bare.
        QTest::newRow("names that would end the statement")
            << "x; DROP TABLE victim; --" << QList<ViewColumn>{{"a]b", "1"}, {"c", "0"}} << QStringList{}
            << lines({"CREATE VIEW [X; DROP TABLE VICTIM; --_VIEW]", "AS", "SELECT",
                      "    [x; DROP TABLE victim; --].\"a]b\" AS \"A]B\",",
                      "    [x; DROP TABLE victim; --].c AS C", "FROM", "    [x; DROP TABLE victim; --]",
                      "/* INNER JOIN Table ON Table.Relation = [x; DROP TABLE victim; --].\"a]b\"*/"});
        QTest::newRow("a name that would end the comment")
            << "t*/ DROP TABLE victim; /*" << QList<ViewColumn>{{"k", "1"}} << QStringList{}
            << lines({"CREATE VIEW [T*/ DROP TABLE VICTIM; /*_VIEW]", "AS", "SELECT",
                      "    [t*/ DROP TABLE victim; /*].k AS K", "FROM", "    [t*/ DROP TABLE victim; /*]",
                      "/* INNER JOIN Table ON Table.Relation = [t* / DROP TABLE victim; /*].k*/"});
        // Both sides of the join are quoted name by name, not as one dotted text: the related
        // table needs double quotes and its column brackets.
        QTest::newRow("relation names quoted")
            << "orders" << orders << QStringList{"\torders\tcustomer id\t\tcust]omers\tid;x\t"}
            << lines(head + QStringList{"INNER JOIN \"cust]omers\" ON \"cust]omers\".[id;x] = "
                                        "orders.[customer id]"});
    }

    void viewExample()
    {
        QFETCH(QString, table);
        QFETCH(QList<ViewColumn>, columns);
        QFETCH(QStringList, records);
        QFETCH(QString, expected);
        QCOMPARE(viewExampleText(table, columns, relations(records), "shop.sqlite", "\r\n", quote()),
                 expected);
    }

    // The generated columns of a CREATE TABLE text, each as name=expression=V or
    // S, read as the engine reads the text; the engine, given the same text,
    // reports the same generated columns.
    void generatedColumns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short and long forms")
            << "CREATE TABLE t (a INT, b AS (a+1), c INT GENERATED ALWAYS AS (a * 2) STORED)"
            << "b=a+1=V;c=a * 2=S";
        // The name is returned without its quotes, the expression with them. The parentheses and
        // AS in the comment, the strings and the quoted names must not count, nor the AS of the
        // CAST, which lies inside a CHECK.
        QTest::newRow("parentheses, commas and AS in strings, names and comments")
            << "CREATE TABLE \"t(\" ( -- a ( , AS (x)\n a, [b,c)] TEXT AS ('),(' || \"a\") /* ) */ VIRTUAL,"
               " \"d AS (e)\" AS (a), CHECK (CAST(a AS INT) > 0))"
            << "b,c)='),(' || \"a\"=V;d AS (e)=a=V";
        // Comments and line breaks shrink to single blanks, so the text over three lines becomes
        // "a + 1". The closing parenthesis inside the first comment does not end the expression.
        QTest::newRow("an expression over lines with a comment")
            << "CREATE TABLE t (a, b AS (a -- one ) ,\n + /* two */ 1\n) STORED)" << "b=a + 1=S";
        QTest::newRow("a blob and a doubled quote stay as written")
            << "CREATE TABLE t (a, b AS (x'00' || 'it''s' || a))" << "b=x'00' || 'it''s' || a=V";
        // STORED is found although another clause follows it, and the table constraint after the
        // comma is not taken for a column.
        QTest::newRow("other clauses around it")
            << "CREATE TABLE t (a, b TEXT CONSTRAINT n NOT NULL GENERATED ALWAYS AS (upper(a)) STORED UNIQUE,"
               " UNIQUE (a))"
            << "b=upper(a)=S";
        // In quotes the word is a name. The column itself is virtual, so it must come out with V.
        QTest::newRow("a column named stored") << "CREATE TABLE t (a, \"stored\" AS (a))" << "stored=a=V";
        QTest::newRow("without rowid") << "CREATE TABLE t (a PRIMARY KEY, b AS (a)) WITHOUT ROWID"
                                       << "b=a=V";
        // Parentheses after DEFAULT or CHECK do not make a generated column; without AS the result
        // is empty.
        QTest::newRow("none") << "CREATE TABLE t (a DEFAULT (1), b CHECK (b > 0))" << "";
    }

    void generatedColumns()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QStringList found;
        for (const GeneratedColumn& c : SchemaTexts::generatedColumns(sql))
            found << c.name + "=" + c.expression + "=" + (c.stored ? "S" : "V");
        QCOMPARE(found.join(';'), expected);
        // Only the first statement of a text counts.
        QCOMPARE(SchemaTexts::generatedColumns("CREATE TABLE u (z); " + sql).size(), 0);

        QTemporaryDir dir;
        const QString file = dir.filePath("generated.sqlite");
        QVERIFY(fixture::makeDatabase(file, QString(), sql));
        // The table name is read back because it differs between the cases. The texts make exactly
        // one table, and its name goes between single quotes below, so it must not hold an
        // apostrophe.
        const QString table =
            fixture::query(file, QString(), "SELECT name FROM sqlite_master WHERE type = 'table'");
        const QString reported = fixture::query(
            file, QString(),
            "SELECT group_concat(name || '=' || hidden, ';') FROM pragma_table_xinfo('" + table
                + "') WHERE hidden IN (2, 3)");
        QStringList parsed;
        for (const GeneratedColumn& c : SchemaTexts::generatedColumns(sql))
            parsed << c.name + "=" + (c.stored ? "3" : "2");
        QCOMPARE(parsed.join(';'), reported);
    }

    // A default of one name token goes back as it stands; anything else is no
    // single name.
    void singleName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("single");
        QTest::newRow("word") << "active" << true;
        QTest::newRow("word beyond ASCII") << "ä_wort" << true;
        QTest::newRow("keyword") << "CURRENT_TIMESTAMP" << true;
        // The doubled quote inside is part of the name and does not end it.
        QTest::newRow("double quotes") << "\"a\"\"b\"" << true;
        QTest::newRow("brackets") << "[a b]" << true;
        QTest::newRow("back quotes") << "`a`" << true;
        // Numbers, parameters, strings and blobs are single tokens too, but none of them is a
        // name.
        QTest::newRow("number") << "42" << false;
        QTest::newRow("parameter") << "$a" << false;
        QTest::newRow("string") << "'a'" << false;
        QTest::newRow("blob") << "X'00'" << false;
        QTest::newRow("two words") << "a b" << false;
        // The one token has to cover the whole text, so even a blank or a comment beside it rules
        // it out.
        QTest::newRow("a comment after it") << "a -- x" << false;
        QTest::newRow("a blank before it") << " a" << false;
        // An opening quote without its end makes no name, however much text follows.
        QTest::newRow("a quote not closed") << "\"a) ; DROP TABLE x" << false;
        QTest::newRow("a statement after it") << "a; DROP TABLE x" << false;
        QTest::newRow("empty") << "" << false;
    }

    void singleName()
    {
        QFETCH(QString, text);
        QFETCH(bool, single);
        QCOMPARE(SqlTokens::isSingleName(text), single);
    }

    // The window's own text: columns read from the file, joins from its relation list.
    void viewExampleFromWindow()
    {
        // Goes through the file, the window and the view editor in one run. The connection is
        // closed in the last part, so checks that need it must come before that.
        QTemporaryDir dir;
        const QString file = dir.filePath("shop.sqlite");
        QVERIFY(fixture::makeDatabase(
            file, QString(),
            "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
            "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers(id), total REAL);"
            "CREATE TABLE victim (x);"
            "CREATE TABLE [x AS SELECT 1; DROP TABLE victim; --] (\"a]b\" INTEGER PRIMARY KEY, [c\"*/] TEXT);"));
        // The window ends its lines with this global, and lines() expects CR LF, so it has to be
        // set before the first text is built.
        ModuleGlobal::RecordTrennzeichen = "\r\n";
        // Stored relations would be taken over by the open and would add join lines to the
        // expected texts.
        ModuleGlobal::ArrayGlobaleRelationen = QStringList{QString()};
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        QCOMPARE(w.ViewExampleSQL("orders"),
                 lines({"CREATE VIEW ORDERS_VIEW", "AS", "SELECT", "    orders.id AS ID,",
                        "    orders.customer_id AS CUSTOMER_ID,", "    orders.total AS TOTAL", "FROM",
                        "    orders", "INNER JOIN customers ON customers.id = orders.customer_id"}));
        // The table is only the related one here: no join line and no comment.
        QCOMPARE(w.ViewExampleSQL("customers"),
                 lines({"CREATE VIEW CUSTOMERS_VIEW", "AS", "SELECT", "    customers.id AS ID,",
                        "    customers.name AS NAME", "FROM", "    customers"}));

        // Names holding brackets, quotes, semicolons and comment marks: the
        // example saved in the view editor as it comes creates one view and does
        // nothing else.
        const QString hostile = "x AS SELECT 1; DROP TABLE victim; --";
        // Set up before ShowMe, which brings up the dialog. The handler clicks the editor's first
        // button with the text untouched and hands back the dialog's result.
        seam->answerDialog([](QDialog* d) {
            qobject_cast<WindowView*>(d)->PushButton1()->click();
            return d->result();
        });
        int before = fixture::errorLogCount();
        WindowView::ShowMe(&w, w.ViewExampleSQL(hostile), QString());
        QCOMPARE(fixture::errorLogCount(), before);
        // LIKE ignores ASCII letter case, so it finds both the table and the upper-case view.
        // ORDER BY compares bytes: X comes before v and v before x. The table victim in the answer
        // shows that the DROP inside the name was not run.
        QCOMPARE(fixture::query(file, QString(), "SELECT name FROM sqlite_master WHERE name LIKE 'x%' "
                                                 "OR name = 'victim' ORDER BY name"),
                 "X AS SELECT 1; DROP TABLE VICTIM; --_VIEW,victim," + hostile);
        // The view's columns are the two aliases in upper case, so quotes, bracket and comment
        // marks came through the editor as parts of names.
        QCOMPARE(fixture::query(file, QString(), "SELECT name FROM pragma_table_info('X AS SELECT 1; "
                                                 "DROP TABLE VICTIM; --_VIEW')"),
                 QString("A]B,C\"*/"));

        // A failed column query is logged and leaves the column lines out.
        before = fixture::errorLogCount();
        // With the connection closed while the window lives on, the next column query has to fail.
        w.MyDatabaseSQlite->close();
        // Only the beginning is compared: the two line ends in a row after SELECT are the empty
        // place of the column lines, and the text still goes on to FROM.
        QVERIFY(w.ViewExampleSQL("orders").startsWith("CREATE VIEW ORDERS_VIEW\r\nAS\r\nSELECT\r\n\r\nFROM\r\n"));
        QCOMPARE(fixture::errorLogCount(), before + 1);
        QCOMPARE(fixture::newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.ViewExampleSQL"));
        QCOMPARE(fixture::newestError(WindowErrorlog::ColStatement), QString("PRAGMA table_info([orders]);"));
    }
};

QTEST_MAIN(TestSchemaTexts)
#include "tst_schematexts.moc"
