#pragma once

#include "platform/sqlitedatabase.h"

#include <QHash>
#include <QString>

// Whether a declared type read from a table can be written into the table
// copy's definition as it stands. The engine judges: on a database of its own
// in memory, a table of one column declared with the type must report exactly
// that type, and no constraint. The engine keeps some types that hold keywords
// word for word ("timestamp with time zone"), but stores others changed (it
// cuts a trailing ALWAYS, then GENERATED, off a long type), and a type that
// reads as constraints ("TEXT NOT NULL", written as a quoted type in the
// source) or closes the column's definition is not a type there at all. One
// check serves one copy; each type is judged once.
class CopyTypeCheck
{
public:
    CopyTypeCheck();
    CopyTypeCheck(const CopyTypeCheck&) = delete;
    CopyTypeCheck& operator=(const CopyTypeCheck&) = delete;

    // True for the empty type and for a type the engine keeps as it is; false
    // for any other, and for every type when the memory database cannot open.
    bool keepsType(const QString& type);

private:
    bool judge(const QString& type);

    SQLiteDatabase db_;
    QHash<QString, bool> judged_;
};
