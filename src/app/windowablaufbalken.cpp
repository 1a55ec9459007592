/*
 * Shows one progress sheet for a long operation and tells the operation whether Cancel was
 * pressed, all on the event loop's thread. The operation starts through begin() or ShowMe(), then
 * calls Update(), or Busy() and Pulse(); these process events, so a click is noticed while the
 * work goes on. A click sets only a flag, and the operation stops itself when it reads the answer.
 * close() leads through closeEvent() to finish(), which gives up the shared sheet pointer and
 * queues the callbacks that whenIdle() collected.
 */
#include "app/windowablaufbalken.h"

#include "app/drawing.h"
#include "platform/dialogseam.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <utility>
#include <vector>

namespace {

// Becomes null by itself when the sheet is destroyed, for example along with its main window;
// finish() clears it earlier, so a closed sheet awaiting deletion is not handed out again.
QPointer<WindowAblaufbalken> g_sheet;

struct Waiting
{
    // Tracked weakly: a context destroyed during the operation turns null here, and runSoon() then
    // drops the callback.
    QPointer<QObject> context;
    std::function<void()> fn;
};
std::vector<Waiting> g_waiting;

WindowAblaufbalken::Clock g_clock;

qint64 now()
{
    if (g_clock)
        return g_clock();
    // Starts at the first call, so times count from there and 0 is a valid reading; this is why
    // pulsedAt_ uses -1 for "not yet".
    static const QElapsedTimer steady = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return steady.elapsed();
}

// Queues the callback instead of calling it, so it never runs inside finish() or whenIdle(). As
// the timer's context, the object also cancels the call if it dies before the timer fires.
void runSoon(const Waiting& w)
{
    if (w.context)
        QTimer::singleShot(0, w.context.data(), w.fn);
}

// A small spinning wheel: twelve spokes fading behind the leading one.
class ProgressWheel : public QWidget
{
public:
    explicit ProgressWheel(QWidget* parent) : QWidget(parent)
    {
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            // Twelve steps of 80 ms make one turn in 960 ms.
            step_ = (step_ + 1) % 12;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        const double outer = std::min(width(), height()) / 2.0;
        for (int i = 0; i < 12; ++i) {
            // Steps since this spoke led: with step_ 2, spoke 2 has age 0 and alpha 255, spoke 1
            // age 1 and alpha 237, spoke 3 age 11 and alpha 57. Adding 12 keeps the remainder from
            // going negative.
            const int age = (step_ - i + 12) % 12;
            p.setPen(QPen(QColor(0x40, 0x40, 0x40, 255 - age * 18), outer / 4.0, Qt::SolidLine,
                          Qt::RoundCap));
            p.save();
            p.rotate(i * 30.0);
            p.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer * 0.85));
            p.restore();
        }
    }

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace

WindowAblaufbalken* WindowAblaufbalken::instance()
{
    if (!g_sheet)
        g_sheet = new WindowAblaufbalken;
    return g_sheet;
}

void WindowAblaufbalken::setClock(Clock clock) { g_clock = std::move(clock); }

qint64 WindowAblaufbalken::clockMs() { return now(); }

WindowAblaufbalken* WindowAblaufbalken::begin(QWidget* parent, bool showCancel)
{
    if (refuseWhileRunning())
        return nullptr;
    WindowAblaufbalken* sheet = instance();
    sheet->ShowMe(parent, showCancel);
    return sheet;
}

bool WindowAblaufbalken::refuseWhileRunning()
{
    if (!isRunning())
        return false;
    dialogs().beep();
    return true;
}

bool WindowAblaufbalken::isRunning(const QWidget* window)
{
    if (!g_sheet || !g_sheet->running_)
        return false;
    // A child widget counts as its top-level window. Once the main window is gone, the answer for
    // a given window is false.
    return !window || (g_sheet->mainWindow_ && g_sheet->mainWindow_ == window->window());
}

void WindowAblaufbalken::whenIdle(QObject* context, std::function<void()> fn)
{
    Waiting w{context, std::move(fn)};
    if (isRunning())
        g_waiting.push_back(std::move(w));
    else
        runSoon(w);
}

WindowAblaufbalken::WindowAblaufbalken()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WindowAblaufbalken"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setFixedSize(518, 104);

    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(41, 13, 457, 20);
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);
    QPalette palette = label1_->palette();
    palette.setColor(QPalette::WindowText, QColor(0x28, 0x2B, 0x63));
    label1_->setPalette(palette);
    label1_->setTextInteractionFlags(Qt::NoTextInteraction);

    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setGeometry(20, 41, 478, 20);
    progressBar1_->setTextVisible(false);
    progressBar1_->setRange(0, 0);

    progressWheel1_ = new ProgressWheel(this);
    progressWheel1_->setObjectName(QStringLiteral("ProgressWheel1"));
    progressWheel1_->setGeometry(20, 16, 16, 16);

    pushButton1_ = new QPushButton(QStringLiteral("Cancel"), this);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setGeometry(383, 73, 117, 20);
    pushButton1_->setAutoDefault(false);
    pushButton1_->setDefault(false);
    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    setTabOrder(progressBar1_, pushButton1_);
}

