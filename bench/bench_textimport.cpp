// The text import of a 1,000,000-line, 8-column CSV file through the real run
// (Import dialog answered with OK and its proposal), against the sqlite3 shell's
// ".import --csv" of the same file into a fresh table of a fresh file with the
// shell's default settings. Needs the sqlite3 shell on the PATH.
//   build/bench/bench_textimport [lines]
// The last line reads import_ratio=<ours / shell>.
#include "app/filetypes.h"
#include "app/moduleglobal.h"
#include "app/textencodings.h"
#include "mainwindow/windowdelvorant.h"
#include "support/scripteddialogs.h"
#include "transfer/windowimport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 lines = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 1000000;
    QTextStream out(stdout);
    ModuleGlobal::FillSchemaLists();
    ModuleGlobal::TextencodingCreateArray();
    FileTypes::_Initialize();

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("bench.csv"));
    QElapsedTimer written;
    written.start();
    if (!writeCsv(csv, lines)) {
        out << "could not write the CSV file" << Qt::endl;
        return 1;
    }
    out << "file: " << lines << " lines, " << QFile(csv).size() / (1024 * 1024) << " MB, written in "
        << written.elapsed() << " ms" << Qt::endl;

    // Ours: a fresh file in a main window, the file imported as a user does it.
    const QString ours = dir.filePath(QStringLiteral("ours.sqlite"));
    double oursMs = 0;
    qint64 oursRows = 0;
    {
        ScopedDialogs seam;
        SQLiteDatabase fresh;
        fresh.setDatabaseFile(ours);
        const bool created = fresh.createDatabaseFile();
        fresh.close();
        WindowDelvorant w;
        if (!created || !w.DatabaseOpen(ours)) {
            out << "could not create the database" << Qt::endl;
            return 1;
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
        w.DropImportData(csv);
        oursMs = t.nsecsElapsed() / 1e6;
        RecordSetPtr rs = w.MyDatabaseSQlite->selectSQL(QStringLiteral("SELECT count(*) FROM bench"));
        oursRows = rs ? rs->idxField(1).integerValue() : -1;
        if (!seam->unexpected.isEmpty())
            out << "unexpected prompts: " << seam->unexpected.join(QStringLiteral("; ")) << Qt::endl;
    }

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
