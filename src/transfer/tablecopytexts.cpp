/*
 * Prepares the copy of a table: the record that a drag carries, the column rows read from a field
 * list, the CREATE TABLE and INSERT statements, and the notes about types that the copy can't
 * keep. Rows made by fieldRows() go to the checks and to copyDescriptor(), which settles types and
 * strictness before it has the table statement written. insertSelectStatement() then words the
 * transfer of the records from such rows. The functions share no state; quoting and the judgement
 * of types come in as callables.
 */
#include "transfer/tablecopytexts.h"

#include <QStringList>

namespace TableCopyTexts {

namespace {

// Character 1 parts the three texts of a drag record. It is not escaped, so a text that holds it
// cannot be sent.
const QChar kSeparator(1);

// True for a type taken over unchanged from the source that keepsType refuses. The comparison is
// exact, so a type that was edited in the row is left alone.
bool isUntyped(const FieldDefinition& row, const KeepsType& keepsType)
{
    return FieldDefinitionTexts::isIncluded(row) && row.type == row.sourceType
           && !keepsType(row.type);
}

bool isAny(const QString& type)
{
    return type.trimmed().compare(QLatin1String("ANY"), Qt::CaseInsensitive) == 0;
}

// A column of type ANY, as its source declares it.
bool isAnyRow(const FieldDefinition& row)
{
    return FieldDefinitionTexts::isIncluded(row) && isAny(row.sourceType) && isAny(row.type);
}

// For messages, not for SQL: a double quote inside a name is not doubled.
QString quotedNames(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QLatin1Char('"') + name + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QByteArray dragRecord(const DragRecord& record)
{
    // An extra separator would shift the parts when the record is split again, so the record is
    // refused with an empty array.
    if (record.table.contains(kSeparator) || record.file.contains(kSeparator)
        || record.fields.contains(kSeparator))
        return QByteArray();
    return (record.table + kSeparator + record.file + kSeparator + record.fields).toUtf8();
}

std::optional<DragRecord> parseDragRecord(const QByteArray& bytes)
{
    const QStringList fields = QString::fromUtf8(bytes).split(kSeparator);
    // Empty parts survive the split and count, so a record without fields is still accepted. Empty
    // bytes split into one part and are refused.
    if (fields.size() != 3)
        return std::nullopt;
    return DragRecord{fields.at(0), fields.at(1), fields.at(2)};
}

QList<FieldDefinition> fieldRows(const QString& fieldList,
                                 const QList<SchemaTexts::GeneratedColumn>& generated)
{
    QList<FieldDefinition> rows;
    // Lines end with CR, and tabs part name, type, key position, NOT NULL flag, default and
    // generated kind. An empty list still gives one row, with an empty name.
    for (const QString& line : fieldList.split(QChar(13))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        FieldDefinition row;
        row.included = true;
        // value() answers an empty string for a part that is absent, so a short line leaves the
        // later properties empty, and toInt() then makes the key position 0.
        row.name = f.value(0);
        row.sourceColumn = row.name;
        row.type = f.value(1);
        row.sourceType = row.type;
        row.keyPosition = f.value(2).toInt();
        // Every column of the key is ticked: a key over several columns is
        // written as one constraint and so keeps its meaning in the copy.
        row.primaryKey = row.keyPosition > 0;
        row.notNull = f.value(3) == QLatin1String("1");
        row.defaultValue = f.value(4);
        row.storedDefault = row.defaultValue;
        row.generated = f.value(5);
        // The expression is matched by name without regard to case. A generated column that finds
        // no match keeps an empty expression, which unreadableGeneratedColumn() reports.
        for (const SchemaTexts::GeneratedColumn& column : generated) {
            if (!row.generated.isEmpty() && column.name.compare(row.name, Qt::CaseInsensitive) == 0)
                row.generatedExpression = column.expression;
        }
        rows << row;
    }
    return rows;
}

QString unreadableGeneratedColumn(const QList<FieldDefinition>& rows)
{
    for (const FieldDefinition& row : rows)
        if (!row.generated.isEmpty() && row.generatedExpression.isEmpty())
            return row.name;
    return QString();
}

QString changedTypeColumn(const QList<FieldDefinition>& rows)
{
    // Case and outer blanks are no change: "integer " equals "INTEGER". A type that
    // copyDescriptor() has cleared does count as changed, unless the source had none.
    for (const FieldDefinition& row : rows)
        if (FieldDefinitionTexts::isIncluded(row)
            && row.type.trimmed().compare(row.sourceType.trimmed(), Qt::CaseInsensitive) != 0)
            return row.name;
    return QString();
}

QList<FieldDefinition> untypedRows(const QList<FieldDefinition>& rows, const KeepsType& keepsType)
{
    // Uses the same test as copyDescriptor(), so the note names the columns that lose their type
    // there. It needs the rows before that clearing, as a cleared type no longer equals its source
    // type.
    QList<FieldDefinition> untyped;
    for (const FieldDefinition& row : rows)
        if (isUntyped(row, keepsType))
            untyped << row;
    return untyped;
}

QString untypedText(const QList<FieldDefinition>& rows)
{
    QStringList names;
    for (const FieldDefinition& row : rows)
        names << row.name;
    if (names.size() == 1)
        return QStringLiteral("The column ") + quotedNames(names)
               + QStringLiteral(" is copied without its type.");
    return QStringLiteral("The columns ") + quotedNames(names)
           + QStringLiteral(" are copied without their types.");
}

QString untypedExplanation(const QString& type)
{
    return QStringLiteral("A type read from the table, such as ") + type
           + QStringLiteral(", would not stand as it is in the copy's definition: the engine would "
                            "store it changed, or read its words as constraints that the source "
                            "column does not have. The copy's column takes no type, and the values "
                            "are copied as they are stored.");
}

QString notStrictExplanation(const QString& column, const QStringList& anyColumns)
{
    QString text = QStringLiteral("The column \"") + column
                   + QStringLiteral("\" no longer has the type its table declares, so the copy is made "
                                    "as a table that is not STRICT. Its columns store the copied values "
                                    "by the affinity of their types, as in any such table.");
    // With no ANY column the text ends after the general explanation.
    if (anyColumns.size() == 1)
        text += QStringLiteral(" The column ") + quotedNames(anyColumns)
                + QStringLiteral(" of type ANY goes without a type, so that it keeps every value as "
                                 "stored.");
    else if (anyColumns.size() > 1)
        text += QStringLiteral(" The columns ") + quotedNames(anyColumns)
                + QStringLiteral(" of type ANY go without a type, so that they keep every value as "
                                 "stored.");
    return text;
}

QStringList anyColumns(const QList<FieldDefinition>& rows)
{
    QStringList names;
    for (const FieldDefinition& row : rows)
        if (isAnyRow(row))
            names << row.name;
    return names;
}

CopyDescriptor copyDescriptor(const QString& table, bool copyRecords,
                              const QList<FieldDefinition>& rows,
                              const FieldDefinitionTexts::QuoteName& quote,
                              const KeepsType& keepsType, bool withoutRowid, bool strictSource)
{
    CopyDescriptor d;
    d.table = table;
    d.copyRecords = copyRecords;
    d.rows = rows;
    // Works on the descriptor's own rows; the caller's list keeps its types. This must come before
    // the strictness test, since a STRICT table does not accept a column without a type.
    for (FieldDefinition& row : d.rows)
        if (isUntyped(row, keepsType))
            row.type.clear();
    d.includedRows = FieldDefinitionTexts::includedRows(d.rows);
    // One included column with a changed type is enough to give up STRICT, as when INTEGER was
    // edited to TEXT.
    d.strict = strictSource && changedTypeColumn(d.rows).isEmpty();
    // Outside a STRICT table the type ANY has numeric affinity and would turn the text "01" into
    // the number 1. Without a type the column stores values as they come.
    if (strictSource && !d.strict)
        for (FieldDefinition& row : d.rows)
            if (isAnyRow(row))
                row.type.clear();
    // Written last, so that the statement sees the types cleared above.
    d.createTable = FieldDefinitionTexts::copyTableStatement(table, d.rows, quote, withoutRowid, d.strict);
    return d;
}

QString insertSelectStatement(const QString& newTable, const QString& schema,
                              const QString& sourceTable, const QList<FieldDefinition>& rows,
                              const FieldDefinitionTexts::QuoteName& quote,
                              const QStringList& sourceColumns)
{
    QStringList columns;
    QStringList sources;
    // Stays true while the columns taken so far match the source's columns from the first on, in
    // order; only then can "SELECT *" stand for them.
    bool whole = true;
    for (const FieldDefinition& row : rows) {
        if (!FieldDefinitionTexts::isIncluded(row))
            continue;
        // A column new in the copy has no source to read, and a generated column can't be inserted
        // into because the engine computes it. Both leave the statement and force the named form.
        if (row.sourceColumn.isEmpty() || !row.generated.isEmpty()) {
            whole = false;
            continue;
        }
        // The number of sources so far is the position to compare. With source a, b, c and b left
        // out, c is compared with b and the named form is used.
        whole = whole && sources.size() < sourceColumns.size()
                && row.sourceColumn.compare(sourceColumns[sources.size()], Qt::CaseInsensitive) == 0;
        columns << TableTexts::columnName(row.name, quote);
        sources << TableTexts::columnName(row.sourceColumn, quote);
    }
    // No column takes values from the source, so there is no statement to run.
    if (columns.isEmpty())
        return QString();
    // The schema is put in as it comes, unlike the table name, which is quoted here.
    const QString from = (schema.isEmpty() ? QString() : schema + QLatin1Char('.')) + quote(sourceTable);
    // The sizes catch columns left out at the end: a, b out of a, b, c match so far, but 2 is not
    // 3. Renamed columns may still use the short form, since values are assigned by position.
    if (whole && sources.size() == sourceColumns.size())
        return QStringLiteral("INSERT INTO ") + quote(newTable) + QStringLiteral(" SELECT * FROM ") + from;
    return QStringLiteral("INSERT INTO ") + quote(newTable) + QStringLiteral(" (")
           + columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ")
           + sources.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
}

} // namespace TableCopyTexts
