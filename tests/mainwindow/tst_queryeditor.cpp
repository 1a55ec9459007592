#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "relations/relationrows.h"
#include "schema/fieldgrid.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"
#include "tools/windowquery.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {

const char* kFixture =
    "CREATE TABLE Customer (ID INTEGER PRIMARY KEY, Name TEXT, City TEXT);"
    "INSERT INTO Customer VALUES (5, 'Anna', 'Paris'), (11, 'Hans', 'Rom'), (12, 'Jan', 'Berlin'),"
    " (13, 'Olaf', 'Hamburg'), (20, 'O''Brien', 'Berlin');"
    // A column takes the name rowid: the grid reads the rowid as _rowid_.
    "CREATE TABLE \"Order\" (rowid TEXT, \"my col\" TEXT, n INTEGER);"
    "INSERT INTO \"Order\" VALUES ('r1', 'a', 1), ('r2', 'b', 2), ('r3', 'a', 3);";

// One column of the main grid, rows joined by ",".
QString gridColumn(DataGrid* grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->rows(); ++r)
        out << grid->cell(r, column);
    return out.join(',');
}

QString gridHeadings(DataGrid* grid)
{
    QStringList out;
    for (int c = 0; c < grid->columns(); ++c)
        out << grid->result().heading(c);
    return out.join(',');
}

// Answers the query builder: unticks the named columns, writes the conditions
// ("operator|column|comparison|value", rows apart by ";"; the first row is the
// one the sheet opens with, each later one added with "+") and presses OK, or
// Cancel when `ok` is false.
void answerBuilder(ScriptedDialogs& seam, const QStringList& unticked, const QString& conditions,
                   bool ok = true)
{
    seam.answerDialog([=](QDialog* d) {
        auto* q = qobject_cast<WindowQuery*>(d);
        if (!q)
            return int(QDialog::Rejected);
        FieldGrid* fields = q->ListboxFields();
        for (int row = 0; row < fields->rowCount(); ++row)
            if (unticked.contains(fields->cellText(row, 1)))
                fields->setCellChecked(row, 0, false);
        FieldGrid* list = q->ListboxQuery();
        const QStringList rows = conditions.split(';', Qt::SkipEmptyParts);
        for (int row = 0; row < rows.size(); ++row) {
            if (row > 0)
                q->BevelButtonNewRecord()->click();
            const QStringList cells = rows.at(row).split('|');
            for (int column = 0; column < 4; ++column)
                list->setCellText(row, column, cells.value(column));
        }
        (ok ? q->PushButton1() : q->PushButton2())->click();
        return d->result();
    });
}

} // namespace

