// The curve files of the calculation component and of a setup's calibration, read: pure (no Qt,
// no engine). Numbers are read in the C locale; a line that does not give its numbers, a number
// that is not finite, or the end of the file ends the reading, and the points before stay.
//
//   "tunevo.txt"        a first word (the serial of the loudspeaker being computed), then lines
//                       of four numbers: frequency (Hz), measured, filtered and corrected level (dB)
//   "<serial>.tt"       the same lines without the first word
//   "<id>.zqn"/".zqm"   lines of three numbers: frequency (Hz), multi-point and single-point
//                       response (dB)
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace calibration {

// The calibration graph's points at most.
inline constexpr int kCurvePoints = 32768;
// A room-response file's points at most.
inline constexpr int kResponsePoints = 65536;

// The four curves of one loudspeaker, point i of each belonging together.
struct CurveSet {
    std::vector<float> freq, meas, filtered, fixed; // kCurvePoints each
    unsigned len = 0;
    CurveSet();
};

enum class CurveRead { Ok, CannotOpen };

// Reads a curve file into `out` (its len set to the points read, 0 to kCurvePoints). With
// `serial`, the file starts with the serial's word: it is given back when it is plain digits of at
// most 19, else empty. CannotOpen (the file missing, not a regular file or unreadable) leaves `out`
// as it was.
CurveRead ReadCurveFile(const std::string& path, CurveSet& out, std::string* serial);

// A room-response file, read.
struct ResponseFile {
    std::vector<float> freq, meas, other; // the displayed measured response and the other one
    int len = 0;
    bool multiPointData = false; // some of the first 100 lines have differing second and third numbers
};

// Reads "<id>.zqn" or ".zqm": with `multiPoint` the second number is the displayed response,
// otherwise the third. At most kResponsePoints points; a level below -200 dB reads as -200.
CurveRead ReadResponseFile(const std::string& path, bool multiPoint, ResponseFile& out);

// Parsing alone (what the readers use): `text` of `size` bytes.
unsigned ParseCurveText(const char* text, std::size_t size, bool withSerial, CurveSet& out, std::string* serial);
void ParseResponseText(const char* text, std::size_t size, bool multiPoint, ResponseFile& out);

} // namespace calibration
