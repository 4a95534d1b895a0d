#include "CableModel.h"

#include "../common/EngineReset.h"
#include "../common/SetupRecords.h"
#include "Cables.h"
#include "Discovery.h"
#include "Inputs.h"
#include "TKVT.h"

#include <cstring>
#include <set>
#include <sstream>

namespace cablemodel {

namespace {

using test_common::NamedRecord;

void PlaceOnRid(int rid, uint32_t serial, int32_t ref)
{
    if (rid == 0)
        return;
    Node_Array[rid] = static_cast<int32_t>(serial);
    UID[rid] = ref;
}

bool Single() { return volume.digital_signal && !volume.dual_wire; }

// Points CURRENT_ID at a record: its running ID when online, else the spare entry of its kind.
void MakeCurrent(uint32_t serial, bool subwoofer)
{
    for (int rid = FIRST_NODE_RID; rid <= LAST_NODE_RID; ++rid) {
        if (static_cast<uint32_t>(Node_Array[rid]) == serial) {
            CURRENT_ID = rid;
            return;
        }
    }
    if (subwoofer) {
        for (std::size_t i = 0; i < subi.size(); ++i)
            if (subi[i].serial == serial)
                UID[SPARE_SUB_RID] = MakeRecordRef(REF_SUBWOOFER, static_cast<int>(i));
        CURRENT_ID = SPARE_SUB_RID;
        return;
    }
    for (std::size_t i = 0; i < two_way.size(); ++i)
        if (two_way[i].serial == serial)
            UID[SPARE_MONITOR_RID] = MakeRecordRef(REF_TWO_WAY, static_cast<int>(i));
    for (std::size_t i = 0; i < three_way.size(); ++i)
        if (three_way[i].serial == serial)
            UID[SPARE_MONITOR_RID] = MakeRecordRef(REF_THREE_WAY, static_cast<int>(i));
    CURRENT_ID = SPARE_MONITOR_RID;
}

} // namespace

void Reset(bool bus)
{
    volume = ClearedRecord<vol>();
    test_common::ClearRecordsAndNodeTables();
    std::memset(LS_SM_CHA, 0, sizeof LS_SM_CHA);
    KVT->ClearAddedTable();
    SUB_SEARCH = TWO_WAY_SEARCH = THREE_WAY_SEARCH = false;
    CURRENT_ID = 0;
    CURRENT_CABLE = 0;
    ADD_CABLE = EDIT_CABLE = CABLE_EDITED = false;
    ADD_GROUP = EDIT_GROUP = COPY_GROUP = GROUP_EDITED = false;
    INPUT_EDITED = CAN_SHOW_MAIN = IN_SYSTEM_SETUP = TERMINATED = false;
    std::memset(TEMP_CHANNEL_ORDER, 0, sizeof TEMP_CHANNEL_ORDER);
    DEMO_MODE.store(!bus);
}

int AddTwoWay(uint32_t serial, int rid, const char* name)
{
    two_way.push_back(NamedRecord<two>(serial, name, "D412X"));
    SyncRecordCounts();
    const int index = static_cast<int>(two_way.size()) - 1;
    PlaceOnRid(rid, serial, MakeRecordRef(REF_TWO_WAY, index));
    return index;
}

int AddThreeWay(uint32_t serial, int rid, const char* name)
{
    three_way.push_back(NamedRecord<three>(serial, name, "D612X"));
    SyncRecordCounts();
    const int index = static_cast<int>(three_way.size()) - 1;
    PlaceOnRid(rid, serial, MakeRecordRef(REF_THREE_WAY, index));
    return index;
}

int AddSub(uint32_t serial, int rid, const char* name)
{
    subi.push_back(NamedRecord<sub>(serial, name, "S931X"));
    subi.back().crossover = 85;
    SyncRecordCounts();
    const int index = static_cast<int>(subi.size()) - 1;
    PlaceOnRid(rid, serial, MakeRecordRef(REF_SUBWOOFER, index));
    return index;
}

two* MonitorBySerial(uint32_t serial) { return test_common::MonitorWithSerial(serial); }

sub* SubBySerial(uint32_t serial) { return test_common::SubwooferWithSerial(serial); }

void SetMode(Mode mode)
{
    KVT->ChangeSignalType(mode == kAnalog);
    bool on = mode == kDualWire, off = mode != kDualWire;
    KVT->AesMode(true, on, off);
}

void AddCable(const char* nameA, const char* nameB, int typeA, int typeB)
{
    KVT->StartCableAdd();
    KVT->SetCurrentCable(KVT->CableTotal());
    KVT->AddNewCable();
    char a[CHANNEL_NAME_SIZE] = {}, b[CHANNEL_NAME_SIZE] = {};
    char ta = 0, tb = 0;
    KVT->GetChannelType(ta, tb);
    ASSERT_TRUE(KVT->DefineAudioCable(a, b));
    KVT->ChangeLeftType(static_cast<char>(typeA));
    if (Single())
        KVT->ChangeRightType(static_cast<char>(typeB));
    char na[64] = {}, nb[64] = {};
    std::snprintf(na, sizeof na, "%s", nameA ? nameA : "");
    std::snprintf(nb, sizeof nb, "%s", nameB ? nameB : "");
    KVT->SetChannelNames(na, nb);
}

void ConnectMonitor(uint32_t serial, int cable, bool a, bool b)
{
    MakeCurrent(serial, false);
    KVT->SetMonCable(cable);
    if (Single())
        KVT->SetMonChan(a, b);
    else
        KVT->DefineMainDualAnalog();
}

void ConnectSubInput(uint32_t serial, int input, int cable, bool a, bool b)
{
    MakeCurrent(serial, true);
    KVT->SetCable(input, cable);
    KVT->ToggleSubwooferInput(true, a, input);
    if (Single())
        KVT->ToggleSubwooferInput(false, b, input);
}

void BuildSmallSetup()
{
    SetMode(kSingleWire);
    AddCable("Left", "Right");
    AddCable("Centre", "Sub LFE", 1, 2);
    AddCable("Rear", nullptr, 1, 0);
    AddTwoWay(kLeft, kLeftRid, "Left speaker");
    AddTwoWay(kRight, kRightRid, "Right speaker");
    AddThreeWay(kCentre, kCentreRid, "Centre speaker");
    AddTwoWay(kRear, 0, "Rear speaker");
    AddSub(kSub, kSubRid, "Subwoofer");
    ConnectMonitor(kLeft, 1, true, false);
    ConnectMonitor(kRight, 1, false, true);
    ConnectMonitor(kCentre, 2, true, false);
    ConnectMonitor(kRear, 3, true, false);
    ConnectSubInput(kSub, 0, 1, true, true);
    ConnectSubInput(kSub, 3, 2, false, true);
}

std::string Order(int n)
{
    std::string s;
    for (int p = 0; p < n && p < CHANNEL_ORDER_SLOTS; ++p)
        s += (p ? " " : "") + std::to_string(volume.channel_order[p]);
    return s;
}

::testing::AssertionResult Consistent()
{
    std::ostringstream bad;
    const bool single = Single();
    const bool dual = volume.dual_wire;
    const int total = volume.cable_total;
    if (total < 0 || total > CABLE_MAX)
        bad << "cable_total " << total << "\n";
    auto typeA = [&](int c) { return c >= 1 && c <= total ? volume.channel_type_a[c - 1] : 0; };
    auto typeB = [&](int c) { return single && c >= 1 && c <= total ? volume.channel_type_b[c - 1] : 0; };

    // The channel order holds each channel in use once and nothing else.
    const int positions = single ? 2 * total : total;
    std::set<int> inUse, listed;
    for (int c = 1; c <= total; ++c) {
        if (typeA(c) != 0)
            inUse.insert(single ? 2 * c - 1 : c);
        if (typeB(c) != 0)
            inUse.insert(2 * c);
    }
    for (int p = 0; p < positions && p < CHANNEL_ORDER_SLOTS; ++p) {
        const int k = volume.channel_order[p];
        if (k == 0)
            continue;
        if (!inUse.count(k))
            bad << "order position " << p << " holds channel " << k << ", which is not in use\n";
        if (!listed.insert(k).second)
            bad << "order lists channel " << k << " twice\n";
    }
    for (int k : inUse)
        if (!listed.count(k))
            bad << "channel " << k << " is missing from the order\n";

    // Bass-managed marks only on normal channels.
    for (int c = 1; c <= total; ++c) {
        if (volume.bass_managed_a[c - 1] && typeA(c) != 1)
            bad << "cable " << c << " A is marked bass managed with type " << int(typeA(c)) << "\n";
        if (volume.bass_managed_b[c - 1] && typeB(c) != 1)
            bad << "cable " << c << " B is marked bass managed with type " << int(typeB(c)) << "\n";
    }

    auto bit = [](int position) { return position >= 0 && position < 32 ? 1u << position : 0u; };
    auto monitor = [&](const two& m) {
        const int c = m.cable;
        if (c < 0 || c > total) {
            bad << m.name << ": cable " << c << " does not exist\n";
            return;
        }
        uint32_t allowed = 0;
        if (typeA(c) != 0)
            allowed |= bit(single ? 2 * (c - 1) : c - 1);
        if (typeB(c) != 0)
            allowed |= bit(2 * (c - 1) + 1);
        if ((m.channel_mask & ~allowed) != 0)
            bad << m.name << ": mask 0x" << std::hex << m.channel_mask << " outside the channels of cable " << std::dec
                << c << "\n";
        if (c == 0 && m.input_select != 0)
            bad << m.name << ": input selection " << m.input_select << " without a cable\n";
    };
    for (const two& m : two_way)
        monitor(m);
    for (const three& m : three_way)
        monitor(m);

    for (const sub& s : subi) {
        uint32_t mask = 0;
        for (int i = 0; i < SUB_INPUTS; ++i) {
            const int c = s.input_cable[i];
            const bool useA = (s.input_use >> (2 * i) & 1u) != 0;
            const bool useB = (s.input_use >> (2 * i + 1) & 1u) != 0;
            if (c < 0 || c > total) {
                bad << s.name << ": input " << i + 1 << " on cable " << c << ", which does not exist\n";
                continue;
            }
            if (i < SUB_INPUTS - 1 && (typeA(c) == 2 || typeB(c) == 2))
                bad << s.name << ": input " << i + 1 << " takes the LFE cable " << c << "\n";
            if (useA && typeA(c) == 0)
                bad << s.name << ": input " << i + 1 << " takes channel A of cable " << c << ", which is unused\n";
            if (useB && typeB(c) == 0)
                bad << s.name << ": input " << i + 1 << " takes channel B of cable " << c << ", which is unused\n";
            if (useA)
                mask |= bit(dual ? c - 1 : 2 * (c - 1));
            if (useB)
                mask |= bit(2 * (c - 1) + 1);
        }
        if (s.channel_mask != mask)
            bad << s.name << ": mask 0x" << std::hex << s.channel_mask << ", its inputs take 0x" << mask << std::dec
                << "\n";
        if (s.lfe_channel != 0) {
            const int c = s.input_cable[SUB_INPUTS - 1];
            const bool ok = (s.lfe_channel == 7 && typeA(c) == 2) || (s.lfe_channel == 8 && typeB(c) == 2);
            if (!ok)
                bad << s.name << ": LFE code " << int(s.lfe_channel) << " without an LFE channel on input 4\n";
        }
    }
    const std::string text = bad.str();
    if (text.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text << "order: " << Order(positions);
}

} // namespace cablemodel
