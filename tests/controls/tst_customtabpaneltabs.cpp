// The drawn tab strip: selection rules and events, appending, clearing and removing
// tabs with the page stack and the slide, its layout numbers, mouse handling, the
// hidden-tabs menu and what it paints.
#include "controls/customtabpaneltabs.h"
#include "controls/tabstripartwork.h"
#include "support/scripteddialogs.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Opens the strip's layout state and records every call of Repaint() together with the tabs'
// places. That record is how the tests see the single frames of a slide, which are gone once the
// call returns. The using line for Repaint also keeps the overload that takes a painter visible,
// since the override would otherwise hide it.
class StripProbe : public CustomTabPanelTabs
{
public:
    using CustomTabPanelTabs::animateTabsLeft;
    using CustomTabPanelTabs::animateTabsUp;
    using CustomTabPanelTabs::drawIndex;
    using CustomTabPanelTabs::hiddenIndex;
    using CustomTabPanelTabs::nextLoc;
    using CustomTabPanelTabs::Repaint;
    using CustomTabPanelTabs::scrollRightIcn;
    using CustomTabPanelTabs::sizeChanged;
    using CustomTabPanelTabs::tabFits;
    using CustomTabPanelTabs::wheelEvent;

    // The places are noted before the base repaints, so entry n holds the positions that frame n
    // is about to show.
    void Repaint() override
    {
        ++repaints;
        frames.append(xs());
        framesY.append(ys());
        CustomTabPanelTabs::Repaint();
    }

    // There is no range check: i must be an index from 0 to tabCount() - 1.
    CustomTab& tab(int i) { return *tabs[size_t(i)]; }
    QList<int> xs() const
    {
        QList<int> out;
        for (const auto& t : tabs)
            out.append(t->x());
        return out;
    }
    QList<int> ys() const
    {
        QList<int> out;
        for (const auto& t : tabs)
            out.append(t->y());
        return out;
    }
    QList<int> widths() const
    {
        QList<int> out;
        for (const auto& t : tabs)
            out.append(t->width());
        return out;
    }
    // The paint without the size check, as the last paint leaves the hidden state.
    QImage paintNow()
    {
        // The surface has the strip's current size, so what fits is decided for that size. After
        // the call hiddenIndex, the button and each tab's visible flag can be read.
        QImage surface(size(), QImage::Format_RGB32);
        surface.fill(Qt::blue);
        QPainter g(&surface);
        Repaint(g);
        return surface;
    }
    // Appending and selecting repaint too, so tests call this after their setup to count only the
    // step under test.
    void resetCounts()
    {
        repaints = 0;
        frames.clear();
        framesY.clear();
    }

    int repaints = 0;
    QList<QList<int>> frames;  // the tabs' x at each repaint
    QList<QList<int>> framesY; // and their y
};

// Records the strip's events in order.
struct EventLog
{
    // The lambdas hold this, so a log must stay where it was built and must live for as long as
    // the strip may still emit. Tests create it after their setup to keep earlier events out.
    explicit EventLog(CustomTabPanelTabs& strip)
    {
        QObject::connect(&strip, &CustomTabPanelTabs::TabChanged, [this](int i) {
            changed.append(i);
            all.append(QString("changed %1").arg(i));
        });
        QObject::connect(&strip, &CustomTabPanelTabs::TabRemoved, [this](int i) {
            all.append(QString("removed %1").arg(i));
        });
        // The strip passes a pointer for the answer. The connection runs directly, so the answer
        // is written before the emit returns and removeTab can act on it.
        QObject::connect(&strip, &CustomTabPanelTabs::CancelRemoveTab, [this](int i, bool* cancel) {
            all.append(QString("cancel? %1").arg(i));
            *cancel = cancelRemoval;
        });
        QObject::connect(&strip, &CustomTabPanelTabs::PanelPageAdded, [this](QStackedWidget*, int v) {
            all.append(QString("page added %1").arg(v));
        });
    }
    QList<int> changed;
    QStringList all;
    bool cancelRemoval = false;
};

const QString kLong(60, QLatin1Char('W')); // a caption far longer than any test strip needs

// With an empty caption the optimum is only 27, so the tab is exactly bodyMin long whatever fonts
// are installed. Tests that check pixel positions rely on this.
std::unique_ptr<CustomTab> newTab(const QString& caption, int bodyMin, bool closeBox = false)
{
    return std::make_unique<CustomTab>(caption, MaskedPicture(), closeBox, QStringLiteral("System"), 11, bodyMin);
}

// A strip opened at a width, with the form settings of the main window.
void openStrip(CustomTabPanelTabs& strip, int width)
{
    // Set before tabs are appended by caption: short captions then give tabs of exactly 180
    // pixels, which start 170 apart because neighbours overlap by 10.
    strip.TabSizeMinimum = 180;
    strip.resize(width, 27);
    strip.open();
}

