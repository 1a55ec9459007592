#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The sheet that asks for a database key: one masked field and two buttons whose
// captions the caller chooses. The first button answers the typed text (never the
// empty text: with an empty field it only beeps), the second the empty text;
// Escape (or any other way the sheet is dismissed) answers neither. The key goes
// only to the caller; the sheet keeps, logs and shows nothing of it.
class WindowPassword : public QDialog
{
    Q_OBJECT

public:
    // Shows a new sheet modally over `window` and answers the key, or the empty
    // text when the second button or Escape closed it. Each request builds a fresh
    // sheet, so no key typed earlier is ever shown again. For callers to whom the
    // second button means cancel.
    static QString ShowMe(QWidget* window, const QString& okCaption, const QString& cancelCaption);
    // As ShowMe, for callers whose second button means "no key" rather than
    // cancel (a file without encryption): the key, the empty text for the second
    // button, and nothing when Escape dismissed the sheet, which cancels.
    static std::optional<QString> Ask(QWidget* window, const QString& okCaption,
                                      const QString& secondCaption);

    explicit WindowPassword(QWidget* parent = nullptr);
    ~WindowPassword() override;

    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }
    QLineEdit* TextField1() const { return textField1_; }
    QLabel* Label1() const { return label1_; }
    QWidget* Canvas1() const { return canvas1_; }

    // The answer so far: the typed key once the first button accepted it.
    QString result() const { return tempPassword_; }

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PushButton1_Action();
    void PushButton2_Action();

    QString tempPassword_;
    // Set by either button; a sheet dismissed otherwise answered neither.
    bool answered_ = false;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QLineEdit* textField1_ = nullptr;
    QLabel* label1_ = nullptr;
    QWidget* canvas1_ = nullptr;
};
