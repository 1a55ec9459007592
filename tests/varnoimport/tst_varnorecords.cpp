#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
#include "support/databasefixture.h"
#include "support/varnofixtures.h"
#include "varnoimport/varnorecords.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sqlcipher/sqlite3.h>

using namespace VARNOtoSQlite;

namespace {

const QString CR(QChar(13));
const QString F1(QChar(1));
const QString F2(QChar(2));

// One record of a reply: its fields, each ended by character 1.
QString record(const QStringList& fields)
{
    QString text;
    for (const QString& f : fields)
        text += f + F1;
    return text;
}

const QStringList kColumns{"VARNOuuid", "Nummer", "Name"};

} // namespace

// Writing a record reply into a mirrored table on a real database file, with
// every message answered through the dialog seam.
class TestVarnoRecords : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int files_ = 0;
    SQLiteDatabase db_;

    // A new file with the mirrored table Kunden, connected as the target.
    void openTarget(const QString& extraSql = QString())
    {
        db_.close();
        const QString file = dir_.filePath(QString("r%1.sqlite").arg(++files_));
        QVERIFY(fixture::makeDatabase(file, QString(),
                                      "CREATE TABLE \"Kunden\" (rowid INTEGER PRIMARY KEY, VARNOuuid TEXT,"
                                      "\"Nummer\" INTEGER,\"Name\" VARCHAR(40));"
                                          + extraSql));
        db_.setDatabaseFile(file);
        QVERIFY(db_.connect());
        DatabaseVARNO = &db_;
    }

    // The table's rows as "uuid|Nummer(type)|Name(null?)", in rowid order.
    QStringList rows()
    {
        RecordSetPtr rs = db_.selectSQL("SELECT VARNOuuid || '|' || Nummer || '(' || typeof(Nummer) || ')|' "
                                        "|| ifnull(Name, 'NULL') FROM Kunden ORDER BY rowid");
        QStringList out;
        for (; rs && !rs->eof(); rs->moveNext())
            out << rs->idxField(1).stringValue();
        return out;
    }

