#include "app/app.h"
#include "app/filetypes.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"
#include "support/progresswatch.h"
#include "support/varnofixtures.h"
#include "support/varnoserver.h"
#include "varnoimport/varnorecords.h"
#include "varnoimport/varnotexts.h"
#include "varnoimport/varnotosqlite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace VARNOtoSQlite;

namespace {

const QString kFields3 = "Nummer\tx\tGanzzahl\tx\t0\rName\tx\tAlpha\tx\t40\rKunden Nr\tx\tZahl\tx\t0";

// n records "k-i", i, "Name i", "i.5".
QJsonArray generatedRows(int n)
{
    QJsonArray rows;
    for (int i = 1; i <= n; ++i)
        rows.append(QJsonArray{QString("k-%1").arg(i), QString::number(i), QString("Name %1").arg(i),
                               QString("%1.5").arg(i)});
    return rows;
}

// The length of the record reply the server sends for rows first to last.
qint64 replyLength(const QJsonArray& rows, int first, int last)
{
    qint64 length = 0;
    int records = 0;
    for (int i = first; i <= last && i <= rows.size(); ++i, ++records)
        for (const QJsonValue& v : rows.at(i - 1).toArray())
            length += v.toString().size() + 1;
    return length + qMax(0, records - 1);
}

// The server's requests: "FIELDS", "count" or the range of a records request
// ("all" without one), each with the table it named.
QStringList requestsOf(const VarnoTestServer& server)
{
    QStringList out;
    for (const QJsonObject& request : server.requests()) {
        const QJsonArray parts = request.value("parts").toArray();
        const QString command = parts.at(4).toString();
        QString what = command;
        if (command == "QUERY")
            what = parts.at(8).toString().isEmpty() ? QString("count")
                                                     : (parts.at(9).toString().isEmpty() ? QString("all")
                                                                                          : parts.at(9).toString());
        out << parts.at(5).toString() + ":" + what;
    }
    return out;
}

// The mirrored database: more than eight of the product's own tables, the tables
// the fixture serves, and a view.
QString mirroredSchema()
{
    QString sql;
    for (const char* t : {"AGS", "Angebote", "Automator", "Banken", "Berufskennzeichen", "Finanzamtmeldungen",
                          "Eigene_Konten", "ELWRG", "EMailkonten"})
        sql += CreateTableStatement(t, {}) + ";";
    for (const char* t : {"Kunden", "BILDKATALOG", "Unbekannt"})
        sql += CreateTableStatement(t, FieldDefinitions(kFields3)) + ";";
    sql += CreateTableStatement("Leer", {}) + ";";
    sql += CreateTableStatement("Breit", {}) + ";";
    sql += CreateTableStatement("Gesperrt", FieldDefinitions("Nummer\tx\tGanzzahl")) + ";";
    sql += "CREATE VIEW KundenView AS SELECT * FROM Kunden;";
    return sql;
}

} // namespace

