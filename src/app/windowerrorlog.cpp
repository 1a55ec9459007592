#include "app/windowerrorlog.h"

#include "app/databasenamesource.h"
#include "app/helpers.h"
#include "app/moduleglobal.h"

#include <QApplication>
#include <QHeaderView>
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
        g->drawText(area.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
        g->restore();
    }
};

// Where a new log window of `size` (its frame included) covers none of the menu
// bars that the open windows show: at the bottom of the screen, else at its top,
// else just under one of the bars. Without such a place, at the bottom.
QPoint placeClearOfMenuBars(const QWidget* log, const QSize& size)
{
    const QWidget* active = QApplication::activeWindow();
    QScreen* screen = active ? active->screen() : QApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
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

} // namespace

WindowErrorlog* WindowErrorlog::instance()
{
    if (!g_errorlog) {
        g_errorlog = new WindowErrorlog;
        // The platform's default place is the top left corner, over the menu bar
        // of a main window there. The frame is not known before the window is
        // shown: allow a title bar's height for it.
        const int titleBar = g_errorlog->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        g_errorlog->move(placeClearOfMenuBars(g_errorlog, g_errorlog->size() + QSize(0, titleBar)));
        g_errorlog->show();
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
    list_->insertRow(0);
    for (int c = 0; c < kColumnCount; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        list_->setItem(0, c, item);
    }
    static_cast<ErrorList*>(list_)->fitEntry(texts);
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
