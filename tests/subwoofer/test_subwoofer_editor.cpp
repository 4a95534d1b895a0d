// The subwoofer editor against the simulated bus: the controls and what each sends, their texts and
// their ranges, filling the window, hearing the stored and the edited settings in turn, cancel and
// commit, what loading and demo mode keep off the bus, the read-back (and that failed answers leave
// every value alone), the walk between subwoofers, the channels a subwoofer carries for its test
// signal, the phase-adjustment routing and a monitor's placement compensation.
//
// Parameter words are worked out by hand from their encodings: levels 10^(dB/20) x 8388607
// truncated (negated in cancel mode), delays (phase part + record delay + video delay + cancel
// distance / 344 s) x 48 samples, the phase as sign bit 0x010000 and degrees.
#include "../acoustic/AcousticNet.h"

#include "Curves.h"
#include "LevelCalibration.h"
#include "Subwoofer.h"

#include <cmath>
#include <map>

using namespace acoustictest;

namespace {

constexpr char kSerialText[] = "1001";
constexpr int kSecondSub = 7;
// Group indication codes: playing, not in the group, under attention without playing.
constexpr int kGroupOn = 4;
constexpr int kGroupOff = 7;
constexpr int kGroupAttention = 13; // a subwoofer record whose loudspeaker is not on the bus

// Hand-worked words.
const Bytes kLevelMinus3{0x5A, 0x9D, 0xF6}; // trunc(0.707946 x 8388607) = 5938678
const Bytes kLevelMinus3Negated{0xA5, 0x62, 0x0A}; // 0x1000000 - 5938678
const Bytes kLevelMinus6{0x40, 0x26, 0xE6}; // trunc(0.501187 x 8388607) = 4204262
const Bytes kPhase0{0x00, 0x00, 0x00};
const Bytes kPhaseMinus60{0x01, 0x00, 0x3C};
const Bytes kPhasePlus30{0x00, 0x00, 0x1E};
const Bytes kXo85{0x00, 0x00, 0x55};
const Bytes kXo100{0x00, 0x00, 0x64};
const Bytes kXo150{0x00, 0x00, 0x96};
const Bytes kLfe120{0x00, 0x00, 0x78};
const Bytes kLfe80{0x00, 0x00, 0x50};
const Bytes kRollOff0{0x00, 0x00, 0x00};
const Bytes kRollOff3{0x00, 0x00, 0x03};
const Bytes kDelay0{0x00, 0x00, 0x00};
// phase -60 at 85 Hz: (60/360)/85 s = 1.96078 ms, 94.12 samples -> 94
const Bytes kDelayPhaseMinus60At85{0x00, 0x00, 0x5E};
// phase +30 at 85 Hz: (330/360)/85 s = 10.7843 ms, 517.65 samples -> 518
const Bytes kDelayPhasePlus30At85{0x00, 0x02, 0x06};
// phase -60 at 100 Hz: 1.66667 ms -> 80 samples
const Bytes kDelayPhaseMinus60At100{0x00, 0x00, 0x50};
// cancel distance 3.44 m: 10 ms -> 480 samples
const Bytes kDelayCancel344{0x00, 0x01, 0xE0};
// Notch words at the subwoofer filter rate 6000 (h = 3000): K = cos((1 - Hz / h) pi), rate
// 00 17 70, gain 10^(dB/20) x 0.5, B = (1 - t) / (1 + t) with t = tan(Hz pi / h / Q / 2), each
// x 8388607 truncated to 24 bits.
// 40 Hz -6 dB Q 4: K = -0.999123 -> 0x801CC0, gain 2102131, t = 0.0052360, B = 0.989582 -> 0x7EAAA2
const Bytes kNotch40_m6_q4{0x80, 0x1C, 0xC0, 0x00, 0x17, 0x70, 0x20, 0x13, 0x73, 0x7E, 0xAA, 0xA2};
// 60 Hz -3 dB Q 2: K = -0.998027 -> 0x8040AA, gain 2969339, t = 0.0157093, B = 0.969067 -> 0x7C0A65
const Bytes kNotch60_m3_q2{0x80, 0x40, 0xAA, 0x00, 0x17, 0x70, 0x2D, 0x4E, 0xFB, 0x7C, 0x0A, 0x65};
// 80 Hz 0 dB Q 1: K = -0.996493 -> 0x8072EE, gain 4194303, t = 0.0419124, B = 0.919547 -> 0x75B3B7
const Bytes kNotch80_0_q1{0x80, 0x72, 0xEE, 0x00, 0x17, 0x70, 0x3F, 0xFF, 0xFF, 0x75, 0xB3, 0xB7};
// 100 Hz -1 dB Q 8: K = -0.994522 -> 0x80B383, gain 3738176, t = 0.0065451, B = 0.986995 -> 0x7E55D8
const Bytes kNotch100_m1_q8{0x80, 0xB3, 0x83, 0x00, 0x17, 0x70, 0x39, 0x0A, 0x40, 0x7E, 0x55, 0xD8};
// the edit, 30 Hz -9 dB Q 3: K = -0.999507 -> 0x80102D, gain 1488195, t and B as for 40 Hz Q 4
const Bytes kNotch30_m9_q3{0x80, 0x10, 0x2D, 0x00, 0x17, 0x70, 0x16, 0xB5, 0x43, 0x7E, 0xAA, 0xA2};

class SubwooferEditor : public AcousticNet {
protected:
    void SetUp() override
    {
        AcousticNet::SetUp();
        Call([] {
            sub& s = subi[0];
            std::strcpy(s.name, "Sub");
            s.sensitivity = -3.0f;
            s.crossover = 85;
            s.lfe_band = 120;
            s.lfe_channel = LFE_CH1A;
            s.roll_off = 0;
            s.phase = 0;
            // stored notches: 40 Hz -6 dB Q 4, 60 Hz -3 dB Q 2, 80 Hz 0 dB Q 1, 100 Hz -1 dB Q 8
            const int hz[4] = {40, 60, 80, 100};
            const float dB[4] = {-6.0f, -3.0f, 0.0f, -1.0f};
            const float q[4] = {4.0f, 2.0f, 1.0f, 8.0f};
            for (int i = 0; i < 4; ++i) {
                s.notch_freq[i] = hz[i];
                s.notch_gain[i] = dB[i];
                s.notch_q[i] = q[i];
            }
            sub_old_phase = sub_old_XO = sub_old_LFEXO = sub_old_LFEGain = sub_old_redirect = sub_old_rolloff = 0;
            sub_old_cancel = 0;
            sub_old_delay = sub_old_sensitivity = sub_old_distance = sub_old_cancel_distance = 0.0f;
        });
        Sent();
    }

    // Opens the subwoofer as the window does.
    void OpenSub()
    {
        Call([] {
            CURRENT_ID = kSub;
            KVT->StartSubwooferSetup();
            KVT->SetSetupLoad();
            KVT->LoadSubSetupData(0);
            KVT->ResetSetupLoad();
        });
    }

    // The edits: phase -4 steps, crossover 100 Hz, roll-off -6 dB, level -6 dB, LFE band 80 Hz,
    // notch 1 to 30 Hz -9 dB Q 3.
    void Edit()
    {
        Call([] {
            char text[KVT_ACOUSTIC_TEXT_SIZE];
            bool a = false, b = false;
            KVT->ChangeSubPhase(text, -4, a, b);
            EXPECT_TRUE(a && b);
            KVT->ChangeBandwidth(10, a, b);
            KVT->ChangeSubRollOff(3, a, b);
            KVT->ChangeLevel(text, -60, a, b);
            KVT->ChangeLFEBandwidth(6, a, b);
            KVT->SetSubNotch(0, 30, -9.0, 3.0);
            KVT->SendSubSetupNotchCoefficients(0);
        });
    }

