#pragma once

#include "schema/dialogframe.h"
#include "transfer/importdescriptor.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class FieldDefinitionGrid;

// The sheet in which the user confirms how a delimited text file becomes a new
// table: its name, the encoding the file is read in, the columns (proposed from
// the file's header line), whether the first line is a header, whether values are
// trimmed and whether records are inserted at all. It reads no file and runs no
// SQL; it answers the import descriptor.
class WindowImport : public DialogFrame
{
    Q_OBJECT

public:
    // Opens a new sheet over the window for the proposed table name, the file's
    // field delimiter, its header line and a sample of its beginning (both still
    // undecoded bytes) and answers the descriptor after OK; nothing after Cancel or
    // when the window closed meanwhile.
    static std::optional<ImportDescriptor> ShowMe(WindowDelvorant* window, const QString& table,
                                                  const QString& delimiter,
                                                  const QByteArray& headerLine,
                                                  const QByteArray& sample);

    explicit WindowImport(WindowDelvorant* window);
    ~WindowImport() override;

    // The encoding name to preselect for a sample: the one its byte-order mark
    // announces for UTF-16 and UTF-32, else the guess from its German letters and
    // typographic quotes, else "UTF8".
    static QString preselectedEncoding(const QByteArray& sample);

    // The descriptor for the form as it stands.
    ImportDescriptor descriptor() const;

    // The result: the descriptor after OK, nothing after Cancel.
    std::optional<ImportDescriptor> Exportformat;
    // The header line and the delimiter the columns are proposed from.
    QByteArray OriginalHeader;
    QString FieldDelimiter;

    QLabel* Label1() const { return label1_; }
    QLabel* Label3() const { return label3_; }
    QComboBox* PopupMenuEncoding() const { return popupMenuEncoding_; }
    QLineEdit* TextFieldTablename() const { return textFieldTablename_; }
    FieldDefinitionGrid* ListboxFields() const { return listboxFields_; }
    QCheckBox* CheckBoxHeader() const { return checkBoxHeader_; }
    QLabel* Label5() const { return label5_; }
    QCheckBox* CheckBoxReplaceSpace() const { return checkBoxReplaceSpace_; }
    QLabel* Label4() const { return label4_; }
    QCheckBox* CheckBoxCreateRecords() const { return checkBoxCreateRecords_; }
    QLabel* Label7() const { return label7_; }

    // Handlers of the pop-up and the name field.
    void PopupMenuEncoding_Change();
    void TextFieldTablename_LostFocus();
    void TextFieldTablename_TextChange();

    // Builds the grid afresh from the header line, the delimiter, the encoding now
    // selected and the name field: every edit made in the grid is dropped.
    void GenerateFields();

protected:
    void PushButton1_Action() override;
    void PushButton2_Action() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label1_ = nullptr;
    QLabel* label3_ = nullptr;
    QComboBox* popupMenuEncoding_ = nullptr;
    QLineEdit* textFieldTablename_ = nullptr;
    FieldDefinitionGrid* listboxFields_ = nullptr;
    QCheckBox* checkBoxHeader_ = nullptr;
    QLabel* label5_ = nullptr;
    QCheckBox* checkBoxReplaceSpace_ = nullptr;
    QLabel* label4_ = nullptr;
    QCheckBox* checkBoxCreateRecords_ = nullptr;
    QLabel* label7_ = nullptr;
};
