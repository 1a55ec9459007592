/*
 * Builds the main window's form in code and keeps its controls in position as the window is
 * resized. Small factory functions create widgets with a common look; CreateControls stores them
 * in c_ and passes those on the form area to place, which records a design rectangle and the edges
 * each one is anchored to. An event filter on the area answers its resize events by recomputing
 * every recorded widget from its design rectangle, and its paint events by drawing the background.
 * Layout has to run before CreateControls, since the area it makes is the parent of the controls.
 * The bind calls come last, when the controls exist.
 */
#include "mainwindow/windowdelvorant.h"

#include "app/drawing.h"
#include "app/menubar.h"
#include "controls/classbuttons.h"
#include "controls/customtabpaneltabs.h"
#include "controls/mysearchcontrol.h"
#include "controls/qvlistboxprinter.h"
#include "mainwindow/grids/datagrid.h"
#include "mainwindow/roundrectangle.h"
#include "mainwindow/schemalistbox.h"
#include "mainwindow/schemalistdelegate.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// The size at which the rectangles passed to place are measured. followResize spreads only what
// exceeds it, so changing either number shifts every control anchored right or bottom unless the
// rectangles are changed with it.
constexpr int kFormWidth = 1280;
constexpr int kFormHeight = 800;
constexpr int kRowHeight = 20;

const QString kChangesDatabase = QStringLiteral("This action changes the database.");

