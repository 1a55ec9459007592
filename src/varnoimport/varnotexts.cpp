/*
 * Turns the server's text replies into names, field definitions, counts and records, and builds
 * the SQL and progress texts from them. The reply readers walk the text through forEachPiece,
 * which hands out views, and copy only the pieces they keep. A field list is read twice over, once
 * as definitions for the CREATE TABLE and once as plain names for the INSERT's columns; both pass
 * through ColumnName, so the two statements name the same columns. Nothing is kept between calls,
 * so the functions can be called in any order.
 */
#include "varnoimport/varnotexts.h"

#include "database/sqltext.h"

#include <algorithm>
#include <limits>

namespace VARNOtoSQlite {

namespace {

// Lists of tables and fields are split at CR and TAB, record replies at characters 1 and 2, so a
// record's values may themselves hold tabs and line breaks.
const QChar kCR(13);
const QChar kTab(9);
const QChar kFieldEnd(1);
const QChar kRecordEnd(2);

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Hands each piece of `text` between separators to `take` as a view into the
// text, so a reply of nothing but separators makes no list of empty pieces.
// Stops early when `take` answers false.
template<typename Take>
void forEachPiece(QStringView text, QChar separator, Take take)
{
    // An empty text still yields one empty piece, and a trailing separator yields an empty last
    // piece, so "A|B|" split at "|" gives "A", "B" and "". The callers that want no blanks must
    // skip them.
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(separator, start);
        // The piece is handed over before the end is tested, or the text after the last separator
        // would be lost.
        if (!take(text.sliced(start, (end < 0 ? text.size() : end) - start)) || end < 0)
            return;
        start = end + 1;
    }
}

// Field `n` (from 0) of a TAB-separated line; empty when the line has fewer.
QStringView fieldOf(QStringView line, int n)
{
    QStringView found;
    forEachPiece(line, kTab, [&](QStringView field) {
        // The captured n counts down across the calls: for n = 2 the first two fields pass by, and
        // the third is kept and ends the walk.
        if (n-- > 0)
            return true;
        found = field;
        return false;
    });
    return found;
}

} // namespace

QStringList TableNames(const QString& reply)
{
    QStringList names;
    forEachPiece(reply, kCR, [&](QStringView line) {
        if (!line.isEmpty() && line.compare(QLatin1String("MenuItems"), Qt::CaseInsensitive) != 0)
            names << line.toString();
        return true;
    });
    return names;
}

bool ReportsUnknownField(const QString& reply)
{
    return reply.contains(QStringLiteral("#Feld unbekannt#"), Qt::CaseInsensitive);
}

QList<FieldDefinition> FieldDefinitions(const QString& reply)
{
    QList<FieldDefinition> fields;
    forEachPiece(reply, kCR, [&](QStringView line) {
        const QString name = fieldOf(line, 0).trimmed().toString();
        if (name.isEmpty())
            return true;
        FieldDefinition field;
        field.column = ColumnName(name);
        field.serverType = fieldOf(line, 2).trimmed().toString();
        // A line with fewer than five fields gives an empty text here and so length 0, which
        // SqlType turns into TEXT for an "Alpha" field.
        field.length = LeadingNumber(fieldOf(line, 4).toString(), std::numeric_limits<qint64>::max());
        fields << field;
        // Reading goes on while 1998 fields are held and stops at 1999, so a caller can tell a
        // full table from one with too many fields.
        return fields.size() <= kMaxServerFields;
    });
    return fields;
}

