#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class QAbstractItemView;
class QHelpEvent;
class QPainter;
class QRect;

namespace ModuleGlobal {

// The background of the main window, the dialogs, the progress sheet and the about
// box: a vertical gradient from grey RGB 0xC9C9C9 in the top row towards white,
// over an area of w x h pixels starting at the painter's origin.
void DrawWindowBackground(QPainter& g, int w, int h);
// The same over the whole paint device.
void DrawWindowBackground(QPainter& g);

// Paints one list cell as a rounded pop-up field in `fill`, with `text` in white
// (lightText) or light grey, after the pop-up marker when `drawMarker` is true.
// Coordinates are relative to the cell's top-left corner; the text uses the
// painter's font and its base line stands 14 pixels below the cell's top.
void ListboxDrawPopup(QPainter& g, const QRect& cell, const QString& text, bool drawMarker,
                      const QColor& fill, bool lightText);
// The pixels of its cell that ListboxDrawPopup keeps beside the text: before it (the
// pill's inset, and the marker when drawn) and after it (the pill's margin and inset).
// A text fits a cell this much wider than the text.
int ListboxPopupTextMargins(bool drawMarker);

// A list cell's text as it fits `room` pixels in `font`: cut with an ellipsis when it
// is wider, else whole.
QString CellTextFitted(const QFont& font, const QString& text, int room);

// Answers a tooltip request over a list cell: shows the whole text when the cell
// shows it cut (see CellTextFitted), otherwise hides any tooltip. The tip breaks a
// long text into lines, so that it stays on the screen. Answers true: the request
// is handled.
bool ShowCutCellTextTip(const QHelpEvent* event, QAbstractItemView* view, const QRect& cell,
                        const QFont& font, const QString& text, int room);

// "Arial" at the application font's size, or at `pointSize` points when it is above
// 0; Debian carries the metric-compatible "Liberation Sans" where Arial is missing.
QFont ArialFont(int pointSize = 0);

// The program's pictures, read once from its resources and kept for the life of the
// process. A null image when the file cannot be read; the next call tries again.
const QImage& BildRelation();
// White pixels are transparent.
const QImage& BildPopup();
const QImage& AppIcon();

// Makes AppIcon the icon of every window of the application.
void InstallApplicationIcon();

} // namespace ModuleGlobal

// A canvas that shows the application icon scaled to its size: the backdrop of the
// about box's and the key prompt's icon.
class AppIconCanvas : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override;
};
