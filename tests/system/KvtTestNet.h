// The engine of the test process on the simulated network, with an empty setup at the start of
// every test: the fixture of the system-wide settings, level calibration and calibration import
// tests. The engine is started once per suite (Start_KVT opens its link on the simulated
// interface); each test builds its own network, and CheckNewNodes gives its loudspeakers running
// IDs and new records, as while a setup is being made.
#pragma once

#include "../common/EngineOnSimNet.h"
#include "../common/EngineReset.h"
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
    volume = ClearedRecord<vol>();
    acu = ClearedRecord<acoustic>();
    acu_3 = ClearedRecord<acoustic>();
    s_acu = ClearedRecord<sub_acoustic>();
    test_common::ClearRecordsAndNodeTables();
    test_common::ClearNodeCounts();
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
inline uint32_t DelayWord(double ms) { return static_cast<uint32_t>(std::floor(ms * 48.0 + 0.5)); }

// The suite's network and engine, `sim`, `suiteSim_`, SetUp() (an empty setup, new loudspeakers
// getting new records) and Errors() come from EngineOnSimNetSuite.
class EngineOnSimNet : public test_common::EngineOnSimNetSuite<ResetEngineState> {
protected:
    void TearDown() override
    {
        EXPECT_EQ(sim->ErrorCount(), 0) << Errors();
        sim->ClearFaults();
        ResetEngineState();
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
};

} // namespace kvt_test
