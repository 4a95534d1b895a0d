// Test helpers around the simulated network.
//
//   SimNetHarness  sets KVT_HID_PLUGIN to KVTSimNet.so (so an engine started in this process
//                  loads it in place of KVTHid), loads the plug-in itself for its control API,
//                  resets it, and reads back what the loudspeakers received.
//   ZqhDriver      drives the plug-in through its ZQH functions as the engine does (output
//                  reports in, input reports out through the installed callback, a reader thread
//                  running ZQHRunLoopRunOnce), for tests that need no engine.
//
//   SimNetHarness sim;                       // ASSERT_TRUE(sim.loaded()) << sim.error();
//   int sub = sim.addSubwoofer(1001);
//   int tw  = sim.addTwoWay(2002);
//   ... run the engine ...
//   for (const auto& f : sim.framesWith(0x1F)) ...;   EXPECT_EQ(sim->GetVolume(tw), 0x7FFFFF);
#pragma once

#include "KVTHidLink.h"
#include "SimNet.h"
#include "SimNetCodec.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace simnet {

// The control API, bound by name from the loaded plug-in (member X is SimNet_X).
// clang-format off
#define SIMNET_CONTROL_FUNCTIONS(F)                                                                  \
    F(Reset) F(InitSpeakerInfo) F(AddLoudspeakerEx) F(AddLoudspeaker) F(LoudspeakerCount)            \
    F(FindByUid) F(FindByRid) F(RemoveLoudspeaker) F(RejoinLoudspeaker) F(SetOutputReportSize)       \
    F(DetachInterface) F(AttachInterface) F(IsInterfaceAttached) F(GetInterfaceAttenuation)          \
    F(GetInterfaceSoundCard) F(SetKnobPresent) F(KnobReport) F(SetOption) F(GetOption)               \
    F(InjectFault) F(InjectFaultAt) F(ClearFaults) F(PendingFaults) F(FrameCount) F(GetFrame)        \
    F(GetRawFrame) F(GetAnswer) F(GetFrameInfo) F(ClearFrames) F(OutputReportCount)                  \
    F(InputReportCount) F(ErrorCount) F(GetError) F(ClearErrors) F(WaitIdle) F(GetUid) F(GetKind)    \
    F(GetRid) F(IsOnline) F(GetVolume) F(GetGroupCode) F(GetBypass) F(GetNetMode) F(GetDaisyChain)   \
    F(GetStandby) F(GetInput) F(GetLfe) F(GetBassManage) F(GetBassManageXo) F(GetCommandCount)       \
    F(GetDspParam) F(SetDspParam) F(GetDspWriteCount) F(GetStoredDspParam) F(GetStoreCount)          \
    F(GetRecallCount) F(GetTestSignal) F(SetSwitches) F(SetSpl) F(UnansweredFrameCount)            \
    F(UnknownCommandCount)
// clang-format on

struct SimNetApi {
#define SIMNET_API_MEMBER(name) decltype(&::SimNet_##name) name = nullptr;
    SIMNET_CONTROL_FUNCTIONS(SIMNET_API_MEMBER)
#undef SIMNET_API_MEMBER
};

// The plug-in's ZQH functions, bound by name (member X is ZQHX).
struct ZqhApi {
    ZQHOpenInterfaceFn OpenInterface = nullptr;
    ZQHCloseInterfaceFn CloseInterface = nullptr;
    ZQHDeleteInterfaceFn DeleteInterface = nullptr;
    ZQHSetReportFn SetReport = nullptr;
    ZQHGetReportFn GetReport = nullptr;
    ZQHGetMaxOutputReportSizeFn GetMaxOutputReportSize = nullptr;
    ZQHGetMaxInputReportSizeFn GetMaxInputReportSize = nullptr;
    ZQHGetDeviceInterfaceFn GetDeviceInterface = nullptr;
    ZQHGetKnopInterfaceFn GetKnopInterface = nullptr;
    ZQHISDeviceConnectedFn ISDeviceConnected = nullptr;
    ZQHISKnopConnectedFn ISKnopConnected = nullptr;
    ZQHRunLoopRunOnceFn RunLoopRunOnce = nullptr;
    ZQHRunLoopWakeUpFn RunLoopWakeUp = nullptr;
};