// "Arial" in the form's pixel size.
QFont arialFont(int pixelSize, bool bold = false)
{
    // Works on a copy, so the size and weight set here do not reach the application's own font
    // object.
    QFont font = ModuleGlobal::ArialFont();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// "Arial" at the size of the application's own font.
QFont arialSystemSize(bool bold)
{
    QFont font = ModuleGlobal::ArialFont();
    font.setBold(bold);
    return font;
}

// Both data grids come from here, so the upper grid and the subrecord grid look and select alike.
// The parent owns the result.
DataGrid* makeGrid(QWidget* parent, const QString& name)
{
    auto* grid = new DataGrid(parent);
    grid->setObjectName(name);
    grid->setFont(arialFont(12));
    // Together with SelectRows this lets several whole rows be selected, never single cells.
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Thin solid lines between the rows, none between the columns.
    grid->setShowGrid(false);
    grid->setHorizontalGridLines(true);
    grid->setSortingEnabled(false);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Qt honours the minimum section size in every resize mode and otherwise derives it from the
    // font. Lowering it to 1 keeps it from overriding the 20 pixel rows set next.
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Fixed rows cannot be dragged taller by the user; the columns below stay adjustable and start
    // at 120 pixels.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setDefaultSectionSize(120);
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setVisible(true);
    grid->setAttribute(Qt::WA_MacShowFocusRect, false);
    return grid;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QFont& font)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFont(font);
    // With both flags off, none of these buttons becomes the default button that Enter would
    // press.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// A plain push button with black text, 22 pixels high: the record-count, query-time
// and "Foreign Keys..." buttons.
QPushButton* makeBevelButton(QWidget* parent, const QString& name, const QString& caption)
{
    QPushButton* button = makeButton(parent, name, caption, arialFont(11));
    QPalette palette = button->palette();
    // Only the active and inactive groups turn black. The disabled group keeps its own colour, so
    // a disabled button such as "Foreign Keys..." can still be told apart.
    palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
    button->setPalette(palette);
    button->setCheckable(false);
    return button;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(arialFont(10));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without wrapping, a text wider than the rectangle given to place is cut off instead of
    // running to a second line.
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

RoundRectangle* makeSwatch(QWidget* parent, const QString& name)
{
    auto* swatch = new RoundRectangle(parent);
    swatch->setObjectName(name);
    swatch->setFillColor(QColor(0xFF, 0xFF, 0xFF));
    swatch->setBorderColor(QColor(0x8F, 0x8F, 0x8F));
    swatch->setOval(5, 5);
    return swatch;
}

// The SQL field above a grid: empty, without a cue text, with a clear button.
MySearchControl* makeSqlField(QWidget* parent, const QString& name)
{
    auto* field = new MySearchControl(parent);
    field->setObjectName(name);
    field->setPlaceholderText(QString());
    field->setClearButtonEnabled(true);
    return field;
}

// A drawn add or delete record button: transparent, never taking the focus.
ClassButtons* makeRecordButton(QWidget* parent, const QString& name, bool add)
{
    auto* button = new ClassButtons(parent);
    button->setObjectName(name);
    // Both flags come from the one argument, so exactly one of them is set on each button.
    button->ButtonAdd = add;
    button->ButtonDelete = !add;
    button->setAttribute(Qt::WA_TranslucentBackground);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QFrame* makeSeparator(QWidget* parent, const QString& name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Sets up the window frame and the empty form area. Nothing is placed on the area yet.
void WindowDelvorant::Layout()
{
    setMenuBar(MainMenuBar::instance()->createMenuBar(this));
    setWindowTitle(QStringLiteral("SQlite Delvorant"));
    // Each call changes one flag and leaves the rest alone. Qt hides a visible window when its
    // flags change, so this belongs before the window is first shown.
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);

    // The form's positions are measured in this area; the window paints its
    // background there.
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("FormArea"));
    // The design size is also the minimum, so the fixed rectangles always have the room they were
    // measured for and the window can only add to it.
    area->setMinimumSize(kFormWidth, kFormHeight);
    area->setMaximumSize(32000, 32000);
    // Resize and paint events of the area pass through eventFilter of this window. Without the
    // filter the controls would stay at their design positions and the background would not be
    // drawn.
    area->installEventFilter(this);
    setCentralWidget(area);
}

// Sets the design rectangle at once and remembers it with the anchors, a bit mask of L, T, R and
// B. The stored rectangle is never changed afterwards, so repeated resizing cannot add up errors.
// The list holds plain pointers that followResize uses without a check, so a placed widget must
// not be deleted while its entry remains.
void WindowDelvorant::place(QWidget* widget, const QRect& form, int anchors)
{
    widget->setGeometry(form);
    placements_.push_back({widget, form, anchors});
}

// Creates each control, stores it in c_ and places it at its design rectangle. Widgets that share
// a border are laid one or more pixels over each other, so moving one usually means moving its
// neighbours too.
void WindowDelvorant::CreateControls()
{
    QWidget* area = formArea();
    Controls& c = c_;

    auto* schema = new SchemaListBox(area);
    c.ListboxTabellen = schema;
    c.ListboxTabellen->setObjectName(QStringLiteral("ListboxTabellen"));
    c.ListboxTabellen->setHeaderHidden(true);
    c.ListboxTabellen->setFont(arialFont(12));
    c.ListboxTabellen->setSelectionMode(QAbstractItemView::SingleSelection);
    c.ListboxTabellen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.ListboxTabellen->setRootIsDecorated(true);
    // Lets Qt measure one row and reuse its height for the others, which holds only as long as all
    // rows are equally high.
    c.ListboxTabellen->setUniformRowHeights(true);
    // The list does not take ownership of a delegate, so the list is also passed as its parent and
    // deletes it.
    c.ListboxTabellen->setItemDelegate(new SchemaListDelegate(c.ListboxTabellen));
    c.ListboxTabellen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always visible scroll bar keeps the viewport width the same whether the list is short or
    // long, so the column split in eventFilter does not jump.
    c.ListboxTabellen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.ListboxTabellen->setSortingEnabled(false);
    c.ListboxTabellen->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The viewport is watched, not the list itself, because its width is the room left for the
    // columns after the scroll bar.
    c.ListboxTabellen->viewport()->installEventFilter(this);
    // Anchored top and bottom, the list takes up extra height. With 100 pixels more it grows from
    // 733 to 833 and ends at 860, while the buttons below move from 758 to 858, so the overlap of
    // 2 pixels stays.
    place(c.ListboxTabellen, {0, 27, 339, 733}, L | T | B);
    // The list calls back through function members instead of signals, which lets the key and drop
    // handlers return an answer to it.
    schema->onExpandRow = [this](int row) { ListboxTabellen_ExpandRow(row); };
    schema->onKeyDown = [this](const QString& key) { return ListboxTabellen_KeyDown(key); };
    schema->acceptsDrop = [this](const QMimeData* data) { return ListboxTabellen_AcceptsDrop(data); };
    schema->onDrop = [this](const QMimeData* data) { ListboxTabellen_DropObject(data); };
    connect(schema, &QTreeWidget::itemSelectionChanged, this,
            &WindowDelvorant::ListboxTabellen_Change);

    c.ListboxDaten = makeGrid(area, QStringLiteral("ListboxDaten"));
    // The only grid anchored on all four sides: it takes the extra height of the right half, while
    // the tabs, the SQL field and the subrecord grid below keep their heights and move down.
    place(c.ListboxDaten, {370, 80, 910, 410}, L | T | R | B);

    // The relation tabs; they are filled when the grid loads a table.
    c.TabPanelRelationen = new CustomTabPanelTabs(area);
    c.TabPanelRelationen->setObjectName(QStringLiteral("TabPanelRelationen"));
    c.TabPanelRelationen->TabSizeMinimum = 180;
    c.TabPanelRelationen->TabFont = QStringLiteral("System");
    c.TabPanelRelationen->TabFontSize = 11;
    c.TabPanelRelationen->setFacing(0);
    c.TabPanelRelationen->OnChangeOFF = false;
    c.TabPanelRelationen->setValue(0);
    c.TabPanelRelationen->setAttribute(Qt::WA_TranslucentBackground);
    c.TabPanelRelationen->setFocusPolicy(Qt::NoFocus);
    place(c.TabPanelRelationen, {370, 501, 910, 27}, L | R | B);
    c.TabPanelRelationen->open();

    c.BevelButtonEditLinks = makeBevelButton(area, QStringLiteral("BevelButtonEditLinks"),
                                             QStringLiteral("Foreign Keys..."));
    // Enabled once the window has connected to its file.
    c.BevelButtonEditLinks->setEnabled(false);
    // The right edge is 1137 + 143 = 1280, the design width. Controls that end there need the R
    // anchor to stay at the window's edge.
    place(c.BevelButtonEditLinks, {1137, 527, 143, 22}, R | B);

    c.ListboxDatenSubrecords = makeGrid(area, QStringLiteral("ListboxDatenSubrecords"));
    place(c.ListboxDatenSubrecords, {370, 548, 910, 252}, L | R | B);

    // An empty toolbar shows nothing here; it is kept hidden so that it takes no
    // room from the form.
    c.ToolbarDelvorant = new QToolBar(this);
    c.ToolbarDelvorant->setObjectName(QStringLiteral("ToolbarDelvorant"));
    c.ToolbarDelvorant->setMovable(false);
    addToolBar(c.ToolbarDelvorant);
    c.ToolbarDelvorant->hide();

    c.Separator1 = makeSeparator(area, QStringLiteral("Separator1"));
    place(c.Separator1, {338, 26, 942, 4}, L | T | R);
    c.Separator2 = makeSeparator(area, QStringLiteral("Separator2"));
    place(c.Separator2, {338, 57, 942, 4}, L | T | R);

    // The small font is for the block of schema buttons under the list, the bold one for the row
    // of action buttons above the grid.
    const QFont schemaFont = arialFont(11);
    const QFont actionFont = arialSystemSize(true);

    c.BevelButtonCreateTable = makeButton(area, QStringLiteral("BevelButtonCreateTable"),
                                          QStringLiteral("Create Table"), schemaFont);
    // The schema buttons form two rows of four, starting at 0, 85, 170 and 255. Each is a pixel
    // wider than the step, so neighbours share a border, and the last one ends at 255 + 84 = 339,
    // the width of the list.
    place(c.BevelButtonCreateTable, {0, 758, 86, 23}, L | B);
    c.BevelButtonCreateIndex = makeButton(area, QStringLiteral("BevelButtonCreateIndex"),
                                          QStringLiteral("Create Index"), schemaFont);
    c.BevelButtonCreateIndex->setEnabled(false);
    place(c.BevelButtonCreateIndex, {170, 758, 86, 23}, L | B);

    c.SearchControlSQLdaten = makeSqlField(area, QStringLiteral("SearchControlSQLdaten"));
    place(c.SearchControlSQLdaten, {370, 59, 674, 22}, L | T | R);
    c.SearchControlSQLsubdaten = makeSqlField(area, QStringLiteral("SearchControlSQLsubdaten"));
    // The field ends at 902 and the record button starts at 901. The field grows by the same
    // amount as the buttons to its right move: with 100 pixels more it ends at 1002 and the button
    // starts at 1001, so no gap opens.
    place(c.SearchControlSQLsubdaten, {370, 527, 532, 22}, L | R | B);

    c.BevelButtonSpeed = makeBevelButton(area, QStringLiteral("BevelButtonSpeed"), QString());
    place(c.BevelButtonSpeed, {1161, 59, 119, 22}, T | R);
    c.BevelButtonSubSpeed = makeBevelButton(area, QStringLiteral("BevelButtonSubSpeed"), QString());
    place(c.BevelButtonSubSpeed, {1019, 527, 119, 22}, R | B);

    c.BevelButtonCreateView = makeButton(area, QStringLiteral("BevelButtonCreateView"),
                                         QStringLiteral("Create View"), schemaFont);
    c.BevelButtonCreateView->setEnabled(false);
    place(c.BevelButtonCreateView, {255, 758, 84, 23}, L | B);

    c.BevelButtonExport = makeButton(area, QStringLiteral("BevelButtonExport"),
                                     QStringLiteral("Export..."), actionFont);
    place(c.BevelButtonExport, {1146, 33, 130, 20}, T | R);
    c.BevelButtonQuery = makeButton(area, QStringLiteral("BevelButtonQuery"),
                                    QStringLiteral("Query Editor..."), actionFont);
    place(c.BevelButtonQuery, {370, 33, 130, 20}, L | T);

    c.BevelButtonCreateField = makeButton(area, QStringLiteral("BevelButtonCreateField"),
                                          QStringLiteral("Create Field"), schemaFont);
    // Starts disabled, as its action adds to the table of the selected row. The action still
    // checks for a selection itself and returns when there is none.
    c.BevelButtonCreateField->setEnabled(false);
    place(c.BevelButtonCreateField, {85, 758, 86, 23}, L | B);
    // This slot and the next open an editor first and run nothing when it returns an empty
    // statement, so a click alone does not change the database.
    connect(c.BevelButtonCreateTable, &QPushButton::clicked, this,
            &WindowDelvorant::BevelButtonCreateTable_Action);
    connect(c.BevelButtonCreateField, &QPushButton::clicked, this,
            &WindowDelvorant::BevelButtonCreateField_Action);
    c.BevelButtonCreateTrigger = makeButton(area, QStringLiteral("BevelButtonCreateTrigger"),
                                            QString(), schemaFont);
    c.BevelButtonCreateTrigger->setEnabled(false);
    place(c.BevelButtonCreateTrigger, {0, 778, 86, 23}, L | B);

    c.BevelButtonDumpTable = makeButton(area, QStringLiteral("BevelButtonDumpTable"),
                                        QStringLiteral("Dump Table..."), actionFont);
    place(c.BevelButtonDumpTable, {1013, 33, 130, 20}, T | R);
    c.BevelButtonChange = makeButton(area, QStringLiteral("BevelButtonChange"),
                                     QStringLiteral("Change Field Data..."), actionFont);
    place(c.BevelButtonChange, {503, 33, 130, 20}, L | T);

    // The legend of the schema list: five swatches with their labels.
    c.RoundRectangle1 = makeSwatch(area, QStringLiteral("RoundRectangle1"));
    // A swatch of 14 pixels at 7 and a label of 20 pixels at 4 both have their middle at 14, which
    // lines up the two. The label starts 4 pixels after the swatch ends.
    place(c.RoundRectangle1, {7, 7, 14, 14}, L | T);
    c.Label1 = makeLabel(area, QStringLiteral("Label1"), QStringLiteral("Primary"));
    place(c.Label1, {25, 4, 43, 20}, L | T);
    c.Label2 = makeLabel(area, QStringLiteral("Label2"), QStringLiteral("Not Null"));
    place(c.Label2, {96, 4, 43, 20}, L | T);
    c.RoundRectangle2 = makeSwatch(area, QStringLiteral("RoundRectangle2"));
    place(c.RoundRectangle2, {78, 7, 14, 14}, L | T);
    c.Label3 = makeLabel(area, QStringLiteral("Label3"), QStringLiteral("Default"));
    place(c.Label3, {168, 4, 43, 20}, L | T);
    c.RoundRectangle3 = makeSwatch(area, QStringLiteral("RoundRectangle3"));
    place(c.RoundRectangle3, {150, 7, 14, 14}, L | T);
    c.Label4 = makeLabel(area, QStringLiteral("Label4"), QStringLiteral("Index"));
    place(c.Label4, {237, 4, 43, 20}, L | T);
    c.RoundRectangle4 = makeSwatch(area, QStringLiteral("RoundRectangle4"));
    place(c.RoundRectangle4, {219, 7, 14, 14}, L | T);
    c.Label5 = makeLabel(area, QStringLiteral("Label5"), QStringLiteral("Trigger"));
    place(c.Label5, {304, 4, 43, 20}, L | T);
    c.RoundRectangle5 = makeSwatch(area, QStringLiteral("RoundRectangle5"));
    place(c.RoundRectangle5, {286, 7, 14, 14}, L | T);
    RoundRectangle1_Open();
    RoundRectangle2_Open();
    RoundRectangle3_Open();
    RoundRectangle4_Open();
    RoundRectangle5_Open();

    c.BevelButtonDuplicateTable = makeButton(area, QStringLiteral("BevelButtonDuplicateTable"),
                                             QStringLiteral("Duplicate Table"), schemaFont);
    c.BevelButtonDuplicateTable->setEnabled(false);
    place(c.BevelButtonDuplicateTable, {85, 778, 86, 23}, L | B);
    c.BevelButtonImportTable = makeButton(area, QStringLiteral("BevelButtonImportTable"),
                                          QStringLiteral("Import Table"), schemaFont);
    place(c.BevelButtonImportTable, {170, 778, 86, 23}, L | B);
    connect(c.BevelButtonImportTable, &QPushButton::clicked, this,
            &WindowDelvorant::BevelButtonImportTable_Action);
    c.BevelButtonUnused = makeButton(area, QStringLiteral("BevelButtonUnused"), QString(),
                                     schemaFont);
    c.BevelButtonUnused->setEnabled(false);
    place(c.BevelButtonUnused, {255, 778, 84, 23}, L | B);

    c.BevelButtonPrint = makeButton(area, QStringLiteral("BevelButtonPrint"),
                                    QStringLiteral("Print..."), actionFont);
    place(c.BevelButtonPrint, {880, 33, 130, 20}, T | R);

    // The list printer of the Print button and the Print menu items; it shows nothing.
    c.qvListboxPrinter1 = std::make_unique<qvListboxPrinter>();
    // The printer is created without a parent, so the unique_ptr in c_ owns it; this reference
    // only shortens the settings below.
    qvListboxPrinter& printer = *c.qvListboxPrinter1;
    printer.LeftMargin = 20;
    printer.RightMargin = 20;
    printer.TopMargin = 40;
    printer.BottomMargin = 10;
    printer.DrawLines = true;
    printer.TextColor = QColor(0x00, 0x00, 0x00);
    printer.PageNumberColor = QColor(0x99, 0x99, 0x99);
    printer.AlternateColor = QColor(0xFE, 0xFF, 0xFE);
    printer.LineColor = QColor(0xDD, 0xDD, 0xDD);
    printer.CellPadding = 4;
    printer.UsePageNumbers = true;
    printer.NumberOrientation = 1;
    printer.pageNumber = 0;
    printer.progressWindow = this;

    c.BevelButtonRecords = makeBevelButton(area, QStringLiteral("BevelButtonRecords"), QString());
    place(c.BevelButtonRecords, {1043, 59, 119, 22}, T | R);
    c.BevelButtonSubRecords =
        makeBevelButton(area, QStringLiteral("BevelButtonSubRecords"), QString());
    place(c.BevelButtonSubRecords, {901, 527, 119, 22}, R | B);
    c.BevelButtonReport = makeButton(area, QStringLiteral("BevelButtonReport"),
                                     QStringLiteral("Report..."), actionFont);
    place(c.BevelButtonReport, {747, 33, 130, 20}, T | R);

    c.BevelButtonNewRecord = makeRecordButton(area, QStringLiteral("BevelButtonNewRecord"), true);
    // The two record buttons stand in the strip between the list, which ends at 339, and the grid,
    // which starts at 370. They are anchored left and top only, so they stay beside the first rows
    // when the grid grows.
    place(c.BevelButtonNewRecord, {339, 96, 32, 25}, L | T);
    c.BevelButtonDeleteRecord =
        makeRecordButton(area, QStringLiteral("BevelButtonDeleteRecord"), false);
    c.BevelButtonDeleteRecord->setEnabled(false);
    place(c.BevelButtonDeleteRecord, {339, 120, 32, 25}, L | T);

    // The eight schema buttons, and no other control, warn that they change the
    // database.
    for (QPushButton* b : {c.BevelButtonCreateTable, c.BevelButtonCreateField,
                           c.BevelButtonCreateIndex, c.BevelButtonCreateView,
                           c.BevelButtonCreateTrigger, c.BevelButtonDuplicateTable,
                           c.BevelButtonImportTable, c.BevelButtonUnused})
        b->setToolTip(kChangesDatabase);

    // Keyboard focus order of the form; controls that take no focus are passed over.
    const QList<QWidget*> tabOrder = {
        c.ListboxTabellen,           c.ListboxDaten,           c.BevelButtonEditLinks,
        c.ListboxDatenSubrecords,    c.BevelButtonCreateTable, c.BevelButtonCreateIndex,
        c.SearchControlSQLdaten,     c.SearchControlSQLsubdaten, c.BevelButtonSpeed,
        c.BevelButtonSubSpeed,       c.BevelButtonCreateView,  c.BevelButtonExport,
        c.BevelButtonQuery,          c.BevelButtonCreateField, c.BevelButtonCreateTrigger,
        c.BevelButtonDumpTable,      c.BevelButtonChange,      c.BevelButtonDuplicateTable,
        c.BevelButtonImportTable,    c.BevelButtonUnused,      c.BevelButtonPrint,
        c.BevelButtonRecords,        c.BevelButtonSubRecords,  c.BevelButtonReport,
    };
    // Each call puts one control directly after the one before it, so the pairs must run from
    // front to back to form a single chain: 24 entries give 23 pairs. A null entry drops both
    // pairs it belongs to and splits the chain there.
    for (int i = 1; i < tabOrder.size(); ++i)
        if (tabOrder.at(i - 1) && tabOrder.at(i))
            setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    // These calls stay at the end, after every control has been created and stored in c_, so that
    // they can rely on any of them.
    bindGrids();
    bindRelations();
    bindIndexAndViewActions();
    bindDumpTable();
    bindChangeAction();
    bindTableCopy();
    bindExportActions();
    bindQueryEditor();
    bindQueryAnalysis();
    // Reports
    bindReport();
}

// Recomputes every placed control from its design rectangle and the current size of the area, not
// from its present geometry, so it can run any number of times with the same result.
void WindowDelvorant::followResize()
{
    // Each control keeps its distance to the edges it is anchored to: anchored on
    // both sides it grows, anchored on the far side only it moves.
    const QSize size = formArea()->size();
    // A size below the design size counts as no extra room, so controls never shrink under their
    // design rectangle or move left or up from it.
    const int dw = qMax(0, size.width() - kFormWidth);
    const int dh = qMax(0, size.height() - kFormHeight);
    for (const Placement& p : placements_) {
        QRect r = p.form;
        // At a width of 1380, dw is 100: the data grid, anchored on both sides, grows from 910 to
        // 1010, the Export button, anchored right only, moves from 1146 to 1246, and the Query
        // button, anchored left only, stays at 370.
        if ((p.anchors & R) && (p.anchors & L))
            r.setWidth(r.width() + dw);
        else if (p.anchors & R)
            r.moveLeft(r.left() + dw);
        // The same rule for the height. At 900, dh is 100: the data grid grows from 410 to 510 and
        // ends at 590, while the relation tabs move from 501 to 601 and keep their 27 pixels.
        if ((p.anchors & B) && (p.anchors & T))
            r.setHeight(r.height() + dh);
        else if (p.anchors & B)
            r.moveTop(r.top() + dh);
        p.widget->setGeometry(r);
    }
}

// Serves two watched objects: the form area for resizing and painting, and the viewport of the
// schema list for its column widths. Only the paint event is consumed; the others go on to the
// base class and then to the widget.
bool WindowDelvorant::eventFilter(QObject* watched, QEvent* event)
{
    // The area is watched from Layout on, before the schema list is created, which is why the list
    // pointer is tested before it is used further down.
    if (watched == formArea()) {
        if (event->type() == QEvent::Resize) {
            followResize();
        } else if (event->type() == QEvent::Paint) {
            // Qt allows painting on a widget only during its own paint event, so the painter is
            // opened here and not kept.
            QPainter painter(formArea());
            Event_Paint(painter);
            // Ends the event here, so the area's own painting does not run and the background is
            // whatever Event_Paint draws. The controls on it get paint events of their own.
            return true;
        }
    } else if (c_.ListboxTabellen && watched == c_.ListboxTabellen->viewport()
               && event->type() == QEvent::Resize) {
        // The schema list's two columns share its width 65 % to 35 %.
        const int width = c_.ListboxTabellen->viewport()->width();
        // The division rounds down and the second column takes the rest, so both always add up to
        // the full width: 321 gives 208 and 113. Computing 35 % separately could leave a pixel
        // uncovered.
        const int first = width * 65 / 100;
        c_.ListboxTabellen->setColumnWidth(0, first);
        c_.ListboxTabellen->setColumnWidth(1, width - first);
    }
    return QMainWindow::eventFilter(watched, event);
}
