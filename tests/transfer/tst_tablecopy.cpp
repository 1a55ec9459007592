#include "app/moduleglobal.h"
#include "app/windowablaufbalken.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/recordset.h"
#include "support/databasefixture.h"
#include "support/fieldrowsfixture.h"
#include "support/gridtextfixture.h"
#include "support/tablecopyfixture.h"
#include "transfer/fielddefinitiongrid.h"
#include "transfer/tablecopytexts.h"
#include "transfer/windowtablecopy.h"

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstring>

using namespace fixture;

namespace {

// A source with a key over two columns, a blank in names, values that text
// literals would not carry (NULL, a REAL's last bits, blobs with zero bytes) and
// defaults of every kind.
const char* kSourceSql =
    "CREATE TABLE [my table] (k1 INTEGER NOT NULL, [k 2] TEXT, r REAL, b BLOB,"
    " n TEXT DEFAULT 'it''s', e TEXT DEFAULT (datetime('now')), c TEXT DEFAULT CURRENT_TIMESTAMP,"
    " f REAL DEFAULT 0.5, PRIMARY KEY([k 2], k1));"
    "INSERT INTO [my table] VALUES (1, 'a', 0.1 + 0.2, x'00FF0041', NULL, 'x', NULL, 1e308);"
    "INSERT INTO [my table] VALUES (2, 'b', NULL, zeroblob(3), 'q''uote', NULL, 'c', -1.5e-300);"
    "CREATE VIEW v AS SELECT k1, r FROM [my table];";

// Every value of a table exactly: its storage class and its bytes (a REAL's bits
// in hex), rows in key order, columns joined by "|", rows by ";".
QString valuesOf(const QString& file, const QString& key, const QString& table,
                 const QString& order = "k1")
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    db.setEncryptionKey(key);
    if (!db.connect())
        return QStringLiteral("error %1").arg(db.errorCode());
    RecordSetPtr rs = db.selectSQL("SELECT * FROM [" + table + "] ORDER BY " + order);
    if (!rs)
        return "error " + db.errorMessage();
    QStringList rows;
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->fieldCount(); ++i) {
            switch (rs->columnType(i)) {
            case SQLITE_NULL: cells << "NULL"; break;
            case SQLITE_INTEGER: cells << "i" + QString::number(rs->int64At(i)); break;
            case SQLITE_FLOAT: {
                const double d = rs->doubleAt(i);
                quint64 bits;
                std::memcpy(&bits, &d, sizeof bits);
                cells << "f" + QString::number(bits, 16);
                break;
            }
            case SQLITE_BLOB: cells << "b" + rs->blobView(i).toByteArray().toHex(); break;
            default: cells << "t" + QString::fromUtf8(rs->textView(i).toByteArray());
            }
        }
        rows << cells.join('|');
    }
    return rows.join(';');
}

// The columns of a table as the engine reports them: name, type, not null,
// default text and key position.
QString definitionOf(const QString& file, const QString& key, const QString& table)
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    db.setEncryptionKey(key);
    if (!db.connect())
        return QStringLiteral("error %1").arg(db.errorCode());
    RecordSetPtr rs = db.selectSQL("SELECT name, type, \"notnull\", ifnull(dflt_value, '-'), pk "
                                   "FROM pragma_table_info(?1)",
                                   {table});
    QStringList columns;
    for (; rs && !rs->eof(); rs->moveNext()) {
        QStringList parts;
        for (int i = 1; i <= 5; ++i)
            parts << rs->idxField(i).stringValue();
        columns << parts.join(':');
    }
    return columns.join(',');
}

// Everything the engine says of a table's columns, generated ones included
// (name, type, not null, default, key position, hidden), and whether the table
// has a rowid.
QString shapeOf(const QString& file, const QString& key, const QString& table)
{
    return query(file, key,
                 "SELECT group_concat(x.name || ':' || x.type || ':' || x.\"notnull\" || ':' || "
                 "ifnull(x.dflt_value, '-') || ':' || x.pk || ':' || x.hidden, ',') || ' wr=' || "
                 "(SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = '" + table + "') "
                 "FROM pragma_table_xinfo('" + table + "') AS x");
}

// Opens a window on the file, answering the key prompt of an encrypted one.
bool openWindow(WindowDelvorant& w, ScriptedDialogs& seam, const QString& file, const QString& key)
{
    if (!key.isEmpty())
        answerPassword(seam, key, "OK", "Cancel");
    return w.DatabaseOpen(file);
}

} // namespace

