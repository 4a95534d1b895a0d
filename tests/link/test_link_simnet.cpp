// The device link on the simulated network: exchanges from several threads at once, each judged
// for its own command, the interface unplugged in the middle of a frame and for good, closing and
// starting again, and the knob's entry points beside a held exchange lock.
#include "Discovery.h"
#include "Frames.h"
#include "KVTExport.h"
#include "KVTLinkSeam.h"
#include "Link.h"
#include "SimNetHarness.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

// The knob's entry points, exported here as the engine's border exports them (the same rows of
// KVTEntryPoints.def through the same macro, which picks each entry point's lock by its name).
KVT_DEFINE_EXPORT(KVT, bool, TryToOpenKnop, TryToOpenKnop, (), (), false)
KVT_DEFINE_EXPORT(KVT, int, GetKnopData, GetKnopData, (), (), 0)
KVT_DEFINE_EXPORT(KVT, bool, IsKnopDown, IsKnopDown, (), (), false)

namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// One exchange: the frame into the transmit buffer, sent, its answer awaited and judged.
bool Exchange(uint8_t dest, uint8_t cid, const std::vector<uint8_t>& data = {})
{
    TRANSMIT_BUFFER[0] = dest;
    TRANSMIT_BUFFER[1] = cid;
    if (!data.empty())
        std::memcpy(TRANSMIT_BUFFER + 2, data.data(), data.size());
    Byte_Count = static_cast<uint8_t>(data.size() + 5);
    Send_To_Slaves();
    return Wait_Answer();
}

// What an application thread does through the engine's border: one command and the check of its
// answer, inside an entry point made like every other one.
struct Probe {
    std::atomic<int> wrong{0};
    std::atomic<int> done{0};

    // CID_POLL to `rid`: a status answer ACK for CID_POLL from that node.
    bool Poll(int rid)
    {
        const bool ok = Exchange(static_cast<uint8_t>(rid), CID_POLL) && Byte_Count == 7 &&
            RECEIVE_BUFFER[0] == MY_ADDR && RECEIVE_BUFFER[1] == ACK && RECEIVE_BUFFER[2] == CID_POLL &&
            RECEIVE_BUFFER[3] == rid;
        Count(ok);
        return ok;
    }
    // CID_SOFTWARE_QUERY to `rid`: a data answer that starts with that node's model text.
    bool Software(int rid, const char* model)
    {
        const size_t n = std::strlen(model);
        const bool ok = Exchange(static_cast<uint8_t>(rid), CID_SOFTWARE_QUERY) && Byte_Count > n + 5 &&
            RECEIVE_BUFFER[1] == ACK && std::memcmp(RECEIVE_BUFFER + 2, model, n) == 0 && RECEIVE_BUFFER[2 + n] == ' ';
        Count(ok);
        return ok;
    }
    // CID_POLL to the interface itself: 01 09 08 01.
    bool PollInterface()
    {
        const bool ok = Exchange(MY_ADDR, CID_POLL) && Byte_Count == 7 && RECEIVE_BUFFER[2] == CID_POLL &&
            RECEIVE_BUFFER[3] == 0x01;
        Count(ok);
        return ok;
    }
    void Count(bool ok)
    {
        ++done;
        if (!ok)
            ++wrong;
    }
};
Probe g_probe;
Probe* g_probeEngine = &g_probe;

} // namespace

KVT_DEFINE_EXPORT(g_probeEngine, bool, TestLinkSim_Poll, Poll, (int rid), (rid), false)
KVT_DEFINE_EXPORT(g_probeEngine, bool, TestLinkSim_Software, Software, (int rid, const char* model), (rid, model),
                  false)
KVT_DEFINE_EXPORT(g_probeEngine, bool, TestLinkSim_PollInterface, PollInterface, (), (), false)

namespace {

class LinkOnSimNet : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvtStopReader();
        ASSERT_TRUE(sim.loaded()) << sim.error();
        sim->Reset();
    }
    void TearDown() override { KvtStopReader(); }

    void StartEngine()
    {
        std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
        KVT->Start_KVT();
    }

    // Hands running IDs 2, 3, ... to the loudspeakers: the race, then the address assignment to
    // the node whose unique ID won it.
    void AssignAddresses(int count)
    {
        std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
        for (int rid = 2; rid < 2 + count; ++rid) {
            ASSERT_TRUE(Exchange(BROADC_ADDR, CID_RACE)) << sim.dump();
            ASSERT_EQ(Byte_Count, 8);
            const std::vector<uint8_t> assign = {RECEIVE_BUFFER[2], RECEIVE_BUFFER[3], RECEIVE_BUFFER[4],
                                                 static_cast<uint8_t>(rid)};
            ASSERT_TRUE(Exchange(MULTICAST_ADDR, CID_SET_RID, assign)) << sim.dump();
            ASSERT_EQ(RECEIVE_BUFFER[3], rid);
        }
    }

    simnet::SimNetHarness sim;
};

} // namespace

