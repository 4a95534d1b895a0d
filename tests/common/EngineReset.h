// The pieces of "back to an empty setup" that every engine test does alike. Each area's fixture
// (tests/discovery/SimEngine.h, tests/system/KvtTestNet.h, tests/wizard/WizardFixture.h ...) calls
// these and then clears the state of its own area.
#pragma once

#include "Discovery.h"
#include "NodeRecords.h"
#include "Records.h"
#include "TKVT.h"

#include <cstring>

namespace test_common {

// No loudspeaker records (the system record's counts follow) and empty node tables. The system
// record itself is left as it is.
inline void ClearRecordsAndNodeTables()
{
    two_way.clear();
    three_way.clear();
    subi.clear();
    SyncRecordCounts();
    std::memset(Node_Array, 0, sizeof Node_Array);
    std::memset(UID, 0, sizeof UID);
    std::memset(Lost_Node_Array, 0, sizeof Lost_Node_Array);
}

// No loudspeaker counted or online, no current node, running IDs handed out from 2 again.
inline void ClearNodeCounts()
{
    SUBWOOFERS = TWOWAYS = THREEWAYS = 0;
    Nodes_Online = 0;
    LOUDSPEAKERS_ONLINE = 0;
    CURRENT_ID = 0;
    Next_RID = 2;
}

} // namespace test_common
