#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

class RecordSet;
using RecordSetPtr = std::shared_ptr<RecordSet>;
class PreparedStatement;

namespace sqlitelayer {

// One prepared statement, shared between its record set and the connection so that
// closing the connection can finalise statements still held by record sets.
struct Statement
{
    sqlite3_stmt* stmt = nullptr;
    bool atEnd = true;
};

// The state a connection shares with its record sets: the handle, the statements
// still open and the error state of the last call.
struct Connection
{
    sqlite3* db = nullptr;
    std::vector<std::weak_ptr<Statement>> statements;
    bool error = false;
    int errorCode = 0;
    QString errorMessage;
    // While set, statements that begin or end a transaction are refused when
    // they are prepared; the last one refused ("BEGIN", "COMMIT" or "ROLLBACK").
    bool refuseTransactions = false;
    QByteArray refusedTransaction;
    // While set, a statement is prepared only to be looked at: pragmas that act
    // while they are prepared are refused, and refusedLook tells that one was.
    bool lookingOnly = false;
    bool refusedLook = false;
    // While set, those pragmas are refused when they are prepared; the name of
    // the last one refused.
    bool refuseKeyPragmas = false;
    QByteArray refusedKeyPragma;
    // Table copy: asked every so many engine steps while set; answering true
    // interrupts the running statement.
    std::function<bool()> progress;
    // While set, called in place of the busy timeout whenever a call waits for a
    // lock; answering false ends the wait.
    std::function<bool(int count)> busy;

    void setOk();
    void setError(int code, const QString& message);
    void setErrorFromHandle(int code);
    void finalizeAll();
    bool hasOpenStatements() const;
    std::shared_ptr<Statement> track(sqlite3_stmt* stmt);
};

} // namespace sqlitelayer

// A connection to one SQLite database file through SQLCipher. Every call leaves the
// error flag, code and message of that call; nothing throws and nothing is shown.
// Keys reach the engine only through sqlite3_key_v2/sqlite3_rekey_v2 or bound
// parameters and are never written anywhere.
class SQLiteDatabase
{
public:
    SQLiteDatabase();
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    void setDatabaseFile(const QString& path) { file_ = path; }
    QString databaseFile() const { return file_; }

    // The key used by the next connect or create; the empty text means no encryption.
    void setEncryptionKey(const QString& key) { key_ = key.toUtf8(); }
    bool hasEncryptionKey() const { return !key_.isEmpty(); }

    // How long a call waits for a lock that another connection or program holds
    // before it fails with code 5 (SQLITE_BUSY); 5 s unless set.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return busyTimeoutMs_; }
    // Calls `handler` in place of the busy timeout while a call waits for a lock
    // that another connection or program holds, with the number of times it was
    // called in this wait (from 0). It does its own sleeping between the calls;
    // answering false ends the wait and the call fails with code 5 (SQLITE_BUSY).
    // The handler must not use this connection. An empty handler sets back the
    // busy timeout.
    void setBusyHandler(std::function<bool(int count)> handler);

    // Multi-user mode is the write-ahead-log journal. Switching needs a connection.
    bool setMultiUser(bool on);
    bool multiUser() const { return multiUser_; }

    // Kept for the caller; it has no effect on the engine.
    void setUserName(const QString& name) { userName_ = name; }
    QString userName() const { return userName_; }

    // Opens the existing file. The schema is read once, so a missing or wrong key,
    // or a file that is not a database, fails here with code 26. A file that can
    // only be read connects read-only (see readOnlyReason).
    bool connect();
    // Connects to the existing file without write access: nothing can be written
    // through the connection, not even its journal mode. `code` and `reason` are
    // what checkWritable reports from then on.
    bool connectReadOnly(int code, const QString& reason);
    // Creates the file (encrypted when a key is set) and connects to it.
    bool createDatabaseFile();
    bool isConnected() const { return conn_->db != nullptr; }

