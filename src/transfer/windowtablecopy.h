#pragma once

#include "schema/dialogframe.h"
#include "transfer/tablecopytexts.h"

#include <QString>
#include <memory>
#include <optional>

class CopyTypeCheck;
class QCheckBox;
class QLabel;
class QLineEdit;
class FieldDefinitionGrid;

// The sheet in which the user shapes a table about to be copied: the new table's
// name, which of the source's columns it gets and how, and whether the records
// are copied too. It reads no database of the user's; the types read from the
// source are tried on a memory database of its own (CopyTypeCheck). It answers
// the copy descriptor.
class WindowTableCopy : public DialogFrame
{
    Q_OBJECT

public:
    // Opens a new sheet over the window, proposing the source table's name and
    // its rows (TableCopyTexts::fieldRows), and answers the descriptor after OK;
    // nothing after Cancel or when the window closed meanwhile. A source WITHOUT
    // ROWID gives a copy WITHOUT ROWID; a STRICT one a STRICT copy while every
    // column keeps its declared type, and OK says so when it cannot.
    static std::optional<TableCopyTexts::CopyDescriptor>
    ShowMe(WindowDelvorant* window, const QString& table, const QList<FieldDefinition>& rows,
           const SchemaTexts::TableShape& shape);

    explicit WindowTableCopy(WindowDelvorant* window);
    ~WindowTableCopy() override;

    // The descriptor for the form as it stands.
    TableCopyTexts::CopyDescriptor descriptor() const;

    // The result: the descriptor after OK, nothing after Cancel.
    std::optional<TableCopyTexts::CopyDescriptor> OptionString;

    QLabel* Label1() const { return label1_; }
    QCheckBox* CheckBox1() const { return checkBox1_; }
    QLabel* Label2() const { return label2_; }
    QLineEdit* TextFieldTablename() const { return textFieldTablename_; }
    FieldDefinitionGrid* ListboxFields() const { return listboxFields_; }

    void TextFieldTablename_LostFocus();

protected:
    void PushButton1_Action() override;
    void PushButton2_Action() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TableCopyTexts::KeepsType keepsType() const;

    QLabel* label1_ = nullptr;
    QCheckBox* checkBox1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLineEdit* textFieldTablename_ = nullptr;
    FieldDefinitionGrid* listboxFields_ = nullptr;
    bool withoutRowid_ = false;
    bool strictSource_ = false;
    std::unique_ptr<CopyTypeCheck> typeCheck_;
};
