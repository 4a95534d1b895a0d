// Setup wizard logic: the wizard's engine-wide state.
#include "Wizard.h"

#include <cstring>

bool WIZARD_NEW = false;
bool WIZARD_FROM_MAIN = false;
bool RAPID_WIZARD = false;
int32_t RAPID_SYSTEM = 0;
bool ADDED_CHA[ADDED_CHA_SLOTS] = {};
bool SEARCH_DONE = false;

// Row n belongs with row n of kMonitorSlots: its first number equals the count of bits set there.
// Row 6 is {6, 1} with 0x5F, which is slots 0 to 4 and 6.
const RapidLoudspeakers R_LS[RAPID_LAYOUTS] = {
    {2, 0}, {5, 0}, {2, 0}, {2, 1}, {5, 0}, {5, 1}, {6, 1},
    {7, 1}, {5, 1}, {7, 1}, {2, 0}, {2, 1}, {5, 0}, {5, 1},
};

namespace {

// Bit s: slot s is a monitor channel of the layout.
constexpr uint16_t kMonitorSlots[RAPID_LAYOUTS] = {
    0x03, 0x1F, 0x03, 0x03, 0x1F, 0x1F, 0x5F, 0x7F, 0x75, 0x7F, 0x03, 0x03, 0x1F, 0x1F,
};

} // namespace

int KvtWizardNodeSlot(int32_t id)
{
    if (IsNodeTableIndex(id))
        return id;
    // Any other id must be a reference without stray bits. Exactly one type bit must be set, so a
    // mix of types gives -1.
    if (id <= 0 || (id & ~(REF_SUBWOOFER | REF_TWO_WAY | REF_THREE_WAY | REF_INDEX_MASK)) != 0)
        return -1;
    const int32_t types = id & (REF_SUBWOOFER | REF_TWO_WAY | REF_THREE_WAY);
    if (types == REF_SUBWOOFER)
        return SPARE_SUB_RID;
    if (types == REF_TWO_WAY || types == REF_THREE_WAY)
        return SPARE_MONITOR_RID;
    return -1;
}

bool KvtRapidSlotOfLayout(int n, int s)
{
    // The range tests come first because they guard the table row and the shift.
    return KvtIsRapidLayout(n) && s >= 0 && s < ADDED_CHA_SLOTS && (kMonitorSlots[n] & (1u << s)) != 0;
}
