#pragma once

#include "schema/dialogframe.h"
#include "transfer/exporttexts.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

// The sheet in which the user chooses how the main grid is exported: the format,
// whether a header line of column names is written and the text encoding. It
// writes no file; it answers the choices.
class WindowExport : public DialogFrame
{
    Q_OBJECT

public:
    // Opens a new sheet over the window and answers the choices after OK; nothing
    // after Cancel or when the window closed meanwhile.
    static std::optional<ExportDescriptor> ShowMe(WindowDelvorant* window);

    explicit WindowExport(WindowDelvorant* window);
    ~WindowExport() override;

    // The result: the choices after OK, nothing after Cancel.
    std::optional<ExportDescriptor> Exportformat;

    QLabel* Label1() const { return label1_; }
    QComboBox* PopupMenu1() const { return popupMenu1_; }
    QCheckBox* CheckBox1() const { return checkBox1_; }
    QLabel* Label2() const { return label2_; }
    QLabel* Label3() const { return label3_; }
    QComboBox* PopupMenuEncoding() const { return popupMenuEncoding_; }

protected:
    void PushButton1_Action() override;
    void PushButton2_Action() override;

private:
    QLabel* label1_ = nullptr;
    QComboBox* popupMenu1_ = nullptr;
    QCheckBox* checkBox1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QComboBox* popupMenuEncoding_ = nullptr;
};