    // The sub's notch parameter bytes as they stand now.
    std::map<int, std::string> Notches() const
    {
        std::map<int, std::string> n;
        for (int i = 1; i <= 4; ++i)
            n[i] = Param(kSub, NOTCH, i);
        return n;
    }

    void ExpectSubHoldsStored()
    {
        EXPECT_EQ(Param(kSub, SENSITIVITY, WHOLE_LS), Hex(kLevelMinus3));
        EXPECT_EQ(Param(kSub, DELAY, EXTR_INF_LOCATION), Hex(kPhase0));
        EXPECT_EQ(Param(kSub, DELAY, WHOLE_LS), Hex(kDelay0));
        EXPECT_EQ(Param(kSub, XOVER, SUB_BAND), Hex(kXo85));
        EXPECT_EQ(Param(kSub, XOVER, LFE_BAND), Hex(kLfe120));
        EXPECT_EQ(Param(kSub, ROLL_OFF, 0), Hex(kRollOff0));
        const std::map<int, std::string> stored{
            {1, Hex(kNotch40_m6_q4)}, {2, Hex(kNotch60_m3_q2)}, {3, Hex(kNotch80_0_q1)}, {4, Hex(kNotch100_m1_q8)}};
        EXPECT_EQ(Notches(), stored);
    }
    void ExpectSubHoldsEdited()
    {
        EXPECT_EQ(Param(kSub, SENSITIVITY, WHOLE_LS), Hex(kLevelMinus6));
        EXPECT_EQ(Param(kSub, DELAY, EXTR_INF_LOCATION), Hex(kPhaseMinus60));
        EXPECT_EQ(Param(kSub, DELAY, WHOLE_LS), Hex(kDelayPhaseMinus60At100));
        EXPECT_EQ(Param(kSub, XOVER, SUB_BAND), Hex(kXo100));
        EXPECT_EQ(Param(kSub, XOVER, LFE_BAND), Hex(kLfe80));
        EXPECT_EQ(Param(kSub, ROLL_OFF, 0), Hex(kRollOff3));
        // notch 1 edited, the others as stored
        const std::map<int, std::string> edited{
            {1, Hex(kNotch30_m9_q3)}, {2, Hex(kNotch60_m3_q2)}, {3, Hex(kNotch80_0_q1)}, {4, Hex(kNotch100_m1_q8)}};
        EXPECT_EQ(Notches(), edited);
    }
    void ExpectRecordAsStored()
    {
        const sub s = Call([] { return subi[0]; });
        EXPECT_EQ(s.phase, 0);
        EXPECT_EQ(s.crossover, 85);
        EXPECT_EQ(s.lfe_band, 120);
        EXPECT_EQ(s.roll_off, 0);
        EXPECT_FLOAT_EQ(s.sensitivity, -3.0f);
        EXPECT_EQ(s.notch_freq[0], 40);
        EXPECT_FLOAT_EQ(s.notch_gain[0], -6.0f);
        EXPECT_FLOAT_EQ(s.notch_q[0], 4.0f);
    }
    void ExpectRecordAsEdited()
    {
        const sub s = Call([] { return subi[0]; });
        EXPECT_EQ(s.phase, -60);
        EXPECT_EQ(s.crossover, 100);
        EXPECT_EQ(s.lfe_band, 80);
        EXPECT_EQ(s.roll_off, -6);
        EXPECT_FLOAT_EQ(s.sensitivity, -6.0f);
    }
};

TEST(SubwooferHelpers, ChannelBitsSlotsAndBandIndices)
{
    struct Bit {
        int cable;
        bool b, single;
        uint32_t want;
    };
    for (const Bit& c : {Bit{1, false, true, 0x1u}, Bit{2, true, true, 0x8u}, Bit{6, false, true, 1024u},
                         Bit{16, true, true, 0x80000000u}, Bit{17, false, true, 0u}, Bit{0, false, true, 0u},
                         Bit{3, false, false, 0x4u}, Bit{3, true, false, 0u}, Bit{32, false, false, 0x80000000u},
                         Bit{33, false, false, 0u}}) {
        SCOPED_TRACE(::testing::Message() << c.cable << c.b << c.single);
        EXPECT_EQ(KvtCableChannelBit(c.cable, c.b, c.single), c.want);
    }
    EXPECT_EQ(KvtSubTestSlot(0, false), 1);
    EXPECT_EQ(KvtSubTestSlot(3, true), 8);
    EXPECT_EQ(KvtSubTestSlot(4, false), 0);
    EXPECT_EQ(KvtSubTestSlot(-1, true), 0);
    for (auto [hz, index] :
         {std::pair{50, 0}, {85, 7}, {150, 20}, {0, 0}, {155, 20}, {-2147483647 - 1, 0}, {2147483647, 20}})
        EXPECT_EQ(KvtSubBandIndex(hz), index) << hz;
    EXPECT_EQ(KvtSubCrossoverHz(0), 85);
    EXPECT_EQ(KvtSubCrossoverHz(-5), 85);
    EXPECT_EQ(KvtSubCrossoverHz(120), 120);
}

// ---- Controls -------------------------------------------------------------------------------------

TEST_F(SubwooferEditor, PhaseStepsTextsAndDelays)
{
    OpenSub();
    struct Case {
        int steps;
        const char* text;
        int degrees;
        const Bytes* phaseWord;
        const Bytes* delayWord;
    };
    const Case cases[] = {
        {-4, "-60", -60, &kPhaseMinus60, &kDelayPhaseMinus60At85},
        {0, "0", 0, &kPhase0, &kDelay0},
        {2, "+30", 30, &kPhasePlus30, &kDelayPhasePlus30At85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        char text[KVT_ACOUSTIC_TEXT_SIZE] = "x";
        bool a = false, b = false;
        Call([&] { KVT->ChangeSubPhase(text, c.steps, a, b); });
        EXPECT_STREQ(text, c.text);
        EXPECT_TRUE(a && b);
        EXPECT_EQ(Call([] { return subi[0].phase; }), c.degrees);
        EXPECT_EQ(Call([] { return s_acu.phase; }), c.degrees);
        EXPECT_EQ(Call([] { return KVT->GetSubPhase(); }), c.degrees);
        EXPECT_EQ(Param(kSub, DELAY, EXTR_INF_LOCATION), Hex(*c.phaseWord));
        EXPECT_EQ(Param(kSub, DELAY, WHOLE_LS), Hex(*c.delayWord));
    }
    // Beyond a full period the phase is held at 360 degrees.
    char text[KVT_ACOUSTIC_TEXT_SIZE];
    bool a = false, b = false;
    Call([&] { KVT->ChangeSubPhase(text, 99, a, b); });
    EXPECT_STREQ(text, "+360");
    EXPECT_EQ(Call([] { return subi[0].phase; }), 360);
}

TEST_F(SubwooferEditor, BandsRollOffAndLfeHeldToTheirRanges)
{
    OpenSub();
    struct Band {
        int index;
        int hz;
        bool delaySent;
    };
    // index 20 sends the crossover and not the delay
    for (const Band& c : {Band{10, 100, true}, Band{-5, 50, true}, Band{20, 150, false}, Band{25, 150, false}}) {
        SCOPED_TRACE(c.index);
        const int delays = Writes(kSub, DELAY, WHOLE_LS);
        bool a = false, b = false;
        Call([&] { KVT->ChangeBandwidth(c.index, a, b); });
        EXPECT_TRUE(a && b);
        EXPECT_EQ(Call([] { return subi[0].crossover; }), c.hz);
        EXPECT_EQ(Call([] { return s_acu.crossover; }), c.hz);
        const uint8_t word[3] = {0, 0, static_cast<uint8_t>(c.hz)};
        EXPECT_EQ(Param(kSub, XOVER, SUB_BAND), Hex(Bytes(word, word + 3)));
        EXPECT_EQ(Writes(kSub, DELAY, WHOLE_LS), delays + (c.delaySent ? 1 : 0));
    }
    EXPECT_EQ(Param(kSub, XOVER, SUB_BAND), Hex(kXo150));

    struct Step {
        int index;
        int value;
        uint8_t word;
    };
    for (const Step& c : {Step{3, -6, 3}, Step{9, -14, 7}, Step{-1, 0, 0}}) {
        SCOPED_TRACE(c.index);
        bool a = false, b = false;
        Call([&] { KVT->ChangeSubRollOff(c.index, a, b); });
        EXPECT_EQ(Call([] { return subi[0].roll_off; }), c.value);
        EXPECT_EQ(Call([] { return s_acu.roll_off; }), c.value);
        EXPECT_EQ(Param(kSub, ROLL_OFF, 0), Hex(Bytes{0, 0, c.word}));
    }
    for (const Step& c : {Step{14, 120, 120}, Step{30, 150, 150}, Step{-2, 50, 50}}) {
        SCOPED_TRACE(c.index);
        bool a = false, b = false;
        Call([&] { KVT->ChangeLFEBandwidth(c.index, a, b); });
        EXPECT_EQ(Call([] { return subi[0].lfe_band; }), c.value);
        EXPECT_EQ(Param(kSub, XOVER, LFE_BAND), Hex(Bytes{0, 0, c.word}));
    }

    // LFE on with redirect: gain flag and redirect in the first byte, LFE channel 1 and redirect
    // channel 8 (not dual-wire, LFE channel not 8) in the second.
    bool a = false, b = false;
    Call([&] { KVT->ToggleLFE(true, 5, a, b); });
    EXPECT_EQ(Call([] { return int(subi[0].lfe_gain); }), 10);
    EXPECT_EQ(Call([] { return int(s_acu.lfe_gain); }), 10);
    EXPECT_TRUE(Call([] { return s_acu.lfe_redirect; }));
    uint8_t lfe[2] = {};
    ASSERT_EQ(sim->GetLfe(h[kSub], lfe), 1);
    EXPECT_EQ(lfe[0], 0x03);
    EXPECT_EQ(lfe[1], 0x81);
    Call([&] { KVT->ToggleLFE(false, 0, a, b); });
    ASSERT_EQ(sim->GetLfe(h[kSub], lfe), 1);
    EXPECT_EQ(lfe[0], 0x00);
    EXPECT_EQ(lfe[1], 0x01);
}

TEST_F(SubwooferEditor, CancelModeDelayLevelAndDistanceUnits)
{
    OpenSub();
    bool a = false, b = false;
    Call([&] { KVT->ChangeSubCancelMode(true, 3.44f, a, b); });
    EXPECT_TRUE(a && b);
    EXPECT_TRUE(Call([] { return subi[0].cancel_mode && s_acu.cancel_mode; }));
    EXPECT_EQ(Param(kSub, DELAY, WHOLE_LS), Hex(kDelayCancel344));
    EXPECT_EQ(Param(kSub, SENSITIVITY, WHOLE_LS), Hex(kLevelMinus3Negated));
    char text[KVT_ACOUSTIC_TEXT_SIZE];
    Call([&] { KVT->GetSubCancelModeDistance(text); });
    EXPECT_STREQ(text, "3.44");

    // A number that is not finite changes nothing and sends nothing.
    Sent();
    Call([&] { KVT->ChangeSubCancelMode(false, std::nanf(""), a, b); });
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Call([] { return subi[0].cancel_mode; }));
    EXPECT_FLOAT_EQ(Call([] { return subi[0].cancel_distance; }), 3.44f);

    // In inches: 100 in is 2.54 m, shown again as 100.00.
    Call([&] {
        volume.distance_unit = INCH;
        KVT->ChangeSubCancelMode(false, 100.0f, a, b);
        KVT->GetSubCancelModeDistance(text);
    });
    EXPECT_NEAR(Call([] { return subi[0].cancel_distance; }), 2.54f, 1e-5);
    EXPECT_STREQ(text, "100.00");
    EXPECT_EQ(Param(kSub, SENSITIVITY, WHOLE_LS), Hex(kLevelMinus3));
    EXPECT_EQ(Param(kSub, DELAY, WHOLE_LS), Hex(kDelay0));
}

TEST_F(SubwooferEditor, ControlDataForTheWindow)
{
    struct Case {
        const char* what;
        float level;
        int phase, crossover, lfeBand, rollOff;
        uint8_t lfeChannel;
        const char* model;
        const char* version1;
        int wantLevel10, wantPhase, wantXo, wantLfe, wantRollOff, wantGain;
        bool wantRedirect;
        const char* caption;
    };
    const Case cases[] = {
        {"level 0, crossover 0 is 85 Hz", 0.0f, -60, 0, 120, -6, 1, "S931X", "0100", 0, -4, 7, 14, 3, 1, true,
         "@ 20Hz"},
        {"level -3, 150 Hz, S921X 0100", -3.0f, 30, 150, 50, -14, 2, "S921X", "0100", -30, 2, 20, 0, 7, 1, true,
         "@ 30Hz"},
        {"no LFE channel: no gain, no redirect", -0.5f, 0, 85, 100, 0, 0, "S921X", "0200", -5, 0, 7, 10, 0, 0, false,
         "@ 20Hz"},
        // A boost reads back as the slider set it (ChangeLevel stores tenths / 10): no 0.1 dB lost.
        {"level +2.3", 2.3f, 0, 85, 100, 0, 1, "S931X", "0100", 23, 0, 7, 10, 0, 1, true, "@ 20Hz"},
        {"level +0.1", 0.1f, 0, 85, 100, 0, 1, "S931X", "0100", 1, 0, 7, 10, 0, 1, true, "@ 20Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Call([&] {
            sub& s = subi[0];
            s.sensitivity = c.level;
            s.phase = c.phase;
            s.crossover = c.crossover;
            s.lfe_band = c.lfeBand;
            s.roll_off = c.rollOff;
            s.lfe_channel = c.lfeChannel;
            s.lfe_gain = 10;
            s.lfe_redirect = true;
            s.distance = 2.5f;
            s.cancel_distance = 1.0f;
            std::memset(s.model, 0, sizeof s.model);
            std::strcpy(s.model, c.model);
            std::strcpy(s.versions[1], c.version1);
        });
        OpenSub();
        int phase = 99, level = 99, xo = 99, lfe = 99, gain = 99, roll = 99, spare = 12345;
        bool redirect = false, cancel = true, hasLfe = false;
        char distance[KVT_ACOUSTIC_TEXT_SIZE], cancelDistance[KVT_ACOUSTIC_TEXT_SIZE], caption[KVT_ACOUSTIC_TEXT_SIZE];
        Call([&] {
            KVT->GetSubSetupControlData(phase, level, xo, lfe, gain, roll, redirect, cancel, spare, hasLfe, distance,
                                        cancelDistance, caption);
        });
        EXPECT_EQ(level, c.wantLevel10);
        EXPECT_EQ(phase, c.wantPhase);
        EXPECT_EQ(xo, c.wantXo);
        EXPECT_EQ(lfe, c.wantLfe);
        EXPECT_EQ(roll, c.wantRollOff);
        EXPECT_EQ(gain, c.wantGain);
        EXPECT_EQ(redirect, c.wantRedirect);
        EXPECT_EQ(hasLfe, c.lfeChannel != 0);
        EXPECT_FALSE(cancel);
        EXPECT_EQ(spare, 12345);
        EXPECT_STREQ(distance, "2.50");
        EXPECT_STREQ(cancelDistance, "1.00");
        EXPECT_STREQ(caption, c.caption);
        int x = 99, l = 99, r = 99, g = 99;
        Call([&] { KVT->GetSubXoValues(x, l, r, g); });
        EXPECT_EQ(x, c.wantXo);
        EXPECT_EQ(l, c.wantLfe);
        EXPECT_EQ(r, c.wantRedirect ? 1 : 0);
        EXPECT_EQ(g, c.wantGain);
        EXPECT_EQ(Call([] { return KVT->CheckIfLFEExist(); }), c.lfeChannel != 0);
    }
    // Inches: 2.5 m is 98.43 in.
    Call([] { volume.distance_unit = INCH; });
    int i = 0;
    bool f = false;
    char distance[KVT_ACOUSTIC_TEXT_SIZE], cancelDistance[KVT_ACOUSTIC_TEXT_SIZE], caption[KVT_ACOUSTIC_TEXT_SIZE];
    Call([&] { KVT->GetSubSetupControlData(i, i, i, i, i, i, f, f, i, f, distance, cancelDistance, caption); });
    EXPECT_STREQ(distance, "98.43");
    EXPECT_STREQ(cancelDistance, "39.37");
    // Filling the window sent nothing; the editor was started afresh.
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Call([] { return RL; }), 65536);
    EXPECT_EQ(Call([] { return ACOUSTIC_SETUP_CHANGED; }), 0);
}

