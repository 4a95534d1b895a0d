// A test suite whose engine (the kvt_engine linked into the test) runs on the simulated network:
// the engine is started once per suite, with its link on a network that lives as long as the
// suite; each test gets an empty network of its own in `sim`. `Reset` puts the engine state back
// to an empty setup before the engine starts and after it has closed. Link kvt_simnet_harness.
//
//   void ResetEngineState();
//   class MyTest : public test_common::EngineOnSimNetSuite<ResetEngineState> {
//       void SetUp() override
//       {
//           EngineOnSimNetSuite::SetUp();
//           if (HasFatalFailure()) return;
//           ...
//       }
//   };
#pragma once

#include "Link.h"
#include "SimNetHarness.h"
#include "TKVT.h"

#include <gtest/gtest.h>

#include <string>

namespace test_common {

template <void (*Reset)()>
class EngineOnSimNetSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suiteSim_ = new simnet::SimNetHarness; // points the engine at the simulated network
        Reset();
        KVT->Start_KVT();
    }
    static void TearDownTestSuite()
    {
        KVT->Close_KVT();
        Reset();
        delete suiteSim_;
        suiteSim_ = nullptr;
    }
    // Each test: its network loaded with the interface attached, every queued answer in, the
    // engine state empty, new loudspeakers getting new records, the frame log empty.
    void SetUp() override
    {
        ASSERT_TRUE(sim.loaded()) << sim.error();
        ASSERT_EQ(sim->IsInterfaceAttached(), 1);
        sim->WaitIdle(1000);
        Reset();
        START = true;
        sim->ClearFrames();
    }
    // The protocol errors the network saw, one a line.
    std::string Errors() const
    {
        std::string all;
        for (const std::string& e : sim.errors())
            all += e + "\n";
        return all;
    }

    static inline simnet::SimNetHarness* suiteSim_ = nullptr;
    simnet::SimNetHarness sim; // an empty network for each test
};

} // namespace test_common
