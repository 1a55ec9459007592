#pragma once

#include <QString>
#include <QTableWidget>
#include <functional>

// The list control of the table editor's field grid: a flat list whose cells are
// opened for editing only by its owner, reporting each mouse press on a cell
// (relative to the cell's top-left corner), each key that reaches the list itself
// and each change the user makes to a cell. Cells set by code report nothing.
class FieldGrid : public QTableWidget
{
public:
    explicit FieldGrid(QWidget* parent = nullptr);

    // A press on a cell, after the list's own selection handling; x and y from the
    // cell's top-left corner.
    std::function<void(int row, int column, int x, int y)> onCellClick;
    // A key pressed while the list itself has the focus, as its text (Backspace is
    // character 8, Delete character 127). Answering true consumes the key.
    std::function<bool(const QString& key)> onKeyDown;
    // The user toggled a check box or finished editing a cell's text.
    std::function<void(int row, int column)> onCellAction;

    // Cell contents set by code, without raising onCellAction.
    void setCellText(int row, int column, const QString& text);
    void setCellChecked(int row, int column, bool checked);
    QString cellText(int row, int column) const;
    bool cellChecked(int row, int column) const;
    // The selected row, or -1.
    int selectedRow() const;
    // Whether a cell is open for editing.
    bool isEditing() const { return state() == EditingState; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool settingCells_ = false;
};
