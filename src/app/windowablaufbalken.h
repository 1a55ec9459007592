#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress sheet of long operations. They run on the event loop, the only
// thread, and follow one protocol:
//   WindowAblaufbalken::instance()->ShowMe(mainWindow or nullptr, offerCancel);
//   per step: if (WindowAblaufbalken::instance()->Update(text, maximum, value)) stop;
//   at the end, also after a cancel or a failure: WindowAblaufbalken::instance()->close();
// The sheet is window-modal over its main window, application-modal without one.
//
// ShowMe and Update let pending events through, the click on "Cancel" among them,
// but also any other command. While a sheet runs, nothing may close the window
// under it, start a second operation on that window's connection or quit the
// application, because each of those would free the connection under the running
// operation: those paths ask isRunning() and refuse, or defer with whenIdle().
// There is one sheet in the process, so a second operation anywhere waits too:
// an operation starts its sheet with begin(), which refuses while another runs,
// since taking over the running sheet would close it under that operation.
class WindowAblaufbalken : public QWidget
{
    Q_OBJECT

public:
    // The sheet that exists, else a new one, not yet shown and not cancelled.
    static WindowAblaufbalken* instance();
    // Starts an operation's sheet: shows it over `parent` as ShowMe does and
    // answers it. While another operation's sheet runs, that operation keeps it:
    // nothing is shown, the user hears a beep, and the answer is nullptr.
    static WindowAblaufbalken* begin(QWidget* parent, bool showCancel);
    // Whether an operation's sheet runs anywhere; if so, the user hears a beep.
    // Commands that ask the user before their work begins call it first.
    static bool refuseWhileRunning();
    // Whether a sheet is shown and not yet closed: over `window` (the main window
    // that holds it) when one is given, else at all.
    static bool isRunning(const QWidget* window = nullptr);
    // Calls `fn` from the event loop once no sheet runs (soon, when none runs now).
    // Nothing is called when `context` is gone by then.
    static void whenIdle(QObject* context, std::function<void()> fn);

    // Shows the sheet over `parent` (window-modal) or on its own (application-modal),
    // with an empty status line, the bar indeterminate and "Cancel" shown or hidden,
    // and lets events through so that it is drawn. An earlier cancel stays.
    void ShowMe(QWidget* parent, bool showCancel);
    // Shows the status line and the bar's maximum and value (maximum 0: indeterminate),
    // redraws them, lets pending events through for a moment and answers whether the
    // user has pressed "Cancel" since this sheet was created.
    bool Update(const QString& text, int maximum, int value);
    // Busy mode, for work that reports no steps of its own (an engine call that
    // runs until it is done): Busy shows the status line over an indeterminate
    // bar and has it drawn; Pulse, called as often as the work allows (an engine
    // progress handler), lets the bar and the wheel move at most every
    // kPulseMs, and lets events through as Update does. Both answer whether
    // the user has pressed "Cancel".
    bool Busy(const QString& text);
    bool Pulse();
    static constexpr int kPulseMs = 50;
    // The clock Pulse reads, in milliseconds; an empty function sets back the
    // steady clock of the machine. Tests drive a clock of their own.
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);
    // The time on that clock, for work that decides by it when to show the sheet.
    static qint64 clockMs();

    // Closes the sheet when the operation ends; the sheet is gone afterwards. Any
    // other close (the window system, a key, closing all windows) is refused.
    bool close();

    bool Abgebrochen() const { return abgebrochen_; }
    // Forgets a press of "Cancel" that the operation asked about and declined:
    // the work goes on, Cancel stays offered, and the next press counts anew.
    void forgetCancel() { abgebrochen_ = false; }

    QLabel* Label1() const { return label1_; }
    QProgressBar* ProgressBar1() const { return progressBar1_; }
    QWidget* ProgressWheel1() const { return progressWheel1_; }
    QPushButton* PushButton1() const { return pushButton1_; }

    void PushButton1_Action();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    WindowAblaufbalken();
    ~WindowAblaufbalken() override;
    void finish();

    QLabel* label1_;
    QProgressBar* progressBar1_;
    QWidget* progressWheel1_;
    QPushButton* pushButton1_;
    QPointer<QWidget> mainWindow_;
    bool abgebrochen_ = false;
    bool running_ = false;
    bool closing_ = false;
    qint64 pulsedAt_ = -1; // not yet pulsed
};
