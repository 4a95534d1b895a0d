// Setup records and node tables.
//
// The system record, the loudspeaker records and the acoustic edit records are held in memory in
// their stored layout: every field sits at the offset it has in a setup file, every padding and
// reserved byte is a member of its own, and the offsets that files and the rest of the engine rely
// on are fixed below by static_assert. Files are never read or written by copying these structs:
// the byte-order converter (ByteOrder.h) moves each field explicitly, so neither the host's byte
// order nor its struct padding decides what lands in a file.
//
// Stored form: little-endian, int32/uint32/float32 of 4 bytes on 4-byte boundaries, bool8 one
// byte (0 false, 1 true), char[n] a NUL-terminated text in an n-byte slot.
#pragma once

#include "KVTTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

static_assert(sizeof(bool) == 1, "records keep their booleans in one byte");
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559, "float32 must be IEEE-754 single");

// ---- Sizes and constants ----------------------------------------------------------------------

constexpr std::size_t VOL_SIZE = 4096; // system record
constexpr std::size_t MONITOR_RECORD_SIZE = 636; // two-way and three-way records
constexpr std::size_t SUB_RECORD_SIZE = 680; // subwoofer record
constexpr std::size_t ACU_SIZE = 484; // acoustic edit record of a two-way or three-way
constexpr std::size_t S_ACU_SIZE = 540; // acoustic edit record of a subwoofer

constexpr int GROUP_SLOTS = 32; // group name slots of the system record
constexpr int GROUP_NAME_SIZE = 41; // bytes of one group name slot
constexpr int CABLE_SLOTS = 32; // per-cable slots of the system record
constexpr int CHANNEL_NAME_SIZE = 31; // bytes of one channel name slot
constexpr int CHANNEL_ORDER_SLOTS = 32;
constexpr int PASSWORD_SIZE = 256;
constexpr int FILE_MARKER_SIZE = 21;
constexpr int MODEL_SIZE = 20;
constexpr int NAME_SIZE = 30;
constexpr int VERSION_COUNT = 4;
constexpr int VERSION_SIZE = 5;
constexpr int FILTER_SLOTS = 8; // entries of each shelf and notch array
constexpr int SUB_INPUTS = 4;

constexpr uint8_t METER = 0; // distance_unit: metres
constexpr uint8_t INCH = 1; // distance_unit: inches

constexpr char SETUP_FILE_MARKER[] = "KVT_1001";
constexpr uint32_t BYTE_ORDER_MARK = 0x04030201;

// ---- System record ---------------------------------------------------------------------------

struct vol {
    char file_marker[FILE_MARKER_SIZE];
    int8_t video_delay;
    uint8_t padding_22[2];
    int32_t preset_level_1;
    int32_t preset_level_2;
    int32_t preset_level_3;
    int32_t startup_level;
    uint8_t distance_unit;
    bool password_set;
    uint8_t padding_42[2];
    int32_t group_count;
    char group_names[GROUP_SLOTS][GROUP_NAME_SIZE];
    bool digital_signal;
    bool dual_wire;
    uint8_t padding_1362[2];
    int32_t cable_total;
    char channel_names_a[CABLE_SLOTS][CHANNEL_NAME_SIZE];
    char channel_names_b[CABLE_SLOTS][CHANNEL_NAME_SIZE];
    bool bass_managed_a[CABLE_SLOTS];
    bool bass_managed_b[CABLE_SLOTS];
    int8_t channel_type_a[CABLE_SLOTS];
    int8_t channel_type_b[CABLE_SLOTS];
    int32_t channel_order[CHANNEL_ORDER_SLOTS];
    char password[PASSWORD_SIZE];
    int32_t subwoofer_count;
    int32_t two_way_count;
    int32_t three_way_count;
    uint32_t level_reference_serial;
    float spl_calibration_level;
    bool spl_display_off;
    uint8_t padding_3885[3];
    int32_t cables_added;
    uint32_t byte_order_mark;
    int32_t hf_tilt; // a later field inside the reserved tail: always stored little-endian
    uint8_t reserved_3900[196];
};

// ---- Monitor records (two-way and three-way: one layout) -------------------------------------