TEST_F(SubwooferEditor, NotchesHeldToTheirLimits)
{
    OpenSub();
    struct Case {
        int i, hz;
        double dB, q;
        int wantHz;
        double wantDb, wantQ;
    };
    const Case cases[] = {
        {0, 5, -20.0, 0.5, 10, -15.0, 1.0},
        {1, 400, 3.0, 50.0, 150, 0.0, 20.0},
        {3, 55, -4.5, 2.5, 55, -4.5, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        Call([&] { KVT->SetSubFilterValues(c.i, c.hz, c.dB, c.q); });
        int hz = 0;
        double dB = 1, q = 0;
        EXPECT_TRUE(Call([&] { return KVT->GetAllSubFilterValues(c.i, hz, dB, q); }));
        EXPECT_EQ(hz, c.wantHz);
        EXPECT_DOUBLE_EQ(dB, c.wantDb);
        EXPECT_FLOAT_EQ(static_cast<float>(q), static_cast<float>(c.wantQ));
    }
    // Refused: a number that is not finite, a notch that does not exist.
    const sub_acoustic before = Call([] { return s_acu; });
    Call([] {
        KVT->SetSubNotch(2, 50, std::nan(""), 2.0);
        KVT->SetSubNotch(2, 50, -3.0, HUGE_VAL);
        KVT->SetSubNotch(4, 50, -3.0, 2.0);
        KVT->SetSubNotch(-1, 50, -3.0, 2.0);
        KVT->SendSubSetupNotchCoefficients(4);
        KVT->SendSubSetupNotchCoefficients(-1);
    });
    const sub_acoustic after = Call([] { return s_acu; });
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    int hz = 7;
    double dB = 7, q = 7;
    EXPECT_TRUE(Call([&] { return KVT->GetAllSubFilterValues(3, hz, dB, q); }));
    EXPECT_FALSE(Call([&] { return KVT->GetAllSubFilterValues(4, hz, dB, q); }));
    EXPECT_FALSE(Call([&] { return KVT->GetAllSubFilterValues(-1, hz, dB, q); }));
    Call([&] { KVT->GetSubNotch(99, hz, dB, q); });
    EXPECT_EQ(hz, 55);
    EXPECT_EQ(Sent().size(), 0u);
}

// ---- Compare, cancel and commit -------------------------------------------------------------------

TEST_F(SubwooferEditor, CompareCancelAndCommit)
{
    OpenSub();
    Call([] { KVT->LoadOldSubSettings(const_cast<char*>(kSerialText)); });
    ExpectSubHoldsStored();
    EXPECT_EQ(Writes(kSub, NOTCH, 1), 1);

    Edit();
    ExpectSubHoldsEdited();
    EXPECT_EQ(Call([] { return ACOUSTIC_SETUP_CHANGED; }), 1);
    // The controls write the record as they go; the notches stay in the edit record.
    ExpectRecordAsEdited();
    EXPECT_EQ(Call([] { return subi[0].notch_freq[0]; }), 40);

    // Hear the stored settings: the record and the loudspeaker as stored.
    Call([] { KVT->LoadOldSubSettings(const_cast<char*>(kSerialText)); });
    ExpectRecordAsStored();
    ExpectSubHoldsStored();
    // ... and the edited ones again.
    Call([] { KVT->LoadNewSubSettings(); });
    ExpectRecordAsEdited();
    ExpectSubHoldsEdited();
    EXPECT_EQ(Call([] { return subi[0].notch_freq[0]; }), 40); // notches only on commit

    // Commit: the edit notches, delay, distance, level and roll-off into the record, the edit values
    // the new values before editing; a cancel then keeps the edited settings.
    Call([] {
        KVT->ChangeSubwooferSetupData();
        KVT->ChangeSubwooferData();
    });
    const sub committed = Call([] { return subi[0]; });
    EXPECT_EQ(committed.notch_freq[0], 30);
    EXPECT_FLOAT_EQ(committed.notch_gain[0], -9.0f);
    EXPECT_FLOAT_EQ(committed.notch_q[0], 3.0f);
    EXPECT_EQ(Call([] { return sub_old_phase; }), -60);
    EXPECT_EQ(Call([] { return sub_old_XO; }), 100);
    EXPECT_EQ(Call([] { return sub_old_rolloff; }), -6);
    Call([] { KVT->LoadOldSubSettings(const_cast<char*>(kSerialText)); });
    ExpectRecordAsEdited();
    ExpectSubHoldsEdited();
    EXPECT_EQ(Call([] { return subi[0].notch_freq[0]; }), 30);
}

TEST_F(SubwooferEditor, CancelByTheSerialWhenNoNodeIsCurrent)
{
    OpenSub();
    Edit();
    Call([] { CURRENT_ID = 0; });
    Sent();
    // Unknown or bad serial: nothing changes.
    for (const char* text : {"999", "", "abc"}) {
        Call([&] { KVT->LoadOldSubSettings(const_cast<char*>(text)); });
        ExpectRecordAsEdited();
    }
    Call([] { KVT->LoadOldSubSettings(const_cast<char*>(kSerialText)); });
    ExpectRecordAsStored();
}

TEST_F(SubwooferEditor, LoadingStoresWithoutSendingAndKeepsNotchFrequencies)
{
    OpenSub();
    Call([] { KVT->SetSetupLoad(); });
    char text[KVT_ACOUSTIC_TEXT_SIZE];
    bool a = false, b = false;
    Call([&] {
        KVT->ChangeSubPhase(text, 3, a, b);
        KVT->ChangeBandwidth(4, a, b);
        KVT->ChangeSubRollOff(2, a, b);
        KVT->ToggleLFE(true, 1, a, b);
        KVT->ChangeLFEBandwidth(8, a, b);
        KVT->ChangeSubCancelMode(true, 1.0f, a, b);
        KVT->SetSubNotch(2, 33, -2.0, 5.0);
    });
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(a || b);
    EXPECT_EQ(Call([] { return ACOUSTIC_SETUP_CHANGED; }), 0);
    const sub_acoustic e = Call([] { return s_acu; });
    EXPECT_EQ(e.phase, 45);
    EXPECT_EQ(e.crossover, 70);
    EXPECT_EQ(e.roll_off, -4);
    EXPECT_EQ(e.lfe_band, 90);
    EXPECT_EQ(e.lfe_gain, 10);
    EXPECT_TRUE(e.cancel_mode);
    EXPECT_EQ(e.notch_freq[2], 33); // the frequency too, while the window is filled
    EXPECT_FLOAT_EQ(e.notch_gain[2], -2.0f);
    EXPECT_FLOAT_EQ(e.notch_q[2], 5.0f);
    Call([] { KVT->ResetSetupLoad(); });
}

TEST_F(SubwooferEditor, DemoModeStoresAndNeverSends)
{
    OpenSub();
    Call([] { DEMO_MODE = true; });
    Sent();
    char text[KVT_ACOUSTIC_TEXT_SIZE];
    bool a = false, b = false;
    Call([&] {
        KVT->ChangeSubPhase(text, -2, a, b);
        KVT->ChangeBandwidth(0, a, b);
        KVT->ChangeSubRollOff(7, a, b);
        KVT->ToggleLFE(false, 1, a, b);
        KVT->ChangeLFEBandwidth(20, a, b);
        KVT->ChangeSubCancelMode(true, 2.0f, a, b);
        KVT->ChangeLevel(text, -20, a, b);
        KVT->SetSubNotch(1, 90, -5.0, 3.0);
        KVT->SendSubSetupNotchCoefficients(1);
        KVT->LoadNewSubSettings();
        KVT->ChangeSubwooferSetupData();
        KVT->ChangeSubwooferData();
        KVT->LoadOldSubSettings(const_cast<char*>(kSerialText));
        KVT->ReadSubwooferSettingsFromDSP();
        KVT->XOCountUp();
        KVT->PhaseAdjustChannelSelect(1);
        KVT->PhaseAdjustChannelSelect(0);
    });
    EXPECT_TRUE(Sent().empty()) << sim.dump(mark);
    EXPECT_TRUE(a && b); // marked changed all the same
    const sub s = Call([] { return subi[0]; });
    EXPECT_EQ(s.phase, -30);
    EXPECT_EQ(s.crossover, 50);
    EXPECT_EQ(s.roll_off, -14);
    EXPECT_EQ(s.lfe_gain, 10);
    EXPECT_EQ(s.lfe_band, 150);
    EXPECT_TRUE(s.cancel_mode);
    EXPECT_FLOAT_EQ(s.sensitivity, -2.0f);
    EXPECT_EQ(s.notch_freq[1], 90);
}

// ---- Read-back ------------------------------------------------------------------------------------

TEST_F(SubwooferEditor, ReadBackDecodesWhatWasWritten)
{
    OpenSub();
    // What the editor writes, with a video delay, cancel mode and phase on: delay 7.5 ms, phase -45
    // at 100 Hz (1.25 ms), video 5 ms, cancel 3.44 m (10 ms): 23.75 ms = 1140 samples.
    Call([] {
        sub& s = subi[0];
        volume.video_delay = 5;
        s.delay = 7.5f;
        s.phase = -45;
        s.crossover = 100;
        s.cancel_mode = true;
        s.cancel_distance = 3.44f;
        s.lfe_gain = 10;
        s.lfe_redirect = true;
        KVT->SendDelay(kSub, false);
        KVT->SendSubwooferBand(kSub);
        KVT->SendSubwooferRollOff(kSub, -4);
        KVT->SendSubwooferLFEParameters(kSub);
        KVT->ReadWriteDistance(kSub, false, 2.5f);
        KVT->SendSubwooferNotch(kSub, NOTCH2, 40, -6.0f, 4.0f);
        KVT->SendSubwooferNotch(kSub, NOTCH4, 125, -12.5f, 17.0f);
        s.cancel_mode = false;
        s.phase = 0;
        KVT->SendSensitivity(kSub, -3.0f);
        s.cancel_mode = true;
        s.phase = -45;
    });
    EXPECT_EQ(Param(kSub, DELAY, WHOLE_LS), Hex(Bytes{0x00, 0x04, 0x74}));
    Call([] {
        s_acu = ClearedRecord<sub_acoustic>();
        subi[0].distance = 0.0f;
        KVT->ReadSubwooferSettingsFromDSP();
    });
    const sub_acoustic e = Call([] { return s_acu; });
    EXPECT_NEAR(e.delay, 7.5f, 1e-4);
    EXPECT_EQ(e.phase, -45);
    EXPECT_EQ(e.crossover, 100);
    EXPECT_EQ(e.lfe_band, 120); // as it came from the factory
    EXPECT_NEAR(e.sensitivity, -3.0f, 1e-3);
    EXPECT_EQ(e.roll_off, -4);
    EXPECT_TRUE(e.lfe_redirect);
    EXPECT_EQ(e.lfe_gain, 16);
    EXPECT_EQ(e.lfe_channel, LFE_CH1A);
    EXPECT_EQ(e.lfe_route, REDIR_CH4B);
    EXPECT_NEAR(e.distance, 2.5f, 1e-6);
    EXPECT_NEAR(Call([] { return subi[0].distance; }), 2.5f, 1e-6);
    EXPECT_EQ(e.notch_freq[1], 40);
    EXPECT_NEAR(e.notch_gain[1], -6.0f, 0.01);
    EXPECT_NEAR(e.notch_q[1], 4.0f, 0.01);
    EXPECT_EQ(e.notch_freq[3], 125);
    EXPECT_NEAR(e.notch_gain[3], -12.5f, 0.01);
    EXPECT_NEAR(e.notch_q[3], 17.0f, 0.02);

    // A record crossover of 0 is read as 85 Hz: phase 90 adds (270/360)/85 s = 8.8235 ms to 5 ms:
    // 663.5 samples -> 664, read back as 664/48 - 8.8235 = 5.0098 ms.
    Call([] {
        sub& s = subi[0];
        volume.video_delay = 0;
        s.cancel_mode = false;
        s.delay = 5.0f;
        s.phase = 90;
        s.crossover = 0;
        KVT->SendDelay(kSub, false);
        KVT->ReadSubwooferSettingsFromDSP();
    });
    EXPECT_EQ(Param(kSub, DELAY, WHOLE_LS), Hex(Bytes{0x00, 0x02, 0x98}));
    EXPECT_NEAR(Call([] { return s_acu.delay; }), 5.0098f, 1e-3);

    // Notch words that give no filter (a rate of 0; a B of 1, which gives no finite Q) are not taken.
    const uint8_t noRate[12] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0xFF, 0xFF, 0x00, 0x00, 0x00};
    const uint8_t noQ[12] = {0x00, 0x00, 0x00, 0x00, 0x17, 0x70, 0x3F, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF};
    ASSERT_EQ(sim->SetDspParam(h[kSub], NOTCH, NOTCH2, noRate, 12), SIMNET_OK);
    ASSERT_EQ(sim->SetDspParam(h[kSub], NOTCH, NOTCH4, noQ, 12), SIMNET_OK);
    Call([] { KVT->ReadSubwooferSettingsFromDSP(); });
    const sub_acoustic again = Call([] { return s_acu; });
    EXPECT_EQ(again.notch_freq[1], 40);
    EXPECT_FLOAT_EQ(again.notch_gain[1], e.notch_gain[1]);
    EXPECT_EQ(again.notch_freq[3], 125);
    EXPECT_FLOAT_EQ(again.notch_q[3], e.notch_q[3]);
}

