// Node discovery and polling: the USB interface probe, the race that hands running IDs (RIDs) to
// new loudspeakers, the classification of each new node into a record type, the poll that notices
// lost nodes, and the list of models seen on the bus that the engine does not support.
//
// The engine has no timer of its own: the application calls these operations from its start-up,
// its status thread and the wizards. Every command is sent once and its answer awaited once.
#pragma once

#include "Records.h"
#include "SharedState.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// ---- Engine-wide state of discovery (one set per process) --------------------------------------

extern uint8_t Next_RID; // where the search for a free RID starts (round-robin over 2..124)
extern uint8_t Running_ID; // RID being handled (0 = none free)
extern int32_t Unique_ID; // 24-bit serial of the node that won the last race

// The online counters and the demo flag: SharedState.h.

extern int32_t RUUN; // loop position of CheckNewNodes
extern int32_t RUUN2; // loop position of DefineNodes

extern int32_t CURRENT_ID; // RID of the node the application works on

// Nodes the poll lost, by the RID they held (RID -> serial, 0 = none). A node that misses its
// poll answer (a garbled answer, its bus cable out for a while) is dropped but may keep its RID,
// and a node with a RID never races again: CheckNewNodes asks each lost RID once more and takes
// back the node that answers, which is then classified with its record like a new node. A lost
// node's RID is handed to no other node while another is free; a lost node that races (it was
// restarted) gets its RID back. Cleared when every node is reset (KvtFindNetworkAgain).
extern int32_t Lost_Node_Array[NODE_TABLE_SIZE];

extern bool RESET; // counters are not raised while classifying nodes

extern char INTERFACE_TYPE; // type character of the USB interface, 0 = none
extern bool INTERFACE_ONLINE; // the interface answered its last probe

// Sound-pressure statistics of the poll (two-byte level words decoded).
constexpr float SPL_NO_MAXIMUM = 1073479680.0f; // 4095 x 2^18: no maximum seen
extern float Latest_Max_SPL; // this poll
extern float Latest_Min_SPL;
extern float Lowest_Max_SPL; // adopted values
extern float Highest_Min_SPL;
extern bool SPL_Has_Changed;

// Models seen on the bus that the engine does not support, in the order seen, without duplicates.
// Cleared by Start_KVT (ClearNonSupportedModelsList).
constexpr int NON_SUPPORTED_MODELS_MAX = 10;
constexpr int NON_SUPPORTED_MODEL_SIZE = 20;
extern char non_supported_models_list[NON_SUPPORTED_MODELS_MAX][NON_SUPPORTED_MODEL_SIZE];
extern int32_t non_supported_models_count;
extern bool non_supported_models_exists;
void ClearNonSupportedModelsList();

// Finds the network again after the node tables were cleared (DeleteArrays): every node drops its
// RID (SOFT_RESET broadcast) and races again; the interface counts as the one node online.
void KvtFindNetworkAgain();

// ---- Software data of a node -------------------------------------------------------------------

// The five texts of a node's software-query answer: [0] model, [1]..[4] version texts; the first
// character of [1] is the node type. Each text holds at most SOFTWARE_TEXT_MAX characters and is
// always NUL-terminated (a longer word of the answer is cut).
constexpr int SOFTWARE_TEXT_COUNT = 5;
constexpr int SOFTWARE_TEXT_MAX = 8;
struct SoftwareData {
    char text[SOFTWARE_TEXT_COUNT][SOFTWARE_TEXT_MAX + 1];
};

constexpr char SUBWOOFER_1 = '1';
constexpr char TWO_WAY_1 = '2';
constexpr char THREE_WAY_1 = '3';

// Parses the data of a software-query answer (`data`, `size` bytes: the answer's bytes after its
// address and status bytes, without the CRC and end marker). Fields are separated by single blanks;
// the text ends at the end of the data or at its first NUL; missing fields are empty.
void ParseSoftwareData(const uint8_t* data, std::size_t size, SoftwareData& out);

// ---- Helpers shared with the node records ------------------------------------------------------

// The last blank-separated word of `text` (trailing blanks ignored, at most 15 characters taken)
// as a decimal serial: leading digits only; 0 when there are none, when the text is null, or when
// the value is above 0xFFFFFF (serials are 24 bits).
int ParseSerialText(const char* text);

// A node holds `rid` on the bus: a RID 2..124 with a serial in Node_Array.
inline bool IsOnlineRid(int rid) { return IsNodeRid(rid) && Node_Array[rid] != 0; }

// The RID 2..124 that holds `serial` on the bus, 0 when none does (serial 0 never matches).
int RidOfSerial(uint32_t serial);

// Drops the record reference of a RID whose node is gone or whose record went, lowering the online
// counters it was counted in (an unsupported node never counted). True when a record was dropped.
bool DropRecordOfRid(int rid);

// Lowers an 8-bit online counter by one, never below 0.
inline void LowerCounter(uint8_t& counter)
{
    if (counter > 0)
        --counter;
}
// Raises an 8-bit online counter by one, never past 255.
inline void RaiseCounter(uint8_t& counter)
{
    if (counter < 255)
        ++counter;
}

// The value of a two-byte level word of the bus (lo, hi):
// 2^((hi AND 0x1F) - 10) x (256 + lo + (hi >> 5) x 0.125), the mantissa rounded to single first.
float DecodeLevelWord(uint8_t lo, uint8_t hi);
