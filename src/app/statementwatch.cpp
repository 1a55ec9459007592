#include "app/statementwatch.h"

#include "app/windowablaufbalken.h"
#include "platform/sqlitedatabase.h"

StatementWatch::StatementWatch(QWidget* window, SQLiteDatabase& db, const QString& text)
    : window_(window), db_(db), text_(text), started_(WindowAblaufbalken::clockMs())
{
    // A handler already set belongs to the operation that runs the statement and
    // shows its own sheet.
    if (db_.hasProgressHandler())
        return;
    installed_ = true;
    db_.setProgressHandler(kSteps, [this] { return step(); });
}

StatementWatch::~StatementWatch() { finish(); }

void StatementWatch::finish()
{
    if (installed_) {
        db_.setProgressHandler(0, {});
        installed_ = false;
    }
    if (sheet_)
        sheet_->close();
    sheet_.clear();
}

QString StatementWatch::cancelledNote() { return QStringLiteral("The statement was cancelled."); }

bool StatementWatch::step()
{
    if (cancelled_)
        return true;
    if (shown_) {
        cancelled_ = sheet_ && sheet_->Pulse();
        return cancelled_;
    }
    if (quiet_ || WindowAblaufbalken::clockMs() - started_ < kShowAfterMs)
        return false;
    // Another operation's sheet stays that operation's: no sheet of our own, no
    // beep, and the statement runs to its end.
    if (!window_ || WindowAblaufbalken::isRunning()) {
        quiet_ = true;
        return false;
    }
    sheet_ = WindowAblaufbalken::begin(window_, true);
    if (!sheet_) {
        quiet_ = true;
        return false;
    }
    shown_ = true;
    cancelled_ = sheet_->Busy(text_);
    return cancelled_;
}
