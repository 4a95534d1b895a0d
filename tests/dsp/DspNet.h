// A small network for the parameter tests: this process's engine started on the simulated bus,
// with a subwoofer, a two-way and two three-way loudspeakers holding running IDs and records of
// their own (as discovery would leave them).
#pragma once

#include "Commands.h"
#include "Discovery.h"
#include "Dsp.h"
#include "Frames.h"
#include "Level.h"
#include "NodeRecords.h"
#include "Records.h"
#include "SimNetEngine.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dsptest {

using simnet::Bytes;

constexpr int kSub = 2;      // S931X subwoofer
constexpr int kTwo = 3;      // D412X two-way
constexpr int kThree = 4;    // T103X three-way (extra gain, separate tweeter)
constexpr int kCoaxial = 5;  // D612X three-way (coaxial)
constexpr int kOffline = 6;  // a two-way record whose loudspeaker is not on the bus

inline std::string Hex(const Bytes& b)
{
    return simnet::Hex(b);
}

class DspNet : public ::testing::Test {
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
            subi.push_back(Named<sub>("S931X"));
            UID[kSub] = MakeRecordRef(REF_SUBWOOFER, 0);
            two_way.push_back(Named<two>("D412X"));
            UID[kTwo] = MakeRecordRef(REF_TWO_WAY, 0);
            three_way.push_back(Named<three>("T103X"));
            UID[kThree] = MakeRecordRef(REF_THREE_WAY, 0);
            three_way.push_back(Named<three>("D612X"));
            UID[kCoaxial] = MakeRecordRef(REF_THREE_WAY, 1);
            two_way.push_back(Named<two>("D412X"));
            UID[kOffline] = MakeRecordRef(REF_TWO_WAY, 1);
            SyncRecordCounts();
            subi[0].crossover = 85;
            Acknowledged = true;
        });
        mark = sim->FrameCount();
    }

    void TearDown() override
    {
        EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
        engine.close();
        ClearEngineState();
    }

    static void ClearEngineState()
    {
        DEMO_MODE = false;
        Standby = false;
        MUTED = false;
        DIM = 0.0f;
        Max_Tof = 0.0f;
        CURRENT_ID = 0;
        volume = ClearedRecord<vol>();
        two_way.clear();
        three_way.clear();
        subi.clear();
        std::memset(Node_Array, 0, sizeof Node_Array);
        std::memset(UID, 0, sizeof UID);
    }

    template <class R> static R Named(const char* model)
    {
        R r = ClearedRecord<R>();
        std::strncpy(r.model, model, sizeof r.model - 1);
        return r;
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

    // The frames sent since the last look, and the look moved on.
    std::vector<simnet::SimFrame> Sent()
    {
        auto f = sim.frames(mark);
        mark = sim->FrameCount();
        return f;
    }
    // The data bytes of the frames of identifier cid sent since the last look.
    std::vector<Bytes> SentData(uint8_t cid)
    {
        std::vector<Bytes> out;
        for (const auto& f : Sent())
            if (f.cid() == cid)
                out.push_back(f.data());
        return out;
    }

    simnet::SimNetHarness sim;
    simnet::SimNetEngine engine{sim};
    int h[128] = {};
    int mark = 0;
};

} // namespace dsptest