struct two {
    uint32_t serial;
    char model[MODEL_SIZE];
    char name[NAME_SIZE];
    char versions[VERSION_COUNT][VERSION_SIZE];
    uint8_t padding_74[2];
    uint32_t channel_mask;
    uint32_t input_select;
    uint32_t groups_a;
    uint32_t groups_b;
    int32_t cable;
    float sensitivity;
    float delay;
    float distance;
    int32_t axis;
    int32_t placement;
    int32_t lf_shelf_freq[FILTER_SLOTS];
    float lf_shelf_gain[FILTER_SLOTS];
    int32_t lf_shelf_rate[FILTER_SLOTS];
    int32_t hf_shelf_freq[FILTER_SLOTS];
    float hf_shelf_gain[FILTER_SLOTS];
    int32_t hf_shelf_rate[FILTER_SLOTS];
    int32_t notch_freq[FILTER_SLOTS];
    float notch_gain[FILTER_SLOTS];
    float notch_q[FILTER_SLOTS];
    int32_t notch_rate[FILTER_SLOTS];
    int8_t extra_gain; // three-way only (0 in two-way records); inside the reserved tail
    uint8_t reserved_437[199];
};

// A three-way record has the two-way layout; a `three` may be handed wherever a monitor record
// (`two`) is taken.
struct three : two { };

// ---- Subwoofer record ------------------------------------------------------------------------

struct sub {
    uint32_t serial;
    char model[MODEL_SIZE];
    char name[NAME_SIZE];
    char versions[VERSION_COUNT][VERSION_SIZE];
    uint8_t padding_74[2];
    uint32_t channel_mask;
    uint32_t input_use;
    uint32_t input_groups[SUB_INPUTS][2];
    int32_t input_cable[SUB_INPUTS];
    float sensitivity;
    float delay;
    float distance;
    bool lfe_redirect;
    int8_t lfe_gain;
    uint8_t lfe_channel;
    uint8_t lfe_route;
    int32_t lfe_band;
    bool cancel_mode;
    bool daisy_chain;
    uint8_t padding_154[2];
    int32_t phase;
    int32_t crossover;
    int32_t roll_off;
    int32_t reserved_filter_freq[FILTER_SLOTS]; // reserved filter arrays: written as 0, not used
    float reserved_filter_gain[FILTER_SLOTS];
    int32_t reserved_filter_rate[FILTER_SLOTS];
    float reserved_filter_q[FILTER_SLOTS];
    int32_t notch_freq[FILTER_SLOTS];
    float notch_gain[FILTER_SLOTS];
    float notch_q[FILTER_SLOTS];
    int32_t reserved_392[21];
    float cancel_distance;
    uint8_t reserved_480[200];
};

// ---- Acoustic edit records -------------------------------------------------------------------

// `acu` (two-way) and `acu_3` (three-way): the content of a single-loudspeaker acoustic file.
struct acoustic {
    char model[MODEL_SIZE];
    char versions[VERSION_COUNT][VERSION_SIZE];
    float sensitivity;
    float delay;
    float distance;
    int32_t axis;
    int32_t placement;
    int32_t lf_shelf_freq[FILTER_SLOTS];
    float lf_shelf_gain[FILTER_SLOTS];
    int32_t hf_shelf_freq[FILTER_SLOTS];
    float hf_shelf_gain[FILTER_SLOTS];
    int32_t notch_freq[FILTER_SLOTS];
    float notch_gain[FILTER_SLOTS];
    float notch_q[FILTER_SLOTS];
    int8_t extra_gain; // `acu_3` only; 0 in `acu`
    uint8_t reserved_285[199];
};

