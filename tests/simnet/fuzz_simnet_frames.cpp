// Output reports of any content into the simulated network's report assembler, decoder and
// loudspeakers: nothing may crash or read out of bounds, whatever the sender writes.
#include "SimNetCodec.h"
#include "SimNetNetwork.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace simnet;
    if (size < 1)
        return 0;
    const int n = 3 + data[0] % 127; // report sizes 3..129
    Network net;
    net.reportError = [](const std::string&) {};
    int faults = 0;
    net.takeFault = [&](int) { return (faults++ % 16); }; // every fault kind in turn, and none
    for (int kind = SIMNET_SUBWOOFER; kind <= SIMNET_OTHER; ++kind) {
        SimNetSpeakerInfo info{};
        info.kind = kind;
        info.uid = static_cast<uint32_t>(kind * 0x010101);
        std::strcpy(info.model, "M1");
        for (auto& v : info.versions)
            std::strcpy(v, "1");
        info.filter_rate = 48000;
        const int h = net.add(info);
        net.speakers[static_cast<size_t>(h)].rid = 1 + kind;
    }
    OutputReportAssembler assembler(n);
    Bytes report(static_cast<size_t>(n), 0);
    for (size_t pos = 1; pos < size; pos += static_cast<size_t>(n)) {
        const size_t take = std::min(static_cast<size_t>(n), size - pos);
        std::fill(report.begin(), report.end(), 0);
        std::memcpy(report.data(), data + pos, take);
        if (assembler.add(report.data()) != OutputReportAssembler::Result::Frame)
            continue;
        const Bytes& stuffed = assembler.frame();
        if (stuffed.size() < 5 || stuffed.back() != bus::kEndMarker)
            continue;
        Bytes frame;
        std::string why;
        Destuff(stuffed, frame, &why);
        if (frame.size() < 5)
            continue;
        // Handled whether or not the CRC matches, so the command handlers see every layout.
        const Outcome out = net.handle(frame);
        if (out.answered) {
            const Bytes s = Stuff(out.answer);
            (void)CutIntoInputReports(s, 32, 31);
        }
    }
    return 0;
}
