// Engine start, the reader thread and the device link, against a small stand-in HID plug-in
// (FakeHid): loading and binding, the wait for the reader's first attempt, the callbacks on the
// devices, removal and re-arrival, closing and starting again, the knob's reports, and the
// exchange lock of the entry points.
#include "Discovery.h"
#include "FakeHid.h"
#include "Files.h"
#include "Frames.h"
#include "KVTExport.h"
#include "KVTLinkSeam.h"
#include "Level.h"
#include "Link.h"
#include "Records.h"
#include "TKVT.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// The control API of one loaded copy of the stand-in plug-in.
struct Fake {
    void* handle = nullptr;
    FakeHid_ResetFn reset = nullptr;
    FakeHid_PostFn post = nullptr;
    FakeHid_StatsFn stats = nullptr;
    FakeHid_OutputReportCountFn outputCount = nullptr;
    FakeHid_OutputReportFn output = nullptr;

    explicit Fake(const std::string& path)
    {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        reset = reinterpret_cast<FakeHid_ResetFn>(dlsym(handle, "FakeHid_Reset"));
        post = reinterpret_cast<FakeHid_PostFn>(dlsym(handle, "FakeHid_Post"));
        stats = reinterpret_cast<FakeHid_StatsFn>(dlsym(handle, "FakeHid_Stats"));
        outputCount = reinterpret_cast<FakeHid_OutputReportCountFn>(dlsym(handle, "FakeHid_OutputReportCount"));
        output = reinterpret_cast<FakeHid_OutputReportFn>(dlsym(handle, "FakeHid_OutputReport"));
    }
    bool ok() const { return handle && reset && post && stats && outputCount && output; }
    FakeHidStats Stats() const
    {
        FakeHidStats s{};
        stats(&s);
        return s;
    }
    std::vector<std::vector<uint8_t>> Outputs() const
    {
        std::vector<std::vector<uint8_t>> all;
        for (int i = 0; i < outputCount(); ++i) {
            std::vector<uint8_t> r(KVT_HID_MAX_OUTPUT_REPORT_SIZE);
            const int n = output(i, r.data(), static_cast<int>(r.size()));
            r.resize(static_cast<size_t>(n));
            all.push_back(r);
        }
        return all;
    }
    void Post(int event, std::vector<uint8_t> bytes = {}) const
    {
        post(event, bytes.data(), static_cast<int>(bytes.size()));
    }
};

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

FakeHidConfig Config(int n = 32, bool device = true, bool knob = false, int openDelayMs = 0)
{
    FakeHidConfig c{};
    c.outputReportSize = n;
    c.inputReportSize = 32;
    c.devicePresent = device ? 1 : 0;
    c.knobPresent = knob ? 1 : 0;
    c.openDelayMs = openDelayMs;
    c.handlerResult = 0;
    return c;
}

bool LinkOpen() { return g_kvtLinkOps.load() != nullptr; }

// CID_POLL to node 5 as Send_To_Slaves closes it: 05 08, CRC-16/GSM 0x8102, end marker.
void SendPollToNode5()
{
    TRANSMIT_BUFFER[0] = 0x05;
    TRANSMIT_BUFFER[1] = CID_POLL;
    Byte_Count = 5;
    Send_To_Slaves();
}
const std::vector<uint8_t> kPollToNode5 = {0x85, 0x05, 0x08, 0x81, 0x02, 0x7E};
// Node 5's ACK of it: 01 09 08 05, CRC 0xCED6, end marker; as an input report with its count first.
const std::vector<uint8_t> kAckFromNode5 = {7, 0x01, 0x09, 0x08, 0x05, 0xCE, 0xD6, 0x7E};

// The frame bytes of an output report of the last-piece form ([0x80 + r][r bytes][zeros]).
std::vector<uint8_t> LastPiece(const std::vector<uint8_t>& report)
{
    if (report.empty() || (report[0] & 0x80) == 0)
        return {};
    const size_t r = report[0] & 0x7F;
    std::vector<uint8_t> piece(report.begin(), report.begin() + static_cast<long>(std::min(report.size(), r + 1)));
    for (size_t i = r + 1; i < report.size(); ++i)
        if (report[i] != 0)
            return {}; // the rest must be zeros
    return piece;
}

