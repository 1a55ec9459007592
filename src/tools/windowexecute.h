#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QWidget;
class TextAreaCode;

// The SQL script sheet: a colouring SQL editor that starts with an example script,
// and the buttons "Execute" and "Cancel". It only edits the text; the main window
// runs it.
class WindowExecute : public QDialog
{
    Q_OBJECT

public:
    // Shows a new sheet modally over `window` and answers the editor's text as it
    // stands when "Execute" closed the sheet, or the empty text after "Cancel".
    // Every showing starts again from the example script.
    static QString ShowMe(QWidget* window);

    explicit WindowExecute(QWidget* parent = nullptr);
    ~WindowExecute() override;

    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }
    QWidget* Canvas1() const { return canvas1_; }
    TextAreaCode* TextArea1() const { return textArea1_; }

    // The answer so far: the script once "Execute" took it.
    QString result() const { return SQLCommando; }

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PushButton1_Action();
    void PushButton2_Action();
    void TextArea1_Open();

    QString SQLCommando;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QWidget* canvas1_ = nullptr;
    TextAreaCode* textArea1_ = nullptr;
};
