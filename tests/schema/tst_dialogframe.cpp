#include "app/helpers.h"
#include "app/moduleglobal.h"
#include "controls/textareacode.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/dialogframe.h"
#include "support/scripteddialogs.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// The least dialog on the frame: a result set by OK and emptied by Cancel, a Help
// button and a painted list whose first column draws nothing of its own.
class SampleDialog : public DialogFrame
{
public:
    explicit SampleDialog(WindowDelvorant* window)
        : DialogFrame(window, QStringLiteral("SampleDialog"), 600, 300)
    {
        makeIconCanvas(8, 6);
        makeHelpButton(QStringLiteral("PushButton3"), {20, 260, 65, 20},
                       QStringLiteral("lang_select.html"));
        makeButtons(QStringLiteral("OK"), {460, 260, 120, 20}, {328, 260, 120, 20});
        list = new QTableWidget(3, 2, this);
        list->setGeometry(150, 10, 400, 200);
        setUpPaintedList(list, [](QPainter&, const QRect&, int, int column, const QString&,
                                  bool) { return column == 0; });
        editor = new TextAreaCode(this);
        setUpSqlEditor(editor);
    }

    static QString ShowMe(WindowDelvorant* window, const QString& start)
    {
        SampleDialog dialog(window);
        dialog.typed = start;
        dialog.runSheet();
        return dialog.result;
    }

    QString typed;
    QString result;
    QTableWidget* list = nullptr;
    TextAreaCode* editor = nullptr;

protected:
    void PushButton1_Action() override
    {
        result = typed;
        closeSheet(true);
    }
    void PushButton2_Action() override
    {
        result.clear();
        DialogFrame::PushButton2_Action();
    }
};

} // namespace

// What every schema and SQL-tool dialog shares: its sheet over the main window, OK,
// Cancel, Escape, Help, the SQL editor's font and the painted list cells.
class TestDialogFrame : public QObject
{
    Q_OBJECT

private slots:
    void buttonsAndHelp_data()
    {
        QTest::addColumn<QString>("press"); // "ok", "cancel", "escape"
        QTest::addColumn<QString>("answer");
        QTest::newRow("ok") << "ok" << "typed";
        QTest::newRow("cancel") << "cancel" << "";
        QTest::newRow("escape") << "escape" << "";
    }
    void buttonsAndHelp()
    {
        QFETCH(QString, press);
        QFETCH(QString, answer);
        ScopedDialogs seam;
        WindowDelvorant window;
        seam->answerDialog([&](QDialog* d) {
            auto* frame = qobject_cast<DialogFrame*>(d);
            [&] {
                QVERIFY(frame);
                QCOMPARE(frame->DelvorantWindow(), &window);
                QCOMPARE(frame->parentWidget(), &window);
                QVERIFY(frame->PushButton1()->isDefault());
                QCOMPARE(frame->Canvas1()->geometry(), QRect(8, 6, 129, 130));
                frame->helpButton()->click();
            }();
            if (press == "ok")
                frame->PushButton1()->click();
            else if (press == "cancel")
                frame->PushButton2()->click();
            else
                QTest::keyClick(frame, Qt::Key_Escape);
            return frame->result();
        });
        QCOMPARE(SampleDialog::ShowMe(&window, "typed"), answer);
        QCOMPARE(seam->openedUrls, QList<QUrl>{QUrl("https://www.sqlite.org/lang_select.html")});
        QVERIFY(seam->unexpected.isEmpty());
    }

    void sqlEditorFont()
    {
        WindowDelvorant window;
        SampleDialog dialog(&window);
        const bool sourceCodePro = ModuleGlobal::FontInstalliert("Source Code Pro");
        QCOMPARE(dialog.editor->font().family(),
                 QString(sourceCodePro ? "Source Code Pro" : "Monaco"));
        QCOMPARE(dialog.editor->font().pointSize(), sourceCodePro ? 13 : 12);
        QVERIFY(dialog.editor->updatePending() || dialog.editor->countdownRunning());
    }

    // Unselected cells show the list background; the selected row shows the selection
    // colour laid over it at 30 % opacity; a cell whose painter answers false gets its
    // text drawn by the list in the list's text colour.
    void paintedCells()
    {
        WindowDelvorant window;
        SampleDialog dialog(&window);
        dialog.list->setItem(0, 1, new QTableWidgetItem(QString(40, QChar(0x2588))));
        dialog.list->selectRow(2);
        dialog.show();
        const QImage image = dialog.list->viewport()->grab().toImage();
        auto colourAt = [&](int row, int column, int dx, int dy) {
            const QRect cell = dialog.list->visualRect(dialog.list->model()->index(row, column));
            return QColor(image.pixel(cell.left() + dx, cell.top() + dy));
        };
        const QColor background = Einstellungen::prefColorBackground;
        const QColor selected = Einstellungen::prefColorBackgroundSelected;
        const QColor blended(qRound(background.red() * 0.7 + selected.red() * 0.3),
                             qRound(background.green() * 0.7 + selected.green() * 0.3),
                             qRound(background.blue() * 0.7 + selected.blue() * 0.3));
        QCOMPARE(colourAt(1, 0, 2, 2), background);
        const QColor overlay = colourAt(2, 0, 2, 2);
        QVERIFY2(qAbs(overlay.red() - blended.red()) <= 2, qPrintable(overlay.name()));
        QCOMPARE(colourAt(0, 1, 8, 10), Einstellungen::prefColorFont);
    }
};

QTEST_MAIN(TestDialogFrame)
#include "tst_dialogframe.moc"
