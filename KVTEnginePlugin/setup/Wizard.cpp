// Setup wizard logic.
#include "Wizard.h"

#include "Cables.h"
#include "ChannelBits.h"
#include "Discovery.h"
#include "Files.h"
#include "Inputs.h"
#include "KVTProtocol.h"
#include "NodeRecords.h"
#include "SharedState.h"
#include "TKVT.h"

#include <algorithm>
#include <cstring>

bool WIZARD_NEW = false;
bool WIZARD_FROM_MAIN = false;
bool RAPID_WIZARD = false;
int32_t RAPID_SYSTEM = 0;
bool ADDED_CHA[ADDED_CHA_SLOTS] = {};
bool SEARCH_DONE = false;

const RapidLoudspeakers R_LS[RAPID_LAYOUTS] = {
    {2, 0}, {5, 0}, {2, 0}, {2, 1}, {5, 0}, {5, 1}, {6, 1}, {7, 1}, {5, 1}, {7, 1}, {2, 0}, {2, 1}, {5, 0}, {5, 1},
};

namespace {

// ---- The predefined layouts ------------------------------------------------------------------------

enum class Mode : uint8_t { Analog, SingleWire, DualWire };

constexpr int8_t kNoChannel = -1; // the cable has no channel B in this layout
constexpr int8_t kSpare = -2; // the text "Spare"
constexpr char kSpareName[] = "Spare";

// One channel of a layout's cable: where its name comes from (an index into the caller's table,
// kSpare or kNoChannel), its type and its bass-managed mark.
struct LayoutChannel {
    int8_t name;
    int8_t type;
    bool bassManaged;
};

constexpr int kLayoutCablesMax = 6;
constexpr int kLayoutOrderMax = 8;

struct Layout {
    Mode mode;
    int cables;
    LayoutChannel a[kLayoutCablesMax];
    LayoutChannel b[kLayoutCablesMax];
    int orderCount;
    int32_t order[kLayoutOrderMax]; // channel numbers in display order
    uint16_t monitorSlots; // bit s: slot s is a monitor channel of the layout
};

constexpr LayoutChannel N(int k) { return {int8_t(k), CHANNEL_NORMAL, false}; } // normal
constexpr LayoutChannel M(int k) { return {int8_t(k), CHANNEL_NORMAL, true}; } // normal, bass managed
constexpr LayoutChannel L(int k) { return {int8_t(k), CHANNEL_LFE, false}; } // LFE
constexpr LayoutChannel U(int k) { return {int8_t(k), CHANNEL_UNUSED, false}; } // unused
constexpr LayoutChannel kNone = {kNoChannel, CHANNEL_UNUSED, false};
constexpr LayoutChannel kSpareChannel = {kSpare, CHANNEL_UNUSED, false};

constexpr uint16_t Slots(std::initializer_list<int> slots)
{
    uint16_t bits = 0;
    for (int s : slots)
        bits = uint16_t(bits | (1u << s));
    return bits;
}

// The fourteen layouts. Channel A names, cable 1 onward; channel B names; the channel order.
const Layout kLayouts[RAPID_LAYOUTS] = {
    // 0: analog stereo
    {Mode::Analog, 2, {N(9), N(10)}, {kNone, kNone}, 2, {1, 2}, Slots({0, 1})},
    // 1: analog five channels
    {Mode::Analog,
     5,
     {N(0), N(1), N(3), N(4), N(2)},
     {kNone, kNone, kNone, kNone, kNone},
     5,
     {1, 5, 2, 4, 3},
     Slots({0, 1, 2, 3, 4})},
    // 2: single-wire stereo
    {Mode::SingleWire, 1, {N(9)}, {N(10)}, 2, {1, 2}, Slots({0, 1})},
    // 3: single-wire stereo with a subwoofer
    {Mode::SingleWire, 1, {M(9)}, {M(10)}, 2, {1, 2}, Slots({0, 1})},
    // 4: single-wire five channels, channel B of cable 3 spare
    {Mode::SingleWire, 3, {N(0), N(3), N(2)}, {N(1), N(4), kSpareChannel}, 5, {1, 5, 2, 4, 3}, Slots({0, 1, 2, 3, 4})},
    // 5: single-wire 5.1
    {Mode::SingleWire, 3, {M(0), M(3), M(2)}, {M(1), M(4), L(8)}, 6, {1, 5, 2, 4, 3, 6}, Slots({0, 1, 2, 3, 4})},
    // 6: single-wire 6.1, channel B of cable 3 spare
    {Mode::SingleWire,
     4,
     {M(0), M(3), M(5), M(2)},
     {M(1), M(4), kSpareChannel, L(8)},
     7,
     {1, 7, 2, 4, 5, 3, 8},
     Slots({0, 1, 2, 3, 4, 6})},
    // 7: single-wire 7.1
    {Mode::SingleWire,
     4,
     {M(0), M(3), M(6), M(2)},
     {M(1), M(4), M(7), L(8)},
     8,
     {1, 5, 7, 6, 2, 4, 3, 8},
     Slots({0, 1, 2, 3, 4, 5, 6})},
    // 8: single-wire, channels B of cables 1 and 2 unused
    {Mode::SingleWire,
     4,
     {M(0), M(2), M(1), M(3)},
     {U(11), U(12), M(4), L(8)},
     6,
     {1, 3, 5, 6, 7, 8},
     Slots({0, 2, 4, 5, 6})},
    // 9: single-wire, every channel
    {Mode::SingleWire,
     4,
     {M(0), M(2), M(1), M(3)},
     {M(11), M(12), M(4), L(8)},
     8,
     {1, 2, 3, 4, 5, 6, 7, 8},
     Slots({0, 1, 2, 3, 4, 5, 6})},
    // 10: dual-wire stereo
    {Mode::DualWire, 2, {N(9), N(10)}, {kNone, kNone}, 2, {1, 2}, Slots({0, 1})},
    // 11: dual-wire stereo with a subwoofer
    {Mode::DualWire, 2, {M(9), M(10)}, {kNone, kNone}, 2, {1, 2}, Slots({0, 1})},
    // 12: dual-wire five channels
    {Mode::DualWire,
     5,
     {N(0), N(1), N(3), N(4), N(2)},
     {kNone, kNone, kNone, kNone, kNone},
     5,
     {1, 5, 2, 4, 3},
     Slots({0, 1, 2, 3, 4})},
    // 13: dual-wire 5.1
    {Mode::DualWire,
     6,
     {M(0), M(1), N(3), N(4), M(2), L(8)},
     {kNone, kNone, kNone, kNone, kNone, kNone},
     6,
     {1, 5, 2, 4, 3, 6},
     Slots({0, 1, 2, 3, 4})},
};

// The stereo layouts: their monitors take the stereo group defaults and their groups the stereo
// names.
constexpr bool IsStereoLayout(int n) { return n == 0 || n == 2 || n == 3 || n == 10 || n == 11; }

// Default connection of a subwoofer per layout.
struct SubwooferDefaults {
    int layout;
    int32_t inputCable[SUB_INPUTS];
    uint32_t channelMask;
    uint32_t inputUse;
    uint32_t inputGroups[SUB_INPUTS][2]; // input 1 A, 1 B, 2 A, 2 B, ...
    int lfeChannel; // -1: left as it is
};

const SubwooferDefaults kSubwooferDefaults[] = {
    {3, {1, 0, 0, 0}, 3, 3, {{3, 5}, {0, 0}, {0, 0}, {0, 0}}, -1},
    {5, {1, 2, 0, 3}, 63, 207, {{3, 3}, {5, 5}, {0, 0}, {1, 1}}, 8},
    {6, {1, 2, 3, 4}, 223, 223, {{3, 3}, {5, 5}, {1, 0}, {1, 1}}, 8},
    {7, {1, 2, 3, 4}, 255, 255, {{3, 3}, {5, 5}, {1, 1}, {1, 1}}, 8},
    {8, {1, 2, 3, 4}, 245, 245, {{3, 0}, {1, 0}, {3, 5}, {5, 1}}, 8},
    {9, {1, 2, 3, 4}, 255, 255, {{3, 1}, {1, 1}, {3, 5}, {5, 1}}, 8},
    {11, {1, 2, 0, 0}, 3, 5, {{3, 0}, {5, 0}, {0, 0}, {0, 0}}, -1},
    {13, {1, 2, 5, 6}, 51, 85, {{3, 0}, {3, 0}, {1, 0}, {1, 0}}, 7},
};
const SubwooferDefaults kNoSubwooferConnection = {-1, {0, 0, 0, 0}, 0, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, -1};

const SubwooferDefaults& SubwooferDefaultsOf(int layout)
{
    for (const SubwooferDefaults& d : kSubwooferDefaults)
        if (d.layout == layout)
            return d;
    return kNoSubwooferConnection;
}

// ---- Default group words of a monitor ------------------------------------------------------------

// One entry of the group tables: nothing, A and B words as given, or "A/B v" (v on the channel's
// own side: B in single-wire systems, else A).
enum class Groups : uint8_t { None, Words, Side };
struct GroupEntry {
    Groups kind;
    uint32_t a;
    uint32_t b;
};
constexpr GroupEntry kNoGroups = {Groups::None, 0, 0};
constexpr GroupEntry W(uint32_t a, uint32_t b) { return {Groups::Words, a, b}; }
constexpr GroupEntry S(uint32_t v) { return {Groups::Side, v, v}; }

constexpr int kGroupMasks = 8; // masks 1, 2, 4, ... 128
const GroupEntry kStereo1[kGroupMasks] = {W(3, 0),   S(5),      kNoGroups, kNoGroups,
                                          kNoGroups, kNoGroups, kNoGroups, kNoGroups};
// Mask 32 of the surround table depends on the layout and the mode: see SurroundEntry.
const GroupEntry kSurround[kGroupMasks] = {W(3, 0), S(3), W(5, 0), S(5), W(1, 0), kNoGroups, W(1, 0), W(1, 0)};
const GroupEntry kXmonSurround[kGroupMasks] = {W(3, 0), S(1), W(1, 0), S(1), W(3, 0), kNoGroups, W(5, 0), kNoGroups};

// The table entry of a monitor's mask: the mask must be exactly one of 1, 2, 4 ... 128.
int GroupMaskIndex(uint32_t mask)
{
    for (int i = 0; i < kGroupMasks; ++i)
        if (mask == (1u << i))
            return i;
    return -1;
}

void ApplyGroups(two& m, const GroupEntry& e)
{
    switch (e.kind) {
    case Groups::None: return;
    case Groups::Words:
        m.groups_a = e.a;
        m.groups_b = e.b;
        return;
    case Groups::Side:
        if (KvtSingleWire(volume)) {
            m.groups_a = 0;
            m.groups_b = e.b;
        } else {
            m.groups_a = e.a;
            m.groups_b = 0;
        }
        return;
    }
}

// ---- The current node ------------------------------------------------------------------------------

bool Demo() { return DEMO_MODE.load(); }

int CurrentSlot() { return KvtWizardNodeSlot(CURRENT_ID); }
two* CurrentMonitor() { return MonitorOfRid(CurrentSlot()); }
sub* CurrentSub() { return SubwooferOfRid(CurrentSlot()); }

// An online node with a record of the kind the walk looks for.
bool OnlineSub(int rid) { return IsOnlineRid(rid) && SubwooferOfRid(rid) != nullptr; }
bool OnlineMonitor(int rid) { return IsOnlineRid(rid) && MonitorOfRid(rid) != nullptr; }

// The node back in its group's normal state (no attention); only a running ID of a node on the
// bus, never in demo mode.
void Release(TKVT& kvt, int rid)
{
    if (!Demo() && IsOnlineRid(rid))
        kvt.GroupMode(static_cast<unsigned>(rid), false, false, false);
}

// First RID of an upward walk from the current node, last RID of a downward walk.
int UpwardStart() { return std::max(CurrentSlot() + 1, FIRST_NODE_RID); }
int DownwardStart()
{
    const int slot = CurrentSlot();
    return slot < 0 ? -1 : std::min(slot - 1, LAST_NODE_RID);
}

void ClearSubwooferConnection(sub& s)
{
    s.channel_mask = 0;
    s.input_use = 0;
    std::memset(s.input_groups, 0, sizeof s.input_groups);
    std::memset(s.input_cable, 0, sizeof s.input_cable);
}

// The slot (0..11) of a monitor's channel: the index of the lowest bit of its mask; -1 for none.
int SlotOfMask(uint32_t mask)
{
    for (int bit = 0; bit < ADDED_CHA_SLOTS; ++bit)
        if ((mask & (1u << bit)) != 0)
            return bit;
    return -1;
}

// The name a layout channel takes: "Spare", or an entry of the caller's table (a channel slot's
// copy reads it at most CHANNEL_NAME_SIZE bytes far, within its RAPID_NAME_SIZE bytes).
const char* NameOf(const char (*names)[RAPID_NAME_SIZE], int k)
{
    static_assert(CHANNEL_NAME_SIZE <= RAPID_NAME_SIZE);
    if (k == kSpare)
        return kSpareName;
    return k >= 0 && k < RAPID_NAME_COUNT ? names[k] : "";
}

void WriteChannel(char (&name)[CHANNEL_NAME_SIZE], int8_t& type, bool& mark, const LayoutChannel& ch,
                  const char (*names)[RAPID_NAME_SIZE])
{
    std::memset(name, 0, sizeof name);
    if (ch.name == kNoChannel) {
        type = CHANNEL_UNUSED;
        mark = false;
        return;
    }
    KvtCopyText(name, sizeof name, NameOf(names, ch.name));
    type = ch.type;
    mark = ch.bassManaged;
}

// The stored name of the channel on slot s (its monitor channel bit) in the present mode.
const char* SlotChannelName(int s)
{
    if (KvtSingleWire(volume)) {
        const KvtChannelOfTag ch = KvtChannelFromTag(s, true);
        return ch.b ? KvtChannelNameB(ch.cable) : KvtChannelNameA(ch.cable);
    }
    return KvtChannelNameA(s + 1);
}

// A channel's stored name equals `name` (a zero-terminated text of any length).
bool SameName(const char* stored, const char* name) { return std::strncmp(stored, name, CHANNEL_NAME_SIZE) == 0; }

} // namespace

