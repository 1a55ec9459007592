#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the pragma viewer reads and how it writes the values down: plain functions
// without windows.
namespace PragmaTexts {

struct Pragma
{
    QString name;
    // The names of the engine's codes 0, 1, 2 ... separated by ";"; empty for a
    // pragma whose value is shown as the engine gives it.
    QString options;
};

// The 37 pragmas of the viewer, in alphabetical order.
const QList<Pragma>& all();

// "PRAGMA " and the name, with nothing after it.
QString statement(const QString& name);

// The value of one record (its first column's text): with an option list the name
// of the code, counted from 0, the empty text for a code outside the list;
// without one the text itself.
QString recordValue(const QString& text, const QString& options);

// The values of all records joined by "," (no blank, no final ","); empty for none.
QString valueText(const QStringList& firstColumns, const QString& options);

} // namespace PragmaTexts