TEST_F(SubwooferEditor, FailedReadBackLeavesEveryValue)
{
    OpenSub();
    // (An answer longer than the value is read: the loudspeaker may answer in a longer layout.)
    for (int fault : {SIMNET_FAULT_NO_ANSWER, SIMNET_FAULT_NO_ANSWER_NOTICE, SIMNET_FAULT_BAD_CRC, SIMNET_FAULT_NOCANDO,
                      SIMNET_FAULT_NACK, SIMNET_FAULT_SHORT_ANSWER, SIMNET_FAULT_TRUNCATED}) {
        SCOPED_TRACE(fault);
        Call([] {
            sub_acoustic& e = s_acu;
            e.distance = 1.5f;
            e.phase = 105;
            e.delay = 2.25f;
            e.crossover = 95;
            e.lfe_band = 65;
            e.sensitivity = -7.5f;
            e.roll_off = -12;
            e.lfe_redirect = true;
            e.lfe_gain = 10;
            e.lfe_channel = 3;
            e.lfe_route = 5;
            for (int i = 0; i < FILTER_SLOTS; ++i) {
                e.notch_freq[i] = 77;
                e.notch_gain[i] = -6.5f;
                e.notch_q[i] = 7.5f;
            }
            subi[0].distance = 5.5f;
        });
        const sub_acoustic before = Call([] { return s_acu; });
        sim->InjectFaultAt(fault, 30, kSub);
        Call([] { KVT->ReadSubwooferSettingsFromDSP(); });
        sim->ClearFaults();
        const sub_acoustic after = Call([] { return s_acu; });
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
        EXPECT_FLOAT_EQ(Call([] { return subi[0].distance; }), 5.5f);
    }
}

