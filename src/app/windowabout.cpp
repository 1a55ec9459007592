/*
 * Builds and runs a single about window with versions, a credit line and two optional links.
 * App::EditAbout asks instance() for the window, then shows and raises it; the constructor creates
 * the labels, registers the close command and fills in the version texts. g_about is the shared
 * state: closing the window deletes it, which empties the pointer, so a later call builds a fresh
 * one. Clicks on the links run through LinkLabel's callback to the MouseUp methods, which hand a
 * URL to the dialog seam.
 */
#include "app/windowabout.h"

#include "app/app.h"
#include "app/drawing.h"
#include "app/menubar.h"
#include "platform/dialogseam.h"
#include "platform/sqlitedatabase.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QUrlQuery>
#include <functional>

namespace {

// A QPointer turns null by itself when the window is destroyed, so no code here has to reset it
// after a close.
QPointer<WindowAbout> g_about;

// A label that opens its link when the mouse button is released, wherever the
// pointer is by then: the press is taken, so the release comes here.
class LinkLabel : public QLabel
{
public:
    LinkLabel(QWidget* parent, std::function<void()> open) : QLabel(parent), open_(std::move(open))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        open_();
    }

private:
    std::function<void()> open_;
};

// The labels' fonts are given in the sizes of the form, where a point is one pixel;
// pixel sizes keep the texts inside their 23-pixel frames on any screen.
void styleLabel(QLabel* label, int left, int top, int size, bool bold, bool underline, QColor colour)
{
    // With every label 336 wide at left 107, the centred texts share the window's middle: 107 +
    // 168 = 275, half of 550. A change to one of these numbers needs the others adjusted.
    label->setGeometry(left, top, 336, 23);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(size);
    font.setBold(bold);
    font.setUnderline(underline);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // The palette is copied, changed in one role and set back, so the other colours stay as they
    // were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

WindowAbout* WindowAbout::instance()
{
    if (!g_about)
        g_about = new WindowAbout;
    return g_about;
}

bool WindowAbout::exists() { return !g_about.isNull(); }

QString WindowAbout::StageWord(int stage)
{
    switch (stage) {
    case 0: return QStringLiteral("Development");
    case 1: return QStringLiteral("Alpha");
    case 2: return QStringLiteral("Beta");
    case 3: return QStringLiteral("Final");
    // An unknown stage leaves its place in VersionLine empty but keeps both spaces around it: 2,
    // 1, 0 with stage 5 and 7 ends in "2.1.0  7".
    default: return QString();
    }
}

QString WindowAbout::VersionLine(int major, int minor, int bug, int stage, int nonRelease)
{
    return QStringLiteral("SQlite Delvorant Version %1.%2.%3 %4 %5")
        .arg(major)
        .arg(minor)
        .arg(bug)
        .arg(StageWord(stage))
        .arg(nonRelease);
}

// For "App" and 2, 1, 0 the subject is "App 2.1.0". The items are gathered in a QUrlQuery first
// because setQuery replaces the whole query of the link.
QUrl WindowAbout::MailLink(const QString& address, const QString& appName, int major, int minor, int bug)
{
    QUrl link(QStringLiteral("mailto:") + address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"),
                       QStringLiteral("%1 %2.%3.%4").arg(appName).arg(major).arg(minor).arg(bug));
    query.addQueryItem(QStringLiteral("body"), QStringLiteral("")); // an empty body, not none
    link.setQuery(query);
    return link;
}

// The macro must expand to a string literal, since QStringLiteral takes nothing else.
QString WindowAbout::webAddress() { return QStringLiteral(DELVORANT_WEB_URL); }

QString WindowAbout::supportAddress() { return QStringLiteral(DELVORANT_SUPPORT_MAIL); }

WindowAbout::WindowAbout()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("WindowAbout"));
    // The window has no parent to delete it, so closing has to.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About"));
    // The size must be set before the move below, which centres by rect(). On an available area of
    // 1920 x 1040 at the origin, (959, 519) less (274, 175) puts the window at (685, 344).
    setFixedSize(550, 352);
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    const QColor black(0, 0, 0);
    const QColor linkBlue(0x00, 0x00, 0xE8);

    canvas1_ = new AppIconCanvas(this);
    canvas1_->setObjectName(QStringLiteral("Canvas1"));
    canvas1_->setGeometry(207, 11, 137, 137);

    label1_ = new QLabel(QStringLiteral("SQlite Delvorant"), this);
    styleLabel(label1_, 107, 155, 16, true, false, black);
    // Labels 2, 6 and 8 start without text; Event_Open fills them at the end of the constructor.
    label2_ = new QLabel(this);
    styleLabel(label2_, 107, 175, 12, false, false, black);
    label6_ = new QLabel(this);
    styleLabel(label6_, 107, 191, 12, false, false, black);
    label8_ = new QLabel(this);
    styleLabel(label8_, 107, 207, 12, false, false, black);
    label3_ = new QLabel(QStringLiteral("Made by the SQlite Delvorant developers"), this);
    styleLabel(label3_, 107, 234, 14, true, false, black);
    // The label is a child of this window, so the captured pointer does not outlive its target.
    label4_ = new LinkLabel(this, [this] { Label4_MouseUp(); });
    label4_->setText(webAddress());
    styleLabel(label4_, 107, 254, 14, false, true, linkBlue);
    label5_ = new LinkLabel(this, [this] { Label5_MouseUp(); });
    label5_->setText(supportAddress());
    styleLabel(label5_, 107, 274, 14, false, true, linkBlue);
    // A link whose address the build does not configure is not offered.
    label4_->setVisible(!webAddress().isEmpty());
    // An explicitly hidden child stays hidden when the window is shown. The label object exists
    // either way, so its accessor still returns a valid pointer.
    label5_->setVisible(!supportAddress().isEmpty());

    label1_->setObjectName(QStringLiteral("Label1"));
    label2_->setObjectName(QStringLiteral("Label2"));
    label3_->setObjectName(QStringLiteral("Label3"));
    label4_->setObjectName(QStringLiteral("Label4"));
    label5_->setObjectName(QStringLiteral("Label5"));
    label6_->setObjectName(QStringLiteral("Label6"));
    label8_->setObjectName(QStringLiteral("Label8"));

    AddMenuHandlers();
    // Must come after the labels are created, as it writes to them.
    Event_Open();
}

