// A small network for the acoustic-editor tests: this process's engine started on the simulated
// bus, with a subwoofer, a two-way, a three-way with a separate tweeter and a coaxial three-way
// holding running IDs and records (as discovery would leave them), and a two-way record whose
// loudspeaker is not on the bus. The two-way's record holds the "stored" settings below.
#pragma once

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

constexpr int kSub = 2;     // S931X subwoofer
constexpr int kTwo = 3;     // D412X two-way
constexpr int kThree = 4;   // T103X three-way (separate tweeter, extra gain)
constexpr int kCoaxial = 5; // D612X three-way (coaxial)
constexpr int kOffline = 6; // a two-way record whose loudspeaker is not on the bus

constexpr int kRate = 48000; // the filters' rate word of every band

inline std::string Hex(const Bytes& b)
{
    return simnet::Hex(b);
}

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

template <class R> R NamedRecord(const char* model, uint32_t serial)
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
    two_way.clear();
    three_way.clear();
    subi.clear();
    std::memset(Node_Array, 0, sizeof Node_Array);
    std::memset(UID, 0, sizeof UID);
}

class AcousticNet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        ClearEngineState();
        h[kSub] = sim.addSubwoofer(1001);
        h[kTwo] = sim.addTwoWay(2002);
        h[kThree] = sim.addThreeWay(3003, "T103X");
        h[kCoaxial] = sim.addThreeWay(3004, "D612X");
        ASSERT_TRUE(engine.start());
        engine.call([&] {
            Give(kSub, 1001);
            Give(kTwo, 2002);
            Give(kThree, 3003);
            Give(kCoaxial, 3004);
            subi.push_back(NamedRecord<sub>("S931X", 1001));
            UID[kSub] = MakeRecordRef(REF_SUBWOOFER, 0);
            two_way.push_back(StoredTwoWay());
            UID[kTwo] = MakeRecordRef(REF_TWO_WAY, 0);
            three_way.push_back(NamedRecord<three>("T103X", 3003));
            UID[kThree] = MakeRecordRef(REF_THREE_WAY, 0);
            three_way.push_back(NamedRecord<three>("D612X", 3004));
            UID[kCoaxial] = MakeRecordRef(REF_THREE_WAY, 1);
            two_way.push_back(NamedRecord<two>("D412X", 2009));
            UID[kOffline] = MakeRecordRef(REF_TWO_WAY, 1);
            SyncRecordCounts();
            subi[0].crossover = 85;
            Acknowledged = true;
        });
        // The T103X reports an internal-delay word of 15000: 0.00144 s, 0.49536 m.
        const uint8_t word[3] = {0x00, 0x3A, 0x98};
        ASSERT_EQ(sim->SetDspParam(h[kThree], DELAY, EXTR_INF_INTERNAL_DELAY, word, 3), SIMNET_OK);
        mark = sim->FrameCount();
    }

    void TearDown() override
    {
        EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
        engine.close();
        ClearEngineState();
    }

    // The loudspeaker with unique ID uid takes running ID rid, as the race would give it.
    static void Give(int rid, uint32_t uid)
    {
        Send_Set_RID(MULTICAST_ADDR, uid, static_cast<uint8_t>(rid));
        ASSERT_TRUE(Wait_Answer()) << "running ID " << rid;
        Node_Array[rid] = static_cast<int32_t>(uid);
    }

    // Runs f as an entry point runs its method.
    template <class F> auto Call(F f) -> decltype(f())
    {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            engine.call([&] { f(); });
        } else {
            R r{};
            engine.call([&] { r = f(); });
            return r;
        }
    }

    // Frames sent since the last look, and the look moved on.
    std::vector<simnet::SimFrame> Sent()
    {
        auto f = sim.frames(mark);
        mark = sim->FrameCount();
        return f;
    }

    // The DSP parameter loudspeaker `rid` holds now.
    std::string Param(int rid, int type, int selector) const
    {
        return Hex(sim.dspParam(h[rid], type, selector));
    }
    int Writes(int rid, int type, int selector) const
    {
        return sim->GetDspWriteCount(h[rid], type, selector);
    }

    simnet::SimNetHarness sim;
    simnet::SimNetEngine engine{sim};
    int h[128] = {};
    int mark = 0;
};

} // namespace acoustictest
