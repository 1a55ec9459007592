#pragma once

#include "schema/dialogframe.h"

#include <QString>

class QTableWidget;
class WindowDelvorant;

// The pragma viewer: a read-only list of 37 pragmas of one main window's database
// with their values as the engine reports them on that window's connection, codes
// shown by name. A Help button opens the pragma reference; OK closes the sheet.
class WindowPragmas : public DialogFrame
{
    Q_OBJECT

public:
    // Reads every pragma on the window's connection, then shows a new sheet
    // modally over the window until OK closes it.
    static void ShowMe(WindowDelvorant* window);

    explicit WindowPragmas(WindowDelvorant* window);
    ~WindowPragmas() override;

    QTableWidget* ListboxPragmas() const { return listboxPragmas_; }
    QPushButton* PushButton3() const { return helpButton(); }

    // Reads one pragma and appends its row; a failing statement is logged through
    // the main window's error check and gets no row.
    void AddPragma(const QString& name, const QString& options);

    // Only OK closes the sheet: Escape does nothing.
    void reject() override {}

protected:
    void PushButton1_Action() override;

private:
    QTableWidget* listboxPragmas_ = nullptr;
};