// "Query Editor..." as a user drives it on a main window with a real file: the
// note without a table, the statement in the SQL field and the rows it finds in
// the grid, Cancel, and cells of the builder's result written to their records.
class TestQueryEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    QString freshFile()
    {
        const QString file = dir_.filePath(QStringLiteral("q%1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), QString::fromUtf8(kFixture)) ? file : QString();
    }

    static void openOn(WindowDelvorant& w, const QString& file, const QString& table)
    {
        QVERIFY(w.DatabaseOpen(file));
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), table));
        QCOMPARE(w.CurrentTable, table);
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void noTableChosen()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        QVERIFY(w.BevelButtonQuery()->isEnabled());
        w.BevelButtonQuery()->click();
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, QString("Please select a table first"));
        QCOMPARE(notes.first().informative, QString());
        QVERIFY(!notes.first().modalToWindow);
        QCOMPARE(seam->callsOf("dialog").size(), 0);
    }

    void loadsTheGrid_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("unticked");
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("sqlField");
        QTest::addColumn<QString>("headings");
        QTest::addColumn<QString>("firstColumn");

        const QString key = RelationRows::keyMarker();
        QTest::newRow("example")
            << "Customer" << QStringList{"Name"}
            << "|" + key + "ID|is greater than|10;AND|Name|contains|an;Or|City|is equal to|Berlin"
            << true
            << "SELECT ID,City FROM [Customer] WHERE ID > 10 AND Name LIKE '%an%' OR City = 'Berlin'"
            << "ID,City" << "11,12,20";
        QTest::newRow("quote in a value")
            << "Customer" << QStringList{} << "|Name|beginns|O'" << true
            << "SELECT * FROM [Customer] WHERE Name LIKE 'O''%'" << "ID,Name,City" << "20";
        QTest::newRow("names that need quotes")
            << "Order" << QStringList{"n"} << "|my col|is equal to|a" << true
            << "SELECT rowid,[my col] FROM [Order] WHERE [my col] = 'a'" << "rowid,my col"
            << "r1,r3";
        QTest::newRow("cancelled") << "Customer" << QStringList{"Name"} << "|Name|is equal to|x"
                                   << false << "SELECT * FROM [Customer]" << "ID,Name,City"
                                   << "5,11,12,13,20";
    }
    void loadsTheGrid()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, unticked);
        QFETCH(QString, conditions);
        QFETCH(bool, ok);
        QFETCH(QString, sqlField);
        QFETCH(QString, headings);
        QFETCH(QString, firstColumn);
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, table);
        const int logged = errorLogCount();

        answerBuilder(*seam, unticked, conditions, ok);
        w.BevelButtonQuery()->click();

        QCOMPARE(seam->callsOf("dialog").size(), 1);
        QCOMPARE(w.SearchControlSQLdaten()->Suchtext(), sqlField);
        QCOMPARE(gridHeadings(w.ListboxDaten()), headings);
        QCOMPARE(gridColumn(w.ListboxDaten(), 0), firstColumn);
        QCOMPARE(w.CurrentTable, table);
        QCOMPARE(errorLogCount(), logged);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // The builder's rows carry their records' rowids out of sight: a cell edited
    // in a filtered result, without the key among its columns, is written to its
    // own record. Once the user changes the statement's text, it runs as typed.
    void editsTheFilteredResult_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("unticked");
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("check"); // read from the file after the edit
        QTest::addColumn<QString>("after");

        QTest::newRow("rowid under its own name")
            << "Customer" << QStringList{"ID"} << "|City|is equal to|Berlin" << 1 << 0
            << "SELECT ID || ':' || Name FROM Customer WHERE City = 'Berlin' ORDER BY ID"
            << "12:Jan,20:Neu";
        QTest::newRow("rowid under another name")
            << "Order" << QStringList{"rowid"} << "|n|is greater than|1" << 0 << 0
            << "SELECT \"my col\" FROM \"Order\" ORDER BY n" << "a,z,a";
    }
    void editsTheFilteredResult()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, unticked);
        QFETCH(QString, conditions);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, check);
        QFETCH(QString, after);
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, table);
        const QString before = query(file, QString(), check);

        answerBuilder(*seam, unticked, conditions);
        w.BevelButtonQuery()->click();
        DataGrid* grid = w.ListboxDaten();
        QVERIFY(grid->rows() > row);
        const QString text = table == "Order" ? "z" : "Neu";
        QVERIFY(editTo(grid, row, column, text));
        QCOMPARE(seam->callsOf("message").size(), 0);
        QCOMPARE(query(file, QString(), check), after);
        QCOMPARE(grid->cell(row, column), text);

        // The same statement typed anew (a blank more) runs as any typed one: its
        // rows carry no rowid and the cell is not written.
        w.SearchControlSQLdaten()->setText(w.SearchControlSQLdaten()->Suchtext() + " ");
        w.SearchControlSQLdaten_Suche();
        QVERIFY(editTo(grid, row, column, "typed"));
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(seam->callsOf("message").first().text,
                 QString("This record can not be changed here."));
        QCOMPARE(query(file, QString(), check), after);
        QVERIFY(before != after);
    }
};

QTEST_MAIN(TestQueryEditor)
#include "tst_queryeditor.moc"
