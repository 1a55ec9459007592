// Loading a 1,000,000-row, 10-column table into the main grid, against the time the
// sqlite3 shell takes to print the same rows and the time a bare loop takes to read
// them, and the memory the load needs against the size of the rows as text. Then
// one scroll to the bottom with a paint.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_gridload [rows]
// The last line holds the ratios: load_ratio (first load's time / shell time),
// bare_ratio (best of three loads / best of three bare loops) and memory_ratio
// (peak memory growth of the first load in bytes / bytes of all values as text,
// every value ASCII).
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "platform/sqlitedatabase.h"

#include <sqlcipher/sqlite3.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <malloc.h>

namespace {

// Nothing may wait on a window in a timed run: every prompt is declined and
// written to stderr, so a run that meets one still ends and says why.
class DecliningDialogs : public DialogSeam
{
public:
    void message(QWidget*, QMessageBox::Icon, const QString& text, const QString& informative) override
    {
        std::fprintf(stderr, "message: %s %s\n", qPrintable(text), qPrintable(informative));
    }
    bool question(QWidget*, const QString& text, const QString& informative) override
    {
        std::fprintf(stderr, "question declined: %s %s\n", qPrintable(text), qPrintable(informative));
        return false;
    }
    QMessageBox::StandardButton questionWithCancel(QWidget*, const QString& text,
                                                   const QString& informative) override
    {
        std::fprintf(stderr, "question cancelled: %s %s\n", qPrintable(text), qPrintable(informative));
        return QMessageBox::Cancel;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    bool pageSetup(QPrinter*, QWidget*) override { return false; }
    bool printDialog(QPrinter*, QWidget*) override { return false; }
    int exec(QDialog* dialog) override
    {
        std::fprintf(stderr, "dialog declined: %s\n", qPrintable(dialog->windowTitle()));
        return QDialog::Rejected;
    }
    QAction* popup(QMenu*, const QPoint&) override { return nullptr; }
    void beep() override {}
    bool openUrl(const QUrl&) override { return false; }
};

// splitmix64: the same content on every run and machine.
struct Random
{
    std::uint64_t state = 0x5DEECE66DULL;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % std::uint64_t(n)); }
};

// Words of lower-case letters with single spaces, length within a fifth of `mean`.
int fillText(Random& rnd, char* buffer, int mean)
{
    const int length = mean - mean / 5 + rnd.below(2 * (mean / 5) + 1);
    int word = 0;
    for (int i = 0; i < length; ++i) {
        const bool space = word >= 3 && i + 1 < length && rnd.below(6) == 0;
        buffer[i] = space ? ' ' : char('a' + rnd.below(26));
        word = space ? 0 : word + 1;
    }
    return length;
}

bool buildTable(const QString& file, qint64 rows, QString* error)
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    if (!db.createDatabaseFile()
        || !db.sqlExecute(QStringLiteral(
            "PRAGMA synchronous = OFF;"
            "CREATE TABLE t (id INTEGER PRIMARY KEY, qty INTEGER, code INTEGER, price REAL,"
            " weight REAL, name TEXT, title TEXT, note TEXT, hash TEXT, day TEXT);"
            "BEGIN"))) {
        *error = db.errorMessage();
        return false;
    }
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db.handle(), "INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert,
                           nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
        return false;
    }
    Random rnd;
    const QDate firstDay(2000, 1, 1);
    char name[16], title[32], note[64], hash[17], day[11];
    bool ok = true;
    for (qint64 id = 1; ok && id <= rows; ++id) {
        const std::uint64_t bits = rnd.next();
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(bits));
        const QDate d = firstDay.addDays(rnd.below(9131));
        std::snprintf(day, sizeof day, "%04d-%02d-%02d", d.year(), d.month(), d.day());
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_int64(insert, 2, rnd.below(10000));
        sqlite3_bind_int64(insert, 3, qint64(rnd.next() % 4294967296ULL) - 2147483648LL);
        sqlite3_bind_double(insert, 4, rnd.below(10000000) / 100.0);
        sqlite3_bind_double(insert, 5, rnd.below(1000000) / 1000.0 - 500.0);
        sqlite3_bind_text(insert, 6, name, fillText(rnd, name, 10), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 7, title, fillText(rnd, title, 20), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 8, note, fillText(rnd, note, 40), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 9, hash, 16, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 10, day, 10, SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    if (!ok)
        *error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    sqlite3_finalize(insert);
    if (ok && !db.sqlExecute(QStringLiteral("COMMIT"))) {
        *error = db.errorMessage();
        ok = false;
    }
    db.close();
    return ok;
}

// Characters of every value in its text form, as the engine writes numbers.
qint64 textCharacters(const QString& file)
{
    SQLiteDatabase db;
    db.setDatabaseFile(file);
    if (!db.connect())
        return -1;
    RecordSetPtr rs = db.selectSQL(QStringLiteral(
        "SELECT sum(length(id) + length(qty) + length(code) + length(price) + length(weight)"
        " + length(name) + length(title) + length(note) + length(hash) + length(day)) FROM t"));
    return rs && !rs->eof() ? rs->idxField(1).integerValue() : -1;
}

// One "Name:   123 kB" line of /proc/self/status, in bytes; -1 when missing.
qint64 statusBytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Sets the peak-RSS mark (VmHWM) back to the current RSS.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// What the bare loop read of the texts, kept so that no fetch can be left out.
volatile unsigned char g_touched = 0;

