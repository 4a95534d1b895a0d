// Cables and channels.
#include "Cables.h"

#include "ChannelBits.h"
#include "Discovery.h"
#include "Inputs.h"
#include "TKVT.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Cable numbers start at 1 and 0 means no cable, while the table arrays start at 0, hence the many
// "c - 1". The value may exceed the number of cables in use.
int32_t CURRENT_CABLE = 0;

// Undo copy of the cable being defined. DefineAudioCable fills the names, GetChannelType the
// types, marks and order; CancelCableDefinition writes them back.
char TEMP_CHANNEL_A_NAME[32] = {};
char TEMP_CHANNEL_B_NAME[32] = {};
int8_t TEMP_CHANNEL_A_TYPE = 0;
int8_t TEMP_CHANNEL_B_TYPE = 0;
bool TEMP_CHANNEL_A_BM = false;
bool TEMP_CHANNEL_B_BM = false;
int32_t TEMP_CHANNEL_ORDER[CHANNEL_ORDER_SLOTS] = {};

bool ADD_CABLE = false;
bool EDIT_CABLE = false;
bool CABLE_EDITED = false;
bool ADD_GROUP = false;
bool EDIT_GROUP = false;
bool COPY_GROUP = false;
bool GROUP_EDITED = false;
bool INPUT_EDITED = false;
bool CAN_SHOW_MAIN = false;
bool IN_SYSTEM_SETUP = false;
bool TERMINATED = false;

static_assert(sizeof(TEMP_CHANNEL_A_NAME) >= CHANNEL_NAME_SIZE);
// Keeps loops that run to CABLE_MAX or CABLE_CLEAR_SLOTS inside the table arrays.
static_assert(CABLE_MAX <= CABLE_SLOTS && CABLE_CLEAR_SLOTS <= CABLE_SLOTS);

// ---- Bounded views ---------------------------------------------------------------------------------

int KvtCableCount() { return std::clamp<int32_t>(volume.cable_total, 0, CABLE_SLOTS); }

// Single wire carries two channels per cable, so 3 cables use 6 positions; otherwise they use 3.
// The cap keeps callers inside channel_order.
int KvtOrderPositions()
{
    const int cables = KvtCableCount();
    return std::min(KvtSingleWire(volume) ? 2 * cables : cables, CHANNEL_ORDER_SLOTS);
}

// A number without a slot reads as unused, so callers may pass 0 for "no current cable".
int8_t KvtChannelTypeA(int cable) { return KvtIsCableSlot(cable) ? volume.channel_type_a[cable - 1] : CHANNEL_UNUSED; }
int8_t KvtChannelTypeB(int cable) { return KvtIsCableSlot(cable) ? volume.channel_type_b[cable - 1] : CHANNEL_UNUSED; }

namespace {

// A name slot as a C string: the slot's last byte is kept 0 by every writer and by the reader of
// setup files, but the copy never trusts that.
const char* SlotText(const char (&slot)[CHANNEL_NAME_SIZE]) { return slot[CHANNEL_NAME_SIZE - 1] == '\0' ? slot : ""; }

} // namespace

const char* KvtChannelNameA(int cable)
{
    return KvtIsCableSlot(cable) ? SlotText(volume.channel_names_a[cable - 1]) : "";
}
const char* KvtChannelNameB(int cable)
{
    return KvtIsCableSlot(cable) ? SlotText(volume.channel_names_b[cable - 1]) : "";
}

bool KvtCableInUse(int cable)
{
    // Answered before the search, because records that hold 0 would otherwise make "no cable"
    // count as used.
    if (cable == 0)
        return false;
    for (const two& m : two_way)
        if (m.cable == cable)
            return true;
    for (const three& m : three_way)
        if (m.cable == cable)
            return true;
    for (const sub& s : subi)
        for (int32_t c : s.input_cable)
            if (c == cable)
                return true;
    return false;
}

// ---- Clearing the cable table -----------------------------------------------------------------------

void KvtClearCableSlot(int index)
{
    // Takes the array index, not the cable number: cable 3 is slot 2.
    if (index < 0 || index >= CABLE_SLOTS)
        return;
    std::memset(volume.channel_names_a[index], 0, CHANNEL_NAME_SIZE);
    std::memset(volume.channel_names_b[index], 0, CHANNEL_NAME_SIZE);
    volume.channel_type_a[index] = CHANNEL_UNUSED;
    volume.channel_type_b[index] = CHANNEL_UNUSED;
    volume.bass_managed_a[index] = false;
    volume.bass_managed_b[index] = false;
}

void KvtClearCableTable()
{
    // channel_order and cables_added keep their values here; AddNewCable zeroes the order when it
    // starts from an empty table.
    volume.cable_total = 0;
    for (int i = 0; i < CABLE_CLEAR_SLOTS; ++i)
        KvtClearCableSlot(i);
    for (auto& name : volume.group_names)
        name[0] = '\0';
}

// ---- Bounded texts ---------------------------------------------------------------------------------

