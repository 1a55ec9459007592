#pragma once

#include <QElapsedTimer>
#include <algorithm>

// The shortest of several timed runs of f, in milliseconds: the figure least
// disturbed by whatever else the machine is doing.
template <typename F>
double bestOf(int rounds, F f)
{
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}