TEST_F(LinkOnSimNet, ExchangesFromSeveralThreadsAreEachJudgedForTheirOwnCommand)
{
    struct Node {
        int kind;
        const char* model;
        uint32_t uid;
    };
    const Node nodes[] = {
        {SIMNET_TWO_WAY, "TWA-1", 0x000101},
        {SIMNET_THREE_WAY, "THR-22", 0x000202},
        {SIMNET_SUBWOOFER, "SUB-333", 0x000303},
        {SIMNET_TWO_WAY, "TWB-4444", 0x000404},
    };
    for (const Node& n : nodes)
        ASSERT_GE(sim->AddLoudspeaker(n.kind, n.model, n.uid), 0);
    StartEngine();
    ASSERT_NE(g_kvtLinkOps.load(), nullptr);
    AssignAddresses(4);
    // The race is won by the lowest unique ID, so the nodes hold RIDs 2.. in the order above.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(sim->GetRid(sim->FindByUid(nodes[i].uid)), 2 + i);

    const int rounds = 25;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (int r = 0; r < rounds; ++r) {
                TestLinkSim_Poll(2 + i);
                TestLinkSim_Software(2 + i, nodes[i].model);
            }
        });
    threads.emplace_back([&] {
        for (int r = 0; r < rounds; ++r)
            TestLinkSim_PollInterface();
    });
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(g_probe.done.load(), 4 * 2 * rounds + rounds);
    EXPECT_EQ(g_probe.wrong.load(), 0);
    // Every frame reached the network whole and well formed.
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
    for (const simnet::SimFrame& f : sim.frames())
        EXPECT_EQ(f.info.status, SIMNET_FRAME_OK);
}

TEST_F(LinkOnSimNet, TheInterfaceUnpluggedMidFrameGivesAFailureAndComesBackWithTheNextStart)
{
    ASSERT_EQ(sim->SetOutputReportSize(8), SIMNET_OK); // so that a query of 7 bytes takes two reports
    ASSERT_GE(sim->AddLoudspeaker(SIMNET_TWO_WAY, "TWA-1", 0x000101), 0);
    StartEngine();
    ASSERT_NE(g_kvtLinkOps.load(), nullptr);
    AssignAddresses(1);
    ASSERT_EQ(sim->SetOption(SIMNET_OPT_REARRIVAL_MS, 300), SIMNET_OK);
    ASSERT_EQ(sim->InjectFault(SIMNET_FAULT_INTERFACE_REMOVED, 1), SIMNET_OK);
    {
        std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
        EXPECT_FALSE(Exchange(0x02, CID_DSP_COEFF, {0x80, 0x01, 0x00}));
        EXPECT_FALSE(Acknowledged);
        EXPECT_TRUE(Timed_Out);
    }
    // The reader thread notices the removal: the link closes and frames are dropped ...
    EXPECT_TRUE(WaitUntil([] { return g_kvtLinkOps.load() == nullptr; }));
    EXPECT_EQ(hUSB.load(), 0u);
    // ... until the device is back and the application starts the link again.
    EXPECT_TRUE(WaitUntil([] { return KVT->ISDeviceConnected(); }));
    StartEngine();
    ASSERT_NE(g_kvtLinkOps.load(), nullptr);
    EXPECT_TRUE(TestLinkSim_Poll(2)) << sim.dump();
    EXPECT_TRUE(TestLinkSim_PollInterface());
}

