/*
 * Keeps one process-wide factor, readable from any thread, and applies it to waiting times.
 */
#include "TimeScale.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

std::atomic<double> gScale{1.0};

} // namespace

double TimeScale() { return gScale.load(std::memory_order_relaxed); }

void SetTimeScale(double scale)
{
    // NaN fails the first test and infinity the second; the old scale then stays.
    if (scale > 0.0 && std::isfinite(scale))
        gScale.store(scale, std::memory_order_relaxed);
}

int ScaledMs(int ms)
{
    if (ms <= 0)
        return 0;
    // At scale 0.1, 250 gives 25, while 3 rounds to 0 and becomes 1.
    const double scaled = std::round(static_cast<double>(ms) * TimeScale());
    if (scaled < 1.0)
        return 1;
    if (scaled > 2147483647.0)
        return 2147483647;
    return static_cast<int>(scaled);
}

void PauseMs(int ms)
{
    const int scaled = ScaledMs(ms);
    if (scaled > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(scaled));
}