// Start_KVT's broadcast: CID_VOLUME_FRACTION 0 to every node (FF 1F 00 00 00, CRC 0x6A19).
const std::vector<uint8_t> kSilenceBroadcast = {0x88, 0xFF, 0x1F, 0x00, 0x00, 0x00, 0x6A, 0x19, 0x7E};
// Close_KVT's: CID_NET_SETTINGS mode 0 to every node (FF 17 00, CRC 0xAA78).
const std::vector<uint8_t> kReleaseBroadcast = {0x86, 0xFF, 0x17, 0x00, 0xAA, 0x78, 0x7E};

class LinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fake = new Fake(Env("KVT_FAKE_HID")); }
    static void TearDownTestSuite()
    {
        KvtStopReader();
        delete fake;
        fake = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(fake->ok()) << "the stand-in plug-in " << Env("KVT_FAKE_HID") << " cannot be used";
        KvtStopReader();
        setenv("KVT_HID_PLUGIN", Env("KVT_FAKE_HID").c_str(), 1);
        fake->reset(nullptr);
        Configure(Config());
    }
    void TearDown() override { KvtStopReader(); }

    void Configure(const FakeHidConfig& c) { fake->reset(&c); }

    // Posts an event and waits until the reader thread has handled it.
    void Deliver(int event, std::vector<uint8_t> bytes = {})
    {
        const int handled = fake->Stats().eventsHandled;
        fake->Post(event, std::move(bytes));
        ASSERT_TRUE(WaitUntil([&] { return fake->Stats().eventsHandled > handled; }));
        // The reader follows the devices after the turn that handled the event, before its next turn.
        ASSERT_TRUE(WaitUntil([&] {
            const FakeHidStats s = fake->Stats();
            return s.runOnceCalls > s.lastHandledInCall;
        }));
    }

    static Fake* fake;
};
Fake* LinkTest::fake = nullptr;

} // namespace

// ---- Start ---------------------------------------------------------------------------------

TEST_F(LinkTest, StartOpensTheLinkOnTheDevicePresent)
{
    KVT->Start_KVT();
    EXPECT_TRUE(KvtReaderRunning());
    EXPECT_TRUE(KVT->ISDeviceConnected());
    ASSERT_TRUE(LinkOpen());
    EXPECT_EQ(g_kvtLinkOps.load()->outputReportSize(), 32);
    EXPECT_EQ(hUSB.load(), 1u);
    EXPECT_TRUE(START);
    EXPECT_EQ(fake->Stats().openCalls, 1);
    EXPECT_EQ(fake->Stats().deviceHandlers, 1);

    // A frame goes out as the device's output reports ...
    const int before = fake->outputCount();
    SendPollToNode5();
    auto out = fake->Outputs();
    ASSERT_EQ(out.size(), static_cast<size_t>(before + 1));
    EXPECT_EQ(out.back().size(), 32u);
    EXPECT_EQ(LastPiece(out.back()), kPollToNode5);

    // ... and the answer comes back through the callback on the reader thread.
    fake->Post(FAKEHID_EVENT_INPUT_REPORT, kAckFromNode5);
    EXPECT_TRUE(Wait_Answer());
    EXPECT_TRUE(Acknowledged);
    EXPECT_FALSE(Timed_Out);
    EXPECT_EQ(RECEIVE_BUFFER[3], 0x05);
}

TEST_F(LinkTest, StartSilencesTheLoudspeakersOnceTheLinkIsOpen)
{
    std::strcpy(non_supported_models_list[0], "XQ-1");
    non_supported_models_count = 1;
    non_supported_models_exists = true;
    MUTED = true;
    KVT->Start_KVT();
    EXPECT_FALSE(MUTED);
    // The first start's broadcast goes before the reader thread has opened the link: dropped.
    EXPECT_EQ(fake->outputCount(), 0);
    EXPECT_EQ(non_supported_models_count, 0);
    EXPECT_FALSE(non_supported_models_exists);
    EXPECT_EQ(non_supported_models_list[0][0], '\0');

    KVT->Start_KVT();
    auto out = fake->Outputs();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(LastPiece(out[0]), kSilenceBroadcast);
}

TEST_F(LinkTest, StartInDemoModeSendsNothingButStartsTheReader)
{
    KVT->Start_KVT();
    DEMO_MODE.store(true);
    const int before = fake->outputCount();
    KVT->Start_KVT();
    DEMO_MODE.store(false);
    EXPECT_EQ(fake->outputCount(), before);
    EXPECT_TRUE(KvtReaderRunning());
    EXPECT_TRUE(LinkOpen());

    KvtStopReader();
    DEMO_MODE.store(true);
    KVT->Start_KVT();
    DEMO_MODE.store(false);
    EXPECT_TRUE(KvtReaderRunning());
}

