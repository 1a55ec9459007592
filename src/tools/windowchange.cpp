/*
 * Builds the sheet that asks which column of a table to change and what to put into it, and hands
 * the answers back as one descriptor. ShowMe() drives it: it fills the form, runs the sheet and
 * then reads ChanceString, which PushButton1_Action() fills and PushButton2_Action() empties. The
 * index of the mode pop-up links the parts: the constructor adds the modes in kModes order,
 * PopupMenuReplace_Change() shows or hides the value field by that index, and PushButton1_Action()
 * turns it back into a mode.
 */
#include "tools/windowchange.h"

#include "app/drawing.h"
#include "controls/textareanormal.h"
#include "mainwindow/windowdelvorant.h"
#include "relations/relationrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <limits>

namespace {

// The form's labels stand right-aligned before their fields.
constexpr Qt::Alignment kRightAligned = Qt::AlignRight | Qt::AlignVCenter;

// The modes in the pop-up's order.
constexpr ChangeMode kModes[] = {ChangeMode::Text, ChangeMode::Counter,
                                 ChangeMode::CurrentTimestamp, ChangeMode::UUID};

} // namespace

WindowChange::WindowChange(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowChange"), 800, 280)
{
    makeButtons(QStringLiteral("OK"), {660, 242, 120, 20}, {528, 242, 120, 20});
    popupMenuField_ = makeArialPopup(QStringLiteral("PopupMenuField"), {248, 47, 275, 20});
    label2_ = makeArialLabel(QStringLiteral("Label2"), QStringLiteral("Field"), {153, 47, 83, 20},
                             kRightAligned);
    makeIconCanvas(13, 11);
    makeHelpButton(QStringLiteral("PushButton4"), {20, 242, 65, 20},
                   QStringLiteral("lang_update.html"));
    label9_ = makeArialLabel(QStringLiteral("Label9"), QStringLiteral("Table Name"),
                             {154, 16, 82, 20}, kRightAligned);

    textFieldTablename_ = new QLineEdit(this);
    textFieldTablename_->setObjectName(QStringLiteral("TextFieldTablename"));
    textFieldTablename_->setGeometry(248, 16, 532, 22);
    // A QLineEdit cuts its text at 32767 characters by default; the raised limit keeps the table
    // name whole, which matters because PushButton1_Action() reads it back from this field.
    textFieldTablename_->setMaxLength(std::numeric_limits<int>::max());
    textFieldTablename_->setReadOnly(true);
    QPalette grey = textFieldTablename_->palette();
    grey.setColor(QPalette::Base, QColor(205, 203, 206));
    grey.setColor(QPalette::Text, Qt::black);
    textFieldTablename_->setPalette(grey);

    popupMenuReplace_ = makeArialPopup(QStringLiteral("PopupMenuReplace"), {248, 75, 275, 20});
    // Each item's index must equal its mode's index in kModes, as PushButton1_Action() looks the
    // mode up by it.
    for (ChangeMode mode : kModes)
        popupMenuReplace_->addItem(ChangeTexts::modeName(mode));
    popupMenuReplace_->setCurrentIndex(0);
    label3_ = makeArialLabel(QStringLiteral("Label3"), QStringLiteral("Replace with"),
                             {153, 75, 83, 20}, kRightAligned);
    labelText_ = makeArialLabel(QStringLiteral("LabelText"), QStringLiteral("Text"),
                                {153, 101, 83, 20}, kRightAligned);

    textAreaData_ = new TextAreaNormal(this);
    textAreaData_->setObjectName(QStringLiteral("TextAreaData"));
    textAreaData_->setGeometry(248, 104, 532, 97);
    textAreaData_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    checkBoxSelected_ = new QCheckBox(QStringLiteral("Only selected records in listbox"), this);
    checkBoxSelected_->setObjectName(QStringLiteral("CheckBoxSelected"));
    checkBoxSelected_->setGeometry(245, 207, 534, 20);
    checkBoxSelected_->setChecked(false);

    // Connected last, so that filling the pop-up above does not call the handler. The form
    // therefore starts as built, with the Text mode's label and an empty, visible value field.
    connect(popupMenuReplace_, &QComboBox::currentIndexChanged, this,
            [this] { PopupMenuReplace_Change(); });
}

WindowChange::~WindowChange() = default;

std::optional<ChangeDescriptor> WindowChange::ShowMe(WindowDelvorant* window, const QString& table)
{
    WindowChange dialog(window);
    // Left empty here and set by PushButton1_Action(), so a sheet that ends without it answers
    // none.
    dialog.ChanceString.reset();
    dialog.textFieldTablename_->setText(table);
    // The constructor leaves the box unticked; a sheet opened through here starts with the
    // selected rows only.
    dialog.checkBoxSelected_->setChecked(true);
    dialog.LoadFieldsRelation(table);
    dialog.runSheet();
    // A window that closed meanwhile has no grid left to change.
    if (!dialog.DelvorantWindow())
        return std::nullopt;
    return dialog.ChanceString;
}

void WindowChange::LoadFieldsRelation(const QString& table)
{
    // Cleared before anything can fail, so a closed window or a database error leaves an empty
    // pop-up and not the columns of an earlier table.
    popupMenuField_->clear();
    WindowDelvorant* w = DelvorantWindow();
    if (!w)
        return;
    SQLiteDatabase& db = *w->MyDatabaseSQlite;
    RecordSetPtr rs = db.fieldSchema(w->GetTableWithQuotes(table));
    if (!w->IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowChange.LoadFieldsRelation"),
                                     QStringLiteral("FieldSchema(") + table + QLatin1Char(')')))
        return;
    // Each entry keeps the column's own name, so that the marker shown in front of
    // a key-like name never reaches the statement.
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QString name = rs->idxField(1).stringValue();
        popupMenuField_->addItem(RelationRows::shownFieldName(name), name);
    }
    // The record set is checked again because the loop also passes over a null one.
    if (rs)
        rs->close();
    if (popupMenuField_->count() >= 2)
        popupMenuField_->setCurrentIndex(1);
    else if (popupMenuField_->count() == 1)
        popupMenuField_->setCurrentIndex(0);
}