namespace {

// Length of the longest prefix of text (len bytes) that does not end inside a UTF-8 character.
std::size_t WholeCharacters(const char* text, std::size_t len)
{
    // Steps back over continuation bytes to the last lead byte, then checks that all the bytes the
    // lead announces are present. For 'a' 0xC3 with len 2, the lead needs 2 bytes and has 1, so
    // the result is 1 and the half character is dropped.
    std::size_t start = len;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start; // continuation bytes of the last character
    // Nothing but continuation bytes (or no bytes): there is no lead byte to judge by, so the
    // length stays.
    if (start == 0)
        return len;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    std::size_t need = 1;
    if ((lead & 0xE0) == 0xC0)
        need = 2;
    else if ((lead & 0xF0) == 0xE0)
        need = 3;
    else if ((lead & 0xF8) == 0xF0)
        need = 4;
    return len - (start - 1) >= need ? len : start - 1;
}

} // namespace

void KvtCopyText(char* dst, std::size_t size, const char* src)
{
    if (dst == nullptr || size == 0)
        return;
    if (src == nullptr)
        src = "";
    // The search stops at size bytes, so a result equal to size means the text and its NUL do not
    // fit. The text is then cut to size - 1 bytes or fewer, never through a UTF-8 character whose
    // lead byte is present.
    std::size_t len = strnlen(src, size);
    if (len >= size)
        len = WholeCharacters(src, size - 1);
    // memmove, not memcpy, so src and dst may overlap.
    std::memmove(dst, src, len);
    dst[len] = '\0';
}

void KvtFormatText(char* dst, std::size_t size, const char* format, ...)
{
    if (dst == nullptr || size == 0)
        return;
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the whole text would need, so n >= size means it was cut at
    // size - 1 bytes, possibly inside a character; the last step trims that.
    const int n = std::vsnprintf(dst, size, format, args);
    va_end(args);
    // A formatting error leaves an empty string rather than whatever was partly written.
    if (n < 0) {
        dst[0] = '\0';
        return;
    }
    if (static_cast<std::size_t>(n) >= size)
        dst[WholeCharacters(dst, size - 1)] = '\0';
}

