#include "transfer/dumptexts.h"

#include "database/sqltext.h"
#include "transfer/dumpoutput.h"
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

QByteArray nullLiteral()
{
    return QByteArrayLiteral("NULL");
}

QByteArray integerLiteral(qint64 value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

QByteArray realLiteral(double value)
{
    // The engine stores no NaN (it becomes NULL); an infinity has no literal of
    // its own, but a number too big for a double reads back as one.
    if (std::isnan(value))
        return nullLiteral();
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("1e999") : QByteArrayLiteral("-1e999");
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, 17);
    const qsizetype size = result.ptr - buffer;
    QByteArray out(buffer, size);
    // A whole number such as 2.0 would read back as the INTEGER 2.
    if (!std::memchr(buffer, '.', size) && !std::memchr(buffer, 'e', size)
        && !std::memchr(buffer, 'E', size))
        out.append(".0", 2);
    return out;
}

namespace {

Value literalValue(QByteArray literal)
{
    Value v;
    v.kind = Value::Kind::Literal;
    v.size = literal.size();
    v.literal = std::move(literal);
    return v;
}

// ",'<marker>',char(<code>))": the end of a replace() call that turns a marker
// back into its character.
QByteArray replaceEnd(const QByteArray& marker, const char* code)
{
    return QByteArrayLiteral(",'") + marker + QByteArrayLiteral("',char(") + code
           + QByteArrayLiteral("))");
}

} // namespace

QByteArray unusedMarker(QByteArrayView text, QByteArrayView base)
{
    QByteArray marker = base.toByteArray();
    for (qint64 n = 1; text.contains(marker); ++n)
        marker = base.toByteArray() + QByteArray::number(n);
    return marker;
}

Value textValue(QByteArrayView utf8)
{
    Value v;
    v.bytes = utf8;
    // Readers of SQL text stop at a NUL byte: such a text goes as its bytes.
    if (!utf8.isEmpty() && std::memchr(utf8.data(), '\0', utf8.size())) {
        v.kind = Value::Kind::TextBytes;
        v.size = qint64(std::strlen("CAST(X'")) + 2 * qint64(utf8.size())
                 + qint64(std::strlen("' AS TEXT)"));
        return v;
    }
    v.kind = Value::Kind::Text;
    qint64 quotes = 0;
    qint64 crs = 0;
    qint64 lfs = 0;
    for (const char c : utf8) {
        if (c == '\'')
            ++quotes;
        else if (c == '\r')
            ++crs;
        else if (c == '\n')
            ++lfs;
    }
    // The CR markers are replaced first, inside; then the LF markers.
    if (crs > 0) {
        v.crMarker = unusedMarker(utf8, "\\r");
        v.prefix.append("replace(");
        v.suffix.append(replaceEnd(v.crMarker, "13"));
    }
    if (lfs > 0) {
        v.lfMarker = unusedMarker(utf8, "\\n");
        v.prefix.append("replace(");
        v.suffix.append(replaceEnd(v.lfMarker, "10"));
    }
    v.size = v.prefix.size() + 2 + qint64(utf8.size()) + quotes
             + crs * (v.crMarker.size() - 1) + lfs * (v.lfMarker.size() - 1) + v.suffix.size();
    return v;
}

Value blobValue(QByteArrayView bytes)
{
    Value v;
    v.kind = Value::Kind::Blob;
    v.bytes = bytes;
    v.size = 3 + 2 * qint64(bytes.size());
    return v;
}

bool readValue(const RecordSet& rs, int column, Value& value)
{
    switch (rs.columnType(column)) {
    case SQLITE_INTEGER:
        value = literalValue(integerLiteral(rs.int64At(column)));
        return true;
    case SQLITE_FLOAT:
        value = literalValue(realLiteral(rs.doubleAt(column)));
        return true;
    case SQLITE_TEXT: {
        // A text always comes with bytes, if only an empty string's; none means
        // the engine could not convert it to UTF-8 for want of memory.
        const QByteArrayView text = rs.textView(column);
        if (!text.data())
            return false;
        value = textValue(text);
        return true;
    }
    case SQLITE_BLOB:
        value = blobValue(rs.blobView(column));
        return true;
    default:
        value = literalValue(nullLiteral());
        return true;
    }
}

void writeValue(DumpOutput& out, const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Literal:
        out.append(value.literal);
        return;
    case Value::Kind::Blob:
        out.append("X'");
        out.appendHex(value.bytes);
        out.append('\'');
        return;
    case Value::Kind::TextBytes:
        out.append("CAST(X'");
        out.appendHex(value.bytes);
        out.append("' AS TEXT)");
        return;
    case Value::Kind::Text:
        break;
    }
    // Runs of plain bytes as they are; each quote doubled, each CR and LF its
    // marker.
    out.append(value.prefix);
    out.append('\'');
    const char* p = value.bytes.data();
    const char* const end = p + value.bytes.size();
    const char* run = p;
    for (; p < end; ++p) {
        const char c = *p;
        if (c != '\'' && c != '\r' && c != '\n')
            continue;
        out.append(QByteArrayView(run, p - run));
        if (c == '\'')
            out.append("''");
        else
            out.append(c == '\r' ? value.crMarker : value.lfMarker);
        run = p + 1;
    }
    out.append(QByteArrayView(run, end - run));
    out.append('\'');
    out.append(value.suffix);
}

bool readRecord(const RecordSet& rs, const QList<int>& columns, QList<Value>& values)
{
    values.resize(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (!readValue(rs, columns[i], values[i]))
            return false;
    return true;
}

qint64 entrySize(const QByteArray& start, const QList<Value>& values)
{
    qint64 size = start.size() + 2; // ");"
    for (qsizetype i = 0; i < values.size(); ++i)
        size += values[i].size + (i > 0 ? 2 : 0); // ", " before all but the first
    return size;
}

void writeEntry(DumpOutput& out, const QByteArray& start, const QList<Value>& values)
{
    out.append(start);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out.append(", ");
        writeValue(out, values[i]);
    }
    out.append(");\r\n");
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

QString tooLongText(qint64 record, qint64 size, qint64 limit)
{
    return QStringLiteral("Record %1 would become an INSERT statement of %2 bytes; the database "
                          "engine reads at most %3 bytes as one statement, so the file could not "
                          "be run again. Nothing was written.")
        .arg(record)
        .arg(size)
        .arg(limit);
}

QString outOfMemoryText()
{
    return QStringLiteral("There was not enough memory to write the dump. Nothing was written.");
}

} // namespace DumpTexts
