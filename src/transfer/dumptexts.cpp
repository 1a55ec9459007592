#include "transfer/dumptexts.h"

#include "database/sqltext.h"
#include "platform/recordset.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sqlcipher/sqlite3.h>

namespace DumpTexts {

QString schemaQuery()
{
    return QStringLiteral("SELECT name, type, sql FROM sqlite_master WHERE sql NOT NULL AND "
                          "type=='table' AND name=?");
}

QString defaultDataQuery(const QString& tableInSql)
{
    return QStringLiteral("SELECT * FROM ") + tableInSql;
}

QByteArray createEntry(const QString& createText)
{
    // The engine reads only the first statement of a stored text; what a file
    // stores after it (another statement, a comment that would swallow the
    // entry's ";") never reaches the dump.
    QString text = SqlText::firstStatement(createText);
    const QLatin1String create("CREATE TABLE");
    const qsizetype at = text.indexOf(create);
    if (at >= 0)
        text.replace(at, create.size(), QStringLiteral("CREATE TABLE IF NOT EXISTS"));
    return text.toUtf8() + kEntryEnd;
}

QByteArray createTableEntry(const QString& tableInSql, const QStringList& columnsInSql)
{
    return (QStringLiteral("CREATE TABLE IF NOT EXISTS ") + tableInSql + QStringLiteral(" (")
            + columnsInSql.join(QStringLiteral(", ")) + QLatin1Char(')'))
               .toUtf8()
           + kEntryEnd;
}

QString viewColumnsQuery()
{
    return QStringLiteral("SELECT name FROM pragma_table_info(?1, 'main') WHERE EXISTS (SELECT 1 "
                          "FROM main.sqlite_master WHERE type = 'view' AND name = ?1) ORDER BY cid");
}

QByteArray insertStart(const QString& tableInSql, const QStringList& columnsInSql)
{
    return (QStringLiteral("INSERT INTO ") + tableInSql + QStringLiteral(" (")
            + columnsInSql.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ("))
        .toUtf8();
}

void appendNull(QByteArray& line)
{
    line.append("NULL", 4);
}

void appendInteger(QByteArray& line, qint64 value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, result.ptr - buffer);
}

void appendReal(QByteArray& line, double value)
{
    // The engine stores no NaN (it becomes NULL); an infinity has no literal of
    // its own, but a number too big for a double reads back as one.
    if (std::isnan(value)) {
        appendNull(line);
        return;
    }
    if (std::isinf(value)) {
        line.append(value > 0 ? "1e999" : "-1e999");
        return;
    }
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, 17);
    const qsizetype size = result.ptr - buffer;
    line.append(buffer, size);
    // A whole number such as 2.0 would read back as the INTEGER 2.
    if (!std::memchr(buffer, '.', size) && !std::memchr(buffer, 'e', size)
        && !std::memchr(buffer, 'E', size))
        line.append(".0", 2);
}

namespace {

// Bytes between single quotes, each quote of their own doubled.
void appendQuoted(QByteArray& line, const char* p, const char* end)
{
    line.append('\'');
    while (p < end) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '\'', end - p));
        if (!quote) {
            line.append(p, end - p);
            break;
        }
        line.append(p, quote - p + 1);
        line.append('\'');
        p = quote + 1;
    }
    line.append('\'');
}

} // namespace

void appendText(QByteArray& line, QByteArrayView utf8)
{
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    if (p == end) {
        line.append("''", 2);
        return;
    }
    // Readers of SQL text stop at a NUL byte: such a text goes as its bytes.
    if (std::memchr(p, '\0', end - p)) {
        line.append("CAST(", 5);
        appendBlob(line, utf8);
        line.append(" AS TEXT)", 9);
        return;
    }
    // Runs of other bytes go between quotes; each CR, LF or CR LF becomes a
    // char() call, all joined with ||.
    bool joined = false;
    while (p < end) {
        if (joined)
            line.append("||", 2);
        joined = true;
        if (*p == '\r' && p + 1 < end && p[1] == '\n') {
            line.append("char(13,10)");
            p += 2;
        } else if (*p == '\r' || *p == '\n') {
            line.append(*p == '\r' ? "char(13)" : "char(10)");
            ++p;
        } else {
            const char* run = p;
            while (p < end && *p != '\r' && *p != '\n')
                ++p;
            appendQuoted(line, run, p);
        }
    }
}

void appendBlob(QByteArray& line, QByteArrayView bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    const qsizetype start = line.size();
    line.resize(start + 3 + 2 * bytes.size());
    char* out = line.data() + start;
    *out++ = 'X';
    *out++ = '\'';
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = digits[b >> 4];
        *out++ = digits[b & 0x0F];
    }
    *out = '\'';
}

void appendValue(QByteArray& line, const RecordSet& rs, int column)
{
    switch (rs.columnType(column)) {
    case SQLITE_INTEGER:
        appendInteger(line, rs.int64At(column));
        break;
    case SQLITE_FLOAT:
        appendReal(line, rs.doubleAt(column));
        break;
    case SQLITE_TEXT:
        appendText(line, rs.textView(column));
        break;
    case SQLITE_BLOB:
        appendBlob(line, rs.blobView(column));
        break;
    default:
        appendNull(line);
        break;
    }
}

void appendInsertEntry(QByteArray& out, const QByteArray& start, const RecordSet& rs,
                       const QList<int>& columns)
{
    out.append(start);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            out.append(", ", 2);
        appendValue(out, rs, columns[i]);
    }
    out.append(");\r\n", 4);
}

QString generatedColumnsQuery()
{
    // hidden is 2 for a virtual and 3 for a stored generated column.
    return QStringLiteral("SELECT name FROM pragma_table_xinfo(?) WHERE hidden IN (2, 3)");
}

QString progressText(const QString& table, qint64 records)
{
    return QStringLiteral("Dump %1: %2 records...").arg(table).arg(records);
}

} // namespace DumpTexts
