#include "mainwindow/grids/recorddigest.h"

#include <sqlcipher/sqlite3.h>

#include <QHashFunctions>
#include <algorithm>
#include <cstring>

namespace {

constexpr char kFunction[] = "delvorant_digest";
constexpr quint64 kGolden = 0x9E3779B97F4A7C15ULL;
// The seed of the bytes' hash: fixed, so that a digest taken at a load and one
// taken at a check agree within the process.
constexpr size_t kBytesSeed = 0x5DEECE66DULL;

// A bijective 64-bit mix (the finaliser of SplitMix64): every input bit reaches
// every output bit.
quint64 mix(quint64 x)
{
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return x;
}

// A value's digest from its kind, its size and what it holds.
quint64 part(quint64 kind, quint64 size, quint64 contents)
{
    return mix(mix(kind * kGolden ^ size) ^ contents);
}

quint64 bytes(const void* data, qint64 size)
{
    return size > 0 ? quint64(qHashBits(data, size_t(size), kBytesSeed)) : 0;
}

void digestFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    quint64 digest = quint64(count);
    for (int i = 0; i < count; ++i)
        digest = RecordDigest::add(digest, RecordDigest::ofValue(values[i]));
    sqlite3_result_int64(context, qint64(digest));
}

QString call(const QStringList& arguments)
{
    return QLatin1String(kFunction) + QLatin1Char('(') + arguments.join(QStringLiteral(", "))
           + QLatin1Char(')');
}

} // namespace

namespace RecordDigest {

bool install(sqlite3* db)
{
    if (!db)
        return false;
    if (sqlite3_get_clientdata(db, kFunction))
        return true;
    // Deterministic, so the engine may reuse a result within a statement; direct
    // only, so that no schema object of a file can call it.
    const int rc = sqlite3_create_function_v2(db, kFunction, -1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC
                                                  | SQLITE_DIRECTONLY,
                                              nullptr, digestFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return false;
    static char installed = 1;
    sqlite3_set_clientdata(db, kFunction, &installed, nullptr);
    return true;
}

QString expression(sqlite3* db, const QStringList& columns)
{
    const int limit = db ? sqlite3_limit(db, SQLITE_LIMIT_FUNCTION_ARG, -1) : 127;
    const qsizetype most = std::max(2, limit);
    QStringList level = columns;
    while (level.size() > most) {
        QStringList groups;
        for (qsizetype i = 0; i < level.size(); i += most)
            groups << call(level.mid(i, most));
        level = groups;
    }
    return call(level);
}

quint64 ofValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return part(1, 8, quint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: {
        const double real = sqlite3_value_double(value);
        quint64 bits;
        std::memcpy(&bits, &real, sizeof bits);
        return part(2, 8, bits);
    }
    case SQLITE_TEXT: {
        // The text as stored: its bytes are taken as they are, valid UTF-8 or not.
        const unsigned char* text = sqlite3_value_text(value);
        const qint64 size = sqlite3_value_bytes(value);
        return part(3, quint64(size), bytes(text, size));
    }
    case SQLITE_BLOB: {
        const void* blob = sqlite3_value_blob(value);
        const qint64 size = sqlite3_value_bytes(value);
        return part(4, quint64(size), bytes(blob, size));
    }
    default:
        return part(5, 0, 0);
    }
}

quint64 add(quint64 digest, quint64 part)
{
    return mix((digest ^ part) + kGolden);
}

quint64 addLongValue(quint64 digest, int column, sqlite3_value* value)
{
    return add(add(digest, quint64(column) + 1), ofValue(value));
}

} // namespace RecordDigest
