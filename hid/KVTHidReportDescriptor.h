// The sizes of a HID device's reports, read from its report descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace kvthid {

struct HidReportSizes {
    // True when the descriptor declares report ids: every report on the node then starts with its id.
    bool usesReportIds = false;
    // Payload bits per report id (0 when the descriptor declares no ids), the id byte not counted.
    std::map<uint8_t, uint32_t> inputBits;
    std::map<uint8_t, uint32_t> outputBits;
    std::map<uint8_t, uint32_t> featureBits;

    // The payload of output report `id` in bytes; 0 when the descriptor has no such report.
    uint32_t outputReportBytes(uint8_t id) const;
    // The largest input report's payload in bytes; 0 when there is no input report.
    uint32_t maxInputReportBytes() const;
};

// Parses a report descriptor (short and long items, global Push/Pop). False with a reason in
// `error` when it is empty, truncated or malformed; `sizes` is then left unspecified.
bool ParseReportDescriptor(const uint8_t* data, size_t size, HidReportSizes& sizes, std::string& error);

} // namespace kvthid
