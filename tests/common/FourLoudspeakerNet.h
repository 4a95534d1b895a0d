// The small network of the acoustic-editor and parameter tests (tests/acoustic/AcousticNet.h,
// tests/dsp/DspNet.h): this process's engine started on the simulated bus, with a subwoofer, a
// two-way, a three-way with a separate tweeter and a coaxial three-way holding running IDs and
// records (as discovery would leave them), and a two-way record whose loudspeaker is not on the
// bus. `ClearState` puts back every engine global the tests touch. Link kvt_simnet_harness.
#pragma once

#include "Commands.h"
#include "Discovery.h"
#include "Frames.h"
#include "KVTProtocol.h"
#include "NodeRecords.h"
#include "Records.h"
#include "SimNetEngine.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace test_common::fournet {

constexpr int kSub = 2; // S931X subwoofer
constexpr int kTwo = 3; // D412X two-way
constexpr int kThree = 4; // T103X three-way (separate tweeter, extra gain)
constexpr int kCoaxial = 5; // D612X three-way (coaxial)
constexpr int kOffline = 6; // a two-way record whose loudspeaker is not on the bus

inline std::string Hex(const simnet::Bytes& b) { return simnet::Hex(b); }

// The records of the network at their running IDs: the subwoofer, the two-way, the three-way and
// the coaxial three-way, and the offline two-way's record when one is given.
inline void PlaceRecords(const sub& subwoofer, const two& twoWay, const three& threeWay, const three& coaxial,
                         const two* offline = nullptr)
{
    subi.push_back(subwoofer);
    UID[kSub] = MakeRecordRef(REF_SUBWOOFER, 0);
    two_way.push_back(twoWay);
    UID[kTwo] = MakeRecordRef(REF_TWO_WAY, 0);
    three_way.push_back(threeWay);
    UID[kThree] = MakeRecordRef(REF_THREE_WAY, 0);
    three_way.push_back(coaxial);
    UID[kCoaxial] = MakeRecordRef(REF_THREE_WAY, 1);
    if (offline) {
        two_way.push_back(*offline);
        UID[kOffline] = MakeRecordRef(REF_TWO_WAY, 1);
    }
    SyncRecordCounts();
}

template <void (*ClearState)()>
class FourLoudspeakerNet : public ::testing::Test {
protected:
    // The four loudspeakers on the network and the engine started on it; each takes its running
    // ID and the record given here, the offline two-way gets `offline`. The subwoofer's crossover
    // is 85 Hz and the last exchange counts as acknowledged.
    void StartNet(const sub& subwoofer, const two& twoWay, const three& threeWay, const three& coaxial,
                  const two& offline)
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        ClearState();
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
            PlaceRecords(subwoofer, twoWay, threeWay, coaxial, &offline);
            subi[0].crossover = 85;
            Acknowledged = true;
        });
    }

    void TearDown() override
    {
        EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
        engine.close();
        ClearState();
    }

    // The loudspeaker with unique ID uid takes running ID rid, as the race would give it.
    static void Give(int rid, uint32_t uid)
    {
        Send_Set_RID(MULTICAST_ADDR, uid, static_cast<uint8_t>(rid));
        ASSERT_TRUE(Wait_Answer()) << "running ID " << rid;
        Node_Array[rid] = static_cast<int32_t>(uid);
    }

    // Runs f as an entry point runs its method.
    template <class F>
    auto Call(F f) -> decltype(f())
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

    simnet::SimNetHarness sim;
    simnet::SimNetEngine engine{sim};
    int h[128] = {};
    int mark = 0;
};

} // namespace test_common::fournet
