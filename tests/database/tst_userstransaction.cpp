#include "app/filetypes.h"
#include "app/moduleglobal.h"
#include "app/textencodings.h"
#include "app/windowablaufbalken.h"
#include "app/windowerrorlog.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/windowfield.h"
#include "schema/windowtableeditor.h"
#include "support/gridfixture.h"
#include "support/menufixture.h"
#include "transfer/windowimport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace fixture;

// The window's own writes of the schema and the script while a transaction the
// user began by typing BEGIN is open: SQL Execute, Create Table, Create Field,
// the text import's CREATE and a file of SQL run inside it, in a savepoint of
// their own, and the user's COMMIT or ROLLBACK decides what reaches the file.
class TestUsersTransaction : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int files_ = 0;

    QString newDatabase()
    {
        const QString file = dir_.filePath(QString("db%1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
                                             "INSERT INTO t VALUES (1, 'old');")
                   ? file
                   : QString();
    }

    QString newTextFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Opens the file in the window, chooses t, types BEGIN and a row of the user's.
    static bool beginTyped(WindowDelvorant& w, const QString& file)
    {
        if (!w.DatabaseOpen(file))
            return false;
        selectSchemaRow(w, "t");
        typeAndRun(w, "BEGIN");
        typeAndRun(w, "INSERT INTO t (v) VALUES ('mine')");
        return w.MyDatabaseSQlite->inTransaction();
    }

    // Runs the operation as the user does, its dialog answered.
    using Operation = std::function<void(TestUsersTransaction*, WindowDelvorant&, ScriptedDialogs&)>;

    static void sqlExecute(TestUsersTransaction*, WindowDelvorant& w, ScriptedDialogs& seam)
    {
        menufixture::answerScript(seam, "CREATE TABLE made (x);\rINSERT INTO made VALUES (1);\r");
        w.DatabaseExecute();
    }

    static void createTable(TestUsersTransaction*, WindowDelvorant& w, ScriptedDialogs& seam)
    {
        seam.answerDialog([](QDialog* d) {
            auto* e = qobject_cast<WindowTableEditor*>(d);
            if (!e)
                return int(QDialog::Rejected);
            e->TextFieldTablename()->setText("made");
            e->PushButton1()->click();
            return d->result();
        });
        w.BevelButtonCreateTable()->click();
    }

    static void createField(TestUsersTransaction*, WindowDelvorant& w, ScriptedDialogs& seam)
    {
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "t"));
        seam.answerDialog([](QDialog* d) {
            auto* e = qobject_cast<WindowField*>(d);
            if (!e)
                return int(QDialog::Rejected);
            e->TextFieldname()->setText("made");
            e->ComboBoxType()->setCurrentIndex(1);
            e->PushButton1()->click();
            return d->result();
        });
        w.BevelButtonCreateField()->click();
    }

    static void importText(TestUsersTransaction* test, WindowDelvorant& w, ScriptedDialogs& seam)
    {
        seam.answerOpenFile(test->newTextFile("made.csv", "a;b\r\n1;2\r\n3;4\r\n"));
        answerWithOk<WindowImport>(seam);
        w.BevelButtonImportTable()->click();
    }

    static void importSql(TestUsersTransaction* test, WindowDelvorant& w, ScriptedDialogs& seam)
    {
        seam.answerOpenFile(test->newTextFile(
            "made.sql", "CREATE TABLE made (x);\r\nINSERT INTO made VALUES (1);\r\n"));
        w.BevelButtonImportTable()->click();
    }

    static const char* madeProbe(const QString& operation)
    {
        return operation == "Create Field"
                   ? "SELECT count(*) FROM pragma_table_info('t') WHERE name = 'made'"
                   : "SELECT count(*) FROM sqlite_master WHERE name = 'made'";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
        ModuleGlobal::TextencodingCreateArray();
        FileTypes::_Initialize();
    }

    void cleanup() { QVERIFY(!WindowAblaufbalken::isRunning()); }

    // Each runs inside the user's transaction, fails nothing and ends nothing of
    // it; what it made is there for the window (the schema list shows it) and not
    // yet in the file. The user's COMMIT puts it into the file with the user's
    // row, the user's ROLLBACK takes both away.
    void writesInsideTheUsersTransaction_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Operation>("run");
        QTest::addColumn<bool>("commit");
        const QList<std::pair<const char*, Operation>> operations = {
            {"SQL Execute", sqlExecute},
            {"Create Table", createTable},
            {"Create Field", createField},
            {"Import Table", importText},
            {"Import of an SQL file", importSql},
        };
        for (const auto& [name, run] : operations) {
            QTest::addRow("%s, COMMIT", name) << QString(name) << run << true;
            QTest::addRow("%s, ROLLBACK", name) << QString(name) << run << false;
        }
    }

    void writesInsideTheUsersTransaction()
    {
        QFETCH(QString, operation);
        QFETCH(Operation, run);
        QFETCH(bool, commit);
        const QString file = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(beginTyped(w, file));
        const int logged = errorLogCount();

        run(this, w, *seam);
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(seam->pendingAnswers(), 0);
        QVERIFY2(errorLogCount() == logged, qPrintable(newestError(WindowErrorlog::ColDescription)));
        QVERIFY(w.MyDatabaseSQlite->inTransaction());
        SQLiteDatabase& db = *w.MyDatabaseSQlite;
        const char* probe = madeProbe(operation);
        QCOMPARE(firstColumn(db, probe), QString("1"));
        QCOMPARE(firstColumn(db, "SELECT group_concat(v) FROM t"), QString("old,mine"));
        if (operation != "Create Field")
            QVERIFY(rowNamed(w.schemaList(), "made") >= 0);
        if (operation == "Import Table")
            QCOMPARE(firstColumn(db, "SELECT count(*) FROM made"), QString("2"));
        QCOMPARE(query(file, QString(), probe), QString("0"));

        typeAndRun(w, commit ? "COMMIT" : "ROLLBACK");
        QCOMPARE(errorLogCount(), logged);
        QVERIFY(!w.MyDatabaseSQlite->inTransaction());
        QCOMPARE(query(file, QString(), probe), QString(commit ? "1" : "0"));
        QCOMPARE(query(file, QString(), "SELECT group_concat(v) FROM t"),
                 QString(commit ? "old,mine" : "old"));
    }

    // A script that fails inside the user's transaction undoes only itself: one
    // entry in the error log, the user's transaction open with the user's row.
    // One that a trigger refuses with ROLLBACK has ended the user's transaction
    // in the engine: the user is told that it is gone.
    void failingScriptInsideTheUsersTransaction_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("transactionLost");
        QTest::newRow("a statement fails")
            << "INSERT INTO t (v) VALUES ('script');\nINSERT INTO missing VALUES (1);" << false;
        QTest::newRow("a trigger refuses with ROLLBACK")
            << "INSERT INTO t (v) VALUES ('script');\nINSERT INTO t (v) VALUES ('refused');" << true;
    }

    void failingScriptInsideTheUsersTransaction()
    {
        QFETCH(QString, script);
        QFETCH(bool, transactionLost);
        const QString file = newDatabase();
        QVERIFY(runBound(file, "CREATE TRIGGER refuse BEFORE INSERT ON t WHEN new.v = 'refused' "
                               "BEGIN SELECT RAISE(ROLLBACK, 'not that one'); END"));
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(beginTyped(w, file));
        const int logged = errorLogCount();

        menufixture::answerScript(*seam, script);
        w.DatabaseExecute();
        QCOMPARE(errorLogCount() - logged, 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("Menu.ToolsSQLExecute"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement), script);
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), transactionLost ? 1 : 0);
        if (transactionLost)
            QCOMPARE(notes.at(0).text, QString("The statement rolled back your transaction."));
        QCOMPARE(w.MyDatabaseSQlite->inTransaction(), !transactionLost);
        QCOMPARE(firstColumn(*w.MyDatabaseSQlite, "SELECT group_concat(v) FROM t"),
                 QString(transactionLost ? "old" : "old,mine"));

        if (!transactionLost)
            typeAndRun(w, "COMMIT");
        QCOMPARE(errorLogCount() - logged, 1);
        QCOMPARE(query(file, QString(), "SELECT group_concat(v) FROM t"),
                 QString(transactionLost ? "old" : "old,mine"));
    }

    // Reading the schema again by reopening the file (after a view is saved)
    // keeps the user's transaction: the connection stays, and the schema list
    // shows what the transaction holds.
    void reloadKeepsTheUsersTransaction()
    {
        const QString file = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(beginTyped(w, file));
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("CREATE TABLE made (x)"));
        QVERIFY(rowNamed(w.schemaList(), "made") < 0);

        QVERIFY(w.DatabaseReload());
        QVERIFY(w.MyDatabaseSQlite->inTransaction());
        QVERIFY(rowNamed(w.schemaList(), "made") >= 0);
        QCOMPARE(w.CurrentTable, QString("t"));
        typeAndRun(w, "COMMIT");
        QCOMPARE(query(file, QString(), "SELECT group_concat(v) FROM t"), QString("old,mine"));
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM sqlite_master WHERE name = 'made'"),
                 QString("1"));
        QVERIFY(seam->calls.isEmpty());
    }
};

QTEST_MAIN(TestUsersTransaction)
#include "tst_userstransaction.moc"
