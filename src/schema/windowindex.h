#pragma once

#include "schema/dialogframe.h"

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

// The sheet that creates an index on one column of one table. It proposes a name,
// offers a unique index, runs the CREATE INDEX statement itself on the main
// window's connection and answers the new index's name, or the empty text when it
// was cancelled or the statement failed.
class WindowIndex : public DialogFrame
{
    Q_OBJECT

public:
    static QString ShowMe(WindowDelvorant* mainWindow, const QString& table, const QString& field);

    explicit WindowIndex(WindowDelvorant* window);
    ~WindowIndex() override;

    QLabel* Label1() const { return label1_; }
    QCheckBox* CheckBoxUnique() const { return checkBoxUnique_; }
    QLineEdit* TextFieldIndexname() const { return textFieldIndexname_; }
    QLabel* Label2() const { return label2_; }
    QLineEdit* TextFieldTable() const { return textFieldTable_; }

    // The column the index is built on, as handed to ShowMe.
    QString FeldnameOrginal;
    // The result: the name of the created index, empty until a statement succeeded.
    QString FeldnameAngelegt;

protected:
    void PushButton1_Action() override;
    void PushButton2_Action() override;

private:
    QLabel* label1_ = nullptr;
    QCheckBox* checkBoxUnique_ = nullptr;
    QLineEdit* textFieldIndexname_ = nullptr;
    QLabel* label2_ = nullptr;
    QLineEdit* textFieldTable_ = nullptr;
};
