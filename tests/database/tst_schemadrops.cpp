/*
 * Deletes tables, indexes and views through the window's schema list and checks the outcome in
 * three places: the rows of the list, sqlite_master of the file and the error log. Each run works
 * on a newly made database, because the drops change it. The steps keep one order: open the file,
 * expand a table if its index is wanted, select the row, set the answer to the question, then
 * trigger the drop.
 */
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// Dropping the selected table, index or view from the schema list, with Yes and
// No, names that would break out of naive quoting, and failing statements.
class TestSchemaDrops : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Numbers the files in the shared folder, so that no run meets objects left or dropped by an
    // earlier one: the first call of freshFile() gives drops1.sqlite, the next drops2.sqlite.
    int files_ = 0;

    // Names with a blank, a hyphen, a semicolon, a closing bracket and a quote;
    // "keep" must survive every drop.
    static QString sql()
    {
        // A quote inside a quoted name is doubled, so "idx""q]" creates an index named idx"q].
        // UNIQUE on qty makes the engine add an index of its own, sqlite_autoindex_order-lines;
        // 2_1; the INTEGER PRIMARY KEY adds none.
        return QStringLiteral(
            "CREATE TABLE keep (a);"
            "CREATE TABLE \"x]; DROP TABLE keep; --\" (a, b);"
            "CREATE TABLE [order-lines; 2] (id INTEGER PRIMARY KEY, qty INTEGER UNIQUE);"
            "CREATE INDEX [idx lines] ON [order-lines; 2](qty, id);"
            "CREATE INDEX \"idx\"\"q]\" ON keep(a);"
            "CREATE VIEW \"v \"\"all]\" AS SELECT * FROM keep;"
            "CREATE VIEW v_lines AS SELECT * FROM [order-lines; 2];");
    }

    QString freshFile()
    {
        const QString file = dir_.filePath(QStringLiteral("drops%1.sqlite").arg(++files_));
        // An empty name reports that the database could not be made.
        return makeDatabase(file, QString(), sql()) ? file : QString();
    }

    // Names of one type, sorted and joined by commas, read from the file and not from the window,
    // so a row that merely left the list does not pass for a drop.
    static QString objects(const QString& file, const char* type)
    {
        return query(file, QString(),
                     QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' ORDER BY name")
                         .arg(QLatin1String(type)));
    }

    // Takes only the rows shown now: children of a collapsed table are not among them, so the
    // expansion has to come before a snapshot.
    static QStringList names(SchemaListBox* list)
    {
        QStringList out;
        for (int row = 0; row < list->rowCount(); ++row)
            out << list->cell(row, 0);
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void drop_data()
    {
        QTest::addColumn<QString>("parent");  // table row to expand first, if any
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("question");
        // Lists only objects of the dropped type, which is why the index cases also name the
        // automatic index.
        QTest::addColumn<QString>("remaining");

        QTest::newRow("table with ] and ;")
            << "" << "x]; DROP TABLE keep; --" << "table"
            << "Do you really want to delete the table x]; DROP TABLE keep; --?"
            << "keep,order-lines; 2";
        QTest::newRow("table with blank, hyphen, semicolon")
            << "" << "order-lines; 2" << "table"
            << "Do you really want to delete the table order-lines; 2?" << "keep,x]; DROP TABLE keep; --";
        QTest::newRow("index with blank")
            << "order-lines; 2" << "idx lines" << "index"
            << "Do you really want to delete the index idx lines?"
            << "idx\"q],sqlite_autoindex_order-lines; 2_1";
        QTest::newRow("index with quote and ]")
            << "keep" << "idx\"q]" << "index"
            << "Do you really want to delete the index idx\"q]?"
            << "idx lines,sqlite_autoindex_order-lines; 2_1";
        QTest::newRow("view with quote and ]")
            << "" << "v \"all]" << "view" << "Do you really want to delete the view v \"all]?" << "v_lines";
    }

    void drop()
    {
        QFETCH(QString, parent);
        QFETCH(QString, row);
        QFETCH(QString, type);
        QFETCH(QString, question);
        QFETCH(QString, remaining);
        const QString file = freshFile();
        QVERIFY(!file.isEmpty());
        const QString before = objects(file, qPrintable(type));

        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();
        // An index has a row only under its expanded table; without this rowNamed() would find
        // none and give -1.
        if (!parent.isEmpty())
            list->setRowExpanded(rowNamed(list, parent), true);
        const QStringList rowsBefore = names(list);
        const int errorsBefore = errorLogCount();

        // No: nothing changes.
        list->setListIndex(rowNamed(list, row));
        seam->answerQuestion(false);
        // Backspace here and Delete (127) below both start the drop, and the key counts as handled
        // even when the answer is No.
        QVERIFY(w.ListboxTabellen_KeyDown(QString(QChar(8))));
        QCOMPARE(seam->callsOf("question").size(), 1);
        QCOMPARE(seam->callsOf("question").first().text, question);
        QVERIFY(seam->callsOf("question").first().modalToWindow);
        QCOMPARE(objects(file, qPrintable(type)), before);
        QCOMPARE(names(list), rowsBefore);

        // Yes: exactly that object goes, and its row.
        seam->answerQuestion(true);
        // The row is not selected again, so this also relies on the declined drop having kept the
        // selection.
        QVERIFY(w.ListboxTabellen_KeyDown(QString(QChar(127))));
        QCOMPARE(objects(file, qPrintable(type)), remaining);
        // Splitting compares whole names. A plain text search would find "keep" inside "x]; DROP
        // TABLE keep; --" even if the table keep were gone.
        QVERIFY(objects(file, "table").split(',').contains("keep"));
        QStringList expected = rowsBefore;
        expected.removeOne(row);
        QCOMPARE(names(list), expected);
        QCOMPARE(list->listIndex(), -1);
        QCOMPARE(errorLogCount(), errorsBefore);
        QVERIFY(seam->unexpected.isEmpty());
        // Nothing else of the window is refreshed.
        QCOMPARE(w.ArrayTabellen.count(), 3);
        // The three tables and two views were loaded on opening, and the counts stay the same even
        // in the cases that dropped one of them.
        QCOMPARE(w.ArrayViewName.count(), 2);
    }

    void expandedTable()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();
        const int lines = rowNamed(list, "order-lines; 2");
        list->setRowExpanded(lines, true);
        // Five top rows for three tables and two views; the four children include idx lines and
        // the automatic index.
        QCOMPARE(list->rowCount(), 5 + 4);

        // Declining leaves the table, and its row collapsed.
        list->setListIndex(lines);
        seam->answerQuestion(false);
        w.DeleteTable();
        QVERIFY(!list->isRowExpanded(lines));
        QCOMPARE(list->rowCount(), 5);
        QVERIFY(objects(file, "table").contains("order-lines; 2"));
        // Expanded again so that the accepted drop has child rows to remove. The index in lines
        // still fits, as the children came and went below it.
        list->setRowExpanded(lines, true);
        QCOMPARE(list->rowCount(), 5 + 4);

        // Yes takes the row with its children; the view that reads it stays.
        seam->answerQuestion(true);
        w.DeleteTable();
        QCOMPARE(names(list), (QStringList{"keep", "x]; DROP TABLE keep; --", "v \"all]", "v_lines"}));
        // The engine drops a table's indexes along with it, so only the one on keep is left.
        QCOMPARE(objects(file, "index"), QString("idx\"q]"));
        QVERIFY(w.ArrayTabellen.contains("order-lines; 2"));
    }

    void failureAndVanishedObject()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();
        list->setRowExpanded(rowNamed(list, "order-lines; 2"), true);

        // The engine keeps the index behind a UNIQUE constraint: one entry, the row stays.
        const int errorsBefore = errorLogCount();
        const QString autoindex = "sqlite_autoindex_order-lines; 2_1";
        list->setListIndex(rowNamed(list, autoindex));
        seam->answerQuestion(true);
        w.DeleteIndex();
        QCOMPARE(errorLogCount(), errorsBefore + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.BevelButtonDeleteIndex"));
        // IF EXISTS silences only a missing object; the refusal to drop an existing one still
        // arrives as an error.
        QCOMPARE(newestError(WindowErrorlog::ColStatement),
                 QString("DROP INDEX IF EXISTS [sqlite_autoindex_order-lines; 2_1]"));
        QVERIFY(rowNamed(list, autoindex) >= 0);

        // A view dropped by other means: no error, the row goes.
        // (Selecting its row loads the grid, which fails on the missing view.)
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("DROP VIEW v_lines"));
        list->setListIndex(rowNamed(list, "v_lines"));
        // Counted after the selection, so the entries from loading the missing view are not blamed
        // on the drop.
        const int errorsAfterSelect = errorLogCount();
        seam->answerQuestion(true);
        w.DeleteView();
        QCOMPARE(rowNamed(list, "v_lines"), -1);
        QCOMPARE(errorLogCount(), errorsAfterSelect);

        // A refused table drop: its rows are still referenced.
        QVERIFY(w.MyDatabaseSQlite->sqlExecute(
            "CREATE TABLE child (line INTEGER REFERENCES [order-lines; 2](id));"
            "INSERT INTO [order-lines; 2] (id, qty) VALUES (1, 5); INSERT INTO child VALUES (1);"
            "PRAGMA foreign_keys = ON;"));
        list->setListIndex(rowNamed(list, "order-lines; 2"));
        seam->answerQuestion(true);
        w.DeleteTable();
        QCOMPARE(errorLogCount(), errorsAfterSelect + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.BevelButtonDelete"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("DROP TABLE IF EXISTS [order-lines; 2]"));
        QVERIFY(rowNamed(list, "order-lines; 2") >= 0);
        QVERIFY(objects(file, "table").contains("order-lines; 2"));
    }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included after
// it.
QTEST_MAIN(TestSchemaDrops)
#include "tst_schemadrops.moc"