    // Why the connection cannot write, for the user; empty while it can. A file
    // that the engine could open only for reading (no write permission), and a
    // file in multi-user mode in a folder where the engine cannot create the -wal
    // and -shm it keeps beside it, connect read-only by themselves.
    QString readOnlyReason() const { return readOnlyReason_; }
    bool isReadOnly() const { return !readOnlyReason_.isEmpty(); }
    // Whether the connection was made read-only because the file is damaged.
    bool isReadOnlyForDamage() const { return readOnlyCode_ == kDamaged; }
    // Answers true for a connection that can write; otherwise false, with the
    // read-only code and reason as the error state.
    bool checkWritable();
    // Looks for damage that costs little to find, reading only: whether the whole
    // schema reads, whether a plain file's header fits the file, and, for a file
    // of at most kQuickCheckBytes, the engine's quick check. Answers false when it
    // finds some, with code 11 (SQLITE_CORRUPT) and what it found as the error
    // state, and the check that found it in `check`. Failures that say nothing
    // about the file (a lock held elsewhere) count as no damage. A connection
    // that found damage no longer copies the -wal into the file when it closes.
    bool checkIntact(QString* check = nullptr);
    // Up to this size (all pages, those in the -wal included) the quick check
    // takes a few milliseconds.
    static constexpr qint64 kQuickCheckBytes = 512 * 1024;
    // Pages the backup copies between two calls of the progress handler.
    static constexpr int kBackupStepPages = 256;
    // Finalises every statement still open, then closes. Harmless when closed.
    void close();

    // Encrypts the open database with the key (re-keys an encrypted one) and
    // reconnects with it; decrypt turns it into a plain file. Both write a
    // converted copy and put it in place of the file (the one a link leads to),
    // keeping its mode, every record's rowid and the header settings, the page
    // size included where the new form allows it (see pageSizeChange). Copies
    // that earlier conversions of the file left behind when they were killed are
    // removed first. Refused while another connection of this program or another
    // program has the file open, and when the file at its name is no longer the
    // one the connection has open (another program moved or replaced it). On
    // failure the file is left as it was and opens with the old key.
    bool encrypt(const QString& key);
    bool decrypt();

    // Copies the whole open database into `target`, which must be connected (and
    // keyed when it is to be encrypted) and must not be the database file itself.
    // Synchronous; the copy is one state of the database, read in one transaction
    // (another program's commits meanwhile are not in it). A file still locked by
    // another program after the busy timeout fails it, with the target left as it
    // was; so does a progress handler that answers true (code 9).
    bool backUp(SQLiteDatabase& target);
    // Writes a copy of the open database into the file `targetPath`, encrypted
    // with `key` when one is given. The copy goes to a new file beside the target,
    // is read back whole, and only then takes the target's place, with the
    // target's mode and without a journal the old target left beside it. On failure
    // the target is untouched and nothing else is left behind. Refused (code 5,
    // SQLITE_BUSY) when the target is a database open in this process or one of
    // its companion files, or when another program has it open for writing or
    // holds a lock on it (asked just before the swap; a program that only reads
    // it does not count). The target must not be the database file itself. A progress
    // handler that answers true cancels it (code 9), the target untouched. Copies
    // that earlier backups into the same file left behind when they were killed
    // are removed first.
    bool backUpToFile(const QString& targetPath, const QString& key);

    // The page size that the last encrypt, decrypt or backup could not keep: an
    // encrypted file needs pages of at least 1024 bytes, and the encrypted copy
    // of a database with smaller pages gets 1024-byte pages. Both 0 when the
    // copy kept the page size, or the call failed.
    struct PageSizeChange
    {
        int from = 0;
        int to = 0;
    };
    PageSizeChange pageSizeChange() const { return pageSizeChange_; }

    static QString libraryVersion();

    // One row per user table, in the engine's order: column "TableName".
    RecordSetPtr tableSchema();
    // One row per index of the table: column "IndexName". The name may come quoted
    // in square brackets or double quotes, as SQL writes it.
    RecordSetPtr indexSchema(const QString& table);
    // One row per column of the table: "ColumnName", "FieldType", "IsPrimary",
    // "NotNull", "DefaultValue". The name may come quoted as for indexSchema.
    RecordSetPtr fieldSchema(const QString& table);

