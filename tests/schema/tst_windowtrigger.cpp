#include "app/moduleglobal.h"
#include "controls/textareacode.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/windowtrigger.h"
#include "support/databasefixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace fixture;

// The trigger viewer: a table's triggers with their sizes as the main window read
// them, the selected one's SQL in the editor, and nothing ever saved.
class TestWindowTrigger : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;
    QString longTrigger_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath("trigger.sqlite");
        // 120 characters, four of them taking two bytes in UTF-8.
        longTrigger_ = "CREATE TRIGGER t_long AFTER UPDATE ON Orders BEGIN SELECT 'äöüß';";
        longTrigger_ += QString(120 - longTrigger_.size() - 4, ' ') + " END";
        QCOMPARE(longTrigger_.size(), 120);
        QVERIFY(makeDatabase(file_, QString(),
                             "CREATE TABLE Orders (id INTEGER PRIMARY KEY, total);"
                             "CREATE TABLE other (x);"
                             "CREATE TRIGGER t_ins AFTER INSERT ON Orders BEGIN SELECT 1; END;"
                             "CREATE TRIGGER t_other AFTER INSERT ON other BEGIN SELECT 2; END;"
                             "CREATE TRIGGER t_del AFTER DELETE ON \"ORDERS\" BEGIN SELECT 3; END;"
                             + longTrigger_ + ";"));
    }

    // Rows in the order of the main window's lists, the table matched in any letter
    // case, the first row chosen and its SQL shown; no selection empties the editor.
    void listsTriggers()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        QStringList rows;
        QStringList sqls;
        QString shownFirst;
        QString shownAfterDeselect = "unchanged";
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = qobject_cast<WindowTrigger*>(d);
            QTableWidget* list = sheet->ListboxTriggers();
            for (int row = 0; row < list->rowCount(); ++row) {
                rows << list->item(row, 0)->text() + "|" + list->item(row, 1)->text();
                sqls << sheet->triggerSql(row);
            }
            shownFirst = sheet->TextArea1()->toPlainText();
            list->clearSelection();
            shownAfterDeselect = sheet->TextArea1()->toPlainText();
            list->selectRow(2);
            sheet->TextArea1()->setPlainText("CREATE TRIGGER edited");
            sheet->PushButton1()->click();
            return d->result();
        });
        WindowTrigger::ShowMe(&w, "orders");
        QCOMPARE(rows, (QStringList{"t_ins|63 Bytes", "t_del|65 Bytes", "t_long|120 Bytes"}));
        QCOMPARE(sqls.at(0), QString("CREATE TRIGGER t_ins AFTER INSERT ON Orders BEGIN SELECT 1; END"));
        QCOMPARE(sqls.at(1), QString("CREATE TRIGGER t_del AFTER DELETE ON \"ORDERS\" BEGIN SELECT 3; END"));
        QCOMPARE(sqls.at(2), longTrigger_);
        QCOMPARE(shownFirst, sqls.at(0));
        QCOMPARE(shownAfterDeselect, QString());
        // Nothing of the edit reached the file.
        QCOMPARE(query(file_, QString(), "SELECT sql FROM sqlite_master WHERE name = 't_long'"),
                 longTrigger_);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // A table without triggers gives an empty list and editor; Help opens the
    // trigger page; Cancel closes like OK.
    void noTriggersAndHelp()
    {
        ScopedDialogs seam;
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        int rowCount = -1;
        QString label;
        seam->answerDialog([&](QDialog* d) {
            auto* sheet = qobject_cast<WindowTrigger*>(d);
            rowCount = sheet->ListboxTriggers()->rowCount();
            label = sheet->Label1()->text();
            [&] { QCOMPARE(sheet->TextArea1()->toPlainText(), QString()); }();
            sheet->PushButton3()->click();
            sheet->PushButton2()->click();
            return d->result();
        });
        WindowTrigger::ShowMe(&w, "nothing");
        QCOMPARE(rowCount, 0);
        QCOMPARE(label, QString("Triggers can not be saved at the moment!"));
        QCOMPARE(seam->openedUrls,
                 QList<QUrl>{QUrl("https://www.sqlite.org/lang_createtrigger.html")});
    }

    // The list's text: white on the selected row, the list's text colour elsewhere.
    void paintedText()
    {
        WindowDelvorant w;
        QVERIFY(w.DatabaseOpen(file_));
        const QColor font = Einstellungen::prefColorFont;
        Einstellungen::prefColorFont = QColor(0xFF, 0x00, 0x00);
        WindowTrigger sheet(&w);
        QTableWidget* list = sheet.ListboxTriggers();
        list->setRowCount(2);
        list->setItem(0, 0, new QTableWidgetItem(QString(30, QChar(0x2588))));
        list->setItem(1, 0, new QTableWidgetItem(QString(30, QChar(0x2588))));
        list->selectRow(1);
        sheet.show();
        const QImage image = list->viewport()->grab().toImage();
        auto textColour = [&](int row) {
            const QRect cell = list->visualRect(list->model()->index(row, 0));
            return QColor(image.pixel(cell.left() + 10, cell.top() + 10));
        };
        Einstellungen::prefColorFont = font;
        QCOMPARE(textColour(0), QColor(0xFF, 0x00, 0x00));
        QCOMPARE(textColour(1), QColor(0xFF, 0xFF, 0xFF));
    }
};

QTEST_MAIN(TestWindowTrigger)
#include "tst_windowtrigger.moc"
