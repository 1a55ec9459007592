/*
 * Proposes a table for a file about to be imported, lets the user shape it in a sheet and answers
 * the result as an ImportDescriptor. ShowMe guesses the encoding from a sample of the file;
 * GenerateFields then turns the raw header line into grid rows, and does so again whenever another
 * encoding is chosen. A changed table name only renames the key row. OK checks the column types
 * and lets descriptor() gather grid and check boxes into Exportformat, which ShowMe reads once the
 * sheet has ended.
 */
#include "transfer/windowimport.h"

#include "app/drawing.h"
#include "app/helpers.h"
#include "app/moduleglobal.h"
#include "app/textencodings.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/sqltabpanel.h"
#include "transfer/fielddefinitiongrid.h"
#include "transfer/fielddefinitiontexts.h"
#include "transfer/importfields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <limits>

namespace {

// A check box without a caption, named by the label beside it; ticked.
QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QRect& place)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setChecked(true);
    return box;
}

} // namespace

WindowImport::WindowImport(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowImport"), 800, 546)
{
    makeButtons(QStringLiteral("OK"), {658, 506, 120, 20}, {526, 506, 120, 20});
    label1_ = makeArialLabel(QStringLiteral("Label1"), QStringLiteral("Tablename"),
                        {356, 18, 158, 20});
    makeIconCanvas(20, 13);
    label3_ = makeArialLabel(QStringLiteral("Label3"), QStringLiteral("Encoding of imported file"),
                        {356, 119, 158, 20});

    popupMenuEncoding_ = new QComboBox(this);
    popupMenuEncoding_->setObjectName(QStringLiteral("PopupMenuEncoding"));
    popupMenuEncoding_->setGeometry(526, 119, 252, 20);
    // Fires for changes made by code as well as by the user, which is why ShowMe blocks it while
    // filling the list.
    connect(popupMenuEncoding_, &QComboBox::currentIndexChanged, this,
            [this] { PopupMenuEncoding_Change(); });

    textFieldTablename_ = new QLineEdit(this);
    textFieldTablename_->setObjectName(QStringLiteral("TextFieldTablename"));
    textFieldTablename_->setGeometry(526, 16, 252, 22);
    // QLineEdit otherwise cuts text at 32767 characters; a long table name has to stay whole.
    textFieldTablename_->setMaxLength(std::numeric_limits<int>::max());
    // Lets eventFilter see this field lose the focus without a QLineEdit subclass.
    textFieldTablename_->installEventFilter(this);
    connect(textFieldTablename_, &QLineEdit::textChanged, this,
            [this] { TextFieldTablename_TextChange(); });

    listboxFields_ = new FieldDefinitionGrid(this);
    listboxFields_->setObjectName(QStringLiteral("ListboxFields"));
    listboxFields_->setGeometry(20, 155, 760, 335);

    checkBoxHeader_ = makeCheckBox(this, QStringLiteral("CheckBoxHeader"), {525, 94, 19, 20});
    label5_ = makeArialLabel(QStringLiteral("Label5"), QStringLiteral("Import file has header"),
                        {356, 92, 158, 20});
    checkBoxReplaceSpace_ =
        makeCheckBox(this, QStringLiteral("CheckBoxReplaceSpace"), {525, 70, 19, 20});
    label4_ = makeArialLabel(QStringLiteral("Label4"),
                        QStringLiteral("Trim spaces at start and end"), {356, 68, 158, 20});
    checkBoxCreateRecords_ =
        makeCheckBox(this, QStringLiteral("CheckBoxCreateRecords"), {761, 71, 19, 20});
    label7_ = makeArialLabel(QStringLiteral("Label7"), QStringLiteral("Create records"),
                        {594, 69, 158, 20});
}

WindowImport::~WindowImport() = default;

// Answers the encoding name that ShowMe looks up in its list. The UTF-32 marks are given with
// their length because they hold zero bytes: as a plain C string 00 00 FE FF would end at once,
// and startsWith is true of an empty prefix for any file.
QString WindowImport::preselectedEncoding(const QByteArray& sample)
{
    // A file that announces UTF-32 or UTF-16 by its byte-order mark is read so;
    // the UTF-32 little-endian mark begins like the UTF-16 one, so it goes first.
    if (sample.startsWith(QByteArray("\xFF\xFE\x00\x00", 4))
        || sample.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)))
        return QStringLiteral("UTF32");
    // A sample starting FF FE 41 00 fails both tests above and is taken as UTF-16 here.
    if (sample.startsWith("\xFF\xFE") || sample.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF16");
    const QString guess = ModuleGlobal::TextencodingAutodetect(sample);
    return guess.isEmpty() ? QStringLiteral("UTF8") : guess;
}