int KvtWizardNodeSlot(int32_t id)
{
    if (IsNodeTableIndex(id))
        return id;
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
    return KvtIsRapidLayout(n) && s >= 0 && s < ADDED_CHA_SLOTS && (kLayouts[n].monitorSlots & (1u << s)) != 0;
}

// ---- Wizard state ------------------------------------------------------------------------------------

void TKVT::StartNewWizard()
{
    // The node tables are cleared before the network is found again, never after: the race of
    // DeleteArrays hands out running IDs that must stay in the tables.
    std::memset(static_cast<void*>(&volume), 0, sizeof volume);
    std::memset(UID, 0, sizeof UID);
    std::memset(Node_Array, 0, sizeof Node_Array);
    Nodes_Online = 1;
    DeleteArrays(false);
    WIZARD_NEW = true;
    WIZARD_FROM_MAIN = true;
    volume.spl_calibration_level = WIZARD_SPL_CALIBRATION_LEVEL;
    volume.spl_display_off = true;
}

void TKVT::StartWizard(bool rapid)
{
    volume.digital_signal = true;
    volume.dual_wire = false;
    KvtClearCableTable();
    volume.group_count = 0;
    CURRENT_CABLE = 0;
    volume.cables_added = 0;
    GroupMode(BROADC_ADDR, false, false, false);
    RAPID_WIZARD = rapid;
    TERMINATED = false;
}

