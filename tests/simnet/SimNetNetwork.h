// The loudspeakers of the simulated network and how they answer a frame. Pure logic: no threads,
// no reports; the plug-in (SimNetPlugin.cpp) calls it under its lock.
#pragma once

#include "SimNet.h"
#include "SimNetCodec.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace simnet {

// What a loudspeaker's memory holds (and what power-up restores).
struct Settings {
    std::map<uint16_t, Bytes> dsp; // key: type << 8 | selector
    std::array<Bytes, 5> inputs; // per input 0..4: [packed byte][channel state], empty = unset
    Bytes lfe; // the two LFE data bytes, empty = unset
    int daisyChain = -1;
    Bytes bassManage; // three bytes, empty = unset
    int bassManageXo = -1;
};

struct Speaker {
    SimNetSpeakerInfo info{};
    bool online = true;
    int rid = 0;
    Settings current;
    std::optional<Settings> stored;
    int32_t volume = -1;
    int group = -1;
    int bypass = -1;
    int netMode = -1;
    int standby = -1;
    Bytes testSignal;
    std::map<uint16_t, int> writeCounts;
    int storeCount = 0;
    int recallCount = 0;
    std::array<int, 256> commandCounts{};
};

// Value length (3, 9, 12 or 18) of DSP parameter (type, selector) on a loudspeaker of this
// info, 0 when it has no such parameter.
int DspParamLength(const SimNetSpeakerInfo& info, int type, int selector);
// The loudspeaker's factory value of that parameter.
Bytes FactoryDspValue(const SimNetSpeakerInfo& info, int type, int selector);
Settings FactorySettings(const SimNetSpeakerInfo& info);

// How a frame fared.
struct Outcome {
    bool answered = false; // a device answered (answer holds it, not stuffed)
    Bytes answer;
    bool notice = false; // nobody answered a frame that wanted an answer
    int fault = 0; // the fault applied
};

class Network {
public:
    // Records a fault of the sending side (one line of text).
    std::function<void(const std::string&)> reportError;
    // Hands out the next fault for a frame to `address` that a device would answer, 0 for none.
    std::function<int(int address)> takeFault;

    int interfaceType = '1';
    int dspReadLength = 0; // SIMNET_OPT_DSP_READ_LENGTH
    int interfaceAttenuation = -1;
    int interfaceSoundCard = -1;
    // Set while a frame is handled when it carried a command identifier that the device it
    // reached does not know (any loudspeaker, for a broadcast); the caller clears it before.
    bool unknownCommand = false;

    std::vector<Speaker> speakers;

    void reset();
    int add(const SimNetSpeakerInfo& info);
    void powerUp(Speaker& s); // back to the settings of its memory, no running ID
    // Handles one de-stuffed, CRC-checked frame.
    Outcome handle(const Bytes& frame);

private:
    Outcome handleInterface(uint8_t cid, const Bytes& data, bool prefixed);
    std::optional<Bytes> apply(Speaker& s, uint8_t cid, const Bytes& data, bool prefixed, bool addressed);
    std::optional<Bytes> applyDsp(Speaker& s, const Bytes& data, uint8_t nodeAddr);
    std::optional<Bytes> applyNetSettings(Speaker& s, const Bytes& data, bool prefixed, uint8_t nodeAddr);
    void error(const std::string& text)
    {
        if (reportError)
            reportError(text);
    }
};

Bytes SoftwareAnswerText(const SimNetSpeakerInfo& info);

} // namespace simnet
