/*
 * Tests the preferences file from its exact bytes up to a whole program run. Before each test the
 * data folder is pointed at a fresh temporary directory. Lower-level tests use Prefs directly,
 * loading before they save; the others let App load the file into the shared ModuleGlobal lists on
 * Event_Open and write it back on Event_Close. Tests that expect or rule out a message install the
 * scripted dialogs before creating App.
 */
#include "app/app.h"
#include "app/moduleglobal.h"
#include "app/preferences.h"
#include "support/scripteddialogs.h"
#include "support/filesizelimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using PreferencesModule::Prefs;

// The preferences store and the start-up and quit around it, against a real
// data folder in a temporary directory.
class TestPreferences : public QObject
{
    Q_OBJECT

private:
    // Replaced before every test, which also deletes the directory of the test before.
    std::unique_ptr<QTemporaryDir> dir_;

    QString prefFile() const
    {
        // Spelled out rather than asked of Prefs, so a change of folder or file name, which would
        // cut users off from their stored settings, makes tests fail.
        return dir_->path() + "/com.quimbrel.sqlitedelvorant/SQlite Delvorant.pref";
    }
    void writePrefFile(const QByteArray& text)
    {
        QDir().mkpath(dir_->path() + "/com.quimbrel.sqlitedelvorant");
        QFile f(prefFile());
        // A failure here returns only from this helper; the calling test is marked failed but runs
        // on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // What stands at the file's path: "folder", "socket", "missing", or the
    // file's text (read with its mode widened for the moment).
    QString fingerprint()
    {
        const QByteArray path = QFile::encodeName(prefFile());
        struct stat st;
        // lstat looks at the path itself and would not follow a symbolic link put in its place.
        if (::lstat(path.constData(), &st) != 0)
            return "missing";
        // Folders and sockets are answered by kind alone, before the mode is touched; their
        // contents are not compared.
        if (S_ISDIR(st.st_mode))
            return "folder";
        if (S_ISSOCK(st.st_mode))
            return "socket";
        ::chmod(path.constData(), 0600);
        // The caller may have removed read permission, so the mode is widened just for this read
        // and then put back. Otherwise taking the fingerprint would itself make the file readable
        // to the program under test.
        const QString text = QString::fromUtf8(readPrefFile());
        ::chmod(path.constData(), st.st_mode & 07777);
        return text;
    }
    QByteArray readPrefFile()
    {
        QFile f(prefFile());
        // The marker keeps an absent file apart from an empty one, which reads as an empty array.
        // A file that cannot be opened gives the marker too.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        // Must be set before any Prefs or App is used, or the tests would work on the real user's
        // data folder.
        qputenv("XDG_DATA_HOME", dir_->path().toUtf8());
    }

    void exactFileLayout()
    {
        QJsonObject o;
        // An empty object is written without line breaks, unlike every filled one below.
        QCOMPARE(Prefs::Format(o), QByteArray("{}"));
        o.insert("PrefVersion", 1);
        QCOMPARE(Prefs::Format(o), QByteArray("{\n  \"PrefVersion\":1\n}"));
        // Keys are inserted out of order on purpose: the output is sorted, so Flag, added last,
        // comes first. Carriage returns and tabs must come out as JSON escapes.
        o.insert("Relationen", "\rdb.sqlite\tt\ta\t\tu\tb\t");
        o.insert("Gremlins", "");
        o.insert("Flag", true);
        QCOMPARE(Prefs::Format(o),
                 QByteArray("{\n  \"Flag\":true,\n  \"Gremlins\":\"\",\n  \"PrefVersion\":1,\n"
                            "  \"Relationen\":\"\\rdb.sqlite\\tt\\ta\\t\\tu\\tb\\t\"\n}"));
    }

    void storeRoundTrip()
    {
        Prefs before("SQlite Delvorant");
        QVERIFY(!before.Save()); // no Load yet: no file known
        QVERIFY(!QFile::exists(dir_->path() + "/com.quimbrel.sqlitedelvorant"));

        Prefs prefs("SQlite Delvorant");
        // False means only that no file was there to read. The call is still needed, since it
        // makes the folder and lets Save know where to write.
        QVERIFY(!prefs.Load()); // creates the folder, not the file
        QVERIFY(QFileInfo(dir_->path() + "/com.quimbrel.sqlitedelvorant").isDir());
        QVERIFY(!QFile::exists(prefFile()));
        // Each record starts with a carriage return and has seven fields split by tabs. The first
        // leaves its fourth and seventh empty, the second fills all seven, so lost empty fields
        // would be noticed.
        const QString relations = QString("\rA.sqlite\tt\tid\t\tu\tt_id\t\rb\tx\ty\tz\tq\tr\ts");
        prefs.Set("PrefVersion", 1);
        prefs.Set("Relationen", relations);
        QVERIFY(prefs.Save());

        Prefs again("SQlite Delvorant");
        QVERIFY(again.Load());
        QCOMPARE(again.Get("PrefVersion").toInt(), 1);
        QCOMPARE(again.Get("Relationen").toString(), relations);
        try {
            // An unknown key throws instead of giving an empty value, and the message repeats the
            // key as it was asked for.
            again.Get("relationen");
            QFAIL("a key in other letter case was found");
        } catch (const PreferencesModule::PreferenceNotFoundException& e) {
            QCOMPARE(e.message(), QStringLiteral("Preference value 'relationen' does not exist."));
        }
    }

    void unknownKeysSurvive()
    {
        // The program has to carry keys it does not know through a load and save, or settings it
        // never reads would be lost.
        writePrefFile("{\"Relationen\":\"\",\"Window\":{\"x\":3},\"Extra\":\"keep\"}");
        Prefs prefs("SQlite Delvorant");
        QVERIFY(prefs.Load());
        QVERIFY(prefs.Save());
        Prefs again("SQlite Delvorant");
        QVERIFY(again.Load());
        QCOMPARE(again.Get("Extra").toString(), QStringLiteral("keep"));
        QCOMPARE(again.Keys().size(), 3);
    }

    // Start-up and quit with the preferences file in each state it can be found in.
    void startAndQuit_data()
    {
        QTest::addColumn<QByteArray>("file");      // "<none>" for no file
        QTest::addColumn<QStringList>("relations"); // after start
        QTest::addColumn<QByteArray>("written");   // the file after quit
        // The full set of defaults is written when there was nothing usable to load: no file, text
        // that does not parse, or an empty file.
        const QByteArray defaults = "{\n  \"ColorSchema\":0,\n  \"Gremlins\":\"\",\n  \"PrefVersion\":1,\n"
                                    "  \"Relationen\":\"\"\n}";
        QTest::newRow("first start") << QByteArray("<none>") << QStringList{""} << defaults;
        QTest::newRow("not json") << QByteArray("{\"PrefVersion\":1,") << QStringList{""} << defaults;
        QTest::newRow("empty file") << QByteArray() << QStringList{""} << defaults;
        // Once the file parses, only the relations are added. The other defaults are not filled
        // in, so ColorSchema and Gremlins stay absent.
        QTest::newRow("no relations key")
            << QByteArray("{\"PrefVersion\":1}") << QStringList{""}
            << QByteArray("{\n  \"PrefVersion\":1,\n  \"Relationen\":\"\"\n}");
        // A value of the wrong type counts as no relations, and the 5 is replaced by an empty text
        // at quit.
        QTest::newRow("relations not a text")
            << QByteArray("{\"Relationen\":5}") << QStringList{""}
            << QByteArray("{\n  \"Relationen\":\"\"\n}");
        // The stored text begins with a carriage return, so splitting there gives an empty first
        // element and then the record. Quitting joins them back to the same text.
        QTest::newRow("two records")
            << QByteArray("{\"Relationen\":\"\\ra.db\\tt\\tx\\t\\tu\\ty\\t\"}")
            << QStringList{"", "a.db\tt\tx\t\tu\ty\t"}
            << QByteArray("{\n  \"Relationen\":\"\\ra.db\\tt\\tx\\t\\tu\\ty\\t\"\n}");
    }
    void startAndQuit()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, relations);
        QFETCH(QByteArray, written);
        if (file != "<none>")
            writePrefFile(file);
        ScopedDialogs seam;
        App app;
        app.Event_Open();
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, relations);
        // Nothing is written before quit.
        QCOMPARE(readPrefFile(), file == "<none>" ? QByteArray("<missing>") : file);
        app.Event_Close();
        QCOMPARE(readPrefFile(), written);
        // Even a file that does not parse is handled without a message.
        QVERIFY(seam->calls.isEmpty());
    }

    // A file that is there but cannot be read still holds the user's relations: the
    // program runs on the defaults and leaves the file as it is at quit, saying so.
    void unreadableFileIsKeptAtQuit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no read permission") << "write-only";
        QTest::newRow("a folder in its place") << "folder";
        QTest::newRow("a socket in its place") << "socket";
    }
    void unreadableFileIsKeptAtQuit()
    {
        QFETCH(QString, kind);
        const QByteArray stored = "{\"Relationen\":\"a.db\\tt\\tx\\t\\tu\\ty\\t\"}";
        // The parent folder has to exist first, because neither writing a file nor binding a
        // socket creates it.
        QDir().mkpath(dir_->path() + "/com.quimbrel.sqlitedelvorant");
        const QByteArray path = QFile::encodeName(prefFile());
        if (kind == "write-only") {
            // Root ignores permission bits, so the file would be readable and the case could not
            // arise.
            if (::geteuid() == 0)
                QSKIP("root reads a file without read permission");
            writePrefFile(stored);
            QCOMPARE(::chmod(path.constData(), 0200), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(prefFile()));
        } else {
            // Opening a socket fails with ENXIO, for root as well.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(fd >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The socket path is a small fixed array. Strictly less leaves room for the closing
            // zero that the copy below writes.
            QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
            qstrcpy(address.sun_path, path.constData());
            // Binding creates the socket's entry in the file system, which stays after the
            // descriptor is closed. The result is checked only after closing, so a failed check
            // leaks nothing.
            const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            ::close(fd);
            QCOMPARE(bound, 0);
        }
        const QString before = fingerprint();

        ScopedDialogs seam;
        App app;
        app.Event_Open();
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, QStringList{""});
        // The run now holds a relation that it would normally save, so leaving the file alone is a
        // real decision and not just a lack of changes.
        ModuleGlobal::ArrayGlobaleRelationen.append("b.db\tt\tx\t\tu\ty\t");
        app.Event_Close();

        QCOMPARE(fingerprint(), before);
        QCOMPARE(seam->calls.size(), 1);
        QCOMPARE(seam->calls[0].text, QStringLiteral("Could not save preferences."));
        QVERIFY2(seam->calls[0].informative.contains(QStringLiteral("could not be read")),
                 qPrintable(seam->calls[0].informative));
    }

    void sharedListsAfterOpen()
    {
        App app;
        app.Event_Open();
        using namespace ModuleGlobal;
        // The lists count from 1: slot 0 holds an empty text and the last of the sixteen types
        // stands at index 16.
        QCOMPARE(ArrayFieldTypes.lastIndex(), 16);
        QCOMPARE(ArrayFieldTypes[0], QString());
        QCOMPARE(ArrayFieldTypes[1], QStringLiteral("INTEGER"));
        QCOMPARE(ArrayFieldTypes[5], QStringLiteral("-"));
        QCOMPARE(ArrayFieldTypes[16], QStringLiteral("BOOLEAN"));
        QCOMPARE(ArrayDefaultCommandos.raw(),
                 QStringList({"", "CURRENT_TIMESTAMP", "CURRENT_TIME", "CURRENT_DATE"}));
        QVERIFY(!ArrayDefaultCommandos.contains(QString())); // the empty default is no keyword
        QCOMPARE(RecordTrennzeichen, QStringLiteral("\r\n"));
        // The mask removes the alpha byte, leaving red, green and blue. The u suffix matters
        // because QCOMPARE wants both sides to have the same type.
        QCOMPARE(Einstellungen::prefColorBackground.rgb() & 0xffffff, 0x333333u);
        QCOMPARE(Einstellungen::prefColorBackgroundSelected.rgb() & 0xffffff, 0xbbbbbbu);
        QCOMPARE(Einstellungen::prefColorFont.rgb() & 0xffffff, 0xffffffu);
        QCOMPARE(ArrayFonts[0], QString());
        QVERIFY(QApplication::topLevelWidgets().isEmpty()); // no window at start
    }

    void failedSaveAtQuitShowsOnce()
    {
        ScopedDialogs seam;
        App app;
        app.Event_Open();
        // A folder where the file should be makes the write fail.
        QVERIFY(QDir().mkpath(prefFile()));
        // The folder appeared only after start-up, so here it is the write that fails, not the
        // load. Closing twice must still show a single message.
        app.Event_Close();
        app.Event_Close();
        QCOMPARE(seam->calls.size(), 1);
        QCOMPARE(seam->calls[0].text, QStringLiteral("Could not save preferences."));
        QVERIFY(!seam->calls[0].modalToWindow);
    }

    // A save whose text reaches the disk only on commit and fails there (here:
    // at the file-size limit, as on a full disk) answers false and leaves the
    // earlier file as it was, nothing beside it.
    void failedSaveKeepsEarlierFile()
    {
        const QByteArray earlier = "{\n  \"PrefVersion\":1\n}";
        // Written before the limit is set, since these 21 bytes would already exceed it.
        writePrefFile(earlier);
        Prefs prefs("SQlite Delvorant");
        QVERIFY(prefs.Load());
        // 200 characters make the new text far longer than the 16-byte limit, so the write cannot
        // fit.
        prefs.Set("Relationen", QString(200, 'r'));

        // Declared outside the block so that the result is checked after the limit has ended;
        // within it, the test's own output to a file could fail as well.
        bool written;
        {
            const FileSizeLimit limit(16);
            QVERIFY(limit.ok());
            written = prefs.Save();
        }

        QVERIFY(!written);
        QCOMPARE(readPrefFile(), earlier);
        // Hidden files are listed too, so a leftover temporary file would show up even with a name
        // starting with a dot.
        QCOMPARE(QDir(QFileInfo(prefFile()).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(prefFile()).fileName()});
    }
};

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
