#include "transfer/windowtablecopy.h"

#include "app/drawing.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "schema/sqltabpanel.h"
#include "transfer/copytypecheck.h"
#include "transfer/fielddefinitiongrid.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(ModuleGlobal::ArialFont());
    return label;
}

} // namespace

WindowTableCopy::WindowTableCopy(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowTableCopy"), 800, 538),
      typeCheck_(std::make_unique<CopyTypeCheck>())
{
    makeButtons(QStringLiteral("OK"), {669, 498, 120, 20}, {537, 498, 120, 20});
    label1_ = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("Table Name"),
                        {152, 18, 111, 20});
    makeIconCanvas(11, 13);

    checkBox1_ = new QCheckBox(this);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    checkBox1_->setGeometry(772, 52, 18, 20);
    checkBox1_->setChecked(true);
    label2_ = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("Copy Records"),
                        {649, 50, 111, 20});

    textFieldTablename_ = new QLineEdit(this);
    textFieldTablename_->setObjectName(QStringLiteral("TextFieldTablename"));
    textFieldTablename_->setGeometry(275, 17, 514, 22);
    textFieldTablename_->setMaxLength(std::numeric_limits<int>::max());
    textFieldTablename_->installEventFilter(this);

    listboxFields_ = new FieldDefinitionGrid(this);
    listboxFields_->setObjectName(QStringLiteral("ListboxFields"));
    listboxFields_->setGeometry(10, 151, 779, 335);
    // Rows go only while no records are to be copied. Each row names its own
    // source column, so ticking "Copy Records" again after a removal is safe.
    listboxFields_->rowsRemovable = [this] { return !checkBox1_->isChecked(); };

    setTabOrder(PushButton1(), PushButton2());
    setTabOrder(PushButton2(), checkBox1_);
    setTabOrder(checkBox1_, textFieldTablename_);
    setTabOrder(textFieldTablename_, listboxFields_);
}

WindowTableCopy::~WindowTableCopy() = default;

std::optional<TableCopyTexts::CopyDescriptor>
WindowTableCopy::ShowMe(WindowDelvorant* window, const QString& table,
                        const QList<FieldDefinition>& rows, const SchemaTexts::TableShape& shape)
{
    WindowTableCopy dialog(window);
    dialog.OptionString.reset();
    // The proposed name as it comes; it is cleaned when the field loses the focus.
    dialog.textFieldTablename_->setText(table);
    dialog.listboxFields_->setRows(rows);
    dialog.withoutRowid_ = shape.withoutRowid;
    dialog.strictSource_ = shape.strict;
    dialog.runSheet();
    // A window that closed meanwhile has nowhere to copy into.
    if (!dialog.DelvorantWindow())
        return std::nullopt;
    return dialog.OptionString;
}

TableCopyTexts::KeepsType WindowTableCopy::keepsType() const
{
    CopyTypeCheck* check = typeCheck_.get();
    return [check](const QString& type) { return check->keepsType(type); };
}

TableCopyTexts::CopyDescriptor WindowTableCopy::descriptor() const
{
    return TableCopyTexts::copyDescriptor(textFieldTablename_->text(), checkBox1_->isChecked(),
                                          listboxFields_->rows(), quoteThrough(DelvorantWindow()),
                                          keepsType(), withoutRowid_, strictSource_);
}

void WindowTableCopy::PushButton1_Action()
{
    if (!DelvorantWindow()) {
        PushButton2_Action();
        return;
    }
    // A type that is no column type stays in the grid, with a note, to be mended.
    for (const FieldDefinition& row : listboxFields_->rows())
        if (FieldDefinitionTexts::isIncluded(row) && typeRefused(row.name, row.type))
            return;
    // A name whose field still has the focus is taken as typed, as OK finds it.
    OptionString = descriptor();
    // The grid's rows, whose types the descriptor may have left out, tell which
    // column's type the user changed.
    const QList<FieldDefinition> rows = listboxFields_->rows();
    if (strictSource_ && !OptionString->strict)
        dialogs().message(this, QMessageBox::Information, TableCopyTexts::kNotStrictText,
                          TableCopyTexts::notStrictExplanation(TableCopyTexts::changedTypeColumn(rows),
                                                               TableCopyTexts::anyColumns(rows)));
    // A type read from the file that the engine would not keep as it is, or
    // would read as constraints, is left out.
    const QList<FieldDefinition> untyped = TableCopyTexts::untypedRows(rows, keepsType());
    if (!untyped.isEmpty())
        dialogs().message(this, QMessageBox::Information, TableCopyTexts::untypedText(untyped),
                          TableCopyTexts::untypedExplanation(untyped.first().type));
    closeSheet(true);
}

void WindowTableCopy::PushButton2_Action()
{
    OptionString.reset();
    DialogFrame::PushButton2_Action();
}

void WindowTableCopy::TextFieldTablename_LostFocus() { fixNameField(textFieldTablename_); }

bool WindowTableCopy::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == textFieldTablename_ && event->type() == QEvent::FocusOut)
        TextFieldTablename_LostFocus();
    return DialogFrame::eventFilter(watched, event);
}
