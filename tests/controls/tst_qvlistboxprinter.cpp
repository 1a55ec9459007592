#include "app/moduleglobal.h"
#include "controls/qvlistboxprinter.h"
#include "support/progresswatch.h"
#include "support/scripteddialogs.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {

// A list held in memory: every row has one text per column.
struct TestList : PrintableList
{
    QStringList headings;
    QList<int> widths;
    QList<QStringList> rows;
    QList<int> alignments;
    bool showHeading = true;

    int columnCount() const override { return int(headings.size()); }
    int rowCount() const override { return int(rows.size()); }
    int columnWidth(int c) const override { return widths.value(c, 80); }
    bool hasHeading() const override { return showHeading; }
    QString heading(int c) const override { return headings.value(c); }
    QString cellText(int r, int c) const override { return rows.value(r).value(c); }
    CellStyle cellStyle(int, int c) const override { return {c == 0, false, false}; }
    int columnAlignment(int c) const override { return alignments.value(c, AlignDefault); }
    QFont font() const override
    {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSize(10);
        return f;
    }
};

struct Word
{
    int page;
    QRectF box;
    QString text;
};

// The words of a PDF with their boxes, in points from each page's top left.
QList<Word> pdfWords(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    QList<Word> words;
    int page = 0;
    static const QRegularExpression rx(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = rx.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        words.append({page,
                      QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                      m.captured(5)});
    }
    return words;
}

int pdfPages(const QString& pdf)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(60000);
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pageText(const QString& pdf, int page)
{
    QProcess p;
    p.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Scripts a print dialog that sends the job to a PDF file.
void answerPdf(ScriptedDialogs& seam, const QString& path)
{
    seam.answerPrint(true, [path](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setPageSize(QPageSize(QPageSize::A4));
    });
}

// Pages whose footer is the band above the bottom margin: the words of the rows on
// each page end above it.
void verifyRowsAboveFooter(const QList<Word>& words)
{
    QHash<int, double> footerTop;
    for (const Word& w : words)
        if (w.text == "Page:")
            footerTop[w.page] = w.box.top();
    for (const Word& w : words) {
        if (!w.text.startsWith('R') || w.text.startsWith("Rgiant"))
            continue;
        QVERIFY2(footerTop.contains(w.page), qPrintable("no footer on page " + QString::number(w.page)));
        QVERIFY2(w.box.bottom() < footerTop[w.page],
                 qPrintable(w.text + " runs into the footer of page " + QString::number(w.page)));
    }
}

// A job that wrote no file leaves in `folder` only the file that stood at `pdf`,
// as it was (`old`; none when empty), and the next print dialog offers `pdf` again.
void verifyNoFileWritten(const QString& folder, const QString& pdf, const QByteArray& old)
{
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    if (!old.isEmpty()) {
        QCOMPARE(left, QStringList{QFileInfo(pdf).fileName()});
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
    } else {
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    }
    QCOMPARE(ModuleGlobal::pageSetup->outputFileName(), pdf);
}

TestList numberedList(int rows)
{
    TestList list;
    list.headings = {"Nr", "Name", "Note"};
    list.widths = {60, 150, 200};
    list.alignments = {PrintableList::AlignRight, PrintableList::AlignDefault, PrintableList::AlignCentre};
    for (int r = 1; r <= rows; ++r)
        list.rows.append({QString::number(r), QString("R%1").arg(r, 3, 10, QChar('0')), "x"});
    return list;
}

} // namespace

class TestListboxPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "poppler-utils missing");
        QVERIFY(dir.isValid());
    }
    void init() { ModuleGlobal::pageSetup.reset(); }

    void pageSetupAskedOnce()
    {
        ScopedDialogs seam;
        TestList list = numberedList(3);
        qvListboxPrinter printer;
        const QString pdf = dir.filePath("setup.pdf");

        seam->answerPageSetup(false);
        printer.Print(list, true, "T", "D");
        QVERIFY(!ModuleGlobal::pageSetup);
        QCOMPARE(seam->callsOf("print").size(), 0);

        seam->answerPageSetup(true);
        seam->answerPrint(false);
        printer.Print(list, true, "T", "D");
        QVERIFY(ModuleGlobal::pageSetup);
        QVERIFY(!QFile::exists(pdf));

        answerPdf(*seam, pdf);
        printer.Print(list, true, "T", "D");
        QCOMPARE(seam->callsOf("pageSetup").size(), 2);
        QCOMPARE(seam->callsOf("print").size(), 2);
        QVERIFY(QFile::exists(pdf));
        for (const auto& call : seam->calls)
            QVERIFY(!call.modalToWindow);
        QVERIFY(seam->unexpected.isEmpty());
    }

    void paginatedList()
    {
        ScopedDialogs seam;
        seam->answerPageSetup(true);
        TestList list = numberedList(150);
        qvListboxPrinter printer;
        const QString pdf = dir.filePath("list.pdf");
        answerPdf(*seam, pdf);
        printer.Print(list, true, "Kunden", "test.sqlite");

        const int pages = pdfPages(pdf);
        QVERIFY(pages >= 2);
        QCOMPARE(printer.pageNumber, pages);
        for (int p = 1; p <= pages; ++p) {
            const QString text = pageText(pdf, p);
            QVERIFY(text.contains(QString("Page: %1").arg(p)));
            QVERIFY(text.contains("Table: Kunden"));
            QVERIFY(text.contains("Database: test.sqlite"));
            QVERIFY(text.contains("Name")); // the heading row on every page
        }
        // Every row once, in order, none running into a footer, none on a page of
        // its own without need.
        const QList<Word> words = pdfWords(pdf);
        QStringList names;
        int lastPage = 0;
        for (const Word& w : words)
            if (w.text.startsWith('R')) {
                names << w.text;
                lastPage = w.page;
            }
        QCOMPARE(names.size(), 150);
        QCOMPARE(names.first(), QStringLiteral("R001"));
        QCOMPARE(names.last(), QStringLiteral("R150"));
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        QCOMPARE(lastPage, pages);
        verifyRowsAboveFooter(words);

        // A second job numbers its pages from 1 again.
        answerPdf(*seam, dir.filePath("again.pdf"));
        printer.Print(list, true, "Kunden", "test.sqlite");
        QVERIFY(pageText(dir.filePath("again.pdf"), 1).contains("Page: 1"));
        QCOMPARE(printer.pageNumber, pages);
    }

    void tallRowsMoveToTheNextPage()
    {
        ScopedDialogs seam;
        seam->answerPageSetup(true);
        TestList list;
        list.headings = {"Name", "Lines"};
        list.widths = {100, 300};
        // Rows of 3 to 9 lines, the name cell's first and last line marking the row.
        for (int r = 1; r <= 40; ++r) {
            QStringList lines;
            for (int l = 0; l < 3 + r % 7; ++l)
                lines << QString("Rline%1").arg(l);
            const QString name = QString("R%1").arg(r, 2, 10, QChar('0'));
            list.rows.append({name + "\n" + name + "end", lines.join('\n')});
        }
        // One row taller than a page: cut off at the footer, the next row on a new page.
        QStringList many;
        for (int l = 0; l < 200; ++l)
            many << QString("Rgiant%1").arg(l);
        list.rows.append(QStringList{"Rhuge", many.join('\n')});
        list.rows.append(QStringList{"Rlast", "x"});

        qvListboxPrinter printer;
        const QString pdf = dir.filePath("tall.pdf");
        answerPdf(*seam, pdf);
        printer.Print(list, true, "T", "D");

        const QList<Word> words = pdfWords(pdf);
        verifyRowsAboveFooter(words);
        QHash<QString, int> pageOf;
        for (const Word& w : words)
            pageOf.insert(w.text, w.page);
        for (int r = 1; r <= 40; ++r) {
            const QString start = QString("R%1").arg(r, 2, 10, QChar('0'));
            QVERIFY2(pageOf.contains(start) && pageOf.value(start) == pageOf.value(start + "end"),
                     qPrintable(start + " is split over two pages"));
        }
        QVERIFY(pageOf.value("Rhuge") > pageOf.value("R40"));
        QVERIFY(pageOf.contains("Rgiant0"));
        QVERIFY(!pageOf.contains("Rgiant199"));
        QCOMPARE(pageOf.value("Rlast"), pageOf.value("Rhuge") + 1);
        QCOMPARE(pdfPages(pdf), pageOf.value("Rlast"));
    }

    void emptyAndColumnlessLists()
    {
        ScopedDialogs seam;
        seam->answerPageSetup(true);
        TestList empty = numberedList(0);
        qvListboxPrinter printer;
        answerPdf(*seam, dir.filePath("empty.pdf"));
        printer.Print(empty, true, "Leer", "D");
        QCOMPARE(pdfPages(dir.filePath("empty.pdf")), 1);
        const QString text = pageText(dir.filePath("empty.pdf"), 1);
        QVERIFY(text.contains("Page: 1"));
        QVERIFY(text.contains("Nr"));

        TestList columnless;
        columnless.rows = {{}, {}, {}};
        answerPdf(*seam, dir.filePath("nocolumns.pdf"));
        printer.Print(columnless, true, "Leer", "D");
        QCOMPARE(pdfPages(dir.filePath("nocolumns.pdf")), 1);
        QVERIFY(pageText(dir.filePath("nocolumns.pdf"), 1).contains("Table: Leer"));
    }

    void withoutPageNumbers()
    {
        ScopedDialogs seam;
        seam->answerPageSetup(true);
        TestList list = numberedList(150);
        list.showHeading = false;
        qvListboxPrinter printer;
        printer.UsePageNumbers = false;
        int headers = 0;
        printer.DrawHeader = [&headers](QPainter&, const QSize&) { return ++headers, 20; };
        const QString pdf = dir.filePath("nonumbers.pdf");
        answerPdf(*seam, pdf);
        printer.Print(list, true, "T", "D");
        const int pages = pdfPages(pdf);
        QVERIFY(pages >= 2);
        QCOMPARE(printer.pageNumber, pages);
        QCOMPARE(headers, 0); // no heading row, no custom header
        for (int p = 1; p <= pages; ++p)
            QVERIFY(!pageText(pdf, p).contains("Page:"));
    }

    void customHeaderOnEveryPage()
    {
        ScopedDialogs seam;
        seam->answerPageSetup(true);
        TestList list = numberedList(150);
        qvListboxPrinter printer;
        printer.DrawHeader = [](QPainter& g, const QSize& area) {
            g.drawText(0, 15, "Letterhead");
            return area.isValid() ? 30 : 0;
        };
        const QString pdf = dir.filePath("header.pdf");
        answerPdf(*seam, pdf);
        printer.Print(list, false, "T", "D");
        const int pages = pdfPages(pdf);
        QVERIFY(pages >= 2);
        for (int p = 1; p <= pages; ++p)
            QVERIFY(pageText(pdf, p).contains("Letterhead"));
        verifyRowsAboveFooter(pdfWords(pdf));
    }

    // A long list prints under the progress sheet, which shows the page reached and
    // offers Cancel; the file appears whole, with every row, and nothing else is
    // left in its folder.
    void longListUnderTheProgressSheet()
    {
        ScopedDialogs seam;
        seam->answerPageSetup(true);
        const int rows = 3503;
        TestList list = numberedList(rows);
        qvListboxPrinter printer;
        QTemporaryDir out;
        const QString pdf = out.filePath("long.pdf");
        answerPdf(*seam, pdf);
        bool sheetShown = false;
        ProgressWatch watch([&](const QString&) {
            WindowAblaufbalken* sheet = WindowAblaufbalken::instance();
            sheetShown = sheetShown
                         || (sheet->isVisible() && sheet->PushButton1()->isVisible() && !QFile::exists(pdf));
        });
        printer.Print(list, true, "Lang", "D");
        QVERIFY(sheetShown);
        QCOMPARE(watch.shown.first(), QString("Printing page 1...|%1|0").arg(rows));
        QVERIFY(!WindowAblaufbalken::isRunning());

        const int pages = pdfPages(pdf);
        QCOMPARE(printer.pageNumber, pages);
        QVERIFY(pages > 50);
        QVERIFY(pageText(pdf, pages).contains(QString("Page: %1").arg(pages)));
        QStringList names;
        int lastPage = 0;
        for (const Word& w : pdfWords(pdf))
            if (w.text.startsWith('R')) {
                names << w.text;
                lastPage = w.page;
            }
        QCOMPARE(names.size(), rows);
        QCOMPARE(names.last(), QString("R%1").arg(rows));
        QCOMPARE(lastPage, pages);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"long.pdf"});
        QCOMPARE(ModuleGlobal::pageSetup->outputFileName(), pdf);
    }

    // Cancel on the progress sheet ends the job: no file appears, and a file that
    // stood at the target is left as it was; nothing else is left in the folder,
    // and the next print dialog offers the same file again.
    void cancelLeavesNoPartialFile_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("file already there") << true;
    }

    void cancelLeavesNoPartialFile()
    {
        QFETCH(bool, existing);
        ScopedDialogs seam;
        seam->answerPageSetup(true);
        TestList list = numberedList(3503);
        qvListboxPrinter printer;
        QTemporaryDir out;
        const QString pdf = out.filePath("cancelled.pdf");
        const QByteArray old = "an older printout";
        if (existing) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        answerPdf(*seam, pdf);
        // Cancel is pressed when the sheet shows a page after the first.
        int cancelledOnPage = 0;
        ProgressWatch watch([&watch, &cancelledOnPage](const QString& text) {
            if (watch.shown.size() != 2)
                return;
            cancelledOnPage = QString(text).remove("Printing page ").remove("...").toInt();
            watch.cancel();
        });
        printer.Print(list, true, "T", "D");
        QVERIFY(!WindowAblaufbalken::isRunning());
        QVERIFY(cancelledOnPage >= 2);
        QCOMPARE(printer.pageNumber, cancelledOnPage); // no page laid out after the Cancel

        verifyNoFileWritten(out.path(), pdf, existing ? old : QByteArray());
    }

    // A job whose file cannot be made beside the target, or whose file does not
    // reach the disk whole (here: cut off at the file-size limit, as on a full
    // disk), is told to the user; a file that stood at the target is left as it
    // was and nothing else is left in the folder.
    void failedFileIsTold_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::addColumn<int>("limit"); // bytes a file may take; 0: no limit
        QTest::newRow("no file beside the target") << false << 0;
        QTest::newRow("file cut off") << true << 4096;
    }

    void failedFileIsTold()
    {
        QFETCH(bool, folderThere);
        QFETCH(int, limit);
        ScopedDialogs seam;
        seam->answerPageSetup(true);
        TestList list = numberedList(120);
        qvListboxPrinter printer;
        QTemporaryDir out;
        const QString pdf = out.filePath(folderThere ? "list.pdf" : "missing/list.pdf");
        const QByteArray old = "an older printout";
        if (folderThere) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        answerPdf(*seam, pdf);
        {
            std::optional<FileSizeLimit> cap;
            if (limit > 0) {
                cap.emplace(rlim_t(limit));
                QVERIFY(cap->ok());
            }
            printer.Print(list, true, "T", "D");
        }

        QVERIFY(!WindowAblaufbalken::isRunning());
        const QList<ScriptedDialogs::Call> notes = seam->callsOf("message");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().text, QString("The list could not be printed."));
        if (limit > 0)
            QCOMPARE(notes.first().informative, QString("File too large"));
        else
            QVERIFY(!notes.first().informative.isEmpty());
        verifyNoFileWritten(out.path(), pdf, folderThere ? old : QByteArray());
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(TestListboxPrinter)
#include "tst_qvlistboxprinter.moc"
