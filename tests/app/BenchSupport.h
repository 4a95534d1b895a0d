// What the application's benchmarks share: the GUI thread's stall watch and the mixed network.
#pragma once

#include "SimNetHarness.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace kvt_testing {

// Watches the GUI thread: a zero-interval timer runs whenever the event loop is free, so the
// longest gap between its runs is the longest stall.
class StallWatch {
public:
    StallWatch()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        longest_ = {};
        last_ = std::chrono::steady_clock::now();
        timer_.start(0);
    }
    double stopMs()
    {
        timer_.stop();
        return std::chrono::duration<double, std::milli>(longest_).count();
    }

private:
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration longest_{};
};

// Four two-ways, a three-way and a subwoofer in every six, from unique ID `firstUid` on.
inline void AddMixedNetwork(simnet::SimNetHarness& sim, int count, uint32_t firstUid)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t uid = firstUid + static_cast<uint32_t>(i);
        if (i % 6 == 5)
            sim.addSubwoofer(uid);
        else if (i % 6 == 4)
            sim.addThreeWay(uid, "D612X");
        else
            sim.addTwoWay(uid);
    }
}

} // namespace kvt_testing