namespace {

// ---- The cable table -------------------------------------------------------------------------------

bool SingleWire() { return KvtSingleWire(volume); }

// The current cable when it has a slot, else 0.
int CurrentSlotCable() { return KvtIsCableSlot(CURRENT_CABLE) ? CURRENT_CABLE : 0; }

// The current cable when it is one of the cables in use, else 0.
int CurrentCable()
{
    // Stricter than CurrentSlotCable: CURRENT_CABLE can point at a slot past the last cable in
    // use, which must not be edited.
    const int c = CurrentSlotCable();
    return c >= 1 && c <= KvtCableCount() ? c : 0;
}

// Stores a name in a slot when it fits (at most CHANNEL_NAME_SIZE - 1 bytes); the rest of the
// slot is cleared. A name that does not fit is not stored: false.
bool StoreName(char (&slot)[CHANNEL_NAME_SIZE], const char* name)
{
    const std::size_t len = strnlen(name, CHANNEL_NAME_SIZE);
    if (len >= CHANNEL_NAME_SIZE)
        return false;
    // The slot is zeroed before the copy, so name must not point into the slot itself.
    std::memset(slot, 0, sizeof slot);
    std::memcpy(slot, name, len);
    return true;
}

// Removes entry `value` from the first `positions` positions of the order: later entries move one
// place forward, the last position taking the value of the next slot (0 past the end of the
// order). Nothing moves when the value is absent.
void RemoveFromOrder(int32_t value, int positions)
{
    positions = std::clamp(positions, 0, CHANNEL_ORDER_SLOTS);
    int32_t* order = volume.channel_order;
    for (int p = 0; p < positions; ++p) {
        if (order[p] != value)
            continue;
        // With 4 positions holding 3, 1, 2, 4 and a 0 after them, removing 1 gives 3, 2, 4, 0.
        // Only the first match is removed.
        for (int q = p; q < positions; ++q)
            order[q] = q + 1 < CHANNEL_ORDER_SLOTS ? order[q + 1] : 0;
        return;
    }
}

// Lowers by one every entry above `value` in the first `positions` positions.
void LowerOrderAbove(int32_t value, int positions)
{
    // Closes the gap in the numbering after a channel is gone: with value 2, the order 1, 3, 4
    // becomes 1, 2, 3. Call it after RemoveFromOrder; earlier, value + 1 would drop onto the entry
    // still waiting to be removed.
    positions = std::clamp(positions, 0, CHANNEL_ORDER_SLOTS);
    for (int p = 0; p < positions; ++p)
        if (volume.channel_order[p] > value)
            --volume.channel_order[p];
}

// Puts channel number k at `position` of the order when the position exists.
void PutInOrder(int position, int32_t k)
{
    if (position >= 0 && position < CHANNEL_ORDER_SLOTS)
        volume.channel_order[position] = k;
}

// Puts the channels of cable c at their own positions of the order: channel k at position k - 1.
void PutCableInOwnPlaces(int c)
{
    // Cable 3 on single wire puts channels 5 and 6 at positions 4 and 5; otherwise channel 3 goes
    // to position 2.
    if (SingleWire()) {
        PutInOrder(2 * c - 2, 2 * c - 1);
        PutInOrder(2 * c - 1, 2 * c);
    } else {
        PutInOrder(c - 1, c);
    }
}

// ---- Loudspeakers on a channel -----------------------------------------------------------------------

// The channel of one side of a cable.
struct Side {
    bool b; // channel B
    uint8_t lfeCode; // LFE channel code of the side on input 4
};
// The two codes differ so that a subwoofer's lfe_channel tells which side its LFE came on; a
// change on one side then leaves an LFE from the other side alone.
constexpr Side kSideA{false, 7};
constexpr Side kSideB{true, 8};

// Applies the type of one side of cable c to every loudspeaker record connected to it (online
// ones are also sent their new settings) and returns the side's bass-managed mark.
bool ApplyChannelType(int c, Side side)
{
    // The type is read from the cable table, so it must be stored there before this call.
    // ChangeType only stores it; SetChannelNames is what brings it to the loudspeakers.
    const int8_t type = side.b ? KvtChannelTypeB(c) : KvtChannelTypeA(c);
    constexpr int kLfeInput = SUB_INPUTS - 1;

    for (sub& s : subi) {
        // A rid of 0 means there is nobody to send to: the record is still changed, but no message
        // goes out.
        const int rid = RidOfSerial(s.serial);
        if (type == CHANNEL_LFE) {
            // Inputs 1-3 cannot take an LFE channel; input 4 takes it as its LFE.
            bool cleared = false;
            for (int i = 0; i < kLfeInput; ++i) {
                if (s.input_cable[i] == c) {
                    KvtSubClearInput(s, i);
                    cleared = true;
                }
            }
            // Sent once after the loop, however many of the inputs were cleared.
            if (cleared && rid != 0)
                KVT->SendSubBassmanagement(rid);
            if (s.input_cable[kLfeInput] == c) {
                s.lfe_channel = side.lfeCode;
                if (rid != 0)
                    KVT->SendSubwooferLFEParameters(rid);
            }
            continue;
        }
        // Unused or normal: an LFE that came on this side goes away.
        if (s.input_cable[kLfeInput] == c && s.lfe_channel == side.lfeCode) {
            s.lfe_channel = 0;
            if (rid != 0)
                KVT->SendSubwooferLFEParameters(rid);
        }
        if (type == CHANNEL_UNUSED) {
            // One subwoofer can have the same cable on several inputs, so each match drops this
            // side.
            for (int i = 0; i < SUB_INPUTS; ++i)
                if (s.input_cable[i] == c)
                    KvtSubSetChannel(s, rid, i, side.b, false);
        }
    }

    if (type == CHANNEL_NORMAL) {
        // The bass-managed mark is derived, not set by hand: a normal channel carries it as soon
        // as one subwoofer record has the channel's bit in its mask.
        const uint32_t bit = side.b ? KvtSubBitB(c) : KvtSubBitA(c, volume.dual_wire);
        for (const sub& s : subi)
            if ((s.channel_mask & bit) != 0)
                return true;
        return false;
    }
    if (type == CHANNEL_UNUSED) {
        // Every monitor on the cable lets this side go.
        auto release = [&](two& m) {
            if (m.cable != c)
                return;
            const bool a = (m.input_select & 1u) != 0;
            const bool b = (m.input_select & 2u) != 0;
            // Bit 0 of input_select is channel A and bit 1 is channel B. The other side keeps its
            // state: releasing B from a monitor with input_select 3 passes (true, false).
            KvtMonitorSetChannels(m, RidOfSerial(m.serial), side.b ? a : false, side.b ? false : b);
        };
        for (two& m : two_way)
            release(m);
        // A three binds to the lambda's two&, so both record kinds share one release rule.
        for (three& m : three_way)
            release(m);
    }
    return false;
}

// The order update of a type change of channel k, searched over `positions` positions.
void UpdateOrderForType(int8_t oldType, int8_t newType, int32_t k, int positions)
{
    positions = std::clamp(positions, 0, CHANNEL_ORDER_SLOTS);
    // A channel coming into use takes the first free position, not its old one: with 1, 2, 3 in
    // order, making channel 1 unused gives 2, 3, 0, and making it normal again gives 2, 3, 1. A
    // change between normal and LFE leaves the order alone.
    if (oldType == CHANNEL_UNUSED && newType != CHANNEL_UNUSED) {
        for (int p = 0; p < positions; ++p) {
            if (volume.channel_order[p] == 0) {
                volume.channel_order[p] = k;
                break;
            }
        }
    } else if (newType == CHANNEL_UNUSED && KvtCableCount() > 0) {
        RemoveFromOrder(k, positions);
    }
}

// A subwoofer on cable c at one of inputs 1-3, which cannot take an LFE channel.
bool SubwooferTakesLfeElsewhere(int c)
{
    for (const sub& s : subi)
        for (int i = 0; i < SUB_INPUTS - 1; ++i)
            if (s.input_cable[i] == c)
                return true;
    return false;
}

// Stores a new type for one side of the current cable in the table and the order; loudspeaker
// records stay as they are until SetChannelNames. The result is a warning, not a success flag:
// true means the type was stored as LFE although a subwoofer has the cable on one of inputs 1-3,
// false means no such conflict or a request that was ignored.
bool ChangeType(char t, Side side)
{
    const int c = CurrentCable();
    if (c == 0 || t < CHANNEL_UNUSED || t > CHANNEL_LFE)
        return false;
    const int8_t type = static_cast<int8_t>(t);
    // A reference into the table, so the order update below must run while it still holds the old
    // type.
    int8_t& stored = side.b ? volume.channel_type_b[c - 1] : volume.channel_type_a[c - 1];
    const int cables = KvtCableCount();
    const int32_t k = side.b ? KvtChannelNumberB(c) : KvtChannelNumberA(c, SingleWire());
    const int positions = side.b ? 2 * cables : (SingleWire() ? 2 * cables : cables);

    UpdateOrderForType(stored, type, k, positions);
    stored = type;
    // Looked up now, before SetChannelNames applies the LFE type and clears those inputs.
    const bool lfeConflict = type == CHANNEL_LFE && SubwooferTakesLfeElsewhere(c);
    (side.b ? volume.bass_managed_b : volume.bass_managed_a)[c - 1] = false;
    CABLE_EDITED = true;
    return lfeConflict;
}

// The mark of a channel in the tables.
const char* Mark(bool bassManaged, int8_t type)
{
    // Bass management outranks the type, so a bass-managed channel shows "BM" whatever its type.
    if (bassManaged)
        return "BM";
    if (type == CHANNEL_UNUSED)
        return "x";
    if (type == CHANNEL_LFE)
        return "LFE";
    return "-";
}

// "name [mark]" of a channel for the result pages ("-" for an unused channel).
void ChannelWithMark(char* out, const char* name, bool bassManaged, int8_t type)
{
    // Unlike Mark, unused is tested first and shown as a bare "-". Inside the brackets "-" stands
    // for a normal channel, as in "Left [-]".
    if (type == CHANNEL_UNUSED) {
        KvtCopyText(out, KVT_TABLE_TEXT_SIZE, "-");
        return;
    }
    const char* mark = bassManaged ? "BM" : type == CHANNEL_LFE ? "LFE" : "-";
    KvtFormatText(out, KVT_TABLE_TEXT_SIZE, "%s [%s]", name, mark);
}

} // namespace