std::optional<ImportDescriptor> WindowImport::ShowMe(WindowDelvorant* window,
                                                     const QString& table,
                                                     const QString& delimiter,
                                                     const QByteArray& headerLine,
                                                     const QByteArray& sample)
{
    WindowImport dialog(window);
    dialog.Exportformat.reset();
    dialog.textFieldTablename_->setText(ModuleGlobal::FixFieldnameOrTablename(table));
    dialog.textFieldTablename_->setFocus();
    // Delimiter and header line must be set before PopupMenuEncoding_Change below, as
    // GenerateFields reads both.
    dialog.FieldDelimiter = delimiter;
    dialog.OriginalHeader = headerLine;

    // The nine names in their order, the preselected one chosen (the first when
    // none matches); choosing it builds the grid once before the sheet shows.
    const QString guess = preselectedEncoding(sample);
    QComboBox* popup = dialog.popupMenuEncoding_;
    int chosen = 0;
    {
        // Clearing, adding the first name and choosing an index would each be able to emit
        // currentIndexChanged and build the grid too early.
        const QSignalBlocker quiet(popup);
        popup->clear();
        for (const QString& name : ModuleGlobal::ArrayTextencodings.entries()) {
            // The count before addItem is the index this name is about to get: with two names
            // already listed it is 2, the third row.
            if (name.compare(guess, Qt::CaseInsensitive) == 0)
                chosen = popup->count();
            popup->addItem(name);
        }
        popup->setCurrentIndex(chosen);
    }
    // Blocked signals are not sent later, so the first build is called by hand.
    dialog.PopupMenuEncoding_Change();

    dialog.runSheet();
    // A window that closed meanwhile has nowhere to import into.
    if (!dialog.DelvorantWindow())
        return std::nullopt;
    return dialog.Exportformat;
}

ImportDescriptor WindowImport::descriptor() const
{
    const QList<FieldDefinition> rows = listboxFields_->rows();
    ImportDescriptor d;
    d.table = textFieldTablename_->text();
    d.encoding = popupMenuEncoding_->currentText();
    d.trim = checkBoxReplaceSpace_->isChecked();
    d.createTable = FieldDefinitionTexts::createTableStatement(d.table, rows,
                                                               quoteThrough(DelvorantWindow()));
    // Counts the rows left out of the table too; includedRows below tells which ones take part.
    d.rowCount = int(rows.size());
    d.header = checkBoxHeader_->isChecked();
    d.createRecords = checkBoxCreateRecords_->isChecked();
    d.includedRows = FieldDefinitionTexts::includedRows(rows);
    return d;
}

void WindowImport::PushButton1_Action()
{
    // Without its window the sheet ends as if cancelled, before descriptor() needs the window for
    // quoting.
    if (!DelvorantWindow()) {
        PushButton2_Action();
        return;
    }
    // A type that is no column type stays in the grid, with a note, to be mended.
    for (const FieldDefinition& row : listboxFields_->rows())
        if (FieldDefinitionTexts::isIncluded(row) && typeRefused(row.name, row.type))
            return;
    // Reached only when no included row was refused; until then the sheet stays open and
    // Exportformat is untouched. Rows left out may hold a refused type.
    Exportformat = descriptor();
    closeSheet(true);
}

void WindowImport::PushButton2_Action()
{
    Exportformat.reset();
    DialogFrame::PushButton2_Action();
}

void WindowImport::PopupMenuEncoding_Change() { GenerateFields(); }

// Builds a fresh proposal from the table name, the header line and the chosen encoding. The header
// is kept as bytes so that it can be read anew in another encoding. The grid is not read back, so
// edits made there do not enter the new proposal.
void WindowImport::GenerateFields()
{
    const QString table = textFieldTablename_->text();
    const QStringList names = ImportFields::fieldNames(OriginalHeader, FieldDelimiter,
                                                       popupMenuEncoding_->currentText(),
                                                       ImportFields::keyName(table));
    listboxFields_->setRows(ImportFields::proposedRows(table, names));
}

void WindowImport::TextFieldTablename_TextChange()
{
    // The first row names the record-number key after the table, whatever it held.
    listboxFields_->nameKeyRowAfter(FieldDefinitionGrid::Fieldname, textFieldTablename_->text());
}

void WindowImport::TextFieldTablename_LostFocus() { fixNameField(textFieldTablename_); }

bool WindowImport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == textFieldTablename_ && event->type() == QEvent::FocusOut)
        TextFieldTablename_LostFocus();
    // The event is passed on, not consumed: the line edit still has to handle its own loss of
    // focus.
    return DialogFrame::eventFilter(watched, event);
}
