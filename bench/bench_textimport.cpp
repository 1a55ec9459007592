// The text import of a 1,000,000-line, 8-column CSV file through the real run
// (Import dialog answered with OK and its proposal), against the sqlite3 shell's
// ".import --csv" of the same file into a fresh table of a fresh file with the
// shell's default settings. Needs the sqlite3 shell on the PATH.
//   build/bench/bench_textimport [lines]
// The last line reads import_ratio=<ours / shell>.
//   build/bench/bench_textimport unclosed [megabytes]
// imports a file of 100 MB (or the size given) whose second record opens a quote
// it never closes, so one value takes the rest of the file. The last line reads
// unclosed_ms=<time of the whole run>; run it under /usr/bin/time -v for the
// peak memory.
//   build/bench/bench_textimport full [lines] [megabytes]
// imports the 1,000,000-line file (or the lines given) onto a disk that is full
// once a file passes 16 MB (or the size given): the run ends there. The last
// lines read full_log_entries=<entries in the error log> and full_ms=<time of the
// whole run>; run it under /usr/bin/time -v for the peak memory.
#include "app/filetypes.h"
#include "app/moduleglobal.h"
#include "app/textencodings.h"
#include "app/windowerrorlog.h"
#include "mainwindow/windowdelvorant.h"
#include "support/filesizelimit.h"
#include "support/scripteddialogs.h"
#include "transfer/windowimport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Eight columns: numbers, plain words, a quoted field with a comma, a date.
bool writeCsv(const QString& path, qint64 lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk = "id,name,city,amount,day,code,note,flag\n";
    static const char* const cities[] = {"Berlin", "Hamburg", "Koeln", "Muenchen", "Bremen"};
    for (qint64 i = 1; i <= lines; ++i) {
        chunk += QByteArray::number(i) + ",name " + QByteArray::number(i % 9973) + ","
                 + cities[i % 5] + "," + QByteArray::number(double(i % 100000) / 7.0, 'f', 2)
                 + ",2024-" + QByteArray::number(1 + i % 12) + "-" + QByteArray::number(1 + i % 28)
                 + ",C" + QByteArray::number(i * 7919 % 100003) + ",\"note, " + QByteArray::number(i)
                 + "\"," + (i % 2 ? "yes" : "no") + "\n";
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    return f.write(chunk) == chunk.size();
}

// A header, then one record whose second field opens a quote that is never
// closed: everything after it, line ends included, is that field's value.
bool writeUnclosed(const QString& path, qint64 megabytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write("id,text\n1,\"") != 11)
        return false;
    QByteArray chunk;
    while (chunk.size() < (1 << 20))
        chunk += "Berlin,Hamburg;Koeln:Muenchen|Bremen\n";
    chunk.resize(1 << 20);
    for (qint64 i = 0; i < megabytes; ++i)
        if (f.write(chunk) != chunk.size())
            return false;
    return true;
}

