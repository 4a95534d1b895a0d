// An engine of this process (the static kvt_engine linked into the test) running on the
// simulated network, for tests that read "three two-way loudspeakers and a subwoofer; raise the
// level; each received ...":
//
//   SimNetHarness sim;                  // sets KVT_HID_PLUGIN to KVTSimNet.so, resets the network
//   for (uint32_t uid : {101u, 102u, 103u}) sim.addTwoWay(uid);
//   sim.addSubwoofer(201);
//   SimNetEngine engine(sim);
//   ASSERT_TRUE(engine.start());        // Start_KVT; the link is open on the simulated interface
//   engine.call([] { KVT->Change_Volume(0); });
//   for (int h = 0; h < 4; ++h) EXPECT_EQ(sim->GetVolume(h), 0x7FFFFF);
#pragma once

#include "SimNetHarness.h"

#include <functional>

namespace simnet {

class SimNetEngine {
public:
    explicit SimNetEngine(SimNetHarness& sim)
        : sim_(sim)
    {
    }
    ~SimNetEngine(); // Close_KVT when started
    SimNetEngine(const SimNetEngine&) = delete;
    SimNetEngine& operator=(const SimNetEngine&) = delete;

    // Start_KVT under the engine's exchange lock; true when the engine then reports the
    // interface device connected and its link open.
    bool start();
    // Close_KVT under the exchange lock: the loudspeakers are released; the link stays open.
    void close();
    bool started() const { return started_; }
    // Runs `f` under the engine's exchange lock, as an exported entry point runs its method.
    void call(const std::function<void()>& f);
    // Waits until every answer the network queued has reached the engine.
    bool settle(int timeoutMs = 1000) { return sim_->WaitIdle(timeoutMs) == SIMNET_OK; }

private:
    SimNetHarness& sim_;
    bool started_ = false;
};

} // namespace simnet
