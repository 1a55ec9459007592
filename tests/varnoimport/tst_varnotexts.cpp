/*
 * Checks the pure text functions of the VARNO import with data-driven tests: each _data method
 * fills a table of rows, and the method of the same name runs once per row. Replies are put
 * together from separator characters, passed to the parsers, and compared as lists or joined text.
 * Where the result is SQL, it also runs in one SQLite file that is created before the first test
 * and shared by the tests that need an engine. Tables made there are not dropped, so each new row
 * or test that creates one needs a table name of its own.
 */
#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
#include "support/varnofixtures.h"
#include "varnoimport/varnotexts.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace VARNOtoSQlite;

namespace {

// Table and field replies separate lines with CR and the pieces of a line with TAB. Record replies
// use character 1 after a value and character 2 after a record.
const QString CR(QChar(13));
const QString TAB(QChar(9));
const QString F1(QChar(1));
const QString F2(QChar(2));

// One FIELDS line: name, x, type, x, length.
QString line(const QString& name, const QString& type, const QString& length = QString())
{
    // An omitted length joins as an empty piece, so the line still has five pieces and ends with a
    // TAB.
    return QStringList{name, "x", type, "x", length}.join(TAB);
}

// The columns of a table as the engine declares them: "name type" joined by "|".
QString declaredColumns(SQLiteDatabase& db, const QString& table)
{
    // The table name is bound as a value, so a name with quotes or a semicolon needs no escaping
    // here.
    RecordSetPtr rs = db.selectSQL("SELECT name || ' ' || type FROM pragma_table_info(?)", {table});
    QStringList out;
    // A failed query may give no record set. The result is then empty and the caller's comparison
    // fails instead of the test crashing. Field indexes start at 1.
    for (; rs && !rs->eof(); rs->moveNext())
        out << rs->idxField(1).stringValue();
    return out.join('|');
}

} // namespace

// The VARNO import's texts: reading the server's replies and building the
// statements, checked against the engine where they are SQL.
class TestVarnoTexts : public QObject
{
    Q_OBJECT

private:
    // Declared before the database, so it is destroyed after it: the folder is removed only once
    // nothing uses the file in it.
    QTemporaryDir dir_;
    SQLiteDatabase db_;

private slots:
    void initTestCase()
    {
        // The path must be set before the file is created. If creation fails here, Qt Test runs
        // none of the test functions.
        db_.setDatabaseFile(dir_.filePath("texts.sqlite"));
        QVERIFY(db_.createDatabaseFile());
    }

    void cleanupTestCase() { db_.close(); }

