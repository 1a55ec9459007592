// How long a new report takes to find its columns' start widths, against the copy
// of the rows that the report makes anyway.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_reportwidths [rows]
#include "benchtools.h"
#include "platform/dbreportdefinition.h"
#include "platform/dbreportprint.h"
#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int rowCount = argc > 1 ? QString(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    SQLiteDatabase db;
    db.setDatabaseFile(dir.filePath("widths.sqlite"));
    if (!db.createDatabaseFile())
        return 1;
    // Eight columns: numbers, short and long words, texts of mixed lengths.
    const bool built = db.sqlExecute(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, r REAL, code TEXT, name TEXT,"
        " city TEXT, note TEXT, stamp TEXT);"
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < "
        + QString::number(rowCount)
        + ") INSERT INTO t SELECT i, i * 7, i / 3.0, printf('C%05d', i % 100000),"
          " substr('Annabelle Winterbottom-Smythe', 1, 4 + i % 26),"
          " substr('Llanfairpwllgwyngyll', 1, 3 + i % 18),"
          " substr('The quick brown fox jumps over the lazy dog again and again', 1, i % 60),"
          " datetime(1700000000 + i, 'unixepoch') FROM k;");
    if (!built)
        return 1;

    ReportRows rows;
    const double readMs = bestOf(3, [&] {
        RecordSetPtr rs = db.selectSQL("SELECT * FROM t");
        rows = ReportTexts::readRows(*rs);
    });
    QList<int> widths;
    const double pageWidth = 523; // A4 portrait, half-inch margins
    const double widthsMs = bestOf(3, [&] { widths = ReportPrint::startWidths(rows, pageWidth); });
    int total = 0;
    for (int w : widths)
        total += w;
    std::printf("rows=%lld read_rows_ms=%.1f start_widths_ms=%.1f total_width=%d\n",
                qlonglong(rows.rows.size()), readMs, widthsMs, total);
    std::printf("widths_ratio=%.3f\n", widthsMs / readMs);
    return rows.rows.size() == rowCount && total <= pageWidth ? 0 : 1;
}
