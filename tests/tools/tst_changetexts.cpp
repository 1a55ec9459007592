/*
 * Checks the ChangeTexts helpers against fixed expectations, without a database or a GUI.
 * counterStart reads the first number from typed text, counterNext goes one further and
 * counterValue jumps straight to the k-th number; the tests also run the last two side by side, so
 * both ways of counting must agree up to the top of qint64. The other two tests compare whole
 * strings. No test keeps state for another, so their order does not matter.
 */
#include "tools/changetexts.h"

#include <QtTest>
#include <limits>

// The counter's first number and the time text of the bulk value change.
class TestChangeTexts : public QObject
{
    Q_OBJECT

private slots:
    void counterStart_data()
    {
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("start");
        QTest::newRow("whole number") << "10" << qint64(10);
        QTest::newRow("no number") << "abc" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("point alone") << "." << qint64(0);
        // The fraction is cut, neither floored nor rounded: -2.9 gives -2, where flooring would
        // give -3.
        QTest::newRow("negative fraction cut toward zero") << "-2.9" << qint64(-2);
        QTest::newRow("small negative fraction") << "-0.5" << qint64(0);
        QTest::newRow("fraction without whole part") << ".9" << qint64(0);
        QTest::newRow("blanks, sign and trailing text") << "  +7 apples" << qint64(7);
        // The exponent counts before the cut: 2.5e1 is 25, not 2, and 15e-1 is 1.5, which gives 1.
        QTest::newRow("exponent") << "2.5e1" << qint64(25);
        QTest::newRow("negative exponent") << "15e-1" << qint64(1);
        QTest::newRow("exponent without digits is text") << "3e" << qint64(3);
        // This is 2^53 + 1, which a double cannot hold; reading it through a double would give
        // 9007199254740992.
        QTest::newRow("beyond double precision, exact") << "9007199254740993" << qint64(9007199254740993);
        QTest::newRow("too large") << "99999999999999999999" << kMax;
        QTest::newRow("too small") << "-99999999999999999999.5" << kMin;
        QTest::newRow("huge exponent") << "1e400" << kMax;
    }
    void counterStart()
    {
        QFETCH(QString, text);
        QFETCH(qint64, start);
        QCOMPARE(ChangeTexts::counterStart(text), start);
    }

    // Counting past the largest number stays there instead of wrapping around.
    void counterStopsAtTheTop()
    {
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        QCOMPARE(ChangeTexts::counterNext(-1), qint64(0));
        QCOMPARE(ChangeTexts::counterNext(kMax), kMax);
    }

    // The k-th row's counter is the start counted on k times, stopping at the top
    // as counterNext does.
    void counterValue()
    {
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        QCOMPARE(ChangeTexts::counterValue(10, 0), qint64(10));
        QCOMPARE(ChangeTexts::counterValue(10, 5), qint64(15));
        QCOMPARE(ChangeTexts::counterValue(-2, 3), qint64(1));
        // kMax - 2 plus 2 lands exactly on the top, while plus 3 would pass it by one. Signed
        // overflow is undefined in C++, so the sum cannot be formed first and checked afterwards.
        QCOMPARE(ChangeTexts::counterValue(kMax - 2, 2), kMax);
        QCOMPARE(ChangeTexts::counterValue(kMax - 2, 3), kMax);
        QCOMPARE(ChangeTexts::counterValue(kMax, 1000000), kMax);
        qint64 n = kMax - 4;
        // n steps on only after the comparison, so in pass k it has been counted on k times:
        // passes 0 to 4 climb to kMax, passes 5 to 7 stay there.
        for (int k = 0; k < 8; ++k, n = ChangeTexts::counterNext(n))
            QCOMPARE(ChangeTexts::counterValue(kMax - 4, k), n);
    }

    void progressText()
    {
        QCOMPARE(ChangeTexts::progressText(0, 20000),
                 QStringLiteral("Change Field Data: 0 of 20,000 records"));
        QCOMPARE(ChangeTexts::progressText(1234567, 2000000),
                 QStringLiteral("Change Field Data: 1,234,567 of 2,000,000 records"));
    }

    void timestampText()
    {
        // The 950 milliseconds are dropped, not rounded up to second 10.
        QCOMPARE(ChangeTexts::timestampText(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 950))),
                 QStringLiteral("2024-03-05 07:08:09"));
    }
};

QTEST_GUILESS_MAIN(TestChangeTexts)
#include "tst_changetexts.moc"
