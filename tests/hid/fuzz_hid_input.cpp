// What a device can send the plug-in, at random: report descriptors (first byte even) and the
// knob's input events (first byte odd). Neither may crash, hang or give sizes beyond the limits.
#include "KVTHidKnobDecoder.h"
#include "KVTHidReportDescriptor.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0) {
        kvthid::HidReportSizes sizes;
        std::string error;
        if (kvthid::ParseReportDescriptor(data + 1, size - 1, sizes, error)) {
            for (unsigned id = 0; id < 256; ++id)
                if (sizes.outputReportBytes(static_cast<uint8_t>(id)) > 16384)
                    std::abort();
            if (sizes.maxInputReportBytes() > 16384)
                std::abort();
        } else if (error.empty()) {
            std::abort();
        }
    } else {
        kvthid::KnobDecoder decoder;
        std::vector<kvthid::KnobReport> reports;
        for (size_t pos = 1; pos + sizeof(input_event) <= size; pos += sizeof(input_event)) {
            input_event ev;
            std::memcpy(&ev, data + pos, sizeof ev);
            decoder.feed(ev, reports);
        }
        for (const kvthid::KnobReport& r : reports)
            if (r[0] > 1 || (r[1] != 0 && r[1] != 0x01 && r[1] != 0xFF))
                std::abort();
    }
    return 0;
}
