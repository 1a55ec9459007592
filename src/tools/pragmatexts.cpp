#include "tools/pragmatexts.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// The number a text begins with, read as far as it makes one (blanks before it
// skipped); 0 when it begins with none.
double leadingNumber(const QString& text)
{
    // The exponent is optional as a whole and a digit must stand before it, so "12abc" reads as
    // 12, "1e" as 1 and "." as no number.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

} // namespace

namespace PragmaTexts {

const QList<Pragma>& all()
{
    // Stands before the list because the list's initializer uses it: code 0 is NO, 1 is YES.
    static const QString noYes = QStringLiteral("NO;YES");
    static const QList<Pragma> pragmas = {
        {QStringLiteral("application_id"), QString()},
        {QStringLiteral("auto_vacuum"), QStringLiteral("NONE;FULL;INCREMENTAL")},
        {QStringLiteral("automatic_index"), noYes},
        {QStringLiteral("busy_timeout"), QString()},
        {QStringLiteral("cache_size"), QString()},
        {QStringLiteral("cache_spill"), QString()},
        {QStringLiteral("cell_size_check"), noYes},
        {QStringLiteral("checkpoint_fullfsync"), noYes},
        {QStringLiteral("collation_list"), QString()},
        {QStringLiteral("compile_options"), QString()},
        {QStringLiteral("data_version"), QString()},
        {QStringLiteral("database_list"), QString()},
        {QStringLiteral("defer_foreign_keys"), noYes},
        {QStringLiteral("encoding"), QString()},
        {QStringLiteral("foreign_keys"), noYes},
        {QStringLiteral("freelist_count"), QString()},
        {QStringLiteral("fullfsync"), noYes},
        {QStringLiteral("journal_mode"), QString()},
        {QStringLiteral("journal_size_limit"), QString()},
        {QStringLiteral("legacy_file_format"), noYes},
        {QStringLiteral("locking_mode"), QString()},
        {QStringLiteral("max_page_count"), QString()},
        {QStringLiteral("mmap_size"), QString()},
        {QStringLiteral("page_count"), QString()},
        {QStringLiteral("page_size"), QString()},
        {QStringLiteral("query_only"), noYes},
        {QStringLiteral("read_uncommitted"), noYes},
        {QStringLiteral("recursive_triggers"), noYes},
        {QStringLiteral("reverse_unordered_selects"), noYes},
        {QStringLiteral("schema_version"), QString()},
        {QStringLiteral("secure_delete"), QString()},
        {QStringLiteral("soft_heap_limit"), QString()},
        {QStringLiteral("synchronous"), QStringLiteral("OFF;NORMAL;FULL;EXTRA")},
        {QStringLiteral("temp_store"), QStringLiteral("DEFAULT;FILE;MEMORY")},
        {QStringLiteral("threads"), QString()},
        {QStringLiteral("user_version"), QString()},
        {QStringLiteral("wal_autocheckpoint"), QString()},
    };
    return pragmas;
}

QString statement(const QString& name) { return QStringLiteral("PRAGMA ") + name; }

QString recordValue(const QString& text, const QString& options)
{
    if (options.isEmpty())
        return text;
    // The code's value plus one, its fraction dropped, numbers the option from 1.
    const double field = std::trunc(leadingNumber(text) + 1.0);
    // Code "2" with "OFF;NORMAL;FULL;EXTRA" makes field 3 and so index 2, FULL. "-1" makes 0 and
    // "4" makes 5, both outside the list. The bounds are compared as doubles, so the cast to int
    // only meets a value that fits.
    const QStringList names = options.split(QLatin1Char(';'));
    if (field < 1.0 || field > double(names.size()))
        return QString();
    return names.at(int(field) - 1);
}

QString valueText(const QStringList& firstColumns, const QString& options)
{
    QStringList values;
    values.reserve(firstColumns.size());
    for (const QString& text : firstColumns)
        values << recordValue(text, options);
    // A code outside the list still takes its place: 0, 9 and 1 with "NO;YES" become "NO,,YES".
    return values.join(QLatin1Char(','));
}

} // namespace PragmaTexts
