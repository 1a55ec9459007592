/*
 * Builds column definitions from data rows and judges them by what SQLite makes of them. For
 * createTable and addColumn, runOnFile prepares a fresh file, lets a callback build the statement
 * through the open window, runs it, closes the database and describes the resulting table as one
 * line of text, or answers "refused". columnType takes a shorter way: it tests the type check
 * first and puts only accepted types into a table made directly. Since each run gets its own
 * numbered file, rows do not affect each other and can be added in any order.
 */
#include "database/sqltext.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/sqltabpanel.h"
#include "schema/tabletexts.h"
#include "support/databasefixture.h"
#include "app/moduleglobal.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace TableTexts;
using fixture::query;

// Lets a list of rows travel through the QTest data table, which stores its values by meta type.
// It has to stand at global scope and before the first addColumn or QFETCH of this type.
Q_DECLARE_METATYPE(QList<TableTexts::FieldRow>)

namespace {

// Fills the fields by position, so the order here must match the order of members in FieldRow. The
// defaults stand for no clause at all: an empty default value leaves DEFAULT out of the statement.
FieldRow row(const QString& name, const QString& type, bool primaryKey = false, bool notNull = false,
             const QString& defaultValue = QString())
{
    return {name, type, primaryKey, notNull, defaultValue};
}

// createTableStatement takes its line separator as an argument, and the expected texts are built
// from the same constant. addColumnStatement takes none and is expected to write a bare carriage
// return.
const QString crlf = QStringLiteral("\r\n");

} // namespace