QString ColumnName(const QString& name)
{
    static const std::pair<const char*, const char*> kWords[] = {
        {"TEXT", "Text_"},       {"Update", "Update_"}, {"Order", "Order_"},
        {"Default", "Default_"}, {"Index", "Index_"},   {"Alter", "Alter_"}};
    QString column = name;
    // The whole name is compared before blanks are replaced: "ORDER" becomes "Order_", but "Order
    // No" matches no word and becomes "Order_No".
    for (const auto& [word, replacement] : kWords) {
        if (sameText(name, QLatin1String(word))) {
            column = QLatin1String(replacement);
            break;
        }
    }
    column.replace(QLatin1Char(' '), QLatin1Char('_'));
    static const std::pair<QString, QString> kUmlauts[] = {
        {QStringLiteral("\u00E4"), QStringLiteral("ae")}, {QStringLiteral("\u00F6"), QStringLiteral("oe")},
        {QStringLiteral("\u00FC"), QStringLiteral("ue")}, {QStringLiteral("\u00C4"), QStringLiteral("Ae")},
        {QStringLiteral("\u00D6"), QStringLiteral("Oe")}, {QStringLiteral("\u00DC"), QStringLiteral("Ue")}};
    // Case must count here, or the first pair would also turn a capital umlaut into small letters.
    for (const auto& [letter, spelled] : kUmlauts)
        column.replace(letter, spelled, Qt::CaseSensitive);
    return column;
}

QString SqlType(const QString& serverType, qint64 length)
{
    if (sameText(serverType, QStringLiteral("Alpha")))
        return length != 0 ? QStringLiteral("VARCHAR(%1)").arg(length) : QStringLiteral("TEXT");
    static const std::pair<const char*, const char*> kTypes[] = {
        {"Text", "TEXT"},       {"Zahl", "REAL"},       {"Ganzzahl", "INTEGER"},
        {"Datum", "TEXT"},      {"Uhrzeit", "TEXT"},    {"Boolean", "INTEGER"},
        {"Bild", "BLOB"},       {"BLOB", "BLOB"}};
    for (const auto& [type, sql] : kTypes) {
        if (sameText(serverType, QLatin1String(type)))
            return QLatin1String(sql);
    }
    // A server type that is not in the list still gets a column, as text.
    return QStringLiteral("TEXT");
}

qint64 LeadingNumber(const QString& text, qint64 bound)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    // Digits are added up only while the value stays within the bound, so no
    // text, however long, can overflow it.
    qint64 value = 0;
    bool digits = false;
    // Only the digits 0 to 9 count, and the first other character ends the number: "12.5" gives 12
    // and "1.234" gives 1.
    for (; i < t.size() && t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9'); ++i) {
        const int digit = t.at(i).unicode() - '0';
        // Tests value * 10 + digit against the bound without computing it. With bound 2147483647
        // and value 214748364, a 7 still passes because (bound - 7) / 10 is 214748364; an 8 gives
        // 214748363 and the answer is 0.
        if (value > (bound - digit) / 10)
            return 0;
        value = value * 10 + digit;
        digits = true;
    }
    if (!digits)
        return 0;
    return negative ? -value : value;
}

QString CreateTableStatement(const QString& table, const QList<FieldDefinition>& fields)
{
    QString sql = QStringLiteral("CREATE TABLE ") + SqlText::doubleQuoted(table)
                  + QStringLiteral(" (rowid INTEGER PRIMARY KEY, VARNOuuid TEXT");
    // Each field brings its own leading comma, so an empty field list still gives a complete
    // statement. The name VARNOuuid written above must stay equal to kUuidColumn, which the INSERT
    // uses.
    for (const FieldDefinition& field : fields)
        sql += QLatin1Char(',') + SqlText::doubleQuoted(field.column) + QLatin1Char(' ')
               + SqlType(field.serverType, field.length);
    return sql + QLatin1Char(')');
}

QStringList ServerFieldNames(const QString& reply)
{
    QStringList names;
    // Skips blank names and stops at the same count as FieldDefinitions; if the two differed, the
    // INSERT could name columns the table was not created with.
    forEachPiece(reply, kCR, [&](QStringView line) {
        const QString name = fieldOf(line, 0).trimmed().toString();
        if (!name.isEmpty())
            names << name;
        return names.size() <= kMaxServerFields;
    });
    return names;
}

QStringList ColumnNames(const QStringList& serverFieldNames)
{
    // The identifier column comes first because a record's first value is its identifier, and
    // values are matched to columns by position.
    QStringList columns{kUuidColumn};
    for (const QString& name : serverFieldNames)
        columns << ColumnName(name);
    return columns;
}

qint64 RecordCount(const QString& reply) { return LeadingNumber(reply, kMaxRecordCount); }

int BlockSize(const QString& table) { return sameText(table, QStringLiteral("Bildkatalog")) ? 10 : 100; }

