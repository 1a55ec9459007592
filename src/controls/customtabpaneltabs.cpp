/*
 * Runs a strip of drawn tabs and keeps an optional stack of pages in step with it. The tabs are
 * owned in strip order by one list, while drawOrder holds plain pointers to the same tabs in
 * painting order, its last entry being the selected tab. Qt's mouse events are passed to
 * MouseDown, MouseDrag and MouseUp; the pressed tab is remembered between them, and the release
 * becomes a selection or a removal. Code that drops a tab must therefore also take it out of
 * drawOrder and currentActionTab.
 */
#include "controls/customtabpaneltabs.h"

#include "controls/tabstripartwork.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <algorithm>

CustomTabPanelTabs::CustomTabPanelTabs(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is held, and the close boxes would
    // show no hover.
    setMouseTracking(true);
}

CustomTabPanelTabs::~CustomTabPanelTabs() = default;

// Runs its setup once, although showEvent calls it at each showing. Until then scrollRightIcn is
// null, which is why its users test it first.
void CustomTabPanelTabs::open()
{
    if (opened_)
        return;
    // Set before the work and the signal, so that a nested call returns at once.
    opened_ = true;
    fitSize();
    scrollRightIcn = std::make_unique<LittleMiscButton>(moreTabsData(), moreTabsMask(), moreTabsMaskOver(),
                                                        moreTabsMaskClicked());
    lastWidth = width();
    lastHeight = height();
    emit Open();
}

// --- Tabs -------------------------------------------------------------------------

void CustomTabPanelTabs::appendTab(const QString& caption, const MaskedPicture& icon, bool closeBox)
{
    appendTab(std::make_unique<CustomTab>(caption, icon, closeBox, TabFont, TabFontSize, TabSizeMinimum));
}

void CustomTabPanelTabs::appendTab(std::unique_ptr<CustomTab> tab)
{
    if (!tab)
        return;
    // Tabs are composed for the strip's facing, so that vertical strips get
    // vertical tabs.
    if (tabFacing >= 0 && tabFacing <= 3)
        tab->setFacing(tabFacing);
    // nextLoc runs along the strip, as x for facings 0 and 1 and as y for 2 and 3. The offset
    // across it in facings 1 and 2 leaves room for the separator band at the top or left edge.
    switch (tabFacing) {
    case 0:
        tab->setX(nextLoc);
        tab->setY(0);
        break;
    case 1:
        tab->setX(nextLoc);
        tab->setY(tabSeparatorS().height());
        break;
    case 2:
        tab->setX(tabSeparatorW().width());
        tab->setY(nextLoc);
        break;
    case 3:
        tab->setX(0);
        tab->setY(nextLoc);
        break;
    default:
        break;
    }
    // Kept because the move below leaves `tab` empty.
    CustomTab* added = tab.get();
    tabs.push_back(std::move(tab));
    // Being last in the draw order makes the new tab the selected one, without a TabChanged from
    // here.
    drawOrder.push_back(added);
    added->setIndex(tabCount() - 1);
    sizeChanged();
    Repaint();
    if (panel) {
        // The page goes to the end of the stack, so its index equals the tab's only if the stack
        // held as many pages as the strip had tabs.
        panel->addWidget(new QWidget(panel));
        emit PanelPageAdded(panel, value());
    }
}

void CustomTabPanelTabs::clear()
{
    // No reference to a dropped tab survives, and the layout starts from the first
    // position again: the next table's tabs are placed from the strip's start, not
    // behind where the last table's row ended.
    currentActionTab = nullptr;
    drawOrder.clear();
    tabs.clear();
    nextLoc = 0;
    hiddenIndex = 0;
    if (scrollRightIcn)
        scrollRightIcn->visible = false;
    sizeChanged();
    Repaint();
}

