// Groups and the channel order.
#include "Groups.h"

#include "Cables.h"
#include "Files.h"
#include "Inputs.h"
#include "TKVT.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int32_t CURRENT_GROUP = 0;
int32_t ACTIVE_GROUP = 0;

char TEMP_name[GROUP_NAME_SIZE] = {};
std::vector<KvtMonitorGroupWords> TEMP_two_data;
std::vector<KvtMonitorGroupWords> TEMP_three_data;
std::vector<KvtSubGroupWords> TEMP_subi_data;

int32_t ORIGINAL_ORDER[CHANNEL_ORDER_SLOTS] = {};
bool CHANNEL_ORDER_SAVE = false;

void KvtClearGroupState() { ACTIVE_GROUP = 0; }

namespace {

// Whether the cancel copy holds anything (StoreGroupDataForCancel ran since the engine loaded).
bool g_cancelCopyStored = false;
// Which positions of ORIGINAL_ORDER the channel-order page has listed since it started its list.
bool g_originalOrderListed[CHANNEL_ORDER_SLOTS] = {};

// ---- Membership words ----------------------------------------------------------------------------

// Calls f(word) for every membership word of a record.
template <class F>
void ForEachWord(two& r, F&& f)
{
    f(r.groups_a);
    f(r.groups_b);
}
template <class F>
void ForEachWord(sub& r, F&& f)
{
    for (auto& input : r.input_groups)
        for (uint32_t& word : input)
            f(word);
}

// Calls f(word) for every membership word of every record of the setup.
template <class F>
void ForEachWordOfSetup(F&& f)
{
    for (two& r : two_way)
        ForEachWord(r, f);
    for (three& r : three_way)
        ForEachWord(static_cast<two&>(r), f);
    for (sub& r : subi)
        ForEachWord(r, f);
}

// The bit of a 0-based group slot, 0 outside 0..31.
constexpr uint32_t SlotBit(int slot) { return KvtGroupBit(slot + 1); }

// ---- Texts ---------------------------------------------------------------------------------------

// Copies a text of at most `max` characters into a slot of `size` bytes, the rest zeroed.
void PutSlot(char* slot, std::size_t size, const char* text, std::size_t max)
{
    std::memset(slot, 0, size);
    std::memcpy(slot, text, std::min(strnlen(text, max), size - 1));
}

// A group name slot as a C string (its last byte is kept 0 by the records, but a caller may have
// written all 41 bytes through a record copy: never read past the slot).
std::size_t GroupNameLength(int slot) { return strnlen(volume.group_names[slot], GROUP_NAME_SIZE - 1); }

bool SlotEquals(int slot, const char* text, std::size_t length)
{
    return GroupNameLength(slot) == length && std::memcmp(volume.group_names[slot], text, length) == 0;
}

void CopyGroupName(char* out, int slot)
{
    const std::size_t n = GroupNameLength(slot);
    std::memcpy(out, volume.group_names[slot], n);
    out[n] = 0;
}

// A channel of the cable table: its 0-based cable index and side (false A, true B).
struct Channel {
    int cable = -1; // 0-based; -1 none
    bool b = false;
};

// The channel with tag t (number - 1) in the current mode; none for a cable without a slot.
Channel ChannelOfTag(int32_t t)
{
    const KvtChannelOfTag ch = KvtChannelFromTag(t, KvtSingleWire(volume));
    return KvtIsCableSlot(ch.cable) ? Channel{ch.cable - 1, ch.b} : Channel{};
}

// The channel with number k (1-based).
Channel ChannelOfNumber(int32_t k) { return k < 1 ? Channel{} : ChannelOfTag(k - 1); }

const char* ChannelName(const Channel& c)
{
    return c.b ? volume.channel_names_b[c.cable] : volume.channel_names_a[c.cable];
}

std::size_t ChannelNameLength(const Channel& c) { return strnlen(ChannelName(c), CHANNEL_NAME_SIZE - 1); }

// The display text of a channel: its name, and " [BM]" when it is bass managed, else " [LFE]"
// when it is an LFE channel. Empty for no channel.
void ChannelText(const Channel& c, char* out)
{
    if (out == nullptr)
        return;
    if (c.cable < 0) {
        out[0] = 0;
        return;
    }
    const bool bm = c.b ? volume.bass_managed_b[c.cable] : volume.bass_managed_a[c.cable];
    const int8_t type = c.b ? volume.channel_type_b[c.cable] : volume.channel_type_a[c.cable];
    const char* mark = bm ? " [BM]" : type == 2 ? " [LFE]" : "";
    std::snprintf(out, KVT_CHANNEL_TEXT_SIZE, "%.*s%s", static_cast<int>(ChannelNameLength(c)), ChannelName(c), mark);
}

// The channel number at order position p, 0 for an empty entry or a position outside the order.
int32_t OrderEntry(int p)
{
    if (p < 0 || p >= KvtOrderPositions())
        return 0;
    return volume.channel_order[p];
}

bool TextEquals(const char* a, const char* b) { return std::strncmp(a, b, KVT_CHANNEL_TEXT_SIZE) == 0; }

// The membership word of a monitor's channel for a tag: B in single-wire mode for an odd tag.
uint32_t& MonitorWord(two& r, int tag) { return KvtSingleWire(volume) && (tag & 1) ? r.groups_b : r.groups_a; }

} // namespace

