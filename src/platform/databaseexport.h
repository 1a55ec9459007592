#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace sqlitelayer {

// Copies the whole main database of `db` into the empty file at `path`, encrypted
// with `key` when one is given (plain otherwise), as one state of the database:
// every record under its own rowid, every schema object, and the header's
// settings (page size, auto_vacuum, user_version, application_id). Runs outside a
// transaction of the connection's own. `objects` gets the number of schema
// objects the copy must hold. On failure the engine's code is answered and its
// message left in `message`; the connection is as it was before the call, with
// the file detached and its settings back.
int exportInto(sqlite3* db, const QString& path, const QByteArray& key, qint64& objects,
               QString& message);

} // namespace sqlitelayer
