/*
 * Builds the strings that a text import shows, logs and runs: a table name taken from a file name,
 * INSERT statements, progress lines and closing notes. The functions keep no state, and longer
 * texts are built from shorter ones, as the speed and waiting lines are from the plain progress
 * line. Table names and values enter the SQL unchanged, so the caller quotes them beforehand.
 * After a run, RunLosses carries the counts: any() tells whether there is something to report,
 * lossesText() writes the note and lossesExplanation() the words below it.
 */
#include "transfer/importtexts.h"

#include <QDir>
#include <QLocale>
#include <cmath>

namespace ImportTexts {

QString proposedTableName(const QString& fileName)
{
    // Cutting at the first dot drops more than the extension: "order list.2024.csv" becomes
    // "order_list". A name that begins with a dot gives an empty proposal.
    QString name = fileName.section(QLatin1Char('.'), 0, 0);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

QString notRegularFileText(const QString& path)
{
    return QStringLiteral("\"%1\" cannot be imported: it is not a regular file.")
        .arg(QDir::toNativeSeparators(path));
}

QString notRegularFileExplanation()
{
    return QStringLiteral("Only a regular file can be imported. A pipe, a device, a socket or "
                          "a folder can keep the import waiting for text, or give text without "
                          "end.");
}

QString tooManyColumnsText()
{
    return QStringLiteral("This file has too many columns to be imported.");
}

QString tooManyColumnsExplanation(qsizetype fields, int columnLimit)
{
    // A fixed locale groups the digits the same way on every system. The key column adds one to
    // the field count, so 2000 fields are reported as 2,001 columns.
    const QLocale english(QLocale::English);
    return QStringLiteral("Its header line has %1 fields. With the column that numbers the "
                          "records, the new table would have %2 columns; a table in this "
                          "database can have at most %3.")
        .arg(english.toString(qint64(fields)), english.toString(qint64(fields) + 1),
             english.toString(columnLimit));
}

QString insertWithParameters(const QString& quotedTable, int valueCount)
{
    QString sql = QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" VALUES (");
    // The comma goes before each parameter but the first: three values give "(?,?,?)", and a count
    // of 0 gives empty parentheses.
    for (int i = 0; i < valueCount; ++i)
        sql += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return sql + QLatin1Char(')');
}

QString insertStatement(const QString& quotedTable, const QStringList& values)
{
    return QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" VALUES (")
           + values.join(QStringLiteral(", ")) + QStringLiteral(");\r\n");
}

QString progressText(const QString& quotedTable)
{
    return QStringLiteral("Import table ") + quotedTable;
}

QString progressText(const QString& quotedTable, double secondsPer100)
{
    return progressText(quotedTable) + QStringLiteral(" (") + formatSpeed(secondsPer100)
           + QStringLiteral(" Sek. for 100 Records)");
}