void KvtClearWizardState() { TERMINATED = false; }
bool TKVT::GetTerminated() { return TERMINATED; }
void TKVT::SetTerminated(bool value) { TERMINATED = value; }
bool TKVT::GetWizardNew() { return WIZARD_NEW; }
void TKVT::SetWizardNew(bool value) { WIZARD_NEW = value; }
bool TKVT::GetWizardFromMain() { return WIZARD_FROM_MAIN; }
void TKVT::SetWizardFromMain(bool value) { WIZARD_FROM_MAIN = value; }
bool TKVT::GetWizardSaved() { return WIZARD_SAVED; }
void TKVT::SetRapidWizard() { RAPID_WIZARD = true; }
void TKVT::ResetRapidWizard() { RAPID_WIZARD = false; }
bool TKVT::GetRapidWizard() { return RAPID_WIZARD; }

bool TKVT::IntroductionCanGoBack() { return (CheckWizardDone() && !WIZARD_FROM_MAIN) || Demo(); }

void TKVT::StartConnection()
{
    if (!Demo())
        GroupMode(BROADC_ADDR, false, false, false);
    if (!WIZARD_NEW)
        TERMINATED = false;
}

void TKVT::Mode(char* out)
{
    if (out == nullptr)
        return;
    const char* text = !volume.digital_signal ? "Analog"
        : volume.dual_wire                    ? "Digital Dual Wire"
                                              : "Digital Single Wire";
    KvtCopyText(out, WIZARD_MODE_TEXT_SIZE, text);
}

