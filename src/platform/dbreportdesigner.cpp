/*
 * Shows a report definition in a modal dialog for editing, previewing and printing. The controls
 * are the only store of the design: the constructor fills them, and definition() reads them back
 * whenever the design is needed, for the caller as well as for preview and print. Both outputs set
 * up a printer of their own and hand it to ReportPrint together with the rows. The rows are held
 * by reference, so the caller's ReportRows must outlive the dialog.
 */
#include "platform/dbreportdesigner.h"

#include "app/windowablaufbalken.h"
#include "platform/dbreportprint.h"
#include "platform/dialogseam.h"
#include "platform/printoutputfile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The positions must match the header labels and the column count given to the table in the
// constructor.
enum Column { FieldColumn, TitleColumn, WidthColumn };
// On a width cell: the width the designer gave it, kept while the cell shows it.
constexpr int kStartWidthRole = Qt::UserRole;

} // namespace

ReportDesigner::ReportDesigner(const QString& windowTitle, const ReportDefinition& shown,
                               const ReportRows& rows, const QString& pageSettings,
                               const QList<int>& startWidths, QWidget* parent)
    : QDialog(parent), rows_(rows), pageSettings_(pageSettings)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(windowTitle);
    setModal(true);

    title_ = new QLineEdit(shown.title, this);
    title_->setObjectName(QStringLiteral("titleField"));
    orientation_ = new QComboBox(this);
    orientation_->setObjectName(QStringLiteral("orientationPopup"));
    // The order counts: definition() and setUpPrinter() take index 1 for landscape.
    orientation_->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    orientation_->setCurrentIndex(shown.landscape ? 1 : 0);

    columns_ = new QTableWidget(0, 3, this);
    columns_->setObjectName(QStringLiteral("columnList"));
    columns_->setHorizontalHeaderLabels(
        {QStringLiteral("Field"), QStringLiteral("Heading"), QStringLiteral("Width")});
    columns_->horizontalHeader()->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    columns_->verticalHeader()->hide();
    columns_->setSelectionBehavior(QAbstractItemView::SelectRows);
    columns_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Finds the width proposed for a field, ignoring case; -1 means none and equals no width that
    // fromXml lets through, so such a column counts as the user's.
    const auto startWidth = [&](const QString& field) {
        for (int i = 0; i < rows.fields.size(); ++i)
            if (rows.fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
                return startWidths.value(i, -1);
        return -1;
    };
    // A definition does not record who chose a width, so equality decides: with a proposal of 80,
    // a stored 80 may still grow with its heading, while a stored 95 stays. Columns whose field
    // the data lacks are listed too.
    for (const ReportColumn& c : shown.columns)
        addRow(c, true, c.width == startWidth(c.field));
    for (int i = 0; i < rows.fields.size(); ++i) {
        const QString& f = rows.fields.at(i);
        bool listed = false;
        // Ignores case as the print does when it looks up a field; otherwise a column "name" and a
        // data field "Name" would give two rows.
        for (const ReportColumn& c : shown.columns)
            listed = listed || c.field.compare(f, Qt::CaseInsensitive) == 0;
        if (!listed)
            addRow({f, f, startWidths.value(i, ReportTexts::kDefaultWidth)}, false, true);
    }
    // Connected once the rows are in place, so that filling the table fits no headings. fitHeading
    // changes only the width column, which this filter ignores, so it does not call itself again.
    connect(columns_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == TitleColumn)
            fitHeading(item->row());
    });

    up_ = new QPushButton(QStringLiteral("Up"), this);
    up_->setObjectName(QStringLiteral("upButton"));
    down_ = new QPushButton(QStringLiteral("Down"), this);
    down_->setObjectName(QStringLiteral("downButton"));
    preview_ = new QPushButton(QStringLiteral("Preview..."), this);
    preview_->setObjectName(QStringLiteral("previewButton"));
    print_ = new QPushButton(QStringLiteral("Print..."), this);
    print_->setObjectName(QStringLiteral("printButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the title
    // field could then press one of these instead of OK.
    for (QPushButton* b : {up_, down_, preview_, print_})
        b->setAutoDefault(false);
    connect(up_, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(preview_, &QPushButton::clicked, this, [this] { showPreview(); });
    connect(print_, &QPushButton::clicked, this, [this] { printReport(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // Both only close the dialog with a result. definition() answers from the controls after
    // Cancel as well, so the caller must go by the result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Title:"), title_);
    form->addRow(QStringLiteral("Orientation:"), orientation_);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {up_, down_, preview_, print_})
        side->addWidget(b);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(columns_, 1);
    middle->addLayout(side);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addLayout(middle, 1);
    all->addWidget(buttons);
    resize(560, 420);
}

void ReportDesigner::addRow(const ReportColumn& column, bool printed, bool startWidth)
{
    const int row = columns_->rowCount();
    columns_->insertRow(row);
    auto* field = new QTableWidgetItem(column.field);
    // Leaves out the editable flag, because definition() reads this text back as the field's name.
    // Heading and width keep the default flags and can be edited.
    field->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    field->setCheckState(printed ? Qt::Checked : Qt::Unchecked);
    columns_->setItem(row, FieldColumn, field);
    columns_->setItem(row, TitleColumn, new QTableWidgetItem(column.title));
    auto* width = new QTableWidgetItem(QString::number(column.width));
    // Without this mark fitHeading leaves the width alone for good.
    if (startWidth)
        width->setData(kStartWidthRole, column.width);
    columns_->setItem(row, WidthColumn, width);
}

void ReportDesigner::fitHeading(int row)
{
    // A width the designer chose grows with a longer heading; one the user typed
    // is the user's.
    const QTableWidgetItem* title = columns_->item(row, TitleColumn);
    QTableWidgetItem* width = columns_->item(row, WidthColumn);
    // The cell is compared as text with the width last set by the designer: with 80 stored, "80"
    // is still the designer's, while "90" is the user's.
    if (!title || !width || !width->data(kStartWidthRole).isValid()
        || width->text() != QString::number(width->data(kStartWidthRole).toInt()))
        return;
    const int needed = ReportPrint::headingWidth(title->text());
    // Widths only grow here; a shorter heading does not narrow the column again.
    if (needed <= width->text().toInt())
        return;
    // Mark and text change together. If the text alone went from 80 to 130, the next edit of the
    // heading would take 130 for a width the user typed.
    width->setData(kStartWidthRole, needed);
    width->setText(QString::number(needed));
}

void ReportDesigner::moveSelected(int by)
{
    const int row = columns_->currentRow();
    const int to = row + by;
    // The row needs its own test: with nothing selected it is -1, and Down would otherwise arrive
    // at 0, a valid target.
    if (row < 0 || to < 0 || to >= columns_->rowCount())
        return;
    // Halfway through a swap a row holds the other row's heading: no heading is
    // fitted to a width that is not its own.
    {
        const QSignalBlocker quiet(columns_);
        for (int c = 0; c < columns_->columnCount(); ++c) {
            // Both items are taken out before either is put back, because setItem deletes an item
            // still in the cell. Moving whole items also carries the check mark and the stored
            // start width along.
            QTableWidgetItem* a = columns_->takeItem(row, c);
            QTableWidgetItem* b = columns_->takeItem(to, c);
            columns_->setItem(row, c, b);
            columns_->setItem(to, c, a);
        }
    }
    // The selection follows the moved row, so that repeated clicks keep moving the same one.
    columns_->setCurrentCell(to, columns_->currentColumn() < 0 ? 0 : columns_->currentColumn());
}

ReportDefinition ReportDesigner::definition() const
{
    ReportDefinition d;
    d.title = title_->text();
    d.landscape = orientation_->currentIndex() == 1;
    // The order of the table is the order of the columns. Unchecked rows are left out along with
    // their heading and width.
    for (int r = 0; r < columns_->rowCount(); ++r) {
        const QTableWidgetItem* field = columns_->item(r, FieldColumn);
        if (!field || field->checkState() != Qt::Checked)
            continue;
        const QTableWidgetItem* title = columns_->item(r, TitleColumn);
        const QTableWidgetItem* width = columns_->item(r, WidthColumn);
        // The cell keeps what was typed; only the definition gets the corrected width, so "abc"
        // counts as 120 and "5" as 10.
        d.columns.append({field->text(), title ? title->text() : field->text(),
                          ReportTexts::sanitizedWidth(width ? width->text() : QString())});
    }
    return d;
}

void ReportDesigner::setUpPrinter(QPrinter& printer) const
{
    ReportTexts::applyPageSettings(pageSettings_, printer);
    // Comes after the page setup, whose own orientation would otherwise override the one chosen
    // here.
    printer.setPageOrientation(orientation_->currentIndex() == 1 ? QPageLayout::Landscape
                                                                 : QPageLayout::Portrait);
    printer.setDocName(title_->text());
}

void ReportDesigner::showPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    const ReportDefinition shown = definition();
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    preview.setWindowTitle(windowTitle());
    // The preview may ask for painting repeatedly, each time with the definition taken above.
    // Capturing it by reference works because `preview` is declared after `shown` and the printer
    // and so is destroyed before them.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &shown](QPrinter* p) { ReportPrint::paintReport(*p, shown, rows_); });
    dialogs().exec(&preview);
}

void ReportDesigner::printReport()
{
    // Another window's operation holds the one progress sheet.
    if (WindowAblaufbalken::refuseWhileRunning())
        return;
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    // Runs after setUpPrinter, so the dialog is handed a printer already on the report's page
    // setup. A refusal ends here, before there is an output file or a progress sheet.
    if (!dialogs().printDialog(&printer, this))
        return;
    // A file is written under a new name and takes its place only when complete.
    PrintOutputFile output(printer);
    if (!output.ready()) {
        dialogs().message(this, QMessageBox::Warning, QStringLiteral("The report could not be printed."),
                          output.errorString());
        return;
    }
    // A long report takes a while: the progress sheet shows the page reached and
    // offers Cancel. An operation of another window may have begun under the
    // print dialog.
    WindowAblaufbalken* sheet = WindowAblaufbalken::begin(this, true);
    // Checked before painting, since the callback below uses the sheet without asking.
    if (!sheet)
        return;
    const int rowCount = int(rows_.rows.size());
    // Kept apart from `painted`: paintReport leaves its loop when told to stop but still answers
    // with the painter's end(), so its result alone does not show a cancelled print.
    bool stopped = false;
    QElapsedTimer shown;
    // Called before each row; answering true ends the print.
    const bool painted = ReportPrint::paintReport(printer, definition(), rows_, [&](int page, int row) {
        // The timer is invalid until its first start, so the first row always updates the sheet.
        // After an update at 0 ms, rows at 20 and 40 ms pass straight through and one at 60 ms
        // updates again; a stop is noticed only at such an update.
        if (shown.isValid() && !shown.hasExpired(ReportDesigner::kProgressMs))
            return false;
        shown.start();
        stopped = sheet->Update(QStringLiteral("Printing page %1...").arg(page), rowCount, row);
        return stopped;
    });
    // Closed before the outcome is looked at, so that no path leaves the sheet open or shows a
    // message while it is up.
    sheet->close();
    // Leaves without commit(), so a stopped print does not take the place of an existing file, and
    // without a message.
    if (stopped)
        return;
    // The output is committed only after painting has succeeded; a failed commit is reported with
    // the output's own reason.
    if (!painted)
        dialogs().message(this, QMessageBox::Warning, QStringLiteral("The report could not be printed."),
                          QStringLiteral("The printer could not be started."));
    else if (!output.commit())
        dialogs().message(this, QMessageBox::Warning, QStringLiteral("The report could not be printed."),
                          output.errorString());
}
