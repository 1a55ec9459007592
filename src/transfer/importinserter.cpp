#include "transfer/importinserter.h"

#include "mainwindow/windowdelvorant.h"
#include "transfer/importrecords.h"
#include "transfer/importtexts.h"

#include <sqlcipher/sqlite3.h>

namespace {

// Whether a failure with this primary code is the fault of the line's own values,
// so that the other lines can still go in: a constraint the values break, a value
// of a type the column refuses (a text for an INTEGER PRIMARY KEY), a value past
// the engine's length limit. Every other code says nothing about the line; the
// next line would meet it just the same.
bool isLineFault(int code)
{
    return code == SQLITE_CONSTRAINT || code == SQLITE_MISMATCH || code == SQLITE_TOOBIG;
}

} // namespace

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
    if (!numbers_.empty() && !stopped())
        runBatch();
    numbers_.clear();
    spans_.clear();
    used_ = 0;
}

void ImportInserter::runBatch()
{
    SQLiteDatabase& db = *window_.MyDatabaseSQlite;
    const size_t lines = numbers_.size();
    // A transaction of the user's stays open: the lines run one by one inside it,
    // where a line's own fault undoes only that line's statement.
    const bool own = !db.inTransaction();
    if (own) {
        const QString begin = QStringLiteral("BEGIN TRANSACTION");
        if (!db.sqlExecute(begin)) {
            stopAt(0, begin, own);
            return;
        }
        size_t line = 0;
        while (line < lines && runLine(line))
            ++line;
        if (line == lines && db.commit())
            return;
        const QString failed = line < lines ? statementText(line) : QStringLiteral("COMMIT");
        if (!isLineFault(db.errorCode())) {
            stopAt(0, failed, own);
            return;
        }
        // A line broke a constraint: the batch goes back, and each line runs on
        // its own so that only the failing ones are lost.
        db.rollback();
    }
    for (size_t line = 0; line < lines; ++line) {
        if (runLine(line))
            continue;
        // A line fault that took the user's transaction with it ends the run too.
        if (isLineFault(db.errorCode()) && (own || db.inTransaction())) {
            ++failed_;
            window_.IsNotDatabaseErrorSQlite(db, ImportTexts::kPlaceInsert, statementText(line));
            continue;
        }
        stopAt(line, statementText(line), own);
        return;
    }
}

void ImportInserter::stopAt(size_t line, const QString& statement, bool ownTransaction)
{
    SQLiteDatabase& db = *window_.MyDatabaseSQlite;
    stop_.atRecord = numbers_[line];
    stop_.code = db.errorCode();
    stop_.cause = db.errorMessage();
    stop_.cancelled = stop_.code == SQLITE_BUSY && cancelled_ && cancelled_();
    if (!stop_.cancelled)
        window_.IsNotDatabaseErrorSQlite(db, ImportTexts::kPlaceInsert, statement);
    // The engine may have rolled back by itself (a full disk, an I/O error); a
    // rollback of a transaction no longer open does nothing.
    if (ownTransaction)
        db.rollback();
    else
        stop_.transactionLost = !db.inTransaction();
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
