// Loudspeaker inputs and channel assignment.
#include "Inputs.h"

#include "Cables.h"
#include "ChannelBits.h"
#include "Commands.h"
#include "Discovery.h"
#include "Frames.h"
#include "Groups.h"
#include "KVTProtocol.h"
#include "TKVT.h"

#include <algorithm>
#include <cstring>

// SetMonitorInputs and SetSubwooferInputs write this table. ActiveSubInputs sends states without
// recording them here, so an entry can differ from what the loudspeaker was last sent.
int32_t LS_SM_CHA[NODE_TABLE_SIZE][SUB_INPUTS] = {};
bool added[NODE_TABLE_SIZE] = {};
// The three flags are the resume point of SearchLoudspeakersWithChannel between calls: the caller
// raises the first one and the search moves it on. The wizard's node walks use SUB_SEARCH too, so
// one kind of walk must not start in the middle of the other.
bool SUB_SEARCH = false;
bool TWO_WAY_SEARCH = false;
bool THREE_WAY_SEARCH = false;

namespace {

constexpr int kLfeInput = SUB_INPUTS - 1; // input 4, the LFE input
constexpr uint8_t kLfeOnA = 7; // LFE_CH4A: the LFE comes on a channel A
constexpr uint8_t kLfeOnB = 8; // LFE_CH4B: on a channel B
constexpr int kMonitorAnalog = 4; // a monitor's input selection when it is fed analog

bool Demo() { return DEMO_MODE.load(); }

bool IsInput(int input) { return input >= 0 && input < SUB_INPUTS; }

// Looked up anew on each call because the searches below move CURRENT_ID. Callers test for null,
// which covers a current node of the other kind.
sub* CurrentSub() { return SubwooferOfRid(CURRENT_ID); }
two* CurrentMonitor() { return MonitorOfRid(CURRENT_ID); }

// The group indication that follows a change of a node's input states (the solo area's GroupMode).
void GroupModeAfterInputs(int rid, bool on) { KVT->GroupMode(static_cast<unsigned>(rid), on, false, false); }

template <class R>
void SpeakerTextOf(char* out, std::size_t size, const R& r)
{
    // The precision stops the read at the field size, so a name that fills its whole field without
    // a zero is still printed correctly.
    KvtFormatText(out, size, "%.*s, %.*s, %u", static_cast<int>(strnlen(r.name, NAME_SIZE)), r.name,
                  static_cast<int>(strnlen(r.model, MODEL_SIZE)), r.model, static_cast<unsigned>(r.serial));
}

// The monitor record an id names: a running ID 0..124 through UID, or a record reference whose
// type bit picks the array and whose low 16 bits are the 0-based index.
two* MonitorOfId(int id)
{
    if (id < 0)
        return nullptr;
    if (id <= LAST_NODE_RID)
        return MonitorOfRid(id);
    const std::size_t index = static_cast<std::size_t>(id & REF_INDEX_MASK);
    // The index is compared with the array size because a reference is only a number and may name
    // a record that does not exist. REF_TWO_WAY with index 3 gives two_way[3], or null when there
    // are three records or fewer.
    if ((id & REF_TWO_WAY) != 0)
        return index < two_way.size() ? &two_way[index] : nullptr;
    if ((id & REF_THREE_WAY) != 0)
        return index < three_way.size() ? &three_way[index] : nullptr;
    return nullptr;
}

// The subwoofer record an id names: a running ID 0..126 through UID, or a 0-based index in the
// low 16 bits.
sub* SubOfId(int id)
{
    if (id < 0)
        return nullptr;
    if (id <= SPARE_SUB_RID + 1)
        return SubwooferOfRid(id);
    // Unlike MonitorOfId, no type bit is tested: the low 16 bits of any larger id count as a
    // subwoofer index. Callers must pass subwoofer references only.
    const std::size_t index = static_cast<std::size_t>(id & REF_INDEX_MASK);
    return index < subi.size() ? &subi[index] : nullptr;
}

// The input state of one subwoofer input for a group bit: 1 A on, 2 B on, 3 both, 0 none.
int SubInputState(const sub& s, int input, uint32_t bits)
{
    // `bits` may hold several groups; one shared bit is enough to switch a side on. With word A =
    // 3 and word B = 5, group 1 (bit 1) gives 3, group 2 (bit 2) gives 1 and group 3 (bit 4) gives
    // 2.
    return ((s.input_groups[input][0] & bits) != 0 ? A_ON_B_MUTED : 0) |
        ((s.input_groups[input][1] & bits) != 0 ? A_MUTED_B_ON : 0);
}

// Sends the states of the four inputs of a subwoofer; the states are also returned in `states`.
bool SendSubInputs(int rid, const sub& s, uint32_t bits, int (&states)[SUB_INPUTS])
{
    bool any = false;
    for (int i = 0; i < SUB_INPUTS; ++i) {
        states[i] = SubInputState(s, i, bits);
        any = any || states[i] != 0;
        // The states are worked out for every input even in demo mode or offline, because the
        // callers need them; only the frame depends on the bus. An answer is awaited only after a
        // successful send.
        if (!Demo() && IsOnlineRid(rid)) {
            if (Send_Set_Input(static_cast<uint8_t>(rid), DIGITAL, volume.dual_wire ? 1 : 0,
                               static_cast<uint8_t>(INPUT_1 + i), static_cast<uint8_t>(states[i])) == KVT_SEND_OK)
                Wait_Answer();
        }
    }
    return any;
}

} // namespace