    void tableNames_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("names");
        // The reply splits into T1, MenuItems, an empty piece and T2. The menu entry and the empty
        // piece drop out, the order stays.
        QTest::newRow("menu items and empty lines")
            << "T1" + CR + "MenuItems" + CR + CR + "T2" << QStringList{"T1", "T2"};
        QTest::newRow("menuitems in lower case, final CR") << "menuitems" + CR + "A" + CR << QStringList{"A"};
        // Table names are not trimmed and duplicates are not merged, unlike field names, which
        // lose their outer blanks.
        QTest::newRow("blanks kept, twice listed twice")
            << " Lead" + CR + "X" + CR + "X" << QStringList{" Lead", "X", "X"};
        QTest::newRow("empty") << QString() << QStringList{};
    }

    void tableNames()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, names);
        QCOMPARE(TableNames(reply), names);
    }

    void columnName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("column");
        // A reserved word in any case becomes its capitalised form plus an underscore, so "TEXT"
        // and "text" give the same column.
        QTest::newRow("TEXT") << "TEXT" << "Text_";
        QTest::newRow("text") << "text" << "Text_";
        QTest::newRow("ORDER") << "ORDER" << "Order_";
        QTest::newRow("order") << "order" << "Order_";
        QTest::newRow("update") << "update" << "Update_";
        QTest::newRow("Default") << "DEFAULT" << "Default_";
        QTest::newRow("Index") << "index" << "Index_";
        QTest::newRow("Alter") << "Alter" << "Alter_";
        // Only a whole name counts as a reserved word; one that merely begins with it stays as it
        // is.
        QTest::newRow("containing a word") << "Textbaustein" << "Textbaustein";
        QTest::newRow("Order Nr") << "Order Nr" << "Order_Nr";
        QTest::newRow("Kunden Nr") << "Kunden Nr" << "Kunden_Nr";
        QTest::newRow("Uebergabe Datum") << QString::fromUtf8("Übergabe Datum") << "Uebergabe_Datum";
        // Umlauts are spelled out but ß is kept, so "Größe" becomes "Groeße" and not "Groesse".
        QTest::newRow("Groesse keeps sharp s") << QString::fromUtf8("Größe") << QString::fromUtf8("Groeße");
        QTest::newRow("all umlauts") << QString::fromUtf8("äöüÄÖÜ") << "aeoeueAeOeUe";
        // Here the umlaut is an "a" followed by the combining mark U+0308. Only the
        // single-character umlauts are replaced, and the name is not normalised first.
        QTest::newRow("combining diaeresis stays") << QString::fromUtf8("La\u0308nge")
                                                   << QString::fromUtf8("La\u0308nge");
    }

    void columnName()
    {
        QFETCH(QString, name);
        QFETCH(QString, column);
        QCOMPARE(ColumnName(name), column);
    }

    void sqlType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("sql");
        QTest::newRow("Alpha 40") << "Alpha" << "40" << "VARCHAR(40)";
        // The length is read from its leading digits, so "12.9" gives 12. A text without leading
        // digits, such as "abc", counts as 0 and gives TEXT without a length.
        QTest::newRow("alpha 12.9") << "alpha" << "12.9" << "VARCHAR(12)";
        QTest::newRow("Alpha 0") << "Alpha" << "0" << "TEXT";
        QTest::newRow("Alpha empty") << "Alpha" << "" << "TEXT";
        QTest::newRow("Alpha abc") << "Alpha" << "abc" << "TEXT";
        QTest::newRow("Alpha negative") << "Alpha" << "-5" << "VARCHAR(-5)";
        // Twenty digits exceed a 64-bit integer. The column falls back to TEXT instead of getting
        // a wrapped length.
        QTest::newRow("Alpha far too long") << "Alpha" << "99999999999999999999" << "TEXT";
        QTest::newRow("Text") << "Text" << "40" << "TEXT";
        QTest::newRow("Zahl") << "ZAHL" << "" << "REAL";
        QTest::newRow("ganzzahl") << "ganzzahl" << "" << "INTEGER";
        QTest::newRow("GANZZAHL") << "GANZZAHL" << "" << "INTEGER";
        QTest::newRow("Datum") << "Datum" << "" << "TEXT";
        QTest::newRow("Uhrzeit") << "Uhrzeit" << "" << "TEXT";
        QTest::newRow("Boolean") << "Boolean" << "" << "INTEGER";
        QTest::newRow("Bild") << "Bild" << "" << "BLOB";
        QTest::newRow("BLOB") << "blob" << "" << "BLOB";
        // A type that is not known becomes TEXT, and its length is ignored.
        QTest::newRow("Zeit") << "Zeit" << "8" << "TEXT";
        QTest::newRow("empty") << "" << "" << "TEXT";
    }

    void sqlType()
    {
        QFETCH(QString, type);
        QFETCH(QString, length);
        QFETCH(QString, sql);
        // The type and length pass through a whole FIELDS line, so the row also tests their
        // parsing. An empty type must still yield a field.
        const QList<FieldDefinition> fields = FieldDefinitions(line("F", type, length));
        QCOMPARE(fields.size(), 1);
        QCOMPARE(SqlType(fields.first().serverType, fields.first().length), sql);
    }

    // A FIELDS reply becomes the CREATE TABLE text, and the engine takes it (or
    // refuses it) as the mirrored table.
    void createTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("columns"); // as the engine declares them; empty: refused
        // Six lines give four columns. The TAB-led line has an empty name and the "  " line a
        // blank one, so both are skipped. The blanks around Text, Alpha and 40 are trimmed before
        // the name is rewritten and the type chosen.
        QTest::newRow("types, rewriting, blank and TAB-led lines skipped")
            << "Kunden"
            << line("Nummer", "Ganzzahl") + CR + line(" Text ", " Alpha ", " 40 ") + CR + TAB + "x" + TAB
                   + "Alpha" + CR + line("  ", "Zahl") + CR + line("Kunden Nr", "Zahl") + CR
                   + line(QString::fromUtf8("Länge"), "Bild") + CR
            << QString::fromUtf8("CREATE TABLE \"Kunden\" (rowid INTEGER PRIMARY KEY, VARNOuuid TEXT,"
                                 "\"Nummer\" INTEGER,\"Text_\" VARCHAR(40),\"Kunden_Nr\" REAL,\"Laenge\" BLOB)")
            << "rowid INTEGER|VARNOuuid TEXT|Nummer INTEGER|Text_ VARCHAR(40)|Kunden_Nr REAL|Laenge BLOB";
        // Without any field the statement is still complete, because the two fixed columns are
        // always written.
        QTest::newRow("no field") << "Leer" << CR + CR
                                  << "CREATE TABLE \"Leer\" (rowid INTEGER PRIMARY KEY, VARNOuuid TEXT)"
                                  << "rowid INTEGER|VARNOuuid TEXT";
        // The quote inside the name is doubled, which keeps the semicolon within the quoted
        // identifier instead of ending the statement.
        QTest::newRow("odd table name")
            << "A\"b; c" << line("x", "")
            << "CREATE TABLE \"A\"\"b; c\" (rowid INTEGER PRIMARY KEY, VARNOuuid TEXT,\"x\" TEXT)"
            << "rowid INTEGER|VARNOuuid TEXT|x TEXT";
        QTest::newRow("quote in a field name")
            << "Q" << line("a\"b", "Text")
            << "CREATE TABLE \"Q\" (rowid INTEGER PRIMARY KEY, VARNOuuid TEXT,\"a\"\"b\" TEXT)"
            << "rowid INTEGER|VARNOuuid TEXT|a\"b TEXT";
        // Text is rewritten to Text_, which the second field already bears. The statement is built
        // with both, and it is the engine that refuses it.
        QTest::newRow("Text and Text_ collide")
            << "Doppelt" << line("Text", "Text") + CR + line("Text_", "Text")
            << "CREATE TABLE \"Doppelt\" (rowid INTEGER PRIMARY KEY, VARNOuuid TEXT,\"Text_\" TEXT,"
               "\"Text_\" TEXT)"
            << "";
        // SQLite compares column names without regard to case, so varnouuid clashes with
        // VARNOuuid.
        QTest::newRow("a field named like the identifier column")
            << "Uuid" << line("varnouuid", "Text")
            << "CREATE TABLE \"Uuid\" (rowid INTEGER PRIMARY KEY, VARNOuuid TEXT,\"varnouuid\" TEXT)"
            << "";
    }

    void createTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, reply);
        QFETCH(QString, sql);
        QFETCH(QString, columns);
        QCOMPARE(CreateTableStatement(table, FieldDefinitions(reply)), sql);
        // A mismatch above leaves the function, so the text run here equals the generated one.
        const bool created = db_.sqlExecute(sql);
        QCOMPARE(created, !columns.isEmpty());
        // A refusal must come from the doubled column. Without the check of the message, a syntax
        // error or an already existing table would pass as well.
        if (created)
            QCOMPARE(declaredColumns(db_, table), columns);
        else
            QVERIFY(db_.errorMessage().contains("duplicate column name"));
    }

    void unknownField()
    {
        // The marker is found in any case and anywhere in the reply, here after a TAB.
        QVERIFY(ReportsUnknownField("a" + TAB + "#feld UNBEKANNT#"));
        QVERIFY(!ReportsUnknownField("#Feld bekannt#"));
    }

    void fieldLists_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("serverFields");
        QTest::addColumn<QString>("columns");
        // The server keeps its own spelling, only trimmed, while the columns are rewritten.
        // VARNOuuid comes first in the columns, so server field 1 (Nummer) belongs to column 2.
        QTest::newRow("names rewritten for the columns only")
            << line("Nummer", "Ganzzahl") + CR + line("Order", "Text") + CR + TAB + "x" + CR
                   + line(" Kunden Nr ", "Text") + CR + line(QString::fromUtf8("Länge"), "Zahl")
            << QString::fromUtf8("Nummer,Order,Kunden Nr,Länge") << "VARNOuuid,Nummer,Order_,Kunden_Nr,Laenge";
        // A line without a TAB is taken whole as the name.
        QTest::newRow("line without TAB") << "Name" << "Name" << "VARNOuuid,Name";
        QTest::newRow("no field") << CR << "" << "VARNOuuid";
    }

    void fieldLists()
    {
        QFETCH(QString, reply);
        QFETCH(QString, serverFields);
        QFETCH(QString, columns);
        const QStringList names = ServerFieldNames(reply);
        QCOMPARE(names.join(','), serverFields);
        QCOMPARE(ColumnNames(names).join(','), columns);
    }

    // A table can take kMaxServerFields server fields beside rowid and VARNOuuid:
    // the lists stop one past that, which tells the caller to refuse the reply.
    void fieldListsStopPastTheColumnLimit_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("read");
        QTest::newRow("as many as a table takes") << kMaxServerFields << kMaxServerFields;
        QTest::newRow("one more") << kMaxServerFields + 1 << kMaxServerFields + 1;
        // 5000 lines must give the same size as one line too many, which shows that reading stops
        // there.
        QTest::newRow("far more") << 5000 << kMaxServerFields + 1;
    }
    void fieldListsStopPastTheColumnLimit()
    {
        QFETCH(int, lines);
        QFETCH(int, read);
        QStringList reply;
        for (int i = 1; i <= lines; ++i)
            reply << line(QString("F%1").arg(i), "Alpha", "10");
        QCOMPARE(ServerFieldNames(reply.join(CR)).size(), read);
        const QList<FieldDefinition> fields = FieldDefinitions(reply.join(CR));
        QCOMPARE(fields.size(), read);
        // The fields are numbered from 1, so the last one read must be F followed by the size.
        // This proves that the first fields are kept, in order and without gaps.
        QCOMPARE(fields.last().column, QString("F%1").arg(read));
        QCOMPARE(fields.last().length, qint64(10));
    }

    // A small gzip reply may inflate to millions of separators. Splitting it makes
    // no piece per separator: within 512 MB above what the process uses, 40
    // million of them (a list of their pieces alone would take 960 MB) give no
    // table, no field and no record, and a record of 40 million empty fields is
    // measured without being split.
    void separatorFloodsSplitInBoundedMemory()
    {
        // The large texts are built before the limit is set, so their own memory counts as already
        // used and not against the 512 MB.
        const QString crs(40000000, QChar(13));
        const QString recordEnds(40000000, QChar(2));
        const QString wideRecord = "u1" + QString(40000000, QChar(1));
        QStringList tables;
        QStringList names;
        QList<FieldDefinition> fields;
        int records = 0;
        // Starting at -1 keeps a measurement that never happened apart from a measured 0.
        qsizetype widest = -1;
        qsizetype noRecord = -1;
        {
            // The limit lives only in this block. The results are declared outside it so that the
            // checks run after it has ended.
            fixture::AddressSpaceLimit limit(qint64(512) << 20);
            if (!limit.why().isEmpty())
                QSKIP(qPrintable(limit.why()));
            tables = TableNames(crs);
            names = ServerFieldNames(crs);
            fields = FieldDefinitions(crs);
            // Between the characters 2 there are only empty elements, so the callback must not run
            // at all.
            ForEachRecord(recordEnds, [&](const QStringList&) { ++records; });
            noRecord = WidestRecord(recordEnds);
            widest = WidestRecord(wideRecord);
        }
        QVERIFY(tables.isEmpty());
        QVERIFY(names.isEmpty());
        QVERIFY(fields.isEmpty());
        QCOMPARE(records, 0);
        QCOMPARE(noRecord, qsizetype(0));
        // 40,000,000 characters 1 give exactly that width: the last one closes a value and does
        // not open another.
        QCOMPARE(widest, qsizetype(40000000));
    }

    void recordCount_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<qint64>("count");
        QTest::newRow("250") << "250" << qint64(250);
        // Reading stops at the first character that is no digit, so "12.9" gives 12 and "1e3"
        // gives 1.
        QTest::newRow("12.9") << "12.9" << qint64(12);
        QTest::newRow("leading blanks and line end") << "  7\r" << qint64(7);
        QTest::newRow("exponent cut") << "1e3" << qint64(1);
        QTest::newRow("empty") << "" << qint64(0);
        // A reply without a leading number gives 0, so the count alone cannot tell an error from
        // an empty table.
        QTest::newRow("error reply") << "FEHLER: Tabelle unbekannt" << qint64(0);
        QTest::newRow("negative") << "-4" << qint64(-4);
        QTest::newRow("largest") << "2147483647" << qint64(2147483647);
        // The largest count is 2^31 - 1. Anything above gives 0 and is not cut down to the bound.
        QTest::newRow("above the bound") << "2147483648" << qint64(0);
        QTest::newRow("far too long") << "123456789012345678901234567890" << qint64(0);
    }

    void recordCount()
    {
        QFETCH(QString, reply);
        QFETCH(qint64, count);
        QCOMPARE(RecordCount(reply), count);
    }

    // The blocks a count is fetched in, as range texts, and the progress text of
    // the last request.
    void blocks_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QStringList>("ranges"); // empty: one request without range
        QTest::addColumn<QString>("lastProgress");
        // A count equal to the block size still fits into one request; blocks start at one more.
        QTest::newRow("100") << "T" << qint64(100) << QStringList{} << "100 T loading...";
        // The last range is not shortened to the count: 101 records ask for 101-200.
        QTest::newRow("101") << "T" << qint64(101) << QStringList{"1-100", "101-200"} << "101 T load 101-200...";
        QTest::newRow("200") << "T" << qint64(200) << QStringList{"1-100", "101-200"} << "200 T load 101-200...";
        QTest::newRow("250") << "T" << qint64(250) << QStringList{"1-100", "101-200", "201-300"}
                             << "250 T load 201-300...";
        // This table is fetched in blocks of 10, whatever the case of its name, so 25 records take
        // three blocks.
        QTest::newRow("BILDKATALOG 25") << "BILDKATALOG" << qint64(25) << QStringList{"1-10", "11-20", "21-30"}
                                        << "25 BILDKATALOG load 21-30...";
        QTest::newRow("Bildkatalog 10") << "Bildkatalog" << qint64(10) << QStringList{}
                                        << "10 Bildkatalog loading...";
        QTest::newRow("12") << "T" << qint64(12) << QStringList{} << "12 T loading...";
    }

    void blocks()
    {
        QFETCH(QString, table);
        QFETCH(qint64, count);
        QFETCH(QStringList, ranges);
        QFETCH(QString, lastProgress);
        const int size = BlockSize(table);
        const qint64 blocks = BlockCount(count, size);
        QStringList got;
        // This text stands for a single request. With several blocks the loop replaces it each
        // time, leaving that of the last block.
        QString progress = OneRequestProgressText(count, table);
        if (count > size) {
            for (qint64 k = 1; k <= blocks; ++k) {
                // Ranges start at 1 and include both ends: with size 100, block 3 runs from 2 *
                // 100 + 1 = 201 to 300.
                got << RangeText((k - 1) * size + 1, k * size);
                progress = BlockProgressText(count, table, (k - 1) * size + 1, k * size);
            }
        } else {
            QCOMPARE(blocks, qint64(1));
        }
        QCOMPARE(got, ranges);
        QCOMPARE(progress, lastProgress);
    }

    void records_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("values"); // one values list per record
        QTest::newRow("three records, closing character 2")
            << "u1" + F1 + "a" + F1 + F2 + "u2" + F1 + "b" + F1 + F2 + "u3" + F1 + "c" + F1 + F2
            << QStringList{"'u1','a'", "'u2','b'", "'u3','c'"};
        QTest::newRow("without closing character 2")
            << "u1" + F1 + "a" + F1 + F2 + "u2" + F1 + "b" + F1 << QStringList{"'u1','a'", "'u2','b'"};
        // Two character 2 in a row enclose an empty element, which is no record. An identifier of
        // blanks drops its whole record, whereas u2 keeps its empty value as ''.
        QTest::newRow("empty elements and a blank identifier skipped")
            << F2 + "u1" + F1 + "a" + F1 + F2 + F2 + "   " + F1 + "x" + F1 + F2 + "u2" + F1 + F1 + F2
            << QStringList{"'u1','a'", "'u2',''"};
        QTest::newRow("element without character 1 skipped")
            << "u1" + F1 + "a" + F1 + F2 + "\n" + F2 + "stray" << QStringList{"'u1','a'"};
        // A quote inside a value would end it early in the quoted list, so each one is replaced by
        // the marker, in the identifier too.
        QTest::newRow("single quotes become the marker")
            << "u'1" + F1 + "O'Brien" + F1 << QStringList{"'u#*@039*#1','O#*@039*#Brien'"};
        // Only a closing character 1 is removed. Cutting the last character unseen would turn
        // "abc" into "ab".
        QTest::newRow("last field without character 1 kept whole")
            << "u1" + F1 + "abc" << QStringList{"'u1','abc'"};
        QTest::newRow("empty reply") << QString() << QStringList{};
    }

    void records()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, values);
        QStringList got;
        // Each record is turned into its quoted values list, so one comparison covers the values
        // and how they are grouped into records.
        for (const QStringList& record : Records(reply))
            got << ValuesList(record);
        QCOMPARE(got, values);
    }

    // The INSERT binds one parameter per value; the engine refuses a record whose
    // number of values differs from the columns, which the error text reports.
    void insert()
    {
        // The third name holds a quote and a comma, so the test fails if names are joined without
        // quoting each one.
        const QStringList columns{"VARNOuuid", "Nummer", "Na\"me,x"};
        QCOMPARE(InsertStatement("Ta\"b", columns, 3),
                 QString("INSERT INTO \"Ta\"\"b\" (\"VARNOuuid\",\"Nummer\",\"Na\"\"me,x\") VALUES (?,?,?)"));
        QVERIFY(db_.sqlExecute("CREATE TABLE \"Ta\"\"b\" (rowid INTEGER PRIMARY KEY, VARNOuuid TEXT,"
                               "\"Nummer\" INTEGER,\"Na\"\"me,x\" TEXT)"));
        // The last value looks like SQL but is bound, so it must come back from the SELECT below
        // unchanged.
        QVERIFY(db_.sqlExecute(InsertStatement("Ta\"b", columns, 3), {"u1", "7", "x'); DROP TABLE t; --"}));
        // typeof shows that the column's INTEGER affinity has stored the text "7" as a number.
        QCOMPARE(db_.selectSQL("SELECT \"Na\"\"me,x\" || '|' || typeof(Nummer) FROM \"Ta\"\"b\"")
                     ->idxField(1)
                     .stringValue(),
                 QString("x'); DROP TABLE t; --|integer"));
        // Two placeholders face three columns, so the engine refuses the statement. The checks
        // below read the message of this failure, so no other statement may come between.
        QVERIFY(!db_.sqlExecute(InsertStatement("Ta\"b", columns, 2), {"u2", "8"}));
        const QString text = InsertErrorText("Ta\"b", "u2", db_.errorMessage(), columns, ValuesList({"u2", "8"}));
        QCOMPARE(text, "Fehler in Tabelle: Ta\"b, Datensatz Nummer: u2, Methode: Datenbank.INSERT, Fehler: "
                           + db_.errorMessage() + CR + CR + "VARNOuuid,Nummer,Na\"me,x" + CR + CR + "'u2','8'");
        QVERIFY(db_.errorMessage().contains("2 values for 3 columns"));
    }
};

// The class is defined in a .cpp file, so the generated moc code has to be included after it for
// its slots to be found.
QTEST_MAIN(TestVarnoTexts)
#include "tst_varnotexts.moc"