// ---- The walk between subwoofers ------------------------------------------------------------------

TEST_F(SubwooferEditor, NextAndPreviousSubwoofer)
{
    Call([] {
        subi.push_back(NamedRecord<sub>("S930", 1007));
        UID[kSecondSub] = MakeRecordRef(REF_SUBWOOFER, 1);
        SyncRecordCounts();
    });
    struct Step {
        bool up;
        int from;
        bool found;
        int to;
    };
    for (const Step& c : {Step{true, kSub, true, kSecondSub}, Step{true, kSecondSub, false, kSecondSub},
                          Step{false, kSecondSub, true, kSub}, Step{false, kSub, false, kSub},
                          Step{true, 0, true, kSub}, Step{false, 124, true, kSecondSub}}) {
        SCOPED_TRACE(::testing::Message() << c.up << " from " << c.from);
        Call([&] { CURRENT_ID = c.from; });
        Sent();
        EXPECT_EQ(Call([&] { return c.up ? KVT->XOCountUp() : KVT->XOCountDown(); }), c.found);
        EXPECT_EQ(Call([] { return CURRENT_ID; }), c.to);
        const auto frames = Sent();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames[0].dest(), BROADC_ADDR);
        EXPECT_EQ(frames[0].cid(), CID_GROUP);
    }
}

