#include "platform/recordset.h"
#include "platform/sqlitedatabase.h"
#include "support/fileholder.h"
#include "support/shellpeer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The SQLite layer against real files: plain and encrypted, conversions between
// them, and files exchanged with the sqlcipher and sqlite3 shells.
class TestSQLiteDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Creates a file with a small table and header values to carry through copies.
    static void makeSample(const QString& file, const QString& key)
    {
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        db.setEncryptionKey(key);
        QVERIFY2(db.createDatabaseFile(), qPrintable(db.errorMessage()));
        QVERIFY(db.setMultiUser(true));
        QVERIFY(db.sqlExecute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                              "INSERT INTO t (name) VALUES ('alpha'), ('beta'), ('gamma');"
                              "CREATE INDEX t_name ON t(name);"
                              "PRAGMA user_version = 7; PRAGMA application_id = 4242;"));
        db.close();
    }

    // Opens a file and answers "rows|user_version|application_id", or the error.
    static QString summary(const QString& file, const QString& key)
    {
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        db.setEncryptionKey(key);
        if (!db.connect())
            return QStringLiteral("error %1").arg(db.errorCode());
        RecordSetPtr rs = db.selectSQL("SELECT (SELECT group_concat(name, ',') FROM t), "
                                       "(SELECT user_version FROM pragma_user_version), "
                                       "(SELECT application_id FROM pragma_application_id)");
        if (!rs)
            return QStringLiteral("error ") + db.errorMessage();
        return rs->idxField(1).stringValue() + '|' + rs->idxField(2).stringValue() + '|'
               + rs->idxField(3).stringValue();
    }

    static QString runShell(const QString& program, const QString& file, const QString& input)
    {
        QProcess p;
        p.start(program, {file});
        p.write(input.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void createAndOpen_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("s3cret key ü");
    }
    void createAndOpen()
    {
        QFETCH(QString, key);
        const QString file = path(QStringLiteral("open-%1.sqlite").arg(QTest::currentDataTag()));
        makeSample(file, key);
        QCOMPARE(summary(file, key), QStringLiteral("alpha,beta,gamma|7|4242"));
        // The first bytes tell a plain file from an encrypted one.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(15) == "SQLite format 3", key.isEmpty());
    }

    void connectFailures()
    {
        const QString enc = path("wrongkey.sqlite");
        makeSample(enc, "right");
        QCOMPARE(summary(enc, QString()), QStringLiteral("error 26")); // no key
        QCOMPARE(summary(enc, "wrong"), QStringLiteral("error 26"));
        const QString plain = path("plainwithkey.sqlite");
        makeSample(plain, QString());
        QCOMPARE(summary(plain, "key"), QStringLiteral("error 26")); // key on a plain file

        const QString junk = path("junk.sqlite");
        QFile j(junk);
        QVERIFY(j.open(QIODevice::WriteOnly));
        j.write(QByteArray(8192, 'x'));
        j.close();
        SQLiteDatabase db;
        db.setDatabaseFile(junk);
        QVERIFY(!db.connect());
        QCOMPARE(db.errorCode(), 26);
        QVERIFY(db.error());
        QVERIFY(!db.isConnected());

        db.setDatabaseFile(path("missing.sqlite"));
        QVERIFY(!db.connect());
        QCOMPARE(db.errorCode(), 14); // cannot open
        QVERIFY(!QFile::exists(path("missing.sqlite")));
    }

    void executeAndSelect()
    {
        SQLiteDatabase db;
        db.setDatabaseFile(path("exec.sqlite"));
        QVERIFY(db.createDatabaseFile());
        QVERIFY(!db.sqlExecute("CREATE TABLE a (x); INSERT INTO a VALUES (1); INSERT INTO nope VALUES (2); "
                               "INSERT INTO a VALUES (3);"));
        // ...stops at the first failure, keeping what ran before it.
        QVERIFY(db.error());
        QCOMPARE(db.errorCode(), 1);
        QVERIFY(db.errorMessage().contains("no such table: nope"));
        RecordSetPtr rs = db.selectSQL("SELECT group_concat(x) FROM a");
        QVERIFY(rs && !db.error());
        QCOMPARE(rs->idxField(1).stringValue(), QStringLiteral("1"));

        // Empty and comment-only texts do nothing, successfully.
        for (const QString& text : {QString(), QStringLiteral("  -- nothing\n /* at all */ ")}) {
            QVERIFY(db.sqlExecute(text));
            rs = db.selectSQL(text);
            QVERIFY(rs);
            QVERIFY(rs->eof());
            QCOMPARE(rs->fieldCount(), 0);
        }

        rs = db.selectSQL("SELEC 1");
        QVERIFY(!rs);
        QVERIFY(db.errorMessage().contains("syntax error"));

        rs = db.selectSQL("SELECT x, x * 1.5 AS f, NULL AS n, x'00ff' AS b FROM a WHERE x > 5");
        QVERIFY(rs && rs->eof());
        QCOMPARE(rs->fieldCount(), 4);
        QCOMPARE(rs->columnName(1), QStringLiteral("f"));

        rs = db.selectSQL("SELECT 2.5 AS f, NULL AS n, x'00ff' AS b, 9007199254740993 AS big, 'é' AS t");
        QCOMPARE(rs->field("F").doubleValue(), 2.5);
        QCOMPARE(rs->field("f").stringValue(), QStringLiteral("2.5"));
        QVERIFY(rs->field("n").isNull());
        QCOMPARE(rs->field("n").stringValue(), QString());
        QCOMPARE(rs->field("b").blobValue(), QByteArray::fromHex("00ff"));
        QCOMPARE(rs->field("big").integerValue(), Q_INT64_C(9007199254740993));
        QCOMPARE(rs->field("t").stringValue(), QStringLiteral("é"));
        QVERIFY(!rs->field("nothing").isValid());
        QVERIFY(!rs->idxField(0).isValid());
        QVERIFY(!rs->idxField(6).isValid());

        // Bound parameters carry outside text as values, never as SQL.
        QVERIFY(db.sqlExecute("INSERT INTO a VALUES (?)", {QStringLiteral("'); DROP TABLE a; --")}));
        rs = db.selectSQL("SELECT count(*) FROM a WHERE x = ?", {QStringLiteral("'); DROP TABLE a; --")});
        QCOMPARE(rs->idxField(1).integerValue(), 1);
    }

    // One statement prepared once, run with new values each time: failures leave
    // the error state like any call, and closing the connection ends it.
    void preparedStatement()
    {
        SQLiteDatabase db;
        const QString file = path("prepared.sqlite");
        db.setDatabaseFile(file);
        QVERIFY(db.createDatabaseFile());
        QVERIFY(!db.prepare("INSERT INTO missing VALUES (?)"));
        QVERIFY(db.errorMessage().contains("no such table"));
        QVERIFY(db.sqlExecute("CREATE TABLE t (n INTEGER, s TEXT UNIQUE)"));
        std::unique_ptr<PreparedStatement> insert = db.prepare("INSERT INTO t VALUES (?, ?)");
        QVERIFY(insert && !db.error());
        QCOMPARE(insert->parameterCount(), 2);
        const QByteArray texts = "a'b\xc3\xa4";
        insert->bindInt64(1, 1);
        insert->bindText(2, texts.constData(), 5);
        QVERIFY(insert->execute());
        insert->bindInt64(1, 2);
        insert->bindText(2, texts.constData(), texts.size()); // the same text again: refused
        QVERIFY(!insert->execute());
        QCOMPARE(db.errorCode(), 19);
        QVERIFY(db.errorMessage().contains("UNIQUE"));
        insert->bindInt64(1, 3); // bindings were cleared: s is NULL now
        QVERIFY(insert->execute());
        QVERIFY(!db.error());
        RecordSetPtr rs = db.selectSQL("SELECT group_concat(n || '=' || ifnull(s, '-'), ',') FROM t");
        QCOMPARE(rs->idxField(1).stringValue(), QString::fromUtf8("1=a'b\xc3\xa4,3=-"));
        rs.reset();

        // The open file and its companions are the engine's; other files are not.
        QVERIFY(SQLiteDatabase::fileInUse(file));
        QVERIFY(SQLiteDatabase::fileInUse(file + "-wal"));
        QVERIFY(SQLiteDatabase::fileInUse(file + "-journal"));
        QVERIFY(!SQLiteDatabase::fileInUse(path("other.csv")));
        db.close();
        QVERIFY(!SQLiteDatabase::fileInUse(file));
        QVERIFY(!insert->execute());
        QCOMPARE(db.errorCode(), 21);
    }

    // Another program has a file when it is idle on it in either journal mode or
    // writing in it, also when the name asked about is a hard link or one of the
    // file's companions. Our own connection on the file does not count.
    void fileInUseByAnotherProcess_data()
    {
        QTest::addColumn<bool>("wal");
        QTest::addColumn<QString>("peerRuns"); // what the other program runs; empty: none runs
        QTest::addColumn<QString>("asked");    // added to the file's name for the name asked about
        QTest::addColumn<bool>("inUse");
        const QString read = QStringLiteral("SELECT count(*) FROM t;");
        const QString write = QStringLiteral("BEGIN IMMEDIATE; INSERT INTO t (name) VALUES ('x');");
        QTest::newRow("only ours, rollback") << false << QString() << QString() << false;
        QTest::newRow("only ours, wal") << true << QString() << QString() << false;
        QTest::newRow("idle, rollback") << false << read << QString() << true;
        QTest::newRow("idle, wal") << true << read << QString() << true;
        QTest::newRow("writing, rollback") << false << write << QString() << true;
        QTest::newRow("idle, rollback, hard link") << false << read << QStringLiteral("-hardlink") << true;
        QTest::newRow("idle, rollback, journal") << false << read << QStringLiteral("-journal") << true;
        QTest::newRow("idle, wal, log") << true << read << QStringLiteral("-wal") << true;
        QTest::newRow("idle, wal, shared memory") << true << read << QStringLiteral("-shm") << true;
    }
    void fileInUseByAnotherProcess()
    {
        QFETCH(bool, wal);
        QFETCH(QString, peerRuns);
        QFETCH(QString, asked);
        QFETCH(bool, inUse);
        const QString file = path(QString::fromLatin1(QTest::currentDataTag()).remove(',').replace(' ', '-')
                                  + ".sqlite");
        makeSample(file, QString());
        if (!wal)
            QCOMPARE(runShell("sqlite3", file, "PRAGMA journal_mode = DELETE;"), QString("delete"));
        if (asked == QLatin1String("-hardlink"))
            QVERIFY(::link(QFile::encodeName(file).constData(),
                           QFile::encodeName(file + asked).constData()) == 0);
        SQLiteDatabase ours;
        ours.setDatabaseFile(file);
        QVERIFY(ours.connect());
        QVERIFY(!wal || ours.setMultiUser(true));
        QVERIFY(ours.selectSQL("SELECT count(*) FROM t"));
        std::unique_ptr<ShellPeer> peer;
        if (!peerRuns.isEmpty()) {
            peer = std::make_unique<ShellPeer>(file, QString());
            const QString answer = peer->run(peerRuns);
            QVERIFY2(!answer.contains("rror"), qPrintable(answer));
        }
        QCOMPARE(SQLiteDatabase::fileInUseByAnotherProcess(file + asked), inUse);
        peer.reset();
        QVERIFY(!SQLiteDatabase::fileInUseByAnotherProcess(file + asked));
        QVERIFY(!SQLiteDatabase::fileInUseByAnotherProcess(path("nowhere.sqlite")));
    }

    // A file that is only ever replaced whole counts as held by a program that
    // has it, or one of its companions, open for writing, or that holds a lock on
    // it; not by one that only reads it (a pager, tail -f). Either way the
    // program has it in use.
    void fileHeldForWritingByAnotherProcess_data()
    {
        QTest::addColumn<QString>("holder"); // "reader", "writer", "database" or none
        QTest::addColumn<QString>("held");   // added to the file's name for the name held
        QTest::addColumn<bool>("wal");
        QTest::addColumn<bool>("forWriting");
        QTest::newRow("nobody") << QString() << QString() << false << false;
        QTest::newRow("reader") << "reader" << QString() << false << false;
        QTest::newRow("writer") << "writer" << QString() << false << true;
        QTest::newRow("reader of the log") << "reader" << "-wal" << true << false;
        QTest::newRow("writer of the log") << "writer" << "-wal" << true << true;
        // A database program opens the file for writing, idle or not; in
        // write-ahead-log mode it also locks the shared-memory file.
        QTest::newRow("database program, rollback") << "database" << QString() << false << true;
        QTest::newRow("database program, wal") << "database" << QString() << true << true;
    }
    void fileHeldForWritingByAnotherProcess()
    {
        QFETCH(QString, holder);
        QFETCH(QString, held);
        QFETCH(bool, wal);
        QFETCH(bool, forWriting);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).remove(',').replace(' ', '-');
        const QString file = path("held-" + tag + ".sqlite");
        makeSample(file, QString());
        if (!wal)
            QCOMPARE(runShell("sqlite3", file, "PRAGMA journal_mode = DELETE;"), QString("delete"));
        // Our own connection keeps the log and the shared-memory file.
        SQLiteDatabase ours;
        ours.setDatabaseFile(file);
        QVERIFY(ours.connect());
        QVERIFY(ours.selectSQL("SELECT count(*) FROM t"));
        QCOMPARE(QFileInfo::exists(file + "-wal"), wal);
        std::unique_ptr<FileHolder> other;
        std::unique_ptr<ShellPeer> peer;
        if (holder == "database") {
            peer = std::make_unique<ShellPeer>(file, QString());
            QCOMPARE(peer->run("SELECT count(*) FROM t;"), QString("3"));
        } else if (!holder.isEmpty()) {
            other = std::make_unique<FileHolder>(file + held, holder == "writer" ? FileHolder::Access::Write
                                                                                 : FileHolder::Access::Read);
            QVERIFY(other->holds());
        }
        QCOMPARE(SQLiteDatabase::fileHeldForWritingByAnotherProcess(file), forWriting);
        QCOMPARE(SQLiteDatabase::fileInUseByAnotherProcess(file), !holder.isEmpty());
        other.reset();
        peer.reset();
        QVERIFY(!SQLiteDatabase::fileHeldForWritingByAnotherProcess(file));
    }

    void schemaLists()
    {
        SQLiteDatabase db;
        db.setDatabaseFile(path("schema.sqlite"));
        QVERIFY(db.createDatabaseFile());
        QVERIFY(db.sqlExecute("CREATE TABLE [my table] (id INTEGER PRIMARY KEY, \"na]me\" TEXT NOT NULL DEFAULT 'x');"
                              "CREATE TABLE \"odd]name\" (a UNIQUE); CREATE INDEX ix ON [my table](\"na]me\");"
                              "CREATE VIEW v AS SELECT 1;"));
        QStringList tables;
        for (RecordSetPtr rs = db.tableSchema(); !rs->eof(); rs->moveNext())
            tables << rs->idxField(1).stringValue();
        QCOMPARE(tables, QStringList({"my table", "odd]name"}));

        RecordSetPtr fields = db.fieldSchema("[my table]");
        QVERIFY(fields);
        QCOMPARE(fields->field("ColumnName").stringValue(), QStringLiteral("id"));
        QCOMPARE(fields->field("IsPrimary").integerValue(), 1);
        fields->moveNext();
        QCOMPARE(fields->field("ColumnName").stringValue(), QStringLiteral("na]me"));
        QCOMPARE(fields->field("NotNull").integerValue(), 1);
        QCOMPARE(fields->field("DefaultValue").stringValue(), QStringLiteral("'x'"));
        QVERIFY(!fields->moveNext());

        QStringList indexes;
        for (RecordSetPtr rs = db.indexSchema("\"odd]name\""); !rs->eof(); rs->moveNext())
            indexes << rs->idxField(1).stringValue();
        QCOMPARE(indexes, QStringList({"sqlite_autoindex_odd]name_1"}));
        RecordSetPtr none = db.fieldSchema("[no such table]");
        QVERIFY(none && none->eof() && !db.error());
    }

    void recordSetsNeverHoldTheConnection()
    {
        SQLiteDatabase db;
        db.setDatabaseFile(path("hold.sqlite"));
        QVERIFY(db.createDatabaseFile());
        QVERIFY(db.sqlExecute("CREATE TABLE a (x); INSERT INTO a VALUES (1), (2), (3);"));
        RecordSetPtr reading = db.selectSQL("SELECT x FROM a");
        QVERIFY(!reading->eof());
        // A half-read record set gives way to VACUUM and DROP...
        QVERIFY2(db.sqlExecute("VACUUM"), qPrintable(db.errorMessage()));
        QVERIFY(reading->eof());
        RecordSetPtr again = db.selectSQL("SELECT x FROM a");
        QVERIFY2(db.sqlExecute("DROP TABLE a"), qPrintable(db.errorMessage()));
        QVERIFY(again->eof());
        QVERIFY(!again->moveNext());

        // ...and to close: the record set then answers as empty.
        QVERIFY(db.sqlExecute("CREATE TABLE b (y); INSERT INTO b VALUES ('k');"));
        RecordSetPtr kept = db.selectSQL("SELECT y FROM b");
        QCOMPARE(kept->idxField(1).stringValue(), QStringLiteral("k"));
        db.close();
        QVERIFY(!db.isConnected());
        QVERIFY(kept->eof());
        QCOMPARE(kept->fieldCount(), 0);
        QCOMPARE(kept->idxField(1).stringValue(), QString());
        QVERIFY(!kept->moveNext());
        // Calls on a closed connection fail instead of crashing.
        QVERIFY(!db.selectSQL("SELECT 1"));
        QVERIFY(!db.sqlExecute("SELECT 1"));
        QVERIFY(db.error());
    }

    void conversions_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("plain to encrypted") << QString() << QStringLiteral("new key");
        QTest::newRow("encrypted to plain") << QStringLiteral("old key") << QString();
        QTest::newRow("encrypted to other key") << QStringLiteral("old key") << QStringLiteral("new key");
        QTest::newRow("plain stays plain") << QString() << QString();
    }
    void conversions()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');

        // Encrypt or decrypt in place, on a connection in multi-user mode.
        const QString file = path("conv-" + tag + ".sqlite");
        makeSample(file, from);
        {
            SQLiteDatabase db;
            db.setDatabaseFile(file);
            db.setEncryptionKey(from);
            QVERIFY(db.connect());
            QVERIFY(db.setMultiUser(true));
            QVERIFY2(to.isEmpty() ? db.decrypt() : db.encrypt(to), qPrintable(db.errorMessage()));
            QVERIFY(db.isConnected());
            QVERIFY(db.multiUser());
            RecordSetPtr rs = db.selectSQL("SELECT count(*) FROM t");
            QVERIFY(rs);
            QCOMPARE(rs->idxField(1).integerValue(), 3);
        }
        QCOMPARE(summary(file, to), QStringLiteral("alpha,beta,gamma|7|4242"));
        if (from != to)
            QVERIFY(summary(file, from).startsWith("error 26"));
        QVERIFY(!QFile::exists(file + "-journal"));

        // Back up into a new file with the target's own key.
        const QString source = path("src-" + tag + ".sqlite");
        const QString target = path("bak-" + tag + ".sqlite");
        makeSample(source, from);
        SQLiteDatabase src;
        src.setDatabaseFile(source);
        src.setEncryptionKey(from);
        QVERIFY(src.connect());
        SQLiteDatabase dst;
        dst.setDatabaseFile(target);
        dst.setEncryptionKey(to);
        QVERIFY(dst.createDatabaseFile());
        QVERIFY2(src.backUp(dst), qPrintable(src.errorMessage()));
        dst.close();
        QCOMPARE(summary(target, to), QStringLiteral("alpha,beta,gamma|7|4242"));
        QCOMPARE(summary(source, from), QStringLiteral("alpha,beta,gamma|7|4242"));
    }

    // A backup asks the progress handler between its steps, so that the window can
    // show it is at work; a handler that answers true stops the backup, and the
    // target is left as it was with nothing beside it.
    void backupAsksTheProgressHandler_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << QString();
        QTest::newRow("encrypted") << QStringLiteral("k");
    }
    void backupAsksTheProgressHandler()
    {
        QFETCH(QString, key);
        const QString tag = key.isEmpty() ? "plain" : "encrypted";
        const QString source = path("steps-" + tag + ".sqlite");
        makeSample(source, key);
        SQLiteDatabase db;
        db.setDatabaseFile(source);
        db.setEncryptionKey(key);
        QVERIFY(db.connect());
        // Enough pages for several steps of the backup.
        QVERIFY(db.sqlExecute("CREATE TABLE big (b);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
                              " INSERT INTO big SELECT randomblob(1000) FROM n;"));
        const QString target = path("steps-" + tag + " copy.sqlite");
        int asked = 0;
        db.setProgressHandler(1000000, [&asked] { return ++asked, false; });
        QVERIFY2(db.backUpToFile(target, key), qPrintable(db.errorMessage()));
        QVERIFY(asked >= 3);
        QCOMPARE(summary(target, key), QStringLiteral("alpha,beta,gamma|7|4242"));

        const QByteArray before = [&] {
            QFile f(target);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(db.sqlExecute("DELETE FROM t"));
        db.setProgressHandler(1000000, [] { return true; });
        QVERIFY(!db.backUpToFile(target, key));
        QCOMPARE(db.errorCode(), 9); // SQLITE_INTERRUPT
        db.setProgressHandler(0, {});
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == before);
        QCOMPARE(QDir(dir_.path()).entryList({".steps-" + tag + "*"}, QDir::Hidden | QDir::Files),
                 QStringList());
    }

    void failedConversionLeavesTheFile()
    {
        const QString file = path("keep.sqlite");
        makeSample(file, QString());
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        QVERIFY(db.connect());
        QVERIFY(!db.encrypt(QString())); // no key: refused
        QVERIFY(db.isConnected());
        // The export cannot run inside an open transaction: the file stays plain
        // and the transaction stays open.
        QVERIFY(db.sqlExecute("BEGIN; INSERT INTO t (name) VALUES ('delta');"));
        QVERIFY(!db.encrypt("k"));
        QVERIFY(db.error());
        QVERIFY(db.isConnected());
        QVERIFY(db.rollback());
        // A second connection on the same file would keep writing into the replaced
        // file: the conversion is refused while it is open.
        SQLiteDatabase other;
        other.setDatabaseFile(file);
        QVERIFY(other.connect());
        QVERIFY(!db.encrypt("k"));
        QCOMPARE(db.errorCode(), 5);
        other.close();
        db.close();
        QCOMPARE(summary(file, QString()), QStringLiteral("alpha,beta,gamma|7|4242"));
        QCOMPARE(QDir(dir_.path()).entryList({".keep.sqlite*"}, QDir::Hidden | QDir::Files), QStringList());
    }

    void interoperatesWithTheShells()
    {
        if (QStandardPaths::findExecutable("sqlcipher").isEmpty()
            || QStandardPaths::findExecutable("sqlite3").isEmpty())
            QSKIP("the sqlcipher and sqlite3 shells are not installed");

        // Ours, encrypted, read by the sqlcipher shell.
        const QString ours = path("ours-enc.sqlite");
        makeSample(ours, "shell key");
        QString out = runShell("sqlcipher", ours,
                               "PRAGMA key = 'shell key';\nSELECT group_concat(name) FROM t;\n");
        QVERIFY2(out.endsWith("alpha,beta,gamma"), qPrintable(out));

        // The shell's, encrypted, read by us.
        const QString theirs = path("theirs-enc.sqlite");
        out = runShell("sqlcipher", theirs,
                       "PRAGMA key = 'their key';\nCREATE TABLE t (name TEXT);\n"
                       "INSERT INTO t VALUES ('x'), ('y');\nPRAGMA user_version = 3;\n");
        SQLiteDatabase db;
        db.setDatabaseFile(theirs);
        db.setEncryptionKey("their key");
        QVERIFY2(db.connect(), qPrintable(db.errorMessage() + " / " + out));
        QCOMPARE(db.selectSQL("SELECT group_concat(name) FROM t")->idxField(1).stringValue(),
                 QStringLiteral("x,y"));
        db.close();

        // Every plain file we write passes the plain shell's integrity check,
        // including one decrypted by us.
        const QString plain = path("ours-plain.sqlite");
        makeSample(plain, QString());
        QCOMPARE(runShell("sqlite3", plain, "PRAGMA integrity_check;\n"), QStringLiteral("ok"));
        db.setDatabaseFile(ours);
        db.setEncryptionKey("shell key");
        QVERIFY(db.connect());
        QVERIFY(db.decrypt());
        db.close();
        QCOMPARE(runShell("sqlite3", ours, "PRAGMA integrity_check;\nSELECT count(*) FROM t;\n"),
                 QStringLiteral("ok\n3"));
    }

    void libraryVersion()
    {
        QVERIFY(SQLiteDatabase::libraryVersion().startsWith("3."));
    }

    // Table dump: the read-only test of its data query judges without running
    // anything, and a text that cannot be prepared leaves the engine's error.
    void readOnlyQuery_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("error");
        QTest::newRow("select") << "SELECT * FROM t WHERE id > 1" << true << false;
        QTest::newRow("with, trailing blanks") << "WITH x AS (SELECT name FROM t) SELECT * FROM x; -- c\n"
                                                << true << false;
        QTest::newRow("pragma that reads") << "PRAGMA table_info(t)" << true << false;
        QTest::newRow("update") << "UPDATE t SET name = 'x'" << false << false;
        QTest::newRow("delete") << "DELETE FROM t" << false << false;
        QTest::newRow("insert returning") << "INSERT INTO t (name) VALUES ('x') RETURNING id" << false
                                          << false;
        QTest::newRow("create") << "CREATE TABLE u (a)" << false << false;
        QTest::newRow("drop") << "DROP TABLE t" << false << false;
        QTest::newRow("begin") << "BEGIN" << false << false;
        QTest::newRow("attach") << "ATTACH ':memory:' AS m" << false << false;
        QTest::newRow("pragma that sets") << "PRAGMA user_version = 9" << false << false;
        QTest::newRow("second statement") << "SELECT 1; DELETE FROM t" << false << false;
        QTest::newRow("no statement") << "  -- nothing" << false << false;
        QTest::newRow("syntax error") << "SELEC 1" << false << true;
    }

    void readOnlyQuery()
    {
        QFETCH(QString, sql);
        QFETCH(bool, readOnly);
        QFETCH(bool, error);
        const QString file = path("readonly.sqlite");
        QFile::remove(file);
        makeSample(file, QString());
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        QVERIFY(db.connect());
        QCOMPARE(db.isReadOnlyQuery(sql), readOnly);
        QCOMPARE(db.error(), error);
        db.close();
        QCOMPARE(summary(file, QString()), QStringLiteral("alpha,beta,gamma|7|4242"));
    }

    // Looking at a text acts on nothing: SQLCipher carries out its key pragmas
    // and its cipher settings while a statement is only prepared. The count of
    // statements and the read-only test refuse such texts: the file keeps its
    // key and the connection goes on reading it.
    void lookingRunsNothing_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sql");
        const QString key = "old key";
        QTest::newRow("single: rekey after a statement") << "single" << key << "SELECT 1; PRAGMA rekey = 'other'";
        QTest::newRow("single: key after a statement, plain file")
            << "single" << QString() << "SELECT 1; PRAGMA key = 'other'";
        QTest::newRow("single: cipher setting after a statement")
            << "single" << key << "SELECT 1; PRAGMA cipher_page_size = 1024";
        QTest::newRow("read-only: rekey") << "readonly" << key << "PRAGMA rekey = 'other'";
        QTest::newRow("read-only: rekey, schema and letter case")
            << "readonly" << key << "  pragma main.ReKey = 'other' ; ";
        QTest::newRow("read-only: hexrekey") << "readonly" << key << "PRAGMA hexrekey = '6f74686572'";
        QTest::newRow("read-only: key, plain file") << "readonly" << QString() << "PRAGMA key = 'other'";
        QTest::newRow("read-only: cipher setting") << "readonly" << key << "PRAGMA cipher_page_size = 1024";
        QTest::newRow("read-only: migration") << "readonly" << key << "PRAGMA cipher_migrate";
        QTest::newRow("read-only: rekey after a statement")
            << "readonly" << key << "SELECT 1; PRAGMA rekey = 'other'";
        // The engine reads a Tcl-style parameter to the first ")" or blank, and a
        // vertical tab after a blank as a blank: the statement ends before the
        // pragma.
        QTest::newRow("single: rekey behind a parameter")
            << "single" << key << "SELECT $a(') ; PRAGMA rekey = 'other' ; SELECT '";
        QTest::newRow("single: rekey behind a vertical tab")
            << "single" << key
            << "CREATE TRIGGER tr AFTER DELETE ON t BEGIN SELECT 1; \vEND; PRAGMA rekey = 'other';";
        QTest::newRow("read-only: rekey behind a parameter")
            << "readonly" << key << "SELECT $a(') ; PRAGMA rekey = 'other' ; SELECT '";
    }

    // One statement as the engine reads it: a second one hidden from a reading
    // of the text that differs from the engine's runs nothing and leaves the
    // table keep; one statement that such a reading would take for two runs.
    void singleStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("ran");
        QTest::newRow("a quote in a parameter")
            << "SELECT $x(') ; DROP TABLE keep ; SELECT 1 --')" << false;
        QTest::newRow("a quote in an @ parameter") << "SELECT @x(') ; DROP TABLE keep ; SELECT '" << false;
        QTest::newRow("a vertical tab before END")
            << "CREATE TRIGGER tr1 AFTER DELETE ON t BEGIN SELECT 1; \vEND; DROP TABLE keep;" << false;
        QTest::newRow("a byte order mark before END")
            << QString("CREATE TRIGGER tr1 AFTER DELETE ON t BEGIN SELECT 1;") + QChar(0xFEFF)
                   + "END; DROP TABLE keep;"
            << false;
        QTest::newRow("plain second statement") << "SELECT 1; DROP TABLE keep" << false;
        QTest::newRow("a semicolon in a parameter") << "SELECT :a(x;y)" << true;
        QTest::newRow("ordinary statement") << "INSERT INTO t (name) VALUES ('delta')" << true;
        QTest::newRow("semicolons in strings and comments")
            << "INSERT INTO t (name) VALUES ('a;b') /* ; */ -- ;\n;" << true;
        QTest::newRow("trigger") << "CREATE TRIGGER tr2 AFTER DELETE ON t BEGIN SELECT ';'; "
                                    "DELETE FROM keep WHERE 0; END;"
                                 << true;
        QTest::newRow("vertical tab within blanks") << "SELECT 1 ; \v" << true;
    }

    void singleStatement()
    {
        QFETCH(QString, sql);
        QFETCH(bool, ran);
        const QString file = path("single.sqlite");
        QFile::remove(file);
        makeSample(file, QString());
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        QVERIFY(db.connect());
        QVERIFY(db.sqlExecute("CREATE TABLE keep (k); INSERT INTO keep VALUES (1)"));
        QCOMPARE(db.sqlExecuteSingle(sql), ran);
        QCOMPARE(db.error(), !ran);
        if (!ran)
            QVERIFY2(db.errorMessage().contains("more than one statement"), qPrintable(db.errorMessage()));
        RecordSetPtr rs = db.selectSQL("SELECT count(*) FROM keep");
        QVERIFY2(rs, qPrintable(db.errorMessage()));
        QCOMPARE(rs->idxField(1).stringValue(), QStringLiteral("1"));
        rs.reset();
        db.close();
    }

    void lookingRunsNothing()
    {
        QFETCH(QString, call);
        QFETCH(QString, key);
        QFETCH(QString, sql);
        static int files = 0;
        const QString file = path(QStringLiteral("looking%1.sqlite").arg(++files));
        makeSample(file, key);
        SQLiteDatabase db;
        db.setDatabaseFile(file);
        db.setEncryptionKey(key);
        QVERIFY(db.connect());
        QVERIFY(!(call == "single" ? db.sqlExecuteSingle(sql) : db.isReadOnlyQuery(sql)));
        // The read-only test refuses such a text; it is no failure of the engine's.
        QVERIFY(call == "single" || !db.error());
        RecordSetPtr rs = db.selectSQL("SELECT group_concat(name, ',') FROM t");
        QVERIFY2(rs, qPrintable(db.errorMessage()));
        QCOMPARE(rs->idxField(1).stringValue(), QStringLiteral("alpha,beta,gamma"));
        rs.reset();
        db.close();
        QCOMPARE(summary(file, key), QStringLiteral("alpha,beta,gamma|7|4242"));
    }
};

QTEST_GUILESS_MAIN(TestSQLiteDatabase)
#include "tst_sqlitedatabase.moc"
