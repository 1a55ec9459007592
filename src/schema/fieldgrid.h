#pragma once

#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <functional>

class QPainter;

// The list control of the field grids (the table editor's and the import and copy
// dialogs'): a flat list whose cells are opened for editing only by its owner,
// reporting each mouse press on a cell (relative to the cell's top-left corner),
// each key that reaches the list itself and each change the user makes to a cell.
// Cells set by code report nothing.
//
// It also holds what the field grids do alike: their text cells painted as pop-up
// fields, the menus of types and default keywords behind a cell's pop-up marker,
// the one primary key and row removal by key.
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

    // Where the grid keeps a column's name, type and default.
    void setFieldColumns(int name, int type, int defaultValue);
    // Widens the columns to their texts in the grid's font, never narrowing one:
    // each to its heading, the type and default columns also to their cells and
    // their menus' entries as the pop-up fields show them. A column that takes
    // what the others leave keeps doing so. Runs again when the user changes a
    // type or default, so what was typed or chosen shows whole too.
    void fitColumnsToText();
    // Paints a name, type or default cell as a pop-up field (the type and default
    // with their markers); the check-box columns show their boxes alone.
    bool paintFieldCell(QPainter& g, const QRect& cell, int row, int column);
    // A click on a cell: on the marker of a type or default cell, the menu of the
    // column types or of the default keywords; elsewhere on those cells and on a
    // name, the cell's editor. Check boxes toggle by themselves.
    void fieldCellClick(int row, int column, int x);

    // A text cell as the field grids show it: a blue pop-up field with the text in
    // white, after the pop-up marker when `withMarker` is true.
    static void paintTextCell(QPainter& g, const QRect& cell, const QString& text,
                              bool withMarker);
    // Whether a click x pixels from a cell's left edge hits its pop-up marker.
    static bool onPopupMarker(int x) { return x > 0 && x < 24; }

    // A click on a cell with a pop-up marker: on the marker, a menu of `entries`
    // ("-" a separator line) whose chosen entry replaces the cell's text, nothing
    // when the menu is dismissed; elsewhere the cell's editor, so any text can be
    // typed. The menu is built anew at every click.
    void popupCellClick(int row, int column, int x, const QStringList& entries);
    // The menu of `entries` for a cell, wherever on it the click landed; a chosen
    // entry replaces the cell's text. Answers whether one was chosen.
    bool popupCellMenu(int row, int column, const QStringList& entries);
    // Opens the editor of a text cell.
    void editCell(int row, int column);
    // Writes the text of an open editor into its cell and closes it, so that what
    // was typed counts also when a button that takes no focus is clicked.
    void commitOpenEditor();
    // Unticks `column` in every row and ticks it in `row`: one primary key, kept
    // once the user has chosen one.
    void tickInOneRow(int row, int column);
    // Names the first row's column "ID_" + the usable form of the table name typed,
    // the key the new table is proposed with; nothing while the grid is empty.
    void nameKeyRowAfter(int column, const QString& typedTable);
    // Backspace or Delete remove the selected row; answers whether one was removed.
    bool removeSelectedRowOnKey(const QString& key);

    // A row of cells: editable text in `textColumns`, check boxes in the others,
    // all empty and unticked.
    void appendEmptyRow(const QList<int>& textColumns);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool settingCells_ = false;
    QPersistentModelIndex editedCell_;
    int nameColumn_ = -1;
    int typeColumn_ = -1;
    int defaultColumn_ = -1;
};
