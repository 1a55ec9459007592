#pragma once

#include <QString>
#include <QStringList>

// The texts of the text import: the proposed table name, the statements and the
// progress and closing texts.
namespace ImportTexts {

inline const QString kPlaceSqlFile = QStringLiteral("WindowDelvorant.DropImportData");
inline const QString kPlaceCreate =
    QStringLiteral("WindowDelvorant.ListboxTabellen.DropObject.CREATE TABLE");
inline const QString kPlaceInsert =
    QStringLiteral("WindowDelvorant.ListboxTabellen.DropObject.INSERT INTO");

// The file's name up to its first ".", blanks turned into "_".
QString proposedTableName(const QString& fileName);
// The note when the header line has more fields than a table can take columns
// beside the record-number key.
QString tooManyColumnsText();
QString tooManyColumnsExplanation(qsizetype fields, int columnLimit);
// "INSERT INTO <table> VALUES (?,?,...)" with one parameter per value.
QString insertWithParameters(const QString& quotedTable, int valueCount);
// One line's INSERT statement as the error log shows it: the values as given
// (numbers bare, texts already quoted), joined by ", ", ending with ";" and CR LF.
QString insertStatement(const QString& quotedTable, const QStringList& values);
// "Import table <table>"
QString progressText(const QString& quotedTable);
// "Import table <table> (<seconds per 100 records> Sek. for 100 Records)"
QString progressText(const QString& quotedTable, double secondsPer100);
// A number with thousands grouped by "," and three decimals after ".".
QString formatSpeed(double value);
// The note after a run in which lines could not be inserted.
QString notImportedText(qint64 lines);
QString notImportedExplanation();

} // namespace ImportTexts
