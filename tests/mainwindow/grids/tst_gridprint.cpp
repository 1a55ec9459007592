/*
 * Builds a small database, loads one table into the main window's grid, prints that grid to a PDF
 * and searches the text that pdftotext extracts from it. The dialog answers have to be queued
 * before Print is called, because one of them redirects the printer to the PDF file.
 */
#include "controls/qvlistboxprinter.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// A loaded grid prints through the list printer as it is shown: its headings, its
// texts and its placeholders.
class TestGridPrint : public QObject
{
    Q_OBJECT

private slots:
    void printsTheGridAsShown()
    {
        // Checked first, so a machine without the tool fails here with a clear message instead of
        // at the process call below.
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "poppler-utils missing");
        QTemporaryDir dir;
        const QString file = dir.filePath("p.sqlite");
        // The third title is 102401 characters, one more than 100 * 1024, so the grid shows its
        // size placeholder instead of the text; the second title is NULL.
        QVERIFY(makeDatabase(file, QString(),
                             "CREATE TABLE books (id INTEGER PRIMARY KEY, title TEXT, pages INTEGER);"
                             "INSERT INTO books VALUES (1, 'Atlas', 320), (2, NULL, 12);"
                             "INSERT INTO books VALUES (3, printf('%.*c', 102401, 'x'), 0);"));
        // Declared before the window, so it is destroyed after it.
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        // Selecting the table in the schema list is what fills the grid; the next check confirms
        // its three rows.
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "books"));
        QCOMPARE(w.ListboxDaten()->rowCount(), 3);

        const QString pdf = dir.filePath("grid.pdf");
        seam->answerPageSetup(true);
        seam->answerPrint(true, [pdf](QPrinter* printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
        });
        w.qvListboxPrinter1()->Print(*w.ListboxDaten(), true, "books", w.GetDatabaseName());
        QVERIFY(QFile::exists(pdf));

        // The final "-" sends the text to standard output, where it is read once the process ends;
        // a run beyond 60000 ms fails the test.
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(60000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const char* shown : {"id", "title", "pages", "Atlas", "320", "100 KB, BLOB or TEXT"})
            QVERIFY2(printed.contains(shown), shown);
        // The hidden rowid is not a column of the print.
        QCOMPARE(w.ListboxDaten()->columnCount(), 3);
    }
};

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