QString formatSpeed(double value)
{
    const bool negative = value < 0;
    // Rounding to whole thousandths before splitting lets a carry reach the integer part: 0.9996
    // becomes 1000 thousandths and so "1.000", not "0.1000".
    const qint64 thousandths = qint64(std::llround(std::fabs(value) * 1000.0));
    QString whole = QString::number(thousandths / 1000);
    // Working from the right keeps the remaining positions valid, since a comma inserted later
    // stands to the left of the earlier ones. "1234567" is cut at 4 and then at 1 into
    // "1,234,567"; three digits or fewer get no comma.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    // Padded with zeros to three digits, so that 5 thousandths read ".005" and not ".5".
    const QString fraction = QStringLiteral("%1").arg(thousandths % 1000, 3, 10, QLatin1Char('0'));
    // A negative value that rounds to zero loses its sign: -0.0004 gives "0.000".
    return (negative && thousandths ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.')
           + fraction;
}

QString waitingText(const QString& quotedTable)
{
    return progressText(quotedTable)
           + QStringLiteral(": waiting for another program to release the database file");
}

QString notImportedText(qint64 lines)
{
    return lines == 1 ? QStringLiteral("1 line was not imported.")
                      : QStringLiteral("%1 lines were not imported.").arg(lines);
}

QString notImportedExplanation()
{
    return QStringLiteral("The error log holds each of them with its INSERT statement and the "
                          "reason.");
}

bool RunLosses::any() const
{
    // Cancelling before the first record is a loss too, so 0 counts for cancelledAfter and -1
    // means not cancelled. The stop cause and the rollback flag are not tested, because they are
    // reported only together with stoppedAt.
    return failedLines > 0 || commentLines > 0 || extraFieldLines > 0 || unclosedQuoteLine > 0
           || replacedCharacters > 0 || endedEarly || cancelledAfter >= 0 || stoppedAt > 0;
}

QString lossesText(const RunLosses& losses)
{
    // One entry per kind of loss, with the stop first and the failed lines after it. Singular and
    // plural are separate sentences because more than the number changes.
    QStringList lines;
    // The cause is filled in by the last arg() call, so a "%1" within the engine's words is not
    // taken for a place marker.
    if (losses.stoppedAt > 0) {
        // The records before the one that met the failure are in the table, but
        // for those that failed alone.
        QString stop = QStringLiteral("The import stopped at record %1: %2.")
                           .arg(losses.stoppedAt)
                           .arg(losses.stopCause);
        // The stopping record itself is not counted: a stop at record 10 after 2 failed lines
        // leaves 10 - 1 - 2 = 7 records.
        const qint64 kept = losses.stoppedAt - 1 - losses.failedLines;
        // Tested before the count, since after a rollback the records counted in kept are no
        // longer in the table.
        if (losses.transactionRolledBack)
            stop += QStringLiteral(" The engine rolled back the transaction that was open, with "
                                   "every record imported and every change made in it.");
        else if (kept == 1)
            stop += QStringLiteral(" The 1 record imported before it stays in the table.");
        else if (kept > 1)
            stop += QStringLiteral(" The %1 records imported before it stay in the table.")
                        .arg(kept);
        else
            stop += QStringLiteral(" No record was imported.");
        lines << stop;
    }
    if (losses.failedLines > 0)
        lines << notImportedText(losses.failedLines);
    if (losses.commentLines == 1)
        lines << QStringLiteral("1 line beginning with \"#\" was skipped as a comment.");
    else if (losses.commentLines > 1)
        lines << QStringLiteral("%1 lines beginning with \"#\" were skipped as comments.")
                     .arg(losses.commentLines);
    if (losses.extraFieldLines == 1)
        lines << QStringLiteral("1 line had values beyond the table's columns; they were left out.");
    else if (losses.extraFieldLines > 1)
        lines << QStringLiteral("%1 lines had values beyond the table's columns; they were left out.")
                     .arg(losses.extraFieldLines);
    if (losses.unclosedQuoteLine > 0)
        lines << QStringLiteral("An unclosed quote from line %1 took the rest of the file into one "
                                "value.")
                     .arg(losses.unclosedQuoteLine);
    if (losses.replacedCharacters == 1)
        lines << QStringLiteral("1 character was not valid in the chosen encoding and was replaced "
                                "by \u201C\uFFFD\u201D.");
    else if (losses.replacedCharacters > 1)
        lines << QStringLiteral("%1 characters were not valid in the chosen encoding and were "
                                "replaced by \u201C\uFFFD\u201D.")
                     .arg(losses.replacedCharacters);
    if (losses.endedEarly)
        lines << QStringLiteral("The file ended before its size: it got shorter while it was read, "
                                "and the last record may be cut.");
    if (losses.cancelledAfter == 1)
        lines << QStringLiteral("Cancelled after 1 record; it stays in the table.");
    else if (losses.cancelledAfter >= 0)
        lines << QStringLiteral("Cancelled after %1 records; they stay in the table.")
                     .arg(losses.cancelledAfter);
    // Without any loss the list is empty and so is the text.
    return lines.join(QLatin1Char('\n'));
}

QString lossesExplanation(const RunLosses& losses)
{
    // A stop is tested first because its wording also covers failed lines. Other losses, such as
    // skipped comments, have no entry in the error log to point to and give an empty explanation.
    if (losses.stoppedAt > 0)
        return losses.failedLines > 0
                   ? QStringLiteral("The error log holds each line that was not imported and the "
                                    "failure that stopped the import, with its statement and the "
                                    "reason.")
                   : QStringLiteral("The error log holds the failure that stopped the import, "
                                    "with its statement.");
    return losses.failedLines > 0 ? notImportedExplanation() : QString();
}

} // namespace ImportTexts
