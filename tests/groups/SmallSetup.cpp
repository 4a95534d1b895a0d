/*
 * Fills the engine's global records with one fixed setup that tests can change freely and rebuild.
 * Build runs the whole path: it clears the state, writes the system record, appends named records,
 * lets Configure fill each by its serial, and finally enters the online ones in the node tables.
 * The other functions write to the same globals, so a test has to call Clear or Build again to
 * drop its edits.
 */
#include "SmallSetup.h"

#include "../common/EngineReset.h"
#include "../common/SetupRecords.h"
#include "Groups.h"

#include <cstring>

namespace smallsetup {

namespace {

using test_common::NamedRecord;
using test_common::SetText;

} // namespace

void Clear()
{
    volume = ClearedRecord<vol>();
    test_common::ClearRecordsAndNodeTables();
    CURRENT_GROUP = 0;
    ACTIVE_GROUP = 0;
    CHANNEL_ORDER_SAVE = false;
}

// Sets only the fields this setup uses and relies on Clear for the rest, such as the order
// positions past the sixth.
void BuildSystem()
{
    volume.digital_signal = true;
    volume.dual_wire = false;
    volume.cable_total = 3;
    volume.cables_added = 3;
    const char* a[] = {"Left", "Centre", "Rear"};
    const char* b[] = {"Right", "LFE", ""};
    const int8_t typeA[] = {1, 1, 1};
    const int8_t typeB[] = {1, 2, 0};
    for (int c = 0; c < 3; ++c) {
        SetText(volume.channel_names_a[c], CHANNEL_NAME_SIZE, a[c]);
        SetText(volume.channel_names_b[c], CHANNEL_NAME_SIZE, b[c]);
        volume.channel_type_a[c] = typeA[c];
        volume.channel_type_b[c] = typeB[c];
    }
    volume.bass_managed_a[0] = true;
    const int32_t order[] = {1, 2, 3, 4, 5, 0};
    std::memcpy(volume.channel_order, order, sizeof order);
    volume.group_count = 2;
    SetText(volume.group_names[0], GROUP_NAME_SIZE, "Stereo");
    SetText(volume.group_names[1], GROUP_NAME_SIZE, "Surround");
}

void Configure(two& r)
{
    switch (r.serial) {
    case kLeft:
        // The mask bit is the channel number minus 1, with two channels per cable: Rear on cable 3
        // A is channel 5, so bit 4. Only the group field of the connected side is filled; the
        // other is zeroed.
        r.cable = 1, r.input_select = 1, r.channel_mask = 1u << 0, r.groups_a = kStereo | kSurround, r.groups_b = 0;
        break;
    case kRight:
        r.cable = 1, r.input_select = 2, r.channel_mask = 1u << 1, r.groups_a = 0, r.groups_b = kStereo | kSurround;
        break;
    case kCentre:
        r.cable = 2, r.input_select = 1, r.channel_mask = 1u << 2, r.groups_a = kSurround, r.groups_b = 0;
        break;
    case kRear:
        r.cable = 3, r.input_select = 1, r.channel_mask = 1u << 4, r.groups_a = kSurround, r.groups_b = 0;
        break;
    default: break;
    }
}

void Configure(sub& r)
{
    if (r.serial != kSub)
        return;
    std::memset(r.input_cable, 0, sizeof r.input_cable);
    std::memset(r.input_groups, 0, sizeof r.input_groups);
    r.input_cable[0] = 1;
    r.input_groups[0][0] = kStereo | kSurround;
    r.input_groups[0][1] = kStereo | kSurround;
    r.input_cable[3] = 2;
    r.input_groups[3][1] = kSurround;
    // Each input takes two bits, A then B, so input 4 B is bit 2 * 3 + 1 = 7, or 0x80.
    r.input_use = 0x01 | 0x02 | 0x80; // input 1 A and B, input 4 B
    r.channel_mask = (1u << 0) | (1u << 1) | (1u << 3); // cable 1 A and B, cable 2 B
    r.lfe_channel = 8;
    r.crossover = 85;
}

void Build()
{
    Clear();
    BuildSystem();
    // Append order matters: the references below use list positions, so Left must stay at 0 and
    // Right at 1.
    two_way.push_back(NamedRecord<two>(kLeft, "Left mon", "D412X"));
    two_way.push_back(NamedRecord<two>(kRight, "Right mon", "D412X"));
    two_way.push_back(NamedRecord<two>(kRear, "Rear mon", "D412X"));
    three_way.push_back(NamedRecord<three>(kCentre, "Centre mon", "D612X"));
    subi.push_back(NamedRecord<sub>(kSub, "Sub", "S931X"));
    for (two& r : two_way)
        Configure(r);
    Configure(static_cast<two&>(three_way[0]));
    Configure(subi[0]);
    SyncRecordCounts();
    const struct {
        int rid;
        uint32_t serial;
        int32_t ref;
    } online[] = {{2, kLeft, MakeRecordRef(REF_TWO_WAY, 0)},
                  {3, kRight, MakeRecordRef(REF_TWO_WAY, 1)},
                  {4, kCentre, MakeRecordRef(REF_THREE_WAY, 0)},
                  {5, kSub, MakeRecordRef(REF_SUBWOOFER, 0)}};
    for (const auto& n : online) {
        // Both tables share the running ID as index: entry 3 holds serial 102 and a reference to
        // two-way record 1.
        Node_Array[n.rid] = int32_t(n.serial);
        UID[n.rid] = n.ref;
    }
}

two* Monitor(uint32_t serial) { return test_common::MonitorWithSerial(serial); }

sub* Subwoofer(uint32_t serial) { return test_common::SubwooferWithSerial(serial); }

} // namespace smallsetup
