#pragma once

#include "controls/customtab.h"
#include "controls/maskedpicture.h"
#include "controls/picturebutton.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QStackedWidget;

// The drawn strip of tabs (the main window's relation tabs). It owns its tabs and its
// hidden-tabs button, which paint into its graphics and take its mouse positions.
// One tab is always the selected one while the strip holds tabs; a selection made
// through `value` (also by a click or from the hidden-tabs menu) is reported by
// TabChanged, and a bound page stack follows it.
//
// The facing says along which edge the separator band runs: 0 bottom (tabs in a row
// above it, the default), 1 top, 2 left (tabs in a column to its right), 3 right.
// Tabs that do not fit keep their place beyond the far edge; they are left undrawn
// and offered in the menu of the hidden-tabs button. The strip never scrolls.
//
// Layout operations are in customtabpaneltabs_layout.cpp, painting, the removal
// slide and the hidden-tabs menu in customtabpaneltabs_paint.cpp.
class CustomTabPanelTabs : public QWidget
{
    Q_OBJECT

public:
    explicit CustomTabPanelTabs(QWidget* parent = nullptr);
    ~CustomTabPanelTabs() override;

    // The control's opening, once the owner has set its properties: takes the
    // thickness of the facing, creates the hidden-tabs button and raises Open. Runs
    // once; the first show runs it when the owner has not.
    void open();

    // Removes all tabs and starts the layout afresh; raises no event.
    void clear();
    // Asks CancelRemoveTab, slides the following tabs over the gap, removes the tab,
    // lays the strip out again and raises TabRemoved. An index out of range does
    // nothing (after CancelRemoveTab).
    void removeTab(int index);

    // Per-tab accessors: out of range the getters answer "", false or the null
    // picture and the setters do nothing.
    QString caption(int index) const;
    void setCaption(int index, const QString& text);
    bool closeBox(int index) const;
    void setCloseBox(int index, bool on);
    MaskedPicture icon(int index) const;
    void setIcon(int index, const MaskedPicture& picture);
    bool enabled(int index) const;
    void setEnabled(int index, bool on);
    using QWidget::setEnabled;

    int tabCount() const { return int(tabs.size()); }

    // Redraws the whole control at once, not deferred to the event loop.
    virtual void Repaint();

    // Builds a tab with the strip's TabFont, TabFontSize and TabSizeMinimum and
    // appends it; the new tab is the selected one (no TabChanged).
    void appendTab(const QString& caption, const MaskedPicture& icon, bool closeBox);
    // Appends a tab built by the caller; the strip takes it over.
    void appendTab(std::unique_ptr<CustomTab> tab);

    // Binds a page stack that shows the page of the selected tab; nullptr is
    // ignored. The strip neither creates nor destroys the stack.
    void attachPanel(QStackedWidget* stack);
    void detachPanel();

    // The index of the selected tab, -1 without tabs. Setting it selects a tab:
    // past the end wraps to 0, below 0 to the last tab; a disabled tab is not
    // selected; a change raises TabChanged.
    int value() const;
    void setValue(int index);

    int Facing() const { return tabFacing; }
    void setFacing(int facing);

    // A form setting that the strip does not read; TabChanged is raised regardless.
    bool OnChangeOFF = false;
    // Least length along the strip of every tab appendTab builds.
    int TabSizeMinimum = 80;
    int TabFontSize = 11;
    QString TabFont = QStringLiteral("System");

signals:
    void Open();
    void TabChanged(int index);
    void TabRemoved(int index);
    void PanelPageAdded(QStackedWidget* panel, int value);
    // Raised first by removeTab; a handler sets *cancel to true to keep the tab.
    void CancelRemoveTab(int index, bool* cancel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The strip's handling of the mouse, in its own coordinates.
    bool MouseDown(int x, int y);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);
    void MouseMove(int x, int y);
    void MouseExit();

    void moveTabToFront(int index);
    void doTabChange(int index);
    void doTabRemove(int index);

    // Layout.
    void fixLocations();
    void sizeChanged();
    bool tabFits(const CustomTab& tab) const;
    void fitSize();
    // Neighbouring tabs overlap by the width of the right end.
    int overlap() const;

    // Painting, slide and menu.
    void CheckBackBuffer();
    void Repaint(QPainter& g);
    // The position in drawOrder of the tab with that index; -1 when none has it.
    int drawIndex(int index) const;
    void animateTabsLeft(int first, int target);
    void animateTabsUp(int first, int target);
    void doContextualMissingTabs();

    // The tabs in strip order; a tab's index is its position here.
    std::vector<std::unique_ptr<CustomTab>> tabs;
    // Where a tab appended next starts along the run.
    int nextLoc = 0;
    // The tab that took the current press; never a removed tab.
    CustomTab* currentActionTab = nullptr;
    // The same tabs in painting order, back to front; the last is the selected tab.
    std::vector<CustomTab*> drawOrder;
    QPointer<QStackedWidget> panel;
    std::unique_ptr<LittleMiscButton> scrollRightIcn;
    // Lowest index among the tabs that did not fit at the last paint.
    int hiddenIndex = 0;
    int lastWidth = 0;
    int lastHeight = 0;
    int tabFacing = 0;

private:
    void animateTabs(int first, int target, bool alongX);

    bool opened_ = false;
    bool pressTaken_ = false;
};
