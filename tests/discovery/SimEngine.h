// The engine on the simulated network: the engine's state back to an empty setup between tests.
#pragma once

#include "../common/EngineReset.h"
#include "Discovery.h"
#include "Frames.h"
#include "NodeRecords.h"
#include "Records.h"
#include "SimNetHarness.h"
#include "TKVT.h"

#include <cstring>

namespace discovery_test {

// Back to an empty setup and network: no records, empty tables, counters 0, not in demo mode.
inline void ResetEngineState()
{
    test_common::ClearRecordsAndNodeTables();
    test_common::ClearNodeCounts();
    Max_Tof = 0.0f;
    DEMO_NODES = 0;
    Latest_Max_SPL = Lowest_Max_SPL = SPL_NO_MAXIMUM;
    Latest_Min_SPL = Highest_Min_SPL = 0.0f;
    SPL_Has_Changed = false;
    INTERFACE_TYPE = 0;
    INTERFACE_ONLINE = false;
    ClearNonSupportedModelsList();
    DEMO_MODE.store(false);
}

} // namespace discovery_test