// The CREATE TABLE and ALTER TABLE ... ADD COLUMN texts of the table and column
// editors, each also run on a real database and read back from the file: what the
// engine made of the columns, or that it refused the text.
class TestTableTexts : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Counted up before each use, giving 1.sqlite, 2.sqlite and so on, so that no test meets a
    // table left by an earlier row.
    int files_ = 0;

    // name:type:pk:notnull:default of each column of the table in the file.
    static QString columnsOf(const QString& file, const QString& table)
    {
        // The name goes into a string literal here, not an identifier, so single quotes are
        // doubled and brackets need no care.
        QString literal = table;
        literal.replace("'", "''");
        // One entry for each column, which the expected texts show joined by commas. Without
        // ifnull a column with no default would turn its whole entry into NULL. Defaults come back
        // as SQL source: DEFAULT '0' reads '0' with its quotes, so a text default of a hyphen
        // stays distinct from the bare - for none.
        return query(file, QString(),
                     "SELECT name || ':' || type || ':' || pk || ':' || \"notnull\" || ':' || "
                     "ifnull(dflt_value, '-') FROM pragma_table_info('"
                         + literal + "')");
    }

    // Runs the statement through a main window on a new file prepared with `setUp`;
    // answers the columns of the table afterwards, or "refused".
    QString runOnFile(const QString& setUp, const QString& table,
                      const std::function<QString(WindowDelvorant&)>& statement)
    {
        // Trouble before the statement runs is answered as text, because QVERIFY returns without a
        // value and cannot be used in a function that returns one. The caller's comparison then
        // fails and shows which step it was.
        const QString file = dir_.filePath(QString::number(++files_) + ".sqlite");
        if (!fixture::makeDatabase(file, QString(), setUp))
            return "setup failed";
        // Declared before the window, so it is still in place while the window is being destroyed.
        ScopedDialogs seam;
        WindowDelvorant w;
        if (!w.DatabaseOpen(file))
            return "open failed";
        // The statement can be built only now, as its quoting goes through the window. If opening
        // failed, the callback is not called and the caller's generated text stays empty.
        const QString sql = statement(w);
        const bool ran = w.SQLExecute(sql, "test");
        // Closed before the read-back, so that columnsOf sees what is in the file and not a state
        // known only to this connection.
        w.DatabaseClose();
        // A refusal is an ordinary outcome that rows can expect, so it is answered and not treated
        // as a test failure.
        return ran ? columnsOf(file, table) : QStringLiteral("refused");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
    }

    // What passes for a column type: words and one size, as files and users
    // write them. A type that passes makes the engine's column what the row
    // says (its type, or the clause words the user typed into it); one that
    // does not could end the statement or reach beyond its column.
    void columnType_data()
    {
        QTest::addColumn<QString>("type");
        // Serves two checks: whether the text is empty gives the expected answer of isColumnType,
        // and the text itself is what the engine must report.
        QTest::addColumn<QString>("column"); // the engine's column; empty: refused
        QTest::newRow("none") << "" << "a::0:0:-";
        QTest::newRow("one word") << "INTEGER" << "a:INTEGER:0:0:-";
        // The three blanks between the words must survive, both in the type check and in what the
        // engine stores.
        QTest::newRow("words with blanks as written") << "UNSIGNED   BIG INT" << "a:UNSIGNED   BIG INT:0:0:-";
        QTest::newRow("lower case, with") << "timestamp with time zone" << "a:timestamp with time zone:0:0:-";
        QTest::newRow("digits and underscore") << "INT8_x" << "a:INT8_x:0:0:-";
        QTest::newRow("beyond ASCII") << "Zeichenkette_ä" << "a:Zeichenkette_ä:0:0:-";
        QTest::newRow("size") << "VARCHAR(80)" << "a:VARCHAR(80):0:0:-";
        QTest::newRow("two sizes with blanks") << "DECIMAL ( 10 , 2 )" << "a:DECIMAL ( 10 , 2 ):0:0:-";
        // A size may carry a sign, a fraction, an exponent or hexadecimal digits, but it must be
        // one number literal. The row VARCHAR(1+1) marks the other side of that limit.
        QTest::newRow("signed and other numbers") << "NUMERIC(+1.5e3, -0x10)" << "a:NUMERIC(+1.5e3, -0x10):0:0:-";
        QTest::newRow("fraction") << "REAL(.5)" << "a:REAL(.5):0:0:-";
        // The check sees only words and lets them pass, while the engine takes TEXT as the type
        // and the rest as constraints. Hence the type reads TEXT and the not-null flag is 1;
        // UNIQUE does not show in this description.
        QTest::newRow("clause words typed into the type") << "TEXT NOT NULL UNIQUE" << "a:TEXT:0:1:-";
        // Put unchecked into CREATE TABLE t (a ...), this would close the column list and begin a
        // second statement.
        QTest::newRow("statement after it") << "x); DROP TABLE victim; --" << "";
        QTest::newRow("semicolon") << "TEXT; DROP TABLE victim" << "";
        // The two hyphens would turn the closing parenthesis after the type into part of a
        // comment.
        QTest::newRow("comment") << "TEXT -- x" << "";
        QTest::newRow("quote") << "TEXT'" << "";
        QTest::newRow("bracket") << "TEXT]" << "";
        QTest::newRow("size not closed") << "VARCHAR(10" << "";
        // SQLite's grammar allows at most two numbers after a type name.
        QTest::newRow("three sizes") << "DECIMAL(1, 2, 3)" << "";
        QTest::newRow("name in the size") << "VARCHAR(x)" << "";
        QTest::newRow("expression in the size") << "VARCHAR(1+1)" << "";
        QTest::newRow("a word after the size") << "VARCHAR(10) x" << "";
        QTest::newRow("size alone") << "(10)" << "";
        QTest::newRow("line break") << "TEXT\nTEXT" << "";
        // A separate case from a break in the middle: a pattern ending in $ also matches just
        // before a final line break, so a check written that way would let this one through.
        QTest::newRow("line break at the end") << "TEXT\n" << "";
        QTest::newRow("word beginning with a digit") << "8BIT" << "";
    }

    void columnType()
    {
        QFETCH(QString, type);
        QFETCH(QString, column);
        // Rejected types stop after this check and never reach the engine.
        QCOMPARE(SqlText::isColumnType(type), !column.isEmpty());
        if (column.isEmpty())
            return;
        const QString file = dir_.filePath(QString::number(++files_) + ".sqlite");
        // The type is pasted in as it stands, without quoting, which is why the check above has to
        // come first.
        QVERIFY(fixture::makeDatabase(file, QString(), "CREATE TABLE t (a " + type + ")"));
        QCOMPARE(columnsOf(file, "t"), column);
    }

    void createTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<FieldRow>>("rows");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("columns");

        // Two named rows followed by 253 empty ones, 255 in all, as from a grid that is mostly
        // blank. Rows without a name must leave no trace, not even a comma.
        QList<FieldRow> example = {row("ID_Example", "INTEGER", true),
                                   row("created", "DATETIME", false, false, "CURRENT_TIMESTAMP")};
        for (int i = 0; i < 253; ++i)
            example.append(row("", ""));
        QTest::newRow("example")
            << "Example" << example
            << "CREATE TABLE IF NOT EXISTS [Example] (" + crlf + "ID_Example INTEGER PRIMARY KEY,"
                   + crlf + "created DATETIME DEFAULT CURRENT_TIMESTAMP" + crlf + ")"
            << "ID_Example:INTEGER:1:0:-,created:DATETIME:0:0:CURRENT_TIMESTAMP";

        // Without a named row the text has no column and the engine refuses it.
        QTest::newRow("no named row")
            << "T" << QList<FieldRow>{row("", "INTEGER", true, true, "0"), row("", "TEXT")}
            << "CREATE TABLE IF NOT EXISTS [T] (" + crlf + crlf + ")" << "refused";
        // Gives the same text as a grid whose rows have no names: nothing stands between the line
        // break after the opening parenthesis and the one before the closing one.
        QTest::newRow("empty grid") << "T" << QList<FieldRow>{}
                                    << "CREATE TABLE IF NOT EXISTS [T] (" + crlf + crlf + ")"
                                    << "refused";

        // Fixes the order of the clauses: PRIMARY KEY, NOT NULL, DEFAULT. The default is quoted
        // even in an INTEGER column, so it is read back as '0' with its quotes.
        QTest::newRow("every clause, in order")
            << "T" << QList<FieldRow>{row("a", "INTEGER", true, true, "0")}
            << "CREATE TABLE IF NOT EXISTS [T] (" + crlf + "a INTEGER PRIMARY KEY NOT NULL DEFAULT '0'"
                   + crlf + ")"
            << "a:INTEGER:1:1:'0'";

        // The date and time keywords must stay bare, since in quotes they would be plain text.
        // They are recognised in any case but written as typed, so current_time stays in small
        // letters.
        QTest::newRow("default keywords, any case")
            << "T"
            << QList<FieldRow>{row("t", "TEXT", false, false, "current_time"),
                               row("d", "DATE", false, false, "CURRENT_DATE")}
            << "CREATE TABLE IF NOT EXISTS [T] (" + crlf + "t TEXT DEFAULT current_time," + crlf
                   + "d DATE DEFAULT CURRENT_DATE" + crlf + ")"
            << "t:TEXT:0:0:current_time,d:DATE:0:0:CURRENT_DATE";

        // Whatever is not one of those keywords becomes a text literal: NULL as a word, a single
        // blank, a keyword with a blank for its underscore, and numbers. In an INTEGER column the
        // engine's type affinity turns '42' back into a number when the default is used.
        QTest::newRow("default texts")
            << "T"
            << QList<FieldRow>{row("a", "TEXT", false, false, "now"),
                               row("b", "TEXT", false, false, "NULL"),
                               row("c", "TEXT", false, false, " "),
                               row("d", "TEXT", false, false, "CURRENT DATE"),
                               row("e", "INTEGER", false, false, "42")}
            << "CREATE TABLE IF NOT EXISTS [T] (" + crlf + "a TEXT DEFAULT 'now'," + crlf
                   + "b TEXT DEFAULT 'NULL'," + crlf + "c TEXT DEFAULT ' '," + crlf
                   + "d TEXT DEFAULT 'CURRENT DATE'," + crlf + "e INTEGER DEFAULT '42'" + crlf + ")"
            << "a:TEXT:0:0:'now',b:TEXT:0:0:'NULL',c:TEXT:0:0:' ',d:TEXT:0:0:'CURRENT DATE',"
               "e:INTEGER:0:0:'42'";

        // A single quote in a default is doubled, so the text stays one literal.
        QTest::newRow("default with a quote")
            << "T" << QList<FieldRow>{row("who", "TEXT", false, false, "it's 'x'")}
            << "CREATE TABLE IF NOT EXISTS [T] (" + crlf + "who TEXT DEFAULT 'it''s ''x'''" + crlf
                   + ")"
            << "who:TEXT:0:0:'it''s ''x'''";

        // The blank that separates name and type stays when the type is empty, giving "a ," and "b
        // ". SQLite accepts columns without a type.
        QTest::newRow("empty type")
            << "T" << QList<FieldRow>{row("a", ""), row("b", "")}
            << "CREATE TABLE IF NOT EXISTS [T] (" + crlf + "a ," + crlf + "b " + crlf + ")"
            << "a::0:0:-,b::0:0:-";

        // Commas stand between written columns, not between grid rows. The primary key set on the
        // unnamed first row is dropped with that row and does not pass to a.
        QTest::newRow("named rows below empty rows")
            << "T"
            << QList<FieldRow>{row("", "TEXT", true), row("a", "INTEGER"), row("", ""),
                               row("b", "TEXT")}
            << "CREATE TABLE IF NOT EXISTS [T] (" + crlf + "a INTEGER," + crlf + "b TEXT" + crlf + ")"
            << "a:INTEGER:0:0:-,b:TEXT:0:0:-";

        // Names that are no plain identifier, or are keywords, are quoted.
        QTest::newRow("names with blanks and keywords")
            << "my table"
            << QList<FieldRow>{row("first name", "TEXT"), row("order", "INTEGER"),
                               row("Select", "TEXT"), row("1st", "TEXT"), row("Größe", "REAL"),
                               row("plain_2", "TEXT")}
            << "CREATE TABLE IF NOT EXISTS [my table] (" + crlf + "[first name] TEXT," + crlf
                   + "[order] INTEGER," + crlf + "[Select] TEXT," + crlf + "[1st] TEXT," + crlf
                   + "[Größe] REAL," + crlf + "plain_2 TEXT" + crlf + ")"
            << "first name:TEXT:0:0:-,order:INTEGER:0:0:-,Select:TEXT:0:0:-,1st:TEXT:0:0:-,"
               "Größe:REAL:0:0:-,plain_2:TEXT:0:0:-";
        QTest::newRow("names holding a bracket")
            << "a]b" << QList<FieldRow>{row("x]y", "TEXT")}
            << "CREATE TABLE IF NOT EXISTS \"a]b\" (" + crlf + "\"x]y\" TEXT" + crlf + ")"
            << "x]y:TEXT:0:0:-";
    }

    void createTable()
    {
        QFETCH(QString, table);
        QFETCH(QList<FieldRow>, rows);
        QFETCH(QString, expected);
        QFETCH(QString, columns);
        QString generated;
        // The callback keeps a copy of its text in generated, so one run yields both the text and
        // the engine's reading of it. The text is compared first, which shows a wrong statement
        // before its consequences.
        const QString read = runOnFile(QString(), table, [&](WindowDelvorant& w) {
            generated = createTableStatement(table, rows, quoteThrough(&w), crlf);
            return generated;
        });
        QCOMPARE(generated, expected);
        QCOMPARE(read, columns);
    }

    void addColumn_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("notNull");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("added"); // the new column as the file has it

        const QString cr = QStringLiteral("\r");
        // The first line ends with a blank and a carriage return. After it each part closes with a
        // carriage return, and the NOT NULL and DEFAULT parts also begin with a blank.
        const QString head = "ALTER TABLE [Kunden] " + cr;
        QTest::newRow("proposed values")
            << "Kunden" << "Field_New" << "TEXT" << false << ""
            << head + "ADD COLUMN Field_New TEXT" + cr << "Field_New:TEXT:0:0:-";
        // The proposed default is treated like any other text: it is quoted and becomes the
        // column's real default. That also satisfies SQLite, which wants a default other than NULL
        // for a NOT NULL column added to a table with rows.
        QTest::newRow("not null with the proposed default")
            << "Kunden" << "Field_New" << "TEXT" << true << "you must specify a default"
            << head + "ADD COLUMN Field_New TEXT" + cr + " NOT NULL" + cr
                   + " DEFAULT 'you must specify a default'" + cr
            << "Field_New:TEXT:0:1:'you must specify a default'";
        // The engine adds no column whose default changes with time.
        QTest::newRow("keyword default")
            << "Kunden" << "Erstellt" << "DATETIME" << true << "CURRENT_TIMESTAMP"
            << head + "ADD COLUMN Erstellt DATETIME" + cr + " NOT NULL" + cr
                   + " DEFAULT CURRENT_TIMESTAMP" + cr
            << "refused";
        QTest::newRow("keyword default in small letters")
            << "Kunden" << "Tag" << "DATE" << false << "current_date"
            << head + "ADD COLUMN Tag DATE" + cr + " DEFAULT current_date" + cr << "refused";
        QTest::newRow("number default")
            << "Kunden" << "Menge" << "INTEGER" << false << "0"
            << head + "ADD COLUMN Menge INTEGER" + cr + " DEFAULT '0'" + cr << "Menge:INTEGER:0:0:'0'";
        // Without the underscore this is ordinary text, so it is quoted. Being constant, it is
        // accepted where CURRENT_DATE is refused.
        QTest::newRow("keyword with a blank")
            << "Kunden" << "Tag" << "TEXT" << false << "CURRENT DATE"
            << head + "ADD COLUMN Tag TEXT" + cr + " DEFAULT 'CURRENT DATE'" + cr
            << "Tag:TEXT:0:0:'CURRENT DATE'";
        // Only an empty default leaves the clause out; two blanks are a value and are kept.
        QTest::newRow("blanks only")
            << "Kunden" << "Leer" << "TEXT" << false << "  "
            << head + "ADD COLUMN Leer TEXT" + cr + " DEFAULT '  '" + cr << "Leer:TEXT:0:0:'  '";
        QTest::newRow("default with a quote")
            << "Kunden" << "Name" << "TEXT" << false << "O'Brien"
            << head + "ADD COLUMN Name TEXT" + cr + " DEFAULT 'O''Brien'" + cr
            << "Name:TEXT:0:0:'O''Brien'";
        QTest::newRow("typed type")
            << "Kunden" << "Code" << "VARCHAR(255)" << false << ""
            << head + "ADD COLUMN Code VARCHAR(255)" + cr << "Code:VARCHAR(255):0:0:-";
        QTest::newRow("empty name")
            << "Kunden" << "" << "TEXT" << false << "" << head + "ADD COLUMN  TEXT" + cr
            << "TEXT::0:0:-"; // the engine reads the type as the name
        // The builder does not check the type itself but writes it as given, so it is the engine
        // that turns this one down.
        QTest::newRow("separator type")
            << "Kunden" << "Strich" << "-" << false << "" << head + "ADD COLUMN Strich -" + cr
            << "refused";
        QTest::newRow("names with blanks and keywords")
            << "my table" << "order" << "TEXT" << false << ""
            << "ALTER TABLE [my table] " + cr + "ADD COLUMN [order] TEXT" + cr << "order:TEXT:0:0:-";
        QTest::newRow("column with a blank")
            << "Kunden" << "first name" << "TEXT" << false << ""
            << head + "ADD COLUMN [first name] TEXT" + cr << "first name:TEXT:0:0:-";
    }

    void addColumn()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(bool, notNull);
        QFETCH(QString, defaultValue);
        QFETCH(QString, expected);
        QFETCH(QString, added);
        QString generated;
        // The row in Kunden matters: SQLite can let a changing default pass while a table is
        // empty, and the rows expecting "refused" for a keyword default would then fail.
        const QString read = runOnFile(
            "CREATE TABLE Kunden (id INTEGER PRIMARY KEY); CREATE TABLE [my table] (id INTEGER);"
            "INSERT INTO Kunden DEFAULT VALUES;",
            table, [&](WindowDelvorant& w) {
                generated = addColumnStatement(table, column, type, notNull, defaultValue,
                                               quoteThrough(&w));
                return generated;
            });
        QCOMPARE(generated, expected);
        // The table had one column; the new one follows it.
        const QString id = table == "Kunden" ? "id:INTEGER:1:0:-," : "id:INTEGER:0:0:-,";
        QCOMPARE(read, added == "refused" ? added : id + added);
    }
};

QTEST_MAIN(TestTableTexts)
#include "tst_tabletexts.moc"
