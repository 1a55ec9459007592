#include "app/filetypes.h"
#include "app/moduleglobal.h"
#include "app/textencodings.h"
#include "app/windowablaufbalken.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/recordset.h"
#include "support/databasefixture.h"
#include "support/watchdog.h"
#include "transfer/fielddefinitiongrid.h"
#include "transfer/importinserter.h"
#include "transfer/importtexts.h"
#include "transfer/windowimport.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixture;

namespace {

// Every row of a table in rowid order: columns joined by ":", rows by "|".
QString rowsOf(const QString& file, const QString& table)
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    if (!db.connect())
        return QStringLiteral("error %1").arg(db.errorCode());
    RecordSetPtr rs = db.selectSQL("SELECT * FROM [" + table + "] ORDER BY rowid");
    if (!rs)
        return "error " + db.errorMessage();
    QStringList rows;
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 1; i <= rs->fieldCount(); ++i)
            cells << rs->idxField(i).stringValue();
        rows << cells.join(':');
    }
    return rows.join('|');
}

QString tablesOf(const QString& file)
{
    return query(file, QString(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The import dialog answered: `adjust` may change the form, then OK.
void answerImport(ScriptedDialogs& seam, std::function<void(WindowImport*)> adjust = {})
{
    answerWithOk<WindowImport>(seam, std::move(adjust));
}

// Stands at the writing end of a FIFO: whenever a reader has it open, writes the
// text and closes it, until the feeder goes. A reader waiting in its open of the
// FIFO is so released, and the count says that one opened it.
class FifoFeeder
{
public:
    FifoFeeder(const QString& path, const QByteArray& text)
        : path_(QFile::encodeName(path)), text_(text), thread_([this] { run(); })
    {
    }
    ~FifoFeeder()
    {
        stop_ = true;
        thread_.join();
    }
    int readersMet() const { return met_; }

private:
    void run()
    {
        // A reader that closed meanwhile makes the write fail, not end the program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!stop_) {
            // Without a reader the open fails at once.
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ++met_;
                [[maybe_unused]] const ssize_t written =
                    ::write(fd, text_.constData(), size_t(text_.size()));
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    const QByteArray path_;
    const QByteArray text_;
    std::atomic<bool> stop_{false};
    std::atomic<int> met_{0};
    std::thread thread_; // last: it starts once the members it uses are there
};

} // namespace

// The text import as a user drives it: Import Table or a drop on the schema list,
// the import dialog answered, the rows read back from the database file.
class TestTextImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int files_ = 0;

    QString newDatabase()
    {
        const QString file = dir_.filePath(QString("db%1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), "CREATE TABLE Kunden (id INTEGER PRIMARY KEY)") ? file
                                                                                            : QString();
    }

    // Import Table with the file chosen in the open dialog and the import dialog
    // answered with OK after `adjust`.
    static void importTable(WindowDelvorant& w, ScriptedDialogs& seam, const QString& path,
                            std::function<void(WindowImport*)> adjust = {})
    {
        seam.answerOpenFile(path);
        answerImport(seam, adjust);
        w.BevelButtonImportTable()->click();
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

    // Every encoding of the list, with and without a header, "#" comments and
    // empty lines among the records.
    void encodings_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("bom");
        for (const char* e : {"UTF8", "UTF16", "UTF32", "WindowsLatin1", "MacRoman", "ASCII",
                              "WindowsANSI", "ISOLatin1 (ISO 8859-1)", "ISOLatin9 (ISO 8859-15)"}) {
            QTest::addRow("%s with header", e) << QString(e) << true << false;
            QTest::addRow("%s without header", e) << QString(e) << false << false;
        }
        QTest::newRow("UTF8 with byte-order mark") << "UTF8" << true << true;
        QTest::newRow("UTF16 big-endian") << "UTF-16BE" << true << true;
        QTest::newRow("UTF32 big-endian") << "UTF-32BE" << false << true;
    }

    void encodings()
    {
        QFETCH(QString, encoding);
        QFETCH(bool, header);
        QFETCH(bool, bom);
        const bool ascii = encoding == "ASCII";
        const QString text = ascii ? "Name;Stadt\r\n# comment;x\r\nMueller;Koeln\r\n\r\nStrasse;Zuerich\r\n"
                                   : "Name;Stadt\r\n# comment;x\r\nMüller;Köln\r\n\r\nStraße;Zürich\r\n";
        bool lossless = false;
        QByteArray bytes = ModuleGlobal::TextencodingGet(encoding).encode(text, &lossless);
        if (encoding.endsWith("BE")) {
            // Big-endian with its mark; the dialog offers the name without the order.
            QStringEncoder be(encoding == "UTF-16BE" ? QStringConverter::Utf16BE : QStringConverter::Utf32BE,
                              QStringConverter::Flag::WriteBom);
            bytes = be.encode(text);
            lossless = true;
            encoding = encoding.left(2) + encoding.mid(4, 2);
        } else if (bom) {
            bytes.prepend("\xEF\xBB\xBF");
        }
        QVERIFY(lossless);
        const QString path = dir_.filePath(QString("enc%1.txt").arg(files_));
        QVERIFY(writeFile(path, bytes));
        const QString table = QString("enc%1").arg(files_);
        const QString db = newDatabase();

        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        QString proposed;
        importTable(w, *seam, path, [&](WindowImport* d) {
            proposed = d->ListboxFields()->rows().value(1).name;
            d->PopupMenuEncoding()->setCurrentText(encoding);
            d->CheckBoxHeader()->setChecked(header);
        });

        // The header's first name arrives without a byte-order mark.
        QCOMPARE(proposed, QString("Name"));
        const QString expected = ascii ? "1:Mueller:Koeln|2:Strasse:Zuerich"
                                       : "1:Müller:Köln|2:Straße:Zürich";
        QCOMPARE(rowsOf(db, table), header ? expected
                                           : "1:Name:Stadt|" + QString(expected)
                                                                   .replace("1:M", "2:M")
                                                                   .replace("2:S", "3:S"));
        QVERIFY(rowNamed(w.schemaList(), table) >= 0);
        QVERIFY(seam->unexpected.isEmpty());
        // The comment line is told, nothing else.
        ImportTexts::RunLosses comment;
        comment.commentLines = 1;
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).text, ImportTexts::lossesText(comment));
    }

    // A file written by Python's csv module reads back as that module reads it,
    // with comma and with TAB as delimiter: every value comes back equal.
    void pythonCsv_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::newRow("comma") << "pythoncsv.csv" << "pythoncsv";
        QTest::newRow("TAB") << "pythontab.tsv" << "pythontab";
    }

    void pythonCsv()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        const QString source = qEnvironmentVariable("DELVORANT_SOURCE_DIR") + "/tests/transfer/fixtures/";
        QFile json(source + table + ".json");
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(json.readAll()).array();
        QStringList expected;
        for (int i = 1; i < rows.size(); ++i) {
            QStringList cells{QString::number(i)};
            for (const QJsonValue& v : rows.at(i).toArray())
                cells << v.toString();
            expected << cells.join(':');
        }
        const QString path = dir_.filePath(file);
        QFile::remove(path);
        QVERIFY(QFile::copy(source + file, path));

        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        importTable(w, *seam, path, [](WindowImport* d) { d->CheckBoxReplaceSpace()->setChecked(false); });
        QCOMPARE(rowsOf(db, table), expected.join('|'));
        QVERIFY(seam->unexpected.isEmpty());
        QVERIFY(seam->callsOf("message").isEmpty());
    }

    // An LF file with a CR LF inside a quoted field: the line end is LF, the header
    // names the columns and every record comes back.
    void lineEndInsideQuotes()
    {
        const QString path = dir_.filePath("lfquoted.csv");
        QVERIFY(writeFile(path, "a,b\n1,\"x\r\ny\"\n2,z\n"));
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        importTable(w, *seam, path);
        QCOMPARE(query(db, QString(), "SELECT name FROM pragma_table_info('lfquoted')"),
                 QString("ID_lfquoted,a,b"));
        QCOMPARE(rowsOf(db, "lfquoted"), QString("1:1:x\r\ny|2:2:z"));
        QVERIFY(seam->callsOf("message").isEmpty());
    }

    // What the run leaves out or changes is counted and told in one note:
    // comment lines (also before the header), lines with values beyond the
    // columns (an empty extra field loses nothing), bytes without a character
    // (a U+FFFD of the file is none), and a quote that never closes.
    void lossesInOneNote()
    {
        const QByteArray bytes = "#comment one\n"
                                 "name,note\n"
                                 "a,1\n"
                                 "#skipped, too\n"
                                 "b,2,extra\n"
                                 "c,3,\n"
                                 "d,\xFF\x80 bad\n"
                                 "e,\xEF\xBF\xBD ok\n"
                                 "f,\"open\n"
                                 "g,7\n";
        const QString path = dir_.filePath("losses.csv");
        QVERIFY(writeFile(path, bytes));
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        importTable(w, *seam, path, [](WindowImport* d) { d->PopupMenuEncoding()->setCurrentText("UTF8"); });

        QCOMPARE(rowsOf(db, "losses"), QString("1:a:1|2:b:2|3:c:3|4:d:\uFFFD\uFFFD bad|5:e:\uFFFD ok|"
                                               "6:f:open\ng,7"));
        ImportTexts::RunLosses expected;
        expected.commentLines = 2;
        expected.extraFieldLines = 1;
        expected.unclosedQuoteLine = 9;
        expected.replacedCharacters = 2;
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).text, ImportTexts::lossesText(expected));
        QCOMPARE(notes.at(0).informative, QString());
        QCOMPARE(notes.at(0).icon, QMessageBox::Warning);
        QVERIFY(notes.at(0).modalToWindow);
    }

    // A file that gets shorter while the run reads it: what was read stays, and
    // the note says the file ended before its size.
    void fileShrinksWhileRead()
    {
        QByteArray bytes = "a|b\n";
        for (int i = 1; i <= 400; ++i)
            bytes += "x|" + QByteArray::number(i) + "\n";
        const QString path = dir_.filePath("shrink.txt");
        QVERIFY(writeFile(path, bytes));
        const qint64 cut = bytes.indexOf("x|200\n") + 4;
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        bool cutDone = false;
        importTable(w, *seam, path, [&](WindowImport*) {
            // Once the run has opened the file and lets events through.
            QTimer::singleShot(0, [&] { cutDone = QFile::resize(path, cut); });
        });
        QVERIFY(cutDone);
        QCOMPARE(query(db, QString(), "SELECT count(*) || ',' || "
                                      "(SELECT b FROM shrink ORDER BY ID_shrink DESC LIMIT 1) FROM shrink"),
                 QString("200,20"));
        ImportTexts::RunLosses expected;
        expected.endedEarly = true;
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).text, ImportTexts::lossesText(expected));
    }

    // A line that breaks a constraint fails alone: the others of its batch go in,
    // the log holds its statement, and a note says how many lines are missing.
    void failingLineAlone()
    {
        QByteArray bytes = "code,name\n";
        for (int i = 1; i <= 300; ++i)
            bytes += (i == 100 ? QByteArray("c5") : "c" + QByteArray::number(i)) + ",n'" + QByteArray::number(i) + "\n";
        const QString path = dir_.filePath("dupes.csv");
        QVERIFY(writeFile(path, bytes));
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        const int logged = errorLogCount();
        importTable(w, *seam, path, [](WindowImport* d) {
            QList<FieldDefinition> rows = d->ListboxFields()->rows();
            rows[1].type = "TEXT UNIQUE";
            d->ListboxFields()->setRows(rows);
        });

        QCOMPARE(query(db, QString(), "SELECT count(*) FROM dupes"), QString("299"));
        QCOMPARE(query(db, QString(), "SELECT group_concat(ID_dupes) FROM dupes WHERE ID_dupes BETWEEN 99 AND 101"),
                 QString("99,101"));
        QCOMPARE(query(db, QString(), "SELECT name FROM dupes WHERE ID_dupes = 300"), QString("n'300"));
        QCOMPARE(errorLogCount() - logged, 1);
        QCOMPARE(newestError(3), QString("WindowDelvorant.ListboxTabellen.DropObject.INSERT INTO"));
        QCOMPARE(newestError(10), QString("INSERT INTO [dupes] VALUES (100, 'c5', 'n''100');\r\n"));
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).text, QString("1 line was not imported."));
        QVERIFY(notes.at(0).modalToWindow);
    }

    // A batch run while a transaction of the user's is open (a typed BEGIN) ends
    // nothing of it, also when a line fails: its own BEGIN fails, its lines run one
    // by one inside the user's transaction, and the user's COMMIT decides.
    void batchKeepsTheUsersTransaction()
    {
        const QString db = newDatabase();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        SQLiteDatabase& connection = *w.MyDatabaseSQlite;
        QVERIFY(connection.sqlExecute("CREATE TABLE t (n INTEGER, v TEXT UNIQUE);"
                                      "BEGIN; INSERT INTO t VALUES (0, 'mine')"));
        const int logged = errorLogCount();
        ImportInserter inserter(w, "[t]", {-1, 0}, false);
        QVERIFY(inserter.isReady());
        inserter.add(1, {"a"}, 1);
        inserter.add(2, {"mine"}, 1); // refused by UNIQUE
        inserter.add(3, {"b"}, 1);
        inserter.executeBatch();
        QCOMPARE(inserter.failedLines(), qint64(1));
        QCOMPARE(errorLogCount() - logged, 1);
        QVERIFY(connection.inTransaction());
        QCOMPARE(query(db, QString(), "SELECT count(*) FROM t"), QString("0"));
        QVERIFY(connection.commit());
        QCOMPARE(query(db, QString(), "SELECT group_concat(n || v, ' ') FROM (SELECT * FROM t ORDER BY n)"),
                 QString("0mine 1a 3b"));
    }

    // Cancel pressed while the first batch runs: that batch stays, nothing after
    // it is read; the connection's synchronous setting is NORMAL during the run
    // and the earlier one afterwards. Meanwhile Import Table only beeps and a
    // close of the window waits for the end of the run.
    void cancelKeepsFirstBatch()
    {
        QByteArray bytes = "a|b\n";
        for (int i = 1; i <= 600; ++i)
            bytes += "x|" + QByteArray::number(i) + "\n";
        const QString path = dir_.filePath("cancel.txt");
        QVERIFY(writeFile(path, bytes));
        const QString db = newDatabase();
        ScopedDialogs seam;
        // The window deletes itself once closed.
        QPointer<WindowDelvorant> window = new WindowDelvorant;
        WindowDelvorant& w = *window;
        QVERIFY(w.DatabaseOpen(db));
        QVERIFY(w.MyDatabaseSQlite->sqlExecute("PRAGMA synchronous = EXTRA"));
        QString during;
        importTable(w, *seam, path, [&](WindowImport*) {
            // A click that waits in the queue until the sheet lets events through.
            QTimer::singleShot(0, [&] {
                RecordSetPtr rs = w.MyDatabaseSQlite->selectSQL("PRAGMA synchronous");
                during = rs ? rs->idxField(1).stringValue() : QString();
                w.BevelButtonImportTable()->click();
                w.close();
                WindowAblaufbalken::instance()->PushButton1()->click();
            });
        });
        QCOMPARE(during, QString("1"));
        QCOMPARE(query(db, QString(), "SELECT count(*) || ',' || max(ID_cancel) FROM cancel"),
                 QString("171,171"));
        RecordSetPtr rs = w.MyDatabaseSQlite->selectSQL("PRAGMA synchronous");
        QVERIFY(rs);
        QCOMPARE(rs->idxField(1).stringValue(), QString("3"));
        rs.reset();
        QVERIFY(rowNamed(w.schemaList(), "cancel") >= 0);
        QCOMPARE(seam->beeps, 1);
        QCOMPARE(seam->callsOf("openFile").size(), 1);
        ImportTexts::RunLosses cancelled;
        cancelled.cancelledAfter = 171;
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).text, ImportTexts::lossesText(cancelled));
        // The close asked for during the run follows now.
        QTRY_VERIFY(window.isNull());
    }

    // "Create records" off: the table alone, no progress sheet, no rows.
    void tableOnly()
    {
        const QString path = dir_.filePath("only.csv");
        QVERIFY(writeFile(path, "a,b\n1,2\n"));
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        importTable(w, *seam, path, [](WindowImport* d) { d->CheckBoxCreateRecords()->setChecked(false); });
        QCOMPARE(tablesOf(db), QString("Kunden,only"));
        QCOMPARE(rowsOf(db, "only"), QString());
        QVERIFY(rowNamed(w.schemaList(), "only") >= 0);
    }

    // A header with more fields than a table can take beside the record-number
    // key is refused before the dialog, with a note naming both numbers; one field
    // fewer still reaches the dialog.
    void tooManyColumns_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("refused");
        QTest::newRow("fits with the key") << 1999 << false;
        QTest::newRow("one too many") << 2000 << true;
        QTest::newRow("100,000 equal names") << 100000 << true;
    }

    void tooManyColumns()
    {
        QFETCH(int, fields);
        QFETCH(bool, refused);
        const QString path = dir_.filePath(QString("wide%1.csv").arg(fields));
        QByteArray header;
        for (int i = 0; i < fields; ++i)
            header += i == 0 ? "name" : ",name";
        QVERIFY(writeFile(path, header + "\n1\n"));
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        seam->answerOpenFile(path);
        seam->answerDialog([](QDialog* d) { return d->reject(), int(QDialog::Rejected); });
        w.BevelButtonImportTable()->click();
        const auto notes = seam->callsOf("message");
        QCOMPARE(seam->callsOf("dialog").size(), refused ? 0 : 1);
        QCOMPARE(notes.size(), refused ? 1 : 0);
        if (refused) {
            const QLocale english(QLocale::English);
            QCOMPARE(notes.at(0).text, QString("This file has too many columns to be imported."));
            QVERIFY2(notes.at(0).informative.contains(english.toString(fields) + " fields")
                         && notes.at(0).informative.contains("at most 2,000"),
                     qPrintable(notes.at(0).informative));
        }
        QCOMPARE(tablesOf(db), QString("Kunden"));
    }

    // A type typed into the grid that is no column type: OK gives a note and
    // neither closes the dialog nor answers, and nothing is created.
    void typeThatIsNoType()
    {
        const QString path = dir_.filePath("types.csv");
        QVERIFY(writeFile(path, "a,b\n1,2\n"));
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        importTable(w, *seam, path, [](WindowImport* d) {
            d->ListboxFields()->setCellText(1, FieldDefinitionGrid::Fieldtype,
                                            "TEXT); DROP TABLE Kunden; CREATE TABLE z (q");
        });
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).text, QString("The type of the column \"a\" is not a column type."));
        QCOMPARE(tablesOf(db), QString("Kunden"));
    }

    // A file that begins with "CREATE TABLE " runs as SQL in one transaction; a
    // byte-order mark or a blank before the words makes it text for the dialog.
    void sqlFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("tables");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<int>("errors");
        QTest::newRow("runs whole") << QByteArray("create table A (x);\r\nINSERT INTO A VALUES (1);\r\n"
                                                  "CREATE TABLE B (y);\r\n")
                                    << "A,B,Kunden" << 0 << 0;
        QTest::newRow("second statement fails: nothing stays")
            << QByteArray("CREATE TABLE A (x);\nINSERT INTO missing VALUES (1);\n") << "Kunden" << 0 << 1;
        QTest::newRow("byte-order mark first: text")
            << QByteArray("\xEF\xBB\xBF" "CREATE TABLE A (x);\n") << "Kunden" << 1 << 0;
        QTest::newRow("blank first: text") << QByteArray(" CREATE TABLE A (x);\n") << "Kunden" << 1 << 0;
    }

    void sqlFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, tables);
        QFETCH(int, dialogs);
        QFETCH(int, errors);
        const QString path = dir_.filePath(QString("script%1.txt").arg(files_));
        QVERIFY(writeFile(path, bytes));
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        const int logged = errorLogCount();
        seam->answerOpenFile(path);
        seam->answerDialog([](QDialog* d) { return d->reject(), int(QDialog::Rejected); });
        w.BevelButtonImportTable()->click();
        QCOMPARE(tablesOf(db), tables);
        QCOMPARE(seam->callsOf("dialog").size(), dialogs);
        QCOMPARE(errorLogCount() - logged, errors);
        if (errors)
            QCOMPARE(newestError(3), QString("WindowDelvorant.DropImportData"));
        QCOMPARE(rowNamed(w.schemaList(), "A") >= 0, tables.contains("A"));
    }

    // A UTF-8 file without a byte-order mark is proposed as UTF-8 also when its
    // characters beyond ASCII are no German letters, and reads back unchanged.
    void utf8WithoutMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("emoji") << QString::fromUtf8("name;sign\r\nsmile;\xF0\x9F\x98\x80\r\n");
        QTest::newRow("accents") << QString::fromUtf8("name;sign\r\ncaf\xC3\xA9;na\xC3\xAFve\r\n");
    }

    void utf8WithoutMark()
    {
        QFETCH(QString, text);
        const QString table = QString("bare%1").arg(files_);
        const QString path = dir_.filePath(table + ".csv");
        QVERIFY(writeFile(path, text.toUtf8()));
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        QString proposed;
        importTable(w, *seam, path,
                    [&](WindowImport* d) { proposed = d->PopupMenuEncoding()->currentText(); });
        QCOMPARE(proposed, QString("UTF8"));
        QCOMPARE(rowsOf(db, table), "1:" + text.section("\r\n", 1, 1).replace(';', ':'));
        QVERIFY(seam->callsOf("message").isEmpty());
    }

    // What is not a regular file is refused before it is opened, with a note that
    // names it: a FIFO (its open waits for a writer), a link to one, a device that
    // gives bytes without end, a folder. The FIFO's other end is served meanwhile,
    // so that a run which opened it is released and fails here.
    void specialFilesRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a FIFO") << "link";
        QTest::newRow("/dev/zero") << "device";
        QTest::newRow("folder") << "folder";
    }

    void specialFilesRefused()
    {
        QFETCH(QString, kind);
        const QString fifo = dir_.filePath(QString("pipe%1.csv").arg(files_));
        QString path = fifo;
        if (kind == "fifo" || kind == "link") {
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            if (kind == "link") {
                path = dir_.filePath(QString("link%1.csv").arg(files_));
                QVERIFY(QFile::link(fifo, path));
            }
        } else if (kind == "device") {
            path = "/dev/zero";
        } else {
            path = dir_.filePath(QString("folder%1.csv").arg(files_));
            QVERIFY(QDir().mkdir(path));
        }
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        int readersMet = 0;
        {
            std::unique_ptr<FifoFeeder> feeder;
            if (path != "/dev/zero" && kind != "folder")
                feeder = std::make_unique<FifoFeeder>(fifo, "a;b\n1;2\n");
            const Watchdog watchdog("The import of " + path);
            seam->answerOpenFile(path);
            w.BevelButtonImportTable()->click();
            if (feeder)
                readersMet = feeder->readersMet();
        }
        QCOMPARE(readersMet, 0);
        QVERIFY2(seam->unexpected.isEmpty(), qPrintable(seam->unexpected.join(", ")));
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).text, "\"" + path + "\" cannot be imported: it is not a regular file.");
        QVERIFY(notes.at(0).modalToWindow);
        QCOMPARE(tablesOf(db), QString("Kunden"));
    }

    // Import Table: Cancel in the open dialog does nothing; a file without any
    // line end opens no dialog; the open database file itself is refused unread.
    void importTableButton()
    {
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        QVERIFY(w.BevelButtonImportTable()->isEnabled());
        const QString oneLine = dir_.filePath("oneline.csv");
        QVERIFY(writeFile(oneLine, "a,b,c"));
        for (const QString& path : {QString(), oneLine, db}) {
            seam->answerOpenFile(path);
            w.BevelButtonImportTable()->click();
        }
        QVERIFY(seam->callsOf("dialog").isEmpty());
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(tablesOf(db), QString("Kunden"));
        QCOMPARE(seam->callsOf("openFile").size(), 3);
    }

    // Files dropped on the schema list: the first of them is imported, a file of
    // another type is refused at the door.
    void dropOnSchemaList()
    {
        const QString first = dir_.filePath("dropped.csv");
        const QString second = dir_.filePath("second.csv");
        QVERIFY(writeFile(first, "k;v\n1;eins\n2;zwei\n"));
        QVERIFY(writeFile(second, "k;v\n9;neun\n"));
        const QString other = dir_.filePath("picture.png");
        QVERIFY(writeFile(other, "k;v\n1;2\n"));
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        QWidget* viewport = w.schemaList()->viewport();

        auto drop = [&](const QStringList& files) {
            QMimeData data;
            QList<QUrl> urls;
            for (const QString& f : files)
                urls << QUrl::fromLocalFile(f);
            data.setUrls(urls);
            const QPoint at(20, 20);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &dropEvent);
            return dropEvent.isAccepted();
        };

        QVERIFY(!drop({other, first}));
        answerImport(*seam);
        QVERIFY(drop({first, second}));
        // The import starts once the drop has returned.
        QTRY_COMPARE(tablesOf(db), QString("Kunden,dropped"));
        QCOMPARE(rowsOf(db, "dropped"), QString("1:1:eins|2:2:zwei"));
        QCOMPARE(seam->callsOf("dialog").size(), 1);
        QVERIFY(rowNamed(w.schemaList(), "dropped") >= 0);
    }
};

QTEST_MAIN(TestTextImport)
#include "tst_textimport.moc"
