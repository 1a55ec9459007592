// Opening a database file whose schema list counts a 1,000,000-row table: the
// whole open in a main window (the look for damage, schema readers, one COUNT(*)
// per table, relation list) and the count of the big table alone, which has no
// index to count from. Then the look for damage alone on files just under the
// size up to which it runs the engine's quick check, plain and encrypted.
//   build/bench/bench_schemaopen [rows]
#include "benchtools.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

// Builds a file of rows with an index, as large as the quick check's bound allows,
// and answers the best time of the look for damage on it (negative on failure).
double checkAtTheBound(const QString& file, const QString& key, qint64* bytes)
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    db.setEncryptionKey(key);
    if (!db.createDatabaseFile()
        || !db.sqlExecute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount "
                                         "REAL, day TEXT); CREATE INDEX t_name ON t(name);")))
        return -1;
    auto size = [&] {
        RecordSetPtr rs = db.selectSQL(QStringLiteral(
            "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"));
        return rs ? rs->idxField(1).integerValue() : SQLiteDatabase::kQuickCheckBytes;
    };
    // Batches of about two pages, up to two batches short of the bound.
    while (size() < SQLiteDatabase::kQuickCheckBytes - 16 * 1024) {
        if (!db.sqlExecute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                "INSERT INTO t (name, amount, day) SELECT 'name ' || random(), i * 0.5, "
                "date('2024-01-01', '+' || i || ' days') FROM n")))
            return -1;
    }
    *bytes = size();
    // Each look on a fresh connection, whose page cache is empty, as at an open.
    double best = 1e18;
    for (int round = 0; round < 5; ++round) {
        db.close();
        if (!db.connect())
            return -1;
        QElapsedTimer t;
        t.start();
        if (!db.checkIntact())
            return -1;
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 1000000;
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.sqlite"));
    {
        const QString sql = QStringLiteral(
            "CREATE TABLE big (id INTEGER PRIMARY KEY, name TEXT, amount REAL, day TEXT);"
            "CREATE TABLE small (id INTEGER PRIMARY KEY, big_id INTEGER REFERENCES big(id));"
            "CREATE VIEW v_big AS SELECT id, name FROM big;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO big SELECT i, 'name ' || i, i * 0.5, "
            "  date('2024-01-01', '+' || (i % 365) || ' days') FROM n;"
            "INSERT INTO small (big_id) VALUES (1), (2);").arg(rows);
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        if (!db.createDatabaseFile() || !db.sqlExecute(sql)) {
            out << "could not build the file: " << db.errorMessage() << Qt::endl;
            return 1;
        }
        db.close();
    }

    WindowDelvorant w;
    QElapsedTimer first;
    first.start();
    bool opened = w.DatabaseOpen(file);
    const double firstOpen = first.nsecsElapsed() / 1e6;
    const double open = bestOf(5, [&] {
        w.DatabaseClose();
        opened = w.DatabaseOpen(file);
    });
    const double count = bestOf(5, [&] { w.RecordCount(QStringLiteral("big")); });

    out << "rows " << rows << ", opened " << (opened ? "yes" : "no") << ", tables "
        << w.ArrayTabellen.count() << ", big shows \"" << w.RecordCount(QStringLiteral("big"))
        << "\"" << Qt::endl;
    out << "first open: " << QString::number(firstOpen, 'f', 1) << " ms" << Qt::endl;
    out << "open (best of 5): " << QString::number(open, 'f', 1) << " ms" << Qt::endl;
    out << "COUNT(*) of big alone (best of 5): " << QString::number(count, 'f', 1) << " ms" << Qt::endl;

    bool checked = true;
    for (const QString& key : {QString(), QStringLiteral("bench key")}) {
        qint64 bytes = 0;
        const QString name = key.isEmpty() ? QStringLiteral("bound.sqlite")
                                           : QStringLiteral("bound-encrypted.sqlite");
        const double check = checkAtTheBound(dir.filePath(name), key, &bytes);
        checked = checked && check >= 0;
        out << "look for damage, " << (key.isEmpty() ? "plain" : "encrypted") << " file of "
            << bytes / 1024 << " KiB (quick check up to " << SQLiteDatabase::kQuickCheckBytes / 1024
            << " KiB, best of 5): " << QString::number(check, 'f', 1) << " ms" << Qt::endl;
    }
    return opened && checked ? 0 : 1;
}
