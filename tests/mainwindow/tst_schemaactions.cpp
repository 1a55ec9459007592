#include "app/moduleglobal.h"
#include "controls/textareacode.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/schemalisttexts.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/windowindex.h"
#include "schema/windowtrigger.h"
#include "schema/windowview.h"
#include "support/databasefixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// Create Index, Create View and the schema list's double-click as the user drives
// them on a real file: select a row, click the button or double-click the row,
// answer the sheet, and find the result in the file and the list.
class TestSchemaActions : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int fileNumber_ = 0;

    QString newFile(const QString& key = QString())
    {
        const QString path = dir_.filePath(QStringLiteral("actions%1.sqlite").arg(++fileNumber_));
        if (!makeDatabase(path, key,
                          "CREATE TABLE Orders (id INTEGER PRIMARY KEY, Price REAL NOT NULL "
                          "DEFAULT 0, note TEXT);"
                          "CREATE INDEX idx_note ON Orders (note);"
                          "CREATE TABLE Plain (x);"
                          "CREATE VIEW v_orders AS SELECT id FROM Orders;"
                          "CREATE TRIGGER t_ins AFTER INSERT ON Orders BEGIN SELECT 1; END;"
                          "INSERT INTO Orders (Price) VALUES (1.5), (2.5);"))
            return QString();
        return path;
    }

    // Selects the row by clicking it, as the user does.
    static void clickRow(WindowDelvorant& w, int row)
    {
        SchemaListBox* list = w.schemaList();
        const QRect r = list->visualItemRect(list->itemAtRow(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    // A double-click as the system delivers it: a click, then the second press as
    // a double-click event, then its release.
    static void doubleClickRow(WindowDelvorant& w, int row)
    {
        SchemaListBox* list = w.schemaList();
        const QPoint at = list->visualItemRect(list->itemAtRow(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }

    static void expand(WindowDelvorant& w, const QString& table)
    {
        w.schemaList()->setRowExpanded(rowNamed(w.schemaList(), table), true);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::RecordTrennzeichen = QStringLiteral("\r\n");
    }

    // A field row: the button opens the sheet for its table and column; the new
    // index stands in the file and, read again, under the table in the list.
    void createIndex()
    {
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        expand(w, "Orders");
        clickRow(w, rowNamed(w.schemaList(), "Price"));
        QVERIFY(w.BevelButtonCreateIndex()->isEnabled());

        QString table;
        QString proposal;
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = qobject_cast<WindowIndex*>(d);
            table = sheet->TextFieldTable()->text();
            proposal = sheet->TextFieldIndexname()->text();
            sheet->CheckBoxUnique()->setChecked(true);
            sheet->PushButton1()->click();
            return d->result();
        });
        w.BevelButtonCreateIndex()->click();
        QCOMPARE(table, QString("Orders"));
        QCOMPARE(proposal, QString("IDX_Orders_Price"));
        QCOMPARE(query(file, QString(),
                       "SELECT name FROM pragma_index_list('Orders') WHERE \"unique\" = 1"),
                 QString("IDX_Orders_Price"));
        SchemaListBox* list = w.schemaList();
        const int row = rowNamed(list, "IDX_Orders_Price");
        QVERIFY(row > 0);
        QCOMPARE(list->cell(row, 1), QString("Index"));
        QCOMPARE(list->cell(row, 10), QString("Orders"));
        QVERIFY(seam->unexpected.isEmpty());
    }

    // No row, a table or view row, or an index row: a plain note and no sheet.
    void createIndexRefusals_data()
    {
        QTest::addColumn<QString>("row"); // empty: nothing selected
        QTest::addColumn<QString>("note");
        QTest::newRow("nothing selected") << "" << "Please select a field!";
        QTest::newRow("table row") << "Orders" << "Please select a field!";
        QTest::newRow("view row") << "v_orders" << "Please select a field!";
        QTest::newRow("index row") << "idx_note" << "You can not create a index on a index!";
    }
    void createIndexRefusals()
    {
        QFETCH(QString, row);
        QFETCH(QString, note);
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        expand(w, "Orders");
        w.schemaList()->setListIndex(row.isEmpty() ? -1 : rowNamed(w.schemaList(), row));
        // The button is off for these rows; its handler refuses all the same.
        QVERIFY(!w.BevelButtonCreateIndex()->isEnabled());
        w.BevelButtonCreateIndex_Action();
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, note);
        QVERIFY(!notes.first().modalToWindow);
        QVERIFY(seam->callsOf("dialog").isEmpty());
    }

    // A table row: the editor opens with the example for the table and no name;
    // Save creates the view and the file is read again without a key prompt; the
    // grid's table name stays.
    void createView()
    {
        ScopedDialogs seam;
        const QString file = newFile("k1");
        WindowDelvorant w;
        answerPassword(*seam, "k1", "OK", "Cancel");
        QVERIFY(w.DatabaseOpen(file));
        clickRow(w, rowNamed(w.schemaList(), "Orders"));
        QCOMPARE(w.CurrentTable, QString("Orders"));
        QVERIFY(w.BevelButtonCreateView()->isEnabled());

        QString example;
        bool nameHidden = false;
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = qobject_cast<WindowView*>(d);
            example = sheet->textAreaCode()->toPlainText();
            nameHidden = sheet->TextFieldName()->isHidden() && sheet->Label1()->isHidden();
            sheet->PushButton1()->click();
            return d->result();
        });
        w.BevelButtonCreateView()->click();
        QVERIFY(nameHidden);
        QVERIFY2(example.startsWith("CREATE VIEW ORDERS_VIEW"), qPrintable(example));
        QCOMPARE(seam->callsOf("dialog").size(), 2); // key prompt at open, then the editor
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(query(file, "k1", "SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"),
                 QString("ORDERS_VIEW,v_orders"));
        QVERIFY(rowNamed(w.schemaList(), "ORDERS_VIEW") >= 0);
        QCOMPARE(w.CurrentTable, QString("Orders"));
    }

    // A handler whose selection went with a rebuild of the list does nothing.
    void createViewWithoutSelection()
    {
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        clickRow(w, rowNamed(w.schemaList(), "Orders"));
        w.DatabaseTables();
        QCOMPARE(w.schemaList()->listIndex(), -1);
        w.BevelButtonCreateView_Action();
        w.ListboxTabellen_DoubleClick();
        w.BevelButtonCreateTrigger_Action();
        QVERIFY(seam->calls.isEmpty());
    }

    // A view row opens the editor with the stored text and the view's name; the
    // saved text replaces the view in the file.
    void doubleClickView()
    {
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        QString shown;
        QString name;
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = qobject_cast<WindowView*>(d);
            shown = sheet->textAreaCode()->toPlainText();
            name = sheet->TextFieldName()->text();
            sheet->textAreaCode()->setPlainText("CREATE VIEW v_orders AS SELECT id, Price FROM Orders");
            sheet->PushButton1()->click();
            return d->result();
        });
        doubleClickRow(w, rowNamed(w.schemaList(), "v_orders"));
        QCOMPARE(shown, QString("CREATE VIEW v_orders AS SELECT id FROM Orders"));
        QCOMPARE(name, QString("v_orders"));
        QCOMPARE(query(file, QString(), "SELECT sql FROM sqlite_master WHERE name = 'v_orders'"),
                 QString("CREATE VIEW v_orders AS SELECT id, Price FROM Orders"));
        QVERIFY(w.ArrayViewSQL.contains("CREATE VIEW v_orders AS SELECT id, Price FROM Orders"));
    }

    // A table with triggers opens the viewer and does not expand; one without
    // expands on the first double-click and collapses on the second.
    void doubleClickTables()
    {
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();
        QStringList rows;
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = qobject_cast<WindowTrigger*>(d);
            for (int r = 0; r < sheet->ListboxTriggers()->rowCount(); ++r)
                rows << sheet->ListboxTriggers()->item(r, 0)->text() + "|"
                            + sheet->ListboxTriggers()->item(r, 1)->text();
            sheet->PushButton1()->click();
            return d->result();
        });
        doubleClickRow(w, rowNamed(list, "Orders"));
        QCOMPARE(rows, QStringList{"t_ins|63 Bytes"});
        QVERIFY(!list->isRowExpanded(rowNamed(list, "Orders")));

        doubleClickRow(w, rowNamed(list, "Plain"));
        QVERIFY(list->isRowExpanded(rowNamed(list, "Plain")));
        QCOMPARE(list->cell(rowNamed(list, "x"), 10), QString("Plain"));
        doubleClickRow(w, rowNamed(list, "Plain"));
        QVERIFY(!list->isRowExpanded(rowNamed(list, "Plain")));
        QCOMPARE(rowNamed(list, "x"), -1);
        QCOMPARE(seam->callsOf("dialog").size(), 1);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // A field or index row shows its details in a note over the window.
    void doubleClickDetails_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("details");
        QTest::newRow("key field") << "id" << "Field: id\nTyp: INTEGER\nPrimary: YES\n";
        QTest::newRow("not null with default") << "Price" << "Field: Price\nTyp: REAL\nNot Null: YES\nDefault: 0\n";
        QTest::newRow("index") << "idx_note" << "Field: idx_note\nTyp: Index\n";
    }
    void doubleClickDetails()
    {
        QFETCH(QString, row);
        QFETCH(QString, details);
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        expand(w, "Orders");
        doubleClickRow(w, rowNamed(w.schemaList(), row));
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, details);
        QVERIFY(notes.first().modalToWindow);
    }

    void fieldDetails_data()
    {
        QTest::addColumn<QStringList>("cells"); // name, type, key position, not null, default
        QTest::addColumn<QString>("details");
        QTest::newRow("all five lines") << QStringList{"Code", "TEXT", "1", "1", "'x'"}
                                        << "Field: Code\nTyp: TEXT\nPrimary: YES\nNot Null: YES\nDefault: 'x'\n";
        QTest::newRow("second key column") << QStringList{"b", "INT", "2", "0", ""}
                                           << "Field: b\nTyp: INT\n";
        QTest::newRow("index row") << QStringList{"idx", "Index", "", "", ""} << "Field: idx\nTyp: Index\n";
    }
    void fieldDetails()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, details);
        QCOMPARE(SchemaListTexts::fieldDetails(cells[0], cells[1], cells[2], cells[3], cells[4]),
                 details);
    }
};

QTEST_MAIN(TestSchemaActions)
#include "tst_schemaactions.moc"
