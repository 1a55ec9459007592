#include "app/windowablaufbalken.h"
#include "controls/mysearchcontrol.h"
#include "controls/textareanormal.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/grids/gridmodel.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/progresswatch.h"
#include "tools/windowchange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlcipher/sqlite3.h>

using namespace fixture;

namespace {

// Six records whose rowids are not their row numbers; n has no type, so a value
// keeps the kind it was written with, and refuses '12'.
const char* kFixture =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, n CHECK (n IS NULL OR n <> '12'));"
    "INSERT INTO t (id, name) VALUES (11, 'a'), (12, 'b'), (13, 'c'), (14, 'd'), (15, 'e'),"
    " (16, 'f');"
    "CREATE TABLE \"odd; name\" (a TEXT, \"my; col\" TEXT, z TEXT);"
    "INSERT INTO \"odd; name\" VALUES ('a1', 'm1', 'z1'), ('a2', 'm2', 'z2');"
    "CREATE TABLE b (id INTEGER PRIMARY KEY, tid INTEGER, y TEXT);"
    "INSERT INTO b VALUES (1, 11, 'y1'), (2, 12, 'y2');";

// The values of t's column n in rowid order, NULL as "-".
QString columnN(const QString& file)
{
    return query(file, QString(), "SELECT ifnull(n, '-') FROM t ORDER BY id");
}

// Counts the paint events a widget gets once armed.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    bool armed = false;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (armed && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The records of big whose c is not their own id as text, as "id:c" (NULL as "-").
QString unchangedBig(const QString& file)
{
    return query(file, QString(),
                 "SELECT id || ':' || ifnull(c, '-') FROM big WHERE c IS NOT CAST(id AS TEXT) "
                 "ORDER BY id");
}

} // namespace

