/*
 * Drives the add-column dialog by script and compares the ALTER TABLE text it hands back. Each
 * test opens a main window on one shared SQLite file, then calls run(), which registers a handler
 * for the dialog and starts it; the handler sets fields, switches tabs and clicks a button. The
 * data-driven tests encode a user's actions as a string of letters, carried out from left to
 * right, so the order of actions is part of each case. Nothing here executes the returned
 * statement, which is why all rows can share the file.
 */
#include "controls/textareacode.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/windowfield.h"
#include "support/databasefixture.h"
#include "app/moduleglobal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {

// Line break that ends each clause of a generated statement; text read back from the SQL editor
// has LF instead.
const QString cr = QStringLiteral("\r");

} // namespace

// The column editor as the user meets it: what it proposes, the Not NULL tick
// and its default, OK and Cancel on both tabs.
class TestWindowField : public QObject
{
    Q_OBJECT

private:
    // Held as a member because QTemporaryDir deletes its directory on destruction, and file_ must
    // stay usable through every test function.
    QTemporaryDir dir_;
    QString file_;

    // Opens the dialog for the table, lets act work on it and returns the answer of ShowMe. The
    // handler has to be registered before ShowMe is called, since act runs inside that call. A
    // dialog of another class is left untouched.
    static QString run(WindowDelvorant& w, ScriptedDialogs& seam, const QString& table,
                       const std::function<void(WindowField*)>& act)
    {
        seam.answerDialog([&](QDialog* d) {
            auto* editor = qobject_cast<WindowField*>(d);
            if (editor)
                act(editor);
            // Passes on the result set by whichever button act clicked, so act must close the
            // dialog itself through OK or Cancel.
            return d->result();
        });
        return WindowField::ShowMe(&w, table);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
        file_ = dir_.filePath("field.sqlite");
        QVERIFY(makeDatabase(file_, QString(), "CREATE TABLE Kunden (id INTEGER);"));
    }

    // What an opening proposes, the same at every opening; OK at once answers it.
    void proposes()
    {
        // Declared before the window and so destroyed after it: the scripted dialogs outlast the
        // window that uses them.
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        // The first opening changes the name, the tick and the tab and then cancels; the second
        // repeats the same checks, so anything carried over from the first would fail there.
        for (int opening = 0; opening < 2; ++opening) {
            // A failing QCOMPARE or QVERIFY in the lambda returns from the lambda only; the test
            // function still goes on to compare the answer.
            const QString answer = run(w, *seam, "Kunden", [&](WindowField* e) {
                e->show();
                QCOMPARE(e->TextFieldTable()->text(), QString("Kunden"));
                QVERIFY(e->TextFieldTable()->isReadOnly());
                QCOMPARE(e->TextFieldname()->text(), QString("Field_New"));
                QCOMPARE(e->focusWidget(), e->TextFieldname());
                QCOMPARE(e->ComboBoxType()->currentText(), QString("TEXT"));
                QCOMPARE(e->ComboBoxType()->count(), 16);
                QCOMPARE(e->ComboBoxType()->itemText(0), QString("INTEGER"));
                QCOMPARE(e->ComboBoxType()->itemText(4), QString("-"));
                QCOMPARE(e->ComboBoxType()->itemText(15), QString("BOOLEAN"));
                QCOMPARE(e->ComboBoxDefault()->currentText(), QString());
                QCOMPARE(e->ComboBoxDefault()->count(), 0);
                QVERIFY(!e->CheckBoxNotNull()->isChecked());
                QCOMPARE(e->TabPanel1()->currentIndex(), 0);
                QCOMPARE(e->TabPanel1()->tabText(0), QString("Field Editor"));
                QVERIFY(e->TextAreaSQL()->toPlainText().isEmpty());
                if (opening == 0) {
                    e->TextFieldname()->setText("Spoilt");
                    e->CheckBoxNotNull()->setChecked(true);
                    e->TabPanel1()->setCurrentIndex(1);
                    e->PushButton3()->click();
                    e->PushButton2()->click();
                } else {
                    e->PushButton1()->click();
                }
            });
            QCOMPARE(answer, opening == 0 ? QString()
                                          : "ALTER TABLE [Kunden] " + cr + "ADD COLUMN Field_New TEXT" + cr);
        }
        // Exactly one address, because PushButton3 is clicked in the first opening only.
        QCOMPARE(seam->openedUrls, QList<QUrl>{QUrl("https://www.sqlite.org/lang_altertable.html")});
    }

