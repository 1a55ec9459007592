#include "app/windowerrorlog.h"

#include "app/databasenamesource.h"
#include "app/drawing.h"
#include "app/helpers.h"
#include "app/moduleglobal.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

QPointer<WindowErrorlog> g_errorlog;

constexpr int kColumnCount = WindowErrorlog::ColStatement + 1;

// Space around a cell's text: the cells draw it 3 pixels from the left edge and
// keep 2 free at the right, and a pixel more keeps the last letter clear.
constexpr int kTextPadding = 6;

// The list with its visible columns sized to their contents: the database, error
// and method columns as wide as their widest text or heading, the description
// taking what is left.
class ErrorList : public QTableWidget
{
public:
    explicit ErrorList(QWidget* parent) : QTableWidget(0, kColumnCount, parent) {}

    // Widens the columns for a new entry's texts; entries are never removed, so
    // the widths only grow.
    void fitEntry(const QString (&texts)[kColumnCount])
    {
        const QFontMetrics metrics(font());
        for (int c = 0; c <= WindowErrorlog::ColMethod; ++c)
            contents_[c] = std::max(contents_[c], metrics.horizontalAdvance(texts[c]) + kTextPadding);
        layoutColumns();
    }

    void layoutColumns()
    {
        QHeaderView* header = horizontalHeader();
        auto wanted = [&](int column) { return std::max(contents_[column], header->sectionSizeHint(column)); };
        const int database = wanted(WindowErrorlog::ColDatabase);
        const int error = wanted(WindowErrorlog::ColError);
        const int method = wanted(WindowErrorlog::ColMethod);
        setColumnWidth(WindowErrorlog::ColDatabase, database);
        setColumnWidth(WindowErrorlog::ColError, error);
        setColumnWidth(WindowErrorlog::ColMethod, method);
        setColumnWidth(WindowErrorlog::ColDescription,
                       std::max(0, viewport()->width() - database - error - method));
    }

    // A double-click on the empty area below the last row.
    std::function<void()> onDoubleClickBelowRows;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTableWidget::resizeEvent(event);
        layoutColumns();
    }

    // A press below the last row keeps the selection, so that a double-click there
    // still shows the selected entry's statement.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!indexAt(event->position().toPoint()).isValid()) {
            event->accept();
            return;
        }
        QTableWidget::mousePressEvent(event);
    }

    // The view reports double-clicks on rows only.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (!indexAt(event->position().toPoint()).isValid()) {
            event->accept();
            if (event->button() == Qt::LeftButton && onDoubleClickBelowRows)
                onDoubleClickBelowRows();
            return;
        }
        QTableWidget::mouseDoubleClickEvent(event);
    }

private:
    int contents_[WindowErrorlog::ColMethod + 1] = {};
};

// Cells in the list colours: the selected-row colour lies at 70 percent
// transparency over the background, and selected rows have white text.
class ErrorCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* g, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect area = option.rect;
        g->save();
        g->fillRect(area, Einstellungen::prefColorBackground);
        if (selected) {
            QColor overlay = Einstellungen::prefColorBackgroundSelected;
            overlay.setAlphaF(0.3);
            g->fillRect(area, overlay);
        }
        // A thin line between rows.
        g->setPen(QColor(0x55, 0x55, 0x55));
        g->drawLine(area.bottomLeft(), area.bottomRight());
        g->setPen(selected ? QColor(0xFF, 0xFF, 0xFF) : Einstellungen::prefColorFont);
        g->setFont(option.font);
        g->setClipRect(area);
        // A text wider than its column ends in an ellipsis; its tooltip shows it whole.
        const QRect textArea = textAreaOf(area);
        g->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    ModuleGlobal::CellTextFitted(option.font, index.data(Qt::DisplayRole).toString(),
                                                 textArea.width()));
        g->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        return ModuleGlobal::ShowCutCellTextTip(event, view, option.rect, view->font(),
                                                index.data(Qt::DisplayRole).toString(),
                                                textAreaOf(option.rect).width());
    }

private:
    // The text stands 3 pixels in from the cell's left edge and keeps 2 free at the right.
    static QRect textAreaOf(const QRect& cell) { return cell.adjusted(3, 0, -2, 0); }
};

// Where a new log window of `size` (its frame included) covers none of the menu
// bars that the open windows show: at the bottom of `area`, else at its top, else
// just under one of the bars. Without such a place, at the bottom.
QPoint placeClearOfMenuBars(const QWidget* log, const QRect& area, const QSize& size)
{
    QList<QRect> bars;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == log || !top->isVisible())
            continue;
        for (const QMenuBar* bar : top->findChildren<QMenuBar*>())
            if (bar->isVisible())
                bars.append(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()));
    }
    const int x = area.left() + std::max(0, (area.width() - size.width()) / 2);
    QList<int> tops = {area.bottom() + 1 - size.height(), area.top()};
    for (const QRect& bar : std::as_const(bars))
        tops.append(bar.bottom() + 1);
    for (int y : std::as_const(tops)) {
        const QRect place(QPoint(x, y), size);
        if (place.top() < area.top() || place.bottom() > area.bottom())
            continue;
        if (std::none_of(bars.begin(), bars.end(), [&](const QRect& bar) { return bar.intersects(place); }))
            return place.topLeft();
    }
    return QPoint(x, std::max(area.top(), area.bottom() + 1 - size.height()));
}

