// The engine of the test process on the simulated network, with an empty setup at the start of
// every test: the fixture of the system-wide settings, level calibration and calibration import
// tests. The engine is started once per suite (Start_KVT opens its link on the simulated
// interface); each test builds its own network, and CheckNewNodes gives its loudspeakers running
// IDs and new records, as while a setup is being made.
#pragma once

#include "Acoustic.h"
#include "Discovery.h"
#include "Files.h"
#include "Frames.h"
#include "KVTProtocol.h"
#include "Level.h"
#include "Link.h"
#include "NodeRecords.h"
#include "Records.h"
#include "SimNetHarness.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kvt_test {

// Back to an empty setup and network: no records, empty tables, counters 0, not muted, not in
// demo mode, a cleared system record.
inline void ResetEngineState()
{
    two_way.clear();
    three_way.clear();
    subi.clear();
    volume = ClearedRecord<vol>();
    acu = ClearedRecord<acoustic>();
    acu_3 = ClearedRecord<acoustic>();
    s_acu = ClearedRecord<sub_acoustic>();
    SyncRecordCounts();
    std::memset(Node_Array, 0, sizeof Node_Array);
    std::memset(UID, 0, sizeof UID);
    SUBWOOFERS = TWOWAYS = THREEWAYS = 0;
    Nodes_Online = 0;
    LOUDSPEAKERS_ONLINE = 0;
    CURRENT_ID = 0;
    Next_RID = 2;
    Max_Tof = 0.0f;
    DEMO_NODES = 0;
    MUTED = false;
    DIM = 0.0f;
    SETUPS_CHANGEDED = false;
    ACOUSTIC_SETUP_LOAD = 0;
    ACOUSTIC_SETUP_CHANGED = 0;
    ClearNonSupportedModelsList();
    DEMO_MODE.store(false);
}

// The value bytes of a DSP parameter as 24-bit words, high byte first.
inline std::vector<uint32_t> Words(const simnet::Bytes& b)
{
    std::vector<uint32_t> w;
    for (std::size_t i = 0; i + 2 < b.size(); i += 3)
        w.push_back(static_cast<uint32_t>(b[i]) << 16 | static_cast<uint32_t>(b[i + 1]) << 8 | b[i + 2]);
    return w;
}

// Worked out from the loudspeakers' encodings, apart from the engine's encoder:
// the level word of dB (at most 0 dB) and the filters' gain word (scaled by one half).
inline uint32_t LevelWord(double dB)
{
    return static_cast<uint32_t>(std::trunc(std::pow(10.0, std::min(dB, 0.0) / 20.0) * 8388607.0));
}
inline uint32_t FilterGainWord(double dB)
{
    return static_cast<uint32_t>(std::trunc(std::pow(10.0, dB / 20.0) * 0.5 * 8388607.0));
}
inline uint32_t DelayWord(double ms)
{
    return static_cast<uint32_t>(std::floor(ms * 48.0 + 0.5));
}

class EngineOnSimNet : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suiteSim_ = new simnet::SimNetHarness; // points the engine at the simulated network
        ResetEngineState();
        KVT->Start_KVT();
    }
    static void TearDownTestSuite()
    {
        KVT->Close_KVT();
        ResetEngineState();
        delete suiteSim_;
        suiteSim_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        ASSERT_EQ(sim->IsInterfaceAttached(), 1);
        sim->WaitIdle(1000);
        ResetEngineState();
        START = true; // new loudspeakers get new records
        sim->ClearFrames();
    }
    void TearDown() override
    {
        EXPECT_EQ(sim->ErrorCount(), 0) << Errors();
        sim->ClearFaults();
        ResetEngineState();
    }
    std::string Errors() const
    {
        std::string all;
        for (const std::string& e : sim.errors())
            all += e + "\n";
        return all;
    }
    // Finds the network's loudspeakers and makes their records; then the frame log starts afresh.
    void Discover()
    {
        ASSERT_TRUE(KVT->CheckNewNodes()) << sim.dump();
        sim->WaitIdle(1000);
        sim->ClearFrames();
    }
    int Rid(int h) const { return sim->GetRid(h); }
    two* MonitorOf(int h) const { return MonitorOfRid(Rid(h)); }
    three* ThreeWayOf(int h) const { return ThreeWayOfRid(Rid(h)); }
    sub* SubOf(int h) const { return SubwooferOfRid(Rid(h)); }
    std::vector<uint32_t> Param(int h, int type, int selector) const { return Words(sim.dspParam(h, type, selector)); }
    // Frames sent to loudspeaker h since the log was cleared.
    std::vector<simnet::SimFrame> FramesTo(int h) const { return sim.framesTo(static_cast<uint8_t>(Rid(h))); }

    static inline simnet::SimNetHarness* suiteSim_ = nullptr;
    simnet::SimNetHarness sim; // an empty network for each test
};

} // namespace kvt_test
