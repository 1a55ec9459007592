#include "relations/windowrelationeditor.h"

#include "app/app.h"
#include "app/drawing.h"
#include "app/moduleglobal.h"
#include "controls/textfit.h"
#include "mainwindow/roundrectangle.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "relations/relationrows.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableWidget>

namespace {

// The owner column travels with the row's first cell, so sorting keeps it.
constexpr int kOwnerRole = Qt::UserRole + 20;
// A field-2 pick list: "None" at 0, the separator at 1, the fields from 2 on.
constexpr int kFirstField2 = 2;

const QColor kForeignKeyFill(0x74, 0x8D, 0xB4);
const QColor kUserFill(0x67, 0xAD, 0x2B);

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                  const QFont& font, const QColor& colour, Qt::Alignment align)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setFont(font);
    label->setAlignment(align | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

RoundRectangle* makeSwatch(QWidget* parent, const QString& name, const QRect& place,
                           const QColor& fill)
{
    auto* swatch = new RoundRectangle(parent);
    swatch->setObjectName(name);
    swatch->setGeometry(place);
    swatch->setFillColor(fill);
    swatch->setBorderColor(QColor(0x8F, 0x8F, 0x8F));
    swatch->setOval(5, 5);
    return swatch;
}

QPushButton* makeBevel(QWidget* parent, const QString& name, const QString& caption,
                       const QRect& place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setFont(ModuleGlobal::ArialFont());
    button->setAutoDefault(false);
    button->setToolTip(QStringLiteral("This action changes the database."));
    return button;
}

} // namespace

