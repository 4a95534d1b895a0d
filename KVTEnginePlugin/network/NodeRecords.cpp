// Node records, demo nodes and replacement.
#include "NodeRecords.h"

#include "Commands.h"
#include "Discovery.h"
#include "Frames.h"
#include "TKVT.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---- Engine-wide state -------------------------------------------------------------------------

int32_t DEMO_NODES = 0;
float Max_Tof = 0.0f;

void KvtClearNodeRecordState()
{
    Max_Tof = 0.0f;
    DEMO_NODES = 0;
}

// ---- Look-ups and texts ------------------------------------------------------------------------

namespace {

template <class R>
int FindBySerial(const std::vector<R>& records, uint32_t serial)
{
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].serial == serial)
            return static_cast<int>(i);
    return -1;
}

// Copies a text into a slot, cut to leave room for its NUL; the rest of the slot is cleared.
template <std::size_t N>
void CopyText(char (&slot)[N], const char* text)
{
    std::memset(slot, 0, N);
    if (text != nullptr)
        std::memcpy(slot, text, strnlen(text, N - 1));
}

// Length of the text in a slot that may lack its NUL.
template <std::size_t N>
int SlotLength(const char (&slot)[N])
{
    return static_cast<int>(strnlen(slot, N));
}

// Room a label ("name, model, serial") needs at most: the slots' texts, two separators, 8 digits.
constexpr std::size_t kLabelSize = (NAME_SIZE - 1) + 2 + (MODEL_SIZE - 1) + 2 + 8 + 1;

template <class R>
void WriteLabel(char* label, const R& r)
{
    if (label != nullptr)
        std::snprintf(label, kLabelSize, "%.*s, %.*s, %u", SlotLength(r.name), r.name, SlotLength(r.model), r.model,
                      static_cast<unsigned>(r.serial));
}

// Writes a loudspeaker's channel text through the inputs area's reader of its kind.
void WriteChannels(void (*reader)(int id, char* out), int id, char* channels)
{
    if (channels == nullptr)
        return;
    channels[0] = 0;
    reader(id, channels);
}

// The identity texts of a node's software data: a monitor keeps software texts 1-4 as its
// versions 0-3, a subwoofer texts 2-4 as its versions 1-3 (its version 0 stays empty).
void SetMonitorIdentity(two& r, const SoftwareData& sw)
{
    CopyText(r.model, sw.text[0]);
    for (int k = 0; k < VERSION_COUNT; ++k)
        CopyText(r.versions[k], sw.text[k + 1]);
}

void SetSubIdentity(sub& r, const SoftwareData& sw)
{
    CopyText(r.model, sw.text[0]);
    CopyText(r.versions[0], "");
    for (int k = 1; k < VERSION_COUNT; ++k)
        CopyText(r.versions[k], sw.text[k + 1]);
}

// Values of a new monitor record (all other bytes 0).
void SetNewMonitorValues(two& r, bool threeWay)
{
    r.distance = 2.0f;
    r.lf_shelf_freq[0] = 300;
    r.lf_shelf_freq[1] = 1500;
    r.hf_shelf_freq[0] = 4000;
    r.hf_shelf_freq[1] = 6000;
    const int32_t notches[THREE_WAY_NOTCHES] = {1000, 100, 2000, 200, 400, 300};
    for (int k = 0; k < (threeWay ? THREE_WAY_NOTCHES : TWO_WAY_NOTCHES); ++k)
        r.notch_freq[k] = notches[k];
    for (float& q : r.notch_q)
        q = 1.0f;
}

void SetNewSubValues(sub& r)
{
    r.distance = 2.0f;
    const int32_t notches[SUB_NOTCHES] = {30, 40, 60, 70};
    for (int k = 0; k < SUB_NOTCHES; ++k) {
        r.notch_freq[k] = notches[k];
        r.notch_q[k] = 1.0f;
    }
    r.lfe_gain = 10;
    r.lfe_band = 120;
    r.crossover = 85;
}

