// The parameter commands' failures, refusals and demo mode, and the loudspeakers' other settings:
// inputs, test signals, the sine sweep, storing to and recalling from memory, switch settings.
#include "DspNet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace dsptest;

namespace {

using Op = std::function<bool()>;
// A command with the label that SCOPED_TRACE prints when one of a table's entries fails. The
// operation is reduced to a bool, so commands with different result types can share one loop.
struct NamedOp {
    const char* name;
    Op op;
};

// Writers that wait for the loudspeaker's answer.
std::vector<NamedOp> Writers()
{
    // Each lambda turns its command's own result into true for success. SendExtraGain answers 0
    // when it worked, and KvtReadWriteDistance answers a negative number when it did not, so those
    // two are compared instead of passed through. A new entry has to keep this sense, since the
    // fault test expects true without a fault and false with one, and the demo test builds on the
    // same list.
    return {
        {"SendSensitivity", [] { return KVT->SendSensitivity(kTwo, -3.0f); }},
        {"SendExtraGain", [] { return KVT->SendExtraGain(kThree, 6) == 0; }},
        {"SendTweeterDelay", [] { return KVT->SendTweeterDelay(kTwo, 2); }},
        {"WriteLocation1", [] { return KVT->WriteLocation(kTwo, 5); }},
        {"WritePhase", [] { return KVT->WritePhase(kSub, 30); }},
        {"WriteDistance", [] { return KVT->WriteDistance(kTwo, 1.5f); }},
        {"ReadWriteDistance write", [] { return KvtReadWriteDistance(kTwo, false, 1.5f) >= 0; }},
        {"SendMonitorShelve", [] { return KVT->SendMonitorShelve(kTwo, HF_SHELVE1, 2000, 1.0f, 48000); }},
        {"SendMonitorNotch", [] { return KVT->SendMonitorNotch(kTwo, NOTCH2, 160, -4.0f, 1.3f, 48000); }},
        {"SendSubwooferNotch", [] { return KVT->SendSubwooferNotch(kSub, NOTCH1, 40, -3.0f, 1.0f); }},
        {"SendSubwooferBand", [] { return KVT->SendSubwooferBand(kSub); }},
        {"SendSubwooferRollOff", [] { return KVT->SendSubwooferRollOff(kSub, -4); }},
        {"SendSubwooferLFEParameters", [] { return KVT->SendSubwooferLFEParameters(kSub); }},
        {"SendSubwooferDaisyChain", [] { return KVT->SendSubwooferDaisyChain(kSub); }},
        {"SendSubBassmanagement", [] { return KVT->SendSubBassmanagement(kSub); }},
        {"SendMonitorInput", [] { return KVT->SendMonitorInput(kTwo, 3); }},
        {"Send_Monitor_Test_Signal", [] { return KVT->Send_Monitor_Test_Signal(kTwo, PINK, 3); }},
        {"Send_Subwoofer_Test_Signal", [] { return KVT->Send_Subwoofer_Test_Signal(kSub, SIN, TEST_CH1A_ON, 50); }},
        {"SendDelay", [] { return KVT->SendDelay(kTwo, false); }},
        {"ReadSettings", [] { return KVT->ReadSettings(kTwo); }},
    };
}

class DspCommands : public DspNet { };

// Joins three bytes, most significant first, into one word: 00 0B B8 gives 0x0BB8, which is 3000.
// The loudspeakers' parameter words compared here have this byte order.
uint32_t Get24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }

// Runs each writer twice per fault, first clean and then with the fault. The clean run proves that
// the arguments are acceptable, so a false result afterwards can be put down to the fault and not
// to a refusal by the engine.
TEST_F(DspCommands, NoCanDoAndTimeoutOnAWriteAreFailures)
{
    for (int fault : {SIMNET_FAULT_NOCANDO, SIMNET_FAULT_NO_ANSWER, SIMNET_FAULT_NACK, SIMNET_FAULT_BAD_CRC}) {
        for (const auto& w : Writers()) {
            SCOPED_TRACE(std::string(w.name) + " under fault " + std::to_string(fault));
            Call([] { Acknowledged = true; }); // the extra gain goes out only after a good exchange
            EXPECT_TRUE(Call(w.op)) << "without a fault";
            sim->InjectFault(fault, 1);
            Call([] { Acknowledged = true; });
            EXPECT_FALSE(Call(w.op));
            // Only the missing answer is required to leave Timed_Out set. For the other three
            // faults the test asks for a failed result and says nothing about this flag.
            if (fault == SIMNET_FAULT_NO_ANSWER) {
                EXPECT_TRUE(Timed_Out);
            }
            // Drops a fault that the writer may have left unused, which would otherwise strike the
            // next writer's clean run.
            sim->ClearFaults();
        }
    }
}

