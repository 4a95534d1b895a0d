// The acoustic editor against the simulated bus: a monitor's settings edited and heard at once,
// the stored and the edited settings played in turn, cancel and commit, what loading and demo mode
// keep off the bus, the delays the alignment sends, the read-back from the DSP (and that a failed
// answer leaves the edit record alone), the internal delay read from a three-way, the test signal.
// The loudspeakers' parameter bytes are compared with reference values worked out by golden.py
// from the encodings.
#include "AcousticNet.h"

#include <cmath>

using namespace acoustictest;

namespace {

constexpr char kReturn = '\r';

// ---- Reference values (golden.py) ---------------------------------------------------------------
// The stored settings of the two-way.
const Bytes kLevelMinus3{0x5A, 0x9D, 0xF6};
const Bytes kTweeterAxis4{0x00, 0x00, 0x02};
const Bytes kHf1_5000_m2{0xC0, 0xE0, 0x9D, 0x00, 0xBB, 0x80, 0x32, 0xD6, 0x45, 0x6F, 0x5A, 0x6A};
const Bytes kHf2_8000_p15{0xDD, 0xB3, 0xD8, 0x00, 0xBB, 0x80, 0x4C, 0x10, 0x6B, 0x7B, 0x51, 0xC5};
const Bytes kLf1_100_m3{0x81, 0xAA, 0x28, 0x00, 0xBB, 0x80, 0x2D, 0x4E, 0xFB, 0x14, 0x93, 0x7E};
const Bytes kLf2_300_m1{0x84, 0xEE, 0x2E, 0x00, 0xBB, 0x80, 0x39, 0x0A, 0x40, 0x23, 0x2E, 0xEE};
const Bytes kN1_200_m6_q2{0x80, 0x0B, 0x3C, 0x00, 0xBB, 0x80, 0x20, 0x13, 0x73,
                          0x7E, 0x55, 0xD8, 0x03, 0x59, 0xC4, 0x14, 0x93, 0x7E};
const Bytes kN2_500_m3_q4{0x80, 0x46, 0x2A, 0x00, 0xBB, 0x80, 0x2D, 0x4E, 0xFB,
                          0x7D, 0xEC, 0x2B, 0x08, 0x5F, 0x21, 0x16, 0xF7, 0xB3};
const Bytes kN3_1000_m2_q1{0x81, 0x18, 0x57, 0x00, 0xBB, 0x80, 0x32, 0xD6, 0x45,
                           0x70, 0x40, 0xC2, 0x10, 0xB5, 0x14, 0x3D, 0x82, 0x1D};
const Bytes kN4_80_m4_q3{0x80, 0x01, 0xCD, 0x00, 0xBB, 0x80, 0x28, 0x61, 0x9A,
                         0x7F, 0x8D, 0xD0, 0x01, 0x57, 0x23, 0x0A, 0xAD, 0x23};
// The edited settings: level -6 dB (-6.001 in the edit record), axis -6, HF1 6000 Hz -4 dB,
// notch 1 250 Hz -5 dB Q 3, distance 3.5 m.
const Bytes kLevelMinus6001{0x40, 0x25, 0x02};
const Bytes kTweeterAxisMinus6{0xFF, 0xFF, 0xFC};
const Bytes kHf1_6000_m4{0xCA, 0xFB, 0x0E, 0x00, 0xBB, 0x80, 0x28, 0x61, 0x9A, 0x74, 0x80, 0xC3};
const Bytes kN1_250_m5_q3{0x80, 0x11, 0x8D, 0x00, 0xBB, 0x80, 0x23, 0xFD, 0x66,
                          0x7E, 0x9C, 0x7C, 0x04, 0x30, 0x23, 0x12, 0xCD, 0xBF};
const Bytes kDistance3500mm{0x00, 0x0D, 0xAC};
// Time-of-flight words: (video delay + record delay) x 48 samples.
const Bytes kDelay30ms{0x00, 0x05, 0xA0};
const Bytes kDelay40ms{0x00, 0x07, 0x80};
const Bytes kDelay25ms{0x00, 0x04, 0xB0};
const Bytes kDelay15ms{0x00, 0x02, 0xD0};

class AcousticEditor : public AcousticNet {
protected:
    // The user's edits: level -6 dB, axis -3 steps, HF shelf 1 to 6000 Hz -4 dB, notch 1 to
    // 250 Hz -5 dB Q 3, distance 3.5 m.
    void Edit()
    {
        Call([] {
            char text[KVT_ACOUSTIC_TEXT_SIZE], delay[KVT_ACOUSTIC_TEXT_SIZE];
            bool a = false, b = false;
            KVT->ChangeLevel(text, -60, a, b);
            EXPECT_TRUE(a && b);
            KVT->ChangeMonAxis(text, -3, a, b);
            KVT->SetFilterValues(0, 6000, -4.0, 0.0);
            KVT->SetFilterValues(4, 250, -5.0, 3.0);
            char typed[] = "3.5";
            char key = kReturn;
            EXPECT_EQ(KVT->DistanceEdited(typed, key), 1);
            a = false;
            KVT->ChangeDistance(text, delay, a, b);
            EXPECT_STREQ(text, "3.50");
            EXPECT_STREQ(delay, "0.00");
        });
    }