// ---- Group list and names ----------------------------------------------------------------------

int TKVT::GetNumberOfGroups() { return volume.group_count; }

void TKVT::SetNumberOfGroups(int n)
{
    // A count outside the name slots would let later loops run past them: refused.
    if (n < 0 || n > GROUP_SLOTS)
        return;
    volume.group_count = n;
}

bool TKVT::MoreGroupsAllowed() { return volume.group_count < GROUP_SLOTS; }

void TKVT::SetCurrentGroup(int g)
{
    // A group that exists, or 0 (none yet); any other number is refused and the current group
    // stays, so that the steps of AddCurrentGroup and LessCurrentGroup stay within 0 .. 32.
    if (g >= 0 && g <= std::min<int>(volume.group_count, GROUP_SLOTS))
        CURRENT_GROUP = g;
    else
        std::fprintf(stderr, "KVT engine: there is no group %d; the current group stays %d\n", g, CURRENT_GROUP);
}
int TKVT::GetCurrentGroup() { return CURRENT_GROUP; }
void TKVT::AddCurrentGroup()
{
    if (CURRENT_GROUP < GROUP_SLOTS)
        ++CURRENT_GROUP;
}
void TKVT::LessCurrentGroup()
{
    if (CURRENT_GROUP > 0)
        --CURRENT_GROUP;
}

void TKVT::SetActiveGroup(int g) { ACTIVE_GROUP = g; }
int TKVT::GetActiveGroup() { return ACTIVE_GROUP; }

bool TKVT::GetGroupCaption(char* out, unsigned i)
{
    if (out == nullptr)
        return false;
    if (i >= unsigned(GROUP_SLOTS)) {
        out[0] = 0;
        return false;
    }
    CopyGroupName(out, int(i));
    return int64_t(i) < int64_t(volume.group_count);
}

void TKVT::SetGroupCaption(char* name, unsigned i)
{
    // A name longer than the slot is refused rather than cut.
    if (name == nullptr || i >= unsigned(GROUP_SLOTS) || strnlen(name, GROUP_NAME_SIZE) >= GROUP_NAME_SIZE)
        return;
    PutSlot(volume.group_names[i], GROUP_NAME_SIZE, name, GROUP_NAME_SIZE - 1);
}

