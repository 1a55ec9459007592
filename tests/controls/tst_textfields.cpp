/*
 * Drives a search field and two text areas with key events and checks what they hold and signal
 * afterwards. The search tests count emissions of Suche with a QSignalSpy, first for one key per
 * data row, then across typing and setText on the same field. Events are delivered synchronously,
 * so each check can follow directly.
 */
#include "controls/mysearchcontrol.h"
#include "controls/textareacode.h"
#include "controls/textareanormal.h"

#include <QtTest>

class TestTextFields : public QObject
{
    Q_OBJECT

private slots:
    void searchKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("raised");
        QTest::newRow("Return") << int(Qt::Key_Return) << 1;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << 1;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0;
        QTest::newRow("letter") << int(Qt::Key_A) << 0;
        QTest::newRow("arrow") << int(Qt::Key_Left) << 0;
    }
    void searchKeys()
    {
        QFETCH(int, key);
        QFETCH(int, raised);
        MySearchControl field;
        field.setText("select 1");
        QSignalSpy spy(&field, &MySearchControl::Suche);
        // Built by hand instead of with keyClick, so that its accepted flag can be read after
        // delivery. Only the letter row carries text, as a real key press would.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                        key == Qt::Key_A ? QStringLiteral("a") : QString());
        QApplication::sendEvent(&field, &press);
        QCOMPARE(spy.count(), raised);
        // A key that raises Suche is used up by the field.
        if (raised)
            QVERIFY(press.isAccepted());
    }

    void searchTextAndTyping()
    {
        MySearchControl field;
        QVERIFY(field.isClearButtonEnabled());
        QCOMPARE(field.Suchtext(), QString());
        QSignalSpy spy(&field, &MySearchControl::Suche);
        // Without a handler the key is still taken.
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        const QString typed = QString::fromUtf8("select * from [Größe €]");
        for (const QChar c : typed) {
            // The character travels in the event's text, because ö and € need no key code of their
            // own here. Each is a single UTF-16 unit, so going QChar by QChar splits none.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&field, &key);
        }
        // Still the one from Return: typing raises nothing.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(field.Suchtext(), typed);
        // A long pasted statement stays whole.
        const QString longStatement = "SELECT '" + QString(40000, QChar('x')) + "'";
        // 40009 characters, beyond the 32767 a QLineEdit holds by default, so a field left at that
        // limit would cut the statement.
        field.setText(longStatement);
        QCOMPARE(field.Suchtext(), longStatement);
    }

    // Quotes, hyphens and abbreviations stay as typed in both text areas.
    void typedAsIs()
    {
        const QString typed = QStringLiteral("\"a\" 'b' -- c ... (c) 1/2");
        TextAreaNormal plain;
        QTest::keyClicks(&plain, typed);
        QCOMPARE(plain.toPlainText(), typed);
        TextAreaCode code;
        QTest::keyClicks(&code, typed);
        QCOMPARE(code.toPlainText(), typed);
    }
};

QTEST_MAIN(TestTextFields)
#include "tst_textfields.moc"