// The file imported as a user does it, into a fresh database file in an offscreen
// main window; answers the time in ms and the rows of the new table.
bool importThroughWindow(const QString& file, const QString& database, const QString& table,
                         double& ms, qint64& rows, QTextStream& out)
{
    ScopedDialogs seam;
    SQLiteDatabase fresh;
    fresh.setDatabaseFile(database);
    const bool created = fresh.createDatabaseFile();
    fresh.close();
    WindowDelvorant w;
    if (!created || !w.DatabaseOpen(database)) {
        out << "could not create the database" << Qt::endl;
        return false;
    }
    seam->answerDialog([](QDialog* d) {
        auto* dialog = qobject_cast<WindowImport*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->PushButton1()->click();
        return d->result();
    });
    QElapsedTimer t;
    t.start();
    w.DropImportData(file);
    ms = t.nsecsElapsed() / 1e6;
    RecordSetPtr rs = w.MyDatabaseSQlite->selectSQL(QStringLiteral("SELECT count(*) FROM ") + table);
    rows = rs ? rs->idxField(1).integerValue() : -1;
    if (!seam->unexpected.isEmpty())
        out << "unexpected prompts: " << seam->unexpected.join(QStringLiteral("; ")) << Qt::endl;
    for (const ScriptedDialogs::Call& note : seam->callsOf(QStringLiteral("message")))
        out << "note: " << note.text << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    ModuleGlobal::FillSchemaLists();
    ModuleGlobal::TextencodingCreateArray();
    FileTypes::_Initialize();
    QTemporaryDir dir;

    if (argc > 1 && QByteArray(argv[1]) == "unclosed") {
        const qint64 megabytes = argc > 2 ? QString::fromLatin1(argv[2]).toLongLong() : 100;
        const QString file = dir.filePath(QStringLiteral("unclosed.csv"));
        if (!writeUnclosed(file, megabytes)) {
            out << "could not write the file" << Qt::endl;
            return 1;
        }
        out << "file: " << megabytes << " MB, one quote never closed" << Qt::endl;
        double ms = 0;
        qint64 rows = 0;
        if (!importThroughWindow(file, dir.filePath(QStringLiteral("unclosed.sqlite")),
                                 QStringLiteral("unclosed"), ms, rows, out))
            return 1;
        out << "rows: " << rows << Qt::endl;
        out << "unclosed_ms=" << QString::number(ms, 'f', 0) << Qt::endl;
        return rows == 1 ? 0 : 1;
    }

    const bool full = argc > 1 && QByteArray(argv[1]) == "full";
    if (full) {
        --argc;
        ++argv;
    }
    const qint64 lines = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 1000000;
    const QString csv = dir.filePath(QStringLiteral("bench.csv"));
    QElapsedTimer written;
    written.start();
    if (!writeCsv(csv, lines)) {
        out << "could not write the CSV file" << Qt::endl;
        return 1;
    }
    out << "file: " << lines << " lines, " << QFile(csv).size() / (1024 * 1024) << " MB, written in "
        << written.elapsed() << " ms" << Qt::endl;

    if (full) {
        const qint64 megabytes = argc > 2 ? QString::fromLatin1(argv[2]).toLongLong() : 16;
        double ms = 0;
        qint64 rows = 0;
        {
            const FileSizeLimit limit(rlim_t(megabytes) << 20);
            if (!limit.ok() || !importThroughWindow(csv, dir.filePath(QStringLiteral("full.sqlite")),
                                                    QStringLiteral("bench"), ms, rows, out))
                return 1;
        }
        const int entries =
            WindowErrorlog::exists() ? WindowErrorlog::instance()->ListboxErrors()->rowCount() : 0;
        out << "disk full at " << megabytes << " MB per file; rows: " << rows << Qt::endl;
        out << "full_log_entries=" << entries << Qt::endl;
        out << "full_ms=" << QString::number(ms, 'f', 0) << Qt::endl;
        return rows < lines ? 0 : 1;
    }

    // Ours: a fresh file in a main window, the file imported as a user does it.
    double oursMs = 0;
    qint64 oursRows = 0;
    if (!importThroughWindow(csv, dir.filePath(QStringLiteral("ours.sqlite")), QStringLiteral("bench"),
                             oursMs, oursRows, out))
        return 1;

    // The shell, default settings, fresh file.
    const QString shellFile = dir.filePath(QStringLiteral("shell.sqlite"));
    QElapsedTimer t;
    t.start();
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {shellFile, QStringLiteral(".import --csv ") + csv + QStringLiteral(" bench")});
    const bool shellRan = shell.waitForFinished(-1) && shell.exitCode() == 0;
    const double shellMs = t.nsecsElapsed() / 1e6;
    QProcess count;
    count.start(QStringLiteral("sqlite3"), {shellFile, QStringLiteral("SELECT count(*) FROM bench")});
    count.waitForFinished(-1);
    const QByteArray shellRows = count.readAllStandardOutput().trimmed();

    out << "ours:  " << QString::number(oursMs, 'f', 0) << " ms, " << oursRows << " rows" << Qt::endl;
    out << "shell: " << QString::number(shellMs, 'f', 0) << " ms, " << shellRows << " rows"
        << (shellRan ? "" : " (the shell failed)") << Qt::endl;
    out << "import_ratio=" << QString::number(oursMs / shellMs, 'f', 2) << Qt::endl;
    return shellRan && oursRows == lines ? 0 : 1;
}
