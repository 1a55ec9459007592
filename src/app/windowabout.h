#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;

// The about box: the application icon, the product name, the program's, the SQLite
// library's and the report kit's versions, a credit line and, where configured at
// build time, a link to the product's web page and one to its support mail address.
// One at a time: the About command brings the open one to the front.
class WindowAbout : public QWidget
{
    Q_OBJECT

public:
    // The open about box, else a new one (not yet shown).
    static WindowAbout* instance();
    static bool exists();

    // "Development", "Alpha", "Beta", "Final" for stages 0 to 3, else the empty text.
    static QString StageWord(int stage);
    // "SQlite Delvorant Version 2.1.0 Final 7".
    static QString VersionLine(int major, int minor, int bug, int stage, int nonRelease);
    // A new mail to `address`, its subject the application's name and version.
    static QUrl MailLink(const QString& address, const QString& appName, int major, int minor, int bug);
    // The build's own settings; the empty text when none was configured.
    static QString webAddress();
    static QString supportAddress();

    QWidget* Canvas1() const { return canvas1_; }
    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    QLabel* Label3() const { return label3_; }
    QLabel* Label4() const { return label4_; }
    QLabel* Label5() const { return label5_; }
    QLabel* Label6() const { return label6_; }
    QLabel* Label8() const { return label8_; }

    // Open the web page and the mail link.
    void Label4_MouseUp();
    void Label5_MouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowAbout();
    ~WindowAbout() override;
    void AddMenuHandlers();
    void Event_Open();
    bool _FileCloseWindow_Action();

    QWidget* canvas1_;
    QLabel* label1_;
    QLabel* label2_;
    QLabel* label3_;
    QLabel* label4_;
    QLabel* label5_;
    QLabel* label6_;
    QLabel* label8_;
};
