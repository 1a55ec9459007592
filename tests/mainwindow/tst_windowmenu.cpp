/*
 * Chooses menu items on real main windows over temporary SQLite files, then checks the file, the
 * grids, the dialogs and the error log. The usual course is to make a file, queue the dialog
 * answers, open the window, count the log entries, choose the item and read the file back by a
 * query or a command-line tool. Answers have to be queued before the call that asks for them,
 * including the key that opening an encrypted file needs. The tests share one temporary directory,
 * and the two printing tests also share ModuleGlobal::pageSetup, which both reset at start and
 * end.
 */
#include "app/filetypes.h"
#include "app/moduleglobal.h"
#include "app/windowablaufbalken.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/windowdelvorant.h"
#include "controls/mysearchcontrol.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"
#include "support/menufixture.h"
#include "support/progresswatch.h"
#include "support/tooltipfixture.h"

#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;
using namespace menufixture;

// The items of the menu bar that a main window serves, chosen as a user chooses
// them, on real database files: vacuum, optimise, encrypt, decrypt, close and
// printing both grids.
class TestWindowMenu : public QObject
{
    Q_OBJECT

private:
    // One directory for the whole class; it is removed together with the test object.
    QTemporaryDir dir_;

    // Makes a database in the shared directory and returns its path. An empty key gives a plain
    // file.
    QString freshFile(const QString& name, const QString& key, const QString& sql)
    {
        return freshDatabase(dir_, name, key, sql);
    }

