#pragma once

#include "schema/dialogframe.h"
#include "tools/changetexts.h"

#include <QString>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TextAreaNormal;

// The sheet of the bulk value change: the table shown read-only, its columns to
// choose from, the kind of new value (a text, a counter, the time of the click or a
// new UUID per row), the value, and whether only the grid's selected rows change.
// It answers a ChangeDescriptor and changes no data itself: its only database
// operation is reading the table's columns.
class WindowChange : public DialogFrame
{
    Q_OBJECT

public:
    explicit WindowChange(WindowDelvorant* window);
    ~WindowChange() override;

    // Opens a new sheet for the table over the window and answers the descriptor,
    // or none when the user cancelled or the window closed meanwhile.
    static std::optional<ChangeDescriptor> ShowMe(WindowDelvorant* window, const QString& table);

    // The result: the descriptor after OK, none after Cancel.
    std::optional<ChangeDescriptor> ChanceString;

    QComboBox* PopupMenuField() const { return popupMenuField_; }
    QLabel* Label2() const { return label2_; }
    QPushButton* PushButton4() const { return helpButton(); }
    QLabel* Label9() const { return label9_; }
    QLineEdit* TextFieldTablename() const { return textFieldTablename_; }
    QComboBox* PopupMenuReplace() const { return popupMenuReplace_; }
    QLabel* Label3() const { return label3_; }
    QLabel* LabelText() const { return labelText_; }
    TextAreaNormal* TextAreaData() const { return textAreaData_; }
    QCheckBox* CheckBoxSelected() const { return checkBoxSelected_; }

    void PopupMenuReplace_Change();
    // Refills the column pop-up with the table's columns (key-like names marked)
    // and preselects the second one, or the only one.
    void LoadFieldsRelation(const QString& table);

protected:
    void PushButton1_Action() override;
    void PushButton2_Action() override;

private:
    QComboBox* popupMenuField_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label9_ = nullptr;
    QLineEdit* textFieldTablename_ = nullptr;
    QComboBox* popupMenuReplace_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* labelText_ = nullptr;
    TextAreaNormal* textAreaData_ = nullptr;
    QCheckBox* checkBoxSelected_ = nullptr;
};
