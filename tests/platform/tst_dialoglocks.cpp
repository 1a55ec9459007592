#include "app/filetypes.h"
#include "platform/dialogseam.h"
#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// The real open and save dialogs over a folder holding a database that this process
// has open. POSIX locks belong to the process: if the dialog opened and closed the
// file (to find its icon or type), our connection would lose its lock, and another
// process would checkpoint and delete the -wal and -shm under it.
class TestDialogLocks : public QObject
{
    Q_OBJECT

private:
    // Whether another process is refused a write lock on the file because this
    // process holds a lock on it. Asked from a child: any descriptor this process
    // opened on the file itself would drop the very locks it asks about.
    static bool processHoldsLock(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        const pid_t self = getpid();
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open(name.constData(), O_RDONLY);
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            const bool held = fd >= 0 && fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK
                              && fl.l_pid == self;
            _exit(held ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The dialog's row of a file in the folder it shows, looked up among the rows the
    // dialog itself has listed: asking the model for a path would make the model
    // read that file's details on the test's behalf.
    static QModelIndex listedEntry(QFileDialog* dialog, const QString& path)
    {
        auto* model = dialog->findChild<QFileSystemModel*>();
        auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (!model || !view)
            return QModelIndex();
        const QModelIndex folder = view->rootIndex();
        for (int row = 0; row < model->rowCount(folder); ++row) {
            const QModelIndex entry = model->index(row, 0, folder);
            if (model->filePath(entry) == path)
                return entry;
        }
        return QModelIndex();
    }

    // Drives the dialog the seam is about to show: waits until its folder is listed
    // with the database's type filled in, then names `choice` and accepts, again
    // until the dialog is gone. Gives up after a while and closes whatever is
    // modal, so that a dialog that never comes up or never lists the folder fails
    // the test instead of hanging it.
    static void driveFileDialog(QTimer& poll, const QString& database, const QString& choice,
                                QString* failure)
    {
        const QDeadlineTimer deadline(20000);
        QObject::connect(&poll, &QTimer::timeout, &poll, [=] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            const QModelIndex listed = dialog ? listedEntry(dialog, database) : QModelIndex();
            auto* model = qobject_cast<const QFileSystemModel*>(listed.model());
            if (deadline.hasExpired()) {
                if (failure->isEmpty())
                    *failure = dialog ? QStringLiteral("the dialog never listed or took the database")
                                      : QStringLiteral("no file dialog came up");
                if (modal)
                    modal->close();
            } else if (model && !model->type(listed).isEmpty()) {
                // selectFile leaves the name field alone while it has the focus,
                // which the dialog may have taken by now: the name is typed in.
                dialog->selectFile(choice);
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(QFileInfo(choice).fileName());
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        poll.start(10);
    }

    static QString runSqlite3(const QString& file, const QString& sql)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {file, sql});
        if (!p.waitForFinished(30000))
            return QStringLiteral("sqlite3 did not finish");
        return QString::fromUtf8(p.readAllStandardError()).trimmed();
    }

    // A database in multi-user mode, read once: the connection holds its lock.
    static bool openShared(SQLiteDatabase& db, const QString& file)
    {
        db.setDatabaseFile(file);
        return db.createDatabaseFile() && db.setMultiUser(true)
               && db.sqlExecute("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('first');")
               && db.selectSQL("SELECT count(*) FROM t") && processHoldsLock(file);
    }

    // Another process and we take turns writing. It is not alone, so on closing it
    // leaves the -wal and -shm in place, and every row stays through our writes
    // and our close.
    static void writesOfBothSurvive(SQLiteDatabase& db, const QString& file)
    {
        for (const QString& round : {QStringLiteral("1"), QStringLiteral("2")}) {
            QCOMPARE(runSqlite3(file, "INSERT INTO t VALUES ('theirs" + round + "');"), QString());
            QVERIFY2(db.sqlExecute("INSERT INTO t VALUES ('ours" + round + "')"),
                     qPrintable(db.errorMessage()));
        }
        db.close();

        QVERIFY(db.connect());
        RecordSetPtr rows =
            db.selectSQL("SELECT group_concat(v, ',') FROM (SELECT v FROM t ORDER BY rowid)");
        QVERIFY(rows);
        QCOMPARE(rows->idxField(1).stringValue(),
                 QStringLiteral("first,theirs1,ours1,theirs2,ours2"));
    }

    // The real dialogs, installed for the lifetime of the object; notes are only
    // recorded, so that none waits for a click.
    class RecordingSeam : public QtDialogSeam
    {
    public:
        void message(QWidget*, QMessageBox::Icon, const QString& text, const QString&) override
        {
            notes << text;
        }
        QStringList notes;
    };
    struct InstalledSeam
    {
        RecordingSeam* seam = new RecordingSeam;
        std::unique_ptr<DialogSeam> previous = DialogSeam::install(std::unique_ptr<DialogSeam>(seam));
        ~InstalledSeam() { DialogSeam::install(std::move(previous)); }
    };

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 shell is not installed");
        FileTypes::_Initialize();
    }

    // The seam is given the folder or the open database itself (as File > New
    // proposes a name that may be taken); the user picks `choice` in the folder.
    void dialogKeepsLocks_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("choice");
        QTest::newRow("open from its folder") << false << QString() << "shared.sqlite";
        QTest::newRow("open with it given") << false << "shared.sqlite" << "shared.sqlite";
        QTest::newRow("save with it given") << true << "shared.sqlite" << "copy.sqlite";
    }

