#include "app/moduleglobal.h"
#include "controls/textareacode.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/fieldgrid.h"
#include "schema/windowtableeditor.h"
#include "support/databasefixture.h"
#include "support/gridtextfixture.h"
#include "support/popupfixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;
using namespace popupfixture;
using gridtextfixture::cutTexts;

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString kExample = "CREATE TABLE IF NOT EXISTS [Example] (" + crlf
                         + "ID_Example INTEGER PRIMARY KEY," + crlf
                         + "created DATETIME DEFAULT CURRENT_TIMESTAMP" + crlf + ")";

// One row of the grid as "name|type|pk|nn|default".
QString rowText(const FieldGrid* list, int row)
{
    return QStringList{list->cellText(row, 0), list->cellText(row, 1),
                       list->cellChecked(row, 2) ? "pk" : "", list->cellChecked(row, 3) ? "nn" : "",
                       list->cellText(row, 4)}
        .join('|');
}

QString primaryKeyRows(const FieldGrid* list)
{
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->cellChecked(row, 2))
            rows << QString::number(row);
    return rows.join(',');
}

} // namespace

// The table editor as the user meets it: the example it opens with, OK and Cancel
// on both tabs, the name that is taken already, the name field driving the first
// row, and the field grid's primary key, row removal, menus and cell clicks.
class TestWindowTableEditor : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;

    // Opens the editor, shown, over a main window on the test file and lets `act`
    // work on it; answers ShowMe's result.
    QString run(ScriptedDialogs& seam, const std::function<void(WindowTableEditor*)>& act)
    {
        WindowDelvorant w;
        if (!w.DatabaseOpen(file_))
            return QStringLiteral("not opened");
        seam.answerDialog([&](QDialog* d) {
            auto* editor = qobject_cast<WindowTableEditor*>(d);
            editor->show();
            if (QTest::qWaitForWindowExposed(editor))
                act(editor);
            return d->result();
        });
        return WindowTableEditor::ShowMe(&w);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
        Einstellungen::prefColorBackground = QColor(0x33, 0x33, 0x33);
        Einstellungen::prefColorBackgroundSelected = QColor(0xBB, 0xBB, 0xBB);
        Einstellungen::prefColorFont = QColor(0xFF, 0xFF, 0xFF);
        file_ = dir_.filePath("editor.sqlite");
        QVERIFY(makeDatabase(file_, QString(),
                             "CREATE TABLE Kunden (id INTEGER);"
                             "CREATE VIEW v_kunden AS SELECT * FROM Kunden;"
                             "CREATE INDEX idx_kunden ON Kunden(id);"));
    }

    // Every opening starts from the example, whatever the one before left.
    void opensWithTheExample()
    {
        ScopedDialogs seam;
        for (int opening = 0; opening < 2; ++opening) {
            const QString answer = run(*seam, [&](WindowTableEditor* e) {
                FieldGrid* list = e->ListboxFields();
                QCOMPARE(list->rowCount(), 255);
                QCOMPARE(list->rowHeight(0), 20);
                QCOMPARE(rowText(list, 0), QString("ID_Example|INTEGER|pk||"));
                QCOMPARE(rowText(list, 1), QString("created|DATETIME|||CURRENT_TIMESTAMP"));
                for (int row = 2; row < 255; ++row)
                    QCOMPARE(rowText(list, row), QString("||||"));
                QCOMPARE(list->selectedRow(), -1);
                QCOMPARE(e->TextFieldTablename()->text(), QString("Example"));
                QCOMPARE(e->focusWidget(), e->TextFieldTablename());
                QCOMPARE(e->TabPanel1()->currentIndex(), 0);
                QCOMPARE(e->TabPanel1()->tabText(0), QString("Table Editor"));
                QCOMPARE(e->TabPanel1()->tabText(1), QString("SQL"));
                QVERIFY(e->TextAreaSQL()->toPlainText().isEmpty());
                QCOMPARE(list->horizontalHeaderItem(2)->text(), QString("Primary Key"));
                // The first opening is spoilt and cancelled; the second answers at once.
                if (opening == 0) {
                    e->TextFieldTablename()->setText("Spoilt");
                    list->setCellText(1, 1, "BLOB");
                    list->removeRow(3);
                    e->PushButton2()->click();
                } else {
                    e->PushButton3()->click();
                    e->PushButton1()->click();
                }
            });
            QCOMPARE(answer, opening == 0 ? QString() : kExample);
        }
        QCOMPARE(seam->openedUrls, QList<QUrl>{QUrl("https://www.sqlite.org/datatype3.html")});
        QVERIFY(seam->unexpected.isEmpty());
    }

    void okAndTheSqlTab_data()
    {
        QTest::addColumn<QString>("steps"); // letters: s SQL tab, t editor tab, e edit, x empty the editor
        QTest::addColumn<QString>("answer"); // "generated", "typed" or ""
        QTest::newRow("ok on the editor tab") << "" << "generated";
        QTest::newRow("ok on the SQL tab") << "s" << "generated";
        QTest::newRow("edited on the SQL tab") << "se" << "typed";
        QTest::newRow("edited, then back to the editor tab") << "set" << "generated";
        QTest::newRow("edited, then the SQL tab again") << "sets" << "generated";
        QTest::newRow("emptied on the SQL tab") << "sx" << "";
    }

    void okAndTheSqlTab()
    {
        QFETCH(QString, steps);
        QFETCH(QString, answer);
        ScopedDialogs seam;
        const QString typed = "CREATE TABLE typed (a)";
        const QString generated = "CREATE TABLE IF NOT EXISTS [Orders] (" + crlf
                                  + "ID_Orders INTEGER PRIMARY KEY," + crlf
                                  + "created DATETIME DEFAULT CURRENT_TIMESTAMP" + crlf + ")";
        bool onSqlTab = false;
        const QString result = run(*seam, [&](WindowTableEditor* e) {
            e->TextFieldTablename()->setText("Orders");
            for (QChar step : steps) {
                if (step == 's') {
                    e->TabPanel1()->setCurrentIndex(1);
                    // The editor keeps its lines apart with LF.
                    QCOMPARE(e->TextAreaSQL()->toPlainText(), QString(generated).replace(crlf, "\n"));
                } else if (step == 't') {
                    e->TabPanel1()->setCurrentIndex(0);
                } else if (step == 'e') {
                    e->TextAreaSQL()->setPlainText(typed);
                } else if (step == 'x') {
                    e->TextAreaSQL()->clear();
                }
            }
            onSqlTab = e->TabPanel1()->currentIndex() == 1;
            e->PushButton1()->click();
        });
        // On the SQL tab the answer is the editor's text, lines apart by LF.
        if (answer == "generated")
            QCOMPARE(result, onSqlTab ? QString(generated).replace(crlf, "\n") : generated);
        else
            QCOMPARE(result, answer == "typed" ? typed : QString());
    }

    // An empty name beeps on either tab and keeps the sheet open; Cancel answers
    // nothing, also after edits.
    void emptyNameAndCancel()
    {
        ScopedDialogs seam;
        const QString answer = run(*seam, [&](WindowTableEditor* e) {
            e->TextFieldTablename()->clear();
            e->PushButton1()->click();
            e->TabPanel1()->setCurrentIndex(1);
            e->PushButton1()->click();
            QCOMPARE(seam->beeps, 2);
            QVERIFY(e->isVisible());
            QVERIFY(e->SQLCommando.isEmpty());
            e->TextAreaSQL()->setPlainText("CREATE TABLE x (a)");
            e->PushButton2()->click();
            QVERIFY(!e->isVisible());
        });
        QCOMPARE(answer, QString());
    }

    // A name the file uses for a table, view or index, in any letter case, is
    // refused with a note before anything runs; the design stays as it was.
    void nameTaken_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sqlTab");
        QTest::addColumn<QString>("note");
        QTest::newRow("table") << "kunden" << false << "The table kunden already exists.";
        QTest::newRow("view") << "V_KUNDEN" << false << "A view named V_KUNDEN already exists.";
        QTest::newRow("index") << "idx_kunden" << false
                               << "An index named idx_kunden already exists.";
        QTest::newRow("generated text on the SQL tab") << "Kunden" << true
                                                       << "The table Kunden already exists.";
    }

    void nameTaken()
    {
        QFETCH(QString, name);
        QFETCH(bool, sqlTab);
        QFETCH(QString, note);
        ScopedDialogs seam;
        const QString answer = run(*seam, [&](WindowTableEditor* e) {
            e->TextFieldTablename()->setText(name);
            e->ListboxFields()->setCellText(2, 0, "designed");
            e->TabPanel1()->setCurrentIndex(sqlTab ? 1 : 0);
            e->PushButton1()->click();
            QVERIFY(e->isVisible());
            QVERIFY(e->SQLCommando.isEmpty());
            QCOMPARE(e->TextFieldTablename()->text(), name);
            QCOMPARE(e->ListboxFields()->cellText(2, 0), QString("designed"));
            QCOMPARE(e->ListboxFields()->rowCount(), 255);
            // Another name goes through.
            e->TabPanel1()->setCurrentIndex(0);
            e->TextFieldTablename()->setText("Neu");
            e->PushButton1()->click();
        });
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(seam->callsOf("message").at(0).text, note);
        QVERIFY(seam->callsOf("message").at(0).modalToWindow);
        QVERIFY(answer.startsWith("CREATE TABLE IF NOT EXISTS [Neu] ("));
        QVERIFY(answer.contains("designed"));
    }

    // A text the user changed on the SQL tab runs as typed, whatever the name field holds.
    void typedTextRunsAsTyped()
    {
        ScopedDialogs seam;
        const QString answer = run(*seam, [&](WindowTableEditor* e) {
            e->TextFieldTablename()->setText("Kunden");
            e->TabPanel1()->setCurrentIndex(1);
            e->TextAreaSQL()->setPlainText("CREATE TABLE IF NOT EXISTS Kunden (x)");
            e->PushButton1()->click();
        });
        QCOMPARE(answer, QString("CREATE TABLE IF NOT EXISTS Kunden (x)"));
        QVERIFY(seam->callsOf("message").isEmpty());
    }

    void nameFieldDrivesTheFirstRow()
    {
        ScopedDialogs seam;
        const QString answer = run(*seam, [&](WindowTableEditor* e) {
            QVERIFY(QTest::qWaitForWindowActive(e));
            FieldGrid* list = e->ListboxFields();
            QLineEdit* name = e->TextFieldTablename();
            // Typed by hand into row 0, then overwritten by the next change of the name.
            list->setCellText(0, 0, "by_hand");
            name->end(false);
            QTest::keyClicks(name, " table");
            QCOMPARE(list->cellText(0, 0), QString("ID_Example_table"));
            name->setText("my table");
            QCOMPARE(list->cellText(0, 0), QString("ID_my_table"));
            // Until the field loses the focus the name stays as typed.
            QCOMPARE(e->GenSQL().section(crlf, 0, 0),
                     QString("CREATE TABLE IF NOT EXISTS [my table] ("));
            list->setFocus();
            QCOMPARE(name->text(), QString("my_table"));
            QCOMPARE(list->cellText(0, 0), QString("ID_my_table"));
            // Without rows a change of the name touches nothing.
            list->setRowCount(0);
            name->setText("other");
            QCOMPARE(list->rowCount(), 0);
            e->PushButton1()->click();
        });
        QCOMPARE(answer, "CREATE TABLE IF NOT EXISTS [other] (" + crlf + crlf + ")");
    }

    // OK takes the name as it stands in the field, however it is pressed: only
    // leaving the field for another control cleans it. The main window's Create
    // Table runs the answer, and the file tells the name. What is typed into a
    // cell still open for editing counts.
    void okKeepsTheNameAsTyped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("table");
        QTest::newRow("OK clicked") << "click" << "my table";
        QTest::newRow("Return") << "return" << "my table";
        QTest::newRow("grid clicked, then OK") << "grid" << "my_table";
        QTest::newRow("cell being edited, then OK") << "cell" << "my_table";
    }

    void okKeepsTheNameAsTyped()
    {
        QFETCH(QString, how);
        QFETCH(QString, table);
        const QString file = dir_.filePath(QStringLiteral("typed %1.sqlite").arg(QTest::currentDataTag()));
        QVERIFY(makeDatabase(file, QString(), QString()));
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        seam->answerDialog([&](QDialog* d) {
            auto* e = qobject_cast<WindowTableEditor*>(d);
            e->show();
            e->activateWindow();
            if (!QTest::qWaitForWindowActive(e))
                return int(QDialog::Rejected);
            QLineEdit* name = e->TextFieldTablename();
            FieldGrid* list = e->ListboxFields();
            name->selectAll();
            QTest::keyClicks(name, "my table");
            // A click into the grid leaves the field, as a user's click does.
            if (how == "grid")
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(list, 5, 2, 2));
            if (how == "cell") {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(list, 2, 0, 10));
                auto* editor = list->viewport()->findChild<QLineEdit*>();
                if (!editor)
                    return int(QDialog::Rejected);
                QTest::keyClicks(editor, "extra");
            }
            if (how == "return") {
                QTest::keyClick(name, Qt::Key_Return);
            } else {
                if ((QApplication::focusWidget() == name) != (how == "click"))
                    return int(QDialog::Rejected);
                QTest::mouseClick(e->PushButton1(), Qt::LeftButton);
            }
            return d->result();
        });
        w.BevelButtonCreateTable()->click();
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(query(file, QString(), "SELECT name FROM sqlite_master WHERE type = 'table'"), table);
        QCOMPARE(query(file, QString(), "SELECT name FROM pragma_table_info('" + table + "')"),
                 how == "cell" ? QString("ID_my_table,created,extra")
                               : QString("ID_my_table,created"));
    }

    // The headings and the texts of the type and default cells show whole in the
    // fonts installed, also a type typed or chosen later.
    void textsFitTheirColumns()
    {
        ScopedDialogs seam;
        run(*seam, [&](WindowTableEditor* e) {
            FieldGrid* list = e->ListboxFields();
            QCOMPARE(cutTexts(list, {0, 1, 4}, {1, 4}), QString());
            seam->answerPopup([](QMenu* m) { return actionNamed(m, "NUMERIC(10,2)"); });
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(list, 2, 1, 10));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(list, 3, 1, 40));
            auto* editor = list->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            QTest::keyClicks(editor, "NVARCHAR(200)");
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(list->cellText(3, 1), QString("NVARCHAR(200)"));
            QCOMPARE(cutTexts(list, {0, 1, 4}, {1, 4}), QString());
            e->PushButton2()->click();
        });
    }

    // One primary key at most: ticking moves it, unticking its own box keeps it;
    // Not Null touches its own row alone.
    void primaryKeyMoves()
    {
        ScopedDialogs seam;
        run(*seam, [&](WindowTableEditor* e) {
            FieldGrid* list = e->ListboxFields();
            list->setFocus();
            auto toggle = [&](int row, int column) {
                list->setCurrentCell(row, column);
                QTest::keyClick(list, Qt::Key_Space);
            };
            toggle(5, 2);
            QCOMPARE(primaryKeyRows(list), QString("5"));
            toggle(5, 2);
            QVERIFY(list->cellChecked(5, 2));
            QCOMPARE(primaryKeyRows(list), QString("5"));
            toggle(3, 3);
            QCOMPARE(rowText(list, 3), QString("|||nn|"));
            QCOMPARE(rowText(list, 2), QString("||||"));
            QCOMPARE(rowText(list, 4), QString("||||"));
            QCOMPARE(primaryKeyRows(list), QString("5"));
            // A mouse click on a box moves the key as well.
            const QRect cell = list->visualRect(list->model()->index(9, 2));
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.rect = cell;
            option.features = QStyleOptionViewItem::HasCheckIndicator;
            const QRect box =
                list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
            QCOMPARE(primaryKeyRows(list), QString("9"));
            e->PushButton2()->click();
        });
    }

    void removingRows()
    {
        ScopedDialogs seam;
        run(*seam, [&](WindowTableEditor* e) {
            FieldGrid* list = e->ListboxFields();
            list->setFocus();
            list->setCellText(8, 0, "eight");
            list->selectRow(7);
            QTest::keyClick(list, Qt::Key_Backspace);
            QCOMPARE(list->rowCount(), 254);
            QCOMPARE(list->cellText(7, 0), QString("eight"));

            // The key row goes with its key.
            list->selectRow(0);
            QTest::keyClick(list, Qt::Key_Delete);
            QCOMPARE(list->rowCount(), 253);
            QCOMPARE(primaryKeyRows(list), QString());
            QCOMPARE(list->cellText(0, 0), QString("created"));

            // Nothing selected: nothing removed.
            list->clearSelection();
            QTest::keyClick(list, Qt::Key_Backspace);
            QCOMPARE(list->rowCount(), 253);

            // While a cell is edited, Backspace edits its text.
            list->selectRow(2);
            list->editItem(list->item(2, 0));
            auto* editor = list->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            QTest::keyClicks(editor, "abc");
            QTest::keyClick(editor, Qt::Key_Backspace);
            QCOMPARE(editor->text(), QString("ab"));
            QCOMPARE(list->rowCount(), 253);
            e->PushButton2()->click();
        });
    }

    // Clicks in a cell: the marker strip of a type or default cell opens its menu,
    // elsewhere the cell opens for editing; the check boxes do neither.
    void cellClicks_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("choice"); // "" dismisses the menu
        QTest::addColumn<QString>("menu");   // "" when none is expected
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("cell");

        const QString types = "INTEGER,REAL,TEXT,BLOB,-,VARCHAR(80),NVARCHAR(80),FLOAT,DOUBLE,"
                              "NUMERIC,NUMERIC(10,2),DATE,DATETIME,TIME,TIMESTAMP,BOOLEAN";
        const QString keywords = "CURRENT_TIMESTAMP,CURRENT_TIME,CURRENT_DATE";
        QTest::newRow("type menu, chosen") << 0 << 1 << 1 << "TEXT" << types << false << "TEXT";
        QTest::newRow("type menu, last strip pixel") << 0 << 1 << 23 << "NUMERIC(10,2)" << types
                                                     << false << "NUMERIC(10,2)";
        QTest::newRow("type menu, dismissed") << 0 << 1 << 10 << "" << types << false << "INTEGER";
        QTest::newRow("default menu in an empty row")
            << 12 << 4 << 10 << "CURRENT_DATE" << keywords << false << "CURRENT_DATE";
        QTest::newRow("type cell, left edge") << 0 << 1 << 0 << "" << "" << true << "INTEGER";
        QTest::newRow("type cell, past the strip") << 0 << 1 << 24 << "" << "" << true << "INTEGER";
        QTest::newRow("default cell, past the strip")
            << 1 << 4 << 60 << "" << "" << true << "CURRENT_TIMESTAMP";
        QTest::newRow("name cell, in the strip") << 0 << 0 << 10 << "" << "" << true << "ID_Example";
        QTest::newRow("not null box") << 0 << 3 << 30 << "" << "" << false << "";
    }

    void cellClicks()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, x);
        QFETCH(QString, choice);
        QFETCH(QString, menu);
        QFETCH(bool, editing);
        QFETCH(QString, cell);
        ScopedDialogs seam;
        QStringList offered;
        run(*seam, [&](WindowTableEditor* e) {
            if (!menu.isEmpty())
                seam->answerPopup([&](QMenu* m) {
                    offered = menuTexts(m);
                    return choice.isEmpty() ? nullptr : actionNamed(m, choice);
                });
            FieldGrid* list = e->ListboxFields();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(list, row, column, x));
            QCOMPARE(list->isEditing(), editing);
            QCOMPARE(list->cellText(row, column), cell);
            e->PushButton2()->click();
        });
        QCOMPARE(offered.join(','), menu);
        QCOMPARE(seam->pendingAnswers(), 0);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Name, type and default cells are pills; the check-box columns show the list
    // colour around their boxes.
    void paintedGrid()
    {
        ScopedDialogs seam;
        run(*seam, [&](WindowTableEditor* e) {
            FieldGrid* list = e->ListboxFields();
            const QImage image = list->viewport()->grab().toImage();
            auto at = [&](int row, int column, int fromRight) {
                const QRect cell = list->visualRect(list->model()->index(row, column));
                return QColor(image.pixel(cell.right() - fromRight, cell.center().y()));
            };
            const QColor pill(0x74, 0x8D, 0xB4);
            QCOMPARE(at(0, 0, 8), pill);
            QCOMPARE(at(0, 1, 8), pill);
            QCOMPARE(at(10, 4, 8), pill);
            QCOMPARE(at(0, 2, 4), Einstellungen::prefColorBackground);
            e->PushButton2()->click();
        });
    }
};

QTEST_MAIN(TestWindowTableEditor)
#include "tst_windowtableeditor.moc"
