#pragma once

#include "controls/qvlistboxprinter.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class GridModel;
class GridResult;

// A data grid of the main window: a table view over a GridModel whose events go
// to the window's handlers. The handlers decide what keys, edits and painting do;
// without a handler the grid behaves as a plain read-only table.
class DataGrid : public QTableView, public PrintableList
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    GridModel* gridModel() const { return model_; }
    const GridResult& result() const;

    // ---- Rows, cells and the selection -------------------------------------------

    int rows() const;
    int columns() const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // The first selected row, -1 when none; setting it makes that row the only
    // selected one (or clears the selection for -1).
    int listIndex() const;
    void setListIndex(int row);
    int selCount() const;
    bool isRowSelected(int row) const;
    // Selected rows from the bottom up.
    QList<int> selectedRowsDescending() const;
    // Whether the load made the cell editable in place.
    bool isCellEditable(int row, int column) const;
    // Opens the in-place editor on a cell whatever its type; a pending editor is
    // committed and closed first.
    void editCell(int row, int column);
    bool isEditing() const { return editor_ != nullptr; }
    // The editor's widget while one is open.
    QWidget* editorWidget() const { return editor_; }
    // Whether Shift is held: as the key being handled says, else as the keyboard
    // says now.
    bool shiftDown() const;
    // Makes the row the top visible one as far as the grid can scroll.
    void setScrollPosition(int row);
    // A thin solid line along the bottom of every row, drawn over the cells'
    // own painting; there are never lines between columns.
    void setHorizontalGridLines(bool on);

    // ---- Handlers -------------------------------------------------------------------

    // An editor opened on (row, column).
    std::function<void(int, int)> onCellGotFocus;
    // The editor of (row, column) closed after its text became the cell's text.
    std::function<void(int, int)> onCellLostFocus;
    // A key in an open editor; true when the handler moved the editor.
    std::function<bool(int, int, const QString&)> onCellKeyDown;
    // A key with the grid focused and no editor open; true when handled.
    std::function<bool(const QString&)> onKeyDown;
    // A click on a cell; false lets the grid select and open editors as usual.
    std::function<bool(int, int, int, int)> onCellClick;
    std::function<void()> onDoubleClick;
    // Painting of one cell: the painter's origin is the cell's top left corner
    // and it is clipped to the cell.
    std::function<bool(QPainter&, int, int, int, int)> onCellBackgroundPaint;
    std::function<bool(QPainter&, int, int, int, int)> onCellTextPaint;
    // The selection changed, also when a reset of the rows dropped it.
    std::function<void()> onChange;
    // A cell that the user tried to open but whose load left it closed.
    std::function<void(int, int)> onRefusedEdit;

    // ---- PrintableList ----------------------------------------------------------------

    int columnCount() const override;
    int rowCount() const override;
    int columnWidth(int column) const override;
    bool hasHeading() const override { return true; }
    QString heading(int column) const override;
    QString cellText(int row, int column) const override;
    CellStyle cellStyle(int, int) const override { return {}; }
    int columnAlignment(int) const override { return AlignDefault; }
    QFont font() const override { return QTableView::font(); }

    // The key text that the handlers get for a key event: the framework's
    // character codes for the arrows, End and Return, the event's text otherwise.
    static QString keyText(const QKeyEvent* event);

public slots:
    // Every new result resets the model, which empties the selection without
    // selectionChanged; the handler learns of it all the same.
    void reset() override;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    friend class DataGridDelegate;
    // A Tab or Backtab pressed in the open editor; true when the handler took it.
    bool editorKey(QKeyEvent* event);
    void editorCreated(QWidget* editor);
    void paintHorizontalGridLines();

    GridModel* model_;
    QPointer<QWidget> editor_;
    QPersistentModelIndex editing_;
    // Set while an editor's text is committed, so that a message shown by the
    // handler (which takes the focus from the editor) cannot commit it again.
    bool committing_ = false;
    // Set while code opens an editor on any cell.
    bool forcing_ = false;
    // The Shift state of the editor key being handled, -1 outside one.
    int keyShift_ = -1;
    bool horizontalGridLines_ = false;
};

// Paints the grid's cells through its handlers and reports its editors' keys.
class DataGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DataGridDelegate(DataGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    DataGrid* grid_;
};
