/*
 * Turns the settings of a bulk value change into counter numbers, timestamps, the UPDATE text and
 * progress lines. The functions keep no state between calls and touch no database. The counter
 * functions stop at the ends of the 64-bit range instead of overflowing.
 */
#include "tools/changetexts.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace ChangeTexts {

QString modeName(ChangeMode mode)
{
    switch (mode) {
    case ChangeMode::Text:
        return QStringLiteral("Text");
    case ChangeMode::Counter:
        return QStringLiteral("Counter");
    case ChangeMode::CurrentTimestamp:
        return QStringLiteral("CURRENT_TIMESTAMP");
    case ChangeMode::UUID:
        return QStringLiteral("UUID");
    }
    return QString();
}

qint64 counterStart(const QString& text)
{
    // Each part is optional, so the pattern matches any text, and the test for missing digits
    // below is what tells a number from "abc" or "e5".
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?"));
    const QRegularExpressionMatch m = number.match(text);
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return 0;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const bool negative = m.captured(1) == QLatin1String("-");

    // For example "1.5e2" gives 150, and "25e-1" is 2.5, cut to 2.
    if (m.hasCaptured(4)) {
        // With an exponent the digits before the point are not the whole number.
        const double value = m.captured(0).trimmed().toDouble();
        const double cut = std::trunc(value);
        // The bound is 2^63, one above the largest qint64, which a double cannot hold exactly.
        // Testing before the cast matters because converting an out-of-range double is undefined;
        // an infinity from "1e999" also ends here.
        if (cut >= 9.2233720368547758e18)
            return kMax;
        if (cut <= -9.2233720368547758e18)
            return kMin;
        return qint64(cut);
    }
    // The digits before the point are the number cut toward zero, read exactly.
    bool ok = false;
    // The sign is joined before parsing so that the smallest value, whose positive counterpart
    // does not fit, is still read exactly.
    const qint64 value = (negative ? QLatin1String("-") + whole : whole).toLongLong(&ok);
    // No whole digits, as in ".5", means 0. Digits that fail to parse can only be too large, so
    // the sign picks the end.
    if (ok || whole.isEmpty())
        return ok ? value : 0;
    return negative ? kMin : kMax;
}

qint64 counterNext(qint64 n)
{
    return n == std::numeric_limits<qint64>::max() ? n : n + 1;
}

qint64 counterValue(qint64 start, qint64 k)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    if (k <= 0)
        return start;
    // Compared by subtraction because start + k could overflow; k is above 0 here, so kMax - k
    // cannot. With start = kMax - 2 and k = 5 the result is kMax.
    return start > kMax - k ? kMax : start + k;
}

QString timestampText(const QDateTime& moment)
{
    // The moment is written in its own time zone, without conversion.
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString updateStatement(const QString& table, const QString& column, const QString& rowidName)
{
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column
           + QStringLiteral(" = ?1 WHERE ") + rowidName + QStringLiteral(" = ?2");
}

QString skippedRowsNote(int rows)
{
    if (rows == 1)
        return QStringLiteral("1 row was not changed: it has no rowid.");
    return QString::number(rows) + QStringLiteral(" rows were not changed: they have no rowid.");
}

QString progressText(int done, int rows)
{
    // A fixed English locale keeps the comma grouping whatever the system's language.
    const QLocale english(QLocale::English);
    return QStringLiteral("Change Field Data: ") + english.toString(done) + QStringLiteral(" of ")
           + english.toString(rows) + QStringLiteral(" records");
}

QString savingText()
{
    return QStringLiteral("Change Field Data: saving...");
}

} // namespace ChangeTexts
