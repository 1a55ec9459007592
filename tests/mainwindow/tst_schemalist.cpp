#include "app/moduleglobal.h"
#include "controls/classbuttons.h"
#include "mainwindow/roundrectangle.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {

// Counts the Backspace presses that reach a widget.
class KeyCounter : public QObject
{
public:
    int backspaces = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace)
            ++backspaces;
        return false;
    }
};

} // namespace

// The schema list as the user meets it: its rows and cells, expanding and
// collapsing, the buttons a selection offers, the keys and the painting.
class TestSchemaList : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;

    // The handler's decision for a button.
    static bool offered(QWidget* button) { return button->isEnabled(); }

    static QString offeredButtons(WindowDelvorant& w)
    {
        QStringList out;
        const std::pair<const char*, QWidget*> buttons[] = {
            {"Field", w.BevelButtonCreateField()}, {"Duplicate", w.BevelButtonDuplicateTable()},
            {"View", w.BevelButtonCreateView()},   {"Index", w.BevelButtonCreateIndex()},
            {"NewRecord", w.BevelButtonNewRecord()}};
        for (const auto& [name, button] : buttons)
            if (offered(button))
                out << QString::fromLatin1(name);
        return out.join(QLatin1Char(','));
    }

    static QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

    // Whether the rectangle holds text drawn in an orange rather than a grey.
    static bool holdsOrangeText(const QImage& image, const QRect& r)
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() - c.blue() > 60 && c.red() > c.green() && c.green() > c.blue())
                    return true;
            }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        Einstellungen::prefColorBackground = QColor(0x33, 0x33, 0x33);
        Einstellungen::prefColorBackgroundSelected = QColor(0xBB, 0xBB, 0xBB);
        Einstellungen::prefColorFont = QColor(0xFF, 0xFF, 0xFF);
        file_ = dir_.filePath("list.sqlite");
        QVERIFY(makeDatabase(
            file_, QString(),
            "CREATE TABLE orders (id INTEGER PRIMARY KEY, code TEXT NOT NULL DEFAULT 'x', total REAL,"
            "  Index_ \"Index\");"
            "CREATE INDEX idx_total ON orders(total);"
            "CREATE TABLE empty_log (msg TEXT);"
            "CREATE VIEW v_orders AS SELECT * FROM orders;"
            "CREATE TRIGGER trg AFTER INSERT ON orders BEGIN SELECT 1; END;"
            "INSERT INTO orders (total) VALUES (1), (2);"));
    }

    void listCells()
    {
        SchemaListBox list;
        list.addFolder("t1");
        QCOMPARE(list.lastIndex(), 0);
        list.setCell(0, 1, "detail");
        list.setCell(0, 31, "1");
        list.setCell(0, 32, "never");
        list.setCell(0, -1, "never");
        list.addRow("v1");
        QCOMPARE(list.lastIndex(), 1);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.cell(0, 0), QString("t1"));
        QCOMPARE(list.cell(0, 1), QString("detail"));
        QCOMPARE(list.cell(0, 31), QString("1"));
        QCOMPARE(list.cell(0, 32), QString());
        QCOMPARE(list.cell(0, 20), QString()); // never written
        QCOMPARE(list.cell(5, 0), QString());  // no such row
        QCOMPARE(list.topLevelItem(0)->text(1), QString("detail"));

        // Rows appended while a row expands become its children, after those it
        // already has; plain rows never expand.
        list.onExpandRow = [&list](int row) {
            list.addRow(list.cell(row, 0) + ".a");
            list.setCell(list.lastIndex(), 10, list.cell(row, 0));
            list.addRow(list.cell(row, 0) + ".b");
        };
        list.setRowExpanded(0, true);
        QCOMPARE(list.rowCount(), 4);
        QCOMPARE(list.cell(1, 0), QString("t1.a"));
        QCOMPARE(list.cell(1, 10), QString("t1"));
        QCOMPARE(list.cell(2, 0), QString("t1.b"));
        QCOMPARE(list.cell(3, 0), QString("v1"));
        QCOMPARE(list.itemAtRow(2)->parent(), list.topLevelItem(0));
        list.setRowExpanded(3, true);
        QVERIFY(!list.isRowExpanded(3));
        QCOMPARE(list.rowCount(), 4);
        list.addRow("after"); // outside an expansion: top level again
        QCOMPARE(list.topLevelItemCount(), 3);

        // Collapsing removes the children, and with them a selection among them.
        list.setListIndex(2);
        QCOMPARE(list.listIndex(), 2);
        list.setRowExpanded(0, false);
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.listIndex(), -1);
        QCOMPARE(list.cell(1, 0), QString("v1"));

        // A removed selected row leaves no selection behind.
        list.setListIndex(1);
        list.removeRow(1);
        QCOMPARE(list.listIndex(), -1);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.lastIndex(), -1);
        list.removeAllRows();
        QCOMPARE(list.rowCount(), 0);
    }

    void selectionOffersButtons()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        SchemaListBox* list = w.schemaList();
        list->setRowExpanded(rowNamed(list, "orders"), true);

        struct Step
        {
            const char* row;
            const char* offered;
            bool editable;
        };
        // A field or index row after a view keeps the grid read-only and New
        // Record off; a table turns both on again.
        const Step steps[] = {
            {"orders", "Field,Duplicate,View,NewRecord", true},
            {"v_orders", "", false},
            {"code", "Field,Index", false},
            {"idx_total", "", false},
            {"orders", "Field,Duplicate,View,NewRecord", true},
            {"total", "Field,Index,NewRecord", true},
            // A field declared of type Index reads like an index row.
            {"Index_", "NewRecord", true},
            {"idx_total", "NewRecord", true},
        };
        for (const Step& s : steps) {
            list->setListIndex(rowNamed(list, s.row));
            QCOMPARE(list->listIndex(), rowNamed(list, s.row));
            QCOMPARE(offeredButtons(w), QString::fromLatin1(s.offered));
            QCOMPARE(w.IsEditable, s.editable);
            // A built schema button is enabled exactly when offered.
            const QString offered = QString::fromLatin1(s.offered);
            QCOMPARE(w.BevelButtonCreateField()->isEnabled(), offered.contains("Field"));
            QCOMPARE(w.BevelButtonCreateIndex()->isEnabled(), offered.contains("Index"));
            QCOMPARE(w.BevelButtonCreateView()->isEnabled(), offered.contains("View"));
            QCOMPARE(w.BevelButtonDuplicateTable()->isEnabled(), offered.contains("Duplicate"));
        }
        // The two buttons the selection never touches.
        QVERIFY(w.BevelButtonCreateTable()->isEnabled());
        QVERIFY(w.BevelButtonImportTable()->isEnabled());

        // No selection withdraws the four schema buttons and keeps New Record.
        list->setListIndex(-1);
        QCOMPARE(offeredButtons(w), QString("NewRecord"));
    }

    void emptyTableClearsRecordsButton()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        SchemaListBox* list = w.schemaList();
        w.BevelButtonRecords()->setText("2 Records");
        w.BevelButtonRecords()->setToolTip("0 MB");
        list->setListIndex(rowNamed(list, "orders"));
        QCOMPARE(w.BevelButtonRecords()->text(), QString("2 Records"));
        list->setListIndex(rowNamed(list, "empty_log"));
        QCOMPARE(w.BevelButtonRecords()->text(), QString());
        QCOMPARE(w.BevelButtonRecords()->toolTip(), QString());
    }

    void keys()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        SchemaListBox* list = w.schemaList();
        KeyCounter passedOn;
        w.formArea()->installEventFilter(&passedOn);
        list->setRowExpanded(0, true);
        list->setFocus();

        // A field row: nothing is asked or dropped, and the key goes no further.
        list->setListIndex(rowNamed(list, "code"));
        QTest::keyClick(list, Qt::Key_Backspace);
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(seam->calls.isEmpty());
        QCOMPARE(passedOn.backspaces, 0);

        // Nothing selected: the key is passed on.
        list->setListIndex(-1);
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(passedOn.backspaces, 1);
        QVERIFY(seam->calls.isEmpty());

        // The table, index and view rows ask before dropping; other keys do nothing.
        const std::pair<const char*, Qt::Key> asks[] = {
            {"orders", Qt::Key_Backspace}, {"idx_total", Qt::Key_Delete}, {"v_orders", Qt::Key_Backspace}};
        for (const auto& [row, key] : asks) {
            list->setRowExpanded(0, true);
            list->setListIndex(rowNamed(list, row));
            QVERIFY(!w.ListboxTabellen_KeyDown("a"));
            seam->answerQuestion(false);
            QTest::keyClick(list, key);
        }
        QCOMPARE(seam->pendingAnswers(), 0);
        QCOMPARE(seam->callsOf("question").size(), 3);
        QCOMPARE(seam->callsOf("question").at(1).text,
                 QString("Do you really want to delete the index idx_total?"));
        QCOMPARE(passedOn.backspaces, 1);
        QCOMPARE(list->rowCount(), 3 + 5); // nothing dropped; orders expanded
    }

    void legendColours()
    {
        WindowDelvorant w;
        QCOMPARE(w.RoundRectangle1()->fillColor(), QColor(0x62, 0x68, 0xFF));
        QCOMPARE(w.RoundRectangle2()->fillColor(), QColor(0xF0, 0xC8, 0x32));
        QCOMPARE(w.RoundRectangle3()->fillColor(), QColor(0x00, 0xA7, 0x00));
        QCOMPARE(w.RoundRectangle4()->fillColor(), QColor(0xEE, 0x7D, 0x5E));
        QCOMPARE(w.RoundRectangle5()->fillColor(), QColor(0xFF, 0xFF, 0xFF));
    }

    void painting()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        SchemaListBox* list = w.schemaList();
        list->setRowExpanded(0, true);
        list->setListIndex(rowNamed(list, "idx_total"));
        QCoreApplication::processEvents();
        const QImage shot = list->viewport()->grab().toImage();
        auto rowRect = [&](const char* name) {
            return list->visualItemRect(list->itemAtRow(rowNamed(list, name)));
        };
        const int width = list->viewport()->width();

        // A primary-key field: the key marker, the band behind it, its frame, orange text.
        const QRect id = rowRect("id");
        QCOMPARE(id.height(), 20);
        QCOMPARE(pixel(shot, 23, id.top() + 3), QColor(0x62, 0x68, 0xFF));
        QCOMPARE(pixel(shot, 23, id.top() + 10), QColor(0x44, 0x44, 0x44));
        QCOMPARE(pixel(shot, 18, id.top() + 10), QColor(0x65, 0x65, 0x65));
        QCOMPARE(pixel(shot, 10, id.top() + 10), QColor(0x33, 0x33, 0x33));
        QVERIFY(holdsOrangeText(shot, QRect(36, id.top(), 60, 20)));

        // A not-null field with a default: the yellow and the green marker, grey-white text.
        const QRect code = rowRect("code");
        QCOMPARE(pixel(shot, 23, code.top() + 3), QColor(0x44, 0x44, 0x44));
        QCOMPARE(pixel(shot, 23, code.top() + 10), QColor(0xF0, 0xC8, 0x32));
        QCOMPARE(pixel(shot, 23, code.top() + 17), QColor(0x00, 0xA7, 0x00));
        QVERIFY(!holdsOrangeText(shot, QRect(36, code.top(), 60, 20)));
        // The band of the other column stops 6 pixels before its right edge.
        QCOMPARE(pixel(shot, width - 8, code.top() + 10), QColor(0x44, 0x44, 0x44));
        QCOMPARE(pixel(shot, width - 6, code.top() + 10), QColor(0x65, 0x65, 0x65));
        QCOMPARE(pixel(shot, width - 3, code.top() + 10), QColor(0x33, 0x33, 0x33));

        // A table with a trigger: the white bar and the black line on top.
        const QRect orders = rowRect("orders");
        QCOMPARE(pixel(shot, 1, orders.top() + 10), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(pixel(shot, 150, orders.top()), QColor(0x00, 0x00, 0x00));
        QCOMPARE(pixel(shot, 150, orders.top() + 10), QColor(0x33, 0x33, 0x33));
        const QRect log = rowRect("empty_log");
        QCOMPARE(pixel(shot, 1, log.top() + 10), QColor(0x33, 0x33, 0x33));

        // The selected index row: veiled, and still orange.
        const QRect index = rowRect("idx_total");
        const QColor veiled = pixel(shot, width - 3, index.top() + 10);
        QVERIFY2(qAbs(veiled.red() - 0x5C) <= 2 && veiled.red() == veiled.blue(),
                 qPrintable(veiled.name()));
        QVERIFY(holdsOrangeText(shot, QRect(36, index.top(), 80, 20)));

        // Below the last row: the list's background.
        QCOMPARE(pixel(shot, 100, shot.height() - 5), QColor(0x33, 0x33, 0x33));
    }
};

QTEST_MAIN(TestSchemaList)
#include "tst_schemalist.moc"
