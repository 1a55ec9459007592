#include "platform/dialogseam.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QtTest>

// The seam's real message boxes over a window: a short note or question is still
// wide enough for the whole window title, which the desktop draws in its bold title
// font between the title bar's buttons, and shows and answers as before.
class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName("SQlite Delvorant"); }

    void shortBoxHoldsItsTitle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informative");
        QTest::newRow("note") << "message" << "Backup finished!" << QString();
        QTest::newRow("note with explanation") << "message" << "Saved." << "All of it.";
        QTest::newRow("question") << "question" << "Go on?" << QString();
    }

    void shortBoxHoldsItsTitle()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, informative);
        std::unique_ptr<DialogSeam> previous = DialogSeam::install(std::make_unique<QtDialogSeam>());
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QSize shown;
        QString title;
        QStringList texts;
        int titleWidth = 0;
        int button = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            shown = box->size();
            title = box->windowTitle();
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    texts << label->text();
            QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
            bold.setBold(true);
            titleWidth = QFontMetrics(bold).horizontalAdvance(title);
            button = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
            box->defaultButton() ? box->defaultButton()->click() : box->accept();
        });
        poll.start(20);
        bool answer = false;
        if (kind == "question")
            answer = dialogs().question(&window, text, informative);
        else
            dialogs().message(&window, QMessageBox::NoIcon, text, informative);
        poll.stop();
        DialogSeam::install(std::move(previous));

        QVERIFY(shown.isValid());
        QCOMPARE(title, QString("SQlite Delvorant"));
        QStringList expected = {text};
        if (!informative.isEmpty())
            expected << informative;
        texts.sort();
        expected.sort();
        QCOMPARE(texts, expected);
        QCOMPARE(answer, kind == "question"); // Yes is the question's default
        // At the least the bold title with a button's room on either side.
        QVERIFY2(shown.width() >= titleWidth + 2 * button,
                 qPrintable(QString("box %1 wide, title %2, button %3").arg(shown.width()).arg(titleWidth).arg(button)));
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