void CustomTabPanelTabs::removeTab(int index)
{
    bool cancel = false;
    // A listener vetoes by setting the flag, which is read right after the emit, so it must be
    // connected directly; a queued slot would write to a variable that no longer exists.
    emit CancelRemoveTab(index, &cancel);
    if (cancel)
        return;
    // Checked after the signal, because a slot may have changed the number of tabs.
    if (index < 0 || index >= tabCount())
        return;

    // Held here until the other references are gone, since they are found by comparing with its
    // address. If it was the selected tab, the one before it in the draw order takes over the
    // selection.
    std::unique_ptr<CustomTab> removed = std::move(tabs[size_t(index)]);
    tabs.erase(tabs.begin() + index);
    drawOrder.erase(std::remove(drawOrder.begin(), drawOrder.end(), removed.get()), drawOrder.end());
    if (currentActionTab == removed.get())
        currentActionTab = nullptr;
    removed.reset();
    // Indices follow the positions at once, so that no lookup by index can meet a
    // stale number (the layout below renumbers the same way).
    for (int i = 0; i < tabCount(); ++i)
        tabs[size_t(i)]->setIndex(i);

    // The place for the tab that followed the removed one, which now has this index. A tab before
    // it at 100, 80 wide, with an overlap of 6 gives 174; without a tab before it the place is 0.
    int target = 0;
    if (index > 0) {
        const CustomTab& before = *tabs[size_t(index - 1)];
        target = (tabFacing == 0 || tabFacing == 1) ? before.x() + before.width() - overlap()
                                                    : before.y() + before.height() - overlap();
    }
    if (tabFacing == 0 || tabFacing == 1)
        animateTabsLeft(index, target);
    else
        animateTabsUp(index, target);
    doTabRemove(index);
}

void CustomTabPanelTabs::doTabRemove(int index)
{
    if (panel) {
        if (QWidget* page = panel->widget(index)) {
            // removeWidget only takes the page out of the stack and does not destroy it, hence the
            // delete.
            panel->removeWidget(page);
            delete page;
        }
        const int selected = value();
        // The stack picks a current page of its own after a removal, so the strip's selection is
        // set again. The index is already the renumbered one.
        if (selected >= 0 && selected < panel->count())
            panel->setCurrentIndex(selected);
    }
    sizeChanged();
    emit TabRemoved(index);
}

// --- Per-tab accessors ------------------------------------------------------------

QString CustomTabPanelTabs::caption(int index) const
{
    return index >= 0 && index < tabCount() ? tabs[size_t(index)]->caption() : QString();
}

// A changed caption recomposes the tab at its optimum length, even if the strip had shortened it,
// so sizeChanged has to come before the repaint.
void CustomTabPanelTabs::setCaption(int index, const QString& text)
{
    if (index < 0 || index >= tabCount())
        return;
    tabs[size_t(index)]->setCaption(text);
    sizeChanged();
    Repaint();
}

bool CustomTabPanelTabs::closeBox(int index) const
{
    return index >= 0 && index < tabCount() && tabs[size_t(index)]->closeBox();
}

void CustomTabPanelTabs::setCloseBox(int index, bool on)
{
    if (index < 0 || index >= tabCount())
        return;
    tabs[size_t(index)]->setCloseBox(on);
    sizeChanged();
    Repaint();
}

MaskedPicture CustomTabPanelTabs::icon(int index) const
{
    return index >= 0 && index < tabCount() ? tabs[size_t(index)]->icon() : MaskedPicture();
}

void CustomTabPanelTabs::setIcon(int index, const MaskedPicture& picture)
{
    if (index < 0 || index >= tabCount())
        return;
    tabs[size_t(index)]->setIcon(picture);
    sizeChanged();
    Repaint();
}

bool CustomTabPanelTabs::enabled(int index) const
{
    return index >= 0 && index < tabCount() && tabs[size_t(index)]->enabled;
}

// Alters only the look and the response to the mouse, not the length, so no sizeChanged is needed.
// A selected tab stays selected when disabled.
void CustomTabPanelTabs::setEnabled(int index, bool on)
{
    if (index < 0 || index >= tabCount())
        return;
    tabs[size_t(index)]->enabled = on;
    Repaint();
}

// --- Page stack ---------------------------------------------------------------------

void CustomTabPanelTabs::attachPanel(QStackedWidget* stack)
{
    // A null stack leaves the attached one in place; detachPanel is the way to let go of it.
    if (stack)
        panel = stack;
}

void CustomTabPanelTabs::detachPanel()
{
    panel = nullptr;
}

// --- Selection ----------------------------------------------------------------------

int CustomTabPanelTabs::value() const
{
    return drawOrder.empty() ? -1 : drawOrder.back()->index();
}

// With four tabs, 4 or 9 selects tab 0 and -1 selects tab 3. A disabled target changes nothing,
// and no other tab is tried. On an empty strip enabled() answers false, so nothing is selected
// there either.
void CustomTabPanelTabs::setValue(int index)
{
    const int last = tabCount() - 1;
    // The request, not the index it wraps to, is compared with the selection: a
    // request past either end selects its tab again and reports it again.
    if (index == value())
        return;
    int chosen = index;
    if (index > last)
        chosen = 0;
    else if (index < 0)
        chosen = last;
    if (enabled(chosen)) {
        // Comes before the signal, so that slots asking value() already get the new index.
        moveTabToFront(chosen);
        doTabChange(chosen);
    }
    Repaint();
}

