#include "platform/dialogseam.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A window that counts its paints, and notes how many it had when a dialog over
// it was hidden.
class CountingWindow : public QWidget
{
public:
    int paints = 0;
    int paintsAtDialogHide = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::white);
    }
};

class HideWatch : public QObject
{
public:
    explicit HideWatch(CountingWindow* window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && qobject_cast<QDialog*>(watched))
            window_->paintsAtDialogHide = window_->paints;
        return false;
    }

private:
    CountingWindow* window_;
};

} // namespace

// The real dialogs of the seam over a window: when one closes, the window below
// it is drawn again before the caller goes on, so that work started right after a
// dialog does not leave the dialog's picture on the screen while it runs.
class TestDialogRepaint : public QObject
{
    Q_OBJECT

private slots:
    void windowBelowIsDrawnWhenADialogCloses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("save dialog") << "save";
        QTest::newRow("open dialog") << "open";
        QTest::newRow("question") << "question";
        QTest::newRow("message") << "message";
    }

    void windowBelowIsDrawnWhenADialogCloses()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("chosen.txt");
        if (kind == "open") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        std::unique_ptr<DialogSeam> previous = DialogSeam::install(std::make_unique<QtDialogSeam>());

        CountingWindow window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        HideWatch watch(&window);
        qApp->installEventFilter(&watch);

        // Answers the dialog once it is up, again at every tick until it has
        // closed: an open dialog accepts a file only once its folder is listed.
        const QDeadlineTimer deadline(20000);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal)
                return;
            if (deadline.hasExpired()) {
                modal->reject();
            } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                // selectFile leaves the name field alone while it has the focus:
                // the name is typed in as well.
                files->selectFile(file);
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(QFileInfo(file).fileName());
                modal->accept(); // QFileDialog's own: it reads the chosen name
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->defaultButton() ? box->defaultButton()->click() : box->accept();
            } else {
                modal->reject();
            }
        });
        poll.start(20);

        QString chosen;
        if (kind == "save")
            chosen = dialogs().saveFile(&window, QString(), file, QString());
        else if (kind == "open")
            chosen = dialogs().openFile(&window, QString(), dir.path(), QString());
        else if (kind == "question")
            QVERIFY(dialogs().question(&window, "Go on?", QString()));
        else
            dialogs().message(&window, QMessageBox::NoIcon, "Done", QString());
        poll.stop();
        qApp->removeEventFilter(&watch);
        DialogSeam::install(std::move(previous));

        if (kind == "save" || kind == "open")
            QCOMPARE(QFileInfo(chosen).fileName(), QString("chosen.txt"));
        QVERIFY2(window.paintsAtDialogHide >= 0, "the dialog was never hidden");
        // Drawn after the dialog went, before the call returned: no event has been
        // let through since.
        QVERIFY(window.paints > window.paintsAtDialogHide);
    }
};

QTEST_MAIN(TestDialogRepaint)
#include "tst_dialogrepaint.moc"