// ---- Cable pages -------------------------------------------------------------------------------------

int TKVT::GetCurrentCable() { return CURRENT_CABLE; }

void TKVT::SetCurrentCable(int c)
{
    // The limit is the slot count, not the number of cables in use; a number outside it is ignored
    // and the current cable stays.
    if (c >= 0 && c <= CABLE_SLOTS)
        CURRENT_CABLE = c;
}

void TKVT::ResetCurrentCable() { CURRENT_CABLE = 0; }

void TKVT::ChangeCable(int step)
{
    // Added in 64 bits so that a large step cannot overflow. A step that leaves the range is
    // dropped, not clamped.
    const int64_t c = int64_t(CURRENT_CABLE) + step;
    if (c >= 0 && c <= CABLE_SLOTS)
        CURRENT_CABLE = static_cast<int32_t>(c);
}

int TKVT::DefineCurrentWithTotal()
{
    CURRENT_CABLE = KvtCableCount();
    return CURRENT_CABLE;
}

int TKVT::CableTotal() { return KvtCableCount(); }

bool TKVT::MaxCablesAdded() { return volume.cable_total >= CABLE_MAX; }

void TKVT::AddCable()
{
    // Raises the count only. AddNewCable is the call that also clears the slot, moves to the cable
    // and gives it a place in the order.
    if (volume.cable_total >= 0 && volume.cable_total < CABLE_MAX)
        ++volume.cable_total;
}

void TKVT::RemoveCable()
{
    if (volume.cable_total > 0)
        --volume.cable_total;
    // The current cable goes down independently of the count, and the removed slot keeps its
    // contents.
    if (CURRENT_CABLE > 0)
        --CURRENT_CABLE;
}

int TKVT::CableDefinitionNext()
{
    // Returns 1 when there is no further cable and 0 after a step.
    if (CURRENT_CABLE >= KvtCableCount())
        return 1;
    ++CURRENT_CABLE;
    return 0;
}

int TKVT::CableDefinitionBack()
{
    if (CURRENT_CABLE > 1) {
        --CURRENT_CABLE;
        return 0;
    }
    // From the first cable back there is nothing before it: the current cable becomes 0 and the
    // result tells the signal kind, 1 for digital and 2 for analog.
    CURRENT_CABLE = 0;
    return volume.digital_signal ? 1 : 2;
}

