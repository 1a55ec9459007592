#include "tools/windowpragmas.h"

#include "app/drawing.h"
#include "app/moduleglobal.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "platform/recordset.h"
#include "tools/pragmatexts.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QUrl>

namespace {

const QUrl kPragmaReference(QStringLiteral("https://www.sqlite.org/pragma.html"));
const QColor kValuePill(0x74, 0x8D, 0xB4);

// The list draws its own rows: the list colours behind each row (the selected
// one lighter), the name in white and the value in white on a blue-grey pill.
class PragmaRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* g, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        g->fillRect(option.rect, selected ? Einstellungen::prefColorBackgroundSelected
                                          : Einstellungen::prefColorBackground);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            return;
        g->save();
        g->setFont(option.font);
        if (index.column() == 0) {
            g->setPen(QColor(0xFF, 0xFF, 0xFF));
            g->drawText(option.rect.left() + 4, option.rect.top() + 14, text);
        } else {
            ModuleGlobal::ListboxDrawPopup(*g, option.rect, text, false, kValuePill, true);
        }
        g->restore();
    }
};

} // namespace

void WindowPragmas::ShowMe(WindowDelvorant* window)
{
    WindowPragmas sheet(window);
    sheet.DelvorantWindow = window;
    sheet.listboxPragmas_->setRowCount(0);
    for (const PragmaTexts::Pragma& p : PragmaTexts::all())
        sheet.AddPragma(p.name, p.options);
    dialogs().exec(&sheet);
}

WindowPragmas::WindowPragmas(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WindowPragmas"));
    setWindowTitle(QString());
    // A sheet: no close, minimise or maximise button, and a fixed size.
    setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(800, 450);

    canvas1_ = new AppIconCanvas(this);
    canvas1_->setObjectName(QStringLiteral("Canvas1"));
    canvas1_->setGeometry(8, 6, 129, 130);
    canvas1_->setFocusPolicy(Qt::NoFocus);
    canvas1_->setAttribute(Qt::WA_TranslucentBackground);

    listboxPragmas_ = new QTableWidget(0, 2, this);
    listboxPragmas_->setObjectName(QStringLiteral("ListboxPragmas"));
    listboxPragmas_->setGeometry(149, 16, 631, 378);
    listboxPragmas_->setHorizontalHeaderLabels({QStringLiteral("Pragma"), QStringLiteral("Value")});
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(11);
    listboxPragmas_->setFont(font);
    listboxPragmas_->verticalHeader()->hide();
    listboxPragmas_->verticalHeader()->setMinimumSectionSize(1);
    listboxPragmas_->verticalHeader()->setDefaultSectionSize(20);
    listboxPragmas_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    listboxPragmas_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    listboxPragmas_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    listboxPragmas_->horizontalHeader()->setSectionsMovable(false);
    listboxPragmas_->setColumnWidth(0, 150);
    listboxPragmas_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listboxPragmas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listboxPragmas_->setSelectionMode(QAbstractItemView::SingleSelection);
    listboxPragmas_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listboxPragmas_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listboxPragmas_->setDragEnabled(false);
    listboxPragmas_->setShowGrid(false);
    listboxPragmas_->setWordWrap(false);
    listboxPragmas_->setItemDelegate(new PragmaRowDelegate(listboxPragmas_));
    // Behind the rows and below the last one, the list colour.
    QPalette palette = listboxPragmas_->palette();
    palette.setColor(QPalette::Base, Einstellungen::prefColorBackground);
    listboxPragmas_->setPalette(palette);

    pushButton3_ = new QPushButton(QStringLiteral("Help"), this);
    pushButton3_->setObjectName(QStringLiteral("PushButton3"));
    pushButton3_->setGeometry(20, 410, 65, 20);
    pushButton3_->setAutoDefault(false);

    pushButton1_ = new QPushButton(QStringLiteral("OK"), this);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setGeometry(660, 410, 120, 20);
    pushButton1_->setDefault(true);

    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(pushButton3_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
}

WindowPragmas::~WindowPragmas() = default;

void WindowPragmas::AddPragma(const QString& name, const QString& options)
{
    if (!DelvorantWindow)
        return;
    SQLiteDatabase& db = *DelvorantWindow->MyDatabaseSQlite;
    const QString sql = PragmaTexts::statement(name);
    RecordSetPtr rs = db.selectSQL(sql);
    if (!DelvorantWindow->IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowPragmas.AddPragma.") + name,
                                                   sql))
        return;
    // Of each record only the first column counts.
    QStringList firstColumns;
    for (; rs && !rs->eof(); rs->moveNext())
        firstColumns << rs->idxField(1).stringValue();

    const int row = listboxPragmas_->rowCount();
    listboxPragmas_->insertRow(row);
    listboxPragmas_->setItem(row, 0, new QTableWidgetItem(name));
    listboxPragmas_->setItem(row, 1,
                             new QTableWidgetItem(PragmaTexts::valueText(firstColumns, options)));
}

void WindowPragmas::PushButton1_Action() { accept(); }

void WindowPragmas::PushButton3_Action() { dialogs().openUrl(kPragmaReference); }

void WindowPragmas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    ModuleGlobal::DrawWindowBackground(g, width(), height());
}
