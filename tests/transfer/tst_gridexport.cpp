#include "app/filetypes.h"
#include "app/moduleglobal.h"
#include "app/textencodings.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/exportfixture.h"
#include "support/fileholder.h"
#include "support/filesizelimit.h"
#include "transfer/windowexport.h"
#include "transfer/windowimport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

using namespace fixture;

namespace {

// A table without an INTEGER PRIMARY KEY, so the grid keeps its rowid out of
// sight; values that need quoting, doubling and escaping, and one too long to show.
const char* const kSchema =
    "CREATE TABLE t (name TEXT, note TEXT, n INTEGER);"
    "INSERT INTO t VALUES ('plain', 'he said \"hi\"', 1);"
    "INSERT INTO t VALUES ('a,b;c', 'line1' || char(13,10) || 'line2' || char(10) || 'x' || "
    "char(13) || 'y', 2);"
    "INSERT INTO t VALUES ('back\\slash', char(9), NULL);"
    "INSERT INTO t VALUES (NULL, char(1) || 'x' || char(31), 4.5);"
    "INSERT INTO t VALUES (printf('%.*c', 102401, 'x'), 'Grüße €', 5);"
    "CREATE TABLE empty (a TEXT);"
    // Values each delimited reader must get back whole.
    "CREATE TABLE tricky (k INTEGER, v TEXT);"
    "INSERT INTO tricky VALUES (1, 'tab' || char(9) || 'in'), (2, 'cr' || char(13) || 'in'),"
    " (3, 'lf' || char(10) || 'in'), (4, 'crlf' || char(13,10) || 'in'), (5, 'say \"hi\"'),"
    " (6, '\"'), (7, 'a,b;c'), (8, '  padded  '), (9, 'Grüße aus Köln'), (10, ''),"
    " (11, char(9)), (12, 'ends with \"'), (13, char(13,10));"
    // NULL beside the values that look like it: empty texts and blobs, zero, "null".
    "CREATE TABLE mixed (k INTEGER, t TEXT, b BLOB, r REAL);"
    "INSERT INTO mixed VALUES (1, NULL, NULL, NULL), (2, '', X'', 0.0), (NULL, 'null', X'00', 1.5),"
    " (4, 'x', NULL, -2);"
    // Values too long for the grid to keep, under names that need quotes and beside
    // a column that takes the rowid's first name.
    "CREATE TABLE [long values] (rowid TEXT, [the text] TEXT, b BLOB);"
    "INSERT INTO [long values] VALUES ('r1', printf('%.*c', 150000, 'a') || 'Grüße' || char(9) ||"
    " '\"q\",;' || char(13,10) || 'end', unhex(printf('%.*c', 120000, 'b') || '00FF')),"
    " ('r2', NULL, NULL), ('r3', '', X'01'), ('r4', 'short', zeroblob(51199));"
    "CREATE VIEW tv AS SELECT * FROM t;";

} // namespace

