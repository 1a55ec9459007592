#include "app/menubar.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"
#include "support/menufixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;
using namespace menufixture;

namespace {

const QStringList kFields = {"SQL field", "related-records SQL field", "cell editor"};

// The key of a one-key sequence text as the platform delivers it.
QKeyCombination combination(const QString& sequence) { return QKeySequence(sequence)[0]; }

// A key event of that kind for the key, with the text a keyboard gives it.
QKeyEvent keyEvent(QEvent::Type type, const QKeyCombination& key, const QString& text)
{
    return QKeyEvent(type, key.key(), key.keyboardModifiers(), text);
}

} // namespace

// The text fields of a main window (its two SQL fields and the grids' cell
// editors) leave the keys of the menu's items to the menu, whatever the
// platform's key bindings would have a line editor make of them (under X11 it
// takes Ctrl+U to delete the line and Ctrl+E to go to its end), and take every
// typing key and the Edit menu's keys as before. Run on the offscreen platform
// and, where a virtual X server can be started, on X11 as well.
class TestMenuKeys : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // A file of its own for each case: an edit left open in a cell is written
    // when its window closes.
    QString freshFile()
    {
        const QString name = QStringLiteral("%1 %2.sqlite")
                                 .arg(QTest::currentTestFunction(), QTest::currentDataTag());
        return freshDatabase(dir_, name, QString(),
                             "CREATE TABLE Genre (GenreId INTEGER PRIMARY KEY, Name TEXT);"
                             "INSERT INTO Genre VALUES (1, 'Rock'), (2, 'Jazz'), (3, 'Metal');");
    }

    // The field of a window showing Genre: one of kFields, the SQL fields holding
    // a statement, the cell editor open on the Name of Jazz; the cursor after its
    // first character.
    static QLineEdit* openField(WindowDelvorant& w, const QString& field)
    {
        QLineEdit* line = nullptr;
        if (field == "cell editor") {
            DataGrid* grid = w.ListboxDaten();
            const int row = gridRow(grid, "2");
            if (row < 0)
                return nullptr;
            grid->editCell(row, grid->columns() - 1);
            line = qobject_cast<QLineEdit*>(grid->editorWidget());
        } else {
            line = field == "SQL field" ? w.SearchControlSQLdaten() : w.SearchControlSQLsubdaten();
            line->setText("SELECT * FROM Genre ORDER BY Name");
        }
        if (line)
            line->setCursorPosition(1);
        return line;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void fieldsLeaveMenuKeysToTheMenu_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("text"); // what the keyboard types with the key
        QTest::addColumn<bool>("taken");
        // Every item's key: the Edit menu's are served by the field's own editing.
        for (const MainMenuBar::ItemDef& def : MainMenuBar::definition()) {
            if (def.shortcut.isEmpty())
                continue;
            const QString sequence = MainMenuBar::qtShortcut(def.shortcut);
            QTest::addRow("%s %s", qPrintable(def.name), qPrintable(sequence))
                << sequence << QString() << def.menu.startsWith("Edit");
        }
        QTest::newRow("letter") << "A" << "a" << true;
        QTest::newRow("capital") << "Shift+A" << "A" << true;
        QTest::newRow("digit") << "5" << "5" << true;
        QTest::newRow("space") << "Space" << " " << true;
        QTest::newRow("Backspace") << "Backspace" << QString() << true;
        QTest::newRow("Delete") << "Del" << QString() << true;
        QTest::newRow("Left") << "Left" << QString() << true;
        QTest::newRow("Home") << "Home" << QString() << true;
        QTest::newRow("End") << "End" << QString() << true;
    }

    // The field's answer to the shortcut override that comes before every key:
    // taken, the key is the field's; not taken, a shortcut of that key fires. A
    // menu key pressed in the field (its item not offered) edits nothing.
    void fieldsLeaveMenuKeysToTheMenu()
    {
        QFETCH(QString, sequence);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        const QKeyCombination key = combination(sequence);
        QVERIFY(key.key() != Qt::Key_unknown);
        const QString file = freshFile();
        QVERIFY(!file.isEmpty());
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        selectSchemaRow(w, "Genre");
        for (const QString& name : kFields) {
            QLineEdit* line = openField(w, name);
            QVERIFY2(line, qPrintable(name));
            const QString before = line->text();
            QKeyEvent override = keyEvent(QEvent::ShortcutOverride, key, text);
            QApplication::sendEvent(line, &override);
            QVERIFY2(override.isAccepted() == taken,
                     qPrintable(QString("%1: %2 %3").arg(name, sequence, taken ? "not taken" : "taken")));
            if (!taken) {
                QKeyEvent press = keyEvent(QEvent::KeyPress, key, text);
                QApplication::sendEvent(line, &press);
                QCOMPARE(line->text(), before);
                QCOMPARE(line->cursorPosition(), 1);
            } else if (!text.isEmpty()) {
                QKeyEvent press = keyEvent(QEvent::KeyPress, key, text);
                QApplication::sendEvent(line, &press);
                QCOMPARE(line->text(), before.left(1) + text + before.mid(1));
            }
        }
        QVERIFY(seam->calls.isEmpty());
    }

    void menuKeyRunsTheItem_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sequence");
        for (const QString& field : kFields) {
            QTest::addRow("Vacuum, %s", qPrintable(field)) << field << "Ctrl+U";
            QTest::addRow("SQL Execute, %s", qPrintable(field)) << field << "Ctrl+E";
        }
    }

    // Ctrl+U and Ctrl+E pressed in a field of the window in front: the menu's
    // item runs (its first question, answered No or Cancel here), and the
    // field keeps its text and its cursor.
    void menuKeyRunsTheItem()
    {
        QFETCH(QString, field);
        QFETCH(QString, sequence);
        const QString file = freshFile();
        QVERIFY(!file.isEmpty());
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        selectSchemaRow(w, "Genre");
        QVERIFY(bringToFront(&w));
        QLineEdit* line = openField(w, field);
        QVERIFY(line);
        line->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), line);
        const QString before = line->text();
        const bool vacuum = sequence == "Ctrl+U";
        if (vacuum)
            seam->answerQuestion(false);
        else
            seam->answerDialog([](QDialog*) { return int(QDialog::Rejected); });

        const QKeyCombination key = combination(sequence);
        QTest::keyClick(line, key.key(), key.keyboardModifiers());
        QCOMPARE(seam->pendingAnswers(), 0);
        QVERIFY(seam->unexpected.isEmpty());
        if (vacuum) {
            QCOMPARE(seam->callsOf("question").size(), 1);
            QCOMPARE(seam->callsOf("question").first().text,
                     QString("Do you really want to vacuum the Database?"));
        } else {
            QCOMPARE(seam->callsOf("dialog").size(), 1);
        }
        QCOMPARE(line->text(), before);
        QCOMPARE(line->cursorPosition(), 1);
        QCOMPARE(query(file, QString(), "SELECT group_concat(Name) FROM Genre"),
                 QString("Rock,Jazz,Metal"));
        // Closed as the user closes it, which ends the open cell edit first.
        QVERIFY(w.close());
        QCOMPARE(query(file, QString(), "SELECT group_concat(Name) FROM Genre"),
                 QString("Rock,Jazz,Metal"));
    }
};

QTEST_MAIN(TestMenuKeys)
#include "tst_menukeys.moc"
