#include "app/moduleglobal.h"
#include "app/textencodings.h"
#include "mainwindow/windowdelvorant.h"
#include "support/databasefixture.h"
#include "support/gridtextfixture.h"
#include "support/popupfixture.h"
#include "transfer/fielddefinitiongrid.h"
#include "transfer/windowimport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;
using namespace popupfixture;
using gridtextfixture::cutTexts;

namespace {

using Grid = FieldDefinitionGrid;

// The grid's rows as "name:type" with "+" for a ticked Imp. box and "*" for the
// primary key, joined by "|".
QString gridText(const Grid* grid)
{
    QStringList rows;
    for (const FieldDefinition& row : grid->rows())
        rows << (row.included ? "+" : "") + row.name + ":" + row.type
                    + (row.primaryKey ? "*" : "") + (row.notNull ? "!" : "")
                    + (row.defaultValue.isEmpty() ? "" : "=" + row.defaultValue);
    return rows.join('|');
}

// A user's toggle of a check box: the grid reports it as an action.
void toggle(Grid* grid, int row, int column)
{
    QTableWidgetItem* item = grid->item(row, column);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

const QByteArray kAscii = "Name;Vorname;Name\r\nMeier;Karl;x\r\n";

} // namespace

// The import dialog as the user meets it: the form and its proposal, the name
// field driving the key column, the encoding choice rebuilding the grid, the
// grid's menus and check-box rules, OK's descriptor and Cancel.
class TestWindowImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;

