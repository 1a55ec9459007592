// The table dump of a 1,000,000-row table with integers, reals, texts (some with
// quotes), small blobs and NULLs, through the Dump Table button, against the
// sqlite3 shell's ".dump" of the same table into a file. Needs the sqlite3 shell
// on the PATH.
//   build/bench/bench_tabledump [rows]
// The last line reads dump_ratio=<ours / shell>.
#include "app/filetypes.h"
#include "app/moduleglobal.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "support/scripteddialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 1000000;
    QTextStream out(stdout);
    ModuleGlobal::RecordTrennzeichen = QStringLiteral("\r\n");
    FileTypes::_Initialize();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
    {
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        if (!db.createDatabaseFile()
            || !db.sqlExecute(QStringLiteral(
                   "CREATE TABLE bench (id INTEGER PRIMARY KEY, name TEXT, city TEXT, amount REAL, "
                   "code INTEGER, note TEXT, data BLOB, flag);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "INSERT INTO bench SELECT i, 'name ' || (i % 9973), "
                   "CASE i % 3 WHEN 0 THEN 'Berlin' WHEN 1 THEN 'K''oeln' ELSE 'Muenchen' END, "
                   "(i % 100000) / 7.0, i * 7919 % 100003, 'note, ' || i, "
                   "CASE WHEN i % 10 = 0 THEN randomblob(16) END, "
                   "CASE WHEN i % 2 = 0 THEN 'yes' END FROM n;")
                                .arg(rows))) {
            out << "could not build the database: " << db.errorMessage() << Qt::endl;
            return 1;
        }
    }

    const QString ours = dir.filePath(QStringLiteral("ours.txt"));
    double oursMs = 0;
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        if (!w.DatabaseOpen(file)) {
            out << "could not open the database" << Qt::endl;
            return 1;
        }
        // The table chosen as the schema list's selection does it, without
        // loading the million rows into the grid.
        w.CurrentTable = QStringLiteral("bench");
        seam->answerSaveFile(ours);
        QElapsedTimer t;
        t.start();
        w.BevelButtonDumpTable()->click();
        oursMs = t.nsecsElapsed() / 1e6;
        const auto notes = seam->callsOf(QStringLiteral("message"));
        if (notes.size() != 1 || notes.first().text != QStringLiteral("Dump finished!")) {
            out << "the dump failed" << Qt::endl;
            return 1;
        }
    }

    const QString shellOut = dir.filePath(QStringLiteral("shell.txt"));
    QElapsedTimer t;
    t.start();
    QProcess shell;
    shell.setStandardOutputFile(shellOut);
    shell.start(QStringLiteral("sqlite3"), {file, QStringLiteral(".dump bench")});
    const bool shellRan = shell.waitForFinished(-1) && shell.exitCode() == 0;
    const double shellMs = t.nsecsElapsed() / 1e6;

    out << "ours:  " << QString::number(oursMs, 'f', 0) << " ms, "
        << QFile(ours).size() / (1024 * 1024) << " MB" << Qt::endl;
    out << "shell: " << QString::number(shellMs, 'f', 0) << " ms, "
        << QFile(shellOut).size() / (1024 * 1024) << " MB" << (shellRan ? "" : " (the shell failed)")
        << Qt::endl;
    out << "dump_ratio=" << QString::number(oursMs / shellMs, 'f', 2) << Qt::endl;
    return shellRan ? 0 : 1;
}
