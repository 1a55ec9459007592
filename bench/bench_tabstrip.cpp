// How long the relation tab strip takes to paint and to follow a window resize.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_tabstrip
#include "controls/customtabpaneltabs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int tabCount = 12;
    const int rounds = 500;

    CustomTabPanelTabs strip;
    strip.TabSizeMinimum = 180;
    strip.resize(910, 27);
    strip.open();

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < tabCount; ++i)
        strip.appendTab(QString("Related table %1").arg(i), MaskedPicture(16, 16), false);
    std::printf("append %d tabs: %.2f ms\n", tabCount, clock.nsecsElapsed() / 1e6);

    QImage surface(strip.size(), QImage::Format_ARGB32_Premultiplied);
    clock.restart();
    for (int i = 0; i < rounds; ++i)
        strip.render(&surface);
    std::printf("paint, %d tabs: %.3f ms each\n", tabCount, clock.nsecsElapsed() / 1e6 / rounds);

    // A window dragged wider and narrower: each paint lays the row out again.
    clock.restart();
    for (int i = 0; i < rounds; ++i) {
        strip.resize(700 + (i % 400), 27);
        QImage frame(strip.size(), QImage::Format_ARGB32_Premultiplied);
        strip.render(&frame);
    }
    std::printf("resize and paint: %.3f ms each\n", clock.nsecsElapsed() / 1e6 / rounds);

    clock.restart();
    for (int i = 0; i < 50; ++i) {
        strip.clear();
        for (int t = 0; t < tabCount; ++t)
            strip.appendTab(QString("Related table %1").arg(t), MaskedPicture(16, 16), false);
        strip.setValue(0);
    }
    std::printf("clear and refill %d tabs: %.2f ms each\n", tabCount, clock.nsecsElapsed() / 1e6 / 50);
    return 0;
}