// "Change Field Data..." on a real file: the button, the sheet answered as the
// user would, and the values read back from the file.
class TestBulkChange : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    QString freshFile()
    {
        const QString file = dir_.filePath(QStringLiteral("b%1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), QString::fromUtf8(kFixture)) ? file : QString();
    }

    // A file with the table big: records 1 to `rows`, c NULL, c declared as given;
    // then the extra SQL.
    QString bigFile(int rows, const QString& column = QStringLiteral("c"),
                    const QString& extra = QString())
    {
        const QString file = dir_.filePath(QStringLiteral("big%1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), bigTableSql(rows, column) + extra) ? file : QString();
    }

    // Makes every row of the change slow: the engine sleeps every few steps.
    static void slowDown(WindowDelvorant& w, int steps = 5)
    {
        w.MyDatabaseSQlite->setProgressHandler(steps, [] {
            QThread::usleep(300);
            return false;
        });
    }

    // Opens the file and shows the table in the main grid, as a click in the schema
    // list does; a statement, when given, is then typed into the SQL field.
    static void openOn(WindowDelvorant& w, const QString& file, const QString& table,
                       const QString& typed = QString())
    {
        QVERIFY(w.DatabaseOpen(file));
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), table));
        QCOMPARE(w.CurrentTable, table);
        if (!typed.isEmpty()) {
            w.SearchControlSQLdaten()->setText(typed);
            w.SearchControlSQLdaten_Suche();
        }
    }

    static void selectRows(DataGrid* grid, const QList<int>& rows)
    {
        grid->setListIndex(-1);
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Clicks the button and answers the sheet with the column, the mode, the row
    // scope and, unless "-", the value typed after the mode was chosen.
    static void change(ScriptedDialogs& seam, WindowDelvorant& w, const QString& column,
                       const QString& mode, bool onlySelected, const QString& value)
    {
        seam.answerDialog([=](QDialog* d) {
            auto* sheet = static_cast<WindowChange*>(d);
            sheet->PopupMenuField()->setCurrentIndex(sheet->PopupMenuField()->findText(column));
            sheet->PopupMenuReplace()->setCurrentText(mode);
            sheet->CheckBoxSelected()->setChecked(onlySelected);
            if (value != QLatin1String("-"))
                sheet->TextAreaData()->setPlainText(value);
            sheet->PushButton1()->click();
            return d->result();
        });
        w.BevelButtonChange()->click();
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // One number per changed row in grid order; skipped rows take none. The counter
    // is written as text.
    void counter_data()
    {
        QTest::addColumn<QString>("typed");   // the grid's statement; empty: the table's own
        QTest::addColumn<QList<int>>("selected"); // empty: all rows
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("values");
        QTest::newRow("rows 2 and 5 of six") << "" << QList<int>{1, 4} << "10" << "-,10,-,-,11,-";
        QTest::newRow("all rows, no number") << "" << QList<int>{} << "abc" << "0,1,2,3,4,5";
        QTest::newRow("all rows, negative fraction")
            << "" << QList<int>{} << "-2.9" << "-2,-1,0,1,2,3";
        QTest::newRow("filtered grid: only the records shown")
            << "SELECT * FROM t WHERE id > 13 ORDER BY id DESC" << QList<int>{} << "1"
            << "-,-,-,3,2,1";
    }
    void counter()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, selected);
        QFETCH(QString, start);
        QFETCH(QString, values);
        const QString file = freshFile();
        const int logged = errorLogCount();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "t", typed);
        if (!selected.isEmpty())
            selectRows(w.ListboxDaten(), selected);
        change(*seam, w, "n", "Counter", !selected.isEmpty(), start);

        QCOMPARE(columnN(file), values);
        QCOMPARE(query(file, QString(), "SELECT DISTINCT typeof(n) FROM t WHERE n IS NOT NULL"),
                 QString("text"));
        QCOMPARE(errorLogCount(), logged);
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(seam->callsOf("message").isEmpty());
    }

    // A refused row is logged with its statement; the rows before and after it
    // still change, and the counter moves on past it.
    void refusedRowIsLoggedAndTheRestGoOn()
    {
        const QString file = freshFile();
        const int logged = errorLogCount();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "t");
        change(*seam, w, "n", "Counter", false, "10");
        QCOMPARE(columnN(file), QString("10,11,-,13,14,15"));
        QCOMPARE(errorLogCount(), logged + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.BevelButtonChange"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("UPDATE [t] SET n = '12' WHERE rowid = '13'"));
    }

    // The text goes in as typed, quotes and semicolons and all, and the grid shows
    // the new values afterwards.
    void textArrivesUnchanged()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "t");
        const QString text = "it's; a ';' --\nsecond line";
        change(*seam, w, "name", "Text", false, text);
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM t WHERE name = '" +
                                            QString(text).replace("'", "''") + "'"),
                 QString("6"));
        QCOMPARE(w.ListboxDaten()->rows(), 6);
        QCOMPARE(w.ListboxDaten()->cell(0, 1), text);
    }

    // Every row gets the same time, the moment of the click to the second.
    void timestampTakenOnce()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "t");
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-999);
        change(*seam, w, "name", "CURRENT_TIMESTAMP", false, "-");
        const QDateTime after = QDateTime::currentDateTime();
        const QStringList times = query(file, QString(), "SELECT DISTINCT name FROM t").split(',');
        QCOMPARE(times.size(), 1);
        const QDateTime stored = QDateTime::fromString(times.first(), "yyyy-MM-dd HH:mm:ss");
        QVERIFY2(stored.isValid(), qPrintable(times.first()));
        QVERIFY(stored >= before && stored <= after);
    }

    void uuidsDiffer()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "t");
        selectRows(w.ListboxDaten(), {0, 2, 3});
        change(*seam, w, "name", "UUID", true, "-");
        const QStringList ids =
            query(file, QString(), "SELECT name FROM t WHERE id IN (11, 13, 14)").split(',');
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 3);
        for (const QString& id : ids)
            QVERIFY2(QRegularExpression("^[0-9A-F]{32}$").match(id).hasMatch(), qPrintable(id));
        QCOMPARE(query(file, QString(), "SELECT name FROM t WHERE id IN (12, 15, 16)"),
                 QString("b,e,f"));
    }

    // Names holding ";" and blanks: the right column of the right table changes.
    void oddNames()
    {
        const QString file = freshFile();
        const int logged = errorLogCount();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "odd; name");
        change(*seam, w, "my; col", "Text", false, "v;w");
        QCOMPARE(query(file, QString(), "SELECT a || '|' || \"my; col\" || '|' || z FROM \"odd; name\""),
                 QString("a1|v;w|z1,a2|v;w|z2"));
        QCOMPARE(errorLogCount(), logged);
    }

    // Rows of a typed join carry no rowid: nothing changes, and one note says how
    // many rows were left out.
    void rowsWithoutRowidAreLeftOut()
    {
        const QString file = freshFile();
        const int logged = errorLogCount();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "t", "SELECT t.id, name, y FROM t JOIN b ON b.tid = t.id");
        QCOMPARE(w.ListboxDaten()->rows(), 2);
        change(*seam, w, "name", "Text", false, "changed");
        QCOMPARE(query(file, QString(), "SELECT group_concat(name, '') FROM t"), QString("abcdef"));
        QCOMPARE(errorLogCount(), logged);
        const QList<ScriptedDialogs::Call> notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, QString("2 rows were not changed: they have no rowid."));
        QVERIFY(notes.first().modalToWindow);
    }

    // A large grid: every row gets its value in one transaction, one commit for
    // all of them, under the progress sheet. The sheet shows before any row runs,
    // after the dialog is gone and the window has been drawn again.
    void largeTableInOneTransaction_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("counter") << "Counter";
        QTest::newRow("UUID") << "UUID";
    }
    void largeTableInOneTransaction()
    {
        QFETCH(QString, mode);
        const int rows = 20000;
        const QString file = bigFile(rows);
        const int logged = errorLogCount();
        ScopedDialogs seam;
        WindowDelvorant w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        openOn(w, file, "big");
        QCOMPARE(w.ListboxDaten()->rows(), rows);

        sqlite3* handle = w.MyDatabaseSQlite->handle();
        const int changesBefore = sqlite3_total_changes(handle);
        PaintCount painted(&w);
        int changesWhenShown = -1;
        int paintsWhenShown = -1;
        qsizetype dialogsWhenShown = -1;
        ProgressWatch watch([&](const QString&) {
            if (changesWhenShown >= 0)
                return;
            changesWhenShown = sqlite3_total_changes(handle) - changesBefore;
            paintsWhenShown = painted.paints;
            dialogsWhenShown = w.findChildren<WindowChange*>().size();
        });
        CommitCount commits(*w.MyDatabaseSQlite);
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = static_cast<WindowChange*>(d);
            sheet->PopupMenuField()->setCurrentIndex(sheet->PopupMenuField()->findText("c"));
            sheet->PopupMenuReplace()->setCurrentText(mode);
            sheet->CheckBoxSelected()->setChecked(false);
            sheet->TextAreaData()->setPlainText("1");
            sheet->PushButton1()->click();
            painted.armed = true;
            return d->result();
        });
        w.BevelButtonChange()->click();

        QCOMPARE(commits.commits, 1);
        if (mode == QLatin1String("Counter")) {
            QCOMPARE(unchangedBig(file), QString());
        } else {
            QCOMPARE(query(file, QString(),
                           "SELECT count(DISTINCT c) FROM big WHERE length(c) = 32 "
                           "AND c NOT GLOB '*[^0-9A-F]*'"),
                     QString::number(rows));
        }
        QCOMPARE(errorLogCount(), logged);
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(seam->callsOf("message").isEmpty());

        QVERIFY(!watch.shown.isEmpty());
        QCOMPARE(watch.shown.first(), QString("Change Field Data: 0 of 20,000 records|20000|0"));
        QCOMPARE(watch.shown.last(), QString("Change Field Data: saving...|20000|20000"));
        QCOMPARE(changesWhenShown, 0);
        QCOMPARE(dialogsWhenShown, qsizetype(0));
        QVERIFY(paintsWhenShown > 0);
        QVERIFY(!WindowAblaufbalken::isRunning());
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());
        // The grid shows the new values.
        QCOMPARE(w.ListboxDaten()->rows(), rows);
        if (mode == QLatin1String("Counter"))
            QCOMPARE(w.ListboxDaten()->cell(rows - 1, 1), QString::number(rows));
    }

    // Rows refused inside the transaction are logged and the others changed, also
    // when the refusal ended the whole transaction (ON CONFLICT ROLLBACK,
    // RAISE(ROLLBACK)) and undid the rows before it.
    void refusedRowsInsideTheTransaction_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("left");
        QTest::newRow("UNIQUE ON CONFLICT ROLLBACK")
            << "c UNIQUE ON CONFLICT ROLLBACK" << "UPDATE big SET c = '5000' WHERE id = 20000;"
            << "5000:-";
        QTest::newRow("RAISE(ROLLBACK)")
            << "c"
            << "CREATE TRIGGER no BEFORE UPDATE ON big WHEN NEW.id IN (7000, 15000) "
               "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;"
            << "7000:-,15000:-";
        QTest::newRow("RAISE(ABORT)")
            << "c"
            << "CREATE TRIGGER no BEFORE UPDATE ON big WHEN NEW.id IN (7000, 15000) "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            << "7000:-,15000:-";
        QTest::newRow("all three in one run")
            << "c UNIQUE ON CONFLICT ROLLBACK"
            << "UPDATE big SET c = '5000' WHERE id = 20000;"
               "CREATE TRIGGER no BEFORE UPDATE ON big WHEN NEW.id = 15000 "
               "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;"
               "CREATE TRIGGER nor BEFORE UPDATE ON big WHEN NEW.id = 9000 "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            << "5000:-,9000:-,15000:-";
    }
    void refusedRowsInsideTheTransaction()
    {
        QFETCH(QString, column);
        QFETCH(QString, extra);
        QFETCH(QString, left);
        const QString file = bigFile(20000, column, extra);
        const int logged = errorLogCount();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "big");
        CommitCount commits(*w.MyDatabaseSQlite);
        change(*seam, w, "c", "Counter", false, "1");

        QCOMPARE(unchangedBig(file), left);
        QCOMPARE(commits.commits, 1);
        QStringList statements;
        for (const QString& row : left.split(','))
            statements << QString("UPDATE [big] SET c = '%1' WHERE rowid = '%1'").arg(row.section(':', 0, 0));
        QCOMPARE(errorLogCount(), logged + int(statements.size()));
        QCOMPARE(newestErrors(WindowErrorlog::ColStatement, int(statements.size())), statements);
        for (const QString& method :
             newestErrors(WindowErrorlog::ColMethod, int(statements.size())))
            QCOMPARE(method, QString("WindowDelvorant.BevelButtonChange"));
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Another program renumbers the records (a vacuum) or changes one while the
    // grid shows them: the change would reach other records. No record changes,
    // a note says why, and the grid is loaded again; run again, the change
    // reaches the records shown.
    void changedRecordsAreNotChanged_data()
    {
        QTest::addColumn<QString>("renumber"); // run by another connection
        QTest::addColumn<bool>("onlySelected");
        QTest::newRow("vacuum, all rows") << "VACUUM" << false;
        QTest::newRow("vacuum, selected rows") << "VACUUM" << true;
        QTest::newRow("record changed") << "UPDATE r SET name = 'R5' WHERE name = 'r5'" << false;
    }
    void changedRecordsAreNotChanged()
    {
        QFETCH(QString, renumber);
        QFETCH(bool, onlySelected);
        const QString file = dir_.filePath(QStringLiteral("r%1.sqlite").arg(++files_));
        QVERIFY(makeDatabase(file, QString(),
                             "PRAGMA journal_mode = WAL;"
                             "CREATE TABLE r (name TEXT, n TEXT);"
                             "INSERT INTO r (name) VALUES ('r1'), ('r2'), ('r3'), ('r4'), ('r5'), ('r6');"
                             "DELETE FROM r WHERE name IN ('r2', 'r3');"));
        const QString records =
            "SELECT group_concat(name || ':' || ifnull(n, '-')) FROM (SELECT * FROM r ORDER BY rowid)";
        const int logged = errorLogCount();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "r");
        DataGrid* grid = w.ListboxDaten();
        if (onlySelected)
            selectRows(grid, {1, 2});
        SQLiteDatabase other;
        other.setDatabaseFile(file);
        QVERIFY(other.connect());
        QVERIFY(other.sqlExecute(renumber));
        const QString before = query(file, QString(), records);
        CommitCount commits(*w.MyDatabaseSQlite);
        change(*seam, w, "n", "Text", onlySelected, "x");

        QCOMPARE(query(file, QString(), records), before);
        QCOMPARE(commits.commits, 0);
        const QList<ScriptedDialogs::Call> notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, QString("A record has changed since the grid was loaded."));
        QVERIFY(notes.first().modalToWindow);
        QCOMPARE(errorLogCount(), logged);
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());

        // Loaded again, with the rowids of now.
        QCOMPARE(grid->rows(), 4);
        for (int r = 0; r < 4; ++r)
            QCOMPARE(QString::number(grid->result().rowid(r)),
                     query(file, QString(), "SELECT rowid FROM r WHERE name = '" + grid->cell(r, 0) + "'"));
        if (onlySelected)
            selectRows(grid, {1, 2});
        change(*seam, w, "n", "Text", onlySelected, "x");
        QString expected = before;
        if (onlySelected)
            expected.replace("r4:-", "r4:x").replace("r5:-", "r5:x");
        else
            expected.replace(":-", ":x");
        QCOMPARE(query(file, QString(), records), expected);
        QCOMPARE(seam->callsOf("message").size(), 1);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Within a transaction the user typed, a row refused with ROLLBACK ends that
    // transaction and undoes everything since the user's BEGIN. The change then
    // stops: it commits nothing, says what became of the user's transaction and
    // loads the grid again.
    void rollbackWithinTheUsersTransaction()
    {
        const QString file = bigFile(2000, "c",
                                     "CREATE TRIGGER no BEFORE UPDATE ON big WHEN NEW.id = 1500 "
                                     "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END;"
                                     "CREATE TABLE mine (x);");
        const int logged = errorLogCount();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "big");
        CommitCount commits(*w.MyDatabaseSQlite);
        // BEGIN typed and run, then the table's rows shown again.
        for (const char* typed : {"BEGIN", "SELECT * FROM big"}) {
            w.SearchControlSQLdaten()->setText(typed);
            w.SearchControlSQLdaten_Suche();
        }
        QVERIFY(w.MyDatabaseSQlite->inTransaction());
        QCOMPARE(w.ListboxDaten()->rows(), 2000);
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("INSERT INTO mine VALUES ('typed')"));
        change(*seam, w, "c", "Counter", false, "1");

        QCOMPARE(commits.commits, 0);
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM big WHERE c IS NOT NULL"), QString("0"));
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM mine"), QString("0"));
        // The refused row is logged; the note tells what became of the transaction.
        QCOMPARE(errorLogCount(), logged + 1);
        QCOMPARE(newestError(WindowErrorlog::ColStatement),
                 QString("UPDATE [big] SET c = '1500' WHERE rowid = '1500'"));
        const QList<ScriptedDialogs::Call> notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, QString("The change rolled back your transaction."));
        QVERIFY(notes.first().informative.contains("BEGIN"));
        QCOMPARE(w.SearchControlSQLdaten()->Suchtext(), QString("SELECT * FROM big"));
        QCOMPARE(w.ListboxDaten()->rows(), 2000);
        QCOMPARE(w.ListboxDaten()->cell(0, 1), QString());
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Cancel on the progress sheet undoes the whole change: nothing was committed
    // while it ran, and no row is changed afterwards.
    void cancelUndoesTheWholeChange()
    {
        const int rows = 20000;
        const QString file = bigFile(rows);
        const int logged = errorLogCount();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "big");
        sqlite3* handle = w.MyDatabaseSQlite->handle();
        const int changesBefore = sqlite3_total_changes(handle);
        int changedWhenCancelled = -1;
        QString committedWhenCancelled;
        ProgressWatch watch([&](const QString& text) {
            if (changedWhenCancelled >= 0 || text.startsWith("Change Field Data: 0 of"))
                return;
            changedWhenCancelled = sqlite3_total_changes(handle) - changesBefore;
            committedWhenCancelled =
                query(file, QString(), "SELECT count(*) FROM big WHERE c IS NOT NULL");
            w.MyDatabaseSQlite->setProgressHandler(0, {});
            watch.cancel();
        });
        CommitCount commits(*w.MyDatabaseSQlite);
        slowDown(w);
        change(*seam, w, "c", "Counter", false, "1");
        w.MyDatabaseSQlite->setProgressHandler(0, {});

        QVERIFY2(changedWhenCancelled > 0, qPrintable(watch.shown.join('\n')));
        QVERIFY(changedWhenCancelled < rows);
        QCOMPARE(committedWhenCancelled, QString("0"));
        QCOMPARE(commits.commits, 0);
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM big WHERE c IS NOT NULL"), QString("0"));
        QCOMPARE(errorLogCount(), logged);
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());
        QVERIFY(!WindowAblaufbalken::isRunning());
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(seam->callsOf("message").isEmpty());
        QCOMPARE(w.ListboxDaten()->rows(), rows);
    }

    // A change of few rows that takes long shows the sheet all the same; a quick
    // one shows none.
    void slowSmallChangeShowsTheSheet()
    {
        const QString file = bigFile(400);
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "big");
        bool shown = false;
        ProgressWatch watch([&](const QString&) {
            shown = true;
            w.MyDatabaseSQlite->setProgressHandler(0, {});
        });
        QElapsedTimer took;
        took.start();
        slowDown(w, 1);
        change(*seam, w, "c", "Counter", false, "1");
        w.MyDatabaseSQlite->setProgressHandler(0, {});
        QVERIFY2(shown, qPrintable(QString::number(took.elapsed()) + " ms"));
        QCOMPARE(unchangedBig(file), QString());
        QVERIFY(!WindowAblaufbalken::isRunning());

        ProgressWatch quick;
        change(*seam, w, "c", "Counter", false, "1");
        QVERIFY(quick.shown.isEmpty());
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Another program writing the file: the change cannot begin; that is logged
    // once, and no row is tried or changed.
    void lockedFileIsLoggedOnce()
    {
        const QString file = freshFile();
        SQLiteDatabase other;
        other.setDatabaseFile(file);
        QVERIFY(other.connect());
        const int logged = errorLogCount();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "t");
        QVERIFY(other.sqlExecute("BEGIN IMMEDIATE"));
        w.MyDatabaseSQlite->setBusyTimeout(20);
        change(*seam, w, "name", "Text", false, "x");
        QVERIFY(other.rollback());
        QCOMPARE(errorLogCount(), logged + 1);
        QCOMPARE(newestError(WindowErrorlog::ColStatement), QString("BEGIN IMMEDIATE TRANSACTION"));
        QCOMPARE(query(file, QString(), "SELECT group_concat(name, '') FROM t"), QString("abcdef"));
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());
    }

    // While an operation runs under the progress sheet the button only beeps.
    void busyWindowStartsNothing()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        openOn(w, file, "t");
        WindowAblaufbalken::instance()->ShowMe(&w, false);
        w.BevelButtonChange()->click();
        WindowAblaufbalken::instance()->close();
        QCOMPARE(seam->beeps, 1);
        QVERIFY(seam->callsOf("dialog").isEmpty());
        QVERIFY(seam->callsOf("message").isEmpty());
    }

    // Without a table the button shows the application-wide note and no sheet.
    void noTable()
    {
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        QVERIFY(w.CurrentTable.isEmpty());
        QVERIFY(w.BevelButtonChange()->isEnabled());
        w.BevelButtonChange()->click();
        const QList<ScriptedDialogs::Call> notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, QString("Please select a table first"));
        QVERIFY(!notes.first().modalToWindow);
        QVERIFY(seam->callsOf("dialog").isEmpty());
    }
};

QTEST_MAIN(TestBulkChange)
#include "tst_bulkchange.moc"
