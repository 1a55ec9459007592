#include "schema/windowtableeditor.h"

#include "app/helpers.h"
#include "app/moduleglobal.h"
#include "controls/textareacode.h"
#include "database/schematexts.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "schema/fieldgrid.h"
#include "schema/sqltabpanel.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <limits>

namespace {

// Whether two texts are the same but for their line ends: the SQL editor keeps
// its lines apart with LF whatever the text it was given used.
bool sameLines(QString a, QString b)
{
    for (QString* s : {&a, &b}) {
        s->replace(QLatin1String("\r\n"), QLatin1String("\n"));
        s->replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return a == b;
}

} // namespace

// The table editor's form, its buttons, the name field and the statement it
// generates. The field grid's filling and handlers are in
// windowtableeditor_fields.cpp.

WindowTableEditor::WindowTableEditor(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowTableEditor"), 900, 482)
{
    makeIconCanvas(8, 6);

    tabPanel1_ = makeSqlTabPanel(this, {149, 0, 731, 427}, QStringLiteral("Table Editor"));
    QWidget* designPage = tabPanel1_->widget(0);
    QWidget* sqlPage = tabPanel1_->widget(1);

    label1_ = new QLabel(QStringLiteral("Table Name"), designPage);
    label1_->setObjectName(QStringLiteral("Label1"));
    placeOnPage(label1_, {149, 43, 75, 20});

    textFieldTablename_ = new QLineEdit(designPage);
    textFieldTablename_->setObjectName(QStringLiteral("TextFieldTablename"));
    textFieldTablename_->setMaxLength(std::numeric_limits<int>::max());
    placeOnPage(textFieldTablename_, {235, 43, 630, 22});
    textFieldTablename_->installEventFilter(this);
    connect(textFieldTablename_, &QLineEdit::textChanged, this,
            [this] { TextFieldTablename_TextChange(); });

    listboxFields_ = new FieldGrid(designPage);
    listboxFields_->setObjectName(QStringLiteral("ListboxFields"));
    placeOnPage(listboxFields_, {162, 75, 703, 341});
    setUpFieldGrid();

    textAreaSQL_ = new TextAreaCode(sqlPage);
    textAreaSQL_->setObjectName(QStringLiteral("TextAreaSQL"));
    placeOnPage(textAreaSQL_, {158, 38, 712, 378});
    textAreaSQL_->setLineWrapMode(QPlainTextEdit::NoWrap);
    setUpSqlEditor(textAreaSQL_);

    makeHelpButton(QStringLiteral("PushButton3"), {20, 442, 65, 20},
                   QStringLiteral("datatype3.html"));
    makeButtons(QStringLiteral("OK"), {760, 442, 120, 20}, {628, 442, 120, 20});

    connect(tabPanel1_, &QTabWidget::currentChanged, this,
            [this](int value) { TabPanel1_Change(value); });

    setTabOrder(textFieldTablename_, listboxFields_);
}

WindowTableEditor::~WindowTableEditor() = default;

QString WindowTableEditor::ShowMe(WindowDelvorant* window)
{
    WindowTableEditor dialog(window);
    dialog.fill();
    dialog.runSheet();
    return dialog.SQLCommando;
}

QString WindowTableEditor::GenSQL() const
{
    return TableTexts::createTableStatement(textFieldTablename_->text(), fieldRows(),
                                            quoteThrough(DelvorantWindow()),
                                            ModuleGlobal::RecordTrennzeichen);
}

void WindowTableEditor::PushButton1_Action()
{
    const QString name = textFieldTablename_->text();
    if (name.isEmpty()) {
        dialogs().beep();
        return;
    }
    const QString generated = GenSQL();
    const QString statement =
        tabPanel1_->currentIndex() == 0 ? generated : textAreaSQL_->toPlainText();

    // "IF NOT EXISTS" on a taken name would create nothing and still succeed: the
    // name is looked up first, and the sheet stays open with the design intact;
    // so does a type that is no column type. A text the user changed on the SQL
    // tab runs as typed.
    if (sameLines(statement, generated)) {
        for (const TableTexts::FieldRow& row : fieldRows())
            if (!row.name.isEmpty() && typeRefused(row.name, row.type))
                return;
    }
    WindowDelvorant* window = DelvorantWindow();
    const QString takenBy =
        sameLines(statement, generated) && window ? window->SchemaNameKind(name) : QString();
    if (!takenBy.isEmpty()) {
        dialogs().message(this, QMessageBox::Warning,
                          SchemaTexts::nameTakenText(takenBy, name, QStringLiteral("table")),
                          QStringLiteral("The database holds a table, view or index of this "
                                         "name. Choose another name for the new table."));
        return;
    }

    SQLCommando = statement;
    closeSheet(true);
}

void WindowTableEditor::PushButton2_Action()
{
    SQLCommando.clear();
    DialogFrame::PushButton2_Action();
}

void WindowTableEditor::TabPanel1_Change(int value)
{
    if (value != 1)
        return;
    textAreaSQL_->setPlainText(GenSQL());
    textAreaSQL_->Update();
}

void WindowTableEditor::TextFieldTablename_TextChange()
{
    // Row 0 names the table's key after the table, whatever it held.
    listboxFields_->nameKeyRowAfter(0, textFieldTablename_->text());
}

void WindowTableEditor::TextFieldTablename_LostFocus() { fixNameField(textFieldTablename_); }

bool WindowTableEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == textFieldTablename_ && event->type() == QEvent::FocusOut)
        TextFieldTablename_LostFocus();
    return DialogFrame::eventFilter(watched, event);
}