    void ExpectLoudspeakerHoldsStored()
    {
        EXPECT_EQ(Param(kTwo, SENSITIVITY, WHOLE_LS), Hex(kLevelMinus3));
        EXPECT_EQ(Param(kTwo, DELAY, TWEETER), Hex(kTweeterAxis4));
        EXPECT_EQ(Param(kTwo, SQR_SHELVE, HF_SHELVE1), Hex(kHf1_5000_m2));
        EXPECT_EQ(Param(kTwo, SQR_SHELVE, HF_SHELVE2), Hex(kHf2_8000_p15));
        EXPECT_EQ(Param(kTwo, SQR_SHELVE, LF_SHELVE1), Hex(kLf1_100_m3));
        EXPECT_EQ(Param(kTwo, SQR_SHELVE, LF_SHELVE2), Hex(kLf2_300_m1));
        EXPECT_EQ(Param(kTwo, SQR_NOTCH, NOTCH1), Hex(kN1_200_m6_q2));
        EXPECT_EQ(Param(kTwo, SQR_NOTCH, NOTCH2), Hex(kN2_500_m3_q4));
        EXPECT_EQ(Param(kTwo, SQR_NOTCH, NOTCH3), Hex(kN3_1000_m2_q1));
        EXPECT_EQ(Param(kTwo, SQR_NOTCH, NOTCH4), Hex(kN4_80_m4_q3));
    }
    void ExpectLoudspeakerHoldsEdited()
    {
        EXPECT_EQ(Param(kTwo, SENSITIVITY, WHOLE_LS), Hex(kLevelMinus6001));
        EXPECT_EQ(Param(kTwo, DELAY, TWEETER), Hex(kTweeterAxisMinus6));
        EXPECT_EQ(Param(kTwo, SQR_SHELVE, HF_SHELVE1), Hex(kHf1_6000_m4));
        EXPECT_EQ(Param(kTwo, SQR_NOTCH, NOTCH1), Hex(kN1_250_m5_q3));
        // the bands not edited are as stored
        EXPECT_EQ(Param(kTwo, SQR_SHELVE, HF_SHELVE2), Hex(kHf2_8000_p15));
        EXPECT_EQ(Param(kTwo, SQR_NOTCH, NOTCH4), Hex(kN4_80_m4_q3));
    }
};

TEST_F(AcousticEditor, EditCompareAndCommit)
{
    OpenTwoWay();
    EXPECT_TRUE(Sent().empty()) << "filling the window sends nothing";

    // The stored settings played first, so that the loudspeaker holds them.
    Call([] { KVT->LoadOldSettings(); });
    ExpectLoudspeakerHoldsStored();

    // Each edit is heard at once.
    Edit();
    ExpectLoudspeakerHoldsEdited();
    EXPECT_EQ(Param(kTwo, DELAY, EXTR_INF_DISTANCE), Hex(kDistance3500mm));
    Call([] {
        EXPECT_TRUE(KVT->GetSetupChanged());
        const two& r = two_way[0];
        // The setup record keeps the stored settings (only the distance is typed into it).
        EXPECT_FLOAT_EQ(r.sensitivity, -3.0f);
        EXPECT_EQ(r.axis, 4);
        EXPECT_EQ(r.hf_shelf_freq[0], 5000);
        EXPECT_EQ(r.notch_freq[0], 200);
        EXPECT_FLOAT_EQ(r.distance, 3.5f);
        EXPECT_FLOAT_EQ(old_distance, 2.0f);
    });

    // A: the stored settings again; B: the edited ones.
    Call([] { KVT->LoadOldSettings(); });
    ExpectLoudspeakerHoldsStored();
    Call([] { EXPECT_FLOAT_EQ(two_way[0].distance, 2.0f); });
    Call([] { KVT->LoadNewSettings(); });
    ExpectLoudspeakerHoldsEdited();
    Call([] { EXPECT_FLOAT_EQ(two_way[0].distance, 3.5f); });

    // Commit.
    Call([] {
        KVT->ChangeTwoWaySetupData();
        KVT->ResetSetupChanged();
        const two& r = two_way[0];
        EXPECT_FLOAT_EQ(r.sensitivity, -6.001f);
        EXPECT_EQ(r.axis, -6);
        EXPECT_EQ(r.hf_shelf_freq[0], 6000);
        EXPECT_FLOAT_EQ(r.hf_shelf_gain[0], -4.0f);
        EXPECT_EQ(r.notch_freq[0], 250);
        EXPECT_FLOAT_EQ(r.notch_gain[0], -5.0f);
        EXPECT_FLOAT_EQ(r.notch_q[0], 3.0f);
        EXPECT_FLOAT_EQ(r.distance, 3.5f);
        EXPECT_FLOAT_EQ(old_distance, 3.5f);
        EXPECT_EQ(r.hf_shelf_rate[0], kRate); // the rate words are the record's own
        EXPECT_FALSE(KVT->GetSetupChanged());
    });
    // The stored settings are now the edited ones.
    Call([] { KVT->LoadOldSettings(); });
    ExpectLoudspeakerHoldsEdited();
    Call([] { EXPECT_FLOAT_EQ(two_way[0].distance, 3.5f); });
}

TEST_F(AcousticEditor, CancelLeavesTheRecordAndTheLoudspeakerAsStored)
{
    Call([] { three_way[0].distance = 0.0f; });
    OpenTwoWay();
    Call([] { KVT->LoadOldSettings(); });
    const two before = Call([] { return two_way[0]; });
    Edit();
    ExpectLoudspeakerHoldsEdited();
    Call([] { KVT->LoadOldSettings(); }); // cancel
    ExpectLoudspeakerHoldsStored();
    const two after = Call([] { return two_way[0]; });
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(AcousticEditor, ThreeWayCompareAndCommit)
{
    Call([] {
        CURRENT_ID = kThree;
        three& r = three_way[0];
        r.sensitivity = -2.0f;
        r.axis = 2;
        r.extra_gain = 6;
        r.notch_freq[5] = 400;
        r.notch_gain[5] = -3.0f;
        r.notch_q[5] = 2.0f;
        int l = 0, a = 0, p = 0;
        KVT->ReadMonData(0, l, a, p);
        EXPECT_EQ(acu_3.extra_gain, 6);
        KVT->LoadOldSettings();
    });
    EXPECT_EQ(Param(kThree, SENSITIVITY, EXTRA_GAIN), "00 00 01");
    EXPECT_EQ(Param(kThree, DELAY, TWEETER), "00 00 01");
    EXPECT_EQ(Writes(kThree, SQR_NOTCH, NOTCH6), 2); // silent first, then with its gain
    const std::string notch6 = Param(kThree, SQR_NOTCH, NOTCH6);
    Call([] {
        acu_3.extra_gain = 12;
        KVT->SetFilterValues(9, 600, -3.0, 2.0);
        KVT->LoadNewSettings();
    });
    EXPECT_EQ(Param(kThree, SENSITIVITY, EXTRA_GAIN), "00 00 02");
    EXPECT_NE(Param(kThree, SQR_NOTCH, NOTCH6), notch6);
    // Read back: the extra gain and the sixth notch come from the loudspeaker, unless it fails to answer.
    sim->InjectFaultAt(SIMNET_FAULT_NOCANDO, 30, kThree);
    Call([] {
        acu_3.extra_gain = 0;
        acu_3.notch_freq[5] = 0;
        KVT->ReadMonSettingsFromDSP();
        EXPECT_EQ(acu_3.extra_gain, 0);
        EXPECT_EQ(acu_3.notch_freq[5], 0);
    });
    sim->ClearFaults();
    Call([] {
        KVT->ReadMonSettingsFromDSP();
        EXPECT_EQ(acu_3.extra_gain, 12);
        EXPECT_NEAR(acu_3.notch_freq[5], 600, 1);
    });
    Call([] {
        KVT->ChangeThreeWaySetupData();
        EXPECT_EQ(three_way[0].extra_gain, 12);
        EXPECT_EQ(three_way[0].notch_freq[5], 600);
        KVT->ChangeTwoWaySetupData(); // not a two-way: nothing
        EXPECT_EQ(two_way[0].notch_freq[0], 200);
    });
}

TEST_F(AcousticEditor, LoadingAndDemoModeKeepEditsOffTheBus)
{
    OpenTwoWay();
    Sent();
    Call([] { KVT->SetSetupLoad(); });
    Call([] {
        char text[KVT_ACOUSTIC_TEXT_SIZE];
        bool a = false, b = false;
        KVT->ChangeLevel(text, -60, a, b);
        KVT->ChangeMonAxis(text, -3, a, b);
        KVT->SetFilterValues(5, 700, -2.0, 5.0);
        char typed[] = "800";
        char key = kReturn;
        EXPECT_EQ(KVT->GainEdited(typed, 5, key), 1);
        EXPECT_EQ(acu.notch_freq[1], 700);
        EXPECT_FALSE(a || b);
    });
    EXPECT_TRUE(Sent().empty()) << sim.dump(mark);
    Call([] {
        KVT->ResetSetupLoad();
        DEMO_MODE = true;
        char text[KVT_ACOUSTIC_TEXT_SIZE];
        bool a = false, b = false;
        KVT->ChangeLevel(text, -90, a, b);
        KVT->SetFilterValues(4, 300, -1.0, 1.0);
        char typed[] = "9000";
        char key = kReturn;
        EXPECT_EQ(KVT->FrequencyEdited(typed, 0, key), 1);
        KVT->LoadNewSettings();
        KVT->LoadOldSettings();
        int l = 0, ax = 0, p = 0;
        KVT->LoadMonFile(l, ax, p);
        EXPECT_EQ(l, -90);
        EXPECT_EQ(ax, -3);
        KVT->SetMonTestItems(true, false, false, false);
        KVT->ReadMonSettingsFromDSP();
        KVT->CalculateDelays();
        EXPECT_FLOAT_EQ(acu.sensitivity, -9.001f);
        EXPECT_EQ(acu.notch_freq[0], 300);
        EXPECT_EQ(acu.hf_shelf_freq[0], 9000);
        EXPECT_TRUE(a && b);
        DEMO_MODE = false;
    });
    EXPECT_TRUE(Sent().empty()) << sim.dump(mark);
}

TEST_F(AcousticEditor, FieldEditorsSendTheBand)
{
    OpenTwoWay();
    const int before = Writes(kTwo, SQR_NOTCH, NOTCH1);
    Call([] {
        char typed[] = "250";
        char key = kReturn;
        EXPECT_EQ(KVT->FrequencyEdited(typed, 4, key), 1);
        char gain[] = "-5";
        EXPECT_EQ(KVT->GainEdited(gain, 4, key), 1);
        char q[] = "3";
        EXPECT_EQ(KVT->QEdited(q, 4, key), 1);
    });
    EXPECT_EQ(Param(kTwo, SQR_NOTCH, NOTCH1), Hex(kN1_250_m5_q3));
    // A notch takes two frames; the gain and Q editors send the band twice.
    EXPECT_EQ(Writes(kTwo, SQR_NOTCH, NOTCH1) - before, 2 + 4 + 4);

    // A subwoofer's notch goes out as its notch 1..4.
    Call([] {
        CURRENT_ID = kSub;
        s_acu.notch_freq[1] = 40;
        s_acu.notch_gain[1] = -6.0f;
        s_acu.notch_q[1] = 4.0f;
        char typed[] = "60.5";
        char key = kReturn;
        EXPECT_EQ(KVT->FrequencyEdited(typed, 1, key), 1);
        EXPECT_EQ(s_acu.notch_freq[1], 61);
    });
    EXPECT_EQ(Writes(kSub, NOTCH, NOTCH2), 1);
    EXPECT_EQ(Writes(kSub, NOTCH, NOTCH1), 0);
}

TEST_F(AcousticEditor, DelaysSentWithTheVideoDelay)
{
    // The two-way 3 m and the three-way 6.44 m away: the two-way waits 10 ms.
    Call([] {
        two_way[0].distance = 3.0f;
        three_way[0].distance = 6.44f;
        volume.video_delay = 30;
        Max_Tof = 0.0f; // no largest delay read yet: the video delay stays as the user set it
        EXPECT_FLOAT_EQ(KVT->CalculateDelays(), 6.44f);
        EXPECT_EQ(volume.video_delay, 30);
    });
    EXPECT_EQ(Param(kTwo, DELAY, WHOLE_LS), Hex(kDelay40ms));
    EXPECT_EQ(Param(kThree, DELAY, WHOLE_LS), Hex(kDelay30ms));
    EXPECT_EQ(Param(kSub, DELAY, WHOLE_LS), Hex(kDelay30ms));
    EXPECT_EQ(Param(kCoaxial, DELAY, WHOLE_LS), Hex(kDelay30ms));

    // 25 ms is the largest delay the loudspeakers take: 30 + 10 is lowered to 15 + 10.
    Call([] {
        Max_Tof = 25.0f;
        KVT->CalculateDelays();
        EXPECT_EQ(volume.video_delay, 15);
    });
    EXPECT_EQ(Param(kTwo, DELAY, WHOLE_LS), Hex(kDelay25ms));
    EXPECT_EQ(Param(kThree, DELAY, WHOLE_LS), Hex(kDelay15ms));
    EXPECT_EQ(Param(kSub, DELAY, WHOLE_LS), Hex(kDelay15ms));

    // An offline record takes part in the alignment but gets nothing sent.
    Call([] {
        Max_Tof = 0.0f;
        two_way[1].distance = 8.16f; // the farthest now: 1.72 m beyond the three-way, 5 ms
        KVT->CalculateDelays();
        EXPECT_NEAR(three_way[0].delay, 5.0f, 1e-4);
        EXPECT_NEAR(two_way[0].delay, 15.0f, 1e-4);
        EXPECT_FLOAT_EQ(two_way[1].delay, 0.0f);
    });
    EXPECT_EQ(sim.framesTo(kOffline, 0).size(), 0u);
}

TEST_F(AcousticEditor, DistanceSentAndShownWithoutTheInternalDelay)
{
    // The T103X answers an internal-delay word of 15000: 0.00144 s, 0.49536 m.
    Call([] {
        EXPECT_NEAR(KVT->GetInternalDelayFix(kThree), 0.00144f, 1e-7);
        CURRENT_ID = kThree;
        int l = 0, a = 0, p = 0;
        KVT->ReadMonData(0, l, a, p);
        char typed[] = "2";
        char key = kReturn;
        EXPECT_EQ(KVT->DistanceEdited(typed, key), 1);
        EXPECT_NEAR(three_way[0].distance, 2.49536f, 1e-5);
        char text[KVT_ACOUSTIC_TEXT_SIZE], delay[KVT_ACOUSTIC_TEXT_SIZE];
        bool a1 = true, b1 = false;
        ACOUSTIC_SETUP_CHANGED = 0;
        KVT->ChangeDistance(text, delay, a1, b1);
        EXPECT_STREQ(text, "2.00");
        EXPECT_FALSE(KVT->GetSetupChanged()) << "already marked by the caller";
        KVT->GetDistance(text);
        EXPECT_STREQ(text, "2.00");
    });
    EXPECT_EQ(Param(kThree, DELAY, EXTR_INF_DISTANCE), "00 09 BF"); // 2495 mm

    // No answer or a refusal gives no correction; a word past 16440 none either.
    sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER, 1, kThree);
    EXPECT_FLOAT_EQ(Call([] { return KVT->GetInternalDelayFix(kThree); }), 0.0f);
    sim->InjectFaultAt(SIMNET_FAULT_NOCANDO, 1, kThree);
    EXPECT_FLOAT_EQ(Call([] { return KVT->GetInternalDelayFix(kThree); }), 0.0f);
    sim->InjectFaultAt(SIMNET_FAULT_SHORT_ANSWER, 1, kThree);
    EXPECT_FLOAT_EQ(Call([] { return KVT->GetInternalDelayFix(kThree); }), 0.0f);
    const uint8_t late[3] = {0x00, 0x4E, 0x20}; // 20000
    ASSERT_EQ(sim->SetDspParam(h[kThree], DELAY, EXTR_INF_INTERNAL_DELAY, late, 3), SIMNET_OK);
    EXPECT_FLOAT_EQ(Call([] { return KVT->GetInternalDelayFix(kThree); }), 0.0f);
    sim->ClearFaults();
}

TEST_F(AcousticEditor, ReadBackFromTheDsp)
{
    OpenTwoWay();
    Call([] { KVT->LoadOldSettings(); });
    Edit();
    const uint8_t placement[3] = {0x01, 0x00, 0x02};
    ASSERT_EQ(sim->SetDspParam(h[kTwo], DELAY, EXTR_INF_LOCATION, placement, 3), SIMNET_OK);
    Call([] {
        acu = ClearedRecord<acoustic>();
        two_way[0].distance = 0.0f;
        KVT->SetSetupLoad();
        KVT->ReadMonSettingsFromDSP();
        KVT->ResetSetupLoad();
        EXPECT_EQ(acu.axis, -3); // the tweeter word: half the axis, the slider's steps
        EXPECT_NEAR(acu.sensitivity, -6.001f, 1e-3);
        EXPECT_NEAR(acu.delay, 0.0f, 1e-6);
        EXPECT_EQ(acu.placement, 0x010002);
        EXPECT_NEAR(two_way[0].distance, 3.5f, 1e-6);
        EXPECT_NEAR(acu.hf_shelf_freq[0], 6000, 1);
        EXPECT_NEAR(acu.hf_shelf_gain[0], -4.0f, 0.01);
        EXPECT_NEAR(acu.hf_shelf_freq[1], 8000, 1);
        EXPECT_NEAR(acu.lf_shelf_freq[0], 100, 1);
        EXPECT_NEAR(acu.lf_shelf_gain[1], -1.0f, 0.01);
        EXPECT_NEAR(acu.notch_freq[0], 250, 1);
        EXPECT_NEAR(acu.notch_gain[0], -5.0f, 0.01);
        EXPECT_NEAR(acu.notch_q[0], 3.0f, 0.02);
        EXPECT_NEAR(acu.notch_freq[3], 80, 1);
        EXPECT_NEAR(acu.notch_q[3], 3.0f, 0.02);
    });
}

TEST_F(AcousticEditor, FailedReadBackLeavesTheEditRecord)
{
    OpenTwoWay();
    Call([] { KVT->LoadOldSettings(); });
    // Every kind of failed answer, for every read: nothing of the edit record or the distance moves.
    // (An answer longer than the value is read: the loudspeaker may answer in a longer layout. So
    // is a filter's answer a byte short of its layout, which still carries every word a filter
    // read takes; the DSP command tests show a short word refused.)
    for (int fault : {SIMNET_FAULT_NO_ANSWER, SIMNET_FAULT_NO_ANSWER_NOTICE, SIMNET_FAULT_BAD_CRC, SIMNET_FAULT_NOCANDO,
                      SIMNET_FAULT_NACK, SIMNET_FAULT_TRUNCATED}) {
        SCOPED_TRACE(fault);
        Call([] {
            acu.axis = 111;
            acu.delay = 222.0f;
            acu.sensitivity = -33.0f;
            acu.placement = 444;
            two_way[0].distance = 5.5f;
            for (int i = 0; i < FILTER_SLOTS; ++i) {
                acu.hf_shelf_freq[i] = acu.lf_shelf_freq[i] = acu.notch_freq[i] = 555;
                acu.hf_shelf_gain[i] = acu.lf_shelf_gain[i] = acu.notch_gain[i] = -6.5f;
                acu.notch_q[i] = 7.5f;
            }
        });
        const acoustic before = Call([] { return acu; });
        sim->InjectFaultAt(fault, 20, kTwo);
        Call([] { KVT->ReadMonSettingsFromDSP(); });
        sim->ClearFaults();
        const acoustic after = Call([] { return acu; });
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        EXPECT_FLOAT_EQ(Call([] { return two_way[0].distance; }), 5.5f);
    }
}

TEST_F(AcousticEditor, TestSignalChannels)
{
    struct Case {
        int rid;
        bool pink, tweeter, mid, woofer;
        uint8_t type, channels;
    };
    const Case cases[] = {
        {kTwo, false, false, false, false, 6, 0x00},  {kTwo, true, false, false, false, 4, 0x03},
        {kTwo, false, true, false, false, 6, 0x23},   {kTwo, false, false, false, true, 6, 0x83},
        {kTwo, true, true, false, true, 4, 0xA3},     {kThree, true, false, false, false, 4, 0x03},
        {kThree, false, true, false, false, 6, 0x23}, {kThree, false, false, true, false, 6, 0x43},
        {kThree, false, false, false, true, 6, 0x83}, {kThree, false, false, false, false, 6, 0x00},
        {kThree, true, true, true, true, 4, 0xE3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rid " << c.rid << " pink " << c.pink << " tweeter " << c.tweeter << " mid "
                                        << c.mid << " woofer " << c.woofer);
        Call([&] {
            CURRENT_ID = c.rid;
            KVT->SetMonTestItems(c.pink, c.tweeter, c.mid, c.woofer);
        });
        uint8_t got[16] = {};
        ASSERT_EQ(sim->GetTestSignal(h[c.rid], got, sizeof got), 4);
        EXPECT_EQ(got[0], c.type);
        EXPECT_EQ(got[1], 0x80);
        EXPECT_EQ(got[2], 0x00);
        EXPECT_EQ(got[3], c.channels);
    }
    // Not a monitor: nothing.
    Sent();
    Call([] {
        CURRENT_ID = kSub;
        KVT->SetMonTestItems(true, true, true, true);
    });
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AcousticEditor, SubwooferConnectionsRestoredAndResent)
{
    Call([] {
        CURRENT_ID = kSub;
        subi[0].daisy_chain = true;
        KVT->SetLoudspeakerForEditing();
        subi[0].daisy_chain = false;
        CURRENT_ID = kSub;
        char serial[] = "1001";
        KVT->ReStoreData(serial);
        EXPECT_TRUE(subi[0].daisy_chain);
    });
    EXPECT_EQ(sim->GetDaisyChain(h[kSub]), 1);
    EXPECT_EQ(sim.framesWith(CID_SET_LFE, mark).size(), 1u);
}

} // namespace