// Reads the sample rate the node reports with each band a monitor record defines (the LF and HF
// shelves and the notches) into the record's rate entries.
template <class R>
void ReadMonitorRates(int rid, std::vector<R>& records, int index, int notches)
{
    const KvtNodeSends& ops = g_kvtNodeSends;
    for (int s = 0; s < MONITOR_SHELVES; ++s) {
        int hz = 0, rate = 0;
        float dB = 0.0f;
        ops.ReadShelvingFilter(rid, LF_SHELF_SELECTOR_1 + s, hz, dB, rate);
        records[index].lf_shelf_rate[s] = rate;
    }
    for (int s = 0; s < MONITOR_SHELVES; ++s) {
        int hz = 0, rate = 0;
        float dB = 0.0f;
        ops.ReadShelvingFilter(rid, HF_SHELF_SELECTOR_1 + s, hz, dB, rate);
        records[index].hf_shelf_rate[s] = rate;
    }
    for (int k = 0; k < notches; ++k) {
        int hz = 0, rate = 0;
        float dB = 0.0f, q = 0.0f;
        ops.ReadNotchFilter(rid, NOTCH_SELECTOR_1 + k, hz, dB, q, rate);
        records[index].notch_rate[k] = rate;
    }
}

// Takes a node's largest delay into Max_Tof: only a value above 0, and only when it is smaller
// than the one held.
void TakeMaximumDelay(int rid)
{
    const float v = g_kvtNodeSends.ReadTimeOfFlightDelay(rid, true);
    if (v > 0.0f && (Max_Tof <= 0.0f || v < Max_Tof))
        Max_Tof = v;
}

// Sends a monitor record to its node: test signal off, level, delays, distance, placement, input,
// then the shelves and notches with their rates (read first when the record has none).
template <class R>
void SendMonitorRecord(int rid, std::vector<R>& records, int index, bool threeWay)
{
    const KvtNodeSends& ops = g_kvtNodeSends;
    const int notches = threeWay ? THREE_WAY_NOTCHES : TWO_WAY_NOTCHES;
    {
        const two r = records[index];
        ops.Send_Monitor_Test_Signal(rid, 6, 0);
        ops.SendSensitivity(rid, r.sensitivity);
        ops.SendDelay(rid, false);
        if (!threeWay)
            ops.SendTweeterDelay(rid, r.axis);
        if (threeWay)
            ops.SendExtraGain(rid, r.extra_gain);
        ops.ReadWriteDistance(rid, false, r.distance);
        ops.WriteLocation(rid, r.placement);
        ops.SendMonitorInput(static_cast<unsigned>(rid), static_cast<int>(r.input_select));
    }
    if (records[index].hf_shelf_rate[0] == 0)
        ReadMonitorRates(rid, records, index, notches);
    const two r = records[index];
    for (int s = 0; s < MONITOR_SHELVES; ++s)
        ops.SendMonitorShelve(rid, HF_SHELF_SELECTOR_1 + s, r.hf_shelf_freq[s], r.hf_shelf_gain[s], r.hf_shelf_rate[s]);
    for (int s = 0; s < MONITOR_SHELVES; ++s)
        ops.SendMonitorShelve(rid, LF_SHELF_SELECTOR_1 + s, r.lf_shelf_freq[s], r.lf_shelf_gain[s], r.lf_shelf_rate[s]);
    for (int k = 0; k < notches; ++k)
        ops.SendMonitorNotch(rid, NOTCH_SELECTOR_1 + k, r.notch_freq[k], r.notch_gain[k], r.notch_q[k],
                             r.notch_rate[k]);
}