// `s_acu`: the subwoofer's acoustic edit record.
struct sub_acoustic {
    uint32_t serial;
    char model[MODEL_SIZE];
    char name[NAME_SIZE];
    char versions[VERSION_COUNT][VERSION_SIZE];
    uint8_t padding_74[2];
    float sensitivity;
    float delay;
    float distance;
    bool lfe_redirect;
    int8_t lfe_gain;
    uint8_t lfe_channel;
    uint8_t lfe_route;
    int32_t lfe_band;
    int32_t roll_off;
    bool cancel_mode;
    uint8_t reserved_101;
    uint8_t padding_102[2];
    int32_t phase;
    int32_t crossover;
    int32_t reserved_filter_freq[FILTER_SLOTS];
    float reserved_filter_gain[FILTER_SLOTS];
    int32_t reserved_filter_rate[FILTER_SLOTS];
    float reserved_filter_q[FILTER_SLOTS];
    int32_t notch_freq[FILTER_SLOTS];
    float notch_gain[FILTER_SLOTS];
    float notch_q[FILTER_SLOTS];
    float cancel_distance;
    uint8_t reserved_340[200];
};

// ---- The layout, fixed at compile time --------------------------------------------------------

static_assert(sizeof(vol) == VOL_SIZE);
static_assert(offsetof(vol, file_marker) == 0);
static_assert(offsetof(vol, video_delay) == 21);
static_assert(offsetof(vol, preset_level_1) == 24);
static_assert(offsetof(vol, preset_level_2) == 28);
static_assert(offsetof(vol, preset_level_3) == 32);
static_assert(offsetof(vol, startup_level) == 36);
static_assert(offsetof(vol, distance_unit) == 40);
static_assert(offsetof(vol, password_set) == 41);
static_assert(offsetof(vol, group_count) == 44);
static_assert(offsetof(vol, group_names) == 48);
static_assert(offsetof(vol, digital_signal) == 1360);
static_assert(offsetof(vol, dual_wire) == 1361);
static_assert(offsetof(vol, cable_total) == 1364);
static_assert(offsetof(vol, channel_names_a) == 1368);
static_assert(offsetof(vol, channel_names_b) == 2360);
static_assert(offsetof(vol, bass_managed_a) == 3352);
static_assert(offsetof(vol, bass_managed_b) == 3384);
static_assert(offsetof(vol, channel_type_a) == 3416);
static_assert(offsetof(vol, channel_type_b) == 3448);
static_assert(offsetof(vol, channel_order) == 3480);
static_assert(offsetof(vol, password) == 3608);
static_assert(offsetof(vol, subwoofer_count) == 3864);
static_assert(offsetof(vol, two_way_count) == 3868);
static_assert(offsetof(vol, three_way_count) == 3872);
static_assert(offsetof(vol, level_reference_serial) == 3876);
static_assert(offsetof(vol, spl_calibration_level) == 3880);
static_assert(offsetof(vol, spl_display_off) == 3884);
static_assert(offsetof(vol, cables_added) == 3888);
static_assert(offsetof(vol, byte_order_mark) == 3892);
static_assert(offsetof(vol, hf_tilt) == 3896);
static_assert(offsetof(vol, reserved_3900) == 3900);

static_assert(sizeof(two) == MONITOR_RECORD_SIZE && sizeof(three) == MONITOR_RECORD_SIZE);
static_assert(offsetof(two, serial) == 0);
static_assert(offsetof(two, model) == 4);
static_assert(offsetof(two, name) == 24);
static_assert(offsetof(two, versions) == 54);
static_assert(offsetof(two, channel_mask) == 76);
static_assert(offsetof(two, input_select) == 80);
static_assert(offsetof(two, groups_a) == 84);
static_assert(offsetof(two, groups_b) == 88);
static_assert(offsetof(two, cable) == 92);
static_assert(offsetof(two, sensitivity) == 96);
static_assert(offsetof(two, delay) == 100);
static_assert(offsetof(two, distance) == 104);
static_assert(offsetof(two, axis) == 108);
static_assert(offsetof(two, placement) == 112);
static_assert(offsetof(two, lf_shelf_freq) == 116);
static_assert(offsetof(two, lf_shelf_gain) == 148);
static_assert(offsetof(two, lf_shelf_rate) == 180);
static_assert(offsetof(two, hf_shelf_freq) == 212);
static_assert(offsetof(two, hf_shelf_gain) == 244);
static_assert(offsetof(two, hf_shelf_rate) == 276);
static_assert(offsetof(two, notch_freq) == 308);
static_assert(offsetof(two, notch_gain) == 340);
static_assert(offsetof(two, notch_q) == 372);
static_assert(offsetof(two, notch_rate) == 404);
static_assert(offsetof(two, extra_gain) == 436);
static_assert(offsetof(two, reserved_437) == 437);