void TKVT::SetDefaultsLevels()
{
    volume.preset_level_1 = WIZARD_PRESET_LEVEL_1;
    volume.preset_level_2 = WIZARD_PRESET_LEVEL_2;
    volume.preset_level_3 = WIZARD_PRESET_LEVEL_3;
    volume.startup_level = WIZARD_STARTUP_LEVEL;
    volume.spl_calibration_level = WIZARD_SPL_CALIBRATION_LEVEL;
    volume.spl_display_off = true;
    WIZARD_SAVED = false;
}

void TKVT::SetDefaultsForRapid() { SetDefaultsLevels(); }

// ---- Marking and node walks --------------------------------------------------------------------------

int TKVT::GetNextID()
{
    if (CURRENT_ID > 1)
        Release(*this, CURRENT_ID);
    for (int rid = UpwardStart(); rid <= LAST_NODE_RID; ++rid) {
        if (OnlineSub(rid)) {
            // A subwoofer passed on the way gets the layout's connection.
            const int32_t saved = CURRENT_ID;
            CURRENT_ID = rid;
            DoSubwooferSettings();
            CURRENT_ID = saved;
        } else if (OnlineMonitor(rid)) {
            CURRENT_ID = rid;
            return rid;
        }
    }
    return WIZARD_END_RID;
}

