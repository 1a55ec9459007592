// Opening a database file whose schema list counts a 1,000,000-row table: the
// whole open in a main window (schema readers, one COUNT(*) per table, relation
// list) and the count of the big table alone, which has no index to count from.
//   build/bench/bench_schemaopen [rows]
#include "benchtools.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "platform/sqlitedatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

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
    return opened ? 0 : 1;
}