void TKVT::GetGroupName(char* buffer)
{
    if (buffer == nullptr)
        return;
    const int slot = CURRENT_GROUP - 1;
    if (slot < 0 || slot >= GROUP_SLOTS) {
        buffer[0] = 0;
        return;
    }
    if (GroupNameLength(slot) == 0) {
        // The default name: the caller's prefix and the group number, the prefix shortened when
        // both would not fit the slot (the number always stays whole).
        char number[16];
        const int digits = std::snprintf(number, sizeof number, "%d", CURRENT_GROUP);
        const std::size_t room = GROUP_NAME_SIZE - 1 - std::size_t(digits);
        const std::size_t prefix = strnlen(buffer, room);
        char name[GROUP_NAME_SIZE] = {};
        std::memcpy(name, buffer, prefix);
        std::memcpy(name + prefix, number, std::size_t(digits));
        PutSlot(volume.group_names[slot], GROUP_NAME_SIZE, name, GROUP_NAME_SIZE - 1);
    }
    CopyGroupName(buffer, slot);
}

void TKVT::StoreGroupName(char* name)
{
    if (name == nullptr)
        return;
    const int slot = CURRENT_GROUP - 1;
    if (slot < 0 || slot >= GROUP_SLOTS)
        return;
    const std::size_t length = strnlen(name, GROUP_NAME_SIZE);
    bool refused = length >= GROUP_NAME_SIZE; // longer than the slot
    for (int s = 0; s < GROUP_SLOTS && !refused; ++s)
        refused = s != slot && SlotEquals(s, name, length);
    if (refused) {
        CopyGroupName(name, slot);
        return;
    }
    PutSlot(volume.group_names[slot], GROUP_NAME_SIZE, name, length);
}

// ---- Membership by channel -----------------------------------------------------------------------

bool TKVT::CheckCablesForGroup(int& position, int& out)
{
    if (position < 0 || position >= KvtOrderPositions())
        return false;
    out = position;
    ++position;
    return true;
}

void TKVT::GetChannelNameForGroup(int position, char* out) { ChannelText(ChannelOfNumber(OrderEntry(position)), out); }

int TKVT::GetTagForChannel(char* text)
{
    if (text == nullptr)
        return 0;
    char candidate[KVT_CHANNEL_TEXT_SIZE];
    for (int p = 0; p < KvtOrderPositions(); ++p) {
        const int32_t k = OrderEntry(p);
        const Channel c = ChannelOfNumber(k);
        if (c.cable < 0)
            continue;
        ChannelText(c, candidate);
        if (TextEquals(candidate, text))
            return k - 1;
    }
    return 0;
}

bool TKVT::GetIndexOfChannel(char* text, int& ab, int& cable)
{
    if (text == nullptr)
        return false;
    // The name is the text up to its first " [" (the mark the display texts carry); a text
    // without one is a name as it stands. At most a group name's length is looked at.
    const std::size_t length = strnlen(text, GROUP_NAME_SIZE);
    std::size_t n = length;
    for (std::size_t i = 1; i < length; ++i)
        if (text[i] == '[' && text[i - 1] == ' ') {
            n = i - 1;
            break;
        }
    if (n == 0 || n >= CHANNEL_NAME_SIZE)
        return false; // no name, or longer than any channel name
    for (int p = 0; p < KvtOrderPositions(); ++p) {
        const int32_t k = OrderEntry(p);
        const Channel c = ChannelOfNumber(k);
        if (c.cable < 0 || ChannelNameLength(c) != n || std::memcmp(ChannelName(c), text, n) != 0)
            continue;
        if (KvtSingleWire(volume)) {
            ab = c.b ? 1 : 0;
            cable = c.cable + 1;
        } else {
            ab = k - 1;
            cable = k;
        }
        return true;
    }
    return false;
}

bool TKVT::SearchMonFromGroup(int position, char* text, bool& member, bool set, int& rid)
{
    const int32_t k = OrderEntry(position);
    const Channel c = ChannelOfNumber(k);
    const uint32_t groupBit = KvtGroupBit(CURRENT_GROUP);
    // Monitors carry a channel as the bit of its tag; none past the mask's 32 bits.
    const uint32_t channelBit = c.cable >= 0 ? KvtMonitorBitOfTag(k - 1) : 0u;
    if (channelBit != 0) {
        for (int r = std::max(rid, FIRST_NODE_RID); r <= LAST_NODE_RID; ++r) {
            two* m = MonitorOfRid(r);
            if (m == nullptr || (m->channel_mask & channelBit) == 0)
                continue;
            KvtSpeakerText(text, KVT_GROUP_SPEAKER_TEXT_SIZE, *m);
            uint32_t& word = c.b ? m->groups_b : m->groups_a;
            if (set)
                word |= groupBit;
            else
                member = groupBit != 0 && (word & groupBit) != 0;
            rid = r + 1;
            return true;
        }
    }
    rid = FIRST_NODE_RID;
    return false;
}