static_assert(sizeof(sub) == SUB_RECORD_SIZE);
static_assert(offsetof(sub, serial) == 0);
static_assert(offsetof(sub, model) == 4);
static_assert(offsetof(sub, name) == 24);
static_assert(offsetof(sub, versions) == 54);
static_assert(offsetof(sub, channel_mask) == 76);
static_assert(offsetof(sub, input_use) == 80);
static_assert(offsetof(sub, input_groups) == 84);
static_assert(offsetof(sub, input_cable) == 116);
static_assert(offsetof(sub, sensitivity) == 132);
static_assert(offsetof(sub, delay) == 136);
static_assert(offsetof(sub, distance) == 140);
static_assert(offsetof(sub, lfe_redirect) == 144);
static_assert(offsetof(sub, lfe_gain) == 145);
static_assert(offsetof(sub, lfe_channel) == 146);
static_assert(offsetof(sub, lfe_route) == 147);
static_assert(offsetof(sub, lfe_band) == 148);
static_assert(offsetof(sub, cancel_mode) == 152);
static_assert(offsetof(sub, daisy_chain) == 153);
static_assert(offsetof(sub, phase) == 156);
static_assert(offsetof(sub, crossover) == 160);
static_assert(offsetof(sub, roll_off) == 164);
static_assert(offsetof(sub, reserved_filter_freq) == 168);
static_assert(offsetof(sub, notch_freq) == 296);
static_assert(offsetof(sub, notch_gain) == 328);
static_assert(offsetof(sub, notch_q) == 360);
static_assert(offsetof(sub, reserved_392) == 392);
static_assert(offsetof(sub, cancel_distance) == 476);
static_assert(offsetof(sub, reserved_480) == 480);

static_assert(sizeof(acoustic) == ACU_SIZE);
static_assert(offsetof(acoustic, model) == 0);
static_assert(offsetof(acoustic, versions) == 20);
static_assert(offsetof(acoustic, sensitivity) == 40);
static_assert(offsetof(acoustic, delay) == 44);
static_assert(offsetof(acoustic, distance) == 48);
static_assert(offsetof(acoustic, axis) == 52);
static_assert(offsetof(acoustic, placement) == 56);
static_assert(offsetof(acoustic, lf_shelf_freq) == 60);
static_assert(offsetof(acoustic, lf_shelf_gain) == 92);
static_assert(offsetof(acoustic, hf_shelf_freq) == 124);
static_assert(offsetof(acoustic, hf_shelf_gain) == 156);
static_assert(offsetof(acoustic, notch_freq) == 188);
static_assert(offsetof(acoustic, notch_gain) == 220);
static_assert(offsetof(acoustic, notch_q) == 252);
static_assert(offsetof(acoustic, extra_gain) == 284);
static_assert(offsetof(acoustic, reserved_285) == 285);

static_assert(sizeof(sub_acoustic) == S_ACU_SIZE);
static_assert(offsetof(sub_acoustic, serial) == 0);
static_assert(offsetof(sub_acoustic, model) == 4);
static_assert(offsetof(sub_acoustic, name) == 24);
static_assert(offsetof(sub_acoustic, versions) == 54);
static_assert(offsetof(sub_acoustic, sensitivity) == 76);
static_assert(offsetof(sub_acoustic, delay) == 80);
static_assert(offsetof(sub_acoustic, distance) == 84);
static_assert(offsetof(sub_acoustic, lfe_redirect) == 88);
static_assert(offsetof(sub_acoustic, lfe_gain) == 89);
static_assert(offsetof(sub_acoustic, lfe_channel) == 90);
static_assert(offsetof(sub_acoustic, lfe_route) == 91);
static_assert(offsetof(sub_acoustic, lfe_band) == 92);
static_assert(offsetof(sub_acoustic, roll_off) == 96);
static_assert(offsetof(sub_acoustic, cancel_mode) == 100);
static_assert(offsetof(sub_acoustic, reserved_101) == 101);
static_assert(offsetof(sub_acoustic, phase) == 104);
static_assert(offsetof(sub_acoustic, crossover) == 108);
static_assert(offsetof(sub_acoustic, reserved_filter_freq) == 112);
static_assert(offsetof(sub_acoustic, notch_freq) == 240);
static_assert(offsetof(sub_acoustic, notch_gain) == 272);
static_assert(offsetof(sub_acoustic, notch_q) == 304);
static_assert(offsetof(sub_acoustic, cancel_distance) == 336);
static_assert(offsetof(sub_acoustic, reserved_340) == 340);

