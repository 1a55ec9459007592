/*
 * Checks the colouring of SQL text twice over: the map that SqlColouring computes, and what a
 * TextAreaCode shows for the same text. Table rows pair a text with a string of colour letters,
 * and letters() turns the actual colours into the same form, so a failure reads as two strings
 * side by side. Two further tests pin the keyword list and the order in which colour runs are
 * handed out.
 */
#include "controls/sqlcolouring.h"
#include "controls/textareacode.h"

#include <QtTest>

// Colours are written one letter per character: '.' plain text, 'k' keyword,
// 'n' number or quoted text (they share one colour), 'o' operator, 'c' comment.
// Line ends are written as themselves and not compared.
namespace {

// The cast on the first entry is needed because a bare zero also converts to a null pointer, which
// would leave the QColor constructor ambiguous.
const SqlColouring::Colours kColours{QColor(QRgb(0x000000)), QColor(0x9F795B), QColor(0x007700),
                                     QColor(0x770000), QColor(0x007700), QColor(0x808080),
                                     QColor(0x808080)};

// Drops the alpha byte before comparing. An unlisted colour becomes '?', which no expected string
// holds, so it fails the row.
char letter(QRgb rgb)
{
    switch (rgb & 0xFFFFFF) {
    case 0x000000: return '.';
    case 0x9F795B: return 'k';
    case 0x007700: return 'n';
    case 0x770000: return 'o';
    case 0x808080: return 'c';
    default: return '?';
    }
}

bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

QString letters(const QString& text, const std::function<QRgb(int)>& colourAt)
{
    QString out;
    for (int i = 0; i < text.size(); ++i)
        out += isLineEnd(text.at(i)) ? text.at(i) : QChar::fromLatin1(letter(colourAt(i)));
    return out;
}

} // namespace

class TestSqlColouring : public QObject
{
    Q_OBJECT

private slots:
    void keywordList()
    {
        const QStringList words = SqlColouring::makeKeywords().split(u'|');
        QCOMPARE(words.size(), 188);
        QCOMPARE(words.first(), QStringLiteral("Abort"));
        QVERIFY(words.contains("end;"));
        QVERIFY(words.contains("end"));
        // The list carries "end;" as a word of its own but no "key,", which is why "end; x"
        // colours four characters below and "key, x" none.
        QVERIFY(!words.contains("key,", Qt::CaseInsensitive));
        QCOMPARE(words.count("glob"), 1);
        QCOMPARE(words.filter(QRegularExpression("^max$", QRegularExpression::CaseInsensitiveOption)).size(), 1);
        // Starts at 1 because the first word, "Abort", is the one with a capital.
        for (qsizetype i = 1; i < words.size(); ++i)
            QCOMPARE(words.at(i), words.at(i).toLower());
    }

    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("select star from") << "select * from t" << "kkkkkk.o.kkkk..";
        QTest::newRow("upper case keyword") << "SELECT x" << "kkkkkk..";
        QTest::newRow("word holding a keyword") << "selection x" << "...........";
        QTest::newRow("keyword with underscore") << "json_extract x" << "kkkkkkkkkkkk..";
        // A keyword needs a space or a line edge on both sides: a parenthesis, tab or comma next
        // to it leaves it plain.
        QTest::newRow("followed by parenthesis") << "count(x)" << "........";
        QTest::newRow("preceded by parenthesis") << "(select x)" << "..........";
        QTest::newRow("followed by tab") << "select\tx" << "........";
        QTest::newRow("followed by comma") << "from, x" << ".......";
        QTest::newRow("line start and end") << "x from\nselect y" << "..kkkk\nkkkkkk..";
        QTest::newRow("CR ends a line") << "select\rfrom x" << "kkkkkk\rkkkk..";
        QTest::newRow("CR LF ends a line") << "x select\r\nfrom" << "..kkkkkk\r\nkkkk";
        QTest::newRow("end with semicolon") << "end; x" << "kkkk..";
        QTest::newRow("key with comma") << "key, x" << "......";
        QTest::newRow("umlaut before keyword") << QString::fromUtf8("ä select x") << "..kkkkkk..";
        QTest::newRow("sum and number") << "a+b-1.5" << ".o.onnn";
        // Digits need no word edge, unlike keywords.
        QTest::newRow("digit inside a word") << "t1" << ".n";
        QTest::newRow("number after keyword") << "select 1, x" << "kkkkkk.n...";
        QTest::newRow("comparison operators") << "a<=b>=c!=d" << ".oo.oo.oo.";
        QTest::newRow("lone exclamation") << "a!b" << "...";
        QTest::newRow("arithmetic") << "2^3%4/5" << "nononon";
        QTest::newRow("single quoted") << "x = 'a from b'" << "..o.nnnnnnnnnn";
        QTest::newRow("doubled quote") << "'it''s'" << "nnnnnnn";
        QTest::newRow("double quoted name") << "\"my name\" x" << "nnnnnnnnn..";
        // Comments are coloured after quoted text and ignore quotes, so the two hyphens at index 2
        // turn the rest of the line grey, closing quote included.
        QTest::newRow("hyphens inside quotes") << "'a--b' x" << "nncccccc";
        QTest::newRow("line comment over quote and keyword") << "x -- 'y' from 1\nselect"
                                                             << "..ccccccccccccc\nkkkkkk";
        QTest::newRow("block comment over lines") << "/* select\n1 */ x" << "ccccccccc\ncccc..";
        QTest::newRow("block comment over line comment") << "/* -- */\n1" << "cccccccc\nn";
        QTest::newRow("nearest end of block") << "/* a */ 1 /* b */" << "ccccccc.n.ccccccc";
        // Without a closing mark the slash and star count as two operators.
        QTest::newRow("unterminated comment") << "/* a" << "oo..";
        QTest::newRow("empty") << "" << "";
    }
    void colours()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);

        const QList<QRgb> map = SqlColouring::colourMap(text, kColours);
        QCOMPARE(map.size(), text.size());
        QCOMPARE(letters(text, [&](int i) { return map.at(i); }), expected);

        // The editor shows the same colours. It keeps lines apart by itself, so CR
        // is compared after the text went through it.
        TextAreaCode editor;
        editor.setPlainText(text);
        const QString shown = editor.toPlainText();
        // Colours at once, so the test need not wait for the countdown.
        editor.resetHighlighter(true);
        QString expectedShown = expected;
        // CR LF becomes one line end in the editor: "x select\r\nfrom" has 14 characters and is
        // shown as 13.
        expectedShown.replace("\r\n", "\n").replace(u'\r', u'\n');
        QCOMPARE(shown.size(), expectedShown.size());
        QCOMPARE(letters(shown, [&](int i) { return editor.colourAt(i).rgb(); }), expectedShown);
    }

    void runsInPassOrder()
    {
        // Runs overlap and later ones win: the first spans all 10 characters, the second colours
        // the keyword, the third the quoted text at 7 to 9.
        const QList<SqlColouring::Run> runs = SqlColouring::colourRuns("select 'x'", kColours);
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs[0].start, 0);
        QCOMPARE(runs[0].length, 10);
        QCOMPARE(runs[1].colour, QColor(0x9F795B));
        QCOMPARE(runs[2].start, 7);
        QCOMPARE(runs[2].length, 3);
        QVERIFY(SqlColouring::colourRuns(QString(), kColours).isEmpty());
    }
};

QTEST_MAIN(TestSqlColouring)
#include "tst_sqlcolouring.moc"