// Loading a mirrored table's records from the local VARNO test server: the block
// requests read back from the server's log, the records from the database file.
class TestVarnoLoad : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home_;
    VarnoTestServer server_;
    std::unique_ptr<App> app_;
    int files_ = 0;

    QString newMirror()
    {
        const QString file = home_.filePath(QString("mirror%1.sqlite").arg(++files_));
        return fixture::makeDatabase(file, QString(), mirroredSchema()) ? file : QString();
    }

    static QString rowsOf(const QString& file, const QString& table)
    {
        return fixture::query(file, QString(),
                              "SELECT group_concat(VARNOuuid || '|' || Nummer || '|' || Name || '|' || "
                              "\"Kunden_Nr\", ';') FROM (SELECT * FROM \"" + table + "\" ORDER BY rowid)");
    }

    static QString countOf(const QString& file, const QString& table)
    {
        return fixture::query(file, QString(), "SELECT count(*) FROM \"" + table + "\"");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fixture::useTemporaryHome(home_));
        if (VarnoTestServer::python().isEmpty())
            QSKIP("python3 is not installed: the local VARNO test server cannot run");
        FileTypes::_Initialize();
        app_ = std::make_unique<App>();
        QVERIFY(server_.start(fixture::varnoFixture("load.json")));
        QVERIFY(server_.writeServerSettings());
    }

    void init()
    {
        RequestTimeoutMs() = 60000;
        QVERIFY(server_.setFixture(fixture::varnoFixture("load.json")));
        server_.clearRequests();
    }

    // The blocks a count is fetched in, the progress shown, the records stored and
    // the size answered.
    void blocks_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("count"); // the count reply; empty: the number of rows
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<QStringList>("progress");
        const QString c;
        QTest::newRow("100") << "Kunden" << 100 << c << QStringList{"all"}
                             << QStringList{"100 Kunden loading...|100|100"};
        QTest::newRow("101") << "Kunden" << 101 << c << QStringList{"1-100", "101-200"}
                             << QStringList{"101 Kunden load 1-100...|2|1", "101 Kunden load 101-200...|2|2"};
        QTest::newRow("200") << "Kunden" << 200 << c << QStringList{"1-100", "101-200"}
                             << QStringList{"200 Kunden load 1-100...|2|1", "200 Kunden load 101-200...|2|2"};
        QTest::newRow("250") << "Kunden" << 250 << c << QStringList{"1-100", "101-200", "201-300"}
                             << QStringList{"250 Kunden load 1-100...|3|1", "250 Kunden load 101-200...|3|2",
                                            "250 Kunden load 201-300...|3|3"};
        QTest::newRow("BILDKATALOG 25") << "BILDKATALOG" << 25 << c << QStringList{"1-10", "11-20", "21-30"}
                                        << QStringList{"25 BILDKATALOG load 1-10...|3|1",
                                                       "25 BILDKATALOG load 11-20...|3|2",
                                                       "25 BILDKATALOG load 21-30...|3|3"};
        QTest::newRow("BILDKATALOG 10") << "BILDKATALOG" << 10 << c << QStringList{"all"}
                                        << QStringList{"10 BILDKATALOG loading...|10|10"};
        QTest::newRow("count 12.9") << "Kunden" << 12 << "12.9" << QStringList{"all"}
                                    << QStringList{"12 Kunden loading...|12|12"};
        QTest::newRow("count 0") << "Kunden" << 5 << "0" << QStringList{} << QStringList{};
        QTest::newRow("empty count") << "Kunden" << 5 << "\r" << QStringList{} << QStringList{};
        QTest::newRow("count is an error") << "Kunden" << 5 << "FEHLER: 42" << QStringList{} << QStringList{};
    }

    void blocks()
    {
        QFETCH(QString, table);
        QFETCH(int, rows);
        QFETCH(QString, count);
        QFETCH(QStringList, ranges);
        QFETCH(QStringList, progress);
        QJsonObject fixture = fixture::varnoFixture("load.json");
        QJsonObject records = fixture["records"].toObject();
        const QJsonArray generated = generatedRows(rows);
        records[table] = generated;
        fixture["records"] = records;
        if (!count.isEmpty()) {
            QJsonObject counts = fixture["count"].toObject();
            counts[table] = count;
            fixture["count"] = counts;
        }
        QVERIFY(server_.setFixture(fixture));
        const QString file = newMirror();
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        QVERIFY(db.connect());
        ScopedDialogs seam;
        ProgressWatch watch;

        const double kb = VARNOLiveGetRecords(db, table);

        QStringList expected{table + ":FIELDS", table + ":count"};
        qint64 length = 0;
        for (const QString& range : ranges) {
            expected << table + ":" + range;
            const int first = range == "all" ? 1 : range.section('-', 0, 0).toInt();
            const int last = range == "all" ? rows : range.section('-', 1, 1).toInt();
            length += replyLength(generated, first, last);
        }
        QCOMPARE(requestsOf(server_), expected);
        QCOMPARE(watch.shown, progress);
        QCOMPARE(kb, double(length) / 1024.0);
        QCOMPARE(countOf(file, table), QString::number(ranges.isEmpty() ? 0 : rows));
        QVERIFY(seam->calls.isEmpty());
        QVERIFY(!WindowAblaufbalken::isRunning());
        db.close();
    }

    // Replies that fail in transport (a time-out, a body that is no gzip data) are
    // empty: nothing is written or shown for them, and the next block follows.
    void transportFailures()
    {
        QJsonObject fixture = fixture::varnoFixture("load.json");
        QJsonObject records = fixture["records"].toObject();
        records["Kunden"] = generatedRows(350);
        fixture["records"] = records;
        fixture["fail"] = QJsonObject{{"QUERY:Kunden:101-200", "slow"}, {"QUERY:Kunden:201-300", "not-gzip"}};
        fixture["slowSeconds"] = 2;
        QVERIFY(server_.setFixture(fixture));
        RequestTimeoutMs() = 300;
        const QString file = newMirror();
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        QVERIFY(db.connect());
        ScopedDialogs seam;
        VARNOLiveGetRecords(db, "Kunden");
        QCOMPARE(requestsOf(server_),
                 (QStringList{"Kunden:FIELDS", "Kunden:count", "Kunden:1-100", "Kunden:101-200", "Kunden:201-300",
                              "Kunden:301-400"}));
        QCOMPARE(fixture::query(file, QString(), "SELECT group_concat(Nummer) FROM "
                                                 "(SELECT Nummer FROM Kunden WHERE Nummer IN (100, 101, 300, 301))"),
                 QString("100,301"));
        QCOMPARE(countOf(file, "Kunden"), QString("150"));
        QVERIFY(seam->calls.isEmpty());
        QCOMPARE(seam->beeps, 0);
        db.close();
    }

    // What the field list does to a load: an error ends it with the server's
    // message, no field ends it with a note (a records request would then be the
    // count request), more fields than a table can take (rowid and VARNOuuid
    // beside the engine's 2,000 columns) end it with a note, an unknown field is
    // noted and the load goes on.
    void fieldReplies_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("stored");
        QTest::newRow("error") << "Gesperrt" << QStringList{"Gesperrt:FIELDS"}
                               << QStringList{"VARNOLiveGetStruktur, Tabelle: Gesperrt, FEHLER: Testfehler bei "
                                              "FIELDS:Gesperrt"}
                               << "0";
        QTest::newRow("no field") << "Leer" << QStringList{"Leer:FIELDS"}
                                  << QStringList{"VARNOLiveGetRecords, Tabelle: Leer, the server named no fields: "
                                                 "no records were loaded"}
                                  << "0";
        QTest::newRow("more fields than a table can take")
            << "Breit" << QStringList{"Breit:FIELDS"}
            << QStringList{"VARNOLiveGetStruktur, Tabelle: Breit, the server named more than 1998 fields, more than "
                           "a table can take: no records were loaded"}
            << "0";
        QTest::newRow("unknown field, a short record")
            << "Unbekannt" << QStringList{"Unbekannt:FIELDS", "Unbekannt:count", "Unbekannt:all"}
            << QStringList{"VARNOLiveGetStruktur, Tabelle: Unbekannt, #Feld unbekannt#",
                           "VARNOLiveSetRecords, Tabelle: Unbekannt, Fehler in Tabelle: Unbekannt, Datensatz Nummer: "
                           "u2, Methode: Datenbank.INSERT, Fehler: 3 values for 4 columns\r\r"
                           "VARNOuuid,Nummer,Name,Kunden_Nr\r\r'u2','2','Bert'"}
            << "2";
    }

    void fieldReplies()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, messages);
        QFETCH(QString, stored);
        QJsonObject fixture = fixture::varnoFixture("load.json");
        QJsonObject fields = fixture["fields"].toObject();
        QStringList wide;
        for (int i = 1; i <= kMaxServerFields + 1; ++i)
            wide << QString("F%1\tx\tText").arg(i);
        fields["Breit"] = wide.join('\r');
        fixture["fields"] = fields;
        QJsonObject counts = fixture["count"].toObject();
        counts["Breit"] = "1";
        fixture["count"] = counts;
        QVERIFY(server_.setFixture(fixture));
        const QString file = newMirror();
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        QVERIFY(db.connect());
        ScopedDialogs seam;
        VARNOLiveGetRecords(db, table);
        QCOMPARE(requestsOf(server_), requests);
        QCOMPARE(fixture::messageTexts(*seam), messages);
        QCOMPARE(countOf(file, table), stored);
        db.close();
    }

    // A double-click on a table of the mirrored database appends the table's
    // records (again on a second double-click), reopens the file and selects the
    // row again; a view opens the view editor as anywhere else.
    void doubleClickLoads()
    {
        const QString file = newMirror();
        ScopedDialogs seam;
        QPointer<WindowDelvorant> window = new WindowDelvorant;
        WindowDelvorant& w = *window;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();
        const int row = fixture::rowNamed(list, "Kunden");
        QVERIFY(row >= 0);
        list->setListIndex(row);
        w.ListboxTabellen_DoubleClick();
        // Values arrive as text and are stored by the column's type: 7 in a REAL column is 7.0.
        const QString once = "k-1|1|Anna|1.5;k-2|2|O#*@039*#Brien|;k-3|3|Jürgen|7.0";
        QCOMPARE(rowsOf(file, "Kunden"), once);
        QCOMPARE(list->listIndex(), row);
        QCOMPARE(w.CurrentTable, QString("Kunden"));
        w.ListboxTabellen_DoubleClick();
        QCOMPARE(rowsOf(file, "Kunden"), once + ";" + once);
        QVERIFY(seam->calls.isEmpty());

        server_.clearRequests();
        seam->answerDialog([](QDialog*) { return int(QDialog::Rejected); });
        list->setListIndex(fixture::rowNamed(list, "KundenView"));
        w.ListboxTabellen_DoubleClick();
        QCOMPARE(seam->callsOf("dialog").size(), 1);
        QVERIFY(server_.requests().isEmpty());
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    // Cancel while the third of five blocks shows: that block still comes in and
    // no later one. Meanwhile a second load and a build are refused with a beep,
    // and a close of the window waits for the end of the load.
    void cancelInTheMiddle()
    {
        QJsonObject fixture = fixture::varnoFixture("load.json");
        QJsonObject records = fixture["records"].toObject();
        records["Kunden"] = generatedRows(500);
        fixture["records"] = records;
        QVERIFY(server_.setFixture(fixture));
        const QString file = newMirror();
        ScopedDialogs seam;
        QPointer<WindowDelvorant> window = new WindowDelvorant;
        WindowDelvorant& w = *window;
        QVERIFY(w.DatabaseOpen(file));
        w.schemaList()->setListIndex(fixture::rowNamed(w.schemaList(), "Kunden"));
        ProgressWatch* watchPtr = nullptr;
        ProgressWatch watch([&](const QString& text) {
            if (!text.contains("load 201-300"))
                return;
            w.ListboxTabellen_DoubleClick();
            QVERIFY(app_->ToolsCreateVARNO8Database());
            w.close();
            QVERIFY(!window.isNull());
            watchPtr->cancel();
        });
        watchPtr = &watch;
        w.ListboxTabellen_DoubleClick();
        QCOMPARE(requestsOf(server_), (QStringList{"Kunden:FIELDS", "Kunden:count", "Kunden:1-100", "Kunden:101-200",
                                                   "Kunden:201-300"}));
        QCOMPARE(seam->beeps, 2);
        QTRY_VERIFY(window.isNull());
        QCOMPARE(countOf(file, "Kunden"), QString("300"));
    }

    // A request that ends the load: Cancel pressed while the second block's
    // request waits on a server that never answers ends it at once, and a reply
    // above the limit ends it with a note. Nothing is requested after either; the
    // first block stays.
    void loadEndsAtTheRequest_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("Cancel while the server is silent") << "silent" << QStringList();
        QTest::newRow("a reply above the limit")
            << "bomb"
            << QStringList{"VARNOLiveGetRecords, Tabelle: Kunden, the server's reply was larger than 256 MB and "
                           "was not read: the load stopped there"};
    }
    void loadEndsAtTheRequest()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, messages);
        QJsonObject fixture = fixture::varnoFixture("load.json");
        QJsonObject records = fixture["records"].toObject();
        records["Kunden"] = generatedRows(350);
        fixture["records"] = records;
        fixture["fail"] = QJsonObject{{"QUERY:Kunden:101-200", mode}};
        fixture["silentSeconds"] = 30;
        fixture["bombMegabytes"] = 320;
        QVERIFY(server_.setFixture(fixture));
        RequestTimeoutMs() = 20000;
        const QString file = newMirror();
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        QVERIFY(db.connect());
        ScopedDialogs seam;
        bool pressed = false;
        ProgressWatch* watchPtr = nullptr;
        ProgressWatch watch([&](const QString& text) {
            if (mode == "silent" && text.contains("load 101-200"))
                QTimer::singleShot(300, [&] {
                    pressed = true;
                    watchPtr->cancel();
                });
        });
        watchPtr = &watch;
        VARNOLiveGetRecords(db, "Kunden");
        // The silent server outlasts the request's time-out: the request ended by
        // the Cancel, not by waiting that out.
        if (mode == "silent") {
            QVERIFY(pressed);
            QCOMPARE(LastRequestFailure(), RequestFailure::Cancelled);
        }
        QCOMPARE(requestsOf(server_),
                 (QStringList{"Kunden:FIELDS", "Kunden:count", "Kunden:1-100", "Kunden:101-200"}));
        QCOMPARE(countOf(file, "Kunden"), QString("100"));
        QCOMPARE(fixture::messageTexts(*seam), messages);
        QVERIFY(!WindowAblaufbalken::isRunning());
        db.close();
    }

    // A settings file that cannot be used ends the load before its first request.
    void unusableSettingsSendNothing()
    {
        QVERIFY(fixture::writeVarnoSettings(QJsonObject{{"host", "127.0.0.1"}, {"port", "8080"}}));
        const QString file = newMirror();
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        QVERIFY(db.connect());
        ScopedDialogs seam;
        VARNOLiveGetRecords(db, "Kunden");
        QVERIFY(server_.writeServerSettings());
        QCOMPARE(fixture::messageTexts(*seam), QStringList{"The VARNO server settings cannot be used."});
        QVERIFY(server_.requests().isEmpty());
        QCOMPARE(countOf(file, "Kunden"), QString("0"));
        QVERIFY(!WindowAblaufbalken::isRunning());
        db.close();
    }

    // The load opens the file afresh, which would throw away a transaction the
    // user began by typing BEGIN: with one open the double-click asks the user
    // to end it first, and nothing is fetched.
    void openTransactionIsKept()
    {
        const QString file = newMirror();
        ScopedDialogs seam;
        QPointer<WindowDelvorant> window = new WindowDelvorant;
        WindowDelvorant& w = *window;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();
        list->setListIndex(fixture::rowNamed(list, "Kunden"));
        fixture::typeAndRun(w, "BEGIN");
        fixture::typeAndRun(w, "INSERT INTO Kunden (VARNOuuid, Name) VALUES ('mine', 'Mine') RETURNING *");
        const int logged = fixture::errorLogCount();
        w.ListboxTabellen_DoubleClick();
        QCOMPARE(fixture::messageTexts(*seam),
                 QStringList{"The records cannot be loaded while a transaction is open."});
        QVERIFY(server_.requests().isEmpty());
        QVERIFY(w.MyDatabaseSQlite->inTransaction());
        fixture::typeAndRun(w, "COMMIT");
        QCOMPARE(fixture::errorLogCount(), logged);
        QCOMPARE(fixture::query(file, QString(), "SELECT VARNOuuid || ':' || Name FROM Kunden"),
                 QString("mine:Mine"));
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    // Outside a mirrored database a table row only expands.
    void ordinaryDatabase()
    {
        const QString file = home_.filePath("plain.sqlite");
        QVERIFY(fixture::makeDatabase(file, QString(), CreateTableStatement("Kunden", FieldDefinitions(kFields3))));
        ScopedDialogs seam;
        QPointer<WindowDelvorant> window = new WindowDelvorant;
        QVERIFY(window->DatabaseOpen(file));
        window->schemaList()->setListIndex(0);
        window->ListboxTabellen_DoubleClick();
        QVERIFY(window->schemaList()->isRowExpanded(0));
        QVERIFY(server_.requests().isEmpty());
        window->close();
        QTRY_VERIFY(window.isNull());
    }
};

QTEST_MAIN(TestVarnoLoad)
#include "tst_varnoload.moc"