bool TKVT::SearchSubsFromGroup(int position, char* text, bool& member, bool set, int& rid)
{
    const int32_t k = OrderEntry(position);
    const Channel c = ChannelOfNumber(k);
    const uint32_t groupBit = KvtGroupBit(CURRENT_GROUP);
    const uint32_t channelBit = c.cable >= 0 ? KvtSubBitOfTag(k - 1, volume) : 0u;
    if (channelBit != 0) {
        const int32_t cable = c.cable + 1;
        for (int r = std::max(rid, FIRST_NODE_RID); r <= LAST_NODE_RID; ++r) {
            sub* s = SubwooferOfRid(r);
            if (s == nullptr || (s->channel_mask & channelBit) == 0)
                continue;
            KvtSpeakerText(text, KVT_GROUP_SPEAKER_TEXT_SIZE, *s);
            // The input on the channel's cable is the one meant; none (a mask that disagrees with
            // the inputs): listed, but never a member.
            uint32_t* word = nullptr;
            for (int i = 0; i < SUB_INPUTS && word == nullptr; ++i)
                if (s->input_cable[i] == cable)
                    word = &s->input_groups[i][c.b ? 1 : 0];
            if (set) {
                if (word)
                    *word |= groupBit;
            } else {
                member = word != nullptr && groupBit != 0 && (*word & groupBit) != 0;
            }
            rid = r + 1;
            return true;
        }
    }
    rid = FIRST_NODE_RID;
    return false;
}

void TKVT::AddMonChaFromGroup(int rid, int tag)
{
    if (two* m = MonitorOfRid(rid))
        MonitorWord(*m, tag) |= KvtGroupBit(CURRENT_GROUP);
}

void TKVT::RemoveMonChaFromGroup(int rid, int tag)
{
    if (two* m = MonitorOfRid(rid))
        MonitorWord(*m, tag) &= ~KvtGroupBit(CURRENT_GROUP);
}

namespace {

// The membership word of a subwoofer's channel: the first input on the cable, channel B in
// single-wire mode for an odd tag; nullptr when no input has that cable.
uint32_t* SubwooferWord(sub& s, unsigned cable, int tag)
{
    if (cable == 0 || cable > unsigned(CABLE_SLOTS))
        return nullptr;
    for (auto i = 0; i < SUB_INPUTS; ++i)
        if (s.input_cable[i] == int32_t(cable))
            return &s.input_groups[i][KvtSingleWire(volume) && (tag & 1) ? 1 : 0];
    return nullptr;
}

} // namespace

void TKVT::AddSubChaFromGroup(int rid, unsigned cable, int tag)
{
    sub* s = SubwooferOfRid(rid);
    const uint32_t bit = KvtGroupBit(CURRENT_GROUP);
    uint32_t* word = s && bit ? SubwooferWord(*s, cable, tag) : nullptr;
    if (word == nullptr)
        return;
    *word |= bit;
    ActiveSubInputs(unsigned(rid), int(bit)); // the subwoofer plays the edited group's channels
}

void TKVT::RemoveSubChaFromGroup(int rid, unsigned cable, int tag)
{
    sub* s = SubwooferOfRid(rid);
    const uint32_t bit = KvtGroupBit(CURRENT_GROUP);
    uint32_t* word = s && bit ? SubwooferWord(*s, cable, tag) : nullptr;
    if (word == nullptr)
        return;
    *word &= ~bit;
    ActiveSubInputs(unsigned(rid), int(bit));
}

