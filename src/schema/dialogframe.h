#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <QUrl>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TextAreaCode;
class WindowDelvorant;

// The address of a page of the SQLite documentation, opened by the dialogs' Help
// buttons.
QUrl sqliteDocumentationPage(const QString& page);

// The frame the schema editors and the SQL tools share: a fixed-size sheet, modal
// within the main window that opened it, with the application icon at the top left,
// the grey gradient behind its controls, a default button (Return), a cancel button
// (Escape) and, in most dialogs, a Help button that opens a documentation page.
//
// Each use builds a new dialog: its ShowMe constructs one, fills it, runs it through
// the dialog seam and reads its result after it closed, so nothing typed survives to
// the next use. The main window is held by a guarded pointer, since it may close
// while a dialog's work is still running.
class DialogFrame : public QDialog
{
    Q_OBJECT

public:
    DialogFrame(WindowDelvorant* window, const QString& objectName, int width, int height);
    ~DialogFrame() override;

    // The main window that opened the dialog, or none once it has closed.
    WindowDelvorant* DelvorantWindow() const;

    QWidget* Canvas1() const { return canvas1_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }
    // The Help button, or none in a dialog without one.
    QPushButton* helpButton() const { return helpButton_; }

    // Escape and the window manager's close mean the cancel button.
    void reject() override;

protected:
    // The icon canvas, 129 x 130, at the given top-left corner.
    void makeIconCanvas(int left, int top);
    // The default and cancel buttons at their places; the default one answers Return.
    void makeButtons(const QString& defaultCaption, const QRect& defaultPlace,
                     const QRect& cancelPlace);
    // A label of the form in "Arial" at the default size, centred in its box unless
    // told otherwise.
    QLabel* makeArialLabel(const QString& objectName, const QString& text, const QRect& place,
                           Qt::Alignment alignment = Qt::AlignCenter);
    // A pop-up menu of the form in "Arial" at the default size, without rows.
    QComboBox* makeArialPopup(const QString& objectName, const QRect& place);
    // The Help button under its form name, opening the given documentation page.
    void makeHelpButton(const QString& objectName, const QRect& place, const QString& page);

    // Shows the sheet over its main window and returns when OK or Cancel closed it.
    void runSheet();
    // Ends the sheet; OK and Cancel call it after setting their result.
    void closeSheet(bool accepted);
    // OK of a dialog that writes column types: true, after a note, when the
    // column's type is no column type (SqlText::isColumnType); the sheet then
    // stays open for it to be mended.
    bool typeRefused(const QString& column, const QString& type);

    // OK: the dialog's own work, then closeSheet (or a beep and staying open).
    virtual void PushButton1_Action() = 0;
    // Cancel: by default only closes the sheet; dialogs with a result clear it first.
    virtual void PushButton2_Action();

    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<WindowDelvorant> delvorantWindow_;
    QWidget* canvas1_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QPushButton* helpButton_ = nullptr;
};

// A name field that lost the focus shows the usable form of its text
// (FixFieldnameOrTablename); the text is set only when it changes.
void fixNameField(QLineEdit* field);

// Every SQL editor of the dialogs starts alike: "Source Code Pro" at 13 points where
// that font is installed, else "Monaco" at 12, and its colouring countdown started.
void setUpSqlEditor(TextAreaCode* editor);

// Paints the cells of the dialogs' lists: the list background, the selected row
// laid over it at 30 % opacity, the check box of a checkable cell, then the cell's
// text as the list's own painter decides. When that painter answers false, the
// delegate draws the cell's text at the list's place in the painter's current pen.
class PaintedListDelegate : public QStyledItemDelegate
{
public:
    using TextPainter = std::function<bool(QPainter& g, const QRect& cell, int row, int column,
                                           const QString& text, bool selected)>;

    PaintedListDelegate(TextPainter painter, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    TextPainter painter_;
};

// Sets up a list of a dialog: a heading row, "Arial" 11 point, rows 20 pixels high,
// single selection, no horizontal scroll bar, columns the user cannot resize, no
// dragging, and the painted cells.
void setUpPaintedList(QTableWidget* list, PaintedListDelegate::TextPainter painter);

// The list's own text drawing, for painters that add to it: the text at x 4,
// baseline 14 of the cell.
void drawCellText(QPainter& g, const QRect& cell, const QString& text);
