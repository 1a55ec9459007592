#include "app/filetypes.h"
#include "app/moduleglobal.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/varnofixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {

const QString kShell = QStringLiteral("/usr/bin/sqlite3");

const QString kNotes = QStringLiteral("CREATE TABLE Notes (id INTEGER PRIMARY KEY, v, w TEXT);");
// Records of every storage class around the one under test (id 2), under
// values that need quoting.
const QString kOrdinaryRecords = QStringLiteral(
    "INSERT INTO Notes (id, v, w) VALUES (1, 42, 'plain'), (3, 0.1 + 0.2, X'00FF0D0A'),"
    " (4, NULL, ''), (5, 'Grüße ✓ 𝄞', 2.0), (6, 'x''); DROP TABLE Notes; --', -7);");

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

// Runs the dump file in the sqlite3 shell into a database file, which stops at
// the first statement that fails; with `sqlLength` the shell reads statements
// of at most that many bytes. The shell's output, empty when every statement ran.
QString replayInShell(const QString& dump, const QString& target, qint64 sqlLength = 0)
{
    QStringList args{QStringLiteral("-bail")};
    if (sqlLength > 0)
        args << QStringLiteral("-cmd") << QStringLiteral(".limit sql_length %1").arg(sqlLength);
    args << target;
    QProcess p;
    p.setStandardInputFile(dump);
    p.start(kShell, args);
    if (!p.waitForFinished(120000))
        return QStringLiteral("shell did not finish");
    QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // The .limit command answers with the limit it set.
    if (sqlLength > 0)
        out.remove(QRegularExpression(QStringLiteral("^\\s*sql_length \\d+\\n")));
    return p.exitCode() == 0 ? out : QStringLiteral("exit %1: ").arg(p.exitCode()) + out;
}

// How the records of Notes in `copy` differ from those in `source`, each value
// compared together with its storage class: "records only in the copy/records
// only in the source/records of the copy".
QString differences(const QString& copy, const QString& source)
{
    SQLiteDatabase db;
    db.setDatabaseFile(copy);
    if (!db.connect() || !db.sqlExecute(QStringLiteral("ATTACH ? AS src"), {source}))
        return QStringLiteral("error ") + db.errorMessage();
    const QString rows = QStringLiteral("SELECT id, v, typeof(v), w, typeof(w) FROM %1.Notes");
    RecordSetPtr rs = db.selectSQL(
        QStringLiteral("SELECT (SELECT count(*) FROM (%1 EXCEPT %2)), (SELECT count(*) FROM "
                       "(%2 EXCEPT %1)), (SELECT count(*) FROM main.Notes)")
            .arg(rows.arg("main"), rows.arg("src")));
    if (!rs)
        return QStringLiteral("error ") + db.errorMessage();
    return rs->idxField(1).stringValue() + '/' + rs->idxField(2).stringValue() + '/'
           + rs->idxField(3).stringValue();
}

void selectTable(WindowDelvorant& w, const QString& name)
{
    SchemaListBox* list = w.schemaList();
    const QRect r = list->visualItemRect(list->itemAtRow(rowNamed(list, name)));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

// Clicks Dump Table with the save dialog answered by `target`.
void dump(WindowDelvorant& w, ScriptedDialogs& seam, const QString& target)
{
    seam.answerSaveFile(target);
    w.BevelButtonDumpTable()->click();
}

// SQL of a text that holds `piece`, itself SQL, `count` times.
QString repeated(int count, const QString& piece)
{
    return QStringLiteral("replace(printf('%.%1c', 'x'), 'x', %2)").arg(count).arg(piece);
}

// The INSERT entry of the record with id 2 as the file holds it, through its ";".
QByteArray secondEntry(const QByteArray& text)
{
    const qsizetype at = text.indexOf("INSERT INTO Notes (id, v) VALUES (2, ");
    const qsizetype end = text.indexOf(";\r\n", at);
    return at < 0 || end < 0 ? QByteArray() : text.mid(at, end + 1 - at);
}

} // namespace

