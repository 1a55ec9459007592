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

// The schema list's record counts follow the window's own writes.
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

    static QStringList counts(WindowDelvorant& w)
    {
        QStringList out;
        for (const char* table : {"t", "child", "log", "other"})
            out << w.schemaList()->cell(rowNamed(w.schemaList(), table), 1);
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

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
