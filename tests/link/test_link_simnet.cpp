// The device link on the simulated network: exchanges from several threads at once, each judged
// for its own command, and the interface unplugged in the middle of a frame.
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
#include <string>
#include <thread>
#include <vector>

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
