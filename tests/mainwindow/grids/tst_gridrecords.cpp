#include "controls/classbuttons.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {

// Genres by their INTEGER PRIMARY KEY, a table WITHOUT ROWID whose key has a
// default, and a table whose trigger ignores every record past the third.
const char* kNewRecordFixture =
    "CREATE TABLE Genre (GenreId INTEGER PRIMARY KEY, Name TEXT);"
    "INSERT INTO Genre VALUES (1, 'Rock'), (2, 'Jazz'), (3, 'Metal'),"
    "  (4, 'Alternative & Punk'), (5, 'Blues'), (6, 'Latin');"
    "CREATE TABLE Pair (k TEXT PRIMARY KEY DEFAULT 'new', v TEXT) WITHOUT ROWID;"
    "INSERT INTO Pair VALUES ('a', '1');"
    "CREATE TABLE Mood (id INTEGER PRIMARY KEY, name TEXT);"
    "INSERT INTO Mood VALUES (1, 'calm'), (2, 'wild');"
    "CREATE TRIGGER mood_full BEFORE INSERT ON Mood WHEN (SELECT count(*) FROM Mood) >= 3"
    "  BEGIN SELECT RAISE(IGNORE); END;";

// Parents whose children go with them, a log that a trigger fills with every new
// parent, and a table of its own.
const char* kCountFixture =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
    "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c');"
    "CREATE TABLE child (tid INTEGER REFERENCES t(id) ON DELETE CASCADE);"
    "INSERT INTO child VALUES (1), (1), (3);"
    "CREATE TABLE log (what TEXT);"
    "CREATE TRIGGER t_log AFTER INSERT ON t BEGIN INSERT INTO log VALUES ('added'); END;"
    "CREATE TABLE other (x);"
    "INSERT INTO other VALUES (1);";

// Every statement that counts a table's records, as the window sent it.
int traceCounts(unsigned, void* context, void*, void* text)
{
    if (QString::fromUtf8(static_cast<const char*>(text)).startsWith(QLatin1String("SELECT COUNT(*)")))
        ++*static_cast<int*>(context);
    return 0;
}

} // namespace

