#pragma once

#include <QString>
#include <functional>

class SQLiteDatabase;

// A group of writes that stands or falls as one. Outside a transaction it is a
// transaction of its own that takes the write lock at once (BEGIN IMMEDIATE,
// unless told otherwise), so that what is read in it before the writes cannot
// change under them, and no other connection can write between. Within a transaction the user began (a
// typed BEGIN) it is a savepoint, and the user's COMMIT or ROLLBACK decides.
class WriteScope
{
public:
    // When a transaction of the scope's own takes the write lock: at its BEGIN,
    // or only at its first write (a text that may only read, such as a script,
    // then waits for no writer).
    enum class Lock { AtBegin, AtFirstWrite };

    // `savepoint` names the savepoint within the user's transaction.
    WriteScope(SQLiteDatabase& db, const QString& savepoint, Lock lock = Lock::AtBegin);

    // Called with the connection's error state still that of the failure: the
    // statement that failed (BEGIN, COMMIT, RELEASE, ROLLBACK).
    std::function<void(const QString& statement)> onFailure;

    // False when the scope could not begin (a file another connection is
    // writing); nothing is open then.
    bool begin();
    // Whether the scope is a savepoint within the user's transaction.
    bool nested() const { return nested_; }
    // Whether a write's refusal with ROLLBACK (ON CONFLICT ROLLBACK,
    // RAISE(ROLLBACK)) ended the transaction, and so undid every write of the
    // scope; when nested, the user's whole transaction went with it.
    bool lost() const;
    // Makes the writes stand: COMMIT, or RELEASE within the user's transaction.
    // When that fails the writes are undone and the answer is false; false as
    // well when the scope was lost.
    bool commit();
    // Undoes the writes of the scope; within the user's transaction only those.
    void rollback();
    // Commits made (0 or 1; 0 within the user's transaction).
    int commits() const { return commits_; }

private:
    void report(const QString& statement);

    SQLiteDatabase& db_;
    QString savepoint_;
    Lock lock_;
    bool nested_ = false;
    int commits_ = 0;
};