// Sends a subwoofer record to its node.
void SendSubRecord(int rid, int index)
{
    const KvtNodeSends& ops = g_kvtNodeSends;
    ops.SendSubwooferLFEParameters(rid);
    ops.SendSubwooferLFEBand(rid);
    ops.SendSubwooferBand(rid);
    ops.SendDelay(rid, false);
    const sub r = subi[index];
    ops.ReadWriteDistance(rid, false, r.distance);
    ops.SendSensitivity(rid, r.sensitivity);
    ops.SendSubwooferDaisyChain(rid);
    ops.SendSubwooferRollOff(rid, r.roll_off);
    for (int k = 0; k < SUB_NOTCHES; ++k)
        ops.SendSubwooferNotch(rid, static_cast<uint8_t>(NOTCH_SELECTOR_1 + k), static_cast<unsigned>(r.notch_freq[k]),
                               r.notch_gain[k], r.notch_q[k]);
    ops.SetSubwooferInputs(rid);
}

// The serial on `rid`, 0 for a RID outside 2..124 or a free one.
uint32_t SerialOnRid(int rid) { return IsNodeRid(rid) ? static_cast<uint32_t>(Node_Array[rid]) : 0; }

} // namespace

int FindTwoWayBySerial(uint32_t serial) { return FindBySerial(two_way, serial); }

int FindThreeWayBySerial(uint32_t serial) { return FindBySerial(three_way, serial); }

int FindSubBySerial(uint32_t serial) { return FindBySerial(subi, serial); }

void MakeDefaultName(char (&name)[NAME_SIZE], const char* model, uint32_t serial)
{
    std::memset(name, 0, sizeof name);
    std::snprintf(name, sizeof name, "%.*s [%u]", static_cast<int>(strnlen(model ? model : "", MODEL_SIZE - 1)),
                  model ? model : "", static_cast<unsigned>(serial));
}

// ---- New records -------------------------------------------------------------------------------

namespace {

// Appends a new monitor record for the node on `rid` (or, when a record of its serial exists,
// attaches the node to that one: a serial never gets a second record).
template <class R>
void AddNewMonitor(TKVT& kvt, int rid, std::vector<R>& records, int32_t bit, bool threeWay)
{
    const uint32_t serial = SerialOnRid(rid);
    if (serial == 0)
        return;
    SoftwareData sw;
    if (!kvt.GetSoftwareData(rid, sw))
        return;
    if (const int existing = FindBySerial(records, serial); existing >= 0) {
        SetMonitorIdentity(records[existing], sw);
        UID[rid] = MakeRecordRef(bit, existing);
        return;
    }
    if (records.size() >= static_cast<std::size_t>(REF_INDEX_MASK))
        return; // no index left for a RecordRef
    records.push_back(ClearedRecord<R>());
    SyncRecordCounts();
    const int index = static_cast<int>(records.size()) - 1;
    R& r = records[index];
    r.serial = serial;
    SetMonitorIdentity(r, sw);
    MakeDefaultName(r.name, r.model, serial);
    SetNewMonitorValues(r, threeWay);
    UID[rid] = MakeRecordRef(bit, index);
    ReadMonitorRates(rid, records, index, threeWay ? THREE_WAY_NOTCHES : TWO_WAY_NOTCHES);
}

// Attaches the node on `rid` to its record (made when it has none) and sends the record to it.
template <class R>
void ReadMonitor(TKVT& kvt, int rid, std::vector<R>& records, int32_t bit, bool threeWay)
{
    const uint32_t serial = SerialOnRid(rid);
    if (serial == 0)
        return;
    int index = FindBySerial(records, serial);
    if (index >= 0) {
        SoftwareData sw;
        if (kvt.GetSoftwareData(rid, sw))
            SetMonitorIdentity(records[index], sw);
    } else {
        threeWay ? kvt.AddNewThreeWay(rid) : kvt.AddNewTwoWay(rid);
        index = FindBySerial(records, serial);
        if (index < 0)
            return;
    }
    UID[rid] = MakeRecordRef(bit, index);
    if (DEMO_MODE.load())
        return;
    TakeMaximumDelay(rid);
    SendMonitorRecord(rid, records, index, threeWay);
}

} // namespace

void TKVT::AddNewTwoWay(int rid) { AddNewMonitor(*this, rid, two_way, REF_TWO_WAY, false); }

