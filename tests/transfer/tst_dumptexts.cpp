#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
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
        QTest::newRow("CR LF inside") << "'a' || char(13, 10) || 'b'" << "'a'||char(13,10)||'b'";
        QTest::newRow("lone CR and LF, quote after")
            << "char(13) || 'x' || char(10, 10) || ''''" << "char(13)||'x'||char(10)||char(10)||''''";
        QTest::newRow("LF CR") << "char(10, 13)" << "char(10)||char(13)";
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
        QByteArray line;
        DumpTexts::appendValue(line, *rs, 0);
        QCOMPARE(QString::fromUtf8(line), literal);
        QCOMPARE(evaluated(literal), evaluated(value));
    }

    // One INSERT entry per record: the start once, the values of the columns
    // written, in column order.
    void insertEntry()
    {
        RecordSetPtr rs = db_.selectSQL(QStringLiteral("SELECT 1, NULL, 'x', 0.5"));
        QVERIFY(rs);
        QByteArray out("before\r\n");
        DumpTexts::appendInsertEntry(out, DumpTexts::insertStart("[a b]", {"id", "[group]", "t", "r"}),
                                     *rs, {0, 1, 2, 3});
        QCOMPARE(out, QByteArray("before\r\nINSERT INTO [a b] (id, [group], t, r) VALUES "
                                 "(1, NULL, 'x', 0.5);\r\n"));
        out.clear();
        DumpTexts::appendInsertEntry(out, DumpTexts::insertStart("t", {"id", "r"}), *rs, {0, 3});
        QCOMPARE(out, QByteArray("INSERT INTO t (id, r) VALUES (1, 0.5);\r\n"));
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
