#include "app/filetypes.h"
#include "app/moduleglobal.h"
#include "controls/mysearchcontrol.h"
#include "database/sqltext.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/fileholder.h"
#include "support/progresswatch.h"
#include "support/shellpeer.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace fixture;

namespace {

const QString kShell = QStringLiteral("/usr/bin/sqlite3");

// Every kind of value in every storage class, under names that need quoting.
const QString kSchema = QStringLiteral(
    "CREATE TABLE [Order Items] (id INTEGER PRIMARY KEY, n INTEGER, r REAL, t TEXT, b BLOB, "
    "x);"
    "INSERT INTO [Order Items] (n, r, t, b, x) VALUES "
    "(NULL, NULL, NULL, NULL, NULL),"
    "(0, 0.1 + 0.2, 'it''s', X'', ''),"
    "(-9223372036854775808, 2.0, 'a' || char(13, 10) || 'b' || char(13) || 'c' || char(10), "
    " X'00FF00', 1e300),"
    "(9223372036854775807, 1e999, 'Grüße ✓ 𝄞', randomblob(300), -1e999),"
    "(7, -2.5e-300, '', X'0D0A27', 'nul' || char(0) || 'inside'),"
    "(8, 1e16, '12', X'61', 'x''); DROP TABLE [Order Items]; --');"
    "CREATE TABLE [group] (\"select\", [where]);"
    "INSERT INTO [group] VALUES (1, 'a'), (2.0, X'00'), (NULL, 'c');"
    "CREATE TABLE Small (id INTEGER PRIMARY KEY, t TEXT);"
    "INSERT INTO Small (t) VALUES ('a'), (NULL);"
    "CREATE TABLE Other (k, v);"
    "INSERT INTO Other VALUES (5, 'five');"
    "CREATE TABLE Empty (a);"
    "CREATE TABLE Priced (net REAL, gross REAL GENERATED ALWAYS AS (net * 1.19), "
    " tag TEXT AS (upper(note)) STORED, note TEXT);"
    "INSERT INTO Priced (net, note) VALUES (10, 'a'), (NULL, 'b');"
    "CREATE VIEW v_small AS SELECT t FROM Small WHERE t NOT NULL;"
    "CREATE VIEW [Order View] AS SELECT n, t AS [the text], b FROM [Order Items] WHERE id > 1;"
    "PRAGMA user_version = 3;");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs the dump file in the sqlite3 shell into a new database file; the
// shell's output, empty when every statement ran.
QString importWithShell(const QString& dump, const QString& target)
{
    QProcess p;
    p.setStandardInputFile(dump);
    p.start(kShell, {QStringLiteral("-bail"), target});
    if (!p.waitForFinished(120000))
        return QStringLiteral("shell did not finish");
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode() == 0 ? out : QStringLiteral("exit %1: ").arg(p.exitCode()) + out;
}

// The three counts that `countsQuery` answers in one row, on the file `copy`
// with `source` attached as "src": "a/b/c".
QString countsInCopy(const QString& copy, const QString& source, const QString& countsQuery)
{
    SQLiteDatabase db;
    db.setDatabaseFile(copy);
    if (!db.connect() || !db.sqlExecute(QStringLiteral("ATTACH ? AS src"), {source}))
        return QStringLiteral("error ") + db.errorMessage();
    RecordSetPtr rs = db.selectSQL(countsQuery);
    if (!rs)
        return QStringLiteral("error ") + db.errorMessage();
    return rs->idxField(1).stringValue() + '/' + rs->idxField(2).stringValue() + '/'
           + rs->idxField(3).stringValue();
}

// How many records of the table in `copy` match the record with the same rowid
// in `source` column by column, in value and storage class; and how many
// records each file holds: "matching/copy/source".
QString comparison(const QString& copy, const QString& source, const QString& table,
                   const QStringList& columns)
{
    QStringList same;
    for (const QString& c : columns)
        same << QStringLiteral("c.%1 IS s.%1 AND typeof(c.%1) = typeof(s.%1)").arg(c);
    return countsInCopy(
        copy, source,
        QStringLiteral("SELECT (SELECT count(*) FROM main.%1 c JOIN src.%1 s ON c.rowid = s.rowid "
                       "WHERE %2), (SELECT count(*) FROM main.%1), (SELECT count(*) FROM src.%1)")
            .arg(table, same.join(QStringLiteral(" AND "))));
}

// How the rows of the table or view in `copy` and in `source` differ, compared
// column by column in value and storage class: "rows only in the copy/rows only
// in the source/rows of the copy".
QString rowDifferences(const QString& copy, const QString& source, const QString& table,
                       const QString& columns)
{
    QStringList typed;
    for (const QString& c : columns.split(QStringLiteral(", ")))
        typed << c << QStringLiteral("typeof(%1)").arg(c);
    const QString rows = QStringLiteral("SELECT %1 FROM %2.%3").arg(typed.join(", "));
    return countsInCopy(
        copy, source,
        QStringLiteral("SELECT (SELECT count(*) FROM (%1 EXCEPT %2)), (SELECT count(*) FROM (%2 "
                       "EXCEPT %1)), (SELECT count(*) FROM main.%3)")
            .arg(rows.arg("main", table), rows.arg("src", table), table));
}

} // namespace