TEST_F(LinkOnSimNet, StartCloseStartSilencesTheLoudspeakersAtTheSecondStart)
{
    const int h = sim->AddLoudspeaker(SIMNET_TWO_WAY, "TWA-1", 0x000101);
    ASSERT_GE(h, 0);
    StartEngine();
    ASSERT_NE(g_kvtLinkOps.load(), nullptr);
    {
        std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
        KVT->Set_Volume_New(1.0f); // full level, as the application leaves it
        KVT->Close_KVT();
    }
    ASSERT_TRUE(sim->WaitIdle(1000) == SIMNET_OK);
    EXPECT_EQ(sim->GetVolume(h), 0x7FFFFF);
    EXPECT_EQ(sim->GetNetMode(h), 0); // released by the close
    sim->ClearFrames();

    StartEngine();
    ASSERT_TRUE(sim->WaitIdle(1000) == SIMNET_OK);
    const auto silence = sim.framesWith(CID_VOLUME_FRACTION);
    ASSERT_EQ(silence.size(), 1u) << sim.dump();
    EXPECT_EQ(silence[0].raw, (simnet::Bytes{0xFF, 0x1F, 0x00, 0x00, 0x00, 0x6A, 0x19, 0x7E}));
    EXPECT_EQ(sim->GetVolume(h), 0);
}

TEST_F(LinkOnSimNet, WithTheInterfaceUnpluggedNoExchangeWaitsForAnAnswer)
{
    for (uint32_t uid : {0x000101u, 0x000102u, 0x000103u})
        ASSERT_GE(sim->AddLoudspeaker(SIMNET_TWO_WAY, "D412X", uid), 0);
    ASSERT_GE(sim->AddLoudspeaker(SIMNET_SUBWOOFER, "S931X", 0x000201), 0);
    StartEngine();
    ASSERT_NE(g_kvtLinkOps.load(), nullptr);
    {
        std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
        START = true;
        KVT->CheckNewNodes();
        ASSERT_EQ(TWOWAYS + SUBWOOFERS, 4) << sim.dump();
    }
    sim->DetachInterface();
    ASSERT_TRUE(WaitUntil([] { return g_kvtLinkOps.load() == nullptr; }));
    sim->ClearFrames();

    const int32_t expired = Expired_Answer_Waits.load();
    const int32_t sent = Sent_Messages.load();
    {
        std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
        KVT->UpdateLoudspeakerStates();
        KVT->ChangeLoudspeakerStates();
        EXPECT_FALSE(KVT->ReadSettings(2));
        int switches[4] = {};
        int type = 0;
        EXPECT_FALSE(KVT->ReadDips(2, switches, type));
        // Every exchange ends as one whose answer timed out.
        EXPECT_FALSE(Acknowledged);
        EXPECT_TRUE(Timed_Out);
        EXPECT_TRUE(CRC_error);
        EXPECT_EQ(Byte_Count, 0);
        EXPECT_EQ(KVT->Check_Interface(), 0);
    }
    EXPECT_GT(Sent_Messages.load(), sent + 4); // the engine went through its exchanges ...
    EXPECT_EQ(Expired_Answer_Waits.load(), expired); // ... and none waited out an answer window
    EXPECT_EQ(sim->FrameCount(), 0);

    std::lock_guard<std::recursive_mutex> exchange(KvtExchangeMutex());
    KVT->DeleteArrays(true);
}

TEST_F(LinkOnSimNet, TheKnobIsReadWhileAnotherThreadHoldsTheExchangeLock)
{
    sim->SetKnobPresent(1);
    StartEngine();
    ASSERT_TRUE(TryToOpenKnop());

    // An entry point in the middle of an exchange holds the exchange lock meanwhile.
    std::promise<void> release;
    std::promise<void> holding;
    std::thread exchange([&] {
        std::lock_guard<std::recursive_mutex> held(KvtExchangeMutex());
        holding.set_value();
        release.get_future().wait();
    });
    holding.get_future().wait();

    // A fast turn of three steps and a press reach the knob thread whole, in order.
    for (uint8_t rotation : {0x01, 0x01, 0x01})
        ASSERT_EQ(sim->KnobReport(0, rotation), SIMNET_OK);
    ASSERT_EQ(sim->KnobReport(1, 0), SIMNET_OK);
    ASSERT_EQ(sim->WaitIdle(1000), SIMNET_OK);
    auto knobThread = std::async(std::launch::async, [] {
        std::vector<int> codes;
        const bool open = TryToOpenKnop();
        for (int i = 0; i < 3; ++i)
            codes.push_back(GetKnopData());
        codes.push_back(IsKnopDown() ? 3 : 0);
        codes.push_back(GetKnopData());
        return std::make_pair(open, codes);
    });
    const bool answered = knobThread.wait_for(2s) == std::future_status::ready;
    release.set_value();
    exchange.join();
    ASSERT_TRUE(answered) << "the knob waited for the exchange lock";
    const auto [open, codes] = knobThread.get();
    EXPECT_TRUE(open);
    EXPECT_EQ(codes, (std::vector<int>{1, 1, 1, 3, 0}));
}
