#include "app/moduleglobal.h"
#include "app/windowablaufbalken.h"
#include "mainwindow/windowdelvorant.h"
#include "support/gridfixture.h"
#include "support/tablecopyfixture.h"
#include "transfer/fielddefinitiongrid.h"
#include "transfer/tablecopytexts.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// A table copy that fails leaves nothing of itself in the file: a source that
// another program dropped while the copy dialog was open (Duplicate Table with
// the proposed name kept would otherwise make a new, empty table of that name),
// or rows that the new table refuses. A copy whose source is still there is
// made as ever.
class TestTableCopySource : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int files_ = 0;

    QString newDatabase(const QString& sql)
    {
        const QString file = dir_.filePath(QString("db %1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), sql) ? file : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
    }

    void cleanup() { QVERIFY(!WindowAblaufbalken::isRunning()); }

    void copyOfAGoneOrRefusedSource_data()
    {
        QTest::addColumn<bool>("drag");        // from another file's window, else Duplicate Table
        QTest::addColumn<QString>("name");     // typed in the dialog; empty: the proposed one kept
        QTest::addColumn<bool>("copyRecords");
        QTest::addColumn<bool>("dropped");     // by another connection while the dialog is open
        QTest::addColumn<bool>("keyOnB");      // a key the copied values break
        QTest::addColumn<QString>("tables");   // of the file copied into, afterwards
        QTest::addColumn<QString>("copied");   // the new table's values of a; "-" when none
        QTest::addColumn<QString>("place");    // of the one error-log entry, if any
        const QString none = "-";
        QTest::newRow("duplicate, proposed name, dropped")
            << false << "" << true << true << false << "other" << none << "";
        QTest::newRow("duplicate, renamed, dropped")
            << false << "t2" << true << true << false << "other" << none << "";
        QTest::newRow("duplicate, table only, proposed name, dropped")
            << false << "" << false << true << false << "other" << none << "";
        QTest::newRow("drag, proposed name, dropped in its file")
            << true << "" << true << true << false << "x" << none << "";
        QTest::newRow("duplicate, rows refused")
            << false << "t2" << true << false << true << "other,t" << none
            << TableCopyTexts::kPlaceData;
        QTest::newRow("drag, rows refused")
            << true << "" << true << false << true << "x" << none << TableCopyTexts::kPlaceData;
        // What is let through: a copy of a source that is there, and a copy of
        // the table alone from another file, which does not read the source.
        QTest::newRow("duplicate, renamed")
            << false << "t2" << true << false << false << "other,t,t2" << "1,2" << "";
        QTest::newRow("duplicate, table only")
            << false << "t2" << false << false << false << "other,t,t2" << "" << "";
        QTest::newRow("drag, proposed name")
            << true << "" << true << false << false << "t,x" << "1,2" << "";
        QTest::newRow("drag, table only, dropped in its file")
            << true << "" << false << true << false << "t,x" << "" << "";
    }

    void copyOfAGoneOrRefusedSource()
    {
        QFETCH(bool, drag);
        QFETCH(QString, name);
        QFETCH(bool, copyRecords);
        QFETCH(bool, dropped);
        QFETCH(bool, keyOnB);
        QFETCH(QString, tables);
        QFETCH(QString, copied);
        QFETCH(QString, place);
        const QString source = newDatabase("CREATE TABLE t (a INTEGER, b TEXT);"
                                           "INSERT INTO t VALUES (1, 'x'), (2, 'x');"
                                           "CREATE TABLE other (z);");
        const QString target = drag ? newDatabase("CREATE TABLE x (y)") : source;
        ScopedDialogs seam;
        WindowDelvorant from;
        QVERIFY(from.DatabaseOpen(source));
        WindowDelvorant to;
        if (drag)
            QVERIFY(to.DatabaseOpen(target));
        const int logged = errorLogCount();
        bool droppedMeanwhile = false;
        answerCopy(*seam, [&](WindowTableCopy* d) {
            if (!name.isEmpty())
                renameTo(d, name);
            d->CheckBox1()->setChecked(copyRecords);
            if (keyOnB)
                d->ListboxFields()->setCellChecked(1, FieldDefinitionGrid::PrimaryKey, true);
            if (dropped)
                droppedMeanwhile = runBound(source, "DROP TABLE t");
        });
        if (drag) {
            dragTable(from, to, "t");
        } else {
            selectSchemaRow(from, "t");
            from.BevelButtonDuplicateTable()->click();
        }
        QCOMPARE(seam->callsOf("dialog").size(), 1);
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(droppedMeanwhile, dropped);

        QCOMPARE(tablesOf(target), tables);
        const QString newName = name.isEmpty() ? QString("t") : name;
        if (copied != "-")
            QCOMPARE(query(target, QString(),
                           "SELECT ifnull(group_concat(a), '') FROM (SELECT a FROM [" + newName
                               + "] ORDER BY a)"),
                     copied);
        // A source gone is told in one note; a failure of the rows in the log.
        const bool gone = dropped && (copyRecords || !drag);
        const QList<ScriptedDialogs::Call> notes = seam->callsOf("message");
        QCOMPARE(notes.size(), gone ? 1 : 0);
        if (gone) {
            QCOMPARE(notes.first().text, QString("The table cannot be copied."));
            QVERIFY(notes.first().informative.contains("\"t\" is no longer in its database"));
        }
        QCOMPARE(errorLogCount() - logged, place.isEmpty() ? 0 : 1);
        if (!place.isEmpty())
            QCOMPARE(newestError(3), place);
        // The window copied into lists what its file holds, and its connection
        // is left as it was: no transaction, nothing attached.
        WindowDelvorant& into = drag ? to : from;
        for (const QString& table : tables.split(','))
            QVERIFY2(rowNamed(into.schemaList(), table) >= 0, qPrintable(table));
        QCOMPARE(rowNamed(into.schemaList(), newName) >= 0, tables.split(',').contains(newName));
        QVERIFY(!into.MyDatabaseSQlite->inTransaction());
        QCOMPARE(firstColumn(*into.MyDatabaseSQlite, "SELECT count(*) FROM pragma_database_list"),
                 QString("1"));
    }
};

QTEST_MAIN(TestTableCopySource)
#include "tst_tablecopysource.moc"
