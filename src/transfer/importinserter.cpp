#include "transfer/importinserter.h"

#include "mainwindow/windowdelvorant.h"
#include "transfer/importrecords.h"
#include "transfer/importtexts.h"

ImportInserter::ImportInserter(WindowDelvorant& window, const QString& quotedTable,
                               std::vector<int> sources, bool trim)
    : window_(window), quotedTable_(quotedTable), sources_(std::move(sources)), trim_(trim),
      utf8_(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
{
    SQLiteDatabase& db = *window_.MyDatabaseSQlite;
    const QString sql = ImportTexts::insertWithParameters(quotedTable_, int(sources_.size()));
    statement_ = db.prepare(sql);
    window_.IsNotDatabaseErrorSQlite(db, ImportTexts::kPlaceInsert, sql);
    bytes_.resize(1 << 16);
}

ImportInserter::~ImportInserter() = default;

void ImportInserter::add(qint64 recordNumber, const std::vector<QString>& fields, int count)
{
    if (!statement_) {
        ++failed_;
        return;
    }
    numbers_.push_back(recordNumber);
    for (int source : sources_) {
        if (source < 0 || source >= count) {
            spans_.emplace_back(used_, 0);
            continue;
        }
        QStringView value = fields[size_t(source)];
        if (trim_)
            value = value.trimmed();
        const qsizetype need = utf8_.requiredSpace(value.size());
        if (used_ + need > bytes_.size())
            bytes_.resize(std::max(bytes_.size() * 2, used_ + need));
        char* start = bytes_.data() + used_;
        char* end = utf8_.appendToBuffer(start, value);
        spans_.emplace_back(used_, end - start);
        used_ += end - start;
    }
}

bool ImportInserter::runLine(size_t line)
{
    const size_t n = sources_.size();
    for (size_t i = 0; i < n; ++i) {
        if (sources_[i] < 0) {
            statement_->bindInt64(int(i) + 1, numbers_[line]);
        } else {
            const auto& [offset, length] = spans_[line * n + i];
            statement_->bindText(int(i) + 1, bytes_.constData() + offset, length);
        }
    }
    return statement_->execute();
}

void ImportInserter::executeBatch()
{
    if (numbers_.empty())
        return;
    SQLiteDatabase& db = *window_.MyDatabaseSQlite;
    const size_t lines = numbers_.size();
    // A BEGIN that fails (a transaction already open) is no transaction of the
    // batch's: it is never rolled back from here.
    const bool begun = db.sqlExecute(QStringLiteral("BEGIN TRANSACTION"));
    bool ok = begun;
    for (size_t line = 0; ok && line < lines; ++line)
        ok = runLine(line);
    if (ok)
        ok = db.commit();
    if (!ok) {
        // One line failed (a duplicate key, a constraint) or the commit did: the
        // batch goes back, and each line runs on its own.
        if (begun)
            db.rollback();
        for (size_t line = 0; line < lines; ++line) {
            if (!runLine(line)) {
                ++failed_;
                window_.IsNotDatabaseErrorSQlite(db, ImportTexts::kPlaceInsert, statementText(line));
            }
        }
    }
    numbers_.clear();
    spans_.clear();
    used_ = 0;
}

QString ImportInserter::statementText(size_t line) const
{
    const size_t n = sources_.size();
    QStringList values;
    for (size_t i = 0; i < n; ++i) {
        if (sources_[i] < 0) {
            values << QString::number(numbers_[line]);
        } else {
            const auto& [offset, length] = spans_[line * n + i];
            const QString value = QString::fromUtf8(bytes_.constData() + offset, length);
            values << QLatin1Char('\'') + ImportRecords::ImportFeldKonvertierung(value, trim_)
                          + QLatin1Char('\'');
        }
    }
    return ImportTexts::insertStatement(quotedTable_, values);
}
