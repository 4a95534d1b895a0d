// Bus frames and answers: the engine's link buffers, answer flags and counters, and the two halves
// of every exchange with the loudspeaker bus.
//
// One exchange: a command builder (Commands.h) writes destination, identifier and data into
// TRANSMIT_BUFFER and sets Byte_Count = data bytes + 5, then calls Send_To_Slaves, which closes the
// frame (end marker, CRC, stuffing) and writes it as HID output reports through the device link
// (KVTLinkSeam.h). A caller that expects an answer calls Wait_Answer next and reads Acknowledged,
// Got_No_Can_Do, Timed_Out and the answer's bytes in RECEIVE_BUFFER (data from byte 2, length in
// Byte_Count). Nothing is retried here.
//
// The buffers and flags are single engine-wide globals: only one exchange runs at a time, and the
// callers serialise their bus calls (the application's EngineMutex). Input reports arrive on the
// reader thread through KvtInputReportArrived and are handed to the waiting thread through a queue
// under the arrival lock g_mutex1.
#pragma once

#include "KVTLinkSeam.h"
#include "KVTProtocol.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

// ---- Link buffers and counters ----------------------------------------------------------------

extern uint8_t TRANSMIT_BUFFER[KVT_FRAME_BUFFER_SIZE]; // the frame being sent; builders write from byte 0
extern uint8_t RECEIVE_BUFFER[KVT_FRAME_BUFFER_SIZE]; // the answer; de-stuffed after Wait_Answer
// Length of the frame in TRANSMIT_BUFFER before sending (grown by stuffing), then the length of
// the answer in RECEIVE_BUFFER after Wait_Answer.
extern uint8_t Byte_Count;
extern uint8_t OutBuff[KVT_FRAME_BUFFER_SIZE]; // the output report being built
extern uint8_t InBuff[KVT_FRAME_BUFFER_SIZE]; // the last input report taken, from byte 1 on
// The last input report as the link delivered it (reader thread only; the link may hand this very
// buffer to the device as its report buffer).
extern uint8_t RECEIVE_BUFFERCallBack[KVT_FRAME_BUFFER_SIZE];
// Arrival flag: 1 while an input report has arrived and not been taken. Read and written under g_mutex1.
extern int g_globalMutex;

extern std::atomic<int32_t> Sent_Messages; // frames handed to the link since the engine was loaded
extern std::atomic<int32_t> Error_Messages; // error count reported by GetErrors; nothing changes it
// Answer waits that ended because their window ran out with no report (a diagnostic count; an
// exchange whose frame was dropped for want of a device link never waits, so it is not counted).
extern std::atomic<int32_t> Expired_Answer_Waits;

extern bool Wait_For_ACK; // an answer wait is in progress
extern bool Acknowledged; // the last answer was good
extern bool Got_No_Can_Do; // the last answer was a status answer carrying NOCANDO
extern bool Timed_Out; // no complete answer arrived
extern bool CRC_error; // the last answer failed the CRC check, was malformed, or nothing arrived

extern std::mutex g_mutex; // report lock: held while the reports of one frame are written
extern std::mutex g_mutex1; // arrival lock: the hand-over of input reports

// The answer semaphore that paces frames: every answer wait signals it once when it ends, and
// Send_To_Slaves waits for it at most 1 ms after the reports of a frame. The count never goes
// above its maximum (one frame may end several waits).
class KvtPacingSemaphore {
public:
    static constexpr int kMaximum = 3000;
    void signal();
    // Takes one count, waiting at most `timeout` for it; false when none came.
    bool waitFor(std::chrono::microseconds timeout);
    int count() const;
    void reset(); // count 0 (tests and benchmarks)

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_count = 0;
};
extern KvtPacingSemaphore g_Semaphore;

// ---- Timing -----------------------------------------------------------------------------------

// An answer wait ends when no report arrives for this long (each report opens a new window).
constexpr std::chrono::milliseconds kAnswerWindow{99};
constexpr std::chrono::milliseconds kPrefixedAnswerWindow{1019}; // after a CID_TTL_FOLLOWS frame
// However many reports keep coming, one wait never lasts longer than this many windows: room for
// an answer of many reports, each within its window, while an endless stream still ends.
constexpr int kAnswerWaitWindowsCap = 10;
// Send_To_Slaves waits this long for the answer semaphore after the reports of a frame.
constexpr std::chrono::milliseconds kFramePacing{1};

// ---- Results of Send_To_Slaves (and of every command builder) ---------------------------------

