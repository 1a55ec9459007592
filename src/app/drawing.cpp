#include "app/drawing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

// Outside any namespace: the macro declares the resource initialiser globally.
static void initImageResources()
{
    static bool done = false;
    if (!done) {
        // The library is static; without this call the linker may drop the images.
        Q_INIT_RESOURCE(images);
        done = true;
    }
}

namespace {

// Loads a picture into its slot unless the slot already holds one.
const QImage& loadInto(QImage& slot, const char* file, bool whiteIsTransparent)
{
    if (slot.isNull()) {
        initImageResources();
        QImage image(QStringLiteral(":/") + QLatin1String(file));
        if (!image.isNull() && whiteIsTransparent) {
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF)
                        line[x] = 0;
            }
        }
        slot = image;
    }
    return slot;
}

QImage g_bildRelation;
QImage g_bildPopup;
QImage g_appIcon;

} // namespace

namespace ModuleGlobal {

void DrawWindowBackground(QPainter& g, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    constexpr double top = 201.0;
    constexpr double bottom = 255.0;
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const double t = double(y) / double(h);
        const int grey = int(top * (1.0 - t) + bottom * t);
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(line, line + w, qRgb(grey, grey, grey));
    }
    g.drawImage(0, 0, picture);
}

QFont ArialFont(int pointSize)
{
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

void DrawWindowBackground(QPainter& g)
{
    if (QPaintDevice* device = g.device())
        DrawWindowBackground(g, device->width(), device->height());
}

namespace {

// Where ListboxDrawPopup starts its text, and what it keeps free after it: the
// pill ends three pixels before the cell's edge, and the text keeps four from there.
constexpr int kPopupTextLeft = 4;
constexpr int kPopupMarkerTextLeft = 17;
constexpr int kPopupTextRightRoom = 3 + 4;

} // namespace

int ListboxPopupTextMargins(bool drawMarker)
{
    return (drawMarker ? kPopupMarkerTextLeft : kPopupTextLeft) + kPopupTextRightRoom;
}

void ListboxDrawPopup(QPainter& g, const QRect& cell, const QString& text, bool drawMarker,
                      const QColor& fill, bool lightText)
{
    const int w = cell.width();
    const int h = cell.height();
    g.save();
    g.translate(cell.topLeft());
    // A pill with one pixel of margin at the top, left and bottom and three at the
    // right; the corner arcs are as wide and high as half the cell's height.
    const double radius = double(h / 2) / 2.0;
    g.setPen(Qt::NoPen);
    g.setBrush(fill);
    g.drawRoundedRect(QRectF(1, 1, w - 4, h - 2), radius, radius);
    g.setPen(lightText ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xC5, 0xC5, 0xC5));
    if (drawMarker) {
        const QImage& marker = BildPopup();
        if (!marker.isNull())
            g.drawImage(4, 6, marker);
        g.drawText(kPopupMarkerTextLeft, 14, text);
    } else {
        g.drawText(kPopupTextLeft, 14, text);
    }
    g.restore();
}

QString CellTextFitted(const QFont& font, const QString& text, int room)
{
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, room));
}

bool ShowCutCellTextTip(const QHelpEvent* event, QAbstractItemView* view, const QRect& cell,
                        const QFont& font, const QString& text, int room)
{
    if (text.isEmpty() || CellTextFitted(font, text, room) == text) {
        QToolTip::hideText();
        return true;
    }
    // A tip does not break a line without blanks (a list of compile options) and
    // would run off the screen: the text is broken into lines of about 72 letters
    // here, at blanks where it can and anywhere else, keeping every character.
    const QFontMetrics tipMetrics(QToolTip::font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, QToolTip::font());
        layout.setTextOption(wrap);
        layout.beginLayout();
        int lineCount = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(tipMetrics.averageCharWidth() * 72);
            lines << paragraph.mid(line.textStart(), line.textLength());
            ++lineCount;
        }
        layout.endLayout();
        if (lineCount == 0)
            lines << QString();
    }
    // As rich text, so that no text is taken for markup; "pre" keeps the blanks and
    // the breaks.
    QToolTip::showText(event->globalPos(),
                       QStringLiteral("<p style=\"white-space:pre\">")
                           + lines.join(QLatin1Char('\n')).toHtmlEscaped() + QStringLiteral("</p>"),
                       view->viewport(), cell);
    return true;
}

const QImage& BildRelation() { return loadInto(g_bildRelation, "BildRelation.png", false); }

const QImage& BildPopup() { return loadInto(g_bildPopup, "BildPopup.png", true); }

const QImage& AppIcon() { return loadInto(g_appIcon, "AppIcon.png", false); }

void InstallApplicationIcon()
{
    const QImage& icon = AppIcon();
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

} // namespace ModuleGlobal

void AppIconCanvas::paintEvent(QPaintEvent*)
{
    const QImage& icon = ModuleGlobal::AppIcon();
    if (icon.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), icon);
}
