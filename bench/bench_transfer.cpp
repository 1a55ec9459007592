// The three ways a whole table leaves its file, each against the sqlite3 shell,
// on one 1,000,000-row, 8-column table (integers, reals, texts with single and
// double quotes and commas, small blobs, NULLs):
//   copy:   the table dragged from one main window's schema list onto a second
//           window on a fresh file, the copy dialog answered with OK and "Copy
//           Records" ticked, timed from the drop to the end of the run; against
//           the shell's ATTACH, CREATE TABLE and INSERT INTO ... SELECT in one
//           transaction into another fresh file, in WAL mode as the program
//           keeps its files.
//   dump:   the Dump Table button with the save dialog answered; against the
//           shell's ".dump bench" into a file.
//   export: the Export button on the loaded grid, CSV with comma, UTF8, header
//           on, timed from the export dialog's OK to the closed file; against
//           `sqlite3 -csv -header` writing SELECT * into a file.
// Needs the sqlite3 shell on the PATH.
//   build/bench/bench_transfer [rows]
// The last line reads copy_ratio=<x> dump_ratio=<y> export_ratio=<z> (ours / shell).
#include "app/filetypes.h"
#include "app/moduleglobal.h"
#include "app/textencodings.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/recordset.h"
#include "support/databasefixture.h"
#include "support/scripteddialogs.h"
#include "transfer/windowtablecopy.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const char* const kTableSql =
    "CREATE TABLE bench (id INTEGER PRIMARY KEY, name TEXT, city TEXT, amount REAL, "
    "code INTEGER, note TEXT, data BLOB, flag)";

// One side of one measurement: its time, the rows it carried, and whether it ran.
struct Side
{
    double ms = 0;
    qint64 rows = -1;
    bool ran = false;
};

// Runs the sqlite3 shell with the arguments, its output into `outFile` when one
// is given; the time is the whole process run.
Side runShell(const QStringList& arguments, const QString& outFile = QString())
{
    Side side;
    QProcess shell;
    if (!outFile.isEmpty())
        shell.setStandardOutputFile(outFile);
    QElapsedTimer t;
    t.start();
    shell.start(QStringLiteral("sqlite3"), arguments);
    side.ran = shell.waitForFinished(-1) && shell.exitStatus() == QProcess::NormalExit
               && shell.exitCode() == 0;
    side.ms = t.nsecsElapsed() / 1e6;
    return side;
}

// The rows of the table in a file, as the shell counts them.
qint64 shellCount(const QString& file)
{
    QProcess count;
    count.start(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT count(*) FROM bench")});
    if (!count.waitForFinished(-1) || count.exitCode() != 0)
        return -1;
    bool ok = false;
    const qint64 n = count.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// Lines of a text file that start with `prefix` (every line when it is empty),
// a line ending in CR, LF or CR LF; no value of the table holds a line break, so
// a row is one line.
qint64 linesStartingWith(const QString& path, const QByteArray& prefix)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    qint64 n = 0;
    QByteArray line; // the start of the current line, up to the prefix's length
    bool inLine = false;
    bool afterCr = false;
    const auto endLine = [&] {
        if (inLine && line.startsWith(prefix))
            ++n;
        line.clear();
        inLine = false;
    };
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 20);
        for (const char c : chunk) {
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                endLine();
                continue;
            }
            inLine = true;
            if (line.size() < prefix.size())
                line.append(c);
        }
    }
    endLine();
    return n;
}

QString quotedPath(const QString& path)
{
    return QLatin1Char('\'') + QString(path).replace(QLatin1Char('\''), QStringLiteral("''"))
           + QLatin1Char('\'');
}