TEST_F(LinkTest, StartWithoutTheDeviceDropsFramesUntilALaterStart)
{
    Configure(Config(32, false));
    KVT->Start_KVT();
    EXPECT_FALSE(KVT->ISDeviceConnected());
    EXPECT_FALSE(LinkOpen());
    SendPollToNode5();
    EXPECT_EQ(fake->outputCount(), 0);
    EXPECT_FALSE(Wait_Answer());
    EXPECT_TRUE(Timed_Out);

    // Plugged in: the plug-in opens it on the reader thread, but the engine's callback is only
    // installed by the next start (the application restarts the link once the device is back).
    Deliver(FAKEHID_EVENT_DEVICE_ARRIVES);
    EXPECT_TRUE(KVT->ISDeviceConnected());
    EXPECT_FALSE(LinkOpen());
    SendPollToNode5();
    EXPECT_EQ(fake->outputCount(), 0);

    KVT->Start_KVT();
    ASSERT_TRUE(LinkOpen());
    const int before = fake->outputCount();
    SendPollToNode5();
    EXPECT_EQ(fake->outputCount(), before + 1);
    // Still one reader thread, and the plug-in was opened once.
    EXPECT_EQ(fake->Stats().runOnceThreads, 1);
    EXPECT_EQ(fake->Stats().openCalls, 1);
}

TEST_F(LinkTest, EveryStartKeepsOneReaderThread)
{
    for (int i = 0; i < 4; ++i)
        KVT->Start_KVT();
    EXPECT_TRUE(LinkOpen());
    EXPECT_TRUE(WaitUntil([&] { return fake->Stats().runOnceCalls > 0; }));
    EXPECT_EQ(fake->Stats().runOnceThreads, 1);
    EXPECT_EQ(fake->Stats().openCalls, 1);
    // each start installs the callback on the current device again
    EXPECT_EQ(fake->Stats().deviceHandlers, 4);
}

TEST_F(LinkTest, StartWaitsForTheReadersFirstAttempt)
{
    // A slow enumeration: Start_KVT returns once the link is open, not after a fixed sleep.
    Configure(Config(32, true, false, 600));
    auto t0 = Clock::now();
    KVT->Start_KVT();
    auto took = Clock::now() - t0;
    EXPECT_TRUE(LinkOpen());
    EXPECT_GE(took, 600ms);
    EXPECT_LT(took, kKvtLinkStartWaitMax);
    KvtStopReader();

    // A fast one still leaves the reader its 120 ms.
    Configure(Config());
    t0 = Clock::now();
    KVT->Start_KVT();
    took = Clock::now() - t0;
    EXPECT_TRUE(LinkOpen());
    EXPECT_GE(took, kKvtLinkStartWaitMin);
}

TEST_F(LinkTest, StartGivesUpWaitingAfterItsBound)
{
    Configure(Config(32, true, false, 3500));
    const auto t0 = Clock::now();
    KVT->Start_KVT();
    const auto took = Clock::now() - t0;
    EXPECT_GE(took, kKvtLinkStartWaitMax - 10ms);
    EXPECT_LT(took, 3000ms);
    EXPECT_FALSE(LinkOpen());
    // the attempt goes on and opens the link when the enumeration is done
    EXPECT_TRUE(WaitUntil([] { return LinkOpen(); }, 4000ms));
}

// ---- Plug-ins that cannot be used ----------------------------------------------------------

TEST_F(LinkTest, AMissingPluginLeavesTheEngineWithoutALink)
{
    setenv("KVT_HID_PLUGIN", "/nonexistent/KVTHid.bundle/KVTHid.so", 1);
    testing::internal::CaptureStderr();
    const auto t0 = Clock::now();
    KVT->Start_KVT();
    const auto took = Clock::now() - t0;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("/nonexistent/KVTHid.bundle/KVTHid.so"), std::string::npos) << err;
    EXPECT_GE(took, kKvtLinkStartWaitMin);
    EXPECT_LT(took, kKvtLinkStartWaitMax);
    EXPECT_FALSE(KVT->ISDeviceConnected());
    EXPECT_FALSE(KVT->TryToOpenKnop());
    EXPECT_EQ(KVT->GetKnopData(), 0);
    EXPECT_FALSE(LinkOpen());
    SendPollToNode5();
    EXPECT_FALSE(Wait_Answer());
    EXPECT_TRUE(Timed_Out);
    EXPECT_FALSE(Acknowledged);
    // a later start tries again and finds the plug-in once it is there
    setenv("KVT_HID_PLUGIN", Env("KVT_FAKE_HID").c_str(), 1);
    KVT->Start_KVT();
    EXPECT_TRUE(LinkOpen());
}