void KvtSpeakerText(char* out, std::size_t size, const two& r) { SpeakerTextOf(out, size, r); }
void KvtSpeakerText(char* out, std::size_t size, const sub& r) { SpeakerTextOf(out, size, r); }

// ---- Record-level assignment -------------------------------------------------------------------------

void KvtSubSetChannel(sub& s, int rid, int input, bool channelB, bool on)
{
    if (!IsInput(input))
        return;
    const int c = s.input_cable[input];
    if (!KvtIsCableSlot(c))
        return;
    // Cleared when switching on as well as off, so a newly taken channel belongs to no group until
    // it is assigned to one.
    s.input_groups[input][channelB ? 1 : 0] = 0;
    const int8_t type = channelB ? KvtChannelTypeB(c) : KvtChannelTypeA(c);
    // input_use holds two bits per input, A before B: input index 2 uses bit 4 for A and bit 5 for
    // B. channel_mask is numbered by cable instead, so the two bits generally differ.
    const uint32_t useBit = KvtMaskBit(2 * input + (channelB ? 1 : 0));
    const uint32_t channelBit = channelB ? KvtSubBitB(c) : KvtSubBitA(c, volume.dual_wire);
    // Switching on a channel of type CHANNEL_UNUSED takes the other branch and releases it, so an
    // unused channel never gains a bit here.
    if (on && type != CHANNEL_UNUSED) {
        s.input_use |= useBit;
        s.channel_mask |= channelBit;
        if (type == CHANNEL_LFE)
            s.lfe_channel = channelB ? kLfeOnB : kLfeOnA;
    } else {
        s.input_use &= ~useBit;
        s.channel_mask &= ~channelBit;
        if (type == CHANNEL_LFE)
            s.lfe_channel = 0;
    }
    // Both calls receive only the running ID and not the new values, so the record has to be
    // complete before them.
    if (!Demo() && IsOnlineRid(rid)) {
        KVT->SendSubBassmanagement(rid);
        KVT->SendSubwooferLFEParameters(rid);
    }
    KVT->CheckBassManagements();
}

void KvtSubClearInput(sub& s, int input)
{
    if (!IsInput(input))
        return;
    const int c = s.input_cable[input];
    if (c == 0)
        return;
    // The bits to release are derived from the cable stored on the input, so this must run before
    // another cable is stored there.
    s.channel_mask &= ~(KvtSubBitA(c, volume.dual_wire) | KvtSubBitB(c));
    s.input_groups[input][0] = 0;
    s.input_groups[input][1] = 0;
    // Drops both sides of this input and anything above the eight defined bits. For input index 1,
    // bits 2 and 3 go, so 0xFF becomes 0xF3.
    s.input_use &= 0xFFu & ~(KvtMaskBit(2 * input) | KvtMaskBit(2 * input + 1));
    s.input_cable[input] = 0;
    if (input == kLfeInput)
        s.lfe_channel = 0;
    // The cable's channels are bass managed only while some subwoofer still takes them.
    KVT->CheckBassManagements();
}

