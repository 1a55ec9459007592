#include "app/windowerrorlog.h"
#include "controls/mysearchcontrol.h"
#include "controls/textareanormal.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/fieldgrid.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"
#include "tools/windowchange.h"
#include "tools/windowquery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace fixture;

namespace {

// A table of 300 columns (or as many as given) without an INTEGER PRIMARY KEY:
// records r1, r4, r5 and r6, whose rowids are 1, 4, 5 and 6 until a vacuum makes
// them 1 to 4. r4 and r6 agree in their first 256 columns, all that a grid fills,
// and differ in the last column alone, which names them.
QString wideTableSql(int count = 300)
{
    QStringList columns;
    for (int i = 1; i <= count; ++i)
        columns << QStringLiteral("c%1").arg(i);
    return QStringLiteral("CREATE TABLE wide (%1);"
                          "INSERT INTO wide (c1, c%2) VALUES ('r1', 'r1'), ('x', 'r2'), "
                          "('x', 'r3'), ('same', 'r4'), ('r5', 'r5'), ('same', 'r6');"
                          "DELETE FROM wide WHERE c%2 IN ('r2', 'r3');")
        .arg(columns.join(QStringLiteral(", ")))
        .arg(count);
}

// Days without an INTEGER PRIMARY KEY: Mon, Thu, Fri and Sat have the rowids 1, 4,
// 5 and 6 until a vacuum makes them 1 to 4; Thu and Sat agree in category and
// amount.
const char* kExpenses =
    "CREATE TABLE expenses (day TEXT, category TEXT, amount INTEGER);"
    "INSERT INTO expenses VALUES ('Mon', 'rent', 500), ('Tue', 'food', 7), ('Wed', 'food', 9),"
    " ('Thu', 'food', 12), ('Fri', 'fuel', 40), ('Sat', 'food', 12);"
    "DELETE FROM expenses WHERE day IN ('Tue', 'Wed');";

// The grid's row that keeps that rowid; -1 when none.
int rowOfRowid(const DataGrid* grid, qint64 rowid)
{
    for (int r = 0; r < grid->rows(); ++r)
        if (grid->result().rowid(r) == rowid)
            return r;
    return -1;
}

// The grid's column of that heading; -1 when none.
int columnNamed(const DataGrid* grid, const QString& heading)
{
    for (int c = 0; c < grid->columns(); ++c)
        if (grid->result().heading(c) == heading)
            return c;
    return -1;
}

void selectOnly(DataGrid* grid, int row)
{
    grid->setListIndex(-1);
    grid->selectionModel()->select(grid->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Answers the query builder with every column ticked but those named, the one
// condition "amount > 0", which every record meets, and OK.
void answerBuilder(ScriptedDialogs& seam, const QStringList& unticked)
{
    seam.answerDialog([=](QDialog* d) {
        auto* q = qobject_cast<WindowQuery*>(d);
        if (!q)
            return int(QDialog::Rejected);
        FieldGrid* fields = q->ListboxFields();
        for (int row = 0; row < fields->rowCount(); ++row)
            if (unticked.contains(fields->cellText(row, 1)))
                fields->setCellChecked(row, 0, false);
        const QStringList condition{QString(), "amount", "is greater than", "0"};
        for (int column = 0; column < 4; ++column)
            q->ListboxQuery()->setCellText(0, column, condition.at(column));
        q->PushButton1()->click();
        return d->result();
    });
}

// Clicks "Change Field Data..." and sets the column to the text in every row, or
// in the selected rows only.
void changeTo(ScriptedDialogs& seam, WindowDelvorant& w, const QString& column,
              const QString& mode, bool onlySelected, const QString& value)
{
    seam.answerDialog([=](QDialog* d) {
        auto* sheet = static_cast<WindowChange*>(d);
        sheet->PopupMenuField()->setCurrentIndex(sheet->PopupMenuField()->findText(column));
        sheet->PopupMenuReplace()->setCurrentText(mode);
        sheet->CheckBoxSelected()->setChecked(onlySelected);
        sheet->TextAreaData()->setPlainText(value);
        sheet->PushButton1()->click();
        return d->result();
    });
    w.BevelButtonChange()->click();
}

// The message notes shown so far, as "text | explanation".
QStringList notes(ScriptedDialogs& seam)
{
    QStringList out;
    for (const ScriptedDialogs::Call& call : seam.callsOf("message"))
        out << call.text + QStringLiteral(" | ") + call.informative;
    return out;
}

} // namespace

// The check before a grid writes a record compares the whole record with what
// the load read: the columns the grid leaves out or cannot fill, and the stored
// bytes of what it shows. It lets through the user's own work, the changes that
// the user's edits make to other records included, and tells a table that lost
// a column from a record that changed.
class TestRecordCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    QString freshFile(const QString& sql)
    {
        const QString file = dir_.filePath(QStringLiteral("c%1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), sql) ? file : QString();
    }

    // Shows the table in the main grid: as a click in the schema list loads it
    // ("generated"), through the query builder with a column unticked
    // ("builder"), or as a typed statement that reads the rowid first ("typed").
    static void show(ScriptedDialogs& seam, WindowDelvorant& w, const QString& table,
                     const QString& how, const QString& unshown)
    {
        if (how == QLatin1String("builder")) {
            answerBuilder(seam, {unshown});
            w.BevelButtonQuery()->click();
        } else if (how == QLatin1String("typed")) {
            QStringList columns{QStringLiteral("rowid")};
            for (const QString& name : w.MyDatabaseSQlite->selectSQL(
                                         QStringLiteral("SELECT group_concat(name) FROM "
                                                        "pragma_table_info(?)"),
                                         {table})
                                           ->idxField(1)
                                           .stringValue()
                                           .split(','))
                if (name != unshown)
                    columns << name;
            typeAndRun(w, QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                              + QStringLiteral(" FROM ") + table);
        }
        QVERIFY(w.ListboxDaten()->result().hasRowids());
    }

    // Edits, deletes ("delete") or changes with Change Field Data ("change") the
    // row, in the column.
    static void act(ScriptedDialogs& seam, WindowDelvorant& w, const QString& action, int row,
                    const QString& column, const QString& text)
    {
        DataGrid* grid = w.ListboxDaten();
        QVERIFY(row >= 0);
        if (action == QLatin1String("delete")) {
            selectOnly(grid, row);
            seam.answerQuestion(true);
            w.BevelButtonDeleteRecord_MouseAction();
        } else if (action == QLatin1String("change")) {
            selectOnly(grid, row);
            changeTo(seam, w, column, QStringLiteral("Text"), true, text);
        } else {
            QVERIFY(editTo(grid, row, columnNamed(grid, column), text));
            QCoreApplication::processEvents();
        }
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Another program vacuums: the record that a row's rowid names now is another
    // one that agrees with the row in every column the grid shows, but not in a
    // column past the 256 the grid fills, or one the statement leaves out. Nothing
    // is written; once the grid is loaded again, the same action reaches the
    // record the row shows.
    void anotherRecordThatLooksAlikeIsNotWritten_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("after"); // the records afterwards, in rowid order

        const QString wideEdit = "r1:r1,r4:X,r5:r5,r6:same";
        const QString wideDelete = "r1:r1,r5:r5,r6:same";
        QTest::newRow("300 columns, edit") << "wide" << "generated" << "edit" << wideEdit;
        QTest::newRow("300 columns, delete") << "wide" << "generated" << "delete" << wideDelete;
        QTest::newRow("300 columns, change") << "wide" << "generated" << "change" << wideEdit;
        const QString dayEdit = "Mon:500,Thu:15,Fri:40,Sat:12";
        QTest::newRow("query builder, edit") << "expenses" << "builder" << "edit" << dayEdit;
        QTest::newRow("query builder, delete")
            << "expenses" << "builder" << "delete" << "Mon:500,Fri:40,Sat:12";
        QTest::newRow("query builder, change") << "expenses" << "builder" << "change" << dayEdit;
        QTest::newRow("typed statement, edit") << "expenses" << "typed" << "edit" << dayEdit;
    }

    void anotherRecordThatLooksAlikeIsNotWritten()
    {
        QFETCH(QString, table);
        QFETCH(QString, how);
        QFETCH(QString, action);
        QFETCH(QString, after);
        const bool wide = table == QLatin1String("wide");
        const QString file = freshFile(wide ? wideTableSql() : QString::fromUtf8(kExpenses));
        const QString records =
            wide ? "SELECT group_concat(c300 || ':' || c1) FROM (SELECT * FROM wide ORDER BY rowid)"
                 : "SELECT group_concat(day || ':' || amount) FROM "
                   "(SELECT * FROM expenses ORDER BY rowid)";
        const QString column = wide ? "c1" : "amount";
        const QString text = wide ? "X" : "15";
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, table, writes);
        show(*seam, w, table, how, "day");
        DataGrid* grid = w.ListboxDaten();
        QCOMPARE(grid->result().filledColumns(), wide ? 256 : (how == "typed" ? 3 : 2));
        QVERIFY(rowOfRowid(grid, 4) >= 0);

        QVERIFY(runBound(file, "VACUUM"));
        const QString vacuumed = query(file, QString(), records);
        act(*seam, w, action, rowOfRowid(grid, 4), column, text);
        QCOMPARE(query(file, QString(), records), vacuumed);
        QVERIFY2(writes.isEmpty(), qPrintable(writes.join('\n')));
        QCOMPARE(notes(*seam).size(), 1);
        QVERIFY2(notes(*seam).first().contains("changed since the grid was loaded."),
                 qPrintable(notes(*seam).first()));

        // Loaded again, the row of that record keeps its rowid of now, 2.
        QVERIFY(grid->result().hasRowids());
        act(*seam, w, action, rowOfRowid(grid, 2), column, text);
        QCOMPARE(query(file, QString(), records), after);
        QCOMPARE(notes(*seam).size(), 1);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // With nothing changed by others, the check lets every write through: an
    // edit, Change Field Data on every row, and a deletion, on a grid that
    // leaves columns out, up to the widest table whose rowid fits beside its
    // columns (the digest of 1,743 columns nests its calls within the engine's
    // limit of arguments).
    void theUsersOwnWritesGoThrough_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("how");
        QTest::newRow("300 columns") << "wide" << 300 << "generated";
        QTest::newRow("1999 columns") << "wide" << 1999 << "generated";
        QTest::newRow("query builder") << "expenses" << 3 << "builder";
        QTest::newRow("typed statement") << "expenses" << 3 << "typed";
    }

    void theUsersOwnWritesGoThrough()
    {
        QFETCH(QString, table);
        QFETCH(int, columns);
        QFETCH(QString, how);
        const bool wide = table == QLatin1String("wide");
        const QString file = freshFile(wide ? wideTableSql(columns) : QString::fromUtf8(kExpenses));
        const QString column = wide ? "c1" : "amount";
        const QString hidden = wide ? QString("c%1").arg(columns) : QString("day");
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, table, writes);
        show(*seam, w, table, how, "day");
        DataGrid* grid = w.ListboxDaten();
        const int errors = errorLogCount();

        act(*seam, w, "edit", rowOfRowid(grid, 4), column, "7");
        QCOMPARE(query(file, QString(),
                       QString("SELECT %1 FROM %2 WHERE %3 IN ('r4', 'Thu')").arg(column, table, hidden)),
                 QString("7"));
        changeTo(*seam, w, column, "Counter", false, "1");
        QCOMPARE(query(file, QString(),
                       QString("SELECT group_concat(%1) FROM (SELECT %1 FROM %2 ORDER BY rowid)")
                           .arg(column, table)),
                 QString("1,2,3,4"));
        act(*seam, w, "delete", rowOfRowid(grid, 5), column, QString());
        QCOMPARE(query(file, QString(),
                       QString("SELECT group_concat(%1) FROM (SELECT %1 FROM %2 ORDER BY rowid)")
                           .arg(hidden, table)),
                 wide ? QString("r1,r4,r6") : QString("Mon,Thu,Sat"));
        QCOMPARE(notes(*seam), QStringList());
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // A value too long for the grid shows as its size; the row keeps the whole
    // value in its digest. Replaced by another value of the same size, it is no
    // longer the record the grid loaded; left alone, the row's other cells are
    // written, again and again.
    void longValuesAreComparedWhole()
    {
        const QString file = freshFile("CREATE TABLE t (id INTEGER PRIMARY KEY, big TEXT, note TEXT);"
                                       "INSERT INTO t VALUES (1, printf('%.*c', 200000, 'a'), 'n'),"
                                       " (2, printf('%.*c', 200000, 'a'), 'n');");
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "t", writes);
        DataGrid* grid = w.ListboxDaten();
        QVERIFY(GridTexts::isSizePlaceholder(grid->cell(0, 1)));
        QVERIFY(editTo(grid, 0, 2, "first"));
        QVERIFY(editTo(grid, 0, 2, "second"));
        QCOMPARE(query(file, QString(), "SELECT note FROM t WHERE id = 1"), QString("second"));
        QCOMPARE(notes(*seam), QStringList());

        QVERIFY(runBound(file, "UPDATE t SET big = printf('%.*c', 200000, 'b') WHERE id = 2"));
        QVERIFY(editTo(grid, 1, 2, "mine"));
        QCoreApplication::processEvents();
        QCOMPARE(query(file, QString(), "SELECT note FROM t WHERE id = 2"), QString("n"));
        QCOMPARE(notes(*seam).size(), 1);
        QVERIFY(notes(*seam).first().startsWith("The record has changed since the grid was loaded."));
    }

    // A text whose stored bytes are not UTF-8 shows with stand-ins for the
    // bytes it cannot show. The check compares stored bytes: the cell and its row
    // are written as any other, an editor closed unchanged or a refused edit
    // leaves the bytes as they are, and other bytes that show alike are a change.
    void textThatIsNotUtf8()
    {
        const QString file = freshFile("CREATE TABLE p (id INTEGER PRIMARY KEY, name TEXT, note TEXT);"
                                       "INSERT INTO p VALUES (1, CAST(X'4DFC6C6C6572' AS TEXT), 'a'),"
                                       " (2, CAST(X'4DFC6C6C6572' AS TEXT), 'b'),"
                                       " (3, CAST(X'4DFC6C6C6572' AS TEXT), 'c'),"
                                       " (4, CAST(X'4DFC6C6C6572' AS TEXT), 'd');");
        const auto names = [&] {
            return query(file, QString(),
                         "SELECT group_concat(h) FROM (SELECT hex(name) AS h FROM p ORDER BY id)");
        };
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "p", writes);
        DataGrid* grid = w.ListboxDaten();
        QCOMPARE(grid->cell(0, 1), QString("M\uFFFDller"));

        // The cell itself.
        QVERIFY(editTo(grid, 0, 1, QString("M\u00FCller")));
        QCOMPARE(query(file, QString(), "SELECT hex(name) FROM p WHERE id = 1"),
                 QString("4DC3BC6C6C6572"));
        // Another cell of the row: the bytes stay.
        QVERIFY(editTo(grid, 1, 2, "B"));
        QCOMPARE(query(file, QString(), "SELECT hex(name) || note FROM p WHERE id = 2"),
                 QString("4DFC6C6C6572B"));
        // An editor opened on the cell and closed unchanged, then the row deleted.
        grid->editCell(2, 1);
        QVERIFY(confirmEdit(grid));
        selectOnly(grid, 2);
        seam->answerQuestion(true);
        w.BevelButtonDeleteRecord_MouseAction();
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM p WHERE id = 3"), QString("0"));
        // A refused edit of the cell, then another cell of its row.
        const QString shown = w.SearchControlSQLdaten()->Suchtext();
        w.SearchControlSQLdaten()->setText("SELECT 1");
        QVERIFY(editTo(grid, 2, 1, "typed"));
        QCoreApplication::processEvents();
        QCOMPARE(notes(*seam), QStringList{"Table not in SQL query! | "});
        w.SearchControlSQLdaten()->setText(shown);
        QVERIFY(editTo(grid, 2, 2, "D"));
        QCOMPARE(query(file, QString(), "SELECT hex(name) || note FROM p WHERE id = 4"),
                 QString("4DFC6C6C6572D"));
        QCOMPARE(notes(*seam).size(), 1);
        QCOMPARE(names(), QString("4DC3BC6C6C6572,4DFC6C6C6572,4DFC6C6C6572"));

        // Other bytes that show as the same text: another record.
        QVERIFY(runBound(file, "UPDATE p SET name = CAST(X'4DFE6C6C6572' AS TEXT) WHERE id = 2"));
        QCOMPARE(grid->cell(1, 1), QString("M\uFFFDller"));
        QVERIFY(editTo(grid, 1, 1, "Miller"));
        QCoreApplication::processEvents();
        QCOMPARE(names(), QString("4DC3BC6C6C6572,4DFE6C6C6572,4DFC6C6C6572"));
        QCOMPARE(notes(*seam).size(), 2);
        QVERIFY(notes(*seam).last().startsWith("The record has changed since the grid was loaded."));
        QVERIFY(seam->unexpected.isEmpty());
    }

