// What the node records and discovery send to a loudspeaker and read from it: the engine object's
// methods of the solo, inputs and DSP areas (NodeRecords.h). Constant-initialised, so the seam is
// whole before any code runs.
#include "Dsp.h"
#include "NodeRecords.h"
#include "TKVT.h"

// The lambdas capture nothing, so they can be part of a constant initializer, and constinit makes
// the build fail if an entry ever stops being constant. KVT is read when an entry is called, not
// when the table is set up, so the engine object must exist by the first call. constinit does not
// make the table const. Entries without a return drop whatever the method gives back, so their
// callers learn nothing about success; ReadNotchFilter, for one, hands over its values only
// through its references, while ReadShelvingFilter also returns a result. Designated initializers
// must keep the order in which the members are declared.
constinit KvtNodeSends g_kvtNodeSends = {
    .GroupMode = [](unsigned rid, bool on, bool member,
                    bool attention) { return KVT->GroupMode(rid, on, member, attention); },
    .GetMonitorChannelData = [](int id, char* out) { KVT->GetMonitorChannelData(id, out); },
    .GetSubwooferChannelData = [](int id, char* out) { KVT->GetSubwooferChannelData(id, out); },
    .SetSubwooferInputs = [](int rid) { KVT->SetSubwooferInputs(rid); },
    .Send_Monitor_Test_Signal = [](int rid, char type,
                                   char channels) { KVT->Send_Monitor_Test_Signal(rid, type, channels); },
    .SendSensitivity = [](int rid, float dB) { return KVT->SendSensitivity(rid, dB); },
    .SendDelay = [](int rid, bool zero) { return KVT->SendDelay(rid, zero); },
    .SendTweeterDelay = [](int rid, int axis) { return KVT->SendTweeterDelay(rid, axis); },
    .SendExtraGain = [](int rid, int dB) { return KVT->SendExtraGain(rid, dB); },
    .ReadWriteDistance = KvtReadWriteDistance,
    .WriteLocation = [](int rid, int word) { KVT->WriteLocation(rid, word); },
    .SendMonitorInput = [](unsigned rid, int selection) { KVT->SendMonitorInput(rid, selection); },
    .ReadTimeOfFlightDelay = [](int rid, bool maximum) { return KVT->ReadTimeOfFlightDelay(rid, maximum); },
    .ReadShelvingFilter = [](int rid, int selector, int& hz, float& dB,
                             int& rate) { return KVT->ReadShelvingFilter(rid, selector, hz, dB, rate); },
    .ReadNotchFilter = [](int rid, int selector, int& hz, float& dB, float& q,
                          int& rate) { KVT->ReadNotchFilter(rid, selector, hz, dB, q, rate); },
    .SendMonitorShelve = [](int rid, int selector, int hz, float dB,
                            int rate) { KVT->SendMonitorShelve(rid, selector, hz, dB, rate); },
    .SendMonitorNotch = [](int rid, int selector, int hz, float dB, float q,
                           int rate) { KVT->SendMonitorNotch(rid, selector, hz, dB, q, rate); },
    .SendSubwooferLFEParameters = [](int rid) { KVT->SendSubwooferLFEParameters(rid); },
    .SendSubwooferLFEBand = [](int rid) { KVT->SendSubwooferLFEBand(rid); },
    .SendSubwooferBand = [](int rid) { KVT->SendSubwooferBand(rid); },
    .SendSubwooferDaisyChain = [](int rid) { KVT->SendSubwooferDaisyChain(rid); },
    .SendSubwooferRollOff = [](int rid, int dB) { return KVT->SendSubwooferRollOff(rid, dB); },
    .SendSubwooferNotch = [](int rid, uint8_t selector, unsigned hz, float dB,
                             float q) { KVT->SendSubwooferNotch(rid, selector, hz, dB, q); },
    .SendSubBassmanagement = [](int rid) { KVT->SendSubBassmanagement(rid); },
};