WindowAbout::~WindowAbout() = default;

void WindowAbout::AddMenuHandlers()
{
    MainMenuBar* bar = MainMenuBar::instance();
    bar->addMenuHandler(this, QStringLiteral("FileCloseWindow"), [this] { return _FileCloseWindow_Action(); });
    // The window has no menu bar of its own; the shared item's shortcut still
    // reaches it while it is in front.
    if (QAction* close = bar->action(QStringLiteral("FileCloseWindow")))
        addAction(close);
    // Escape closes it too, as it closes a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut is a child of the window and goes with it; the action's result matters only to
    // the menu handler and is dropped here.
    connect(escape, &QShortcut::activated, this, [this] { _FileCloseWindow_Action(); });
}

void WindowAbout::Event_Open()
{
    label2_->setText(VersionLine(DELVORANT_VERSION_MAJOR, DELVORANT_VERSION_MINOR, DELVORANT_VERSION_BUG,
                                 DELVORANT_VERSION_STAGE, DELVORANT_VERSION_NONRELEASE));
    label6_->setText(QStringLiteral("SQlite Library Version ") + SQLiteDatabase::libraryVersion());
    label8_->setText(QStringLiteral("Report Version 1.4.4407"));
}

// Returns true as the menu handler's result. With WA_DeleteOnClose, Qt defers the deletion to the
// event loop, so the object still exists when close() returns.
bool WindowAbout::_FileCloseWindow_Action()
{
    close();
    return true;
}

// Public, so it can be called while the label is hidden; the test keeps an empty address from
// being opened.
void WindowAbout::Label4_MouseUp()
{
    if (!webAddress().isEmpty())
        dialogs().openUrl(QUrl(webAddress()));
}

void WindowAbout::Label5_MouseUp()
{
    if (!supportAddress().isEmpty())
        dialogs().openUrl(MailLink(supportAddress(), QApplication::applicationName(), DELVORANT_VERSION_MAJOR,
                                   DELVORANT_VERSION_MINOR, DELVORANT_VERSION_BUG));
}

void WindowAbout::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    ModuleGlobal::DrawWindowBackground(g, width(), height());
}

// A new window comes hidden from instance() and an open one may lie behind others, so show, raise
// and activate are all called; show changes nothing on a window already visible.
bool App::EditAbout()
{
    WindowAbout* about = WindowAbout::instance();
    about->show();
    about->raise();
    about->activateWindow();
    return true;
}
