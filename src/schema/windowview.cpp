#include "schema/windowview.h"

#include "controls/textareacode.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "schema/indexviewtexts.h"

#include <QLabel>
#include <QLineEdit>

WindowView::WindowView(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowView"), 800, 522)
{
    makeIconCanvas(8, 6);

    label1_ = new QLabel(QStringLiteral("View Name"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(149, 21, 100, 20);
    label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    textFieldName_ = new QLineEdit(this);
    textFieldName_->setObjectName(QStringLiteral("TextFieldName"));
    textFieldName_->setGeometry(261, 20, 519, 22);
    textFieldName_->setReadOnly(true);
    textFieldName_->setFocusPolicy(Qt::NoFocus);
    QPalette grey = textFieldName_->palette();
    grey.setColor(QPalette::Base, QColor(0x8F, 0x8F, 0x8F));
    textFieldName_->setPalette(grey);

    textAreaCode_ = new TextAreaCode(this);
    textAreaCode_->setObjectName(QStringLiteral("TextAreaCode"));
    textAreaCode_->setGeometry(149, 57, 631, 415);
    setUpSqlEditor(textAreaCode_);

    makeHelpButton(QStringLiteral("PushButton3"), {20, 482, 65, 20},
                   QStringLiteral("lang_createview.html"));
    makeButtons(QStringLiteral("Save"), {660, 482, 120, 20}, {528, 482, 120, 20});
}

WindowView::~WindowView() = default;

void WindowView::ShowMe(WindowDelvorant* mainWindow, const QString& sql, const QString& viewName)
{
    WindowView dialog(mainWindow);
    dialog.textFieldName_->setText(viewName);
    dialog.textAreaCode_->setPlainText(sql);
    dialog.textAreaCode_->Update();
    dialog.textFieldName_->setVisible(!viewName.isEmpty());
    dialog.label1_->setVisible(!viewName.isEmpty());
    dialog.textAreaCode_->setFocus();
    dialog.runSheet();

    // The file is read again once the sheet is gone: should the reopen ask for a
    // key and the user cancel, the main window closes with no sheet left over it.
    if (dialog.saved_)
        if (WindowDelvorant* w = dialog.DelvorantWindow())
            w->DatabaseReload();
}

void WindowView::PushButton1_Action()
{
    const QString sql = textAreaCode_->toPlainText();
    // A text without any statement would drop the view and put nothing in its place.
    if (SQLiteDatabase::holdsNoStatement(sql)) {
        dialogs().beep();
        return;
    }
    WindowDelvorant* w = DelvorantWindow();
    saved_ = w && saveView(*w, textFieldName_->text(), sql);
    closeSheet(saved_);
}

bool WindowView::saveView(WindowDelvorant& window, const QString& viewName, const QString& sql)
{
    SQLiteDatabase& db = *window.MyDatabaseSQlite;

    // Without its transaction the DROP would stand even when the new text fails.
    const QString begin = QStringLiteral("BEGIN TRANSACTION");
    db.sqlExecute(begin);
    if (!window.IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowView.Save.Begin"), begin))
        return false;

    if (!viewName.isEmpty()) {
        const QString drop = IndexViewTexts::dropViewStatement(
            viewName, [&window](const QString& n) { return window.GetTableWithQuotes(n); });
        db.sqlExecuteSingle(drop);
        if (!window.IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowView.Save.DropView"), drop)) {
            db.rollback();
            return false;
        }
    }

    // The text runs inside the save's transaction: a BEGIN, COMMIT or ROLLBACK of its
    // own would let the drop stand while the new view fails. It is one statement:
    // a view's stored text, or the example built from the file's names, can
    // carry more after its first statement, which the engine ignores when it
    // reads the schema and would run here.
    db.setTransactionStatementsRefused(true);
    db.sqlExecuteSingle(sql);
    db.setTransactionStatementsRefused(false);
    if (!window.IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowView.Save.CreateView"), sql)) {
        db.rollback();
        return false;
    }

    // A commit that fails leaves the transaction open; it is rolled back so that
    // the old view stays and nothing reports a save that did not happen.
    db.commit();
    if (!window.IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowView.Save.Commit"),
                                         QStringLiteral("COMMIT"))) {
        db.rollback();
        return false;
    }
    return true;
}
