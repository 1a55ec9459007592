#pragma once

#include <QDateTime>
#include <QString>

// What the bulk value change sets a column to, and the texts it writes: plain
// functions of values. The change dialog gathers a ChangeDescriptor; the main
// window runs one UPDATE per grid row, all in one transaction.

// The four kinds of new value, in the order the dialog offers them.
enum class ChangeMode { Text, Counter, CurrentTimestamp, UUID };

// The dialog's answer. Each field stands on its own, so no character of a table
// name, a column name or a value can move another field.
struct ChangeDescriptor
{
    QString table;          // as handed to the dialog
    QString column;         // the column's own name, without the key marker
    ChangeMode mode = ChangeMode::Text;
    bool onlySelected = true; // only the rows selected in the grid
    QString value;          // the typed value, also when the mode does not use it
};

namespace ChangeTexts {

// "Text", "Counter", "CURRENT_TIMESTAMP", "UUID".
QString modeName(ChangeMode mode);

// The counter's first number: the number the text starts with (blanks before it,
// a sign, digits, a fraction and an exponent), its fraction cut off toward zero;
// 0 when the text does not start with a number. "10" -> 10, "abc" -> 0,
// "-2.9" -> -2. Numbers beyond the 64-bit range stop at its ends.
qint64 counterStart(const QString& text);
// The next counter value; it stays at the largest number rather than wrap.
qint64 counterNext(qint64 n);
// The counter of the k-th changed row (k from 0): counterNext applied k times.
qint64 counterValue(qint64 start, qint64 k);

// The moment in SQL date-time form, "yyyy-MM-dd HH:mm:ss".
QString timestampText(const QDateTime& moment);

// The statement run for each row, with the new value bound to ?1 and the row's
// rowid to ?2. Table and column come already written for SQL; rowidName is the
// name the table's rowid is read under.
QString updateStatement(const QString& table, const QString& column, const QString& rowidName);

// The note after a run that left rows out because they carry no rowid.
QString skippedRowsNote(int rows);

// The progress sheet's line while the rows run: "Change Field Data: 1,200 of
// 20,000 records"; and while the change is saved.
QString progressText(int done, int rows);
QString savingText();

} // namespace ChangeTexts
