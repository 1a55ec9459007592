#include "controls/classbuttons.h"
#include "controls/customtabpaneltabs.h"
#include "controls/mysearchcontrol.h"
#include "controls/textareanormal.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "relations/windowrelationeditor.h"
#include "schema/fieldgrid.h"
#include "schema/windowindex.h"
#include "support/databasefixture.h"
#include "support/gridfixture.h"
#include "tools/windowchange.h"
#include "tools/windowquery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

namespace {

// A small music collection: albums point to their artist, tracks to their album
// and genre; playlists have no key, so a typed INSERT that ran twice leaves two
// equal rows.
const char* kFixture =
    "CREATE TABLE Artist (ArtistId INTEGER PRIMARY KEY, Name TEXT);"
    "INSERT INTO Artist VALUES (1, 'Ana Vidal'), (2, 'Bram Holt'), (3, 'Cleo Marr');"
    "CREATE TABLE Album (AlbumId INTEGER PRIMARY KEY, Title TEXT,"
    "  ArtistId INTEGER REFERENCES Artist(ArtistId));"
    "INSERT INTO Album VALUES (1, 'Harbour', 1), (2, 'Low Tide', 2), (3, 'Salt Road', 2),"
    "  (4, 'Quarry', 3);"
    "CREATE TABLE Genre (GenreId INTEGER PRIMARY KEY, Name TEXT);"
    "INSERT INTO Genre VALUES (1, 'Folk'), (2, 'Jazz');"
    "CREATE TABLE Track (TrackId INTEGER PRIMARY KEY, Name TEXT,"
    "  AlbumId INTEGER REFERENCES Album(AlbumId), GenreId INTEGER REFERENCES Genre(GenreId));"
    "INSERT INTO Track VALUES (1, 'Pier', 1, 1), (2, 'Gull', 3, 2), (3, 'Brine', 3, 1);"
    "CREATE TABLE Playlist (Name TEXT, Owner TEXT);"
    "INSERT INTO Playlist VALUES ('road', 'ana');";

const char* kTypedInsert = "INSERT INTO Playlist VALUES ('n', 'm') RETURNING *";

} // namespace