void KvtMonitorSetChannels(two& m, int rid, bool a, bool b)
{
    if (!a)
        m.groups_a = 0;
    if (!b)
        m.groups_b = 0;
    const int c = m.cable;
    // Mask and selection are built from zero and then replace the old values, so bits of a cable
    // the monitor had before do not survive. If both sides are asked for but channel B is unused,
    // the selection is 1 and the mask holds A alone.
    uint32_t mask = 0;
    uint32_t selection = 0;
    if (a && KvtChannelTypeA(c) != CHANNEL_UNUSED) {
        selection = 1;
        mask |= KvtMonitorBitA(c, KvtSingleWire(volume));
    }
    if (b && KvtChannelTypeB(c) != CHANNEL_UNUSED) {
        selection |= 2;
        mask |= KvtMonitorBitB(c);
    }
    m.channel_mask = mask;
    m.input_select = selection;
    if (!Demo() && IsOnlineRid(rid))
        KVT->SendMonitorInput(static_cast<unsigned>(rid), static_cast<int>(selection));
}

// ---- Monitor connection ----------------------------------------------------------------------------

void TKVT::SetMonCable(int c)
{
    // Only the cable number is stored, 0 meaning none. The mask and selection still describe the
    // old cable until SetMonChan is called, so the cable has to be set first.
    two* m = CurrentMonitor();
    if (m != nullptr && c >= 0 && c <= KvtCableCount())
        m->cable = c;
}

int TKVT::GetMonCable()
{
    const two* m = CurrentMonitor();
    return m != nullptr ? m->cable : 0;
}

// An analog monitor has selection 4, whose low two bits are clear, so both this and GetInputB
// report false for it.
bool TKVT::GetInputA()
{
    const two* m = CurrentMonitor();
    return m != nullptr && (m->input_select & 1u) != 0;
}

bool TKVT::GetInputB()
{
    const two* m = CurrentMonitor();
    return m != nullptr && (m->input_select & 2u) != 0;
}

void TKVT::ClearMainMonitorConnections()
{
    if (two* m = CurrentMonitor()) {
        m->input_select = 0;
        m->cable = 0;
    }
}

void TKVT::SetMonChan(bool a, bool b)
{
    if (two* m = CurrentMonitor())
        KvtMonitorSetChannels(*m, CURRENT_ID, a, b);
}

void TKVT::DefineMainDualAnalog()
{
    two* m = CurrentMonitor();
    if (m == nullptr)
        return;
    // One channel per cable, so only channel A is taken. The digital case is served too: the
    // selection is 1 with a digital signal and 4 with an analog one.
    m->channel_mask = KvtMonitorBitA(m->cable, KvtSingleWire(volume));
    m->input_select = volume.digital_signal ? 1u : static_cast<uint32_t>(kMonitorAnalog);
    if (!Demo() && IsOnlineRid(CURRENT_ID))
        SendMonitorInput(static_cast<unsigned>(CURRENT_ID), static_cast<int>(m->input_select));
}

// ---- Subwoofer inputs --------------------------------------------------------------------------------

void TKVT::SetCable(int i, int c)
{
    // Stores the number alone; channel bits, use bits and group words are untouched. An input that
    // already has a cable should go through ClearSubwooferInput first, since afterwards the old
    // cable's bits can no longer be derived.
    sub* s = CurrentSub();
    if (s != nullptr && IsInput(i) && c >= 0 && c <= KvtCableCount())
        s->input_cable[i] = c;
}

int TKVT::GetSubCable(int i)
{
    const sub* s = CurrentSub();
    return s != nullptr && IsInput(i) ? s->input_cable[i] : 0;
}

