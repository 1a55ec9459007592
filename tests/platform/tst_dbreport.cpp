#include "platform/dbreport.h"
#include "platform/dbreportdesigner.h"
#include "platform/dbreportprint.h"
#include "platform/recordset.h"
#include "support/databasefixture.h"
#include "support/progresswatch.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace fixture;

Q_DECLARE_METATYPE(ReportDefinition)

namespace {

// Text of a PDF as pdftotext lays it out, and its first page's size in points.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfPageSize(const QString& pdf)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(60000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
    return m.hasMatch() ? m.captured(1) + "x" + m.captured(2) : info;
}

int rowOfField(QTableWidget* list, const QString& field)
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0)->text() == field)
            return r;
    return -1;
}

} // namespace

// The report kit on its own: the definition text, the page setup text, the rows it
// reads and its designer driven as the user drives it, down to a printed PDF.
class TestDBReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "poppler-utils missing");
    }

    void definitionRoundTrip_data()
    {
        QTest::addColumn<ReportDefinition>("definition");
        QTest::newRow("empty") << ReportDefinition();
        QTest::newRow("landscape, columns")
            << ReportDefinition{"Books", true, {{"id", "No.", 40}, {"title", "Title", 300}}};
        QTest::newRow("markup and quotes in texts")
            << ReportDefinition{"<b>A & B</b> \"q\" 'a'", false, {{"a<b", "x & \"y\"", 2000}}};
        QTest::newRow("non-Latin and blanks kept")
            << ReportDefinition{"  Bücher  Ωμέγα ", false, {{"名前", " ", 10}}};
        // Texts XML 1.0 cannot hold as they are, or would hand back otherwise.
        QTest::newRow("CR and line ends")
            << ReportDefinition{"Two\r\nlines\rand\n", false, {{"a\rb", "a\r\nb\t", 50}}};
        QTest::newRow("control characters")
            << ReportDefinition{QString("t") + QChar(1), false,
                                {{QString("c") + QChar(0x1F) + "d" + QChar(0) + "e",
                                  QString(QChar(0x0B)), 40},
                                 {"plain", "plain", 30}}};
        QTest::newRow("non-characters beside backslashes")
            << ReportDefinition{"x\\u0041\\", false,
                                {{QString("e") + QChar(0xFFFE) + "f\\u0041",
                                  QString("\\") + QChar(0xFFFF) + "\\\\", 20}}};
        QTest::newRow("lone surrogate") << ReportDefinition{QString("s") + QChar(0xD800), false, {}};
    }

    // A definition whose texts XML holds as they are is written as it always was:
    // no mark, a backslash as it stands.
    void plainDefinitionText()
    {
        const ReportDefinition definition{"A\\B", true, {{"x\\u0041", "Tab\there", 40}}};
        QCOMPARE(ReportTexts::toXml(definition),
                 QString("<?xml version=\"1.0\"?>\n<report version=\"1\">\n <title>A\\B</title>\n"
                         " <orientation>landscape</orientation>\n <columns>\n"
                         "  <column field=\"x\\u0041\" title=\"Tab&#9;here\" width=\"40\"/>\n"
                         " </columns>\n</report>\n"));
    }

    // GetXML after LoadXML answers the loaded text itself, and a written text reads
    // back into the same definition.
    void definitionRoundTrip()
    {
        QFETCH(ReportDefinition, definition);
        const QString text = ReportTexts::toXml(definition);
        ReportDefinition read{"stale", true, {{"x", "x", 1}}};
        QString reason;
        QVERIFY2(ReportTexts::fromXml(text, read, &reason), qPrintable(reason));
        QCOMPARE(read, definition);

        ScopedDialogs seam;
        DBReport report;
        report.LoadXML(text);
        QCOMPARE(report.definition(), definition);
        QCOMPARE(report.GetXML(), text);
        // A text of other layout is kept as it was loaded, not rewritten.
        QString spaced = text + "\n\n";
        spaced.replace(" version=", "   version=");
        DBReport again;
        again.LoadXML(spaced);
        QCOMPARE(again.definition(), definition);
        QCOMPARE(again.GetXML(), spaced);
        QVERIFY(seam->calls.isEmpty());
    }

    void unreadableDefinition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not XML") << "report: books";
        QTest::newRow("cut off") << "<report version=\"1\"><title>Books</title>";
        QTest::newRow("other root") << "<invoice><title>x</title></invoice>";
        QTest::newRow("column without field") << "<report><columns><column title=\"x\"/></columns></report>";
        QTest::newRow("unknown orientation") << "<report><orientation>sideways</orientation></report>";
        QTest::newRow("text after root") << "<report/><report/>";
        QTest::newRow("escape of no kind")
            << "<report><columns><column field=\"a\\q\" escaped=\"1\"/></columns></report>";
        QTest::newRow("escape cut off") << "<report><title escaped=\"1\">x\\u00</title></report>";
        QTest::newRow("escape without hex") << "<report><title escaped=\"1\">\\u00G1</title></report>";
    }

    // A definition the kit cannot read is ignored with one note; the report keeps
    // its empty definition and hands back the empty text. An empty text is ignored
    // silently.
    void unreadableDefinition()
    {
        QFETCH(QString, text);
        ScopedDialogs seam;
        DBReport report;
        report.LoadXML(QString());
        QVERIFY(seam->calls.isEmpty());
        report.LoadXML(text);
        QCOMPARE(seam->callsOf("message").size(), 1);
        QVERIFY(!seam->callsOf("message").first().modalToWindow);
        QVERIFY(report.definition().isEmpty());
        QCOMPARE(report.GetXML(), QString());
    }

    // The page setup text carries paper, orientation and margins to another printer.
    void pageSettingsRoundTrip()
    {
        QPrinter from(QPrinter::HighResolution);
        from.setPageSize(QPageSize(QPageSize::A5));
        from.setPageOrientation(QPageLayout::Landscape);
        from.setPageMargins(QMarginsF(12, 24, 36, 48), QPageLayout::Point);
        const QString text = ReportTexts::pageSettingsText(from);
        QPrinter to(QPrinter::HighResolution);
        ReportTexts::applyPageSettings(text, to);
        QCOMPARE(to.pageLayout().pageSize().id(), QPageSize::A5);
        QCOMPARE(to.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(to.pageLayout().margins(QPageLayout::Point), QMarginsF(12, 24, 36, 48));
        // Garbage changes nothing.
        ReportTexts::applyPageSettings("paper=x;orientation=up;margins=1,2", to);
        QCOMPARE(ReportTexts::pageSettingsText(to), text);
    }

    // A record set read to its end is read again from its first record; one whose
    // statement writes is not run a second time.
    void recordSetRewind()
    {
        const QString file = dir_.filePath("rewind.sqlite");
        QVERIFY(makeDatabase(file, QString(),
                             "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, data BLOB);"
                             "INSERT INTO t VALUES (1, 'a', NULL), (2, 'b', x'0102');"));
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        QVERIFY(db.connect());
        RecordSetPtr rs = db.selectSQL("SELECT rowid, name, data FROM t ORDER BY id");
        QVERIFY(rs);
        while (!rs->eof())
            rs->moveNext();
        QVERIFY(rs->moveFirst());
        const ReportRows rows = ReportTexts::readRows(*rs, 2);
        QCOMPARE(rows.fields, QStringList({"name", "data"}));
        QCOMPARE(rows.rows, QList<QStringList>({{"a", ""}, {"b", "BLOB, 2 bytes"}}));

        RecordSetPtr insert = db.selectSQL("INSERT INTO t (name) VALUES ('c') RETURNING id");
        QVERIFY(insert);
        while (!insert->eof())
            insert->moveNext();
        QVERIFY(!insert->moveFirst());
        QCOMPARE(query(file, QString(), "SELECT count(*) FROM t"), QString("3"));
        // Run again, the savepoint would nest under itself, and its RELEASE would
        // leave the transaction open.
        RecordSetPtr savepoint = db.selectSQL("SAVEPOINT s");
        QVERIFY(savepoint);
        QVERIFY(!savepoint->moveFirst());
        QVERIFY(db.sqlExecute("RELEASE s"));
        QVERIFY(!db.inTransaction());
        db.close();
        QVERIFY(!rs->moveFirst());
    }

    // The designer as the user drives it: a column left out, one retitled, one
    // moved up, a title and landscape, printed to a PDF; OK keeps the design and
    // Cancel leaves the definition as it was.
    void designerPrintsTheDesign()
    {
        ReportRows rows;
        rows.fields = {"id", "title", "author", "pages"};
        rows.rows = {{"1", "Atlas", "Mercator", "320"}, {"2", "Odyssey", "Homer", "541"}};
        const QString pdf = dir_.filePath("design.pdf");

        ScopedDialogs seam;
        DBReport report;
        report.Name = "books list";
        report.RecordSet(0, rows);
        report.RecordSet(1, ReportRows{{"other"}, {}}); // only index 0 is the report's
        QString title;
        int listed = 0;
        QString proposedTitle;
        int idWidth = 0;
        int titleWidth = 0;
        seam->answerDialog([&](QDialog* d) {
            auto* designer = qobject_cast<ReportDesigner*>(d);
            title = d->windowTitle();
            QTableWidget* list = designer->columnList();
            listed = list->rowCount();
            proposedTitle = designer->titleField()->text();
            idWidth = list->item(rowOfField(list, "id"), 2)->text().toInt();
            titleWidth = list->item(rowOfField(list, "title"), 2)->text().toInt();
            list->item(rowOfField(list, "pages"), 0)->setCheckState(Qt::Unchecked);
            list->item(rowOfField(list, "author"), 1)->setText("Written by");
            list->item(rowOfField(list, "author"), 2)->setText("200");
            list->setCurrentCell(rowOfField(list, "author"), 0);
            designer->upButton()->click();
            designer->titleField()->setText("Library");
            designer->orientationPopup()->setCurrentIndex(1);
            designer->previewButton()->click();
            designer->printButton()->click();
            return int(QDialog::Accepted);
        });
        int previewPages = 0;
        seam->answerDialog([&](QDialog* d) {
            auto* preview = d->findChild<QPrintPreviewWidget*>();
            if (preview) {
                preview->updatePreview();
                previewPages = preview->pageCount();
            }
            return int(QDialog::Rejected);
        });
        seam->answerPrintToPdf(pdf);
        report.Designer(true);
        QVERIFY2(seam->unexpected.isEmpty(), qPrintable(seam->unexpected.join(", ")));
        QCOMPARE(listed, 4);
        QCOMPARE(proposedTitle, QString("books list"));
        QCOMPARE(seam->callsOf("dialog").value(1).text, QString("ReportPreview"));
        QCOMPARE(previewPages, 1);
        QVERIFY(title.startsWith(DBReport::BrandName()));
        QVERIFY(title.contains("books list"));
        // The typed width is kept, the others stay as the designer started them.
        const ReportDefinition expected{"Library",
                                        true,
                                        {{"id", "id", idWidth},
                                         {"author", "Written by", 200},
                                         {"title", "title", titleWidth}}};
        QCOMPARE(report.definition(), expected);
        QCOMPARE(report.GetXML(), ReportTexts::toXml(expected));

        QVERIFY(QFile::exists(pdf));
        const QString printed = pdfText(pdf);
        for (const char* shown : {"Library", "Written by", "Mercator", "Odyssey", "Homer"})
            QVERIFY2(printed.contains(shown), shown);
        for (const char* left : {"pages", "320", "541"})
            QVERIFY2(!printed.contains(left), left);
        // In the designed order: id, author, title.
        const QString line = printed.section('\n', 0, -1).split('\n').filter("Mercator").value(0);
        QVERIFY2(line.indexOf("Mercator") < line.indexOf("Atlas"), qPrintable(line));
        const QStringList size = pdfPageSize(pdf).split('x');
        QCOMPARE(size.size(), 2);
        QVERIFY2(size.at(0).toDouble() > size.at(1).toDouble(), "not landscape");

        // Cancel after changes: the definition stays.
        seam->answerDialog([](QDialog* d) {
            qobject_cast<ReportDesigner*>(d)->titleField()->setText("thrown away");
            return int(QDialog::Rejected);
        });
        report.Designer(true);
        QCOMPARE(report.definition(), expected);
    }

    // Rows run on over as many pages as they need, each with its heading row and
    // number; a page too small for a row still ends.
    void paging_data()
    {
        QTest::addColumn<QString>("pageSettings");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << "paper=595x842;margins=36,36,36,36" << 3 << 1;
        QTest::newRow("three pages") << "paper=595x842;margins=36,36,36,36" << 130 << 3;
        QTest::newRow("no room for a row") << "paper=72x72;margins=30,30,30,30" << 3 << 3;
    }

    void paging()
    {
        QFETCH(QString, pageSettings);
        QFETCH(int, rowCount);
        QFETCH(int, pages);
        ReportRows rows;
        rows.fields = {"n"};
        for (int i = 1; i <= rowCount; ++i)
            rows.rows.append({QString("row%1").arg(i)});
        const QString pdf = dir_.filePath(QString("paging%1.pdf").arg(rowCount));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ReportTexts::applyPageSettings(pageSettings, printer);
        QVERIFY(ReportPrint::paintReport(printer, ReportTexts::effective({}, rows.fields, "numbers"), rows));
        QProcess p;
        p.start("pdfinfo", {pdf});
        QVERIFY(p.waitForFinished(60000));
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt(), pages);
        if (pages > 1 && rowCount > pages) {
            const QString text = pdfText(pdf);
            QCOMPARE(text.count("Page "), pages);
            QCOMPARE(text.count("numbers"), pages);
            QVERIFY(text.contains(QString("row%1").arg(rowCount)));
        }
    }

    // The designer's Print of a long report runs under the progress sheet with
    // Cancel: done, the file holds every page; cancelled, no file appears and a
    // file that stood at the target is left as it was, with nothing beside it.
    void longPrintUnderTheSheet_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("existing");
        QTest::newRow("printed whole") << false << true;
        QTest::newRow("cancelled, no file before") << true << false;
        QTest::newRow("cancelled, file already there") << true << true;
    }
    void longPrintUnderTheSheet()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, existing);
        const int rowCount = 3503;
        ReportRows rows;
        rows.fields = {"n"};
        for (int i = 1; i <= rowCount; ++i)
            rows.rows.append({QString("row%1").arg(i)});
        QTemporaryDir out;
        const QString pdf = out.filePath("report.pdf");
        const QByteArray old = "an older printout";
        if (existing) {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }

        ScopedDialogs seam;
        DBReport report;
        report.Name = "numbers";
        report.PrinterSettings = "paper=595x842;margins=36,36,36,36";
        report.RecordSet(0, rows);
        bool overTheDesigner = false;
        int cancelledOnPage = 0;
        ProgressWatch watch([&](const QString&) {
            WindowAblaufbalken* sheet = WindowAblaufbalken::instance();
            overTheDesigner = overTheDesigner
                              || (sheet->isVisible() && sheet->PushButton1()->isVisible()
                                  && qobject_cast<ReportDesigner*>(sheet->parentWidget()));
        });
        // Cancel is pressed when the sheet shows a page after the first. The print
        // draws the sheet at most every ReportDesigner::kProgressMs, and a fast
        // machine lays out every page within that time: until the second page
        // shows, each drawing waits that long, so that the next row draws again.
        watch.onDraw = [&](const QString& text) {
            if (!cancel || cancelledOnPage > 0)
                return;
            const int page = QString(text).remove("Printing page ").remove("...").toInt();
            if (page >= 2) {
                cancelledOnPage = page;
                watch.cancel();
                return;
            }
            QThread::msleep(ReportDesigner::kProgressMs + 5);
        };
        seam->answerDialog([](QDialog* d) {
            qobject_cast<ReportDesigner*>(d)->printButton()->click();
            return int(QDialog::Rejected);
        });
        seam->answerPrintToPdf(pdf);
        report.Designer(true);
        QVERIFY2(seam->unexpected.isEmpty(), qPrintable(seam->unexpected.join(", ")));
        QVERIFY(seam->callsOf("message").isEmpty());
        QVERIFY(overTheDesigner);
        QCOMPARE(watch.shown.first(), QString("Printing page 1...|%1|0").arg(rowCount));
        QVERIFY(!WindowAblaufbalken::isRunning());

        const QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        if (!cancel) {
            QCOMPARE(left, QStringList{"report.pdf"});
            QProcess p;
            p.start("pdfinfo", {pdf});
            QVERIFY(p.waitForFinished(60000));
            const int pages = QRegularExpression("Pages:\\s+(\\d+)")
                                  .match(QString::fromUtf8(p.readAllStandardOutput()))
                                  .captured(1)
                                  .toInt();
            QVERIFY(pages > 20);
            const QString text = pdfText(pdf);
            QCOMPARE(text.count("Page "), pages);
            QVERIFY(text.contains(QString("Page %1").arg(pages)));
            QVERIFY(text.contains(QString("row%1").arg(rowCount)));
            return;
        }
        QVERIFY(cancelledOnPage >= 2);
        if (existing) {
            QCOMPARE(left, QStringList{"report.pdf"});
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), old);
        } else {
            QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
        }
    }

    // A new report starts each column as wide as its heading and its widest value
    // need in the printed fonts, all within the page's printable width; fields that
    // together need more are narrowed to fit, a narrow one keeping what it needs.
    // Printed, a long value that fits the page comes out whole.
    void startWidthsFitTextsAndPage_data()
    {
        QTest::addColumn<int>("textColumns");
        QTest::addColumn<bool>("narrowed");
        QTest::newRow("fits the page") << 2 << false;
        QTest::newRow("too wide for the page") << 7 << true;
    }

    void startWidthsFitTextsAndPage()
    {
        QFETCH(int, textColumns);
        QFETCH(bool, narrowed);
        const QString longValue = "Let's Get Rolling Down The Long Road Tonight";
        QString create = "CREATE TABLE songs (id INTEGER PRIMARY KEY";
        QString insertLong = "INSERT INTO songs VALUES (1";
        QString insertShort = "INSERT INTO songs VALUES (22";
        for (int c = 1; c <= textColumns; ++c) {
            create += QString(", heading%1 TEXT").arg(c);
            insertLong += ", '" + QString(longValue).replace("'", "''") + "'";
            insertShort += ", 'short'";
        }
        const QString file = dir_.filePath(QString("widths%1.sqlite").arg(textColumns));
        QVERIFY(makeDatabase(file, QString(), create + ");" + insertShort + ");" + insertLong + ");"));
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        QVERIFY(db.connect());
        RecordSetPtr rs = db.selectSQL("SELECT * FROM songs ORDER BY id");
        QVERIFY(rs);

        // A4 with half-inch margins: 595 - 2 * 36 points for the columns.
        const double pageWidth = 523;
        const QString pdf = dir_.filePath(QString("widths%1.pdf").arg(textColumns));
        ScopedDialogs seam;
        DBReport report;
        report.Name = "songs list";
        report.PrinterSettings = "paper=595x842;orientation=portrait;margins=36,36,36,36";
        report.RecordSet(0, rs);
        QStringList headings;
        QList<int> widths;
        seam->answerDialog([&](QDialog* d) {
            auto* designer = qobject_cast<ReportDesigner*>(d);
            QTableWidget* list = designer->columnList();
            for (int r = 0; r < list->rowCount(); ++r) {
                headings << list->item(r, 1)->text();
                widths << list->item(r, 2)->text().toInt();
            }
            designer->printButton()->click();
            return int(QDialog::Rejected);
        });
        seam->answerPrintToPdf(pdf);
        report.Designer(true);
        QVERIFY2(seam->unexpected.isEmpty(), qPrintable(seam->unexpected.join(", ")));
        QVERIFY(seam->callsOf("message").isEmpty());
        QCOMPARE(widths.size(), textColumns + 1);

        const QFontMetricsF head(ReportPrint::headingFont());
        const QFontMetricsF body(ReportPrint::bodyFont());
        const double padding = 2 * ReportPrint::kCellPadding;
        const QList<double> needed = {qMax(head.horizontalAdvance("id"), body.horizontalAdvance("22")),
                                      qMax(head.horizontalAdvance(headings.value(1)),
                                           body.horizontalAdvance(longValue))};
        int total = 0;
        for (int w : widths)
            total += w;
        QVERIFY2(total <= pageWidth, qPrintable(QString::number(total)));
        // The id column holds its texts either way.
        QVERIFY(widths.at(0) >= needed.at(0) + padding);
        QVERIFY(widths.at(0) < 60);

        const QString printed = pdfText(pdf);
        if (!narrowed) {
            for (int c = 1; c <= textColumns; ++c)
                QVERIFY2(widths.at(c) >= needed.at(1) + padding, qPrintable(QString::number(widths.at(c))));
            QVERIFY2(printed.contains(longValue), qPrintable(printed));
            QVERIFY2(!printed.contains(QChar(0x2026)), qPrintable(printed));
        } else {
            // Narrowed alike, none below the least width, the page used up to a
            // few points.
            for (int c = 1; c <= textColumns; ++c) {
                QVERIFY(widths.at(c) < needed.at(1) + padding);
                QVERIFY(widths.at(c) >= ReportPrint::kMinFittedWidth);
                QCOMPARE(widths.at(c), widths.at(1));
            }
            QVERIFY2(total > pageWidth - textColumns, qPrintable(QString::number(total)));
            QVERIFY(printed.contains("22"));
            QVERIFY(printed.contains("short"));
        }
    }

    // Widths of a stored definition are the user's: shown as stored, and kept when
    // the heading grows; a width the designer chose grows to hold a longer heading.
    void storedWidthsStay()
    {
        ReportRows rows;
        rows.fields = {"id", "title", "note"};
        rows.rows = {{"1", "Let's Get Rolling Down The Long Road Tonight", "x"}};
        const ReportDefinition stored{"Songs", false, {{"id", "id", 30}, {"title", "Title", 60}}};
        const QString text = ReportTexts::toXml(stored);
        ScopedDialogs seam;
        DBReport report;
        report.Name = "songs list";
        report.PrinterSettings = "paper=595x842;orientation=portrait;margins=36,36,36,36";
        report.RecordSet(0, rows);
        report.LoadXML(text);
        QList<int> widths;
        seam->answerDialog([&](QDialog* d) {
            QTableWidget* list = qobject_cast<ReportDesigner*>(d)->columnList();
            for (int r = 0; r < list->rowCount(); ++r)
                widths << list->item(r, 2)->text().toInt();
            return int(QDialog::Accepted);
        });
        report.Designer(true);
        QCOMPARE(widths.mid(0, 2), QList<int>({30, 60}));
        QCOMPARE(report.GetXML(), text);

        const QString longer = "A heading much longer than any of the values";
        seam->answerDialog([&](QDialog* d) {
            QTableWidget* list = qobject_cast<ReportDesigner*>(d)->columnList();
            list->item(1, 1)->setText(longer);
            list->item(2, 1)->setText(longer);
            list->item(2, 0)->setCheckState(Qt::Checked);
            return int(QDialog::Accepted);
        });
        report.Designer(true);
        const QList<ReportColumn> columns = report.definition().columns;
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns.at(1).width, 60);
        QCOMPARE(columns.at(2).width, ReportPrint::headingWidth(longer));
        QVERIFY(columns.at(2).width
                >= QFontMetricsF(ReportPrint::headingFont()).horizontalAdvance(longer)
                       + 2 * ReportPrint::kCellPadding);
    }

    // OK on a new report without changes leaves it empty, and the empty text.
    void untouchedNewReportStaysEmpty()
    {
        ScopedDialogs seam;
        DBReport report;
        report.Name = "t list";
        report.RecordSet(0, ReportRows{{"a", "b"}, {{"1", "2"}}});
        report.LoadXML(QString());
        seam->answerDialog([](QDialog*) { return int(QDialog::Accepted); });
        report.Designer(true);
        QCOMPARE(report.GetXML(), QString());
    }
};

QTEST_MAIN(TestDBReport)
#include "tst_dbreport.moc"
