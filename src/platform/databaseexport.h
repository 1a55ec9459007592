#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace sqlitelayer {

// The cipher keeps 80 bytes of every page for itself, and the engine needs 480
// of the rest: an encrypted file cannot have pages smaller than this.
constexpr int kSmallestEncryptedPageSize = 1024;

// The page size a copy of a database with pages of `pageSize` bytes is written
// with: the same, except that an encrypted copy gets pages of at least
// kSmallestEncryptedPageSize.
int copyPageSize(int pageSize, bool encrypted);

// Copies the whole main database of `db` into the empty file at `path`, encrypted
// with `key` when one is given (plain otherwise), as one state of the database:
// every record under its own rowid, every schema object, and the header's
// settings (page size as copyPageSize gives it, auto_vacuum, user_version,
// application_id). Runs outside a
// transaction of the connection's own. `objects` gets the number of schema
// objects the copy must hold. On failure the engine's code is answered and its
// message left in `message`; the connection is as it was before the call, with
// the file detached and its settings back.
int exportInto(sqlite3* db, const QString& path, const QByteArray& key, qint64& objects,
               QString& message);

} // namespace sqlitelayer
