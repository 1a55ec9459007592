#include "app/filetypes.h"
#include "platform/dialogseam.h"
#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QProcess>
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

        // A database in multi-user mode, read once: the connection holds its lock.
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        QVERIFY2(db.createDatabaseFile(), qPrintable(db.errorMessage()));
        QVERIFY(db.setMultiUser(true));
        QVERIFY(db.sqlExecute("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('first');"));
        QVERIFY(db.selectSQL("SELECT count(*) FROM t"));
        QVERIFY(processHoldsLock(file));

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

        // Another process and we take turns writing. It is not alone, so on closing
        // it leaves the -wal and -shm in place, and every row stays through our
        // writes and our close.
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
};

QTEST_MAIN(TestDialogLocks)
#include "tst_dialoglocks.moc"
