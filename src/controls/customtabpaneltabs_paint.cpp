// The strip's painting, the slide that closes the gap of a removed tab, and the
// menu of the tabs that do not fit.
#include "controls/customtabpaneltabs.h"

#include "controls/tabstripartwork.h"
#include "platform/dialogseam.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QThread>
#include <chrono>

namespace {

// The system's tick counter, 60 ticks a second since the machine started.
long long ticks()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() * 60 / 1000;
}

} // namespace

void CustomTabPanelTabs::Repaint()
{
    repaint();
}

void CustomTabPanelTabs::CheckBackBuffer()
{
    if (width() != lastWidth || height() != lastHeight) {
        lastWidth = width();
        lastHeight = height();
        sizeChanged();
    }
}

void CustomTabPanelTabs::Repaint(QPainter& g)
{
    const int w = width();
    const int h = height();
    g.setPen(QColor::fromRgb(0xAAAAAA));

    // The separator band along the content edge, closed by a line at each end.
    switch (tabFacing) {
    case 0: {
        const MaskedPicture& band = tabSeparator();
        const int t = band.height();
        band.draw(g, QRect(0, h - t, w, t));
        g.drawLine(0, h - t, 0, h - 1);
        g.drawLine(w - 1, h - t, w - 1, h - 1);
        break;
    }
    case 1: {
        const MaskedPicture& band = tabSeparatorS();
        const int t = band.height();
        band.draw(g, QRect(0, 0, w, t));
        g.drawLine(0, 0, 0, t - 1);
        g.drawLine(w - 1, 0, w - 1, t - 1);
        break;
    }
    case 2: {
        const MaskedPicture& band = tabSeparatorE();
        const int t = band.width();
        band.draw(g, QRect(0, 0, t, h));
        g.drawLine(0, 0, t - 1, 0);
        g.drawLine(0, h - 1, t - 1, h - 1);
        break;
    }
    case 3: {
        const MaskedPicture& band = tabSeparatorW();
        const int t = band.width();
        band.draw(g, QRect(w - t, 0, t, h));
        g.drawLine(w - t, 0, w - 1, 0);
        g.drawLine(w - t, h - 1, w - 1, h - 1);
        break;
    }
    default:
        break;
    }

    if (tabs.empty())
        return;

    // Back to front; each tab covers the overlapping ends of those before it, and
    // the selected tab comes last, on top of both neighbours.
    hiddenIndex = int(drawOrder.size()) - 1;
    bool anyHidden = false;
    for (size_t i = 0; i < drawOrder.size(); ++i) {
        CustomTab& tab = *drawOrder[i];
        if (tabFits(tab)) {
            tab.visible = true;
        } else {
            tab.visible = false;
            anyHidden = true;
            if (tab.index() < hiddenIndex)
                hiddenIndex = tab.index();
        }
        tab.paint(g, i + 1 == drawOrder.size());
    }

    if (scrollRightIcn) {
        LittleMiscButton& button = *scrollRightIcn;
        button.x = w - 17;
        switch (tabFacing) {
        case 0:
            button.y = 2;
            break;
        case 1:
        case 2:
            button.y = h - button.height() - 2;
            break;
        case 3:
            button.y = h - button.height() - 2;
            button.x -= tabSeparatorW().width() + 1;
            break;
        default:
            break;
        }
        button.visible = anyHidden;
        button.paint(g, 0, 0);
    }

    // A white veil through a grey mask, about half opaque, while the window is
    // inactive or the strip disabled. It is uniform, so one small picture stretched
    // over the control gives the same pixels without a control-sized picture at
    // every paint.
    if (!isActiveWindow() || !isEnabled()) {
        static const MaskedPicture veil = [] {
            MaskedPicture picture(8, 8);
            picture.mask().fill(QColor::fromRgb(0x888888));
            picture.fill(Qt::white);
            return picture;
        }();
        veil.draw(g, QRect(0, 0, w, h));
    }
}

int CustomTabPanelTabs::drawIndex(int index) const
{
    for (size_t i = 0; i < drawOrder.size(); ++i)
        if (drawOrder[i]->index() == index)
            return int(i);
    return -1;
}

void CustomTabPanelTabs::animateTabsLeft(int first, int target)
{
    animateTabs(first, target, true);
}

void CustomTabPanelTabs::animateTabsUp(int first, int target)
{
    animateTabs(first, target, false);
}

void CustomTabPanelTabs::animateTabs(int first, int target, bool alongX)
{
    if (first < 0 || first > tabCount() - 1) {
        Repaint();
        return;
    }
    const CustomTab& lead = *tabs[size_t(first)];
    // Worked out once; the seven frames fall up to 6 pixels short, and the layout
    // that follows the removal puts the tabs in their places.
    const int step = ((alongX ? lead.x() : lead.y()) - target) / 7;
    long long noted = 0;
    for (int frame = 0; frame < 7; ++frame) {
        for (int i = first; i < tabCount(); ++i) {
            CustomTab& tab = *tabs[size_t(i)];
            if (alongX)
                tab.setX(tab.x() - step);
            else
                tab.setY(tab.y() - step);
        }
        // One frame per tick, without handing control back to the event loop.
        while (ticks() < noted + 1)
            QThread::msleep(1);
        noted = ticks();
        Repaint();
    }
}

void CustomTabPanelTabs::doContextualMissingTabs()
{
    QMenu menu(this);
    const int selected = value();
    for (int i = hiddenIndex; i < tabCount(); ++i) {
        QString text = caption(i);
        QAction* item = menu.addAction(text.replace(QLatin1Char('&'), QLatin1String("&&")));
        item->setData(i);
        if (i == selected) {
            item->setCheckable(true);
            item->setChecked(true);
        }
    }
    // At the strip's right edge, level with the button.
    const QPoint at = mapToGlobal(QPoint(width(), scrollRightIcn ? scrollRightIcn->y : 0));
    QAction* chosen = dialogs().popup(&menu, at);
    if (!chosen)
        return;
    setValue(chosen->data().toInt());
}
