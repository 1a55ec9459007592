/*
 * Builds the frame of a fixed-size sheet and carries its buttons' clicks to the virtual actions of
 * the derived dialog. A click on the default button first writes open FieldGrid editors into their
 * cells, then runs PushButton1_Action; Cancel and Escape both arrive at PushButton2_Action, and
 * closeSheet is where the sheet ends. The free functions prepare the controls placed on such a
 * sheet: name fields, SQL editors and painted lists. A painted list gets a PaintedListDelegate,
 * which draws background, selection and check box itself and leaves the text to a function given
 * by the dialog.
 */
#include "schema/dialogframe.h"

#include "app/drawing.h"
#include "app/helpers.h"
#include "app/moduleglobal.h"
#include "controls/textareacode.h"
#include "database/sqltext.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "schema/fieldgrid.h"
#include "schema/tabletexts.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace {

// The frame's buttons take the focus by Tab, never from a click: clicking OK
// leaves it in the field the user was typing in, as Return does, so that field's
// lost-focus handler (the name fields clean their text there) does not run and
// OK reads the text as typed.
constexpr Qt::FocusPolicy kButtonFocus = Qt::TabFocus;

} // namespace

// The page is appended unchanged to a base that already ends in a slash, so it is passed without a
// leading one.
QUrl sqliteDocumentationPage(const QString& page)
{
    return QUrl(QStringLiteral("https://www.sqlite.org/") + page);
}

// The window is both the Qt parent, which deletes the dialog with itself, and the guarded pointer
// that DelvorantWindow reads.
DialogFrame::DialogFrame(WindowDelvorant* window, const QString& objectName, int width,
                         int height)
    : QDialog(window), delvorantWindow_(window)
{
    setObjectName(objectName);
    setWindowTitle(QString());
    // A sheet: no close, minimise or maximise button, and a fixed size.
    setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(width, height);
}

DialogFrame::~DialogFrame() = default;

WindowDelvorant* DialogFrame::DelvorantWindow() const { return delvorantWindow_.data(); }

void DialogFrame::makeIconCanvas(int left, int top)
{
    canvas1_ = new AppIconCanvas(this);
    canvas1_->setObjectName(QStringLiteral("Canvas1"));
    canvas1_->setGeometry(left, top, 129, 130);
    canvas1_->setFocusPolicy(Qt::NoFocus);
    canvas1_->setAttribute(Qt::WA_TranslucentBackground);
}

// Cancel is created before the default button, which also puts it first in the Tab order, since Qt
// chains widgets in the order they are created.
void DialogFrame::makeButtons(const QString& defaultCaption, const QRect& defaultPlace,
                              const QRect& cancelPlace)
{
    pushButton2_ = new QPushButton(QStringLiteral("Cancel"), this);
    pushButton2_->setObjectName(QStringLiteral("PushButton2"));
    pushButton2_->setGeometry(cancelPlace);
    // A dialog's push buttons are auto-default unless told otherwise, and would then answer Return
    // while focused. With this off, Return on a focused Cancel still goes to the default button;
    // Space presses Cancel.
    pushButton2_->setAutoDefault(false);
    pushButton2_->setFocusPolicy(kButtonFocus);

    pushButton1_ = new QPushButton(defaultCaption, this);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setGeometry(defaultPlace);
    pushButton1_->setDefault(true);
    pushButton1_->setFocusPolicy(kButtonFocus);

    // Nor does a cell being edited lose the focus to OK: what its editor holds is
    // written into the cell first, so that it counts.
    connect(pushButton1_, &QPushButton::clicked, this, [this] {
        // FieldGrid has no meta-object of its own: findChildren would take any list for one.
        for (QTableWidget* list : findChildren<QTableWidget*>())
            if (auto* grid = dynamic_cast<FieldGrid*>(list))
                grid->commitOpenEditor();
        // Comes after the commits, so an override reads the cells with the last typed text in
        // them.
        PushButton1_Action();
    });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

// The label belongs to the dialog as its child, so callers keep the pointer only to change it and
// never delete it. The place is in dialog coordinates.
QLabel* DialogFrame::makeArialLabel(const QString& objectName, const QString& text, const QRect& place,
                                    Qt::Alignment alignment)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(objectName);
    label->setGeometry(place);
    label->setAlignment(alignment);
    label->setFont(ModuleGlobal::ArialFont());
    return label;
}

QComboBox* DialogFrame::makeArialPopup(const QString& objectName, const QRect& place)
{
    auto* popup = new QComboBox(this);
    popup->setObjectName(objectName);
    popup->setGeometry(place);
    popup->setFont(ModuleGlobal::ArialFont());
    return popup;
}

// Needed only by dialogs that offer help; without this call helpButton() stays null. The click
// opens the page and leaves the sheet open.
void DialogFrame::makeHelpButton(const QString& objectName, const QRect& place,
                                 const QString& page)
{
    helpButton_ = new QPushButton(QStringLiteral("Help"), this);
    helpButton_->setObjectName(objectName);
    helpButton_->setGeometry(place);
    helpButton_->setAutoDefault(false);
    helpButton_->setFocusPolicy(kButtonFocus);
    // The page is captured by value because the reference passed in may be gone by the time of the
    // click.
    connect(helpButton_, &QPushButton::clicked, this,
            [page] { dialogs().openUrl(sqliteDocumentationPage(page)); });
}