// One frame the network received, with its answer.
struct SimFrame {
    Bytes bytes; // de-stuffed: destination, identifier, data, CRC, end marker
    Bytes raw; // as stuffed on the bus
    Bytes answer; // de-stuffed answer, empty when none
    SimNetFrameInfo info{};
    uint8_t dest() const { return bytes.empty() ? 0 : bytes[0]; }
    // The command identifier; for a prefixed (long-running) command the identifier it carries.
    uint8_t cid() const;
    bool prefixed() const { return bytes.size() > 5 && bytes[1] == bus::kLongFollows; }
    // The data bytes after the identifier (after the carried identifier when prefixed).
    Bytes data() const;
};

class SimNetHarness {
public:
    // Path of KVTSimNet.so: $KVT_SIMNET_PLUGIN, else the one built with this harness.
    static std::string PluginPath();

    SimNetHarness();
    ~SimNetHarness();
    SimNetHarness(const SimNetHarness&) = delete;
    SimNetHarness& operator=(const SimNetHarness&) = delete;

    bool loaded() const { return handle_ != nullptr && error_.empty(); }
    const std::string& error() const { return error_; }
    const SimNetApi* operator->() const { return &api_; }
    const SimNetApi& api() const { return api_; }
    const ZqhApi& zqh() const { return zqh_; }

    int addSubwoofer(uint32_t uid, const char* model = nullptr) const;
    int addTwoWay(uint32_t uid, const char* model = nullptr) const;
    int addThreeWay(uint32_t uid, const char* model = nullptr) const;
    int add(int kind, uint32_t uid, const char* model = nullptr) const;

    std::vector<SimFrame> frames(int from = 0) const;
    std::vector<SimFrame> framesTo(uint8_t dest, int from = 0) const;
    std::vector<SimFrame> framesWith(uint8_t cid, int from = 0) const;
    std::vector<std::string> errors() const;
    // The frames as lines of hex ("dest cid data | answer"), for failure messages.
    std::string dump(int from = 0) const;
    // A DSP parameter's current value bytes (empty when the loudspeaker has no such parameter).
    Bytes dspParam(int handle, int type, int selector) const;

private:
    void* handle_ = nullptr;
    std::string error_;
    SimNetApi api_;
    ZqhApi zqh_;
};

// Drives the plug-in as the engine would, through its ZQH functions.
class ZqhDriver {
public:
    struct Answer {
        Bytes bytes; // de-stuffed answer (as far as it came)
        bool complete = false; // it ended with an end marker at byte 2 or later
        std::vector<Bytes> reports; // the input reports that carried it
    };

    // readerThread: run ZQHRunLoopRunOnce on a thread of its own; otherwise call pump().
    explicit ZqhDriver(const SimNetHarness& harness, bool readerThread = true);
    ~ZqhDriver();
    ZqhDriver(const ZqhDriver&) = delete;
    ZqhDriver& operator=(const ZqhDriver&) = delete;

    // ZQHOpenInterface, then the input-report callback on the interface (and the knob, if any).
    bool open();
    // Installs the callback on the plug-in's current interface device; false when none.
    bool installCallback();
    bool installKnobCallback();
    // One output report of exactly N bytes; the plug-in's result.
    int writeReport(const Bytes& report);
    // A stuffed frame cut into output reports; the first non-zero result, else 0.
    int sendStuffed(const Bytes& stuffed);
    int send(uint8_t dest, uint8_t cid, const Bytes& data = {});
    // Collects input reports until an answer is complete or `timeoutMs` passes.
    Answer waitAnswer(int timeoutMs = 300);
    // Empties the report queue, sends, waits.
    Answer exchange(uint8_t dest, uint8_t cid, const Bytes& data = {}, int timeoutMs = 300);
    // Runs ZQHRunLoopRunOnce on the calling thread (without a reader thread).
    int pump(int timeoutMs);
    void clearReports();
    std::vector<Bytes> takeReports();
    std::vector<Bytes> takeKnobReports();
    size_t pendingReports();
    int reportSize() const;

private:
    static void Callback(void* target, int result, void* refcon, void* sender, uint32_t size);
    static void KnobCallback(void* target, int result, void* refcon, void* sender, uint32_t size);
    void readerLoop();

    const ZqhApi& zqh_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Bytes> reports_;
    std::deque<Bytes> knobReports_;
    uint8_t buffer_[256] = {};
    uint8_t knobBuffer_[256] = {};
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

} // namespace simnet
