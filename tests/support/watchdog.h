#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the test program with a failure when the guarded work has not come back
// long after it should have: work that never ends fails the run instead of
// hanging it. Work that comes back never meets the limit, under the sanitizers
// on a loaded machine too.
class Watchdog
{
public:
    explicit Watchdog(const QString& what) : what_(what.toUtf8()), thread_([this] { run(); }) {}
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        woken_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static constexpr std::chrono::seconds kLimit{60};

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (woken_.wait_for(lock, kLimit, [this] { return done_; }))
            return;
        std::fprintf(stderr, "FAIL!  : %s never came back; the test program ends here.\n",
                     what_.constData());
        std::fflush(stderr);
        std::_Exit(1);
    }

    const QByteArray what_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool done_ = false;
    std::thread thread_; // last: it starts once the members it uses are there
};