// sendEvent delivers at once, so the effect can be checked on the next line, and a move reaches
// the widget without mouse tracking. A move carries no button of its own, only those held; a
// release no longer lists its button as held.
void sendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}
void press(QWidget& w, QPoint at) { sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
void drag(QWidget& w, QPoint at) { sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
void release(QWidget& w, QPoint at) { sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
void hover(QWidget& w, QPoint at) { sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
void click(QWidget& w, QPoint at)
{
    // The move comes first, as with a real pointer, so whatever lies under it has seen the hover
    // before the press.
    hover(w, at);
    press(w, at);
    release(w, at);
}

int channelDistance(QRgb a, QRgb b)
{
    // The largest difference of the three channels counts, so an error in one colour cannot be
    // averaged away by the other two.
    return std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
}

// A pixel under the strip's veil: white over it through a mask grey of 0x88.
QRgb veiled(QRgb under)
{
    // At an opacity of 119/255 a channel of 51 becomes 51 + 95 = 146, and 255 stays 255.
    auto channel = [](int c) { return c + (255 - c) * (255 - 0x88) / 255; };
    return qRgb(channel(qRed(under)), channel(qGreen(under)), channel(qBlue(under)));
}

} // namespace

class TestCustomTabPanelTabs : public QObject
{
    Q_OBJECT

private slots:
    // Before any tab exists the selection is -1 and the getters answer with empty values for an
    // index without a tab, so callers need no range check of their own.
    void newStrip()
    {
        StripProbe strip;
        QCOMPARE(strip.value(), -1);
        QCOMPARE(strip.tabCount(), 0);
        QCOMPARE(strip.caption(0), QString());
        QVERIFY(!strip.closeBox(0));
        QVERIFY(!strip.enabled(0));
        QVERIFY(strip.icon(0).isNull());
        QCOMPARE(strip.TabSizeMinimum, 80);
        QCOMPARE(strip.TabFont, QString("System"));

        int opened = 0;
        connect(&strip, &CustomTabPanelTabs::Open, [&opened] { ++opened; });
        strip.resize(910, 60);
        strip.open();
        // The second call must have no effect: Open is emitted once per strip.
        strip.open();
        QCOMPARE(opened, 1);
        QCOMPARE(strip.height(), 27); // its thickness for facing 0
        QVERIFY(strip.scrollRightIcn);
    }

    // A request is compared with the selection before it is wrapped. With tab 0 selected a request
    // for 0 does nothing, while 3 of 3 tabs differs from 0, wraps to 0 and reports a change to the
    // same tab. Equally -1 reports the last tab even when it is selected already.
    void value_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selectFirst"); // -2: leave the last appended tab selected
        QTest::addColumn<QList<int>>("disabled");
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QList<int>>("events");
        QTest::addColumn<bool>("repaint");
        const QList<int> none;
        QTest::newRow("another tab") << 3 << 0 << none << 2 << 2 << QList<int>{2} << true;
        QTest::newRow("the selected tab") << 3 << 0 << none << 0 << 0 << none << false;
        QTest::newRow("past the end reselects 0") << 3 << 0 << none << 3 << 0 << QList<int>{0} << true;
        QTest::newRow("far past the end") << 3 << 1 << none << 99 << 0 << QList<int>{0} << true;
        QTest::newRow("below 0 selects the last") << 3 << 0 << none << -1 << 2 << QList<int>{2} << true;
        QTest::newRow("below 0, last already selected") << 3 << -2 << none << -1 << 2 << QList<int>{2} << true;
        // A disabled target keeps the old selection and emits nothing, yet the strip is repainted.
        QTest::newRow("disabled tab") << 3 << 0 << QList<int>{1} << 1 << 0 << none << true;
        QTest::newRow("wrapping onto a disabled tab") << 3 << 1 << QList<int>{0} << 3 << 1 << none << true;
        QTest::newRow("no tabs, 0") << 0 << -2 << none << 0 << -1 << none << true;
        // Without tabs the selection is itself -1, so this request equals it and returns early; 0
        // and 5 differ from it and do repaint.
        QTest::newRow("no tabs, -1") << 0 << -2 << none << -1 << -1 << none << false;
        QTest::newRow("no tabs, 5") << 0 << -2 << none << 5 << -1 << none << true;
        QTest::newRow("one new tab, 0") << 1 << -2 << none << 0 << 0 << none << false;
    }
    void value()
    {
        QFETCH(int, count);
        QFETCH(int, selectFirst);
        QFETCH(QList<int>, disabled);
        QFETCH(int, request);
        QFETCH(int, selected);
        QFETCH(QList<int>, events);
        QFETCH(bool, repaint);
        StripProbe strip;
        openStrip(strip, 910);
        for (int i = 0; i < count; ++i)
            strip.appendTab(QString("Table %1").arg(i), MaskedPicture(), false);
        if (selectFirst >= 0)
            strip.setValue(selectFirst);
        // Disabling follows the selection, since a disabled tab cannot be selected.
        for (int i : disabled)
            strip.setEnabled(i, false);
        EventLog log(strip);
        strip.resetCounts();

        strip.setValue(request);
        QCOMPARE(strip.value(), selected);
        QCOMPARE(log.changed, events);
        QCOMPARE(strip.repaints > 0, repaint);
    }

    // Drawing order is kept apart from tab order: selecting a tab moves it to the end, so it is
    // painted over its neighbours while the indexes stay. From 0, 1, 2 selecting tab 0 gives 1, 2,
    // 0.
    void selectedTabIsDrawnLast()
    {
        StripProbe strip;
        openStrip(strip, 910);
        for (const char* name : {"a", "b", "c"})
            strip.appendTab(name, MaskedPicture(), false);
        QCOMPARE(strip.value(), 2); // the last appended
        strip.setValue(0);
        QCOMPARE(strip.drawIndex(1), 0);
        QCOMPARE(strip.drawIndex(2), 1);
        QCOMPARE(strip.drawIndex(0), 2);
        QCOMPARE(strip.drawIndex(3), -1); // no tab has it: none, not the first place
        QCOMPARE(strip.drawIndex(-1), -1);
    }

    void perTabAccessors()
    {
        StripProbe strip;
        openStrip(strip, 910);
        strip.appendTab("Orders", MaskedPicture(), false);
        strip.appendTab("Items", MaskedPicture(), false);
        EventLog log(strip);
        // Setters reach the tab at the index and lay the row out again without an event; the
        // indexes 5 and -1 below match no tab and are ignored.
        strip.setCaption(0, "Customers");
        strip.setCloseBox(1, true);
        strip.setIcon(1, MaskedPicture(10, 10));
        strip.setCaption(5, "nothing");
        strip.setCloseBox(-1, true);
        QCOMPARE(strip.caption(0), QString("Customers"));
        QVERIFY(strip.closeBox(1));
        QCOMPARE(strip.icon(1).size(), QSize(10, 10));
        QCOMPARE(strip.tabCount(), 2);
        QVERIFY(log.all.isEmpty());
        // The row was laid out again after the changes.
        QCOMPARE(strip.tab(1).x(), strip.tab(0).width() - 10);
    }

    void clearStartsTheLayoutAfresh()
    {
        StripProbe strip;
        openStrip(strip, 500);
        // Tabs of 180 pixels at 0, 170 and 340 end at 180, 350 and 520, so from tab 2 on nothing
        // fits into 500.
        for (int i = 0; i < 6; ++i)
            strip.appendTab(QString("Related %1").arg(i), MaskedPicture(), false);
        strip.paintNow();
        QVERIFY(strip.scrollRightIcn->visible);
        QVERIFY(strip.hiddenIndex > 0);

        EventLog log(strip);
        strip.clear();
        QCOMPARE(strip.value(), -1);
        QCOMPARE(strip.nextLoc, 0);
        strip.appendTab("Only", MaskedPicture(), false);
        QCOMPARE(strip.tab(0).x(), 0);
        QCOMPARE(strip.value(), 0);
        // The first tab appended to an empty strip is selected without an event, so asking for 0
        // again changes nothing. The empty log covers clear and appendTab as well.
        strip.setValue(0);
        QVERIFY(log.changed.isEmpty());
        // The hidden state of the six old tabs must not carry over, or the only tab would remain
        // undrawn with the button showing.
        strip.paintNow();
        QVERIFY(strip.tab(0).visible);
        QVERIFY(!strip.scrollRightIcn->visible);
    }

    void removal_data()
    {
        QTest::addColumn<int>("selectFirst");
        QTest::addColumn<int>("remove");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("events");
        // The events column expects the question before the report; when the answer is to cancel,
        // the question stands alone.
        const QStringList abc{"a", "b", "c"};
        // Selecting b makes the drawing order a, c, b. Once b is gone c is in front, and c now has
        // index 1.
        QTest::newRow("the selected tab") << 1 << 1 << false << QStringList{"a", "c"} << 1
                                          << QStringList{"cancel? 1", "removed 1"};
        // The selection stays with the same tab, c, so its index falls from 2 to 1.
        QTest::newRow("a tab before the selected") << 2 << 0 << false << QStringList{"b", "c"} << 1
                                                   << QStringList{"cancel? 0", "removed 0"};
        QTest::newRow("a tab after the selected") << 0 << 2 << false << QStringList{"a", "b"} << 0
                                                  << QStringList{"cancel? 2", "removed 2"};
        QTest::newRow("cancelled") << 1 << 1 << true << abc << 1 << QStringList{"cancel? 1"};
        // The question is asked before the range is checked, so a listener can receive an index
        // that belongs to no tab.
        QTest::newRow("out of range") << 1 << 5 << false << abc << 1 << QStringList{"cancel? 5"};
    }
    void removal()
    {
        QFETCH(int, selectFirst);
        QFETCH(int, remove);
        QFETCH(bool, cancel);
        QFETCH(QStringList, captions);
        QFETCH(int, selected);
        QFETCH(QStringList, events);
        StripProbe strip;
        openStrip(strip, 910);
        for (const char* name : {"a", "b", "c"})
            strip.appendTab(name, MaskedPicture(), false);
        strip.setValue(selectFirst);
        EventLog log(strip);
        log.cancelRemoval = cancel;

        strip.removeTab(remove);
        QStringList shown;
        for (int i = 0; i < strip.tabCount(); ++i)
            shown.append(strip.caption(i));
        QCOMPARE(shown, captions);
        QCOMPARE(strip.value(), selected);
        QCOMPARE(log.all, events); // never TabChanged
        // Each tab carries its own index, which must be renumbered after a removal to match its
        // place in the row.
        for (int i = 0; i < strip.tabCount(); ++i)
            QCOMPARE(strip.tab(i).index(), i);
    }

    void removingTheSelectedFallsBackToThePreviousFront()
    {
        StripProbe strip;
        openStrip(strip, 910);
        for (const char* name : {"a", "b", "c", "d"})
            strip.appendTab(name, MaskedPicture(), false);
        strip.setValue(1); // front order now: a, c, d, b
        strip.setValue(0); // c, d, b, a
        // The last tab in drawing order takes over the selection, so closing tabs walks back
        // through those most recently in front: b after a, then d.
        strip.removeTab(0);
        QCOMPARE(strip.caption(strip.value()), QString("b"));
        strip.removeTab(strip.value());
        QCOMPARE(strip.caption(strip.value()), QString("d"));
        // Tabs c and d are left with d selected; both go by index 0, and the empty strip returns
        // to -1.
        strip.removeTab(0);
        strip.removeTab(0);
        QCOMPARE(strip.value(), -1);
    }

    // While a stack is attached, each appended tab adds a page, selecting a tab shows the page of
    // the same index, and removing one removes its page. Both sides are matched by position alone.
    void pageStackFollowsTheTabs()
    {
        StripProbe strip;
        openStrip(strip, 910);
        QStackedWidget stack;
        EventLog log(strip);
        strip.appendTab("no stack yet", MaskedPicture(), false);
        QCOMPARE(stack.count(), 0);
        // The tab without a page has to go before the stack is attached, otherwise tab and page
        // indexes would be shifted by one.
        strip.clear();
        strip.attachPanel(&stack);
        strip.attachPanel(nullptr); // ignored
        for (const char* name : {"a", "b", "c"})
            strip.appendTab(name, MaskedPicture(), false);
        QCOMPARE(stack.count(), 3);
        QCOMPARE(log.all, (QStringList{"page added 0", "page added 1", "page added 2"}));

        strip.setValue(0);
        QCOMPARE(stack.currentIndex(), 0);
        strip.setValue(2);
        QCOMPARE(stack.currentIndex(), 2);
        // A QPointer becomes null when its object is destroyed, so the check after the removal
        // shows that the page was deleted and not merely taken out of the stack.
        QPointer<QWidget> firstPage = stack.widget(0);
        strip.removeTab(0);
        QCOMPARE(stack.count(), 2);
        QVERIFY(!firstPage);
        // Tab c stays selected and slides from index 2 to 1; the stack has to show its page at the
        // new index.
        QCOMPARE(strip.value(), 1);
        QCOMPARE(stack.currentIndex(), 1);

        strip.clear(); // the pages stay
        QCOMPARE(stack.count(), 2);
        strip.detachPanel();
        strip.appendTab("d", MaskedPicture(), false);
        QCOMPARE(stack.count(), 2);
    }

    // A slide has seven frames whose step is the distance divided by 7, cut to a whole number.
    // From 290 to 190 that is 14, ending at 192 and not at 190. The places left over are for the
    // layout that follows, not for the slide.
    void slideFrames_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QList<int>>("frames");
        QTest::newRow("100 pixels, 14 a frame")
            << 290 << 190 << false << QList<int>{276, 262, 248, 234, 220, 206, 192};
        // 5 / 7 is 0, yet the seven repaints still happen.
        QTest::newRow("5 pixels move nothing") << 195 << 190 << false << QList<int>(7, 195);
        QTest::newRow("backwards, cut towards zero")
            << 100 << 150 << false << QList<int>{107, 114, 121, 128, 135, 142, 149};
        QTest::newRow("upwards") << 290 << 190 << true << QList<int>{276, 262, 248, 234, 220, 206, 192};
    }
    // Drives the slide directly with tabs placed by hand, so that no layout pass corrects the
    // positions in between.
    void slideFrames()
    {
        QFETCH(int, start);
        QFETCH(int, target);
        QFETCH(bool, vertical);
        QFETCH(QList<int>, frames);
        StripProbe strip;
        openStrip(strip, 910);
        for (int i = 0; i < 3; ++i)
            strip.appendTab(newTab(QString(), 200));
        // Both coordinates get the same values, so one table serves both directions and the axis
        // that must not move can be checked against start.
        for (int i = 1; i < 3; ++i) {
            strip.tab(i).setX(start + 190 * (i - 1));
            strip.tab(i).setY(start + 190 * (i - 1));
        }
        // Tab 0 is at x 0 after the layout; with y also 0 its place on the moving axis can be
        // compared with that on the other one.
        strip.tab(0).setY(0);
        strip.resetCounts();
        if (vertical)
            strip.animateTabsUp(1, target);
        else
            strip.animateTabsLeft(1, target);
        // Exactly one repaint per frame, and none after the last.
        QCOMPARE(strip.repaints, 7);
        const QList<QList<int>>& moved = vertical ? strip.framesY : strip.frames;
        const QList<QList<int>>& still = vertical ? strip.frames : strip.framesY;
        for (int frame = 0; frame < 7; ++frame) {
            QCOMPARE(moved[frame][1], frames[frame]);
            QCOMPARE(moved[frame][2], frames[frame] + 190);
            QCOMPARE(moved[frame][0], still.first()[0]); // tabs before the first index stay
            QCOMPARE(still[frame][1], start);
        }
    }

    void removalSlidesThenLaysOut()
    {
        StripProbe strip;
        openStrip(strip, 910);
        for (int i = 0; i < 3; ++i)
            strip.appendTab(newTab(QString(), 200));
        QCOMPARE(strip.xs(), (QList<int>{0, 190, 380}));
        strip.resetCounts();
        strip.removeTab(0);
        // (190 - 0) / 7 = 27 a frame for the two tabs behind the gap.
        QCOMPARE(strip.repaints, 7);
        QCOMPARE(strip.frames.first(), (QList<int>{163, 353}));
        QCOMPARE(strip.frames.last(), (QList<int>{1, 191}));
        // The slide stops one pixel short, at 1 and 191; the layout after it puts the tabs on
        // their exact places.
        QCOMPARE(strip.xs(), (QList<int>{0, 190}));

        strip.resetCounts();
        strip.removeTab(1); // the last tab: only a repaint, then the layout
        QCOMPARE(strip.repaints, 1);
        QCOMPARE(strip.xs(), (QList<int>{0}));
        // The next tab would start 10 pixels before the end of the one left: 200 - 10 = 190.
        QCOMPARE(strip.nextLoc, 190);
    }

    // Each row sets widths, places and hidden state as an earlier paint would leave them, and then
    // gives the new layout. In the row with one tab at its least length the room is 910 - (360 +
    // 200 + 10) = 340 and the step 113; the middle tab asks for 293, but its optimum is only 27,
    // so it returns to 180.
    void sizeChanged_data()
    {
        QTest::addColumn<int>("stripWidth");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<bool>("buttonShown");
        // While the button is shown, room is measured at the tab before this index. In the row for
        // 501 the 141 pixels are divided by three although only two tabs widen, so part of the
        // room stays unused.
        QTest::addColumn<int>("hidden");
        QTest::addColumn<QList<int>>("newWidths");
        QTest::addColumn<QList<int>>("newXs");
        const QStringList three{kLong, kLong, kLong};
        // Grow: room 910 - (380 + 200 + 10) = 320, step 107; each asks for 307.
        QTest::newRow("grow at 910") << 910 << three << QList<int>{200, 200, 200} << QList<int>{0, 190, 380}
                                     << false << 2 << QList<int>{307, 307, 307} << QList<int>{0, 297, 594};
        // A tab whose optimum is below its least length stays at the least length.
        QTest::newRow("grow, one tab at its least length")
            << 910 << QStringList{kLong, QString(), kLong} << QList<int>{200, 180, 200} << QList<int>{0, 190, 360}
            << false << 2 << QList<int>{313, 180, 313} << QList<int>{0, 303, 473};
        // Shrink: room -90, step -30; each asks for 170 and stays at 180.
        QTest::newRow("shrink at 500") << 500 << three << QList<int>{200, 200, 200} << QList<int>{0, 190, 380}
                                       << false << 2 << QList<int>{180, 180, 180} << QList<int>{0, 170, 340};
        // Then 501 with tab 2 hidden: room 501 - (170 + 180 + 10) = 141, step 47.
        QTest::newRow("501 after the shrink")
            << 501 << three << QList<int>{180, 180, 180} << QList<int>{0, 170, 340} << true << 2
            << QList<int>{227, 227, 180} << QList<int>{0, 217, 434};
        // Room -10 over four tabs: -2.5 rounds away from zero.
        QTest::newRow("step -2.5 rounds to -3")
            << 770 << QStringList{kLong, kLong, kLong, kLong} << QList<int>{200, 200, 200, 200}
            << QList<int>{0, 190, 380, 570} << false << 3 << QList<int>{197, 197, 197, 197}
            << QList<int>{0, 187, 374, 561};
        // A third of a pixel rounds to 0, so no width changes, but the wrong places 7 and 7 are
        // still put right.
        QTest::newRow("room 1 over three tabs only re-places")
            << 591 << three << QList<int>{200, 200, 200} << QList<int>{7, 7, 380} << false << 2
            << QList<int>{200, 200, 200} << QList<int>{0, 190, 380};
        // With tab 0 hidden there is no shown tab to measure the room from, so the widths are kept
        // and only the places are computed.
        QTest::newRow("first tab hidden only re-places")
            << 150 << QStringList{kLong, kLong} << QList<int>{200, 200} << QList<int>{3, 3} << true << 0
            << QList<int>{200, 200} << QList<int>{0, 190};
        // Index 5 lies beyond the two tabs, so the layout is left alone, including the wrong
        // places 3 and 3.
        QTest::newRow("stale hidden index changes nothing")
            << 500 << QStringList{kLong, kLong} << QList<int>{200, 200} << QList<int>{3, 3} << true << 5
            << QList<int>{200, 200} << QList<int>{3, 3};
    }
    void sizeChanged()
    {
        QFETCH(int, stripWidth);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, xs);
        QFETCH(bool, buttonShown);
        QFETCH(int, hidden);
        QFETCH(QList<int>, newWidths);
        QFETCH(QList<int>, newXs);
        // The widest result is 313 pixels. A narrower optimum would cap the tabs, and the rows
        // would then test the font and not the layout.
        QVERIFY(newTab(kLong, 0)->width() >= 320);

        StripProbe strip;
        openStrip(strip, stripWidth);
        for (const QString& caption : captions)
            strip.appendTab(newTab(caption, 180));
        for (int i = 0; i < captions.size(); ++i) {
            // A tab first takes its optimum or least length, so the row's width is requested
            // afterwards; it must lie between the two to be taken.
            strip.tab(i).setWidth(widths[i]);
            strip.tab(i).setX(xs[i]);
        }
        // Confirms that the requests were taken as given before the layout is judged.
        QCOMPARE(strip.widths(), widths);
        // Set by hand after the tabs, because appending may lay the row out and the function under
        // test reads this state.
        strip.scrollRightIcn->visible = buttonShown;
        strip.hiddenIndex = hidden;

        strip.sizeChanged();
        QCOMPARE(strip.widths(), newWidths);
        QCOMPARE(strip.xs(), newXs);
    }

    // The strip grown at 910, then narrowed to 500 and widened to 501: the paints
    // notice the new width, lay the row out again and hide what no longer fits.
    void resizedStripHidesWhatNoLongerFits()
    {
        StripProbe strip;
        openStrip(strip, 910);
        for (int i = 0; i < 3; ++i)
            strip.appendTab(newTab(kLong, 180));
        for (int i = 0; i < 3; ++i) {
            strip.tab(i).setWidth(200);
            strip.tab(i).setX(190 * i);
        }
        // Records a state in which all three tabs fit, the last one ending at 580 of 910.
        strip.paintNow();
        QVERIFY(!strip.scrollRightIcn->visible);

        strip.resize(500, 27);
        // grab() renders the widget without showing it, so the whole paint path runs, including
        // the check for a new size.
        strip.grab();
        QCOMPARE(strip.widths(), (QList<int>{180, 180, 180}));
        QCOMPARE(strip.xs(), (QList<int>{0, 170, 340}));
        // Tab 2 now reaches 340 + 180 = 520, beyond 500, so it is the first one hidden.
        QCOMPARE(strip.hiddenIndex, 2);
        QVERIFY(strip.scrollRightIcn->visible);
        QVERIFY(!strip.tab(2).visible);
        QCOMPARE(QPoint(strip.scrollRightIcn->x, strip.scrollRightIcn->y), QPoint(500 - 17, 2));

        strip.resize(501, 27);
        // This layout starts from the hidden state left at 500, so tabs 0 and 1 are widened and
        // tab 2 keeps its 180. It now ends at 614 and remains hidden.
        strip.grab();
        QCOMPARE(strip.widths(), (QList<int>{227, 227, 180}));
        QCOMPARE(strip.xs(), (QList<int>{0, 217, 434}));

        ScopedDialogs seam;
        QStringList offered;
        seam->answerPopup([&offered](QMenu* menu) -> QAction* {
            for (QAction* item : menu->actions())
                offered.append(item->text());
            // Returning no action dismisses the menu, so only its entries are tested here.
            return nullptr;
        });
        // The button stands 17 pixels before the right end and 2 down; the offset of 6 puts the
        // click inside it.
        click(strip, QPoint(501 - 17 + 6, 8));
        QCOMPARE(offered, QStringList{kLong});
    }

    void emptyStripOnlyResetsTheNextPlace()
    {
        StripProbe strip;
        openStrip(strip, 500);
        // Any value other than 0 would do: it shows that the layout writes the place even when
        // there is no tab to lay out.
        strip.nextLoc = 77;
        strip.sizeChanged();
        QCOMPARE(strip.nextLoc, 0);
    }

    // The far end may touch the strip's end: 300 + 200 = 500 fits and 501 does not. An unknown
    // facing has no direction to measure, so nothing fits, not even at 0.
    void tabFits_data()
    {
        QTest::addColumn<int>("facing");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("fits");
        QTest::newRow("ends at the width") << 0 << 300 << true;
        QTest::newRow("one pixel longer") << 0 << 301 << false;
        QTest::newRow("vertical, ends at the height") << 2 << 300 << true;
        QTest::newRow("vertical, one pixel longer") << 2 << 301 << false;
        QTest::newRow("no such facing") << 7 << 0 << false;
    }
    void tabFits()
    {
        QFETCH(int, facing);
        QFETCH(int, at);
        QFETCH(bool, fits);
        StripProbe strip;
        strip.setFacing(facing);
        strip.resize(500, 500);
        auto tab = newTab(QString(), 200);
        tab->setFacing(facing);
        // Both coordinates are set, so the same row value works whichever one the facing uses.
        tab->setX(at);
        tab->setY(at);
        QCOMPARE(strip.tabFits(*tab), fits);
    }

    // A vertical strip takes its thickness of 27 as its width and keeps its height. Tabs 100 long
    // start 90 apart, and the last ends at 280 of 300, so no button is needed.
    void facings()
    {
        StripProbe strip;
        strip.resize(400, 300);
        strip.setFacing(2);
        strip.open();
        QCOMPARE(strip.width(), 27);
        QCOMPARE(strip.height(), 300);
        for (int i = 0; i < 3; ++i)
            strip.appendTab(newTab(QString(), 100));
        QCOMPARE(QSize(strip.tab(0).width(), strip.tab(0).height()), QSize(21, 100)); // composed for the strip's facing
        QCOMPARE(strip.ys(), (QList<int>{0, 90, 180}));
        QCOMPARE(strip.xs(), (QList<int>{6, 6, 6})); // beside the band
        strip.paintNow();
        QVERIFY(!strip.scrollRightIcn->visible);

        strip.setFacing(2); // unchanged: nothing
        // The tabs keep the places computed for the vertical strip; changing the facing does not
        // lay out the row.
        strip.setFacing(0); // only the thickness changes
        QCOMPARE(strip.height(), 27);
        QCOMPARE(strip.xs(), (QList<int>{6, 6, 6}));

        // An unknown facing has no thickness of its own, so the height of 40 survives open(). No
        // tab fits either, and the paint falls back to the button.
        StripProbe odd;
        odd.setFacing(9);
        odd.resize(500, 40);
        odd.open();
        QCOMPARE(odd.height(), 40);
        odd.appendTab(newTab(QString(), 100));
        odd.paintNow();
        QVERIFY(!odd.tab(0).visible);
        QVERIFY(odd.scrollRightIcn->visible);
    }

    // A tab is selected on release, and only when the release still lies on the tab that took the
    // press.
    void clicks()
    {
        StripProbe strip;
        openStrip(strip, 910);
        for (const char* name : {"a", "b", "c"})
            strip.appendTab(name, MaskedPicture(), false);
        QCOMPARE(strip.xs(), (QList<int>{0, 170, 340}));
        EventLog log(strip);

        click(strip, QPoint(60, 10)); // a tab behind
        QCOMPARE(log.changed, QList<int>{0});
        click(strip, QPoint(60, 10)); // the selected tab
        QCOMPARE(log.changed, QList<int>{0});
        press(strip, QPoint(400, 10)); // released outside the tab
        drag(strip, QPoint(400, 60));
        release(strip, QPoint(400, 60));
        QCOMPARE(log.changed, QList<int>{0});

        // Where tabs 0 and 1 overlap, the one drawn in front takes the press.
        strip.setValue(1);
        strip.setValue(2); // drawn: 0, 1, 2
        click(strip, QPoint(175, 10));
        QCOMPARE(log.changed, (QList<int>{0, 1, 2, 1}));
        strip.setValue(0); // drawn: 2, 1, 0
        // Tab 0 is now in front and already selected, so its click adds no event; had tab 1 behind
        // it taken the press, another 1 would appear.
        click(strip, QPoint(175, 10));
        QCOMPARE(log.changed, (QList<int>{0, 1, 2, 1, 0}));

        strip.setEnabled(false);
        // The point lies on tab 1, which is not selected, so an unchanged log shows that the
        // disabled strip took no click.
        click(strip, QPoint(200, 10));
        QCOMPARE(log.changed, (QList<int>{0, 1, 2, 1, 0}));

    }

    void wheelIsNotConsumed()
    {
        StripProbe strip;
        openStrip(strip, 300);
        strip.appendTab("Orders", MaskedPicture(), false);
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // The event is marked as accepted beforehand, so the check can pass only if the handler
        // itself ignores it.
        wheel.accept();
        strip.wheelEvent(&wheel);
        QVERIFY(!wheel.isAccepted()); // left to the holder
    }

    void closeBoxRemovesTheTab()
    {
        StripProbe strip;
        openStrip(strip, 910);
        for (const char* name : {"a", "b", "c"})
            strip.appendTab(name, MaskedPicture(), true);
        EventLog log(strip);
        // Tab 1's close box: 10 + 13 pixels before its right end, 5 down.
        const QPoint box(170 + 180 - 23 + 6, 5 + 6);

        hover(strip, box);
        press(strip, box);
        // 60 pixels to the left is still on the body of tab 1. A press that began on the close box
        // must not turn into a selection there.
        drag(strip, box + QPoint(-60, 0));
        release(strip, box + QPoint(-60, 0));
        QCOMPARE(strip.tabCount(), 3);
        QVERIFY(log.all.isEmpty()); // neither closed nor selected

        log.cancelRemoval = true;
        click(strip, box);
        QCOMPARE(strip.tabCount(), 3);
        QCOMPARE(log.all, QStringList{"cancel? 1"});

        log.cancelRemoval = false;
        log.all.clear();
        click(strip, box);
        QCOMPARE(log.all, (QStringList{"cancel? 1", "removed 1"}));
        // Tab c moves into the gap, so its own close box now lies under the same point. That makes
        // the stray release below a real test: if it were taken, c would be closed as well.
        QCOMPARE(strip.caption(1), QString("c"));
        // The tab that took the press is gone: a stray release must not reach it.
        release(strip, box);
        drag(strip, box);
        QCOMPARE(strip.tabCount(), 2);
    }

    // The strip remembers the pressed tab from press to release. Removing or clearing tabs in
    // between must drop that memory, or the later events would reach a tab that no longer exists.
    void pressedTabRemovedWhileTheButtonIsHeld()
    {
        StripProbe strip;
        openStrip(strip, 910);
        for (const char* name : {"a", "b", "c"})
            strip.appendTab(name, MaskedPicture(), false);
        EventLog log(strip);
        press(strip, QPoint(250, 10)); // tab b takes the press
        strip.removeTab(1);
        drag(strip, QPoint(251, 10));
        release(strip, QPoint(251, 10)); // reaches no tab: nothing is selected
        QCOMPARE(log.changed, QList<int>{});
        QCOMPARE(strip.tabCount(), 2);

        press(strip, QPoint(60, 10));
        // Here the whole row goes while the button is down, so the release finds no tabs at all.
        strip.clear();
        drag(strip, QPoint(61, 10));
        release(strip, QPoint(61, 10));
        QCOMPARE(strip.value(), -1);
    }

    // choose and disable are tab indexes, not menu positions. Choosing the selected tab or a
    // disabled one goes through the usual selection rules, so neither reports a change.
    void hiddenTabsMenu_data()
    {
        QTest::addColumn<int>("choose");       // -1: dismiss
        QTest::addColumn<int>("disable");      // -1: none
        QTest::addColumn<QList<int>>("events");
        QTest::addColumn<int>("selected");
        QTest::newRow("dismissed") << -1 << -1 << QList<int>{} << 1;
        QTest::newRow("a hidden tab") << 2 << -1 << QList<int>{2} << 2;
        QTest::newRow("the selected tab") << 1 << -1 << QList<int>{} << 1;
        QTest::newRow("a disabled tab") << 3 << 3 << QList<int>{} << 1;
    }
    void hiddenTabsMenu()
    {
        QFETCH(int, choose);
        QFETCH(int, disable);
        QFETCH(QList<int>, events);
        QFETCH(int, selected);
        StripProbe strip;
        openStrip(strip, 300);
        for (const char* name : {"Orders", "Items", "R&D", "Invoices"})
            strip.appendTab(name, MaskedPicture(), false);
        strip.setValue(1);
        if (disable >= 0)
            strip.setEnabled(disable, false);
        strip.paintNow();
        // The selected tab can be hidden too: tab 1 starts at 170 and needs 180 pixels, more than
        // the 300 there are. The menu therefore begins with it.
        QCOMPARE(strip.hiddenIndex, 1); // tab 1 ends at 350
        EventLog log(strip);

        ScopedDialogs seam;
        QStringList offered;
        QList<int> checked;
        seam->answerPopup([&](QMenu* menu) -> QAction* {
            QAction* chosen = nullptr;
            for (QAction* item : menu->actions()) {
                offered.append(item->text());
                if (item->isChecked())
                    checked.append(item->data().toInt());
                // Each entry carries its tab index as data. A choose of -1 matches none, so chosen
                // stays null and the menu is dismissed.
                if (item->data().toInt() == choose)
                    chosen = item;
            }
            return chosen;
        });
        // By its position tab 1 also covers this point, but it is hidden, so the click opens the
        // menu.
        click(strip, QPoint(300 - 17 + 6, 2 + 6));
        QCOMPARE(seam->callsOf("popup").size(), 1);
        // An ampersand in a menu text marks the shortcut letter, so the strip has to double it for
        // R&D to be shown as written.
        QCOMPARE(offered, (QStringList{"Items", "R&&D", "Invoices"}));
        QCOMPARE(checked, QList<int>{1});
        QCOMPARE(log.changed, events);
        QCOMPARE(strip.value(), selected);
        QVERIFY(seam->unexpected.isEmpty());
    }

    // Four tabs 180 wide at 0, 170, 340 and 510 in a strip 600 wide: tab 1 selected,
    // tab 3 hidden behind the hidden-tabs button.
    void paintedStrip()
    {
        CustomTabPanelTabs strip;
        QPalette palette = strip.palette();
        // A known window colour makes the area where no tab is drawn predictable, whatever the
        // desktop theme.
        palette.setColor(QPalette::Window, QColor::fromRgb(0x3366AA));
        strip.setPalette(palette);
        openStrip(strip, 600);
        for (const char* name : {"Orders", "Items", "Customers", "Invoices"})
            strip.appendTab(name, MaskedPicture(), false);
        strip.setValue(1);

        // Taken before the window is shown, while it cannot be active, so the strip is under its
        // veil. The conversion gives both images one pixel format to compare.
        const QImage inactive = strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
        strip.show();
        strip.activateWindow();
        // The window system activates windows in its own time; grabbing without waiting could
        // still catch the veiled look.
        QVERIFY(QTest::qWaitForWindowActive(&strip));
        const QImage active = strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(active.size(), QSize(600, 27));

        const QRgb body = tabBackground().pixels().pixel(0, 2);
        // The tint of a tab behind: grey 0x88 through a mask of 0x88, which turns a channel of 255
        // into 200.
        auto greyed = [](QRgb c) {
            auto channel = [](int v) { return v + (0x88 - v) * (255 - 0x88) / 255; };
            return qRgb(channel(qRed(c)), channel(qGreen(c)), channel(qBlue(c)));
        };
        struct Check
        {
            const char* what;
            QPoint at;
            QRgb colour;
        };
        // The points follow from the 170-pixel spacing: 60 lies on tab 0 and 260 on tab 1, both
        // clear of the overlaps. Tab 2 ends at 520 and the button starts at 583, so 560 lies where
        // only the hidden tab 3 would be.
        const Check checks[] = {
            {"selected tab, untinted", {260, 2}, body},
            {"tab behind, greyed", {60, 2}, greyed(body)},
            {"band under a tab behind", {60, 21}, tabSeparator().pixels().pixel(0, 0)},
            {"band joined to the selected tab", {260, 21}, tabTopMostSeparator().pixels().pixel(0, 0)},
            {"band's end line", {0, 24}, qRgb(0xAA, 0xAA, 0xAA)},
            {"hidden tab left undrawn", {560, 10}, qRgb(0x33, 0x66, 0xAA)},
            {"hidden-tabs button", {600 - 17 + 6, 2 + 2}, qRgb(0xEE, 0xEE, 0xEE)},
        };
        for (const Check& check : checks) {
            // Each point is checked twice, plain in the active window and under white in the
            // inactive one, which also proves that the veil covers the bare area and the button.
            // The tolerance allows for rounding.
            QVERIFY2(channelDistance(active.pixel(check.at), check.colour) <= 2, check.what);
            QVERIFY2(channelDistance(inactive.pixel(check.at), veiled(check.colour)) <= 2, check.what);
        }

        // A disabled strip is veiled too.
        strip.setEnabled(false);
        // The window is still active here, so the veil comes from the disabled state alone.
        const QImage disabled = strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(channelDistance(disabled.pixel(260, 2), veiled(body)) <= 2);
    }

    void emptyStripShowsOnlyItsBand()
    {
        CustomTabPanelTabs strip;
        QPalette palette = strip.palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(0x3366AA));
        strip.setPalette(palette);
        openStrip(strip, 300);
        // Disabling would veil a strip that has tabs; with none, the band and the bare area must
        // keep their exact colours.
        strip.setEnabled(false);
        const QImage image = strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The band begins at row 21, so strip row 24 shows row 3 of its picture. The comparison is
        // exact because nothing is blended over it.
        QCOMPARE(image.pixel(150, 24), tabSeparator().pixels().pixel(0, 3)); // no veil
        QCOMPARE(image.pixel(300 - 17 + 6, 2 + 2), qRgb(0x33, 0x66, 0xAA)); // no button
    }
};

// Builds a separate test program with its own QApplication. The moc include below has to follow
// the class, since the generated code needs its full definition.
QTEST_MAIN(TestCustomTabPanelTabs)
#include "tst_customtabpaneltabs.moc"
