/*
 * Asks in a sheet over the window how an export is to be written, and answers the format, the
 * header choice and the encoding as one ExportDescriptor. ShowMe fills the encoding pop-up, runs
 * the sheet and then reads Exportformat, where the button handlers leave their result. OK stores
 * the choices there and Cancel empties it, each before closing the sheet.
 */
#include "transfer/windowexport.h"

#include "app/moduleglobal.h"
#include "mainwindow/windowdelvorant.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The rows of the format pop-up, in the order of ExportTexts::Format.
const ExportTexts::Format kFormats[] = {ExportTexts::Format::Text, ExportTexts::Format::CommaCsv,
                                        ExportTexts::Format::SemicolonCsv,
                                        ExportTexts::Format::Json};
// Runs parallel to kFormats: the row chosen here is the index there, so row 2, the semicolon CSV,
// gives kFormats[2]. Reorder or extend both together.
const char* const kFormatRows[] = {"Text Format (Tab and Return)", "CSV Format (Comma Separated)",
                                   "CSV Format (Semicolon Separated)", "JSON Format"};

} // namespace

WindowExport::WindowExport(WindowDelvorant* window)
    : DialogFrame(window, QStringLiteral("WindowExport"), 592, 156)
{
    makeButtons(QStringLiteral("OK"), {454, 116, 120, 20}, {322, 116, 120, 20});
    label1_ = makeArialLabel(QStringLiteral("Label1"), QStringLiteral("Export Format"),
                        {152, 18, 111, 20});
    makeIconCanvas(11, 13);

    popupMenu1_ = new QComboBox(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    popupMenu1_->setGeometry(275, 20, 297, 20);
    for (const char* row : kFormatRows)
        popupMenu1_->addItem(QString::fromLatin1(row));
    popupMenu1_->setCurrentIndex(0);

    checkBox1_ = new QCheckBox(this);
    checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
    checkBox1_->setGeometry(275, 52, 100, 20);
    checkBox1_->setChecked(true);

    label2_ = makeArialLabel(QStringLiteral("Label2"), QStringLiteral("Fieldname Header"),
                        {152, 50, 111, 20});
    label3_ = makeArialLabel(QStringLiteral("Label3"), QStringLiteral("Encoding"),
                        {152, 79, 111, 20});

    popupMenuEncoding_ = new QComboBox(this);
    popupMenuEncoding_->setObjectName(QStringLiteral("PopupMenuEncoding"));
    popupMenuEncoding_->setGeometry(275, 81, 297, 20);

    // Each call places its second widget after its first, so the calls run in the order of the
    // chain: buttons, format, header, encoding.
    setTabOrder(PushButton1(), PushButton2());
    setTabOrder(PushButton2(), popupMenu1_);
    setTabOrder(popupMenu1_, checkBox1_);
    setTabOrder(checkBox1_, popupMenuEncoding_);
}

WindowExport::~WindowExport() = default;

std::optional<ExportDescriptor> WindowExport::ShowMe(WindowDelvorant* window)
{
    WindowExport dialog(window);
    dialog.popupMenuEncoding_->clear();
    for (const QString& name : ModuleGlobal::ArrayTextencodings.entries())
        dialog.popupMenuEncoding_->addItem(name);
    dialog.popupMenuEncoding_->setCurrentIndex(0);

    dialog.runSheet();
    // A window that closed meanwhile has no grid to export.
    if (!dialog.DelvorantWindow())
        return std::nullopt;
    return dialog.Exportformat;
}

void WindowExport::PushButton1_Action()
{
    ExportDescriptor d;
    // With no row chosen currentIndex is -1, which the bound turns into 0, the text format. The
    // upper bound 3 is the last index of kFormats and has to grow with it.
    d.format = kFormats[qBound(0, popupMenu1_->currentIndex(), 3)];
    d.header = checkBox1_->isChecked();
    d.encoding = popupMenuEncoding_->currentText();
    Exportformat = d;
    closeSheet(true);
}

void WindowExport::PushButton2_Action()
{
    Exportformat.reset();
    closeSheet(false);
}