// The + button opens its editor on the record it added, wherever the grid's
// statement puts it, and the schema list's record counts follow the window's
// own writes.
class TestGridRecords : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    QString freshFile(const char* sql)
    {
        const QString file = dir_.filePath(QStringLiteral("r%1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), QString::fromUtf8(sql)) ? file : QString();
    }

    static QString genres(const QString& file)
    {
        return query(file, QString(),
                     "SELECT group_concat(GenreId || ':' || ifnull(Name, ''), ',') "
                     "FROM (SELECT * FROM Genre ORDER BY GenreId)");
    }

    static QStringList counts(WindowDelvorant& w)
    {
        QStringList out;
        for (const char* table : {"t", "child", "log", "other"})
            out << w.schemaList()->cell(rowNamed(w.schemaList(), table), 1);
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // The value typed into the opened editor goes into the new record, never into
    // the one shown last. Where no row can be opened on it, a note says where the
    // record went and nothing else changes.
    void newRecordOpensOnItsRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("statement"); // empty: the table's own SELECT
        QTest::addColumn<int>("openedRow");     // -1: no editor
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("explained");
        const QString place = GridTexts::newRecordPlace("Genre", 7);
        QTest::newRow("whole table") << "Genre" << "" << 6 << "" << "";
        QTest::newRow("sorted by name") << "Genre" << "SELECT * FROM Genre ORDER BY Name" << 0
                                        << "" << "";
        QTest::newRow("sorted into the middle")
            << "Genre" << "SELECT * FROM Genre ORDER BY GenreId % 2 DESC, GenreId" << 3 << "" << "";
        QTest::newRow("filtered out")
            << "Genre" << "SELECT * FROM Genre WHERE GenreId < 5" << -1
            << GridTexts::newRecordNotShownNote()
            << place + " " + GridTexts::newRecordNotShownExplanation();
        QTest::newRow("rows without rowids")
            << "Genre" << "SELECT Name FROM Genre ORDER BY Name" << -1
            << GridTexts::newRecordNotOpenedNote() << place + " " + GridTexts::noRowidExplanation();
        QTest::newRow("table without rowid") << "Pair" << "" << -1 << GridTexts::newRecordNotOpenedNote()
                                             << GridTexts::noRowidExplanation();
    }
    void newRecordOpensOnItsRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, statement);
        QFETCH(int, openedRow);
        QFETCH(QString, note);
        QFETCH(QString, explained);
        const QString file = freshFile(kNewRecordFixture);
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, table, writes);
        if (!statement.isEmpty())
            typeAndRun(w, statement);
        const QString pairs = query(file, QString(), "SELECT group_concat(k || '=' || v) FROM Pair");

        w.BevelButtonNewRecord()->MouseAction();
        QCOMPARE(writes, QStringList{"INSERT INTO [" + table + "] default values"});
        DataGrid* grid = w.ListboxDaten();
        if (openedRow < 0) {
            QVERIFY(!grid->editorWidget());
            QCOMPARE(seam->callsOf("message").size(), 1);
            QCOMPARE(seam->calls.last().text, note);
            QCOMPARE(seam->calls.last().informative, explained);
            if (table == "Genre")
                QCOMPARE(genres(file), QString("1:Rock,2:Jazz,3:Metal,4:Alternative & Punk,"
                                               "5:Blues,6:Latin,7:"));
            else
                QCOMPARE(query(file, QString(), "SELECT group_concat(k || '=' || ifnull(v, ''))"
                                                " FROM Pair"),
                         pairs + ",new=");
            return;
        }
        // The new record's row is selected, in view, and opened on its first column.
        QCOMPARE(grid->listIndex(), openedRow);
        QCOMPARE(grid->cell(openedRow, 0), QString("7"));
        QVERIFY(grid->editorWidget());
        QVERIFY(grid->visualRect(grid->model()->index(openedRow, 0))
                    .contains(grid->editorWidget()->geometry().center()));
        QVERIFY(grid->viewport()->rect().contains(grid->editorWidget()->geometry().center()));
        auto* editor = qobject_cast<QLineEdit*>(grid->editorWidget());
        QVERIFY(editor);
        editor->setText("40");
        QVERIFY(confirmEdit(grid));
        QCOMPARE(genres(file), QString("1:Rock,2:Jazz,3:Metal,4:Alternative & Punk,5:Blues,6:Latin,40:"));
        QVERIFY(seam->calls.isEmpty());
    }

    // A record that a trigger ignored was not added: the connection's last rowid
    // still names the record added before it, which no editor is opened on.
    void ignoredRecordOpensNothing()
    {
        const QString file = freshFile(kNewRecordFixture);
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "Mood", writes);
        DataGrid* grid = w.ListboxDaten();
        w.BevelButtonNewRecord()->MouseAction();
        QVERIFY(grid->editorWidget());
        QCOMPARE(grid->cell(grid->listIndex(), 0), QString("3"));
        QTest::keyClick(grid->editorWidget(), Qt::Key_Escape);
        QVERIFY(!grid->editorWidget());

        w.BevelButtonNewRecord()->MouseAction();
        QCOMPARE(writes.size(), 2);
        QVERIFY(!grid->editorWidget());
        QCOMPARE(grid->rows(), 3);
        QVERIFY(seam->calls.isEmpty());
        QCOMPARE(query(file, QString(), "SELECT group_concat(id || ':' || ifnull(name, '')) FROM Mood"),
                 QString("1:calm,2:wild,3:"));
    }

    // Added and deleted records, those of triggers and foreign-key actions too,
    // and records written by typed statements in either SQL field, or brought back
    // by a typed ROLLBACK: every table row shows its count again, and the list
    // keeps its expanded rows and its selection. A statement that only reads
    // counts nothing.
    void recordCountsFollowTheWindowsWrites()
    {
        const QString file = freshFile(kCountFixture);
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "t", writes);
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("PRAGMA foreign_keys = ON"));
        SchemaListBox* list = w.schemaList();
        const int other = rowNamed(list, "other");
        list->setRowExpanded(other, true);
        QVERIFY(list->isRowExpanded(other));
        const int selected = list->listIndex();
        QCOMPARE(list->cell(selected, 0), QString("t"));
        QCOMPARE(counts(w), QStringList({"3 Records", "3 Records", "", "1 Records"}));

        w.BevelButtonNewRecord()->MouseAction();
        QTest::keyClick(w.ListboxDaten()->editorWidget(), Qt::Key_Escape);
        QCOMPARE(counts(w), QStringList({"4 Records", "3 Records", "1 Records", "1 Records"}));

        DataGrid* grid = w.ListboxDaten();
        grid->setListIndex(gridRow(grid, "1"));
        seam->answerQuestion(true);
        w.BevelButtonDeleteRecord()->MouseAction();
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM child"), QString("1"));
        QCOMPARE(counts(w), QStringList({"3 Records", "1 Records", "1 Records", "1 Records"}));

        typeAndRun(w, "DELETE FROM other");
        QCOMPARE(counts(w), QStringList({"3 Records", "1 Records", "1 Records", ""}));
        w.SearchControlSQLsubdaten()->setText("INSERT INTO other VALUES (2), (3) RETURNING x");
        w.SearchControlSQLsubdaten_Suche();
        QCOMPARE(counts(w), QStringList({"3 Records", "1 Records", "1 Records", "2 Records"}));

        // Inside a typed BEGIN the counts show what the window sees; the
        // ROLLBACK takes the new record away again.
        typeAndRun(w, "BEGIN");
        typeAndRun(w, "SELECT * FROM t");
        w.BevelButtonNewRecord()->MouseAction();
        QTest::keyClick(w.ListboxDaten()->editorWidget(), Qt::Key_Escape);
        QCOMPARE(counts(w), QStringList({"4 Records", "1 Records", "2 Records", "2 Records"}));
        typeAndRun(w, "ROLLBACK");
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());
        QCOMPARE(counts(w), QStringList({"3 Records", "1 Records", "1 Records", "2 Records"}));

        QCOMPARE(list->listIndex(), selected);
        QVERIFY(list->isRowExpanded(rowNamed(list, "other")));
        QCOMPARE(list->cell(rowNamed(list, "other") + 1, 0), QString("x"));

        int countStatements = 0;
        sqlite3_trace_v2(w.MyDatabaseSQlite->handle(), SQLITE_TRACE_STMT, traceCounts, &countStatements);
        typeAndRun(w, "SELECT * FROM t WHERE id > 2");
        QCOMPARE(grid->rows(), 2);
        QCOMPARE(countStatements, 0);
        QVERIFY(seam->unexpected.isEmpty());
    }
};

QTEST_MAIN(TestGridRecords)
#include "tst_gridrecords.moc"
