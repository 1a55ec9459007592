/*
 * Takes the bytes of freshly written SQLite files, changes them in memory and checks what
 * DatabaseHeader::damage says about the result. Each data row pairs one edit with a -wal size and
 * the text expected in the answer, where an empty text means no damage may be reported. The test
 * first confirms that the unedited file has the expected shape, since the edits work relative to
 * its page count. It then hands over a read callback instead of a file, so the number of reads can
 * be counted too.
 */
#include "platform/databaseheader.h"
#include "platform/sqlitedatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

// What a plain file's header says about the file behind it, on the bytes of real
// database files with one thing changed in each case.
using Edit = std::function<void(QByteArray& file)>;
// Lets an edit travel as a test data column: addColumn and QFETCH need the type known to
// QMetaType.
Q_DECLARE_METATYPE(Edit)

namespace {

// Must match the page size of the files sampleFile() writes; damage() checks this through page
// count times page size.
constexpr int kPageSize = 4096;

quint32 field(const QByteArray& file, int offset)
{
    // The highest byte comes first, so 00 00 01 02 reads as 258. The quint8 casts keep a byte
    // above 0x7f from being sign-extended into the higher ones.
    return (quint32(quint8(file.at(offset))) << 24) | (quint32(quint8(file.at(offset + 1))) << 16)
           | (quint32(quint8(file.at(offset + 2))) << 8) | quint32(quint8(file.at(offset + 3)));
}

void setField(QByteArray& file, int offset, quint32 value)
{
    // The reverse of field(): i = 0 stores bits 24 to 31, i = 3 the lowest eight.
    for (int i = 0; i < 4; ++i)
        file[offset + i] = char((value >> (24 - 8 * i)) & 0xff);
}

// Offsets in the header.
constexpr int kChangeCounter = 24;
constexpr int kPageCount = 28;
constexpr int kFreelistTrunk = 32;
constexpr int kLargestRoot = 52;
// The page count counts as current only while this field equals the change counter.
constexpr int kValidFor = 92;

} // namespace

class TestDatabaseHeader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // The bytes of a closed database file with a few pages of rows.
    QByteArray sampleFile(const QString& name, const QString& key)
    {
        const QString path = dir_.filePath(name);
        SQLiteDatabase db;
        db.setDatabaseFile(path);
        db.setEncryptionKey(key);
        // A failed step yields an empty array, which the size check in damage() turns into a test
        // failure.
        if (!db.createDatabaseFile()
            || !db.sqlExecute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 500) INSERT INTO t SELECT i, 'value ' || i FROM n;"))
            return QByteArray();
        // Closed before the read, so that the file on disk is complete.
        db.close();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void damage_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<qint64>("walSize");
        QTest::addColumn<QString>("found");

        // Size of a -wal with one frame: 32 bytes of file header, 24 of frame header and one page,
        // 4152 in all. Only the size is passed on, no such file is made.
        const qint64 oneFrame = 32 + 24 + kPageSize;
        auto count = [](QByteArray& f) { return field(f, kPageCount); };
        auto toWal = [](QByteArray& f) {
            // Write and read version 2 mark a file in WAL mode.
            f[18] = 2;
            f[19] = 2;
        };

        QTest::newRow("intact") << false << Edit([](QByteArray&) {}) << qint64(0) << QString();
        QTest::newRow("header counts a page less than the file holds")
            << false << Edit([=](QByteArray& f) { setField(f, kPageCount, count(f) - 1); })
            << qint64(0) << "with data after the last counted page";
        QTest::newRow("file cut short")
            << false << Edit([](QByteArray& f) { f.chop(kPageSize); }) << qint64(0)
            << "but the file holds only";
        QTest::newRow("file grown in chunks: zeros after the last page")
            << false << Edit([](QByteArray& f) { f.append(QByteArray(4 * kPageSize, '\0')); })
            << qint64(0) << QString();
        // An old writer changed the file without keeping the count: the engine goes
        // by the file's size, and so does the check.
        QTest::newRow("count left behind by an old writer")
            << false << Edit([=](QByteArray& f) {
                   setField(f, kPageCount, count(f) - 1);
                   // Without this mismatch the row would equal the one that expects data after the
                   // last counted page.
                   setField(f, kValidFor, field(f, kChangeCounter) - 1);
               })
            << qint64(0) << QString();
        QTest::newRow("multi-user file, empty -wal")
            << false << Edit([=](QByteArray& f) {
                   toWal(f);
                   setField(f, kPageCount, count(f) - 1);
               })
            << qint64(0) << "with data after the last counted page";
        // Committed pages may still live in the -wal, and a checkpoint may not have
        // cut the file yet.
        QTest::newRow("multi-user file, frames in the -wal")
            << false << Edit([=](QByteArray& f) {
                   toWal(f);
                   setField(f, kPageCount, count(f) - 1);
               })
            << oneFrame << QString();
        QTest::newRow("free-page list beyond the counted pages")
            << false << Edit([=](QByteArray& f) { setField(f, kFreelistTrunk, count(f) + 3); })
            << qint64(0) << "free pages beyond the";
        // One past the count is the smallest page number out of range.
        QTest::newRow("root page beyond the counted pages")
            << false << Edit([=](QByteArray& f) { setField(f, kLargestRoot, count(f) + 1); })
            << qint64(0) << "as a table's root";
        QTest::newRow("page size not a power of two")
            << false << Edit([](QByteArray& f) {
                   // 0x0fa0 is 15 * 256 + 160 = 4000.
                   f[16] = char(0x0f);
                   f[17] = char(0xa0);
               })
            << qint64(0) << "page size of 4000 bytes";
        // An encrypted file's header is the engine's to read.
        QTest::newRow("encrypted file cut short")
            << true << Edit([](QByteArray& f) { f.chop(kPageSize); }) << qint64(0) << QString();
    }

    void damage()
    {
        QFETCH(bool, encrypted);
        QFETCH(Edit, edit);
        QFETCH(qint64, walSize);
        QFETCH(QString, found);
        QByteArray file = sampleFile(QTest::currentDataTag() + QStringLiteral(".sqlite"),
                                     encrypted ? QStringLiteral("key") : QString());
        // Also guards the field() calls and edits below, which index into the array unchecked.
        QVERIFY(file.size() >= 4 * kPageSize);
        QCOMPARE(DatabaseHeader::isPlain(file), !encrypted);
        if (!encrypted)
            QCOMPARE(qint64(field(file, kPageCount)) * kPageSize, qint64(file.size()));
        edit(file);

        int reads = 0;
        const auto read = [&](qint64 offset, int size) {
            // Counts calls, not bytes; mid() returns fewer bytes when the range runs past the end.
            ++reads;
            return file.mid(offset, size);
        };
        const QString answer = DatabaseHeader::damage(read, file.size(), walSize);
        // The empty case needs its own check, because contains() with an empty text is true for
        // every answer.
        if (found.isEmpty())
            QVERIFY2(answer.isEmpty(), qPrintable(answer));
        else
            QVERIFY2(answer.contains(found), qPrintable(answer));
        QVERIFY(reads <= 2); // the header and at most one page
    }
};

QTEST_GUILESS_MAIN(TestDatabaseHeader)
#include "tst_databaseheader.moc"
