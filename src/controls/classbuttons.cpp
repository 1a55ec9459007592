/*
 * Paints a small push button by hand and reports clicks on it. Backdrop holds the current face:
 * the mouse handlers replace it with a pressed or normal image from DrawButton and request a
 * repaint, and paintEvent copies it before adding the role's picture or caption. The pictures are
 * drawn in code on first use and then kept. The lock flag is consulted when painting, pressing and
 * releasing, so it affects both the look and whether MouseAction is emitted.
 */
#include "controls/classbuttons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The face size is repeated as plain numbers in sizeHint() and in the caption and picture
// positions of paintEvent, so a change here has to be carried there too.
constexpr int kFaceWidth = 32;
constexpr int kFaceHeight = 25;
constexpr int kPictureSize = 16;

// A 2 x 2 rounded rectangle outline, one pixel wide, covering x .. x+w-1 and
// y .. y+h-1: the edges without their corner pixels.
void roundRectOutline(QImage& img, int x, int y, int w, int h, QRgb colour)
{
    // Pixels outside the image are dropped, which lets an outline run over the edge: DrawButton's
    // white one starts at row 1 with height 25, so its bottom row 25 misses the last image row,
    // 24.
    auto put = [&img, colour](int px, int py) {
        if (px >= 0 && py >= 0 && px < img.width() && py < img.height())
            img.setPixel(px, py, colour);
    };
    for (int px = x + 1; px <= x + w - 2; ++px) {
        put(px, y);
        put(px, y + h - 1);
    }
    for (int py = y + 1; py <= y + h - 2; ++py) {
        put(x, py);
        put(x + w - 1, py);
    }
}

QImage transparentPicture()
{
    QImage img(kPictureSize, kPictureSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn on it.
    img.fill(Qt::transparent);
    return img;
}

// A plus or a minus sign, three pixels thick, in the middle of the picture.
QImage signPicture(bool plus, QColor colour)
{
    QImage img = transparentPicture();
    QPainter p(&img);
    // The bar covers columns 3 to 12 and rows 7 to 9; the upright of the plus covers the same
    // ranges with columns and rows swapped, so the two cross in the middle.
    p.fillRect(QRect(3, 7, 10, 3), colour);
    if (plus)
        p.fillRect(QRect(7, 3, 3, 10), colour);
    return img;
}

QImage lockPicture()
{
    QImage img = transparentPicture();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey(0x40, 0x40, 0x40);
    // The shackle, then the body with its keyhole.
    QPainterPath shackle;
    shackle.moveTo(4.5, 8);
    shackle.lineTo(4.5, 5);
    // Starts at the left end of the circle, (4.5, 5), and sweeps clockwise over the top to (11.5,
    // 5). Both legs end at y 8, beneath the body that is painted afterwards from y 7.
    shackle.arcTo(QRectF(4.5, 1.5, 7, 7), 180, -180);
    shackle.lineTo(11.5, 8);
    p.setPen(QPen(grey, 2));
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(grey);
    p.drawRoundedRect(QRectF(2, 7, 12, 8), 1.5, 1.5);
    p.setBrush(QColor(0xD0, 0xD0, 0xD0));
    p.drawEllipse(QRectF(6.5, 9, 3, 3));
    return img;
}

const QColor kPictureColour(0x30, 0x30, 0x30);
const QColor kPictureDisabledColour(0xA8, 0xA8, 0xA8);

} // namespace

const QImage& ClassButtons::ActionAdd()
{
    static const QImage img = signPicture(true, kPictureColour);
    return img;
}

const QImage& ClassButtons::ActionAddDisabled()
{
    static const QImage img = signPicture(true, kPictureDisabledColour);
    return img;
}

const QImage& ClassButtons::ActionRemove()
{
    static const QImage img = signPicture(false, kPictureColour);
    return img;
}

const QImage& ClassButtons::ActionRemoveDisabled()
{
    static const QImage img = signPicture(false, kPictureDisabledColour);
    return img;
}

const QImage& ClassButtons::greyLock()
{
    static const QImage img = lockPicture();
    return img;
}

ClassButtons::ClassButtons(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // The face must exist before the first paint, which only copies it.
    Backdrop = DrawButton(false);
}

