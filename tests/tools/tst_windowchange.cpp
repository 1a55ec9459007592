/*
 * Drives the bulk-change sheet through WindowChange::ShowMe against a real SQLite file and checks
 * the sheet and the descriptor it hands back. Each test first registers a callback with the dialog
 * seam, then calls ShowMe; the callback works on the open sheet and returns the result code the
 * dialog ends with. The database file is built once in initTestCase and shared, while every test
 * opens its own main window on it. What can't be judged inside the callback, such as the answer,
 * the opened addresses and unexpected dialogs, is compared after ShowMe has returned.
 */
#include "controls/textareanormal.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "tools/windowchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// Lets ChangeMode travel through the test table as a QVariant, which addColumn and QFETCH depend
// on. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ChangeMode)

namespace {

// Escaped bytes keep the literal independent of the source file's encoding, and fromUtf8 decodes
// them. The trailing space belongs to the marker, so removing the marker leaves no leading blank
// on the name.
const QString kMarker = QString::fromUtf8("\xF0\x9F\x94\x91 ");

// Keeps the order of the box, so comparing the result checks the sequence of the items as well as
// their texts.
QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// The bulk-change sheet on a real file: its column list, how the mode shows the
// value, and the descriptor it answers.
class TestWindowChange : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Lies inside dir_, so it disappears with the directory. It stays empty until initTestCase has
    // run.
    QString file_;

private slots:
    // Qt Test runs this once before the test functions; if a check fails here, none of them is
    // run.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("change.sqlite"));
        // Identity and Idx begin like an ID column but are expected without the marker. The table
        // with one column covers the case where no second column exists to preselect.
        QVERIFY(makeDatabase(file_, QString(),
                             "CREATE TABLE Kunden (KundenID INTEGER PRIMARY KEY, Name TEXT, ID, Guid,"
                             " ROWID_alt, Sequenznummer, Identity, Idx);"
                             "CREATE TABLE single (only_one);"));
    }

    // Key-like columns carry the marker; the second column is preselected, the only
    // one when there is one.
    void columnList_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("preselected");
        // The index counts from 0, so 1 means "Name", the second entry.
        QTest::newRow("several columns")
            << "Kunden"
            << QStringList{kMarker + "KundenID", "Name", kMarker + "ID", kMarker + "Guid",
                           kMarker + "ROWID_alt", kMarker + "Sequenznummer", "Identity", "Idx"}
            << 1;
        QTest::newRow("one column") << "single" << QStringList{"only_one"} << 0;
    }
    void columnList()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, items);
        QFETCH(int, preselected);
        // Declared before the window and therefore destroyed after it, so the seam is still in
        // place while the window is torn down.
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = qobject_cast<WindowChange*>(d);
            // QVERIFY and QCOMPARE leave their function with a plain return, which a callback
            // returning int can't compile. The inner void lambda takes that return, so after a
            // failed check the callback still ends the dialog with Rejected.
            [&] {
                QVERIFY(sheet);
                QCOMPARE(sheet->TextFieldTablename()->text(), table);
                QVERIFY(sheet->TextFieldTablename()->isReadOnly());
                QCOMPARE(itemTexts(sheet->PopupMenuField()), items);
                QCOMPARE(sheet->PopupMenuField()->currentIndex(), preselected);
                // The parentheses keep the commas of the braced list from splitting the macro's
                // arguments.
                QCOMPARE(itemTexts(sheet->PopupMenuReplace()),
                         (QStringList{"Text", "Counter", "CURRENT_TIMESTAMP", "UUID"}));
                QCOMPARE(sheet->PopupMenuReplace()->currentText(), QString("Text"));
                QVERIFY(sheet->CheckBoxSelected()->isChecked());
                QVERIFY(sheet->TextAreaData()->toPlainText().isEmpty());
                // The effect of this click is checked after ShowMe, where exactly one opened
                // address is expected.
                sheet->PushButton4()->click();
            }();
            return int(QDialog::Rejected);
        });
        QVERIFY(!WindowChange::ShowMe(&w, table));
        QCOMPARE(seam->callsOf("dialog").size(), 1);
        QCOMPARE(seam->openedUrls, QList<QUrl>{QUrl("https://www.sqlite.org/lang_update.html")});
        QVERIFY(seam->unexpected.isEmpty());
    }

    // The user's choices come back field by field, whatever the names and the value
    // hold; the marker never reaches the column.
    void descriptor_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("modes"); // chosen in this order
        QTest::addColumn<bool>("onlySelected");
        QTest::addColumn<QString>("typed");     // typed after the modes; "-" types nothing
        QTest::addColumn<ChangeMode>("mode");
        QTest::addColumn<QString>("value");
        // Characters with a meaning in SQL, and a line break, must come back unaltered: the
        // descriptor carries the raw text, not a quoted literal.
        QTest::newRow("text with quote, semicolon and line break")
            << "Name" << QStringList{} << true << "a;b'c\n./srp/:" << ChangeMode::Text
            << "a;b'c\n./srp/:";
        QTest::newRow("empty text") << "Name" << QStringList{} << false << "" << ChangeMode::Text << "";
        QTest::newRow("counter of a marked column")
            << kMarker + "KundenID" << QStringList{"Counter"} << false << "10"
            << ChangeMode::Counter << "10";
        // With nothing typed, the value is the "0" that switching to "Counter" put into the area.
        QTest::newRow("counter keeps its 0") << "Idx" << QStringList{"Counter"} << true << "-"
                                             << ChangeMode::Counter << "0";
        // "Counter" first writes "0"; the next mode hides the area without clearing it, so "0" is
        // still read on OK.
        QTest::newRow("timestamp keeps the hidden value")
            << "Name" << QStringList{"Counter", "CURRENT_TIMESTAMP"} << true << "-"
            << ChangeMode::CurrentTimestamp << "0";
        QTest::newRow("uuid after counter") << kMarker + "Guid" << QStringList{"Counter", "UUID"}
                                            << false << "-" << ChangeMode::UUID << "0";
    }
    void descriptor()
    {
        QFETCH(QString, column);
        QFETCH(QStringList, modes);
        QFETCH(bool, onlySelected);
        QFETCH(QString, typed);
        QFETCH(ChangeMode, mode);
        QFETCH(QString, value);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = static_cast<WindowChange*>(d);
            // The text must include the marker where the column has one: findText answers -1 for
            // an unknown text, and that index would deselect the column.
            sheet->PopupMenuField()->setCurrentIndex(sheet->PopupMenuField()->findText(column));
            for (const QString& m : modes)
                sheet->PopupMenuReplace()->setCurrentText(m);
            sheet->CheckBoxSelected()->setChecked(onlySelected);
            // Typing has to follow the mode changes, because switching to "Counter" overwrites the
            // area: a "10" typed earlier would come back as "0".
            if (typed != QLatin1String("-"))
                sheet->TextAreaData()->setPlainText(typed);
            sheet->PushButton1()->click();
            // Passes on what the click left in the dialog. Had it not accepted the sheet, ShowMe
            // would be told Rejected and the check on the answer would fail.
            return d->result();
        });
        const std::optional<ChangeDescriptor> answer = WindowChange::ShowMe(&w, "Kunden");
        // Also guards the lines below, since a failure returns before the empty optional is
        // dereferenced.
        QVERIFY(answer);
        QCOMPARE(answer->table, QString("Kunden"));
        // Works on a copy because remove changes the string in place. A name without the marker
        // passes through unchanged.
        QCOMPARE(answer->column, QString(column).remove(kMarker));
        QCOMPARE(answer->mode, mode);
        QCOMPARE(answer->onlySelected, onlySelected);
        QCOMPARE(answer->value, value);
    }

    // The mode decides the label and the value area: "Counter" always starts at 0,
    // "Text" empties the area, the time and the UUIDs hide it. Every opening starts
    // from the designed sheet, the box ticked again.
    void modeAndNewOpening()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        seam->answerDialog([](QDialog* d) {
            auto* sheet = static_cast<WindowChange*>(d);
            QComboBox* mode = sheet->PopupMenuReplace();
            [&] {
                // Gives the switch to "Counter" something to overwrite, so the "0" below can't be
                // mistaken for an addition to an empty area.
                sheet->TextAreaData()->setPlainText("typed");
                mode->setCurrentText("Counter");
                QCOMPARE(sheet->LabelText()->text(), QString("Start with"));
                QCOMPARE(sheet->TextAreaData()->toPlainText(), QString("0"));
                // isHidden reports the widget's own state; isVisible would also depend on whether
                // the sheet itself is on screen.
                QVERIFY(!sheet->TextAreaData()->isHidden());
                mode->setCurrentText("UUID");
                QVERIFY(sheet->TextAreaData()->isHidden());
                QVERIFY(sheet->LabelText()->isHidden());
                // The caption has already left "Start with" here, although the label is hidden.
                QCOMPARE(sheet->LabelText()->text(), QString("Text"));
                mode->setCurrentText("Text");
                QVERIFY(!sheet->TextAreaData()->isHidden());
                // The area still held the counter's "0" while hidden, so it is the return to
                // "Text" that empties it.
                QVERIFY(sheet->TextAreaData()->toPlainText().isEmpty());
            }();
            // Leaves a value and a cleared tick behind in an accepted sheet, so the second opening
            // can show that neither is carried over.
            sheet->TextAreaData()->setPlainText("kept?");
            sheet->CheckBoxSelected()->setChecked(false);
            sheet->PushButton1()->click();
            return d->result();
        });
        QVERIFY(WindowChange::ShowMe(&w, "Kunden"));
        seam->answerDialog([](QDialog* d) {
            auto* sheet = static_cast<WindowChange*>(d);
            [&] {
                QVERIFY(sheet->CheckBoxSelected()->isChecked());
                QVERIFY(sheet->TextAreaData()->toPlainText().isEmpty());
                QCOMPARE(sheet->PopupMenuReplace()->currentText(), QString("Text"));
            }();
            // Text in the area must not turn a cancelled sheet into an answer.
            sheet->TextAreaData()->setPlainText("typed, then cancelled");
            sheet->PushButton2()->click();
            return d->result();
        });
        QVERIFY(!WindowChange::ShowMe(&w, "Kunden"));
        QVERIFY(seam->unexpected.isEmpty());
    }
};

// Supplies main with the application object that widgets need. The moc output is included after
// the class because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestWindowChange)
#include "tst_windowchange.moc"
