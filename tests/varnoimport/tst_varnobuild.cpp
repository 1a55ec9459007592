/*
 * Runs the Create Database command of one shared App against a local test server and checks it
 * from outside, by the requests the server recorded, the captured messages and beeps, the progress
 * texts, and the tables and files on the temporary desktop. The server, its settings and the App
 * are set up once, before the first test, and a test that swaps the server's fixture puts
 * build.json back. Before each test or data row the request list is emptied, and after it the
 * windows are closed, because a desktop file still open in a window makes the next build refuse to
 * start.
 */
#include "app/app.h"
#include "app/filetypes.h"
#include "app/netzwerk.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/progresswatch.h"
#include "support/shellpeer.h"
#include "support/varnofixtures.h"
#include "support/varnoserver.h"
#include "varnoimport/varnobuild.h"
#include "varnoimport/varnorecords.h"
#include "varnoimport/varnotexts.h"
#include "varnoimport/varnotosqlite.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace VARNOtoSQlite;

namespace {

// Command and first argument of each request the server received.
QStringList requestsOf(const VarnoTestServer& server)
{
    QStringList out;
    for (const QJsonObject& request : server.requests()) {
        const QJsonArray parts = request.value("parts").toArray();
        // A missing or empty argument becomes an empty string, so the table list request reads
        // "TABLES:" and a field request reads, for example, "FIELDS:Kunden".
        out << parts.at(4).toString() + ":" + parts.at(5).toString();
    }
    return out;
}

} // namespace

