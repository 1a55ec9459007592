#pragma once

#include "schema/dialogframe.h"
#include "schema/tabletexts.h"

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPainter;
class QTabWidget;
class FieldGrid;
class TextAreaCode;

// The sheet in which the user designs a new table: its name, a grid with one row
// per column (name, type, primary key, not null, default), and an "SQL" tab that
// shows the CREATE TABLE statement generated from them, where it can be changed.
// It answers the statement and runs nothing itself.
class WindowTableEditor : public DialogFrame
{
    Q_OBJECT

public:
    explicit WindowTableEditor(WindowDelvorant* window);
    ~WindowTableEditor() override;

    // Opens a new sheet with the example table over the window and answers the
    // statement, or the empty text when the user cancelled.
    static QString ShowMe(WindowDelvorant* window);

    // The statement for the name and the grid as they stand.
    QString GenSQL() const;
    // The grid's rows, top to bottom, as GenSQL reads them.
    QList<TableTexts::FieldRow> fieldRows() const;

    // The result: the statement after OK, empty after Cancel.
    QString SQLCommando;

    QPushButton* PushButton3() const { return helpButton(); }
    QTabWidget* TabPanel1() const { return tabPanel1_; }
    QLineEdit* TextFieldTablename() const { return textFieldTablename_; }
    FieldGrid* ListboxFields() const { return listboxFields_; }
    QLabel* Label1() const { return label1_; }
    TextAreaCode* TextAreaSQL() const { return textAreaSQL_; }

    // Handlers of the name field and the tab panel.
    void TabPanel1_Change(int value);
    void TextFieldTablename_TextChange();
    void TextFieldTablename_LostFocus();

    // Handlers of the field grid.
    bool ListboxFields_CellTextPaint(QPainter& g, const QRect& cell, int row, int column);
    bool ListboxFields_KeyDown(const QString& key);
    bool ListboxFields_CellClick(int row, int column, int x, int y);
    void ListboxFields_CellAction(int row, int column);

protected:
    void PushButton1_Action() override;
    void PushButton2_Action() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ShowMe's filling: the name "Example", the two example rows and the empty ones.
    void fill();
    void appendRow(const QString& name, const QString& type, bool primaryKey,
                   const QString& defaultValue);
    void setUpFieldGrid();

    QTabWidget* tabPanel1_ = nullptr;
    QLineEdit* textFieldTablename_ = nullptr;
    FieldGrid* listboxFields_ = nullptr;
    QLabel* label1_ = nullptr;
    TextAreaCode* textAreaSQL_ = nullptr;
};
