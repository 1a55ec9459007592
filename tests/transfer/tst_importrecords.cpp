/*
 * Checks how delimited text is taken apart for an import: line end, sample line and delimiter are
 * detected, records and fields are split, file bytes are decoded, and the messages about what a
 * run lost are worded. The table-driven tests pair a data slot that builds rows with a slot that
 * compares one row. The splitting and detection rows run on the whole text and again in pieces of
 * one and two characters, because the incremental classes must give the same result wherever a
 * piece ends. Two helpers drive the reader and the finders in the order they need: feed until the
 * text or the search ends, then finish.
 */
#include "app/textencodings.h"
#include "transfer/importfile.h"
#include "transfer/importrecords.h"
#include "transfer/importtexts.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ImportRecords;

namespace {

using Records = QList<QStringList>;

// Every record of the text, fed in pieces of `step` characters.
Records readAll(RecordReader& reader, const QString& text, int step)
{
    // Records are drained before more text is fed, so a piece holding several records gives them
    // all up first. A false from next() means only that the text so far completes no further
    // record; the end is known after finish(). The step must be positive, or the position would
    // never advance.
    Records out;
    qsizetype at = 0;
    while (true) {
        if (reader.next()) {
            QStringList record;
            // The bound is count(), the number of fields in the current record, and not the size
            // of what fields() returns.
            for (int i = 0; i < reader.count(); ++i)
                record << reader.fields()[size_t(i)];
            out << record;
            continue;
        }
        if (at >= text.size()) {
            reader.finish();
            // The last record may have no line end, as in "a:b\nc:d", or an open quote. Such a
            // record comes out only after finish(), so next() has to be asked again here.
            while (reader.next()) {
                QStringList record;
                for (int i = 0; i < reader.count(); ++i)
                    record << reader.fields()[size_t(i)];
                out << record;
            }
            return out;
        }
        reader.feed(text.mid(at, step));
        at += step;
    }
}

// Uses a fresh reader for each call, so no position or open quote carries over from one step size
// to the next.
Records readAll(const QString& text, QChar delimiter, const QString& lineEnd, int step)
{
    RecordReader reader(delimiter, lineEnd);
    return readAll(reader, text, step);
}

// The line end and sample line of a text fed in pieces of `step` characters.
QPair<QString, QString> detectInPieces(const QString& text, int step)
{
    LineEndFinder lineEnd;
    // The work happens in the loop condition: feed() returns true once the line end is known, and
    // the rest of the text is then not fed. The last mid() may be shorter than the step.
    for (qsizetype at = 0; at < text.size() && !lineEnd.feed(QStringView(text).mid(at, step)); at += step) {
    }
    // Called even when feed() has already succeeded. It is needed for a text whose answer depends
    // on its end, such as "x\r", where an LF could still have followed the CR.
    lineEnd.finish();
    SampleLineFinder sample(lineEnd.lineEnd());
    // The second search starts again at the beginning, because the sample line finder must be
    // given the line end when it is constructed.
    for (qsizetype at = 0; at < text.size() && !sample.feed(QStringView(text).mid(at, step)); at += step) {
    }
    sample.finish();
    return {lineEnd.lineEnd(), sample.line()};
}

// True only if the file opened and took every byte. The file object closes on return, so the bytes
// are written out before a reader opens the path.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

constexpr int kMiB = 1 << 20;

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data runs first and supplies the
// rows, and the slot of the same name without that ending then runs once per row, fetching columns
// by name.
class TestImportRecords : public QObject
{
    Q_OBJECT

private slots:
    // The line end is an input here, not something detected, so these rows test the splitting
    // alone. The delimiter column is a string of which only the first character is used.
    void records_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<Records>("expected");