    // Opens the dialog over a main window on the test file, shown, and lets `act`
    // work on it; answers ShowMe's result.
    std::optional<ImportDescriptor> run(ScriptedDialogs& seam, const QString& table,
                                        const QByteArray& header, const QByteArray& sample,
                                        const std::function<void(WindowImport*)>& act)
    {
        WindowDelvorant w;
        if (!w.DatabaseOpen(file_)) {
            ImportDescriptor failed;
            failed.table = QStringLiteral("not opened");
            return failed;
        }
        seam.answerDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<WindowImport*>(d);
            dialog->show();
            if (QTest::qWaitForWindowExposed(dialog))
                act(dialog);
            return d->result();
        });
        return WindowImport::ShowMe(&w, table, QStringLiteral(";"), header, sample);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
        ModuleGlobal::TextencodingCreateArray();
        Einstellungen::prefColorBackground = QColor(0x33, 0x33, 0x33);
        Einstellungen::prefColorBackgroundSelected = QColor(0xBB, 0xBB, 0xBB);
        Einstellungen::prefColorFont = QColor(0xFF, 0xFF, 0xFF);
        file_ = dir_.filePath("import.sqlite");
        QVERIFY(makeDatabase(file_, QString(), "CREATE TABLE Kunden (id INTEGER);"));
    }

    // The form opens with the normalised name, the proposal from the header, every
    // box ticked and the nine encodings; OK answers the form as the user left it,
    // and the statement it carries creates that table.
    void okAnswersTheForm()
    {
        ScopedDialogs seam;
        const auto answer = run(*seam, "my data (2)", "Name;Vorname;Name", kAscii,
                                [&](WindowImport* d) {
            QCOMPARE(d->TextFieldTablename()->text(), QString("my_data_2"));
            QCOMPARE(d->focusWidget(), d->TextFieldTablename());
            Grid* grid = d->ListboxFields();
            QCOMPARE(gridText(grid), QString("+ID_my_data_2:INTEGER*|+Name:TEXT|+Vorname:TEXT"
                                             "|+Name_2:TEXT"));
            QCOMPARE(grid->columnCount(), 6);
            QCOMPARE(grid->horizontalHeaderItem(3)->text(), QString("Primary Key"));
            // The designed widths at least; wider where a heading or text needs it.
            QVERIFY(grid->columnWidth(0) >= 35);
            QVERIFY(grid->columnWidth(5) >= 130);
            for (QCheckBox* box : {d->CheckBoxHeader(), d->CheckBoxReplaceSpace(),
                                   d->CheckBoxCreateRecords()})
                QVERIFY(box->isChecked());
            QCOMPARE(d->Label5()->text(), QString("Import file has header"));
            QCOMPARE(d->Label4()->text(), QString("Trim spaces at start and end"));
            QCOMPARE(d->Label7()->text(), QString("Create records"));
            QCOMPARE(d->Label3()->text(), QString("Encoding of imported file"));
            QStringList encodings;
            for (int i = 0; i < d->PopupMenuEncoding()->count(); ++i)
                encodings << d->PopupMenuEncoding()->itemText(i);
            QCOMPARE(encodings, ModuleGlobal::ArrayTextencodings.entries());
            QCOMPARE(encodings.size(), 9);
            QCOMPARE(d->PopupMenuEncoding()->currentText(), QString("UTF8"));

            d->TextFieldTablename()->setText("Kunden Neu");
            d->CheckBoxHeader()->setChecked(false);
            d->CheckBoxCreateRecords()->setChecked(false);
            toggle(grid, 2, Grid::Imp);
            grid->setCellText(3, Grid::Default, "it's");
            grid->setCellText(1, Grid::Fieldname, "order");
            toggle(grid, 1, Grid::NotNull);
            d->PushButton1()->click();
        });
        QVERIFY(answer);
        QCOMPARE(answer->table, QString("Kunden Neu"));
        QCOMPARE(answer->encoding, QString("UTF8"));
        QVERIFY(answer->trim);
        QVERIFY(!answer->header);
        QVERIFY(!answer->createRecords);
        QCOMPARE(answer->rowCount, 4);
        QCOMPARE(answer->includedRows, QList<int>({1, 2, 4}));
        const QString sql = "CREATE TABLE [Kunden Neu] (ID_Kunden_Neu INTEGER PRIMARY KEY, "
                            "[order] TEXT NOT NULL, Name_2 TEXT DEFAULT 'it''s')";
        QCOMPARE(answer->createTable, sql);
        QVERIFY(seam->unexpected.isEmpty());

        // The statement as it stands creates that table.
        SQLiteDatabase db;
        db.setDatabaseFile(file_);
        QVERIFY(db.connect());
        QVERIFY(db.sqlExecute(answer->createTable));
        db.close();
        QCOMPARE(query(file_, QString(), "SELECT name || ':' || \"notnull\" || ':' || "
                                         "ifnull(dflt_value, '') FROM pragma_table_info('Kunden Neu')"),
                 QString("ID_Kunden_Neu:0:,order:1:,Name_2:0:'it''s'"));
    }

    // Cancel, Escape and a main window that closed meanwhile answer nothing.
    void cancelAnswersNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
    }

    void cancelAnswersNothing()
    {
        QFETCH(QString, how);
        ScopedDialogs seam;
        const auto answer = run(*seam, "T", "a;b", kAscii, [&](WindowImport* d) {
            d->TextFieldTablename()->setText("Other");
            toggle(d->ListboxFields(), 1, Grid::Imp);
            if (how == "cancel")
                d->PushButton2()->click();
            else
                QTest::keyClick(d, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
        });
        QVERIFY(!answer);
    }

    void windowClosedMeanwhile()
    {
        ScopedDialogs seam;
        auto* w = new WindowDelvorant;
        QVERIFY(w->DatabaseOpen(file_));
        seam->answerDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<WindowImport*>(d);
            // The dialog is the window's child: take it out before the window goes.
            dialog->setParent(nullptr);
            delete w;
            dialog->PushButton1()->click();
            return d->result();
        });
        QVERIFY(!WindowImport::ShowMe(w, "T", ";", "a;b", kAscii));
    }

    // The encoding the sample suggests is preselected: the one a byte-order mark
    // announces, else the guess from German letters, else UTF8.
    void preselection_data()
    {
        QTest::addColumn<QByteArray>("sample");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("plain ASCII") << kAscii << "UTF8";
        QTest::newRow("UTF-8 ü") << QByteArray("Gr\xC3\xBC\xC3\x9F") << "UTF8";
        QTest::newRow("Windows Latin 1 ä") << QByteArray("K\xE4se") << "WindowsLatin1";
        QTest::newRow("Mac OS Roman ü") << QByteArray("M\x9Fller") << "MacRoman";
        QTest::newRow("UTF-8 emoji, no mark") << QByteArray("a;b\r\n1;\xF0\x9F\x98\x80\r\n") << "UTF8";
        QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFE" "a\0;\0", 6) << "UTF16";
        QTest::newRow("UTF-16 BE mark") << QByteArray("\xFE\xFF\0a", 4) << "UTF16";
        QTest::newRow("UTF-32 LE mark") << QByteArray("\xFF\xFE\0\0a\0\0\0", 8) << "UTF32";
        QTest::newRow("UTF-32 BE mark") << QByteArray("\0\0\xFE\xFF\0\0\0a", 8) << "UTF32";
        QTest::newRow("empty") << QByteArray() << "UTF8";
    }

    void preselection()
    {
        QFETCH(QByteArray, sample);
        QFETCH(QString, encoding);
        QCOMPARE(WindowImport::preselectedEncoding(sample), encoding);
    }

    // Picking another encoding rebuilds the grid from the same bytes, dropping the
    // edits; the Windows Latin 1 header preselects its encoding and reads right.
    void encodingRebuildsTheGrid()
    {
        ScopedDialogs seam;
        const QByteArray header("Gr\xF6\xDF" "e;id");
        const auto answer = run(*seam, QString::fromUtf8("Ma\xC3\x9F"), header, header, [&](WindowImport* d) {
            Grid* grid = d->ListboxFields();
            QCOMPARE(d->PopupMenuEncoding()->currentText(), QString("WindowsLatin1"));
            QCOMPARE(gridText(grid), QString("+ID_Mass:INTEGER*|+Groesse:TEXT|+ID_2:TEXT"));
            grid->setCellText(2, Grid::Fieldname, "edited");
            toggle(grid, 1, Grid::Imp);
            d->PopupMenuEncoding()->setCurrentText("MacRoman");
            // The same bytes under Mac OS Roman are other letters.
            const QString macRoman =
                ModuleGlobal::TextencodingGet("MacRoman").decode(QByteArray("\xF6\xDF"));
            QCOMPARE(macRoman.size(), 2);
            QCOMPARE(gridText(grid), "+ID_Mass:INTEGER*|+Gr" + macRoman + "e:TEXT|+ID_2:TEXT");
            d->PopupMenuEncoding()->setCurrentText("WindowsLatin1");
            QCOMPARE(gridText(grid), QString("+ID_Mass:INTEGER*|+Groesse:TEXT|+ID_2:TEXT"));
            d->PushButton1()->click();
        });
        QVERIFY(answer);
        QCOMPARE(answer->encoding, QString("WindowsLatin1"));
        QCOMPARE(answer->includedRows, QList<int>({1, 2, 3}));
    }

    // The record-number key takes part in the numbering: header fields of the
    // key's name, in any letter case, are numbered like repeated ones, and the
    // proposed table can be made.
    void keyAndFieldNamesDistinct()
    {
        ScopedDialogs seam;
        const auto answer = run(*seam, "data", "ID_data;id_DATA;x", kAscii, [&](WindowImport* d) {
            QCOMPARE(gridText(d->ListboxFields()),
                     QString("+ID_data:INTEGER*|+ID_data_2:TEXT|+id_DATA_3:TEXT|+x:TEXT"));
            d->PushButton1()->click();
        });
        QVERIFY(answer);
        SQLiteDatabase db;
        db.setDatabaseFile(file_);
        QVERIFY(db.connect());
        QVERIFY2(db.sqlExecute(answer->createTable), qPrintable(db.errorMessage()));
        db.close();
        QCOMPARE(query(file_, QString(), "SELECT group_concat(name) FROM pragma_table_info('data')"),
                 QString("ID_data,ID_data_2,id_DATA_3,x"));
    }

    // Every change of the name field renames the key row after the normalised
    // text; leaving the field normalises the field itself.
    void nameFieldDrivesTheKeyRow()
    {
        ScopedDialogs seam;
        const auto answer = run(*seam, "", "a", kAscii, [&](WindowImport* d) {
            Grid* grid = d->ListboxFields();
            QLineEdit* name = d->TextFieldTablename();
            QCOMPARE(name->text(), QString());
            QCOMPARE(grid->cellText(0, Grid::Fieldname), QString("ID_"));
            grid->setCellText(0, Grid::Fieldname, "mine");
            name->setFocus();
            QTest::keyClicks(name, "M");
            QCOMPARE(grid->cellText(0, Grid::Fieldname), QString("ID_M"));
            name->insert(QString::fromUtf8("\xC3\xBC"));
            QCOMPARE(grid->cellText(0, Grid::Fieldname), QString("ID_Mue"));
            QTest::keyClicks(name, "ller-Daten x");
            QCOMPARE(name->text(), QString::fromUtf8("M\xC3\xBCller-Daten x"));
            QCOMPARE(grid->cellText(0, Grid::Fieldname), QString("ID_Mueller_Daten_x"));
            grid->setFocus();
            QCOMPARE(name->text(), QString("Mueller_Daten_x"));
            QCOMPARE(grid->cellText(0, Grid::Fieldname), QString("ID_Mueller_Daten_x"));
            name->clear();
            QCOMPARE(grid->cellText(0, Grid::Fieldname), QString("ID_"));
            // Return in the name field means OK.
            name->setFocus();
            QTest::keyClick(name, Qt::Key_Return);
            QVERIFY(!d->isVisible());
        });
        QVERIFY(answer);
        // The empty name still gives a descriptor, starting with its separator.
        QVERIFY(answer->text().startsWith("\t"));
        QCOMPARE(answer->createTable, QString("CREATE TABLE [] (ID_ INTEGER PRIMARY KEY, a TEXT)"));
    }

    // The headings and the texts of the name, type and default cells show whole
    // in the fonts installed, as proposed and after types and defaults were
    // chosen or typed.
    void textsFitTheirColumns()
    {
        ScopedDialogs seam;
        run(*seam, "T", "Name;Umsatz", kAscii, [&](WindowImport* d) {
            Grid* grid = d->ListboxFields();
            const QList<int> pills{Grid::Fieldname, Grid::Fieldtype, Grid::Default};
            const QList<int> markers{Grid::Fieldtype, Grid::Default};
            QCOMPARE(cutTexts(grid, pills, markers), QString());
            seam->answerPopup([](QMenu* m) { return actionNamed(m, "NUMERIC(10,2)"); });
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              cellPoint(grid, 2, Grid::Fieldtype, 10));
            seam->answerPopup([](QMenu* m) { return actionNamed(m, "CURRENT_TIMESTAMP"); });
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              cellPoint(grid, 1, Grid::Default, 10));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              cellPoint(grid, 1, Grid::Fieldtype, 40));
            auto* editor = grid->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, "NVARCHAR(200)");
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(gridText(grid), QString("+ID_T:INTEGER*|+Name:NVARCHAR(200)=CURRENT_TIMESTAMP"
                                             "|+Umsatz:NUMERIC(10,2)"));
            QCOMPARE(cutTexts(grid, pills, markers), QString());
            d->PushButton2()->click();
        });
        QCOMPARE(seam->pendingAnswers(), 0);
    }

    // Clicks: the marker strip of a type or default cell opens its menu, anywhere
    // else in those cells and in a name the cell's editor.
    void cellClicks_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("choice"); // "" dismisses the menu
        QTest::addColumn<QString>("menu");   // "" when none is expected
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("text");
        const QString types = "INTEGER,REAL,TEXT,BLOB,-,VARCHAR(80),NVARCHAR(80),FLOAT,DOUBLE,"
                              "NUMERIC,NUMERIC(10,2),DATE,DATETIME,TIME,TIMESTAMP,BOOLEAN";
        const QString keywords = "CURRENT_TIMESTAMP,CURRENT_TIME,CURRENT_DATE";
        QTest::newRow("type menu, chosen") << int(Grid::Fieldtype) << 1 << "BLOB" << types
                                           << false << "BLOB";
        QTest::newRow("type menu, last strip pixel") << int(Grid::Fieldtype) << 23 << "DATE"
                                                     << types << false << "DATE";
        QTest::newRow("type menu, dismissed") << int(Grid::Fieldtype) << 10 << "" << types
                                              << false << "TEXT";
        QTest::newRow("type, left edge: editor") << int(Grid::Fieldtype) << 0 << "" << ""
                                                 << true << "TEXT";
        QTest::newRow("type, beside the strip: editor") << int(Grid::Fieldtype) << 24 << ""
                                                        << "" << true << "TEXT";
        QTest::newRow("default menu") << int(Grid::Default) << 5 << "CURRENT_DATE" << keywords
                                      << false << "CURRENT_DATE";
        QTest::newRow("default menu, dismissed") << int(Grid::Default) << 5 << "" << keywords
                                                 << false << "";
        QTest::newRow("default: editor") << int(Grid::Default) << 60 << "" << "" << true << "";
        QTest::newRow("name: editor") << int(Grid::Fieldname) << 5 << "" << "" << true << "b";
        QTest::newRow("not null: box only") << int(Grid::NotNull) << 30 << "" << "" << false
                                            << "";
    }

    void cellClicks()
    {
        QFETCH(int, column);
        QFETCH(int, x);
        QFETCH(QString, choice);
        QFETCH(QString, menu);
        QFETCH(bool, editing);
        QFETCH(QString, text);
        ScopedDialogs seam;
        QStringList offered;
        run(*seam, "T", "a;b", kAscii, [&](WindowImport* d) {
            Grid* grid = d->ListboxFields();
            if (!menu.isEmpty())
                seam->answerPopup([&](QMenu* m) {
                    offered = menuTexts(m);
                    return choice.isEmpty() ? nullptr : actionNamed(m, choice);
                });
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(grid, 2, column, x));
            QCOMPARE(grid->isEditing(), editing);
            QCOMPARE(grid->cellText(2, column), text);
            QCOMPARE(grid->selectedRow(), 2);
            d->PushButton2()->click();
        });
        QCOMPARE(offered.join(','), menu);
        QCOMPARE(seam->callsOf("popup").size(), menu.isEmpty() ? 0 : 1);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Row 0's Imp. box stays ticked, other rows' boxes clear; once a primary key is
    // clicked exactly one row holds it; Backspace and Delete remove nothing here.
    void checkBoxesAndKeys()
    {
        ScopedDialogs seam;
        const auto answer = run(*seam, "T", "a;b;c", kAscii, [&](WindowImport* d) {
            Grid* grid = d->ListboxFields();
            toggle(grid, 0, Grid::Imp);
            QVERIFY(grid->cellChecked(0, Grid::Imp));
            toggle(grid, 2, Grid::Imp);
            QVERIFY(!grid->cellChecked(2, Grid::Imp));
            toggle(grid, 3, Grid::PrimaryKey);
            QCOMPARE(gridText(grid), QString("+ID_T:INTEGER|+a:TEXT|b:TEXT|+c:TEXT*"));
            toggle(grid, 3, Grid::PrimaryKey);
            QCOMPARE(gridText(grid), QString("+ID_T:INTEGER|+a:TEXT|b:TEXT|+c:TEXT*"));
            grid->selectRow(1);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Backspace);
            QTest::keyClick(grid, Qt::Key_Delete);
            QCOMPARE(grid->rowCount(), 4);
            d->PushButton1()->click();
        });
        QVERIFY(answer);
        QCOMPARE(answer->createTable, QString("CREATE TABLE [T] (ID_T INTEGER, a TEXT, c TEXT PRIMARY KEY)"));
        QCOMPARE(answer->includedRows, QList<int>({1, 2, 4}));
    }

    // The copy dialog's grid removes the selected row by key while it allows it;
    // the next row then becomes the first, with its locked Imp. box.
    void rowRemovalWhereAllowed()
    {
        ScopedDialogs seam;
        Grid grid;
        bool allowed = false;
        grid.rowsRemovable = [&] { return allowed; };
        grid.setRows({FieldDefinition{{"a", "TEXT", false, false, ""}, true},
                      FieldDefinition{{"b", "TEXT", false, false, ""}, false},
                      FieldDefinition{{"c", "TEXT", false, false, ""}, true}});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.selectRow(0);
        QTest::keyClick(&grid, Qt::Key_Backspace);
        QCOMPARE(grid.rowCount(), 3);
        allowed = true;
        QTest::keyClick(&grid, Qt::Key_Backspace);
        QCOMPARE(gridText(&grid), QString("b:TEXT|+c:TEXT"));
        grid.selectRow(1);
        QTest::keyClick(&grid, Qt::Key_Delete);
        QCOMPARE(gridText(&grid), QString("b:TEXT"));
        toggle(&grid, 0, Grid::Imp);
        QVERIFY(grid.cellChecked(0, Grid::Imp));
    }

    // A selected row shows the lighter overlay over the dark background, in the
    // check-box cells too.
    void selectedRowOverlay()
    {
        Grid grid;
        grid.resize(760, 200);
        grid.setRows({FieldDefinition{{"a", "TEXT", false, false, ""}, true},
                      FieldDefinition{{"b", "TEXT", false, false, ""}, true}});
        grid.selectRow(1);
        const QImage shot = grid.viewport()->grab().toImage();
        auto pixel = [&](int row) {
            const QRect cell = grid.visualRect(grid.model()->index(row, Grid::NotNull));
            return QColor(shot.pixel(cell.right() - 2, cell.bottom() - 2));
        };
        QCOMPARE(pixel(0), QColor(0x33, 0x33, 0x33));
        QVERIFY(qAbs(pixel(1).red() - (0x33 * 7 + 0xBB * 3) / 10) <= 2);
    }
};

QTEST_MAIN(TestWindowImport)
#include "tst_windowimport.moc"
