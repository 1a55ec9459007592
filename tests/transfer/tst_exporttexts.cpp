/*
 * Feeds values to the ExportTexts functions and compares the text they build with the exact
 * expected text, from a single CSV field up to a line, a JSON object, a file name and a
 * descriptor. A function ending in _data fills a table, and the slot without that ending runs once
 * for each of its rows. The appending functions write into a byte array owned by the test, so no
 * export file is needed. The descriptor also makes the way back: its first field must yield the
 * format it came from.
 */
#include "app/filetypes.h"
#include "transfer/exporttexts.h"

#include <QtTest>

using ExportTexts::Format;
// Makes the enum known to QVariant, which carries the Format columns from addColumn to QFETCH.
Q_DECLARE_METATYPE(ExportTexts::Format)

// The lines, fields and names the grid export writes, byte for byte.
class TestExportTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FileTypes::_Initialize(); }

    // A CSV field is quoted whatever it holds, even when empty, and a double quote inside it is
    // doubled.
    void csvField_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("empty") << "" << "\"\"";
        QTest::newRow("plain") << "abc" << "\"abc\"";
        QTest::newRow("quote inside") << "he said \"hi\"" << "\"he said \"\"hi\"\"\"";
        // Two quotes are doubled to four, and the enclosing pair makes six.
        QTest::newRow("only quotes") << "\"\"" << "\"\"\"\"\"\"";
        QTest::newRow("delimiters and line ends stay")
            << "a,b;c\r\nd\te" << "\"a,b;c\r\nd\te\"";
        QTest::newRow("letters beyond ASCII") << "Grüße \"€\"" << "\"Grüße \"\"€\"\"\"";
    }
    void csvField()
    {
        QFETCH(QString, value);
        QFETCH(QString, field);
        // The buffer starts with a byte of its own, so a function that overwrote or cleared it
        // instead of appending would fail.
        QByteArray out("x");
        ExportTexts::appendCsvField(out, value.toUtf8());
        QCOMPARE(QString::fromUtf8(out), "x" + field);
    }

    void jsonString_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("json");
        QTest::newRow("empty") << "" << "\"\"";
        QTest::newRow("quote and backslash") << "a\"b\\c" << "\"a\\\"b\\\\c\"";
        QTest::newRow("short forms") << "\b\f\n\r\t" << "\"\\b\\f\\n\\r\\t\"";
        QTest::newRow("other controls") << QString("\x01x\x1f") << "\"\\u0001x\\u001f\"";
        // Built from a QChar because a plain literal would end at the NUL and give an empty
        // string.
        QTest::newRow("NUL") << QString(QChar(0)) << "\"\\u0000\"";
        // A lone control character keeps its value, escaped like any other.
        QTest::newRow("lone TAB") << "\t" << "\"\\t\"";
        QTest::newRow("DEL and slash pass") << "\x7f/" << "\"\x7f/\"";
        QTest::newRow("letters beyond ASCII") << "Grüße €😀" << "\"Grüße €😀\"";
    }
    void jsonString()
    {
        QFETCH(QString, value);
        QFETCH(QString, json);
        QByteArray out;
        ExportTexts::appendJsonString(out, value.toUtf8());
        QCOMPARE(QString::fromUtf8(out), json);
    }

    void delimitedLine_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("line");
        // One value with a quote, one empty and one with a comma, shared by three formats: TAB
        // quotes just the first, while both CSV formats quote all three. Each expected line ends
        // in a lone CR.
        const QStringList values = {"a\"b", "", "c,d"};
        // TAB: quoted only for a TAB, a double quote, CR or LF, as Python's csv
        // writes QUOTE_MINIMAL; anything else, spaces and commas included, bare.
        QTest::newRow("TAB quotes a quote") << Format::Text << values << "\"a\"\"b\"\t\tc,d\r";
        QTest::newRow("TAB quotes TAB, CR, LF")
            << Format::Text << QStringList{"a\tb", "c\rd", "e\nf", "g\r\nh"}
            << "\"a\tb\"\t\"c\rd\"\t\"e\nf\"\t\"g\r\nh\"\r";
        QTest::newRow("TAB leaves the rest bare")
            << Format::Text << QStringList{" sp ", "a,b;c", "Grüße", "x'y"}
            << " sp \ta,b;c\tGrüße\tx'y\r";
        // A line of one empty value would be a blank line, which readers skip.
        QTest::newRow("TAB lone empty value") << Format::Text << QStringList{""} << "\"\"\r";
        // The TAB between the two values already keeps the line from being blank, so neither needs
        // quotes, unlike the lone empty value above.
        QTest::newRow("TAB empty values beside others")
            << Format::Text << QStringList{"", ""} << "\t\r";
        QTest::newRow("comma quoted") << Format::CommaCsv << values << "\"a\"\"b\",\"\",\"c,d\"\r";
        QTest::newRow("semicolon quoted")
            << Format::SemicolonCsv << values << "\"a\"\"b\";\"\";\"c,d\"\r";
        QTest::newRow("one value") << Format::CommaCsv << QStringList{"x"} << "\"x\"\r";
    }
    void delimitedLine()
    {
        QFETCH(Format, format);
        QFETCH(QStringList, values);
        QFETCH(QString, line);
        QList<QByteArray> bytes;
        // The views point into the buffers held by bytes and own nothing, so that list must stay
        // alive and unchanged until the line has been appended.
        QList<QByteArrayView> views;
        for (const QString& v : values)
            bytes << v.toUtf8();
        for (const QByteArray& b : bytes)
            views << b;
        QByteArray out;
        ExportTexts::appendDelimitedLine(out, format, views.constData(), int(views.size()));
        QCOMPARE(QString::fromUtf8(out), line);
    }

    // Members joined as the export joins them into an object.
    void jsonObject()
    {
        // An empty column name becomes Key, and two of them give the same key twice, which the
        // object keeps as separate members. The last key skips jsonKey to show that
        // appendJsonMember does the escaping itself.
        const QByteArray keys[] = {ExportTexts::jsonKey("id").toUtf8(),
                                   ExportTexts::jsonKey("").toUtf8(),
                                   ExportTexts::jsonKey("").toUtf8(), QByteArray("a\"b")};
        const QByteArray values[] = {"1", "x", "", "\\"};
        // Expects one flag for each of the four members, since nulls.at(i) must stay in range. The
        // comma goes before every member but the first.
        const auto object = [&](const QList<bool>& nulls) {
            QByteArray out("{");
            for (int i = 0; i < 4; ++i) {
                if (i > 0)
                    out.append(',');
                ExportTexts::appendJsonMember(out, keys[i], values[i], nulls.at(i));
            }
            return out + '}';
        };
        // Values are written as JSON strings even when they look like numbers, and an empty text
        // stays "" as long as its flag does not say NULL.
        QCOMPARE(object({false, false, false, false}),
                 QByteArray("{\"id\":\"1\",\"Key\":\"x\",\"Key\":\"\",\"a\\\"b\":\"\\\\\"}"));
        // NULL values are null, whatever text stands beside them.
        QCOMPARE(object({false, true, true, false}),
                 QByteArray("{\"id\":\"1\",\"Key\":null,\"Key\":null,\"a\\\"b\":\"\\\\\"}"));
    }

    void proposedFileName_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("text") << Format::Text << "Orders" << "Orders Export.txt" << "txt";
        QTest::newRow("comma") << Format::CommaCsv << "Orders" << "Orders Export.csv" << "csv";
        QTest::newRow("semicolon") << Format::SemicolonCsv << "my table" << "my table Export.csv"
                                   << "csv";
        QTest::newRow("json") << Format::Json << "Orders" << "Orders Export.json" << "json";
        // Slash and backslash each turn into an underscore, so a table name cannot lead into
        // another folder; spaces, as in "my table", are kept.
        QTest::newRow("separator in the name") << Format::Text << "a/b\\c" << "a_b_c Export.txt"
                                               << "txt";
    }
    void proposedFileName()
    {
        QFETCH(Format, format);
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QCOMPARE(ExportTexts::proposedFileName(table, format), name);
        // The name and the file type are worked out by separate functions; this ties them
        // together, as the type must accept the suffix proposed for the same format.
        QVERIFY(ExportTexts::fileType(format).accepts("x." + suffix));
    }

    void descriptorText_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("utf8");
        // Three fields, each closed by character 1: the delimiter (here TAB), the header flag and
        // the encoding. The flag is spelled \x31 because a plain 1 after \x01 would be read as
        // part of that hex escape.
        QTest::newRow("initial choices")
            << Format::Text << true << "UTF8" << QByteArray("\x09\x01\x31\x01UTF8\x01");
        // The literal is split after \x01 for the same reason: the 0 that follows would otherwise
        // extend the escape.
        QTest::newRow("semicolon, no header, ISOLatin9")
            << Format::SemicolonCsv << false << "ISOLatin9 (ISO 8859-15)"
            << QByteArray(";\x01" "0\x01ISOLatin9 (ISO 8859-15)\x01");
        QTest::newRow("JSON keeps the flag")
            << Format::Json << true << "UTF16" << QByteArray("JSON\x01" "1\x01UTF16\x01");
    }
    void descriptorText()
    {
        QFETCH(Format, format);
        QFETCH(bool, header);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, utf8);
        ExportDescriptor d;
        d.format = format;
        d.header = header;
        d.encoding = encoding;
        QCOMPARE(d.text().toUtf8(), utf8);
        // Cuts the text at the first character 1, so for the TAB format the field is the TAB
        // itself.
        const QString field1 = d.text().section(QChar(1), 0, 0);
        QCOMPARE(ExportTexts::formatFromField(field1), std::optional<Format>(format));
    }

    void unknownFormatField()
    {
        // The field has to match exactly: "json" is refused although "JSON" is what the descriptor
        // writes, and so is the word TAB in place of the character. Each refusal is an empty
        // optional, not a fallback format.
        for (const char* field : {"", "TAB", "json", ",,", " "})
            QVERIFY2(!ExportTexts::formatFromField(field), field);
    }
};

QTEST_MAIN(TestExportTexts)
#include "tst_exporttexts.moc"