void TKVT::AddNewThreeWay(int rid) { AddNewMonitor(*this, rid, three_way, REF_THREE_WAY, true); }

void TKVT::AddNewSubi(int rid)
{
    const uint32_t serial = SerialOnRid(rid);
    if (serial == 0)
        return;
    const int existing = FindSubBySerial(serial);
    if (existing < 0 && !DEMO_MODE.load()) {
        Send_Set_Bypass(static_cast<uint8_t>(rid), bass_manager_bypass ? ON : OFF);
        Wait_Answer();
    }
    SoftwareData sw;
    if (!GetSoftwareData(rid, sw))
        return;
    if (existing >= 0) {
        SetSubIdentity(subi[existing], sw);
        UID[rid] = MakeRecordRef(REF_SUBWOOFER, existing);
        return;
    }
    if (subi.size() >= static_cast<std::size_t>(REF_INDEX_MASK))
        return;
    subi.push_back(ClearedRecord<sub>());
    SyncRecordCounts();
    const int index = static_cast<int>(subi.size()) - 1;
    sub& r = subi[index];
    r.serial = serial;
    SetSubIdentity(r, sw);
    MakeDefaultName(r.name, r.model, serial);
    SetNewSubValues(r);
    UID[rid] = MakeRecordRef(REF_SUBWOOFER, index);
}

void TKVT::ReadTwoWayData(int rid) { ReadMonitor(*this, rid, two_way, REF_TWO_WAY, false); }

void TKVT::ReadThreeWayData(int rid) { ReadMonitor(*this, rid, three_way, REF_THREE_WAY, true); }

void TKVT::ReadSubwooferData(int rid)
{
    const uint32_t serial = SerialOnRid(rid);
    if (serial == 0)
        return;
    int index = FindSubBySerial(serial);
    if (index >= 0) {
        SoftwareData sw;
        if (GetSoftwareData(rid, sw))
            SetSubIdentity(subi[index], sw);
    } else {
        AddNewSubi(rid);
        index = FindSubBySerial(serial);
        if (index < 0)
            return;
    }
    UID[rid] = MakeRecordRef(REF_SUBWOOFER, index);
    TakeMaximumDelay(rid);
    SendSubRecord(rid, index);
}

// ---- Names and texts ---------------------------------------------------------------------------

bool TKVT::ChangeNodeName(char* name)
{
    // True is the one failure this entry point reports: the name is not stored (another record
    // has it, there is no name, or the current loudspeaker has no record to take it).
    if (name == nullptr)
        return true;
    char wanted[NAME_SIZE];
    CopyText(wanted, name); // the name as it would be stored: at most 29 characters
    const int32_t ref = IsNodeTableIndex(CURRENT_ID) ? UID[CURRENT_ID] : 0;
    two* monitor = MonitorOf(ref);
    sub* subwoofer = SubwooferOf(ref);
    const uint32_t serial = monitor ? monitor->serial : subwoofer ? subwoofer->serial : 0;
    auto taken = [&](const auto& records) {
        for (const auto& r : records)
            if (r.serial != serial && std::strncmp(r.name, wanted, NAME_SIZE) == 0)
                return true;
        return false;
    };
    if (taken(two_way) || taken(three_way) || taken(subi))
        return true;
    if (monitor == nullptr && subwoofer == nullptr)
        return true;
    CopyText(monitor ? monitor->name : subwoofer->name, wanted);
    SetInputEdited();
    return false;
}

void TKVT::GetLoudspeakerString(char* name, char* model, char* serial, char* hardware, char* controller, char* dsp)
{
    char* const outs[] = {name, model, serial, hardware, controller, dsp};
    for (char* out : outs)
        if (out != nullptr)
            out[0] = 0;
    const int32_t ref = IsNodeTableIndex(CURRENT_ID) ? UID[CURRENT_ID] : 0;
    auto write = [&](const auto& r) {
        auto copy = [](char* out, const auto& slot) {
            if (out != nullptr) {
                const std::size_t n = strnlen(slot, sizeof slot - 1); // a slot may lack its NUL
                std::memcpy(out, slot, n);
                out[n] = 0;
            }
        };
        copy(name, r.name);
        copy(model, r.model);
        if (serial != nullptr)
            std::snprintf(serial, 12, "%d", static_cast<int>(r.serial));
        copy(hardware, r.versions[1]);
        copy(controller, r.versions[3]);
        copy(dsp, r.versions[2]);
    };
    if (const two* m = MonitorOf(ref))
        write(*m);
    else if (const sub* s = SubwooferOf(ref))
        write(*s);
}