        const QString lf = QStringLiteral("\n");
        const QString crlf = QStringLiteral("\r\n");
        QTest::newRow("plain fields, CR LF") << "a,b,c\r\n1,2,3\r\n" << "," << crlf
                                             << Records{{"a", "b", "c"}, {"1", "2", "3"}};
        QTest::newRow("quoted comma") << "1,\"x, y\",3\n" << "," << lf
                                      << Records{{"1", "x, y", "3"}};
        QTest::newRow("every field quoted") << "\"a\",\"b\",\"c\"\n" << "," << lf
                                            << Records{{"a", "b", "c"}};
        QTest::newRow("only the last field quoted") << "a,b,\"c d\"\n" << "," << lf
                                                    << Records{{"a", "b", "c d"}};
        // Inside the quotes each pair "" gives one quote and the field stays open. In the three
        // quotes after hi, the first two are such a pair and the third closes the field.
        QTest::newRow("doubled quote is one quote") << "1,\"say \"\"hi\"\"\",2\n" << "," << lf
                                                    << Records{{"1", "say \"hi\"", "2"}};
        // The two quotes after a form a pair, so the field is still open at the comma, which
        // becomes text. A splitter that took quote plus comma as the end of the field would give
        // three fields here.
        QTest::newRow("quote before delimiter inside quotes")
            << "\"a\"\",b\",c\n" << "," << lf << Records{{"a\",b", "c"}};
        QTest::newRow("line break inside quotes continues the record")
            << "1,\"two\r\nlines\",3\r\n4,5,6\r\n" << "," << crlf
            << Records{{"1", "two\r\nlines", "3"}, {"4", "5", "6"}};
        QTest::newRow("comment line inside quotes is text")
            << "1,\"a\n# not a comment\",2\n" << "," << lf
            << Records{{"1", "a\n# not a comment", "2"}};
        QTest::newRow("empty quoted field") << "a,\"\",c\n" << "," << lf << Records{{"a", "", "c"}};
        QTest::newRow("leading empty field before quoted") << ",\"x\"\n" << "," << lf
                                                           << Records{{"", "x"}};
        // A quote opens a quoted field only as the field's first character. Here it comes after
        // ab, so the comma still separates.
        QTest::newRow("quote inside an unquoted field stays") << "ab\"c,d\n" << "," << lf
                                                              << Records{{"ab\"c", "d"}};
        // The closing quote ends the quoting but not the field: what follows up to the delimiter
        // is appended, so "ab" and c give abc.
        QTest::newRow("text after the closing quote is kept") << "\"ab\"c,d\n" << "," << lf
                                                               << Records{{"abc", "d"}};
        // A record has one field more than it has delimiters, so nothing is dropped at the end:
        // three commas, four fields.
        QTest::newRow("three delimiters give four empty fields") << ",,,\n" << "," << lf
                                                                 << Records{{"", "", "", ""}};
        QTest::newRow("semicolon: a comma stays in its field")
            << "\"a\",b;\"c;d\";e\n" << ";" << lf << Records{{"a,b", "c;d", "e"}};
        // Empty lines and lines beginning with # give no record at all, not a record with one
        // empty field.
        QTest::newRow("empty and comment lines skipped at record starts")
            << "\n# note\na|b\n\n#x|y\nc|d" << "|" << lf << Records{{"a", "b"}, {"c", "d"}};
        QTest::newRow("no line end after the last record") << "a:b\nc:d" << ":" << lf
                                                           << Records{{"a", "b"}, {"c", "d"}};
        // Only the given line end separates records. With CR LF, the lone LF between b and c is
        // ordinary text, even outside quotes.
        QTest::newRow("bare LF inside a CR LF file stays in the field")
            << "a,b\nc\r\nd,e\r\n" << "," << crlf << Records{{"a", "b\nc"}, {"d", "e"}};
        QTest::newRow("CR line ends") << "a,b\rc,d\r" << "," << "\r" << Records{{"a", "b"}, {"c", "d"}};
        // The open field keeps the final line end too, so its value is "b\nc\n". The record is
        // still delivered rather than dropped.
        QTest::newRow("unclosed quote takes the rest") << "a,\"b\nc\n" << "," << lf
                                                       << Records{{"a", "b\nc\n"}};
        QTest::newRow("CR LF inside quotes in an LF file")
            << "a,\"b\r\n1\"\nc,d\n" << "," << lf << Records{{"a", "b\r\n1"}, {"c", "d"}};
        // TAB follows the same quoting as every other delimiter.
        QTest::newRow("TAB: quoted TAB, doubled quote and CR LF")
            << "\"a\tb\"\t\"c\"\"d\"\t\"e\r\nf\"\r\ng\th\r\n" << "\t" << crlf
            << Records{{"a\tb", "c\"d", "e\r\nf"}, {"g", "h"}};
        QTest::newRow("TAB: a quoted field spans lines")
            << "\"a\tb\nc\"\td\n" << "\t" << lf << Records{{"a\tb\nc", "d"}};
        QTest::newRow("TAB: a quote inside an unquoted field stays")
            << "ab\"c\td\"\n" << "\t" << lf << Records{{"ab\"c", "d\""}};
        QTest::newRow("TAB: a comma stays in its field") << "\"a\",b\tc\n" << "\t" << lf
                                                         << Records{{"a,b", "c"}};
        // The three fields are empty in different ways: nothing before the first TAB, a quoted
        // empty value, and nothing after the last TAB.
        QTest::newRow("TAB: empty fields") << "\t\"\"\t\n" << "\t" << lf << Records{{"", "", ""}};
    }

