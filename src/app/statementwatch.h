#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class SQLiteDatabase;
class WindowAblaufbalken;

// Watches the statements a window runs on its connection while the watch lives,
// so that one that never ends can be stopped. Once they have run longer than
// kShowAfterMs (on the progress sheet's clock), the sheet shows over the window
// with the text and "Cancel"; a Cancel interrupts the running statement, which
// fails with code 9 (SQLITE_INTERRUPT), and so every later one until the watch
// ends. While another operation's sheet runs, or another handler already watches
// the connection, the watch shows nothing and lets the statements run: that
// operation keeps its sheet. The sheet closes and the handler goes when the
// watch ends.
// A transaction the user began (`usersTransaction`: open when the watch starts,
// and not one the caller began for the statements) is the user's work: the engine
// rolls all of it back when a statement that writes is interrupted. A Cancel
// while such a statement runs asks first; on No the statement runs on, the sheet
// keeps offering Cancel, and the next press asks again.
class StatementWatch
{
public:
    StatementWatch(QWidget* window, SQLiteDatabase& db, const QString& text, bool usersTransaction);
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    // Ends the watch before its end of life: closes the sheet, removes the handler.
    void finish();
    // Whether the user pressed Cancel and a statement was interrupted for it.
    bool cancelled() const { return cancelled_; }
    // Whether the user's transaction went with the interrupted statement.
    bool transactionLost() const;

    // How long statements run before the sheet shows.
    static constexpr qint64 kShowAfterMs = 1000;
    // Engine steps between two looks at the clock: a few microseconds' work.
    static constexpr int kSteps = 1000;

    // The note after a Cancel.
    static QString cancelledNote();
    // Added to the note's explanation when the user's transaction went with it.
    static QString transactionLostNote();

private:
    bool step();
    // Whether a press of Cancel stops the running statement.
    bool stopOnCancel(bool pressed);

    QPointer<QWidget> window_;
    SQLiteDatabase& db_;
    QString text_;
    QPointer<WindowAblaufbalken> sheet_;
    qint64 started_;
    bool installed_ = false;
    bool shown_ = false;
    bool quiet_ = false;
    bool cancelled_ = false;
    const bool usersTransaction_;
};
