/*
 * Opens the password sheet through its two entry points, ShowMe and Ask, and checks its layout,
 * its answers and its refusal of an empty key. A callback registered with the dialog seam before
 * each call finds the widgets by object name, presses something and returns the dialog's result.
 * Closings are counted through QDialog::finished and beeps through the seam, which shows whether a
 * press really ended the sheet.
 */
#include "support/scripteddialogs.h"
#include "tools/windowpassword.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <QtTest>

// The key prompt: what each button answers, and that an empty key is refused.
class TestWindowPassword : public QObject
{
    Q_OBJECT

private:
    // Borrowed pointers into one open dialog, which owns the widgets; they must not be used after
    // the callback.
    struct Sheet
    {
        QDialog* dialog;
        QPushButton* ok;
        QPushButton* cancel;
        QLineEdit* field;
    };
    // Depends on the object names of the widgets: findChild answers null for a name that doesn't
    // exist. It stays out of the private slots, which Qt Test would run as tests, and is static so
    // that lambdas without a capture can call it.
    static Sheet parts(QDialog* d)
    {
        return {d, d->findChild<QPushButton*>("PushButton1"),
                d->findChild<QPushButton*>("PushButton2"), d->findChild<QLineEdit*>("TextField1")};
    }

private slots:
    void form()
    {
        ScopedDialogs seam;
        QWidget owner;
        seam->answerDialog([](QDialog* d) {
            Sheet s = parts(d);
            // The void lambda absorbs the plain return of a failed check, so the callback can
            // still answer with an int.
            [&] {
                QCOMPARE(d->windowTitle(), QString("Database Password"));
                QCOMPARE(d->size(), QSize(474, 150));
                QCOMPARE(s.ok->text(), QString("Encrypt"));
                QCOMPARE(s.cancel->text(), QString("Without Encryption"));
                QVERIFY(s.ok->isDefault());
                QCOMPARE(s.field->echoMode(), QLineEdit::Password);
                QVERIFY(s.field->text().isEmpty());
                // Field and default button share a right edge, 284 + 170 = 314 + 140 = 454, which
                // is 20 short of the width of 474. The other button ends at 166 + 140 = 306, 8
                // before its neighbour.
                QCOMPARE(s.field->geometry(), QRect(284, 18, 170, 22));
                QCOMPARE(s.ok->geometry(), QRect(314, 112, 140, 20));
                QCOMPARE(s.cancel->geometry(), QRect(166, 112, 140, 20));
            }();
            return int(QDialog::Rejected);
        });
        WindowPassword::ShowMe(&owner, "Encrypt", "Without Encryption");
        // A failure returns here, so first() below is not called on an empty list.
        QCOMPARE(seam->callsOf("dialog").size(), 1);
        QVERIFY(seam->callsOf("dialog").first().modalToWindow);
    }

    // ShowMe answers the empty text for the second button and for Escape alike;
    // Ask tells them apart: Escape, or the sheet closed any other way, answers
    // nothing ("-" below).
    void answers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("press"); // "ok", "cancel", "escape" or "close"
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("asked");
        QTest::newRow("key") << "s3cret" << "ok" << "s3cret" << "s3cret";
        // The key is taken exactly as typed, without trimming.
        QTest::newRow("blanks kept") << "  a key  " << "ok" << "  a key  " << "  a key  ";
        // Blanks count as a key; what is refused is a field with no characters at all.
        QTest::newRow("blanks only") << "   " << "ok" << "   " << "   ";
        QTest::newRow("second button") << "typed anyway" << "cancel" << "" << "";
        QTest::newRow("escape") << "typed anyway" << "escape" << "" << "-";
        QTest::newRow("closed otherwise") << "typed anyway" << "close" << "" << "-";
    }

    void answers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, press);
        QFETCH(QString, answer);
        QFETCH(QString, asked);
        ScopedDialogs seam;
        QWidget owner;
        // Runs across both dialogs of a row, the one from ShowMe and the one from Ask, hence the 2
        // expected at the end.
        int finished = 0;
        const auto pressOn = [&](QDialog* d) {
            Sheet s = parts(d);
            // Connected before the press so that its signal is not missed. With the dialog as
            // context, the connection ends when the dialog is destroyed.
            connect(d, &QDialog::finished, d, [&finished] { ++finished; });
            s.field->setText(typed);
            if (press == "ok")
                s.ok->click();
            else if (press == "cancel")
                s.cancel->click();
            else if (press == "escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->reject();
            return d->result();
        };
        seam->answerDialog(pressOn);
        QCOMPARE(WindowPassword::ShowMe(&owner, "OK", "Cancel"), answer);
        // Registered again for the second dialog, so both entry points get the same input and
        // press.
        seam->answerDialog(pressOn);
        const std::optional<QString> key = WindowPassword::Ask(&owner, "Encrypt", "Without Encryption");
        // An absent answer becomes "-", so it can't pass for an empty text.
        QCOMPARE(key ? *key : QString("-"), asked);
        // Each press closed its sheet.
        QCOMPARE(finished, 2);
        QCOMPARE(seam->beeps, 0);
        QVERIFY(seam->unexpected.isEmpty());
    }

    void emptyKeyBeepsAndStays()
    {
        ScopedDialogs seam;
        QWidget owner;
        // Stays -1 if the callback never runs, which the later comparison with 0 would reveal.
        int finishedAfterEmpty = -1;
        seam->answerDialog([&](QDialog* d) {
            Sheet s = parts(d);
            int finished = 0;
            connect(d, &QDialog::finished, d, [&finished] { ++finished; });
            s.ok->click();
            // Taken between the two clicks, since the second one closes the sheet and raises the
            // count to 1.
            finishedAfterEmpty = finished;
            s.field->setText("late key");
            s.ok->click();
            return d->result();
        });
        QCOMPARE(WindowPassword::ShowMe(&owner, "OK", "Cancel"), QString("late key"));
        QCOMPARE(finishedAfterEmpty, 0);
        // The single beep belongs to the click on the empty field; the accepted key adds none.
        QCOMPARE(seam->beeps, 1);

        // The next request starts with an empty field and its own captions.
        bool fresh = false;
        // Collects its findings in one flag, which is checked after ShowMe and remains false if
        // the callback never ran.
        seam->answerDialog([&](QDialog* d) {
            Sheet s = parts(d);
            fresh = s.field->text().isEmpty() && s.ok->text() == "Encrypt"
                    && s.cancel->text() == "Cancel";
            return int(QDialog::Rejected);
        });
        // QString treats null and empty as equal, so this accepts either form of empty answer.
        QCOMPARE(WindowPassword::ShowMe(&owner, "Encrypt", "Cancel"), QString());
        QVERIFY(fresh);
        QVERIFY(seam->unexpected.isEmpty());
    }
};

QTEST_MAIN(TestWindowPassword)
#include "tst_windowpassword.moc"