// ---- Node tables and record references --------------------------------------------------------

constexpr int NODE_TABLE_SIZE = 128;
constexpr int FIRST_NODE_RID = 2; // loudspeakers hold running IDs 2..124
constexpr int LAST_NODE_RID = 124;
constexpr int SPARE_MONITOR_RID = 0; // spare `UID` entry pointed at an offline monitor record
constexpr int SPARE_SUB_RID = 125; // spare `UID` entry pointed at an offline subwoofer record

// `RecordRef` words held in `UID`: a type bit and, in the low 16 bits, the 1-based index into
// that type's record array. A RID whose word is REF_NOT_SUPPORTED is online without a record.
constexpr int32_t REF_SUBWOOFER = 0x10000;
constexpr int32_t REF_TWO_WAY = 0x20000;
constexpr int32_t REF_THREE_WAY = 0x40000;
constexpr int32_t REF_NOT_SUPPORTED = 0x800000;
constexpr int32_t REF_INDEX_MASK = 0xFFFF;

constexpr bool IsNodeRid(int rid) { return rid >= FIRST_NODE_RID && rid <= LAST_NODE_RID; }
// Any index into the node tables (0..127).
constexpr bool IsNodeTableIndex(int rid) { return rid >= 0 && rid < NODE_TABLE_SIZE; }

// The word for record `index` (0-based) of the type `type_bit`.
constexpr int32_t MakeRecordRef(int32_t type_bit, int index) { return type_bit | (index + 1); }

// ---- The engine's records (one set per process) ------------------------------------------------

extern vol volume; // the system record
extern std::vector<two> two_way; // two-way records; size() == volume.two_way_count
extern std::vector<three> three_way; // three-way records; size() == volume.three_way_count
extern std::vector<sub> subi; // subwoofer records; size() == volume.subwoofer_count
extern acoustic acu; // two-way acoustic edit record
extern acoustic acu_3; // three-way acoustic edit record
extern sub_acoustic s_acu; // subwoofer acoustic edit record

extern int32_t Node_Array[NODE_TABLE_SIZE]; // RID -> 24-bit serial on the bus, 0 = free
extern int32_t UID[NODE_TABLE_SIZE]; // RID -> RecordRef, 0 = no record

// The record a `RecordRef` word names, or nullptr when the word is not of that type (0 and
// REF_NOT_SUPPORTED never name a record) or its index lies outside the record array.
two* TwoWayOf(int32_t ref);
three* ThreeWayOf(int32_t ref);
sub* SubwooferOf(int32_t ref);
// The monitor record (two-way or three-way) a word names, or nullptr.
two* MonitorOf(int32_t ref);

// The record of the node on `rid` (through `UID`), or nullptr for a RID outside the tables or
// without a record of that kind.
two* TwoWayOfRid(int rid);
three* ThreeWayOfRid(int rid);
sub* SubwooferOfRid(int rid);
two* MonitorOfRid(int rid);

// A cleared record (every byte 0).
template <class R>
R ClearedRecord()
{
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

// Forces a NUL into the last byte of every text slot of a record (other bytes stay as they are),
// so that a text read from outside can always be used as a C string.
void TerminateTexts(vol& r);
void TerminateTexts(two& r);
void TerminateTexts(sub& r);
void TerminateTexts(acoustic& r);
void TerminateTexts(sub_acoustic& r);

// Sets the three record counts of the system record from the record arrays.
void SyncRecordCounts();
