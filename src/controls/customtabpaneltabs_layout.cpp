// The strip's geometry: its thickness, the lengths of the tabs that fit, and their
// places one after another with overlapping ends.
#include "controls/customtabpaneltabs.h"

#include "controls/tabstripartwork.h"

#include <cmath>

int CustomTabPanelTabs::overlap() const
{
    return rightTabOutline().width();
}

void CustomTabPanelTabs::fixLocations()
{
    nextLoc = 0;
    for (int i = 0; i < tabCount(); ++i) {
        CustomTab& tab = *tabs[size_t(i)];
        if (tabFacing == 0 || tabFacing == 1) {
            tab.setX(nextLoc);
            tab.setIndex(i);
            nextLoc = nextLoc + tab.width() - overlap();
        } else if (tabFacing == 2 || tabFacing == 3) {
            tab.setY(nextLoc);
            tab.setIndex(i);
            nextLoc = nextLoc + tab.height() - overlap();
        }
    }
}

void CustomTabPanelTabs::sizeChanged()
{
    if (!scrollRightIcn)
        return;
    const int lastFitting = scrollRightIcn->visible ? hiddenIndex - 1 : tabCount() - 1;
    if (lastFitting < 0) {
        fixLocations();
        return;
    }
    // A hidden index left by a paint from before tabs were removed: wait for the
    // next paint to refresh it.
    if (lastFitting > tabCount() - 1)
        return;

    const bool horizontal = tabFacing == 0 || tabFacing == 1;
    const CustomTab& fitting = *tabs[size_t(lastFitting)];
    const int room = horizontal ? width() - (fitting.x() + fitting.width() + overlap())
                                : height() - (fitting.y() + fitting.height() + overlap());
    // The room is shared out over all tabs, hidden ones included; halves round away
    // from zero.
    const int step = int(std::lround(double(room) / double(tabCount())));
    if (step == 0) {
        fixLocations();
        return;
    }
    for (int i = 0; i <= lastFitting; ++i) {
        CustomTab& tab = *tabs[size_t(i)];
        if (horizontal)
            tab.setWidth(tab.width() + step);
        else
            tab.setHeight(tab.height() + step);
    }
    fixLocations();
}

bool CustomTabPanelTabs::tabFits(const CustomTab& tab) const
{
    switch (tabFacing) {
    case 0:
    case 1:
        return tab.x() + tab.width() <= width();
    case 2:
    case 3:
        return tab.y() + tab.height() <= height();
    default:
        return false;
    }
}

void CustomTabPanelTabs::fitSize()
{
    const int thickness = tabBackground().height() + tabSeparator().height();
    if (tabFacing == 0 || tabFacing == 1) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(thickness);
    } else if (tabFacing == 2 || tabFacing == 3) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(thickness);
    }
}