void DialogFrame::runSheet() { dialogs().exec(this); }

// False means the type may be written. On true the user has already seen the message, so the
// caller only has to return without calling closeSheet.
bool DialogFrame::typeRefused(const QString& column, const QString& type)
{
    if (SqlText::isColumnType(type))
        return false;
    dialogs().message(this, QMessageBox::Warning, TableTexts::typeRefusedText(column),
                      TableTexts::typeRefusedExplanation(type));
    return true;
}

// The base class is named explicitly because reject() is overridden here to run
// PushButton2_Action, which calls this method again: a plain reject() would recurse without end.
void DialogFrame::closeSheet(bool accepted)
{
    if (accepted)
        QDialog::accept();
    else
        QDialog::reject();
}

void DialogFrame::PushButton2_Action() { closeSheet(false); }

// Goes through the virtual cancel action instead of closing directly, so a dialog that clears its
// result there does so for Escape as well.
void DialogFrame::reject() { PushButton2_Action(); }

void DialogFrame::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    ModuleGlobal::DrawWindowBackground(g, width(), height());
}

// Setting a line edit's text moves its cursor to the end and drops its undo history, so a text
// that is already usable is left alone.
void fixNameField(QLineEdit* field)
{
    const QString fixed = ModuleGlobal::FixFieldnameOrTablename(field->text());
    if (fixed != field->text())
        field->setText(fixed);
}

void setUpSqlEditor(TextAreaCode* editor)
{
    // Starts from the editor's own font, so that only family and size change.
    QFont font = editor->font();
    if (ModuleGlobal::FontInstalliert(QStringLiteral("Source Code Pro"))) {
        font.setFamily(QStringLiteral("Source Code Pro"));
        font.setPointSize(13);
    } else {
        font.setFamily(QStringLiteral("Monaco"));
        font.setPointSize(12);
    }
    editor->setFont(font);
    editor->Update();
}

PaintedListDelegate::PaintedListDelegate(TextPainter painter, QObject* parent)
    : QStyledItemDelegate(parent), painter_(std::move(painter))
{
}

// Draws the whole cell without the base class's paint, so nothing the style would add, such as a
// focus frame, appears unless it is drawn here. The option is copied and completed from the model,
// which supplies the check state and the cell's font.
void PaintedListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool selected = option.state & QStyle::State_Selected;

    // The view paints its cells with one painter; without save and restore, this cell's font, pen
    // and opacity would carry over to the next.
    painter->save();
    painter->fillRect(option.rect, Einstellungen::prefColorBackground);
    if (selected) {
        // With opaque colours, a channel of 200 in the background and 100 in the selection gives
        // 200 x 0.7 + 100 x 0.3 = 170. The opacity goes back to 1 before the check box and text
        // are drawn.
        painter->setOpacity(0.3);
        painter->fillRect(option.rect, Einstellungen::prefColorBackgroundSelected);
        painter->setOpacity(1.0);
    }

    if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        QStyleOptionViewItem check = opt;
        // The style works out the box's place from the full cell option; only the copy is narrowed
        // to it, so opt keeps the cell's rectangle.
        check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt,
                                           opt.widget);
        check.state &= ~QStyle::State_HasFocus;
        // A partly checked cell is drawn as unchecked.
        check.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, opt.widget);
    }

    const QString text = index.data(Qt::DisplayRole).toString();
    painter->setFont(opt.font);
    painter->setPen(Einstellungen::prefColorFont);
    // The empty test comes first because calling an empty std::function throws. A list without its
    // own painter thus gets the plain text.
    if (!painter_ || !painter_(*painter, option.rect, index.row(), index.column(), text, selected))
        drawCellText(*painter, option.rect, text);
    painter->restore();
}

void drawCellText(QPainter& g, const QRect& cell, const QString& text)
{
    // The y value is the baseline, not the top: in a 20-pixel row starting at 40 the text stands
    // on 54, leaving 6 pixels for descenders.
    g.drawText(cell.left() + 4, cell.top() + 14, text);
}

void setUpPaintedList(QTableWidget* list, PaintedListDelegate::TextPainter painter)
{
    list->setFont(ModuleGlobal::ArialFont(11));
    list->horizontalHeader()->setVisible(true);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->horizontalHeader()->setSectionsMovable(false);
    list->verticalHeader()->setVisible(false);
    // The vertical header is hidden but still governs the row heights, so they are set through it.
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's minimum row height (from the font) would otherwise round 20 up.
    list->verticalHeader()->setMinimumSectionSize(20);
    list->verticalHeader()->setDefaultSectionSize(20);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setDragEnabled(false);
    list->setShowGrid(false);
    // A view does not take ownership of its delegate; making the list its parent deletes the two
    // together.
    list->setItemDelegate(new PaintedListDelegate(std::move(painter), list));
}