WindowRelationEditor::WindowRelationEditor(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowRelationEditor"), 800, 450)
{
    makeIconCanvas(13, 11);

    const QFont labelFont = ModuleGlobal::ArialFont();
    const auto centred = Qt::AlignHCenter;
    popupMenuSourceTable_ = makeArialPopup(QStringLiteral("PopupMenuSourceTable"),
                                           {282, 10, 275, 20});
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Source Table"), {100, 10, 170, 20},
              labelFont, Qt::black, centred);
    popupMenuSourceField1_ = makeArialPopup(QStringLiteral("PopupMenuSourceField1"),
                                            {282, 33, 275, 20});
    makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Source Field 1"), {100, 33, 170, 20},
              labelFont, Qt::black, centred);
    popupMenuSourceField2_ = makeArialPopup(QStringLiteral("PopupMenuSourceField2"),
                                            {282, 56, 275, 20});
    makeLabel(this, QStringLiteral("Label5"), QStringLiteral("and Source Field 2"),
              {100, 56, 170, 20}, labelFont, Qt::black, centred);
    makeLabel(this, QStringLiteral("Label7"), QStringLiteral("="), {100, 73, 170, 20}, labelFont,
              Qt::black, centred);
    popupMenuRelationTable_ = makeArialPopup(QStringLiteral("PopupMenuRelationTable"),
                                             {282, 90, 275, 20});
    makeLabel(this, QStringLiteral("Label3"), QStringLiteral("Relation Table"), {100, 90, 170, 20},
              labelFont, Qt::black, centred);
    popupMenuRelationField1_ = makeArialPopup(QStringLiteral("PopupMenuRelationField1"),
                                              {282, 113, 275, 20});
    makeLabel(this, QStringLiteral("Label4"), QStringLiteral("Relation Field 1"),
              {100, 113, 170, 20}, labelFont, Qt::black, centred);
    popupMenuRelationField2_ = makeArialPopup(QStringLiteral("PopupMenuRelationField2"),
                                              {282, 136, 275, 20});
    makeLabel(this, QStringLiteral("Label6"), QStringLiteral("and Relation Field 2"),
              {100, 136, 170, 20}, labelFont, Qt::black, centred);

    separator1_ = new QFrame(this);
    separator1_->setObjectName(QStringLiteral("Separator1"));
    separator1_->setGeometry(0, 170, 800, 9);
    separator1_->setFrameShape(QFrame::HLine);
    separator1_->setFrameShadow(QFrame::Sunken);

    // The legend: which colour stands for which kind of row. Each label grows to its
    // text in the fonts at hand and moves the rest of the row right by as much; the
    // note has room for one line above the list and is cut to what is left of the
    // row, with its whole text as the tooltip.
    roundRectangle1_ = makeSwatch(this, QStringLiteral("RoundRectangle1"), {39, 183, 14, 14},
                                  QColor(0x4B, 0x52, 0xC3));
    QLabel* foreignKey = makeLabel(this, QStringLiteral("Label9"), QStringLiteral("Foreign Key"),
                                   {57, 180, 60, 20}, ModuleGlobal::ArialFont(10), Qt::black,
                                   Qt::AlignLeft);
    TextFit::growToText(foreignKey);
    int shift = foreignKey->width() - 60;
    roundRectangle2_ = makeSwatch(this, QStringLiteral("RoundRectangle2"),
                                  {123 + shift, 183, 14, 14}, QColor(0x00, 0xA0, 0x2A));
    QLabel* manually = makeLabel(this, QStringLiteral("Label10"), QStringLiteral("Manually"),
                                 {141 + shift, 180, 43, 20}, ModuleGlobal::ArialFont(10),
                                 Qt::black, Qt::AlignLeft);
    TextFit::growToText(manually);
    shift += manually->width() - 43;
    QLabel* note = makeLabel(this, QStringLiteral("Label8"), QString(),
                             {195 + shift, 182, 585 - shift, 17}, ModuleGlobal::ArialFont(11),
                             QColor(0x71, 0x71, 0x71), Qt::AlignLeft);
    TextFit::setElidedText(note, QStringLiteral("(Manually created relations are not stored in "
                                                "the SQlite database. You can only delete "
                                                "manually relations.)"));
    TextFit::growToText(note);

    listboxRelations_ = new QTableWidget(0, 7, this);
    QTableWidget* list = listboxRelations_;
    list->setObjectName(QStringLiteral("ListboxRelations"));
    list->setGeometry(39, 205, 741, 189);
    list->setHorizontalHeaderLabels({QStringLiteral("Source Table"), QStringLiteral("Source Field 1"),
                                     QStringLiteral("Source Field 2"), QStringLiteral(" "),
                                     QStringLiteral("Relation Table"), QStringLiteral("Relation Field 1"),
                                     QStringLiteral("Relation Field 2")});
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUpPaintedList(list, [this](QPainter& g, const QRect& cell, int row, int, const QString& text,
                                  bool) { return paintCell(g, cell, row, text); });
    // The area below the last row is dark like the rows' background.
    QPalette dark = list->palette();
    dark.setColor(QPalette::Base, Einstellungen::prefColorBackground);
    list->setPalette(dark);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    const int shared = (list->width() - 2 * list->frameWidth() - 20) / 6;
    for (int c = 0; c < 7; ++c)
        list->setColumnWidth(c, c == Equals ? 20 : shared);
    // A click on a heading sorts the rows by that column, the other way round on
    // the next click.
    list->horizontalHeader()->setSectionsClickable(true);
    connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        listboxRelations_->sortItems(column, sortOrder_);
    });
    list->installEventFilter(this);

    bevelButtonNewRecord_ = makeBevel(this, QStringLiteral("BevelButtonNewRecord"), QStringLiteral("+"),
                                      {20, 221, 20, 20});
    bevelButtonDeleteRecord_ = makeBevel(this, QStringLiteral("BevelButtonDeleteRecord"),
                                         QStringLiteral("-"), {20, 241, 20, 20});
    makeHelpButton(QStringLiteral("PushButton4"), {39, 410, 65, 20},
                   QStringLiteral("lang_createtable.html"));
    makeButtons(QStringLiteral("OK"), {660, 410, 120, 20}, {528, 410, 120, 20});

    connect(popupMenuSourceTable_, &QComboBox::currentIndexChanged, this,
            [this] { LoadFieldsSource(popupMenuSourceTable_->currentText()); });
    connect(popupMenuRelationTable_, &QComboBox::currentIndexChanged, this,
            [this] { LoadFieldsRelation(popupMenuRelationTable_->currentText()); });
    connect(bevelButtonNewRecord_, &QPushButton::clicked, this, [this] { BevelButtonNewRecord_Action(); });
    connect(bevelButtonDeleteRecord_, &QPushButton::clicked, this,
            [this] { BevelButtonDeleteRecord_Action(); });

    QWidget* order[] = {PushButton1(),           PushButton2(),           list,
                        popupMenuSourceTable_,   popupMenuSourceField1_,  popupMenuRelationTable_,
                        popupMenuRelationField1_, popupMenuSourceField2_, popupMenuRelationField2_,
                        helpButton(),            bevelButtonDeleteRecord_, bevelButtonNewRecord_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

WindowRelationEditor::~WindowRelationEditor() = default;

void WindowRelationEditor::ShowMe(WindowDelvorant* mainWindow, const QString& table)
{
    if (!mainWindow)
        return;
    // A child of its main window: should the window go while the sheet is open,
    // the editor goes with it, and the guard tells.
    QPointer<WindowRelationEditor> editor = new WindowRelationEditor(mainWindow);
    editor->fill(table);
    editor->runSheet();
    delete editor.data();
}

void WindowRelationEditor::fill(const QString& table)
{
    WindowDelvorant* w = DelvorantWindow();
    // The pick lists are filled quietly; each side then loads its fields once.
    {
        const QSignalBlocker source(popupMenuSourceTable_);
        const QSignalBlocker relation(popupMenuRelationTable_);
        popupMenuSourceTable_->clear();
        popupMenuRelationTable_->clear();
        int chosen = -1;
        for (int i = 1; i <= w->ArrayTabellen.lastIndex(); ++i) {
            const QString name = w->ArrayTabellen.at(i);
            popupMenuSourceTable_->addItem(name);
            popupMenuRelationTable_->addItem(name);
            if (name.compare(table, Qt::CaseInsensitive) == 0)
                chosen = i - 1;
        }
        if (chosen < 0 && popupMenuSourceTable_->count() > 0)
            chosen = 0;
        popupMenuSourceTable_->setCurrentIndex(chosen);
        popupMenuRelationTable_->setCurrentIndex(chosen);
    }
    if (popupMenuSourceTable_->currentIndex() >= 0) {
        LoadFieldsSource(popupMenuSourceTable_->currentText());
        LoadFieldsRelation(popupMenuRelationTable_->currentText());
    }

    // The window's foreign keys, then the file's stored relations as they are now:
    // another window on a file of that name may have changed them since this
    // window read its list.
    QStringList records;
    for (int i = 1; i <= w->ArrayRelationen.lastIndex(); ++i)
        if (RelationRows::rowFromRecord(w->ArrayRelationen.at(i)).owner.isEmpty())
            records.append(w->ArrayRelationen.at(i));
    storedAtOpen_ = App::RelationsOf(w->GetDatabaseName());
    records += storedAtOpen_;
    listboxRelations_->setRowCount(0);
    for (const QString& record : std::as_const(records)) {
        const RelationRows::Row row = RelationRows::rowFromRecord(record);
        appendRow(QStringList(row.cells.begin(), row.cells.end()), row.owner);
    }
}

void WindowRelationEditor::LoadFieldsSource(const QString& table)
{
    loadFields(popupMenuSourceField1_, popupMenuSourceField2_, table,
               QStringLiteral("WindowRelationEditor.LoadFieldsSource"));
}

void WindowRelationEditor::LoadFieldsRelation(const QString& table)
{
    loadFields(popupMenuRelationField1_, popupMenuRelationField2_, table,
               QStringLiteral("WindowRelationEditor.LoadFieldsRelation"));
}

void WindowRelationEditor::loadFields(QComboBox* field1, QComboBox* field2, const QString& table,
                                      const QString& place)
{
    field1->clear();
    field2->clear();
    field2->addItem(QStringLiteral("None"));
    field2->addItem(QStringLiteral("-"));
    // The separator row stands between "None" and the fields; it cannot be chosen.
    if (auto* model = qobject_cast<QStandardItemModel*>(field2->model()))
        model->item(1)->setEnabled(false);

    WindowDelvorant* w = DelvorantWindow();
    if (!w)
        return;
    SQLiteDatabase& db = *w->MyDatabaseSQlite;
    RecordSetPtr rs = db.fieldSchema(w->GetTableWithQuotes(table));
    if (!w->IsNotDatabaseErrorSQlite(db, place,
                                     QStringLiteral("FieldSchema(") + table + QLatin1Char(')'))) {
        field2->setCurrentIndex(-1);
        return;
    }
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QString shown = RelationRows::shownFieldName(rs->idxField(1).stringValue());
        field1->addItem(shown);
        field2->addItem(shown);
    }
    if (rs)
        rs->close();
    if (field1->count() > 0)
        field1->setCurrentIndex(0);
    field2->setCurrentIndex(0);
}