// Adds a cable only when the current one is the last; otherwise it just steps forward. With 3
// cables, a call at cable 1 moves to 2, and a call at cable 3 creates cable 4.
void TKVT::AddNewCable()
{
    const int n = volume.cable_total;
    // Clearing the table leaves old entries in the order, so they go before the first cable is
    // added.
    if (n == 0)
        std::fill(std::begin(volume.channel_order), std::end(volume.channel_order), 0);
    if (CURRENT_CABLE != n) {
        // The page steps on to the next existing cable.
        if (CURRENT_CABLE >= 0 && CURRENT_CABLE < KvtCableCount())
            ++CURRENT_CABLE;
        return;
    }
    if (n < 0 || n >= CABLE_MAX)
        return;
    const int c = n + 1;
    volume.cable_total = c;
    // The counter feeds the default names. A negative value is lifted to 0 first, and at INT32_MAX
    // it stays, so the increment cannot overflow.
    volume.cables_added = std::max<int32_t>(volume.cables_added, 0);
    if (volume.cables_added < INT32_MAX)
        ++volume.cables_added;
    CURRENT_CABLE = c;
    // The slot may still hold a removed cable's data. DefineAudioCable gives defaults only to
    // empty names, so an old name left here would be taken as the new cable's.
    KvtClearCableSlot(c - 1);
    PutCableInOwnPlaces(c);
}

bool TKVT::DefineAudioCable(char* a, char* b)
{
    const int c = CURRENT_CABLE;
    if (c < 1 || c > CABLE_MAX || c > KvtCableCount())
        return false;
    const int i = c - 1;
    // An empty name marks a channel not yet defined; only then are the default name, the normal
    // type and the order position set. An existing channel is just read out.
    if (volume.channel_names_a[i][0] == '\0') {
        // Numbered by cables_added, not by cable: with the counter at 3, removing one of three
        // cables and adding another makes cable 3 with the name "Channel 4A", which does not
        // repeat a default name already given.
        KvtFormatText(volume.channel_names_a[i], CHANNEL_NAME_SIZE, "Channel %dA", volume.cables_added);
        volume.channel_type_a[i] = CHANNEL_NORMAL;
        PutInOrder(SingleWire() ? 2 * c - 2 : c - 1, KvtChannelNumberA(c, SingleWire()));
    }
    if (SingleWire() && volume.channel_names_b[i][0] == '\0') {
        KvtFormatText(volume.channel_names_b[i], CHANNEL_NAME_SIZE, "Channel %dB", volume.cables_added);
        volume.channel_type_b[i] = CHANNEL_NORMAL;
        PutInOrder(2 * c - 1, KvtChannelNumberB(c));
    }
    KvtCopyText(a, CHANNEL_NAME_SIZE, KvtChannelNameA(c));
    KvtCopyText(b, CHANNEL_NAME_SIZE, KvtChannelNameB(c));
    // Taken after the defaults are filled in, so that a cancelled edit has complete names to
    // return to.
    KvtCopyText(TEMP_CHANNEL_A_NAME, sizeof TEMP_CHANNEL_A_NAME, KvtChannelNameA(c));
    KvtCopyText(TEMP_CHANNEL_B_NAME, sizeof TEMP_CHANNEL_B_NAME, KvtChannelNameB(c));
    return true;
}

bool TKVT::GetChannelNames(char* a, char* b)
{
    const int c = CurrentSlotCable();
    KvtCopyText(a, CHANNEL_NAME_SIZE, KvtChannelNameA(c));
    KvtCopyText(b, CHANNEL_NAME_SIZE, KvtChannelNameB(c));
    // The names come from any slot, even one past the last cable; the result says whether the
    // cable is in use.
    return c != 0 && c <= KvtCableCount();
}

// The step that makes a cable edit take effect: it stores the names, then applies the types
// already in the table to the loudspeaker records and refreshes the bass-managed marks. A null or
// empty name keeps the stored one.
void TKVT::SetChannelNames(char* a, char* b)
{
    const int c = CurrentCable();
    if (c == 0)
        return;
    const int i = c - 1;
    // A name that does not fit its slot is not stored; the stored name stays.
    if (a != nullptr && a[0] != '\0')
        StoreName(volume.channel_names_a[i], a);
    if (b != nullptr && b[0] != '\0')
        StoreName(volume.channel_names_b[i], b);

    volume.bass_managed_a[i] = ApplyChannelType(c, kSideA);
    // Side B is its own channel only on single wire; in the other modes its type is not applied.
    if (SingleWire())
        volume.bass_managed_b[i] = ApplyChannelType(c, kSideB);
    CABLE_EDITED = true;
}

void TKVT::GetChannelType(char& a, char& b)
{
    const int c = CurrentSlotCable();
    a = static_cast<char>(KvtChannelTypeA(c));
    b = static_cast<char>(KvtChannelTypeB(c));
    // Reading the types also refreshes the undo copy. Call it before the first type change of an
    // edit; a later call replaces the values that CancelCableDefinition would restore.
    TEMP_CHANNEL_A_TYPE = KvtChannelTypeA(c);
    TEMP_CHANNEL_B_TYPE = KvtChannelTypeB(c);
    TEMP_CHANNEL_A_BM = c != 0 && volume.bass_managed_a[c - 1];
    TEMP_CHANNEL_B_BM = c != 0 && volume.bass_managed_b[c - 1];
    std::copy(std::begin(volume.channel_order), std::end(volume.channel_order), TEMP_CHANNEL_ORDER);
}

bool TKVT::ChangeLeftType(char type) { return ChangeType(type, kSideA); }

bool TKVT::ChangeRightType(char type) { return ChangeType(type, kSideB); }

