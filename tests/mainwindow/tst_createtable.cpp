/*
 * Presses the Create Table and Create Field buttons of a WindowDelvorant and checks what the
 * SQLite file, the error log and the schema list hold afterwards. A case makes a fresh database
 * file, opens it, and hands the seam a lambda that plays the user inside the editor. That lambda
 * must be queued before the click, because the click runs the editor to its end and the checks
 * follow straight after. The error log outlives a single case, so cases compare its growth and not
 * its size.
 */
#include "controls/textareacode.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/dialogframe.h"
#include "schema/fieldgrid.h"
#include "schema/windowfield.h"
#include "schema/windowtableeditor.h"
#include "support/databasefixture.h"
#include "app/moduleglobal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// Create Table and Create Field as a user drives them: the button on a main window
// with a real file open, the editor answered, the result read back from the file
// and the schema list.
class TestCreateTable : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    // Counted up before use, so the files are 1.sqlite, 2.sqlite and so on, and no data row sees
    // tables left by another.
    int files_ = 0;

    // Returns a null string when the database cannot be made, which callers can test with
    // isEmpty(). The view is there so that the schema list has an entry besides the table.
    QString newFile()
    {
        const QString file = dir_.filePath(QString::number(++files_) + ".sqlite");
        return makeDatabase(file, QString(),
                            "CREATE TABLE Kunden (id INTEGER PRIMARY KEY, name TEXT);"
                            "CREATE VIEW v_kunden AS SELECT * FROM Kunden;")
                   ? file
                   : QString();
    }

    static QString columnsOf(const QString& file, const QString& table)
    {
        return query(file, QString(),
                     "SELECT name || ':' || type || ':' || pk || ':' || \"notnull\" || ':' || "
                     "ifnull(dflt_value, '-') FROM pragma_table_info('" + table + "')");
    }

    // Sorted by name, so the expected text does not depend on the order of creation; views are
    // left out.
    static QString tablesOf(const QString& file)
    {
        return query(file, QString(),
                     "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    }

private slots:
    // Qt Test runs this once before the cases and runs none of them if it fails, so an unusable
    // directory stops the whole run here.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
    }

    void createTable_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("tables");  // the file's tables afterwards
        QTest::addColumn<QString>("columns"); // the columns of Orders
        QTest::addColumn<int>("errors");      // new entries in the error log

        // The test fills in only the third column. ID_Orders and created come from the editor's
        // own rows, and the key column carries the table name. The "taken" row expects ID_Orders
        // too, although KUNDEN was entered first, so the key column must follow the final name.
        const QString designed = "ID_Orders:INTEGER:1:0:-,created:DATETIME:0:0:CURRENT_TIMESTAMP,"
                                 "note:TEXT:0:1:'it''s'";
        QTest::newRow("designed") << "designed" << "Kunden,Orders" << designed << 0;
        QTest::newRow("cancelled") << "cancel" << "Kunden" << "" << 0;
        QTest::newRow("name taken, then changed")
            << "taken" << "Kunden,Orders" << designed << 0;
        // The form is filled in here as well, yet only column a is expected: the text on the SQL
        // tab wins over the design.
        QTest::newRow("typed on the SQL tab") << "typed" << "Kunden,Orders" << "a:INTEGER:0:0:-" << 0;
        QTest::newRow("refused by the engine") << "norows" << "Kunden" << "" << 1;
    }

    void createTable()
    {
        QFETCH(QString, how);
        QFETCH(QString, tables);
        QFETCH(QString, columns);
        QFETCH(int, errors);
        const QString file = newFile();
        QVERIFY(!file.isEmpty());
        // Declared before the window, so it is destroyed after it and still stands while the
        // window is torn down.
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        QVERIFY(w.BevelButtonCreateTable()->isEnabled());
        const int logged = errorLogCount();

        bool keptDesign = false;
        // Runs during the click below, which is why it may capture locals by reference. Any dialog
        // other than the table editor is rejected.
        seam->answerDialog([&](QDialog* d) {
            auto* e = qobject_cast<WindowTableEditor*>(d);
            if (!e)
                return int(QDialog::Rejected);
            if (how == "cancel") {
                e->PushButton2()->click();
                return d->result();
            }
            FieldGrid* list = e->ListboxFields();
            // KUNDEN differs from the existing Kunden only in case; SQLite compares table names
            // without regard to case, so the name counts as taken.
            e->TextFieldTablename()->setText(how == "taken" ? "KUNDEN" : "Orders");
            // Row 2 is the third column of the design. Cells 0, 1, 3 and 4 are name, type, not
            // null and default, and come back from the file as note:TEXT:0:1:'it''s', with the
            // quote in the default doubled.
            list->setCellText(2, 0, "note");
            list->setCellText(2, 1, "TEXT");
            list->setCellChecked(2, 3, true);
            list->setCellText(2, 4, "it's");
            // Done after the cells are filled, so it drops the editor's own two rows as well and
            // leaves a statement with no columns.
            if (how == "norows")
                list->setRowCount(0);
            if (how == "typed") {
                // The tab is changed first, so that anything the change writes into the text area
                // is replaced by this statement.
                e->TabPanel1()->setCurrentIndex(1);
                e->TextAreaSQL()->setPlainText("CREATE TABLE Orders (a INTEGER)");
            }
            e->PushButton1()->click();
            if (how == "taken") {
                // The note; the sheet stays with its design, and another name goes through.
                keptDesign = e->SQLCommando.isEmpty() && list->cellText(2, 0) == "note";
                e->TextFieldTablename()->setText("Orders");
                e->PushButton1()->click();
            }
            return d->result();
        });
        w.BevelButtonCreateTable()->click();

        // The "taken" row also counts one dialog: the second name goes into the same editor, not
        // into a new one.
        QCOMPARE(seam->callsOf("dialog").size(), 1);
        QCOMPARE(seam->callsOf("message").size(), how == "taken" ? 1 : 0);
        QCOMPARE(keptDesign, how == "taken");
        QCOMPARE(tablesOf(file), tables);
        QCOMPARE(columnsOf(file, "Orders"), columns);
        QCOMPARE(errorLogCount() - logged, errors);
        if (errors) {
            QCOMPARE(newestError(3), QString("WindowDelvorant.BevelButtonCreateTable"));
            // With IF NOT EXISTS SQLite passes over an existing table without an error, so a taken
            // name would leave no log entry; the "taken" row therefore counts on the editor's note
            // instead.
            QVERIFY(newestError(10).startsWith("CREATE TABLE IF NOT EXISTS [Orders] ("));
        }
        // A new table is listed; the view stays where the list had it.
        SchemaListBox* list = w.schemaList();
        QCOMPARE(rowNamed(list, "Orders") >= 0, tables.contains("Orders"));
        QVERIFY(rowNamed(list, "Kunden") >= 0);
        QVERIFY(rowNamed(list, "v_kunden") >= 0);
    }

    void createField_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("columns"); // Kunden's columns afterwards
        QTest::addColumn<int>("errors");
        // Kunden as newFile() makes it. Rows that must change nothing expect exactly this text,
        // the others append one column to it.
        const QString before = "id:INTEGER:1:0:-,name:TEXT:0:0:-";
        QTest::newRow("table row") << "Kunden" << "Preis" << before + ",Preis:REAL:0:0:'0'" << 0;
        // The selected row is the field called name, not a table; the editor must still open for
        // Kunden, the table it belongs to.
        QTest::newRow("field row") << "name" << "Preis" << before + ",Preis:REAL:0:0:'0'" << 0;
        QTest::newRow("name with a blank")
            << "Kunden" << "Preis netto" << before + ",Preis netto:REAL:0:0:'0'" << 0;
        QTest::newRow("column there already") << "name" << "name" << before << 1;
        // An empty name tells the lambda to press the cancelling button instead of filling in the
        // form.
        QTest::newRow("cancelled") << "Kunden" << "" << before << 0;
    }

    void createField()
    {
        QFETCH(QString, selected);
        QFETCH(QString, name);
        QFETCH(QString, columns);
        QFETCH(int, errors);
        const QString file = newFile();
        QVERIFY(!file.isEmpty());
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();
        // Expanded before the selection, because the "field row" case looks for a row that lies
        // beneath Kunden.
        list->setRowExpanded(rowNamed(list, "Kunden"), true);
        list->setListIndex(rowNamed(list, selected));
        QVERIFY(w.BevelButtonCreateField()->isEnabled());
        const int logged = errorLogCount();

        QString shownTable;
        seam->answerDialog([&](QDialog* d) {
            auto* e = qobject_cast<WindowField*>(d);
            if (!e)
                return int(QDialog::Rejected);
            shownTable = e->TextFieldTable()->text();
            if (name.isEmpty()) {
                e->PushButton2()->click();
            } else {
                e->TextFieldname()->setText(name);
                // Entry 1 of the type list is the REAL of the expected text, and the default typed
                // as 0 arrives in the file as '0'.
                e->ComboBoxType()->setCurrentIndex(1);
                e->ComboBoxDefault()->setEditText("0");
                e->PushButton1()->click();
            }
            return d->result();
        });
        w.BevelButtonCreateField()->click();

        QCOMPARE(shownTable, QString("Kunden"));
        QCOMPARE(columnsOf(file, "Kunden"), columns);
        QCOMPARE(errorLogCount() - logged, errors);
        if (errors)
            QCOMPARE(newestError(3), QString("WindowDelvorant.BevelButtonCreateField"));
        // With Kunden's own row chosen, the grid shows its columns of now, the new
        // one last.
        if (selected == QLatin1String("Kunden")) {
            // Counts columns by their commas: two commas in the "table row" case make 3, so the
            // last heading has index 2. The last section is Preis:REAL:0:0:'0', and its part
            // before the first colon, Preis, is the heading. This holds as long as no expected
            // default contains a comma.
            const int shown = int(columns.count(',')) + 1;
            QCOMPARE(w.CurrentTable, QString("Kunden"));
            QCOMPARE(w.ListboxDaten()->columns(), shown);
            QCOMPARE(w.ListboxDaten()->heading(shown - 1),
                     columns.section(',', -1).section(':', 0, 0));
        }
        // Kunden's field rows were read again (expanded), the new one among them.
        if (!name.isEmpty()) {
            const int kunden = rowNamed(list, "Kunden");
            QVERIFY(list->isRowExpanded(kunden));
            const int added = rowNamed(list, name);
            // Field rows stand below their table's row, and cell 10 of a field row holds the
            // table's name.
            QVERIFY(added > kunden);
            QCOMPARE(list->cell(added, 10), QString("Kunden"));
        }
    }

    // A type that is no column type is refused with a note and the editor stays
    // open; a text of two statements typed on the SQL tab runs nothing and is
    // logged. The table the second statement would drop stays.
    void moreThanOneStatementRunsNothing_data()
    {
        QTest::addColumn<QString>("editor"); // "table" or "field"
        QTest::addColumn<QString>("type");   // typed into the form, or empty
        QTest::addColumn<QString>("sql");    // typed on the SQL tab, or empty
        // A row fills either type or sql, and the expectations are derived from which one is
        // empty. In this type the bracket would end the column list early, and the last CREATE
        // TABLE would take up the rest of the generated statement.
        QTest::newRow("table editor, type")
            << "table" << "DATETIME); DROP TABLE victim; CREATE TABLE z (q" << "";
        QTest::newRow("table editor, SQL tab")
            << "table" << "" << "CREATE TABLE Orders (a INTEGER); DROP TABLE victim";
        QTest::newRow("column editor, type") << "field" << "TEXT; DROP TABLE victim" << "";
        QTest::newRow("column editor, SQL tab")
            << "field" << "" << "ALTER TABLE Kunden ADD COLUMN x TEXT; DROP TABLE victim";
    }

    void moreThanOneStatementRunsNothing()
    {
        QFETCH(QString, editor);
        QFETCH(QString, type);
        QFETCH(QString, sql);
        const QString file = newFile();
        // A table for the second statement to drop.
        QCOMPARE(query(file, QString(), "CREATE TABLE victim (x)"), QString());
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();
        list->setListIndex(rowNamed(list, "Kunden"));
        const int logged = errorLogCount();
        bool stayedOpen = false;
        seam->answerDialog([&](QDialog* d) {
            // Both editors are DialogFrames, so the two buttons are reached through the base
            // class; the tabs and text areas need the concrete type.
            auto* dialog = qobject_cast<DialogFrame*>(d);
            auto* table = qobject_cast<WindowTableEditor*>(d);
            auto* field = qobject_cast<WindowField*>(d);
            QTabWidget* tabs = table ? table->TabPanel1() : field->TabPanel1();
            if (table)
                table->TextFieldTablename()->setText("Orders");
            if (!type.isEmpty()) {
                if (table)
                    table->ListboxFields()->setCellText(1, 1, type);
                else
                    field->ComboBoxType()->setEditText(type);
            } else {
                tabs->setCurrentIndex(1);
                (table ? table->TextAreaSQL() : field->TextAreaSQL())->setPlainText(sql);
            }
            dialog->PushButton1()->click();
            // An empty statement after the accepting button means the editor refused the input. It
            // is then still open and has to be cancelled before its result is returned.
            stayedOpen = (table ? table->SQLCommando : field->SQLcommando).isEmpty();
            if (stayedOpen)
                dialog->PushButton2()->click();
            return d->result();
        });
        (editor == "table" ? w.BevelButtonCreateTable() : w.BevelButtonCreateField())->click();

        QCOMPARE(stayedOpen, !type.isEmpty());
        QCOMPARE(seam->callsOf("message").size(), type.isEmpty() ? 0 : 1);
        QCOMPARE(errorLogCount() - logged, sql.isEmpty() ? 0 : 1);
        if (!sql.isEmpty()) {
            QCOMPARE(newestError(3), editor == "table" ? QString("WindowDelvorant.BevelButtonCreateTable")
                                                       : QString("WindowDelvorant.BevelButtonCreateField"));
            // The log holds the typed text whole, with both statements.
            QCOMPARE(newestError(10), sql);
        }
        // No Orders, and no column x in Kunden below: the first statement, valid by itself, did
        // not run either.
        QCOMPARE(tablesOf(file), QString("Kunden,victim"));
        QCOMPARE(columnsOf(file, "Kunden"), QString("id:INTEGER:1:0:-,name:TEXT:0:0:-"));
    }

    // After a rebuild of the schema list nothing is selected: the handler opens
    // nothing and runs nothing.
    void createFieldWithoutSelection()
    {
        const QString file = newFile();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file));
        SchemaListBox* list = w.schemaList();
        // A row is selected first, so the -1 checked below is the work of the rebuild and not the
        // list's state from the start.
        list->setListIndex(rowNamed(list, "Kunden"));
        w.DatabaseTables();
        QCOMPARE(list->listIndex(), -1);
        // Called directly, since a click on a disabled button would never reach the handler and
        // would prove nothing about it.
        w.BevelButtonCreateField_Action();
        QVERIFY(seam->calls.isEmpty());
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(columnsOf(file, "Kunden"), QString("id:INTEGER:1:0:-,name:TEXT:0:0:-"));
    }
};

QTEST_MAIN(TestCreateTable)
#include "tst_createtable.moc"