private slots:
    void cleanupTestCase()
    {
        DatabaseVARNO = nullptr;
        db_.close();
    }

    void setRecords_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("three records, closing character 2")
            << record({"u1", "1", "Anna"}) + F2 + record({"u2", "2", "Bert"}) + F2 + record({"u3", "3", "Cleo"}) + F2
            << QStringList{"u1|1(integer)|Anna", "u2|2(integer)|Bert", "u3|3(integer)|Cleo"} << QStringList{};
        QTest::newRow("no closing character 2, blank identifier skipped")
            << record({"u1", "1", "Anna"}) + F2 + record({"  ", "9", "x"}) + F2 + record({"u2", "", ""})
            << QStringList{"u1|1(integer)|Anna", "u2|(text)|"} << QStringList{};
        QTest::newRow("single quotes kept as the marker")
            << record({"u'1", "4", "O'Brien"})
            << QStringList{"u#*@039*#1|4(integer)|O#*@039*#Brien"} << QStringList{};
        QTest::newRow("a short record is refused and named, the others stored")
            << record({"u1", "1", "Anna"}) + F2 + record({"u2", "2"}) + F2 + record({"u3", "3", "Cleo"})
            << QStringList{"u1|1(integer)|Anna", "u3|3(integer)|Cleo"}
            << QStringList{"VARNOLiveSetRecords, Tabelle: Kunden, Fehler in Tabelle: Kunden, Datensatz Nummer: u2, "
                           "Methode: Datenbank.INSERT, Fehler: 2 values for 3 columns"
                           + CR + CR + "VARNOuuid,Nummer,Name" + CR + CR + "'u2','2'"};
        QTest::newRow("a record wider than the table refuses the whole reply")
            << record({"u1", "1", "Anna"}) + F2 + record({"u2", "2", "Bert", "x"}) + F2
                   + record({"u3", "3", "Cleo"})
            << QStringList{}
            << QStringList{"VARNOLiveSetRecords, Tabelle: Kunden, a record of the server's reply has 4 fields, "
                           "more than the table's 3 columns: the reply was not written"};
        QTest::newRow("error reply") << "FEHLER: Zugriff verweigert" << QStringList{}
                                     << QStringList{"meinVARNO_Connect.QUERY, Tabelle: Kunden, FEHLER: Zugriff verweigert"};
        QTest::newRow("error reply in lower case")
            << "fehler: x" + F1 << QStringList{} << QStringList{"meinVARNO_Connect.QUERY, Tabelle: Kunden, fehler: x" + F1};
        QTest::newRow("empty reply") << QString() << QStringList{} << QStringList{};
    }

    void setRecords()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, messages);
        openTarget();
        ScopedDialogs seam;
        VARNOLiveSetRecords("Kunden", kColumns, reply);
        QCOMPARE(rows(), stored);
        QStringList shown;
        for (const ScriptedDialogs::Call& call : seam->callsOf("message"))
            shown << call.text;
        QCOMPARE(shown, messages);
        // Every path leaves no transaction open on the connection.
        QVERIFY(sqlite3_get_autocommit(db_.handle()));
    }

    // A small reply may inflate to a record of millions of empty fields: it is
    // refused before it is split, within 512 MB above what the process uses (a
    // list of its 40 million values would take 960 MB).
    void separatorFloodRefusedInBoundedMemory()
    {
        openTarget();
        ScopedDialogs seam;
        const QString reply = "u1" + F1 + QString(40000000, QChar(1));
        {
            fixture::AddressSpaceLimit limit(qint64(512) << 20);
            if (!limit.why().isEmpty())
                QSKIP(qPrintable(limit.why()));
            VARNOLiveSetRecords("Kunden", kColumns, reply);
        }
        QCOMPARE(fixture::messageTexts(*seam),
                 QStringList{"VARNOLiveSetRecords, Tabelle: Kunden, a record of the server's reply has 40000001 "
                             "fields, more than the table's 3 columns: the reply was not written"});
        QVERIFY(rows().isEmpty());
        QVERIFY(sqlite3_get_autocommit(db_.handle()));
    }

    // The same reply twice: every record twice.
    void secondFetchAppends()
    {
        openTarget();
        ScopedDialogs seam;
        const QString reply = record({"u1", "1", "Anna"}) + F2;
        VARNOLiveSetRecords("Kunden", kColumns, reply);
        VARNOLiveSetRecords("Kunden", kColumns, reply);
        QCOMPARE(rows(), (QStringList{"u1|1(integer)|Anna", "u1|1(integer)|Anna"}));
    }

    // A BEGIN that fails writes nothing; a COMMIT that fails rolls the reply back.
    // Each is shown with the table and the engine's message.
    void transactionFailures()
    {
        openTarget();
        ScopedDialogs seam;
        QVERIFY(db_.sqlExecute("BEGIN"));
        VARNOLiveSetRecords("Kunden", kColumns, record({"u1", "1", "Anna"}));
        QCOMPARE(seam->callsOf("message").size(), 1);
        QCOMPARE(seam->callsOf("message").first().text,
                 QString("VARNOLiveSetRecords, Tabelle: Kunden, cannot start a transaction within a transaction"));
        QVERIFY(db_.rollback());
        QVERIFY(rows().isEmpty());

        // A deferred foreign key is checked at the commit.
        openTarget("CREATE TABLE Eltern (id INTEGER PRIMARY KEY);"
                   "CREATE TABLE Kinder (rowid INTEGER PRIMARY KEY, VARNOuuid TEXT, \"Eltern\" INTEGER "
                   "REFERENCES Eltern(id) DEFERRABLE INITIALLY DEFERRED);");
        QVERIFY(db_.sqlExecute("PRAGMA foreign_keys = ON"));
        VARNOLiveSetRecords("Kinder", {"VARNOuuid", "Eltern"}, record({"k1", "7"}) + F2 + record({"k2", "8"}));
        QCOMPARE(seam->callsOf("message").size(), 2);
        QCOMPARE(seam->callsOf("message").last().text,
                 QString("VARNOLiveSetRecords, Tabelle: Kinder, FOREIGN KEY constraint failed"));
        QVERIFY(sqlite3_get_autocommit(db_.handle()));
        QCOMPARE(fixture::query(db_.databaseFile(), QString(), "SELECT count(*) FROM Kinder"), QString("0"));
    }

    // The rollback after a failed commit is checked: one that fails (here the
    // engine interrupts it) is shown and run again, so that no transaction stays
    // open on the window's connection to swallow later edits; a second failure is
    // shown as well.
    void failedRollbackAfterCommit_data()
    {
        QTest::addColumn<int>("interrupts");
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("once") << 1 << false;
        QTest::newRow("twice") << 2 << true;
    }

    void failedRollbackAfterCommit()
    {
        QFETCH(int, interrupts);
        QFETCH(bool, leftOpen);
        openTarget("CREATE TABLE Eltern (id INTEGER PRIMARY KEY);"
                   "CREATE TABLE Kinder (rowid INTEGER PRIMARY KEY, VARNOuuid TEXT, \"Eltern\" INTEGER "
                   "REFERENCES Eltern(id) DEFERRABLE INITIALLY DEFERRED);");
        QVERIFY(db_.sqlExecute("PRAGMA foreign_keys = ON"));
        ScopedDialogs seam;
        fixture::interruptStatement(db_, "ROLLBACK", interrupts);
        VARNOLiveSetRecords("Kinder", {"VARNOuuid", "Eltern"}, record({"k1", "7"}));
        db_.setProgressHandler(0, {});
        const QString place = "VARNOLiveSetRecords, Tabelle: Kinder, ";
        QCOMPARE(fixture::messageTexts(*seam),
                 QStringList{place + "FOREIGN KEY constraint failed"}
                     + QStringList(interrupts, place + "ROLLBACK: interrupted"));
        QCOMPARE(db_.inTransaction(), leftOpen);
        if (leftOpen)
            QVERIFY(db_.rollback());

        QVERIFY(db_.sqlExecute("INSERT INTO Eltern VALUES (1)"));
        db_.close();
        QCOMPARE(fixture::query(db_.databaseFile(), QString(), "SELECT count(*) FROM Eltern"), QString("1"));
        QCOMPARE(fixture::query(db_.databaseFile(), QString(), "SELECT count(*) FROM Kinder"), QString("0"));
    }
};

QTEST_MAIN(TestVarnoRecords)
#include "tst_varnorecords.moc"