bool TKVT::CheckDoubleName(char* name)
{
    // An empty name never counts as double; otherwise it would match the empty names of undefined
    // channels.
    if (name == nullptr || name[0] == '\0')
        return false;
    const std::size_t len = strnlen(name, CHANNEL_NAME_SIZE);
    if (len >= CHANNEL_NAME_SIZE)
        return false; // longer than any stored name
    for (int c = 1; c <= CABLE_MAX; ++c) {
        // The current cable is left out so that keeping its own name is not reported as a clash.
        if (c == CURRENT_CABLE)
            continue;
        if (std::strcmp(KvtChannelNameA(c), name) == 0 || std::strcmp(KvtChannelNameB(c), name) == 0)
            return true;
    }
    return false;
}

void TKVT::CancelCableDefinition()
{
    const int c = CurrentSlotCable();
    if (EDIT_CABLE) {
        if (c != 0 && c <= KvtCableCount()) {
            // Types go back before SetChannelNames, since that call reads them from the table when
            // it updates the loudspeakers. It also recomputes the bass-managed marks it applies
            // and sets CABLE_EDITED.
            volume.channel_type_a[c - 1] = TEMP_CHANNEL_A_TYPE;
            volume.channel_type_b[c - 1] = TEMP_CHANNEL_B_TYPE;
            volume.bass_managed_a[c - 1] = TEMP_CHANNEL_A_BM;
            volume.bass_managed_b[c - 1] = TEMP_CHANNEL_B_BM;
            SetChannelNames(TEMP_CHANNEL_A_NAME, TEMP_CHANNEL_B_NAME);
        }
    } else if (c != 0 && c == volume.cable_total) {
        // The cable being added is the last one: it goes again.
        KvtClearCableSlot(c - 1);
        --volume.cable_total;
        CURRENT_CABLE = c - 1;
        // Undoes AddNewCable's increment, so the next cable gets the same default number again.
        if (volume.cables_added > 0)
            --volume.cables_added;
    }
    // Runs for both an edit and an add, and takes back the whole order as GetChannelType last saw
    // it.
    std::copy(std::begin(TEMP_CHANNEL_ORDER), std::end(TEMP_CHANNEL_ORDER), volume.channel_order);
    TERMINATED = false;
}

// Extends prefix in place: "Cable " at cable 3 becomes "Cable 3". The prefix buffer must have room
// for the result, up to 32 bytes with the NUL, and count needs 16 bytes.
void TKVT::GetCableCaptions(char* prefix, char* count, bool& more)
{
    if (prefix != nullptr) {
        char scratch[32];
        const std::size_t len = strnlen(prefix, sizeof scratch);
        if (len < sizeof scratch) {
            // The prefix is both input and output, and snprintf may not read from the buffer it
            // writes to, so it works from a copy.
            std::memcpy(scratch, prefix, len + 1);
            char caption[32];
            const int n = std::snprintf(caption, sizeof caption, "%s%d", scratch, CURRENT_CABLE);
            // A caption that would not fit leaves the prefix as it was.
            if (n > 0 && static_cast<std::size_t>(n) < sizeof caption)
                std::memcpy(prefix, caption, static_cast<std::size_t>(n) + 1);
        }
    }
    if (count != nullptr)
        KvtFormatText(count, 16, "%d/%d", CURRENT_CABLE, KvtCableCount());
    more = volume.cable_total < CABLE_MAX;
}

// ---- Cable table and mode -------------------------------------------------------------------------------

void TKVT::ClearChannel(int index) { KvtClearCableSlot(index); }

