// A small network for the parameter tests: this process's engine started on the simulated bus,
// with a subwoofer, a two-way and two three-way loudspeakers holding running IDs and records of
// their own (as discovery would leave them).
#pragma once

#include "../common/EngineReset.h"
#include "../common/FourLoudspeakerNet.h"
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

// The running IDs kSub, kTwo, kThree, kCoaxial and kOffline of the network, Hex() and the
// FourLoudspeakerNet fixture.
using namespace test_common::fournet;

// Every engine global these tests touch, back to a clean start.
inline void ClearDspEngineState()
{
    DEMO_MODE = false;
    Standby = false;
    MUTED = false;
    DIM = 0.0f;
    Max_Tof = 0.0f;
    CURRENT_ID = 0;
    volume = ClearedRecord<vol>();
    test_common::ClearRecordsAndNodeTables();
}

// The network, Give(), Call(), Sent(), TearDown() and the members sim, engine, h (the network's
// handle by running ID) and mark (the frame count at the last look) come from FourLoudspeakerNet.
class DspNet : public test_common::fournet::FourLoudspeakerNet<ClearDspEngineState> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartNet(Named<sub>("S931X"), Named<two>("D412X"), Named<three>("T103X"),
                                         Named<three>("D612X"), Named<two>("D412X")));
        mark = sim->FrameCount();
    }

    static void ClearEngineState() { ClearDspEngineState(); }

    template <class R>
    static R Named(const char* model)
    {
        R r = ClearedRecord<R>();
        std::strncpy(r.model, model, sizeof r.model - 1);
        return r;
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
};

} // namespace dsptest
