#pragma once

#include <QImage>
#include <QWidget>

// The small drawn push button beside the main window's grid: a 32 x 25 grey gradient
// face with a rounded outline and either a picture or a one- or two-line bold
// caption. The role flags choose the face (the first set one in painting order wins);
// the lock flag greys the button, lays a padlock over it and refuses presses. A press
// and a release inside raise MouseAction.
class ClassButtons : public QWidget
{
    Q_OBJECT

public:
    explicit ClassButtons(QWidget* parent = nullptr);

    // Roles, set when the form is built. Setting one repaints nothing by itself.
    bool ButtonAdd = false;
    bool ButtonDuplicate = false;
    bool ButtonDelete = false;
    bool ButtonEntschlüsseln = false;
    bool ButtonVerschlüsseln = false;
    bool ButtonTimer = false;
    bool ButtonAnrufen = false;
    bool ButtonEMail = false;
    // The lock flag: no access permission. Change it at run time with SetAccsessLocked.
    bool keineZugriffsberechtigung = false;
    bool ButtonDownload = false;
    bool ButtonFlush = false;
    bool ButtonDatum = false;
    bool ButtonBearbeiten = false;
    bool ButtonDrucken = false;
    bool ButtonKunde = false;

    // Locks or unlocks the button and repaints it.
    void SetAccsessLocked(bool locked);
    // A new 32 x 25 face: the pressed one or the normal one.
    static QImage DrawButton(bool pressed);

    // The button's pictures, drawn once per process and shared by every button.
    static const QImage& ActionAdd();
    static const QImage& ActionAddDisabled();
    static const QImage& ActionRemove();
    static const QImage& ActionRemoveDisabled();
    static const QImage& greyLock();

    QSize sizeHint() const override { return QSize(32, 25); }

signals:
    void MouseAction();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The face under the role's content: normal, or pressed while a press lasts.
    QImage Backdrop;
};
