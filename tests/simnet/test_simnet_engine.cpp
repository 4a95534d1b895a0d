// The harness starting this process's engine on the simulated network: the engine's reader thread
// loads KVTSimNet.so, its frames reach the virtual loudspeakers, their answers come back judged.
#include "Commands.h"
#include "Frames.h"
#include "SimNetEngine.h"
#include "TKVT.h"

#include <gtest/gtest.h>

using namespace simnet;

namespace {

TEST(SimNetEngine, ThreeTwoWaysAndASubwooferFollowTheEngine)
{
    SimNetHarness sim;
    ASSERT_TRUE(sim.loaded()) << sim.error();
    const int speakers[] = {sim.addTwoWay(101), sim.addTwoWay(102), sim.addTwoWay(103), sim.addSubwoofer(201)};
    SimNetEngine engine(sim);
    ASSERT_TRUE(engine.start());
    // A second start finds the link open, so its silence broadcast goes out.
    ASSERT_TRUE(engine.start());
    for (int h : speakers)
        EXPECT_EQ(sim->GetVolume(h), 0);

    // Raise the level: one broadcast, every loudspeaker takes it.
    engine.call([] {
        const uint8_t full[4] = {0x00, 0x7F, 0xFF, 0xFF};
        Send_Volume_FRACTION(0xFF, full);
    });
    for (int h : speakers)
        EXPECT_EQ(sim->GetVolume(h), 0x7FFFFF);
    const auto volumes = sim.framesWith(bus::kVolumeFraction);
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(Hex(volumes.back().data()), "7F FF FF");
    EXPECT_EQ(volumes.back().dest(), 0xFF);

    // An exchange with the interface, and the same one under a fault.
    engine.call([] {
        Send_Poll_Interface();
        EXPECT_TRUE(Wait_Answer());
        EXPECT_FALSE(Got_No_Can_Do);
        EXPECT_EQ(Byte_Count, 7);
    });
    sim->InjectFault(SIMNET_FAULT_NOCANDO, 1);
    engine.call([] {
        Send_Poll_Interface();
        EXPECT_TRUE(Wait_Answer());
        EXPECT_TRUE(Got_No_Can_Do);
    });
    sim->InjectFault(SIMNET_FAULT_BAD_CRC, 1);
    engine.call([] {
        Send_Poll_Interface();
        EXPECT_FALSE(Wait_Answer());
        EXPECT_TRUE(CRC_error);
        EXPECT_FALSE(Timed_Out);
    });

    // Closing hands the loudspeakers back: network settings mode 0 to all.
    engine.close();
    for (int h : speakers)
        EXPECT_EQ(sim->GetNetMode(h), 0);
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

} // namespace