void WindowChange::PopupMenuReplace_Change()
{
    // Every change starts from the plain label with both controls hidden, so a case only has to
    // show what its mode needs.
    labelText_->setText(QStringLiteral("Text"));
    labelText_->setVisible(false);
    textAreaData_->setVisible(false);
    switch (popupMenuReplace_->currentIndex()) {
    // The numbers are positions in kModes: 0 is Text, 1 is Counter. Both replace the field's
    // content, so a text typed before switching to the counter and back is gone.
    case 0:
        textAreaData_->clear();
        labelText_->setVisible(true);
        textAreaData_->setVisible(true);
        break;
    case 1:
        labelText_->setText(QStringLiteral("Start with"));
        textAreaData_->setPlainText(QStringLiteral("0"));
        labelText_->setVisible(true);
        textAreaData_->setVisible(true);
        break;
    default:
        // The time and the UUIDs need no value; what was typed stays as it was.
        break;
    }
}

void WindowChange::PushButton1_Action()
{
    ChangeDescriptor d;
    d.table = textFieldTablename_->text();
    // Read from the item's data, since the item's text may carry the key marker.
    d.column = popupMenuField_->currentData().toString();
    const int mode = popupMenuReplace_->currentIndex();
    // With nothing chosen the index is -1; the range check keeps it from reaching the array and
    // falls back to Text.
    d.mode = mode >= 0 && mode < int(std::size(kModes)) ? kModes[mode] : ChangeMode::Text;
    d.onlySelected = checkBoxSelected_->isChecked();
    // Taken in every mode, even while the field is hidden; the change itself reads it only for a
    // text or a counter.
    d.value = textAreaData_->toPlainText();
    // Stored before the sheet closes, because ShowMe() reads it as soon as runSheet() returns.
    ChanceString = d;
    closeSheet(true);
}

void WindowChange::PushButton2_Action()
{
    ChanceString.reset();
    DialogFrame::PushButton2_Action();
}
