#pragma once

#include <QWidget>

class DatabaseNameSource;
class QTableWidget;

// The one error log of the process: a floating window titled "Error log" that lists
// the failed statements of every main window, newest on top. It belongs to no main
// window. Double-clicking an entry shows its statement. The entries live as long as
// the window: closing it discards them, and the next failure opens a new one.
class WindowErrorlog : public QWidget
{
    Q_OBJECT

public:
    // Columns of an entry; the statement is kept with the row but never shown.
    enum Column { ColDatabase = 0, ColError = 1, ColDescription = 2, ColMethod = 3, ColStatement = 10 };
    // The code of an entry for a statement or text the program itself refuses to
    // run whole: the engine's generic SQLITE_ERROR, since 0 would read as success.
    static constexpr int kRefusedCode = 1;

    // The open error log, else a new one, which is shown (without taking the focus).
    static WindowErrorlog* instance();
    // Whether an error log window is open, without opening one.
    static bool exists();

    // Adds one entry on top: the database name that `source` answers (the empty
    // text for none), the code as decimal text, the message, the place of the
    // failure (such as "Menu.ToolsVacuum") and the statement. Neither shows nor
    // activates the window, and leaves the selection and scroll position alone.
    void ShowMe(const DatabaseNameSource* source, int code, const QString& message,
                const QString& place, const QString& statement);

    QTableWidget* ListboxErrors() const { return list_; }
    // Shows the statement of the topmost selected entry; nothing without a
    // selection or for an empty statement.
    void ListboxErrors_DoubleClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowErrorlog();
    ~WindowErrorlog() override;

    QTableWidget* list_;
};