    void dialogKeepsLocks()
    {
        QFETCH(bool, save);
        QFETCH(QString, given);
        QFETCH(QString, choice);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("shared.sqlite"));

        SQLiteDatabase db;
        QVERIFY2(openShared(db, file), qPrintable(db.errorMessage()));

        QTimer poll;
        QString failure;
        driveFileDialog(poll, file, dir.filePath(choice), &failure);
        QtDialogSeam seam;
        const QString start = dir.filePath(given);
        const QString saveFilter = FileTypes::SQliteDatabaseExport().filter();
        const QString openFilter = FileTypes::SQliteDatabaseImport().filter();
        const QString chosen = save ? seam.saveFile(nullptr, QString(), start, saveFilter)
                                    : seam.openFile(nullptr, QString(), start, openFilter);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(chosen, dir.filePath(choice));

        QVERIFY(processHoldsLock(file));
        writesOfBothSurvive(db, file);
    }

    // The print dialog's output file, on the way to a PDF of the grid. Its name
    // field completes paths from a file-system model, its browse button opens a
    // file dialog of its own, and its Print button tries the named file for
    // writing; none of them may open the database, and the database itself is
    // never taken as the output.
    void printDialogKeepsLocks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("printed");
        QTest::newRow("path typed through the folder") << "typed" << true;
        QTest::newRow("file chosen with the browse button") << "browsed" << true;
        QTest::newRow("the database named as the output") << "database" << false;
    }

    void printDialogKeepsLocks()
    {
        QFETCH(QString, how);
        QFETCH(bool, printed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("shared.sqlite"));
        const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
        SQLiteDatabase db;
        QVERIFY2(openShared(db, file), qPrintable(db.errorMessage()));

        InstalledSeam installed;
        RecordingSeam& seam = *installed.seam;
        QString failure;
        const QString path = dir.path() + QStringLiteral("/sh");
        bool browsing = false;
        bool chosen = false;
        bool printing = false;
        const QDeadlineTimer deadline(20000);
        QTimer poll;
        // Buttons are clicked from the event loop, never from the poll itself: a
        // dialog they open has to be answered by later ticks of the poll.
        auto clickLater = [&poll](QAbstractButton* button) {
            QTimer::singleShot(0, button, &QAbstractButton::click);
        };
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (deadline.hasExpired()) {
                if (failure.isEmpty())
                    failure = QStringLiteral("the dialogs did not get through: ") + how;
                if (modal)
                    modal->close();
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // The dialog's own question whether to overwrite the named file.
                failure = QStringLiteral("the dialog asked: ") + box->text();
                box->reject();
                return;
            }
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                // The browse button's dialog: once it lists the folder, the PDF's name.
                const QModelIndex listed = listedEntry(chooser, file);
                auto* model = qobject_cast<const QFileSystemModel*>(listed.model());
                if (model && !model->type(listed).isEmpty()) {
                    chooser->selectFile(pdf);
                    if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        name->setText(QFileInfo(pdf).fileName());
                    static_cast<QDialog*>(chooser)->accept();
                    chosen = true;
                }
                return;
            }
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            auto* printers = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("printers")) : nullptr;
            auto* output = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("filename")) : nullptr;
            auto* browse = dialog ? dialog->findChild<QAbstractButton*>(QStringLiteral("fileBrowser")) : nullptr;
            auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
            QAbstractButton* print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            if (!printers || !output || !browse || !print || printing)
                return;
            if (printers->currentIndex() != printers->count() - 1)
                printers->setCurrentIndex(printers->count() - 1); // Print to File (PDF)
            if (how == QLatin1String("typed")) {
                if (output->text() != path) {
                    // Typed as a user types it, a key at a time: the completer lists
                    // each folder on the way.
                    if (!path.startsWith(output->text()))
                        output->clear();
                    output->setFocus();
                    QTest::keyClick(output, path.at(output->text().size()).toLatin1());
                    return;
                }
                QCompleter* completer = output->completer();
                if (completer && completer->completionCount() < 3)
                    return; // shared.sqlite with its -wal and -shm, once listed
                output->setText(pdf);
            } else if (how == QLatin1String("browsed")) {
                if (!browsing) {
                    // A name in the database's folder, then the button: its file
                    // dialog opens there and is answered above.
                    browsing = true;
                    output->setText(dir.filePath(QStringLiteral("draft.pdf")));
                    clickLater(browse);
                    return;
                }
                if (!chosen || output->text() != pdf)
                    return;
            } else if (seam.notes.isEmpty()) {
                output->setText(file);
            } else {
                dialog->reject(); // told why the database is no output; cancelled
                return;
            }
            printing = how != QLatin1String("database");
            clickLater(print);
        });
        poll.start(10);

        QPrinter printer;
        const bool accepted = dialogs().printDialog(&printer, nullptr);
        poll.stop();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(accepted, printed);
        QCOMPARE(seam.notes.size(), printed ? 0 : 1);
        if (printed) {
            QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
            QCOMPARE(printer.outputFileName(), pdf);
        }

        QVERIFY(processHoldsLock(file));
        writesOfBothSurvive(db, file);
    }
};

QTEST_MAIN(TestDialogLocks)
#include "tst_dialoglocks.moc"