TEST_F(LinkTest, APluginLackingAFunctionIsNotBoundAtAll)
{
    Fake incomplete(Env("KVT_FAKE_HID_NO_KNOB"));
    ASSERT_TRUE(incomplete.ok());
    incomplete.reset(nullptr);
    setenv("KVT_HID_PLUGIN", Env("KVT_FAKE_HID_NO_KNOB").c_str(), 1);
    testing::internal::CaptureStderr();
    KVT->Start_KVT();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ZQHGetKnopInterface"), std::string::npos) << err;
    EXPECT_EQ(incomplete.Stats().openCalls, 0); // none of its functions was called
    EXPECT_EQ(incomplete.Stats().runOnceCalls, 0);
    EXPECT_FALSE(KVT->ISDeviceConnected());
    EXPECT_FALSE(KVT->TryToOpenKnop());
    EXPECT_FALSE(LinkOpen());
    EXPECT_EQ(g_pPlugin, nullptr);
}

TEST_F(LinkTest, ARelativePluginPathIsRefused)
{
    setenv("KVT_HID_PLUGIN", "KVTFakeHid.so", 1);
    testing::internal::CaptureStderr();
    KVT->Start_KVT();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("absolute path"), std::string::npos) << err;
    EXPECT_FALSE(LinkOpen());
    EXPECT_EQ(g_pPlugin, nullptr);
}

TEST_F(LinkTest, ADeviceWithAnUnusableReportSizeIsNotUsed)
{
    for (int n : {0, 2, 130, 4096}) {
        SCOPED_TRACE(n);
        KvtStopReader();
        Configure(Config(n));
        testing::internal::CaptureStderr();
        KVT->Start_KVT();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("output report size of " + std::to_string(n)), std::string::npos) << err;
        EXPECT_FALSE(LinkOpen());
        SendPollToNode5();
        EXPECT_EQ(fake->outputCount(), 0);
    }
    for (int n : {3, 129}) {
        SCOPED_TRACE(n);
        KvtStopReader();
        Configure(Config(n));
        KVT->Start_KVT();
        ASSERT_TRUE(LinkOpen());
        EXPECT_EQ(g_kvtLinkOps.load()->outputReportSize(), n);
        SendPollToNode5();
        auto out = fake->Outputs();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back().size(), static_cast<size_t>(n));
    }
}

TEST_F(LinkTest, ADeviceRefusingTheCallbackIsNotUsed)
{
    FakeHidConfig c = Config();
    c.handlerResult = static_cast<int>(0xE00002C2);
    Configure(c);
    testing::internal::CaptureStderr();
    KVT->Start_KVT();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("refused"), std::string::npos) << err;
    EXPECT_FALSE(LinkOpen());
}

TEST_F(LinkTest, TheRealHidPluginIsBoundWhole)
{
    // KVTHid itself: every function the engine needs is found by name, and the reader thread runs
    // its loop (this machine may have no device at all).
    setenv("KVT_HID_PLUGIN", Env("KVT_REAL_HID").c_str(), 1);
    testing::internal::CaptureStderr();
    KVT->Start_KVT();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("KVT engine:"), std::string::npos) << err;
    EXPECT_NE(g_pPlugin, nullptr);
    EXPECT_EQ(KVT->ISDeviceConnected(), LinkOpen());
    KVT->Close_KVT();
    EXPECT_NE(g_pPlugin, nullptr);
    KvtStopReader();
    EXPECT_EQ(g_pPlugin, nullptr);
    EXPECT_FALSE(KvtReaderRunning());
}

// ---- Removal -------------------------------------------------------------------------------

TEST_F(LinkTest, RemovalClosesTheLinkAndTheNextStartReopensIt)
{
    KVT->Start_KVT();
    ASSERT_TRUE(LinkOpen());
    Deliver(FAKEHID_EVENT_DEVICE_LEAVES);
    EXPECT_TRUE(WaitUntil([] { return !LinkOpen(); }));
    EXPECT_EQ(hUSB.load(), 0u);
    EXPECT_FALSE(KVT->ISDeviceConnected());
    SendPollToNode5();
    EXPECT_EQ(fake->outputCount(), 0);
    EXPECT_FALSE(Wait_Answer());
    EXPECT_TRUE(Timed_Out);

    Deliver(FAKEHID_EVENT_DEVICE_ARRIVES);
    EXPECT_TRUE(KVT->ISDeviceConnected());
    KVT->Start_KVT();
    ASSERT_TRUE(LinkOpen());
    SendPollToNode5();
    EXPECT_EQ(fake->outputCount(), 1);
    fake->Post(FAKEHID_EVENT_INPUT_REPORT, kAckFromNode5);
    EXPECT_TRUE(Wait_Answer());
}

