#include "app/moduleglobal.h"
#include "mainwindow/windowdelvorant.h"
#include "relations/relationrows.h"
#include "schema/fieldgrid.h"
#include "support/databasefixture.h"
#include "support/popupfixture.h"
#include "tools/windowquery.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;
using namespace popupfixture;

namespace {

const QString key = RelationRows::keyMarker();

// The condition rows as "operator|column|comparison|value", rows joined by ";".
QString conditionRows(const FieldGrid* list)
{
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells << list->cellText(row, column);
        rows << cells.join('|');
    }
    return rows.join(';');
}

// The ticked rows of the column list.
QString tickedRows(const FieldGrid* list)
{
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->cellChecked(row, 0))
            rows << QString::number(row);
    return rows.join(',');
}

// Clicks the check box of a row of the column list.
void clickBox(FieldGrid* list, int row, Qt::KeyboardModifiers modifiers)
{
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualRect(list->model()->index(row, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, box.center());
}

void clickCell(FieldGrid* list, int row, int column)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cellPoint(list, row, column, 40));
}

// Clicks a value cell, types into its editor and confirms with Return.
void typeValue(FieldGrid* list, int row, const QString& text)
{
    clickCell(list, row, 3);
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The list commits and closes the editor on its next round; the closed
    // editor goes, so that the next one is the only one.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!list->isEditing());
}

} // namespace

