#pragma once

#include "schema/dialogframe.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TextAreaCode;

// The sheet that adds one column to a table: the table shown read-only, the new
// column's name, type, optional default and "Not NULL", and an "SQL" tab with the
// ALTER TABLE ... ADD COLUMN statement generated from them, where it can be
// changed. It answers the statement and runs nothing itself.
class WindowField : public DialogFrame
{
    Q_OBJECT

public:
    explicit WindowField(WindowDelvorant* window);
    ~WindowField() override;

    // Opens a new sheet for the table over the window and answers the statement,
    // or the empty text when the user cancelled.
    static QString ShowMe(WindowDelvorant* window, const QString& table);

    // The statement for the "Field Editor" tab as it stands.
    QString GenSQL() const;

    // The result: the statement after OK, empty after Cancel.
    QString SQLcommando;

    QTabWidget* TabPanel1() const { return tabPanel1_; }
    QLineEdit* TextFieldname() const { return textFieldname_; }
    QLineEdit* TextFieldTable() const { return textFieldTable_; }
    QComboBox* ComboBoxType() const { return comboBoxType_; }
    QComboBox* ComboBoxDefault() const { return comboBoxDefault_; }
    QCheckBox* CheckBoxNotNull() const { return checkBoxNotNull_; }
    QLabel* Label3() const { return label3_; }
    QLabel* Label2() const { return label2_; }
    QLabel* Label1() const { return label1_; }
    QLabel* Label4() const { return label4_; }
    TextAreaCode* TextAreaSQL() const { return textAreaSQL_; }
    QPushButton* PushButton3() const { return helpButton(); }

    void TabPanel1_Change(int value);
    void CheckBoxNotNull_Action();

protected:
    void PushButton1_Action() override;
    void PushButton2_Action() override;

private:
    // ShowMe's filling for the table.
    void fill(const QString& table);

    QTabWidget* tabPanel1_ = nullptr;
    QLineEdit* textFieldname_ = nullptr;
    QLineEdit* textFieldTable_ = nullptr;
    QComboBox* comboBoxType_ = nullptr;
    QComboBox* comboBoxDefault_ = nullptr;
    QCheckBox* checkBoxNotNull_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label4_ = nullptr;
    TextAreaCode* textAreaSQL_ = nullptr;
};
