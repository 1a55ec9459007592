/*
 * Lets the user put together a SELECT on one table from ticked columns and condition rows, and
 * returns the statement as text. ShowMe creates the sheet, fill loads both grids, and the click,
 * key and button handlers then edit them. The grids themselves hold the user's choices: query()
 * reads them afresh each time instead of keeping a second copy. OK turns that reading into
 * SQLCommando, Cancel clears it, and ShowMe returns whatever it holds once the sheet has closed.
 */
#include "tools/windowquery.h"

#include "app/drawing.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "relations/relationrows.h"
#include "schema/fieldgrid.h"
#include "schema/sqltabpanel.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

// The query builder's form, its two lists and their handlers. The statement
// itself comes from QueryTexts.

namespace {

// The form's labels stand right-aligned before their fields.
constexpr Qt::Alignment kRightAligned = Qt::AlignRight | Qt::AlignVCenter;

// Column numbers of the condition grid. They must match the order of its header labels and of the
// cells that AddListboxRow fills in, which loops from Operator to Value.
enum QueryColumn { Operator = 0, Fieldname = 1, Comparision = 2, Value = 3 };
// Column numbers of the column list, where Imp holds the tick box. FieldName here and Fieldname
// above differ only in one capital letter and belong to different grids.
enum FieldColumn { Imp = 0, FieldName = 1, FieldType = 2 };

QPushButton* makeRowButton(QWidget* parent, const QString& name, const QString& caption,
                           const QRect& place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setFont(ModuleGlobal::ArialFont());
    button->setAutoDefault(false);
    // A click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

WindowQuery::WindowQuery(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowQuery"), 800, 450)
{
    makeButtons(QStringLiteral("OK"), {660, 410, 120, 20}, {528, 410, 120, 20});

    listboxQuery_ = new FieldGrid(this);
    listboxQuery_->setObjectName(QStringLiteral("ListboxQuery"));
    listboxQuery_->setGeometry(173, 59, 607, 126);
    setUpConditionGrid();

    label1_ = makeArialLabel(QStringLiteral("Label1"), QStringLiteral("Table Name"),
                             {154, 16, 82, 20}, kRightAligned);
    makeIconCanvas(8, 6);

    textFieldTablename_ = new QLineEdit(this);
    textFieldTablename_->setObjectName(QStringLiteral("TextFieldTablename"));
    textFieldTablename_->setGeometry(248, 16, 532, 22);
    // query() takes the table name from this field, so typing here would change the table of the
    // statement.
    textFieldTablename_->setReadOnly(true);
    // A QLineEdit cuts its text at 32767 characters unless told otherwise, and a cut name would
    // end up in the query.
    textFieldTablename_->setMaxLength(std::numeric_limits<int>::max());
    QPalette palette = textFieldTablename_->palette();
    palette.setColor(QPalette::Base, QColor(0xCD, 0xCB, 0xCE));
    textFieldTablename_->setPalette(palette);

    makeHelpButton(QStringLiteral("PushButton3"), {20, 410, 65, 20},
                   QStringLiteral("lang_select.html"));

    bevelButtonDeleteRecord_ = makeRowButton(this, QStringLiteral("BevelButtonDeleteRecord"),
                                             QStringLiteral("-"), {154, 95, 20, 20});
    bevelButtonNewRecord_ = makeRowButton(this, QStringLiteral("BevelButtonNewRecord"),
                                          QStringLiteral("+"), {154, 75, 20, 20});
    connect(bevelButtonDeleteRecord_, &QPushButton::clicked, this,
            [this] { BevelButtonDeleteRecord_Action(); });
    connect(bevelButtonNewRecord_, &QPushButton::clicked, this,
            [this] { BevelButtonNewRecord_Action(); });

    listboxFields_ = new FieldGrid(this);
    listboxFields_->setObjectName(QStringLiteral("ListboxFields"));
    listboxFields_->setGeometry(173, 211, 607, 176);
    setUpColumnList();

    label2_ = makeArialLabel(QStringLiteral("Label2"), QStringLiteral("Show Fields"),
                             {154, 188, 85, 20}, kRightAligned);
}

WindowQuery::~WindowQuery() = default;

void WindowQuery::setUpConditionGrid()
{
    FieldGrid* list = listboxQuery_;
    list->setColumnCount(4);
    list->setHorizontalHeaderLabels({QStringLiteral("Operator"), QStringLiteral("Fieldname"),
                                     QStringLiteral("Comparision"), QStringLiteral("Value")});
    setUpPaintedList(list, [this](QPainter& g, const QRect& cell, int row, int column,
                                  const QString& text, bool) {
        return ListboxQuery_CellTextPaint(g, cell, row, column, text);
    });
    // Four columns of equal width.
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The handler's return value is dropped here, while the key handler's below is passed on to
    // the grid.
    list->onCellClick = [this](int row, int column, int x, int y) {
        ListboxQuery_CellClick(row, column, x, y);
    };
    list->onKeyDown = [this](const QString& key) { return ListboxQuery_KeyDown(key); };
}

void WindowQuery::setUpColumnList()
{
    FieldGrid* list = listboxFields_;
    list->setColumnCount(3);
    list->setHorizontalHeaderLabels(
        {QStringLiteral("Imp."), QStringLiteral("Fieldname"), QStringLiteral("Fieldtype")});
    setUpPaintedList(list, [this](QPainter& g, const QRect& cell, int, int column,
                                  const QString& text, bool) {
        return ListboxFields_CellTextPaint(g, cell, column, text);
    });
    // "35,,130": the name takes what the tick and the type leave.
    list->horizontalHeader()->setSectionResizeMode(FieldName, QHeaderView::Stretch);
    list->setColumnWidth(Imp, 35);
    list->setColumnWidth(FieldType, 130);
    list->onCellAction = [this](int row, int column) { ListboxFields_CellAction(row, column); };
}

QString WindowQuery::ShowMe(WindowDelvorant* window, const QString& table, QueryTexts::Query* built)
{
    WindowQuery dialog(window);
    dialog.fill(table);
    dialog.runSheet();
    // An empty statement counts as cancelled, so the caller gets a default Query and not the
    // choices left in the grids. Otherwise query() can still read them, because the dialog lives
    // until this method returns. A null `built` is allowed.
    if (built)
        *built = dialog.SQLCommando.isEmpty() ? QueryTexts::Query() : dialog.query();
    return dialog.SQLCommando;
}

void WindowQuery::fill(const QString& table)
{
    textFieldTablename_->setText(table);
    SQLCommando.clear();
    listboxQuery_->setRowCount(0);
    ArrayComparisions.reset();
    for (const QString& name : QueryTexts::comparisonNames())
        ArrayComparisions.append(name);
    // The order matters: AddListboxRow takes its starting values from ArrayFields and
    // ArrayComparisions, so both have to be filled before it runs.
    LoadFieldsArray(table);
    LoadSelectedFields(table);
    AddListboxRow();
}

void WindowQuery::LoadFieldsArray(const QString& table)
{
    // Emptied before the early returns, so that a failed read leaves no names from another table
    // behind.
    ArrayFields.reset();
    WindowDelvorant* w = DelvorantWindow();
    if (!w)
        return;
    SQLiteDatabase& db = *w->MyDatabaseSQlite;
    RecordSetPtr rs = db.fieldSchema(w->GetTableWithQuotes(table));
    // The error check comes before the null test, so a failed read goes through the window's error
    // handling first and is not simply taken for a table without fields.
    if (!w->IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowQuery.LoadFieldsArray"),
                                     QStringLiteral("FieldSchema(") + table + QLatin1Char(')')))
        return;
    if (!rs)
        return;
    for (; !rs->eof(); rs->moveNext())
        ArrayFields.append(RelationRows::shownFieldName(rs->idxField(1).stringValue()));
    rs->close();
}

// Appends a condition with starting values: entry 1 of the fields and of the comparisons, and an
// empty value. The row that becomes row 0 gets no operator, each later one gets "AND".
void WindowQuery::AddListboxRow()
{
    FieldGrid* list = listboxQuery_;
    // Holds back the list's own signals, such as itemChanged, until the method returns. The view
    // still updates, because it listens to the model.
    const QSignalBlocker quiet(list);
    const int row = list->rowCount();
    const QStringList cells = {row == 0 ? QString() : QStringLiteral("AND"), ArrayFields.at(1),
                               ArrayComparisions.at(1), QString()};
    list->insertRow(row);
    for (int column = Operator; column <= Value; ++column) {
        auto* item = new QTableWidgetItem(cells.at(column));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Only the value is typed; the other three cells change through the menus in
        // ListboxQuery_CellClick.
        if (column == Value)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        list->setItem(row, column, item);
    }
}

// Chooses the way of editing by column: a menu for the operator, field and comparison, a text
// editor for the value. The click position is not used.
bool WindowQuery::ListboxQuery_CellClick(int row, int column, int, int)
{
    FieldGrid* list = listboxQuery_;
    switch (column) {
    case Operator:
        // The first row's operator is never read: it offers nothing to choose.
        if (row != 0)
            list->popupCellMenu(row, column, {QStringLiteral("And"), QStringLiteral("Or")});
        break;
    case Fieldname:
        list->popupCellMenu(row, column, ArrayFields.entries());
        break;
    case Comparision:
        list->popupCellMenu(row, column, ArrayComparisions.entries());
        break;
    case Value:
        list->editCell(row, column);
        break;
    default:
        break;
    }
    return false;
}

bool WindowQuery::ListboxQuery_KeyDown(const QString& key)
{
    // This may remove the first row too. The next one then moves up with its "AND", which does no
    // harm as the first row's operator is not read; once the grid is empty, "+" starts again with
    // a blank operator.
    return listboxQuery_->removeSelectedRowOnKey(key);
}

void WindowQuery::BevelButtonDeleteRecord_Action()
{
    // "-" keeps the first condition: only Backspace or Delete remove that one.
    const int row = listboxQuery_->selectedRow();
    // Zero is the first row, and a negative number names no row at all; both only beep.
    if (row <= 0) {
        dialogs().beep();
        return;
    }
    listboxQuery_->removeRow(row);
}

void WindowQuery::BevelButtonNewRecord_Action() { AddListboxRow(); }

bool WindowQuery::ListboxQuery_CellTextPaint(QPainter& g, const QRect& cell, int, int column,
                                             const QString& text)
{
    if (text.isEmpty())
        return false;
    // Values are set apart in bold white; the other columns share the grid's common text painting.
    if (column == Value) {
        QFont bold = g.font();
        bold.setBold(true);
        g.setFont(bold);
        g.setPen(Qt::white);
        drawCellText(g, cell, text);
        return true;
    }
    FieldGrid::paintTextCell(g, cell, text, true);
    return true;
}

void WindowQuery::LoadSelectedFields(const QString& table)
{
    WindowDelvorant* w = DelvorantWindow();
    if (!w)
        return;
    const QString fields = w->DatabaseFieldsMaster(table, false);
    // A table without columns, or one whose columns could not be read, lists none.
    if (fields.isEmpty())
        return;
    FieldGrid* list = listboxFields_;
    const QSignalBlocker quiet(list);
    // Each line holds a name and a type with a tab between them, and a carriage return separates
    // the lines. For example, id, tab, INTEGER, return, name, tab, TEXT gives two rows: id with
    // INTEGER and name with TEXT. A line without a tab becomes a name with an empty type.
    for (const QString& line : fields.split(QLatin1Char('\r'))) {
        list->appendEmptyRow({FieldName, FieldType});
        const int row = list->rowCount() - 1;
        // Every column starts ticked, so an untouched list selects them all.
        list->item(row, Imp)->setCheckState(Qt::Checked);
        list->item(row, FieldName)->setText(line.section(QLatin1Char('\t'), 0, 0));
        list->item(row, FieldType)->setText(line.section(QLatin1Char('\t'), 1, 1));
        // The names and types are shown, not typed.
        for (int column : {FieldName, FieldType})
            list->item(row, column)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

bool WindowQuery::ListboxFields_CellTextPaint(QPainter& g, const QRect& cell, int column,
                                              const QString& text)
{
    if (column == FieldName || column == FieldType)
        ModuleGlobal::ListboxDrawPopup(g, cell, text, false, QColor(0x74, 0x8D, 0xB4),
                                       listboxFields_->isEnabled());
    return true;
}

void WindowQuery::ListboxFields_CellAction(int row, int column)
{
    if (column != Imp)
        return;
    FieldGrid* list = listboxFields_;
    // Read before any box is changed below, since this state is what gets spread. With four rows,
    // Option-click that unticks row 2 also unticks rows 1 and 3, and row 0 stays ticked.
    const bool ticked = list->cellChecked(row, Imp);
    // Option-click spreads the clicked box's new state over every other column;
    // the first column is always listed.
    if (QGuiApplication::keyboardModifiers() & Qt::AltModifier) {
        for (int r = 1; r < list->rowCount(); ++r)
            list->setCellChecked(r, Imp, ticked);
        list->setCellChecked(0, Imp, true);
    }
    // Covers the plain click as well: unticking the first box is undone at once.
    if (row == 0)
        list->setCellChecked(0, Imp, true);
}

// Takes a snapshot of the form in row order. Rows are copied as they stand, including the first
// row's operator and conditions with an empty value.
QueryTexts::Query WindowQuery::query() const
{
    QueryTexts::Query q;
    q.table = textFieldTablename_->text();
    const FieldGrid* fields = listboxFields_;
    // Counts all columns, ticked or not, so it can be compared with the number of ticked ones: 3
    // of 3 means the whole table.
    q.columnCount = fields->rowCount();
    for (int row = 0; row < fields->rowCount(); ++row)
        if (fields->cellChecked(row, Imp))
            q.tickedColumns << fields->cellText(row, FieldName);
    const FieldGrid* conditions = listboxQuery_;
    for (int row = 0; row < conditions->rowCount(); ++row)
        q.conditions.append({conditions->cellText(row, Operator),
                             conditions->cellText(row, Fieldname),
                             conditions->cellText(row, Comparision),
                             conditions->cellText(row, Value)});
    return q;
}

QString WindowQuery::GetSelectedFieldnames() const
{
    // Uses the same snapshot and quoting as the full statement in PushButton1_Action, but yields
    // only its column part.
    return QueryTexts::columnPart(query(), quoteThrough(DelvorantWindow()));
}

void WindowQuery::PushButton1_Action()
{
    // A value still being typed is in the open editor and not yet in its cell. Without this step
    // query() would read the cell's old text.
    listboxQuery_->commitOpenEditor();
    SQLCommando = QueryTexts::selectStatement(query(), quoteThrough(DelvorantWindow()));
    closeSheet(true);
}

void WindowQuery::PushButton2_Action()
{
    // The empty text is what tells ShowMe that the sheet was cancelled, so it is set before the
    // base class handles the button.
    SQLCommando.clear();
    DialogFrame::PushButton2_Action();
}