// ---- Test-signal channels -------------------------------------------------------------------------

struct Listed {
    std::string text;
    int position;
    int count;
    int rid;
};

class SubwooferChannels : public SubwooferEditor {
protected:
    // A single-wire digital system of two cables in the order 3, 1, 4, 2 (cable 2 A, cable 1 A,
    // cable 2 B, cable 1 B); the subwoofer carries channels 1, 2 and 4, input 1 on cable 2 and
    // input 2 on cable 1; the two-way plays channel 1, the T103X channels 1 and 2.
    void SetUp() override
    {
        SubwooferEditor::SetUp();
        Call([] {
            volume.digital_signal = true;
            volume.dual_wire = false;
            volume.cable_total = 2;
            const int order[4] = {3, 1, 4, 2};
            std::memcpy(volume.channel_order, order, sizeof order);
            std::strcpy(volume.channel_names_a[0], "Left");
            std::strcpy(volume.channel_names_b[0], "Right");
            std::strcpy(volume.channel_names_a[1], "Centre");
            std::strcpy(volume.channel_names_b[1], "LFE");
            subi[0].channel_mask = 0b1011;
            subi[0].input_cable[0] = 2;
            subi[0].input_cable[1] = 1;
            std::strcpy(two_way[0].name, "Front");
            two_way[0].channel_mask = 0b0001;
            std::strcpy(three_way[0].name, "Mid");
            three_way[0].channel_mask = 0b0011;
            three_way[1].channel_mask = 0;
            std::memset(SUB_TEST_SIGNAL_INPUT, 0, sizeof SUB_TEST_SIGNAL_INPUT);
            CURRENT_ID = kSub;
        });
    }

    std::vector<Listed> List(bool names)
    {
        std::vector<Listed> out;
        Call([&] {
            int position = 0, count = 1, rid = FIRST_NODE_RID;
            char text[KVT_SUB_CHANNEL_TEXT_SIZE];
            for (int guard = 0; guard < 20; ++guard) {
                std::strcpy(text, "unchanged");
                if (!KVT->AddTestSignalChannels(names, position, text, count, rid))
                    break;
                out.push_back({text, position, count, rid});
            }
        });
        return out;
    }
    static void ExpectListed(const std::vector<Listed>& got, const std::vector<Listed>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].text, want[i].text);
            EXPECT_EQ(got[i].position, want[i].position);
            EXPECT_EQ(got[i].count, want[i].count);
            EXPECT_EQ(got[i].rid, want[i].rid);
        }
    }
    std::vector<int> Slots()
    {
        return Call(
            [] { return std::vector<int>(SUB_TEST_SIGNAL_INPUT, SUB_TEST_SIGNAL_INPUT + SUB_TEST_SIGNAL_SLOTS); });
    }
};

TEST_F(SubwooferChannels, NamesAndSlotsOfTheChannelsCarried)
{
    // Channel 1 (cable 1 A) on input 2: slot 3; channel 4 (cable 2 B) on input 1: slot 2; channel 2
    // (cable 1 B) on input 2: slot 4.
    ExpectListed(List(true), {{"Left", 2, 2, 2}, {"LFE", 3, 3, 2}, {"Right", 4, 4, 2}});
    EXPECT_EQ(Slots(), (std::vector<int>{0, 3, 2, 4, 0, 0, 0, 0, 0}));
}

TEST_F(SubwooferChannels, MonitorsOnEachChannel)
{
    // Channel 1: the two-way and the T103X, one per call; channel 4: no monitor; channel 2: the T103X.
    ExpectListed(List(false),
                 {{"Front, 2002", 1, 1, 4}, {"Mid, 3003", 2, 2, 2}, {"", 3, 3, 2}, {"Mid, 3003", 4, 4, 2}});
    EXPECT_EQ(Slots(), (std::vector<int>{0, 3, 2, 4, 0, 0, 0, 0, 0}));
}