bool TKVT::CheckSerials(bool anyRecord, unsigned serial)
{
    if (!anyRecord)
        return RidOfSerial(serial) != 0;
    auto online = [](const auto& records) {
        for (const auto& r : records)
            if (RidOfSerial(r.serial) != 0)
                return true;
        return false;
    };
    return online(subi) || online(two_way) || online(three_way);
}

// ---- Demo network ------------------------------------------------------------------------------

namespace {

// Puts the records on RIDs 2, 3, ... (subwoofers, two-ways, three-ways), at most RID 124, and
// clears the tables above the last one. Returns how many of each type got a RID.
struct Placed {
    int subwoofers = 0, twoWays = 0, threeWays = 0;
};

Placed PlaceRecordsOnRids()
{
    Placed placed;
    int rid = FIRST_NODE_RID;
    auto place = [&](const auto& records, int32_t bit, int& count) {
        for (std::size_t i = 0; i < records.size() && rid <= LAST_NODE_RID; ++i, ++rid, ++count) {
            Node_Array[rid] = static_cast<int32_t>(records[i].serial);
            UID[rid] = MakeRecordRef(bit, static_cast<int>(i));
        }
    };
    place(subi, REF_SUBWOOFER, placed.subwoofers);
    place(two_way, REF_TWO_WAY, placed.twoWays);
    place(three_way, REF_THREE_WAY, placed.threeWays);
    for (; rid <= LAST_NODE_RID; ++rid) {
        Node_Array[rid] = 0;
        UID[rid] = 0;
    }
    SUBWOOFERS = static_cast<uint8_t>(placed.subwoofers);
    TWOWAYS = static_cast<uint8_t>(placed.twoWays);
    THREEWAYS = static_cast<uint8_t>(placed.threeWays);
    DEMO_NODES = placed.subwoofers + placed.twoWays + placed.threeWays;
    return placed;
}

int ClampCount(int n, int& room)
{
    const int taken = std::clamp(n, 0, room);
    room -= taken;
    return taken;
}

void SetDemoIdentity(char (&model)[MODEL_SIZE], char (&name)[NAME_SIZE], char (&versions)[VERSION_COUNT][VERSION_SIZE],
                     const char* demoModel, uint32_t serial)
{
    CopyText(model, demoModel);
    for (int k = 1; k < VERSION_COUNT; ++k)
        CopyText(versions[k], "0001");
    MakeDefaultName(name, model, serial);
}

template <class R>
void MakeDemoMonitors(std::vector<R>& records, int count, uint32_t firstSerial, const char* model, bool threeWay)
{
    records.assign(static_cast<std::size_t>(count), ClearedRecord<R>());
    const int32_t notches[THREE_WAY_NOTCHES] = {3000, 400, 2000, 300, 200, 500};
    for (int i = 0; i < count; ++i) {
        R& r = records[i];
        r.serial = firstSerial + static_cast<uint32_t>(i);
        SetDemoIdentity(r.model, r.name, r.versions, model, r.serial);
        r.distance = 2.0f;
        r.lf_shelf_freq[0] = 200;
        r.lf_shelf_freq[1] = 1500;
        r.hf_shelf_freq[0] = 4000;
        r.hf_shelf_freq[1] = 9000;
        for (int k = 0; k < (threeWay ? THREE_WAY_NOTCHES : TWO_WAY_NOTCHES); ++k)
            r.notch_freq[k] = notches[k];
        for (float& q : r.notch_q)
            q = 2.0f;
        r.extra_gain = 0;
    }
}

} // namespace

