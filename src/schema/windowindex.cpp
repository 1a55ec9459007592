/*
 * Proposes a name for an index on one column and creates the index in the window's database when
 * OK is pressed. ShowMe fills the sheet and runs it; PushButton1_Action looks the name up, builds
 * the statement and executes it. FeldnameAngelegt carries the result: it receives the name only
 * after the database reported no error, so an empty answer means that no index was made.
 */
#include "schema/windowindex.h"

#include "app/drawing.h"
#include "app/helpers.h"
#include "controls/textfit.h"
#include "database/schematexts.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/indexviewtexts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <limits>

namespace {


// The dialog itself is the parent here, so the place can be set directly without mapping it to a
// page. The raised limit keeps names beyond the default 32767 characters whole.
QLineEdit* makeField(QWidget* parent, const QString& name, const QRect& place)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setGeometry(place);
    field->setFont(ModuleGlobal::ArialFont());
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setFont(ModuleGlobal::ArialFont());
    return label;
}

} // namespace

WindowIndex::WindowIndex(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowIndex"), 592, 156)
{
    makeIconCanvas(11, 13);

    // The labels start where the icon ends and keep their right edges; each grows to
    // its text should the font need more.
    label2_ = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Table"), {140, 22, 82, 20});
    TextFit::growToText(label2_);
    textFieldTable_ = makeField(this, QStringLiteral("TextFieldTable"), {247, 22, 262, 22});
    textFieldTable_->setReadOnly(true);
    // The table is fixed for this sheet, so its field takes no focus by click or Tab and typing
    // starts at the index name.
    textFieldTable_->setFocusPolicy(Qt::NoFocus);
    QPalette grey = textFieldTable_->palette();
    grey.setColor(QPalette::Base, QColor(0xCF, 0xCE, 0xD6));
    // The grey is a fixed colour, so the text colour is fixed as well; a dark theme's light text
    // would be hard to read on it.
    grey.setColor(QPalette::Text, Qt::black);
    textFieldTable_->setPalette(grey);

    label1_ = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Indexname"),
                        {140, 50, 82, 20});
    TextFit::growToText(label1_);
    textFieldIndexname_ = makeField(this, QStringLiteral("TextFieldIndexname"), {247, 50, 262, 22});

    checkBoxUnique_ = new QCheckBox(QStringLiteral("Unique"), this);
    checkBoxUnique_->setObjectName(QStringLiteral("CheckBoxUnique"));
    checkBoxUnique_->setGeometry(516, 52, 69, 20);
    checkBoxUnique_->setFont(ModuleGlobal::ArialFont());

    makeButtons(QStringLiteral("OK"), {454, 116, 120, 20}, {322, 116, 120, 20});
    setTabOrder(textFieldIndexname_, checkBoxUnique_);
}

WindowIndex::~WindowIndex() = default;

QString WindowIndex::ShowMe(WindowDelvorant* mainWindow, const QString& table,
                            const QString& field)
{
    WindowIndex dialog(mainWindow);
    dialog.FeldnameAngelegt.clear();
    dialog.textFieldTable_->setText(table);
    // Table Orders and field Date propose IDX_Orders_Date, which the user may overwrite.
    dialog.textFieldIndexname_->setText(IndexViewTexts::proposedIndexName(table, field));
    // Kept apart from the proposed name and set before the sheet runs: the OK handler takes the
    // column from here, so renaming the index does not change what is indexed.
    dialog.FeldnameOrginal = field;
    dialog.checkBoxUnique_->setChecked(false);
    dialog.textFieldIndexname_->setFocus();
    dialog.runSheet();
    return dialog.FeldnameAngelegt;
}

void WindowIndex::PushButton1_Action()
{
    WindowDelvorant* w = DelvorantWindow();
    // Without the main window there is no database to work on; the sheet closes as not accepted
    // and the answer stays empty.
    if (!w) {
        closeSheet(false);
        return;
    }
    const QString name = textFieldIndexname_->text();

    // IF NOT EXISTS would answer success on a taken name and create nothing: the
    // name is looked up first, and the sheet stays open for another one.
    const QString takenBy = w->SchemaNameKind(name);
    // takenBy is the kind of object that holds the name, used in the note's wording; empty means
    // the name is free.
    if (!takenBy.isEmpty()) {
        ModuleGlobal::ALERT(this, SchemaTexts::nameTakenText(takenBy, name, QStringLiteral("index")),
                            QStringLiteral("Tables, views and indexes of a database need names "
                                           "of their own. Please choose another name."));
        return;
    }

    // The lambda holds the bare pointer tested above and is needed only while the statement is
    // being built.
    const QString sql = IndexViewTexts::createIndexStatement(
        checkBoxUnique_->isChecked(), name, textFieldTable_->text(), FeldnameOrginal,
        [w](const QString& n) { return w->GetTableWithQuotes(n); });
    SQLiteDatabase& db = *w->MyDatabaseSQlite;
    // Names read from the file go into the statement: it runs only as one.
    db.sqlExecuteSingle(sql);
    // Asked right after the statement, so that the outcome it examines belongs to this SQL.
    if (w->IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowIndex.PushButton1"), sql))
        FeldnameAngelegt = name;
    // A failed statement closes the sheet too, but as not accepted and with an empty result.
    closeSheet(!FeldnameAngelegt.isEmpty());
}

void WindowIndex::PushButton2_Action()
{
    FeldnameAngelegt.clear();
    DialogFrame::PushButton2_Action();
}
