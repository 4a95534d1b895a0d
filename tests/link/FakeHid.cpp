// The stand-in HID plug-in of the link tests (see FakeHid.h).
#include "FakeHid.h"
#include "KVTHidLink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Default visibility keeps these functions exported even when the library is built with hidden
// symbols, and C linkage lets dlsym find them by their plain names.
#define FAKEHID_API extern "C" __attribute__((visibility("default")))

namespace {

// The caller is handed the address of iface, and impl leads from it back to the Device. Such a
// pointer is valid only until the device is deleted.
struct Device {
    KvtHidInterface iface{};
    bool knob = false;
    void* buffer = nullptr;
    uint32_t bufferSize = 0;
    KvtHidReportCallback callback = nullptr;
    void* target = nullptr;
    void* refcon = nullptr;
};

using SteadyClock = std::chrono::steady_clock;

// A default due is the clock's epoch, which has already passed, so an event without a delay can be
// handled at once.
struct Event {
    int kind;
    std::vector<uint8_t> bytes;
    SteadyClock::time_point due{}; // handled no earlier than this
};

// Guards the state below except g_lastCallbackNs, which is atomic and read without the lock.
std::mutex g_m;
std::condition_variable g_cv;
FakeHidConfig g_config{32, 32, 1, 0, 0, 0};
FakeHidStats g_stats{};
bool g_object = false;
bool g_wake = false;
Device* g_device = nullptr;
Device* g_knob = nullptr;
std::deque<Event> g_events;
std::vector<std::vector<uint8_t>> g_output;
std::set<std::thread::id> g_runThreads;
std::vector<uint8_t> g_autoAnswer;
int g_autoAnswerDelayUs = 0;
std::atomic<int64_t> g_lastCallbackNs{0};

int SetHandler(KvtHidInterface* self, void* buffer, uint32_t bufferSize, KvtHidReportCallback callback, void* target,
               void* refcon)
{
    std::lock_guard<std::mutex> lock(g_m);
    Device* d = static_cast<Device*>(self->impl);
    // Counted before the configured refusal, so refused calls show up in the statistics too.
    if (d->knob)
        ++g_stats.knobHandlers;
    else
        ++g_stats.deviceHandlers;
    if (g_config.handlerResult != 0)
        return g_config.handlerResult;
    d->buffer = buffer;
    d->bufferSize = bufferSize;
    d->callback = callback;
    d->target = target;
    d->refcon = refcon;
    return 0;
}

Device* NewDevice(bool knob)
{
    Device* d = new Device;
    d->knob = knob;
    d->iface.setInterruptReportHandler = SetHandler;
    d->iface.impl = d;
    return d;
}

void DeleteDevice(Device*& d)
{
    delete d;
    d = nullptr;
}

// One queued event, on the run-loop thread, with g_m held by `lock`.
void Handle(Event& e, std::unique_lock<std::mutex>& lock)
{
    switch (e.kind) {
    case FAKEHID_EVENT_DEVICE_ARRIVES:
        // A second arrival keeps the existing device, and with it the callback already installed.
        if (g_device == nullptr)
            g_device = NewDevice(false);
        break;
    case FAKEHID_EVENT_DEVICE_LEAVES: DeleteDevice(g_device); break;
    case FAKEHID_EVENT_KNOB_ARRIVES:
        if (g_knob == nullptr)
            g_knob = NewDevice(true);
        break;
    case FAKEHID_EVENT_KNOB_LEAVES: DeleteDevice(g_knob); break;
    case FAKEHID_EVENT_INPUT_REPORT:
    case FAKEHID_EVENT_KNOB_REPORT: {
        Device* d = e.kind == FAKEHID_EVENT_INPUT_REPORT ? g_device : g_knob;
        if (d == nullptr || d->callback == nullptr) {
            ++g_stats.reportsDropped;
            break;
        }
        // A report longer than the buffer is cut: 8 bytes into a 4-byte buffer deliver n = 4, and
        // the callback is told 4.
        const uint32_t n = std::min<uint32_t>(d->bufferSize, static_cast<uint32_t>(e.bytes.size()));
        if (n > 0)
            std::memcpy(d->buffer, e.bytes.data(), n);
        // Copied while the lock is held, because SetHandler may replace these fields once it is
        // released.
        KvtHidReportCallback cb = d->callback;
        void* target = d->target;
        void* refcon = d->refcon;
        ++g_stats.reportsDelivered;
        g_lastCallbackNs.store(SteadyClock::now().time_since_epoch().count());
        // The callback runs without the plug-in's lock, as a real device callback would; only this
        // thread frees devices, so d stays valid meanwhile.
        lock.unlock();
        cb(target, 0, refcon, &d->iface, n);
        // The caller goes on using the queue and counters, so it must get the lock back.
        lock.lock();
        break;
    }
    default: break;
    }
}

} // namespace

