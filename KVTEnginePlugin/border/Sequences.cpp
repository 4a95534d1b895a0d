// The engine object's operations that run across areas: each calls the areas it touches in turn,
// lowest first, so that no lower area reaches into a higher one.
#include "Cables.h"
#include "Commands.h"
#include "Discovery.h"
#include "Files.h"
#include "Groups.h"
#include "KVTProtocol.h"
#include "Level.h"
#include "Link.h"
#include "NodeRecords.h"
#include "Records.h"
#include "SharedState.h"
#include "Solo.h"
#include "TKVT.h"
#include "Wizard.h"

// ---- Start ---------------------------------------------------------------------------------------

void TKVT::Start_KVT()
{
    ClearNonSupportedModelsList();
    KvtClearMute();
    if (!DEMO_MODE.load()) {
        // Every loudspeaker silent: the master level fraction 0, broadcast without an answer wait.
        const uint8_t silent[4] = {0, 0, 0, 0};
        Send_Volume_FRACTION(BROADC_ADDR, silent);
    }
    START = true;
    KvtStartReader();
}

// ---- Resets for a new or loaded setup ------------------------------------------------------------

void TKVT::LoadStartValues()
{
    TWOWAYS = 0;
    THREEWAYS = 0;
    SUBWOOFERS = 0;
    LOUDSPEAKERS_ONLINE = 0;
    SAVE_COPY = false;
    KvtClearLevelState();
    KvtClearSoloState();
    KvtClearWizardState();
    KvtClearGroupState();
    KvtClearCableState();
    KvtClearNodeRecordState();
    volume.distance_unit = METER;
    if (START)
        DEMO_MODE = false;
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid)
        UID[rid] = 0;
}

void TKVT::DeleteArrays(bool keep)
{
    KvtDeleteSetupRecords();
    if (!DEMO_MODE && !keep)
        KvtFindNetworkAgain();
}