qint64 BlockCount(qint64 count, int blockSize)
{
    if (count <= 0 || blockSize <= 0)
        return 0;
    // The remainder adds one request for a partly filled last block: 250 records in blocks of 100
    // need 2 + 1, and 200 need 2. Dividing first also avoids a sum that could overflow.
    return count / blockSize + (count % blockSize != 0 ? 1 : 0);
}

QString RangeText(qint64 first, qint64 last) { return QStringLiteral("%1-%2").arg(first).arg(last); }

QString OneRequestProgressText(qint64 count, const QString& table)
{
    return QString::number(count) + QLatin1Char(' ') + table + QStringLiteral(" loading...");
}

QString BlockProgressText(qint64 count, const QString& table, qint64 first, qint64 last)
{
    return QString::number(count) + QLatin1Char(' ') + table + QStringLiteral(" load ")
           + RangeText(first, last) + QStringLiteral("...");
}

qsizetype WidestRecord(const QString& reply)
{
    qsizetype widest = 0;
    forEachPiece(reply, kRecordEnd, [&](QStringView element) {
        const qsizetype firstEnd = element.indexOf(kFieldEnd);
        // This test must stay the same as the one in ForEachRecord, or the width would count
        // elements that are never handed out as records.
        if (firstEnd < 0 || element.first(firstEnd).trimmed().isEmpty())
            return true;
        // A trailing character 1 closes the last field and opens none.
        const qsizetype fields = element.count(kFieldEnd) + (element.endsWith(kFieldEnd) ? 0 : 1);
        widest = std::max(widest, fields);
        return true;
    });
    return widest;
}

void ForEachRecord(const QString& reply, const std::function<void(const QStringList&)>& take)
{
    forEachPiece(reply, kRecordEnd, [&](QStringView element) {
        const qsizetype firstEnd = element.indexOf(kFieldEnd);
        if (firstEnd < 0 || element.first(firstEnd).trimmed().isEmpty())
            return true;
        // Only one closing character is removed, so two at the end still leave an empty last
        // value, which agrees with the count in WidestRecord.
        if (element.endsWith(kFieldEnd))
            element.chop(1);
        QStringList values;
        forEachPiece(element, kFieldEnd, [&](QStringView value) {
            // The marker goes into the values themselves, so "O'Neil" is handed on as
            // "O#*@039*#Neil" and whoever reads the stored text has to turn it back.
            values << value.toString().replace(QLatin1Char('\''), kApostropheMarker);
            return true;
        });
        take(values);
        return true;
    });
}

QList<QStringList> Records(const QString& reply)
{
    QList<QStringList> records;
    ForEachRecord(reply, [&](const QStringList& values) { records << values; });
    return records;
}

QString ValuesList(const QStringList& values)
{
    // Nothing is escaped here; values from ForEachRecord no longer hold a single quote. The result
    // is text for a message, while the INSERT takes its values as parameters.
    return QLatin1Char('\'') + values.join(QStringLiteral("','")) + QLatin1Char('\'');
}

QString InsertStatement(const QString& table, const QStringList& columns, int valueCount)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted << SqlText::doubleQuoted(column);
    QStringList parameters;
    // The number of parameters follows valueCount and not the columns, so the caller must pass as
    // many columns as values or the engine refuses the statement.
    for (int i = 0; i < valueCount; ++i)
        parameters << QStringLiteral("?");
    return QStringLiteral("INSERT INTO ") + SqlText::doubleQuoted(table) + QStringLiteral(" (")
           + quoted.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + parameters.join(QLatin1Char(','))
           + QLatin1Char(')');
}

QString InsertErrorText(const QString& table, const QString& recordId, const QString& engineMessage,
                        const QStringList& columns, const QString& valuesList)
{
    const QString twoCR(2, kCR);
    return QStringLiteral("Fehler in Tabelle: ") + table + QStringLiteral(", Datensatz Nummer: ") + recordId
           + QStringLiteral(", Methode: Datenbank.INSERT, Fehler: ") + engineMessage + twoCR
           + columns.join(QLatin1Char(',')) + twoCR + valuesList;
}

} // namespace VARNOtoSQlite