enum KvtSendResult : int {
    KVT_SEND_OK = 0, // every report of the frame was handed to the link
    KVT_SEND_DROPPED = 1, // no device link is open: the frame was dropped, the answer wait times out
    KVT_SEND_REFUSED = -1, // the frame does not fit (too much data) or is malformed: nothing was sent
};

// ---- The exchange -----------------------------------------------------------------------------

// Closes the frame in TRANSMIT_BUFFER (Byte_Count = data bytes + 5, 5 .. KVT_MAX_FRAME_DATA + 5),
// stuffs it and writes it as output reports. Empties the answer queue first, so that a late answer
// to an earlier command is never taken as the answer to this one.
int Send_To_Slaves();
// Collects and judges the answer to the frame just sent; returns Acknowledged. When that frame
// was dropped because no device link was open, no answer can come: the wait ends at once with
// the result of a wait that timed out (Acknowledged 0, Timed_Out 1, CRC_error 1, Byte_Count 0).
bool Wait_Answer();
// The collecting half of Wait_Answer (leaves the raw answer in RECEIVE_BUFFER and Byte_Count).
struct KvtCollectState {
    bool complete = false; // an end marker came at byte 2 or later
    bool overflow = false; // more bytes than an answer can hold came without an end marker
    bool damaged = false; // a report of this answer was lost (the queue was full)
};
KvtCollectState Wait_USB_Answer();

// Steps of the exchange on the globals.
void Insert_CRC(); // TRANSMIT_BUFFER: the CRC of bytes 0 .. Byte_Count-4 at Byte_Count-3 and -2
bool Check_CRC(); // RECEIVE_BUFFER: sets CRC_error; true when the CRC is good
bool Stuffing(); // TRANSMIT_BUFFER in place; false (unchanged) when the result would not fit
bool De_Stuffing(); // RECEIVE_BUFFER in place; false when an escape has no byte to restore

// Upper-case ASCII hex digit of a byte's high / low nibble.
unsigned char Encode_to_ASCII_Upper_Byte(unsigned char value);
unsigned char Encode_to_ASCII_Lower_Byte(unsigned char value);
// The byte whose two hex digits are given (either case; a character that is no hex digit counts as 0).
unsigned char Decode_ASCII(unsigned char high, unsigned char low);

// ---- Frame rules as plain functions (also used by the tests, benchmarks and test equipment) ----

// Stuffs a closed frame (len bytes, the last one the end marker): bytes 2 .. len-2 equal to EOFR or
// CONTROL become CONTROL, byte ^ 0x20. A frame of fewer than 4 bytes is copied unchanged. Returns
// the stuffed length, or 0 when it would exceed cap.
size_t KvtStuffFrame(const uint8_t* frame, size_t len, uint8_t* out, size_t cap);
// De-stuffs in place (bytes 2 .. len-2); returns false when a CONTROL byte has no byte to restore
// before the last byte (the frame is then malformed and len is left at what was processed).
bool KvtDeStuffFrame(uint8_t* buf, size_t& len);
// Cuts a stuffed frame into output reports of n bytes (3 <= n <= 129) in `report` (n bytes of
// room) and hands each to `write` with `context`; returns the number of reports, 0 when n is bad
// or the frame is empty.
size_t KvtCutIntoReports(const uint8_t* frame, size_t len, int n, uint8_t* report,
                         void (*write)(void* context, const uint8_t* report, size_t size), void* context);

// Joins input reports into one answer (at most KVT_MAX_ANSWER bytes in buf).
struct KvtAnswerCollector {
    uint8_t* buf = nullptr;
    size_t count = 0;
    bool complete = false;
    bool overflow = false;
    // Takes one input report ([0] k, [1 .. k] bytes; k counts only up to what the report holds).
    // Returns true when the answer is finished: its end marker came (the rest of the report is
    // dropped), or the answer outgrew KVT_MAX_ANSWER.
    bool feed(const uint8_t* report, size_t size);
};

// What an answer means.
struct KvtAnswerVerdict {
    bool acknowledged = false;
    bool gotNoCanDo = false;
    bool timedOut = false;
    bool crcError = false;
    bool foreign = false; // a well-formed frame not addressed to this computer
    size_t length = 0; // bytes left in the buffer (de-stuffed)
};
// Judges the answer collected in buf (count bytes): de-stuffs it in place and checks it. An answer
// is good only when it is complete, at least 5 bytes long, addressed to MY_ADDR and passes the CRC;
// a 7-byte status answer carrying NACK is not acknowledged, one carrying NOCANDO is (with gotNoCanDo).
KvtAnswerVerdict KvtJudgeAnswer(uint8_t* buf, size_t count, const KvtCollectState& state);

// Empties the answer queue and lowers the arrival flag.
void KvtClearAnswerQueue();
