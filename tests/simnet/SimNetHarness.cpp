/*
 * Loads the simulated network's plug-in and drives it from two sides. SimNetHarness binds the
 * control functions, which add loudspeakers and read back recorded frames and errors; ZqhDriver
 * uses the bound interface functions to send reports and collect answers. Incoming reports reach a
 * static callback, which copies them into a queue guarded by m_, and waitAnswer joins them into
 * one frame. That needs the run loop to turn, either on the reader thread or inside waitAnswer
 * itself.
 */
#include "SimNetHarness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace simnet {

uint8_t SimFrame::cid() const
{
    if (bytes.size() < 2)
        return 0;
    return prefixed() ? bytes[2] : bytes[1];
}

Bytes SimFrame::data() const
{
    if (bytes.size() < 5)
        return {};
    const size_t from = prefixed() ? 3 : 2;
    const size_t to = bytes.size() - 3;
    // Five bytes are the least frame: destination, identifier, two CRC bytes and the end marker. A
    // prefixed frame of that size gives from = 3 and to = 2, so the comparison guards the range.
    return from < to ? Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to)) : Bytes{};
}

std::string SimNetHarness::PluginPath()
{
    if (const char* p = std::getenv("KVT_SIMNET_PLUGIN"); p && *p)
        return p;
    return KVT_SIMNET_PLUGIN_PATH;
}

SimNetHarness::SimNetHarness()
{
    const std::string path = PluginPath();
    // Replaces a value already in the environment. dlopen keeps one copy per file in a process, so
    // an engine that loads this path shares the same simulated network.
    setenv("KVT_HID_PLUGIN", path.c_str(), 1);
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        error_ = std::string("cannot load ") + path + ": " + (e ? e : "?");
        return;
    }
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle_, name));
        // Only the first missing name is recorded; the remaining lookups still run.
        if (!fn && error_.empty())
            error_ = std::string(name) + " missing in " + path;
    };
#define SIMNET_BIND(name) bind(api_.name, "SimNet_" #name);
    SIMNET_CONTROL_FUNCTIONS(SIMNET_BIND)
#undef SIMNET_BIND
    bind(zqh_.OpenInterface, "ZQHOpenInterface");
    bind(zqh_.CloseInterface, "ZQHCloseInterface");
    bind(zqh_.DeleteInterface, "ZQHDeleteInterface");
    bind(zqh_.SetReport, "ZQHSetReport");
    bind(zqh_.GetReport, "ZQHGetReport");
    bind(zqh_.GetMaxOutputReportSize, "ZQHGetMaxOutputReportSize");
    bind(zqh_.GetMaxInputReportSize, "ZQHGetMaxInputReportSize");
    bind(zqh_.GetDeviceInterface, "ZQHGetDeviceInterface");
    bind(zqh_.GetKnopInterface, "ZQHGetKnopInterface");
    bind(zqh_.ISDeviceConnected, "ZQHISDeviceConnected");
    bind(zqh_.ISKnopConnected, "ZQHISKnopConnected");
    bind(zqh_.RunLoopRunOnce, "ZQHRunLoopRunOnce");
    bind(zqh_.RunLoopWakeUp, "ZQHRunLoopWakeUp");
    // Reset is called through a bound pointer, so it must wait until each lookup has succeeded.
    if (error_.empty())
        api_.Reset();
}

SimNetHarness::~SimNetHarness()
{
    // The plug-in stays loaded: an engine of this process may still hold it.
}

int SimNetHarness::add(int kind, uint32_t uid, const char* model) const
{
    return api_.AddLoudspeaker(kind, model, uid);
}
int SimNetHarness::addSubwoofer(uint32_t uid, const char* model) const { return add(SIMNET_SUBWOOFER, uid, model); }
int SimNetHarness::addTwoWay(uint32_t uid, const char* model) const { return add(SIMNET_TWO_WAY, uid, model); }
int SimNetHarness::addThreeWay(uint32_t uid, const char* model) const { return add(SIMNET_THREE_WAY, uid, model); }

// Asks for the size with a null buffer, then fills one of that size. A negative result and an
// empty item both come back as an empty vector.
static Bytes Fetch(int (*get)(int, uint8_t*, int), int i)
{
    const int n = get(i, nullptr, 0);
    if (n <= 0)
        return {};
    Bytes b(static_cast<size_t>(n));
    get(i, b.data(), n);
    return b;
}

