#pragma once

#include "platform/dbreportdefinition.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTableWidget;

// The report designer: the report's title, its page orientation and, per field of
// the data, whether it is printed, under which heading, at which width and in
// which order. Preview and Print show the report as it stands in the designer.
// OK keeps the design, Cancel drops it.
class ReportDesigner : public QDialog
{
    Q_OBJECT

public:
    // The progress sheet of a print is redrawn at most this often (milliseconds).
    static constexpr qint64 kProgressMs = 50;

    // `shown` is the effective definition; fields of the data that it does not
    // print are listed unchecked after its columns, at the width `startWidths`
    // holds for them (ReportTexts::kDefaultWidth where it holds none).
    ReportDesigner(const QString& windowTitle, const ReportDefinition& shown, const ReportRows& rows,
                   const QString& pageSettings, const QList<int>& startWidths = {},
                   QWidget* parent = nullptr);

    // The definition as the designer's controls hold it now.
    ReportDefinition definition() const;

    QLineEdit* titleField() const { return title_; }
    QComboBox* orientationPopup() const { return orientation_; }
    // Columns: field (checkable: printed or not), heading, width in points.
    QTableWidget* columnList() const { return columns_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    QPushButton* previewButton() const { return preview_; }
    QPushButton* printButton() const { return print_; }
    // The data the preview and the print show.
    const ReportRows& rows() const { return rows_; }

private:
    // `startWidth`: the column's width is the designer's own choice, not the user's.
    void addRow(const ReportColumn& column, bool printed, bool startWidth);
    // Widens a row whose width the designer chose to hold its heading.
    void fitHeading(int row);
    void moveSelected(int by);
    // A printer on the page setup, turned as the design says.
    void setUpPrinter(QPrinter& printer) const;
    void showPreview();
    void printReport();

    const ReportRows& rows_;
    QString pageSettings_;
    QLineEdit* title_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QTableWidget* columns_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* preview_ = nullptr;
    QPushButton* print_ = nullptr;
};
