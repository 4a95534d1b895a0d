// The simulated loudspeaker network: a HID plug-in (KVTSimNet.so) with the same ZQH functions as
// the real KVTHid, standing for the USB interface device and the loudspeakers behind it. The
// engine loads it in place of KVTHid when the environment variable KVT_HID_PLUGIN names its file.
//
// The plug-in also exports the control API below, through which a test builds the network,
// injects faults and reads what the loudspeakers received. Every function is thread-safe: the
// test thread may call it while the engine's reader thread runs ZQHRunLoopRunOnce and the
// engine's senders call ZQHSetReport.
//
// Loudspeakers are named by the handle SimNet_AddLoudspeaker returns (0, 1, 2 ... in the order of
// adding). A loudspeaker's unique ID is the 24-bit number it races with; it is also the serial
// number the engine shows.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SIMNET_API __attribute__((visibility("default")))
#else
#define SIMNET_API
#endif

// Kinds of loudspeaker. The kind decides the type character of the software answer and which
// commands and parameters the loudspeaker accepts; whether the engine supports the model is a
// matter of the model text alone.
enum {
    SIMNET_SUBWOOFER = 1,
    SIMNET_TWO_WAY = 2,
    SIMNET_THREE_WAY = 3,
    SIMNET_OTHER = 4, // a device of an unknown kind: answers polls and queries, refuses DSP commands
};

// Results of the control functions.
enum {
    SIMNET_OK = 0,
    SIMNET_ERR_ARGUMENT = -1, // a value outside its range, a bad handle or a null pointer
    SIMNET_ERR_FULL = -2, // no room for another loudspeaker
    SIMNET_ERR_DUPLICATE = -3, // the unique ID is already on the network
    SIMNET_ERR_TIMEOUT = -4,
    SIMNET_ERR_STATE = -5, // the operation does not fit the current state
};

enum { SIMNET_MAX_LOUDSPEAKERS = 200 }; // more than the 123 running IDs, to test a full bus

// How a loudspeaker is made. SimNet_InitSpeakerInfo fills in the defaults of its kind.
typedef struct SimNetSpeakerInfo {
    int kind; // SIMNET_SUBWOOFER ...
    uint32_t uid; // 24-bit unique ID (1 .. 0xFFFFFF)
    char model[16]; // model text of the software answer, no blanks
    char versions[4][16]; // version texts 1-4; the first character of text 1 is the type
        // character ('1', '2', '3', or '4' for SIMNET_OTHER) by default
    uint8_t spl[4]; // answer to the sound-pressure query: max lo, max hi, min lo, min hi
    uint8_t switches[4]; // the switch bytes the network-settings read (mode 4) answers
    int lfe_switch; // a subwoofer's LFE switch (bit 3 of the LFE query's byte 2)
    uint32_t max_delay; // largest time-of-flight delay, samples at 48 kHz (maximum read)
    uint32_t filter_rate; // rate word of the monitor filters (Hz)
    int allow_duplicate_uid; // add even when another loudspeaker has the same unique ID
} SimNetSpeakerInfo;

// ---- Network ----
SIMNET_API void SimNet_Reset(void); // no loudspeakers, no faults, empty logs, interface attached,
    // report size 32, options at their defaults
SIMNET_API int SimNet_InitSpeakerInfo(SimNetSpeakerInfo* info, int kind, uint32_t uid);
SIMNET_API int SimNet_AddLoudspeakerEx(const SimNetSpeakerInfo* info); // handle, or SIMNET_ERR_*
// model may be null (the kind's default model: S931X, D412X, D612X, X100Z).
SIMNET_API int SimNet_AddLoudspeaker(int kind, const char* model, uint32_t uid);
SIMNET_API int SimNet_LoudspeakerCount(void);
SIMNET_API int SimNet_FindByUid(uint32_t uid); // first handle with that unique ID, or -1
SIMNET_API int SimNet_FindByRid(int rid); // first online handle holding that running ID, or -1
// Takes the loudspeaker off the bus (unplugged): it answers nothing until it rejoins.
SIMNET_API int SimNet_RemoveLoudspeaker(int handle);
// Puts it back. keepAddress 0: it was powered off, so it comes back without a running ID (it
// answers the next race) and with the settings of its memory; 1: it keeps its running ID and
// settings (a cable pulled and put back quickly).
SIMNET_API int SimNet_RejoinLoudspeaker(int handle, int keepAddress);

// ---- Interface device ----
// N, the interface's maximum output report size. A value outside 3..129 makes the device
// unusable, as the real plug-in treats such a device (it is then not reported as connected).
SIMNET_API int SimNet_SetOutputReportSize(int n);
SIMNET_API int SimNet_DetachInterface(void); // unplugged: writes fail from now on; the removal is
    // handled on the next ZQHRunLoopRunOnce
SIMNET_API int SimNet_AttachInterface(void); // plugged in again; opened on the next run-loop turn
SIMNET_API int SimNet_IsInterfaceAttached(void); // 1 when the device is open for the engine
// The interface's attenuation (16 off / 17 on) and sound card (32 off / 33 on) switches, as last
// set by the bypass-switch command to the interface; -1 before any.
SIMNET_API int SimNet_GetInterfaceAttenuation(void);
SIMNET_API int SimNet_GetInterfaceSoundCard(void);