void TKVT::LoadDemoSetup() { PlaceRecordsOnRids(); }

void TKVT::SetDemoNodes(int twoWays, int threeWays, int subwoofers)
{
    int room = MAX_ONLINE_NODES;
    const int subs = ClampCount(subwoofers, room);
    const int twos = ClampCount(twoWays, room);
    const int threes = ClampCount(threeWays, room);

    subi.assign(static_cast<std::size_t>(subs), ClearedRecord<sub>());
    const int32_t subNotches[SUB_NOTCHES] = {20, 30, 50, 60};
    for (int i = 0; i < subs; ++i) {
        sub& r = subi[i];
        r.serial = DEMO_SUB_SERIAL_BASE + static_cast<uint32_t>(i);
        SetDemoIdentity(r.model, r.name, r.versions, "S931X", r.serial);
        r.distance = 2.0f;
        for (int k = 0; k < SUB_NOTCHES; ++k) {
            r.notch_freq[k] = subNotches[k];
            r.notch_q[k] = 2.0f;
        }
        r.lfe_gain = 10;
        r.lfe_band = 120;
        r.crossover = 85;
    }
    // Every demo serial is distinct: the monitors count on after the subwoofers, the three-ways
    // after the two-ways.
    const uint32_t twoBase = std::max(DEMO_MONITOR_SERIAL_BASE, DEMO_SUB_SERIAL_BASE + static_cast<uint32_t>(subs));
    const uint32_t threeBase = twoBase + static_cast<uint32_t>(twos);
    MakeDemoMonitors(two_way, twos, twoBase, "D412X", false);
    MakeDemoMonitors(three_way, threes, threeBase, "D612X", true);
    SyncRecordCounts();

    // The spare entries named records that are gone now.
    UID[SPARE_MONITOR_RID] = 0;
    UID[SPARE_SUB_RID] = 0;
    PlaceRecordsOnRids();
    SetTerminated(false);
}

// ---- Removal and replacement -------------------------------------------------------------------

namespace {

template <class R>
bool RemoveRecord(std::vector<R>& records, uint32_t serial, int32_t bit)
{
    const int removed = FindBySerial(records, serial);
    if (removed < 0)
        return false;
    records.erase(records.begin() + removed);
    SyncRecordCounts();
    // Every entry that names a record of this type is made to name the same record again (or
    // none, when its record is the one removed); entries of other types are untouched.
    for (int e = 0; e < NODE_TABLE_SIZE; ++e) {
        const int32_t ref = UID[e];
        if ((ref & bit) == 0 || (ref & REF_NOT_SUPPORTED) != 0)
            continue;
        if (IsOnlineRid(e)) {
            // An online node: the record of its serial (none left: it is classified again).
            const int k = FindBySerial(records, static_cast<uint32_t>(Node_Array[e]));
            if (k >= 0)
                UID[e] = MakeRecordRef(bit, k);
            else
                DropRecordOfRid(e);
            continue;
        }
        const int old = (ref & REF_INDEX_MASK) - 1;
        if (old == removed) {
            if (IsNodeRid(e))
                DropRecordOfRid(e);
            else
                UID[e] = 0;
        } else if (old > removed) {
            UID[e] = MakeRecordRef(bit, old - 1);
        }
    }
    return true;
}

template <class R>
void SwapIdentity(R& a, R& b)
{
    std::swap(a.serial, b.serial);
    std::swap(a.model, b.model);
    std::swap(a.name, b.name);
    for (int k = 1; k < VERSION_COUNT; ++k)
        std::swap(a.versions[k], b.versions[k]);
}

} // namespace

void TKVT::RemoveNode(unsigned serial, int typeBit)
{
    switch (typeBit) {
    case REF_SUBWOOFER: RemoveRecord(subi, serial, REF_SUBWOOFER); break;
    case REF_TWO_WAY: RemoveRecord(two_way, serial, REF_TWO_WAY); break;
    case REF_THREE_WAY: RemoveRecord(three_way, serial, REF_THREE_WAY); break;
    default: break;
    }
}