// "Dump Table..." as the user drives it on a real file: select a table, perhaps
// type a statement, click the button, answer the save dialog; the file is then
// run in the sqlite3 shell and compared with its source.
class TestTableDump : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int files_ = 0;

    QString newDatabase()
    {
        const QString file = dir_.filePath(QStringLiteral("db%1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), kSchema) ? file : QString();
    }

    // A database whose table Many holds `rows` records: enough for a dump that
    // updates its sheet a number of times.
    QString manyRowsDatabase(int rows)
    {
        const QString file = dir_.filePath(QStringLiteral("many%1.sqlite").arg(++files_));
        const QString sql = QStringLiteral(
            "CREATE TABLE Many (id INTEGER PRIMARY KEY, t TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO Many SELECT i, printf('text %d', i) FROM n;").arg(rows);
        return makeDatabase(file, QString(), sql) ? file : QString();
    }

    QString newFolder()
    {
        const QString folder = dir_.filePath(QStringLiteral("out%1").arg(++files_));
        return QDir().mkpath(folder) ? folder : QString();
    }

    static void selectTable(WindowDelvorant& w, const QString& name)
    {
        SchemaListBox* list = w.schemaList();
        const QRect r = list->visualItemRect(list->itemAtRow(rowNamed(list, name)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Clicks Dump Table with the save dialog answered by `target`.
    static void dump(WindowDelvorant& w, ScriptedDialogs& seam, const QString& target)
    {
        seam.answerSaveFile(target);
        w.BevelButtonDumpTable()->click();
    }

    // Opens the database in the window, selects the table and clicks Dump Table
    // with the save dialog answered by `target`; false when the table could not
    // be selected for a dump.
    static bool openAndDump(WindowDelvorant& w, ScriptedDialogs& seam, const QString& db,
                            const QString& table, const QString& target)
    {
        if (!w.DatabaseOpen(db))
            return false;
        selectTable(w, table);
        if (w.CurrentTable != table || !w.BevelButtonDumpTable()->isEnabled())
            return false;
        dump(w, seam, target);
        return true;
    }

    static QStringList messages(ScriptedDialogs& seam)
    {
        QStringList out;
        for (const auto& call : seam.callsOf(QStringLiteral("message")))
            out << call.text;
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY2(QFile::exists(kShell), "the sqlite3 shell is needed to read the dumps back");
        ModuleGlobal::RecordTrennzeichen = QStringLiteral("\r\n");
        FileTypes::_Initialize();
    }

    // The dump of a whole table runs in the sqlite3 shell into an equal table:
    // every value in its storage class, names with a blank or a keyword.
    void reimportsEqual_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("tableInSql");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("every storage class, name with a blank")
            << "Order Items" << "[Order Items]" << QStringList{"id", "n", "r", "t", "b", "x"};
        QTest::newRow("keyword names") << "group" << "[group]" << QStringList{"\"select\"", "[where]"};
        QTest::newRow("generated columns")
            << "Priced" << "Priced" << QStringList{"net", "gross", "tag", "note"};
    }

    void reimportsEqual()
    {
        QFETCH(QString, table);
        QFETCH(QString, tableInSql);
        QFETCH(QStringList, columns);
        ScopedDialogs seam;
        const QString db = newDatabase();
        const QString folder = newFolder();
        WindowDelvorant w;
        const QString target = folder + "/dump.txt";
        QVERIFY(openAndDump(w, *seam, db, table, target));
        QCOMPARE(messages(*seam), QStringList{"Dump finished!"});
        QCOMPARE(seam->callsOf("saveFile").first().informative, table + " Dump.txt");
        QVERIFY(seam->unexpected.isEmpty());

        const QByteArray text = readAll(target);
        QVERIFY(text.startsWith("CREATE TABLE IF NOT EXISTS " + tableInSql.toUtf8()));
        QVERIFY(text.endsWith(");\r\nRELEASE dump;\r\n"));
        QCOMPARE(text.count("\r\n"), text.count('\n'));
        const QString copy = folder + "/copy.sqlite";
        QCOMPARE(importWithShell(target, copy), QString());
        const QString rows = query(db, QString(), "SELECT count(*) FROM " + tableInSql);
        QCOMPARE(comparison(copy, db, tableInSql, columns), rows + '/' + rows + '/' + rows);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    // A dump replays with one commit for all its records: in the sqlite3 shell,
    // on a connection of this program, and dropped on a window's schema list,
    // which runs a file that begins with CREATE TABLE as one script. A view's
    // rows come back as a table of the view's name.
    void replaysInOneTransaction_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("tableInSql");
        QTest::addColumn<QString>("columns"); // compared in value and storage class
        QTest::newRow("table") << "Order Items" << "[Order Items]" << "id, n, r, t, b, x";
        QTest::newRow("view") << "Order View" << "[Order View]" << "n, [the text], b";
    }

    void replaysInOneTransaction()
    {
        QFETCH(QString, table);
        QFETCH(QString, tableInSql);
        QFETCH(QString, columns);
        ScopedDialogs seam;
        const QString db = newDatabase();
        const QString folder = newFolder();
        const QString target = folder + "/dump.txt";
        WindowDelvorant w;
        QVERIFY(openAndDump(w, *seam, db, table, target));
        QCOMPARE(messages(*seam), QStringList{"Dump finished!"});
        const QByteArray text = readAll(target);
        QVERIFY(text.startsWith("CREATE TABLE IF NOT EXISTS " + tableInSql.toUtf8() + " ("));
        const QString rows = query(db, QString(), "SELECT count(*) FROM " + tableInSql);
        const QString same = "0/0/" + rows;

        const QString shellCopy = folder + "/shell.sqlite";
        QCOMPARE(importWithShell(target, shellCopy), QString());
        QCOMPARE(rowDifferences(shellCopy, db, tableInSql, columns), same);

        const QString ownCopy = folder + "/own.sqlite";
        {
            SQLiteDatabase replay;
            replay.setDatabaseFile(ownCopy);
            QVERIFY(replay.createDatabaseFile());
            CommitCount commits(replay);
            QVERIFY2(replay.sqlExecute(QString::fromUtf8(text)), qPrintable(replay.errorMessage()));
            QCOMPARE(commits.commits, 2); // the CREATE statement, then all records
        }
        QCOMPARE(rowDifferences(ownCopy, db, tableInSql, columns), same);

        const QString droppedCopy = folder + "/dropped.sqlite";
        QVERIFY(makeDatabase(droppedCopy, QString(), QString()));
        {
            WindowDelvorant other;
            QVERIFY(other.DatabaseOpen(droppedCopy));
            const int errors = errorLogCount();
            other.DropImportData(target);
            QCOMPARE(errorLogCount(), errors);
            QVERIFY(rowNamed(other.schemaList(), table) >= 0);
        }
        QCOMPARE(rowDifferences(droppedCopy, db, tableInSql, columns), same);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // The file's exact text for a table, a view, a statement of the SQL field
    // (a WHERE clause, another table's columns) and a table without records.
    void fileText_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("table") << "Small" << QString()
                               << QByteArray("CREATE TABLE IF NOT EXISTS Small (id INTEGER PRIMARY KEY, "
                                             "t TEXT);\r\nSAVEPOINT dump;\r\n"
                                             "INSERT INTO Small (id, t) VALUES (1, 'a');\r\n"
                                             "INSERT INTO Small (id, t) VALUES (2, NULL);\r\n"
                                             "RELEASE dump;\r\n");
        QTest::newRow("blanks only in the SQL field")
            << "Small" << " \t\r\n "
            << QByteArray("CREATE TABLE IF NOT EXISTS Small (id INTEGER PRIMARY KEY, "
                          "t TEXT);\r\nSAVEPOINT dump;\r\nINSERT INTO Small (id, t) VALUES (1, 'a');\r\n"
                          "INSERT INTO Small (id, t) VALUES (2, NULL);\r\nRELEASE dump;\r\n");
        QTest::newRow("where clause") << "Order Items" << "SELECT id, n FROM [Order Items] WHERE id > 4"
                                      << QByteArray("CREATE TABLE IF NOT EXISTS [Order Items] (id INTEGER "
                                                    "PRIMARY KEY, n INTEGER, r REAL, t TEXT, b BLOB, x);\r\n"
                                                    "SAVEPOINT dump;\r\n"
                                                    "INSERT INTO [Order Items] (id, n) VALUES (5, 7);\r\n"
                                                    "INSERT INTO [Order Items] (id, n) VALUES (6, 8);\r\n"
                                                    "RELEASE dump;\r\n");
        // A view's rows go into a table of its name, without declared types.
        QTest::newRow("view") << "v_small" << QString()
                              << QByteArray("CREATE TABLE IF NOT EXISTS v_small (t);\r\nSAVEPOINT dump;\r\n"
                                            "INSERT INTO v_small (t) VALUES ('a');\r\nRELEASE dump;\r\n");
        QTest::newRow("view with names that need quoting")
            << "Order View" << "SELECT * FROM [Order View] WHERE n = 7"
            << QByteArray("CREATE TABLE IF NOT EXISTS [Order View] (n, [the text], b);\r\n"
                          "SAVEPOINT dump;\r\nINSERT INTO [Order View] (n, [the text], b) VALUES "
                          "(7, '', X'0D0A27');\r\nRELEASE dump;\r\n");
        QTest::newRow("another table's columns")
            << "Small" << "SELECT * FROM Other"
            << QByteArray("CREATE TABLE IF NOT EXISTS Small (id INTEGER PRIMARY KEY, t TEXT);\r\n"
                          "SAVEPOINT dump;\r\nINSERT INTO Small (k, v) VALUES (5, 'five');\r\n"
                          "RELEASE dump;\r\n");
        QTest::newRow("no records") << "Empty" << QString()
                                    << QByteArray("CREATE TABLE IF NOT EXISTS Empty (a);\r\n");
    }

    void fileText()
    {
        QFETCH(QString, table);
        QFETCH(QString, sql);
        QFETCH(QByteArray, text);
        ScopedDialogs seam;
        const QString db = newDatabase();
        const QString folder = newFolder();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        selectTable(w, table);
        if (!sql.isEmpty())
            w.SearchControlSQLdaten()->setText(sql);
        dump(w, *seam, folder + "/dump.txt");
        QCOMPARE(messages(*seam), QStringList{"Dump finished!"});
        QCOMPARE(readAll(folder + "/dump.txt"), text);
    }

    // A table whose stored CREATE text carries more after the statement, which a
    // file can store and the engine ignores when it reads the schema: the dump
    // writes the statement alone, and a replay of it leaves every other table.
    void storedTextBeyondTheStatement_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("a drop after it") << "CREATE TABLE t(x); DROP TABLE victim; --";
        QTest::newRow("a comment after it") << "CREATE TABLE t(x) -- note";
    }

    void storedTextBeyondTheStatement()
    {
        QFETCH(QString, stored);
        ScopedDialogs seam;
        const QString folder = newFolder();
        const QString db = folder + "/crafted.sqlite";
        QVERIFY(makeDatabase(db, QString(),
                             "CREATE TABLE t(x); INSERT INTO t VALUES (1), ('a;b');"
                             "CREATE TABLE victim(v); INSERT INTO victim VALUES (7);"
                             "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                                 + SqlText::literal(stored)
                                 + " WHERE name = 't'; PRAGMA writable_schema = OFF;"));
        QCOMPARE(query(db, QString(), "SELECT sql FROM sqlite_master WHERE name = 't'"), stored);
        QCOMPARE(query(db, QString(), "PRAGMA integrity_check"), QString("ok"));
        WindowDelvorant w;
        QVERIFY(openAndDump(w, *seam, db, "t", folder + "/dump.txt"));
        QCOMPARE(messages(*seam), QStringList{"Dump finished!"});
        QCOMPARE(readAll(folder + "/dump.txt"),
                 QByteArray("CREATE TABLE IF NOT EXISTS t(x);\r\nSAVEPOINT dump;\r\n"
                            "INSERT INTO t (x) VALUES (1);\r\nINSERT INTO t (x) VALUES ('a;b');\r\n"
                            "RELEASE dump;\r\n"));
        const QString replay = folder + "/replay.sqlite";
        QVERIFY(makeDatabase(replay, QString(), "CREATE TABLE victim(v); INSERT INTO victim VALUES (8);"));
        QCOMPARE(importWithShell(folder + "/dump.txt", replay), QString());
        QCOMPARE(query(replay, QString(),
                       "SELECT (SELECT group_concat(v) FROM victim) || '|' || (SELECT group_concat(x) FROM t)"),
                 QString("8|1,a;b"));
        QVERIFY(seam->unexpected.isEmpty());
    }

    // An existing file is replaced whole; nothing is left beside it.
    void replacesExistingFile()
    {
        ScopedDialogs seam;
        const QString db = newDatabase();
        const QString folder = newFolder();
        const QString target = folder + "/dump.txt";
        QVERIFY(writeAll(target, QByteArray(100000, 'o')));
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        selectTable(w, "Small");
        dump(w, *seam, target);
        QCOMPARE(messages(*seam), QStringList{"Dump finished!"});
        QVERIFY(readAll(target).startsWith("CREATE TABLE IF NOT EXISTS Small"));
        QVERIFY(!readAll(target).contains('o' + QByteArray("ooo")));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"dump.txt"});
    }

    // The records are written under the progress sheet over the window, which
    // counts them: done, the file is whole; Cancel leaves no file, or the file
    // that stood there as it was, nothing beside it, and no message.
    void underTheProgressSheet_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("existing");
        QTest::newRow("written whole") << false << false;
        QTest::newRow("cancelled, no file before") << true << false;
        QTest::newRow("cancelled, file already there") << true << true;
    }

    void underTheProgressSheet()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, existing);
        ScopedDialogs seam;
        const QString db = manyRowsDatabase(200000);
        QVERIFY(!db.isEmpty());
        const QString folder = newFolder();
        const QString target = folder + "/many.txt";
        const QByteArray old = "an older dump";
        if (existing)
            QVERIFY(writeAll(target, old));
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        selectTable(w, "Many");
        bool overTheWindow = false;
        ProgressWatch watch([&](const QString& text) {
            WindowAblaufbalken* sheet = WindowAblaufbalken::instance();
            overTheWindow = overTheWindow
                            || (WindowAblaufbalken::isRunning(&w) && sheet->PushButton1()->isVisible()
                                && text.startsWith("Dump Many: "));
            if (cancel)
                watch.cancel();
        });
        dump(w, *seam, target);
        QVERIFY(overTheWindow);
        QCOMPARE(watch.shown.first(), QString("Dump Many: 0 records...|0|0"));
        QVERIFY(!WindowAblaufbalken::isRunning());
        if (!cancel) {
            QCOMPARE(messages(*seam), QStringList{"Dump finished!"});
            QCOMPARE(readAll(target).count("INSERT INTO"), 200000);
            return;
        }
        QVERIFY(messages(*seam).isEmpty());
        if (existing)
            QCOMPARE(readAll(target), old);
        else
            QVERIFY(!QFile::exists(target));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{"many.txt"} : QStringList());
    }

    // While window A dumps under its sheet, window B's Dump Table and Print are
    // refused with a beep: the one sheet stays A's, and A's dump ends whole.
    void secondWindowWaitsForTheFirstsDump()
    {
        ScopedDialogs seam;
        const QString db = manyRowsDatabase(50000);
        QVERIFY(!db.isEmpty());
        const QString other = newDatabase();
        const QString folder = newFolder();
        WindowDelvorant a;
        WindowDelvorant b;
        QVERIFY(a.DatabaseOpen(db));
        QVERIFY(b.DatabaseOpen(other));
        selectTable(a, "Many");
        selectTable(b, "Small");
        QCOMPARE(b.CurrentTable, QString("Small"));
        QVERIFY(b.BevelButtonDumpTable()->isEnabled());
        QVERIFY(b.BevelButtonPrint()->isEnabled());
        QPointer<WindowAblaufbalken> sheetOfA;
        bool tried = false;
        ProgressWatch watch([&](const QString&) {
            if (tried)
                return;
            tried = true;
            sheetOfA = WindowAblaufbalken::instance();
            seam->answerSaveFile(folder + "/b.txt");
            b.BevelButtonDumpTable()->click();
            b.BevelButtonPrint()->click();
            QVERIFY(sheetOfA);
            QVERIFY(WindowAblaufbalken::isRunning(&a));
        });
        dump(a, *seam, folder + "/a.txt");
        QVERIFY(tried);
        QCOMPARE(seam->beeps, 2);
        QCOMPARE(seam->pendingAnswers(), 1); // B never asked for its file
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(messages(*seam), QStringList{"Dump finished!"});
        QCOMPARE(readAll(folder + "/a.txt").count("INSERT INTO"), 50000);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
        QVERIFY(!WindowAblaufbalken::isRunning());

        // Once A's dump has ended, B dumps as usual, to the file it was refused.
        b.BevelButtonDumpTable()->click();
        QCOMPARE(messages(*seam), (QStringList{"Dump finished!", "Dump finished!"}));
        QCOMPARE(readAll(folder + "/b.txt").count("INSERT INTO"), 2);
    }

    // Without a table: the application-modal note, no dialog. A cancelled save
    // dialog writes nothing and says nothing.
    void noTableAndCancel()
    {
        ScopedDialogs seam;
        const QString db = newDatabase();
        const QString folder = newFolder();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        w.BevelButtonDumpTable()->click();
        QCOMPARE(messages(*seam), QStringList{"Please select a table first"});
        QVERIFY(!seam->callsOf("message").first().modalToWindow);
        QVERIFY(seam->callsOf("saveFile").isEmpty());

        selectTable(w, "Small");
        dump(w, *seam, QString());
        QCOMPARE(seam->callsOf("saveFile").size(), 1);
        QCOMPARE(messages(*seam).size(), 1);
        QVERIFY(QDir(folder).isEmpty());
    }

    // A statement of the SQL field that would change the database, or that
    // fails, is never run: the table stays, the old file stays, the user hears
    // why and no "Dump finished!" follows.
    void refusedOrFailedStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("logged");
        QTest::newRow("update") << "UPDATE Small SET t = 'changed'" << 0;
        QTest::newRow("delete") << "DELETE FROM Small" << 0;
        QTest::newRow("drop") << "DROP TABLE Small" << 0;
        QTest::newRow("pragma that sets") << "PRAGMA user_version = 99" << 0;
        QTest::newRow("select, then delete") << "SELECT * FROM Small; DELETE FROM Small" << 0;
        QTest::newRow("delete behind a parameter")
            << "SELECT * FROM Small WHERE t <> $a(') ; DELETE FROM Small ; SELECT ')" << 0;
        QTest::newRow("no such table") << "SELECT * FROM Nowhere" << 1;
    }

    void refusedOrFailedStatement()
    {
        QFETCH(QString, sql);
        QFETCH(int, logged);
        ScopedDialogs seam;
        const QString db = newDatabase();
        const QString folder = newFolder();
        const QString target = folder + "/dump.txt";
        QVERIFY(writeAll(target, "old dump"));
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        selectTable(w, "Small");
        w.SearchControlSQLdaten()->setText(sql);
        const int errors = errorLogCount();
        dump(w, *seam, target);
        QCOMPARE(messages(*seam), QStringList{"The dump was not written."});
        QVERIFY(!seam->callsOf("message").first().informative.isEmpty());
        QCOMPARE(errorLogCount() - errors, logged);
        if (logged)
            QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowDelvorant.DatabaseDumpTableFile.Data"));
        QCOMPARE(readAll(target), QByteArray("old dump"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"dump.txt"});
        QCOMPARE(query(db, QString(), "SELECT group_concat(ifnull(t, '-')) || ',' || user_version "
                                      "FROM Small, pragma_user_version"),
                 QString("a,-,3"));
    }

    // A write that fails (here: at the file-size limit) leaves the old file as
    // it was and nothing beside it, and the note names the cause: halfway, or
    // only when the last buffered piece goes to the disk on commit.
    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("limit");
        // Not a whole number of write pieces: the system takes the last write
        // before the limit in part.
        QTest::newRow("halfway") << "Big" << 64 * 1024 + 100;
        QTest::newRow("in the last piece") << "Small" << 16;
    }
    void failedWriteKeepsOldFile()
    {
        QFETCH(QString, table);
        QFETCH(int, limit);
        ScopedDialogs seam;
        const QString db = newDatabase();
        QVERIFY(makeDatabase(db + ".big", QString(),
                             "CREATE TABLE Big (t); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                             "SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO Big SELECT "
                             "printf('%.60c', 'x') FROM n;"));
        const QString folder = newFolder();
        const QString target = folder + "/dump.txt";
        QVERIFY(writeAll(target, "old dump"));
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(table == "Big" ? db + ".big" : db));
        selectTable(w, table);
        QCOMPARE(w.CurrentTable, table);

        {
            const FileSizeLimit cap{rlim_t(limit)};
            QVERIFY(cap.ok());
            dump(w, *seam, target);
        }

        QCOMPARE(messages(*seam), QStringList{"The dump was not written."});
        QCOMPARE(seam->callsOf("message").first().informative, QString("File too large"));
        QCOMPARE(readAll(target), QByteArray("old dump"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"dump.txt"});
    }

    // A file another program has open for writing, a text file it appends to or
    // a database it works on, is not replaced: the user hears why, and the file
    // stays as it was. A text file another program only reads (a pager, tail -f)
    // is replaced by the dump: that program goes on with the old one and loses
    // nothing.
    void fileAnotherProgramHas_data()
    {
        QTest::addColumn<QString>("holder"); // "reader", "writer" or "database"
        QTest::newRow("text file another program reads") << "reader";
        QTest::newRow("text file another program writes") << "writer";
        QTest::newRow("database another program has open") << "database";
    }

    void fileAnotherProgramHas()
    {
        QFETCH(QString, holder);
        const bool database = holder == "database";
        ScopedDialogs seam;
        const QString db = newDatabase();
        const QString folder = newFolder();
        const QString target = folder + (database ? "/theirs.sqlite" : "/dump.txt");
        if (database)
            QVERIFY(makeDatabase(target, QString(), "CREATE TABLE theirs (a); INSERT INTO theirs VALUES (1);"));
        else
            QVERIFY(writeAll(target, "their file"));
        const QByteArray before = readAll(target);
        WindowDelvorant w;
        {
            std::unique_ptr<ShellPeer> shell;
            std::unique_ptr<FileHolder> other;
            if (database) {
                shell = std::make_unique<ShellPeer>(target, QString());
                QCOMPARE(shell->run("SELECT count(*) FROM theirs;"), QString("1"));
            } else {
                other = std::make_unique<FileHolder>(target, holder == "writer" ? FileHolder::Access::Write
                                                                                : FileHolder::Access::Read);
                QVERIFY(other->holds());
            }
            QVERIFY(openAndDump(w, *seam, db, "Small", target));
            if (holder == "reader") {
                QCOMPARE(messages(*seam), QStringList{"Dump finished!"});
                QVERIFY2(readAll(target).startsWith("CREATE TABLE IF NOT EXISTS"),
                         readAll(target).left(80).constData());
                return;
            }
            QCOMPARE(messages(*seam), QStringList{"The dump was not written."});
            QVERIFY2(seam->callsOf("message").first().informative.contains("in use by another program"),
                     qPrintable(seam->callsOf("message").first().informative));
            if (shell)
                QCOMPARE(shell->run("INSERT INTO theirs VALUES (2); SELECT count(*) FROM theirs;"),
                         QString("2"));
        }
        if (database)
            QCOMPARE(query(target, QString(), "SELECT group_concat(a) FROM theirs"), QString("1,2"));
        else
            QCOMPARE(readAll(target), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(target).fileName()});
    }

    // The open database file itself is never replaced by a dump.
    void neverReplacesTheDatabase()
    {
        ScopedDialogs seam;
        const QString db = newDatabase();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        selectTable(w, "Small");
        dump(w, *seam, db);
        QCOMPARE(messages(*seam), QStringList{"The dump was not written."});
        QCOMPARE(query(db, QString(), "SELECT count(*) FROM Small"), QString("2"));
    }
};

QTEST_MAIN(TestTableDump)
#include "tst_tabledump.moc"