    // Ticking Not NULL proposes a default in place of the typed one; unticking
    // keeps it.
    void notNullProposesADefault_data()
    {
        QTest::addColumn<QString>("steps"); // n tick, u untick, d type a default, t type a type
        QTest::addColumn<QString>("expected");
        const QString head = "ALTER TABLE [Kunden] " + cr + "ADD COLUMN Field_New ";
        QTest::newRow("ticked") << "n" << head + "TEXT" + cr + " NOT NULL" + cr
                                              + " DEFAULT 'you must specify a default'" + cr;
        QTest::newRow("typed default replaced") << "dn" << head + "TEXT" + cr + " NOT NULL" + cr
                                                               + " DEFAULT 'you must specify a default'" + cr;
        QTest::newRow("ticked and unticked") << "nu" << head + "TEXT" + cr
                                                            + " DEFAULT 'you must specify a default'" + cr;
        QTest::newRow("default typed after the tick")
            << "nd" << head + "TEXT" + cr + " NOT NULL" + cr + " DEFAULT CURRENT_TIMESTAMP" + cr;
        QTest::newRow("typed type") << "t" << head + "VARCHAR(255)" + cr;
    }

    // Plays the letters on a fresh dialog, then presses OK. With "dn" the tick comes last and its
    // proposal wins; with "nd" the typed CURRENT_TIMESTAMP comes last and stays.
    void notNullProposesADefault()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        const QString answer = run(w, *seam, "Kunden", [&](WindowField* e) {
            for (QChar step : steps) {
                // Both letters are the same click, which toggles the box, so a row must alternate
                // them starting with n. The click lands 4 pixels from the left edge, on the box,
                // since the middle of a wide check box can lie outside its clickable area.
                if (step == 'n' || step == 'u')
                    QTest::mouseClick(e->CheckBoxNotNull(), Qt::LeftButton, {},
                                      QPoint(4, e->CheckBoxNotNull()->height() / 2));
                else if (step == 'd') {
                    // keyClicks inserts at the cursor, so a default already proposed by the tick
                    // has to be cleared first or the two texts would mix.
                    e->ComboBoxDefault()->lineEdit()->clear();
                    QTest::keyClicks(e->ComboBoxDefault()->lineEdit(), "CURRENT_TIMESTAMP");
                } else if (step == 't')
                    e->ComboBoxType()->setEditText("VARCHAR(255)");
            }
            // Holds for alternating steps: "nu" gives 1 > 1, unticked, and "dn" gives 1 > 0,
            // ticked.
            QCOMPARE(e->CheckBoxNotNull()->isChecked(), steps.count('n') > steps.count('u'));
            e->PushButton1()->click();
        });
        QCOMPARE(answer, expected);
    }

    void theSqlTab_data()
    {
        QTest::addColumn<QString>("steps"); // s SQL tab, f field tab, e edit, x empty, c cancel
        QTest::addColumn<QString>("answer"); // "generated", "typed" or ""
        QTest::newRow("ok on the SQL tab") << "s" << "generated";
        QTest::newRow("edited") << "se" << "typed";
        QTest::newRow("edited, back to the field tab") << "sef" << "generated";
        QTest::newRow("edited, the SQL tab again") << "sefs" << "generated";
        QTest::newRow("emptied") << "sx" << "";
        QTest::newRow("cancelled after an edit") << "sec" << "";
    }

    // Shows that an edit counts only while the SQL tab stays open: "se" answers the typed text,
    // while "sef" and "sefs" answer the generated one.
    void theSqlTab()
    {
        QFETCH(QString, steps);
        QFETCH(QString, answer);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        const QString generated = "ALTER TABLE [Kunden] " + cr + "ADD COLUMN Preis REAL" + cr;
        const QString typed = "ALTER TABLE Kunden ADD COLUMN Menge INTEGER";
        // Set inside the lambda because the tab must be read while the dialog is open, yet it
        // decides the expected line breaks after run() has returned.
        bool onSqlTab = false;
        const QString result = run(w, *seam, "Kunden", [&](WindowField* e) {
            e->TextFieldname()->setText("Preis");
            e->ComboBoxType()->setCurrentIndex(1);
            for (QChar step : steps) {
                if (step == 's') {
                    e->TabPanel1()->setCurrentIndex(1);
                    // Checked at each switch to the tab, so in "sefs" the second s proves that the
                    // edit was replaced by newly generated text.
                    QCOMPARE(e->TextAreaSQL()->toPlainText(), QString(generated).replace(cr, "\n"));
                } else if (step == 'f') {
                    e->TabPanel1()->setCurrentIndex(0);
                } else if (step == 'e') {
                    e->TextAreaSQL()->setPlainText(typed);
                } else if (step == 'x') {
                    e->TextAreaSQL()->clear();
                } else if (step == 'c') {
                    // Leaves at once, so that OK is not pressed on a cancelled dialog; onSqlTab
                    // stays false, which does no harm as the expected answer is empty.
                    e->PushButton2()->click();
                    return;
                }
            }
            onSqlTab = e->TabPanel1()->currentIndex() == 1;
            e->PushButton1()->click();
        });
        // On the SQL tab the answer is the editor's text, lines apart by LF.
        if (answer == "generated")
            QCOMPARE(result, onSqlTab ? QString(generated).replace(cr, "\n") : generated);
        else
            QCOMPARE(result, answer == "typed" ? typed : QString());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestWindowField)
#include "tst_windowfield.moc"
