/*
 * Fills a list with one table's triggers and shows the SQL of the selected one. ShowMe builds the
 * sheet, has fill copy the matching entries out of the main window's parallel trigger lists,
 * selects the first row and only then runs the sheet. Each row carries its full SQL in its name
 * cell, so a selection change needs just the row to load the editor. No statement is run here, and
 * edits in the editor are not read back.
 */
#include "schema/windowtrigger.h"

#include "app/drawing.h"
#include "app/moduleglobal.h"
#include "controls/textareacode.h"
#include "mainwindow/windowdelvorant.h"
#include "schema/indexviewtexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTableWidget>

namespace {

// The hidden cell of a row: the trigger's whole SQL text.
constexpr int kSqlRole = Qt::UserRole + 10;

} // namespace

WindowTrigger::WindowTrigger(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowTrigger"), 800, 522)
{
    makeIconCanvas(8, 6);

    textArea1_ = new TextAreaCode(this);
    textArea1_->setObjectName(QStringLiteral("TextArea1"));
    textArea1_->setGeometry(149, 167, 631, 285);
    setUpSqlEditor(textArea1_);

    listboxTriggers_ = new QTableWidget(0, 2, this);
    listboxTriggers_->setObjectName(QStringLiteral("ListboxTriggers"));
    listboxTriggers_->setGeometry(149, 20, 631, 135);
    listboxTriggers_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    listboxTriggers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both columns take an equal share of the list; a thin solid line under each row.
    QTableWidget* list = listboxTriggers_;
    // The line's pen is set between save and restore, so it ends with the line. The text pen is
    // set after restore on purpose: it stays on the painter when the callback returns, white for a
    // selected row and the preferred font colour otherwise.
    setUpPaintedList(list, [list](QPainter& g, const QRect& cell, int, int, const QString&,
                                  bool selected) {
        // The style hint comes back as an int that holds an ARGB value, hence the cast to QRgb
        // before it becomes a colour.
        const QColor line = QColor::fromRgba(
            QRgb(list->style()->styleHint(QStyle::SH_Table_GridLineColor, nullptr, list)));
        g.save();
        g.setPen(line);
        g.drawLine(cell.bottomLeft(), cell.bottomRight());
        g.restore();
        g.setPen(selected ? QColor(0xFF, 0xFF, 0xFF) : Einstellungen::prefColorFont);
        return false;
    });
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Connected before any row exists, so that the row ShowMe selects already reaches the handler
    // and fills the editor.
    connect(list, &QTableWidget::itemSelectionChanged, this,
            [this] { ListboxTriggers_Change(); });

    makeHelpButton(QStringLiteral("PushButton3"), {20, 482, 65, 20},
                   QStringLiteral("lang_createtrigger.html"));
    makeButtons(QStringLiteral("OK"), {660, 482, 120, 20}, {528, 482, 120, 20});

    label1_ = new QLabel(QStringLiteral("Triggers can not be saved at the moment!"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(149, 457, 631, 20);
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label1_->setWordWrap(false);
    label1_->setTextInteractionFlags(Qt::NoTextInteraction);
    label1_->setAttribute(Qt::WA_TranslucentBackground);
    label1_->setFont(ModuleGlobal::ArialFont(11));
    QPalette palette = label1_->palette();
    palette.setColor(QPalette::WindowText, QColor(0x68, 0x68, 0x68));
    label1_->setPalette(palette);
}

WindowTrigger::~WindowTrigger() = default;

void WindowTrigger::ShowMe(WindowDelvorant* mainWindow, const QString& table)
{
    WindowTrigger dialog(mainWindow);
    dialog.textArea1_->setPlainText(QString());
    dialog.listboxTriggers_->setRowCount(0);
    if (mainWindow)
        dialog.fill(*mainWindow, table);
    // Selecting the row loads its SQL through ListboxTriggers_Change. A table without triggers
    // selects nothing and leaves the editor empty.
    if (dialog.listboxTriggers_->rowCount() > 0)
        dialog.listboxTriggers_->selectRow(0);
    dialog.runSheet();
}

void WindowTrigger::fill(const WindowDelvorant& window, const QString& table)
{
    QTableWidget* list = listboxTriggers_;
    // The loop begins at entry 1, so entry 0 is never listed. Its bound comes from the names
    // alone: the table names and SQL texts must reach the same last index.
    for (int i = 1; i <= window.ArrayTriggerName.lastIndex(); ++i) {
        if (window.ArrayTriggerTablename.at(i).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const QString sql = window.ArrayTriggerSQL.at(i);
        // Skipped entries make the row differ from i: if only entries 1 and 3 match, they land in
        // rows 0 and 1. That is why the SQL travels with the row.
        const int row = list->rowCount();
        list->insertRow(row);
        auto* name = new QTableWidgetItem(window.ArrayTriggerName.at(i));
        name->setData(kSqlRole, sql);
        list->setItem(row, 0, name);
        list->setItem(row, 1, new QTableWidgetItem(IndexViewTexts::triggerSizeText(sql)));
    }
}

QString WindowTrigger::triggerSql(int row) const
{
    // A row outside the list has no item, which gives the empty text.
    const QTableWidgetItem* item = listboxTriggers_->item(row, 0);
    return item ? item->data(kSqlRole).toString() : QString();
}

void WindowTrigger::ListboxTriggers_Change()
{
    // Several cells may be selected; the first one only supplies its row, and triggerSql reads
    // column 0 whichever cell it was.
    const QList<QTableWidgetItem*> selected = listboxTriggers_->selectedItems();
    if (selected.isEmpty()) {
        textArea1_->setPlainText(QString());
        return;
    }
    textArea1_->setPlainText(triggerSql(selected.first()->row()));
    textArea1_->Update();
}

// OK and Cancel alike only close the viewer: nothing is saved.
void WindowTrigger::PushButton1_Action() { closeSheet(true); }