void TKVT::DefineGroup(int group)
{
    // The newest group takes the members of group slot `group` (one of the groups before it), in
    // every record of the setup.
    const int newest = volume.group_count - 1;
    if (newest < 1 || newest >= GROUP_SLOTS || group < 0 || group >= newest)
        return;
    const uint32_t from = SlotBit(group);
    const uint32_t to = SlotBit(newest);
    ForEachWordOfSetup([&](uint32_t& word) {
        if (word & from)
            word |= to;
    });
}

bool TKVT::CableInUse(unsigned cable)
{
    // Every record counts, online or not: the cable table refuses to remove such a cable too.
    return cable != 0 && cable <= unsigned(INT32_MAX) && KvtCableInUse(int(cable));
}

// ---- Copy, move, delete, cancel ------------------------------------------------------------------

void TKVT::ClearGroupData(int rid, unsigned bits)
{
    const auto clear = [bits](uint32_t& word) { word &= ~uint32_t(bits); };
    if (two* m = MonitorOfRid(rid))
        ForEachWord(*m, clear);
    else if (sub* s = SubwooferOfRid(rid))
        ForEachWord(*s, clear);
}

void TKVT::StoreGroupDataForCancel()
{
    const int slot = CURRENT_GROUP - 1;
    if (slot >= 0 && slot < GROUP_SLOTS)
        PutSlot(TEMP_name, sizeof TEMP_name, volume.group_names[slot], GROUP_NAME_SIZE - 1);
    else
        std::memset(TEMP_name, 0, sizeof TEMP_name);
    TEMP_two_data.clear();
    for (const two& r : two_way)
        TEMP_two_data.push_back({r.serial, r.groups_a, r.groups_b});
    TEMP_three_data.clear();
    for (const three& r : three_way)
        TEMP_three_data.push_back({r.serial, r.groups_a, r.groups_b});
    TEMP_subi_data.clear();
    for (const sub& r : subi) {
        KvtSubGroupWords w{};
        w.serial = r.serial;
        std::memcpy(w.input_groups, r.input_groups, sizeof w.input_groups);
        TEMP_subi_data.push_back(w);
    }
    g_cancelCopyStored = true;
}

namespace {

// The saved words of the record at `index` with `serial`: the entry at the same index when its
// serial matches (the usual case), else the entry with that serial, else none. A record added
// after the copy was taken has no entry and keeps its words.
template <class W>
const W* SavedWords(const std::vector<W>& saved, std::size_t index, uint32_t serial)
{
    if (index < saved.size() && saved[index].serial == serial)
        return &saved[index];
    for (const W& w : saved)
        if (w.serial == serial)
            return &w;
    return nullptr;
}

template <class R>
void RestoreMonitors(std::vector<R>& records, const std::vector<KvtMonitorGroupWords>& saved)
{
    for (std::size_t i = 0; i < records.size(); ++i)
        if (const KvtMonitorGroupWords* w = SavedWords(saved, i, records[i].serial)) {
            records[i].groups_a = w->groups_a;
            records[i].groups_b = w->groups_b;
        }
}

} // namespace

void TKVT::RestoreGroupDataForCancel(char* /*unused*/)
{
    if (!g_cancelCopyStored)
        return; // nothing was saved: nothing to go back to
    RestoreMonitors(two_way, TEMP_two_data);
    RestoreMonitors(three_way, TEMP_three_data);
    for (std::size_t i = 0; i < subi.size(); ++i)
        if (const KvtSubGroupWords* w = SavedWords(TEMP_subi_data, i, subi[i].serial))
            std::memcpy(subi[i].input_groups, w->input_groups, sizeof w->input_groups);
    const int slot = CURRENT_GROUP - 1;
    if (slot >= 0 && slot < GROUP_SLOTS)
        PutSlot(volume.group_names[slot], GROUP_NAME_SIZE, TEMP_name, GROUP_NAME_SIZE - 1);
}

void TKVT::CancelGroupCopy()
{
    const int newest = volume.group_count - 1;
    if (newest < 0 || newest >= GROUP_SLOTS)
        return;
    const uint32_t bit = SlotBit(newest);
    ForEachWordOfSetup([bit](uint32_t& word) { word &= ~bit; });
    volume.group_names[newest][0] = 0;
    volume.group_count = newest;
}