TEST_F(DspCommands, ReadBackTooShortOrMissingIsNoValue)
{
    // Puts values other than the failure results into the loudspeakers first. A placement of 0 or
    // a phase still at 7 degrees further down can then not be what the loudspeaker really holds.
    Call([] {
        KVT->WriteLocation(kTwo, 0x010203);
        KVT->WritePhase(kSub, -45);
        KVT->SendMonitorShelve(kTwo, HF_SHELVE1, 8000, -3.0f, 48000);
        KVT->SendMonitorNotch(kTwo, NOTCH1, 160, -4.0f, 1.3f, 48000);
    });
    for (int fault : {SIMNET_FAULT_SHORT_ANSWER, SIMNET_FAULT_NOCANDO, SIMNET_FAULT_NO_ANSWER}) {
        SCOPED_TRACE(fault);
        sim->InjectFault(fault, 1);
        // ReadLocation returns the value itself and has no separate status, so a failure is the
        // pair of a 0 and a cleared Acknowledged.
        EXPECT_EQ(Call([] { return KVT->ReadLocation(kTwo); }), 0);
        EXPECT_FALSE(Acknowledged);

        sim->InjectFault(fault, 1);
        Call([] {
            // The starting value 7 differs from the -45 stored above and from 0, so finding 7
            // afterwards shows that a failed read leaves the caller's variable alone instead of
            // clearing it.
            int degrees = 7;
            EXPECT_FALSE(KVT->ReadPhase(kSub, degrees));
            EXPECT_EQ(degrees, 7);
        });

        sim->InjectFault(fault, 1);
        // No level was written in this test, so 0.0 alone could pass for a real one. The cleared
        // Acknowledged on the next line is what tells the failure apart.
        EXPECT_EQ(Call([] { return KVT->ReadSensitivity(kTwo); }), 0.0f);
        EXPECT_FALSE(Acknowledged);

        sim->InjectFault(fault, 1);
        // The distance has its own failure value, -1. Negative distances are refused when written,
        // so it cannot be mistaken for a stored one.
        EXPECT_EQ(Call([] { return KvtReadWriteDistance(kTwo, true, 0); }), -1.0f);
        sim->ClearFaults();
        if (fault == SIMNET_FAULT_SHORT_ANSWER)
            continue; // a filter's answer a byte short still holds every word its read takes

        // A filter band that is not read back leaves its values and says so, once.
        sim->InjectFault(fault, 1);
        testing::internal::CaptureStderr();
        Call([] {
            int hz = 1, rate = 2;
            float dB = 3;
            // ReadShelvingFilter returns the gain and also stores it through dB. On failure the
            // return value is 0 while the three variables keep their different starting values 1,
            // 3 and 2, so a partly filled result would be noticed.
            EXPECT_EQ(KVT->ReadShelvingFilter(kTwo, HF_SHELVE1, hz, dB, rate), 0.0f);
            EXPECT_EQ(hz, 1);
            EXPECT_EQ(dB, 3.0f);
            EXPECT_EQ(rate, 2);
        });
        std::string err = testing::internal::GetCapturedStderr();
        // Counting line ends checks that the failure is reported exactly once: silence and a
        // second report from another layer would both fail here.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("shelf 0x81"), std::string::npos) << err;

        sim->InjectFault(fault, 1);
        testing::internal::CaptureStderr();
        Call([] {
            int hz = 1, rate = 2;
            float dB = 3, q = 4;
            EXPECT_FALSE(KVT->ReadNotchFilter(kTwo, NOTCH1, hz, dB, q, rate));
            EXPECT_EQ(hz, 1);
            EXPECT_EQ(q, 4.0f);
        });
        err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("notch 0x01"), std::string::npos) << err;
    }
    // A parameter the loudspeaker does not have (a notch read from a subwoofer): NOCANDO, no value.
    Call([] {
        // No fault is armed at this point; the refusal comes from the simulated subwoofer itself.
        // Got_No_Can_Do separates it from an answer that never came.
        int hz = 1, rate = 2;
        float dB = 3, q = 4;
        EXPECT_FALSE(KVT->ReadNotchFilter(kSub, NOTCH1, hz, dB, q, rate));
        EXPECT_TRUE(Got_No_Can_Do);
    });
}