// ---- The knob ----
SIMNET_API int SimNet_SetKnobPresent(int present);
SIMNET_API int SimNet_KnobReport(uint8_t button, uint8_t rotation); // queued for the reader thread

// ---- Options ----
enum {
    SIMNET_OPT_NO_ANSWER_NOTICE = 1, // 1 (default): when no node answers a frame that wants an
    // answer, the interface sends its notice 01 7E 53 97 7E;
    // 0: nothing comes back
    SIMNET_OPT_ANSWER_DELAY_US = 2, // delay of every answer (default 0)
    SIMNET_OPT_LATE_ANSWER_MS = 3, // delay of an answer under SIMNET_FAULT_LATE_ANSWER (150)
    SIMNET_OPT_REARRIVAL_MS = 4, // after SIMNET_FAULT_INTERFACE_REMOVED the interface comes
    // back after this many ms; 0 (default): only when attached
    SIMNET_OPT_INTERFACE_TYPE = 5, // type character of the interface's software answer ('1')
    SIMNET_OPT_LOG_FRAMES = 6, // 1 (default): keep every frame for SimNet_GetFrame (at most
    // 200000); 0: keep none (long benchmarks)
    SIMNET_OPT_DSP_READ_LENGTH = 7, // 0 (default): a DSP parameter read is answered with the
    // parameter's value bytes; n (1..40): with at least n value bytes, the value then zeros
    // (a firmware that answers every filter read in its longest layout)
};
SIMNET_API int SimNet_SetOption(int option, int value);
SIMNET_API int SimNet_GetOption(int option);

// ---- Faults ----
// A fault applies to the next `count` frames that a node or the interface would answer
// (SIMNET_FAULT_WRITE_ERROR: to the next `count` output reports; SIMNET_FAULT_INTERFACE_REMOVED:
// to the next frame, whatever count says). Faults queue in the order injected.
enum {
    SIMNET_FAULT_NO_ANSWER = 1, // the node stays silent and so does the interface
    SIMNET_FAULT_NO_ANSWER_NOTICE = 2, // the node stays silent, the interface sends its notice
    SIMNET_FAULT_BAD_CRC = 3, // the answer arrives with a wrong CRC
    SIMNET_FAULT_NOCANDO = 4, // a status answer NOCANDO instead of the answer
    SIMNET_FAULT_NACK = 5, // a status answer NACK instead of the answer
    SIMNET_FAULT_TRUNCATED = 6, // the answer's last report is cut: no end marker arrives
    SIMNET_FAULT_SPLIT = 7, // the answer comes one byte per report
    SIMNET_FAULT_EMPTY_REPORT = 8, // a report with no bytes (k = 0) comes before the answer
    SIMNET_FAULT_TRAILING_BYTES = 9, // junk follows the end marker in the answer's last report
    SIMNET_FAULT_LATE_ANSWER = 10, // the answer comes after SIMNET_OPT_LATE_ANSWER_MS
    SIMNET_FAULT_SHORT_ANSWER = 11, // the answer lacks its last data byte (CRC still good)
    SIMNET_FAULT_LONG_ANSWER = 12, // the answer has one data byte too many (CRC still good)
    SIMNET_FAULT_LEAVE_BUS = 13, // the addressed loudspeaker leaves the bus unanswered
    SIMNET_FAULT_WRITE_ERROR = 14, // ZQHSetReport fails with the I/O error; the report is lost
    SIMNET_FAULT_INTERFACE_REMOVED = 15, // the interface is unplugged after the first report of
    // the next frame; the rest of that frame is lost
};
SIMNET_API int SimNet_InjectFault(int kind, int count);
// The same, only for frames to the given destination address (1 the interface, a running ID,
// 0xFF broadcasts such as the race, 0xF0 the address assignment).
SIMNET_API int SimNet_InjectFaultAt(int kind, int count, int address);
SIMNET_API void SimNet_ClearFaults(void);
SIMNET_API int SimNet_PendingFaults(void); // fault uses not yet spent

