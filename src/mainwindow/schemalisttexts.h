#pragma once

#include <QString>

// Texts the schema list shows about its rows.
namespace SchemaListTexts {

// The details of a field row for its double-click, one line each, every line
// ended by a line break: "Field: " and the name, "Typ: " and the type, then
// "Primary: YES" for the first primary-key column (position "1"), "Not Null: YES"
// for a not-null field ("1") and "Default: " with a default that is not empty.
// An index row gives the first two lines only.
QString fieldDetails(const QString& name, const QString& type, const QString& primaryPosition,
                     const QString& notNull, const QString& defaultValue);

} // namespace SchemaListTexts
