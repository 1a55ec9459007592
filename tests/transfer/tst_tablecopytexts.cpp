/*
 * Data-driven tests hand field lists and row specs to the copy's text functions and compare the
 * answers with literal expected texts; no database is opened and no statement is run. A QtTest
 * slot runs once for every row its _data slot adds, so a new case is normally a new row. The slots
 * share one window, made in initTestCase, because the quoting goes through it, and one type check.
 * They keep no other state, so their order does not matter.
 */
#include "app/moduleglobal.h"
#include "mainwindow/windowdelvorant.h"
#include "support/fieldrowsfixture.h"
#include "transfer/copytypecheck.h"
#include "transfer/tablecopytexts.h"

#include <QtTest>

using namespace TableCopyTexts;

namespace {

// The rows back in the same notation, for comparing what a field list gives.
QStringList specsOf(const QList<FieldDefinition>& rows)
{
    // The order here has to match the specs written in the data rows: "b b|TEXT|pn|'x'|b b|1|'x'"
    // is name, type, key and not-null flags, default, source column, key position and stored
    // default. The source type is not written out, which is why the fieldRows test compares it
    // separately.
    QStringList specs;
    for (const FieldDefinition& r : rows)
        specs << QStringList{r.included ? "+" : "-", r.name, r.type,
                             QString(r.primaryKey ? "p" : "") + (r.notNull ? "n" : ""),
                             r.defaultValue, r.sourceColumn, QString::number(r.keyPosition),
                             r.storedDefault}
                     .join('|');
    return specs;
}

} // namespace

// The table copy's texts: the drag record, the dialog's rows from a field list,
// the CREATE TABLE it answers and the INSERT ... SELECT that copies the rows,
// with names quoted by a real main window.
class TestTableCopyTexts : public QObject
{
    Q_OBJECT

private:
    // Null until initTestCase has run, so quote() must not be called before that.
    WindowDelvorant* window_ = nullptr;
    CopyTypeCheck typeCheck_;

    // The lambda captures a copy of the pointer, not the test object. It stays usable until
    // cleanupTestCase deletes the window.
    FieldDefinitionTexts::QuoteName quote() const
    {
        WindowDelvorant* w = window_;
        return [w](const QString& name) { return w->GetTableWithQuotes(name); };
    }

    // Unlike quote(), this captures the test object itself, since the type check is a member held
    // by value.
    KeepsType keepsType()
    {
        return [this](const QString& type) { return typeCheck_.keepsType(type); };
    }

private slots:
    void initTestCase()
    {
        ModuleGlobal::FillSchemaLists();
        window_ = new WindowDelvorant;
        window_->CurrentDatabase = "SQlite";
    }

    // The window has no parent that would delete it. If initTestCase stopped before making it, the
    // pointer is still null and the delete does nothing.
    void cleanupTestCase() { delete window_; }