void TKVT::DeleteGroup(int group)
{
    // `group` is the 0-based slot. The slot just past the last group is taken too: it is how the
    // group editor drops a group it was adding (the newest group goes, as for any later slot).
    const int count = volume.group_count;
    if (count < 1 || count > GROUP_SLOTS || group < 0 || group > count)
        return;
    for (int a = group + 1; a <= count - 1; ++a) {
        PutSlot(volume.group_names[a - 1], GROUP_NAME_SIZE, volume.group_names[a], GROUP_NAME_SIZE - 1);
        const uint32_t lower = SlotBit(a - 1);
        const uint32_t upper = SlotBit(a);
        ForEachWordOfSetup([&](uint32_t& word) {
            word &= ~lower;
            if (word & upper)
                word |= lower;
        });
    }
    const uint32_t last = SlotBit(count - 1);
    ForEachWordOfSetup([last](uint32_t& word) { word &= ~last; });
    volume.group_names[count - 1][0] = 0;
    volume.group_count = count - 1;
    ACTIVE_GROUP = 1;
}

void TKVT::SwapGroup(int to, int from)
{
    const int count = volume.group_count;
    if (count < 1 || count > GROUP_SLOTS || to < 0 || to >= count || from < 0 || from >= count)
        return;
    char kept[GROUP_NAME_SIZE];
    PutSlot(kept, sizeof kept, volume.group_names[from], GROUP_NAME_SIZE - 1);
    const int step = to > from ? 1 : -1;
    for (int s = from; s != to; s += step) {
        // The neighbour at s + step moves into slot s, and the two bits trade places.
        PutSlot(volume.group_names[s], GROUP_NAME_SIZE, volume.group_names[s + step], GROUP_NAME_SIZE - 1);
        const uint32_t here = SlotBit(s);
        const uint32_t next = SlotBit(s + step);
        ForEachWordOfSetup([&](uint32_t& word) {
            const bool h = word & here;
            const bool n = word & next;
            if (h != n)
                word ^= here | next;
        });
    }
    PutSlot(volume.group_names[to], GROUP_NAME_SIZE, kept, GROUP_NAME_SIZE - 1);
    SETUPS_CHANGEDED = true;
}

// ---- Channel order -------------------------------------------------------------------------------

bool TKVT::GetChannelsInOrder(char* out, int& position)
{
    if (position < 0)
        return false;
    if (position == 0)
        std::fill(std::begin(g_originalOrderListed), std::end(g_originalOrderListed), false);
    const int positions = KvtOrderPositions();
    while (position < positions) {
        const int p = position;
        ORIGINAL_ORDER[p] = volume.channel_order[p];
        g_originalOrderListed[p] = true;
        ++position;
        if (volume.channel_order[p] != 0) {
            GetChannelNameForGroup(p, out);
            return true;
        }
    }
    return false;
}

void TKVT::GetChannelNameForOrder(int tag, char* out) { ChannelText(ChannelOfTag(tag), out); }

void TKVT::UpdateOrder(char* text, int position)
{
    const int positions = KvtOrderPositions();
    if (text == nullptr || text[0] == 0 || position < 0 || position >= positions)
        return;
    char candidate[KVT_CHANNEL_TEXT_SIZE];
    for (int t = 0; t < positions; ++t) {
        ChannelText(ChannelOfTag(t), candidate);
        if (TextEquals(candidate, text)) {
            volume.channel_order[position] = t + 1;
            return;
        }
    }
}

void TKVT::ChannelOrderSave(bool keep) { CHANNEL_ORDER_SAVE = keep; }

void TKVT::CheckChannelOrderForClosing()
{
    if (CHANNEL_ORDER_SAVE) {
        SETUPS_CHANGEDED = true;
        return;
    }
    // Only the positions the page listed are taken back: the others were never saved.
    const int positions = KvtOrderPositions();
    for (int p = 0; p < positions; ++p)
        if (g_originalOrderListed[p])
            volume.channel_order[p] = ORIGINAL_ORDER[p];
}
