// A small network for the acoustic-editor tests: this process's engine started on the simulated
// bus, with a subwoofer, a two-way, a three-way with a separate tweeter and a coaxial three-way
// holding running IDs and records (as discovery would leave them), and a two-way record whose
// loudspeaker is not on the bus. The two-way's record holds the "stored" settings below.
#pragma once

#include "../common/EngineReset.h"
#include "../common/FourLoudspeakerNet.h"
#include "Acoustic.h"
#include "Commands.h"
#include "Discovery.h"
#include "Dsp.h"
#include "Frames.h"
#include "KVTProtocol.h"
#include "NodeRecords.h"
#include "Records.h"
#include "SimNetEngine.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace acoustictest {

using simnet::Bytes;

// The running IDs kSub, kTwo, kThree, kCoaxial and kOffline of the network, Hex() and the
// FourLoudspeakerNet fixture.
using namespace test_common::fournet;

constexpr int kRate = 48000; // the filters' rate word of every band

// The two-way's stored settings: shelves HF1 5000 Hz -2 dB, HF2 8000 Hz +1.5 dB, LF1 100 Hz -3 dB,
// LF2 300 Hz -1 dB; notches 200 Hz -6 dB Q 2, 500 Hz -3 dB Q 4, 1000 Hz -2 dB Q 1, 80 Hz -4 dB
// Q 3; level -3 dB, axis 4, placement word 1, distance 2 m.
inline two StoredTwoWay()
{
    two r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    std::strcpy(r.model, "D412X");
    std::strcpy(r.versions[0], "2100");
    r.serial = 2002;
    r.sensitivity = -3.0f;
    r.distance = 2.0f;
    r.axis = 4;
    r.placement = 1;
    const int hf[2] = {5000, 8000};
    const float hfg[2] = {-2.0f, 1.5f};
    const int lf[2] = {100, 300};
    const float lfg[2] = {-3.0f, -1.0f};
    for (int i = 0; i < 2; ++i) {
        r.hf_shelf_freq[i] = hf[i];
        r.hf_shelf_gain[i] = hfg[i];
        r.lf_shelf_freq[i] = lf[i];
        r.lf_shelf_gain[i] = lfg[i];
    }
    const int nf[4] = {200, 500, 1000, 80};
    const float ng[4] = {-6.0f, -3.0f, -2.0f, -4.0f};
    const float nq[4] = {2.0f, 4.0f, 1.0f, 3.0f};
    for (int i = 0; i < 4; ++i) {
        r.notch_freq[i] = nf[i];
        r.notch_gain[i] = ng[i];
        r.notch_q[i] = nq[i];
    }
    for (int i = 0; i < FILTER_SLOTS; ++i)
        r.hf_shelf_rate[i] = r.lf_shelf_rate[i] = r.notch_rate[i] = kRate;
    return r;
}

template <class R>
R NamedRecord(const char* model, uint32_t serial)
{
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    std::strncpy(r.model, model, sizeof r.model - 1);
    r.serial = serial;
    if constexpr (std::is_base_of_v<two, R>) {
        for (int i = 0; i < FILTER_SLOTS; ++i) {
            r.hf_shelf_rate[i] = r.lf_shelf_rate[i] = r.notch_rate[i] = kRate;
            r.notch_q[i] = 1.0f;
        }
    }
    return r;
}

// Every engine global these tests touch, back to a clean start.
inline void ClearEngineState()
{
    DEMO_MODE = false;
    Max_Tof = 0.0f;
    CURRENT_ID = 0;
    ACOUSTIC_SETUP_CHANGED = 0;
    ACOUSTIC_SETUP_LOAD = 0;
    old_distance = 0.0f;
    volume = ClearedRecord<vol>();
    acu = ClearedRecord<acoustic>();
    acu_3 = ClearedRecord<acoustic>();
    s_acu = ClearedRecord<sub_acoustic>();
    test_common::ClearRecordsAndNodeTables();
}

// The network, Give(), Call(), Sent(), TearDown() and the members sim, engine, h (the network's
// handle by running ID) and mark (the frame count at the last look) come from FourLoudspeakerNet.
class AcousticNet : public test_common::fournet::FourLoudspeakerNet<ClearEngineState> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartNet(NamedRecord<sub>("S931X", 1001), StoredTwoWay(),
                                         NamedRecord<three>("T103X", 3003), NamedRecord<three>("D612X", 3004),
                                         NamedRecord<two>("D412X", 2009)));
        // The T103X reports an internal-delay word of 15000: 0.00144 s, 0.49536 m.
        const uint8_t word[3] = {0x00, 0x3A, 0x98};
        ASSERT_EQ(sim->SetDspParam(h[kThree], DELAY, EXTR_INF_INTERNAL_DELAY, word, 3), SIMNET_OK);
        mark = sim->FrameCount();
    }

    // Opens the two-way for editing as the window does.
    void OpenTwoWay()
    {
        Call([] {
            CURRENT_ID = kTwo;
            KVT->StartMonitorSetup();
            KVT->SetSetupLoad();
            int l = 0, a = 0, p = 0;
            KVT->ReadMonData(0, l, a, p);
            KVT->ResetSetupLoad();
        });
    }

    // The DSP parameter loudspeaker `rid` holds now.
    std::string Param(int rid, int type, int selector) const { return Hex(sim.dspParam(h[rid], type, selector)); }
    int Writes(int rid, int type, int selector) const { return sim->GetDspWriteCount(h[rid], type, selector); }
};

} // namespace acoustictest