// ---- The plug-in's functions ------------------------------------------------------------------

FAKEHID_API KvtHidInterface* ZQHOpenInterface(void)
{
    int delay;
    {
        // The delay is read under the lock but slept without it, so a slow open does not block the
        // control functions.
        std::lock_guard<std::mutex> lock(g_m);
        ++g_stats.openCalls;
        delay = g_config.openDelayMs;
    }
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    std::lock_guard<std::mutex> lock(g_m);
    g_object = true;
    if (g_config.devicePresent && g_device == nullptr)
        g_device = NewDevice(false);
    if (g_config.knobPresent && g_knob == nullptr)
        g_knob = NewDevice(true);
    // Null means no interface device. The object exists all the same, so the run loop can run and
    // handle a later arrival.
    return g_device != nullptr ? &g_device->iface : nullptr;
}

FAKEHID_API int ZQHCloseInterface(KvtHidInterface* iface)
{
    std::lock_guard<std::mutex> lock(g_m);
    ++g_stats.closeCalls;
    // A pointer matching neither device deletes nothing, and the call still returns 0.
    if (g_device != nullptr && iface == &g_device->iface)
        DeleteDevice(g_device);
    if (g_knob != nullptr && iface == &g_knob->iface)
        DeleteDevice(g_knob);
    return 0;
}

FAKEHID_API int ZQHDeleteInterface(void)
{
    std::lock_guard<std::mutex> lock(g_m);
    ++g_stats.deleteCalls;
    if (!g_object)
        return -2;
    g_object = false;
    DeleteDevice(g_device);
    DeleteDevice(g_knob);
    g_events.clear();
    return 0;
}

FAKEHID_API int ZQHSetReport(char* report, void* /*device*/)
{
    std::lock_guard<std::mutex> lock(g_m);
    if (!g_object)
        return KVT_HID_RESULT_NO_OBJECT;
    if (g_device == nullptr)
        return KVT_HID_RESULT_OFFLINE;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(report);
    // Takes outputReportSize bytes whatever the frame's length, so the caller's buffer must hold
    // at least that many.
    g_output.emplace_back(bytes, bytes + g_config.outputReportSize);
    // Bounds the record: the 4097th report drops the oldest 2048 and leaves 2049, which shifts the
    // indices FakeHid_OutputReport takes.
    if (g_output.size() > 4096)
        g_output.erase(g_output.begin(), g_output.begin() + 2048);
    // The high bit of the first byte marks a frame's last piece. A report starting with 0x85 is
    // answered; one starting with 0x05 is not, so a frame in several pieces gets one answer.
    if (!g_autoAnswer.empty() && (bytes[0] & 0x80) != 0) {
        g_events.push_back(Event{FAKEHID_EVENT_INPUT_REPORT, g_autoAnswer,
                                 SteadyClock::now() + std::chrono::microseconds(g_autoAnswerDelayUs)});
        ++g_stats.eventsQueued;
        g_cv.notify_all();
    }
    return 0;
}

FAKEHID_API int ZQHGetReport(char* /*buffer*/, void* /*device*/) { return KVT_HID_RESULT_OFFLINE; }

FAKEHID_API int ZQHGetMaxOutputReportSize(void)
{
    std::lock_guard<std::mutex> lock(g_m);
    return g_config.outputReportSize;
}

FAKEHID_API int ZQHGetMaxInputReportSize(void)
{
    std::lock_guard<std::mutex> lock(g_m);
    return g_config.inputReportSize;
}

FAKEHID_API KvtHidInterface* ZQHGetDeviceInterface(void)
{
    std::lock_guard<std::mutex> lock(g_m);
    return g_device != nullptr ? &g_device->iface : nullptr;
}

#ifndef FAKEHID_WITHOUT_KNOB_INTERFACE
// A build that defines the macro lacks this symbol, which gives the tests a plug-in with one
// function missing.
FAKEHID_API KvtHidInterface* ZQHGetKnopInterface(void)
{
    std::lock_guard<std::mutex> lock(g_m);
    return g_knob != nullptr ? &g_knob->iface : nullptr;
}
#endif

FAKEHID_API bool ZQHISDeviceConnected(void)
{
    std::lock_guard<std::mutex> lock(g_m);
    return g_device != nullptr;
}

FAKEHID_API bool ZQHISKnopConnected(void)
{
    std::lock_guard<std::mutex> lock(g_m);
    return g_knob != nullptr;
}

