#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PreparedStatement;
class WindowDelvorant;

// Inserts the imported lines in batches through one prepared INSERT with bound
// values. A batch runs in one transaction; when one of its lines breaks a
// constraint or has a value the column cannot take, the batch is rolled back and
// its lines run one by one, so only those lines are lost, each with an entry in
// the error log. Any other failure (a full disk, an I/O error, a lock held past
// the wait, no memory) is no fault of a line: the batch goes back, the inserter
// stops there, and the failure is logged once. Inside a transaction the user
// opened before, the lines run one by one in it and it is never ended here.
class ImportInserter
{
public:
    // Why the inserter stopped before its lines ended.
    struct Stop
    {
        qint64 atRecord = 0;          // the first record not inserted; 0 while not stopped
        int code = 0;                 // the engine's code and message
        QString cause;
        bool cancelled = false;       // a wait for a lock ended by the user's Cancel
        bool transactionLost = false; // the engine rolled back the user's open transaction
    };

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
    // Runs the pending lines and starts an empty batch; once stopped, the lines
    // added are dropped without running.
    void executeBatch();
    qint64 failedLines() const { return failed_; }
    bool stopped() const { return stop_.atRecord > 0; }
    const Stop& stop() const { return stop_; }
    // Asked when a wait for a lock was given up: whether the user pressed Cancel,
    // which ends the run as a cancel, not as a failure to log.
    void setCancelled(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

private:
    void runBatch();
    bool runLine(size_t line);
    // Ends the run at the batch's line `line`: logs `statement` with the error,
    // rolls back a transaction of the batch's own, notes what it means.
    void stopAt(size_t line, const QString& statement, bool ownTransaction);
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
    Stop stop_;
    std::function<bool()> cancelled_;
};