int TKVT::GetPrevID()
{
    Release(*this, CURRENT_ID);
    for (int rid = DownwardStart(); rid >= FIRST_NODE_RID; --rid) {
        if (OnlineSub(rid)) {
            // A subwoofer passed on the way back loses the connection it was given.
            ClearSubwooferConnection(*SubwooferOfRid(rid));
        } else if (OnlineMonitor(rid)) {
            CURRENT_ID = rid;
            return rid;
        }
    }
    return 1;
}

bool TKVT::FindNextSpeakerForMark(char* text)
{
    const int32_t old = CURRENT_ID;
    GetNextID();
    if (CURRENT_ID == old) {
        CURRENT_ID = WIZARD_END_RID;
        TERMINATED = false;
        return false;
    }
    if (!Demo())
        MakeSound();
    GetModelAndName(text);
    return true;
}

bool TKVT::FindPrevSpeakerForMark(char* text)
{
    const int32_t old = CURRENT_ID;
    GetPrevID();
    if (CURRENT_ID == old) {
        Release(*this, old);
        CURRENT_ID = FIRST_NODE_RID;
        TERMINATED = false;
        return false;
    }
    if (!Demo())
        MakeSound();
    ClearMonitorSettings(); // the step back undoes the monitor's assignment
    GetModelAndName(text);
    return true;
}