// Removes one cable from the middle of the table and renumbers everything that refers to a later
// one: table slots, loudspeaker records, channel masks and the order. A cable number outside those
// in use changes nothing.
void TKVT::ReOrganizeCables(unsigned int cable)
{
    const int total = KvtCableCount();
    if (cable < 1 || cable > static_cast<unsigned>(total))
        return;
    const int n = static_cast<int>(cable);
    // A cable that a loudspeaker still uses stays: removing it would leave that loudspeaker
    // pointing at another cable's channels.
    if (KvtCableInUse(n))
        return;
    const bool single = SingleWire();

    // Later cables move down one slot: with 4 cables and n = 2, slot 2 goes to slot 1 and slot 3
    // to slot 2.
    for (int i = n; i < total; ++i) {
        std::memcpy(volume.channel_names_a[i - 1], volume.channel_names_a[i], CHANNEL_NAME_SIZE);
        std::memcpy(volume.channel_names_b[i - 1], volume.channel_names_b[i], CHANNEL_NAME_SIZE);
        volume.channel_type_a[i - 1] = volume.channel_type_a[i];
        volume.channel_type_b[i - 1] = volume.channel_type_b[i];
        volume.bass_managed_a[i - 1] = volume.bass_managed_a[i];
        volume.bass_managed_b[i - 1] = volume.bass_managed_b[i];
    }
    // After the shift the last slot is a duplicate of the one before it.
    KvtClearCableSlot(total - 1);

    const int monitorBits = KvtMonitorBitsPerCable(single);
    auto renumberMonitor = [&](two& m) {
        // No monitor has cable == n here, as KvtCableInUse has ruled that out. Number and mask
        // change together, because the mask's bits are placed by cable number.
        if (m.cable > n) {
            --m.cable;
            m.channel_mask = KvtMaskWithoutCable(m.channel_mask, n, monitorBits);
        }
    };
    for (two& m : two_way)
        renumberMonitor(m);
    for (three& m : three_way)
        renumberMonitor(m);

    const int subBits = KvtSubBitsPerCable(volume.dual_wire);
    for (sub& s : subi) {
        // A subwoofer has one mask for all its inputs, so the mask is adjusted once per record;
        // doing it for each lowered input would take out bits several times.
        bool lowered = false;
        for (int32_t& c : s.input_cable) {
            if (c > n) {
                --c;
                lowered = true;
            }
        }
        if (lowered)
            s.channel_mask = KvtMaskWithoutCable(s.channel_mask, n, subBits);
    }

    // Must be taken while cable_total still counts the removed cable, or the last positions would
    // be missed.
    const int positions = KvtOrderPositions();
    if (single) {
        // The higher channel goes first, so that the number 2n - 1 is still valid for the second
        // pass. With 3 cables, n = 2 and order 1 to 6, removing 4 gives 1, 2, 3, 4, 5 and removing
        // 3 then gives 1, 2, 3, 4.
        RemoveFromOrder(2 * n, positions);
        LowerOrderAbove(2 * n, positions);
        RemoveFromOrder(2 * n - 1, positions);
        LowerOrderAbove(2 * n - 1, positions);
    } else {
        RemoveFromOrder(n, positions);
        LowerOrderAbove(n, positions);
    }

    volume.cable_total = total - 1;
    if (CURRENT_CABLE > 0)
        --CURRENT_CABLE;
}

void TKVT::ChangeSignalType(bool analog)
{
    volume.digital_signal = !analog;
    // The table is emptied on every call, even when the signal kind stays the same, so all cables
    // must be defined again.
    KvtClearCableTable();
}

void TKVT::AesMode(bool set, bool& on, bool& off)
{
    // With set false this only reports the mode through on and off; with set true they are inputs.
    if (!set) {
        on = volume.dual_wire;
        off = !volume.dual_wire;
        return;
    }
    if (on && !volume.dual_wire)
        volume.dual_wire = true;
    else if (off && volume.dual_wire)
        volume.dual_wire = false;
    // Cleared even when the flags leave the mode as it was.
    KvtClearCableTable();
}

bool TKVT::CheckDigital() { return volume.digital_signal; }

bool TKVT::CheckMode() { return SingleWire(); }

void TKVT::GetAudioStatusStr(char* out)
{
    // Order matters: once single wire is excluded, a signal that is not analog can only be dual
    // wire.
    const char* text = SingleWire() ? "Audio: Digital (Single Wire)"
        : !volume.digital_signal    ? "Audio: Analog"
                                    : "Audio: Digital (Dual Wire)";
    KvtCopyText(out, KVT_TABLE_TEXT_SIZE, text);
}

void TKVT::DefineDefaultChannelOrder()
{
    const int cables = KvtCableCount();
    // Rewrites just the positions of cables in use: 2 cables on single wire give 1, 2, 3, 4.
    // Positions after them keep their contents.
    for (int c = 1; c <= cables; ++c)
        PutCableInOwnPlaces(c);
}

// ---- Texts for tables ------------------------------------------------------------------------------------

bool TKVT::GetAllChannelNames(char* out, unsigned int i)
{
    // i counts from 0. A slot past the last cable still yields its text, and the result false
    // tells the caller that it is not in use.
    if (i >= static_cast<unsigned>(CABLE_SLOTS)) {
        KvtCopyText(out, KVT_TABLE_TEXT_SIZE, "");
        return false;
    }
    const int c = static_cast<int>(i) + 1;
    const char* markA = Mark(volume.bass_managed_a[i], volume.channel_type_a[i]);
    if (SingleWire()) {
        const char* markB = Mark(volume.bass_managed_b[i], volume.channel_type_b[i]);
        KvtFormatText(out, KVT_TABLE_TEXT_SIZE, "%s, %s [%s, %s]", KvtChannelNameA(c), KvtChannelNameB(c), markA,
                      markB);
    } else {
        KvtFormatText(out, KVT_TABLE_TEXT_SIZE, "%s [%s]", KvtChannelNameA(c), markA);
    }
    return c <= KvtCableCount();
}

