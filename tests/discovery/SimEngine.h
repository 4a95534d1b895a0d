// The engine on the simulated network: the engine's state back to an empty setup between tests.
#pragma once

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
    two_way.clear();
    three_way.clear();
    subi.clear();
    SyncRecordCounts();
    std::memset(Node_Array, 0, sizeof Node_Array);
    std::memset(UID, 0, sizeof UID);
    SUBWOOFERS = TWOWAYS = THREEWAYS = 0;
    Nodes_Online = 0;
    LOUDSPEAKERS_ONLINE = 0;
    CURRENT_ID = 0;
    Next_RID = 2;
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