// The other tabs keep their relative order: 0, 1, 2, 3 becomes 0, 2, 3, 1 when tab 1 is chosen.
void CustomTabPanelTabs::moveTabToFront(int index)
{
    if (tabs.empty() || index < 0 || index >= tabCount())
        return;
    const int position = drawIndex(index);
    if (position >= 0)
        drawOrder.erase(drawOrder.begin() + position);
    drawOrder.push_back(tabs[size_t(index)].get());
}

void CustomTabPanelTabs::doTabChange(int index)
{
    // The page is switched before the signal. An index without a page leaves the stack alone, but
    // the change is still reported.
    if (panel && index < panel->count())
        panel->setCurrentIndex(index);
    emit TabChanged(index);
}

void CustomTabPanelTabs::setFacing(int facing)
{
    if (facing == tabFacing)
        return;
    tabFacing = facing;
    fitSize();
}

// --- Events -------------------------------------------------------------------------

void CustomTabPanelTabs::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    CheckBackBuffer();
    Repaint(g);
}

void CustomTabPanelTabs::showEvent(QShowEvent* event)
{
    open();
    QWidget::showEvent(event);
}

void CustomTabPanelTabs::changeEvent(QEvent* event)
{
    // The veil comes and goes with the window's activation.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

void CustomTabPanelTabs::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    // Remembered so that drags and the release are handled only when the strip took the press that
    // began them.
    pressTaken_ = MouseDown(at.x(), at.y());
    if (!pressTaken_)
        event->ignore();
}

void CustomTabPanelTabs::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        if (pressTaken_)
            MouseDrag(at.x(), at.y());
        return;
    }
    MouseMove(at.x(), at.y());
}

void CustomTabPanelTabs::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressTaken_) {
        event->ignore();
        return;
    }
    // Cleared first, since MouseUp can run slots through a selection or a removal.
    pressTaken_ = false;
    const QPoint at = event->position().toPoint();
    MouseUp(at.x(), at.y());
}

void CustomTabPanelTabs::leaveEvent(QEvent* event)
{
    MouseExit();
    QWidget::leaveEvent(event);
}

void CustomTabPanelTabs::wheelEvent(QWheelEvent* event)
{
    // Not consumed: the wheel goes on to the holder.
    event->ignore();
}

bool CustomTabPanelTabs::MouseDown(int x, int y)
{
    if (!isEnabled())
        return false;
    currentActionTab = nullptr;
    // Asked before the tabs, so a press on this button never reaches one. currentActionTab stays
    // null, and MouseUp then passes the release to the button.
    if (scrollRightIcn && scrollRightIcn->mouseDown(x, y)) {
        Repaint(); // shows the button pressed while its menu is open
        doContextualMissingTabs();
        return true;
    }
    // From the front of the draw order: where tabs overlap, the one drawn on top
    // takes the press.
    for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
        if ((*it)->mouseDown(x, y)) {
            currentActionTab = *it;
            break;
        }
    }
    Repaint();
    return currentActionTab != nullptr;
}

void CustomTabPanelTabs::MouseDrag(int x, int y)
{
    if (currentActionTab && currentActionTab->mouseDrag(x, y))
        Repaint();
}

void CustomTabPanelTabs::MouseUp(int x, int y)
{
    if (!currentActionTab) {
        if (scrollRightIcn)
            scrollRightIcn->mouseUp(x, y);
        Repaint();
        return;
    }
    CustomTab* tab = currentActionTab;
    // Has to be read before mouseUp, which resets the flag; otherwise a completed close would be
    // taken for a selection.
    const bool closingPress = tab->isClosing();
    const bool completed = tab->mouseUp(x, y);
    if (closingPress && completed)
        removeTab(tab->index()); // `tab` is gone afterwards when the removal went ahead
    else if (completed)
        setValue(tab->index());
    Repaint();
}

void CustomTabPanelTabs::MouseMove(int x, int y)
{
    bool redraw = false;
    // The call stands left of the ||, so each tab is asked even after one wants a redraw; a close
    // box just left can drop its hover in the same move.
    for (const auto& tab : tabs)
        redraw = tab->mouseMove(x, y) || redraw;
    if (redraw) {
        Repaint();
        return;
    }
    if (scrollRightIcn && scrollRightIcn->mouseMove(x, y))
        Repaint();
}

void CustomTabPanelTabs::MouseExit()
{
    // The point (-1, -1) stands for a pointer outside the button and ends its hover.
    if (scrollRightIcn && scrollRightIcn->mouseMove(-1, -1))
        Repaint();
}