// Tools > Create Database against the local VARNO test server: the mirrored
// database built into the desktop folder of a temporary home and opened.
class TestVarnoBuild : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order: the App goes first, then the server, and the home
    // directory they work in last.
    QTemporaryDir home_;
    VarnoTestServer server_;
    std::unique_ptr<App> app_;

    QString desktopFile() const { return home_.filePath("Desktop/VARNO8 Daten.sqlite"); }

    // Only visible windows count, so one that is closed but not yet deleted is left out.
    static QList<WindowDelvorant*> windows()
    {
        QList<WindowDelvorant*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<WindowDelvorant*>(w); main && main->isVisible())
                out << main;
        return out;
    }

    QString tablesOf(const QString& file)
    {
        // Ordering by rowid gives the tables in the order they were created, so the comparisons
        // also check the build order.
        return fixture::query(file, QString(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
    }

private slots:
    void initTestCase()
    {
        // The home is redirected before anything else, so that the desktop path, the App and the
        // server settings all refer to the temporary directory. The comparison of
        // DesktopDatabasePath() below confirms it before any test writes there.
        QVERIFY(fixture::useTemporaryHome(home_));
        // A skip in initTestCase() skips the whole class, not just this function.
        if (VarnoTestServer::python().isEmpty())
            QSKIP("python3 is not installed: the local VARNO test server cannot run");
        QVERIFY(QDir().mkpath(home_.filePath("Desktop")));
        QCOMPARE(DesktopDatabasePath(), desktopFile());
        FileTypes::_Initialize();
        app_ = std::make_unique<App>();
        QVERIFY(server_.start(fixture::varnoFixture("build.json")));
        QVERIFY(server_.writeServerSettings());
    }

    void init()
    {
        // The "network down" rows replace the probe with one that reports no connection; this
        // restores the real one even when such a row ended early on a failed check.
        ConnectedProbe() = &Netzwerk::Connected;
        server_.clearRequests();
    }

    void cleanup()
    {
        for (WindowDelvorant* w : windows())
            w->close();
        // Deferred deletions wait for an event loop, and none is running here, so they are
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(windows().isEmpty());
    }

    // One table per server table, the failing ones reported; the file of an
    // earlier run is replaced whole and the new one opens in a window.
    void buildWithFailingTables()
    {
        // The old file holds only the table Alt, which must be missing from the table list
        // afterwards. The stale journal beside it must go too, as the directory listing further
        // down shows.
        QVERIFY(fixture::makeDatabase(desktopFile(), QString(), "CREATE TABLE Alt (x);"));
        QFile journal(desktopFile() + "-journal");
        QVERIFY(journal.open(QIODevice::WriteOnly) && journal.write("stale") == 5);
        journal.close();
        ScopedDialogs seam;
        ProgressWatch watch;
        QVERIFY(app_->ToolsCreateVARNO8Database());

        // Each table is asked for in turn, and a failed one does not stop the run. The space in
        // "FIELDS: Lead" belongs to the table's name.
        QCOMPARE(requestsOf(server_), (QStringList{"TABLES:", "FIELDS:Kunden", "FIELDS:Artikel", "FIELDS:Fehlt",
                                                   "FIELDS:Kaputt", "FIELDS: Lead", "FIELDS:Doppelt"}));
        // Artikel is reported for an unknown field but is still built, while Fehlt, Doppelt and
        // Kaputt are not. Kaputt comes last although it was asked for before Lead and Doppelt,
        // because tables without an answer are gathered into one message at the end.
        QCOMPARE(fixture::messageTexts(*seam),
                 (QStringList{"CreateDatenbankstruktur, Tabelle: Artikel, #Feld unbekannt#",
                              "CreateDatenbankstruktur, Tabelle: Fehlt, FEHLER: Testfehler bei FIELDS:Fehlt",
                              "SQLExecute, Tabelle: Doppelt, duplicate column name: Text_, CREATE TABLE \"Doppelt\" "
                              "(rowid INTEGER PRIMARY KEY, VARNOuuid TEXT,\"Text_\" TEXT,\"Text_\" TEXT)",
                              "CreateDatenbankstruktur, no answer from the server, tables not created: Kaputt"}));
        // Each entry is text, maximum and value. The value counts from 1, so index 4 is the fifth
        // table, "|6|5", and failed tables count towards the six.
        QCOMPARE(watch.shown.first(), QString::fromUtf8("Lade Datenbankstruktur für Tabelle Kunden...|6|1"));
        QCOMPARE(watch.shown.at(4), QString::fromUtf8("Lade Datenbankstruktur für Tabelle  Lead...|6|5"));
        QCOMPARE(watch.shown.size(), 6);

        QCOMPARE(tablesOf(desktopFile()), QString("Kunden,Artikel, Lead"));
        // The build puts rowid and VARNOuuid in front of the columns made from the server's
        // fields.
        QCOMPARE(fixture::query(desktopFile(), QString(),
                                "SELECT group_concat(name || ' ' || type, '|') FROM pragma_table_info('Kunden')"),
                 QString("rowid INTEGER|VARNOuuid TEXT|Nummer INTEGER|Text_ VARCHAR(40)|Kunden_Nr REAL|"
                         "Uebergabe_Datum TEXT"));
        QCOMPARE(fixture::query(desktopFile(), QString(),
                                "SELECT group_concat(name || ' ' || type, '|') FROM pragma_table_info(' Lead')"),
                 QString("rowid INTEGER|VARNOuuid TEXT|Order_ INTEGER"));
        // Nothing of the run or of the old file is left beside the new file (the
        // window's own log and index aside).
        QCOMPARE(QDir(home_.filePath("Desktop")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"VARNO8 Daten.sqlite", "VARNO8 Daten.sqlite-shm", "VARNO8 Daten.sqlite-wal"}));

        QCOMPARE(windows().size(), 1);
        QCOMPARE(windows().first()->windowTitle(), QString("VARNO8 Daten.sqlite"));
        QVERIFY(fixture::rowNamed(windows().first()->schemaList(), "Kunden") >= 0);
    }

    // Cancel is seen at the next table's progress: that table is still built and
    // no later one. Meanwhile another build and a load are refused with a beep.
    void cancelDuringBuild()
    {
        // Table names are separated by carriage returns, and the parts of a field line by tabs.
        QJsonObject fixture{{"tables", "T1\rT2\rT3\rT4\rT5"}};
        QJsonObject fields;
        for (const char* t : {"T1", "T2", "T3", "T4", "T5"})
            fields[t] = "Name\tx\tAlpha\tx\t10";
        fixture["fields"] = fields;
        QVERIFY(server_.setFixture(fixture));
        ScopedDialogs seam;
        SQLiteDatabase other;
        // Starts at -1 so that the 0 expected below can only come from the refused load.
        double loaded = -1;
        ProgressWatch* watchPtr = nullptr;
        // The callback runs inside the outer build, which makes the calls at T2 truly nested. A
        // refused build also returns true, so the refusal shows only in the beeps and in the
        // single "TABLES:" request.
        ProgressWatch watch([&](const QString& text) {
            if (text.endsWith("T2...")) {
                QVERIFY(app_->ToolsCreateVARNO8Database());
                loaded = VARNOLiveGetRecords(other, "T1");
            }
            if (text.endsWith("T3..."))
                watchPtr->cancel();
        });
        // The callback needs the watch it is passed to, so the pointer is set once the watch
        // exists and before the build can call back.
        watchPtr = &watch;
        QVERIFY(app_->ToolsCreateVARNO8Database());
        QCOMPARE(requestsOf(server_), (QStringList{"TABLES:", "FIELDS:T1", "FIELDS:T2", "FIELDS:T3"}));
        QCOMPARE(tablesOf(desktopFile()), QString("T1,T2,T3"));
        // One beep for the nested build and one for the load; the cancel adds neither a beep nor a
        // message.
        QCOMPARE(seam->beeps, 2);
        QCOMPARE(loaded, 0.0);
        QCOMPARE(windows().size(), 1);
        QVERIFY(seam->callsOf("message").isEmpty());
        QVERIFY(server_.setFixture(fixture::varnoFixture("build.json")));
    }

    // A run that got no table from the server keeps an earlier file, which may
    // hold loaded records, with a note; without an earlier file the empty one is
    // placed and opens.
    void nothingUsableKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("fail"); // "network down", or the failure mode of a request
        // Written in the form requestsOf() returns, command and argument joined by a colon.
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("messages");
        const QString kept = "No table was built: \"VARNO8 Daten.sqlite\" was kept as it was.";
        QTest::newRow("network down") << "network down" << "" << true << QStringList() << QStringList{kept};
        QTest::newRow("TABLES no gzip") << "not-gzip" << "TABLES:" << true << QStringList{"TABLES:"}
                                        << QStringList{kept};
        QTest::newRow("FIELDS cut off") << "truncated" << "FIELDS:T1" << true << QStringList{"TABLES:", "FIELDS:T1"}
                                        << QStringList{kept, "CreateDatenbankstruktur, no answer from the server, "
                                                             "tables not created: T1"};
        QTest::newRow("TABLES too large")
            << "bomb" << "TABLES:" << true << QStringList{"TABLES:"}
            << QStringList{"CreateTableArray.TABLES, the server's reply was larger than 256 MB and was not read",
                           kept};
        QTest::newRow("network down, no earlier file") << "network down" << "" << false << QStringList()
                                                       << QStringList();
    }
    void nothingUsableKeepsTheOldFile()
    {
        QFETCH(QString, fail);
        QFETCH(QString, request);
        QFETCH(bool, earlier);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, messages);
        QFile::remove(desktopFile());
        if (earlier)
            QVERIFY(fixture::makeDatabase(desktopFile(), QString(), "CREATE TABLE Alt (x); INSERT INTO Alt VALUES (7);"));
        // 320 MB lies above the 256 MB limit named in the expected message, so the "bomb" reply is
        // refused for its size.
        QJsonObject fixture{{"tables", "T1"}, {"fields", QJsonObject{{"T1", "Name\tx\tAlpha\tx\t10"}}},
                            {"bombMegabytes", 320}};
        if (fail == "network down") {
            // The settings name a host from a range reserved for documentation, and the probe
            // reports no connection, so no request reaches the test server.
            QVERIFY(server_.writeServerSettings({{"host", "192.0.2.1"}}));
            ConnectedProbe() = [] { return false; };
        } else {
            fixture["fail"] = QJsonObject{{request, fail}};
        }
        QVERIFY(server_.setFixture(fixture));
        ScopedDialogs seam;
        QVERIFY(app_->ToolsCreateVARNO8Database());
        // Settings and fixture are restored before the comparisons, since a failed comparison
        // leaves the function at once and would pass the changed state on to the next test.
        QVERIFY(server_.writeServerSettings());
        QVERIFY(server_.setFixture(fixture::varnoFixture("build.json")));
        QCOMPARE(seam->beeps, fail == "network down" ? 1 : 0);
        QCOMPARE(requestsOf(server_), requests);
        QCOMPARE(fixture::messageTexts(*seam), messages);
        // The value 7 shows that the old contents survived, not just the file. Without an earlier
        // file the new database has an empty schema.
        QCOMPARE(fixture::query(desktopFile(), QString(), earlier ? "SELECT x FROM Alt" : "SELECT count(*) FROM sqlite_master"),
                 QString(earlier ? "7" : "0"));
        // A kept file is not opened; the newly placed empty one is.
        QCOMPARE(windows().size(), earlier ? 0 : 1);
        // Nothing of the run is left beside the file.
        QVERIFY(QDir(home_.filePath("Desktop")).entryList({".*sqlite*"}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // A table whose field list is longer than a table can take (rowid and
    // VARNOuuid beside the engine's 2,000 columns) is not built, with a note; the
    // other tables are.
    void tooManyFieldsMakeNoTable()
    {
        QStringList lines;
        // One field over the limit: 2,000 columns less the two added by the build leave 1998, so
        // the loop makes 1999. The message below spells out 1998 and must change along with the
        // constant.
        for (int i = 1; i <= kMaxServerFields + 1; ++i)
            lines << QString("F%1\tx\tText").arg(i);
        const QJsonObject fields{{"Breit", lines.join('\r')}, {"T1", "Name\tx\tAlpha\tx\t10"}};
        const QJsonObject fixture{{"tables", "Breit\rT1"}, {"fields", fields}};
        QVERIFY(server_.setFixture(fixture));
        ScopedDialogs seam;
        QVERIFY(app_->ToolsCreateVARNO8Database());
        QVERIFY(server_.setFixture(fixture::varnoFixture("build.json")));
        QCOMPARE(requestsOf(server_), (QStringList{"TABLES:", "FIELDS:Breit", "FIELDS:T1"}));
        QCOMPARE(fixture::messageTexts(*seam),
                 QStringList{"CreateDatenbankstruktur, Tabelle: Breit, the server named more than 1998 fields, "
                             "more than a table can take: the table was not built"});
        QCOMPARE(tablesOf(desktopFile()), QString("T1"));
    }

    // The desktop file open in a window or in another program is not replaced: a
    // note, no request.
    void refusedWhileOpen_data()
    {
        QTest::addColumn<bool>("here");
        QTest::addColumn<QString>("message");
        QTest::newRow("in a window") << true << "The file \"VARNO8 Daten.sqlite\" is open in a window.";
        QTest::newRow("in another program") << false
                                            << "The file \"VARNO8 Daten.sqlite\" is in use by another program.";
    }
    void refusedWhileOpen()
    {
        QFETCH(bool, here);
        QFETCH(QString, message);
        QFile::remove(desktopFile());
        QVERIFY(fixture::makeDatabase(desktopFile(), QString(), "CREATE TABLE Alt (x);"));
        ScopedDialogs seam;
        // Created in both rows, so the window count below is 1 either way. It lives on the stack
        // and is gone before cleanup() looks for windows.
        WindowDelvorant w;
        std::unique_ptr<ShellPeer> peer;
        if (here) {
            QVERIFY(w.DatabaseOpen(desktopFile()));
        } else {
            peer = std::make_unique<ShellPeer>(desktopFile(), QString());
            // SQLite opens a file only when it is first needed, so a query is run to make sure the
            // other process really has it in use before the build starts.
            QCOMPARE(peer->run("SELECT count(*) FROM Alt;"), QString("0"));
        }
        QVERIFY(app_->ToolsCreateVARNO8Database());
        QCOMPARE(fixture::messageTexts(*seam), QStringList{message});
        // The refusal comes before the first request, so not even the table list is fetched.
        QVERIFY(server_.requests().isEmpty());
        QCOMPARE(windows().size(), 1); // no new window: only the one made here
        // Both holders let go of the file before it is read; Alt still being there shows that it
        // was not replaced.
        w.DatabaseClose();
        peer.reset();
        QCOMPARE(tablesOf(desktopFile()), QString("Alt"));
    }
};

// Creates the QApplication that the windows need. The moc file is included below because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestVarnoBuild)
#include "tst_varnobuild.moc"