QImage ClassButtons::DrawButton(bool pressed)
{
    const int w = kFaceWidth;
    const int h = kFaceHeight;
    QImage face(w, h, QImage::Format_RGB32);
    face.fill(Qt::white);
    // The white outline one row lower leaves its top edge as the highlight line of
    // the normal face; the grey outline is the border.
    roundRectOutline(face, 0, 1, w, h, qRgb(255, 255, 255));
    // Drawn after the white outline because both use the side columns, where the grey has to win.
    // The corner pixels keep the white of the fill.
    roundRectOutline(face, 0, 0, w, h, qRgb(116, 116, 116));
    // The grey darkens by 3 per row: from 224 in row 2 to 161 in row 23 for the normal face, from
    // 177 in row 1 to 111 for the pressed one, which thus covers the highlight line.
    for (int y = pressed ? 1 : 2; y <= h - 2; ++y) {
        const int level = (pressed ? 180 : 230) - 3 * y;
        for (int x = 1; x <= w - 2; ++x)
            face.setPixel(x, y, qRgb(level, level, level));
    }
    return face;
}

// Leaves Backdrop alone: a lock set during a press keeps the pressed face until the release.
void ClassButtons::SetAccsessLocked(bool locked)
{
    keineZugriffsberechtigung = locked;
    update();
}

void ClassButtons::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Backdrop);

    // A disabled button is dimmed like a locked one, but only the lock adds the padlock.
    const bool dimmed = keineZugriffsberechtigung || !isEnabled();
    p.setPen(dimmed ? QColor(0x77, 0x77, 0x77) : QColor(Qt::black));
    // Caption sizes are in pixels, as the face's other measures are.
    QFont font = p.font();
    font.setBold(true);
    // x and y give the left end of the text's baseline, not its top. Each call sets its own size,
    // so a smaller one does not carry over to the next.
    auto caption = [&p, &font](int x, int y, const char* text, int size = 8) {
        font.setPixelSize(size);
        p.setFont(font);
        p.drawText(x, y, QString::fromUtf8(text));
    };

    // Left 8 centres the 16-pixel picture: 8 + 16 + 8 = 32. Without any role flag only the bare
    // face is painted.
    if (ButtonAdd)
        p.drawImage(8, 4, dimmed ? ActionAddDisabled() : ActionAdd());
    else if (ButtonDuplicate) {
        caption(3, 12, "DUPLI");
        caption(3, 21, "ZIEREN", 7);
    } else if (ButtonBearbeiten) {
        caption(3, 12, "BEARB");
        caption(4, 21, "EITEN");
    } else if (ButtonDrucken) {
        caption(2, 12, "DRUCK");
        caption(10, 21, "EN");
    } else if (ButtonDelete)
        p.drawImage(8, 4, dimmed ? ActionRemoveDisabled() : ActionRemove());
    else if (ButtonVerschlüsseln)
        caption(2, 16, "CRYPT");
    else if (ButtonEntschlüsseln) {
        caption(8, 12, "DE");
        caption(2, 21, "CRYPT");
    } else if (ButtonEMail) {
        caption(10, 12, "E-");
        caption(5, 21, "MAIL");
    } else if (ButtonAnrufen) {
        caption(4, 12, "ANRU");
        caption(8, 21, "FEN");
    } else if (ButtonTimer) {
        caption(3, 12, "STOPP");
        caption(7, 21, "UHR");
    } else if (ButtonDownload) {
        caption(3, 12, "DOWN");
        caption(4, 21, "LOAD");
    } else if (ButtonKunde) {
        caption(6, 12, "KUN-");
        caption(7, 21, "DE");
    } else if (ButtonFlush)
        caption(3, 16, "FLUSH");
    else if (ButtonDatum)
        caption(1, 16, "DATUM");

    if (keineZugriffsberechtigung) {
        // The opacity applies to everything drawn afterwards, so the padlock comes last.
        p.setOpacity(0.47);
        p.drawImage(8, 3, greyLock());
    }
}

// Qt sends no mouse events to a disabled widget, so only the lock needs testing here.
void ClassButtons::mousePressEvent(QMouseEvent* event)
{
    // A locked button does not take the press, so no release follows.
    if (keineZugriffsberechtigung) {
        event->ignore();
        return;
    }
    Backdrop = DrawButton(true);
    update();
    event->accept();
}

void ClassButtons::mouseReleaseEvent(QMouseEvent* event)
{
    // The normal face returns before the checks, so a release outside or under a new lock does not
    // leave the button pressed.
    Backdrop = DrawButton(false);
    update();
    // Both bounds inclusive: a release on the right or bottom edge line still counts.
    const QPoint at = event->position().toPoint();
    // Qt delivers the release to the pressed widget even when the pointer has left it, hence the
    // position test.
    if (at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height()
        && !keineZugriffsberechtigung)
        emit MouseAction();
}