// Covers a sheet destroyed without close(), as when its main window is deleted: callbacks still
// waiting are queued here too.
WindowAblaufbalken::~WindowAblaufbalken() { finish(); }

void WindowAblaufbalken::ShowMe(QWidget* parent, bool showCancel)
{
    pushButton1_->setVisible(showCancel);
    label1_->setText(QString());
    progressBar1_->setMaximum(0);
    progressBar1_->setValue(0);

    QWidget* mainWindow = parent ? parent->window() : nullptr;
    // The flags are passed again because setParent() without them would turn the sheet into a
    // plain child embedded in the main window.
    if (parentWidget() != mainWindow)
        setParent(mainWindow, windowFlags()); // hides the sheet
    mainWindow_ = mainWindow;
    const Qt::WindowModality modality = mainWindow ? Qt::WindowModal : Qt::ApplicationModal;
    if (windowModality() != modality) {
        hide(); // modality takes effect at the next show
        setWindowModality(modality);
    }

    // Like a sheet: at the top of the main window, else in the middle of the screen.
    if (mainWindow) {
        const QRect frame = mainWindow->geometry();
        // Centred across the width: a window at x 100, 1000 wide, puts the 518-wide sheet at 100 +
        // 482 / 2 = 341.
        move(frame.x() + (frame.width() - width()) / 2, frame.y());
    } else if (QScreen* screen = QApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // Set before events are processed below, so a command arriving among them already finds
    // isRunning() true.
    running_ = true;
    show();
    QApplication::processEvents(QEventLoop::AllEvents, 100);
}

bool WindowAblaufbalken::Update(const QString& text, int maximum, int value)
{
    label1_->setText(text);
    progressBar1_->setMaximum(maximum);
    progressBar1_->setValue(value);
    // Painted at once, because the 5 ms of event processing below need not reach a queued paint.
    label1_->repaint();
    progressBar1_->repaint();
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    // Read after the events, so a click handled in this very step is reported.
    return abgebrochen_;
}

bool WindowAblaufbalken::Busy(const QString& text)
{
    // Counts as a pulse, so the next Pulse() processes events only after more than kPulseMs.
    pulsedAt_ = now();
    return Update(text, 0, 0);
}

bool WindowAblaufbalken::Pulse()
{
    const qint64 at = now();
    // With the last pulse at 200, a call at 250 returns at once and one at 251 goes on. This keeps
    // frequent calls cheap.
    if (pulsedAt_ >= 0 && at - pulsedAt_ <= kPulseMs)
        return abgebrochen_;
    // Stored before events run, so a Pulse() reached from one of them returns early instead of
    // processing events again.
    pulsedAt_ = at;
    // The indeterminate bar and the wheel move on timers of their own, which run
    // while events are let through.
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    return abgebrochen_;
}

void WindowAblaufbalken::PushButton1_Action() { abgebrochen_ = true; }

void WindowAblaufbalken::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    ModuleGlobal::DrawWindowBackground(g, width(), height());
}

bool WindowAblaufbalken::close()
{
    // Lets closeEvent(), which QWidget::close() calls before returning, tell this close from one
    // outside. Resetting the flag afterwards is valid because WA_DeleteOnClose deletes the sheet
    // later, not within the call.
    closing_ = true;
    const bool closed = QWidget::close();
    closing_ = false;
    return closed;
}

void WindowAblaufbalken::closeEvent(QCloseEvent* event)
{
    // Only the running operation closes its sheet; a close from outside would leave
    // the operation running without it.
    if (!closing_) {
        event->ignore();
        return;
    }
    event->accept();
    // Done now rather than in the destructor, so a new operation can begin as soon as close()
    // returns.
    finish();
}

void WindowAblaufbalken::finish()
{
    // A closed sheet is deleted later, when events are let through next; that may
    // be inside the next operation's ShowMe. That operation gets a new sheet.
    if (g_sheet == this)
        g_sheet.clear();
    if (!running_ && g_waiting.empty())
        return;
    running_ = false;
    // Whoever waited for the operation to end may go on now.
    std::vector<Waiting> waiting;
    // Empties the shared list first, so a callback registered later starts a new list and none is
    // queued twice.
    waiting.swap(g_waiting);
    for (const Waiting& w : waiting)
        runSoon(w);
}