// Tells whether the cable is already on one of the inputs. This matters because channel_mask has
// one bit per cable channel, not per input: releasing one of two inputs on the same cable would
// clear the bit for both. Cable 0 is excluded as it marks an empty input.
bool TKVT::DubCable(int c)
{
    const sub* s = CurrentSub();
    if (s == nullptr || c == 0)
        return false;
    return std::find(std::begin(s->input_cable), std::end(s->input_cable), c) != std::end(s->input_cable);
}

// True when an LFE channel would land on one of the first three inputs. Input index 3 always gives
// false, being the LFE input itself.
bool TKVT::LFEInput(int c, int i)
{
    return i >= 0 && i < kLfeInput && (KvtChannelTypeA(c) == CHANNEL_LFE || KvtChannelTypeB(c) == CHANNEL_LFE);
}

void TKVT::CheckInput1(bool& useA, bool& useB, bool& typeA, bool& typeB, char* nameA, char* nameB, int c, int i)
{
    const sub* s = CurrentSub();
    const bool known = s != nullptr && IsInput(i);
    useA = known && (s->input_use & KvtMaskBit(2 * i)) != 0;
    typeA = KvtChannelTypeA(c) != CHANNEL_UNUSED;
    KvtCopyText(nameA, CHANNEL_NAME_SIZE, KvtChannelNameA(c));
    // Here the three B outputs are left unwritten, so the caller must give them values beforehand.
    if (!volume.digital_signal && volume.dual_wire)
        return;
    useB = known && (s->input_use & KvtMaskBit(2 * i + 1)) != 0;
    typeB = KvtChannelTypeB(c) != CHANNEL_UNUSED;
    KvtCopyText(nameB, CHANNEL_NAME_SIZE, KvtChannelNameB(c));
}

void TKVT::ToggleSubwooferInput(bool left, bool on, int i)
{
    INPUT_EDITED = true;
    if (left)
        SetSubLeftChan(i, on);
    else
        SetSubRightChan(i, on);
}

void TKVT::SetSubLeftChan(int i, bool on)
{
    if (sub* s = CurrentSub())
        KvtSubSetChannel(*s, CURRENT_ID, i, false, on);
}

void TKVT::SetSubRightChan(int i, bool on)
{
    if (sub* s = CurrentSub())
        KvtSubSetChannel(*s, CURRENT_ID, i, true, on);
}

void TKVT::ClearSubwooferInput(int i)
{
    if (sub* s = CurrentSub())
        KvtSubClearInput(*s, i);
}

void TKVT::Set_Daisy(bool on)
{
    sub* s = CurrentSub();
    if (s == nullptr)
        return;
    s->daisy_chain = on;
    if (!Demo() && IsOnlineRid(CURRENT_ID))
        SendSubwooferDaisyChain(CURRENT_ID);
}

bool TKVT::Get_Daisy()
{
    const sub* s = CurrentSub();
    return s != nullptr && s->daisy_chain;
}

// ---- Input states for a group ------------------------------------------------------------------------

void TKVT::SetMonitorInputs(int rid, int g)
{
    two* m = IsNodeRid(rid) ? MonitorOfRid(rid) : nullptr;
    if (m == nullptr)
        return;
    // A group number outside 1..32 gives bit 0, which matches no word, so the state becomes 0.
    const uint32_t bit = KvtGroupBit(g);
    int state = LS_SM_CHA[rid][0];
    if (m->input_select <= 3) {
        // The stored selection only tells digital from analog; the group words decide what plays.
        // With groups_a = 3 and groups_b = 5, group 3 (bit 4) gives state 2, channel B alone.
        state = ((m->groups_a & bit) != 0 ? 1 : 0) + ((m->groups_b & bit) != 0 ? 2 : 0);
        LS_SM_CHA[rid][0] = state;
        SendMonitorInput(static_cast<unsigned>(rid), state);
    } else if (m->input_select == static_cast<uint32_t>(kMonitorAnalog)) {
        state = (m->groups_a & bit) != 0 ? kMonitorAnalog : 0;
        LS_SM_CHA[rid][0] = state;
        SendMonitorInput(static_cast<unsigned>(rid), state);
    }
    GroupModeAfterInputs(rid, state != 0);
}