// Waits for a wake-up, a due event or the timeout, then handles the events that are due. Returns
// how many it handled, or -1 without an object.
FAKEHID_API int ZQHRunLoopRunOnce(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(g_m);
    if (!g_object)
        return -1;
    ++g_stats.runOnceCalls;
    g_runThreads.insert(std::this_thread::get_id());
    g_stats.runOnceThreads = static_cast<int>(g_runThreads.size());
    g_stats.runOnceActive = 1;
    // Fixed once, so early or spurious wake-ups do not lengthen the wait.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (g_wake)
            break;
        // Only the front is checked, which keeps events in posting order: a delayed answer holds
        // back whatever was queued behind it.
        if (!g_events.empty() && g_events.front().due <= SteadyClock::now())
            break;
        // With a 100 ms timeout and a front event due in 2 ms, this waits 2 ms, and the next pass
        // finds the event due.
        const auto until = g_events.empty() ? deadline : std::min(deadline, g_events.front().due);
        if (g_cv.wait_until(lock, until) == std::cv_status::timeout && until == deadline)
            break;
    }
    // One wake-up ends one call. If it came before the call, the wait is skipped.
    g_wake = false;
    int handled = 0;
    // g_object is tested again each time because Handle releases the lock during a callback, when
    // the object may be deleted.
    while (!g_events.empty() && g_object && g_events.front().due <= SteadyClock::now()) {
        // Taken off the queue before handling, since other threads may add to or clear the queue
        // while the callback runs.
        Event e = std::move(g_events.front());
        g_events.pop_front();
        Handle(e, lock);
        ++g_stats.eventsHandled;
        // Once runOnceCalls exceeds this, a later turn has begun: an event handled in call 4 is
        // followed up when the count reaches 5.
        g_stats.lastHandledInCall = g_stats.runOnceCalls;
        ++handled;
    }
    g_stats.runOnceActive = 0;
    g_cv.notify_all();
    return handled;
}

FAKEHID_API void ZQHRunLoopWakeUp(void)
{
    std::lock_guard<std::mutex> lock(g_m);
    // The flag makes the wake-up last; a notification alone is lost when no thread is waiting.
    g_wake = true;
    g_cv.notify_all();
}

// ---- Control -----------------------------------------------------------------------------------

FAKEHID_API void FakeHid_Reset(const FakeHidConfig* config)
{
    std::lock_guard<std::mutex> lock(g_m);
    // Null keeps the current configuration. The object and its devices survive a reset either way.
    if (config != nullptr)
        g_config = *config;
    g_stats = FakeHidStats{};
    g_stats.objectExists = g_object;
    g_output.clear();
    g_runThreads.clear();
    g_events.clear();
    g_autoAnswer.clear();
    g_autoAnswerDelayUs = 0;
}

FAKEHID_API void FakeHid_AutoAnswer(const uint8_t* report, int size, int delayUs)
{
    std::lock_guard<std::mutex> lock(g_m);
    // A null report or a size of 0 gives an empty range, which turns answering off.
    g_autoAnswer.assign(report, report + (report != nullptr && size > 0 ? size : 0));
    g_autoAnswerDelayUs = delayUs;
}

FAKEHID_API int64_t FakeHid_LastCallbackNs(void) { return g_lastCallbackNs.load(); }

FAKEHID_API void FakeHid_Post(int event, const uint8_t* bytes, int size)
{
    std::lock_guard<std::mutex> lock(g_m);
    Event e{event, {}};
    if (bytes != nullptr && size > 0)
        e.bytes.assign(bytes, bytes + size);
    g_events.push_back(std::move(e));
    ++g_stats.eventsQueued;
    g_cv.notify_all();
}

FAKEHID_API void FakeHid_Stats(FakeHidStats* stats)
{
    std::lock_guard<std::mutex> lock(g_m);
    // Refreshed here because opening and deleting change g_object only.
    g_stats.objectExists = g_object;
    *stats = g_stats;
}

FAKEHID_API int FakeHid_OutputReportCount(void)
{
    std::lock_guard<std::mutex> lock(g_m);
    return static_cast<int>(g_output.size());
}

FAKEHID_API int FakeHid_OutputReport(int i, uint8_t* out, int size)
{
    std::lock_guard<std::mutex> lock(g_m);
    if (i < 0 || i >= static_cast<int>(g_output.size()))
        return -1;
    const std::vector<uint8_t>& r = g_output[static_cast<size_t>(i)];
    // Copies no more than fits but returns the full length: a 32-byte report read into 16 bytes
    // copies 16 and returns 32.
    std::memcpy(out, r.data(), std::min<size_t>(r.size(), static_cast<size_t>(size)));
    return static_cast<int>(r.size());
}
