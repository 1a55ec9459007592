#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QPushButton;
class QTableWidget;
class WindowDelvorant;

// The pragma viewer: a read-only list of 37 pragmas of one main window's database
// with their values as the engine reports them on that window's connection, codes
// shown by name. A Help button opens the pragma reference; OK closes the sheet.
class WindowPragmas : public QDialog
{
    Q_OBJECT

public:
    // Reads every pragma on the window's connection, then shows a new sheet
    // modally over the window until OK closes it.
    static void ShowMe(WindowDelvorant* window);

    explicit WindowPragmas(QWidget* parent = nullptr);
    ~WindowPragmas() override;

    QPushButton* PushButton1() const { return pushButton1_; }
    QTableWidget* ListboxPragmas() const { return listboxPragmas_; }
    QWidget* Canvas1() const { return canvas1_; }
    QPushButton* PushButton3() const { return pushButton3_; }

    // Reads one pragma and appends its row; a failing statement is logged through
    // the main window's error check and gets no row.
    void AddPragma(const QString& name, const QString& options);

    QPointer<WindowDelvorant> DelvorantWindow;

public slots:
    // Only OK closes the sheet: Escape does nothing.
    void reject() override {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PushButton1_Action();
    void PushButton3_Action();

    QPushButton* pushButton1_ = nullptr;
    QTableWidget* listboxPragmas_ = nullptr;
    QWidget* canvas1_ = nullptr;
    QPushButton* pushButton3_ = nullptr;
};
