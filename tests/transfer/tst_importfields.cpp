#include "app/moduleglobal.h"
#include "app/textencodings.h"
#include "transfer/importfields.h"

#include <QtTest>

// The column names proposed from a header line, and the rows they become.
class TestImportFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ModuleGlobal::TextencodingCreateArray(); }

    void fieldNames_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("names"); // joined by "|"
        QTest::newRow("duplicate") << QByteArray("Name;Vorname;Name") << ";" << "UTF8"
                                   << "Name|Vorname|Name_2";
        QTest::newRow("id and ID") << QByteArray("id;Name;ID") << ";" << "UTF8" << "ID_2|Name|ID_2_2";
        QTest::newRow("counter skips a taken name") << QByteArray("A,A_2,A") << "," << "UTF8"
                                                    << "A|A_2|A_3";
        QTest::newRow("three equal, letter case ignored") << QByteArray("x|X|x") << "|" << "UTF8"
                                                          << "x|X_2|x_3";
        QTest::newRow("empty field in the middle") << QByteArray("a;;b") << ";" << "UTF8"
                                                   << "a|Field|b";
        QTest::newRow("trailing delimiter") << QByteArray("a;b;") << ";" << "UTF8" << "a|b";
        QTest::newRow("the delimiter alone") << QByteArray(";") << ";" << "UTF8" << "Field";
        QTest::newRow("empty line") << QByteArray() << ";" << "UTF8" << "";
        QTest::newRow("Field, then an empty one") << QByteArray("Field\t\tx") << "\t" << "UTF8"
                                                  << "Field|Field_2|x";
        QTest::newRow("fixed names")
            << QByteArray("First Name;\"Price (EUR)\";Stra\xC3\x9F" "e") << ";" << "UTF8"
            << "First_Name|Price_EUR|Strasse";
        QTest::newRow("quotes do not protect a delimiter") << QByteArray("\"a;b\";c") << ";"
                                                           << "UTF8" << "a|b|c";
        QTest::newRow("UTF-8 letters read as UTF-8") << QByteArray("Gr\xC3\xB6\xC3\x9F" "e") << ";"
                                                     << "UTF8" << "Groesse";
        QTest::newRow("Windows Latin 1 letters read so") << QByteArray("Gr\xF6\xDF" "e") << ";"
                                                         << "WindowsLatin1" << "Groesse";
        QTest::newRow("UTF-8 letters read as Windows Latin 1")
            << QByteArray("Gr\xC3\xB6\xC3\x9F" "e") << ";" << "WindowsLatin1"
            << QString::fromUtf8("Gr\xC3\x83\xC2\xB6\xC3\x83\xC5\xB8" "e");
        QTest::newRow("UTF-8 mark dropped") << QByteArray("\xEF\xBB\xBFid;a") << ";" << "UTF8"
                                            << "ID_2|a";
        QTest::newRow("UTF-16 with its mark")
            << QByteArray("\xFF\xFEi\0d\0;\0\xE4\0", 10) << ";" << "UTF16" << "ID_2|ae";
        QTest::newRow("UTF-32 big-endian with its mark")
            << QByteArray("\0\0\xFE\xFF\0\0\0a\0\0\0;\0\0\0b", 16) << ";" << "utf32" << "a|b";
    }

    void fieldNames()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, delimiter);
        QFETCH(QString, encoding);
        QFETCH(QString, names);
        QCOMPARE(ImportFields::fieldNames(header, delimiter, encoding).join('|'), names);
        QCOMPARE(ImportFields::fieldCount(header, delimiter, encoding),
                 ImportFields::fieldNames(header, delimiter, encoding).size());
    }

    // Many equal names, in mixed letter case and mixed with names that look like
    // their numbered forms, each get the first free counter. The header is far
    // wider than a table may be: a proposal that searched the names taken so far
    // for every one would not end within the test's time limit.
    void fieldNamesManyEqual()
    {
        const int n = 100000;
        QByteArray header;
        header.reserve(n * 4);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                header += ',';
            header += i == 1 ? QByteArray("x_3") : i % 2 ? QByteArray("X") : QByteArray("x");
        }
        const QStringList names = ImportFields::fieldNames(header, ",", "UTF8");
        QCOMPARE(names.size(), n);
        QCOMPARE(names.mid(0, 5).join('|'), QString("x|x_3|x_2|X_4|x_5"));
        QCOMPARE(names.last(), QString("X_%1").arg(n));
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), n);
    }

    // The record-number key's name is taken before the header's fields are named:
    // a field of that name, in any letter case, is numbered like a repeated one.
    void fieldNamesBesideTheKey_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("names"); // joined by "|"
        QTest::newRow("key's name, then in other case") << QByteArray("ID_data;id_DATA;x") << "ID_data"
                                                        << "ID_data_2|id_DATA_3|x";
        QTest::newRow("numbered form already in the header")
            << QByteArray("x;ID_T_2;id_t") << "ID_T" << "x|ID_T_2|id_t_3";
        QTest::newRow("ID beside the key ID_2") << QByteArray("id;ID_2") << "ID_2" << "ID_2_2|ID_2_3";
        QTest::newRow("fixed fields meet the key") << QByteArray("ID data;ID-Data") << "ID_data"
                                                   << "ID_data_2|ID_Data_3";
        QTest::newRow("no clash: unchanged") << QByteArray("a;b") << "ID_T" << "a|b";
    }

    void fieldNamesBesideTheKey()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, key);
        QFETCH(QString, names);
        QCOMPARE(ImportFields::fieldNames(header, ";", "UTF8", key).join('|'), names);
    }

    // The key row comes first, named after the name field as it stands, the
    // header's names follow as TEXT, none of them the key's name.
    void proposedRows()
    {
        const QStringList names =
            ImportFields::fieldNames("ID_T;x", ";", "UTF8", ImportFields::keyName("T"));
        const QList<FieldDefinition> rows = ImportFields::proposedRows("T", names);
        QStringList texts;
        for (const FieldDefinition& r : rows)
            texts << QStringList{r.included ? "+" : "-", r.name, r.type, r.primaryKey ? "p" : "",
                                 r.notNull ? "n" : "", r.defaultValue}
                         .join(':');
        QCOMPARE(texts.join('|'), QString("+:ID_T:INTEGER:p::|+:ID_T_2:TEXT:::|+:x:TEXT:::"));
    }
};

QTEST_MAIN(TestImportFields)
#include "tst_importfields.moc"
