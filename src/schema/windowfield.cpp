/*
 * Gathers a new column's values in a sheet and hands back the statement that adds the column.
 * ShowMe creates the sheet, fills it, runs it and returns SQLcommando, which the button handlers
 * set. The controls hold the values: GenSQL reads them afresh when the SQL tab is opened and when
 * OK is pressed on the first tab. On the SQL tab OK takes the editor's text instead, and edits
 * made there do not flow back into the fields.
 */
#include "schema/windowfield.h"

#include "app/drawing.h"
#include "app/moduleglobal.h"
#include "controls/textareacode.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/sqltabpanel.h"
#include "schema/tabletexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <limits>

namespace {

// The label needs its page as parent before it is placed, because placeOnPage works out the offset
// through the parent. Right alignment keeps the text next to its field whatever its length.
QLabel* makeLabel(QWidget* page, const QString& name, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, page);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(ModuleGlobal::ArialFont());
    placeOnPage(label, place);
    return label;
}

// An editable box whose typed text stays as typed: without a completer nothing is filled in behind
// the cursor, and with NoInsert pressing Enter does not add the text to the list.
QComboBox* makeComboBox(QWidget* page, const QString& name, const QRect& place)
{
    auto* box = new QComboBox(page);
    box->setObjectName(name);
    box->setEditable(true);
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() is null until the box is editable, so setEditable has to come first. The line
    // edit's default limit of 32767 characters would cut longer text.
    box->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    placeOnPage(box, place);
    return box;
}

} // namespace