// The table copy as a user drives it: Duplicate Table or a table dragged between
// windows, the copy dialog answered, the new table read back from its file.
class TestTableCopy : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    int files_ = 0;

    QString newDatabase(const QString& key = QString(), const QString& sql = kSourceSql)
    {
        const QString file = dir_.filePath(QString("db %1.sqlite").arg(++files_));
        return makeDatabase(file, key, sql) ? file : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        ModuleGlobal::FillSchemaLists();
    }

    void cleanup() { QVERIFY(!WindowAblaufbalken::isRunning()); }

    // Duplicate Table: every value kept exactly, the key over two columns and
    // the defaults as the source has them, the new table in the schema list.
    void duplicateKeepsEverything()
    {
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "my table"));
        QVERIFY(w.BevelButtonDuplicateTable()->isEnabled());
        QString proposed;
        answerCopy(*seam, [&](WindowTableCopy* d) {
            proposed = d->TextFieldTablename()->text();
            renameTo(d, "my copy");
        });
        w.BevelButtonDuplicateTable()->click();
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(proposed, QString("my table"));
        const QString values = valuesOf(db, QString(), "my table");
        QVERIFY(values.contains("|f3fd3333333333334|")); // 0.1 + 0.2, not 0.3
        QVERIFY(values.contains("|b00ff0041|"));
        QCOMPARE(valuesOf(db, QString(), "my copy"), values);
        QCOMPARE(definitionOf(db, QString(), "my copy"), definitionOf(db, QString(), "my table"));
        QVERIFY(rowNamed(w.schemaList(), "my copy") >= 0);
        QVERIFY(rowNamed(w.schemaList(), "v") >= 0); // the views stay listed
        QCOMPARE(ModuleGlobal::GlobalDraggedWindowDelvorant.data(), &w);
        QCOMPARE(w.DraggedWindowDelvorant.data(), &w);
    }

    // A table or a view dragged to another window's file, plain or encrypted on
    // either side; the proposed name kept.
    void dragBetweenFiles_data()
    {
        QTest::addColumn<QString>("sourceKey");
        QTest::addColumn<QString>("targetKey");
        QTest::addColumn<QString>("table");
        QTest::newRow("plain to encrypted") << "" << "ziel" << "my table";
        QTest::newRow("encrypted to plain, a quote in the key") << "que'lle" << "" << "my table";
        QTest::newRow("encrypted to encrypted, a view") << "quelle" << "ziel" << "v";
    }

    void dragBetweenFiles()
    {
        QFETCH(QString, sourceKey);
        QFETCH(QString, targetKey);
        QFETCH(QString, table);
        const QString source = newDatabase(sourceKey);
        const QString target = newDatabase(targetKey, "CREATE TABLE other (x)");
        ScopedDialogs seam;
        WindowDelvorant from;
        WindowDelvorant to;
        QVERIFY(openWindow(from, *seam, source, sourceKey));
        QVERIFY(openWindow(to, *seam, target, targetKey));
        const int logged = errorLogCount();
        answerCopy(*seam);
        dragTable(from, to, table);
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(errorLogCount(), logged);
        QCOMPARE(valuesOf(target, targetKey, table), valuesOf(source, sourceKey, table));
        QVERIFY(!valuesOf(target, targetKey, table).isEmpty());
        QCOMPARE(tablesOf(target, targetKey), table == "v" ? QString("other,v") : QString("my table,other"));
        QVERIFY(rowNamed(to.schemaList(), table) >= 0);
        QCOMPARE(to.DraggedWindowDelvorant.data(), &from);
        // The source file is attached only for the copy.
        RecordSetPtr rs = to.MyDatabaseSQlite->selectSQL("SELECT count(*) FROM pragma_database_list");
        QVERIFY(rs);
        QCOMPARE(rs->idxField(1).stringValue(), QString("1"));
    }

    // Columns left out in the dialog in every way there is: a row removed while
    // "Copy Records" was off (then ticked again), a row unticked, a row renamed.
    // Every value still lands in the column it came from.
    void leftOutColumnsKeepTheirPlaces()
    {
        const QString db = newDatabase(QString(), "CREATE TABLE t (a, b, c, d);"
                                                  "INSERT INTO t VALUES (1, 2, 3, 4), (5, 6, 7, 8);");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "t"));
        answerCopy(*seam, [](WindowTableCopy* d) {
            renameTo(d, "t2");
            FieldDefinitionGrid* grid = d->ListboxFields();
            grid->selectRow(0);
            QVERIFY(!grid->ListboxFields_KeyDown(QString(QChar(127)))); // records on: kept
            d->CheckBox1()->setChecked(false);
            QVERIFY(grid->ListboxFields_KeyDown(QString(QChar(127)))); // a removed
            d->CheckBox1()->setChecked(true);
            grid->setCellChecked(1, FieldDefinitionGrid::Imp, false); // c unticked
            grid->setCellText(2, FieldDefinitionGrid::Fieldname, "dd");
        });
        w.BevelButtonDuplicateTable()->click();
        QCOMPARE(query(db, QString(), "SELECT b || ':' || dd FROM t2 ORDER BY rowid"), QString("2:4,6:8"));
        QCOMPARE(definitionOf(db, QString(), "t2"), QString("b::0:-:0,dd::0:-:0"));
    }

    // A type read from the file that is no type: the dialog refuses it with a
    // note and stays open, and nothing runs. Within the file and dragged into
    // another one that has a table of the name the type would drop.
    void hostileTypesAreRefused_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("drag");
        QTest::newRow("a statement after the type")
            << "a \"x); DROP TABLE victim; --\"" << false;
        QTest::newRow("a statement after the type, dragged")
            << "a \"x); DROP TABLE victim; --\"" << true;
        QTest::newRow("a comment in the type") << "a \"INT -- x\"" << false;
        QTest::newRow("an unbalanced size") << "a \"VARCHAR(10\"" << false;
    }

    void hostileTypesAreRefused()
    {
        QFETCH(QString, column);
        QFETCH(bool, drag);
        const QString source = newDatabase(QString(), "CREATE TABLE victim (x); CREATE TABLE t (" + column
                                                          + ", b INTEGER); INSERT INTO t VALUES (1, 2);");
        const QString target = drag ? newDatabase(QString(), "CREATE TABLE victim (x)") : source;
        ScopedDialogs seam;
        WindowDelvorant from;
        WindowDelvorant to;
        QVERIFY(from.DatabaseOpen(source));
        QVERIFY(!drag || to.DatabaseOpen(target));
        // OK is refused: the sheet neither closes nor answers, and so runs on as
        // cancelled once the script lets it go.
        bool stayedOpen = false;
        seam->answerDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<WindowTableCopy*>(d);
            renameTo(dialog, "t2");
            dialog->PushButton1()->click();
            stayedOpen = d->result() == QDialog::Rejected && !dialog->OptionString;
            return d->result();
        });
        const int logged = errorLogCount();
        copyTable(from, drag ? &to : nullptr, "t");
        QVERIFY(stayedOpen);
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).text, QString("The type of the column \"a\" is not a column type."));
        QCOMPARE(tablesOf(target), drag ? QString("victim") : QString("t,victim"));
        QCOMPARE(errorLogCount(), logged);
    }

    // A type read from the file whose words would read as constraints in the
    // copy's definition (declared as a quoted type): the copy's column goes
    // without the type, OK says so, and every row is copied. Within the file and
    // dragged into another; a type typed in its place is kept.
    void typesThatReadAsConstraints_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::addColumn<QString>("typed");  // the type typed into the grid, or none
        QTest::addColumn<QString>("columns"); // the copy's columns as the engine reports them
        QTest::newRow("duplicated") << false << QString() << "a::0:-:0,b:INTEGER:0:-:0,c::0:-:0";
        QTest::newRow("dragged into another file") << true << QString() << "a::0:-:0,b:INTEGER:0:-:0,c::0:-:0";
        QTest::newRow("a type typed in its place") << false << "NUMERIC" << "a:NUMERIC:0:-:0,b:INTEGER:0:-:0,c::0:-:0";
    }

    void typesThatReadAsConstraints()
    {
        QFETCH(bool, drag);
        QFETCH(QString, typed);
        QFETCH(QString, columns);
        const QString source = newDatabase(
            QString(), "CREATE TABLE t (a \"x UNIQUE ON CONFLICT REPLACE\", b INTEGER, c \"TEXT NOT NULL\");"
                       "INSERT INTO t VALUES (1, 1, 'x'), (1, 2, 'y'), (1, 3, 'z');");
        const QString target = drag ? newDatabase(QString(), "CREATE TABLE other (x)") : source;
        ScopedDialogs seam;
        WindowDelvorant from;
        WindowDelvorant to;
        QVERIFY(from.DatabaseOpen(source));
        QVERIFY(!drag || to.DatabaseOpen(target));
        answerCopy(*seam, [&](WindowTableCopy* d) {
            renameTo(d, "t2");
            if (!typed.isEmpty())
                d->ListboxFields()->setCellText(0, FieldDefinitionGrid::Fieldtype, typed);
        });
        const int logged = errorLogCount();
        copyTable(from, drag ? &to : nullptr, "t");
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(errorLogCount(), logged);
        QCOMPARE(valuesOf(target, QString(), "t2", "b"), QString("i1|i1|tx;i1|i2|ty;i1|i3|tz"));
        QCOMPARE(definitionOf(target, QString(), "t2"), columns);
        QCOMPARE(query(target, QString(), "SELECT count(*) FROM pragma_index_list('t2')"), QString("0"));
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).text, typed.isEmpty()
                                       ? QString("The columns \"a\", \"c\" are copied without their types.")
                                       : QString("The column \"c\" is copied without its type."));
        QVERIFY(notes.at(0).informative.contains(typed.isEmpty() ? "x UNIQUE ON CONFLICT REPLACE"
                                                                 : "TEXT NOT NULL"));
    }

    // The run itself runs one statement only, whatever text reaches it: a second
    // one refuses the whole text, with or without records.
    void runRefusesMoreThanOneStatement_data()
    {
        QTest::addColumn<bool>("copyRecords");
        QTest::newRow("table only") << false;
        QTest::newRow("with records") << true;
    }

    void runRefusesMoreThanOneStatement()
    {
        QFETCH(bool, copyRecords);
        const QString db = newDatabase(QString(), "CREATE TABLE victim (x); CREATE TABLE t (a);"
                                                  "INSERT INTO t VALUES (1);");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        w.DraggedWindowDelvorant = &w;
        TableCopyTexts::CopyDescriptor descriptor =
            TableCopyTexts::copyDescriptor("t2", copyRecords, fixture::fieldRows({"+|a||||a"}),
                                           [&w](const QString& n) { return w.GetTableWithQuotes(n); },
                                           [](const QString&) { return true; });
        descriptor.createTable = "CREATE TABLE [t2] (a); DROP TABLE victim";
        const int logged = errorLogCount();
        w.TableCopyRun("t", descriptor);
        QCOMPARE(tablesOf(db), QString("t,victim"));
        QCOMPARE(errorLogCount() - logged, 1);
        QCOMPARE(newestError(3), TableCopyTexts::kPlaceFields);
        QCOMPARE(newestError(10), descriptor.createTable);
    }

    // Every kind of default the engine keeps goes into the copy so that the
    // engine reads it as it reads the source's: the same default texts, and the
    // same values in a row that takes them all.
    void defaultsOfEveryKind()
    {
        const QString db = newDatabase(
            QString(),
            "CREATE TABLE s (k INTEGER PRIMARY KEY, a TEXT DEFAULT active, b DEFAULT \"dq\","
            " c DEFAULT [br], d DEFAULT `bq`, e DEFAULT \"a\"\"b\", f DEFAULT key, g DEFAULT ä_wort,"
            " h DEFAULT (1 + 2), i DEFAULT -1.5, j DEFAULT +5, l DEFAULT 42, m DEFAULT X'00FF',"
            " n DEFAULT 'x''y', o DEFAULT TRUE, p DEFAULT NULL, q DEFAULT CURRENT_DATE,"
            " r DEFAULT (lower('AB')), u DEFAULT ('(')) ;");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "s"));
        answerCopy(*seam, [](WindowTableCopy* d) { renameTo(d, "s2"); });
        const int logged = errorLogCount();
        w.BevelButtonDuplicateTable()->click();
        QCOMPARE(errorLogCount(), logged);
        QCOMPARE(definitionOf(db, QString(), "s2"), definitionOf(db, QString(), "s"));
        QVERIFY(definitionOf(db, QString(), "s").contains(":active:"));
        SQLiteDatabase file;
        file.setDatabaseFile(db);
        QVERIFY(file.connect());
        QVERIFY(file.sqlExecute("INSERT INTO s DEFAULT VALUES; INSERT INTO s2 DEFAULT VALUES"));
        file.close();
        QCOMPARE(valuesOf(db, QString(), "s2", "k"), valuesOf(db, QString(), "s", "k"));
        QVERIFY(valuesOf(db, QString(), "s", "k").startsWith("i1|tactive|tdq|tbr|tbq|ta\"b|tkey|tä_wort|i3|"));
    }

    // Generated columns, stored and virtual, with expressions whose strings,
    // quoted names and comments hold parentheses, commas and AS, in a table
    // WITHOUT ROWID: the copy has every column, each expression, WITHOUT ROWID
    // and every value, within the file and dragged into another one.
    void generatedColumnsAndWithoutRowid_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::newRow("duplicated") << false;
        QTest::newRow("dragged into an encrypted file") << true;
    }

    void generatedColumnsAndWithoutRowid()
    {
        QFETCH(bool, drag);
        const QString source = newDatabase(
            QString(),
            "CREATE TABLE g ( -- the key (k, n), AS (0)\n"
            "  k TEXT NOT NULL,\n"
            "  n INTEGER DEFAULT 3,\n"
            "  \"s, AS (1)\" TEXT GENERATED ALWAYS AS (k || ' (' || n || ')') STORED,\n"
            "  v AS (CAST(n AS REAL) / 2) VIRTUAL,\n"
            "  w INT /* AS (0) */ AS ( n * 2 -- twice, )\n"
            "  ),\n"
            "  [x)] BLOB CONSTRAINT gx GENERATED ALWAYS AS (CAST(\"k\" AS BLOB)) STORED NOT NULL,\n"
            "  PRIMARY KEY (k, n)\n"
            ") WITHOUT ROWID;\n"
            "INSERT INTO g (k, n) VALUES ('a', 1), ('b''c', 2), ('d', -7);");
        const QString target = drag ? newDatabase("ziel", "CREATE TABLE other (x)") : source;
        ScopedDialogs seam;
        WindowDelvorant from;
        WindowDelvorant to;
        QVERIFY(from.DatabaseOpen(source));
        QVERIFY(!drag || openWindow(to, *seam, target, "ziel"));
        const QString copy = drag ? "g" : "g2";
        answerCopy(*seam, [&](WindowTableCopy* d) { renameTo(d, copy); });
        const int logged = errorLogCount();
        copyTable(from, drag ? &to : nullptr, "g");
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(errorLogCount(), logged);
        const QString key = drag ? "ziel" : QString();
        const QString shape = shapeOf(source, QString(), "g");
        QVERIFY(shape.contains(",v::0:-:0:2,") && shape.endsWith(" wr=1"));
        QCOMPARE(shapeOf(target, key, copy), shape);
        const QString values = valuesOf(source, QString(), "g", "k");
        QVERIFY(values.contains("|tb'c (2)|f3ff0000000000000|i4|b622763"));
        QCOMPARE(valuesOf(target, key, copy, "k"), values);
    }

    // The form shows the source's types, defaults and the headings whole in the
    // fonts installed; OK clicked with the name field still focused copies under
    // the name as typed.
    void formAsTheUserMeetsIt()
    {
        const QString db = newDatabase(QString(),
                                       "CREATE TABLE Artikel (id INTEGER PRIMARY KEY,"
                                       " name NVARCHAR(200) NOT NULL, preis NUMERIC(10,2),"
                                       " angelegt DATETIME DEFAULT CURRENT_TIMESTAMP);"
                                       "INSERT INTO Artikel (name, preis) VALUES ('Tisch', 12.5);");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        QString cut = "not shown";
        bool focused = false;
        seam->answerDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<WindowTableCopy*>(d);
            dialog->show();
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog))
                return int(QDialog::Rejected);
            FieldDefinitionGrid* grid = dialog->ListboxFields();
            cut = gridtextfixture::cutTexts(
                grid, {FieldDefinitionGrid::Fieldname, FieldDefinitionGrid::Fieldtype, FieldDefinitionGrid::Default},
                {FieldDefinitionGrid::Fieldtype, FieldDefinitionGrid::Default});
            QLineEdit* name = dialog->TextFieldTablename();
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, "my copy");
            focused = QApplication::focusWidget() == name;
            QTest::mouseClick(dialog->PushButton1(), Qt::LeftButton);
            return d->result();
        });
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "Artikel"));
        w.BevelButtonDuplicateTable()->click();
        QVERIFY(focused);
        QCOMPARE(tablesOf(db), QString("Artikel,my copy"));
        QCOMPARE(valuesOf(db, QString(), "my copy", "id"), valuesOf(db, QString(), "Artikel", "id"));
        QCOMPARE(cut, QString());
    }

    // "Copy Records" off: the table alone.
    void tableOnly()
    {
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "my table"));
        answerCopy(*seam, [](WindowTableCopy* d) {
            renameTo(d, "empty");
            d->CheckBox1()->setChecked(false);
        });
        w.BevelButtonDuplicateTable()->click();
        QCOMPARE(query(db, QString(), "SELECT count(*) FROM empty"), QString("0"));
        QCOMPARE(definitionOf(db, QString(), "empty"), definitionOf(db, QString(), "my table"));
    }

    // The proposed name kept within the same file: the CREATE fails and is
    // logged, nothing is copied; Cancel and an empty name do nothing at all.

    // A copy that fills the file (the engine's SQLITE_FULL, here through a page
    // limit), at its CREATE or at its rows: one entry names the cause, nothing of
    // the copy stays, and no undo of a savepoint the engine already dropped is
    // reported after it. A full file during the rows makes the engine roll back a
    // transaction the user had open too.
    void fullDatabaseIsToldOnce_data()
    {
        QTest::addColumn<bool>("userTransaction");
        QTest::addColumn<int>("freePages");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("userTransactionStays");
        const QString create = "CREATE TABLE [copy] (n INTEGER, s TEXT)";
        const QString rows = "INSERT INTO [copy] SELECT * FROM [big]";
        QTest::newRow("create, own transaction") << false << 0 << create << false;
        QTest::newRow("create, user's transaction") << true << 0 << create << true;
        QTest::newRow("rows, own transaction") << false << 5 << rows << false;
        QTest::newRow("rows, user's transaction") << true << 5 << rows << false;
    }
    void fullDatabaseIsToldOnce()
    {
        QFETCH(bool, userTransaction);
        QFETCH(int, freePages);
        QFETCH(QString, failing);
        QFETCH(bool, userTransactionStays);
        const QString db = newDatabase(QString(),
                                       "CREATE TABLE big (n INTEGER, s TEXT);"
                                       "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                       "FROM c WHERE n < 20000) INSERT INTO big SELECT n, "
                                       "'row ' || n FROM c;");
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        SQLiteDatabase& conn = *w.MyDatabaseSQlite;
        RecordSetPtr pages = conn.selectSQL("PRAGMA page_count");
        QVERIFY(pages);
        const int count = pages->idxField(1).stringValue().toInt();
        pages.reset();
        QVERIFY(conn.sqlExecute(QString("PRAGMA max_page_count = %1").arg(count + freePages)));
        if (userTransaction)
            QVERIFY(conn.sqlExecute("BEGIN"));
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "big"));
        const int logged = errorLogCount();
        answerCopy(*seam, [](WindowTableCopy* d) { renameTo(d, "copy"); });
        w.BevelButtonDuplicateTable()->click();
        QCOMPARE(errorLogCount() - logged, 1);
        QCOMPARE(newestError(1), QString("13"));
        QCOMPARE(newestError(10), failing);
        QCOMPARE(conn.inTransaction(), userTransactionStays);
        if (userTransactionStays)
            QVERIFY(conn.rollback());
        QCOMPARE(tablesOf(db), QString("big"));
    }

    void failuresAndCancel()
    {
        const QString db = newDatabase();
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "my table"));
        const QString before = valuesOf(db, QString(), "my table");
        int logged = errorLogCount();
        answerCopy(*seam);
        w.BevelButtonDuplicateTable()->click();
        QCOMPARE(errorLogCount() - logged, 1);
        QCOMPARE(newestError(3), TableCopyTexts::kPlaceFields);
        QVERIFY(newestError(10).startsWith("CREATE TABLE [my table] ("));
        QCOMPARE(valuesOf(db, QString(), "my table"), before);

        logged = errorLogCount();
        seam->answerDialog([](QDialog* d) { return d->reject(), int(QDialog::Rejected); });
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "my table"));
        w.BevelButtonDuplicateTable()->click();
        answerCopy(*seam, [](WindowTableCopy* d) { renameTo(d, ""); });
        w.schemaList()->setListIndex(rowNamed(w.schemaList(), "my table"));
        w.BevelButtonDuplicateTable()->click();
        QCOMPARE(seam->callsOf("dialog").size(), 3);
        QCOMPARE(errorLogCount(), logged);
        QCOMPARE(tablesOf(db), QString("my table"));
    }

    // A drop whose source window has closed, or shows another file by now, is
    // refused with a note before the dialog.
    void refusedDrops()
    {
        const QString source = newDatabase();
        const QString other = newDatabase(QString(), "CREATE TABLE [my table] (x)");
        const QString target = newDatabase(QString(), "CREATE TABLE t (x)");
        ScopedDialogs seam;
        WindowDelvorant to;
        QVERIFY(to.DatabaseOpen(target));
        {
            auto from = std::make_unique<WindowDelvorant>();
            QVERIFY(from->DatabaseOpen(source));
            std::unique_ptr<QMimeData> data =
                from->ListboxTabellen_DragRow(rowNamed(from->schemaList(), "my table"));
            QVERIFY(data);
            QVERIFY(from->DatabaseOpen(other)); // the window now shows another file
            to.ListboxTabellen_DropObject(data.get());
            QCoreApplication::processEvents();
            from.reset(); // and then it closes
            to.ListboxTabellen_DropObject(data.get());
            QCoreApplication::processEvents();
        }
        QCOMPARE(seam->callsOf("dialog").size(), 0);
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes.at(0).text, QString("The table cannot be copied."));
        QVERIFY(notes.at(0).informative.contains("no longer shows"));
        QVERIFY(notes.at(1).informative.contains("closed"));
        QCOMPARE(tablesOf(target), QString("t"));
    }

    // Field and index rows start no drag.
    void onlyTablesAndViewsAreDragged()
    {
        const QString db = newDatabase();
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(db));
        SchemaListBox* list = w.schemaList();
        const int table = rowNamed(list, "my table");
        list->setRowExpanded(table, true);
        const int field = rowNamed(list, "k1");
        QVERIFY(field > table);
        QVERIFY(!w.ListboxTabellen_DragRow(field));
        QVERIFY(!w.ListboxTabellen_DragRow(-1));
        std::unique_ptr<QMimeData> data = w.ListboxTabellen_DragRow(table);
        QVERIFY(data);
        // Nothing is offered to other programs.
        QVERIFY(data->formats().isEmpty());
        QVERIFY(!w.ListboxTabellen_AcceptsDrop(nullptr));
    }

    // Cancel pressed while the rows are copied: the engine stops at once, the rows
    // and the new table are rolled back and the source file is detached.
    // A close of the window asked for meanwhile follows after the run.
    void cancelRollsBack()
    {
        const QString source = newDatabase(QString(),
                                           "CREATE TABLE big (n INTEGER, s TEXT);"
                                           "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                           "FROM c WHERE n < 200000) INSERT INTO big SELECT n, "
                                           "'row ' || n FROM c;");
        const QString target = newDatabase(QString(), "CREATE TABLE t (x)");
        ScopedDialogs seam;
        WindowDelvorant from;
        QVERIFY(from.DatabaseOpen(source));
        QPointer<WindowDelvorant> window = new WindowDelvorant;
        QVERIFY(window->DatabaseOpen(target));
        // Clicks Cancel (and closes the window) once the sheet shows the copy step.
        QTimer poll;
        bool clicked = false;
        bool saved = false;
        connect(&poll, &QTimer::timeout, [&] {
            if (WindowAblaufbalken::isRunning()
                && WindowAblaufbalken::instance()->Label1()->text() == TableCopyTexts::kProgressSave)
                saved = true;
            if (clicked || !WindowAblaufbalken::isRunning()
                || WindowAblaufbalken::instance()->Label1()->text() != TableCopyTexts::kProgressCopy)
                return;
            clicked = true;
            window->close();
            WindowAblaufbalken::instance()->PushButton1()->click();
        });
        poll.start(0);
        const int logged = errorLogCount();
        answerCopy(*seam);
        dragTable(from, *window, "big");
        QVERIFY(clicked);
        // The engine stopped the copy itself: it never reached its last step.
        QVERIFY(!saved);
        // The new table went with its rows.
        QCOMPARE(tablesOf(target), QString("t"));
        QCOMPARE(errorLogCount(), logged);
        QVERIFY(!window.isNull());
        RecordSetPtr rs = window->MyDatabaseSQlite->selectSQL("SELECT count(*) FROM pragma_database_list");
        QVERIFY(rs);
        QCOMPARE(rs->idxField(1).stringValue(), QString("1"));
        rs.reset();
        QTRY_VERIFY(window.isNull());
    }

    // A STRICT table keeps its values and their types in the copy: the copy is
    // STRICT too while every column keeps its declared type, also WITHOUT ROWID
    // and in another file; a changed type makes an ordinary table, and OK says so.
    void strictTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("drag");
        QTest::addColumn<QString>("changeType"); // the type given to column 2, or none
        QTest::addColumn<bool>("untickLast");
        QTest::addColumn<bool>("strict");
        QTest::newRow("duplicated") << "s" << false << "" << false << true;
        QTest::newRow("dragged into another file") << "s" << true << "" << false << true;
        QTest::newRow("without rowid") << "w" << false << "" << false << true;
        QTest::newRow("a column left out, another renamed") << "s" << false << "" << true << true;
        QTest::newRow("a type written in other letters") << "s" << false << "any" << false << true;
        QTest::newRow("a type changed") << "s" << false << "TEXT" << false << false;
    }

    void strictTables()
    {
        QFETCH(QString, table);
        QFETCH(bool, drag);
        QFETCH(QString, changeType);
        QFETCH(bool, untickLast);
        QFETCH(bool, strict);
        const QString values = "(1, '0012', 5), (2, 12, 6), (3, x'00ff', 7), (4, 1.5, NULL), (5, NULL, 8)";
        const QString source = newDatabase(
            QString(), "CREATE TABLE s (id INTEGER PRIMARY KEY, v ANY, n INT) STRICT;"
                       "INSERT INTO s VALUES " + values + ";"
                       "CREATE TABLE w (id INT PRIMARY KEY, v ANY, n INT) WITHOUT ROWID, STRICT;"
                       "INSERT INTO w VALUES " + values + ";");
        const QString target = drag ? newDatabase(QString(), "CREATE TABLE other (x)") : source;
        ScopedDialogs seam;
        WindowDelvorant from;
        WindowDelvorant to;
        QVERIFY(from.DatabaseOpen(source));
        QVERIFY(!drag || to.DatabaseOpen(target));
        const QString copy = table + "2";
        answerCopy(*seam, [&](WindowTableCopy* d) {
            renameTo(d, copy);
            FieldDefinitionGrid* grid = d->ListboxFields();
            if (!changeType.isEmpty())
                grid->setCellText(1, FieldDefinitionGrid::Fieldtype, changeType);
            if (untickLast) {
                grid->setCellChecked(2, FieldDefinitionGrid::Imp, false);
                grid->setCellText(1, FieldDefinitionGrid::Fieldname, "value");
            }
        });
        const int logged = errorLogCount();
        copyTable(from, drag ? &to : nullptr, table);
        QVERIFY(seam->unexpected.isEmpty());
        QCOMPARE(errorLogCount(), logged);
        const auto notes = seam->callsOf("message");
        QCOMPARE(notes.size(), strict ? 0 : 1);
        if (!strict) {
            QCOMPARE(notes.at(0).text, TableCopyTexts::kNotStrictText);
            QVERIFY(notes.at(0).informative.contains("\"v\""));
        }
        const QString options = "SELECT wr || ',' || strict FROM pragma_table_list WHERE name = '%1'";
        QCOMPARE(query(target, QString(), options.arg(copy)),
                 QString(table == "w" ? "1," : "0,") + (strict ? "1" : "0"));
        const QString typed = "SELECT group_concat(typeof(%2) || ':' || quote(%2), ' ') "
                              "FROM (SELECT * FROM [%1] ORDER BY id)";
        const QString column = untickLast ? "value" : "v";
        const QString sourceValues = query(source, QString(), typed.arg(table, "v"));
        QCOMPARE(sourceValues, QString("text:'0012' integer:12 blob:X'00FF' real:1.5 null:NULL"));
        if (strict)
            QCOMPARE(query(target, QString(), typed.arg(copy, column)), sourceValues);
        else // the TEXT column of an ordinary table turns numbers into text
            QCOMPARE(query(target, QString(), typed.arg(copy, column)),
                     QString("text:'0012' text:'12' blob:X'00FF' text:'1.5' null:NULL"));
        QCOMPARE(query(target, QString(), "SELECT name FROM pragma_table_info('" + copy + "')"),
                 QString(untickLast ? "id,value" : "id,v,n"));
    }
};

QTEST_MAIN(TestTableCopy)
#include "tst_tablecopy.moc"