TEST_F(SubwooferChannels, OneChannelPerCableOutsideSingleWire)
{
    // Three cables in the order 2, 3, 1; the subwoofer carries channels 1 and 3, input 1 on cable
    // 3, input 2 on cable 1. Its mask holds them as the input operations write them: channel A of
    // cable c at bit c - 1 in dual-wire mode, at bit 2(c - 1) in an analog system.
    struct Row {
        const char* mode;
        bool digital, dual;
        uint32_t mask;
    };
    for (const Row& r : {Row{"analog", false, false, 0b10001}, Row{"dual-wire", true, true, 0b101}}) {
        SCOPED_TRACE(r.mode);
        Call([&] {
            volume.digital_signal = r.digital;
            volume.dual_wire = r.dual;
            volume.cable_total = 3;
            const int order[4] = {2, 3, 1, 0};
            std::memcpy(volume.channel_order, order, sizeof order);
            std::strcpy(volume.channel_names_a[2], "Surround");
            subi[0].channel_mask = r.mask;
            subi[0].input_cable[0] = 3;
            subi[0].input_cable[1] = 1;
            std::memset(SUB_TEST_SIGNAL_INPUT, 0, sizeof SUB_TEST_SIGNAL_INPUT);
        });
        ExpectListed(List(true), {{"Surround", 2, 2, 2}, {"Left", 3, 3, 2}});
        EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 3, 0, 0, 0, 0, 0, 0}));
    }
}

TEST_F(SubwooferChannels, IndicesOutsideTheTablesAreSkipped)
{
    Call([] {
        volume.cable_total = 1000; // more positions than the channel order holds
        const int order[4] = {0, 33, -5, 1};
        std::memcpy(volume.channel_order, order, sizeof order);
        subi[0].channel_mask = 0xFFFFFFFF;
    });
    std::vector<Listed> got;
    Call([&] {
        int position = 0, count = SUB_TEST_SIGNAL_SLOTS, rid = 500;
        char text[KVT_SUB_CHANNEL_TEXT_SIZE];
        EXPECT_TRUE(KVT->AddTestSignalChannels(true, position, text, count, rid));
        EXPECT_STREQ(text, "Left");
        EXPECT_EQ(position, 4);
        position = -3;
        count = -1;
        EXPECT_TRUE(KVT->AddTestSignalChannels(false, position, text, count, rid));
        EXPECT_EQ(position, 4); // the scan from RID 500 finds no monitor: the channel is done
        EXPECT_EQ(rid, FIRST_NODE_RID);
        EXPECT_EQ(count, 0);
    });
    EXPECT_EQ(Slots(), (std::vector<int>(SUB_TEST_SIGNAL_SLOTS, 0)));
}

TEST_F(SubwooferChannels, TextsBoundedToTheirBuffers)
{
    // Name slots filled to their last byte, without a terminating zero.
    Call([] {
        std::memset(volume.channel_names_a[0], 'L', CHANNEL_NAME_SIZE);
        std::memset(two_way[0].name, 'F', NAME_SIZE);
        three_way[0].channel_mask = 0;
    });
    Call([] {
        int position = 0, count = 1, rid = FIRST_NODE_RID;
        char text[KVT_SUB_CHANNEL_TEXT_SIZE];
        ASSERT_TRUE(KVT->AddTestSignalChannels(true, position, text, count, rid));
        EXPECT_EQ(std::string(text), std::string(CHANNEL_NAME_SIZE, 'L'));
        position = 0;
        ASSERT_TRUE(KVT->AddTestSignalChannels(false, position, text, count, rid));
        EXPECT_EQ(std::string(text), std::string(NAME_SIZE, 'F') + ", 2002");
    });
    // The editor's texts stay within KVT_ACOUSTIC_TEXT_SIZE whatever the value.
    char text[KVT_ACOUSTIC_TEXT_SIZE + 8];
    std::memset(text, 'x', sizeof text);
    Call([&] {
        s_acu.delay = 3.0e38f;
        KVT->GetSubDelayStr(text);
    });
    EXPECT_LT(std::strlen(text), KVT_ACOUSTIC_TEXT_SIZE);
    EXPECT_EQ(text[KVT_ACOUSTIC_TEXT_SIZE], 'x');
}

// ---- Phase adjustment -----------------------------------------------------------------------------

TEST_F(SubwooferChannels, PhaseAdjustmentRoutesTheChannel)
{
    // Slot 2 of the list: channel 4, cable 2 B on input 1. Its bit is 4^(2-1) x 2 = 8 (bit 3, odd):
    // monitors on it take channel B only, the others are muted.
    List(true);
    Call([] {
        three_way[0].channel_mask = 0b1000;
        two_way[0].channel_mask = 0b0100;
    });
    Sent();
    Call([] { KVT->PhaseAdjustChannelSelect(2); });
    auto inputState = [&](int rid, int input) {
        uint8_t out[2] = {};
        return sim->GetInput(h[rid], input, out) == 1 ? out[1] : -1;
    };
    EXPECT_EQ(inputState(kThree, 0), A_MUTED_B_ON);
    EXPECT_EQ(inputState(kTwo, 0), A_MUTED_B_MUTED);
    EXPECT_EQ(inputState(kCoaxial, 0), A_MUTED_B_MUTED);
    EXPECT_EQ(sim->GetGroupCode(h[kThree]), kGroupOn);
    EXPECT_EQ(sim->GetGroupCode(h[kTwo]), kGroupOff);
    EXPECT_EQ(sim->GetGroupCode(h[kSub]), kGroupOn);
    EXPECT_EQ(sim->GetVolume(h[kTwo]), 83886); // -40 dB
    // The subwoofer plays the channel on its input 1, channel B.
    EXPECT_EQ(inputState(kSub, 1), A_MUTED_B_ON);
    EXPECT_EQ(inputState(kSub, 2), A_MUTED_B_MUTED);
    // The subwoofer's four inputs were switched off first.
    int inputsOff = 0;
    for (const auto& f : Sent())
        if (f.dest() == kSub && f.cid() == CID_SET_INPUT && f.data().size() == 2 && f.data()[1] == 0)
            ++inputsOff;
    EXPECT_GE(inputsOff, 4);

    // Slot 1: channel 1, cable 1 A on input 2, bit 1: the T103X is off it now, the two-way too.
    Call([] { two_way[0].channel_mask = 0b0001; });
    Call([] { KVT->PhaseAdjustChannelSelect(1); });
    EXPECT_EQ(inputState(kTwo, 0), A_ON_B_MUTED);
    EXPECT_EQ(inputState(kThree, 0), A_MUTED_B_MUTED);
    EXPECT_EQ(inputState(kSub, 1), A_MUTED_B_MUTED);
    EXPECT_EQ(inputState(kSub, 2), A_ON_B_MUTED);

    // Channel 0: muted, the subwoofer under attention, the monitors left as they were.
    Call([] { KVT->PhaseAdjustChannelSelect(0); });
    EXPECT_EQ(sim->GetVolume(h[kTwo]), 0);
    EXPECT_EQ(sim->GetGroupCode(h[kSub]), kGroupAttention);
    EXPECT_EQ(inputState(kTwo, 0), A_ON_B_MUTED);

    // A channel outside the slots is refused: nothing is sent.
    Sent();
    Call([] {
        KVT->PhaseAdjustChannelSelect(SUB_TEST_SIGNAL_SLOTS);
        KVT->PhaseAdjustChannelSelect(-1);
    });
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(inputState(kTwo, 0), A_ON_B_MUTED);

    // A slot that names no input routes nothing: every monitor muted.
    Call([] {
        SUB_TEST_SIGNAL_INPUT[5] = 0;
        KVT->PhaseAdjustChannelSelect(5);
    });
    EXPECT_EQ(inputState(kTwo, 0), A_MUTED_B_MUTED);
    EXPECT_EQ(sim->GetVolume(h[kTwo]), 83886);
}

