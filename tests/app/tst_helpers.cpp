/*
 * Exercises the shared helpers: name clean-up, font lookup, dialogs, file reading and UUIDs. The
 * name test is table-driven, so Qt Test runs it once per row of its data slot. The dialog test
 * queues its answers first and then inspects the recorded calls, so nobody has to be at the
 * screen.
 */
#include "app/helpers.h"
#include "app/moduleglobal.h"
#include "support/scripteddialogs.h"

#include <QTemporaryDir>
#include <QtTest>

class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    void fixName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::newRow("umlaut and brackets") << " Größe (kg) " << "Groesse_kg";
        QTest::newRow("ampersand") << "Straße & Hausnr." << "Strasse_Hausnr";
        QTest::newRow("dash") << "Kunden-Nr." << "Kunden_Nr";
        QTest::newRow("apostrophe") << "O'Brien" << "OBrien";
        // A comma vanishes without a trace, while a semicolon leaves an underscore.
        QTest::newRow("comma semicolon") << "a,b;c" << "ab_c";
        QTest::newRow("square brackets") << "Anzahl [Stück]" << "Anzahl_Stueck";
        QTest::newRow("percent") << "50% Rabatt!" << "50_Rabatt";
        QTest::newRow("german letters") << "ÄÖÜäöüß" << "AeOeUeaeoeuess";
        QTest::newRow("three underscores") << "___" << "";
        QTest::newRow("x between runs") << "__x__" << "x";
        QTest::newRow("parentheses") << "(a)" << "a";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("38 underscores") << "a" + QString(38, '_') + "b" << "a_b";
        // Collapsing has a limit: a run of 38 underscores shrinks to one, but 39 leave two. This
        // row and the one above pin that boundary.
        QTest::newRow("39 underscores") << "a" + QString(39, '_') + "b" << "a__b";
        // The bytes cc 88 are a combining diaeresis after a plain u. Unlike the single letter ü,
        // which becomes ue, the pair passes through unchanged.
        QTest::newRow("combining diaeresis and euro") << QString::fromUtf8("u\xcc\x88€") << QString::fromUtf8("u\xcc\x88€");
        QTest::newRow("one underscore dropped each side") << "_ _x_ _" << "x";
        QTest::newRow("quotes") << QString::fromUtf8("‘a’\"b`") << "ab";
    }
    void fixName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QCOMPARE(ModuleGlobal::FixFieldnameOrTablename(typed), answer);
    }

    void fontInstalled()
    {
        // The font list is shared state, so it is reset for the lookups to depend only on the name
        // appended below.
        ModuleGlobal::ArrayFonts.reset();
        QVERIFY(!ModuleGlobal::FontInstalliert(QString()));
        ModuleGlobal::ArrayFonts.append("Source Code Pro");
        QVERIFY(ModuleGlobal::FontInstalliert("source code pro"));
        QVERIFY(!ModuleGlobal::FontInstalliert("Monaco"));
    }

    void questionAndNote()
    {
        ScopedDialogs seam;
        QWidget window;
        // Answers are used in the order queued: true for the question with a window, false for the
        // one without.
        seam->answerQuestion(true);
        seam->answerQuestion(false);
        QVERIFY(ModuleGlobal::FRAGE(&window, "Drop?", "Really"));
        QVERIFY(!ModuleGlobal::FRAGE(nullptr, "Drop?", ""));
        ModuleGlobal::ALERT(nullptr, "Note", "Details");
        QCOMPARE(seam->calls.size(), 3);
        QVERIFY(seam->calls[0].modalToWindow);
        QVERIFY(!seam->calls[1].modalToWindow);
        QCOMPARE(seam->calls[2].kind, QStringLiteral("message"));
        QCOMPARE(seam->calls[2].informative, QStringLiteral("Details"));
        QVERIFY(seam->unexpected.isEmpty());
    }

    void fileLoadAndUuid()
    {
        QTemporaryDir dir;
        QCOMPARE(ModuleGlobal::File_Load(dir.filePath("missing")), QByteArray());
        QFile f(dir.filePath("bytes"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length is given because the third byte is zero; without it the array would end after
        // two bytes.
        f.write(QByteArray("\xff\xfe\x00\x81", 4));
        f.close();
        QCOMPARE(ModuleGlobal::File_Load(f.fileName()), QByteArray("\xff\xfe\x00\x81", 4));
        const QString uuid = ModuleGlobal::GenerateUUID();
        QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(uuid).hasMatch());
        QVERIFY(uuid != ModuleGlobal::GenerateUUID());
    }
};

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