TEST_F(LinkTest, WritesRacingARemovalFailCleanly)
{
    KVT->Start_KVT();
    ASSERT_TRUE(LinkOpen());
    // The sender holds the exchange lock as an entry point would; the reader thread handles the
    // removals meanwhile.
    std::atomic<bool> run{true};
    std::thread sender([&] {
        while (run.load()) {
            std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
            SendPollToNode5();
        }
    });
    for (int i = 0; i < 20; ++i) {
        Deliver(FAKEHID_EVENT_DEVICE_LEAVES);
        Deliver(FAKEHID_EVENT_DEVICE_ARRIVES);
        std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
        KVT->Start_KVT();
    }
    run.store(false);
    sender.join();
    EXPECT_TRUE(LinkOpen());
}

// ---- Close ---------------------------------------------------------------------------------

TEST_F(LinkTest, CloseReleasesTheLoudspeakersAndKeepsTheLink)
{
    Configure(Config(32, true, true));
    KVT->Start_KVT();
    ASSERT_TRUE(LinkOpen());
    ASSERT_TRUE(KVT->TryToOpenKnop());

    Node_Array[5] = 0x123456;
    UID[5] = 0x20001;
    const int before = fake->outputCount();
    KVT->Close_KVT();
    EXPECT_EQ(Node_Array[5], 0); // the node tables are emptied
    EXPECT_EQ(UID[5], 0);
    auto out = fake->Outputs();
    ASSERT_EQ(out.size(), static_cast<size_t>(before + 1));
    EXPECT_EQ(LastPiece(out.back()), kReleaseBroadcast);
    // The reader, the devices and the plug-in stay.
    EXPECT_TRUE(KvtReaderRunning());
    EXPECT_TRUE(LinkOpen());
    EXPECT_NE(g_pPlugin, nullptr);
    EXPECT_EQ(fake->Stats().closeCalls, 0);
    EXPECT_EQ(fake->Stats().deleteCalls, 0);
    EXPECT_TRUE(KVT->ISDeviceConnected());
    EXPECT_TRUE(KVT->TryToOpenKnop());

    // So the next start's silence broadcast goes out, on the same reader and plug-in.
    KVT->Start_KVT();
    out = fake->Outputs();
    ASSERT_EQ(out.size(), static_cast<size_t>(before + 2));
    EXPECT_EQ(LastPiece(out.back()), kSilenceBroadcast);
    EXPECT_EQ(fake->Stats().openCalls, 1);
    EXPECT_EQ(fake->Stats().runOnceThreads, 1);
    SendPollToNode5();
    fake->Post(FAKEHID_EVENT_INPUT_REPORT, kAckFromNode5);
    EXPECT_TRUE(Wait_Answer());
}

TEST_F(LinkTest, StoppingTheReaderAtExitReleasesTheDevicesAndThePlugin)
{
    Configure(Config(32, true, true));
    KVT->Start_KVT();
    ASSERT_TRUE(LinkOpen());
    ASSERT_TRUE(KVT->TryToOpenKnop());
    KVT->Close_KVT();

    // What the engine does when the process exits or the library is unloaded.
    KvtStopReader();
    EXPECT_FALSE(KvtReaderRunning());
    EXPECT_FALSE(LinkOpen());
    EXPECT_EQ(hUSB.load(), 0u);
    EXPECT_EQ(g_pPlugin, nullptr);
    const FakeHidStats s = fake->Stats();
    EXPECT_EQ(s.closeCalls, 2); // the interface device and the knob
    EXPECT_EQ(s.deleteCalls, 1);
    EXPECT_EQ(s.objectExists, 0);
    EXPECT_EQ(s.runOnceActive, 0);
    EXPECT_FALSE(KVT->ISDeviceConnected());
    EXPECT_FALSE(KVT->TryToOpenKnop());
    // nothing runs the plug-in's run loop any more
    const int turns = fake->Stats().runOnceCalls;
    std::this_thread::sleep_for(3 * std::chrono::milliseconds(kKvtRunLoopTurnMs));
    EXPECT_EQ(fake->Stats().runOnceCalls, turns);
    SendPollToNode5();
    EXPECT_FALSE(Wait_Answer());

    // A start after that loads the plug-in again.
    KVT->Start_KVT();
    EXPECT_TRUE(KvtReaderRunning());
    ASSERT_TRUE(LinkOpen());
    EXPECT_TRUE(KVT->TryToOpenKnop());
    EXPECT_EQ(fake->Stats().openCalls, 2);
    const int sentBefore = fake->outputCount();
    SendPollToNode5();
    EXPECT_EQ(fake->outputCount(), sentBefore + 1);
    fake->Post(FAKEHID_EVENT_INPUT_REPORT, kAckFromNode5);
    EXPECT_TRUE(Wait_Answer());
}