void TKVT::MakeSound()
{
    if (Demo() || !IsOnlineRid(CURRENT_ID) || ID_TONE_ON)
        return;
    if (SubwooferOfRid(CURRENT_ID) != nullptr)
        SubSound();
    else if (MonitorOfRid(CURRENT_ID) != nullptr)
        MonSound();
}

void TKVT::GetModelAndName(char* text)
{
    auto describe = [text](auto& r) {
        if (r.name[0] == '\0')
            MakeDefaultName(r.name, r.model, r.serial);
        if (text != nullptr)
            KvtFormatText(text, WIZARD_SPEAKER_TEXT_SIZE, "%.*s, %.*s",
                          static_cast<int>(strnlen(r.name, NAME_SIZE - 1)), r.name,
                          static_cast<int>(strnlen(r.model, MODEL_SIZE - 1)), r.model);
    };
    if (two* m = CurrentMonitor())
        describe(*m);
    else if (sub* s = CurrentSub())
        describe(*s);
    else if (text != nullptr)
        text[0] = '\0';
}

void TKVT::BackToLSMark()
{
    CURRENT_ID = WIZARD_END_RID;
    TERMINATED = false;
}

void TKVT::ClearMonitorSettings()
{
    two* m = CurrentMonitor();
    if (m == nullptr)
        return;
    // A channel bit past the layout's twelve slots has no slot to free.
    const int slot = SlotOfMask(m->channel_mask);
    if (slot >= 0)
        ADDED_CHA[slot] = false;
    m->cable = 0;
    m->channel_mask = 0;
    m->input_select = 0;
    m->groups_a = 0;
    m->groups_b = 0;
    m->name[0] = '\0';
}

void TKVT::ClearSubwooferSettings()
{
    if (sub* s = CurrentSub())
        ClearSubwooferConnection(*s);
}

bool TKVT::CheckNodesLeft(int typeBits)
{
    const int32_t bits = typeBits & (REF_SUBWOOFER | REF_TWO_WAY | REF_THREE_WAY | REF_NOT_SUPPORTED);
    for (int rid = DownwardStart(); rid >= FIRST_NODE_RID; --rid)
        if (IsOnlineRid(rid) && (UID[rid] & bits) != 0)
            return true;
    return false;
}

void TKVT::StartConnectionDefinition(int n)
{
    if (n == 1) {
        CURRENT_ID = 1;
        SUB_SEARCH = true;
    } else {
        CURRENT_ID = WIZARD_END_RID;
        SUB_SEARCH = false;
    }
    SEARCH_DONE = false;
    TERMINATED = false;
}

void TKVT::StartPlacementDefinition(int n)
{
    CURRENT_ID = n == 1 ? 1 : WIZARD_END_RID;
    SUB_SEARCH = false;
    SEARCH_DONE = false;
    TERMINATED = false;
}

bool TKVT::SearchNodesUp()
{
    Release(*this, CURRENT_ID);
    int start = UpwardStart();
    for (;;) {
        for (int rid = start; rid <= LAST_NODE_RID; ++rid) {
            if (SUB_SEARCH ? OnlineSub(rid) : OnlineMonitor(rid)) {
                CURRENT_ID = rid;
                return true;
            }
        }
        if (!SUB_SEARCH) {
            SEARCH_DONE = true;
            return false;
        }
        // The subwoofers are done: the walk goes on with the monitors from the start.
        CURRENT_ID = 1;
        SUB_SEARCH = false;
        start = FIRST_NODE_RID;
    }
}

bool TKVT::SearchNodesDown()
{
    Release(*this, CURRENT_ID);
    if (CURRENT_ID == 1)
        return false;
    int start = DownwardStart();
    for (;;) {
        for (int rid = start; rid >= FIRST_NODE_RID; --rid) {
            if (SUB_SEARCH ? OnlineSub(rid) : OnlineMonitor(rid)) {
                CURRENT_ID = rid;
                return true;
            }
        }
        if (SUB_SEARCH) {
            CURRENT_ID = WIZARD_END_RID;
            SUB_SEARCH = false;
            SEARCH_DONE = true;
            return false;
        }
        // The monitors are done: a digital system goes on with the subwoofers from the end.
        SUB_SEARCH = true;
        CURRENT_ID = WIZARD_END_RID;
        if (!volume.digital_signal)
            return false;
        start = LAST_NODE_RID;
    }
}

