/*
 * Drives a real main window over temporary SQLite files and checks what cell edits, grid keys and
 * the record buttons do to the stored rows. A test makes its own database with freshFile, puts
 * scripted dialogs in place before the window exists, and loads a table with openTraced, which
 * gathers the window's write statements in a string list. It then acts through the grid or the
 * window's handlers and compares that list, the cell texts and the recorded notes with what it
 * expects. What the file finally holds is read back by path with query, apart from the window's
 * own database object. Functions ending in _data supply the rows that the test of the same name
 * fetches.
 */
#include "app/helpers.h"
#include "controls/classbuttons.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"

#include <sqlite3.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {

// A seam whose notes, like a real modal note, take the focus from an open cell
// editor, which asks the grid to commit it again.
class FocusStealingDialogs : public ScriptedDialogs
{
public:
    // Not owned. While it is null a note is recorded and nothing else happens, so it has to be
    // reset before the window that owns the grid is destroyed.
    DataGrid* grid = nullptr;
    // Runs while the commit that raised the note is still on the stack, so the signal sent below
    // is a second commit nested in the first. If the grid acted on it, the same failing edit would
    // come back here and be recorded again.
    void message(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                 const QString& informative) override
    {
        // Recording comes before the nested commit, so the first note is already counted when a
        // repeated one could arrive.
        ScriptedDialogs::message(parent, icon, text, informative);
        // The editor may be closed already when a note appears, for example when no cell was being
        // edited; there is then nothing to commit. The grid and the delegate live in this thread,
        // so the call by name runs at once and not from the event loop.
        if (grid && grid->editorWidget())
            QMetaObject::invokeMethod(grid->itemDelegate(), "commitData",
                                      Q_ARG(QWidget*, grid->editorWidget()));
    }
};

// The values are picked for the edge cases of the tests. The ids of books start at 12, so a row
// index cannot pass for a rowid; the CHECK gives the engine an edit to refuse; "my col" and
// "order" need quoting. In notes the record 'b' goes in first and gets rowid 1, 'a' gets 2. A
// table WITHOUT ROWID and a view give rows that have no rowid to write by. Changing ids or the
// order of the inserts changes the statements expected below.
const char* kFixture =
    "CREATE TABLE books (id INTEGER PRIMARY KEY, title TEXT CHECK (title <> 'bad'),"
    " \"my col\" TEXT, \"order\" TEXT, data BLOB);"
    "INSERT INTO books VALUES (12, 'Atlas', 'x', 'o', X'00FF10');"
    "INSERT INTO books VALUES (13, 'paris', NULL, NULL, NULL);"
    "INSERT INTO books VALUES (14, 'O''Brien', 'y', NULL, 'text blob');"
    "CREATE TABLE notes (code TEXT PRIMARY KEY, body TEXT);"
    "INSERT INTO notes VALUES ('b', 'second'), ('a', 'first');"
    "CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT) WITHOUT ROWID;"
    "INSERT INTO kv VALUES ('a', '1');"
    "CREATE TABLE emp (id INTEGER PRIMARY KEY, name TEXT, mgr INTEGER);"
    "INSERT INTO emp VALUES (1, 'boss', NULL), (2, 'worker', 1);"
    "CREATE VIEW v_books AS SELECT id, title FROM books;";

} // namespace

// Editing cells in place, the keys of the grids and the record buttons, checked
// against the statements the engine receives and the rows it keeps.
class TestGridEdit : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Counts up over the whole run, so each call of freshFile gets a path of its own and no data
    // row sees the edits of an earlier one.
    int files_ = 0;

    // Builds a database from the given SQL, or from the shared fixture, and returns its path. An
    // empty string means that makeDatabase reported a failure.
    QString freshFile(const char* sql = kFixture)
    {
        // The counter is raised before it is used, so the first file is g1.sqlite and the next
        // g2.sqlite.
        const QString file = dir_.filePath(QStringLiteral("g%1.sqlite").arg(++files_));
        if (!makeDatabase(file, QString(), QString::fromUtf8(sql)))
            return QString();
        return file;
    }