TEST_F(LinkTest, CloseWithoutStartDoesNothing)
{
    KVT->Close_KVT();
    EXPECT_FALSE(KvtReaderRunning());
    EXPECT_EQ(fake->Stats().openCalls, 0);
}

// ---- The knob ------------------------------------------------------------------------------

TEST_F(LinkTest, KnobReportsDecode)
{
    Configure(Config(32, true, true));
    KVT->Start_KVT();
    ASSERT_TRUE(KVT->TryToOpenKnop());
    EXPECT_EQ(fake->Stats().knobHandlers, 1);
    EXPECT_EQ(KVT->GetKnopData(), 0); // nothing unread yet

    struct Case {
        uint8_t button;
        uint8_t rotation;
        int code;
    };
    const Case cases[] = {
        {0x00, 0x00, 4}, {0x00, 0x01, 1}, {0x00, 0xFF, -1}, {0x00, 0x02, 0}, {0x00, 0x80, 0},
        {0x01, 0x00, 3}, {0x01, 0x01, 3}, {0xFF, 0xFF, 3},  {0x20, 0x07, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.button) << "/" << int(c.rotation));
        Deliver(FAKEHID_EVENT_KNOB_REPORT, {c.button, c.rotation});
        EXPECT_EQ(KVT->GetKnopData(), c.code);
        EXPECT_EQ(KVT->GetKnopData(), 0); // read once
    }
    // Reports that came before the knob thread came round are each read, oldest first: a fast
    // turn of three steps is three steps.
    for (uint8_t rotation : {0x01, 0x01, 0x01, 0xFF})
        Deliver(FAKEHID_EVENT_KNOB_REPORT, {0x00, rotation});
    for (int code : {1, 1, 1, -1, 0})
        EXPECT_EQ(KVT->GetKnopData(), code);
    // A full queue keeps the newest reports.
    for (int i = 0; i < 40; ++i)
        Deliver(FAKEHID_EVENT_KNOB_REPORT, {0x00, 0x01});
    Deliver(FAKEHID_EVENT_KNOB_REPORT, {0x01, 0x00});
    int turns = 0;
    int code = 0;
    while ((code = KVT->GetKnopData()) == 1)
        ++turns;
    EXPECT_GT(turns, 8);
    EXPECT_LT(turns, 40);
    EXPECT_EQ(code, 3); // the newest report, last
    EXPECT_EQ(KVT->GetKnopData(), 0);
}

TEST_F(LinkTest, IsKnopDownTakesOnlyAPressedReport)
{
    Configure(Config(32, true, true));
    KVT->Start_KVT();
    ASSERT_TRUE(KVT->TryToOpenKnop());
    Deliver(FAKEHID_EVENT_KNOB_REPORT, {0x00, 0x01});
    EXPECT_FALSE(KVT->IsKnopDown());
    EXPECT_EQ(KVT->GetKnopData(), 1); // still unread
    Deliver(FAKEHID_EVENT_KNOB_REPORT, {0x01, 0x00});
    EXPECT_TRUE(KVT->IsKnopDown());
    EXPECT_FALSE(KVT->IsKnopDown());
    EXPECT_EQ(KVT->GetKnopData(), 0); // taken by IsKnopDown
}

TEST_F(LinkTest, AKnobPluggedInLaterIsOpenedByTryToOpenKnop)
{
    KVT->Start_KVT();
    EXPECT_FALSE(KVT->TryToOpenKnop());
    Deliver(FAKEHID_EVENT_KNOB_REPORT, {0x00, 0x01}); // no knob: dropped
    EXPECT_EQ(KVT->GetKnopData(), 0);

    Deliver(FAKEHID_EVENT_KNOB_ARRIVES);
    EXPECT_EQ(fake->Stats().knobHandlers, 0);
    EXPECT_TRUE(KVT->TryToOpenKnop());
    EXPECT_EQ(fake->Stats().knobHandlers, 1);
    EXPECT_TRUE(KVT->TryToOpenKnop()); // already open: nothing installed again
    EXPECT_EQ(fake->Stats().knobHandlers, 1);
    Deliver(FAKEHID_EVENT_KNOB_REPORT, {0x00, 0xFF});
    EXPECT_EQ(KVT->GetKnopData(), -1);

    // Unplugged with a report unread: the report goes with it, and the knob is closed.
    Deliver(FAKEHID_EVENT_KNOB_REPORT, {0x01, 0x00});
    Deliver(FAKEHID_EVENT_KNOB_LEAVES);
    EXPECT_FALSE(KVT->TryToOpenKnop());
    EXPECT_EQ(KVT->GetKnopData(), 0);
    EXPECT_TRUE(LinkOpen()); // the interface device stays open
}

