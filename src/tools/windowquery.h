#pragma once

#include "platform/stringlist.h"
#include "schema/dialogframe.h"
#include "tools/querytexts.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPainter;
class FieldGrid;

// The query builder: a sheet in which the user builds a SELECT on one table. The
// upper grid holds the conditions (operator, column, comparison, value), the lower
// list the columns to show, each with a tick. OK answers the statement and runs
// nothing itself; Cancel answers the empty text.
class WindowQuery : public DialogFrame
{
    Q_OBJECT

public:
    explicit WindowQuery(WindowDelvorant* window);
    ~WindowQuery() override;

    // Opens a new sheet on the table over the window and answers the SELECT, or
    // the empty text when the user cancelled. With `built` the lists' values as OK
    // read them come back too, for the statement's other forms.
    static QString ShowMe(WindowDelvorant* window, const QString& table,
                          QueryTexts::Query* built = nullptr);

    // The result: the statement after OK, empty after Cancel.
    QString SQLCommando;
    // The table's column names, key-like ones behind the key marker.
    StringList ArrayFields;
    // The nine comparison names.
    StringList ArrayComparisions;

    FieldGrid* ListboxQuery() const { return listboxQuery_; }
    QLabel* Label1() const { return label1_; }
    QLineEdit* TextFieldTablename() const { return textFieldTablename_; }
    QPushButton* PushButton3() const { return helpButton(); }
    QPushButton* BevelButtonDeleteRecord() const { return bevelButtonDeleteRecord_; }
    QPushButton* BevelButtonNewRecord() const { return bevelButtonNewRecord_; }
    FieldGrid* ListboxFields() const { return listboxFields_; }
    QLabel* Label2() const { return label2_; }

    // The condition grid's handlers.
    bool ListboxQuery_CellTextPaint(QPainter& g, const QRect& cell, int row, int column,
                                    const QString& text);
    bool ListboxQuery_KeyDown(const QString& key);
    bool ListboxQuery_CellClick(int row, int column, int x, int y);
    void BevelButtonDeleteRecord_Action();
    void BevelButtonNewRecord_Action();

    // The column list's handlers.
    bool ListboxFields_CellTextPaint(QPainter& g, const QRect& cell, int column,
                                     const QString& text);
    void ListboxFields_CellAction(int row, int column);

    // Refills ArrayFields from the table's columns.
    void LoadFieldsArray(const QString& table);
    // Appends one condition: "AND" (or no operator on an empty grid), the first
    // column, "is equal to" and an empty value.
    void AddListboxRow();
    // Appends one ticked row per column of the table to the column list.
    void LoadSelectedFields(const QString& table);
    // The values of both lists as OK reads them.
    QueryTexts::Query query() const;
    // The column part of the statement for the ticks as they stand.
    QString GetSelectedFieldnames() const;

protected:
    void PushButton1_Action() override;
    void PushButton2_Action() override;

private:
    void fill(const QString& table);
    void setUpConditionGrid();
    void setUpColumnList();

    FieldGrid* listboxQuery_ = nullptr;
    QLabel* label1_ = nullptr;
    QLineEdit* textFieldTablename_ = nullptr;
    QPushButton* bevelButtonDeleteRecord_ = nullptr;
    QPushButton* bevelButtonNewRecord_ = nullptr;
    FieldGrid* listboxFields_ = nullptr;
    QLabel* label2_ = nullptr;
};