QMargins frameOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

// The frame the desktop puts around the log. Until the log is decorated, its own
// frame reads as none: the frame of the main window it opens for stands in, as the
// same desktop decorates both, and at least a title bar's height above.
QMargins expectedFrame(const QWidget* log, const QWidget* near)
{
    QMargins frame = log->isVisible() ? frameOf(log) : QMargins();
    if (near && near->isVisible()) {
        const QMargins nearFrame = frameOf(near);
        frame = QMargins(std::max(frame.left(), nearFrame.left()), std::max(frame.top(), nearFrame.top()),
                         std::max(frame.right(), nearFrame.right()),
                         std::max(frame.bottom(), nearFrame.bottom()));
    }
    frame.setTop(std::max(frame.top(), log->style()->pixelMetric(QStyle::PM_TitleBarHeight)));
    return frame;
}

// Puts the log, frame and all, inside the available area of the screen that `near`
// stands on (the primary screen without one), clear of the menu bars where it can
// be. A screen too small for the log gets a smaller log.
void placeLog(QWidget* log, const QWidget* near)
{
    QScreen* screen = near ? near->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = expectedFrame(log, near);
    log->resize(log->size().boundedTo(area.size().shrunkBy(frame)).expandedTo(log->minimumSize()));
    log->move(placeClearOfMenuBars(log, area, log->size().grownBy(frame)));
}

} // namespace

WindowErrorlog* WindowErrorlog::instance()
{
    if (!g_errorlog) {
        g_errorlog = new WindowErrorlog;
        // The platform's default place is the top left corner, over the menu bar
        // of a main window there. The failure comes from the window the user works
        // in: the log opens on its screen.
        const QWidget* active = QApplication::activeWindow();
        placeLog(g_errorlog, active);
        g_errorlog->show();
        // Shown, the log may know its own frame by now.
        placeLog(g_errorlog, active);
    }
    return g_errorlog;
}

bool WindowErrorlog::exists() { return !g_errorlog.isNull(); }

WindowErrorlog::WindowErrorlog()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("WindowErrorlog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Error log"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(800, 140);

    auto* list = new ErrorList(this);
    list->onDoubleClickBelowRows = [this] { ListboxErrors_DoubleClick(); };
    list_ = list;
    list_->setObjectName(QStringLiteral("ListboxErrors"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Database"), QStringLiteral("Error"),
                                      QStringLiteral("Description"), QStringLiteral("Method")});
    for (int c = ColMethod + 1; c < kColumnCount; ++c)
        list_->setColumnHidden(c, true);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setMinimumSectionSize(1);
    list_->verticalHeader()->setDefaultSectionSize(18);
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list_->horizontalHeader()->setStretchLastSection(false);
    list_->horizontalHeader()->setSortIndicatorShown(false);
    list_->setSortingEnabled(false);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setFont(QFont(QStringLiteral("Arial"), 11));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setDragEnabled(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setAttribute(Qt::WA_MacShowFocusRect, false);
    list_->setItemDelegate(new ErrorCellDelegate(list_));
    // The area below the last entry in the list background as well.
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, Einstellungen::prefColorBackground);
    list_->setPalette(palette);
    connect(list_, &QTableWidget::doubleClicked, this, [this] { ListboxErrors_DoubleClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
}

WindowErrorlog::~WindowErrorlog() = default;

void WindowErrorlog::ShowMe(const DatabaseNameSource* source, int code, const QString& message,
                            const QString& place, const QString& statement)
{
    const QString texts[kColumnCount] = {source ? source->GetDatabaseName() : QString(),
                                         QString::number(code), message, place,
                                         {}, {}, {}, {}, {}, {}, statement};
    const bool first = list_->rowCount() == 0;
    list_->insertRow(0);
    for (int c = 0; c < kColumnCount; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        list_->setItem(0, c, item);
    }
    static_cast<ErrorList*>(list_)->fitEntry(texts);
    // A new log stands on the screen of the main window whose failure it shows.
    if (first)
        if (const auto* window = dynamic_cast<const QWidget*>(source))
            placeLog(this, window->window());
}

void WindowErrorlog::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the log, as it does any tool window of the desktop.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WindowErrorlog::ListboxErrors_DoubleClick()
{
    int top = -1;
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes())
        if (top < 0 || index.row() < top)
            top = index.row();
    if (top < 0)
        return;
    const QTableWidgetItem* item = list_->item(top, ColStatement);
    const QString statement = item ? item->text() : QString();
    if (statement.isEmpty())
        return;
    ModuleGlobal::ALERT(nullptr, statement, QString());
}