// The query builder as the user meets it: what it opens with, its menus, the
// condition rows that "+", "-", Backspace and Delete add and remove, the ticks of
// the column list, and the statement OK answers.
class TestWindowQuery : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;

    // Opens the builder, shown, on the table over a main window on the test file
    // and lets `act` work on it; answers ShowMe's result.
    QString run(ScriptedDialogs& seam, const QString& table,
                const std::function<void(WindowQuery*)>& act,
                const std::function<void(WindowDelvorant&)>& before = {})
    {
        WindowDelvorant w;
        if (!w.DatabaseOpen(file_))
            return QStringLiteral("not opened");
        if (before)
            before(w);
        seam.answerDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<WindowQuery*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->show();
            if (QTest::qWaitForWindowExposed(dialog))
                act(dialog);
            return d->result();
        });
        return WindowQuery::ShowMe(&w, table);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath("query.sqlite");
        QVERIFY(makeDatabase(file_, QString(),
                             "CREATE TABLE Kunden (ID INTEGER PRIMARY KEY, KundenID INT, Guid TEXT,"
                             " ROWID_alt INT, Sequenznummer INT, Valid INT, Identity TEXT, Idx INT,"
                             " Name TEXT);"
                             "CREATE TABLE Orte (Name TEXT, Land);"));
    }

    // A new sheet shows one condition on the first column, every column ticked,
    // the key marker on the key-like names; Cancel answers nothing, and a second
    // opening on another table starts afresh.
    void opening()
    {
        ScopedDialogs seam;
        QString fields;
        QString comparisons;
        const QString answer = run(*seam, "Kunden", [&](WindowQuery* q) {
            QCOMPARE(q->TextFieldTablename()->text(), QString("Kunden"));
            QVERIFY(q->TextFieldTablename()->isReadOnly());
            QCOMPARE(conditionRows(q->ListboxQuery()), "|" + key + "ID|is equal to|");
            fields = q->ArrayFields.entries().join(',');
            comparisons = q->ArrayComparisions.entries().join(',');
            FieldGrid* list = q->ListboxFields();
            QCOMPARE(list->rowCount(), 9);
            QCOMPARE(tickedRows(list), QString("0,1,2,3,4,5,6,7,8"));
            QCOMPARE(list->cellText(1, 1) + ":" + list->cellText(1, 2), QString("KundenID:INT"));
            QCOMPARE(q->GetSelectedFieldnames(), QString("*"));
            // Type into a value, then leave by Cancel.
            q->ListboxQuery()->setCellText(0, 3, "typed");
            q->PushButton3()->click();
            q->PushButton2()->click();
        });
        QCOMPARE(answer, QString());
        QCOMPARE(fields, key + "ID," + key + "KundenID," + key + "Guid," + key + "ROWID_alt," + key
                             + "Sequenznummer," + key + "Valid,Identity,Idx,Name");
        QCOMPARE(comparisons.split(',').size(), 9);
        QCOMPARE(seam->openedUrls, QList<QUrl>{QUrl("https://www.sqlite.org/lang_select.html")});

        const QString again = run(*seam, "Orte", [&](WindowQuery* q) {
            QCOMPARE(conditionRows(q->ListboxQuery()), QString("|Name|is equal to|"));
            QCOMPARE(q->ArrayFields.entries().join(','), QString("Name,Land"));
            QCOMPARE(q->ListboxFields()->rowCount(), 2);
            q->PushButton2()->click();
        });
        QCOMPARE(again, QString());
        QVERIFY(seam->unexpected.isEmpty());
    }

    // A click anywhere on a cell: the operator of a later row, the column and the
    // comparison open their menus; the value opens its editor; the first row's
    // operator does nothing. A dismissed menu leaves the cell as it was.
    void cellClicks_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("choice"); // empty: the menu is dismissed
        QTest::addColumn<QString>("menu");   // the items offered; empty: no menu
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("editing");

        const QString comparisons = "is equal to,is not equal to,is greater than,"
                                    "is greater than or equal to,is less than,"
                                    "is less than or equal to,contains,beginns,ends";
        QTest::newRow("first operator") << 0 << 0 << "" << "" << "" << false;
        QTest::newRow("later operator, Or") << 1 << 0 << "Or" << "And,Or" << "Or" << false;
        QTest::newRow("later operator, dismissed") << 1 << 0 << "" << "And,Or" << "AND" << false;
        QTest::newRow("column") << 1 << 1 << "Land" << "Name,Land" << "Land" << false;
        QTest::newRow("column, dismissed") << 0 << 1 << "" << "Name,Land" << "Name" << false;
        QTest::newRow("comparison") << 0 << 2 << "ends" << comparisons << "ends" << false;
        QTest::newRow("value") << 1 << 3 << "" << "" << "" << true;
    }
    void cellClicks()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, choice);
        QFETCH(QString, menu);
        QFETCH(QString, cell);
        QFETCH(bool, editing);
        ScopedDialogs seam;
        QString offered;
        run(*seam, "Orte", [&](WindowQuery* q) {
            q->BevelButtonNewRecord()->click();
            if (!menu.isEmpty())
                seam->answerPopup([&](QMenu* m) {
                    offered = menuTexts(m).join(',');
                    return choice.isEmpty() ? nullptr : actionNamed(m, choice);
                });
            FieldGrid* list = q->ListboxQuery();
            clickCell(list, row, column);
            QCOMPARE(list->isEditing(), editing);
            QCOMPARE(list->cellText(row, column), cell);
            q->PushButton2()->click();
        });
        QCOMPARE(offered, menu);
        QCOMPARE(seam->pendingAnswers(), 0);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // "+" appends "AND" rows; "-" never takes the first row and beeps instead;
    // Backspace and Delete take any selected row, down to an empty grid, after
    // which "+" starts again with an empty operator.
    void addingAndRemovingRows()
    {
        ScopedDialogs seam;
        run(*seam, "Orte", [&](WindowQuery* q) {
            FieldGrid* list = q->ListboxQuery();
            list->setFocus();
            q->BevelButtonNewRecord()->click();
            q->BevelButtonNewRecord()->click();
            list->setCellText(2, 3, "third");
            QCOMPARE(conditionRows(list),
                     QString("|Name|is equal to|;AND|Name|is equal to|;AND|Name|is equal to|third"));
            QCOMPARE(list->selectedRow(), -1);

            // "-" without a selection, and on the first row: a beep, nothing removed.
            q->BevelButtonDeleteRecord()->click();
            list->selectRow(0);
            q->BevelButtonDeleteRecord()->click();
            QCOMPARE(seam->beeps, 2);
            QCOMPARE(list->rowCount(), 3);
            list->selectRow(1);
            q->BevelButtonDeleteRecord()->click();
            QCOMPARE(list->rowCount(), 2);
            QCOMPARE(list->cellText(1, 3), QString("third"));

            // Backspace on the first row: the former second one leads, keeps its
            // "AND", and its operator offers no menu any more.
            QTest::keyClick(list, Qt::Key_Escape);
            list->clearSelection();
            QTest::keyClick(list, Qt::Key_Backspace);
            QCOMPARE(list->rowCount(), 2);
            list->selectRow(0);
            QTest::keyClick(list, Qt::Key_Backspace);
            QCOMPARE(conditionRows(list), QString("AND|Name|is equal to|third"));
            clickCell(list, 0, 0);
            QCOMPARE(seam->callsOf("popup").size(), 0);
            list->selectRow(0);
            QTest::keyClick(list, Qt::Key_Delete);
            QCOMPARE(list->rowCount(), 0);
            q->BevelButtonNewRecord()->click();
            QCOMPARE(conditionRows(list), QString("|Name|is equal to|"));
            q->PushButton2()->click();
        });
        QVERIFY(seam->unexpected.isEmpty());
    }

    // The first column stays ticked; Option spreads the clicked box's new state
    // over all the other columns.
    void ticks()
    {
        ScopedDialogs seam;
        run(*seam, "Kunden", [&](WindowQuery* q) {
            FieldGrid* list = q->ListboxFields();
            clickBox(list, 2, {});
            QCOMPARE(tickedRows(list), QString("0,1,3,4,5,6,7,8"));
            clickBox(list, 0, {});
            QCOMPARE(tickedRows(list), QString("0,1,3,4,5,6,7,8"));
            clickBox(list, 0, Qt::AltModifier);
            QCOMPARE(tickedRows(list), QString("0"));
            QCOMPARE(q->GetSelectedFieldnames(), QString("ID"));
            clickBox(list, 4, Qt::AltModifier);
            QCOMPARE(tickedRows(list), QString("0,1,2,3,4,5,6,7,8"));
            QCOMPARE(q->GetSelectedFieldnames(), QString("*"));
            clickBox(list, 4, Qt::AltModifier);
            QCOMPARE(tickedRows(list), QString("0"));
            clickBox(list, 8, {});
            QCOMPARE(q->GetSelectedFieldnames(), QString("ID,Name"));
            q->PushButton2()->click();
        });
    }

    // OK answers the statement of the lists as the user left them: the key marker
    // gone, the operators in upper case, a typed quote doubled.
    void okAnswersTheStatement()
    {
        ScopedDialogs seam;
        const QString answer = run(*seam, "Kunden", [&](WindowQuery* q) {
            FieldGrid* fields = q->ListboxFields();
            clickBox(fields, 0, Qt::AltModifier);
            clickBox(fields, 8, {});
            FieldGrid* list = q->ListboxQuery();
            seam->answerPopup([](QMenu* m) { return actionNamed(m, "is greater than"); });
            clickCell(list, 0, 2);
            typeValue(list, 0, "3");
            q->BevelButtonNewRecord()->click();
            seam->answerPopup([](QMenu* m) { return actionNamed(m, "Or"); });
            clickCell(list, 1, 0);
            seam->answerPopup([](QMenu* m) { return actionNamed(m, "Name"); });
            clickCell(list, 1, 1);
            seam->answerPopup([](QMenu* m) { return actionNamed(m, "contains"); });
            clickCell(list, 1, 2);
            // The value still being typed counts, though OK took no focus.
            clickCell(list, 1, 3);
            QTest::keyClicks(list->viewport()->findChild<QLineEdit*>(), "a'b");
            q->PushButton1()->click();
        });
        QCOMPARE(answer, QString("SELECT ID,Name FROM [Kunden] WHERE ID > 3 OR Name LIKE '%a''b%'"));
        QCOMPARE(seam->pendingAnswers(), 0);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Columns that cannot be read: the failure is logged, no column is offered and
    // the statement lists "*".
    void unreadableColumns()
    {
        ScopedDialogs seam;
        int logged = 0;
        const QString answer = run(
            *seam, "Kunden",
            [&](WindowQuery* q) {
                QCOMPARE(q->ArrayFields.count(), 0);
                QCOMPARE(q->ListboxFields()->rowCount(), 0);
                q->ListboxQuery()->setRowCount(0);
                q->PushButton1()->click();
            },
            [&](WindowDelvorant& w) {
                logged = errorLogCount();
                w.MyDatabaseSQlite->close();
            });
        QCOMPARE(answer, QString("SELECT * FROM [Kunden]"));
        QVERIFY(errorLogCount() > logged);
        bool found = false;
        for (int row = 0; row < WindowErrorlog::instance()->ListboxErrors()->rowCount(); ++row) {
            auto* table = WindowErrorlog::instance()->ListboxErrors();
            found = found
                    || (table->item(row, 3)->text() == "WindowQuery.LoadFieldsArray"
                        && table->item(row, 10)->text() == "FieldSchema(Kunden)");
        }
        QVERIFY(found);
    }

    // Pop-up cells are pills, the empty operator cell and the check-box column
    // show the list's background; a disabled column list greys its texts.
    void painting()
    {
        ScopedDialogs seam;
        run(*seam, "Orte", [&](WindowQuery* q) {
            const QColor pill(0x74, 0x8D, 0xB4);
            auto at = [](FieldGrid* list, int row, int column, int fromRight) {
                const QImage image = list->viewport()->grab().toImage();
                const QRect cell = list->visualRect(list->model()->index(row, column));
                return QColor(image.pixel(cell.right() - fromRight, cell.center().y()));
            };
            QCOMPARE(at(q->ListboxQuery(), 0, 0, 8), Einstellungen::prefColorBackground);
            QCOMPARE(at(q->ListboxQuery(), 0, 1, 8), pill);
            QCOMPARE(at(q->ListboxQuery(), 0, 2, 8), pill);
            QCOMPARE(at(q->ListboxFields(), 0, 1, 8), pill);
            QCOMPARE(at(q->ListboxFields(), 0, 0, 2), Einstellungen::prefColorBackground);

            auto hasColour = [](FieldGrid* list, const QColor& colour) {
                const QImage image = list->viewport()->grab().toImage();
                const QRect cell = list->visualRect(list->model()->index(0, 1));
                for (int x = cell.left(); x <= cell.right(); ++x)
                    for (int y = cell.top(); y <= cell.bottom(); ++y)
                        if (QColor(image.pixel(x, y)) == colour)
                            return true;
                return false;
            };
            QVERIFY(hasColour(q->ListboxFields(), Qt::white));
            q->ListboxFields()->setEnabled(false);
            QVERIFY(!hasColour(q->ListboxFields(), Qt::white));
            QVERIFY(hasColour(q->ListboxFields(), QColor(0xC5, 0xC5, 0xC5)));
            q->PushButton2()->click();
        });
    }
};

QTEST_MAIN(TestWindowQuery)
#include "tst_windowquery.moc"
