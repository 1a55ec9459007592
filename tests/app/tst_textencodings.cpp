/*
 * Checks the text encodings: the list of names, the lookup from a name to a TextEncoding, encoding
 * and decoding with their lossless flag, byte order marks, and the guess of an encoding from a
 * sample. Most tests take a name from a data row, pass it to TextencodingGet and work with the
 * object returned. Lossless means that nothing had to be replaced or dropped; the tests preset the
 * flag to the opposite of what they expect, so a call that leaves it untouched fails.
 */
#include "app/helpers.h"
#include "app/moduleglobal.h"
#include "app/textencodings.h"

#include <QTemporaryDir>
#include <QtTest>

using Id = TextEncoding::Id;
// Lets the enum travel through QVariant, which the Id column of get_data and QFETCH need.
Q_DECLARE_METATYPE(TextEncoding::Id)

namespace {
// Turns pairs of hex digits into bytes, so that zero bytes and bytes above 7F can be written
// without escapes.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }
} // namespace

class TestTextencodings : public QObject
{
    Q_OBJECT

private slots:
    void createArray()
    {
        // The stale entry proves that TextencodingCreateArray replaces the content instead of
        // appending to it.
        ModuleGlobal::ArrayTextencodings.reset();
        ModuleGlobal::ArrayTextencodings.append("stale");
        ModuleGlobal::TextencodingCreateArray();
        // Index 0 holds an empty string and the nine names take 1 to 9; entries() leaves index 0
        // out.
        QCOMPARE(ModuleGlobal::ArrayTextencodings.lastIndex(), 9);
        QCOMPARE(ModuleGlobal::ArrayTextencodings.at(0), QString());
        QCOMPARE(ModuleGlobal::ArrayTextencodings.entries(),
                 QStringList({"UTF8", "UTF16", "UTF32", "WindowsLatin1", "MacRoman", "ASCII", "WindowsANSI",
                              "ISOLatin1 (ISO 8859-1)", "ISOLatin9 (ISO 8859-15)"}));
    }