    // An edit whose trigger or foreign-key action changes other records: the
    // grids are loaded again, and the next edit of such a record is written, not
    // refused as a change of another program.
    void editsAfterTheUsersOwnChanges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("trigger on later rows") << "trigger";
        QTest::newRow("cascade into the related grid") << "cascade";
    }

    void editsAfterTheUsersOwnChanges()
    {
        QFETCH(QString, kind);
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        const int errors = errorLogCount();
        if (kind == QLatin1String("trigger")) {
            const QString file = freshFile(
                "CREATE TABLE ledger (id INTEGER PRIMARY KEY, amount INTEGER, balance INTEGER);"
                "INSERT INTO ledger VALUES (1, 10, 10), (2, 20, 30), (3, 30, 60);"
                "CREATE TRIGGER run AFTER UPDATE OF amount ON ledger BEGIN "
                "UPDATE ledger SET balance = (SELECT sum(amount) FROM ledger l "
                "WHERE l.id <= ledger.id) WHERE id >= NEW.id; END;");
            openTraced(w, file, "ledger", writes);
            DataGrid* grid = w.ListboxDaten();
            QVERIFY(editTo(grid, 0, 1, "15"));
            QCoreApplication::processEvents();
            QVERIFY(editTo(grid, 1, 1, "25"));
            QCoreApplication::processEvents();
            QCOMPARE(query(file, QString(),
                           "SELECT group_concat(amount || ':' || balance) FROM ledger"),
                     QString("15:15,25:40,30:70"));
            QCOMPARE(grid->cell(2, 2), QString("70"));
        } else {
            // The children follow their parent's code, which is not its rowid: the
            // parent's row stays where it is.
            const QString file = freshFile(
                "CREATE TABLE parent (id INTEGER PRIMARY KEY, code TEXT UNIQUE, name TEXT);"
                "INSERT INTO parent VALUES (1, 'A', 'p1'), (2, 'B', 'p2');"
                "CREATE TABLE child (id INTEGER PRIMARY KEY, "
                "pcode TEXT REFERENCES parent(code) ON UPDATE CASCADE, name TEXT);"
                "INSERT INTO child VALUES (1, 'A', 'a'), (2, 'A', 'b'), (3, 'B', 'c');");
            openTraced(w, file, "parent", writes);
            QVERIFY(w.MyDatabaseSQlite->sqlExecute("PRAGMA foreign_keys = ON"));
            DataGrid* main = w.ListboxDaten();
            main->setListIndex(gridRow(main, "1"));
            DataGrid* related = w.ListboxDatenSubrecords();
            QCOMPARE(w.CurrentSubTable, QString("child"));
            QCOMPARE(related->rows(), 2);
            QVERIFY(editTo(main, gridRow(main, "1"), columnNamed(main, "code"), "Z"));
            QCoreApplication::processEvents();
            QCOMPARE(query(file, QString(), "SELECT group_concat(pcode) FROM child"),
                     QString("Z,Z,B"));
            QCOMPARE(related->rows(), 2);
            QVERIFY(editTo(related, 1, columnNamed(related, "name"), "B"));
            QCoreApplication::processEvents();
            QCOMPARE(query(file, QString(), "SELECT group_concat(pcode || name) FROM child"),
                     QString("Za,ZB,Bc"));
        }
        QCOMPARE(notes(*seam), QStringList());
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Another program renames or drops a column the check reads: the statement
    // that reads the record no longer prepares. Nothing is written or logged; a
    // note says the table changed and the grid is loaded again, after which the
    // same action goes through.
    void tableChangedByAnotherProgram_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("before"); // the column acted on, as the grid was
        QTest::addColumn<QString>("column"); // and as it is loaded again
        QTest::addColumn<QString>("notDone");
        QTest::addColumn<QString>("after");
        const QString rename = "ALTER TABLE expenses RENAME COLUMN amount TO total";
        const QString edited = "Mon:rent:500,Thu:food:15,Fri:fuel:40,Sat:food:12";
        QTest::newRow("shown column renamed, edit")
            << rename << "generated" << "edit" << "amount" << "total" << "Nothing was written."
            << edited;
        QTest::newRow("shown column renamed, delete")
            << rename << "generated" << "delete" << "amount" << "total"
            << "No record was deleted." << "Mon:rent:500,Fri:fuel:40,Sat:food:12";
        QTest::newRow("shown column renamed, change")
            << rename << "generated" << "change" << "category" << "category"
            << "No record was changed." << "Mon:rent:500,Thu:15:12,Fri:fuel:40,Sat:food:12";
        QTest::newRow("other shown column dropped, edit")
            << "ALTER TABLE expenses DROP COLUMN category" << "generated" << "edit" << "amount"
            << "amount" << "Nothing was written." << "Mon:500,Thu:15,Fri:40,Sat:12";
        QTest::newRow("unshown column renamed, edit")
            << "ALTER TABLE expenses RENAME COLUMN day TO weekday" << "builder" << "edit"
            << "amount" << "amount" << "Nothing was written." << edited;
    }

    void tableChangedByAnotherProgram()
    {
        QFETCH(QString, change);
        QFETCH(QString, how);
        QFETCH(QString, action);
        QFETCH(QString, before);
        QFETCH(QString, column);
        QFETCH(QString, notDone);
        QFETCH(QString, after);
        const QString file = freshFile(QString::fromUtf8(kExpenses));
        // Every value of every record, in rowid order, whatever the columns are now.
        const auto records = [&] {
            const QString columns = query(file, QString(),
                                          "SELECT group_concat(name, ' || '':'' || ') FROM "
                                          "pragma_table_info('expenses')");
            return query(file, QString(),
                         "SELECT group_concat(v) FROM (SELECT " + columns
                             + " AS v FROM expenses ORDER BY rowid)");
        };
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "expenses", writes);
        show(*seam, w, "expenses", how, "day");
        DataGrid* grid = w.ListboxDaten();
        const int errors = errorLogCount();
        QVERIFY(runBound(file, change));
        const QString unchanged = records();

        act(*seam, w, action, rowOfRowid(grid, 4), before, "15");
        QCOMPARE(records(), unchanged);
        QVERIFY2(writes.isEmpty(), qPrintable(writes.join('\n')));
        QCOMPARE(errorLogCount(), errors);
        QCOMPARE(notes(*seam),
                 QStringList{"The table has changed since the grid was loaded. | Another program "
                             "may have renamed or dropped one of its columns, or the table "
                             "itself. "
                             + notDone + " The grid is loaded again."});

        // Loaded again as the table is now.
        QVERIFY(columnNamed(grid, column) >= 0);
        act(*seam, w, action, rowOfRowid(grid, 4), column, "15");
        QCOMPARE(records(), after);
        QCOMPARE(notes(*seam).size(), 1);
        QCOMPARE(errorLogCount(), errors);
    }

    // Rowids at both ends of the 64-bit range: the check walks from one record to
    // the next by their distance, which must not overflow.
    void rowidsAtTheEndsOfTheRange_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("edit") << "edit";
        QTest::newRow("change") << "change";
        QTest::newRow("delete") << "delete";
    }

    void rowidsAtTheEndsOfTheRange()
    {
        QFETCH(QString, action);
        const qint64 lowest = std::numeric_limits<qint64>::min();
        const qint64 highest = std::numeric_limits<qint64>::max();
        const QString file = freshFile(QString("CREATE TABLE t (x TEXT);"
                                               "INSERT INTO t (rowid, x) VALUES (%1, 'low'), "
                                               "(-1, 'minus'), (%2, 'high'), (%3, 'below');")
                                           .arg(lowest)
                                           .arg(highest)
                                           .arg(highest - 1));
        ScopedDialogs seam;
        QStringList writes;
        WindowDelvorant w;
        openTraced(w, file, "t", writes);
        DataGrid* grid = w.ListboxDaten();
        QCOMPARE(grid->rows(), 4);
        const int low = rowOfRowid(grid, lowest);
        const int high = rowOfRowid(grid, highest);
        QVERIFY(low >= 0 && high >= 0);
        grid->setListIndex(-1);
        for (int r : {low, high})
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QString values = "SELECT group_concat(x) FROM (SELECT x FROM t ORDER BY rowid)";
        if (action == QLatin1String("delete")) {
            seam->answerQuestion(true);
            w.BevelButtonDeleteRecord_MouseAction();
            QCOMPARE(query(file, QString(), values), QString("minus,below"));
        } else if (action == QLatin1String("change")) {
            changeTo(*seam, w, "x", "Text", true, "set");
            QCOMPARE(query(file, QString(), values), QString("set,minus,below,set"));
        } else {
            QVERIFY(editTo(grid, high, 0, "top"));
            QVERIFY(editTo(grid, low, 0, "bottom"));
            QCOMPARE(query(file, QString(), values), QString("bottom,minus,below,top"));
        }
        QCOMPARE(notes(*seam), QStringList());
        QVERIFY(seam->unexpected.isEmpty());
    }
};

QTEST_MAIN(TestRecordCheck)
#include "tst_recordcheck.moc"