void TKVT::SetSubwooferInputs(int rid)
{
    if (!IsOnlineRid(rid))
        return;
    const sub* s = SubwooferOfRid(rid);
    if (s == nullptr)
        return;
    int states[SUB_INPUTS] = {};
    const bool any = SendSubInputs(rid, *s, KvtGroupBit(ACTIVE_GROUP), states);
    std::copy(std::begin(states), std::end(states), LS_SM_CHA[rid]);
    GroupModeAfterInputs(rid, any);
}

// Takes a ready mask instead of a group number, so it can cover several groups at once. A negative
// running ID turns into a large unsigned value and is refused by the range test.
void TKVT::ActiveSubInputs(unsigned int rid, int bits)
{
    if (rid > static_cast<unsigned>(LAST_NODE_RID))
        return;
    const int r = static_cast<int>(rid);
    const sub* s = SubwooferOfRid(r);
    if (s == nullptr)
        return;
    int states[SUB_INPUTS] = {};
    const bool any = SendSubInputs(r, *s, static_cast<uint32_t>(bits), states);
    GroupModeAfterInputs(r, any);
}

// ---- Channel texts and listings ----------------------------------------------------------------------

void TKVT::GetMonitorChannelData(int id, char* out)
{
    if (out == nullptr)
        return;
    out[0] = '\0';
    const two* m = MonitorOfId(id);
    if (m != nullptr) {
        const int c = m->cable;
        const uint32_t s = m->input_select;
        if (KvtSingleWire(volume)) {
            if (s == 3)
                KvtFormatText(out, KVT_TABLE_TEXT_SIZE, "%s, %s", KvtChannelNameA(c), KvtChannelNameB(c));
            else if (s == 2)
                KvtCopyText(out, KVT_TABLE_TEXT_SIZE, KvtChannelNameB(c));
            else if (s == 1)
                KvtCopyText(out, KVT_TABLE_TEXT_SIZE, KvtChannelNameA(c));
        } else if ((s & 1u) != 0 || (s & 4u) != 0) {
            KvtCopyText(out, KVT_TABLE_TEXT_SIZE, KvtChannelNameA(c));
        }
    }
    // Catches every case that left the text empty: no record, no selection, or a channel without a
    // name.
    if (out[0] == '\0')
        KvtCopyText(out, KVT_TABLE_TEXT_SIZE, "-");
}

void TKVT::GetSubwooferChannelData(int id, char* out)
{
    if (out == nullptr)
        return;
    out[0] = '\0';
    const sub* s = SubOfId(id);
    if (s != nullptr) {
        const bool single = KvtSingleWire(volume);
        std::size_t used = 0;
        auto append = [&](const char* name) {
            // Skipping empty names avoids a separator with nothing after it.
            if (name[0] == '\0' || used + 1 >= KVT_TABLE_TEXT_SIZE)
                return;
            if (used > 0) {
                KvtCopyText(out + used, KVT_TABLE_TEXT_SIZE - used, ", ");
                // The length is measured again because the copy may have been cut at the end of
                // the buffer.
                used += std::strlen(out + used);
            }
            KvtCopyText(out + used, KVT_TABLE_TEXT_SIZE - used, name);
            used += std::strlen(out + used);
        };
        for (int i = 0; i < SUB_INPUTS; ++i) {
            const int c = s->input_cable[i];
            if ((s->input_use & KvtMaskBit(2 * i)) != 0)
                append(KvtChannelNameA(c));
            if (single && (s->input_use & KvtMaskBit(2 * i + 1)) != 0)
                append(KvtChannelNameB(c));
        }
    }
    if (out[0] == '\0')
        KvtCopyText(out, KVT_TABLE_TEXT_SIZE, "-None-");
}

bool TKVT::SearchSubwoofers(int& rid, char* text, char* channels)
{
    for (int r = std::max(rid, FIRST_NODE_RID); r <= LAST_NODE_RID; ++r) {
        const sub* s = SubwooferOfRid(r);
        if (s == nullptr)
            continue;
        CURRENT_ID = r;
        KvtSpeakerText(text, KVT_TABLE_TEXT_SIZE, *s);
        GetSubwooferChannelData(r, channels);
        // `rid` stays on the hit, so the caller must add one before the next call or the same
        // subwoofer is found again. SearchLoudspeakersWithChannel, in contrast, returns the next
        // ID itself.
        rid = r;
        return true;
    }
    return false;
}

