#include "tools/windowpragmas.h"

#include "app/drawing.h"
#include "app/moduleglobal.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/recordset.h"
#include "tools/pragmatexts.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

namespace {

const QColor kValuePill(0x74, 0x8D, 0xB4);

// A name is drawn 4 pixels into its cell and keeps 2 free at its end; a value is
// drawn in a pill.
constexpr int kNameInset = 4;

// The widths the texts of a column have to show in.
int textRoom(int column, int cellWidth)
{
    return cellWidth
           - (column == 0 ? kNameInset + 2 : ModuleGlobal::ListboxPopupTextMargins(false));
}

// A row reads as its name in white on the list colour (the selected row in its
// own, lighter colour) and its value in white on a blue-grey pill.
bool paintPragmaCell(QPainter& g, const QRect& cell, int, int column, const QString& text,
                     bool selected)
{
    if (selected)
        g.fillRect(cell, Einstellungen::prefColorBackgroundSelected);
    if (text.isEmpty())
        return false;
    if (column == 0) {
        g.setPen(QColor(0xFF, 0xFF, 0xFF));
        drawCellText(g, cell, text);
    } else {
        // A value longer than its pill ends in an ellipsis; the tooltip shows it whole.
        ModuleGlobal::ListboxDrawPopup(g, cell,
                                       ModuleGlobal::CellTextFitted(g.font(), text,
                                                                    textRoom(column, cell.width())),
                                       false, kValuePill, true);
    }
    return true;
}

// The painted cells, and over a cell whose text is cut its whole text as tooltip.
class PragmaListDelegate : public PaintedListDelegate
{
public:
    using PaintedListDelegate::PaintedListDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return PaintedListDelegate::helpEvent(event, view, option, index);
        return ModuleGlobal::ShowCutCellTextTip(event, view, option.rect, view->font(),
                                                index.data(Qt::DisplayRole).toString(),
                                                textRoom(index.column(), option.rect.width()));
    }
};

} // namespace

void WindowPragmas::ShowMe(WindowDelvorant* window)
{
    WindowPragmas sheet(window);
    sheet.listboxPragmas_->setRowCount(0);
    for (const PragmaTexts::Pragma& p : PragmaTexts::all())
        sheet.AddPragma(p.name, p.options);
    sheet.runSheet();
}

WindowPragmas::WindowPragmas(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowPragmas"), 800, 450)
{
    makeIconCanvas(8, 6);

    listboxPragmas_ = new QTableWidget(0, 2, this);
    listboxPragmas_->setObjectName(QStringLiteral("ListboxPragmas"));
    listboxPragmas_->setGeometry(149, 16, 631, 378);
    listboxPragmas_->setHorizontalHeaderLabels({QStringLiteral("Pragma"), QStringLiteral("Value")});
    setUpPaintedList(listboxPragmas_, paintPragmaCell);
    QAbstractItemDelegate* plain = listboxPragmas_->itemDelegate();
    listboxPragmas_->setItemDelegate(new PragmaListDelegate(paintPragmaCell, listboxPragmas_));
    delete plain;
    // 150 pixels for the names, or as wide as the longest name needs in this font;
    // the values take the rest.
    const QFontMetrics metrics(listboxPragmas_->font());
    int nameWidth = 150;
    for (const PragmaTexts::Pragma& p : PragmaTexts::all())
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(p.name) + kNameInset + 2);
    listboxPragmas_->setColumnWidth(0, nameWidth);
    listboxPragmas_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    listboxPragmas_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listboxPragmas_->setWordWrap(false);
    // Below the last row, the list colour as well.
    QPalette palette = listboxPragmas_->palette();
    palette.setColor(QPalette::Base, Einstellungen::prefColorBackground);
    listboxPragmas_->setPalette(palette);

    makeHelpButton(QStringLiteral("PushButton3"), QRect(20, 410, 65, 20),
                   QStringLiteral("pragma.html"));
    makeButtons(QStringLiteral("OK"), QRect(660, 410, 120, 20), QRect());
    // The viewer has no Cancel: OK alone closes it.
    PushButton2()->hide();
}

WindowPragmas::~WindowPragmas() = default;

void WindowPragmas::AddPragma(const QString& name, const QString& options)
{
    WindowDelvorant* window = DelvorantWindow();
    if (!window)
        return;
    SQLiteDatabase& db = *window->MyDatabaseSQlite;
    const QString sql = PragmaTexts::statement(name);
    RecordSetPtr rs = db.selectSQL(sql);
    if (!window->IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowPragmas.AddPragma.") + name, sql))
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

void WindowPragmas::PushButton1_Action() { closeSheet(true); }
