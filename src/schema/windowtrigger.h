#pragma once

#include "schema/dialogframe.h"

#include <QString>

class QLabel;
class QTableWidget;
class TextAreaCode;

// The read-only trigger viewer: the triggers of one table, as the main window read
// them when it opened its file, with each trigger's name and size, and the CREATE
// TRIGGER text of the selected one. Nothing typed into the editor is ever saved.
class WindowTrigger : public DialogFrame
{
    Q_OBJECT

public:
    static void ShowMe(WindowDelvorant* mainWindow, const QString& table);

    explicit WindowTrigger(WindowDelvorant* window);
    ~WindowTrigger() override;

    TextAreaCode* TextArea1() const { return textArea1_; }
    QTableWidget* ListboxTriggers() const { return listboxTriggers_; }
    QPushButton* PushButton3() const { return helpButton(); }
    QLabel* Label1() const { return label1_; }

    // The full SQL text a row of the list stands for (its hidden cell).
    QString triggerSql(int row) const;

protected:
    void PushButton1_Action() override;

private:
    // Fills the list with the table's triggers from the main window's lists.
    void fill(const WindowDelvorant& window, const QString& table);
    // The editor shows the selected trigger's SQL, or nothing without a selection.
    void ListboxTriggers_Change();

    TextAreaCode* textArea1_ = nullptr;
    QTableWidget* listboxTriggers_ = nullptr;
    QLabel* label1_ = nullptr;
};
