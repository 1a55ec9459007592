#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace fixture;

#if defined(__SANITIZE_ADDRESS__)
// Freed memory is filled, so that a read of a deleted widget inside Qt, which the
// sanitizer does not watch, fails at once instead of finding the old bytes.
extern "C" const char* __asan_default_options()
{
    return "max_free_fill_size=4096:free_fill_byte=255";
}
#endif

namespace {

// Records r1 to r6 of a table without an INTEGER PRIMARY KEY, r2 and r3 deleted:
// their rowids are 1, 4, 5 and 6 until a vacuum makes them 1 to 4. r belongs to
// the parents p1 (r1, r4) and p2 (r5, r6).
const char* kRenumbered =
    "PRAGMA journal_mode = WAL;"
    "CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT);"
    "INSERT INTO parent VALUES (1, 'p1'), (2, 'p2');"
    "CREATE TABLE r (name TEXT, pid INTEGER REFERENCES parent(id));"
    "INSERT INTO r VALUES ('r1', 1), ('r2', 1), ('r3', 1), ('r4', 1), ('r5', 2), ('r6', 2);"
    "DELETE FROM r WHERE name IN ('r2', 'r3');";

// A modal note of the real seam, made the active window and closed as the user
// closes it: Escape, or a click on OK. Notes what it said.
class NoteCloser : public QObject
{
public:
    NoteCloser(bool escape, DataGrid* grid) : escape_(escape)
    {
        connect(&timer_, &QTimer::timeout, this, [this, grid] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (texts.isEmpty() && grid->editorWidget())
                editorOpenWhenShown = true;
            // The window system makes a new modal box the active window, which
            // takes the focus from the window behind it; offscreen, that is ours
            // to do.
            if (QApplication::activeWindow() != box) {
                box->activateWindow();
                QApplication::setActiveWindow(box);
                return;
            }
            texts << box->text();
            if (escape_)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(QMessageBox::Ok)->click();
        });
        timer_.start(20);
    }
    QStringList texts;
    // Whether a cell editor was still open when the note first showed.
    bool editorOpenWhenShown = false;

private:
    bool escape_;
    QTimer timer_;
};

// Books with a blob, and another table for typed statements.
const char* kBooks =
    "CREATE TABLE books (id INTEGER PRIMARY KEY, title TEXT, \"my col\" TEXT, data BLOB);"
    "INSERT INTO books VALUES (12, 'Atlas', 'x', X'00FF10'), (13, 'paris', NULL, NULL);"
    "CREATE TABLE emp (id INTEGER PRIMARY KEY, name TEXT);"
    "INSERT INTO emp VALUES (1, 'boss'), (2, 'worker');";

} // namespace