TEST_F(LinkTest, KnobReportsTakenWhileArrivingAreNeverMixed)
{
    Configure(Config(32, true, true));
    KVT->Start_KVT();
    ASSERT_TRUE(KVT->TryToOpenKnop());
    std::atomic<bool> run{true};
    std::atomic<int> bad{0};
    std::atomic<int> taken{0};
    std::atomic<bool> polling{false};
    std::thread knobThread([&] {
        polling.store(true);
        while (run.load()) {
            const int code = KVT->GetKnopData();
            if (code != 0 && code != 1 && code != 3)
                ++bad;
            if (code != 0)
                ++taken;
        }
    });
    // Turned (0, 1) and pressed (1, 0) alternate: a report mixed from the bytes of both would be
    // (0, 0), still, which was never sent.
    ASSERT_TRUE(WaitUntil([&] { return polling.load(); }));
    for (int i = 0; i < 500; ++i) {
        fake->Post(FAKEHID_EVENT_KNOB_REPORT, {static_cast<uint8_t>(i % 2), static_cast<uint8_t>(1 - i % 2)});
        if (i % 10 == 9) { // in bursts, so that the knob thread takes some as they come
            ASSERT_TRUE(WaitUntil([&] { return fake->Stats().eventsHandled >= fake->Stats().eventsQueued; }));
        }
    }
    run.store(false);
    knobThread.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(taken.load(), 0);
    Deliver(FAKEHID_EVENT_KNOB_REPORT, {0x01, 0xFF});
    EXPECT_EQ(KVT->GetKnopData(), 3);
}

// ---- Counters and bus flags ----------------------------------------------------------------

TEST(LinkFlags, TheSetupResetSeesAndClearsTheStartFlag)
{
    // While START is set, a setup reset leaves demo mode; once cleared, it does not.
    START = true;
    DEMO_MODE = true;
    KVT->LoadStartValues();
    EXPECT_FALSE(DEMO_MODE);
    KVT->ClearStart();
    EXPECT_FALSE(START);
    DEMO_MODE = true;
    KVT->LoadStartValues();
    EXPECT_TRUE(DEMO_MODE);
    DEMO_MODE = false;
}

TEST(LinkFlags, BusFlagsKeepWhatTheApplicationSets)
{
    EXPECT_EQ(KVT->IsPollOrRaceBeingSent(), 1); // before any call
    EXPECT_EQ(KVT->IsOtherCommandBeingSent(), 0);
    KVT->SetPollOrRaceBeingSent(0);
    EXPECT_EQ(KVT->IsPollOrRaceBeingSent(), 0);
    KVT->SetOtherCommandBeingSent(7);
    EXPECT_EQ(KVT->IsOtherCommandBeingSent(), 7);
    KVT->SetPollOrRaceBeingSent(1);
    KVT->SetOtherCommandBeingSent(0);
}

TEST(LinkFlags, GetErrorsGivesTheFrameCounters)
{
    int sent = -1;
    int errors = -1;
    KVT->GetErrors(sent, errors);
    const int before = sent;
    EXPECT_EQ(errors, Error_Messages.load());
    SendPollToNode5(); // dropped without a link, but counted
    KVT->GetErrors(sent, errors);
    EXPECT_EQ(sent, before + 1);
    EXPECT_EQ(errors, 0);
}

// ---- The exchange lock -----------------------------------------------------------------------

namespace {
// An engine object whose one method is an exchange that must never overlap another, exported
// the way every entry point is.
struct ExchangeProbe {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> calls{0};
    int Exchange(int n)
    {
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        ++calls;
        inside.fetch_sub(1);
        return n;
    }
    int Nested(int n);
};
ExchangeProbe g_probe;
ExchangeProbe* g_probeEngine = &g_probe;
} // namespace

