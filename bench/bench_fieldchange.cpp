// "Change Field Data..." on a 1,000,000-row table, counter mode, all rows, against
// the sqlite3 shell's `UPDATE t SET c = rowid` in one transaction on a copy of the
// same file (both in WAL mode, as the program keeps its files):
//   ours:   the button on the loaded grid, the dialog answered with column c,
//           "Counter" from 1, all rows; timed from the dialog's OK until the
//           progress sheet closes after the commit ("change"), and until the
//           button's action has also reloaded the grid ("with reload").
//   shell:  `sqlite3 copy.sqlite "BEGIN; UPDATE t SET c = rowid; COMMIT;"`, the
//           whole process run.
// Every round works on fresh copies of the same file; the medians are reported.
// Needs the sqlite3 shell on the PATH.
//   build/bench/bench_fieldchange [rows] [rounds]
// The last line reads change_ratio=<x> (median of ours "change" / median of the shell).
#include "app/moduleglobal.h"
#include "app/windowablaufbalken.h"
#include "controls/textareanormal.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/recordset.h"
#include "support/databasefixture.h"
#include "support/scripteddialogs.h"
#include "tools/windowchange.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

struct Side
{
    double ms = 0;
    double withReloadMs = 0;
    qint64 rows = -1;
    bool ran = false;
};

// Notes the moment the progress sheet closes.
class SheetClosed : public QObject
{
public:
    explicit SheetClosed(QElapsedTimer& clock) : clock_(clock)
    {
        WindowAblaufbalken::instance()->installEventFilter(this);
    }
    double ms = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && ms < 0
            && clock_.isValid())
            ms = clock_.nsecsElapsed() / 1e6;
        return false;
    }

private:
    QElapsedTimer& clock_;
};

qint64 shellNumber(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const qint64 n = p.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

Side changeOurs(const QString& file, QTextStream& out)
{
    Side side;
    ScopedDialogs seam;
    WindowDelvorant w;
    if (!w.DatabaseOpen(file)) {
        out << "ours: could not open the database" << Qt::endl;
        return side;
    }
    // The grid's load is not measured.
    w.schemaList()->setListIndex(fixture::rowNamed(w.schemaList(), QStringLiteral("t")));
    if (w.CurrentTable != QLatin1String("t")) {
        out << "ours: the table was not chosen" << Qt::endl;
        return side;
    }
    QElapsedTimer t;
    SheetClosed closed(t);
    bool answered = false;
    seam->answerDialog([&](QDialog* d) {
        auto* sheet = qobject_cast<WindowChange*>(d);
        if (!sheet)
            return int(QDialog::Rejected);
        sheet->PopupMenuField()->setCurrentIndex(sheet->PopupMenuField()->findText(QStringLiteral("c")));
        sheet->PopupMenuReplace()->setCurrentText(QStringLiteral("Counter"));
        sheet->CheckBoxSelected()->setChecked(false);
        sheet->TextAreaData()->setPlainText(QStringLiteral("1"));
        answered = sheet->PopupMenuField()->currentIndex() >= 0;
        t.start();
        sheet->PushButton1()->click();
        return d->result();
    });
    const int logged = fixture::errorLogCount();
    w.BevelButtonChange()->click();
    side.withReloadMs = t.isValid() ? t.nsecsElapsed() / 1e6 : 0;
    side.ms = closed.ms;
    side.ran = answered && closed.ms >= 0 && seam->unexpected.isEmpty()
               && fixture::errorLogCount() == logged;
    if (!side.ran)
        out << "ours: did not finish " << seam->unexpected.join(QStringLiteral("; ")) << Qt::endl;
    RecordSetPtr rs = w.MyDatabaseSQlite->selectSQL(
        QStringLiteral("SELECT count(*) FROM t WHERE c = CAST(id AS TEXT)"));
    side.rows = rs ? rs->idxField(1).integerValue() : -1;
    return side;
}

Side changeShell(const QString& file)
{
    Side side;
    QProcess shell;
    QElapsedTimer t;
    t.start();
    shell.start(QStringLiteral("sqlite3"),
                {file, QStringLiteral("BEGIN; UPDATE t SET c = rowid; COMMIT;")});
    side.ran = shell.waitForFinished(-1) && shell.exitStatus() == QProcess::NormalExit
               && shell.exitCode() == 0;
    side.ms = t.nsecsElapsed() / 1e6;
    side.rows = shellNumber(file, QStringLiteral("SELECT count(*) FROM t WHERE c = id"));
    return side;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString ms(double v)
{
    return QString::number(v, 'f', 0) + QStringLiteral(" ms");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 1000000;
    const int rounds = argc > 2 ? std::max(1, QString::fromLatin1(argv[2]).toInt()) : 5;
    QTextStream out(stdout);
    ModuleGlobal::FillSchemaLists();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
    if (!fixture::makeDatabase(
            file, QString(),
            QStringLiteral("PRAGMA journal_mode = WAL;"
                           "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, c);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) INSERT INTO t SELECT i, 'name ' || (i % 9973), "
                           "'old ' || i FROM n;")
                .arg(rows))) {
        out << "could not build the database" << Qt::endl;
        return 1;
    }
    out << "table: " << rows << " rows, " << QFile(file).size() / (1024 * 1024) << " MB, "
        << rounds << " rounds" << Qt::endl;

    std::vector<double> ours, oursReload, shell;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        const QString mine = dir.filePath(QStringLiteral("ours-%1.sqlite").arg(round));
        const QString theirs = dir.filePath(QStringLiteral("shell-%1.sqlite").arg(round));
        if (!QFile::copy(file, mine) || !QFile::copy(file, theirs)) {
            out << "could not copy the database" << Qt::endl;
            return 1;
        }
        const Side a = changeOurs(mine, out);
        const Side b = changeShell(theirs);
        const bool good = a.ran && b.ran && a.rows == rows && b.rows == rows;
        ok = ok && good;
        out << "round " << round + 1 << ": ours " << ms(a.ms) << " (with reload "
            << ms(a.withReloadMs) << "), " << a.rows << " rows; shell " << ms(b.ms) << ", "
            << b.rows << " rows" << (good ? "" : " MISMATCH") << Qt::endl;
        ours.push_back(a.ms);
        oursReload.push_back(a.withReloadMs);
        shell.push_back(b.ms);
        QFile::remove(mine);
        QFile::remove(theirs);
    }
    out << "median: ours " << ms(median(ours)) << " (with reload " << ms(median(oursReload))
        << "); shell " << ms(median(shell)) << Qt::endl;
    out << "change_ratio=" << QString::number(median(ours) / median(shell), 'f', 2)
        << " with_reload_ratio=" << QString::number(median(oursReload) / median(shell), 'f', 2)
        << Qt::endl;
    return ok ? 0 : 1;
}
