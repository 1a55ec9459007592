#include "database/sqltext.h"
#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
#include "support/databasefixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

// The rules that turn names and values into SQL text, and the look at where a
// statement text's first statement ends, each row read back by the engine on a
// real file: a quoted name names the same name, a literal is the same text, a
// type is kept as the column's type with nothing added, and the first statement
// ends where the engine's own reading of the text ends it.
class TestSqlText : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    SQLiteDatabase db_;

    // The name the engine gives a result column named by `nameSql`.
    QString engineName(const QString& nameSql)
    {
        RecordSetPtr rs = db_.selectSQL("SELECT 1 AS " + nameSql);
        return rs ? rs->columnName(0) : "error " + db_.errorMessage();
    }

    // The engine's reading of a text: its result code, where it ends the first
    // statement (in UTF-8 bytes) and whether that holds a statement at all.
    struct EngineReading
    {
        int rc = 0;
        qsizetype tail = 0;
        bool statement = false;
    };
    EngineReading engineReading(const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        EngineReading out;
        out.rc = sqlite3_prepare_v2(db_.handle(), utf8.constData(), int(utf8.size()), &stmt, &tail);
        out.tail = tail ? qsizetype(tail - utf8.constData()) : 0;
        out.statement = stmt != nullptr;
        sqlite3_finalize(stmt);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(fixture::makeDatabase(dir_.filePath("sqltext.sqlite"), QString(), "CREATE TABLE t (x)"));
        db_.setDatabaseFile(dir_.filePath("sqltext.sqlite"));
        QVERIFY(db_.connect());
    }

    void cleanupTestCase() { db_.close(); }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bare");
        QTest::addColumn<QString>("bracketed");
        QTest::addColumn<QString>("doubleQuoted");
        QTest::newRow("plain") << "Kunden" << true << "[Kunden]" << "\"Kunden\"";
        QTest::newRow("underscore and digits") << "_x1" << true << "[_x1]" << "\"_x1\"";
        QTest::newRow("beginning with a digit") << "1a" << false << "[1a]" << "\"1a\"";
        QTest::newRow("keyword") << "select" << false << "[select]" << "\"select\"";
        QTest::newRow("keyword in other letters") << "Order" << false << "[Order]" << "\"Order\"";
        QTest::newRow("dollar") << "x$" << false << "[x$]" << "\"x$\"";
        QTest::newRow("blank") << "a b" << false << "[a b]" << "\"a b\"";
        QTest::newRow("beyond ASCII") << "Größe" << false << "[Größe]" << "\"Größe\"";
        QTest::newRow("single quote") << "it's" << false << "[it's]" << "\"it's\"";
        QTest::newRow("double quote") << "say \"hi\"" << false << "[say \"hi\"]" << "\"say \"\"hi\"\"\"";
        QTest::newRow("bracket") << "a]b" << false << "\"a]b\"" << "\"a]b\"";
        QTest::newRow("bracket and quote") << "x\"]y" << false << "\"x\"\"]y\"" << "\"x\"\"]y\"";
        QTest::newRow("empty") << "" << false << "[]" << "\"\"";
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, bare);
        QFETCH(QString, bracketed);
        QFETCH(QString, doubleQuoted);
        QCOMPARE(SqlText::isBareName(name), bare);
        QCOMPARE(SqlText::bracketed(name), bracketed);
        QCOMPARE(SqlText::doubleQuoted(name), doubleQuoted);
        const QString inSql = SqlText::nameInSql(name, SqlText::bracketed);
        QCOMPARE(inSql, bare ? name : bracketed);
        for (const QString& written : {inSql, bracketed, doubleQuoted}) {
            QCOMPARE(engineName(written), name);
            QCOMPARE(SqlText::unquotedName(written), name);
        }
    }

    // Names read back from a statement: only [ ] and double quotes are undone.
    void unquotedName_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("name");
        QTest::newRow("brackets") << "[a b]" << "a b";
        QTest::newRow("doubled quotes") << "\"a\"\"b\"" << "a\"b";
        QTest::newRow("bare") << "plain" << "plain";
        QTest::newRow("lone bracket") << "[" << "[";
        QTest::newRow("lone quote") << "\"" << "\"";
        QTest::newRow("mixed quotes") << "[x\"" << "[x\"";
        QTest::newRow("grave accents kept") << "`x`" << "`x`";
    }

    void unquotedName()
    {
        QFETCH(QString, written);
        QFETCH(QString, name);
        QCOMPARE(SqlText::unquotedName(written), name);
    }

    void literals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << "abc" << "'abc'";
        QTest::newRow("quote") << "it's" << "'it''s'";
        QTest::newRow("only quotes") << "''" << "''''''";
        QTest::newRow("empty") << "" << "''";
        QTest::newRow("line break and semicolon") << "a;\nb" << "'a;\nb'";
        QTest::newRow("beyond the BMP") << "😀" << "'😀'";
    }

    void literals()
    {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(SqlText::literal(text), literal);
        QCOMPARE(fixture::firstColumn(db_, "SELECT " + literal), text);
    }

    // A typed type passes when it is a column type: words, optionally one size.
    void types_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("columnType");
        QTest::newRow("none") << "" << true;
        QTest::newRow("one word") << "INTEGER" << true;
        QTest::newRow("words") << "UNSIGNED   BIG INT" << true;
        QTest::newRow("blanks around") << " DOUBLE PRECISION " << true;
        QTest::newRow("size") << "VARCHAR(80)" << true;
        QTest::newRow("two sizes with blanks") << "DECIMAL ( 10 , 2 )" << true;
        QTest::newRow("signed numbers") << "NUMERIC(+1.5e3, -0x10)" << true;
        QTest::newRow("beyond ASCII") << "Zeichenkette_ä" << true;
        QTest::newRow("a constraint in the words") << "x UNIQUE ON CONFLICT REPLACE" << true;
        QTest::newRow("not null") << "TEXT NOT NULL" << true;
        QTest::newRow("primary key") << "INT PRIMARY KEY" << true;
        QTest::newRow("a generated column") << "INT AS (1)" << true;
        QTest::newRow("keywords the engine takes as names") << "timestamp with time zone" << true;
        QTest::newRow("a statement after it") << "x); DROP TABLE t; --" << false;
        QTest::newRow("size not closed") << "VARCHAR(10" << false;
        QTest::newRow("name in the size") << "NVARCHAR(max)" << false;
        QTest::newRow("word beginning with a digit") << "8BIT" << false;
        QTest::newRow("line break") << "TEXT\n" << false;
    }

    void types()
    {
        QFETCH(QString, type);
        QFETCH(bool, columnType);
        QCOMPARE(SqlText::isColumnType(type), columnType);
    }

    // Where the first statement ends; the engine, handed the same text, ends
    // its first statement at the same place.
    void firstStatementEnd_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("first");
        QTest::newRow("one statement") << "SELECT 1" << "SELECT 1";
        QTest::newRow("two statements") << "SELECT 1; SELECT 2" << "SELECT 1;";
        QTest::newRow("a view's text with a pragma after it")
            << "CREATE VIEW vv AS SELECT x FROM t; PRAGMA rekey='pwned'" << "CREATE VIEW vv AS SELECT x FROM t;";
        QTest::newRow("empty statements before it") << ";; SELECT 1; SELECT 2" << ";; SELECT 1;";
        QTest::newRow("no statement") << "  ;" << "  ;";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("comments") << "-- c;\n SELECT 1 /* ; */ ; x" << "-- c;\n SELECT 1 /* ; */ ;";
        QTest::newRow("strings and quoted names")
            << "SELECT 'a;b' AS \"c;\", 2 AS [d;], 3 AS `e;`; SELECT 3"
            << "SELECT 'a;b' AS \"c;\", 2 AS [d;], 3 AS `e;`;";
        QTest::newRow("doubled quotes") << "SELECT 'it'';s', \"x\"\";\"; SELECT 3"
                                        << "SELECT 'it'';s', \"x\"\";\";";
        QTest::newRow("trigger")
            << "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; SELECT CASE WHEN 1 THEN 2 END; "
               "END; DELETE FROM t"
            << "CREATE TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; SELECT CASE WHEN 1 THEN 2 END; "
               "END;";
        QTest::newRow("temporary trigger, lower case, open end")
            << "create temporary trigger tr after insert on t begin select 1; end"
            << "create temporary trigger tr after insert on t begin select 1; end";
        QTest::newRow("explained trigger")
            << "EXPLAIN CREATE TEMP TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END ; SELECT 2"
            << "EXPLAIN CREATE TEMP TRIGGER tr AFTER INSERT ON t BEGIN SELECT 1; END ;";
        QTest::newRow("a table named like the keyword") << "CREATE TABLE [trigger] (a); SELECT 2"
                                                        << "CREATE TABLE [trigger] (a);";
        QTest::newRow("end as a statement") << "END; SELECT 1" << "END;";
        QTest::newRow("beyond ASCII") << "SELECT 'ä😀'; SELECT 2" << "SELECT 'ä😀';";
        QTest::newRow("string not closed") << "SELECT 'a; b" << "SELECT 'a; b";
        // A Tcl-style parameter runs to the first ")" or blank: a quote or a
        // semicolon inside it opens no string and ends no statement.
        QTest::newRow("parameter holding a quote")
            << "SELECT $x(') ; DROP TABLE keep ; SELECT 1 --')" << "SELECT $x(') ;";
        QTest::newRow("parameter holding a semicolon") << "SELECT :a(x;y)" << "SELECT :a(x;y)";
        QTest::newRow("parameters of every form")
            << "SELECT @a('), $b::c(;), #d, ?7, ?, :e; SELECT 2" << "SELECT @a('), $b::c(;), #d, ?7, ?, :e;";
        QTest::newRow("parameter cut by a blank") << "SELECT $a(' b'; x'); SELECT 2"
                                                  << "SELECT $a(' b'; x');";
        // A vertical tab is a blank after another blank, and no blank elsewhere.
        QTest::newRow("vertical tab after a blank")
            << "CREATE TRIGGER tr1 AFTER DELETE ON t BEGIN SELECT 1; \vEND; DROP TABLE keep;"
            << "CREATE TRIGGER tr1 AFTER DELETE ON t BEGIN SELECT 1; \vEND;";
        QTest::newRow("vertical tab after a line comment") << "SELECT 1 -- c\n\v; SELECT 2"
                                                           << "SELECT 1 -- c\n\v;";
        QTest::newRow("vertical tab alone") << "SELECT 1;\vSELECT 2" << "SELECT 1;";
        QTest::newRow("byte order mark")
            << QString("CREATE TRIGGER tr2 AFTER DELETE ON t BEGIN SELECT 1;") + QChar(0xFEFF)
                   + "END; DROP TABLE keep;"
            << QString("CREATE TRIGGER tr2 AFTER DELETE ON t BEGIN SELECT 1;") + QChar(0xFEFF) + "END;";
    }

    void firstStatementEnd()
    {
        QFETCH(QString, sql);
        QFETCH(QString, first);
        const qsizetype end = SqlText::firstStatementEnd(sql);
        QCOMPARE(sql.left(end), first);
        const EngineReading engine = engineReading(sql);
        // The engine refuses these texts when it prepares them.
        const QByteArray tag = QTest::currentDataTag();
        if (tag == "string not closed" || tag == "parameter cut by a blank") {
            QCOMPARE(engine.rc, SQLITE_ERROR);
            return;
        }
        QCOMPARE(engine.rc, SQLITE_OK);
        QCOMPARE(engine.tail, first.toUtf8().size());
    }

    // The first statement alone, as a stored schema text's is read by the
    // engine, and whether a text holds any statement at all.
    void firstStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("first");
        QTest::newRow("stored text") << "CREATE TABLE t(x)" << "CREATE TABLE t(x)";
        QTest::newRow("a second statement after it")
            << "CREATE TABLE t(x); DROP TABLE victim; --" << "CREATE TABLE t(x)";
        QTest::newRow("a comment after it") << "CREATE TABLE t(x) -- note" << "CREATE TABLE t(x)";
        QTest::newRow("comments and semicolons around it")
            << " ;; /* a */ CREATE VIEW v AS SELECT ';' -- b\n ;; x"
            << "CREATE VIEW v AS SELECT ';'";
        QTest::newRow("comments inside it kept") << "CREATE TABLE t(\n x -- ;\n)"
                                                 << "CREATE TABLE t(\n x -- ;\n)";
        QTest::newRow("trigger")
            << "CREATE TRIGGER tr INSTEAD OF INSERT ON v BEGIN SELECT 1; END; PRAGMA rekey='x'"
            << "CREATE TRIGGER tr INSTEAD OF INSERT ON v BEGIN SELECT 1; END";
        QTest::newRow("a tail behind a parameter")
            << "CREATE VIEW v AS SELECT $a(') ; PRAGMA rekey = 'x' ; --')" << "CREATE VIEW v AS SELECT $a(')";
        QTest::newRow("none") << " ; -- nothing\n" << "";
    }

    void firstStatement()
    {
        QFETCH(QString, sql);
        QFETCH(QString, first);
        QCOMPARE(SqlText::firstStatement(sql), first);
        QCOMPARE(SqlText::holdsNoStatement(sql), first.isEmpty());
    }

    // Blanks, comments and semicolons hold no statement; a vertical tab only
    // within blanks, a byte order mark where a token could begin.
    void holdsNoStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("none");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks and semicolons") << " \t\r\n\f ; ;" << true;
        QTest::newRow("comments") << "-- a\n/* b */ -- c" << true;
        QTest::newRow("vertical tab after a blank") << " \v\v ;" << true;
        QTest::newRow("vertical tab after a line comment") << "-- a\n\v" << true;
        QTest::newRow("vertical tab first") << "\v" << false;
        QTest::newRow("vertical tab after a block comment") << "/* a */\v" << false;
        QTest::newRow("byte order mark") << QString(QChar(0xFEFF)) + " ;" << true;
        QTest::newRow("a slash and a star at the end") << " /*" << false;
        QTest::newRow("NUL") << QString(QChar(0)) << false;
        QTest::newRow("NUL inside a comment") << "/* a " + QString(QChar(0)) + " */" << false;
        QTest::newRow("a word") << "; x" << false;
    }

    void holdsNoStatement()
    {
        QFETCH(QString, sql);
        QFETCH(bool, none);
        QCOMPARE(SqlText::holdsNoStatement(sql), none);
        // The engine agrees wherever it reads the whole text (up to a NUL it
        // stops reading).
        if (sql.contains(QChar(0)))
            return;
        const EngineReading engine = engineReading(sql);
        QCOMPARE(engine.rc == SQLITE_OK && !engine.statement && engine.tail == sql.toUtf8().size(), none);
    }

    // The words of a statement, not its raw text: "group by" in a string, a
    // quoted name or a comment is no GROUP BY; one with a comment between its
    // words is.
    void holdsKeywords_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("grouped");
        QTest::newRow("group by") << "SELECT a FROM t GROUP BY a" << true;
        QTest::newRow("lower case, line break") << "select a from t group\nby a" << true;
        QTest::newRow("comment between") << "SELECT a FROM t GROUP/* x */BY a" << true;
        QTest::newRow("in a string") << "SELECT a FROM t WHERE b = 'group by'" << false;
        QTest::newRow("in a quoted name") << "SELECT \"group by\" FROM t" << false;
        QTest::newRow("in a comment") << "SELECT a FROM t -- group by a" << false;
        QTest::newRow("in a block comment") << "SELECT a /* GROUP BY */ FROM t" << false;
        QTest::newRow("after the first statement") << "SELECT a FROM t; SELECT a FROM t GROUP BY a"
                                                   << false;
        QTest::newRow("other words") << "SELECT a FROM t ORDER BY a" << false;
    }

    void holdsKeywords()
    {
        QFETCH(QString, sql);
        QFETCH(bool, grouped);
        QCOMPARE(SqlText::holdsKeywords(sql, {"GROUP", "BY"}), grouped);
    }
};

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