Side copyOurs(WindowDelvorant& source, const QString& target, QTextStream& out)
{
    Side side;
    ScopedDialogs seam;
    SQLiteDatabase fresh;
    fresh.setDatabaseFile(target);
    const bool created = fresh.createDatabaseFile();
    fresh.close();
    WindowDelvorant w;
    if (!created || !w.DatabaseOpen(target)) {
        out << "copy: could not create the target database" << Qt::endl;
        return side;
    }
    seam->answerDialog([](QDialog* d) {
        auto* dialog = qobject_cast<WindowTableCopy*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->CheckBox1()->setChecked(true);
        dialog->PushButton1()->click();
        return d->result();
    });
    const int logged = fixture::errorLogCount();
    // The drag record as the drag start builds it; the drop runs the copy once
    // the drop itself has ended, so the clock runs until those events are done.
    std::unique_ptr<QMimeData> data =
        source.ListboxTabellen_DragRow(fixture::rowNamed(source.schemaList(), QStringLiteral("bench")));
    if (!data || !w.ListboxTabellen_AcceptsDrop(data.get())) {
        out << "copy: the table could not be dragged" << Qt::endl;
        return side;
    }
    QElapsedTimer t;
    t.start();
    w.ListboxTabellen_DropObject(data.get());
    QCoreApplication::processEvents();
    side.ms = t.nsecsElapsed() / 1e6;
    data.reset();
    side.ran = seam->unexpected.isEmpty() && fixture::errorLogCount() == logged;
    if (!seam->unexpected.isEmpty())
        out << "copy: unexpected prompts: " << seam->unexpected.join(QStringLiteral("; ")) << Qt::endl;
    RecordSetPtr rs = w.MyDatabaseSQlite->selectSQL(QStringLiteral("SELECT count(*) FROM bench"));
    side.rows = rs ? rs->idxField(1).integerValue() : -1;
    return side;
}

// The program keeps the files it opens in WAL mode, so the shell writes its copy
// into a WAL file too: the same job on the same kind of file.
Side copyShell(const QString& source, const QString& target)
{
    Side side = runShell({target, QStringLiteral("PRAGMA journal_mode = WAL; "
                                                 "ATTACH %1 AS src; BEGIN; %2; "
                                                 "INSERT INTO main.bench SELECT * FROM src.bench; "
                                                 "COMMIT;")
                                      .arg(quotedPath(source), QString::fromLatin1(kTableSql))});
    side.rows = shellCount(target);
    return side;
}

Side dumpOurs(WindowDelvorant& w, const QString& target, QTextStream& out)
{
    Side side;
    ScopedDialogs seam;
    // The table chosen as the schema list's selection does it, without loading
    // the rows into the grid.
    w.CurrentTable = QStringLiteral("bench");
    seam->answerSaveFile(target);
    QElapsedTimer t;
    t.start();
    w.BevelButtonDumpTable()->click();
    side.ms = t.nsecsElapsed() / 1e6;
    const auto notes = seam->callsOf(QStringLiteral("message"));
    side.ran = seam->unexpected.isEmpty() && notes.size() == 1
               && notes.first().text == QStringLiteral("Dump finished!");
    if (!side.ran)
        out << "dump: did not finish" << Qt::endl;
    side.rows = linesStartingWith(target, "INSERT INTO ");
    return side;
}

Side exportOurs(WindowDelvorant& w, const QString& target, QTextStream& out)
{
    Side side;
    ScopedDialogs seam;
    // The grid's load is not measured: the clock starts at the dialog's OK.
    w.schemaList()->setListIndex(fixture::rowNamed(w.schemaList(), QStringLiteral("bench")));
    QElapsedTimer t;
    bool answered = false;
    seam->answerDialog([&](QDialog* d) {
        auto* format = d->findChild<QComboBox*>(QStringLiteral("PopupMenu1"));
        auto* header = d->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
        auto* encoding = d->findChild<QComboBox*>(QStringLiteral("PopupMenuEncoding"));
        if (!format || !header || !encoding)
            return int(QDialog::Rejected);
        format->setCurrentIndex(format->findText(QStringLiteral("CSV Format (Comma Separated)")));
        header->setChecked(true);
        encoding->setCurrentIndex(encoding->findText(QStringLiteral("UTF8")));
        answered = format->currentIndex() >= 0 && encoding->currentIndex() >= 0;
        t.start();
        d->findChild<QPushButton*>(QStringLiteral("PushButton1"))->click();
        return d->result();
    });
    seam->answerSaveFile(target);
    w.BevelButtonExport()->click();
    side.ms = t.isValid() ? t.nsecsElapsed() / 1e6 : 0;
    side.ran = answered && seam->unexpected.isEmpty() && QFile::exists(target);
    if (!side.ran)
        out << "export: did not finish " << seam->unexpected.join(QStringLiteral("; ")) << Qt::endl;
    // The header line is not a row.
    side.rows = linesStartingWith(target, QByteArray()) - 1;
    return side;
}