int TKVT::BackToCableDef()
{
    CURRENT_CABLE = KvtCableCount();
    TERMINATED = false;
    return CURRENT_CABLE;
}

void TKVT::StartConncetionResult()
{
    CURRENT_CABLE = 0;
    SUB_SEARCH = true;
    TWO_WAY_SEARCH = false;
}

void TKVT::ConnectioResultSearchReset()
{
    SUB_SEARCH = true;
    TWO_WAY_SEARCH = false;
}

// ---- Rapid layouts -------------------------------------------------------------------------------------

int TKVT::GetRapidSystem() { return RAPID_SYSTEM; }

void TKVT::SetRapidSystem(int n, char names[][50])
{
    static_assert(RAPID_NAME_SIZE == 50, "the caller's table holds names of 50 bytes");
    RAPID_SYSTEM = n;
    volume.digital_signal = n >= 2;
    volume.dual_wire = n > 9;
    if (!KvtIsRapidLayout(n) || names == nullptr)
        return; // no layout: only the signal mode
    const Layout& layout = kLayouts[n];
    // The whole table and the whole order are written, so that nothing of an earlier layout
    // stays behind (a channel listed twice, a name on a cable the layout does not have).
    for (int c = 0; c < CABLE_SLOTS; ++c) {
        if (c < layout.cables) {
            WriteChannel(volume.channel_names_a[c], volume.channel_type_a[c], volume.bass_managed_a[c], layout.a[c],
                         names);
            WriteChannel(volume.channel_names_b[c], volume.channel_type_b[c], volume.bass_managed_b[c], layout.b[c],
                         names);
        } else {
            KvtClearCableSlot(c);
        }
    }
    volume.cable_total = layout.cables;
    volume.cables_added = layout.cables;
    for (int p = 0; p < CHANNEL_ORDER_SLOTS; ++p)
        volume.channel_order[p] = p < layout.orderCount ? layout.order[p] : 0;
}

bool TKVT::NumbersMatch()
{
    if (!KvtIsRapidLayout(RAPID_SYSTEM))
        return false;
    const RapidLoudspeakers& need = R_LS[RAPID_SYSTEM];
    return int(TWOWAYS) + int(THREEWAYS) == need.monitors && int(SUBWOOFERS) == need.subwoofers;
}

void TKVT::AddGroupData(char** names)
{
    volume.group_count = RAPID_GROUP_COUNT;
    for (auto& name : volume.group_names)
        name[0] = '\0';
    const int n = RAPID_SYSTEM;
    if (KvtIsRapidLayout(n) && names != nullptr) {
        static constexpr int kStereoNames[RAPID_GROUP_COUNT] = {0, 1, 2};
        static constexpr int kSurroundNames[RAPID_GROUP_COUNT] = {3, 0, 4};
        const int* pick = IsStereoLayout(n) ? kStereoNames : kSurroundNames;
        for (int g = 0; g < RAPID_GROUP_COUNT; ++g)
            KvtCopyText(volume.group_names[g], GROUP_NAME_SIZE, names[pick[g]]);
    }
    TERMINATED = false;
    CURRENT_ID = 1;
}

void TKVT::ClearAddedChannels() { std::fill(std::begin(ADDED_CHA), std::end(ADDED_CHA), false); }
void TKVT::SetAddedChannels() { std::fill(std::begin(ADDED_CHA), std::end(ADDED_CHA), true); }

bool TKVT::FindChannelsForRapid(char* out, int& slot)
{
    for (int s = std::max(slot, 0); s < ADDED_CHA_SLOTS; ++s) {
        if (!KvtRapidSlotOfLayout(RAPID_SYSTEM, s) || ADDED_CHA[s])
            continue;
        if (out != nullptr)
            KvtCopyText(out, CHANNEL_NAME_SIZE, SlotChannelName(s));
        slot = s + 1;
        return true;
    }
    return false;
}

