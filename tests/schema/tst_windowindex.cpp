#include "mainwindow/windowdelvorant.h"
#include "schema/windowindex.h"
#include "support/databasefixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// The index dialog on a real file: its proposal, plain and unique indexes, a name
// that is taken, a statement the engine refuses, Cancel, and its labels' places.
class TestWindowIndex : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int fileNumber_ = 0;

    // A fresh file with a table Orders whose Code column holds a duplicate.
    QString newFile()
    {
        const QString path = dir_.filePath(QStringLiteral("index%1.sqlite").arg(++fileNumber_));
        if (!makeDatabase(path, QString(),
                          "CREATE TABLE Orders (CustomerID, Code, \"my col\");"
                          "INSERT INTO Orders VALUES (1, 'a', 0), (2, 'a', 0);"
                          "CREATE TABLE Kunden (id); CREATE VIEW Sicht AS SELECT 1;"
                          "CREATE INDEX idx_taken ON Kunden (id);"
                          "CREATE TRIGGER Merker AFTER INSERT ON Kunden BEGIN SELECT 1; END;"))
            return QString();
        return path;
    }

    static QString indexesOf(const QString& file)
    {
        return query(file, QString(),
                     "SELECT name || ':' || (SELECT \"unique\" FROM pragma_index_list(tbl_name) l "
                     "WHERE l.name = m.name) FROM sqlite_master m WHERE type = 'index' "
                     "AND tbl_name = 'Orders' ORDER BY name");
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // The sheet proposes the name and shows the table; OK creates the index as
    // named, unique when ticked, and answers the name.
    void createsIndex_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typedName"); // empty: keep the proposal
        QTest::addColumn<bool>("unique");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("indexes");
        QTest::newRow("proposal kept") << "CustomerID" << "" << false << "IDX_Orders_CustomerID"
                                       << "IDX_Orders_CustomerID:0";
        QTest::newRow("unique") << "CustomerID" << "" << true << "IDX_Orders_CustomerID"
                                << "IDX_Orders_CustomerID:1";
        QTest::newRow("edited, blanks kept") << "CustomerID" << " by customer " << false
                                             << " by customer " << " by customer :0";
        QTest::newRow("column with a blank") << "my col" << "" << false << "IDX_Orders_my col"
                                             << "IDX_Orders_my col:0";
        // Triggers have names of their own: an index may take a trigger's name.
        QTest::newRow("a trigger's name") << "CustomerID" << "merker" << false << "merker"
                                          << "merker:0";
    }
    void createsIndex()
    {
        QFETCH(QString, field);
        QFETCH(QString, typedName);
        QFETCH(bool, unique);
        QFETCH(QString, answer);
        QFETCH(QString, indexes);
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        const int errors = errorLogCount();

        seam->answerDialog([&](QDialog* d) {
            auto* sheet = qobject_cast<WindowIndex*>(d);
            [&] {
                QVERIFY(sheet);
                QCOMPARE(sheet->TextFieldTable()->text(), QString("Orders"));
                QVERIFY(sheet->TextFieldTable()->isReadOnly());
                QCOMPARE(sheet->TextFieldIndexname()->text(), "IDX_Orders_" + field);
                QVERIFY(!sheet->CheckBoxUnique()->isChecked());
                QVERIFY(!sheet->helpButton());
                QCOMPARE(sheet->size(), QSize(592, 156));
            }();
            if (!typedName.isEmpty())
                sheet->TextFieldIndexname()->setText(typedName);
            sheet->CheckBoxUnique()->setChecked(unique);
            sheet->PushButton1()->click();
            return d->result();
        });
        QCOMPARE(WindowIndex::ShowMe(&w, "Orders", field), answer);
        QCOMPARE(indexesOf(file), indexes);
        QCOMPARE(errorLogCount(), errors);
        QVERIFY(seam->callsOf("message").isEmpty());
        QVERIFY(seam->unexpected.isEmpty());
    }

    // A name that a table, view or index holds already, in any letter case, is
    // refused with a note that names the kind of object holding it, and the sheet
    // stays open; another name then goes through.
    void takenName_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("note");
        QTest::newRow("index of another table") << "IDX_TAKEN"
                                                << "The index IDX_TAKEN already exists.";
        QTest::newRow("table") << "kunden" << "A table named kunden already exists.";
        QTest::newRow("view") << "sicht" << "A view named sicht already exists.";
    }
    void takenName()
    {
        QFETCH(QString, taken);
        QFETCH(QString, note);
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        bool stayedOpen = false;
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = qobject_cast<WindowIndex*>(d);
            int closed = 0;
            connect(sheet, &QDialog::finished, sheet, [&closed] { ++closed; });
            sheet->TextFieldIndexname()->setText(taken);
            sheet->PushButton1()->click();
            stayedOpen = closed == 0 && sheet->FeldnameAngelegt.isEmpty();
            sheet->TextFieldIndexname()->setText("IDX_free");
            sheet->PushButton1()->click();
            return d->result();
        });
        QCOMPARE(WindowIndex::ShowMe(&w, "Orders", "CustomerID"), QString("IDX_free"));
        QVERIFY(stayedOpen);
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, note);
        QVERIFY(notes.first().modalToWindow);
        QCOMPARE(indexesOf(file), QString("IDX_free:0"));
    }

    // The labels stand clear of the icon and hold their whole text before their
    // fields, on the fields' lines.
    void labelsBesideTheIcon_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field");
        QTest::newRow("Table") << "Label2" << "TextFieldTable";
        QTest::newRow("Indexname") << "Label1" << "TextFieldIndexname";
    }
    void labelsBesideTheIcon()
    {
        QFETCH(QString, label);
        QFETCH(QString, field);
        WindowIndex sheet(nullptr);
        const auto* shown = sheet.findChild<QLabel*>(label);
        const auto* box = sheet.findChild<QLineEdit*>(field);
        QVERIFY(shown && box);
        const QRect place = shown->geometry();
        QVERIFY2(sheet.Canvas1()->geometry().right() < place.left(),
                 qPrintable(shown->text() + " overlaps the icon"));
        QVERIFY(shown->sizeHint().width() <= place.width());
        QVERIFY(shown->sizeHint().height() <= place.height());
        QVERIFY(place.right() < box->x());
        QCOMPARE(place.top(), box->y());
    }

    // A statement the engine refuses is logged; the sheet closes with no name.
    void refusedStatement()
    {
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        const int errors = errorLogCount();
        seam->answerDialog([](QDialog* d) {
            auto* sheet = qobject_cast<WindowIndex*>(d);
            sheet->CheckBoxUnique()->setChecked(true); // Code holds 'a' twice
            sheet->PushButton1()->click();
            return d->result();
        });
        QCOMPARE(WindowIndex::ShowMe(&w, "Orders", "Code"), QString());
        QCOMPARE(errorLogCount(), errors + 1);
        QCOMPARE(newestError(WindowErrorlog::ColMethod), QString("WindowIndex.PushButton1"));
        QCOMPARE(newestError(WindowErrorlog::ColStatement),
                 QString("CREATE UNIQUE INDEX IF NOT EXISTS IDX_Orders_Code ON [Orders] (Code)"));
        QCOMPARE(indexesOf(file), QString());
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Cancel after a use that created an index answers nothing, and the next sheet
    // starts from the proposal with the box unticked.
    void cancelAfterSuccess()
    {
        ScopedDialogs seam;
        const QString file = newFile();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        seam->answerDialog([](QDialog* d) {
            auto* sheet = qobject_cast<WindowIndex*>(d);
            sheet->CheckBoxUnique()->setChecked(true);
            sheet->PushButton1()->click();
            return d->result();
        });
        QCOMPARE(WindowIndex::ShowMe(&w, "Orders", "CustomerID"), QString("IDX_Orders_CustomerID"));
        QString proposal;
        bool ticked = true;
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = qobject_cast<WindowIndex*>(d);
            proposal = sheet->TextFieldIndexname()->text();
            ticked = sheet->CheckBoxUnique()->isChecked();
            sheet->TextFieldIndexname()->setText("typed");
            QTest::keyClick(sheet, Qt::Key_Escape);
            return d->result();
        });
        QCOMPARE(WindowIndex::ShowMe(&w, "Orders", "Code"), QString());
        QCOMPARE(proposal, QString("IDX_Orders_Code"));
        QVERIFY(!ticked);
        QCOMPARE(indexesOf(file), QString("IDX_Orders_CustomerID:1"));
    }
};

QTEST_MAIN(TestWindowIndex)
#include "tst_windowindex.moc"
