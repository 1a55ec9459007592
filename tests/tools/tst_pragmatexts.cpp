#include "tools/pragmatexts.h"

#include <QtTest>

// How the pragma viewer writes a pragma's records down: codes by name, records
// joined by ",".
class TestPragmaTexts : public QObject
{
    Q_OBJECT

private slots:
    void valueText_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("shown");
        const QString noYes = "NO;YES";
        const QString sync = "OFF;NORMAL;FULL;EXTRA";
        QTest::newRow("plain text") << QStringList{"wal"} << QString() << "wal";
        QTest::newRow("several records") << QStringList{"0", "1", "2"} << QString() << "0,1,2";
        QTest::newRow("no record") << QStringList{} << QString() << "";
        // One empty record and no record at all give the same text, so the shown text cannot tell
        // them apart.
        QTest::newRow("empty record") << QStringList{""} << QString() << "";
        QTest::newRow("code 0") << QStringList{"0"} << noYes << "NO";
        QTest::newRow("code 1") << QStringList{"1"} << noYes << "YES";
        QTest::newRow("auto_vacuum 1") << QStringList{"1"} << "NONE;FULL;INCREMENTAL" << "FULL";
        QTest::newRow("synchronous 3") << QStringList{"3"} << sync << "EXTRA";
        QTest::newRow("temp_store 2") << QStringList{"2"} << "DEFAULT;FILE;MEMORY" << "MEMORY";
        // The list has positions 0 to 3, so code 4 shows as empty text, not as the raw number.
        QTest::newRow("beyond the list") << QStringList{"4"} << sync << "";
        QTest::newRow("below the list") << QStringList{"-1"} << sync << "";
        QTest::newRow("fraction dropped") << QStringList{"1.9"} << sync << "NORMAL";
        QTest::newRow("no number is code 0") << QStringList{"abc"} << noYes << "NO";
        QTest::newRow("leading number") << QStringList{"1 ms"} << noYes << "YES";
        // Code 7 has no name, but its comma stays, so three records still give three places:
        // "YES", "NO" and an empty one.
        QTest::newRow("codes of several records") << QStringList{"1", "0", "7"} << noYes << "YES,NO,";
    }

    void valueText()
    {
        QFETCH(QStringList, records);
        QFETCH(QString, options);
        QFETCH(QString, shown);
        QCOMPARE(PragmaTexts::valueText(records, options), shown);
    }

    void statements()
    {
        QCOMPARE(PragmaTexts::all().size(), 37);
        QCOMPARE(PragmaTexts::statement("user_version"), QString("PRAGMA user_version"));
        int withOptions = 0;
        for (const PragmaTexts::Pragma& p : PragmaTexts::all())
            withOptions += p.options.isEmpty() ? 0 : 1;
        QCOMPARE(withOptions, 14);
    }
};

QTEST_MAIN(TestPragmaTexts)
#include "tst_pragmatexts.moc"
