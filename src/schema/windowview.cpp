#include "schema/windowview.h"

#include "controls/textareacode.h"
#include "mainwindow/windowdelvorant.h"
#include "platform/dialogseam.h"
#include "platform/writescope.h"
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
    // Within the user's open transaction the reload reads the schema on the
    // connection as it stands, which keeps that transaction.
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

    // The DROP and the text stand or fall together: without that the DROP would
    // stand even when the new text fails. Within a transaction the user began
    // (a typed BEGIN) they form a savepoint of it, and the user's COMMIT or
    // ROLLBACK decides.
    QString place = QStringLiteral("WindowView.Save.Begin");
    WriteScope scope(db, QStringLiteral("delvorant_view"));
    scope.onFailure = [&window, &db, &place](const QString& statement) {
        window.IsNotDatabaseErrorSQlite(db, place, statement);
    };
    if (!scope.begin())
        return false;

    if (!viewName.isEmpty()) {
        const QString drop = IndexViewTexts::dropViewStatement(
            viewName, [&window](const QString& n) { return window.GetTableWithQuotes(n); });
        db.sqlExecuteSingle(drop);
        if (!window.IsNotDatabaseErrorSQlite(db, QStringLiteral("WindowView.Save.DropView"), drop)) {
            place = QStringLiteral("WindowView.Save.DropView");
            scope.rollback();
            return false;
        }
    }

    // The typed text may hold several statements (the view and its INSTEAD OF
    // triggers, which go with a dropped view). It runs inside the scope: a BEGIN,
    // COMMIT or ROLLBACK of its own would let the drop stand while the new view
    // fails, and a key or cipher pragma would change the file's key behind the
    // program's back; both are refused.
    db.setTransactionStatementsRefused(true);
    db.setKeyPragmasRefused(true);
    db.sqlExecute(sql);
    db.setKeyPragmasRefused(false);
    db.setTransactionStatementsRefused(false);
    place = QStringLiteral("WindowView.Save.CreateView");
    if (!window.IsNotDatabaseErrorSQlite(db, place, sql)) {
        scope.rollback();
        return false;
    }

    // A commit that fails leaves nothing open: the scope is undone, so that the
    // old view stays and nothing reports a save that did not happen.
    place = QStringLiteral("WindowView.Save.Commit");
    return scope.commit();
}
