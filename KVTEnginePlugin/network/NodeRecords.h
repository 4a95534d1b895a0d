// Node records, demo nodes and replacement: the records made for loudspeakers found on the bus (new
// ones with defaults while a setup is being created, or the setup's existing record, which is then
// sent to the loudspeaker), their names, the simulated network of demo mode, and the removal and
// replacement of offline loudspeakers.
#pragma once

#include "Records.h"

#include <cstdint>

// ---- Engine-wide state of the node records -----------------------------------------------------

extern int32_t DEMO_NODES; // number of simulated nodes in demo mode
// Smallest positive "largest delay" the loudspeakers reported (milliseconds), 0 = none read yet.
extern float Max_Tof;

// A reset for a new or loaded setup clears the largest delay read and the demo count
// (LoadStartValues).
void KvtClearNodeRecordState();

// ---- Operations of the other engine areas that the node records call ---------------------------
//
// Putting a loudspeaker back into its group state, sending its record, reading its filters' rates
// and its largest delay and writing its channel text are operations of the solo, DSP and inputs
// areas, above this one. The node records and discovery call them through this one seam. Its
// members are the engine object's methods of the same name (border/NodeSends.cpp), never empty; a
// test may put recorders in their place and restore them.
// Every member has the parameters and result of the engine operation of the same name.
struct KvtNodeSends {
    // Group mode and identification (solo area).
    bool (*GroupMode)(unsigned rid, bool on, bool member, bool attention);
    // Channel texts and the subwoofer's input states for the active group (inputs area). The id of
    // a channel text is a RID (2..124), or a type bit plus a 0-based record index.
    void (*GetMonitorChannelData)(int id, char* out);
    void (*GetSubwooferChannelData)(int id, char* out);
    void (*SetSubwooferInputs)(int rid);
    // DSP parameters (DSP area).
    void (*Send_Monitor_Test_Signal)(int rid, char type, char channels);
    bool (*SendSensitivity)(int rid, float dB);
    bool (*SendDelay)(int rid, bool zero);
    bool (*SendTweeterDelay)(int rid, int axis);
    int (*SendExtraGain)(int rid, int dB);
    float (*ReadWriteDistance)(int rid, bool read, float metres);
    void (*WriteLocation)(int rid, int word);
    void (*SendMonitorInput)(unsigned rid, int selection);
    float (*ReadTimeOfFlightDelay)(int rid, bool maximum);
    float (*ReadShelvingFilter)(int rid, int selector, int& hz, float& dB, int& rate);
    void (*ReadNotchFilter)(int rid, int selector, int& hz, float& dB, float& q, int& rate);
    void (*SendMonitorShelve)(int rid, int selector, int hz, float dB, int rate);
    void (*SendMonitorNotch)(int rid, int selector, int hz, float dB, float q, int rate);
    void (*SendSubwooferLFEParameters)(int rid);
    void (*SendSubwooferLFEBand)(int rid);
    void (*SendSubwooferBand)(int rid);
    void (*SendSubwooferDaisyChain)(int rid);
    bool (*SendSubwooferRollOff)(int rid, int dB);
    void (*SendSubwooferNotch)(int rid, uint8_t selector, unsigned hz, float dB, float q);
    void (*SendSubBassmanagement)(int rid);
};
extern KvtNodeSends g_kvtNodeSends;

// ---- Filter bands a record defines -------------------------------------------------------------

constexpr int LF_SHELF_SELECTOR_1 = 0x01; // LF shelves 1, 2: selectors 1, 2
constexpr int HF_SHELF_SELECTOR_1 = 0x81; // HF shelves 1, 2: selectors 129, 130
constexpr int NOTCH_SELECTOR_1 = 0x01; // notch k (0-based): selector 1 + k
constexpr int MONITOR_SHELVES = 2; // LF and HF shelves defined in each record
constexpr int TWO_WAY_NOTCHES = 4;
constexpr int THREE_WAY_NOTCHES = 6;
constexpr int SUB_NOTCHES = 4;

// ---- Demo network ------------------------------------------------------------------------------

constexpr uint32_t DEMO_SUB_SERIAL_BASE = 214001; // subwoofer i: 214001 + i
constexpr uint32_t DEMO_MONITOR_SERIAL_BASE = 214051; // two-way i: 214051 + i (then the three-ways)
constexpr int MAX_ONLINE_NODES = 123; // RIDs 2..124

// ---- Record look-ups ---------------------------------------------------------------------------

// Index of the record with that serial in the array, -1 when none.
int FindTwoWayBySerial(uint32_t serial);
int FindThreeWayBySerial(uint32_t serial);
int FindSubBySerial(uint32_t serial);

// Writes "%s [%d]" (model, serial) into a record's 30-byte name slot, cut to fit.
void MakeDefaultName(char (&name)[NAME_SIZE], const char* model, uint32_t serial);