QString WindowRelationEditor::owner(int row) const
{
    const QTableWidgetItem* item = listboxRelations_->item(row, 0);
    return item ? item->data(kOwnerRole).toString() : QString();
}

void WindowRelationEditor::appendRow(const QStringList& cells, const QString& owner)
{
    const int row = listboxRelations_->rowCount();
    listboxRelations_->insertRow(row);
    for (int c = 0; c < 7; ++c)
        listboxRelations_->setItem(row, c, new QTableWidgetItem(cells.value(c)));
    listboxRelations_->item(row, 0)->setData(kOwnerRole, owner);
}

bool WindowRelationEditor::paintCell(QPainter& g, const QRect& cell, int row, const QString& text)
{
    // An empty cell shows its background alone; the others a box in the colour of
    // their row's kind.
    if (text.isEmpty())
        return false;
    ModuleGlobal::ListboxDrawPopup(g, cell, text, false,
                                   owner(row).isEmpty() ? kForeignKeyFill : kUserFill, true);
    return true;
}

void WindowRelationEditor::BevelButtonNewRecord_Action()
{
    WindowDelvorant* w = DelvorantWindow();
    if (!w)
        return;
    // The choice of no second field is the pick list's first row, whatever a field
    // of the table is called.
    const auto secondField = [](QComboBox* popup) {
        return popup->currentIndex() >= kFirstField2 ? popup->currentText() : QString();
    };
    QStringList cells = {popupMenuSourceTable_->currentText(),   popupMenuSourceField1_->currentText(),
                         secondField(popupMenuSourceField2_),    QStringLiteral("="),
                         popupMenuRelationTable_->currentText(), popupMenuRelationField1_->currentText(),
                         secondField(popupMenuRelationField2_)};
    for (int c = 0; c < cells.size(); ++c) {
        if (c == Equals)
            continue;
        cells[c] = RelationRows::withoutKeyMarker(cells[c]);
        // A relation record cannot carry such a name; storing it would break the
        // stored relations of every database.
        if (!RelationRows::fitsRecord(cells[c])) {
            dialogs().beep();
            return;
        }
    }
    appendRow(cells, w->GetDatabaseName());
    listboxRelations_->selectRow(listboxRelations_->rowCount() - 1);
}

