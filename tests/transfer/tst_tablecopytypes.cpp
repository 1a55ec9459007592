#include "app/moduleglobal.h"
#include "app/windowablaufbalken.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/tablecopyfixture.h"
#include "transfer/copytypecheck.h"
#include "transfer/fielddefinitiongrid.h"
#include "transfer/tablecopytexts.h"
#include "transfer/windowtablecopy.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {

// Every value of a column with its storage class, in rowid order.
QString typedValues(const QString& file, const QString& table, const QString& column)
{
    return query(file, QString(),
                 QString("SELECT group_concat(typeof(%2) || ':' || quote(%2), ' ') "
                         "FROM (SELECT %2 FROM [%1] ORDER BY rowid)")
                     .arg(table, column));
}

QString declaredType(const QString& file, const QString& table, const QString& column)
{
    return query(file, QString(),
                 QString("SELECT type FROM pragma_table_info('%1') WHERE name = '%2'").arg(table, column));
}

bool execute(const QString& file, const QString& sql)
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    return db.connect() && db.sqlExecute(sql);
}

// The values a source column holds: text that looks like a number, numbers of
// both kinds, a blob and a NULL, which each affinity stores in its own way.
const char* kValues = "('0012'), ('1'), (1.0), (7), (x'00ff'), (NULL), ('text')";

} // namespace