WindowField::WindowField(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowField"), 547, 281)
{
    makeButtons(QStringLiteral("OK"), {407, 241, 120, 20}, {275, 241, 120, 20});
    makeIconCanvas(11, 13);

    // The places below count from the dialog's corner, not the page's. The panel starts at x 152,
    // so a field given at x 258 lies at most 106 pixels inside its page.
    tabPanel1_ = makeSqlTabPanel(this, {152, 13, 375, 216}, QStringLiteral("Field Editor"));
    QWidget* fieldPage = tabPanel1_->widget(0);
    QWidget* sqlPage = tabPanel1_->widget(1);

    textFieldname_ = new QLineEdit(fieldPage);
    textFieldname_->setObjectName(QStringLiteral("TextFieldname"));
    textFieldname_->setFont(ModuleGlobal::ArialFont());
    textFieldname_->setMaxLength(std::numeric_limits<int>::max());
    placeOnPage(textFieldname_, {258, 91, 251, 22});

    textFieldTable_ = new QLineEdit(fieldPage);
    textFieldTable_->setObjectName(QStringLiteral("TextFieldTable"));
    textFieldTable_->setFont(ModuleGlobal::ArialFont());
    textFieldTable_->setMaxLength(std::numeric_limits<int>::max());
    textFieldTable_->setReadOnly(true);
    QPalette grey = textFieldTable_->palette();
    grey.setColor(QPalette::Base, QColor(207, 206, 214));
    textFieldTable_->setPalette(grey);
    placeOnPage(textFieldTable_, {258, 63, 251, 22});

    comboBoxType_ = makeComboBox(fieldPage, QStringLiteral("ComboBoxType"), {258, 119, 251, 20});
    // fill reads this text back before it replaces the list, which makes TEXT the type a new sheet
    // starts with.
    comboBoxType_->addItem(QStringLiteral("TEXT"));
    comboBoxType_->setCurrentIndex(0);
    comboBoxDefault_ =
        makeComboBox(fieldPage, QStringLiteral("ComboBoxDefault"), {258, 147, 251, 20});

    checkBoxNotNull_ = new QCheckBox(QStringLiteral("Not NULL"), fieldPage);
    checkBoxNotNull_->setObjectName(QStringLiteral("CheckBoxNotNull"));
    checkBoxNotNull_->setFont(ModuleGlobal::ArialFont());
    placeOnPage(checkBoxNotNull_, {256, 174, 92, 20});
    connect(checkBoxNotNull_, &QCheckBox::toggled, this, [this] { CheckBoxNotNull_Action(); });

    label3_ = makeLabel(fieldPage, QStringLiteral("Label3"), QStringLiteral("Field Type"),
                        {163, 118, 83, 20});
    label2_ = makeLabel(fieldPage, QStringLiteral("Label2"), QStringLiteral("Table"),
                        {163, 63, 83, 20});
    label1_ = makeLabel(fieldPage, QStringLiteral("Label1"), QStringLiteral("Field name"),
                        {163, 91, 83, 20});
    label4_ = makeLabel(fieldPage, QStringLiteral("Label4"), QStringLiteral("Default"),
                        {163, 146, 83, 20});

    textAreaSQL_ = new TextAreaCode(sqlPage);
    textAreaSQL_->setObjectName(QStringLiteral("TextAreaSQL"));
    textAreaSQL_->setLineWrapMode(QPlainTextEdit::NoWrap);
    placeOnPage(textAreaSQL_, {162, 51, 354, 164});
    setUpSqlEditor(textAreaSQL_);

    makeHelpButton(QStringLiteral("PushButton3"), {11, 241, 65, 20},
                   QStringLiteral("lang_altertable.html"));

    // Connected once textAreaSQL_ exists, because the handler writes into it.
    connect(tabPanel1_, &QTabWidget::currentChanged, this,
            [this](int value) { TabPanel1_Change(value); });

    // The chain follows the fields from top to bottom; creation order would put the name before
    // the table.
    setTabOrder(textFieldTable_, textFieldname_);
    setTabOrder(textFieldname_, comboBoxType_);
    setTabOrder(comboBoxType_, comboBoxDefault_);
    setTabOrder(comboBoxDefault_, checkBoxNotNull_);
}

WindowField::~WindowField() = default;

// SQLcommando starts empty, so the answer is empty unless OK stored a statement. It is returned by
// value, as the dialog is destroyed on leaving.
QString WindowField::ShowMe(WindowDelvorant* window, const QString& table)
{
    WindowField dialog(window);
    dialog.fill(table);
    dialog.runSheet();
    return dialog.SQLcommando;
}

void WindowField::fill(const QString& table)
{
    textFieldTable_->setText(table);
    textFieldname_->setText(QStringLiteral("Field_New"));
    textFieldname_->setFocus();

    // Every type of the list, the separator entry included; the box keeps its
    // text "TEXT" from the form.
    const QString keep = comboBoxType_->currentText();
    // Clearing an editable box empties its edit text too, hence the copy taken first.
    comboBoxType_->clear();
    comboBoxType_->addItems(ModuleGlobal::ArrayFieldTypes.entries());
    // Filling an empty box selects its first entry. Index -1 undoes that but also wipes the edit
    // text, so the kept text can only be put back afterwards.
    comboBoxType_->setCurrentIndex(-1);
    comboBoxType_->setEditText(keep);

    // The default starts out empty with no entries to choose from, and an empty default gives no
    // DEFAULT clause.
    comboBoxDefault_->clear();
    checkBoxNotNull_->setChecked(false);
}

QString WindowField::GenSQL() const
{
    return TableTexts::addColumnStatement(textFieldTable_->text(), textFieldname_->text(),
                                          comboBoxType_->currentText(),
                                          checkBoxNotNull_->isChecked(),
                                          comboBoxDefault_->currentText(),
                                          quoteThrough(DelvorantWindow()));
}

// Index 0 is the designer's tab. It is tested first so that the type box is not checked when the
// statement comes from the SQL tab.
void WindowField::PushButton1_Action()
{
    // A type that is no column type stays in its box, with a note, to be mended;
    // a text typed on the SQL tab runs as typed.
    if (tabPanel1_->currentIndex() == 0
        && typeRefused(textFieldname_->text(), comboBoxType_->currentText()))
        return;
    // Stored before the sheet closes, because ShowMe reads it as soon as runSheet returns.
    SQLcommando = tabPanel1_->currentIndex() == 0 ? GenSQL() : textAreaSQL_->toPlainText();
    closeSheet(true);
}

void WindowField::PushButton2_Action()
{
    // Emptied before the base class ends the sheet, so that ShowMe answers the empty text.
    SQLcommando.clear();
    DialogFrame::PushButton2_Action();
}

void WindowField::TabPanel1_Change(int value)
{
    // Only the SQL page, index 1, needs filling. Each visit generates the statement again, so
    // earlier edits in the editor are replaced by the fields' current values.
    if (value != 1)
        return;
    textAreaSQL_->setPlainText(GenSQL());
    textAreaSQL_->Update();
}

// Ticking replaces whatever the default box held with a prompt; unticking leaves the box as it is.
void WindowField::CheckBoxNotNull_Action()
{
    // A new NOT NULL column needs a default for the rows the table has already.
    if (checkBoxNotNull_->isChecked())
        comboBoxDefault_->setEditText(QStringLiteral("you must specify a default"));
}