    // Character 1 separates the three parts of a record, while the field list brings its own
    // separators, TAB within a line and CR between lines. It therefore has to pass through as one
    // text.
    void dragRecord_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("carried");
        QTest::newRow("plain") << "Kunden" << "/tmp/a b/ü.sqlite" << "id\tINTEGER\t1\t0\t\rn\tTEXT\t0\t1\t'x'"
                               << true;
        // The record then ends with a separator, and the parser must still count a third, empty
        // part.
        QTest::newRow("empty field list") << "v" << "/tmp/x.db" << "" << true;
        // Written out, this name would give four parts, "a", "b", the path and the list, and the
        // reader could not tell where the name ends.
        QTest::newRow("character 1 in a name cannot be carried")
            << QString("a") + QChar(1) + "b" << "/tmp/x.db" << "a\tTEXT\t0\t0\t" << false;
    }

    // The record goes out as UTF-8 and comes back field by field.
    void dragRecord()
    {
        QFETCH(QString, table);
        QFETCH(QString, file);
        QFETCH(QString, fields);
        QFETCH(bool, carried);
        // The namespace is spelled out because this test slot has the same name and would hide the
        // function from an unqualified call.
        const QByteArray bytes = TableCopyTexts::dragRecord({table, file, fields});
        // Empty bytes are how the writer says that a record cannot be carried; there is then
        // nothing to parse back.
        QCOMPARE(!bytes.isEmpty(), carried);
        if (!carried)
            return;
        QCOMPARE(bytes, (table + QChar(1) + file + QChar(1) + fields).toUtf8());
        const std::optional<DragRecord> back = parseDragRecord(bytes);
        QVERIFY(back);
        QCOMPARE(back->table, table);
        QCOMPARE(back->file, file);
        QCOMPARE(back->fields, fields);
    }

    void parseRefusesOtherFieldCounts()
    {
        // The literals are split because a hex escape takes every hex digit that follows: "\x01b"
        // would be the one character 0x1b, not character 1 and a "b".
        QVERIFY(!parseDragRecord(QByteArray("a\x01" "b")));
        QVERIFY(!parseDragRecord(QByteArray("a\x01" "b\x01" "c\x01" "d")));
        // This is also what the writer gives for a table it cannot carry, so such a drag is
        // refused on the reading side as well.
        QVERIFY(!parseDragRecord(QByteArray()));
    }

    // Each line a row remembering its source; every key column ticked; missing
    // fields empty; an empty line a row without a name.
    void fieldRows_data()
    {
        QTest::addColumn<QString>("fieldList"); // "~" TAB, "^" CR
        QTest::addColumn<QStringList>("rows");
        // The third field is the position in the key: a has 2 and b b has 1, and both get the "p"
        // flag. The default arrives twice, as the value to edit and as the stored one, so that a
        // later step can tell whether it was changed.
        QTest::newRow("composite key, not null, stored defaults")
            << "a~INTEGER~2~0~^b b~TEXT~1~1~'x'^c~REAL~0~0~datetime('now')"
            << QStringList{"+|a|INTEGER|p||a|2|", "+|b b|TEXT|pn|'x'|b b|1|'x'",
                           "+|c|REAL||datetime('now')|c|0|datetime('now')"};
        QTest::newRow("short line and empty line")
            << "a~TEXT^^b" << QStringList{"+|a|TEXT|||a|0|", "+||||||0|", "+|b||||b|0|"};
        QTest::newRow("not null only for 1") << "a~~0~0~^b~~0~~"
                                             << QStringList{"+|a||||a|0|", "+|b||||b|0|"};
    }

    void fieldRows()
    {
        QFETCH(QString, fieldList);
        QFETCH(QStringList, rows);
        // replace() works in place on the fetched copy, so the data row itself keeps its "~" and
        // "^".
        const QList<FieldDefinition> read =
            TableCopyTexts::fieldRows(fieldList.replace('~', '\t').replace('^', QChar(13)));
        QCOMPARE(specsOf(read), rows);
        // Each row remembers the type its column declares.
        for (const FieldDefinition& row : read)
            QCOMPARE(row.sourceType, row.type);
    }

    void copyTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("statement");
        QTest::newRow("one key column stays a column constraint")
            << "T" << QStringList{"+|id|INTEGER|p||id|1|", "+|n|TEXT||||0|"}
            << "CREATE TABLE [T] (id INTEGER PRIMARY KEY, n TEXT)";
        // The columns keep the order of the rows, but the key follows the positions: first name
        // has 1 and a has 2.
        QTest::newRow("key over two columns in key order, names quoted")
            << "my copy" << QStringList{"+|a|INTEGER|p||a|2|", "+|first name|TEXT|pn||first name|1|"}
            << "CREATE TABLE [my copy] (a INTEGER, [first name] TEXT NOT NULL, PRIMARY KEY([first name], a))";
        // Row b is ticked as key but not included, so its position 2 drops out. Positions 1 and 3
        // remain, and the gap does not matter.
        QTest::newRow("a key column left out")
            << "T" << QStringList{"+|a|INTEGER|p||a|1|", "-|b|TEXT|p||b|2|", "+|c|TEXT|p||c|3|"}
            << "CREATE TABLE [T] (a INTEGER, c TEXT, PRIMARY KEY(a, c))";
        // A key flag with position 0 marks a column that was not in the source's key. Sorting by
        // the bare number would put a before b; the expected key is (b, a).
        QTest::newRow("a newly ticked key column after the source's")
            << "T" << QStringList{"+|a|INTEGER|p||a|0|", "+|b|TEXT|p||b|1|"}
            << "CREATE TABLE [T] (a INTEGER, b TEXT, PRIMARY KEY(b, a))";
        // A default equal to the stored one is already SQL and goes in as it is, in parentheses
        // unless it is a keyword such as CURRENT_TIMESTAMP. Quoting it again would turn
        // datetime('now') into plain text.
        QTest::newRow("stored defaults unchanged")
            << "T" << QStringList{"+|a|TEXT||'it''s'|a|0|'it''s'", "+|b|REAL||0.5|b|0|0.5",
                                  "+|c|TEXT||datetime('now')|c|0|datetime('now')",
                                  "+|d|TEXT||CURRENT_TIMESTAMP|d|0|CURRENT_TIMESTAMP"}
            << "CREATE TABLE [T] (a TEXT DEFAULT ('it''s'), b REAL DEFAULT (0.5), c TEXT DEFAULT "
               "(datetime('now')), d TEXT DEFAULT CURRENT_TIMESTAMP)";
        // Here the default differs from the stored one, so it counts as typed text: it's becomes
        // 'it''s' and 7 in a TEXT column becomes '7', while current_date stays a bare keyword.
        QTest::newRow("typed defaults as the import writes them")
            << "T" << QStringList{"+|a|TEXT||it's|a|0|'x'", "+|b|TEXT||current_date|b|0|", "+|c|TEXT||7|c|0|"}
            << "CREATE TABLE [T] (a TEXT DEFAULT 'it''s', b TEXT DEFAULT current_date, c TEXT DEFAULT '7')";
    }

    void copyTable()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        QFETCH(QString, statement);
        QCOMPARE(FieldDefinitionTexts::copyTableStatement(table, fixture::fieldRows(rows), quote()), statement);
        // The descriptor carries the same statement.
        QCOMPARE(copyDescriptor(table, true, fixture::fieldRows(rows), quote(), keepsType()).createTable,
                 statement);
    }

    // A STRICT source gives a STRICT copy while every column of the copy keeps
    // the type its source column declares; left-out and renamed columns do not
    // count, nor does the letter case of a type.
    void strictCopy_data()
    {
        QTest::addColumn<bool>("strictSource");
        QTest::addColumn<bool>("withoutRowid");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("any"); // the included columns still of type ANY
        // These specs have a ninth field, the type the source column declares, which is compared
        // with the third.
        const QStringList kept{"+|id|INTEGER|p||id|1||INTEGER", "+|v|ANY|||v|0||ANY"};
        QTest::newRow("every type kept") << true << false << kept << ""
                                         << "CREATE TABLE [T] (id INTEGER PRIMARY KEY, v ANY) STRICT" << "v";
        QTest::newRow("without rowid too")
            << true << true << kept << ""
            << "CREATE TABLE [T] (id INTEGER PRIMARY KEY, v ANY) WITHOUT ROWID, STRICT" << "v";
        QTest::newRow("not a STRICT source") << false << false << kept << ""
                                             << "CREATE TABLE [T] (id INTEGER PRIMARY KEY, v ANY)" << "v";
        // Column v would count as changed, TEXT against ANY, but it is left out. The included
        // column differs from its source just in name and letter case, so STRICT stays.
        QTest::newRow("a column left out, one renamed, a type in other letters")
            << true << false
            << QStringList{"+|key|integer|p||id|1||INTEGER", "-|v|TEXT|||v|0||ANY"} << ""
            << "CREATE TABLE [T] ([key] integer PRIMARY KEY) STRICT" << "";
        QTest::newRow("a type changed")
            << true << false << QStringList{"+|id|INTEGER|p||id|1||INTEGER", "+|w|TEXT|||v|0||ANY"}
            << "w" << "CREATE TABLE [T] (id INTEGER PRIMARY KEY, w TEXT)" << "";
        // ANY would be a type of numeric affinity there: the column goes without one.
        QTest::newRow("another type changed, ANY left out")
            << true << false
            << QStringList{"+|id|INTEGER|p||id|1||INTEGER", "+|v|any|||v|0||ANY", "+|n|NUMERIC|||n|0||INT",
                           "-|u|ANY|||u|0||ANY"}
            << "n" << "CREATE TABLE [T] (id INTEGER PRIMARY KEY, v , n NUMERIC)" << "v";
        QTest::newRow("ANY of an ordinary source stays")
            << false << false << QStringList{"+|v|ANY|||v|0||ANY", "+|n|NUMERIC|||n|0||INT"} << "n"
            << "CREATE TABLE [T] (v ANY, n NUMERIC)" << "v";
    }

    void strictCopy()
    {
        QFETCH(bool, strictSource);
        QFETCH(bool, withoutRowid);
        QFETCH(QStringList, rows);
        QFETCH(QString, changed);
        QFETCH(QString, statement);
        QFETCH(QString, any);
        const QList<FieldDefinition> definitions = fixture::fieldRows(rows);
        // This looks at the rows alone and knows nothing of the source being STRICT, so the last
        // data row names n although no STRICT is at stake.
        QCOMPARE(changedTypeColumn(definitions), changed);
        QCOMPARE(anyColumns(definitions).join(','), any);
        // The two flags at the end are both bool, without rowid first and STRICT second; swapped
        // arguments would compile unnoticed.
        const CopyDescriptor d =
            copyDescriptor("T", true, definitions, quote(), keepsType(), withoutRowid, strictSource);
        QCOMPARE(d.createTable, statement);
        QCOMPARE(d.strict, statement.endsWith("STRICT"));
        QVERIFY(notStrictExplanation("w").contains("\"w\""));
        QVERIFY(!notStrictExplanation("w").contains("ANY"));
        QVERIFY(notStrictExplanation("n", {"v"}).contains("The column \"v\" of type ANY goes without a type"));
        QVERIFY(notStrictExplanation("n", {"v", "u"}).contains("The columns \"v\", \"u\" of type ANY go"));
    }

    // Each included row names its own source column, whatever happened to the
    // grid's rows.
    void insertSelect_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("sourceColumns");
        QTest::addColumn<QString>("statement");
        QTest::newRow("another file")
            << "src" << QStringList{"+|id|INTEGER|||id", "+|name|TEXT|||name"} << QStringList()
            << "INSERT INTO [new] (id, name) SELECT id, name FROM src.[old t]";
        // The grid has no row for a any more, so pairing by row number would read the wrong
        // columns. The row "renamed c" still reads c, and d reads order, which needs brackets as a
        // keyword.
        QTest::newRow("same file, first row removed, one unticked, one renamed")
            << "" << QStringList{"-|b|TEXT|||b", "+|renamed c|TEXT|||c", "+|d|TEXT|||order"}
            << QStringList{"a", "b", "c", "order"}
            << "INSERT INTO [new] ([renamed c], d) SELECT c, [order] FROM [old t]";
        // SELECT * would deliver a before z and put the values into each other's columns.
        QTest::newRow("reordered rows")
            << "" << QStringList{"+|z|TEXT|||z", "+|a|TEXT|||a"} << QStringList{"a", "z"}
            << "INSERT INTO [new] (z, a) SELECT z, a FROM [old t]";
        // With the same columns in the same order the short form is used. It pairs by position, so
        // the new name title does no harm, and ID matches id regardless of case.
        QTest::newRow("every source column in its place, one renamed")
            << "src" << QStringList{"+|id|INTEGER|||ID", "+|title|TEXT|||name"}
            << QStringList{"id", "name"} << "INSERT INTO [new] SELECT * FROM src.[old t]";
        QTest::newRow("a source column left out at the end")
            << "" << QStringList{"+|id|INTEGER|||id", "-|name|TEXT|||name"}
            << QStringList{"id", "name"} << "INSERT INTO [new] (id) SELECT id FROM [old t]";
        // SELECT * would bring total along, two values for a table of one column, and SQLite would
        // refuse the statement.
        QTest::newRow("a source column the grid does not list")
            << "" << QStringList{"+|id|INTEGER|||id"} << QStringList{"id", "total"}
            << "INSERT INTO [new] (id) SELECT id FROM [old t]";
        // An unticked row and a ticked one without a name both drop out. The answer is then an
        // empty text, not an INSERT with an empty column list.
        QTest::newRow("nothing included")
            << "" << QStringList{"-|a|TEXT|||a", "+||TEXT|||b"} << QStringList{"a", "b"} << "";
    }

    void insertSelect()
    {
        QFETCH(QString, schema);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, sourceColumns);
        QFETCH(QString, statement);
        QCOMPARE(insertSelectStatement("new", schema, "old t", fixture::fieldRows(rows), quote(), sourceColumns),
                 statement);
    }
};

// The generated main creates the application object before the tests run, which Qt requires before
// a window can be constructed. The include after it brings in the meta-object code for a Q_OBJECT
// class defined in a source file.
QTEST_MAIN(TestTableCopyTexts)
#include "tst_tablecopytexts.moc"