bool TKVT::SearchLoudspeakersWithChannel(int& rid, int bit, char* text)
{
    // `bit` is the channel's tag; each kind of record is tested with its own numbering of it.
    const uint32_t subBit = KvtSubBitOfTag(bit, volume);
    const uint32_t monitorBit = KvtMonitorBitOfTag(bit);
    // A hit on the last running ID returns a `rid` beyond the table; the next call then skips the
    // inner loop and goes straight to the next stage.
    int r = std::max(rid, FIRST_NODE_RID);
    for (;;) {
        int32_t stage = 0;
        if (SUB_SEARCH)
            stage = REF_SUBWOOFER;
        else if (TWO_WAY_SEARCH)
            stage = REF_TWO_WAY;
        else if (THREE_WAY_SEARCH)
            stage = REF_THREE_WAY;
        else
            return false;
        for (; r <= LAST_NODE_RID; ++r) {
            bool hit = false;
            if (stage == REF_SUBWOOFER) {
                const sub* s = SubwooferOfRid(r);
                hit = s != nullptr && (s->channel_mask & subBit) != 0;
                if (hit)
                    KvtSpeakerText(text, KVT_TABLE_TEXT_SIZE, *s);
            } else {
                const two* m = stage == REF_TWO_WAY ? TwoWayOfRid(r) : ThreeWayOfRid(r);
                hit = m != nullptr && (m->channel_mask & monitorBit) != 0;
                if (hit)
                    KvtSpeakerText(text, KVT_TABLE_TEXT_SIZE, *m);
            }
            if (hit) {
                CURRENT_ID = r;
                rid = r + 1;
                return true;
            }
        }
        if (stage == REF_SUBWOOFER) {
            SUB_SEARCH = false;
            TWO_WAY_SEARCH = true;
        } else if (stage == REF_TWO_WAY) {
            TWO_WAY_SEARCH = false;
            THREE_WAY_SEARCH = true;
        } else {
            // With all three flags down, the next pass of the outer loop returns false, which ends
            // the search.
            SUB_SEARCH = TWO_WAY_SEARCH = THREE_WAY_SEARCH = false;
        }
        r = FIRST_NODE_RID;
    }
}

bool TKVT::SearchMains(int& rid, int& pos, char* text, char* channels)
{
    const int positions = KvtOrderPositions();
    if (pos < 0)
        pos = 0;
    // `pos` and `rid` together are the place in the listing and must be handed back unchanged. An
    // order entry is a channel number, so entry 5 is looked up as tag 4.
    while (pos < positions) {
        const uint32_t bit = KvtMonitorBitOfTag(volume.channel_order[pos] - 1);
        for (int r = std::max(rid, FIRST_NODE_RID); r <= LAST_NODE_RID; ++r) {
            const two* m = MonitorOfRid(r);
            // A monitor playing two channels matches at two positions; the `added` mark lists it
            // only at the first.
            if (m == nullptr || added[r] || (m->channel_mask & bit) == 0)
                continue;
            CURRENT_ID = r;
            KvtSpeakerText(text, KVT_TABLE_TEXT_SIZE, *m);
            GetMonitorChannelData(r, channels);
            added[r] = true;
            rid = r;
            return true;
        }
        ++pos;
        rid = FIRST_NODE_RID;
    }
    // Monitors that matched no position in the order come last. `channels` is not written for
    // them, so it keeps what the caller had in it.
    for (int r = std::max(rid, FIRST_NODE_RID); r <= LAST_NODE_RID; ++r) {
        const two* m = MonitorOfRid(r);
        if (m == nullptr || added[r])
            continue;
        CURRENT_ID = r;
        KvtSpeakerText(text, KVT_TABLE_TEXT_SIZE, *m);
        added[r] = true;
        rid = r;
        return true;
    }
    return false;
}

// Needed before each new SearchMains listing, otherwise monitors marked by the previous one are
// left out.
void TKVT::ClearAddedTable() { std::fill(std::begin(added), std::end(added), false); }