KVT_DEFINE_EXPORT(g_probeEngine, int, TestLink_Exchange, Exchange, (int n), (n), -1)
KVT_DEFINE_EXPORT(g_probeEngine, int, TestLink_Nested, Nested, (int n), (n), -1)

int ExchangeProbe::Nested(int n)
{
    return TestLink_Exchange(n) + 1; // an entry point reached from inside another
}

TEST(ExchangeLock, EntryPointsNeverInterleave)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(t % 2 ? TestLink_Exchange(i) : TestLink_Nested(i) - 1, i);
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(g_probe.calls.load(), 240);
    EXPECT_EQ(g_probe.overlaps.load(), 0);
}

TEST(ExchangeLock, AnEntryPointWaitsWhileTheApplicationThreadHoldsIt)
{
    std::unique_lock<std::recursive_mutex> held(KvtExchangeMutex());
    std::atomic<bool> done{false};
    std::thread other([&] {
        TestLink_Exchange(1);
        done.store(true);
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(done.load());
    held.unlock();
    other.join();
    EXPECT_TRUE(done.load());
}

// ---- The built plug-in in its bundle -------------------------------------------------------

namespace {
// A copy of the built engine in a bundle of its own, with the stand-in plug-in where the engine
// looks for KVTHid: PlugIns/KVTHid.bundle/KVTHid.so in the engine bundle's folder.
struct BundleCopy {
    std::filesystem::path root;
    std::filesystem::path engine;
    std::filesystem::path hid;
    BundleCopy()
    {
        root = std::filesystem::temp_directory_path() /
            ("kvt-link-" + std::to_string(::getpid()) + "-" + std::to_string(rand()));
        const auto bundle = root / "KVTEnginePlugin.bundle";
        std::filesystem::create_directories(bundle / "PlugIns" / "KVTHid.bundle");
        engine = bundle / "KVTEnginePlugin.so";
        hid = bundle / "PlugIns" / "KVTHid.bundle" / "KVTHid.so";
        std::filesystem::copy_file(Env("KVT_ENGINE_PLUGIN"), engine);
        std::filesystem::copy_file(Env("KVT_FAKE_HID"), hid);
    }
    ~BundleCopy() { std::filesystem::remove_all(root); }
};
} // namespace

TEST(EngineBundle, FindsItsHidPluginInsideItsOwnBundle)
{
    KvtStopReader();
    BundleCopy copy;
    Fake hid(copy.hid.string());
    ASSERT_TRUE(hid.ok());
    FakeHidConfig c = Config(32, true, true);
    hid.reset(&c);

    unsetenv("KVT_HID_PLUGIN");
    void* engine = dlopen(copy.engine.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(engine, nullptr) << dlerror();
    auto start = reinterpret_cast<void (*)()>(dlsym(engine, "Start_KVT"));
    auto close = reinterpret_cast<void (*)()>(dlsym(engine, "Close_KVT"));
    auto connected = reinterpret_cast<bool (*)()>(dlsym(engine, "ISDeviceConnected"));
    auto knob = reinterpret_cast<bool (*)()>(dlsym(engine, "TryToOpenKnop"));
    auto knobData = reinterpret_cast<int (*)()>(dlsym(engine, "GetKnopData"));
    auto errors = reinterpret_cast<void (*)(int&, int&)>(dlsym(engine, "GetErrors"));
    ASSERT_TRUE(start && close && connected && knob && knobData && errors);
    for (const char* name : {"IsKnopDown", "IsOtherCommandBeingSent", "IsPollOrRaceBeingSent",
                             "SetOtherCommandBeingSent", "SetPollOrRaceBeingSent"})
        EXPECT_NE(dlsym(engine, name), nullptr) << name;

    EXPECT_FALSE(connected()); // not started: no plug-in loaded
    start();
    EXPECT_TRUE(connected());
    EXPECT_TRUE(knob());
    EXPECT_EQ(hid.Stats().openCalls, 1);
    hid.Post(FAKEHID_EVENT_KNOB_REPORT, {0x00, 0x01});
    EXPECT_TRUE(WaitUntil([&] { return hid.Stats().eventsHandled == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return knobData() == 1; }));
    int sent = 0;
    int errs = 0;
    errors(sent, errs);
    EXPECT_GE(sent, 1); // the start's broadcast
    close();
    EXPECT_TRUE(connected()); // the link stays for the next start
    EXPECT_EQ(hid.Stats().deleteCalls, 0);
    // The copy stays loaded, as the application keeps its engine: the reader's control block is
    // kept for the life of the process and must stay reachable.
}