// Steps through the table one row per call, using CURRENT_CABLE as the index of the next row, so
// start with ResetCurrentCable. With 2 cables, the first two calls return true and the third
// returns false, leaving CURRENT_CABLE at 3.
bool TKVT::GetChannelNamesWithBM(char* a, char* b, int& chA, int& chB)
{
    const int k = CURRENT_CABLE;
    if (k < 0 || k >= CABLE_SLOTS) {
        KvtCopyText(a, KVT_TABLE_TEXT_SIZE, "-");
        KvtCopyText(b, KVT_TABLE_TEXT_SIZE, "-");
        return false;
    }
    const int c = k + 1;
    const bool single = SingleWire();
    ChannelWithMark(a, KvtChannelNameA(c), volume.bass_managed_a[k], volume.channel_type_a[k]);
    // Channel numbers count from 0 here: the second cable on single wire gives chA 2 and chB 3.
    // For an unused channel the caller's variable is not written, so set it beforehand.
    if (volume.channel_type_a[k] != CHANNEL_UNUSED)
        chA = single ? 2 * k : k;
    ChannelWithMark(b, KvtChannelNameB(c), volume.bass_managed_b[k], volume.channel_type_b[k]);
    if (volume.channel_type_b[k] != CHANNEL_UNUSED)
        chB = single ? 2 * k + 1 : 0;
    CURRENT_CABLE = c;
    return CURRENT_CABLE <= KvtCableCount();
}

bool TKVT::GetChannelNamesForCableResult(char* out, unsigned int c)
{
    // c is the cable number from 1, unlike the index GetAllChannelNames takes; 0 gives an empty
    // text.
    if (c < 1 || c > static_cast<unsigned>(CABLE_SLOTS)) {
        KvtCopyText(out, KVT_TABLE_TEXT_SIZE, "");
        return false;
    }
    const int cable = static_cast<int>(c);
    if (SingleWire())
        KvtFormatText(out, KVT_TABLE_TEXT_SIZE, "%s, %s", KvtChannelNameA(cable), KvtChannelNameB(cable));
    else
        KvtCopyText(out, KVT_TABLE_TEXT_SIZE, KvtChannelNameA(cable));
    return cable <= KvtCableCount();
}

// ---- Edit-state flags ------------------------------------------------------------------------------------

void TKVT::StartCableAdd()
{
    ADD_CABLE = true;
    // Add and edit exclude each other; CancelCableDefinition looks at EDIT_CABLE to choose between
    // restoring the cable and removing it.
    EDIT_CABLE = false;
    CABLE_EDITED = false;
    CAN_SHOW_MAIN = false;
    TERMINATED = true;
}

void TKVT::StartCableEdit()
{
    EDIT_CABLE = true;
    ADD_CABLE = false;
    CABLE_EDITED = false;
    CAN_SHOW_MAIN = false;
    TERMINATED = true;
}

bool TKVT::GetCableEdit() { return EDIT_CABLE; }
void TKVT::SetCableEdited(bool edited) { CABLE_EDITED = edited; }
// A cable being added needs saving even when nothing on its page was changed.
bool TKVT::CableSaveNeeded() { return ADD_CABLE || CABLE_EDITED; }

void TKVT::StartGroupAdd()
{
    ADD_GROUP = true;
    // Add, edit and copy exclude one another, so starting one ends the other two and forgets
    // earlier edits.
    EDIT_GROUP = COPY_GROUP = GROUP_EDITED = CAN_SHOW_MAIN = false;
}

void TKVT::StartGroupEdit()
{
    EDIT_GROUP = true;
    ADD_GROUP = COPY_GROUP = GROUP_EDITED = CAN_SHOW_MAIN = false;
}

void TKVT::StartGroupCopy()
{
    COPY_GROUP = true;
    ADD_GROUP = EDIT_GROUP = GROUP_EDITED = CAN_SHOW_MAIN = false;
}

bool TKVT::GetGroupEdit() { return EDIT_GROUP; }
bool TKVT::GroupAdded() { return ADD_GROUP; }
bool TKVT::GroupCopied() { return COPY_GROUP; }
void TKVT::SetGroupEdited() { GROUP_EDITED = true; }
// A plain group edit needs saving only after SetGroupEdited; an added or copied group always does.
bool TKVT::GroupSaveNeeded() { return COPY_GROUP || ADD_GROUP || GROUP_EDITED; }

void TKVT::StartInputEdit()
{
    INPUT_EDITED = false;
    CAN_SHOW_MAIN = false;
    TERMINATED = true;
}

void TKVT::SetInputEdited() { INPUT_EDITED = true; }

// More than a query: when the current ID is an online subwoofer, each call also sends its LFE
// parameters, whether or not an input was edited.
bool TKVT::InputSaveNeeded()
{
    const int rid = CURRENT_ID;
    if (IsOnlineRid(rid) && SubwooferOfRid(rid) != nullptr)
        SendSubwooferLFEParameters(rid);
    return INPUT_EDITED;
}

void TKVT::SetCanShowMain() { CAN_SHOW_MAIN = true; }
void TKVT::ResetCanShowMain() { CAN_SHOW_MAIN = false; }
bool TKVT::GetCanShowMain() { return CAN_SHOW_MAIN; }
void KvtClearCableState() { IN_SYSTEM_SETUP = false; }
void TKVT::SetInSystemSetup() { IN_SYSTEM_SETUP = true; }
void TKVT::ResetInSystemSetup() { IN_SYSTEM_SETUP = false; }
bool TKVT::InSystemSetup() { return IN_SYSTEM_SETUP; }

// ---- Groups ------------------------------------------------------------------------------------------------

void TKVT::RemoveGroup()
{
    // Only the count goes down, and not below 0; the group's name stays in group_names.
    if (volume.group_count > 0)
        --volume.group_count;
}
