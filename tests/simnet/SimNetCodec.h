// The simulated network's own bus codec: frames, CRC-16/GSM, byte stuffing, and the HID report
// forms in both directions. Written for the device side and kept apart from the engine's code, so
// that a mistake on one side shows up on the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace simnet {

using Bytes = std::vector<uint8_t>;

namespace bus {
constexpr uint8_t kHostAddr = 0x01; // the computer side; also the interface itself
constexpr uint8_t kMulticastAddr = 0xF0; // the nodes without a running ID
constexpr uint8_t kBroadcastAddr = 0xFF;
constexpr uint8_t kFirstRid = 0x02;
constexpr uint8_t kLastRid = 0x7C;
constexpr uint8_t kAck = 0x09;
constexpr uint8_t kNack = 0x10;
constexpr uint8_t kNoCanDo = 0x11;
constexpr uint8_t kEndMarker = 0x7E;
constexpr uint8_t kEscape = 0x7D;
constexpr uint8_t kEscapeXor = 0x20;

// Command identifiers the simulated devices know.
constexpr uint8_t kRace = 0xFE;
constexpr uint8_t kSetRid = 0x02;
constexpr uint8_t kSoftReset = 0x03;
constexpr uint8_t kStayOnline = 0x04;
constexpr uint8_t kTestSignals = 0x05;
constexpr uint8_t kPoll = 0x08;
constexpr uint8_t kStandby = 0x0C;
constexpr uint8_t kSetInput = 0x0D;
constexpr uint8_t kMinMaxSpl = 0x0F;
constexpr uint8_t kDspCoeff = 0x10;
constexpr uint8_t kSetLfe = 0x11;
constexpr uint8_t kLfeQuery = 0x12;
constexpr uint8_t kLongFollows = 0x15; // prefix of the long-running commands
constexpr uint8_t kSubDaisyChain = 0x16;
constexpr uint8_t kNetSettings = 0x17;
constexpr uint8_t kBassManage = 0x18;
constexpr uint8_t kVolumeFraction = 0x1F;
constexpr uint8_t kSoftwareQuery = 0x22;
constexpr uint8_t kGroup = 0x2B;
constexpr uint8_t kUidQuery = 0x2C;
constexpr uint8_t kSwitchBypass = 0x2D;
constexpr uint8_t kEraseFlash = 0x30; // to a node
constexpr uint8_t kLoadDspCode = 0x31; // to a node
constexpr uint8_t kBassManageXo = 0x3B;
constexpr uint8_t kWriteFlash = 0x06;
constexpr uint8_t kBarCode = 0x19;

// The interface's notice that no node answered.
inline const Bytes& NoAnswerNotice()
{
    static const Bytes notice{0x01, 0x7E, 0x53, 0x97, 0x7E};
    return notice;
}
} // namespace bus

// CRC-16/GSM (polynomial 0x1021, initial 0, not reflected, final XOR 0xFFFF), bit by bit.
uint16_t Crc16Gsm(const uint8_t* data, size_t length);

// destination, identifier, data, CRC high, CRC low, end marker (not stuffed).
Bytes CloseFrame(uint8_t destination, uint8_t identifier, const Bytes& data);
// An answer to the computer side: 0x01, status, data, CRC, end marker (not stuffed).
Bytes CloseAnswer(uint8_t status, const Bytes& data);
// True when the CRC over bytes 0..len-4 equals bytes len-3, len-2 of a closed frame.
bool CrcMatches(const Bytes& frame);

// Escapes bytes 2 .. len-2 (frames under 4 bytes stay as they are).
Bytes Stuff(const Bytes& frame);
// Removes the escapes from bytes 2 .. len-2. Returns false (with a reason) when the frame holds
// an unescaped end marker before its last byte, an escape right before the end marker, or an
// escape whose byte does not restore to an end marker or escape; `out` then holds what could be
// decoded (unknown escapes restored by XOR all the same).
bool Destuff(const Bytes& stuffed, Bytes& out, std::string* reason);

// Output reports (device direction), each exactly n bytes: full pieces [00][n-2][n-2 bytes] and
// one last piece [0x80 + r][r bytes][zeros].
std::vector<Bytes> CutIntoOutputReports(const Bytes& stuffed, int n);

// Input reports (answer direction): [k][k bytes][zeros], `reportSize` bytes each, k at most
// reportSize - 1. `pieceSize` (1 .. reportSize - 1) sets how many bytes go into each report.
std::vector<Bytes> CutIntoInputReports(const Bytes& stuffed, int reportSize, int pieceSize);

// Collects the output reports of one frame.
class OutputReportAssembler {
public:
    enum class Result { Piece, Frame, Error };
    explicit OutputReportAssembler(int n = 32)
        : n_(n)
    {
    }
    void setReportSize(int n)
    {
        n_ = n;
        reset();
    }
    void reset()
    {
        pending_.clear();
        pieces_ = 0;
    }
    // Takes one report of n bytes. Frame: `frame()` holds the stuffed frame and `pieces()` its
    // report count until the next call. Error: `error()` says why; the partial frame is dropped.
    // A last piece with non-zero padding is still taken (Frame) but `error()` is set.
    Result add(const uint8_t* report);
    const Bytes& frame() const { return frame_; }
    int pieces() const { return framePieces_; }
    const std::string& error() const { return error_; }
    bool midFrame() const { return pieces_ > 0; }
    int pendingPieces() const { return pieces_; }
    const Bytes& pending() const { return pending_; }

private:
    int n_;
    Bytes pending_;
    int pieces_ = 0;
    Bytes frame_;
    int framePieces_ = 0;
    std::string error_;
};

std::string Hex(const Bytes& bytes);

} // namespace simnet