// A loudspeaker may answer a read in a longer layout than the value's: a byte more, or every filter
// in the 18 value bytes of the longest one. The bytes the read takes are read, the rest ignored.
TEST_F(DspCommands, ReadBackLongerThanTheValueIsRead)
{
    Call([] {
        KVT->WriteLocation(kTwo, 0x010203);
        KVT->WritePhase(kSub, -45);
        KVT->SendMonitorShelve(kTwo, HF_SHELVE1, 8000, -3.0f, 48000);
        KVT->SendMonitorNotch(kTwo, NOTCH1, 160, -4.0f, 1.3f, 48000);
        KVT->SendSensitivity(kTwo, -6.0f);
    });
    // The answer is lengthened in one of two ways: by a fault, which has to be armed again for
    // each read, or by an option of the simulator, which stays in force until it is set again.
    struct Way {
        const char* what;
        int fault; // injected before each read, 0 none
        int readLength; // SIMNET_OPT_DSP_READ_LENGTH
    };
    for (const Way& w : {Way{"a byte more", SIMNET_FAULT_LONG_ANSWER, 0}, Way{"18 value bytes", 0, 18}}) {
        SCOPED_TRACE(w.what);
        sim->SetOption(SIMNET_OPT_DSP_READ_LENGTH, w.readLength);
        // Called before each read because the fault is injected with a count of 1. For the row
        // that works through the option it does nothing.
        auto arrange = [&] {
            if (w.fault != 0)
                sim->InjectFault(w.fault, 1);
        };
        arrange();
        EXPECT_EQ(Call([] { return KVT->ReadLocation(kTwo); }), 0x010203);
        arrange();
        // The lambda folds status and value into one number: a failed read gives 0, which fails
        // against -45 just as a wrong angle would.
        EXPECT_EQ(Call([] {
                      int degrees = 0;
                      return KVT->ReadPhase(kSub, degrees) ? degrees : 0;
                  }),
                  -45);
        arrange();
        EXPECT_NEAR(Call([] { return KVT->ReadSensitivity(kTwo); }), -6.0f, 0.01f);
        arrange();
        Call([] {
            int hz = 0, rate = 0;
            float dB = 0;
            // Gains and frequencies come back from an encoded form and are compared with a small
            // tolerance, here 2 Hz at 8000 Hz. The rate is compared exactly.
            EXPECT_NEAR(KVT->ReadShelvingFilter(kTwo, HF_SHELVE1, hz, dB, rate), -3.0f, 0.01f);
            EXPECT_NEAR(hz, 8000, 2);
            EXPECT_EQ(rate, 48000);
        });
        arrange();
        Call([] {
            int hz = 0, rate = 0;
            float dB = 0, q = 0;
            EXPECT_TRUE(KVT->ReadNotchFilter(kTwo, NOTCH1, hz, dB, q, rate));
            EXPECT_NEAR(hz, 160, 1);
            EXPECT_NEAR(dB, -4.0f, 0.01f);
            EXPECT_NEAR(q, 1.3f, 0.02f);
            EXPECT_EQ(rate, 48000);
        });
        sim->ClearFaults();
    }

    // A record without filter rates reads them from the loudspeaker before it is sent: with every
    // filter answered in 18 value bytes, each shelf and notch still goes out, at the rate read.
    sim->SetOption(SIMNET_OPT_DSP_READ_LENGTH, 18);
    const int shelves[] = {HF_SHELVE1, HF_SHELVE2, LF_SHELVE1, LF_SHELVE2};
    auto writes = [&](int type, int selector) { return sim->GetDspWriteCount(h[kTwo], type, selector); };
    // Counts taken before the record is sent: entries 0 to 3 are the shelves in the order of the
    // array above, entries 4 to 7 are notches 1 to 4. The checks index by the same order.
    // Differences are needed because one shelf and one notch were already written at the start of
    // this test.
    std::vector<int> before;
    for (int s : shelves)
        before.push_back(writes(SQR_SHELVE, s));
    for (int k = 0; k < 4; ++k)
        before.push_back(writes(SQR_NOTCH, NOTCH1 + k));
    // Captured so that the check below can demand complete silence. A filter read that failed
    // would write a line here, as the test of missing answers shows.
    testing::internal::CaptureStderr();
    Call([] {
        two& r = two_way[0];
        r.serial = static_cast<uint32_t>(Node_Array[kTwo]); // the loudspeaker's own record
        r.hf_shelf_freq[0] = 4000;
        r.hf_shelf_freq[1] = 6000;
        r.lf_shelf_freq[0] = 300;
        r.lf_shelf_freq[1] = 1500;
        for (int k = 0; k < 4; ++k) {
            r.notch_freq[k] = 100 * (k + 1);
            r.notch_q[k] = 1.0f;
        }
        // A rate of 0 is what makes the engine ask the loudspeaker. SendMonitorShelve and
        // SendMonitorNotch refuse a rate of 0, so the filters can go out only if the rate read
        // back has taken its place.
        std::memset(r.hf_shelf_rate, 0, sizeof r.hf_shelf_rate);
        std::memset(r.lf_shelf_rate, 0, sizeof r.lf_shelf_rate);
        std::memset(r.notch_rate, 0, sizeof r.notch_rate);
        // Despite its name this call also sends: it fills in the missing rates from the
        // loudspeaker and writes the record's filters, which the counts below confirm.
        KVT->ReadTwoWayData(kTwo);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(writes(SQR_SHELVE, shelves[i]), before[i] + 1) << "shelf " << shelves[i];
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(writes(SQR_NOTCH, NOTCH1 + k), before[4 + k] + 2) << "notch " << k + 1; // silent, then gain
    Call([] {
        // The node is now tied to record 0, the one given this loudspeaker's serial above, and the
        // rates read have been kept in that record.
        EXPECT_EQ(UID[kTwo], MakeRecordRef(REF_TWO_WAY, 0));
        EXPECT_EQ(two_way[0].hf_shelf_rate[0], 48000);
        EXPECT_EQ(two_way[0].lf_shelf_rate[1], 48000);
        EXPECT_EQ(two_way[0].notch_rate[3], 48000);
    });
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

TEST_F(DspCommands, ValuesWithoutAnEncodingAreRefusedUnsent)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The limits are approached from just outside. 0x1000000 is one more than the largest 24-bit
    // value, 0xFFFFFF, and 70000 exceeds 16 bits, signed or unsigned. A notch's width is its
    // frequency divided by its Q: 20000 / 0.6545 is about 30558 Hz, more than the 24000 Hz that a
    // rate of 48000 can carry. Entries using nan or inf capture them by value.
    const std::vector<NamedOp> refused = {
        {"shelf rate 0", [] { return KVT->SendMonitorShelve(kTwo, HF_SHELVE1, 1000, 0.0f, 0); }},
        {"shelf rate negative", [] { return KVT->SendMonitorShelve(kTwo, HF_SHELVE1, 1000, 0.0f, -48000); }},
        {"shelf rate above 24 bits", [] { return KVT->SendMonitorShelve(kTwo, HF_SHELVE1, 1000, 0.0f, 0x1000000); }},
        {"shelf gain NaN", [=] { return KVT->SendMonitorShelve(kTwo, HF_SHELVE1, 1000, nan, 48000); }},
        {"notch Q 0", [] { return KVT->SendMonitorNotch(kTwo, NOTCH1, 160, -4.0f, 0.0f, 48000); }},
        {"notch Q negative", [] { return KVT->SendMonitorNotch(kTwo, NOTCH1, 160, -4.0f, -1.0f, 48000); }},
        {"notch Q NaN", [=] { return KVT->SendMonitorNotch(kTwo, NOTCH1, 160, -4.0f, nan, 48000); }},
        {"notch Q infinite", [=] { return KVT->SendMonitorNotch(kTwo, NOTCH1, 160, -4.0f, inf, 48000); }},
        {"notch rate 0", [] { return KVT->SendMonitorNotch(kTwo, NOTCH1, 160, -4.0f, 1.0f, 0); }},
        {"notch rate 1", [] { return KVT->SendMonitorNotch(kTwo, NOTCH1, 160, -4.0f, 1.0f, 1); }},
        {"notch wider than the band", [] { return KVT->SendMonitorNotch(kTwo, NOTCH1, 20000, 0.0f, 0.6545f, 48000); }},
        {"notch gain infinite", [=] { return KVT->SendMonitorNotch(kTwo, NOTCH1, 160, inf, 1.0f, 48000); }},
        {"subwoofer notch Q 0", [] { return KVT->SendSubwooferNotch(kSub, NOTCH1, 40, -3.0f, 0.0f); }},
        {"subwoofer notch wider than the band", [] { return KVT->SendSubwooferNotch(kSub, NOTCH1, 1910, 0.0f, 0.5f); }},
        {"level NaN", [=] { return KVT->SendSensitivity(kTwo, nan); }},
        {"placement word negative", [] { return KVT->WriteLocation(kTwo, -1); }},
        {"placement word above 24 bits", [] { return KVT->WriteLocation(kTwo, 0x1000000); }},
        {"phase beyond 16 bits", [] { return KVT->WritePhase(kSub, 70000); }},
        {"distance negative", [] { return KVT->WriteDistance(kTwo, -1.0f); }},
        {"distance NaN", [=] { return KvtReadWriteDistance(kTwo, false, nan) >= 0; }},
        {"an address that is no loudspeaker's", [] { return KVT->WriteLocation(0, 1); }},
        {"the broadcast address", [] { return KVT->WritePhase(255, 0); }},
        {"a subwoofer parameter to a two-way", [] { return KVT->SendSubwooferRollOff(kTwo, -2); }},
        {"a monitor filter to a subwoofer", [] { return KVT->SendMonitorShelve(kSub, HF_SHELVE1, 1000, 0.0f, 48000); }},
        {"LFE channel code out of range",
         [] {
             // The channel code is taken from the subwoofer's record and not from an argument, so
             // the bad value has to be planted there. It stays in the record afterwards, which
             // disturbs nothing because this is the last entry.
             subi[0].lfe_channel = 12;
             return KVT->SendSubwooferLFEParameters(kSub);
         }},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // Moves the mark past earlier frames, so the check after the call sees only what this
        // operation sent.
        Sent();
        EXPECT_FALSE(Call(r.op));
        // The false result alone would not do, since a refusal by the loudspeaker gives the same.
        // No frame on the bus shows that the engine turned the value down before sending.
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(DspCommands, DemoModeSendsNothing)
{
    std::vector<NamedOp> all = Writers();
    // From here on each added entry is written to give true only if something was done, so that
    // one expectation fits them all.
    all.push_back({"Set_Volume_New", [] { return KVT->Set_Volume_New(0.5f) == KVT_SEND_OK; }});
    all.push_back({"StoreSettings one", [] { return KVT->StoreSettings(kTwo, true); }});
    all.push_back({"StoreSettings all", [] { return KVT->StoreSettings(255, true); }});
    all.push_back({"ReadSettings all", [] { return KVT->ReadSettings(255); }});
    all.push_back({"TurnInputsOn", [] { return KVT->TurnInputsOn(); }});
    all.push_back({"ClearInputsForSineSweep", [] { return KVT->ClearInputsForSineSweep(); }});
    all.push_back({"PlaySineSweep first", [] { return KVT->PlaySineSweep(true); }});
    all.push_back({"PlaySineSweep", [] { return KVT->PlaySineSweep(false); }});
    all.push_back({"StopSineSweep", [] { return KVT->StopSineSweep(); }});
    all.push_back({"Send_DSP_Boot", [] { return KVT->Send_DSP_Boot(false); }});
    all.push_back({"ReadLocation1", [] { return KVT->ReadLocation(kTwo) != 0; }});
    all.push_back({"ReadPhase", [] {
                       int d = 0;
                       return KVT->ReadPhase(kSub, d);
                   }});
    all.push_back({"ReadDips", [] {
                       int s[4] = {};
                       int t = 0;
                       return KVT->ReadDips(kTwo, s, t);
                   }});
    all.push_back({"ReadSensitivity", [] { return KVT->ReadSensitivity(kTwo) != 0.0f; }});
    // This read answers 85 when it has no value, so anything but 85 would mean that a value had
    // arrived.
    all.push_back({"ReadSubwooferBand", [] { return KVT->ReadSubwooferBand(kSub) != 85; }});
    all.push_back({"ReadExtraGain", [] {
                       int d = 0;
                       return KvtReadExtraGain(kThree, d) != 0;
                   }});
    // Gives no result that could be checked, so the entry returns a fixed false and only the test
    // for frames counts. The same holds for ToggleBypass below.
    all.push_back({"Change_Volume", [] {
                       KVT->Change_Volume(0);
                       return false;
                   }});
    all.push_back({"ToggleBypass", [] {
                       KVT->ToggleBypass();
                       return false;
                   }});
    Call([] {
        // The sweep commands work on CURRENT_ID. With an online loudspeaker selected, their
        // refusal comes from demo mode and not from a missing target.
        CURRENT_ID = kTwo;
        DEMO_MODE = true;
    });
    Sent();
    for (const auto& op : all) {
        SCOPED_TRACE(op.name);
        const bool result = Call(op.op);
        // The extra gain answers 0 (nothing to do) as for a model without it; the rest report
        // that nothing was done.
        EXPECT_EQ(result, std::string(op.name) == "SendExtraGain");
        EXPECT_TRUE(Sent().empty());
    }
    Call([] { DEMO_MODE = false; });
}

TEST_F(DspCommands, MonitorInputsAndSubwooferInputs)
{
    // selection -> (packed signal/dual/input byte, channel state)
    struct Row {
        int selection;
        uint8_t packed, state;
    };
    // Selections 1 to 3 set bit 0 of the packed byte and pass through as the state, while 4 clears
    // that bit and uses state 1. The values 0 and 9 are not errors: the command still goes out and
    // succeeds, with state 0.
    const Row rows[] = {{1, 0x01, 1}, {2, 0x01, 2}, {3, 0x01, 3}, {4, 0x00, 1}, {0, 0x01, 0}, {9, 0x01, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.selection);
        EXPECT_TRUE(Call([&] { return KVT->SendMonitorInput(kTwo, r.selection); }));
        uint8_t got[2] = {};
        ASSERT_EQ(sim->GetInput(h[kTwo], 0, got), 1);
        EXPECT_EQ(got[0], r.packed);
        EXPECT_EQ(got[1], r.state);
    }
    // Dual wire shows in bit 3; a loudspeaker that is not online gets nothing.
    Call([] { volume.dual_wire = true; });
    EXPECT_TRUE(Call([] { return KVT->SendMonitorInput(kTwo, 2); }));
    uint8_t got[2] = {};
    sim->GetInput(h[kTwo], 0, got);
    // Selection 2 gives 0x01 as in the table, and dual wire adds bit 3: 0x01 + 0x08 = 0x09.
    EXPECT_EQ(got[0], 0x09);
    EXPECT_FALSE(Call([] { return KVT->SendMonitorInput(kOffline, 2); }));

    // Every online node its stored inputs: the subwoofer's four 2-bit fields from bit 0 up.
    Call([] {
        volume.dual_wire = false;
        // The four fields read differently from the other end, 2, 1, 3, 1, so unpacking them in
        // the wrong order would fail.
        subi[0].input_use = 0b10'01'11'01; // inputs 1..4: 1, 3, 1, 2
        two_way[0].input_select = 2;
        three_way[0].input_select = 4;
        three_way[1].input_select = 1;
    });
    EXPECT_TRUE(Call([] { return KVT->TurnInputsOn(); }));
    const uint8_t expected[4] = {1, 3, 1, 2};
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(sim->GetInput(h[kSub], i, got), 1);
        // A subwoofer's packed byte also carries the input's number in its upper four bits, so
        // input 3 gives 0x31.
        EXPECT_EQ(got[0], static_cast<uint8_t>(0x01 | (i << 4)));
        EXPECT_EQ(got[1], expected[i - 1]);
    }
    // The stored selection 4 of this loudspeaker goes through the same mapping as row 4 of the
    // table: packed byte 0x00, state 1.
    sim->GetInput(h[kThree], 0, got);
    EXPECT_EQ(got[0], 0x00);
    EXPECT_EQ(got[1], 1);
}

TEST_F(DspCommands, TestSignals)
{
    uint8_t sig[16] = {};
    EXPECT_TRUE(Call([] { return KVT->Send_Monitor_Test_Signal(kTwo, PINK, 3); }));
    // The length returned is part of the check, because the frame grows with the signal: four
    // bytes for this monitor, more for a subwoofer with its level and frequency.
    ASSERT_EQ(sim->GetTestSignal(h[kTwo], sig, sizeof sig), 4);
    EXPECT_EQ(Hex(Bytes(sig, sig + 4)), "04 80 00 03");

    // A sine carries full scale and its frequency word: 1000 Hz is 274517 (04 30 55).
    EXPECT_TRUE(Call([] { return KVT->Send_Subwoofer_Test_Signal(kSub, SIN, TEST_CH1A_ON | TEST_CH1B_ON, 1000); }));
    // Four leading bytes, three for the level and three for the frequency make ten. The fourth
    // byte, 03, combines the two channel flags.
    ASSERT_EQ(sim->GetTestSignal(h[kSub], sig, sizeof sig), 10);
    EXPECT_EQ(Hex(Bytes(sig, sig + 10)), "00 40 00 03 7F FF FF 04 30 55");
    EXPECT_TRUE(Call([] { return KVT->Send_Subwoofer_Test_Signal(kSub, PINK, TEST_CHANNELS_OFF, 1000); }));
    // Noise has no frequency, so the 1000 passed in is left out: four leading bytes and three for
    // the level make seven.
    ASSERT_EQ(sim->GetTestSignal(h[kSub], sig, sizeof sig), 7);
    EXPECT_EQ(Hex(Bytes(sig, sig + 7)), "04 40 00 00 7F FF FF");
    EXPECT_FALSE(Call([] { return KVT->Send_Monitor_Test_Signal(kOffline, PINK, 3); }));
}

TEST_F(DspCommands, SineSweepOnAMonitorAndOnASubwoofer)
{
    uint8_t sig[16] = {};
    // Deliberately another loudspeaker than the one expected to play first, so that a first sweep
    // which followed CURRENT_ID would be caught.
    Call([] { CURRENT_ID = kThree; });
    // First: the first online monitor in RID order plays the sweep, without an answer wait.
    EXPECT_TRUE(Call([] { return KVT->PlaySineSweep(true); }));
    ASSERT_EQ(sim->GetTestSignal(h[kTwo], sig, sizeof sig), 4);
    EXPECT_EQ(Hex(Bytes(sig, sig + 4)), "05 40 00 00");

    // Then the loudspeaker being measured; every subwoofer is set up for it.
    EXPECT_TRUE(Call([] { return KVT->ClearInputsForSineSweep(); }));
    uint8_t in[2] = {};
    sim->GetInput(h[kThree], 0, in);
    EXPECT_EQ(in[1], 0);
    EXPECT_TRUE(Call([] { return KVT->PlaySineSweep(false); }));
    ASSERT_EQ(sim->GetTestSignal(h[kThree], sig, sizeof sig), 4);
    EXPECT_EQ(Hex(Bytes(sig, sig + 4)), "05 80 00 03");
    EXPECT_EQ(sim->GetDaisyChain(h[kSub]), 1);
    // The band word 0x78 is 120.
    EXPECT_EQ(Hex(sim.dspParam(h[kSub], XOVER, SUB_BAND)), "00 00 78");
    EXPECT_TRUE(Call([] { return KVT->StopSineSweep(); }));
    ASSERT_EQ(sim->GetTestSignal(h[kThree], sig, sizeof sig), 4);
    EXPECT_EQ(Hex(Bytes(sig, sig + 4)), "06 80 00 00");

    // A subwoofer measured: silent sine, then the sweep on channel 1A; stopping sets its crossover
    // in the record back to 85 Hz.
    Call([] {
        CURRENT_ID = kSub;
        // Any value other than 85 would do here; it makes the reset at the end visible.
        subi[0].crossover = 100;
    });
    EXPECT_TRUE(Call([] { return KVT->ClearInputsForSineSweep(); }));
    // Input 1 stays on because the sweep arrives on channel 1A, while input 4 is switched off. A
    // measured monitor, by contrast, had its input set to state 0 above.
    sim->GetInput(h[kSub], 1, in);
    EXPECT_EQ(in[1], 1);
    sim->GetInput(h[kSub], 4, in);
    EXPECT_EQ(in[1], 0);
    Sent();
    EXPECT_TRUE(Call([] { return KVT->PlaySineSweep(false); }));
    // GetTestSignal yields a single signal, but here two are sent and their order matters. The
    // frames themselves are therefore examined, and the Sent() before the call keeps earlier test
    // signals out.
    const auto tests = SentData(CID_TEST_SIGNALS);
    ASSERT_EQ(tests.size(), 2u);
    EXPECT_EQ(Hex(tests[0]), "00 80 00 00 00 00 00");
    EXPECT_EQ(Hex(tests[1]), "05 40 00 01");
    EXPECT_TRUE(Call([] { return KVT->StopSineSweep(); }));
    ASSERT_EQ(sim->GetTestSignal(h[kSub], sig, sizeof sig), 7);
    EXPECT_EQ(Hex(Bytes(sig, sig + 7)), "00 40 00 00 7F FF FF");
    EXPECT_EQ(subi[0].crossover, 85);
}

TEST_F(DspCommands, SineSweepWithNoNodeOnlineSendsNothing)
{
    Call([] {
        // Takes every node out of the engine's table while the loudspeakers remain on the
        // simulated bus, so frames sent in spite of this would still be recorded.
        std::memset(Node_Array, 0, sizeof Node_Array);
        CURRENT_ID = kTwo;
    });
    Sent();
    EXPECT_FALSE(Call([] { return KVT->PlaySineSweep(true); }));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DspCommands, StoringToMemoryFollowsTheSwitches)
{
    // The store permission sits in a different bit of the first switch byte for each kind: 0x01
    // for a monitor, 0x04 for a subwoofer.
    const uint8_t monitorAllows[4] = {0x01, 0, 0, 0};
    const uint8_t subAllows[4] = {0x04, 0, 0, 0};
    const uint8_t none[4] = {0, 0, 0, 0};
    sim->SetSwitches(h[kTwo], monitorAllows);
    sim->SetSwitches(h[kThree], monitorAllows);
    sim->SetSwitches(h[kCoaxial], monitorAllows);
    sim->SetSwitches(h[kSub], subAllows);

    // One loudspeaker: its edit record's distance and placement, then the save.
    Call([] {
        acu.distance = 3.0f;
        acu.placement = 0x000102;
    });
    EXPECT_TRUE(Call([] { return KVT->StoreSettings(kTwo, false); }));
    EXPECT_EQ(sim->GetStoreCount(h[kTwo]), 1);
    uint8_t stored[3] = {};
    // Looks at the stored copy and not at the value in use. A save made before the distance and
    // placement were sent would leave the old values here.
    ASSERT_EQ(sim->GetStoredDspParam(h[kTwo], DELAY, EXTR_INF_DISTANCE, stored, 3), 3);
    // The distance is sent in thousandths: 3.0 becomes 3000, which is 0x0BB8.
    EXPECT_EQ(Hex(Bytes(stored, stored + 3)), "00 0B B8");
    ASSERT_EQ(sim->GetStoredDspParam(h[kTwo], DELAY, EXTR_INF_LOCATION, stored, 3), 3);
    EXPECT_EQ(Hex(Bytes(stored, stored + 3)), "00 01 02");

    // All, with the level: each stored with the master level added, then played at its own level.
    Call([] {
        // The stored level should be the sum, -10 + -3 = -13. Two different values make it clear
        // if one of them is left out or added twice.
        CURRENT_VOLUME = -10.0f;
        two_way[0].sensitivity = -3.0f;
    });
    EXPECT_TRUE(Call([] { return KVT->StoreSettings(255, true); }));
    // kTwo was already stored once by itself, so its count is one ahead of the others.
    for (int rid : {kSub, kTwo, kThree, kCoaxial})
        EXPECT_EQ(sim->GetStoreCount(h[rid]), rid == kTwo ? 2 : 1) << rid;
    ASSERT_EQ(sim->GetStoredDspParam(h[kTwo], SENSITIVITY, WHOLE_LS, stored, 3), 3);
    uint32_t word = 0;
    // The expected word comes from the engine's own conversion, so this checks which level was
    // stored and not how a level is encoded.
    KvtLevelWord(-13.0f, false, word);
    EXPECT_EQ(Get24(stored), word);
    // The value in use must be the loudspeaker's own -3 again. If it stayed at -13, storing would
    // have changed what is heard.
    EXPECT_NEAR(Call([] { return KVT->ReadSensitivity(kTwo); }), -3.0, 1e-4);
    EXPECT_EQ(MASTER_LEVEL_INCLUDED, 0);

    // A subwoofer whose switch forbids it: all are still stored, the result says no.
    sim->SetSwitches(h[kSub], none);
    EXPECT_FALSE(Call([] { return KVT->StoreSettings(255, false); }));
    for (int rid : {kSub, kTwo, kThree, kCoaxial})
        EXPECT_EQ(sim->GetStoreCount(h[rid]), rid == kTwo ? 3 : 2) << rid;
    EXPECT_FALSE(Call([] { return KVT->StoreSettings(kSub, false); }));
}

TEST_F(DspCommands, RecallingFromMemory)
{
    EXPECT_TRUE(Call([] { return KVT->ReadSettings(kTwo); }));
    EXPECT_EQ(sim->GetRecallCount(h[kTwo]), 1);
    EXPECT_TRUE(Call([] { return KVT->ReadSettings(255); }));
    for (int rid : {kSub, kTwo, kThree, kCoaxial})
        EXPECT_EQ(sim->GetRecallCount(h[rid]), rid == kTwo ? 2 : 1);
    EXPECT_FALSE(Call([] { return KVT->ReadSettings(0); }));
    EXPECT_FALSE(Call([] { return KVT->ReadSettings(50); }));
}

TEST_F(DspCommands, SwitchSettings)
{
    // Four different bytes, so a swapped or repeated one shows.
    const uint8_t monitor[4] = {0x11, 0x22, 0x33, 0x44};
    sim->SetSwitches(h[kThree], monitor);
    int s[4] = {};
    int type = 0;
    EXPECT_TRUE(Call([&] { return KVT->ReadDips(kThree, s, type); }));
    EXPECT_EQ(s[0], 0x11);
    EXPECT_EQ(s[3], 0x44);
    EXPECT_EQ(type, 3);
    EXPECT_TRUE(Call([&] { return KVT->ReadDips(kTwo, s, type); }));
    EXPECT_EQ(type, 2);

    // A subwoofer: three switch bytes, its LFE switch in bit 0 of byte 1.
    SimNetSpeakerInfo info{};
    // Fills in the whole description first; the switches that matter to this test are set on top
    // of it afterwards.
    sim->InitSpeakerInfo(&info, SIMNET_SUBWOOFER, 1005);
    info.switches[0] = 0x04;
    info.switches[1] = 0x10;
    info.lfe_switch = 1;
    const int lfeSub = sim->AddLoudspeakerEx(&info);
    // Does by hand what discovery would do. The node gets the number 1005 of the simulated
    // loudspeaker, a second subwoofer record is appended, and UID[7] points to it by its index, 1.
    // The counts are brought into line only after the record has been added.
    Call([&] {
        Give(7, 1005);
        subi.push_back(Named<sub>("S931X"));
        UID[7] = MakeRecordRef(REF_SUBWOOFER, 1);
        SyncRecordCounts();
    });
    ASSERT_GE(lfeSub, 0);
    // The 9s show which entries get written: a subwoofer delivers three bytes, so the last entry
    // must still be 9.
    int t[4] = {9, 9, 9, 9};
    EXPECT_TRUE(Call([&] { return KVT->ReadDips(7, t, type); }));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(t[0], 0x04);
    // The switch byte 0x10 with the LFE switch in bit 0 gives 0x11.
    EXPECT_EQ(t[1], 0x11);
    EXPECT_EQ(t[3], 9);

    sim->InjectFault(SIMNET_FAULT_SHORT_ANSWER, 1);
    EXPECT_FALSE(Call([&] { return KVT->ReadDips(kTwo, s, type); }));
    EXPECT_FALSE(Call([&] { return KVT->ReadDips(kOffline, s, type); }));
}

TEST_F(DspCommands, LfeParametersAndBassManagement)
{
    Call([] {
        subi[0].lfe_redirect = true;
        subi[0].lfe_gain = 10;
        subi[0].lfe_channel = LFE_CH4B;
        subi[0].input_use = 0xA5;
    });
    EXPECT_TRUE(Call([] { return KVT->SendSubwooferLFEParameters(kSub); }));
    EXPECT_EQ(subi[0].lfe_route, REDIR_CH4A); // channel 4B redirects to 4A
    uint8_t lfe[2] = {};
    ASSERT_EQ(sim->GetLfe(h[kSub], lfe), 1);
    EXPECT_EQ(lfe[0], 0x03); // redirect on, 10 dB
    EXPECT_EQ(lfe[1], 0x78); // LFE channel 8, redirect channel 7
    unsigned back[4] = {};
    // The read takes the packed bytes apart again; the last two values are the lower and then the
    // upper half of 0x78, 8 and 7.
    EXPECT_TRUE(Call([&] { return KVT->ReadSubwooferLFEParameters(kSub, back); }));
    EXPECT_EQ(back[0], 1u);
    EXPECT_EQ(back[1], 16u);
    EXPECT_EQ(back[2], 8u);
    EXPECT_EQ(back[3], 7u);

    Call([] {
        volume.dual_wire = true;
        subi[0].lfe_channel = LFE_CH1A;
    });
    // The route is worked out anew at each send and kept in the record. In dual wire, channel 1A
    // redirects to 3A, whereas 4B went to its neighbour 4A before.
    EXPECT_TRUE(Call([] { return KVT->SendSubwooferLFEParameters(kSub); }));
    EXPECT_EQ(subi[0].lfe_route, REDIR_CH3A);

    EXPECT_TRUE(Call([] { return KVT->SendSubBassmanagement(kSub); }));
    uint8_t bm[3] = {};
    ASSERT_EQ(sim->GetBassManage(h[kSub], bm), 1);
    // The last byte is the record's input_use, unchanged.
    EXPECT_EQ(Hex(Bytes(bm, bm + 3)), "40 00 A5");
}

TEST_F(DspCommands, BassManagementMarks)
{
    Call([] {
        volume.dual_wire = false;
        volume.channel_type_a[0] = 1;
        volume.channel_type_b[0] = 1;
        volume.channel_type_a[1] = 1;
        volume.channel_type_b[1] = 0;
        volume.channel_type_a[31] = 1;
        volume.channel_type_b[31] = 1;
        volume.bass_managed_a[5] = true; // cleared: no subwoofer feeds it
        // In single wire each cable has two bits, A at 2 * (cable - 1) and B just above it: 2B is
        // bit 3 and 16B is bit 31. Index 31 of the channel types is cable 32, not bit 31, and that
        // mix-up is what the last check of this group would catch.
        subi[0].channel_mask = (1u << 0) | (1u << 3) | (1u << 31); // 1A, 2B, 16B
        subi[0].daisy_chain = false;
        KVT->CheckBassManagements();
    });
    EXPECT_TRUE(volume.bass_managed_a[0]);
    // 1B has a bass-managed type but its bit 1 is clear. A mark needs both the type and a
    // subwoofer fed by the channel.
    EXPECT_FALSE(volume.bass_managed_b[0]);
    EXPECT_FALSE(volume.bass_managed_a[1]);
    EXPECT_FALSE(volume.bass_managed_b[1]); // 2B is fed but is no bass-managed type
    EXPECT_FALSE(volume.bass_managed_a[5]);
    EXPECT_FALSE(volume.bass_managed_b[31]); // cable 32 has no bit in the mask
    Call([] {
        volume.dual_wire = true;
        // Dual wire uses one bit per cable, so bit 1 now means cable 2, where in single wire it
        // would be 1B.
        subi[0].channel_mask = 1u << 1; // cable 2 in dual wire
        KVT->CheckBassManagements();
    });
    EXPECT_TRUE(volume.bass_managed_a[1]);
    // Marked by the first run and no longer fed, so each run has to clear old marks as well as set
    // new ones.
    EXPECT_FALSE(volume.bass_managed_a[0]);
    Call([] {
        subi[0].daisy_chain = true; // a daisy-chained subwoofer manages nothing
        KVT->CheckBassManagements();
    });
    EXPECT_FALSE(volume.bass_managed_a[1]);
}

TEST_F(DspCommands, CoaxialModels)
{
    struct Row {
        const char* model;
        bool coaxial;
    };
    // The last two rows shorten and lengthen a coaxial name by one letter, so the comparison has
    // to be of the whole name and not of its beginning.
    const Row rows[] = {{"T105KF", true}, {"T105QF", true}, {"D612X", true},   {"D612Y", true}, {"D513X", true},
                        {"D413X", true},  {"T103X", false}, {"T106XC", false}, {"D413", false}, {"D413XX", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.model);
        Call([&] {
            // The copy below stops one byte before the end of the field, so clearing it first
            // guarantees the closing zero.
            std::memset(three_way[0].model, 0, sizeof three_way[0].model);
            std::strncpy(three_way[0].model, r.model, sizeof three_way[0].model - 1);
        });
        EXPECT_EQ(Call([] { return KVT->CoAxial(kThree); }), r.coaxial);
    }
    // Only three-ways are coaxial.
    Call([] { std::strcpy(two_way[0].model, "D413X"); });
    EXPECT_FALSE(Call([] { return KVT->CoAxial(kTwo); }));
    // The tweeter delay goes to separate tweeters only.
    EXPECT_FALSE(Call([] { return KVT->SendTweeterDelay(kCoaxial, 4); }));
}

TEST_F(DspCommands, VideoDelayIsKeptWithinTheLargestDelay)
{
    // 30 ms of video delay with a largest delay of 25 ms and a record delay of 10 ms: 15 ms.
    Call([] {
        volume.video_delay = 30;
        Max_Tof = 25.0f;
        two_way[0].delay = 10.0f;
    });
    EXPECT_TRUE(Call([] { return KVT->SendDelay(kTwo, false); }));
    // SendDelay writes the reduced value back to the global settings, so sending to one
    // loudspeaker can change the video delay for all of them.
    EXPECT_EQ(volume.video_delay, 15);
    // 0x04B0 is 1200, at 48 steps per millisecond: 10 ms from the record plus the 15 ms that were
    // left.
    EXPECT_EQ(Hex(sim.dspParam(h[kTwo], DELAY, WHOLE_LS)), "00 04 B0"); // 25 ms
    // Before any largest delay is known the video delay stays.
    Call([] {
        // Has to be set again, because the send above lowered it to 15.
        volume.video_delay = 30;
        Max_Tof = 0.0f;
    });
    EXPECT_TRUE(Call([] { return KVT->SendDelay(kTwo, false); }));
    EXPECT_EQ(volume.video_delay, 30);
    // 0x0780 is 1920, or 40 * 48: the record's 10 ms plus the full 30 ms.
    EXPECT_EQ(Hex(sim.dspParam(h[kTwo], DELAY, WHOLE_LS)), "00 07 80"); // 40 ms
    // A record delay beyond the largest: the video delay becomes 0, never negative.
    Call([] {
        // The video delay is still 30 from the step before. The room left is 5 - 10 = -5 ms, which
        // is raised to 0.
        Max_Tof = 5.0f;
        two_way[0].delay = 10.0f;
    });
    EXPECT_TRUE(Call([] { return KVT->SendDelay(kTwo, false); }));
    EXPECT_EQ(volume.video_delay, 0);
}

} // namespace
