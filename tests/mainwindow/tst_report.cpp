#include "app/moduleglobal.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dbreport.h"
#include "platform/dbreportdesigner.h"
#include "support/databasefixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {

// What the designer showed when it opened.
struct Seen
{
    QString windowTitle;
    QString title;
    QStringList fields;  // every listed field, in order
    QStringList printed; // the checked ones
    QList<int> widths;   // of every listed field
};

Seen look(ReportDesigner* d)
{
    Seen s;
    s.windowTitle = d->windowTitle();
    s.title = d->titleField()->text();
    QTableWidget* list = d->columnList();
    for (int r = 0; r < list->rowCount(); ++r) {
        s.fields << list->item(r, 0)->text();
        s.widths << list->item(r, 2)->text().toInt();
        if (list->item(r, 0)->checkState() == Qt::Checked)
            s.printed << list->item(r, 0)->text();
    }
    return s;
}

} // namespace

// Report definitions per table and the Report button, driven as the user drives
// them on a real file: select a table, click the button, answer the page setup and
// the designer.
class TestReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int fileNumber_ = 0;

    QString newFile()
    {
        const QString path = dir_.filePath(QStringLiteral("report%1.sqlite").arg(++fileNumber_));
        if (!makeDatabase(path, QString(),
                          "CREATE TABLE books (id INTEGER PRIMARY KEY, title TEXT, author TEXT, "
                          "pages INTEGER);"
                          "INSERT INTO books VALUES (1, 'Atlas', 'Mercator', 320), "
                          "(2, 'Odyssey', 'Homer', 541), (3, 'Primer', 'Euclid', 90);"
                          "CREATE TABLE shelf (code TEXT, room TEXT);"
                          "INSERT INTO shelf VALUES ('A1', 'north');"))
            return QString();
        return path;
    }

    static void selectTable(WindowDelvorant& w, const QString& table)
    {
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), table));
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void init() { ModuleGlobal::pageSetup.reset(); }

    void reportGetSet_data()
    {
        // Each step: "set" table xml, or "get" table expected. Then the number of
        // stored definitions.
        QTest::addColumn<QList<QStringList>>("steps");
        QTest::addColumn<int>("stored");
        QTest::newRow("first request is empty")
            << QList<QStringList>{{"get", "books", ""}, {"set", "books", "<a/>"}, {"get", "books", "<a/>"}}
            << 1;
        QTest::newRow("second set replaces in place")
            << QList<QStringList>{{"set", "books", "<a/>"}, {"set", "shelf", "<s/>"},
                                  {"set", "books", "<b/>"}, {"get", "books", "<b/>"},
                                  {"get", "shelf", "<s/>"}}
            << 2;
        QTest::newRow("other letter case, same definition")
            << QList<QStringList>{{"set", "Books", "<a/>"}, {"get", "BOOKS", "<a/>"},
                                  {"set", "bOOKs", "<c/>"}, {"get", "books", "<c/>"}}
            << 1;
        QTest::newRow("empty name is never found")
            << QList<QStringList>{{"set", "", "<a/>"}, {"set", "", "<b/>"}, {"get", "", ""}}
            << 2;
    }

    void reportGetSet()
    {
        QFETCH(QList<QStringList>, steps);
        QFETCH(int, stored);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(!w.ReportChanged);
        for (const QStringList& step : steps) {
            if (step.at(0) == "set")
                w.ReportSet(step.at(1), step.at(2));
            else
                QCOMPARE(w.ReportGet(step.at(1)), step.at(2));
        }
        QCOMPARE(w.ArrayReportTable.count(), stored);
        QCOMPARE(w.ArrayReportXML.count(), stored);
        QCOMPARE(w.ArrayReportTable.at(0), QString());
        QCOMPARE(w.ArrayReportXML.at(0), QString());
        QVERIFY(w.ReportChanged);
    }

    // The whole flow on one window: no table, a cancelled page setup, a first
    // design stored, reopened unchanged, another table, and the definitions kept
    // per table.
    void buttonFlow()
    {
        const QString file = newFile();
        QVERIFY(!file.isEmpty());
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        QVERIFY(w.BevelButtonReport()->isVisibleTo(&w));
        QVERIFY(w.BevelButtonReport()->isEnabled());

        // No table chosen: the note without a parent, nothing else.
        w.BevelButtonReport()->click();
        QCOMPARE(seam->calls.size(), 1);
        QCOMPARE(seam->calls.first().text, QString("Please select a table first"));
        QVERIFY(!seam->calls.first().modalToWindow);

        selectTable(w, "books");
        QCOMPARE(w.CurrentTable, QString("books"));

        // The page setup cancelled: no designer, no page setup kept.
        seam->calls.clear();
        seam->answerPageSetup(false);
        w.BevelButtonReport()->click();
        QCOMPARE(seam->callsOf("pageSetup").size(), 1);
        QVERIFY(seam->callsOf("dialog").isEmpty());
        QVERIFY(seam->callsOf("message").isEmpty());
        QVERIFY(!ModuleGlobal::pageSetup);

        // Asked again; the designer opens on the grid's records under the table's
        // name, every field printed, and its design is stored.
        Seen first;
        seam->answerPageSetup(true);
        seam->answerDialog([&](QDialog* d) {
            auto* designer = qobject_cast<ReportDesigner*>(d);
            first = look(designer);
            designer->titleField()->setText("All books");
            designer->orientationPopup()->setCurrentIndex(1);
            QTableWidget* list = designer->columnList();
            list->item(first.fields.indexOf("pages"), 0)->setCheckState(Qt::Unchecked);
            list->item(first.fields.indexOf("author"), 1)->setText("Writer");
            return int(QDialog::Accepted);
        });
        w.BevelButtonReport()->click();
        QVERIFY2(seam->unexpected.isEmpty(), qPrintable(seam->unexpected.join(", ")));
        QVERIFY(ModuleGlobal::pageSetup);
        QCOMPARE(first.windowTitle, DBReport::BrandName() + " - books list");
        QCOMPARE(first.title, QString("books list"));
        // The rowid the grid reads out of sight is no field of the report.
        QCOMPARE(first.fields, QStringList({"id", "title", "author", "pages"}));
        QCOMPARE(first.printed, first.fields);
        const QString stored = w.ReportGet("books");
        ReportDefinition read;
        QVERIFY(ReportTexts::fromXml(stored, read));
        QCOMPARE(read, (ReportDefinition{"All books",
                                         true,
                                         {{"id", "id", first.widths.at(0)},
                                          {"title", "title", first.widths.at(1)},
                                          {"author", "Writer", first.widths.at(2)}}}));

        // Opened again: no page setup asked, the stored design shown; OK without a
        // change stores nothing.
        w.ReportChanged = false;
        seam->calls.clear();
        Seen second;
        seam->answerDialog([&](QDialog* d) {
            second = look(qobject_cast<ReportDesigner*>(d));
            return int(QDialog::Accepted);
        });
        w.BevelButtonReport()->click();
        QVERIFY(seam->callsOf("pageSetup").isEmpty());
        QCOMPARE(second.title, QString("All books"));
        QCOMPARE(second.printed, QStringList({"id", "title", "author"}));
        QCOMPARE(second.fields, QStringList({"id", "title", "author", "pages"}));
        QVERIFY(!w.ReportChanged);
        QCOMPARE(w.ReportGet("books"), stored);

        // Another table: its own, empty definition; the first one stays.
        selectTable(w, "shelf");
        Seen other;
        seam->answerDialog([&](QDialog* d) {
            other = look(qobject_cast<ReportDesigner*>(d));
            return int(QDialog::Rejected);
        });
        w.BevelButtonReport()->click();
        QCOMPARE(other.title, QString("shelf list"));
        QCOMPARE(other.fields, QStringList({"code", "room"}));
        QVERIFY(!w.ReportChanged);
        QCOMPARE(w.ArrayReportTable.count(), 1);
        QCOMPARE(w.ReportGet("BOOKS"), stored);
    }

    // Fields named with a CR, a control character or U+FFFE keep their names
    // through the stored definition: opened again, the designer lists each field
    // once, printed as it was designed.
    void unusualFieldNames()
    {
        const QString cr = "a\rb";
        const QString control = QString("c") + QChar(1) + "d";
        const QString nonCharacter = QString("e") + QChar(0xFFFE) + "f";
        const QString file = dir_.filePath("unusual.sqlite");
        QVERIFY(makeDatabase(file, QString(),
                             "CREATE TABLE odd (\"" + cr + "\" TEXT, \"" + control + "\" TEXT, \""
                                 + nonCharacter + "\" TEXT, plain TEXT);"
                                 "INSERT INTO odd VALUES ('1', '2', '3', '4');"));
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        selectTable(w, "odd");
        Seen first;
        seam->answerPageSetup(true);
        seam->answerDialog([&](QDialog* d) {
            auto* designer = qobject_cast<ReportDesigner*>(d);
            first = look(designer);
            designer->columnList()->item(first.fields.indexOf("plain"), 0)->setCheckState(Qt::Unchecked);
            return int(QDialog::Accepted);
        });
        w.BevelButtonReport()->click();
        QCOMPARE(first.fields, QStringList({cr, control, nonCharacter, "plain"}));

        Seen second;
        seam->answerDialog([&](QDialog* d) {
            second = look(qobject_cast<ReportDesigner*>(d));
            return int(QDialog::Rejected);
        });
        w.BevelButtonReport()->click();
        QCOMPARE(second.fields, first.fields);
        QCOMPARE(second.printed, QStringList({cr, control, nonCharacter}));
        QVERIFY2(seam->unexpected.isEmpty(), qPrintable(seam->unexpected.join(", ")));
        QVERIFY(seam->callsOf("message").isEmpty());
    }

    // A filtering statement in the SQL field: the report's data are the records
    // the grid shows, printed with the chosen columns only.
    void filteredStatementPrintsItsRecords()
    {
        const QString file = newFile();
        QVERIFY(!file.isEmpty());
        const QString pdf = dir_.filePath("filtered.pdf");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        selectTable(w, "books");
        w.SearchControlSQLdaten()->setText("SELECT title, author, pages FROM books WHERE pages > 100");
        QTest::keyClick(w.SearchControlSQLdaten(), Qt::Key_Return);
        QCOMPARE(w.ListboxDaten()->model()->rowCount(), 2);

        Seen seen;
        seam->answerPageSetup(true);
        seam->answerDialog([&](QDialog* d) {
            auto* designer = qobject_cast<ReportDesigner*>(d);
            seen = look(designer);
            designer->columnList()->item(seen.fields.indexOf("pages"), 0)->setCheckState(Qt::Unchecked);
            designer->columnList()->item(seen.fields.indexOf("title"), 1)->setText("Book title");
            designer->printButton()->click();
            return int(QDialog::Accepted);
        });
        seam->answerPrintToPdf(pdf);
        w.BevelButtonReport()->click();
        QVERIFY2(seam->unexpected.isEmpty(), qPrintable(seam->unexpected.join(", ")));
        QCOMPARE(seen.fields, QStringList({"title", "author", "pages"}));

        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(60000));
        const QString printed = QString::fromUtf8(p.readAllStandardOutput());
        for (const char* shown : {"books list", "Book title", "author", "Atlas", "Homer"})
            QVERIFY2(printed.contains(shown), shown);
        for (const char* left : {"Primer", "Euclid", "pages", "320"})
            QVERIFY2(!printed.contains(left), left);
    }

    // After the file is closed and opened again, the old record set reaches no
    // report: the button asks for a table until the grid is loaded anew, and then
    // shows the file's present records. A new window starts without definitions.
    void noStaleRecordSetAfterReopen()
    {
        const QString file = newFile();
        QVERIFY(!file.isEmpty());
        ScopedDialogs seam;
        auto* w = new WindowDelvorant;
        QVERIFY(w->DatabaseOpen(file));
        selectTable(*w, "shelf");
        w->ReportSet("shelf", "<report/>");

        QVERIFY(w->DatabaseReload());
        QVERIFY(!w->CurrentRecordSet);
        seam->calls.clear();
        w->BevelButtonReport()->click();
        QCOMPARE(seam->calls.size(), 1);
        QCOMPARE(seam->calls.first().text, QString("Please select a table first"));

        QVERIFY(w->MyDatabaseSQlite->sqlExecute("INSERT INTO shelf VALUES ('B2', 'south')"));
        selectTable(*w, "books");
        selectTable(*w, "shelf");
        ReportRows rows;
        seam->answerPageSetup(true);
        seam->answerDialog([&](QDialog* d) {
            rows = qobject_cast<ReportDesigner*>(d)->rows();
            return int(QDialog::Rejected);
        });
        w->BevelButtonReport()->click();
        QCOMPARE(rows.fields, QStringList({"code", "room"}));
        QCOMPARE(rows.rows, QList<QStringList>({{"A1", "north"}, {"B2", "south"}}));
        QVERIFY2(seam->unexpected.isEmpty(), qPrintable(seam->unexpected.join(", ")));

        w->close();
        QTest::qWait(0);
        WindowDelvorant again;
        QVERIFY(again.DatabaseOpen(file));
        QCOMPARE(again.ReportGet("shelf"), QString());
        QCOMPARE(again.ArrayReportTable.count(), 0);
    }
};

QTEST_MAIN(TestReport)
#include "tst_report.moc"