TEST_F(SubwooferChannels, PhaseAdjustmentOutsideSingleWireUsesOneBitPerCable)
{
    // Dual-wire and analog: cable c is channel c, bit c - 1, and a monitor on it takes channel A of
    // the system's input, digital or analog (an analog system's monitors hear nothing on their
    // digital input). Slot 3 is input 2, here on cable 2: bit 1.
    struct Row {
        const char* mode;
        bool digital, dual;
        uint8_t signal; // the input the monitor is switched to
    };
    for (const Row& r : {Row{"dual-wire", true, true, DIGITAL}, Row{"analog", false, false, ANALOG}}) {
        SCOPED_TRACE(r.mode);
        Call([&] {
            volume.digital_signal = r.digital;
            volume.dual_wire = r.dual;
            subi[0].input_cable[1] = 2;
            SUB_TEST_SIGNAL_INPUT[1] = 3;
            three_way[0].channel_mask = 0b010;
            two_way[0].channel_mask = 0b100;
            KVT->PhaseAdjustChannelSelect(1);
        });
        uint8_t out[2] = {};
        ASSERT_EQ(sim->GetInput(h[kThree], 0, out), 1);
        EXPECT_EQ(out[0] & 3, r.signal);
        EXPECT_EQ(out[1], A_ON_B_MUTED);
        ASSERT_EQ(sim->GetInput(h[kTwo], 0, out), 1);
        EXPECT_EQ(out[1], A_MUTED_B_MUTED);
        EXPECT_EQ(sim->GetGroupCode(h[kThree]), kGroupOn);
        EXPECT_EQ(sim->GetGroupCode(h[kTwo]), kGroupOff);
    }
}

// ---- Placement compensation -----------------------------------------------------------------------

class Placement : public SubwooferEditor {
protected:
    void OpenTwoWay()
    {
        AcousticNet::OpenTwoWay();
        Sent();
    }
};

TEST_F(Placement, EditRecordPresets)
{
    // The two-way's stored filters (AcousticNet): HF1 -2, HF2 +1.5, LF1 100 Hz -3, LF2 -1, notches
    // -6, -3, -2, -4 dB.
    struct Case {
        const char* what;
        int word;
        int lf1Hz;
        float lf1, lf2, hf1, hf2, n1, n2, n3, n4;
        int n2Hz;
    };
    const Case cases[] = {
        {"wall", 0x000001, 252, -3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 500},
        {"corner with screen", 0x000102, 252, -6.0f, 0.0f, 0.0f, 1.5f, 0.0f, 0.0f, 0.0f, 0.0f, 500},
        {"free field on the desk", 0x010000, 100, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -4.0f, 0.0f, 0.0f, 160},
        {"manual", 0x000003, 100, -3.0f, -1.0f, -2.0f, 1.5f, -6.0f, -3.0f, -2.0f, -4.0f, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTwoWay();
        bool a = false, b = false;
        Call([&] { KVT->SetCompensations(true, c.word, a, b); });
        EXPECT_TRUE(a && b);
        const acoustic e = Call([] { return acu; });
        EXPECT_EQ(e.placement, c.word);
        EXPECT_EQ(e.lf_shelf_freq[0], c.lf1Hz);
        EXPECT_FLOAT_EQ(e.lf_shelf_gain[0], c.lf1);
        EXPECT_FLOAT_EQ(e.lf_shelf_gain[1], c.lf2);
        EXPECT_FLOAT_EQ(e.hf_shelf_gain[0], c.hf1);
        EXPECT_FLOAT_EQ(e.hf_shelf_gain[1], c.hf2);
        EXPECT_FLOAT_EQ(e.notch_gain[0], c.n1);
        EXPECT_FLOAT_EQ(e.notch_gain[1], c.n2);
        EXPECT_FLOAT_EQ(e.notch_gain[2], c.n3);
        EXPECT_FLOAT_EQ(e.notch_gain[3], c.n4);
        EXPECT_EQ(e.notch_freq[1], c.n2Hz);
        const uint8_t word[3] = {static_cast<uint8_t>(c.word >> 16), static_cast<uint8_t>(c.word >> 8),
                                 static_cast<uint8_t>(c.word)};
        EXPECT_EQ(Param(kTwo, DELAY, EXTR_INF_LOCATION), Hex(Bytes(word, word + 3)));
        int got = -1;
        Call([&] { KVT->GetCompensations(true, got); });
        EXPECT_EQ(got, c.word);
        Call([&] { KVT->GetCompensations(false, got); });
        EXPECT_EQ(got, 1); // the setup record keeps its word
    }
    // Leaving the desk clears the desktop notch's gain; a word beyond 24 bits is refused.
    bool a = false, b = false;
    Call([&] {
        KVT->SetCompensations(true, 0x010000, a, b);
        KVT->SetCompensations(true, 0x000003, a, b);
    });
    EXPECT_FLOAT_EQ(Call([] { return acu.notch_gain[1]; }), 0.0f);
    Call([&] { KVT->SetCompensations(true, 0x1000000, a, b); });
    Call([&] { KVT->SetCompensations(true, -1, a, b); });
    EXPECT_EQ(Call([] { return acu.placement; }), 3);
}

TEST_F(Placement, SetupRecordSendsTheDesktopNotchAndTheWordOnly)
{
    OpenTwoWay();
    const int shelves = Writes(kTwo, SQR_SHELVE, LF_SHELVE1);
    const int notches = Writes(kTwo, SQR_NOTCH, NOTCH2);
    bool a = false, b = false;
    Call([&] { KVT->SetCompensations(false, 0x010001, a, b); });
    EXPECT_FALSE(a || b);
    const two r = Call([] { return two_way[0]; });
    EXPECT_EQ(r.placement, 0x010001);
    EXPECT_EQ(r.notch_freq[1], 160);
    EXPECT_FLOAT_EQ(r.notch_gain[1], -4.0f);
    EXPECT_FLOAT_EQ(r.notch_q[1], 1.3f);
    EXPECT_EQ(r.lf_shelf_freq[0], 252);
    EXPECT_FLOAT_EQ(r.lf_shelf_gain[0], -3.0f);
    EXPECT_FLOAT_EQ(r.lf_shelf_gain[1], 0.0f);
    EXPECT_FLOAT_EQ(r.hf_shelf_gain[0], 0.0f);
    EXPECT_FLOAT_EQ(r.hf_shelf_gain[1], 1.5f);
    EXPECT_FLOAT_EQ(r.notch_gain[0], 0.0f);
    EXPECT_FLOAT_EQ(r.notch_gain[2], 0.0f);
    EXPECT_FLOAT_EQ(r.notch_gain[3], 0.0f);
    EXPECT_EQ(Writes(kTwo, SQR_NOTCH, NOTCH2), notches + 2); // silent, then with its gain
    EXPECT_EQ(Writes(kTwo, SQR_SHELVE, LF_SHELVE1), shelves);
    EXPECT_EQ(Param(kTwo, DELAY, EXTR_INF_LOCATION), Hex(Bytes{0x01, 0x00, 0x01}));

    // In demo mode the records change and nothing is sent.
    Call([] { DEMO_MODE = true; });
    Sent();
    Call([&] {
        KVT->SetCompensations(false, 0x000002, a, b);
        KVT->SetCompensations(true, 0x000001, a, b);
    });
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Call([] { return two_way[0].placement; }), 2);
    EXPECT_FLOAT_EQ(Call([] { return two_way[0].notch_gain[1]; }), 0.0f);
    EXPECT_EQ(Call([] { return acu.placement; }), 1);
    // Not a monitor: nothing at all.
    Call([&] {
        CURRENT_ID = kSub;
        int w = 77;
        KVT->GetCompensations(true, w);
        EXPECT_EQ(w, 77);
        KVT->SetCompensations(true, 1, a, b);
    });
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Call([] { return acu.placement; }), 1);
    EXPECT_EQ(Call([] { return two_way[0].placement; }), 2);
}

} // namespace
