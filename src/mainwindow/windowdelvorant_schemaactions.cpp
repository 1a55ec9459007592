#include "mainwindow/windowdelvorant.h"

#include "mainwindow/schemalistbox.h"
#include "platform/dialogseam.h"
#include "schema/windowindex.h"
#include "schema/windowview.h"

#include <QPushButton>

// The schema buttons that open the index dialog and the view editor, and the
// blank trigger button.

void WindowDelvorant::bindIndexAndViewActions()
{
    connect(BevelButtonCreateIndex(), &QPushButton::clicked, this,
            [this] { BevelButtonCreateIndex_Action(); });
    connect(BevelButtonCreateView(), &QPushButton::clicked, this,
            [this] { BevelButtonCreateView_Action(); });
    connect(BevelButtonCreateTrigger(), &QPushButton::clicked, this,
            [this] { BevelButtonCreateTrigger_Action(); });
    connect(ListboxTabellen(), &QTreeWidget::itemDoubleClicked, this,
            [this] { ListboxTabellen_DoubleClick(); });
}

void WindowDelvorant::BevelButtonCreateIndex_Action()
{
    SchemaListBox* list = schemaList();
    const int row = list->listIndex();
    // A table or view row, or none, has no field to index.
    if (row < 0 || list->cell(row, 10).isEmpty()) {
        dialogs().message(nullptr, QMessageBox::NoIcon, QStringLiteral("Please select a field!"),
                          QString());
        return;
    }
    if (list->cell(row, 1).compare(QLatin1String("Index"), Qt::CaseInsensitive) == 0) {
        dialogs().message(nullptr, QMessageBox::NoIcon,
                          QStringLiteral("You can not create a index on a index!"), QString());
        return;
    }
    const QString table = list->cell(row, 10);
    const QString name = WindowIndex::ShowMe(this, table, list->cell(row, 0));
    if (!name.isEmpty())
        ReloadFieldsFromTablename(table);
}

void WindowDelvorant::BevelButtonCreateView_Action()
{
    SchemaListBox* list = schemaList();
    const int row = list->listIndex();
    // The selection may have gone with a rebuild of the list.
    if (row < 0)
        return;
    // The empty name makes it a new view: nothing is dropped before it is saved.
    WindowView::ShowMe(this, ViewExampleSQL(list->cell(row, 0)), QString());
}

// The trigger button has no caption and no action.
void WindowDelvorant::BevelButtonCreateTrigger_Action() {}