// Dumps of values of every kind and size run again, in the sqlite3 shell and
// dropped on a window, into equal tables; what could not run again is not
// written, and neither a statement too long for the engine nor memory that
// runs out leaves a file behind.
class TestDumpReplay : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int folders_ = 0;

    QString newFolder()
    {
        const QString folder = dir_.filePath(QStringLiteral("case%1").arg(++folders_));
        return QDir().mkpath(folder) ? folder : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY2(QFile::exists(kShell), "the sqlite3 shell is needed to read the dumps back");
        ModuleGlobal::RecordTrennzeichen = QStringLiteral("\r\n");
        FileTypes::_Initialize();
    }

    // A text with hundreds or thousands of line breaks, CRs among them, beside
    // ordinary values: the file replays whole in the sqlite3 shell and through
    // the program's own drop of a dump file, every value in its storage class.
    void replaysWhateverTextsHold_data()
    {
        QTest::addColumn<QString>("value"); // the value of record 2, as SQL
        QTest::newRow("500 line breaks") << repeated(500, "'line' || char(10)");
        QTest::newRow("5,000 line breaks") << repeated(5000, "char(10) || 'a'");
        QTest::newRow("5,000 CR LF pairs") << repeated(5000, "'a' || char(13, 10)");
        QTest::newRow("5,000 lone CRs") << repeated(5000, "char(13) || 'b'");
        QTest::newRow("line breaks beside quotes and backslashes")
            << repeated(600, "'\\n''\\r1' || char(10, 13) || '\\' || char(10)");
        QTest::newRow("line breaks beside NUL bytes") << repeated(600, "'a' || char(0, 10, 13)");
        QTest::newRow("no line break") << "'it''s'";
    }

    void replaysWhateverTextsHold()
    {
        QFETCH(QString, value);
        ScopedDialogs seam;
        const QString folder = newFolder();
        const QString db = folder + "/source.sqlite";
        QVERIFY(makeDatabase(db, QString(),
                             kNotes + kOrdinaryRecords + "INSERT INTO Notes (id, v, w) VALUES (2, "
                                 + value + ", 'it''s');"));
        const QString target = folder + "/dump.txt";
        {
            WindowDelvorant w;
            QVERIFY(w.DatabaseOpen(db));
            selectTable(w, "Notes");
            QCOMPARE(w.CurrentTable, QString("Notes"));
            dump(w, *seam, target);
        }
        QCOMPARE(messageTexts(*seam), QStringList{"Dump finished!"});
        QVERIFY(seam->unexpected.isEmpty());
        // No line of the file ends inside a value.
        const QByteArray text = readAll(target);
        QCOMPARE(text.count("\r\n"), text.count('\n'));
        QCOMPARE(text.count("\r\n"), text.count('\r'));

        const QString shellCopy = folder + "/shell.sqlite";
        QCOMPARE(replayInShell(target, shellCopy), QString());
        QCOMPARE(differences(shellCopy, db), QString("0/0/6"));

        const QString droppedCopy = folder + "/dropped.sqlite";
        QVERIFY(makeDatabase(droppedCopy, QString(), QString()));
        {
            WindowDelvorant other;
            QVERIFY(other.DatabaseOpen(droppedCopy));
            const int errors = errorLogCount();
            other.DropImportData(target);
            QCOMPARE(errorLogCount(), errors);
            QVERIFY(rowNamed(other.schemaList(), "Notes") >= 0);
        }
        QCOMPARE(differences(droppedCopy, db), QString("0/0/6"));
    }

    // The engine reads a statement of at most so many bytes. A record whose
    // INSERT entry reaches that length exactly is written, and the file runs in
    // the shell under the same limit; one byte more, and the dump is refused with
    // a note that names the record: no file, an older one left as it was, nothing
    // beside it. The limit is lowered on the window's connection, from which the
    // dump reads it.
    void statementLimit_data()
    {
        QTest::addColumn<QString>("value"); // the value of record 2, as SQL
        QTest::newRow("text with quotes") << repeated(1000, "'a''b'");
        QTest::newRow("text with line breaks and backslashes")
            << repeated(700, "'\\n' || char(13, 10) || '''' || char(10)");
        QTest::newRow("text with a NUL byte") << "printf('%.2000c', 'x') || char(0)";
        QTest::newRow("blob") << "randomblob(2000)";
    }

    void statementLimit()
    {
        QFETCH(QString, value);
        ScopedDialogs seam;
        const QString folder = newFolder();
        const QString db = folder + "/source.sqlite";
        QVERIFY(makeDatabase(db, QString(),
                             "CREATE TABLE Notes (id INTEGER PRIMARY KEY, v);"
                             "INSERT INTO Notes VALUES (1, 'before'), (2, "
                                 + value + "), (3, 'after');"));
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        selectTable(w, "Notes");
        QCOMPARE(w.CurrentTable, QString("Notes"));
        const QString first = folder + "/first.txt";
        dump(w, *seam, first);
        const QByteArray entry = secondEntry(readAll(first));
        QVERIFY(entry.size() > 2000);

        // At the limit: written, and it runs under that limit.
        sqlite3_limit(w.MyDatabaseSQlite->handle(), SQLITE_LIMIT_SQL_LENGTH, int(entry.size()));
        const QString atLimit = folder + "/at-limit.txt";
        dump(w, *seam, atLimit);
        QCOMPARE(messageTexts(*seam), (QStringList{"Dump finished!", "Dump finished!"}));
        QCOMPARE(secondEntry(readAll(atLimit)), entry);
        const QString copy = folder + "/copy.sqlite";
        QCOMPARE(replayInShell(atLimit, copy, entry.size()), QString());
        SQLiteDatabase check;
        check.setDatabaseFile(copy);
        QVERIFY(check.connect());
        QVERIFY(check.sqlExecute("ATTACH ? AS src", {db}));
        QCOMPARE(firstColumn(check, "SELECT count(*) FROM main.Notes n JOIN src.Notes s USING (id) "
                                    "WHERE n.v IS s.v AND typeof(n.v) = typeof(s.v)"),
                 QString("3"));
        check.close();

        // One byte below: refused before a file is written.
        sqlite3_limit(w.MyDatabaseSQlite->handle(), SQLITE_LIMIT_SQL_LENGTH, int(entry.size()) - 1);
        const QString refused = folder + "/refused.txt";
        QVERIFY(writeAll(refused, "an older dump"));
        dump(w, *seam, refused);
        QCOMPARE(messageTexts(*seam).size(), 3);
        QCOMPARE(messageTexts(*seam).last(), QString("The dump was not written."));
        const QString why = seam->callsOf("message").last().informative;
        QVERIFY2(why.startsWith(
                     QStringLiteral("Record 2 would become an INSERT statement of %1 bytes")
                         .arg(entry.size()))
                     && why.contains(QStringLiteral("at most %1 bytes").arg(entry.size() - 1)),
                 qPrintable(why));
        QCOMPARE(readAll(refused), QByteArray("an older dump"));
        QCOMPARE(QDir(folder).entryList({"*.txt"}, QDir::Files | QDir::Hidden),
                 (QStringList{"at-limit.txt", "first.txt", "refused.txt"}));
        QVERIFY(seam->unexpected.isEmpty());
    }

    // A value of 64 MB under a limit of the process's address space. With room
    // for the value once but not for its text a second time, the dump is written
    // whole, in pieces, and runs again into an equal table; without room for the
    // value itself, one note says so and no file is left. Nothing aborts.
    void hugeValueUnderAddressLimit_data()
    {
        QTest::addColumn<qint64>("headroom"); // address space beyond what is in use, in bytes
        QTest::addColumn<bool>("written");
        QTest::newRow("room for the value once, not twice") << qint64(112) * 1024 * 1024 << true;
        QTest::newRow("no room for the value") << qint64(32) * 1024 * 1024 << false;
    }

    void hugeValueUnderAddressLimit()
    {
#ifdef VARNO_TEST_ASAN
        QSKIP("The address sanitizer reserves more address space than any limit leaves.");
#endif
        QFETCH(qint64, headroom);
        QFETCH(bool, written);
        ScopedDialogs seam;
        const QString folder = newFolder();
        const QString db = folder + "/source.sqlite";
        // 64 MB of text with CR LF, a quote and LF inside.
        QVERIFY(makeDatabase(db, QString(),
                             kNotes + kOrdinaryRecords
                                 + "INSERT INTO Notes (id, v, w) VALUES (2, printf('%.*c', "
                                   "33554432, 'x') || char(13, 10) || '''' || printf('%.*c', "
                                   "33554430, 'y') || char(10), 'huge');"));
        QCOMPARE(query(db, QString(), "SELECT length(v) FROM Notes WHERE id = 2"),
                 QString("67108866"));
        const QString target = folder + "/dump.txt";
        {
            WindowDelvorant w;
            QVERIFY(w.DatabaseOpen(db));
            selectTable(w, "Notes");
            QCOMPARE(w.CurrentTable, QString("Notes"));
            // The error log exists before memory gets short, and the window has
            // been painted: the paint engine's threads, which the progress sheet's
            // painting would start, take address space of their own.
            WindowErrorlog::instance();
            w.grab();
            const AddressSpaceLimit limit(headroom);
            if (!limit.why().isEmpty())
                QSKIP(qPrintable(limit.why()));
            dump(w, *seam, target);
        }
        QVERIFY(seam->unexpected.isEmpty());
        if (!written) {
            QCOMPARE(messageTexts(*seam), QStringList{"The dump was not written."});
            QVERIFY(seam->callsOf("message").first().informative.contains("out of memory"));
            QVERIFY(!QFile::exists(target));
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                     QStringList{"source.sqlite"});
            QVERIFY(QDir(folder).removeRecursively());
            return;
        }
        QCOMPARE(messageTexts(*seam), QStringList{"Dump finished!"});
        const QString copy = folder + "/copy.sqlite";
        QCOMPARE(replayInShell(target, copy), QString());
        QCOMPARE(differences(copy, db), QString("0/0/6"));
        QVERIFY(QDir(folder).removeRecursively());
    }
};

QTEST_MAIN(TestDumpReplay)
#include "tst_dumpreplay.moc"