    // Returns the text of one page, counted from 1. If the tool cannot run, the text is empty and
    // the callers' contains() checks fail.
    static QString pdfText(const QString& pdf, int page)
    {
        QProcess p;
        // The same number for first and last page limits the output to that page; the final "-"
        // sends it to standard output.
        p.start("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Reads the page count from a line such as "Pages:   3", which gives 3. The result is -1 if
    // there is no such line, for instance because the PDF was not written.
    static int pdfPages(const QString& pdf)
    {
        QProcess p;
        p.start("pdfinfo", {pdf});
        p.waitForFinished(60000);
        const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(QString::fromUtf8(p.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    // Queues an accepted print dialog that turns the printer into a PDF writer. The path is
    // captured by value because the callback runs later, when the item is chosen.
    static void printInto(ScriptedDialogs& seam, const QString& pdf)
    {
        seam.answerPrint(true, [pdf](QPrinter* printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
        });
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase skips all tests, which could make no files without the
        // directory.
        QVERIFY(dir_.isValid());
        FileTypes::_Initialize(); // done at start by the application
    }

    // Each item must exist in the menu and have a handler registered for this window; an item
    // without a handler would do nothing when chosen.
    void everyItemIsOffered()
    {
        const QString path = freshFile("items.sqlite", QString(), "CREATE TABLE t (a);");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        QVERIFY(bringToFront(&w));
        for (const char* name : {"ToolsVacuum", "ToolsSQLExecute", "FileCloseWindow",
                                 "ToolsDecryptDatabase", "ToolsEncryptDatabase", "ToolsOptimize",
                                 "ToolsBackup", "ToolsPragmas", "PrintSubtable", "PrintTable"}) {
            QAction* item = menuItem(&w, name);
            QVERIFY2(item, name);
            QVERIFY2(MainMenuBar::instance()->hasHandler(&w, name), name);
        }
        // Works out the enabled state for the window in front, which is why the window was brought
        // there first.
        MainMenuBar::instance()->updateEnabled();
        for (const char* name : {"ToolsVacuum", "ToolsPragmas", "PrintTable", "ToolsEncryptDatabase"})
            QVERIFY2(menuItem(&w, name)->isEnabled(), name);
        QVERIFY(w.BevelButtonPrint()->isEnabled());
    }

    // VACUUM after a question, under the progress sheet: No leaves the file as it
    // is, Yes gives the free pages back and the file shrinks.
    void vacuum()
    {
        // Fills about 2 MB and deletes it all. DELETE puts the pages on the free list and leaves
        // the file at its size, which gives VACUUM something to return.
        const QString path = freshFile(
            "vacuum.sqlite", QString(),
            "CREATE TABLE big (b);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            " INSERT INTO big SELECT randomblob(1000) FROM n;"
            "DELETE FROM big;");
        QVERIFY(!path.isEmpty());
        const qint64 before = QFileInfo(path).size();
        // Confirms that the deletion did not shrink the file; otherwise the final comparison would
        // prove nothing.
        QVERIFY(before > 2000 * 1000);
        ScopedDialogs seam;
        QPointer<WindowDelvorant> w = new WindowDelvorant;
        QVERIFY(w->DatabaseOpen(path));
        const int errors = errorLogCount();

        seam->answerQuestion(false);
        QVERIFY(choose(w, "ToolsVacuum"));
        QCOMPARE(seam->callsOf("question").size(), 1);
        QCOMPARE(seam->callsOf("question").at(0).text, QString("Do you really want to vacuum the Database?"));
        QVERIFY(seam->callsOf("question").at(0).modalToWindow);
        // After No the free pages are still there. With 4096-byte pages about four of these rows
        // fit on a page, so 2000 rows leave some 500 free pages, well above 400.
        QVERIFY(query(path, QString(), "PRAGMA freelist_count").toInt() > 400);

        seam->answerQuestion(true);
        QVERIFY(choose(w, "ToolsVacuum"));
        QCOMPARE(query(path, QString(), "PRAGMA freelist_count"), QString("0"));
        QVERIFY(!WindowAblaufbalken::isRunning());
        // Success shows nothing.
        QVERIFY(seam->callsOf("message").isEmpty());
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());

        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QFileInfo(path).size() < before / 10);
    }

    void vacuumFailureGoesToTheLog()
    {
        const QString path = freshFile("vacuumfails.sqlite", QString(), "CREATE TABLE t (a);");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("BEGIN")); // VACUUM cannot run in a transaction
        const int errors = errorLogCount();
        seam->answerQuestion(true);
        // choose() reports that the item was chosen, not that its work succeeded; the outcome
        // shows in the log.
        QVERIFY(choose(&w, "ToolsVacuum"));
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("Menu.ToolsVacuum"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("VACUUM"));
        QVERIFY(seam->callsOf("message").isEmpty());
        // The sheet has to go after a failure too, since a window under a running sheet refuses to
        // close.
        QVERIFY(!WindowAblaufbalken::isRunning());
        // Ends the transaction, so that none is left open when the window is destroyed.
        QVERIFY(w.MyDatabaseSQlite->rollback());
    }

    // Work that the engine does in one call, without steps it could report, runs
    // under the progress sheet in busy mode: the sheet is shown and drawn, with an
    // indeterminate bar, before the engine starts, and is gone when it is done.
    void longWorkShowsTheBusySheet_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("label");
        // The sheet's line contains the file name without its directory, so the labels are tied to
        // the file name used in the test.
        QTest::newRow("vacuum") << "ToolsVacuum" << "Vacuum busy.sqlite Database...";
        QTest::newRow("backup") << "ToolsBackup" << "Backup busy.sqlite Database...";
        QTest::newRow("encrypt") << "ToolsEncryptDatabase" << "Encrypt busy.sqlite Database...";
        QTest::newRow("decrypt") << "ToolsDecryptDatabase" << "Decrypt busy.sqlite Database...";
    }

    // Asks at the first drawing of the sheet whether the work is already in the file. It must not
    // be there then, and must be there once the item returns.
    void longWorkShowsTheBusySheet()
    {
        QFETCH(QString, item);
        QFETCH(QString, label);
        // Only Decrypt starts from an encrypted file.
        const QString key = item == "ToolsDecryptDatabase" ? "k" : QString();
        // Half of the rows are deleted: the free pages give VACUUM work, and the 1000 rows left
        // are what workDone() counts after a decryption.
        const QString path = freshFile("busy.sqlite", key,
                                       "CREATE TABLE big (b);"
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                                       " INSERT INTO big SELECT randomblob(1000) FROM n;"
                                       "DELETE FROM big WHERE rowid > 1000;");
        QVERIFY(!path.isEmpty());
        const QString backup = dir_.filePath("busy backup.sqlite");
        // A backup left in place would make workDone() true before the work starts.
        QFile::remove(backup);
        ScopedDialogs seam;
        // Queued before DatabaseOpen(), which asks for the key of an encrypted file.
        if (!key.isEmpty())
            answerPassword(*seam, key, "OK", "Cancel");
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();

        // What the engine has done when the sheet is first drawn with its line.
        const auto workDone = [&] {
            if (item == "ToolsVacuum")
                return query(path, key, "PRAGMA freelist_count") == "0";
            if (item == "ToolsBackup")
                return QFile::exists(backup);
            // Error 26 is SQLITE_NOTADB, which SQLite gives when an encrypted file is read without
            // its key. Here it is the sign that the encryption is complete.
            if (item == "ToolsEncryptDatabase")
                return query(path, QString(), "SELECT count(*) FROM big") == "error 26";
            return query(path, QString(), "SELECT count(*) FROM big") == "1000";
        };
        // Guards the measurement: if the condition held from the start, it could not tell before
        // from after.
        QVERIFY(!workDone());
        bool drawnBeforeWork = false;
        // The callback refers to watch itself. That works because it is called only after the
        // object has been constructed.
        ProgressWatch watch([&](const QString& text) {
            WindowAblaufbalken* sheet = WindowAblaufbalken::instance();
            // Only the first drawing counts, hence the size of 1. A progress bar whose maximum is
            // 0, with a minimum of 0, is Qt's indeterminate bar.
            if (text == label && sheet->isVisible() && sheet->ProgressBar1()->maximum() == 0
                && watch.shown.size() == 1)
                drawnBeforeWork = !workDone();
        });
        if (item == "ToolsVacuum")
            seam->answerQuestion(true);
        // The backup needs two answers, a target file and the choice about a key.
        if (item == "ToolsBackup") {
            seam->answerSaveFile(backup);
            answerPassword(*seam, QString(), "Encrypt", "Without Encryption");
        }
        if (item == "ToolsEncryptDatabase")
            answerPassword(*seam, "new key", "OK", "Cancel");
        QVERIFY(choose(&w, item));
        QVERIFY2(!watch.shown.isEmpty(), "no progress sheet");
        QCOMPARE(watch.shown.first(), label + "|0|0");
        QVERIFY(drawnBeforeWork);
        QVERIFY(!WindowAblaufbalken::isRunning());
        // The same condition that was false at the first drawing now holds, so the work was done
        // under the sheet.
        QVERIFY(workDone());
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Unlike Vacuum, a successful Optimize reports with a message; No gives neither a message nor
    // a log entry.
    void optimize()
    {
        const QString path = freshFile("optimize.sqlite", QString(),
                                       "CREATE TABLE t (a); CREATE INDEX ta ON t (a);");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();
        seam->answerQuestion(false);
        QVERIFY(choose(&w, "ToolsOptimize"));
        QVERIFY(seam->callsOf("message").isEmpty());

        seam->answerQuestion(true);
        QVERIFY(choose(&w, "ToolsOptimize"));
        // Index 1 is the second question, since the one answered with No is recorded as well.
        QCOMPARE(seam->callsOf("question").at(1).text, QString("Do you really want to optimize the Database?"));
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(seam->callsOf("message").at(0).text, QString("The database is optimized"));
        QVERIFY(seam->callsOf("message").at(0).modalToWindow);
        QCOMPARE(errorLogCount(), errors);
    }

    // Encrypt with a key, read back by another connection and by the sqlcipher
    // shell; the window goes on working on the converted file; then Decrypt, read
    // back by the sqlite3 shell. The header's user_version survives both ways.
    void encryptThenDecrypt()
    {
        // A user_version other than the default 0 shows whether the header value is carried over
        // by the conversions.
        const QString path = freshFile("convert.sqlite", QString(),
                                       "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                                       "INSERT INTO t VALUES (1, 'alpha');"
                                       "PRAGMA user_version = 42;");
        ScopedDialogs seam;
        QPointer<WindowDelvorant> w = new WindowDelvorant;
        QVERIFY(w->DatabaseOpen(path));
        const int errors = errorLogCount();

        // Cancel in the key sheet: nothing happens.
        answerPassword(*seam, QString(), "OK", "Cancel");
        QVERIFY(choose(w, "ToolsEncryptDatabase"));
        // The file can still be read without a key after the cancelled sheet.
        QCOMPARE(query(path, QString(), "SELECT name FROM t"), QString("alpha"));

        answerPassword(*seam, "s3cret", "OK", "Cancel");
        QVERIFY(choose(w, "ToolsEncryptDatabase"));
        QVERIFY(seam->callsOf("message").isEmpty());
        QCOMPARE(errorLogCount(), errors);
        // Without the key the file is no longer readable as a database (error 26, SQLITE_NOTADB);
        // the next line reads it with the key.
        QCOMPARE(query(path, QString(), "SELECT name FROM t"), QString("error 26"));
        QCOMPARE(query(path, "s3cret", "SELECT name FROM t"), QString("alpha"));
        QCOMPARE(query(path, "s3cret", "PRAGMA user_version"), QString("42"));
        // A separate program opens the result with its own settings, so the file does not depend
        // on anything set only in the application. The key has to come before the first statement
        // that reads the file.
        const QString shell = runShell("sqlcipher", {path},
                                       "PRAGMA key = 's3cret';\nSELECT name FROM t;\nPRAGMA user_version;\n");
        QVERIFY2(shell.contains("alpha") && shell.contains("42"), qPrintable(shell));

        // The window works on the encrypted file: the table loads, its fields read.
        SchemaListBox* list = w->schemaList();
        const int row = rowNamed(list, "t");
        QVERIFY(row >= 0);
        list->setListIndex(row);
        QCOMPARE(w->ListboxDaten()->rowCount(), 1);
        list->setRowExpanded(row, true);
        // The fields are listed below their table once it is expanded, so their rows have higher
        // numbers than the table's.
        QVERIFY(rowNamed(list, "name") > row);
        // Writes through the window's connection, which after the conversion must be using the new
        // key; the query below reads the row with that key.
        QVERIFY(w->SQLExecute("INSERT INTO t VALUES (2, 'beta')", "Test.Encrypted"));
        QCOMPARE(query(path, "s3cret", "SELECT count(*) FROM t"), QString("2"));

        // Opened again, the file asks for its key.
        w->close();
        // The first window is really deleted before the next one opens the file, because a
        // conversion fails while another connection has the file open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // This one answer serves the opening. Decrypt then asks for nothing, as the connection
        // already has the key.
        answerPassword(*seam, "s3cret", "OK", "Cancel");
        w = new WindowDelvorant;
        QVERIFY(w->DatabaseOpen(path));

        QVERIFY(choose(w, "ToolsDecryptDatabase"));
        // The only message of the whole test: the encryption before it succeeded without one.
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(seam->callsOf("message").at(0).text, QString("The database is decrypted!"));
        QCOMPARE(errorLogCount(), errors);
        // The plain sqlite3 shell cannot read encrypted files, so finding both names here proves
        // that the encryption is gone.
        const QString plain = runShell("sqlite3", {path}, "SELECT name FROM t;\nPRAGMA user_version;\n");
        QVERIFY2(plain.contains("alpha") && plain.contains("beta") && plain.contains("42"),
                 qPrintable(plain));
        // Selecting the table loads it again through the window, now from the decrypted file:
        // alpha and the later beta make two rows.
        w->schemaList()->setListIndex(rowNamed(w->schemaList(), "t"));
        QCOMPARE(w->ListboxDaten()->rowCount(), 2);
        QVERIFY(seam->unexpected.isEmpty());
        delete w;
    }

    // A file of 512-byte pages, encrypted or backed up with a key: the copy gets
    // 1024-byte pages, the smallest an encrypted file can have, and the user is
    // told so; with the page size kept, nothing more is said than before.
    void changedPageSizeIsTold_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QStringList>("messages"); // text, then informative text
        const QString note = "The page size changed from 512 to 1024 bytes: an encrypted file cannot have "
                             "pages smaller than 1024 bytes.";
        QTest::newRow("encrypt, 512") << "ToolsEncryptDatabase" << 512
                                      << QStringList{"The database is encrypted.", note};
        QTest::newRow("backup, 512") << "ToolsBackup" << 512 << QStringList{"Backup finished!", note};
        // With 2048-byte pages nothing changes, so Encrypt shows no message at all.
        QTest::newRow("encrypt, 2048") << "ToolsEncryptDatabase" << 2048 << QStringList{};
        // A backup reports its end in any case; the informative text is empty when the page size
        // was kept.
        QTest::newRow("backup, 2048") << "ToolsBackup" << 2048 << QStringList{"Backup finished!", ""};
    }
    // Runs Encrypt or Backup with a key, collects all messages, and then checks the contents and
    // the page size of the resulting file.
    void changedPageSizeIsTold()
    {
        QFETCH(QString, item);
        QFETCH(int, pageSize);
        QFETCH(QStringList, messages);
        // Turns the row's tag into part of a file name: "encrypt, 512" becomes "encrypt-512". Each
        // row thus works on files of its own.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).remove(',').replace(' ', '-');
        // The page size is set while the database is empty, and VACUUM applies it. Rowids 2 and 5
        // have gaps on purpose: a copy that numbered its rows anew would give 1 and 2.
        const QString path = freshFile(name + ".sqlite", QString(),
                                       QString("PRAGMA page_size = %1; VACUUM;"
                                               "CREATE TABLE t (name TEXT);"
                                               "INSERT INTO t (rowid, name) VALUES (2, 'alpha'), "
                                               "(5, 'beta');")
                                           .arg(pageSize));
        const QString backup = dir_.filePath(name + " backup.sqlite");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();
        if (item == "ToolsBackup") {
            seam->answerSaveFile(backup);
            answerPassword(*seam, "k", "Encrypt", "Without Encryption");
        } else {
            answerPassword(*seam, "k", "OK", "Cancel");
        }
        QVERIFY(choose(&w, item));
        QCOMPARE(errorLogCount(), errors);
        QStringList shown;
        // Each message adds two entries, so one message makes a list of two, and no message an
        // empty list.
        for (const ScriptedDialogs::Call& call : seam->callsOf("message"))
            shown << call.text << call.informative;
        QCOMPARE(shown, messages);
        // Encrypt replaces the window's file, while a backup writes a second one.
        const QString copy = item == "ToolsBackup" ? backup : path;
        QCOMPARE(query(copy, "k", "SELECT group_concat(rowid || '=' || name) FROM t"),
                 QString("2=alpha,5=beta"));
        // 512 becomes 1024 and 2048 stays 2048.
        QCOMPARE(query(copy, "k", "PRAGMA page_size"), QString::number(qMax(pageSize, 1024)));
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Vacuum, Encrypt and Decrypt can give the records of a table without an
    // INTEGER PRIMARY KEY new rowids. The window shows both grids again as they
    // were, the selected row and its related rows, with the rowids of now: an
    // edit and a deletion then reach the record shown.
    void renumberingReloadsTheGrids_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("related"); // the edit in the related-records grid
        // Three items, each with an edit in the main grid and one in the related-records grid,
        // make six rows.
        for (const char* item : {"ToolsVacuum", "ToolsEncryptDatabase", "ToolsDecryptDatabase"}) {
            QTest::newRow(qPrintable(QString(item) + ", main grid")) << item << false;
            QTest::newRow(qPrintable(QString(item) + ", related records")) << item << true;
        }
    }

    // Opens a table with gaps in its rowids, runs the item, and then edits and deletes through the
    // grids. A grid that kept its old rowids would change the wrong record.
    void renumberingReloadsTheGrids()
    {
        QFETCH(QString, item);
        QFETCH(bool, related);
        const QString key = item == "ToolsDecryptDatabase" ? "k" : QString();
        // Deleting r2 and r3 leaves r1, r4, r5 and r6 with the rowids 1, 4, 5 and 6. Numbered
        // without gaps they become 1, 2, 3 and 4, so the old rowid of r4 then belongs to r6.
        const QString path = freshFile(
            "renumber.sqlite", key,
            "CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT);"
            "INSERT INTO parent VALUES (1, 'p1'), (2, 'p2');"
            "CREATE TABLE r (name TEXT, pid INTEGER REFERENCES parent(id));"
            "INSERT INTO r VALUES ('r1', 1), ('r2', 1), ('r3', 1), ('r4', 1), ('r5', 2), ('r6', 2);"
            "DELETE FROM r WHERE name IN ('r2', 'r3');");
        QVERIFY(!path.isEmpty());
        ScopedDialogs seam;
        if (!key.isEmpty())
            answerPassword(*seam, key, "OK", "Cancel");
        WindowDelvorant window;
        WindowDelvorant* w = &window;
        QVERIFY(w->DatabaseOpen(path));
        w->schemaList()->setListIndex(rowNamed(w->schemaList(), related ? "parent" : "r"));
        DataGrid* main = w->ListboxDaten();
        DataGrid* sub = w->ListboxDatenSubrecords();
        // Parent 1 has the related records r1 and r4, two rows; r4 as the main row leads to its
        // single parent, one row.
        const int selected = gridRow(main, related ? "1" : "r4");
        main->setListIndex(selected);
        // Kept in order to show later that the lower grid is filled by the same statement as
        // before.
        const QString subSql = w->SearchControlSQLsubdaten()->Suchtext();
        QCOMPARE(sub->rows(), related ? 2 : 1);
        const int errors = errorLogCount();

        if (item == "ToolsVacuum")
            seam->answerQuestion(true);
        if (item == "ToolsEncryptDatabase")
            answerPassword(*seam, "new key", "OK", "Cancel");
        QVERIFY(choose(w, item));
        QCOMPARE(errorLogCount(), errors);
        // The key the file has after the item: the new one after Encrypt, none after Vacuum or
        // Decrypt.
        const QString newKey = item == "ToolsEncryptDatabase" ? "new key" : QString();
        const QString records = "SELECT group_concat(name) FROM (SELECT name FROM r ORDER BY rowid)";
        // The order by rowid is kept even where the numbers change.
        QCOMPARE(query(path, newKey, records), QString("r1,r4,r5,r6"));

        // Shown as before: the same row selected, its related rows below.
        QCOMPARE(main->listIndex(), selected);
        QCOMPARE(w->SearchControlSQLsubdaten()->Suchtext(), subSql);
        QCOMPARE(sub->rows(), related ? 2 : 1);
        DataGrid* grid = related ? sub : main;
        // Compares the rowid held for each row shown with the one the file now has for that name.
        // It holds whether or not the item renumbered the table.
        for (int r = 0; r < grid->rows(); ++r)
            QCOMPARE(QString::number(grid->result().rowid(r)),
                     query(path, newKey, "SELECT rowid FROM r WHERE name = '" + grid->cell(r, 0) + "'"));

        // With a stale rowid 4 for r4, this edit would land on r6 and the list below would read
        // "r1,r4,r5,R4".
        QVERIFY(editTo(grid, gridRow(grid, "r4"), 0, "R4"));
        QCOMPARE(query(path, newKey, records), QString("r1,R4,r5,r6"));
        if (!related) {
            // The edit changed the name, so the row is looked up as R4 and selected; the deletion
            // works on the selected row.
            main->setListIndex(gridRow(main, "R4"));
            seam->answerQuestion(true);
            w->BevelButtonDeleteRecord_MouseAction();
            QCOMPARE(query(path, newKey, records), QString("r1,r5,r6"));
        }
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // A conversion that cannot be done (another connection has the file open) is
    // logged under the item's place, claims nothing and leaves the file as it was.
    void failedConversionsLeaveTheFile()
    {
        const QString path = freshFile("busy.sqlite", QString(),
                                       "CREATE TABLE t (a); INSERT INTO t VALUES ('kept');");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        // A second open connection to the file is what makes the conversion fail.
        SQLiteDatabase other;
        other.setDatabaseFile(path);
        QVERIFY(other.connect());
        const int errors = errorLogCount();

        answerPassword(*seam, "k3y-typed", "OK", "Cancel");
        QVERIFY(choose(&w, "ToolsEncryptDatabase"));
        // Exactly one entry: the failure is not logged a second time on its way up.
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("Menu.ToolsCryptDatabase"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("Encrypt"));
        // The failed call had the typed key at hand; none of the log columns read here may contain
        // it.
        for (int column : {0, 1, 2, 3, 10})
            QVERIFY(!newestError(column).contains("k3y-typed"));
        QCOMPARE(query(path, QString(), "SELECT a FROM t"), QString("kept"));

        // Decrypt of a plain file has nothing to do and says it is decrypted; one
        // of an encrypted file held elsewhere fails without that note.
        other.close();
        // Closes the first window's database before the second case, which works on a file and
        // window of its own.
        w.DatabaseClose();
        const QString locked = freshFile("lockedenc.sqlite", "pw", "CREATE TABLE t (a);");
        // Answers the key question when e opens the file; Decrypt itself gets no further answer.
        answerPassword(*seam, "pw", "OK", "Cancel");
        WindowDelvorant e;
        QVERIFY(e.DatabaseOpen(locked));
        SQLiteDatabase holder;
        holder.setDatabaseFile(locked);
        // The key is set before connect(), so that this connection can read the encrypted file.
        holder.setEncryptionKey("pw");
        QVERIFY(holder.connect());
        QVERIFY(choose(&e, "ToolsDecryptDatabase"));
        // Counted from the same start value: one entry from Encrypt and one from Decrypt.
        QCOMPARE(errorLogCount(), errors + 2);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("Menu.ToolsDecryptDatabase"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("Decrypt"));
        QVERIFY(seam->callsOf("message").isEmpty());
        // The old key still opens the file, and its schema holds the one table t, so the failed
        // decryption changed nothing.
        QCOMPARE(query(locked, "pw", "SELECT count(*) FROM sqlite_master"), QString("1"));
        holder.close();
    }

    // Another program moved the window's file away and put another database at
    // its name: Encrypt and Decrypt replace neither. The refusal goes to the error
    // log under the item's place, no note claims success, both files keep every
    // byte, and the window goes on working on its own file.
    void conversionsRefusedForAFileReplacedUnderTheWindow_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("place");
        // The place logged for Encrypt is named differently from its menu item, so it is given as
        // a column and not derived from the item.
        QTest::newRow("encrypt") << "ToolsEncryptDatabase" << QString() << "Menu.ToolsCryptDatabase";
        QTest::newRow("decrypt") << "ToolsDecryptDatabase" << "pw" << "Menu.ToolsDecryptDatabase";
    }
    // Swaps the files under an open window, chooses the item and compares both files byte by byte
    // with their state before it.
    void conversionsRefusedForAFileReplacedUnderTheWindow()
    {
        QFETCH(QString, item);
        QFETCH(QString, key);
        QFETCH(QString, place);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString path = freshFile("swapped-" + tag + ".sqlite", key,
                                       "CREATE TABLE t (a); INSERT INTO t VALUES ('mine');");
        const QString other = freshFile("theirs-" + tag + ".sqlite", QString(),
                                        "CREATE TABLE b (x); INSERT INTO b VALUES ('theirs');");
        const QString moved = path + ".moved";
        ScopedDialogs seam;
        if (!key.isEmpty())
            answerPassword(*seam, key, "OK", "Cancel");
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();
        // The window's file is moved away first, because QFile::rename() does not overwrite an
        // existing file.
        QVERIFY(QFile::rename(path, moved));
        QVERIFY(QFile::rename(other, path));
        // Taken after the swap and directly before the item, so that any later difference comes
        // from the conversion.
        const QByteArray ours = fileBytes(moved);
        const QByteArray theirs = fileBytes(path);

        // Only Encrypt asks for a new key; the key for opening the encrypted file was queued
        // before DatabaseOpen().
        if (key.isEmpty())
            answerPassword(*seam, "n3w", "OK", "Cancel");
        QVERIFY(choose(&w, item));
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), place);
        QVERIFY2(newestError(WindowErrorlog::ColDescription).contains("no longer"),
                 qPrintable(newestError(WindowErrorlog::ColDescription)));
        QVERIFY(seam->callsOf("message").isEmpty());
        QVERIFY(fileBytes(path) == theirs);
        QVERIFY(fileBytes(moved) == ours);
        // Table t exists only in the window's own file, the other one has b. One row in the grid
        // therefore shows that the connection still reads the moved file.
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "t"));
        QCOMPARE(w.ListboxDaten()->rowCount(), 1);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // The pragma viewer's rows are the engine's own answers on the window's
    // connection, codes shown by name.
    void pragmaList()
    {
        const QString path = freshFile("pragmas.sqlite", QString(),
                                       "CREATE TABLE t (a); PRAGMA user_version = 7;");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        SQLiteDatabase& db = *w.MyDatabaseSQlite;
        // The list is painted in these global colours, which the pixel checks below expect.
        Einstellungen::prefColorBackground = QColor(0x33, 0x33, 0x33); // as set at start
        Einstellungen::prefColorBackgroundSelected = QColor(0xBB, 0xBB, 0xBB);
        QVERIFY(db.sqlExecute("PRAGMA foreign_keys = ON; PRAGMA synchronous = 2; PRAGMA temp_store = 0;"));
        const int errors = errorLogCount();

        QList<QStringList> rows;
        // Counts how often the dialog finished, corrected in readList so that only an end caused
        // by OK remains.
        int closedByOther = 0;
        QImage painted;
        // Runs while the dialog is open: it copies the rows, paints the list with its first row
        // selected, tries the ways of closing, and ends with OK.
        auto readList = [&](QDialog* d) {
            auto* list = d->findChild<QTableWidget*>("ListboxPragmas");
            rows.clear();
            for (int r = 0; list && r < list->rowCount(); ++r)
                rows << QStringList{list->item(r, 0)->text(), list->item(r, 1)->text()};
            list->selectRow(0);
            painted = list->viewport()->grab().toImage();
            connect(d, &QDialog::finished, d, [&] { ++closedByOther; });
            QTest::keyClick(d, Qt::Key_Escape); // Escape does not close it
            d->findChild<QPushButton*>("PushButton3")->click(); // Help
            // If Escape or Help had closed the dialog, the count would already be 1 here and the
            // subtraction would remove it. With OK alone it is 1 - 0 = 1.
            const int beforeOk = closedByOther;
            d->findChild<QPushButton*>("PushButton1")->click();
            closedByOther -= beforeOk; // only OK closed it
            return d->result();
        };
        seam->answerDialog(readList);
        QVERIFY(choose(&w, "ToolsPragmas"));
        QCOMPARE(closedByOther, 1);
        // The selected row lighter, the others in the list colour, values on a pill.
        QCOMPARE(painted.pixelColor(2, 2), QColor(0xBB, 0xBB, 0xBB));
        // This point is in the second row, which is not selected; the one below it is on a value
        // in the second column.
        QCOMPARE(painted.pixelColor(2, 22), QColor(0x33, 0x33, 0x33));
        QCOMPARE(painted.pixelColor(400, 30), QColor(0x74, 0x8D, 0xB4));
        // Comes from the click on Help; the seam records the address instead of opening a browser.
        QCOMPARE(seam->openedUrls.size(), 1);
        QVERIFY(seam->openedUrls.at(0).toString().endsWith("/pragma.html"));
        QCOMPARE(rows.size(), 37);
        QStringList names;
        for (const QStringList& r : rows)
            names << r.at(0);
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        QCOMPARE(names.first(), QString("application_id"));
        QCOMPARE(names.last(), QString("wal_autocheckpoint"));

        // Values with a known text. The rest are compared with the engine's answer, or skipped
        // below where they appear as YES or NO and not as the engine's number.
        const QHash<QString, QString> named = {
            {"foreign_keys", "YES"}, {"auto_vacuum", "NONE"}, {"synchronous", "FULL"},
            {"temp_store", "DEFAULT"}, {"query_only", "NO"},  {"journal_mode", "wal"},
            {"encoding", "UTF-8"},   {"user_version", "7"},   {"collation_list", "0,1,2"},
            {"database_list", "0"},
        };
        for (const QStringList& r : rows) {
            if (named.contains(r.at(0))) {
                QCOMPARE(r.at(1), named.value(r.at(0)));
                continue;
            }
            if (r.at(0).contains("legacy") || r.at(0).contains("fullfsync")
                || r.at(0) == "automatic_index" || r.at(0) == "cell_size_check"
                || r.at(0) == "defer_foreign_keys" || r.at(0) == "read_uncommitted"
                || r.at(0) == "recursive_triggers" || r.at(0) == "reverse_unordered_selects")
                continue; // NO or YES, read below
            RecordSetPtr rs = db.selectSQL("PRAGMA " + r.at(0));
            QStringList values;
            for (; rs && !rs->eof(); rs->moveNext())
                values << rs->idxField(1).stringValue();
            QCOMPARE(r.at(1), values.join(","));
        }
        // Reads rows by reference, so after the second opening it returns the new values. An
        // absent name gives "missing", which no comparison expects.
        const auto value = [&](const QString& name) {
            for (const QStringList& r : rows)
                if (r.at(0) == name)
                    return r.at(1);
            return QString("missing");
        };
        QCOMPARE(value("automatic_index"), QString("YES"));
        QCOMPARE(value("recursive_triggers"), QString("NO"));
        QVERIFY(value("compile_options").contains(","));
        QVERIFY(!value("compile_options").endsWith(","));
        QCOMPARE(errorLogCount(), errors);

        // A second opening reads the values again, the rows never pile up.
        QVERIFY(db.sqlExecute("PRAGMA foreign_keys = OFF"));
        // readList empties rows before it reads the list, so the count below is that of the
        // dialog: 37, where doubled entries would give 74.
        seam->answerDialog(readList);
        QVERIFY(choose(&w, "ToolsPragmas"));
        QCOMPARE(rows.size(), 37);
        QCOMPARE(value("foreign_keys"), QString("NO"));
    }

    // Every name shows whole in its column; a value too long for its pill (the
    // engine's compile options) shows whole in its tooltip, a short one has none.
    void pragmaTextsReadableWhole()
    {
        const QString path = freshFile("pragmatexts.sqlite", QString(), "CREATE TABLE t (a);");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        // The expected text is read from the engine before the dialog opens, because the compile
        // options depend on how the library was built.
        RecordSetPtr rs = w.MyDatabaseSQlite->selectSQL("PRAGMA compile_options");
        QStringList options;
        for (; rs && !rs->eof(); rs->moveNext())
            options << rs->idxField(1).stringValue();
        rs.reset();
        QStringList cutNames;
        // Starts with a text, so that the check for an empty tip fails if the row "encoding" was
        // never reached.
        QString compileTip, encodingTip = "not asked";
        QSize compileTipSize;
        seam->answerDialog([&](QDialog* d) {
            auto* list = d->findChild<QTableWidget*>("ListboxPragmas");
            const QFontMetrics metrics(list->font());
            for (int r = 0; r < list->rowCount(); ++r) {
                const QString name = list->item(r, 0)->text();
                // Names are drawn 4 pixels into their cells.
                if (metrics.horizontalAdvance(name) + 4 > list->columnWidth(0))
                    cutNames << name;
                // A tip can only be asked for over a cell that is in view.
                list->scrollToItem(list->item(r, 0));
                if (name == "compile_options")
                    compileTip = toolTipOver(list, r, 1, &compileTipSize);
                else if (name == "encoding")
                    encodingTip = toolTipOver(list, r, 1);
            }
            d->findChild<QPushButton*>("PushButton1")->click();
            return d->result();
        });
        QVERIFY(choose(&w, "ToolsPragmas"));
        // Comparing with an empty list makes a failure print the names that were cut.
        QCOMPARE(cutNames, QStringList());
        // Makes sure that the joined value is long, since only a value too long for its pill is
        // expected to have a tip.
        QVERIFY(options.size() > 10);
        QCOMPARE(compileTip, options.join(","));
        QCOMPARE(encodingTip, QString());
        // The tip breaks the long line: it stays on the screen.
        const QRect screen = w.screen()->availableGeometry();
        QVERIFY2(compileTipSize.width() <= screen.width() && compileTipSize.height() <= screen.height(),
                 qPrintable(QString("tip %1 x %2").arg(compileTipSize.width()).arg(compileTipSize.height())));
    }

    // Every pragma of a window without a connection fails: one entry each, no row.
    void pragmasWithoutConnection()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        const int errors = errorLogCount();
        // -1 tells a dialog that was never opened from one whose list is empty.
        int rows = -1;
        seam->answerDialog([&](QDialog* d) {
            rows = d->findChild<QTableWidget*>("ListboxPragmas")->rowCount();
            d->findChild<QPushButton*>("PushButton1")->click();
            return d->result();
        });
        QVERIFY(choose(&w, "ToolsPragmas"));
        QCOMPARE(rows, 0);
        QCOMPARE(errorLogCount(), errors + 37);
        // The newest entry is for the alphabetically last name, so the list was worked through to
        // its end.
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowPragmas.AddPragma.wal_autocheckpoint"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("PRAGMA wal_autocheckpoint"));
    }

    // File > Print > Table: the first print asks for a page setup, later ones do
    // not; every page carries its footer with page, table and database.
    void printTable()
    {
        // Fails early with a clear reason; without the tool, pdfPages() would just return -1.
        QVERIFY2(!QStandardPaths::findExecutable("pdfinfo").isEmpty(), "poppler-utils missing");
        const QString path = freshFile("print.sqlite", QString(),
                                       "CREATE TABLE items (id INTEGER PRIMARY KEY, label TEXT);"
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150)"
                                       " INSERT INTO items SELECT i, 'item ' || i FROM n;");
        ScopedDialogs seam;
        // A page setup kept from earlier would stop the first print from asking for one.
        ModuleGlobal::pageSetup.reset();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "items"));
        QCOMPARE(w.ListboxDaten()->rowCount(), 150);

        const QString pdf = dir_.filePath("table.pdf");
        // The first print asks twice, for the page setup and for the printer, so both answers are
        // queued.
        seam->answerPageSetup(true);
        printInto(*seam, pdf);
        QVERIFY(choose(&w, "PrintTable"));
        const int pages = pdfPages(pdf);
        // 150 rows have to spread over several pages, otherwise the loop below would not check the
        // footers of later pages.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfText(pdf, page);
            QVERIFY2(text.contains(QString("Page: %1").arg(page)), qPrintable(text));
            QVERIFY(text.contains("Table: items"));
            QVERIFY(text.contains("Database: print.sqlite"));
        }
        // The word boundary keeps "item 10" or "item 100" from counting as item 1.
        QVERIFY(pdfText(pdf, 1).contains(QRegularExpression("item 1\\b")));
        QVERIFY(pdfText(pdf, pages).contains("item 150"));

        // Ctrl+P prints again, without a page setup.
        const QString again = dir_.filePath("again.pdf");
        // Only the printer is answered this time; the count of page setups below must stay at one.
        printInto(*seam, again);
        // The shortcut has to reach this window, and menu items act for the window in front.
        QVERIFY(bringToFront(&w));
        QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(pdfPages(again), pages);
        QCOMPARE(seam->callsOf("pageSetup").size(), 1);

        // Print > Subtable prints the related-records grid, here empty: one page.
        const QString sub = dir_.filePath("sub.pdf");
        printInto(*seam, sub);
        QVERIFY(choose(&w, "PrintSubtable"));
        // An empty grid still gives one page with its footer.
        QCOMPARE(pdfPages(sub), 1);
        QVERIFY(pdfText(sub, 1).contains("Page: 1"));
        QVERIFY(seam->unexpected.isEmpty());
        // Leaves no page setup behind for the next test that prints.
        ModuleGlobal::pageSetup.reset();
    }

    // "Print..." asks for a table first; a cancelled page setup prints nothing.
    void printButton()
    {
        const QString path = freshFile("button.sqlite", QString(),
                                       "CREATE TABLE b (x); INSERT INTO b VALUES ('one');");
        ScopedDialogs seam;
        ModuleGlobal::pageSetup.reset();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        w.BevelButtonPrint()->click();
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(seam->callsOf("message").at(0).text, QString("Please select a table first"));
        // This message is not attached to the window, unlike the one after Optimize.
        QVERIFY(!seam->callsOf("message").at(0).modalToWindow);
        QVERIFY(seam->callsOf("pageSetup").isEmpty());

        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "b"));
        // Cancelling the page setup ends the print before the printer dialog, and nothing is
        // stored, so the next click asks again.
        seam->answerPageSetup(false);
        w.BevelButtonPrint()->click();
        QVERIFY(seam->callsOf("print").isEmpty());
        QVERIFY(!ModuleGlobal::pageSetup);

        const QString pdf = dir_.filePath("button.pdf");
        seam->answerPageSetup(true);
        printInto(*seam, pdf);
        w.BevelButtonPrint()->click();
        QVERIFY(pdfText(pdf, 1).contains("Table: b"));
        QVERIFY(pdfText(pdf, 1).contains("one"));
        QVERIFY(seam->unexpected.isEmpty());
        ModuleGlobal::pageSetup.reset();
    }

    // With two windows open, an item acts on the one in front only.
    void itemsServeTheWindowInFront()
    {
        const QString one = freshFile("one.sqlite", QString(), "PRAGMA user_version = 1;");
        const QString two = freshFile("two.sqlite", QString(), "PRAGMA user_version = 2;");
        ScopedDialogs seam;
        QPointer<WindowDelvorant> first = new WindowDelvorant;
        QPointer<WindowDelvorant> second = new WindowDelvorant;
        QVERIFY(first->DatabaseOpen(one));
        QVERIFY(second->DatabaseOpen(two));

        QString version;
        // Takes the value of user_version from the list and closes the dialog with OK.
        seam->answerDialog([&](QDialog* d) {
            auto* list = d->findChild<QTableWidget*>("ListboxPragmas");
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->item(r, 0)->text() == "user_version")
                    version = list->item(r, 1)->text();
            d->findChild<QPushButton*>("PushButton1")->click();
            return d->result();
        });
        QVERIFY(choose(second, "ToolsPragmas"));
        QCOMPARE(version, QString("2"));

        // Closing works on the first window although the second was used last; choose() is given
        // the window the item is meant for.
        QVERIFY(choose(first, "FileCloseWindow"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(second && second->isVisible());
        // Each window has a connection of its own, so closing one leaves the other's open.
        QVERIFY(second->MyDatabaseSQlite->isConnected());
        // The second window was not closed, so the test deletes it itself.
        delete second;
    }
};

QTEST_MAIN(TestWindowMenu)
#include "tst_windowmenu.moc"