void TKVT::DoMonitorSettings(char* channelName)
{
    two* m = CurrentMonitor();
    if (m == nullptr || channelName == nullptr || channelName[0] == '\0')
        return;
    // The channel with that name among the cables in use (an unused channel carries no monitor).
    const bool singleWire = KvtSingleWire(volume);
    const int cables = std::min(singleWire ? 4 : CABLE_MAX, KvtCableCount());
    int cable = 0;
    bool channelB = false;
    for (int c = 1; c <= cables && cable == 0; ++c) {
        if (KvtChannelTypeA(c) != CHANNEL_UNUSED && SameName(KvtChannelNameA(c), channelName)) {
            cable = c;
        } else if (singleWire && KvtChannelTypeB(c) != CHANNEL_UNUSED && SameName(KvtChannelNameB(c), channelName)) {
            cable = c;
            channelB = true;
        }
    }
    if (cable == 0)
        return;
    // A monitor given another channel frees the one it had.
    const int oldSlot = SlotOfMask(m->channel_mask);
    if (oldSlot >= 0)
        ADDED_CHA[oldSlot] = false;
    m->cable = cable;
    m->channel_mask = channelB ? KvtMonitorBitB(cable) : KvtMonitorBitA(cable, singleWire);
    m->input_select = !volume.digital_signal ? 4u : channelB ? 2u : 1u;
    KvtCopyText(m->name, NAME_SIZE, channelName);
    const int n = RAPID_SYSTEM;
    if (IsStereoLayout(n))
        Stereo1();
    else if (n >= 0 && n <= 7)
        Surround();
    else if (n > 7 && n < RAPID_LAYOUTS)
        XMONSurround();
    const int slot = channelB ? KvtMonitorPositionB(cable) : KvtMonitorPositionA(cable, singleWire);
    if (slot >= 0 && slot < ADDED_CHA_SLOTS)
        ADDED_CHA[slot] = true;
}

void TKVT::DoSubwooferSettings()
{
    sub* s = CurrentSub();
    if (s == nullptr)
        return;
    MakeDefaultName(s->name, s->model, s->serial);
    const SubwooferDefaults& d = SubwooferDefaultsOf(RAPID_SYSTEM);
    std::memcpy(s->input_cable, d.inputCable, sizeof s->input_cable);
    s->channel_mask = d.channelMask;
    s->input_use = d.inputUse;
    std::memcpy(s->input_groups, d.inputGroups, sizeof s->input_groups);
    if (d.lfeChannel >= 0)
        s->lfe_channel = static_cast<uint8_t>(d.lfeChannel);
}

namespace {

// The current monitor's groups from the entry of its mask in `table`, the mask-32 monitor's from
// `mask32`; a monitor whose mask is not one of 1, 2, 4 ... 128 keeps its groups.
void ApplyCurrentMonitorGroups(const GroupEntry (&table)[kGroupMasks], const GroupEntry& mask32)
{
    two* m = CurrentMonitor();
    if (m == nullptr)
        return;
    const int i = GroupMaskIndex(m->channel_mask);
    if (i < 0)
        return;
    ApplyGroups(*m, m->channel_mask == 32u ? mask32 : table[i]);
}

// Mask 32 of the surround table: layout 7 has its own; else by the mode.
GroupEntry SurroundEntry()
{
    if (RAPID_SYSTEM == 7)
        return W(0, 1);
    return volume.dual_wire ? W(11, 0) : W(0, 11);
}

} // namespace

void TKVT::Stereo1()
{
    // Only masks 1 and 2 have stereo groups: mask 32 takes none, as in the table.
    ApplyCurrentMonitorGroups(kStereo1, kNoGroups);
}

void TKVT::Surround() { ApplyCurrentMonitorGroups(kSurround, SurroundEntry()); }

void TKVT::XMONSurround() { ApplyCurrentMonitorGroups(kXmonSurround, volume.dual_wire ? W(5, 0) : W(0, 5)); }