bool report(QTextStream& out, const char* label, const Side& ours, const Side& shell, qint64 rows)
{
    const bool ok = ours.ran && shell.ran && ours.rows == rows && shell.rows == rows;
    out << label << ": ours " << QString::number(ours.ms, 'f', 0) << " ms, " << ours.rows
        << " rows" << (ours.ran ? "" : " (failed)") << "; shell " << QString::number(shell.ms, 'f', 0)
        << " ms, " << shell.rows << " rows" << (shell.ran ? "" : " (failed)")
        << (ok ? "" : " MISMATCH") << Qt::endl;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 1000000;
    QTextStream out(stdout);
    ModuleGlobal::RecordTrennzeichen = QStringLiteral("\r\n");
    ModuleGlobal::FillSchemaLists();
    ModuleGlobal::TextencodingCreateArray();
    FileTypes::_Initialize();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
    if (!fixture::makeDatabase(
            file, QString(),
            QString::fromLatin1(kTableSql)
                + QStringLiteral(
                    ";WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "INSERT INTO bench SELECT i, 'name ' || (i % 9973), "
                    "CASE i % 3 WHEN 0 THEN 'Berlin' WHEN 1 THEN 'K''oeln' ELSE 'Muenchen' END, "
                    "CASE WHEN i % 7 <> 0 THEN (i % 100000) / 7.0 END, i * 7919 % 100003, "
                    "'a \"quoted\" note, ' || i, "
                    "CASE WHEN i % 10 = 0 THEN CAST('blob ' || i AS BLOB) END, "
                    "CASE WHEN i % 2 = 0 THEN 'yes' END FROM n;")
                      .arg(rows))) {
        out << "could not build the database" << Qt::endl;
        return 1;
    }
    out << "table: " << rows << " rows, " << QFile(file).size() / (1024 * 1024) << " MB" << Qt::endl;

    Side copy[2], dump[2], exported[2];
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        if (!w.DatabaseOpen(file)) {
            out << "could not open the database" << Qt::endl;
            return 1;
        }
        copy[0] = copyOurs(w, dir.filePath(QStringLiteral("copy-ours.sqlite")), out);
        dump[0] = dumpOurs(w, dir.filePath(QStringLiteral("dump-ours.sql")), out);
        exported[0] = exportOurs(w, dir.filePath(QStringLiteral("export-ours.csv")), out);
    }
    copy[1] = copyShell(file, dir.filePath(QStringLiteral("copy-shell.sqlite")));
    const QString shellDump = dir.filePath(QStringLiteral("dump-shell.sql"));
    dump[1] = runShell({file, QStringLiteral(".dump bench")}, shellDump);
    dump[1].rows = linesStartingWith(shellDump, "INSERT INTO ");
    const QString shellCsv = dir.filePath(QStringLiteral("export-shell.csv"));
    exported[1] = runShell({QStringLiteral("-csv"), QStringLiteral("-header"), file,
                            QStringLiteral("SELECT * FROM bench")},
                           shellCsv);
    exported[1].rows = linesStartingWith(shellCsv, QByteArray()) - 1;

    bool ok = report(out, "copy", copy[0], copy[1], rows);
    ok = report(out, "dump", dump[0], dump[1], rows) && ok;
    ok = report(out, "export", exported[0], exported[1], rows) && ok;
    const auto ratio = [](const Side* s) { return QString::number(s[0].ms / s[1].ms, 'f', 2); };
    out << "copy_ratio=" << ratio(copy) << " dump_ratio=" << ratio(dump)
        << " export_ratio=" << ratio(exported) << Qt::endl;
    return ok ? 0 : 1;
}