// The "Export..." button as a user drives it: the export sheet, the save dialog,
// and files read back by Python's csv and json modules in the chosen encoding.
class TestGridExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString db_;
    std::unique_ptr<ScopedDialogs> seam_;
    std::unique_ptr<WindowDelvorant> w_;

    // A fresh window on the table t, every row loaded.
    void openTable(const QString& table = "t")
    {
        w_.reset();
        // The old seam goes first: it puts back the one it replaced.
        seam_.reset();
        seam_ = std::make_unique<ScopedDialogs>();
        w_ = std::make_unique<WindowDelvorant>();
        QVERIFY(w_->DatabaseOpen(db_));
        w_->schemaList()->setListIndex(rowNamed(w_->schemaList(), table));
        QCOMPARE(w_->CurrentTable, table);
    }

    // Clicks Export with the sheet and the save dialog answered.
    void exportTo(const QString& path, int formatRow, bool header, const QString& encoding)
    {
        answerExport(**seam_, formatRow, header, encoding);
        (*seam_)->answerSaveFile(path);
        QVERIFY(w_->BevelButtonExport()->isEnabled());
        w_->BevelButtonExport()->click();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
        ModuleGlobal::TextencodingCreateArray();
        FileTypes::_Initialize();
        db_ = dir_.filePath("export.sqlite");
        QVERIFY(makeDatabase(db_, QString(), kSchema));
    }

    void cleanup()
    {
        if (seam_)
            QVERIFY2((*seam_)->unexpected.isEmpty(), qPrintable((*seam_)->unexpected.join("; ")));
        w_.reset();
        seam_.reset();
    }

    // The sheet answers its choices; every opening starts from the initial ones
    // and lists the nine encodings once, the first chosen.
    void dialogAnswersItsChoices_data()
    {
        QTest::addColumn<int>("formatRow");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("descriptor"); // empty: cancelled
        const QString one(QChar(1));
        QTest::newRow("initial choices") << 0 << true << "UTF8" << "\t" + one + "1" + one + "UTF8" + one;
        QTest::newRow("semicolon, no header, ISOLatin9")
            << 2 << false << "ISOLatin9 (ISO 8859-15)"
            << ";" + one + "0" + one + "ISOLatin9 (ISO 8859-15)" + one;
        QTest::newRow("JSON") << 3 << true << "MacRoman" << "JSON" + one + "1" + one + "MacRoman" + one;
        QTest::newRow("JSON without header") << 3 << false << "UTF8"
                                             << "JSON" + one + "0" + one + "UTF8" + one;
        QTest::newRow("cancel") << -1 << true << "UTF8" << "";
    }
    void dialogAnswersItsChoices()
    {
        QFETCH(int, formatRow);
        QFETCH(bool, header);
        QFETCH(QString, encoding);
        QFETCH(QString, descriptor);
        openTable();
        // Twice: nothing chosen in the first opening is seen in the second.
        for (int round = 0; round < 2; ++round) {
            bool initial = false;
            answerExport(**seam_, formatRow, header, encoding, &initial);
            const std::optional<ExportDescriptor> d = WindowExport::ShowMe(w_.get());
            QVERIFY(initial);
            QCOMPARE(d ? d->text() : QString(), descriptor);
        }
        QCOMPARE((*seam_)->callsOf("dialog").size(), 2);
    }

    // Each format read back by Python equals the grid as shown: its visible
    // columns (not the hidden rowid), every row, the placeholder text.
    void formatsReadBackAsShown_data()
    {
        QTest::addColumn<int>("formatRow");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("comma with header") << 1 << true << "csv" << ",";
        QTest::newRow("semicolon without header") << 2 << false << "csv" << ";";
        QTest::newRow("JSON") << 3 << true << "json" << "";
        QTest::newRow("JSON, header flag off") << 3 << false << "json" << "";
    }
    void formatsReadBackAsShown()
    {
        QFETCH(int, formatRow);
        QFETCH(bool, header);
        QFETCH(QString, mode);
        QFETCH(QString, delimiter);
        openTable();
        QList<QStringList> shown = shownGrid(w_->ListboxDaten());
        QCOMPARE(shown.first(), (QStringList{"name", "note", "n"}));
        QCOMPARE(shown.size(), 6);
        QCOMPARE(shown.at(5).first(), QString("100 KB, BLOB or TEXT"));

        const QString path = dir_.filePath("out." + mode);
        exportTo(path, formatRow, header, "UTF8");
        const QJsonArray parsed = readBack(path, "utf-8", mode, delimiter);
        QCOMPARE((*seam_)->callsOf("message").size(), 0);

        // The long value is written whole, not as the placeholder the grid shows.
        shown[5][0] = QString(102401, 'x');
        if (mode == "csv") {
            if (!header)
                shown.removeFirst();
            QCOMPARE(rowsOf(parsed), shown);
            return;
        }
        // JSON: one object per row, [key, value] per column, every value a string
        // but the two NULLs (n of the third row, name of the fourth).
        QCOMPARE(parsed.size(), shown.size() - 1);
        for (int r = 0; r < parsed.size(); ++r) {
            const QJsonArray members = parsed.at(r).toArray();
            QCOMPARE(members.size(), 3);
            for (int c = 0; c < 3; ++c) {
                QCOMPARE(members.at(c).toArray().at(0).toString(), shown.at(0).at(c));
                const QJsonValue value = members.at(c).toArray().at(1);
                const bool null = (r == 2 && c == 2) || (r == 3 && c == 0);
                QCOMPARE(value.isNull(), null);
                QVERIFY(value.isString() || null);
                QCOMPARE(value.toString(), shown.at(r + 1).at(c));
            }
        }
        // The layout: "[", CR before each object, CR and "]" at the end.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("[\r{\"name\":\"plain\","));
        QVERIFY(bytes.contains("},\r{"));
        QVERIFY(bytes.endsWith("}\r]"));
    }

    // Every value and heading comes back whole from Python's csv reader, in each
    // delimited format and in UTF-8 and UTF-16: TAB, CR, LF, quotes, delimiters,
    // spaces at either end, letters beyond ASCII, empty texts.
    void delimitedRoundTrip_data()
    {
        QTest::addColumn<int>("formatRow");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("sql");
        // Headings holding a TAB, a quote, a comma and a semicolon.
        const QString both = "SELECT k, v AS \"tab\theading\", v AS \"q\"\"h,;\" FROM tricky";
        const QString alone = "SELECT v FROM tricky";
        QTest::newRow("TAB, UTF8") << 0 << "\t" << "UTF8" << "utf-8" << both;
        QTest::newRow("TAB, UTF16") << 0 << "\t" << "UTF16" << "utf-16-le" << both;
        QTest::newRow("comma, UTF8") << 1 << "," << "UTF8" << "utf-8" << both;
        QTest::newRow("comma, UTF16") << 1 << "," << "UTF16" << "utf-16-le" << both;
        QTest::newRow("semicolon, UTF8") << 2 << ";" << "UTF8" << "utf-8" << both;
        QTest::newRow("semicolon, UTF16") << 2 << ";" << "UTF16" << "utf-16-le" << both;
        // One column: the empty value must not become a blank line.
        QTest::newRow("TAB, one column") << 0 << "\t" << "UTF8" << "utf-8" << alone;
        QTest::newRow("comma, one column") << 1 << "," << "UTF8" << "utf-8" << alone;
    }
    void delimitedRoundTrip()
    {
        QFETCH(int, formatRow);
        QFETCH(QString, delimiter);
        QFETCH(QString, encoding);
        QFETCH(QString, codec);
        QFETCH(QString, sql);
        openTable();
        w_->DatabaseDaten("tricky", sql);
        const QList<QStringList> shown = shownGrid(w_->ListboxDaten());
        QCOMPARE(shown.size(), 14);
        const QString path = dir_.filePath("roundtrip.txt");
        exportTo(path, formatRow, true, encoding);
        QCOMPARE((*seam_)->callsOf("message").size(), 0);
        const QList<QStringList> read = rowsOf(readBack(path, codec, "csv", delimiter));
        QCOMPARE(read.size(), shown.size());
        for (int r = 0; r < shown.size(); ++r)
            QCOMPARE(read.at(r), shown.at(r));
    }

    // The program's own TAB export imports back equal, value by value, in both
    // Unicode encodings: tabs, line ends and quotes inside values included.
    void ownTabExportImportsBack_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF8") << "UTF8";
        QTest::newRow("UTF16") << "UTF16";
    }
    void ownTabExportImportsBack()
    {
        QFETCH(QString, encoding);
        openTable("tricky");
        const QString table = "back" + encoding;
        const QString path = dir_.filePath(table + ".txt");
        exportTo(path, 0, true, encoding);
        (*seam_)->answerOpenFile(path);
        // The encoding the file was exported in, as the user picks it: the export
        // writes no byte-order mark that would announce UTF-16.
        (*seam_)->answerDialog([encoding](QDialog* d) {
            auto* dialog = qobject_cast<WindowImport*>(d);
            auto* popup = d->findChild<QComboBox*>("PopupMenuEncoding");
            if (!dialog || !popup)
                return int(QDialog::Rejected);
            popup->setCurrentIndex(popup->findText(encoding));
            dialog->CheckBoxReplaceSpace()->setChecked(false); // keep spaces, tabs and line ends
            dialog->PushButton1()->click();
            return d->result();
        });
        w_->BevelButtonImportTable()->click();
        QCOMPARE((*seam_)->callsOf("message").size(), 0);
        const QString expected =
            query(db_, QString(), "SELECT hex(CAST(k AS TEXT)) || ':' || hex(v) FROM tricky ORDER BY rowid");
        QCOMPARE(query(db_, QString(),
                       QString("SELECT hex(k) || ':' || hex(v) FROM %1 ORDER BY ID_%1").arg(table)),
                 expected);
    }

    // Tab-separated text is written bare, every line ended by CR alone.
    void tabText()
    {
        openTable();
        w_->DatabaseDaten("t", "SELECT name, n, '' AS \"\" FROM t WHERE n IN (1, 2)");
        const QString path = dir_.filePath("out.txt");
        exportTo(path, 0, true, "UTF8");
        QCOMPARE(readBack(path, "utf-8", "lines").toVariantList(),
                 (QVariantList{"name\tn\t", "plain\t1\t", "a,b;c\t2\t", ""}));
    }

    // JSON of a grid whose headings are empty: every such member is "Key"; a
    // value holding quotes, backslashes and control characters survives.
    void jsonEmptyHeadingsAndEscapes()
    {
        openTable();
        w_->DatabaseDaten("t", "SELECT note AS \"\", name AS \"\" FROM t WHERE n IS NULL OR n < 5");
        QCOMPARE(w_->ListboxDaten()->rows(), 4);
        const QString path = dir_.filePath("keys.json");
        exportTo(path, 3, true, "UTF8");
        const QJsonArray parsed = readBack(path, "utf-8", "json");
        QCOMPARE(parsed.size(), 4);
        const QJsonArray lastRow = parsed.at(3).toArray();
        QCOMPARE(lastRow.at(0).toArray().toVariantList(),
                 (QVariantList{"Key", QString("\x01x\x1f")}));
        QCOMPARE(lastRow.at(1).toArray().at(0).toString(), QString("Key"));
        QVERIFY(lastRow.at(1).toArray().at(1).isNull());
        // A lone TAB is kept, not emptied.
        QCOMPARE(parsed.at(2).toArray().at(0).toArray().at(1).toString(), QString("\t"));
        QCOMPARE(parsed.at(2).toArray().at(1).toArray().at(1).toString(), QString("back\\slash"));
        QCOMPARE(parsed.at(1).toArray().at(0).toArray().at(1).toString(),
                 QString("line1\r\nline2\nx\ry"));
    }

    // JSON gives null for exactly the NULL cells; empty texts and blobs, zero and
    // the text "null" stay strings. The delimited formats write NULL empty.
    void jsonNulls()
    {
        openTable();
        w_->DatabaseDaten("mixed", "SELECT * FROM mixed");
        const QString path = dir_.filePath("nulls.json");
        exportTo(path, 3, true, "UTF8");
        QCOMPARE(jsonRows(readBack(path, "utf-8", "json")),
                 (QStringList{"1|<null>|<null>|<null>", "2||X''|0.0", "<null>|null|X'00'|1.5",
                              "4|x|<null>|-2.0"}));

        const QString csv = dir_.filePath("nulls.csv");
        exportTo(csv, 1, false, "UTF8");
        QCOMPARE(rowsOf(readBack(csv, "utf-8", "csv")).first(), (QStringList{"1", "", "", ""}));
        QCOMPARE((*seam_)->callsOf("message").size(), 0);
    }

    // A value the grid keeps only as its size is read again from its record and
    // written whole, text and blob alike, in every format and encoding; NULL stays
    // null in JSON.
    void longValuesWhole_data()
    {
        QTest::addColumn<int>("formatRow");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("codec");
        QTest::newRow("TAB, UTF8") << 0 << "\t" << "UTF8" << "utf-8";
        QTest::newRow("comma, UTF16") << 1 << "," << "UTF16" << "utf-16-le";
        QTest::newRow("semicolon, UTF8") << 2 << ";" << "UTF8" << "utf-8";
        QTest::newRow("JSON, UTF8") << 3 << "" << "UTF8" << "utf-8";
        QTest::newRow("JSON, UTF16") << 3 << "" << "UTF16" << "utf-16-le";
    }
    void longValuesWhole()
    {
        QFETCH(int, formatRow);
        QFETCH(QString, delimiter);
        QFETCH(QString, encoding);
        QFETCH(QString, codec);
        openTable("long values");
        const QList<QStringList> shown = shownGrid(w_->ListboxDaten());
        QCOMPARE(shown.at(1).at(1), QString("147 KB, BLOB or TEXT"));
        QCOMPARE(shown.at(1).at(2), QString("59 KB, BLOB or TEXT"));
        QCOMPARE(shown.at(4).at(2), QString("50 KB, BLOB or TEXT"));

        // What the records hold, as the engine writes them; a blob as the grid
        // would show it.
        QList<QStringList> expected{{"rowid", "the text", "b"}};
        for (int id = 1; id <= 4; ++id) {
            const auto value = [&](const QString& expression) {
                return query(db_, QString(),
                             "SELECT " + expression + " FROM [long values] WHERE _rowid_ = "
                                 + QString::number(id));
            };
            expected << QStringList{value("rowid"), value("[the text]"),
                                    value("iif(b IS NULL, '', 'X''' || hex(b) || '''')")};
        }
        QCOMPARE(expected.at(1).at(1).size(), 150000 + 16);
        QCOMPARE(expected.at(4).at(2).size(), 102401);

        const QString path = dir_.filePath("long.out");
        exportTo(path, formatRow, true, encoding);
        QCOMPARE((*seam_)->callsOf("message").size(), 0);
        if (formatRow < 3) {
            QCOMPARE(rowsOf(readBack(path, codec, "csv", delimiter)), expected);
            return;
        }
        QStringList objects;
        for (int r = 1; r < expected.size(); ++r)
            objects << expected.at(r).join('|');
        objects[1] = "r2|<null>|<null>";
        QCOMPARE(jsonRows(readBack(path, codec, "json")), objects);
    }

    // Where a long value cannot be read again, its size is written as the grid
    // shows it, and one note after the export tells how many.
    void longValuesUnread_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql"); // empty: the schema list's own statement
        QTest::addColumn<bool>("deleteRecord");
        QTest::addColumn<int>("unread");
        QTest::newRow("rowid first") << "t" << "SELECT rowid, name FROM t" << false << 0;
        QTest::newRow("join") << "t" << "SELECT a.name, a.name AS again FROM t a JOIN t b USING (n)"
                              << false << 2;
        QTest::newRow("renamed column") << "t" << "SELECT rowid, name AS who FROM t" << false << 1;
        QTest::newRow("view") << "tv" << "" << false << 1;
        QTest::newRow("record deleted after the load") << "t" << "" << true << 1;
    }
    void longValuesUnread()
    {
        QFETCH(QString, table);
        QFETCH(QString, sql);
        QFETCH(bool, deleteRecord);
        QFETCH(int, unread);
        openTable(table);
        if (!sql.isEmpty())
            w_->DatabaseDaten(table, sql);
        // Inside a transaction that is rolled back, so the file keeps the record.
        if (deleteRecord)
            QVERIFY(w_->MyDatabaseSQlite->sqlExecute("BEGIN; DELETE FROM t WHERE n = 5"));
        const QString path = dir_.filePath("unread.csv");
        exportTo(path, 1, false, "UTF8");
        if (deleteRecord)
            QVERIFY(w_->MyDatabaseSQlite->sqlExecute("ROLLBACK"));

        int placeholders = 0;
        int whole = 0;
        for (const QStringList& row : rowsOf(readBack(path, "utf-8", "csv"))) {
            placeholders += int(row.count("100 KB, BLOB or TEXT"));
            whole += int(row.count(QString(102401, 'x')));
        }
        QCOMPARE(placeholders, unread);
        QCOMPARE(whole, unread == 0 ? 1 : 0);

        const QList<ScriptedDialogs::Call> notes = (*seam_)->callsOf("message");
        QCOMPARE(notes.size(), unread == 0 ? 0 : 1);
        if (unread == 0)
            return;
        QCOMPARE(notes.first().text,
                 unread == 1 ? QString("1 value longer than 100 KB was written as its size, as "
                                       "the grid shows it.")
                             : QString("%1 values longer than 100 KB were written as their size, "
                                       "as the grid shows them.").arg(unread));
        QVERIFY(notes.first().informative.contains("join"));
        QVERIFY(notes.first().modalToWindow);
    }

    // Columns past the 256 the grid fills are read from the grid's statement, run
    // again, and exported with their headings and values, NULL as null in JSON;
    // nothing is left out, so no note follows.
    void columnsPastTheFilledOnes_data()
    {
        QTest::addColumn<int>("formatRow");
        QTest::addColumn<QString>("mode");
        QTest::newRow("json") << 3 << "json";
        QTest::newRow("csv") << 1 << "csv";
        QTest::newRow("text") << 0 << "csv";
    }
    void columnsPastTheFilledOnes()
    {
        QFETCH(int, formatRow);
        QFETCH(QString, mode);
        openTable();
        QStringList columns;
        for (int i = 1; i <= 298; ++i)
            columns << QString("n * %1 AS c%1").arg(i);
        columns << "NULL AS c299" << "name || ' Grüße' AS c300";
        w_->DatabaseDaten("t", "SELECT " + columns.join(", ") + " FROM t WHERE n IN (1, 2)");
        QCOMPARE(w_->ListboxDaten()->columns(), 300);
        QCOMPARE(w_->ListboxDaten()->rows(), 2);
        const QString path = dir_.filePath(QString("wide%1.out").arg(formatRow));
        exportTo(path, formatRow, true, "UTF8");
        QCOMPARE((*seam_)->callsOf("message").size(), 0);

        const QJsonArray parsed = readBack(path, "utf-8", mode, formatRow == 0 ? "\t" : ",");
        if (mode == "json") {
            QCOMPARE(parsed.size(), 2);
            const QJsonArray members = parsed.at(1).toArray();
            QCOMPARE(members.size(), 300);
            QCOMPARE(members.at(255).toArray().toVariantList(), (QVariantList{"c256", "512"}));
            QCOMPARE(members.at(256).toArray().toVariantList(), (QVariantList{"c257", "514"}));
            QCOMPARE(members.at(298).toArray().at(0).toString(), QString("c299"));
            QVERIFY(members.at(298).toArray().at(1).isNull());
            QCOMPARE(members.at(299).toArray().toVariantList(),
                     (QVariantList{"c300", QString("a,b;c Grüße")}));
            return;
        }
        const QList<QStringList> rows = rowsOf(parsed);
        QCOMPARE(rows.size(), 3);
        for (const QStringList& row : rows)
            QCOMPARE(row.size(), 300);
        QCOMPARE(rows.at(0).at(256), QString("c257"));
        QCOMPARE(rows.at(0).at(299), QString("c300"));
        QCOMPARE(rows.at(2).at(256), QString("514"));
        QCOMPARE(rows.at(2).at(298), QString());
        QCOMPARE(rows.at(2).at(299), QString("a,b;c Grüße"));
    }

    // A table as wide as the engine allows (2,000 columns) shows its rows, and the
    // export writes every column of them.
    void fullWidthTable()
    {
        const QString file = dir_.filePath("wide.sqlite");
        QStringList columns;
        for (int i = 1; i <= 2000; ++i)
            columns << QString("c%1 TEXT").arg(i);
        QVERIFY(makeDatabase(file, QString(),
                             "CREATE TABLE wide (" + columns.join(", ") + ");"
                             "INSERT INTO wide (c1, c257, c2000)"
                             " VALUES ('first', 'middle', 'last'), ('a', NULL, 'z');"));
        seam_.reset();
        seam_ = std::make_unique<ScopedDialogs>();
        w_ = std::make_unique<WindowDelvorant>();
        QVERIFY(w_->DatabaseOpen(file));
        const int errors = errorLogCount();
        w_->schemaList()->setListIndex(rowNamed(w_->schemaList(), "wide"));
        QCOMPARE(errorLogCount(), errors);
        QCOMPARE(w_->ListboxDaten()->rows(), 2);
        QCOMPARE(w_->ListboxDaten()->columns(), 2000);

        const QString path = dir_.filePath("wide.csv");
        exportTo(path, 1, true, "UTF8");
        QCOMPARE((*seam_)->callsOf("message").size(), 0);
        const QList<QStringList> rows = rowsOf(readBack(path, "utf-8", "csv"));
        QCOMPARE(rows.size(), 3);
        for (const QStringList& row : rows)
            QCOMPARE(row.size(), 2000);
        QCOMPARE(rows.at(0).at(1999), QString("c2000"));
        QCOMPARE(rows.at(1).at(0), QString("first"));
        QCOMPARE(rows.at(1).at(256), QString("middle"));
        QCOMPARE(rows.at(1).at(1999), QString("last"));
        QCOMPARE(rows.at(2).at(1999), QString("z"));
    }

    // A statement that changes the database runs once: the columns past the 256 the
    // grid keeps cannot be read again, are left out, and the note names them.
    void columnsLeftOutAreNamed()
    {
        openTable();
        QStringList columns;
        for (int i = 1; i <= 300; ++i)
            columns << QString("%1 AS c%1").arg(i);
        w_->DatabaseDaten("t", "INSERT INTO t (name) VALUES ('returned') RETURNING "
                                   + columns.join(", "));
        QCOMPARE(w_->ListboxDaten()->columns(), 300);
        QCOMPARE(w_->ListboxDaten()->rows(), 1);
        const QString path = dir_.filePath("leftout.csv");
        exportTo(path, 1, true, "UTF8");
        // The statement was not run a second time; the other tests find t as it was.
        const QString returned =
            query(db_, QString(), "SELECT count(*) FROM t WHERE name = 'returned'");
        SQLiteDatabase other;
        other.setDatabaseFile(db_);
        QVERIFY(other.connect() && other.sqlExecute("DELETE FROM t WHERE name = 'returned'"));
        QCOMPARE(returned, QString("1"));
        const QList<QStringList> rows = rowsOf(readBack(path, "utf-8", "csv"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).size(), 256);
        QCOMPARE(rows.at(0).last(), QString("c256"));
        QCOMPARE(rows.at(1).last(), QString("256"));

        const QList<ScriptedDialogs::Call> notes = (*seam_)->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text,
                 QString("Columns 257 to 300 of 300 (c257 to c300) were left out of the export."));
        QVERIFY(notes.first().informative.contains("256"));
        QVERIFY(notes.first().modalToWindow);
    }

    // Every byte of the file is in the chosen encoding, without a byte-order mark;
    // a character the encoding lacks is written as "?" and the user is told.
    void encodings_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("lossless");
        QTest::newRow("UTF16") << "UTF16" << "utf-16-le" << "Grüße €" << true;
        QTest::newRow("UTF32") << "UTF32" << "utf-32-le" << "Grüße €" << true;
        QTest::newRow("ISOLatin9") << "ISOLatin9 (ISO 8859-15)" << "iso8859_15" << "Grüße €" << true;
        QTest::newRow("MacRoman") << "MacRoman" << "mac_roman" << "Grüße €" << true;
        QTest::newRow("WindowsLatin1") << "WindowsLatin1" << "cp1252" << "Grüße €" << true;
        QTest::newRow("ISOLatin1 lacks the euro")
            << "ISOLatin1 (ISO 8859-1)" << "latin-1" << "Grüße ?" << false;
        QTest::newRow("ASCII") << "ASCII" << "ascii" << "Gr??e ?" << false;
    }
    void encodings()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, codec);
        QFETCH(QString, expected);
        QFETCH(bool, lossless);
        openTable();
        w_->DatabaseDaten("t", "SELECT note AS \"Grüße\", n FROM t WHERE n = 5");
        const QString path = dir_.filePath("enc.csv");
        exportTo(path, 2, true, encoding);
        QCOMPARE(rowsOf(readBack(path, codec, "csv", ";")),
                 (QList<QStringList>{{lossless ? "Grüße" : expected.left(5), "n"}, {expected, "5"}}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray start = f.read(4);
        QVERIFY(!start.startsWith("\xFF\xFE") && !start.startsWith("\xEF\xBB\xBF"));
        const QList<ScriptedDialogs::Call> notes = (*seam_)->callsOf("message");
        QCOMPARE(notes.size(), lossless ? 0 : 1);
        if (!lossless)
            QVERIFY(notes.first().text.contains(encoding));
    }

    // A chosen existing file is replaced whole.
    void replacesExistingFile()
    {
        openTable();
        const QString path = dir_.filePath("old.csv");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1 << 20, 'z'));
        }
        exportTo(path, 1, false, "UTF8");
        QCOMPARE(rowsOf(readBack(path, "utf-8", "csv")).size(), 5);
    }

    // A file that cannot be written, at its opening, in the middle or only when
    // its last buffered piece goes to the disk on commit, leaves the existing
    // file as it was, no temporary file behind, and the user is told.
    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("limit"); // bytes a file may take; 0: no limit
        QTest::newRow("folder not there") << 20000 << 0;
        // Not a whole number of write pieces: a write is taken in part.
        QTest::newRow("write fails midway") << 20000 << (100 << 10) + 100;
        QTest::newRow("write fails in the last piece") << 3 << 16;
    }
    void failedWriteKeepsOldFile()
    {
        QFETCH(int, rows);
        QFETCH(int, limit);
        const bool midway = limit > 0;
        openTable();
        // With many rows the file is written in several pieces, with a few in one.
        w_->DatabaseDaten("t", QString("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM c WHERE i < %1) SELECT i, printf('%.*c', 60, 'v') "
                                       "FROM c").arg(rows));
        QTemporaryDir folder;
        const QString old = folder.filePath("keep.csv");
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old contents");
        }
        const QString target = midway ? old : folder.filePath("missing/keep.csv");
        bool exported;
        {
            // The process may write no file beyond the limit: writes past it fail.
            std::optional<FileSizeLimit> cap;
            if (midway) {
                cap.emplace(rlim_t(limit));
                QVERIFY(cap->ok());
            }
            answerExport(**seam_, 1, true, "UTF8");
            (*seam_)->answerSaveFile(target);
            exported = w_->ListboxDataExport(w_->ListboxDaten(), "t");
        }
        QVERIFY(!exported);
        QFile f(old);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old contents"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.csv"});
        const QList<ScriptedDialogs::Call> notes = (*seam_)->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, QString("The export file could not be written."));
        if (midway)
            QVERIFY2(notes.first().informative.startsWith("File too large\n"),
                     qPrintable(notes.first().informative));
        QVERIFY(notes.first().modalToWindow);
    }

    // The export never takes the place of a database open in this program.
    void refusesOpenDatabase()
    {
        openTable();
        exportTo(db_, 1, true, "UTF8");
        QCOMPARE((*seam_)->callsOf("message").size(), 1);
        QCOMPARE(query(db_, QString(), "SELECT count(*) FROM t"), QString("5"));
    }

    // Nor the place of a file another program has open for writing: the user
    // hears why, and the file stays as it was. A program that only reads the
    // file (a pager, tail -f) goes on with the old one and loses nothing: the
    // export replaces the file.
    void fileAnotherProgramHas_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("reading") << false;
        QTest::newRow("writing") << true;
    }
    void fileAnotherProgramHas()
    {
        QFETCH(bool, writing);
        openTable();
        const QString path = dir_.filePath(QString("theirs-%1.csv").arg(QTest::currentDataTag()));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("their file");
        }
        {
            FileHolder holder(path, writing ? FileHolder::Access::Write : FileHolder::Access::Read);
            QVERIFY(holder.holds());
            exportTo(path, 1, true, "UTF8");
        }
        const QList<ScriptedDialogs::Call> notes = (*seam_)->callsOf("message");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        if (!writing) {
            QVERIFY2(notes.isEmpty(), qPrintable(notes.value(0).text));
            const QByteArray written = f.readAll();
            QVERIFY2(written.startsWith("\"name\",\"note\",\"n\""), written.left(40).constData());
            return;
        }
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, QString("The file is in use by another program."));
        QVERIFY(notes.first().modalToWindow);
        QCOMPARE(f.readAll(), QByteArray("their file"));
    }

    // What stops an export before any file is touched.
    void stopsBeforeAnyFile()
    {
        openTable("empty");
        w_->BevelButtonExport()->click();
        QCOMPARE((*seam_)->callsOf("message").size(), 1);
        QCOMPARE((*seam_)->callsOf("message").first().text, QString("No data in this table!"));
        QVERIFY((*seam_)->callsOf("message").first().modalToWindow);
        QVERIFY((*seam_)->callsOf("dialog").isEmpty());

        w_.reset();
        // The old seam goes first: it puts back the one it replaced.
        seam_.reset();
        seam_ = std::make_unique<ScopedDialogs>();
        w_ = std::make_unique<WindowDelvorant>();
        QVERIFY(w_->DatabaseOpen(db_));
        w_->BevelButtonExport()->click();
        QCOMPARE((*seam_)->callsOf("message").size(), 1);
        QCOMPARE((*seam_)->callsOf("message").first().text, QString("Please select a table first"));
        QVERIFY(!(*seam_)->callsOf("message").first().modalToWindow);

        // Cancel in the sheet: no save dialog. Cancel in the save dialog: no file.
        openTable();
        const int filesBefore = int(QDir(dir_.path()).entryList(QDir::Files).size());
        answerExport(**seam_, -1, true, "UTF8");
        QVERIFY(!w_->ListboxDataExport(w_->ListboxDaten(), "t"));
        QVERIFY((*seam_)->callsOf("saveFile").isEmpty());
        answerExport(**seam_, 3, true, "UTF8");
        (*seam_)->answerSaveFile(QString());
        QVERIFY(!w_->ListboxDataExport(w_->ListboxDaten(), "t"));
        const QList<ScriptedDialogs::Call> saves = (*seam_)->callsOf("saveFile");
        QCOMPARE(saves.size(), 1);
        QCOMPARE(QFileInfo(saves.first().informative).fileName(), QString("t Export.json"));
        QCOMPARE(int(QDir(dir_.path()).entryList(QDir::Files).size()), filesBefore);
    }

    // The record-count buttons show their grid's data size, their help tag.
    void recordCountButtons()
    {
        openTable();
        w_->BevelButtonSubRecords()->click();
        w_->BevelButtonRecords()->click();
        const QList<ScriptedDialogs::Call> notes = (*seam_)->callsOf("message");
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes.at(0).text, QString());
        QCOMPARE(notes.at(1).text, w_->BevelButtonRecords()->toolTip());
        QCOMPARE(notes.at(1).text, QString("0.1 MB"));
        QVERIFY(notes.at(1).modalToWindow);
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
