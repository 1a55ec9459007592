#pragma once

#include "controls/maskedpicture.h"
#include "controls/picturebutton.h"

#include <QColor>
#include <QString>
#include <memory>

class QPainter;

// One tab of the drawn tab strip: caption, optional icon and close box, its place in
// the strip and the pictures composed in advance that show it. It is no widget: the
// strip owns it, places it, asks it to paint into the strip's graphics and forwards
// mouse positions to it; every coordinate it takes or holds is the strip's.
class CustomTab
{
public:
    // Builds the tab at its optimum length (at least bodyMin), facing 0.
    CustomTab(const QString& caption, const MaskedPicture& icon, bool closeBox, const QString& font,
              int size, int bodyMin);
    virtual ~CustomTab();

    CustomTab(const CustomTab&) = delete;
    CustomTab& operator=(const CustomTab&) = delete;

    // Draws the tab into the strip's graphics; `front` for the selected tab, drawn
    // last and untinted, joined to the separator band.
    void paint(QPainter& g, bool front);

    // Whether the press being held began on the close box.
    bool isClosing() const { return closing; }
    // Hover of the close box; true when the tab must be redrawn.
    bool mouseMove(int px, int py);
    // True when the press belongs to this tab (its body or its close box).
    bool mouseDown(int px, int py);
    // Follows a held press; true when the tab must be redrawn.
    bool mouseDrag(int px, int py);
    // Ends the press; true when the release completes a click (select the tab, or
    // close it when isClosing answered true before).
    bool mouseUp(int px, int py);

    int x() const { return locX; }
    void setX(int value) { locX = value; }
    int y() const { return locY; }
    void setY(int value) { locY = value; }
    int index() const { return tabIndex; }
    void setIndex(int value) { tabIndex = value; }

    QString caption() const { return captionStr; }
    // Takes a caption that differs other than in letter case, and recomposes.
    void setCaption(const QString& text);
    MaskedPicture icon() const { return iconPic; }
    void setIcon(const MaskedPicture& picture);
    bool closeBox() const { return closeBoxButton != nullptr; }
    void setCloseBox(bool on);

    int width() const { return tabPicture.width(); }
    int height() const { return tabPicture.height(); }
    // Ask for a length along the strip (width for facings 0 and 1, height for 2 and
    // 3): the tab takes it up to its optimum length and never below TabBodyMin.
    void setWidth(int value);
    void setHeight(int value);

    // The facing the tab is composed and painted for; a tab starts with facing 0.
    // A different facing from 0 to 3 recomposes the tab for it.
    int facing() const { return tabFacing; }
    void setFacing(int value);

    bool visible = true;
    bool enabled = true;
    QString TabFont;
    int TabFontSize = 0;
    int TabBodyMin = 0;

protected:
    // The length that caption, icon and close box need; reduces an icon larger
    // than 16 x 16 to that box first.
    int optimumSize();
    bool hit(int px, int py) const;

    // Composition (customtab_compose.cpp). `contentChanged` composes anew also when
    // the length stays the same.
    void buildTabNS(int requested, bool contentChanged = false);
    void buildTabEW(int requested, bool contentChanged = false);
    const MaskedPicture* backPattern() const;
    int composedLength(int requested);
    void recompose();
    // The horizontal face (body, ends, icon, caption) of a tab of that length.
    MaskedPicture composeFace(int length, int thickness);

    MaskedPicture iconPic;
    QString captionStr;
    MaskedPicture tabPicture;
    int locX = 0;
    bool closing = false;
    bool mouseHit = false;
    MaskedPicture hitOverlay;
    QColor hitOverlayColour = Qt::black;
    int tabIndex = 0;
    std::unique_ptr<LittleMiscButton> closeBoxButton;
    int tabFacing = 0;
    int locY = 0;
    MaskedPicture tabData;
};