    void get_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Id>("id");
        QTest::newRow("utf8 lower case") << "utf8" << Id::UTF8;
        QTest::newRow("UTF16") << "UTF16" << Id::UTF16;
        QTest::newRow("UTF32") << "UTF32" << Id::UTF32;
        QTest::newRow("MACROMAN") << "MACROMAN" << Id::MacRoman;
        QTest::newRow("WindowsLatin1") << "WindowsLatin1" << Id::WindowsLatin1;
        QTest::newRow("WindowsANSI is code page 1252") << "WindowsANSI" << Id::WindowsLatin1;
        QTest::newRow("ASCII") << "ascii" << Id::ASCII;
        QTest::newRow("ISO 8859-1") << "ISOLatin1 (ISO 8859-1)" << Id::ISOLatin1;
        QTest::newRow("ISO 8859-15 other case") << "isolatin9 (iso 8859-15)" << Id::ISOLatin9;
        // A name must match in full apart from letter case; the part before the parenthesis is not
        // enough.
        QTest::newRow("without its parenthesis") << "ISOLatin1" << Id::None;
        QTest::newRow("standard name") << "UTF-8" << Id::None;
        QTest::newRow("empty") << "" << Id::None;
    }
    void get()
    {
        QFETCH(QString, name);
        QFETCH(Id, id);
        const TextEncoding encoding = ModuleGlobal::TextencodingGet(name);
        QCOMPARE(encoding.id(), id);
        QCOMPARE(encoding.isValid(), id != Id::None);
    }

    // One small file per encoding, its bytes written from the published tables:
    // read from disk, decoded, encoded again.
    void fixtureFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString gruesse = QString::fromUtf8("Grüße ");
        QTest::newRow("UTF8") << "UTF8" << hex("4772c3bcc39f6520e282ac20f09f9880") << gruesse + "€ 😀";
        // The bytes start with the little-endian mark FF FE. AC 20 is U+20AC, the euro sign, and
        // 3D D8 00 DE is the surrogate pair D83D DE00 for U+1F600. As encode must return the same
        // bytes, it writes the mark by default.
        QTest::newRow("UTF16") << "UTF16" << hex("fffe47007200fc00df0065002000ac2020003dd800de")
                               << gruesse + "€ 😀";
        // Four bytes for each character, lowest first: 00 F6 01 00 is U+1F600, with no surrogates.
        // The mark takes four bytes too, FF FE 00 00.
        QTest::newRow("UTF32") << "UTF32"
                               << hex("fffe000047000000fc000000ac20000000f60100") << QString::fromUtf8("Gü€😀");
        // The bytes 80, 91, 92 and 8A hold printable characters only in code page 1252; ISO 8859-1
        // has control codes there, so this row tells the two apart.
        QTest::newRow("WindowsLatin1") << "WindowsLatin1" << hex("4772fcdf652080209178922c8a")
                                       << gruesse + QString::fromUtf8("€ ‘x’,Š");
        QTest::newRow("WindowsANSI") << "WindowsANSI" << hex("4772fcdf652080209178922c8a")
                                     << gruesse + QString::fromUtf8("€ ‘x’,Š");
        // The same umlauts sit at other bytes here: ü is 9F and ß is A7, against FC and DF in the
        // Windows row.
        QTest::newRow("MacRoman") << "MacRoman" << hex("47729fa76520db20d478d52c80")
                                  << gruesse + QString::fromUtf8("€ ‘x’,Ä");
        QTest::newRow("ASCII") << "ASCII" << QByteArray("Gruss 1\r\n") << "Gruss 1\r\n";
        QTest::newRow("ISOLatin1") << "ISOLatin1 (ISO 8859-1)" << hex("4772fcdf6520a420d7")
                                   << gruesse + QString::fromUtf8("¤ ×");
        // A4 is the euro sign here but ¤ in the row above, one of the few places where the two ISO
        // sets differ.
        QTest::newRow("ISOLatin9") << "ISOLatin9 (ISO 8859-15)" << hex("4772fcdf6520a420bc")
                                   << gruesse + QString::fromUtf8("€ Œ");
    }
    void fixtureFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QFile file(dir.filePath(name + ".txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the buffered bytes, so File_Load reads the complete file.
        file.close();

        const TextEncoding encoding = ModuleGlobal::TextencodingGet(name);
        bool lossless = false;
        QCOMPARE(encoding.decode(ModuleGlobal::File_Load(file.fileName()), &lossless), text);
        QVERIFY(lossless);
        lossless = false;
        QCOMPARE(encoding.encode(text, &lossless), bytes);
        QVERIFY(lossless);
    }

    // Every byte that stands for a character comes back as that byte.
    void singleByteRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("characters");
        // 256 byte values less the five unassigned ones leave 251.
        QTest::newRow("WindowsLatin1: 81 8D 8F 90 9D are unassigned") << "WindowsLatin1" << 251;
        QTest::newRow("MacRoman") << "MacRoman" << 256;
        QTest::newRow("ASCII") << "ASCII" << 128;
        QTest::newRow("ISO 8859-1") << "ISOLatin1 (ISO 8859-1)" << 256;
        QTest::newRow("ISO 8859-15") << "ISOLatin9 (ISO 8859-15)" << 256;
    }
    // Decodes each of the 256 byte values by itself, encodes the result again and counts the bytes
    // that hold a character. The count catches an encoding that wrongly reports bytes as
    // unassigned, which the loop alone would skip.
    void singleByteRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(int, characters);
        const TextEncoding encoding = ModuleGlobal::TextencodingGet(name);
        int held = 0;
        QSet<QString> seen;
        for (int b = 0; b < 256; ++b) {
            const QByteArray byte(1, char(b));
            bool lossless = false;
            const QString text = encoding.decode(byte, &lossless);
            QCOMPARE(text.size(), 1);
            // A byte without a character, such as 81 in code page 1252 or 80 and above in ASCII,
            // must still give exactly one replacement character.
            if (!lossless) {
                QCOMPARE(text.at(0), QChar(0xFFFD));
                continue;
            }
            ++held;
            // Two bytes with the same character could not both survive the way back; the message
            // names the byte in hex.
            QVERIFY2(!seen.contains(text), qPrintable(QString::number(b, 16)));
            seen.insert(text);
            QCOMPARE(encoding.encode(text, &lossless), byte);
            QVERIFY(lossless);
        }
        QCOMPARE(held, characters);
    }

    void unicodeRoundTrip()
    {
        QString text;
        // U+FEFF stands in the middle of the text, where it is a character and must not be dropped
        // as a byte order mark. The last two lie beyond U+FFFF and need surrogate pairs in a
        // QString.
        for (char32_t c : {U'A', U'\t', U'\r', U'ä', U'€', U'\u2019', U'\uFEFF', U'\U0001F600', U'\U0010FFFD'})
            text += QString::fromUcs4(&c, 1);
        for (const char* name : {"UTF8", "UTF16", "UTF32"}) {
            const TextEncoding encoding = ModuleGlobal::TextencodingGet(name);
            bool lossless = false;
            const QByteArray bytes = encoding.encode(text, &lossless);
            QVERIFY2(lossless, name);
            QCOMPARE(encoding.decode(bytes, &lossless), text);
            QVERIFY2(lossless, name);
        }
    }

    // In the single-byte encodings a character that does not fit becomes one question mark. The
    // UTF rows expect only the flag to be cleared: their empty byte array tells lossyEncode to
    // skip the comparison of bytes.
    void lossyEncode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("umlauts into ASCII") << "ASCII" << QString::fromUtf8("Grüße") << QByteArray("Gr??e");
        QTest::newRow("euro into ISO 8859-1") << "ISOLatin1 (ISO 8859-1)" << QString::fromUtf8("€5") << QByteArray("?5");
        QTest::newRow("one mark for a surrogate pair") << "WindowsLatin1" << QString::fromUtf8("😀a") << QByteArray("?a");
        QTest::newRow("lone surrogate") << "MacRoman" << QString(QChar(0xD800)) + "b" << QByteArray("?b");
        QTest::newRow("lone surrogate in UTF8") << "UTF8" << QString(QChar(0xDC00)) << QByteArray();
        QTest::newRow("lone surrogate in UTF16") << "UTF16" << "a" + QString(QChar(0xD800)) << QByteArray();
        QTest::newRow("lone surrogate in UTF32") << "UTF32" << QString(QChar(0xDC00)) + "a" << QByteArray();
    }
    void lossyEncode()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        bool lossless = true;
        const QByteArray out = ModuleGlobal::TextencodingGet(name).encode(text, &lossless);
        QVERIFY(!lossless);
        if (!bytes.isEmpty())
            QCOMPARE(out, bytes);
    }

    // Each row holds bytes that are malformed or unassigned in the named encoding; decoding must
    // clear the flag and leave at least one U+FFFD in the text.
    void lossyDecode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Latin-1 byte as UTF8") << "UTF8" << QByteArray("M\xFCller");
        QTest::newRow("UTF8 cut off at the end") << "UTF8" << QByteArray("M\xC3");
        QTest::newRow("odd byte count in UTF16") << "UTF16" << QByteArray("\xFF\xFE\x41", 3);
        // D8 00 is a high surrogate, and the 0041 after it is no low one. The explicit length is
        // needed because the data holds zero bytes, at which the constructor would otherwise stop.
        QTest::newRow("unpaired surrogate in UTF16") << "UTF16" << QByteArray("\xFF\xFE\x00\xD8\x41\x00", 6);
        // The second unit is 0x110000, one past U+10FFFF, the last code point.
        QTest::newRow("beyond Unicode in UTF32") << "UTF32" << QByteArray("\xFF\xFE\x00\x00\x00\x00\x11\x00", 8);
        QTest::newRow("UTF32 cut off") << "UTF32" << QByteArray("\x41\x00\x00", 3);
        QTest::newRow("unassigned in code page 1252") << "WindowsANSI" << QByteArray("a\x81");
        QTest::newRow("high byte in ASCII") << "ASCII" << QByteArray("\xC3\xA4");
    }
    void lossyDecode()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        bool lossless = true;
        const QString text = ModuleGlobal::TextencodingGet(name).decode(bytes, &lossless);
        QVERIFY(!lossless);
        QVERIFY(text.contains(QChar(0xFFFD)));
    }

    // A mark decides the byte order when decoding; without one the data is read as little-endian.
    // The third argument of encode, when false, leaves the mark out.
    void byteOrder()
    {
        const TextEncoding utf16 = ModuleGlobal::TextencodingGet("UTF16");
        const TextEncoding utf32 = ModuleGlobal::TextencodingGet("UTF32");
        QCOMPARE(utf16.decode(QByteArray("\xFE\xFF\x00\x41", 4)), QStringLiteral("A"));
        QCOMPARE(utf16.decode(QByteArray("\x41\x00", 2)), QStringLiteral("A"));
        QCOMPARE(utf32.decode(QByteArray("\x00\x00\xFE\xFF\x00\x00\x00\x41", 8)), QStringLiteral("A"));
        QCOMPARE(utf16.encode("A", nullptr, false), QByteArray("\x41\x00", 2));
        QCOMPARE(utf32.encode("A", nullptr, false), QByteArray("\x41\x00\x00\x00", 4));
        // UTF-8 files are written without a mark; one at the start of a file is skipped.
        QCOMPARE(ModuleGlobal::TextencodingGet("UTF8").encode("A"), QByteArray("A"));
        // The literal is split because A is a hex digit and would otherwise be read as part of the
        // \xBF escape.
        QCOMPARE(ModuleGlobal::TextencodingGet("UTF8").decode("\xEF\xBB\xBF" "A"), QStringLiteral("A"));
    }

    // An unknown name gives an encoding that is not valid but can still be called: both directions
    // return nothing and clear the flag.
    void noEncoding()
    {
        const TextEncoding none = ModuleGlobal::TextencodingGet("ISOLatin1");
        bool lossless = true;
        QCOMPARE(none.encode("abc", &lossless), QByteArray());
        QVERIFY(!lossless);
        lossless = true;
        QCOMPARE(none.decode("abc", &lossless), QString());
        QVERIFY(!lossless);
    }

    // An empty name means that the sample gives no verdict, as with pure ASCII, which reads the
    // same in the candidates named here.
    void autodetect_data()
    {
        QTest::addColumn<QByteArray>("sample");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain ASCII") << QByteArray("Name;Ort\r\nMeier;Bonn\r\n") << "";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("UTF8 ü") << QByteArray("Name;Ort\r\nM\xC3\xBCller;K\xC3\xB6ln") << "UTF8";
        QTest::newRow("UTF8 typographic apostrophe only") << QByteArray("it\xE2\x80\x99s") << "UTF8";
        QTest::newRow("UTF8 capital umlaut") << QByteArray("\xC3\x84RGER") << "UTF8";
        QTest::newRow("WindowsLatin1 ü") << QByteArray("M\xFCller") << "WindowsLatin1";
        QTest::newRow("WindowsLatin1 quotes") << QByteArray("\x91x\x92") << "WindowsLatin1";
        QTest::newRow("ISO 8859-1 bytes read as WindowsLatin1") << QByteArray("Stra\xDF" "e") << "WindowsLatin1";
        // 9F is ü in Mac OS Roman but Ÿ in code page 1252; likewise A7 is ß or §. The guess goes
        // for the reading that is likelier in text.
        QTest::newRow("MacRoman ü") << QByteArray("M\x9Fller") << "MacRoman";
        QTest::newRow("MacRoman ß") << QByteArray("Stra\xA7" "e") << "MacRoman";
        QTest::newRow("MacRoman quotes") << QByteArray("\xD4x\xD5") << "MacRoman";
        // E9 followed by t makes the sample as a whole invalid UTF-8, yet the well-formed pairs
        // for é, ü and ß outweigh it.
        QTest::newRow("UTF8 wins over a stray Latin-1 byte")
            << QByteArray("\xE9t\xC3\xA9 gr\xC3\xBC\xC3\x9F" "e") << "UTF8";
        // Valid UTF-8 that holds a character beyond ASCII is UTF-8, whatever it
        // would read as in a single-byte encoding: F0 9F 98 80 holds Mac OS Roman's ü.
        QTest::newRow("UTF8 emoji only") << QByteArray("smile;\xF0\x9F\x98\x80\r\n") << "UTF8";
        QTest::newRow("UTF8 e acute only") << QByteArray("caf\xC3\xA9") << "UTF8";
        QTest::newRow("UTF8 mark before ASCII") << QByteArray("\xEF\xBB\xBF" "a;b") << "UTF8";
        // F0 announces four bytes and only three are there. This is accepted because a sample may
        // stop in the middle of a character.
        QTest::newRow("UTF8 character cut off by the sample's end")
            << QByteArray("caf\xC3\xA9 \xF0\x9F\x98") << "UTF8";
        QTest::newRow("invalid UTF-8 beside a valid sequence: the letters decide")
            << QByteArray("\xF0\x9F\x98\x80 M\x9Fller") << "MacRoman";
        // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("encoded surrogate is no UTF-8") << QByteArray("\xED\xA0\x80") << "MacRoman";
        // C0 AF would be a two-byte form of the slash, U+002F, which must be written as the single
        // byte 2F.
        QTest::newRow("overlong form is no UTF-8") << QByteArray("\xC0\xAF") << "";
    }
    void autodetect()
    {
        QFETCH(QByteArray, sample);
        QFETCH(QString, name);
        QCOMPARE(ModuleGlobal::TextencodingAutodetect(sample), name);
    }
};

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestTextencodings)
#include "tst_textencodings.moc"