std::vector<SimFrame> SimNetHarness::frames(int from) const
{
    std::vector<SimFrame> out;
    // The count is read once, so frames recorded during the loop wait for a later call.
    const int count = api_.FrameCount();
    for (int i = std::max(0, from); i < count; ++i) {
        SimFrame f;
        f.bytes = Fetch(api_.GetFrame, i);
        f.raw = Fetch(api_.GetRawFrame, i);
        f.answer = Fetch(api_.GetAnswer, i);
        api_.GetFrameInfo(i, &f.info);
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<SimFrame> SimNetHarness::framesTo(uint8_t dest, int from) const
{
    std::vector<SimFrame> out;
    for (auto& f : frames(from))
        if (f.dest() == dest)
            out.push_back(std::move(f));
    return out;
}

std::vector<SimFrame> SimNetHarness::framesWith(uint8_t cid, int from) const
{
    std::vector<SimFrame> out;
    for (auto& f : frames(from))
        if (f.cid() == cid)
            out.push_back(std::move(f));
    return out;
}

std::vector<std::string> SimNetHarness::errors() const
{
    std::vector<std::string> out;
    const int n = api_.ErrorCount();
    for (int i = 0; i < n; ++i) {
        char text[512];
        if (api_.GetError(i, text, sizeof text) >= 0)
            out.emplace_back(text);
    }
    return out;
}

std::string SimNetHarness::dump(int from) const
{
    std::string s;
    // Clamped as in frames(), so the printed numbers are the network's own frame indexes: from =
    // -1 starts at #0. The errors below are listed in full whatever `from` is.
    int i = std::max(0, from);
    for (const auto& f : frames(from)) {
        char head[32];
        std::snprintf(head, sizeof head, "#%d st%d: ", i++, f.info.status);
        s += head + Hex(f.bytes);
        if (!f.answer.empty())
            s += "  ->  " + Hex(f.answer);
        s += "\n";
    }
    for (const auto& e : errors())
        s += "error: " + e + "\n";
    return s;
}

Bytes SimNetHarness::dspParam(int handle, int type, int selector) const
{
    const int n = api_.GetDspParam(handle, type, selector, nullptr, 0);
    if (n <= 0)
        return {};
    Bytes b(static_cast<size_t>(n));
    api_.GetDspParam(handle, type, selector, b.data(), n);
    return b;
}

// ---------------------------------------------------------------- ZqhDriver

ZqhDriver::ZqhDriver(const SimNetHarness& harness, bool readerThread)
    : zqh_(harness.zqh())
{
    if (readerThread)
        reader_ = std::thread([this] { readerLoop(); });
}

ZqhDriver::~ZqhDriver()
{
    if (reader_.joinable()) {
        // stop_ must be set before the wake-up, so that the loop sees it on its next test. Joining
        // comes before DeleteInterface, so the reader is out of the plug-in when the interface
        // goes.
        stop_ = true;
        zqh_.RunLoopWakeUp();
        reader_.join();
    }
    if (zqh_.DeleteInterface)
        zqh_.DeleteInterface();
}

void ZqhDriver::readerLoop()
{
    while (!stop_) {
        if (zqh_.RunLoopRunOnce(20) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool ZqhDriver::open()
{
    KvtHidInterface* dev = zqh_.OpenInterface();
    if (!dev)
        return false;
    // The knob's result is not looked at, so open() can succeed without one.
    installKnobCallback();
    return dev->setInterruptReportHandler(dev, buffer_, KVT_HID_MAX_INPUT_REPORT_SIZE, Callback, this, nullptr) == 0;
}

bool ZqhDriver::installCallback()
{
    KvtHidInterface* dev = zqh_.GetDeviceInterface();
    return dev &&
        dev->setInterruptReportHandler(dev, buffer_, KVT_HID_MAX_INPUT_REPORT_SIZE, Callback, this, nullptr) == 0;
}

bool ZqhDriver::installKnobCallback()
{
    KvtHidInterface* knob = zqh_.GetKnopInterface();
    return knob &&
        knob->setInterruptReportHandler(knob, knobBuffer_, KVT_HID_MAX_INPUT_REPORT_SIZE, KnobCallback, this,
                                        nullptr) == 0;
}

void ZqhDriver::Callback(void* target, int, void*, void*, uint32_t size)
{
    auto* self = static_cast<ZqhDriver*>(target);
    // waitAnswer releases m_ before it pumps, so this lock can be taken even when the callback
    // runs on the waiting thread. The report is copied because buffer_ is used again for the next
    // one.
    std::lock_guard<std::mutex> lock(self->m_);
    self->reports_.emplace_back(self->buffer_, self->buffer_ + std::min<uint32_t>(size, sizeof self->buffer_));
    self->cv_.notify_all();
}

void ZqhDriver::KnobCallback(void* target, int, void*, void*, uint32_t size)
{
    auto* self = static_cast<ZqhDriver*>(target);
    std::lock_guard<std::mutex> lock(self->m_);
    self->knobReports_.emplace_back(self->knobBuffer_,
                                    self->knobBuffer_ + std::min<uint32_t>(size, sizeof self->knobBuffer_));
    self->cv_.notify_all();
}

int ZqhDriver::reportSize() const { return zqh_.GetMaxOutputReportSize(); }

int ZqhDriver::writeReport(const Bytes& report)
{
    Bytes copy = report;
    return zqh_.SetReport(reinterpret_cast<char*>(copy.data()), nullptr);
}

int ZqhDriver::sendStuffed(const Bytes& stuffed)
{
    int first = 0;
    // The remaining reports are still written after a failure; result codes 0, 5, 7 return 5.
    for (const auto& r : CutIntoOutputReports(stuffed, reportSize())) {
        const int rc = writeReport(r);
        if (rc != 0 && first == 0)
            first = rc;
    }
    return first;
}

int ZqhDriver::send(uint8_t dest, uint8_t cid, const Bytes& data)
{
    return sendStuffed(Stuff(CloseFrame(dest, cid, data)));
}

int ZqhDriver::pump(int timeoutMs) { return zqh_.RunLoopRunOnce(timeoutMs); }

// Joins queued reports until an end marker closes the frame or the time runs out. Without a reader
// thread it turns the run loop itself; with one it sleeps on cv_. The deadline is tested only when
// the queue is empty, so reports already queued are used even with a timeout of 0.
ZqhDriver::Answer ZqhDriver::waitAnswer(int timeoutMs)
{
    Answer a;
    Bytes stuffed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_);
    while (!a.complete) {
        if (reports_.empty()) {
            if (!reader_.joinable()) {
                lock.unlock();
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                // This exit leaves the loop with m_ unlocked; the code after the loop touches
                // locals only.
                if (left.count() <= 0)
                    break;
                pump(static_cast<int>(left.count()));
                lock.lock();
                continue;
            }
            if (!cv_.wait_until(lock, deadline, [&] { return !reports_.empty(); }))
                break;
        }
        Bytes r = std::move(reports_.front());
        reports_.pop_front();
        a.reports.push_back(r);
        const size_t k = r.empty() ? 0 : std::min<size_t>(r[0], r.size() - 1);
        for (size_t i = 1; i <= k; ++i) {
            stuffed.push_back(r[i]);
            // The second byte may itself be 0x7E, as in the notice 01 7E 53 97 7E, so a marker
            // counts only from the third byte on. There the frame completes at the fifth.
            if (r[i] == bus::kEndMarker && stuffed.size() >= 3) {
                a.complete = true;
                break;
            }
        }
    }
    std::string why;
    // An incomplete answer keeps its bytes as received, with the escapes still in.
    if (a.complete)
        Destuff(stuffed, a.bytes, &why);
    else
        a.bytes = stuffed;
    return a;
}

ZqhDriver::Answer ZqhDriver::exchange(uint8_t dest, uint8_t cid, const Bytes& data, int timeoutMs)
{
    // Drops reports left over from an earlier exchange, which would otherwise be read as the start
    // of this answer.
    clearReports();
    send(dest, cid, data);
    return waitAnswer(timeoutMs);
}

void ZqhDriver::clearReports()
{
    std::lock_guard<std::mutex> lock(m_);
    reports_.clear();
}

std::vector<Bytes> ZqhDriver::takeReports()
{
    std::lock_guard<std::mutex> lock(m_);
    // Copying and clearing under one lock means no report can arrive in between and be lost.
    std::vector<Bytes> out(reports_.begin(), reports_.end());
    reports_.clear();
    return out;
}

std::vector<Bytes> ZqhDriver::takeKnobReports()
{
    std::lock_guard<std::mutex> lock(m_);
    std::vector<Bytes> out(knobReports_.begin(), knobReports_.end());
    knobReports_.clear();
    return out;
}

size_t ZqhDriver::pendingReports()
{
    std::lock_guard<std::mutex> lock(m_);
    return reports_.size();
}

} // namespace simnet
