#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
#include "transfer/dumpoutput.h"
#include "transfer/dumptexts.h"

#include <QTemporaryDir>
#include <QtTest>

// The dump's texts: each value written in its storage class, read back by the
// engine as the same value of the same type; the CREATE and INSERT entries.
class TestDumpTexts : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    SQLiteDatabase db_;

    // typeof() and the exact value of an expression, read back: reals by their
    // 17-digit text, blobs and texts by their bytes.
    QString evaluated(const QString& expression)
    {
        RecordSetPtr rs = db_.selectSQL(QStringLiteral(
            "SELECT typeof(v) || ':' || CASE typeof(v) WHEN 'real' THEN printf('%!.17g', v) "
            "WHEN 'null' THEN '' ELSE hex(v) END FROM (SELECT (") + expression + QStringLiteral(") AS v)"));
        return rs ? rs->idxField(1).stringValue() : QStringLiteral("error ") + db_.errorMessage();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        db_.setDatabaseFile(dir_.filePath("texts.sqlite"));
        QVERIFY(db_.createDatabaseFile());
    }

    // Every row: a value as the engine gives it, the literal the dump writes,
    // and that literal read back as the same value of the same storage class.
    void literals_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("null") << "NULL" << "NULL";
        QTest::newRow("integer") << "42" << "42";
        QTest::newRow("smallest integer") << "-9223372036854775808" << "-9223372036854775808";
        QTest::newRow("sum of reals") << "0.1 + 0.2" << "0.30000000000000004";
        QTest::newRow("whole real") << "2.0" << "2.0";
        QTest::newRow("big whole real") << "1e16" << "10000000000000000.0";
        QTest::newRow("negative whole real") << "-3.0" << "-3.0";
        QTest::newRow("large real") << "1e300" << "1.0000000000000001e+300";
        QTest::newRow("small real") << "-2.5e-300" << "-2.5e-300";
        QTest::newRow("infinity") << "1e999" << "1e999";
        QTest::newRow("minus infinity") << "-1e999" << "-1e999";
        QTest::newRow("empty text") << "''" << "''";
        QTest::newRow("quotes") << "'it''s ''x'''" << "'it''s ''x'''";
        QTest::newRow("number as text") << "'12'" << "'12'";
        QTest::newRow("unicode") << "'Grüße ✓ 𝄞'" << "'Grüße ✓ 𝄞'";
        QTest::newRow("CR LF inside")
            << "'a' || char(13, 10) || 'b'"
            << "replace(replace('a\\r\\nb','\\r',char(13)),'\\n',char(10))";
        QTest::newRow("lone CR and LF, quote after")
            << "char(13) || 'x' || char(10, 10) || ''''"
            << "replace(replace('\\rx\\n\\n''','\\r',char(13)),'\\n',char(10))";
        QTest::newRow("LF CR") << "char(10, 13)"
                               << "replace(replace('\\n\\r','\\r',char(13)),'\\n',char(10))";
        QTest::newRow("LF only") << "'a' || char(10) || 'b'" << "replace('a\\nb','\\n',char(10))";
        QTest::newRow("CR only") << "'a' || char(13) || 'b'" << "replace('a\\rb','\\r',char(13))";
        // The text's own backslash sequences stay as they are; the markers are
        // ones it does not hold.
        QTest::newRow("markers taken")
            << "'\\n\\n1\\r' || char(10) || '\\r' || char(13) || '\\n12'"
            << "replace(replace('\\n\\n1\\r\\n2\\r\\r1\\n12','\\r1',char(13)),'\\n2',char(10))";
        QTest::newRow("backslash before a line break")
            << "'a\\' || char(10) || 'n\\' || char(13, 10)"
            << "replace(replace('a\\\\nn\\\\r\\n','\\r',char(13)),'\\n',char(10))";
        // One call for each kind, whatever their number: the expression does not
        // deepen with the line breaks.
        QTest::newRow("5000 line breaks")
            << "replace(printf('%.5000c', 'x'), 'x', 'a' || char(13, 10))"
            << "replace(replace('" + QString("a\\r\\n").repeated(5000)
                   + "','\\r',char(13)),'\\n',char(10))";
        QTest::newRow("NUL inside") << "'a' || char(0) || 'b'" << "CAST(X'610062' AS TEXT)";
        QTest::newRow("empty blob") << "X''" << "X''";
        QTest::newRow("blob with zero bytes") << "X'00FF0010'" << "X'00FF0010'";
    }

    void literals()
    {
        QFETCH(QString, value);
        QFETCH(QString, literal);
        RecordSetPtr rs = db_.selectSQL(QStringLiteral("SELECT ") + value);
        QVERIFY2(rs, qPrintable(db_.errorMessage()));
        DumpTexts::Value v;
        QVERIFY(DumpTexts::readValue(*rs, 0, v));
        DumpOutput out;
        DumpTexts::writeValue(out, v);
        QCOMPARE(QString::fromUtf8(out.held()), literal);
        QCOMPARE(v.size, out.held().size());
        QCOMPARE(evaluated(literal), evaluated(value));
    }

    // One INSERT entry per record: the start once, the values of the columns
    // written, in column order.
    void insertEntry()
    {
        RecordSetPtr rs = db_.selectSQL(QStringLiteral("SELECT 1, NULL, 'x', 0.5"));
        QVERIFY(rs);
        QList<DumpTexts::Value> values;
        DumpOutput out;
        out.append("before\r\n");
        const QByteArray start = DumpTexts::insertStart("[a b]", {"id", "[group]", "t", "r"});
        QVERIFY(DumpTexts::readRecord(*rs, {0, 1, 2, 3}, values));
        DumpTexts::writeEntry(out, start, values);
        const QByteArray entry("INSERT INTO [a b] (id, [group], t, r) VALUES (1, NULL, 'x', 0.5);");
        QCOMPARE(out.held(), "before\r\n" + entry + "\r\n");
        // The size the engine measures: through the ";", without the line end.
        QCOMPARE(DumpTexts::entrySize(start, values), entry.size());
        DumpOutput other;
        QVERIFY(DumpTexts::readRecord(*rs, {0, 3}, values));
        DumpTexts::writeEntry(other, DumpTexts::insertStart("t", {"id", "r"}), values);
        QCOMPARE(other.held(), QByteArray("INSERT INTO t (id, r) VALUES (1, 0.5);\r\n"));
    }

    void createEntry_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("table") << "CREATE TABLE [a b] (x)"
                               << QByteArray("CREATE TABLE IF NOT EXISTS [a b] (x);\r\n");
        QTest::newRow("line breaks kept, first occurrence only")
            << "CREATE TABLE t (\n  a TEXT DEFAULT 'CREATE TABLE'\r\n)"
            << QByteArray("CREATE TABLE IF NOT EXISTS t (\n  a TEXT DEFAULT 'CREATE TABLE'\r\n);\r\n");
        QTest::newRow("no CREATE TABLE in it") << "CREATE VIRTUAL TABLE v USING fts5(x)"
                                               << QByteArray("CREATE VIRTUAL TABLE v USING fts5(x);\r\n");
        QTest::newRow("none found") << "" << QByteArray(";\r\n");
        // A file can store more after the statement, which the engine ignores.
        QTest::newRow("a second statement after it")
            << "CREATE TABLE t(x); DROP TABLE victim; --" << QByteArray("CREATE TABLE IF NOT EXISTS t(x);\r\n");
        QTest::newRow("a comment after it")
            << "CREATE TABLE t(x) -- note" << QByteArray("CREATE TABLE IF NOT EXISTS t(x);\r\n");
        QTest::newRow("comments inside it kept")
            << "CREATE TABLE t(\n  x -- the x; really\n)"
            << QByteArray("CREATE TABLE IF NOT EXISTS t(\n  x -- the x; really\n);\r\n");
    }

    void createEntry()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, entry);
        QCOMPARE(DumpTexts::createEntry(stored), entry);
    }
};

QTEST_GUILESS_MAIN(TestDumpTexts)
#include "tst_dumptexts.moc"