void WindowRelationEditor::BevelButtonDeleteRecord_Action()
{
    const int row = listboxRelations_->currentRow();
    if (row < 0 || !listboxRelations_->item(row, 0)->isSelected())
        return;
    // Relations read from foreign keys are the database's own.
    if (owner(row).isEmpty()) {
        dialogs().beep();
        return;
    }
    listboxRelations_->removeRow(row);
}

bool WindowRelationEditor::ListboxRelations_KeyDown(const QString& key)
{
    if (key.isEmpty() || (key.at(0).unicode() != 8 && key.at(0).unicode() != 127))
        return false;
    const int row = listboxRelations_->currentRow();
    if (row < 0 || !listboxRelations_->item(row, 0)->isSelected() || owner(row).isEmpty())
        return false;
    listboxRelations_->removeRow(row);
    return true;
}

bool WindowRelationEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == listboxRelations_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QString text = key->text();
        if (key->key() == Qt::Key_Backspace)
            text = QString(QChar(8));
        else if (key->key() == Qt::Key_Delete)
            text = QString(QChar(127));
        if (ListboxRelations_KeyDown(text))
            return true;
    }
    return DialogFrame::eventFilter(watched, event);
}

void WindowRelationEditor::PushButton1_Action()
{
    WindowDelvorant* w = DelvorantWindow();
    App* app = App::instance();
    // A main window that closed meanwhile keeps what it had, and one without a
    // connected file has no relations of its own to store: OK is Cancel then.
    // Storing would replace the relations of every file of that name.
    if (!w || !w->isVisible() || !app || !w->MyDatabaseSQlite->isConnected()) {
        closeSheet(false);
        return;
    }
    // The user rows in the order shown; those read from foreign keys stay the
    // database's.
    QStringList shown;
    for (int row = 0; row < listboxRelations_->rowCount(); ++row) {
        RelationRows::Row r;
        r.owner = owner(row);
        if (r.owner.isEmpty())
            continue;
        for (int c = 0; c < 7; ++c)
            r.cells[size_t(c)] = listboxRelations_->item(row, c)->text();
        shown.append(RelationRows::recordFromRow(r));
    }
    // Only what was added or removed here changes the stored relations; the rest
    // of them may have changed since the editor opened. A record reads back with
    // all its fields, so the records read at opening are compared in that form
    // and removed as they were stored.
    QStringList opened = storedAtOpen_;
    QStringList openedAsRows;
    for (const QString& record : std::as_const(opened))
        openedAsRows.append(RelationRows::recordFromRow(RelationRows::rowFromRecord(record)));
    const RelationRows::Changes changes = RelationRows::changes(openedAsRows, shown);
    for (const QString& removed : changes.removed) {
        const int at = int(openedAsRows.indexOf(removed));
        app->RelationsRemove(opened.at(at));
        opened.removeAt(at);
        openedAsRows.removeAt(at);
    }
    for (const QString& added : changes.added)
        app->RelationsAdd(added);

    const QString databaseName = w->GetDatabaseName();
    w->RelationsDelete(databaseName);
    for (const QString& record : App::RelationsOf(databaseName))
        w->ArrayRelationen.append(record);
    closeSheet(true);
}