    void records()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QString, lineEnd);
        QFETCH(Records, expected);
        // Whole, and one character at a time: a piece may end anywhere.
        QCOMPARE(readAll(text, delimiter.at(0), lineEnd, int(text.size()) + 1), expected);
        // One character at a time splits every CR LF and every doubled quote between two pieces.
        // Steps of two split only the pairs that begin at an odd position, which leaves the reader
        // in other states at a piece's end.
        QCOMPARE(readAll(text, delimiter.at(0), lineEnd, 1), expected);
        QCOMPARE(readAll(text, delimiter.at(0), lineEnd, 2), expected);
    }

    // The sample column holds raw text: quotes, doubled quotes and quoted line breaks stay as they
    // are in the file, since fields are not taken apart at this stage.
    void detection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("the first line end decides") << "a;b\nc\r\nd" << "\n" << "a;b" << ";";
        QTest::newRow("CR LF inside quotes says nothing")
            << "a,\"b\r\n1\"\nc,d\n" << "\n" << "a,\"b\r\n1\"" << ",";
        QTest::newRow("LF inside quotes in a CR LF file")
            << "\"x\ny\";z\r\n" << "\r\n" << "\"x\ny\";z" << ";";
        // The pair after a does not close the field, so the LF is still quoted. The next quote
        // closes it, and the CR LF after b is the first line end that counts.
        QTest::newRow("a doubled quote keeps the field open")
            << "\"a\"\"\n\",b\r\nc" << "\r\n" << "\"a\"\"\n\",b" << ",";
        QTest::newRow("a quote inside a field opens nothing") << "ab\"c\nd\"\r\n" << "\n" << "ab\"c" << "|";
        // The delimiter is not known yet when the line end is searched for, so a quote after a
        // colon has to count as opening a field just as one after a comma does.
        QTest::newRow("a quote after any delimiter opens")
            << "a:\"b\nc\"\r\n" << "\r\n" << "a:\"b\nc\"" << ":";
        // The LF that ends the comment line already decides the line end. If the comment's quote
        // opened a field, the quote before a would close it and the CR LF would be taken instead.
        QTest::newRow("a comment's quotes are text")
            << "#say \"hi\n\"a\r\nb\",c\n" << "\n" << "\"a\r\nb\",c" << ",";
        // No line end stands outside quotes, so the first one inside is the fallback, CR LF. The
        // quote never closes, and the sample is therefore the whole text.
        QTest::newRow("only line ends inside quotes: the first of them")
            << "\"a\r\nb\nc" << "\r\n" << "\"a\r\nb\nc" << "|";
        QTest::newRow("empty CR LF lines before the sample") << "\r\n\r\na,b" << "\r\n" << "a,b" << ",";
        QTest::newRow("CR alone at the end") << "x\r" << "\r" << "x" << "|";
        QTest::newRow("LF") << "x,y\nz" << "\n" << "x,y" << ",";
        QTest::newRow("CR") << "x:y\rz" << "\r" << "x:y" << ":";
        // Without any line end the result is an empty string, and the whole text is the sample
        // line.
        QTest::newRow("none") << "a,b" << "" << "a,b" << ",";
        QTest::newRow("comments and empty lines before the sample")
            << "\n#a,b\n\nname\tvalue\n" << "\n" << "name\tvalue" << "\t";
        // TAB wins although it comes last in the line: the choice goes by rank, not by position or
        // by how often a character occurs.
        QTest::newRow("TAB first, then ; , :") << "a:b,c;d\te\n" << "\n" << "a:b,c;d\te" << "\t";
        QTest::newRow("no delimiter gives |") << "abc\n" << "\n" << "abc" << "|";
        QTest::newRow("only comments: the last line") << "#a\n#b\nlast" << "\n" << "last" << "|";
        // The delimiter is judged from the empty line after the comment, so the semicolon inside
        // the comment has no effect and the default | results.
        QTest::newRow("only comments, line end last: the empty line") << "#a;b\n" << "\n" << "" << "|";
    }

    void detection()
    {
        QFETCH(QString, text);
        QFETCH(QString, lineEnd);
        QFETCH(QString, sample);
        QFETCH(QString, delimiter);
        QCOMPARE(detectLineEnd(text), lineEnd);
        // Each function gets the expected result of the step before it, not the actual one, so
        // every comparison tests one function alone.
        QCOMPARE(sampleLine(text, lineEnd), sample);
        QCOMPARE(QString(detectDelimiter(sample)), delimiter);
        // A piece may end anywhere.
        QCOMPARE(detectInPieces(text, 1), qMakePair(lineEnd, sample));
        QCOMPARE(detectInPieces(text, 2), qMakePair(lineEnd, sample));
    }

    // The sample line stops growing at its limit, whatever character reaches it:
    // a first record that never ends is not held whole, lone CRs in a CR LF
    // text included.
    void sampleLineLimit_data()
    {
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("line");
        // The first piece has 8 characters, counting the quote and the LF, so only g and h of the
        // second fit within the limit of 10.
        QTest::newRow("quoted line end")
            << "\n" << QStringList{"\"abc\ndef", "ghijkl"} << "\"abc\ndefgh";
        // The leading CR LF is an empty line and is skipped. The CRs after it end no line in a CR
        // LF text, so they count as text, and ten of them fill the sample.
        QTest::newRow("lone CRs after a CR LF")
            << "\r\n" << QStringList{"\r\n" + QString(40, '\r')} << QString(10, '\r');
        QTest::newRow("lone CRs one at a time")
            << "\r\n" << QStringList(40, "\r") << QString(10, '\r');
        // The comment line does not count towards the limit: ab takes two places and eight CRs
        // fill the rest.
        QTest::newRow("text, then lone CRs")
            << "\r\n" << QStringList{"#x\r\nab", QString(40, '\r')} << "ab" + QString(8, '\r');
    }
    void sampleLineLimit()
    {
        QFETCH(QString, lineEnd);
        QFETCH(QStringList, pieces);
        QFETCH(QString, line);
        SampleLineFinder finder(lineEnd, 10);
        bool found = false;
        for (const QString& piece : pieces) {
            found = finder.feed(piece);
            if (found)
                break;
        }
        // finish() is not called before this check, so reaching the limit must by itself make
        // feed() return true.
        QVERIFY(found);
        QCOMPARE(finder.line(), line);
    }

    // What the reader skips or takes whole is counted: comment lines, and the
    // line (as an editor counts CR LF, LF and CR) of a quote that never closes.
    void counts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("comments");
        QTest::addColumn<int>("unclosedLine");
        // Two lines begin a record with # and are counted. The # in d,#e stands inside a record
        // and the one in "#f" is quoted, so both remain text. An unclosed line of 0 means that
        // every quote was closed.
        QTest::newRow("comments only where a record begins")
            << "#a\n#b,\"c\nd,#e\n\"#f\"\n" << "\n" << 2 << 2 << 0;
        QTest::newRow("unclosed in the first line") << "a,\"b\nc,d\n" << "\n" << 1 << 0 << 1;
        QTest::newRow("after quoted lines") << "\"a\nb\nc\",d\ne,\"f" << "\n" << 2 << 0 << 4;
        QTest::newRow("CR LF counts once, CR alone once")
            << "x\ny\r\nz\r\"q\"\nw,\"open\n" << "\n" << 4 << 0 << 5;
        QTest::newRow("bare LF in a CR LF file") << "a\nb\r\n\"c" << "\r\n" << 2 << 0 << 3;
        QTest::newRow("closed at the very end") << "a,\"b\nc\"" << "\n" << 1 << 0 << 0;
    }

    void counts()
    {
        QFETCH(QString, text);
        QFETCH(QString, lineEnd);
        QFETCH(int, records);
        QFETCH(int, comments);
        QFETCH(int, unclosedLine);
        // The counters belong to the reader, so each step size gets a new one. They are compared
        // after readAll() has drained it, when skipped lines and an unclosed quote are all known.
        for (int step : {1, 2, int(text.size())}) {
            RecordReader reader(QLatin1Char(','), lineEnd);
            QCOMPARE(readAll(reader, text, step).size(), records);
            QCOMPARE(reader.commentLines(), qint64(comments));
            QCOMPARE(reader.unclosedQuoteLine(), qint64(unclosedLine));
        }
    }

    // A quote that never closes takes the rest of the text into one field; the
    // reader goes on where the last piece stopped instead of reading the record
    // again, so 50 MB in small pieces take well under a second. (Reading the
    // record again for every piece took hours.)
    void unclosedQuoteIsLinear()
    {
        // The piece is full of commas, semicolons and CR LFs, which would all split the text if
        // the reader ever lost track of the open quote.
        QString piece;
        while (piece.size() < 16 * 1024)
            piece += QStringLiteral("Berlin,Hamburg;Koeln\r\n");
        piece.resize(16 * 1024);
        // 52,428,800 characters in pieces of 16,384 make 3,200 pieces.
        const int pieces = 50 * kMiB / int(piece.size());
        RecordReader reader(QLatin1Char(','), QStringLiteral("\r\n"));
        // The first record is complete, and the second opens its quote with the very last
        // character, so all pieces fed later belong to that one field.
        reader.feed(QStringLiteral("id,text\r\n1,\""));
        int records = 0;
        for (int i = 0; i < pieces; ++i) {
            // Asking for a record before each piece is what makes the test meaningful: after the
            // first record every call fails, and starting the open record over each time would
            // make the cost grow with the square of the text.
            while (reader.next())
                ++records;
            reader.feed(piece);
        }
        reader.finish();
        while (reader.next()) {
            ++records;
            QCOMPARE(reader.count(), 2);
            QCOMPARE(reader.fields()[1].size(), qsizetype(pieces) * piece.size());
        }
        // Also guards the comparisons in the loop above, which would be passed over silently if
        // finish() brought no record.
        QCOMPARE(records, 2);
        QCOMPARE(reader.unclosedQuoteLine(), qint64(2));
    }

    // The file's text piece by piece: bytes that are no character become U+FFFD
    // and are counted, a U+FFFD the file holds is neither; a character cut by the
    // end of a piece or of the file.
    void textReader_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("replaced");
        const int utf8 = int(TextEncoding::Id::UTF8);
        // One byte short of a MiB, so the first byte of the character appended to it is the last
        // byte of the first MiB. A reader taking pieces of that size has to carry the unfinished
        // character over to the next.
        const QByteArray filler(kMiB - 1, 'x');
        const QString fillerText(kMiB - 1, QLatin1Char('x'));
        // EF BF BD is the valid UTF-8 form of U+FFFD, so it is not counted as replaced. The
        // literal is split before b because b is a hex digit and would otherwise be read as part
        // of the escape.
        QTest::newRow("UTF8: a U+FFFD of the file") << utf8 << QByteArray("a\xEF\xBF\xBD" "b")
                                                    << QStringLiteral("a\uFFFDb") << 0;
        // FF and 80 are invalid and count as two. The U+FFFD between them comes from the file, so
        // the text shows three and the count stays at two.
        QTest::newRow("UTF8: bytes without a character")
            << utf8 << QByteArray("a\xFF\xEF\xBF\xBD\x80" "b") << QStringLiteral("a\uFFFD\uFFFD\uFFFDb") << 2;
        // E2 82 is the start of a three-byte character. Each of the two leftover bytes gives its
        // own U+FFFD.
        QTest::newRow("UTF8: cut by the end of the file") << utf8 << QByteArray("ab\xE2\x82")
                                                          << QStringLiteral("ab\uFFFD\uFFFD") << 2;
        QTest::newRow("UTF8: whole across two pieces")
            << utf8 << filler + "\xC3\xA4" "B" << fillerText + QStringLiteral("\u00E4B") << 0;
        // E2 asks for continuation bytes, but A is none. Only E2 may be replaced; A and B, which
        // arrive after the cut, must not be swallowed with it.
        QTest::newRow("UTF8: invalid across two pieces keeps what follows")
            << utf8 << filler + "\xE2" "AB" << fillerText + QStringLiteral("\uFFFDAB") << 1;
        QTest::newRow("UTF8: one mark removed, a second one stays")
            << utf8 << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a") << QStringLiteral("\uFEFFa") << 0;
        QTest::newRow("UTF16: a U+FFFD of the file") << int(TextEncoding::Id::UTF16)
                                                     << QByteArray("\xFF\xFE\xFD\xFF" "a", 5)
                                                     << QStringLiteral("\uFFFD\uFFFD") << 1;
        // The explicit length of 6 is needed because the literal contains zero bytes. Four bytes
        // make a, and the two left over make one replaced character.
        QTest::newRow("UTF32: a unit cut by the end") << int(TextEncoding::Id::UTF32)
                                                      << QByteArray("a\0\0\0b\0", 6)
                                                      << QStringLiteral("a\uFFFD") << 1;
        QTest::newRow("windows-1252: a byte without a character")
            << int(TextEncoding::Id::WindowsLatin1) << QByteArray("a\x81" "b") << QStringLiteral("a\uFFFDb") << 1;
    }

    void textReader()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, replaced);
        QTemporaryDir dir;
        const QString path = dir.filePath("text.txt");
        QVERIFY(writeFile(path, bytes));
        // Declared after the temporary directory and so destroyed before it, which means the
        // reader is gone when the directory and its file are removed.
        ImportFile::TextReader reader(path, TextEncoding(TextEncoding::Id(encoding)));
        QString all;
        QString piece;
        while (reader.read(piece))
            all += piece;
        QCOMPARE(all, text);
        QCOMPARE(reader.replacedCharacters(), qint64(replaced));
        // A character cut by the end of the file is a replaced character, not an early end: all
        // the bytes the file has were read.
        QVERIFY(!reader.endedEarly());
    }

    void valueConversion_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("expected");
        // Each single quote is doubled on its own, as an SQL literal requires, even when the input
        // already has two in a row: two become four.
        QTest::newRow("quotes doubled") << "it''s" << false << "it''''s";
        QTest::newRow("spaces only, trimmed") << "   " << true << "";
        QTest::newRow("inner spaces stay") << "  a b  " << true << "a b";
        QTest::newRow("untrimmed keeps spaces") << " a " << false << " a ";
    }

    void valueConversion()
    {
        QFETCH(QString, value);
        QFETCH(bool, trim);
        QFETCH(QString, expected);
        QCOMPARE(ImportFeldKonvertierung(value, trim), expected);
    }

    void texts_data()
    {
        // The texts are computed while the rows are being built, so the test slot only compares
        // two strings.
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        using namespace ImportTexts;
        // Everything from the first point on is dropped, not just the last suffix, and the space
        // in what remains becomes an underscore. A name that begins with a point therefore leaves
        // nothing.
        QTest::newRow("name up to the first point")
            << proposedTableName("my data.2024.csv") << "my_data";
        QTest::newRow("name beginning with a point") << proposedTableName(".hidden.csv") << "";
        QTest::newRow("name without a point") << proposedTableName("plain") << "plain";
        QTest::newRow("parameters") << insertWithParameters("[t]", 3)
                                    << "INSERT INTO [t] VALUES (?,?,?)";
        // The values are passed as finished SQL literals, with quotes already added and doubled,
        // and are only joined and closed with a semicolon and CR LF.
        QTest::newRow("logged statement")
            << insertStatement("[t]", {"7", "'a''b'", "''"})
            << "INSERT INTO [t] VALUES (7, 'a''b', '');\r\n";
        QTest::newRow("first progress") << progressText("[t]") << "Import table [t]";
        QTest::newRow("speed") << progressText("[t]", 0.0123456)
                               << "Import table [t] (0.012 Sek. for 100 Records)";
        // Three decimals, rounded: .8915 becomes .892. The separators are a comma for thousands
        // and a point for decimals.
        QTest::newRow("grouping") << formatSpeed(1234567.8915) << "1,234,567.892";
        QTest::newRow("hundreds") << formatSpeed(999.9994) << "999.999";
        QTest::newRow("one line") << notImportedText(1) << "1 line was not imported.";
        QTest::newRow("lines") << notImportedText(3) << "3 lines were not imported.";
        // Every loss is set at once to fix the order of the lines as well as their wording; the
        // cancellation comes last.
        RunLosses all;
        all.failedLines = 2;
        all.commentLines = 3;
        all.extraFieldLines = 4;
        all.unclosedQuoteLine = 17;
        all.replacedCharacters = 5;
        all.endedEarly = true;
        all.cancelledAfter = 342;
        QTest::newRow("every loss, one line each")
            << lossesText(all)
            << "2 lines were not imported.\n"
               "3 lines beginning with \"#\" were skipped as comments.\n"
               "4 lines had values beyond the table's columns; they were left out.\n"
               "An unclosed quote from line 17 took the rest of the file into one value.\n"
               "5 characters were not valid in the chosen encoding and were replaced by \u201C\uFFFD\u201D.\n"
               "The file ended before its size: it got shorter while it was read, and the last "
               "record may be cut.\n"
               "Cancelled after 342 records; they stay in the table.";
        QTest::newRow("explanation with failed lines") << lossesExplanation(all) << notImportedExplanation();
        // Fields left at their defaults add no line, and a count of one switches both noun and
        // verb to the singular.
        RunLosses one;
        one.commentLines = 1;
        one.extraFieldLines = 1;
        one.replacedCharacters = 1;
        one.cancelledAfter = 1;
        QTest::newRow("one of each")
            << lossesText(one)
            << "1 line beginning with \"#\" was skipped as a comment.\n"
               "1 line had values beyond the table's columns; they were left out.\n"
               "1 character was not valid in the chosen encoding and was replaced by \u201C\uFFFD\u201D.\n"
               "Cancelled after 1 record; it stays in the table.";
        QTest::newRow("no explanation without failed lines") << lossesExplanation(one) << "";
        // A failure that ends the run comes first, with the records that stay.
        RunLosses stopped;
        // The record number counts from 1 and names the record that failed, so 343 - 1 = 342
        // records were imported before it.
        stopped.stoppedAt = 343;
        stopped.stopCause = "database or disk is full";
        QTest::newRow("stopped")
            << lossesText(stopped)
            << "The import stopped at record 343: database or disk is full. The 342 records "
               "imported before it stay in the table.";
        QTest::newRow("explanation of a stop")
            << lossesExplanation(stopped)
            << "The error log holds the failure that stopped the import, with its statement.";
        // The same object is changed between rows, which works because each row's text is made at
        // once. A failed line is not an imported record: 3 - 1 - 1 = 1 record stays.
        stopped.failedLines = 1;
        stopped.stopCause = "database is locked";
        stopped.stoppedAt = 3;
        QTest::newRow("stopped after a failed line")
            << lossesText(stopped)
            << "The import stopped at record 3: database is locked. The 1 record imported "
               "before it stays in the table.\n"
               "1 line was not imported.";
        QTest::newRow("explanation of a stop and failed lines")
            << lossesExplanation(stopped)
            << "The error log holds each line that was not imported and the failure that "
               "stopped the import, with its statement and the reason.";
        // With no failed lines and a stop at record 1, the count of imported records is 0, which
        // has a sentence of its own.
        stopped.failedLines = 0;
        stopped.stoppedAt = 1;
        stopped.stopCause = "disk I/O error";
        QTest::newRow("stopped at the first record")
            << lossesText(stopped) << "The import stopped at record 1: disk I/O error. No record "
                                      "was imported.";
        stopped.stoppedAt = 500;
        // After a rollback the message gives no number of records that stay, since those of the
        // open transaction are gone. The cause is still the one set for the row before.
        stopped.transactionRolledBack = true;
        QTest::newRow("stopped, the open transaction rolled back")
            << lossesText(stopped)
            << "The import stopped at record 500: disk I/O error. The engine rolled back the "
               "transaction that was open, with every record imported and every change made in "
               "it.";
    }

    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }
};

// Runs with a core application and no GUI, so the tests need no display.
QTEST_GUILESS_MAIN(TestImportRecords)
#include "tst_importrecords.moc"