// Reloads of the main grid after the program changed something: which statement
// runs again, and what becomes of the related rows of a selection the reload drops.
class TestGridReload : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    int files_ = 0;

    QString freshFile()
    {
        const QString file = dir_.filePath(QStringLiteral("m%1.sqlite").arg(++files_));
        return makeDatabase(file, QString(), QString::fromUtf8(kFixture)) ? file : QString();
    }

    // Each of the program's reloads, as the user starts it: "Foreign Keys..."
    // closed with Cancel, a new record, "Change Field Data..." setting the second
    // column of the selected rows (none selected: nothing is written), the query
    // builder, Create Index on the schema list's selected field row, a typed
    // statement, another table chosen.
    static void reload(ScriptedDialogs& seam, WindowDelvorant& w, const QString& how)
    {
        if (how == QLatin1String("Foreign Keys")) {
            seam.answerDialog([](QDialog* d) {
                auto* editor = qobject_cast<WindowRelationEditor*>(d);
                if (editor)
                    editor->PushButton2()->click();
                return d->result();
            });
            w.BevelButtonEditLinks()->click();
        } else if (how == QLatin1String("New Record")) {
            w.BevelButtonNewRecord()->MouseAction();
        } else if (how == QLatin1String("Change Field Data")) {
            seam.answerDialog([](QDialog* d) {
                auto* sheet = qobject_cast<WindowChange*>(d);
                if (!sheet)
                    return int(QDialog::Rejected);
                sheet->PopupMenuField()->setCurrentIndex(1);
                sheet->PopupMenuReplace()->setCurrentText(QStringLiteral("Text"));
                sheet->CheckBoxSelected()->setChecked(true);
                sheet->TextAreaData()->setPlainText(QStringLiteral("x"));
                sheet->PushButton1()->click();
                return d->result();
            });
            w.BevelButtonChange()->click();
        } else if (how == QLatin1String("Query Editor")) {
            seam.answerDialog([](QDialog* d) {
                auto* q = qobject_cast<WindowQuery*>(d);
                if (!q)
                    return int(QDialog::Rejected);
                const QStringList cells = {QString(), QStringLiteral("Title"),
                                           QStringLiteral("contains"), QStringLiteral("a")};
                for (int column = 0; column < 4; ++column)
                    q->ListboxQuery()->setCellText(0, column, cells.at(column));
                q->PushButton1()->click();
                return d->result();
            });
            w.BevelButtonQuery()->click();
        } else if (how == QLatin1String("Create Index")) {
            seam.answerDialog([](QDialog* d) {
                auto* sheet = qobject_cast<WindowIndex*>(d);
                if (sheet)
                    sheet->PushButton1()->click();
                return d->result();
            });
            w.BevelButtonCreateIndex()->click();
        } else if (how == QLatin1String("typed statement")) {
            typeAndRun(w, QStringLiteral("SELECT * FROM Album WHERE AlbumId > 1"));
        } else if (how == QLatin1String("another table")) {
            selectSchemaRow(w, QStringLiteral("Genre"));
        } else {
            QFAIL(qPrintable("no reload " + how));
        }
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // A reload runs the SQL field's text again only when it only reads; a typed
    // write is run once, by the user, and the reload shows the table's own rows.
    void typedWriteRunsOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reloaded"); // the SQL field after the reload
        QTest::addColumn<QString>("shown");    // the grid's first column after it
        QTest::addColumn<QString>("names");    // Playlist's names in the file, NULL as "-"
        const QString own = "SELECT * FROM [Playlist]";
        const QString reading = "SELECT * FROM Playlist WHERE Owner = 'm'";
        QTest::newRow("Foreign Keys, write")
            << "Foreign Keys" << kTypedInsert << own << "road,n" << "road,n";
        QTest::newRow("Foreign Keys, read") << "Foreign Keys" << reading << reading << "n" << "road,n";
        // Read-only to the engine, but no rows: run again it fails inside its own
        // transaction.
        QTest::newRow("Foreign Keys, BEGIN") << "Foreign Keys" << "BEGIN" << own << "road,n" << "road,n";
        QTest::newRow("New Record, write")
            << "New Record" << kTypedInsert << own << "road,n," << "road,n,-";
        QTest::newRow("New Record, read") << "New Record" << reading << reading << "n" << "road,n,-";
        QTest::newRow("Change Field Data, write")
            << "Change Field Data" << kTypedInsert << own << "road,n" << "road,n";
        QTest::newRow("Change Field Data, read")
            << "Change Field Data" << reading << reading << "n" << "road,n";
    }
    void typedWriteRunsOnce()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, reloaded);
        QFETCH(QString, shown);
        QFETCH(QString, names);
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        selectSchemaRow(w, "Playlist");
        // The user's own run adds the record once; the reading statement finds it.
        typeAndRun(w, kTypedInsert);
        if (typed != QLatin1String(kTypedInsert))
            typeAndRun(w, typed);
        QCOMPARE(query(file, QString(), "SELECT Name FROM Playlist ORDER BY rowid"),
                 QString("road,n"));
        const int logged = errorLogCount();

        reload(*seam, w, how);

        QCOMPARE(query(file, QString(), "SELECT ifnull(Name, '-') FROM Playlist ORDER BY rowid"),
                 names);
        QCOMPARE(w.SearchControlSQLdaten()->Suchtext(), reloaded);
        QCOMPARE(w.CurrentTable, QString("Playlist"));
        QStringList cells;
        for (int r = 0; r < w.ListboxDaten()->rows(); ++r)
            cells << w.ListboxDaten()->cell(r, 0);
        QCOMPARE(cells.join(','), shown);
        QCOMPARE(errorLogCount(), logged);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Album row 3 shows its artist below; every reload of the main grid drops
    // the selection, and with it the related rows and the delete button.
    void reloadDropsTheRelatedRows_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("tabs"); // the relation tabs after the reload
        const QStringList album = {"Artist", "Track"};
        QTest::newRow("another table") << "another table" << QStringList{"Track"};
        QTest::newRow("query builder") << "Query Editor" << album;
        QTest::newRow("Change Field Data") << "Change Field Data" << album;
        QTest::newRow("typed statement") << "typed statement" << album;
        QTest::newRow("Create Index") << "Create Index" << album;
        QTest::newRow("Foreign Keys") << "Foreign Keys" << album;
    }
    void reloadDropsTheRelatedRows()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, tabs);
        const QString file = freshFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        selectSchemaRow(w, "Album");
        if (how == QLatin1String("Create Index")) {
            // The field row is chosen in the schema list; the grid stays on Album.
            w.schemaList()->setRowExpanded(rowNamed(w.schemaList(), "Album"), true);
            selectSchemaRow(w, "Title");
        }
        QCOMPARE(tabCaptions(w), QStringList({"Artist", "Track"}));
        DataGrid* main = w.ListboxDaten();
        DataGrid* sub = w.ListboxDatenSubrecords();
        main->setListIndex(2);
        QCOMPARE(w.SearchControlSQLsubdaten()->Suchtext(),
                 QString("SELECT * FROM [Artist] WHERE ArtistId = '2'"));
        QCOMPARE(sub->rows(), 1);
        QCOMPARE(sub->cell(0, 1), QString("Bram Holt"));
        QVERIFY(w.BevelButtonDeleteRecord()->isEnabled());
        const int logged = errorLogCount();

        reload(*seam, w, how);

        QCOMPARE(seam->pendingAnswers(), 0);
        QCOMPARE(errorLogCount(), logged);
        QCOMPARE(main->listIndex(), -1);
        QCOMPARE(sub->rows(), 0);
        QCOMPARE(sub->columns(), 0);
        QCOMPARE(w.SearchControlSQLsubdaten()->Suchtext(), QString());
        QCOMPARE(w.CurrentSubTable, QString());
        QCOMPARE(w.BevelButtonSubRecords()->text(), QString());
        QVERIFY(!w.BevelButtonDeleteRecord()->isEnabled());
        QCOMPARE(tabCaptions(w), tabs);
        QVERIFY(seam->unexpected.isEmpty());
    }
};

QTEST_MAIN(TestGridReload)
#include "tst_gridreload.moc"
