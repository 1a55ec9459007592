/*
 * Drives the seam's real QMessageBox dialogs from inside their own blocking calls. Each test
 * installs a QtDialogSeam, shows a parent window and starts a timer before calling the seam; while
 * the call waits in the box's event loop, the timer's slot finds the active modal box, copies what
 * the test needs into locals and answers it. The call then returns, the previous seam goes back,
 * and only after that are the recorded values checked. One test looks at width, title and texts,
 * the other at which answer each way of closing gives.
 */
#include "platform/dialogseam.h"

#include <QAbstractButton>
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
    // The title check compares the box's title with this same string, so the two must change
    // together.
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

        // Filled by the timer's slot while the box is open. A default QSize is invalid, so it also
        // tells afterwards whether a box was ever met.
        QSize shown;
        QString title;
        QStringList texts;
        int titleWidth = 0;
        int button = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A tick may come before the box is up; the next one, 20 ms later, looks again.
            if (!box || !box->isVisible())
                return;
            // Stopped before the answer, so that no later tick adds the labels a second time.
            poll.stop();
            shown = box->size();
            title = box->windowTitle();
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    texts << label->text();
            QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
            bold.setBold(true);
            titleWidth = QFontMetrics(bold).horizontalAdvance(title);
            // The title bar's height stands in for the width of one button. With a title 180 wide
            // and a height of 30, the box must be at least 180 + 2 * 30 = 240 wide.
            button = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
            box->defaultButton() ? box->defaultButton()->click() : box->accept();
        });
        // Must run before the seam is called, because that call does not return until the box is
        // answered.
        poll.start(20);
        bool answer = false;
        if (kind == "question")
            answer = dialogs().question(&window, text, informative);
        else
            dialogs().message(&window, QMessageBox::NoIcon, text, informative);
        poll.stop();
        // Put back before the checks: a failing QVERIFY or QCOMPARE returns from the function at
        // once and would skip it.
        DialogSeam::install(std::move(previous));

        QVERIFY(shown.isValid());
        QCOMPARE(title, QString("SQlite Delvorant"));
        QStringList expected = {text};
        if (!informative.isEmpty())
            expected << informative;
        // Both lists are sorted because the order in which the labels are found is not part of the
        // check.
        texts.sort();
        expected.sort();
        QCOMPARE(texts, expected);
        QCOMPARE(answer, kind == "question"); // Yes is the question's default
        // At the least the bold title with a button's room on either side.
        QVERIFY2(shown.width() >= titleWidth + 2 * button,
                 qPrintable(QString("box %1 wide, title %2, button %3").arg(shown.width()).arg(titleWidth).arg(button)));
    }

    // The question that can be cancelled, as the real box answers it: only the No
    // button means No; Escape and the box's close button mean Cancel.
    void questionWithCancelAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes button") << "yes" << int(QMessageBox::Yes);
        QTest::newRow("No button") << "no" << int(QMessageBox::No);
        QTest::newRow("Cancel button") << "cancel" << int(QMessageBox::Cancel);
        QTest::newRow("Escape") << "escape" << int(QMessageBox::Cancel);
        QTest::newRow("box closed") << "close" << int(QMessageBox::Cancel);
        QTest::newRow("Return on the default") << "return" << int(QMessageBox::Yes);
    }

    void questionWithCancelAnswers()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        std::unique_ptr<DialogSeam> previous = DialogSeam::install(std::make_unique<QtDialogSeam>());
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList buttons;
        bool escapeIsCancel = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // Qt takes the escape button as the answer both to the Escape key and to closing the
            // box, so this one relation covers both rows.
            escapeIsCancel = box->escapeButton() == box->button(QMessageBox::Cancel);
            // Keys and close() go through the box's own handling, while the remaining rows click a
            // button directly.
            if (how == "escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (how == "return")
                QTest::keyClick(box, Qt::Key_Return);
            else if (how == "close")
                box->close();
            else
                box->button(how == "yes"  ? QMessageBox::Yes
                            : how == "no" ? QMessageBox::No
                                          : QMessageBox::Cancel)
                    ->click();
        });
        poll.start(20);
        const QMessageBox::StandardButton got =
            dialogs().questionWithCancel(&window, "Commit?", "Yes, No or Cancel.");
        poll.stop();
        DialogSeam::install(std::move(previous));

        // The list stays empty if the slot never met a box, so this fails then too.
        QCOMPARE(buttons.size(), 3);
        QVERIFY(escapeIsCancel);
        QCOMPARE(int(got), answer);
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
