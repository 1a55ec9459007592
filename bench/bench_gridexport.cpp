// Exporting a 1,000,000-row, 10-column grid, against the time the sqlite3 shell
// takes to write the same table as CSV (`sqlite3 -csv file "SELECT * FROM t"`).
//   build/bench/bench_gridexport [rows]
// One line per format and encoding with its time and ratio to the shell.
#include "app/moduleglobal.h"
#include "app/textencodings.h"
#include "benchtools.h"
#include "mainwindow/grids/gridmodel.h"
#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
#include "transfer/gridexport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

// Builds a table in a temporary file, loads it into a grid in memory and closes the database, so
// the timed exports read from the grid alone. The shell's time is taken once, up front, and every
// format and encoding is then divided by that same figure. Exit status 1 means the table could not
// be built; a failed export is marked on its own output line.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ModuleGlobal::TextencodingCreateArray();
    // An argument that is no number becomes 0, and the recursive insert still yields its first
    // row, so the table then holds 1 row.
    const qint64 rows = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 1000000;
    QTextStream out(stdout);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.sqlite"));
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    // Ten columns of numbers, words, a hash and a date, some with quotes and commas.
    if (!db.createDatabaseFile()
        || !db.sqlExecute(QStringLiteral(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, qty INTEGER, code INTEGER, price REAL,"
            " weight REAL, name TEXT, title TEXT, note TEXT, hash TEXT, day TEXT);"
            "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1)"
            " INSERT INTO t SELECT i, i % 10000, random() % 2147483648, (i % 1000000) / 100.0,"
            " (i % 100000) / 1000.0 - 50, 'name ' || (i % 977), 'a \"quoted\" title, ' || i,"
            " substr(hex(randomblob(20)), 1, 40), hex(randomblob(8)),"
            " date('2000-01-01', '+' || (i % 9000) || ' days') FROM c;")
                                .arg(rows))) {
        out << "cannot build the table: " << db.errorMessage() << Qt::endl;
        return 1;
    }

    GridResult grid;
    RecordSetPtr rs = db.selectSQL(QStringLiteral("SELECT * FROM t"));
    grid.load(*rs, {});
    // The record set goes before the connection it reads from is closed.
    rs.reset();
    db.close();

    const double shell = bestOf(3, [&] {
        QProcess p;
        p.setStandardOutputFile(dir.filePath(QStringLiteral("shell.csv")));
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), file, QStringLiteral("SELECT * FROM t")});
        // No time limit: the default wait of 30 seconds could cut a large table short.
        p.waitForFinished(-1);
    });
    out << "sqlite3 -csv: " << shell << " ms for " << grid.rowCount() << " rows" << Qt::endl;

    struct Case
    {
        const char* label;
        ExportTexts::Format format;
        const char* encoding;
    };
    // The three UTF8 cases differ only in format and the three CSV cases only in encoding, with
    // CSV UTF8 common to both.
    const Case cases[] = {
        {"CSV UTF8", ExportTexts::Format::CommaCsv, "UTF8"},
        {"TAB UTF8", ExportTexts::Format::Text, "UTF8"},
        {"JSON UTF8", ExportTexts::Format::Json, "UTF8"},
        {"CSV UTF16", ExportTexts::Format::CommaCsv, "UTF16"},
        {"CSV MacRoman", ExportTexts::Format::CommaCsv, "MacRoman"},
    };
    for (const Case& c : cases) {
        ExportDescriptor d;
        d.format = c.format;
        d.encoding = QString::fromLatin1(c.encoding);
        bool ok = true;
        const double ms = bestOf(3, [&] {
            // The export stands left of && so that it runs even after an earlier failure; the
            // other way round, a failed first run would leave the later ones timing nothing.
            ok = writeGridExport(grid, d, dir.filePath(QStringLiteral("out"))).written && ok;
        });
        // A ratio below 1 is faster than the shell: 300 ms against 600 ms gives 0.5.
        out << c.label << ": " << ms << " ms, ratio " << ms / shell << (ok ? "" : " FAILED")
            << Qt::endl;
    }
    return 0;
}