private slots:
    // When this check fails, Qt Test runs none of the test functions, so they can rely on the
    // directory being there.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // The column "statement" is the exact text expected in the trace. The column "stored" is a
    // query that reads the value back, not the value itself.
    void writesTheUpdate_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("stored");

        QTest::newRow("quotes doubled") << "title" << "Children's Atlas"
                                        << "UPDATE [books] SET title = 'Children''s Atlas' WHERE rowid = '12'"
                                        << "SELECT title FROM books WHERE id = 12";
        // A name that cannot stand bare in SQL is put in brackets, while title in the row above
        // stays as it is. The keyword order in the next row needs the same treatment.
        QTest::newRow("name with a blank") << "my col" << "z"
                                           << "UPDATE [books] SET [my col] = 'z' WHERE rowid = '12'"
                                           << "SELECT \"my col\" FROM books WHERE id = 12";
        QTest::newRow("keyword") << "order" << "p"
                                 << "UPDATE [books] SET [order] = 'p' WHERE rowid = '12'"
                                 << "SELECT \"order\" FROM books WHERE id = 12";
        // Clearing a cell has to write empty text and not NULL. The query goes through quote(),
        // which gives two quote characters for empty text and the word NULL for a null, so the two
        // can be told apart.
        QTest::newRow("cleared is empty text") << "title" << ""
                                               << "UPDATE [books] SET title = '' WHERE rowid = '12'"
                                               << "SELECT quote(title) FROM books WHERE id = 12";
    }

    // Looks the column up by its heading, edits the record with id 12 and follows the value
    // through three places: the statement sent, the cell shown and the row in the file.
    void writesTheUpdate()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, statement);
        QFETCH(QString, stored);
        const QString file = freshFile();
        ScopedDialogs seam;
        QStringList writes;
        {
            WindowDelvorant w;
            openTraced(w, file, "books", writes);
            DataGrid* grid = w.ListboxDaten();
            QCOMPARE(w.SearchControlSQLdaten()->text(), QString("SELECT * FROM [books]"));
            // Ends at the matching heading, or at columns() when no heading matches. In the
            // fixture "title" gives 1 and "order" gives 3.
            int c = 0;
            while (c < grid->columns() && grid->result().heading(c) != column)
                ++c;
            const int r = gridRow(grid, "12");
            QVERIFY(editTo(grid, r, c, text));
            QCOMPARE(writes, QStringList{statement});
            QCOMPARE(grid->cell(r, c), text);
            QVERIFY(seam->calls.isEmpty());
            // The database is closed and the window destroyed at the end of this block, so the
            // query after it reads what was really kept in the file.
            w.DatabaseClose();
        }
        // For the cleared cell the query returns the quoted form, which is why two quote
        // characters are expected there in place of the empty text.
        QCOMPARE(query(file, QString(), stored), text.isEmpty() ? QString("''") : text);
    }

    // The comparison of old and new text must be exact. Confirming "paris" again sends nothing,
    // but "Paris" differs in one capital and is written. The list is not cleared in between, so
    // its single entry also proves that the first edit left no trace.
    void unchangedWritesNothingAndCaseIsAChange()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "books", writes);
        DataGrid* grid = w.ListboxDaten();
        const int r = gridRow(grid, "13");
        QVERIFY(editTo(grid, r, 1, "paris"));
        QVERIFY(writes.isEmpty());
        QVERIFY(editTo(grid, r, 1, "Paris"));
        QCOMPARE(writes, QStringList{"UPDATE [books] SET title = 'Paris' WHERE rowid = '13'"});
    }

    void rowsAreFoundByTheirKeptRowid()
    {
        const QString file = freshFile();
        // Two windows are used in turn on one file: the first edits a text key, which is separate
        // from the rowid, the second an INTEGER PRIMARY KEY, which in SQLite is the rowid itself.
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "notes", writes);
        DataGrid* grid = w.ListboxDaten();
        QVERIFY(grid->result().hasRowids());
        // Column 0 holds the text key; the write goes by the record's rowid.
        const int r = gridRow(grid, "a");
        QVERIFY(editTo(grid, r, 1, "one"));
        // 'a' was inserted second, so its rowid is 2 although its key is text. Taking column 0 as
        // the rowid would have produced WHERE rowid = 'a', which matches no record.
        QCOMPARE(writes, QStringList{"UPDATE [notes] SET body = 'one' WHERE rowid = '2'"});

        // A new key in column 0 still finds its record.
        writes.clear();
        QVERIFY(editTo(grid, r, 0, "c"));
        QVERIFY(editTo(grid, r, 1, "three"));
        QCOMPARE(writes, QStringList({"UPDATE [notes] SET code = 'c' WHERE rowid = '2'",
                                      "UPDATE [notes] SET body = 'three' WHERE rowid = '2'"}));

        // A new INTEGER PRIMARY KEY moves the record, and the row follows it.
        WindowDelvorant w2;
        QStringList writes2;
        openTraced(w2, file, "books", writes2);
        DataGrid* books = w2.ListboxDaten();
        const int b = gridRow(books, "12");
        QVERIFY(editTo(books, b, 0, "20"));
        QVERIFY(editTo(books, b, 1, "Moved"));
        // The first statement must still address 12, the rowid before the change, and the second
        // must address 20. If the grid kept 12 after the first edit, the title would be written to
        // no record at all.
        QCOMPARE(writes2, QStringList({"UPDATE [books] SET id = '20' WHERE rowid = '12'",
                                       "UPDATE [books] SET title = 'Moved' WHERE rowid = '20'"}));
        QCOMPARE(query(file, QString(), "SELECT title FROM books WHERE id = 20"), QString("Moved"));
    }

    // Values longer than a line editor keeps by default are opened, kept and
    // written whole.
    void longValuesEditWhole_data()
    {
        QTest::addColumn<int>("length");
        // QLineEdit accepts 32767 characters unless told otherwise, so this is the first length it
        // would cut. The next row is 100 * 1024, one character less than the value that
        // refusedEdits expects to see as a size placeholder.
        QTest::newRow("32,768") << 32768;
        QTest::newRow("102,400") << 102400;
    }

    void longValuesEditWhole()
    {
        QFETCH(int, length);
        QString value;
        // Adds one digit per pass, so the loop stops exactly at the wanted length. The repeating
        // digits 0 to 9 make a lost or shifted part visible in the comparison, which a run of one
        // letter would not.
        for (int i = 0; value.size() < length; ++i)
            value += QString::number(i % 10);
        const QString file = freshFile("CREATE TABLE t (a TEXT);");
        QVERIFY(runBound(file, "INSERT INTO t VALUES (?)", {value}));
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "t", writes);
        DataGrid* grid = w.ListboxDaten();
        QVERIFY(grid->isCellEditable(0, 0));

        // Opened and confirmed unchanged: nothing is written.
        grid->editCell(0, 0);
        auto* editor = qobject_cast<QLineEdit*>(grid->editorWidget());
        QVERIFY(editor);
        // A shortened text would already differ from the stored value here, and confirming it
        // could then be taken for a change and cut the record.
        QCOMPARE(editor->text().size(), length);
        QVERIFY(confirmEdit(grid));
        QVERIFY(writes.isEmpty());

        // Typed at the end: the whole value and the typed text are stored.
        grid->editCell(0, 0);
        // The editor is fetched again because the earlier one was closed by the confirmation and
        // its pointer must not be used any more.
        editor = qobject_cast<QLineEdit*>(grid->editorWidget());
        // End drops a selection and puts the cursor behind the last character. Without it the
        // typed text could replace the value or land inside it.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, "!?");
        QVERIFY(confirmEdit(grid));
        QCOMPARE(writes.size(), 1);
        w.DatabaseClose();
        QCOMPARE(query(file, QString(), "SELECT a FROM t"), value + "!?");
        QVERIFY(seam->calls.isEmpty());
    }

    // A blob shows as its digits and is never written as text, whatever its bytes;
    // a text value is written back as text.
    void blobsStayBlobs()
    {
        // Three rows are blobs of different kinds: bytes that are not printable, zeros, and the
        // letters of 'plain' stored as a blob. The fourth is text, since a column declared BLOB
        // does not convert what is put into it. What counts is the type of the stored value, not
        // the column's declaration or whether the bytes could be read as text.
        const QString file = freshFile("CREATE TABLE b (id INTEGER PRIMARY KEY, v BLOB);"
                                       "INSERT INTO b VALUES (1, x'00010203'), (2, zeroblob(4)),"
                                       " (3, CAST('plain' AS BLOB)), (4, 'a text');");
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "b", writes);
        DataGrid* grid = w.ListboxDaten();
        const QStringList shown = {"X'00010203'", "X'00000000'", "X'706C61696E'", "a text"};
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(grid->cell(r, 1), shown.at(r));
            // Just the last row, the text value, may be edited.
            QCOMPARE(grid->isCellEditable(r, 1), r == 3);
        }
        for (int r = 0; r < 3; ++r) {
            // The edit goes through the editor even though the cell is not editable. The refusal
            // comes on the commit, with a note, and the cell must go back to the digits.
            QVERIFY(editTo(grid, r, 1, "typed"));
            QCOMPARE(grid->cell(r, 1), shown.at(r));
            QCOMPARE(seam->calls.last().text, QString("You can not change this cell!"));
        }
        QVERIFY(writes.isEmpty());
        QVERIFY(editTo(grid, 3, 1, "another text"));
        QCOMPARE(writes.size(), 1);
        // Reads type and bytes together: a blob that was written back as text would keep its bytes
        // but change its type. The last entry is the hex form of "another text".
        QCOMPARE(query(file, QString(), "SELECT typeof(v) || ':' || hex(v) FROM b ORDER BY id"),
                 QString("blob:00010203,blob:00000000,blob:706C61696E,text:616E6F746865722074657874"));
    }

    // Edits and deletions reach the one record of their row: a generated column
    // that takes the name rowid, a key that is not the rowid though it looks like
    // one, and keys that the engine turns into other numbers.
    void editsReachTheirOwnRecord()
    {
        // In g the declared column hides the engine's own rowid and is 1 in each row, so a WHERE
        // on that name would hit all three records. In d the word DESC after INTEGER PRIMARY KEY
        // keeps x from being the rowid, a special case of SQLite: x = 2 has rowid 1 and x = 1 has
        // rowid 2, just crossed over.
        const QString file = freshFile(
            "CREATE TABLE g (a TEXT, rowid INTEGER GENERATED ALWAYS AS (1) VIRTUAL);"
            "INSERT INTO g (a) VALUES ('x'), ('y'), ('z');"
            "CREATE TABLE d (x INTEGER PRIMARY KEY DESC, v TEXT);"
            "INSERT INTO d VALUES (2, 'two'), (1, 'one');");
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "g", writes);
        DataGrid* grid = w.ListboxDaten();
        QVERIFY(editTo(grid, gridRow(grid, "y"), 0, "Y"));
        grid->setListIndex(gridRow(grid, "z"));
        seam->answerQuestion(true);
        w.BevelButtonDeleteRecord_MouseAction();
        // Only y became Y and only z is gone. The capital sorts before the small letter, hence
        // "Y,x".
        QCOMPARE(query(file, QString(), "SELECT a FROM g ORDER BY a"), QString("Y,x"));

        // x is a column of its own, not the rowid: a statement that reads x first
        // leaves its rows without rowids, and its edits write nothing.
        openTraced(w, file, "d", writes);
        typeAndRun(w, "SELECT x, v FROM d");
        QVERIFY(!grid->result().hasRowids());
        QVERIFY(editTo(grid, gridRow(grid, "1"), 1, "wrong"));
        // Had the 1 in column 0 been used as a rowid, the edit would have reached the record with
        // x = 2 and left "2wrong" here.
        QCOMPARE(query(file, QString(), "SELECT x || v FROM d"), QString("2two,1one"));
        // Loads the table again by its own statement, and the rows have their rowids back. The
        // edit and the deletion below must then reach the right one of the two crossed records.
        w.DatabaseDaten("d", "SELECT * FROM [d]");
        QVERIFY(grid->result().hasRowids());
        QVERIFY(editTo(grid, gridRow(grid, "1"), 1, "ONE"));
        grid->setListIndex(gridRow(grid, "2"));
        seam->answerQuestion(true);
        w.BevelButtonDeleteRecord_MouseAction();
        QCOMPARE(query(file, QString(), "SELECT x || v FROM d"), QString("1ONE"));
    }

    // The typed texts are numbers that SQLite turns into integers when it stores them in an
    // INTEGER PRIMARY KEY. The grid has to go on with the stored integer, since the text as typed
    // is not the record's key.
    void movedKeysKeepTheirRecord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("3.0") << "3.0" << "3";
        QTest::newRow("1e3") << "1e3" << "1000";
        QTest::newRow("7.") << "7." << "7";
    }

    void movedKeysKeepTheirRecord()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const QString file = freshFile("CREATE TABLE k (id INTEGER PRIMARY KEY, v TEXT);"
                                       "INSERT INTO k VALUES (1, 'a'), (2, 'b');");
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "k", writes);
        DataGrid* grid = w.ListboxDaten();
        const int a = gridRow(grid, "1");
        const int b = gridRow(grid, "2");
        // a moves away, b takes a's old key, then a's row is edited again.
        QVERIFY(editTo(grid, a, 0, typed));
        // With "3.0" typed, the first record moves from 1 to 3 and the second takes the free 1. If
        // the first row still carried its old rowid, the last edit would put "A" into the second
        // record; the expected result is "1b,3A".
        QVERIFY(editTo(grid, b, 0, "1"));
        QVERIFY(editTo(grid, a, 1, "A"));
        QCOMPARE(query(file, QString(), "SELECT id || v FROM k ORDER BY id"),
                 QString("1b,") + stored + "A");
        QVERIFY(seam->calls.isEmpty());
    }

    // Double-clicking a cell while the SQL field holds a statement about another
    // table opens it; the table test speaks when the changed cell closes, and
    // the cell shows the stored value again.
    void tableTestComesFirst()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        // The window is given a size and shown because this test clicks at a position inside the
        // grid, and the cell must have a visible place there.
        w.resize(1000, 700);
        w.show();
        openTraced(w, file, "books", writes);
        typeAndRun(w, "SELECT id, name FROM emp");
        DataGrid* grid = w.ListboxDaten();
        // The rows come from emp while books is the current table, so the cell counts as not
        // editable although it can be opened.
        QVERIFY(!grid->isCellEditable(0, 1));
        const QPoint at = grid->visualRect(grid->model()->index(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        // Opening alone raises no note; the check is due when the changed text is committed.
        QVERIFY(seam->calls.isEmpty());
        auto* editor = qobject_cast<QLineEdit*>(grid->editorWidget());
        QVERIFY(editor);
        editor->setText("changed");
        QVERIFY(confirmEdit(grid));
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(seam->calls.last().text, QString("Table not in SQL query!"));
        QCOMPARE(grid->cell(0, 1), QString("boss"));
        QVERIFY(writes.isEmpty());

        // The table test passes, the column cannot be written: the note explains it.
        typeAndRun(w, "SELECT books.id, emp.name FROM books JOIN emp");
        // This statement names books, so the table test has no objection, but the joined rows
        // belong to no single record. Unlike before, the double click opens no editor and the note
        // comes straight away.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!grid->editorWidget());
        QCOMPARE(seam->calls.last().text, QString("This record can not be changed here."));
    }

    // The column "rowids" says whether the rows may be written. True needs a plain selection of
    // records from books with the rowid, or id which is the same number, in column 0.
    void typedStatements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("rowids");

        QTest::newRow("key first") << "SELECT id, title FROM books WHERE id > 0" << true;
        QTest::newRow("rowid first") << "SELECT rowid, title FROM books" << true;
        // The title stands in column 0 here, so there is no rowid to take from it even though id
        // is selected too.
        QTest::newRow("key not first") << "SELECT title, id FROM books" << false;
        QTest::newRow("aggregate") << "SELECT id, count(*) FROM books GROUP BY title" << false;
        // Grouped rows are read-only, whatever stands between the words; the
        // words in a string or a comment group nothing.
        QTest::newRow("grouped, a comment between") << "SELECT id, title FROM books GROUP/**/BY id" << false;
        QTest::newRow("group by in a string") << "SELECT id, title FROM books WHERE title <> 'group by'"
                                              << true;
        QTest::newRow("group by in a comment") << "SELECT id, title FROM books /* group by title */" << true;
        QTest::newRow("join") << "SELECT books.id, emp.name FROM books JOIN emp" << false;
        // Column 0 is a key of emp, but a row is made of two records of that table and must stay
        // read-only.
        QTest::newRow("self join")
            << "SELECT e.id, e.name, m.name FROM emp e JOIN emp m ON m.id = e.mgr" << false;
        // The ids are valid keys, but of emp. Taken for rowids of books they would direct an edit
        // to the wrong table.
        QTest::newRow("other table") << "SELECT id, name FROM emp" << false;
    }

    // A typed statement keeps rowids only when its column 0 is the current
    // table's rowid and its rows are that table's records.
    void typedStatements()
    {
        QFETCH(QString, sql);
        QFETCH(bool, rowids);
        const QString file = freshFile();
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        // The self join is the one statement with "emp e" in it and is run with emp as the current
        // table. Its refusal therefore has to come from the join and not from a table that is
        // missing in the query.
        openTraced(w, file, sql.contains("emp e") ? "emp" : "books", writes);
        DataGrid* grid = w.ListboxDaten();
        typeAndRun(w, sql);
        QCOMPARE(w.SearchControlSQLdaten()->text(), sql);
        QVERIFY(grid->rows() > 0);
        // Both answers must agree: without rowids the cell next to the key is read-only, with them
        // it can be written.
        QCOMPARE(grid->result().hasRowids(), rowids);
        QCOMPARE(grid->isCellEditable(0, 1), rowids);

        // Return opens column 1 whatever it is; a changed text that cannot be
        // written comes back with a note.
        grid->setListIndex(0);
        const QString before = grid->cell(0, 1);
        QTest::keyClick(grid, Qt::Key_Return);
        auto* editor = qobject_cast<QLineEdit*>(grid->editorWidget());
        QVERIFY(editor);
        editor->setText("changed");
        QVERIFY(confirmEdit(grid));
        if (rowids) {
            QCOMPARE(writes.size(), 1);
            QCOMPARE(grid->cell(0, 1), QString("changed"));
        } else {
            QVERIFY(writes.isEmpty());
            QCOMPARE(seam->callsOf("message").size(), 1);
            const QString note = seam->callsOf("message").at(0).text;
            // Which of the two notes appears depends on whether the statement passes the table
            // test, so both are accepted.
            QVERIFY2(note == "This record can not be changed here." || note == "Table not in SQL query!",
                     qPrintable(note));
            if (note == "This record can not be changed here.")
                QCOMPARE(grid->cell(0, 1), before);
        }
    }

    void refusedEdits()
    {
        // One character more than 100 * 1024, the longest value that longValuesEditWhole still
        // opens and stores whole. The grid shows a placeholder instead, and writing that text back
        // would destroy the value.
        QString long1 = QString(102401, QChar('x'));
        const QString file = freshFile();
        QVERIFY(runBound(file, "INSERT INTO books (id, title) VALUES (15, ?)", {long1}));
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "books", writes);
        DataGrid* grid = w.ListboxDaten();

        // A size placeholder: its text comes back with the note.
        const int r = gridRow(grid, "15");
        QCOMPARE(grid->cell(r, 1), QString("100 KB, BLOB or TEXT"));
        QVERIFY(!grid->isCellEditable(r, 1));
        QVERIFY(editTo(grid, r, 1, "short"));
        QCOMPARE(grid->cell(r, 1), QString("100 KB, BLOB or TEXT"));
        QCOMPARE(seam->calls.last().text, QString("You can not change this cell!"));
        QCOMPARE(seam->calls.last().informative, QString("100 KB, BLOB or TEXT"));

        // Binary data shows its digits and stays binary.
        const int b = gridRow(grid, "12");
        QCOMPARE(grid->cell(b, 4), QString("X'00FF10'"));
        QVERIFY(!grid->isCellEditable(b, 4));
        QVERIFY(editTo(grid, b, 4, "text now"));
        QCOMPARE(grid->cell(b, 4), QString("X'00FF10'"));
        QCOMPARE(seam->calls.last().text, QString("You can not change this cell!"));
        // A blob that is text reads and edits as text.
        QCOMPARE(grid->cell(gridRow(grid, "14"), 4), QString("text blob"));
        QVERIFY(grid->isCellEditable(gridRow(grid, "14"), 4));

        // The engine refuses the value: the cell shows the stored one again.
        const int errors = errorLogCount();
        // 'bad' breaks the CHECK on title. The edit itself completes, the failure goes to the
        // error log, and the cell must not keep a text that the record does not have.
        QVERIFY(editTo(grid, b, 1, "bad"));
        QCOMPARE(grid->cell(b, 1), QString("Atlas"));
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod),
                 QString("WindowDelvorant.ListboxDaten.CellLostFocus"));

        // A statement about another table in the SQL field: the cell shows the
        // stored value again.
        w.SearchControlSQLdaten()->setText("SELECT * FROM emp");
        QVERIFY(editTo(grid, b, 1, "Globe"));
        QCOMPARE(seam->calls.last().text, QString("Table not in SQL query!"));
        QCOMPARE(grid->cell(b, 1), QString("Atlas"));
        // The refused UPDATE is in the trace because it did reach the engine. It is the only
        // entry, so the placeholder, the blob and the edit under another table's statement were
        // stopped before a statement was sent.
        QCOMPARE(writes, QStringList{"UPDATE [books] SET title = 'bad' WHERE rowid = '12'"});
        QCOMPARE(query(file, QString(), "SELECT title FROM books WHERE id = 12"), QString("Atlas"));
    }

    void viewsAndTablesWithoutRowid()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        // A view has no rowid of its own and kv is declared WITHOUT ROWID, so no statement could
        // address a row by it.
        for (const char* name : {"v_books", "kv"}) {
            openTraced(w, file, name, writes);
            DataGrid* grid = w.ListboxDaten();
            QVERIFY(grid->rows() > 0);
            QVERIFY(!grid->result().hasRowids());
            for (int c = 0; c < grid->columns(); ++c)
                QVERIFY(!grid->isCellEditable(0, c));
        }
        // The window's flag is still true with the read-only rows of kv loaded, so it does not
        // tell whether a cell can be written; isCellEditable does.
        QCOMPARE(w.IsEditable, true);
        QVERIFY(writes.isEmpty());
    }

    // A note that takes the focus during a commit asks for the same commit again. The second
    // request must be ignored, or the user would get the note twice.
    void aNoteDuringTheCommitCommitsOnce()
    {
        const QString file = freshFile();
        auto seam = std::make_unique<FocusStealingDialogs>();
        // The plain pointer is taken before the ownership moves into the seam, and it is valid for
        // as long as this seam stays installed.
        FocusStealingDialogs* notes = seam.get();
        auto previous = DialogSeam::install(std::move(seam));
        {
            QStringList writes;
            WindowDelvorant w;
            openTraced(w, file, "books", writes);
            notes->grid = w.ListboxDaten();
            // Changes the text of the field without running it. The grid keeps the rows of books,
            // and the edit below fails the table test, which raises the note this test needs.
            w.SearchControlSQLdaten()->setText("SELECT * FROM emp");
            QVERIFY(editTo(w.ListboxDaten(), 0, 1, "Globe"));
            QCOMPARE(notes->callsOf("message").size(), 1);
            // Cut before the window and its grid are destroyed at the end of the block, so that a
            // late note finds no dead grid.
            notes->grid = nullptr;
        }
        // The window is gone by now, so nothing of it can still call the seam that is replaced.
        // The pointer notes must not be used after this.
        DialogSeam::install(std::move(previous));
    }

    void tabMovesTheEditor()
    {
        const QString file = freshFile("CREATE TABLE t (a TEXT, b TEXT, c TEXT);"
                                       "INSERT INTO t VALUES ('1', '2', '3'), ('4', '5', '6');"
                                       "CREATE TABLE u (a TEXT);"
                                       "INSERT INTO u VALUES ('x'), ('y');");
        // The long text becomes row 2 of u and 'z' row 3, so a cell that cannot be edited lies
        // between two that can.
        QVERIFY(runBound(file, "INSERT INTO u VALUES (?), ('z')", {QString(102401, QChar('w'))}));
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "t", writes);
        DataGrid* grid = w.ListboxDaten();
        grid->setListIndex(0);

        struct Step
        {
            int row, column;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int toRow, toColumn; // -1: the editor closes
        };
        // Each entry is a start cell, a key and the cell the editor should reach. Tab in the last
        // column goes on in the next row, from (0, 2) to (1, 0), and Shift+Tab goes the same way
        // back. At the two outer corners, (1, 2) forwards and (0, 0) backwards, there is no
        // further cell and the editor closes.
        const Step steps[] = {
            {0, 0, Qt::Key_Tab, Qt::NoModifier, 0, 1},
            {0, 2, Qt::Key_Tab, Qt::NoModifier, 1, 0},
            {1, 0, Qt::Key_Backtab, Qt::ShiftModifier, 0, 2},
            {0, 1, Qt::Key_Backtab, Qt::ShiftModifier, 0, 0},
            {1, 2, Qt::Key_Tab, Qt::NoModifier, -1, -1},
            {0, 0, Qt::Key_Backtab, Qt::ShiftModifier, -1, -1},
        };
        for (const Step& s : steps) {
            grid->editCell(s.row, s.column);
            QWidget* editor = grid->editorWidget();
            QVERIFY(editor);
            QTest::keyClick(editor, s.key, s.modifiers);
            if (s.toRow < 0) {
                QVERIFY(!grid->editorWidget());
                continue;
            }
            QVERIFY(grid->editorWidget());
            // Moving means that a new editor is made for the next cell, so the old pointer is
            // compared but not used again.
            QVERIFY(grid->editorWidget() != editor);
            const QRect at = grid->visualRect(grid->model()->index(s.toRow, s.toColumn));
            QCOMPARE(grid->editorWidget()->geometry().center().y(), at.center().y());
            // The test has no cell index from the editor widget, so its position on the screen
            // tells which cell it belongs to.
            QVERIFY(at.contains(grid->editorWidget()->geometry().center()));
            // Moving the editor leaves the selection alone.
            QCOMPARE(grid->listIndex(), 0);
        }
        if (grid->editorWidget())
            QTest::keyClick(grid->editorWidget(), Qt::Key_Escape);

        // A row without an editable cell stops the wrap.
        openTraced(w, file, "u", writes);
        grid = w.ListboxDaten();
        QVERIFY(!grid->isCellEditable(2, 0));
        grid->editCell(1, 0);
        // Tab closes the editor at row 1 and does not jump over the placeholder to 'z' in row 3,
        // which could be edited.
        QTest::keyClick(grid->editorWidget(), Qt::Key_Tab);
        QVERIFY(!grid->editorWidget());
        QVERIFY(writes.isEmpty());
    }

    // Keys that move the cursor or select inside the text stay in the open editor;
    // what is typed after them lands where they put the cursor and is stored.
    void editorKeysMoveInTheText_data()
    {
        // Key and modifiers travel as plain integers and are turned back into their Qt types when
        // the key is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("stored");

        // The editor opens on "alpha beta gamma" with the cursor before "beta".
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        // In "alpha beta gamma" the positions are 0 for alpha, 6 for beta, 11 for gamma and 16 for
        // the end. With the cursor set to 6, End gives 16 and an exclamation mark typed there is
        // appended.
        QTest::newRow("End") << int(Qt::Key_End) << 0 << 16 << "" << "alpha beta gamma!";
        QTest::newRow("Home") << int(Qt::Key_Home) << 0 << 0 << "" << "!alpha beta gamma";
        QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << 16 << "" << "alpha beta gamma!";
        QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << 0 << "" << "!alpha beta gamma";
        QTest::newRow("Left") << int(Qt::Key_Left) << 0 << 5 << "" << "alpha! beta gamma";
        QTest::newRow("Right") << int(Qt::Key_Right) << 0 << 7 << "" << "alpha b!eta gamma";
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << 0 << "" << "!alpha beta gamma";
        QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << ctrl << 11 << "" << "alpha beta !gamma";
        // With Shift the part from 6 to 16 is selected, so the typed character replaces "beta
        // gamma" and "alpha !" remains.
        QTest::newRow("Shift+End") << int(Qt::Key_End) << shift << 16 << "beta gamma" << "alpha !";
        QTest::newRow("Shift+Home") << int(Qt::Key_Home) << shift << 0 << "alpha " << "!beta gamma";
        QTest::newRow("Ctrl+Shift+End") << int(Qt::Key_End) << (ctrl | shift) << 16 << "beta gamma"
                                        << "alpha !";
        QTest::newRow("Ctrl+Shift+Home") << int(Qt::Key_Home) << (ctrl | shift) << 0 << "alpha "
                                         << "!beta gamma";
        QTest::newRow("Shift+Right") << int(Qt::Key_Right) << shift << 7 << "b" << "alpha !eta gamma";
        QTest::newRow("Ctrl+Shift+Left") << int(Qt::Key_Left) << (ctrl | shift) << 0 << "alpha "
                                         << "!beta gamma";
        // Selects the word together with the blank behind it, positions 6 to 11, so typing over it
        // leaves "alpha !gamma".
        QTest::newRow("Ctrl+Shift+Right") << int(Qt::Key_Right) << (ctrl | shift) << 11 << "beta "
                                          << "alpha !gamma";
    }

    void editorKeysMoveInTheText()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, cursor);
        QFETCH(QString, selected);
        QFETCH(QString, stored);
        const QString file = freshFile("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b TEXT);"
                                       "INSERT INTO t VALUES (1, 'alpha beta gamma', 'x'),"
                                       " (2, 'second', 'y');");
        ScopedDialogs seam;
        QStringList writes;
        {
            WindowDelvorant w;
            openTraced(w, file, "t", writes);
            w.show();
            // The clicks below need a window that is really on the screen, so the test waits for
            // it.
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            DataGrid* grid = w.ListboxDaten();
            // Opened as the user opens it, so the edited cell is the grid's current one.
            const QRect cell = grid->visualRect(grid->model()->index(0, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            auto* editor = qobject_cast<QLineEdit*>(grid->editorWidget());
            QVERIFY(editor);
            QCOMPARE(grid->currentIndex(), grid->model()->index(0, 1));
            editor->setCursorPosition(6);
            QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            // The same pointer shows that the key neither closed the editor nor opened another
            // one. The current index below shows that the grid did not take the key for a move of
            // its own.
            QCOMPARE(grid->editorWidget(), editor);
            QCOMPARE(grid->currentIndex(), grid->model()->index(0, 1));
            QCOMPARE(editor->cursorPosition(), cursor);
            QCOMPARE(editor->selectedText(), selected);
            QVERIFY(writes.isEmpty());
            // Typing shows what the key did to the text: the character goes in at the cursor or
            // takes the place of the selection.
            QTest::keyClicks(editor, "!");
            QVERIFY(confirmEdit(grid));
            QCOMPARE(grid->cell(0, 1), stored);
            QCOMPARE(grid->listIndex(), 0);
            w.DatabaseClose();
        }
        // The neighbouring column and the other record are read as well, so an edit that slipped
        // into the next cell or row would be noticed.
        QCOMPARE(query(file, QString(), "SELECT a || '|' || b FROM t WHERE id = 1"), stored + "|x");
        QCOMPARE(query(file, QString(), "SELECT a FROM t WHERE id = 2"), QString("second"));
        QVERIFY(seam->calls.isEmpty());
    }

    void gridKeys()
    {
        const QString file = freshFile("CREATE TABLE t (a TEXT, b TEXT);"
                                       "INSERT INTO t VALUES ('0','a'),('1','b'),('2','c'),"
                                       "('3','d'),('4','e'),('5','f');"
                                       "CREATE VIEW v AS SELECT a, b FROM t;");
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "t", writes);
        DataGrid* grid = w.ListboxDaten();

        // Rows 2 and 5 selected: the right arrow selects row 3 alone.
        grid->setListIndex(2);
        // Adds row 5 to the selection without dropping row 2. The arrow key must then bring this
        // down to a single row, counted from row 2.
        grid->selectionModel()->select(grid->model()->index(5, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(grid->selCount(), 2);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->selectedRowsDescending(), QList<int>{3});
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->selectedRowsDescending(), QList<int>{2});
        // At the first and the last row the arrows stay where they are and do not wrap round.
        grid->setListIndex(0);
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->listIndex(), 0);
        grid->setListIndex(5);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->listIndex(), 5);

        // Return and End open column 1 of the selected row; keypad Enter does not.
        grid->setListIndex(4);
        // Qt has separate codes for the two keys: Key_Enter is the one on the keypad, Key_Return
        // the one on the main keyboard.
        QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!grid->editorWidget());
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_End}) {
            QTest::keyClick(grid, key);
            QVERIFY(grid->editorWidget());
            const QRect cell = grid->visualRect(grid->model()->index(4, 1));
            QVERIFY(cell.contains(grid->editorWidget()->geometry().center()));
            QTest::keyClick(grid->editorWidget(), Qt::Key_Escape);
            QVERIFY(!grid->editorWidget());
        }

        // In a view's grid the cell opens as well; writing it is refused with a note.
        openTraced(w, file, "v", writes);
        grid = w.ListboxDaten();
        // Row 4 of the view holds 'e' in column 1, the value that must be back in the cell after
        // the refusal.
        grid->setListIndex(4);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(grid->editorWidget());
        auto* editor = qobject_cast<QLineEdit*>(grid->editorWidget());
        editor->setText("changed");
        QVERIFY(confirmEdit(grid));
        QCOMPARE(grid->cell(4, 1), QString("e"));
        QVERIFY(writes.isEmpty());
        QCOMPARE(seam->callsOf("message").size(), 1);
    }

    void newRecord()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "books", writes);
        DataGrid* grid = w.ListboxDaten();
        QVERIFY(w.BevelButtonNewRecord()->isEnabled());

        w.BevelButtonNewRecord_MouseAction();
        // No values are sent, so the engine chooses the key: one above the highest id 14, which
        // makes 15. It appears below as the old text of the opened cell.
        QCOMPARE(writes, QStringList{"INSERT INTO [books] default values"});
        QCOMPARE(grid->rows(), 4);
        QCOMPARE(grid->listIndex(), 3);
        QVERIFY(grid->editorWidget());
        QVERIFY(grid->visualRect(grid->model()->index(3, 0)).contains(grid->editorWidget()->geometry().center()));
        QCOMPARE(w.ListCellOldData, QString("15"));
        // Escape gives up the edit of the cell but not the record, which is already in the table.
        // It is counted again at the end of this test.
        QTest::keyClick(grid->editorWidget(), Qt::Key_Escape);

        // A statement that leaves the new record out: no row is opened, since each
        // shown row is another record; a note says where the new one went.
        typeAndRun(w, "SELECT * FROM books WHERE id < 14");
        writes.clear();
        w.BevelButtonNewRecord_MouseAction();
        // The INSERT is still sent, because the statement names books and passes the table test.
        // The rows shown are 12 and 13, and the new record 16 fails the condition id < 14.
        QCOMPARE(writes.size(), 1);
        QCOMPARE(grid->rows(), 2);
        QCOMPARE(grid->listIndex(), -1);
        QVERIFY(!grid->editorWidget());
        QCOMPARE(seam->calls.last().text, GridTexts::newRecordNotShownNote());
        QVERIFY(seam->calls.last().informative.contains("books with rowid 16"));

        // Another table's statement: nothing is added.
        typeAndRun(w, "SELECT * FROM emp");
        writes.clear();
        w.BevelButtonNewRecord_MouseAction();
        QVERIFY(writes.isEmpty());
        QCOMPARE(seam->calls.last().text, QString("Table not in SQL query!"));
        // Three records of the fixture and the two added above, 15 and 16. The attempt under the
        // statement about emp added none.
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM books"), QString("5"));
    }

    void deleteRecords()
    {
        const QString file = freshFile(
            "PRAGMA foreign_keys = ON;"
            "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
            "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd');"
            "CREATE TABLE child (tid INTEGER REFERENCES t(id));"
            "INSERT INTO child VALUES (4);");
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "t", writes);
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("PRAGMA foreign_keys = ON"));
        DataGrid* grid = w.ListboxDaten();

        // Nothing is selected yet, so the user gets a hint and no statement is sent.
        w.BevelButtonDeleteRecord_MouseAction();
        QCOMPARE(seam->calls.last().text, QString("Please select a record"));

        grid->setListIndex(0);
        // Together with row 0 this selects the ids 1, 3 and 4 and leaves out 2, so the selection
        // has a gap.
        for (int r : {2, 3})
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(w.BevelButtonDeleteRecord()->isEnabled());
        // Answering no must leave all records alone, and the selection is still there for the
        // second try.
        seam->answerQuestion(false);
        w.BevelButtonDeleteRecord_MouseAction();
        QVERIFY(writes.isEmpty());

        // Bottom up; the row still referenced stays, the rows above it go.
        const int errors = errorLogCount();
        seam->answerQuestion(true);
        w.BevelButtonDeleteRecord_MouseAction();
        // Going from the last row up keeps the indexes of the rows still to be deleted valid when
        // a row is taken out. The DELETE of 4 is traced though the foreign key refuses it, and the
        // failure does not stop the other two.
        QCOMPARE(writes, QStringList({"DELETE FROM [t] WHERE rowid = '4'",
                                      "DELETE FROM [t] WHERE rowid = '3'",
                                      "DELETE FROM [t] WHERE rowid = '1'"}));
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod),
                 QString("WindowDelvorant.BevelButtonDeleteRecord"));
        QCOMPARE(grid->rows(), 2);
        QCOMPARE(grid->cell(0, 0), QString("2"));
        QCOMPARE(grid->cell(1, 0), QString("4"));
        QCOMPARE(query(file, QString(), "SELECT id FROM t ORDER BY id"), QString("2,4"));
        // The row left selected shows its related rows once the others are gone.
        QCOMPARE(grid->listIndex(), 1);
        QCOMPARE(w.SearchControlSQLsubdaten()->text(), QString("SELECT * FROM [child] WHERE tid = '4'"));
        // The record count keeps the last load's.
        QCOMPARE(w.BevelButtonRecords()->text(), QString("4 Records"));

        // Rows without rowids are not deleted.
        typeAndRun(w, "SELECT name FROM t");
        // With just the name in column 0 the rows have no rowids, so the deletion ends with a
        // note.
        grid->setListIndex(0);
        writes.clear();
        w.BevelButtonDeleteRecord_MouseAction();
        QVERIFY(writes.isEmpty());
        QCOMPARE(seam->calls.last().text, QString("These records can not be deleted here."));
        // Both queued answers were used up by the two questions asked earlier.
        QCOMPARE(seam->pendingAnswers(), 0);
    }
};

// Supplies main with the application object that widgets need. The generated moc file has to be
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestGridEdit)
#include "tst_gridedit.moc"
