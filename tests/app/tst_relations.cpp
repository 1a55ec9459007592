/*
 * Checks how App turns the Relationen preference text into ModuleGlobal::ArrayGlobaleRelationen
 * and back, and how records are added to and deleted from that array. The text is split at each
 * carriage return, so n returns give n + 1 records and empty ones count. The array is shared by
 * the tests, so each one first sets it, directly or through roundTrip. Preferences must be
 * initialized before that, which initTestCase does.
 */
#include "app/app.h"
#include "app/moduleglobal.h"
#include "app/preferences.h"

#include <QtTest>

// The stored relation list and its preference text.
class TestRelations : public QObject
{
    Q_OBJECT

private:
    App app_;

    // Returns what a load followed by a save leaves in the preference. The loaded records stay in
    // the array, where callers inspect or extend them.
    QString roundTrip(const QString& text)
    {
        PreferencesModule::Preferences()->Set("Relationen", text);
        app_.RelationsLoad();
        app_.RelationsSave();
        return PreferencesModule::Preferences()->Get("Relationen").toString();
    }

private slots:
    void initTestCase() { PreferencesModule::Initialize("SQlite Delvorant"); }

    void loadAndSave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("two records") << "a\tt\r b\tu" << QStringList{"a\tt", " b\tu"};
        QTest::newRow("trailing CR") << "a\tt\r" << QStringList{"a\tt", ""};
        QTest::newRow("leading CR") << "\ra\tt" << QStringList{"", "a\tt"};
        QTest::newRow("no trimming") << "  \r\r" << QStringList{"  ", "", ""};
    }
    void loadAndSave()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, records);
        QCOMPARE(roundTrip(text), text);
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, records);
    }

    void addToEmpty()
    {
        roundTrip("");
        app_.RelationsAdd("x.db\tt\ta\t\tu\tb\t");
        app_.RelationsSave();
        // Loading empty text leaves one empty record, so the new one comes second and the joined
        // text starts with a CR.
        QCOMPARE(PreferencesModule::Preferences()->Get("Relationen").toString(),
                 QStringLiteral("\rx.db\tt\ta\t\tu\tb\t"));
        app_.RelationsAdd("x.db\tt\ta\t\tu\tb\t"); // a duplicate is added again
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen.size(), 3);
    }

    void deleteByOwner_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("kept");
        const QStringList all = {"", "Shop.sqlite\ta", "other.db\tb", "shop.SQLITE\tc", "\td", "Shop.sqlite2\te"};
        // The owner is the field before the first tab, compared as a whole: Shop.sqlite2 stays.
        QTest::newRow("any letter case") << "SHOP.sqlite" << QStringList{"", "other.db\tb", "\td", "Shop.sqlite2\te"};
        QTest::newRow("no such owner") << "none.db" << all;
        // Both "" and "\td" have an empty owner.
        QTest::newRow("empty name removes empty owners") << "" << QStringList{"Shop.sqlite\ta", "other.db\tb", "shop.SQLITE\tc", "Shop.sqlite2\te"};
    }
    void deleteByOwner()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, kept);
        ModuleGlobal::ArrayGlobaleRelationen = {"", "Shop.sqlite\ta", "other.db\tb", "shop.SQLITE\tc", "\td", "Shop.sqlite2\te"};
        app_.RelationsDelete(name);
        QCOMPARE(ModuleGlobal::ArrayGlobaleRelationen, kept);
    }

    void deleteFromEmptyList()
    {
        ModuleGlobal::ArrayGlobaleRelationen.clear();
        app_.RelationsDelete("a.db");
        QVERIFY(ModuleGlobal::ArrayGlobaleRelationen.isEmpty());
    }
};

QTEST_MAIN(TestRelations)
#include "tst_relations.moc"
