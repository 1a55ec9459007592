#include "app/statementwatch.h"

#include "app/windowablaufbalken.h"
#include "platform/dialogseam.h"
#include "platform/sqlitedatabase.h"

StatementWatch::StatementWatch(QWidget* window, SQLiteDatabase& db, const QString& text,
                               bool usersTransaction)
    : window_(window), db_(db), text_(text), started_(WindowAblaufbalken::clockMs()),
      usersTransaction_(usersTransaction)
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

QString StatementWatch::transactionLostNote()
{
    return QStringLiteral("The transaction you began was rolled back with it.");
}

bool StatementWatch::transactionLost() const
{
    return cancelled_ && usersTransaction_ && !db_.inTransaction();
}

bool StatementWatch::step()
{
    if (cancelled_)
        return true;
    if (shown_) {
        cancelled_ = stopOnCancel(sheet_ && sheet_->Pulse());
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
    cancelled_ = stopOnCancel(sheet_->Busy(text_));
    return cancelled_;
}

bool StatementWatch::stopOnCancel(bool pressed)
{
    if (!pressed)
        return false;
    if (!usersTransaction_ || !db_.isWriting())
        return true;
    // Stopping a statement that writes would take every change since the user's
    // BEGIN with it, which only the user may decide.
    QWidget* parent = sheet_ ? static_cast<QWidget*>(sheet_.data()) : window_.data();
    const QString explanation =
        QStringLiteral("It changes data inside the transaction you began. Stopping it makes the "
                       "database roll back the whole transaction, with every change made in it "
                       "since BEGIN.");
    if (dialogs().question(parent, QStringLiteral("Stop the statement?"), explanation))
        return true;
    // The statement runs on; the sheet would answer that press again and again,
    // so it forgets it, and Cancel stays for a change of mind.
    if (sheet_)
        sheet_->forgetCancel();
    return false;
}
