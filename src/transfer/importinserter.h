#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <memory>
#include <utility>
#include <vector>

class PreparedStatement;
class WindowDelvorant;

// Inserts the imported lines in batches through one prepared INSERT with bound
// values. A batch runs in one transaction; when any of its lines fails, the batch
// is rolled back and its lines run one by one, so only the failing lines are
// lost, each with an entry in the error log.
class ImportInserter
{
public:
    // `sources` names the value of each parameter in order: -1 the record number,
    // k >= 0 field k of the line (the empty text when the line has fewer).
    ImportInserter(WindowDelvorant& window, const QString& quotedTable, std::vector<int> sources,
                   bool trim);
    ~ImportInserter();

    // Whether the INSERT could be prepared; when not, the failure is in the error
    // log and every line added counts as not imported.
    bool isReady() const { return statement_ != nullptr; }
    void add(qint64 recordNumber, const std::vector<QString>& fields, int count);
    int pending() const { return int(numbers_.size()); }
    // Runs the pending lines and starts an empty batch.
    void executeBatch();
    qint64 failedLines() const { return failed_; }

private:
    bool runLine(size_t line);
    // The line's statement as the error log shows it.
    QString statementText(size_t line) const;

    WindowDelvorant& window_;
    QString quotedTable_;
    std::vector<int> sources_;
    bool trim_;
    std::unique_ptr<PreparedStatement> statement_;
    QStringEncoder utf8_;
    // The batch: its record numbers, and per line and parameter the place of the
    // value's UTF-8 bytes in `bytes_` (offset, length).
    std::vector<qint64> numbers_;
    std::vector<std::pair<qsizetype, qsizetype>> spans_;
    QByteArray bytes_;
    qsizetype used_ = 0;
    qint64 failed_ = 0;
};