    // Runs the first statement of the text and answers its rows, positioned on the
    // first one; none on failure. An empty or comment-only text answers an empty
    // record set without columns. Whatever follows the first statement is not run;
    // textLeftUnrun tells whether anything but blanks and comments followed it.
    RecordSetPtr selectSQL(const QString& sql, const QVariantList& params = {});
    bool textLeftUnrun() const { return textLeftUnrun_; }
    // Runs every statement of the text in order and stops at the first failure.
    // Parameters, when given, are bound to the first statement.
    bool sqlExecute(const QString& sql, const QVariantList& params = {});
    // Whether the text holds nothing but blanks, semicolons and comments, read as
    // the engine reads them: running it would run no statement at all.
    static bool holdsNoStatement(const QString& sql);
    // Runs the text only when it holds exactly one statement; a second statement
    // after it refuses the whole text (SQLITE_ERROR) and runs nothing. The
    // statements are told apart by the text's tokens (SqlText::firstStatementEnd):
    // nothing after the first one is handed to the engine, not even to be
    // prepared, which would already carry out a key pragma. The engine's own
    // reading of that first statement decides as well: should it end the
    // statement before the tokens do, nothing runs either.
    bool sqlExecuteSingle(const QString& sql);
    // Table dump and grid reloads: whether the text holds exactly one statement
    // that answers rows and changes nothing (the engine's own read-only judgement,
    // so no BEGIN, ATTACH or PRAGMA setting either). Only that one statement is
    // prepared, never run, and a pragma that acts while it is prepared (SQLCipher's
    // key and cipher pragmas) is refused before it can. A text the engine cannot
    // prepare leaves its error; a refused one leaves no error.
    bool isReadOnlyQuery(const QString& sql);
    bool commit();
    bool rollback();
    // Whether a transaction is open on the connection, one begun by a statement
    // the user typed included; work that must not end it nests in a savepoint.
    bool inTransaction() const;
    // Whether a statement that writes (the engine's judgement: an INSERT, UPDATE
    // or DELETE, one with RETURNING too) is running on the connection. Interrupted
    // inside a transaction, such a statement makes the engine roll back the whole
    // transaction. Safe to ask from a progress handler.
    bool isWriting() const;

    // Prepares one statement to be run many times with new values bound each
    // time; none on failure (the error state says why). Closing the connection
    // finalises it, after which it fails every run.
    std::unique_ptr<PreparedStatement> prepare(const QString& sql);
    // Whether a connection of this process has the database file open, or the
    // file is the journal, write-ahead log or shared-memory file of one that is.
    // Opening and closing such a file outside the engine would drop the
    // process's locks on it.
    static bool fileInUse(const QString& path);
    // Whether a process other than this one has the file open or locked, or the
    // database it belongs to with any of its journal, write-ahead log and
    // shared-memory file (an idle connection in rollback mode holds only a
    // descriptor, an idle one in write-ahead-log mode a lock on the shared-memory
    // file). Replacing such a file would throw away what that program writes.
    // Read from the kernel's tables without opening the file; on Linux only,
    // elsewhere it answers false. Another user's process shows only while it
    // holds a lock.
    static bool fileInUseByAnotherProcess(const QString& path);
    // The same for a file that is only ever replaced whole, never written into
    // (an export, a dump, a backup): whether a process other than this one has
    // the file, or the database it belongs to with its companions, open with
    // write access, or holds a lock on one of them. A program that only reads
    // the file (a pager, tail -f) goes on reading the replaced file and loses
    // nothing; it does not count.
    static bool fileHeldForWritingByAnotherProcess(const QString& path);

    // While on, a statement that would begin or end a transaction (BEGIN, COMMIT,
    // END, ROLLBACK) fails when it is prepared, with SQLITE_AUTH and a message
    // that names it; savepoints stay allowed. Callers that run a text inside a
    // transaction of their own switch it on for that text, so that the text
    // cannot commit part of itself or end the transaction early.
    void setTransactionStatementsRefused(bool refuse);
    // While on, a pragma that SQLCipher carries out while it is prepared (key,
    // rekey and the cipher settings) fails when it is prepared, with SQLITE_AUTH
    // and a message that names it, before it can act. Callers that run a text
    // typed for another purpose switch it on for that text: the key of the file
    // changes only through the program's own commands.
    void setKeyPragmasRefused(bool refuse);