void TKVT::ReplaceNode(unsigned oldSerial, unsigned newSerial, int typeBit)
{
    if (oldSerial == newSerial)
        return;
    auto replace = [&](auto& records) -> bool {
        const int i = FindBySerial(records, oldSerial);
        const int j = FindBySerial(records, newSerial);
        if (i < 0 || j < 0)
            return false; // both records must exist
        SwapIdentity(records[i], records[j]);
        return true;
    };
    // The new loudspeaker's RID: the current node when it holds the new serial, else wherever it is.
    const int rid = SerialOnRid(CURRENT_ID) == newSerial ? CURRENT_ID : RidOfSerial(newSerial);
    switch (typeBit) {
    case REF_TWO_WAY:
        if (!replace(two_way))
            return;
        if (rid != 0)
            ReadTwoWayData(rid);
        break;
    case REF_THREE_WAY:
        if (!replace(three_way))
            return;
        if (rid != 0)
            ReadThreeWayData(rid);
        break;
    case REF_SUBWOOFER:
        if (!replace(subi))
            return;
        // The node drops its RID, is found again and then receives its record.
        if (rid != 0 && !DEMO_MODE.load()) {
            Send_Soft_Reset(static_cast<uint8_t>(rid));
            Wait_Answer();
        }
        break;
    default: return;
    }
    RemoveNode(oldSerial, typeBit);
}

// ---- Iterators ---------------------------------------------------------------------------------

bool TKVT::SearchReplacingNodes(char* label, char* channels, int typeBits, int& rid)
{
    const int32_t wanted = typeBits & (REF_SUBWOOFER | REF_TWO_WAY | REF_THREE_WAY);
    for (int r = std::max(rid, FIRST_NODE_RID); r <= LAST_NODE_RID; ++r) {
        const int32_t ref = UID[r];
        if (Node_Array[r] == 0 || (ref & wanted) == 0 || (ref & REF_NOT_SUPPORTED) != 0)
            continue;
        if (const two* m = MonitorOf(ref)) {
            if (m->channel_mask != 0)
                continue;
            CURRENT_ID = r;
            WriteLabel(label, *m);
            WriteChannels(g_kvtNodeSends.GetMonitorChannelData, r, channels);
        } else if (const sub* s = SubwooferOf(ref)) {
            if (s->channel_mask != 0)
                continue;
            CURRENT_ID = r;
            WriteLabel(label, *s);
            WriteChannels(g_kvtNodeSends.GetSubwooferChannelData, r, channels);
        } else {
            continue;
        }
        rid = r + 1;
        return true;
    }
    return false;
}

bool TKVT::SearchOffLineSpeakers(int& position, int& typeBit, char* label, char* channels)
{
    int stage = typeBit == REF_TWO_WAY ? 1 : typeBit == REF_THREE_WAY ? 2 : 0;
    int start = std::max(position, 0);
    for (; stage < 3; ++stage, start = 0) {
        auto next = [&](const auto& records, int32_t bit, void (*reader)(int, char*)) -> bool {
            for (std::size_t i = static_cast<std::size_t>(start); i < records.size(); ++i) {
                if (RidOfSerial(records[i].serial) != 0)
                    continue; // online
                WriteLabel(label, records[i]);
                const int id = bit + static_cast<int>(i);
                WriteChannels(reader, id, channels);
                typeBit = bit;
                position = static_cast<int>(i) + 1;
                return true;
            }
            return false;
        };
        const KvtNodeSends& ops = g_kvtNodeSends;
        const bool found = stage == 0 ? next(subi, REF_SUBWOOFER, ops.GetSubwooferChannelData)
            : stage == 1              ? next(two_way, REF_TWO_WAY, ops.GetMonitorChannelData)
                                      : next(three_way, REF_THREE_WAY, ops.GetMonitorChannelData);
        if (found)
            return true;
    }
    return false;
}
