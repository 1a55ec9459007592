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
// The note when the file chosen is no regular file, naming it as it was chosen.
QString notRegularFileText(const QString& path);
QString notRegularFileExplanation();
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
// The status line while the run waits for a lock that another program holds.
QString waitingText(const QString& quotedTable);
// The note after a run in which lines could not be inserted.
QString notImportedText(qint64 lines);
QString notImportedExplanation();

// What a run left out of the file or changed in it.
struct RunLosses
{
    qint64 failedLines = 0;        // lines the database refused
    qint64 commentLines = 0;       // lines skipped as comments
    qint64 extraFieldLines = 0;    // lines with values beyond the table's columns
    qint64 unclosedQuoteLine = 0;  // where a quote that never closed opened; 0 when none
    qint64 replacedCharacters = 0; // bytes the encoding has no character for
    bool endedEarly = false;       // the file got shorter while it was read
    qint64 cancelledAfter = -1;    // records read before Cancel; -1 when not cancelled
    qint64 stoppedAt = 0;          // the record at which a failure ended the run; 0 when none
    QString stopCause;             // the engine's words for that failure
    bool transactionRolledBack = false; // it rolled back the transaction open before the run

    bool any() const;
};
// The note at the end of the run: one line for each kind of loss that happened,
// the lines that were not inserted first.
QString lossesText(const RunLosses& losses);
// The explanation below it: where the lines that were not inserted are told.
QString lossesExplanation(const RunLosses& losses);

} // namespace ImportTexts
