#include "app/windowablaufbalken.h"
#include "controls/mysearchcontrol.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"
#include "support/menufixture.h"
#include "support/progresswatch.h"
#include "support/watchdog.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace fixture;
using namespace menufixture;

namespace {

const QString kEndless =
    QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT x FROM r");
const QString kEndlessCount = QStringLiteral("SELECT count(*) FROM (") + kEndless + ")";
// The sheet's clock, moved on by `step` milliseconds at every look. With a
// quarter second, a statement that looks at it a few times has run past any
// threshold of a second or two, and nothing waits for real time to pass; with
// 0, time stands still however long the statement runs.
class DrivenClock
{
public:
    explicit DrivenClock(qint64 step = 250) : step_(step)
    {
        WindowAblaufbalken::setClock([this] { return ticks_ += step_; });
    }
    ~DrivenClock() { WindowAblaufbalken::setClock({}); }

private:
    const qint64 step_;
    qint64 ticks_ = 0;
};

// The numbers 1 to `rows`: many engine steps, quickly done.
QString counted(int rows)
{
    return QStringLiteral("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r "
                          "WHERE x < %1) SELECT x FROM r")
        .arg(rows);
}

} // namespace

// Statements of the SQL field, a table click and Tools > SQL Execute that run for
// long: the progress sheet with Cancel, what a Cancel leaves, and the window
// afterwards.
class TestStatementCancel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;

    // Runs the text as the user would: typed into the SQL field of the data grid
    // or of the related-records grid, a click on the schema list's row of that
    // name, or a script of Tools > SQL Execute.
    static void run(ScriptedDialogs& seam, WindowDelvorant& w, const QString& how,
                    const QString& text)
    {
        if (how == "field") {
            typeAndRun(w, text);
        } else if (how == "lower field") {
            w.SearchControlSQLsubdaten()->setText(text);
            w.SearchControlSQLsubdaten_Suche();
        } else if (how == "table") {
            selectSchemaRow(w, text);
        } else {
            answerScript(seam, text);
            QVERIFY(choose(&w, "ToolsSQLExecute"));
        }
    }

    static int tableCount(const QString& path, const QString& name)
    {
        return query(path, QString(), "SELECT count(*) FROM sqlite_master WHERE name = '" + name + "'")
            .toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath("endless.sqlite");
        QVERIFY(makeDatabase(file_, QString(),
                             "CREATE TABLE small (n INTEGER);"
                             "INSERT INTO small VALUES (1), (2), (3);"
                             "CREATE VIEW endless AS " + kEndless + ";"));
    }

    void cancelStopsEndlessStatement_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rowsKept");
        QTest::newRow("SQL field, rows") << "field" << kEndless << true;
        QTest::newRow("SQL field, count") << "field" << kEndlessCount << false;
        QTest::newRow("related-records SQL field, rows") << "lower field" << kEndless << true;
        QTest::newRow("table click, endless view") << "table" << "endless" << true;
        QTest::newRow("SQL Execute, count after a write")
            << "script" << "CREATE TABLE before_stop (a);\n" + kEndlessCount + ";" << false;
        QTest::newRow("SQL Execute, rows") << "script" << kEndless << false;
    }

    // Cancel on the sheet ends a statement that would never end: the grid keeps
    // the rows read until then (none for a count), one note tells, nothing goes
    // to the error log, a script's earlier statements are undone with the rest,
    // and the next statements run as ever.
    void cancelStopsEndlessStatement()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(bool, rowsKept);
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        const int errors = errorLogCount();
        {
            const DrivenClock clock;
            int draws = 0;
            bool cancelOffered = false;
            ProgressWatch watch;
            watch.onDraw = [&](const QString&) {
                ++draws;
                cancelOffered = WindowAblaufbalken::instance()->PushButton1()->isVisible();
                watch.cancel();
            };
            const Watchdog guard(QStringLiteral("The endless statement (") + QTest::currentDataTag()
                                 + ")");
            run(*seam, w, how, text);
            QVERIFY2(draws > 0, "no progress sheet");
            QVERIFY(cancelOffered);
        }
        QVERIFY(!WindowAblaufbalken::isRunning());
        const QList<ScriptedDialogs::Call> notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, QString("The statement was cancelled."));
        QVERIFY(!notes.first().informative.isEmpty());
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());

        const bool lower = how == "lower field";
        DataGrid* grid = lower ? w.ListboxDatenSubrecords() : w.ListboxDaten();
        QPushButton* records = lower ? w.BevelButtonSubRecords() : w.BevelButtonRecords();
        if (how == "script") {
            QVERIFY(!w.MyDatabaseSQlite->inTransaction());
            QCOMPARE(tableCount(file_, "before_stop"), 0);
        } else if (rowsKept) {
            QVERIFY(grid->rows() > 0);
            QCOMPARE(grid->cell(0, 0), QString("1"));
            QCOMPARE(grid->cell(grid->rows() - 1, 0), QString::number(grid->rows()));
            QCOMPARE(records->text(), QString::number(grid->rows()) + " Records");
        } else {
            QCOMPARE(grid->rows(), 0);
            QCOMPARE(records->text(), QString("0 Records"));
        }

        // The window goes on as before: a statement in the SQL field and a script.
        typeAndRun(w, "SELECT 6 * 7");
        QCOMPARE(w.ListboxDaten()->rows(), 1);
        QCOMPARE(w.ListboxDaten()->cell(0, 0), QString("42"));
        answerScript(*seam, "CREATE TABLE after_stop (a)");
        QVERIFY(choose(&w, "ToolsSQLExecute"));
        QCOMPARE(tableCount(file_, "after_stop"), 1);
        QVERIFY(w.SQLExecute("DROP TABLE after_stop", "test"));
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->unexpected.isEmpty());
    }

    void quickStatementShowsNoSheet_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("SQL field") << "field" << "SELECT count(*) FROM (" + counted(50000) + ")"
                                   << "1 rows, 50000";
        QTest::newRow("table click") << "table" << "many" << "20000 rows, 1";
        QTest::newRow("SQL Execute") << "script" << "INSERT INTO many " + counted(50000)
                                     << "70000";
    }

    // A statement that ends before its time is up shows nothing, however many
    // engine steps it takes: here the clock stands still.
    void quickStatementShowsNoSheet()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString path = dir_.filePath(QStringLiteral("quick %1.sqlite").arg(QTest::currentDataTag()));
        QVERIFY(makeDatabase(path, QString(),
                             "CREATE TABLE many (n INTEGER); INSERT INTO many " + counted(20000)));
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        const int errors = errorLogCount();
        const DrivenClock clock(0);
        int draws = 0;
        ProgressWatch watch;
        watch.onDraw = [&](const QString&) { ++draws; };
        run(*seam, w, how, text);
        QCOMPARE(draws, 0);
        QVERIFY(!WindowAblaufbalken::isRunning());
        QVERIFY(seam->callsOf("message").isEmpty());
        QCOMPARE(errorLogCount(), errors);
        if (how == "script") {
            QCOMPARE(query(path, QString(), "SELECT count(*) FROM many"), expected);
        } else {
            const DataGrid* grid = w.ListboxDaten();
            QCOMPARE(QStringLiteral("%1 rows, %2").arg(grid->rows()).arg(grid->cell(0, 0)), expected);
        }
    }

    void cancelInsideUserTransaction_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answers"); // to "Stop the statement?", one per press of Cancel
        QTest::addColumn<int>("written"); // rows of a statement that ran on; -1 when stopped
        const QString endlessInsert = "INSERT INTO items " + kEndless;
        const QString longInsert = "INSERT INTO items " + counted(300000);
        QTest::newRow("writing, Yes") << "field" << endlessInsert << "Y" << -1;
        QTest::newRow("writing with RETURNING, Yes")
            << "field" << endlessInsert + " RETURNING n" << "Y" << -1;
        QTest::newRow("related-records SQL field, writing, Yes")
            << "lower field" << endlessInsert << "Y" << -1;
        QTest::newRow("writing, No") << "field" << longInsert << "N" << 300000;
        QTest::newRow("writing with RETURNING, No")
            << "field" << "INSERT INTO items " + counted(100000) + " RETURNING n" << "N" << 100000;
        QTest::newRow("writing, No, Cancel again, Yes") << "field" << longInsert << "NY" << -1;
        QTest::newRow("related-records SQL field, writing, No twice, then Yes")
            << "lower field" << longInsert << "NNY" << -1;
        QTest::newRow("writing with RETURNING, No twice")
            << "field" << "INSERT INTO items " + counted(100000) + " RETURNING n" << "NN" << 100000;
        QTest::newRow("reading a count") << "field" << kEndlessCount << "" << -1;
        QTest::newRow("reading rows") << "field" << kEndless << "" << -1;
        QTest::newRow("SQL Execute, writing, Yes") << "script" << endlessInsert << "Y" << -1;
        QTest::newRow("SQL Execute, writing, No") << "script" << longInsert << "N" << 300000;
        QTest::newRow("SQL Execute, writing, No, Cancel again, Yes")
            << "script" << longInsert << "NY" << -1;
        QTest::newRow("SQL Execute, reading a count") << "script" << kEndlessCount << "" << -1;
    }

    // A Cancel that would stop a writing statement inside the transaction the user
    // began (typed in a grid's SQL field, or a script of SQL Execute, which runs
    // in a savepoint of it) asks first, since the engine then rolls back the
    // whole transaction:
    // Yes stops it and the note says the transaction went with it; No lets the
    // statement run on with the transaction and its changes kept, and the sheet
    // keeps offering Cancel: the next press asks again. A reading statement stops
    // at once and leaves the transaction open.
    void cancelInsideUserTransaction()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, answers);
        QFETCH(int, written);
        const QString path =
            dir_.filePath(QStringLiteral("own %1.sqlite").arg(QTest::currentDataTag()));
        QVERIFY(makeDatabase(path, QString(), "CREATE TABLE items (n INTEGER);"));
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(path));
        SQLiteDatabase& db = *w.MyDatabaseSQlite;
        const int errors = errorLogCount();
        typeAndRun(w, "BEGIN");
        typeAndRun(w, "INSERT INTO items VALUES (-1)");
        QVERIFY(db.inTransaction());
        // The script sheet is answered first, the questions come while it runs.
        const bool script = how == "script";
        if (script)
            answerScript(*seam, text);
        for (const QChar answer : answers)
            seam->answerQuestion(answer == 'Y');
        bool offeredAfterNo = false;
        bool hiddenAfterNo = false;
        {
            const DrivenClock clock;
            int draws = 0;
            ProgressWatch watch;
            watch.onDraw = [&](const QString&) { ++draws; };
            // Presses Cancel as soon as the sheet shows, and again each time the
            // question was answered No, as long as answers are left; looks each
            // time whether the sheet still offers Cancel after a No. The running
            // statement lets the events through.
            int presses = 0;
            QTimer presser;
            presser.setInterval(0);
            connect(&presser, &QTimer::timeout, [&] {
                if (!WindowAblaufbalken::isRunning())
                    return;
                QPushButton* cancel = WindowAblaufbalken::instance()->PushButton1();
                // A press not asked about yet, or not asked about at all.
                if (presses > seam->callsOf("question").size())
                    return;
                if (presses > 0) {
                    if (!cancel->isVisible()) {
                        hiddenAfterNo = true;
                        presser.stop();
                        return;
                    }
                    offeredAfterNo = true;
                }
                if (presses == qMax(1, int(answers.size()))) {
                    presser.stop();
                    return;
                }
                ++presses;
                cancel->click();
            });
            presser.start();
            const Watchdog guard(QStringLiteral("The statement in the transaction (")
                                 + QTest::currentDataTag() + ")");
            if (script)
                QVERIFY(choose(&w, "ToolsSQLExecute"));
            else
                run(*seam, w, how, text);
            presser.stop();
            QVERIFY2(draws > 0, "no progress sheet");
        }
        QVERIFY(!WindowAblaufbalken::isRunning());
        QVERIFY(!hiddenAfterNo);
        QCOMPARE(offeredAfterNo, answers.contains('N'));
        QCOMPARE(seam->callsOf("question").size(), answers.size());
        QCOMPARE(seam->pendingAnswers(), 0);
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(errorLogCount(), errors);

        const bool lost = answers.endsWith('Y');
        QCOMPARE(db.inTransaction(), !lost);
        const auto count = [&](const QString& where) {
            RecordSetPtr rs = db.selectSQL("SELECT count(*) FROM items WHERE " + where);
            return rs && !rs->eof() ? rs->idxField(1).stringValue() : QString("failed");
        };
        QCOMPARE(count("n = -1"), QString(lost ? "0" : "1"));
        const QList<ScriptedDialogs::Call> notes = seam->callsOf("message");
        if (written < 0) {
            QCOMPARE(notes.size(), 1);
            QCOMPARE(notes.first().text, QString("The statement was cancelled."));
            const QString lostNote = "The transaction you began was rolled back with it.";
            QCOMPARE(notes.first().informative.contains(lostNote), lost);
            if (lost)
                QCOMPARE(count("n > 0"), QString("0"));
        } else {
            QVERIFY(notes.isEmpty());
            QCOMPARE(count("n > 0"), QString::number(written));
        }
        QVERIFY(db.rollback());
    }

    // While another operation's sheet runs, a long statement shows nothing of its
    // own, leaves that sheet as it is, does not beep, and runs to its end.
    void otherOperationKeepsItsSheet()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        const DrivenClock clock;
        WindowAblaufbalken* other = WindowAblaufbalken::begin(&w, false);
        QVERIFY(other);
        other->Busy("Other work");
        int draws = 0;
        ProgressWatch watch;
        watch.onDraw = [&](const QString&) { ++draws; };
        const int beeps = seam->beeps;
        typeAndRun(w, "SELECT count(*) FROM (" + counted(300000) + ")");
        QCOMPARE(w.ListboxDaten()->rows(), 1);
        QCOMPARE(w.ListboxDaten()->cell(0, 0), QString("300000"));
        QCOMPARE(draws, 0);
        QVERIFY(WindowAblaufbalken::isRunning(&w));
        QCOMPARE(WindowAblaufbalken::instance(), other);
        QCOMPARE(other->Label1()->text(), QString("Other work"));
        QVERIFY(other->PushButton1()->isHidden());
        QCOMPARE(seam->beeps, beeps);
        QVERIFY(seam->callsOf("message").isEmpty());
        other->close();
    }
};

QTEST_MAIN(TestStatementCancel)
#include "tst_statementcancel.moc"