// The declared types of a table copy: the engine decides which types read from
// the source go into the copy as they are, and the copy holds the source's
// values with their storage classes whatever it decides.
class TestTableCopyTypes : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int files_ = 0;
    CopyTypeCheck check_;

    QString newDatabase(const QString& sql)
    {
        const QString file = dir_.filePath(QString("db %1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), sql) ? file : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
    }

    void cleanup() { QVERIFY(!WindowAblaufbalken::isRunning()); }

    // The check on its own: kept only when a column declared with the type
    // reports exactly that type and nothing else. One check judges every row,
    // as it does for one copy, so a refused type leaves nothing behind.
    void check_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("kept");
        QTest::newRow("none") << "" << true;
        QTest::newRow("one word") << "INTEGER" << true;
        QTest::newRow("words, blanks inside kept") << "UNSIGNED   BIG INT" << true;
        QTest::newRow("size") << "VARCHAR(80)" << true;
        QTest::newRow("two sizes with blanks") << "DECIMAL ( 10 , 2 )" << true;
        QTest::newRow("signed numbers") << "NUMERIC(+1.5e3, -0x10)" << true;
        QTest::newRow("beyond ASCII") << "Zeichenkette_ä" << true;
        QTest::newRow("keywords taken as names") << "timestamp with time zone" << true;
        QTest::newRow("keywords in capitals") << "TIME WITHOUT TIME ZONE" << true;
        QTest::newRow("ANY") << "ANY" << true;
        QTest::newRow("ALWAYS at the end of a short type") << "REALWAYS" << true;
        QTest::newRow("ALWAYS cut off a long type") << "xxxxxxxxxxxREALWAYS" << false;
        QTest::newRow("GENERATED ALWAYS cut off") << "REALLY GENERATED ALWAYS" << false;
        QTest::newRow("blanks around") << " DOUBLE PRECISION " << false;
        QTest::newRow("quoted, stored without its quotes") << "\"x\"" << false;
        QTest::newRow("unique") << "x UNIQUE ON CONFLICT REPLACE" << false;
        QTest::newRow("not null") << "TEXT NOT NULL" << false;
        QTest::newRow("primary key") << "INT PRIMARY KEY" << false;
        QTest::newRow("default") << "INT DEFAULT 1" << false;
        QTest::newRow("collation") << "TEXT COLLATE NOCASE" << false;
        QTest::newRow("check") << "INT CHECK (c > 0)" << false;
        QTest::newRow("reference") << "INT REFERENCES other (x)" << false;
        QTest::newRow("generated") << "INT AS (1)" << false;
        QTest::newRow("a second column") << "INT, d TEXT" << false;
        QTest::newRow("the definition closed, STRICT after it") << "INT) STRICT --" << false;
        QTest::newRow("a statement after the type") << "x); DROP TABLE t; --" << false;
        QTest::newRow("a table made by the first statement") << "INT); CREATE TABLE y (z); --" << false;
        QTest::newRow("a comment after the type") << "INT -- x" << false;
        QTest::newRow("a comment not closed") << "INT /*" << false;
        QTest::newRow("size not closed") << "VARCHAR(10" << false;
    }

    void check()
    {
        QFETCH(QString, type);
        QFETCH(bool, kept);
        QCOMPARE(check_.keepsType(type), kept);
        QCOMPARE(check_.keepsType(type), kept);
        // Whatever came before, a plain type is still kept.
        QVERIFY(check_.keepsType("NUMERIC"));
        QVERIFY(!QFileInfo::exists(QDir::current().filePath(":memory:")));
    }

    // A table copied within its file or into another: a declared type the
    // engine keeps goes into the copy as it is, with the source's affinity; any
    // other goes without a type, and OK says so. Every value arrives with its
    // storage class either way.
    void copiedTypes_data()
    {
        QTest::addColumn<QString>("declared"); // the source column's type, as SQL
        QTest::addColumn<bool>("drag");
        QTest::addColumn<bool>("kept");
        QTest::newRow("INTEGER") << "INTEGER" << false << true;
        QTest::newRow("a size") << "VARCHAR(80)" << true << true;
        QTest::newRow("ANY in an ordinary table") << "ANY" << false << true;
        QTest::newRow("no type") << "" << false << true;
        QTest::newRow("timestamp with time zone") << "timestamp with time zone" << false << true;
        QTest::newRow("TIME WITHOUT TIME ZONE, dragged") << "TIME WITHOUT TIME ZONE" << true << true;
        QTest::newRow("a type the engine stores cut") << "xxxxxxxxxxxREALWAYSALWAYS" << false << false;
        QTest::newRow("a type the engine stores cut, dragged") << "xxxxxxxxxxxREALWAYSALWAYS" << true << false;
        QTest::newRow("GENERATED ALWAYS cut twice")
            << "REALLY GENERATED ALWAYS GENERATED ALWAYS" << false << false;
        QTest::newRow("a quoted type that reads as a constraint") << "\"TEXT NOT NULL\"" << false << false;
    }

    void copiedTypes()
    {
        QFETCH(QString, declared);
        QFETCH(bool, drag);
        QFETCH(bool, kept);
        const QString source = newDatabase("CREATE TABLE t (id INTEGER PRIMARY KEY, a " + declared
                                           + "); INSERT INTO t (a) VALUES " + kValues + ";");
        const QString target = drag ? newDatabase("CREATE TABLE other (x)") : source;
        const QString type = declaredType(source, "t", "a");
        QStringList notes;
        {
            ScopedDialogs seam;
            WindowDelvorant from;
            WindowDelvorant to;
            QVERIFY(from.DatabaseOpen(source));
            QVERIFY(!drag || to.DatabaseOpen(target));
            answerCopy(*seam, [](WindowTableCopy* d) { renameTo(d, "t2"); });
            const int logged = errorLogCount();
            copyTable(from, drag ? &to : nullptr, "t");
            QVERIFY(seam->unexpected.isEmpty());
            QCOMPARE(errorLogCount(), logged);
            for (const auto& note : seam->callsOf("message"))
                notes << note.text << note.informative;
        }
        QCOMPARE(typedValues(target, "t2", "a"), typedValues(source, "t", "a"));
        QCOMPARE(typedValues(target, "t2", "id"), typedValues(source, "t", "id"));
        QCOMPARE(declaredType(target, "t2", "a"), kept ? type : QString());
        QCOMPARE(notes.size(), kept ? 0 : 2);
        if (!kept) {
            QCOMPARE(notes.at(0), QString("The column \"a\" is copied without its type."));
            QVERIFY(notes.at(1).contains(type));
            return;
        }
        // The copy's column stores new values as the source's does.
        QVERIFY(execute(source, QString("INSERT INTO t (a) VALUES ") + kValues));
        QVERIFY(execute(target, QString("INSERT INTO t2 (a) VALUES ") + kValues));
        QCOMPARE(typedValues(target, "t2", "a"), typedValues(source, "t", "a"));
    }

    // A STRICT table copied as an ordinary one because a type was changed: its
    // ANY columns go without a type and keep every value as stored ('0012' stays
    // text), OK says so in its note; the copy of an unchanged STRICT table stays
    // STRICT with its ANY columns.
    void strictCopiedAsOrdinary_data()
    {
        QTest::addColumn<QString>("changeType"); // the type given to n, or none
        QTest::addColumn<bool>("drag");
        QTest::newRow("another type changed") << "NUMERIC" << false;
        QTest::newRow("another type changed, dragged") << "INTEGER" << true;
        QTest::newRow("nothing changed") << "" << false;
        QTest::newRow("nothing changed, dragged") << "" << true;
    }

    void strictCopiedAsOrdinary()
    {
        QFETCH(QString, changeType);
        QFETCH(bool, drag);
        const bool strict = changeType.isEmpty();
        const QString source = newDatabase(
            "CREATE TABLE s (id INTEGER PRIMARY KEY, v ANY, w any, n INT) STRICT;"
            "INSERT INTO s (v, w, n) VALUES ('0012', '1.50', 1), (12, 1.5, 2), (x'00ff', '7', 3), (NULL, ' 8', 4);");
        const QString target = drag ? newDatabase("CREATE TABLE other (x)") : source;
        QStringList notes;
        {
            ScopedDialogs seam;
            WindowDelvorant from;
            WindowDelvorant to;
            QVERIFY(from.DatabaseOpen(source));
            QVERIFY(!drag || to.DatabaseOpen(target));
            answerCopy(*seam, [&](WindowTableCopy* d) {
                renameTo(d, "s2");
                if (!strict)
                    d->ListboxFields()->setCellText(3, FieldDefinitionGrid::Fieldtype, changeType);
            });
            const int logged = errorLogCount();
            copyTable(from, drag ? &to : nullptr, "s");
            QVERIFY(seam->unexpected.isEmpty());
            QCOMPARE(errorLogCount(), logged);
            for (const auto& note : seam->callsOf("message"))
                notes << note.text << note.informative;
        }
        for (const char* column : {"id", "v", "w", "n"})
            QCOMPARE(typedValues(target, "s2", column), typedValues(source, "s", column));
        QCOMPARE(typedValues(target, "s2", "v"), QString("text:'0012' integer:12 blob:X'00FF' null:NULL"));
        QCOMPARE(typedValues(target, "s2", "w"), QString("text:'1.50' real:1.5 text:'7' text:' 8'"));
        QCOMPARE(notes.size(), strict ? 0 : 2);
        if (!strict) {
            QCOMPARE(notes.at(0), TableCopyTexts::kNotStrictText);
            QVERIFY(notes.at(1).startsWith("The column \"n\" no longer has"));
            QVERIFY(notes.at(1).contains("The columns \"v\", \"w\" of type ANY go without a type"));
        }
        QCOMPARE(query(target, QString(), "SELECT strict FROM pragma_table_list WHERE name = 's2'"),
                 QString(strict ? "1" : "0"));
        QCOMPARE(declaredType(target, "s2", "v"), QString(strict ? "ANY" : ""));
        QCOMPARE(declaredType(target, "s2", "w"), QString(strict ? "ANY" : ""));
        QCOMPARE(declaredType(target, "s2", "n"), strict ? QString("INT") : changeType);
    }
};

QTEST_MAIN(TestTableCopyTypes)
#include "tst_tablecopytypes.moc"