// ---- What the network received ----
enum {
    SIMNET_FRAME_OK = 0,
    SIMNET_FRAME_BAD_CRC = 1,
    SIMNET_FRAME_BAD_STUFFING = 2, // an escape before the end marker, or an unescaped end
    // marker or escape inside the frame
    SIMNET_FRAME_NO_END_MARKER = 3, // the last piece did not end with the end marker
    SIMNET_FRAME_TOO_SHORT = 4, // fewer than 5 bytes
    SIMNET_FRAME_CUT = 5, // lost when the interface was removed mid-frame
};
typedef struct SimNetFrameInfo {
    int status; // SIMNET_FRAME_*
    int length; // de-stuffed length (destination to end marker)
    int stuffed_length; // length as received
    int reports; // output reports that carried it
    int fault; // SIMNET_FAULT_* applied to it, 0 none
    int answer_length; // de-stuffed length of the answer sent (0: none)
    int64_t time_us; // when it was complete, microseconds since SimNet_Reset
} SimNetFrameInfo;
SIMNET_API int SimNet_FrameCount(void);
// The de-stuffed frame i (destination, identifier, data, CRC, end marker); returns its length
// (bytes beyond `size` are not copied) or -1 when there is no frame i.
SIMNET_API int SimNet_GetFrame(int i, uint8_t* buffer, int size);
SIMNET_API int SimNet_GetRawFrame(int i, uint8_t* buffer, int size); // as stuffed on the bus
SIMNET_API int SimNet_GetAnswer(int i, uint8_t* buffer, int size); // de-stuffed answer to it
SIMNET_API int SimNet_GetFrameInfo(int i, SimNetFrameInfo* info);
SIMNET_API void SimNet_ClearFrames(void);
// Since SimNet_Reset or SimNet_ClearFrames (counted even when frames are not logged): frames that
// wanted an answer and that no device answered (to a free running ID, or an address assignment
// that no loudspeaker took; injected faults and a race that finds no loudspeaker without a running
// ID apart; a broken frame is a protocol error instead), and frames whose command identifier the
// device they reached does not know (one count for a broadcast, however many devices it reached).
SIMNET_API int SimNet_UnansweredFrameCount(void);
SIMNET_API int SimNet_UnknownCommandCount(void);
SIMNET_API int SimNet_OutputReportCount(void);
SIMNET_API int SimNet_InputReportCount(void); // input reports handed to the engine's callback
// Protocol faults of the sending side (malformed reports, bad CRC, bad stuffing, a long command
// without its prefix, a running ID given twice ...), one text each.
SIMNET_API int SimNet_ErrorCount(void);
SIMNET_API int SimNet_GetError(int i, char* buffer, int size);
SIMNET_API void SimNet_ClearErrors(void);
// Waits until every queued answer has been handed to the engine and every device event handled
// (by whoever runs ZQHRunLoopRunOnce); SIMNET_OK or SIMNET_ERR_TIMEOUT.
SIMNET_API int SimNet_WaitIdle(int timeoutMs);

// ---- One loudspeaker's state ----
SIMNET_API uint32_t SimNet_GetUid(int handle);
SIMNET_API int SimNet_GetKind(int handle);
SIMNET_API int SimNet_GetRid(int handle); // running ID, 0 while it has none
SIMNET_API int SimNet_IsOnline(int handle); // on the bus
SIMNET_API int32_t SimNet_GetVolume(int handle); // last 24-bit level fraction, -1 none since power-up
SIMNET_API int SimNet_GetGroupCode(int handle); // last group indication code, -1 none
SIMNET_API int SimNet_GetBypass(int handle); // last bypass-switch value, -1 none
SIMNET_API int SimNet_GetNetMode(int handle); // last network-settings mode 0/1, -1 none
SIMNET_API int SimNet_GetDaisyChain(int handle); // subwoofer daisy chain, -1 none
SIMNET_API int SimNet_GetStandby(int handle); // -1 none
// Input selection: input 0 (all; monitors) or 1..4 (subwoofer inputs); out[0] the packed signal,
// dual-wire and input byte, out[1] the channel state. 1 when set since power-up, 0 when not.
SIMNET_API int SimNet_GetInput(int handle, int input, uint8_t out[2]);
SIMNET_API int SimNet_GetLfe(int handle, uint8_t out[2]); // the two LFE data bytes; 1/0
SIMNET_API int SimNet_GetBassManage(int handle, uint8_t out[3]); // 1/0
SIMNET_API int SimNet_GetBassManageXo(int handle); // -1 none
// Frames of identifier cid this loudspeaker took (answered or broadcast to it) since power-up.
SIMNET_API int SimNet_GetCommandCount(int handle, int cid);
// A DSP parameter (type 1..8, selector), as the loudspeaker holds it now: the value bytes that
// follow the selector in a write (3, 9, 12 or 18). Returns their number, or SIMNET_ERR_ARGUMENT
// when this loudspeaker has no such parameter.
SIMNET_API int SimNet_GetDspParam(int handle, int type, int selector, uint8_t* buffer, int size);
SIMNET_API int SimNet_SetDspParam(int handle, int type, int selector, const uint8_t* value, int length);
SIMNET_API int SimNet_GetDspWriteCount(int handle, int type, int selector);
// The same parameter in the loudspeaker's memory: its length, 0 when nothing was ever stored.
SIMNET_API int SimNet_GetStoredDspParam(int handle, int type, int selector, uint8_t* buffer, int size);
SIMNET_API int SimNet_GetStoreCount(int handle);
SIMNET_API int SimNet_GetRecallCount(int handle);
// The data bytes of the last test-signal command (type, input set, mask high, mask low [, level
// 3 [, frequency 3]]): their number, 0 none since power-up.
SIMNET_API int SimNet_GetTestSignal(int handle, uint8_t* buffer, int size);
SIMNET_API int SimNet_SetSwitches(int handle, const uint8_t switches[4]);
SIMNET_API int SimNet_SetSpl(int handle, const uint8_t spl[4]);

#ifdef __cplusplus
}
#endif