    // Table copy: attaches the database file of `source` to this connection under
    // `alias` (a plain identifier), opened with the key `source` was opened with
    // (none for a plain file). File and key are bound, never written into the
    // statement. Not within a transaction.
    bool attachDatabase(const SQLiteDatabase& source, const QString& alias);
    bool detachDatabase(const QString& alias);
    // Calls `handler` every `steps` engine steps of the statements that run from
    // now on, and between the steps of a backup (kBackupStepPages pages each);
    // when it answers true the running statement or backup stops with code 9
    // (SQLITE_INTERRUPT). An empty handler removes it. The handler must not use
    // this connection.
    void setProgressHandler(int steps, std::function<bool()> handler);
    // Whether a progress handler is set.
    bool hasProgressHandler() const { return bool(conn_->progress); }

    bool error() const { return conn_->error; }
    int errorCode() const { return conn_->errorCode; }
    QString errorMessage() const { return conn_->errorMessage; }

    qint64 lastRowID() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    // Rows changed by every statement since the connection was opened, those of
    // triggers and foreign-key actions included.
    qint64 totalChanges() const;
    // The most columns a table may have on this connection (the engine's default
    // 2000 when not connected).
    int columnLimit() const;

    // The raw handle, for column metadata and the like; null when not connected.
    sqlite3* handle() const { return conn_->db; }

private:
    enum class OpenMode { Existing, Create, ReadOnly };
    static constexpr int kDamaged = 11; // SQLITE_CORRUPT

    bool open(OpenMode mode);
    int openHandle(int flags, bool immutable, sqlite3** handle, QString* message);
    bool replaceWithKey(const QByteArray& newKey);
    bool convert(const QString& targetPath, const QByteArray& targetKey, SQLiteDatabase* reopen);
    // The engine's page-by-page copy into `target`, of the same form, in one read
    // transaction of this database; `objects` gets the number of schema objects of
    // the state copied.
    bool copyPages(SQLiteDatabase& target, qint64& objects);
    bool reopenAfterReplace();
    bool keepConnectedAfterFailure();
    // Runs the statements of the text in order, as the engine reads them; with
    // `onlyOne`, a text in which the engine finds more than one statement runs
    // nothing and fails.
    bool runStatements(const QString& sql, const QVariantList& params, bool onlyOne);

    std::shared_ptr<sqlitelayer::Connection> conn_;
    QString file_;
    QString openKey_;
    QByteArray key_;
    QString userName_;
    bool multiUser_ = false;
    int readOnlyCode_ = 0;
    QString readOnlyReason_;
    bool textLeftUnrun_ = false;
    PageSizeChange pageSizeChange_;
    int busyTimeoutMs_;
};

// One statement of a connection, prepared once and run once per set of bound
// values. Every run leaves the connection's error state as any other call does.
class PreparedStatement
{
public:
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    int parameterCount() const;
    // Binds parameter `index` (counted from 1) for the next run.
    void bindInt64(int index, qint64 value);
    // Binds UTF-8 text without copying it: the bytes must stay unchanged until
    // the next run has returned.
    void bindText(int index, const char* utf8, qsizetype size);
    // Runs the statement to its end with the values bound, then clears them.
    bool execute();
    // Runs the statement with the values bound up to its first row, or called
    // again, on to its next row, and answers whether one came; false as well on
    // failure, which the error state tells apart. A row is read through value()
    // until the next fetch() or reset(); reset() ends the run and must come
    // before new values are bound. Without a further row the run has ended.
    bool fetch();
    // Column `column` (counted from 0) of the row fetch() found.
    sqlite3_value* value(int column) const;
    // Ends a run of fetch() and clears the values bound.
    void reset();

private:
    friend class SQLiteDatabase;
    PreparedStatement(std::shared_ptr<sqlitelayer::Connection> conn,
                      std::shared_ptr<sqlitelayer::Statement> stmt);
    // The statement, ready to run with the values bound; none when it was closed
    // with its connection or a value could not be bound (the error state says so).
    sqlite3_stmt* startRun();

    std::shared_ptr<sqlitelayer::Connection> conn_;
    std::shared_ptr<sqlitelayer::Statement> stmt_;
    int bindFailure_ = 0;
};