// The least any reader of the rows must do: step `SELECT * FROM t` and fetch every
// column's text, on a connection of its own. Answers the seconds of the fastest of
// three runs, and the bytes of text it saw in `bytes`; a negative time on failure.
double bareLoopSeconds(const QString& file, qint64* bytes)
{
    // Opened as the window's connection is: used by one thread only, so the engine
    // takes no mutex around each call.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    double best = -1;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        clock.start();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT * FROM t", -1, &stmt, nullptr) != SQLITE_OK) {
            best = -1;
            break;
        }
        const int columns = sqlite3_column_count(stmt);
        qint64 seen = 0;
        unsigned char touched = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                if (!text)
                    continue;
                seen += sqlite3_column_bytes(stmt, c);
                touched ^= text[0];
            }
        }
        g_touched = touched;
        sqlite3_finalize(stmt);
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (best < 0 || seconds < best)
            best = seconds;
        *bytes = seen;
    }
    sqlite3_close(db);
    return best;
}

int fail(const QString& text)
{
    std::fprintf(stderr, "bench_gridload: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DialogSeam::install(std::make_unique<DecliningDialogs>());
    const qint64 rows = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 1000000;
    if (rows < 1)
        return fail(QStringLiteral("the row count must be positive"));

    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary folder: ") + dir.errorString());
    const QString file = dir.filePath(QStringLiteral("grid.sqlite"));

    QElapsedTimer clock;
    clock.start();
    QString error;
    if (!buildTable(file, rows, &error))
        return fail(QStringLiteral("could not build the file: ") + error);
    std::printf("build_seconds=%.2f file_mb=%.1f\n", clock.nsecsElapsed() / 1e9,
                QFileInfo(file).size() / 1048576.0);

    const qint64 textChars = textCharacters(file);
    if (textChars <= 0)
        return fail(QStringLiteral("could not measure the text size"));

    // The shell prints every row as text to nowhere: the baseline the load is held to.
    const QString shell = QStringLiteral("/usr/bin/sqlite3");
    if (!QFileInfo(shell).isExecutable())
        return fail(shell + QStringLiteral(" is missing (Debian package sqlite3)"));
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    clock.restart();
    process.start(shell, {file, QStringLiteral("SELECT * FROM t")});
    const bool shellRan = process.waitForFinished(-1);
    const double shellSeconds = clock.nsecsElapsed() / 1e9;
    if (!shellRan || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(QStringLiteral("the shell failed: ")
                    + QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    std::printf("shell_seconds=%.3f\n", shellSeconds);
    qint64 bareSeen = 0;
    const double bareSeconds = bareLoopSeconds(file, &bareSeen);
    if (bareSeconds <= 0)
        return fail(QStringLiteral("the bare loop could not read the file"));
    std::printf("bare_seconds=%.3f\n", bareSeconds);
    std::fflush(stdout);

    WindowDelvorant w;
    w.show();
    w.resize(QSize(1280, 800) + (w.size() - w.formArea()->size()));
    QApplication::processEvents();
    if (!w.DatabaseOpen(file))
        return fail(QStringLiteral("the window could not open the file"));
    QApplication::processEvents();
    QTableView* grid = w.ListboxDaten();

    // Hand freed heap back first, so the load cannot hide its growth in memory
    // that building and measuring the file left behind.
    malloc_trim(0);
    const qint64 rssBefore = statusBytes("VmRSS");
    if (rssBefore < 0 || !resetPeak())
        return fail(QStringLiteral("cannot read VmRSS or reset the peak through /proc/self"));
    clock.restart();
    w.DatabaseDaten(QStringLiteral("t"), QStringLiteral("SELECT * FROM [t]"));
    const double loadSeconds = clock.nsecsElapsed() / 1e9;
    const qint64 peak = statusBytes("VmHWM");
    const qint64 growth = peak - rssBefore;

    const int loaded = grid->model() ? grid->model()->rowCount() : 0;
    std::printf("load_seconds=%.3f\n", loadSeconds);
    // Two more loads of the same rows, for a time as little disturbed by the rest
    // of the machine as the bare loop's best of three.
    double bestLoadSeconds = loadSeconds;
    for (int round = 0; round < 2; ++round) {
        clock.restart();
        w.DatabaseDaten(QStringLiteral("t"), QStringLiteral("SELECT * FROM [t]"));
        bestLoadSeconds = std::min(bestLoadSeconds, clock.nsecsElapsed() / 1e9);
    }
    std::printf("best_load_seconds=%.3f\n", bestLoadSeconds);
    std::printf("rows=%d\n", loaded);
    std::printf("peak_growth_mb=%.1f\n", growth / 1048576.0);
    std::printf("text_mb=%.1f\n", textChars / 1048576.0);
    std::fflush(stdout);
    if (loaded != rows)
        return fail(QStringLiteral("the grid holds %1 rows, not %2").arg(loaded).arg(rows));
    std::printf("columns=%d records_button=\"%s\"\n", grid->model()->columnCount(),
                qPrintable(w.BevelButtonRecords()->text()));

    clock.restart();
    grid->scrollToBottom();
    QImage img = grid->grab().toImage();
    const double scrollMs = clock.nsecsElapsed() / 1e6;
    if (img.isNull())
        return fail(QStringLiteral("the grid painted nothing"));
    std::printf("scroll_paint_ms=%.1f\n", scrollMs);
    std::printf("load_ratio=%.2f bare_ratio=%.2f memory_ratio=%.2f\n", loadSeconds / shellSeconds,
                bestLoadSeconds / bareSeconds, double(growth) / double(textChars));
    return 0;
}
