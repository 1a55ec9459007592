#include "app/windowerrorlog.h"

#include "app/databasenamesource.h"
#include "app/helpers.h"
#include "app/moduleglobal.h"

#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPointer<WindowErrorlog> g_errorlog;

constexpr int kColumnCount = WindowErrorlog::ColStatement + 1;

// The list with its visible columns sized "25%,8%,,15%" of its width: the
// description takes what is left.
class ErrorList : public QTableWidget
{
public:
    explicit ErrorList(QWidget* parent) : QTableWidget(0, kColumnCount, parent) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTableWidget::resizeEvent(event);
        const int w = viewport()->width();
        const int database = w * 25 / 100;
        const int error = w * 8 / 100;
        const int method = w * 15 / 100;
        setColumnWidth(WindowErrorlog::ColDatabase, database);
        setColumnWidth(WindowErrorlog::ColError, error);
        setColumnWidth(WindowErrorlog::ColMethod, method);
        setColumnWidth(WindowErrorlog::ColDescription, std::max(0, w - database - error - method));
    }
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

} // namespace

WindowErrorlog* WindowErrorlog::instance()
{
    if (!g_errorlog) {
        g_errorlog = new WindowErrorlog;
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

    list_ = new ErrorList(this);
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