// What the grids write reaches exactly the record a row shows: the record is
// checked against the row before an edit or a deletion, inside the write's
// transaction; what the engine did instead is told; and every note about an edit
// waits until its cell editor is gone.
class TestGridWrites : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    QString freshFile(const char* sql)
    {
        const QString file = dir_.filePath(QStringLiteral("w%1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), QString::fromUtf8(sql)) ? file : QString();
    }

    // Selects the grid's first rows and deletes them, answering Yes.
    static void deleteFirstRows(ScriptedDialogs& seam, WindowDelvorant& w, int rows)
    {
        DataGrid* grid = w.ListboxDaten();
        grid->setListIndex(0);
        for (int r = 1; r < rows; ++r)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        seam.answerQuestion(true);
        w.BevelButtonDeleteRecord_MouseAction();
    }

    // The grid's first column, rows joined by ",".
    static QString firstColumn(const DataGrid* grid)
    {
        QStringList cells;
        for (int r = 0; r < grid->rows(); ++r)
            cells << grid->cell(r, 0);
        return cells.join(',');
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Another program renumbers the records (a vacuum), changes one or deletes it
    // while the grid shows them: an edit or a deletion by a kept rowid would reach
    // another record. Nothing is written, a note says why, and the grid is loaded
    // again, after which the same action reaches the record shown.
    void changedRecordsAreNotWritten_data()
    {
        QTest::addColumn<QString>("change"); // run by another connection
        QTest::addColumn<QString>("action"); // "edit", "delete" or "related"
        QTest::addColumn<QString>("after");  // r's records afterwards, in rowid order
        QTest::newRow("vacuum, edit") << "VACUUM" << "edit" << "r1,R4,r5,r6";
        QTest::newRow("vacuum, delete") << "VACUUM" << "delete" << "r1,r6";
        QTest::newRow("vacuum, related edit") << "VACUUM" << "related" << "r1,R4,r5,r6";
        QTest::newRow("record changed, edit")
            << "UPDATE r SET pid = 1 WHERE name = 'r4'" << "edit" << "r1,R4,r5,r6";
        QTest::newRow("record changed, delete")
            << "UPDATE r SET pid = 1 WHERE name = 'r4'" << "delete" << "r1,r6";
        QTest::newRow("record gone, edit") << "DELETE FROM r WHERE name = 'r4'" << "edit" << "r1,r5,r6";
        QTest::newRow("record gone, related edit")
            << "DELETE FROM r WHERE name = 'r4'" << "related" << "r1,r5,r6";
    }

    void changedRecordsAreNotWritten()
    {
        QFETCH(QString, change);
        QFETCH(QString, action);
        QFETCH(QString, after);
        const QString file = freshFile(kRenumbered);
        const QString records = "SELECT group_concat(name) FROM (SELECT name FROM r ORDER BY rowid)";
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        const bool related = action == QLatin1String("related");
        openTraced(w, file, related ? "parent" : "r", writes);
        DataGrid* main = w.ListboxDaten();
        DataGrid* grid = main;
        if (related) {
            main->setListIndex(gridRow(main, "1"));
            grid = w.ListboxDatenSubrecords();
            QCOMPARE(w.CurrentSubTable, QString("r"));
        }
        QCOMPARE(gridRow(grid, "r4"), 1);
        // r4 gets pid 2 in a changed record; shown, it still has pid 1.
        if (change.startsWith("UPDATE"))
            change.replace("pid = 1", "pid = 2");
        SQLiteDatabase other;
        other.setDatabaseFile(file);
        QVERIFY(other.connect());
        QVERIFY(other.sqlExecute(change));
        const QString changed = query(file, QString(), records);
        const QString renumbered = query(file, QString(), "SELECT group_concat(rowid) FROM r");

        const auto act = [&](DataGrid* g) {
            const int row = gridRow(g, "r4");
            if (action == QLatin1String("delete")) {
                g->setListIndex(row);
                g->selectionModel()->select(g->model()->index(gridRow(g, "r5"), 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
                seam->answerQuestion(true);
                w.BevelButtonDeleteRecord_MouseAction();
            } else {
                QVERIFY(editTo(g, row, 0, "R4"));
                QCoreApplication::processEvents();
            }
        };
        act(grid);
        QCOMPARE(query(file, QString(), records), changed);
        QVERIFY(writes.isEmpty());
        const QList<ScriptedDialogs::Call> notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().text.endsWith("changed since the grid was loaded."),
                 qPrintable(notes.first().text));
        QVERIFY(notes.first().modalToWindow);
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());

        // Loaded again: the rows carry the records' rowids of now.
        grid = related ? w.ListboxDatenSubrecords() : main;
        QCOMPARE(grid->rows(), change.startsWith("DELETE") ? (related ? 1 : 3) : (related ? 2 : 4));
        QStringList kept;
        for (int r = 0; r < grid->rows(); ++r)
            kept << QString::number(grid->result().rowid(r));
        if (!related)
            QCOMPARE(kept.join(','), renumbered);
        if (gridRow(grid, "r4") >= 0)
            act(grid);
        QCOMPARE(query(file, QString(), records), after);
        QCOMPARE(seam->callsOf("message").size(), 1);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Within a transaction the user began, a refused edit leaves the transaction
    // open with the user's own changes; a written one stays uncommitted in it.
    void checkWithinTheUsersTransaction()
    {
        const QString file = freshFile(kRenumbered);
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "r", writes);
        DataGrid* grid = w.ListboxDaten();
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("BEGIN; INSERT INTO parent VALUES (3, 'mine')"));
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("UPDATE r SET pid = 2 WHERE name = 'r4'"));
        QVERIFY(editTo(grid, gridRow(grid, "r4"), 0, "R4"));
        QCoreApplication::processEvents();
        QCOMPARE(seam->callsOf("message").size(), 1);
        QVERIFY(w.MyDatabaseSQlite->inTransaction());
        QVERIFY(editTo(grid, gridRow(grid, "r5"), 0, "R5"));
        QVERIFY(w.MyDatabaseSQlite->inTransaction());
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(query(file, QString(), "SELECT group_concat(name) FROM r"), QString("r1,r4,r5,r6"));
        QVERIFY(w.MyDatabaseSQlite->commit());
        QCOMPARE(query(file, QString(), "SELECT group_concat(name || pid) FROM r"),
                 QString("r11,r42,R52,r62"));
        QCOMPARE(query(file, QString(), "SELECT name FROM parent WHERE id = 3"), QString("mine"));
    }

    // A written cell shows what its record now holds, so that the next edit of
    // its row finds the record as the grid shows it.
    void writtenRowShowsItsRecord()
    {
        const QString file = freshFile("CREATE TABLE n (id INTEGER PRIMARY KEY, x REAL, stamp TEXT);"
                                       "INSERT INTO n VALUES (1, 1.5, 'old');"
                                       "CREATE TRIGGER s AFTER UPDATE OF x ON n BEGIN "
                                       "UPDATE n SET stamp = 'new' WHERE id = NEW.id; END;");
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "n", writes);
        DataGrid* grid = w.ListboxDaten();
        QVERIFY(editTo(grid, 0, 1, "2.50"));
        QCOMPARE(grid->cell(0, 1), QString("2.5"));
        QCOMPARE(grid->cell(0, 2), QString("new"));
        QVERIFY(editTo(grid, 0, 2, "mine"));
        QCOMPARE(query(file, QString(), "SELECT x || stamp FROM n"), QString("2.5mine"));
        QVERIFY(seam->calls.isEmpty());
    }

    // A deletion the engine ignores (a trigger's RAISE(IGNORE)) leaves its record,
    // and its row stays; the user learns how many stayed. A trigger that deletes
    // other records of the table as well: the grid is loaded again.
    void deletesTheEngineLeft_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("file"); // t's ids afterwards
        QTest::addColumn<QString>("grid"); // the grid's first column afterwards
        QTest::addColumn<QString>("note"); // empty: none
        QTest::newRow("two ignored")
            << "CREATE TRIGGER keep BEFORE DELETE ON t WHEN OLD.id IN (2, 3) "
               "BEGIN SELECT RAISE(IGNORE); END;"
            << "2,3,5" << "2,3,5" << "2 records were not deleted.";
        QTest::newRow("one ignored")
            << "CREATE TRIGGER keep BEFORE DELETE ON t WHEN OLD.id = 4 "
               "BEGIN SELECT RAISE(IGNORE); END;"
            << "4,5" << "4,5" << "1 record was not deleted.";
        QTest::newRow("one deleted by the trigger of another")
            << "CREATE TRIGGER also AFTER DELETE ON t WHEN OLD.id = 4 "
               "BEGIN DELETE FROM t WHERE id = 2; END;"
            << "5" << "5" << "";
        QTest::newRow("others deleted with them")
            << "CREATE TRIGGER also AFTER DELETE ON t WHEN OLD.id = 1 "
               "BEGIN DELETE FROM t WHERE id = 5; END;"
            << "" << "" << "";
    }

    void deletesTheEngineLeft()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, file);
        QFETCH(QString, grid);
        QFETCH(QString, note);
        const QString path = freshFile("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                                       "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'),"
                                       " (5, 'e');");
        QVERIFY(runBound(path, trigger, {}));
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, path, "t", writes);
        DataGrid* g = w.ListboxDaten();
        const int errors = errorLogCount();
        deleteFirstRows(*seam, w, 4);
        QCOMPARE(query(path, QString(), "SELECT group_concat(id) FROM t"), file);
        QCOMPARE(firstColumn(g), grid);
        const QList<ScriptedDialogs::Call> notes = seam->callsOf("message");
        QCOMPARE(notes.size(), note.isEmpty() ? 0 : 1);
        if (!note.isEmpty()) {
            QCOMPARE(notes.first().text, note);
            QVERIFY(notes.first().informative.contains("trigger"));
            QVERIFY(notes.first().modalToWindow);
        }
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());
    }

    // A deletion refused with ROLLBACK ends the transaction it runs in. The
    // window's own: the rows it undid are deleted again, the refused one stays.
    // The user's: everything since the user's BEGIN is undone, which a note says,
    // and the grid is loaded again.
    void deletionRefusedWithRollback_data()
    {
        QTest::addColumn<bool>("usersTransaction");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("grid");
        QTest::newRow("the window's transaction") << false << "3,5" << "3,5";
        QTest::newRow("the user's transaction") << true << "1,2,3,4,5" << "1,2,3,4,5";
    }

    void deletionRefusedWithRollback()
    {
        QFETCH(bool, usersTransaction);
        QFETCH(QString, file);
        QFETCH(QString, grid);
        const QString path = freshFile("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                                       "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'),"
                                       " (5, 'e');"
                                       "CREATE TABLE mine (x);"
                                       "CREATE TRIGGER no BEFORE DELETE ON t WHEN OLD.id = 3 "
                                       "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;");
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, path, "t", writes);
        if (usersTransaction)
            QVERIFY(w.MyDatabaseSQlite->sqlExecute("BEGIN; INSERT INTO mine VALUES (1)"));
        DataGrid* g = w.ListboxDaten();
        const int errors = errorLogCount();
        deleteFirstRows(*seam, w, 4);
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());
        QCOMPARE(query(path, QString(), "SELECT group_concat(id) FROM t"), file);
        QCOMPARE(query(path, QString(), "SELECT count(*) FROM mine"), QString("0"));
        QCOMPARE(firstColumn(g), grid);
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("DELETE FROM [t] WHERE rowid = '3'"));
        const QList<ScriptedDialogs::Call> notes = seam->callsOf("message");
        QCOMPARE(notes.size(), usersTransaction ? 1 : 0);
        if (usersTransaction) {
            QCOMPARE(notes.first().text, QString("The deletion rolled back your transaction."));
            QVERIFY(notes.first().informative.contains("BEGIN"));
        }
    }

    // A refused edit confirmed with Return in a real cell editor, its note a real
    // modal message box closed with Escape or OK: no crash, the cell shows the
    // stored value again and the file keeps it.
    void refusedEditWithRealNotes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("run");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("note");
        const QString other = "SELECT * FROM emp";
        QTest::newRow("typed, Escape") << other << false << true << "Table not in SQL query!";
        QTest::newRow("typed, OK") << other << false << false << "Table not in SQL query!";
        QTest::newRow("run, Escape") << other << true << true << "Table not in SQL query!";
        QTest::newRow("run, OK") << other << true << false << "Table not in SQL query!";
        QTest::newRow("blob, Escape") << QString() << false << true << "You can not change this cell!";
        QTest::newRow("changed record, OK")
            << QString() << false << false << "The record has changed since the grid was loaded.";
    }

    void refusedEditWithRealNotes()
    {
        QFETCH(QString, sql);
        QFETCH(bool, run);
        QFETCH(bool, escape);
        QFETCH(QString, note);
        const QString file = freshFile(kBooks);
        auto previous = DialogSeam::install(std::make_unique<QtDialogSeam>());
        {
            QStringList writes;
            WindowDelvorant w;
            w.resize(1000, 700);
            w.show();
            w.activateWindow();
            QApplication::setActiveWindow(&w);
            QVERIFY(QTest::qWaitForWindowActive(&w));
            openTraced(w, file, "books", writes);
            DataGrid* grid = w.ListboxDaten();
            const bool blob = note.startsWith("You");
            if (run)
                typeAndRun(w, sql);
            else if (!sql.isEmpty())
                w.SearchControlSQLdaten()->setText(sql);
            if (note.startsWith("The record"))
                QVERIFY(runBound(file, "UPDATE books SET \"my col\" = 'elsewhere' WHERE id = 12", {}));
            const int column = blob ? 3 : 1;
            const QString stored = grid->cell(0, column);
            if (blob) {
                // A double-click on binary data explains at once; Return opens it.
                grid->setListIndex(0);
                grid->editCell(0, column);
            } else {
                const QPoint at = grid->visualRect(grid->model()->index(0, column)).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            }
            auto* editor = qobject_cast<QLineEdit*>(grid->editorWidget());
            QVERIFY(editor);
            // The editor has the focus, which the note takes from it.
            QTRY_VERIFY(editor->hasFocus());
            QTest::keyClick(editor, Qt::Key_End);
            QTest::keyClicks(editor, "typed");
            NoteCloser closer(escape, grid);
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(closer.texts.size(), 1);
            QCOMPARE(closer.texts.first(), note);
            // The note waits for the editor to close: shown while the grid is
            // still committing it, its event loop deletes the editor under the grid.
            QVERIFY(!closer.editorOpenWhenShown);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCoreApplication::processEvents();
            QVERIFY(!grid->editorWidget());
            QCOMPARE(grid->cell(0, column), stored);
            QVERIFY(writes.isEmpty());
            w.DatabaseClose();
        }
        DialogSeam::install(std::move(previous));
        QCOMPARE(query(file, QString(), "SELECT title || hex(data) FROM books WHERE id = 12"),
                 QString("Atlas00FF10"));
        QCOMPARE(query(file, QString(), "SELECT name FROM emp WHERE id = 1"), QString("boss"));
    }
};

QTEST_MAIN(TestGridWrites)
#include "tst_gridwrites.moc"
