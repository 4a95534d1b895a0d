// Every acoustic parameter written to a loudspeaker of the simulated bus and read back: the frame's
// bytes against the reference table worked out by golden.py from the encodings (no engine code),
// and the value the engine reads back from what the loudspeaker holds.
#include "DspNet.h"

#include <cmath>
#include <functional>

using namespace dsptest;

namespace {

// One row of a test table: an engine write, the bytes it must put on the bus, and the check that
// follows. The callables are stored here and called later by Run in the order prepare, write,
// readBack, so a row can rely on what earlier rows of its table left in the records or in the
// loudspeaker.
struct ParamCase {
    const char* name;
    // nullptr gives an empty std::function, which would throw if called; Run tests for it first.
    std::function<void()> prepare; // record fields the writer takes (may be empty)
    // Must yield true on success. Writers that report success as 0 or return the written value are
    // compared inside the row's lambda.
    std::function<bool()> write; // through the engine; must report success
    // In sending order and complete, since Run compares the count as well as the bytes. A row's
    // data begins with two bytes naming the parameter, followed by 24-bit words, high byte first.
    std::vector<Bytes> frames; // data bytes of the frames sent, after the identifier
    std::function<void()> readBack; // reads the value back and checks it
};

class DspParams : public DspNet {
protected:
    // Plays the rows in order against one simulated network. Nothing is put back between rows: a
    // field set by one prepare, such as the subwoofer's cancel mode, still holds for the rows
    // after it, so reordering a table can change its expected bytes.
    void Run(const std::vector<ParamCase>& cases)
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.prepare)
                Call([&] { c.prepare(); });
            // The result is dropped on purpose: this moves the mark past frames sent during
            // prepare or the previous read-back, so that the next Sent() returns the frames of
            // this write alone.
            Sent();
            EXPECT_TRUE(Call([&] { return c.write(); }));
            const auto frames = Sent();
            // A wrong count ends Run here and skips the remaining rows, which also keeps the loop
            // below from indexing past c.frames. Sent() has already moved the mark on, so the dump
            // steps back by the number of frames to show them.
            ASSERT_EQ(frames.size(), c.frames.size()) << sim.dump(mark - static_cast<int>(frames.size()));
            for (size_t i = 0; i < frames.size(); ++i) {
                EXPECT_EQ(frames[i].cid(), CID_DSP_COEFF);
                EXPECT_EQ(Hex(frames[i].data()), Hex(c.frames[i]));
            }
            Call([&] { c.readBack(); });
            // Looked at after the read-back, because a read that got no answer could still return
            // a value that looks plausible.
            EXPECT_TRUE(Acknowledged) << "the read-back was not taken";
        }
    }
};

// The reference bytes (golden.py).
const Bytes kLevelMinus6{0x01, 0x00, 0x40, 0x26, 0xE6};
// The level word is 10^(dB/20) of 0x7FFFFF with the fraction cut off: for -6.02 dB, 0.5000345 *
// 8388607 = 4194593.2, giving 4194593 = 0x400121.
const Bytes kLevelMinus602{0x01, 0x00, 0x40, 0x01, 0x21};
const Bytes kLevelFull{0x01, 0x00, 0x7F, 0xFF, 0xFF};
// At this level the word has few steps left: 0.00001 * 8388607 = 83.9 is cut to 83 = 0x53, which
// is -100.092 dB. That is why the read-back expects -100.092235 and not -100.
const Bytes kLevelMinus100{0x01, 0x00, 0x00, 0x00, 0x53};
// The -6 dB word negated in 24-bit two's complement: 0x1000000 - 0x4026E6 = 0xBFD91A.
const Bytes kLevelMinus6Cancel{0x01, 0x00, 0xBF, 0xD9, 0x1A};
// The second word is the sample rate, 0x00BB80 = 48000. The third is the gain on half the scale of
// a level, leaving room for boosts: -3 dB is 0.7079458 * 4194303.5 = 2969339 = 0x2D4EFB.
const Bytes kShelfHf1_8000_m3{0x06, 0x81, 0xDD, 0xB3, 0xD8, 0x00, 0xBB, 0x80, 0x2D, 0x4E, 0xFB, 0x7B, 0x51, 0xC5};
const Bytes kShelfLf1_252_m6{0x06, 0x01, 0x84, 0x27, 0x79, 0x00, 0xBB, 0x80, 0x20, 0x13, 0x73, 0x20, 0x58, 0x5A};
// 0 dB gives the gain word 0x3FFFFF, the middle of the range and not its top.
const Bytes kShelfHf2_0_0{0x06, 0x82, 0x80, 0x03, 0x48, 0x00, 0xBB, 0x80, 0x3F, 0xFF, 0xFF, 0x01, 0xCF, 0x62};
const Bytes kShelfHf2_16000_p2{0x06, 0x82, 0x1E, 0x37, 0x68, 0x00, 0xBB, 0x80, 0x50, 0x92, 0x3B, 0x7C, 0x61, 0xE0};
// A boost of 12 dB is a factor of 3.981, giving 0xFEC9DE. The top bit is set, so a filter's gain
// word has to be read as unsigned, unlike a level, where that bit marks a negated value.
const Bytes kShelfLf2_100_p12{0x06, 0x02, 0x81, 0xAA, 0x28, 0x00, 0xBB, 0x80, 0xFE, 0xC9, 0xDE, 0x14, 0x93, 0x7E};
// Differs from the second frame in the gain word alone, which is zero here; the rate and the other
// coefficients are already the final ones.
const Bytes kNotch1First{0x07, 0x01, 0x80, 0x07, 0x31, 0x00, 0xBB, 0x80, 0x00, 0x00,
                         0x00, 0x7D, 0xF4, 0x49, 0x02, 0xAE, 0x3D, 0x16, 0xCB, 0x06};
const Bytes kNotch1Second{0x07, 0x01, 0x80, 0x07, 0x31, 0x00, 0xBB, 0x80, 0x28, 0x61,
                          0x9A, 0x7D, 0xF4, 0x49, 0x02, 0xAE, 0x3D, 0x16, 0xCB, 0x06};
// Same pattern as notch 1: gain word zero first, then 0x5A6703 for +3 dB (1.4125 * 4194303.5 =
// 5924611).
const Bytes kNotch6First{0x07, 0x06, 0x9A, 0x73, 0x67, 0x00, 0xBB, 0x80, 0x00, 0x00,
                         0x00, 0x6C, 0x99, 0x93, 0x4D, 0xEB, 0xE4, 0x43, 0xBF, 0xFD};
const Bytes kNotch6Second{0x07, 0x06, 0x9A, 0x73, 0x67, 0x00, 0xBB, 0x80, 0x5A, 0x67,
                          0x03, 0x6C, 0x99, 0x93, 0x4D, 0xEB, 0xE4, 0x43, 0xBF, 0xFD};
// Rate word 0x001770 = 6000, where the monitor filters carry 48000. The gain word 0x201373 equals
// that of the -6 dB shelf, so the gain scale is the same.
const Bytes kSubNotch1{0x05, 0x01, 0x80, 0x2C, 0xEA, 0x00, 0x17, 0x70, 0x20, 0x13, 0x73, 0x7C, 0xB1, 0x2B};
const Bytes kSubNotch4{0x05, 0x04, 0x81, 0x02, 0x64, 0x00, 0x17, 0x70, 0x47, 0xCF, 0x25, 0x6A, 0xDC, 0xAD};

// Drops the two leading bytes that name the parameter and keeps the words the loudspeaker stores.
// The data must hold at least two bytes.
Bytes ValueOf(const Bytes& data) { return Bytes(data.begin() + 2, data.end()); }

// Covers the level limits and the 6 dB steps of the extra gain. A gain between steps goes down to
// the lower one: 20 / 6 is cut to 3, read back as 18 dB; a negative gain ends at step 0. The
// cancel-mode row reads back -6 dB, so the reader must ignore the sign of the stored word.
TEST_F(DspParams, LevelsAndExtraGain)
{
    Run({
        {"level -6 dB",
         nullptr,
         [] { return KVT->SendSensitivity(kTwo, -6.0f); },
         {kLevelMinus6},
         [] { EXPECT_NEAR(KVT->ReadSensitivity(kTwo), -6.000002, 1e-4); }},
        {"level -6.02 dB is about 0x400000",
         nullptr,
         [] { return KVT->SendSensitivity(kThree, -6.02f); },
         {kLevelMinus602},
         [] { EXPECT_NEAR(KVT->ReadSensitivity(kThree), -6.02, 1e-4); }},
        {"level above 0 dB is sent as 0 dB",
         nullptr,
         [] { return KVT->SendSensitivity(kTwo, 3.0f); },
         {kLevelFull},
         [] { EXPECT_NEAR(KVT->ReadSensitivity(kTwo), 0.0, 1e-6); }},
        {"level -100 dB",
         nullptr,
         [] { return KVT->SendSensitivity(kSub, -100.0f); },
         {kLevelMinus100},
         [] { EXPECT_NEAR(KVT->ReadSensitivity(kSub), -100.092235, 1e-4); }},
        {"level of a subwoofer in cancel mode is negated",
         [] { subi[0].cancel_mode = true; },
         [] { return KVT->SendSensitivity(kSub, -6.0f); },
         {kLevelMinus6Cancel},
         [] { EXPECT_NEAR(KVT->ReadSensitivity(kSub), -6.000002, 1e-4); }},
        {"extra gain 20 dB is step 3",
         nullptr,
         [] { return KVT->SendExtraGain(kThree, 20) == 0; },
         {{0x01, 0xFF, 0x00, 0x00, 0x03}},
         [] {
             // Starts at a value no step can give, so a reader that leaves its output untouched
             // fails the check.
             int dB = -1;
             EXPECT_EQ(KvtReadExtraGain(kThree, dB), 0);
             EXPECT_EQ(dB, 18);
         }},
        {"extra gain 12 dB is step 2",
         nullptr,
         [] { return KVT->SendExtraGain(kThree, 12) == 0; },
         {{0x01, 0xFF, 0x00, 0x00, 0x02}},
         [] {
             int dB = -1;
             EXPECT_EQ(KvtReadExtraGain(kThree, dB), 0);
             EXPECT_EQ(dB, 12);
         }},
        {"extra gain -6 dB is step 0",
         nullptr,
         [] { return KVT->SendExtraGain(kThree, -6) == 0; },
         {{0x01, 0xFF, 0x00, 0x00, 0x00}},
         [] {
             int dB = -1;
             EXPECT_EQ(KvtReadExtraGain(kThree, dB), 0);
             EXPECT_EQ(dB, 0);
         }},
    });
}

// Several units meet here. The tweeter delay is halved towards zero, and a negative result is sent
// as the bitwise inverse of its size: -4 becomes 2, then 0xFFFFFD, while -1 becomes 0. Distances
// are written in metres, sent in millimetres and read back in centimetres: 2.5, 2500, 250.
// Time-of-flight delays are sent as samples at 48 kHz, so 10 ms is 480 = 0x1E0.
TEST_F(DspParams, DelaysDistanceAndWords)
{
    Run({
        {"tweeter delay -4 is FF FF FD",
         nullptr,
         [] { return KVT->SendTweeterDelay(kTwo, -4); },
         {{0x02, 0x03, 0xFF, 0xFF, 0xFD}},
         [] { EXPECT_EQ(KVT->ReadTweeterDelay(kTwo), -2); }},
        {"tweeter delay 4 is 00 00 02",
         nullptr,
         [] { return KVT->SendTweeterDelay(kThree, 4); },
         {{0x02, 0x03, 0x00, 0x00, 0x02}},
         [] { EXPECT_EQ(KVT->ReadTweeterDelay(kThree), 2); }},
        {"tweeter delay -1 is 0",
         nullptr,
         [] { return KVT->SendTweeterDelay(kTwo, -1); },
         {{0x02, 0x03, 0x00, 0x00, 0x00}},
         [] { EXPECT_EQ(KVT->ReadTweeterDelay(kTwo), 0); }},
        {"distance 2.5 m in millimetres",
         nullptr,
         [] { return KvtReadWriteDistance(kTwo, false, 2.5f) == 2.5f; },
         {{0x02, 0x80, 0x00, 0x09, 0xC4}},
         [] { EXPECT_FLOAT_EQ(KvtReadWriteDistance(kTwo, true, 0), 250.0f); }},
        {"distance 0.29 m rounds to the millimetre",
         nullptr,
         [] { return KvtReadWriteDistance(kSub, false, 0.29f) >= 0; },
         {{0x02, 0x80, 0x00, 0x01, 0x22}},
         [] { EXPECT_FLOAT_EQ(KvtReadWriteDistance(kSub, true, 0), 29.0f); }},
        {"placement word",
         nullptr,
         [] { return KVT->WriteLocation(kTwo, 0x123456); },
         {{0x02, 0x81, 0x12, 0x34, 0x56}},
         [] { EXPECT_EQ(KVT->ReadLocation(kTwo), 0x123456); }},
        {"placement word 0",
         nullptr,
         [] { return KVT->WriteLocation(kThree, 0); },
         {{0x02, 0x81, 0x00, 0x00, 0x00}},
         [] { EXPECT_EQ(KVT->ReadLocation(kThree), 0); }},
        {"placement word at its largest",
         nullptr,
         [] { return KVT->WriteLocation(kTwo, 0xFFFFFF); },
         {{0x02, 0x81, 0xFF, 0xFF, 0xFF}},
         [] { EXPECT_EQ(KVT->ReadLocation(kTwo), 0xFFFFFF); }},
        {"phase -90",
         nullptr,
         [] { return KVT->WritePhase(kSub, -90); },
         {{0x02, 0x81, 0x01, 0x00, 0x5A}},
         [] {
             // Phase travels as a sign and a size, not as two's complement: -90 is 0x01005A, with
             // 01 for negative and 0x5A = 90. It uses the same selector, 0x81, as the placement
             // word of the monitors.
             int degrees = 0;
             EXPECT_TRUE(KVT->ReadPhase(kSub, degrees));
             EXPECT_EQ(degrees, -90);
         }},
        {"phase 180",
         nullptr,
         [] { return KVT->WritePhase(kSub, 180); },
         {{0x02, 0x81, 0x00, 0x00, 0xB4}},
         [] {
             int degrees = 0;
             EXPECT_TRUE(KVT->ReadPhase(kSub, degrees));
             EXPECT_EQ(degrees, 180);
         }},
        {"monitor delay 10 ms",
         [] { two_way[0].delay = 10.0f; },
         [] { return KVT->SendDelay(kTwo, false); },
         {{0x02, 0x00, 0x00, 0x01, 0xE0}},
         [] { EXPECT_FLOAT_EQ(KVT->ReadTimeOfFlightDelay(kTwo, false), 10.0f); }},
        {"subwoofer 5 ms with phase 90 at 85 Hz adds 8.82 ms",
         [] {
             // A positive phase adds the rest of the turn: (360 - 90) / 360 / 85 Hz = 8.8235 ms.
             // The sum of 13.8235 ms is 663.5 samples, rounded to 664 = 0x298. Reading back takes
             // the phase share off again: 13.8333 - 8.8235 = 5.0098, hence the wider tolerance.
             subi[0].delay = 5.0f;
             subi[0].phase = 90;
             subi[0].crossover = 85;
         },
         [] { return KVT->SendDelay(kSub, false); },
         {{0x02, 0x00, 0x00, 0x02, 0x98}, {0x02, 0x81, 0x00, 0x00, 0x5A}},
         [] { EXPECT_NEAR(KVT->ReadTimeOfFlightDelay(kSub, false), 5.0098, 1e-3); }},
        {"subwoofer 2.5 ms with phase -45 at 100 Hz",
         [] {
             // A negative phase adds its own size: 45 / 360 / 100 Hz = 1.25 ms, so 3.75 ms in all,
             // which is exactly 180 samples = 0xB4.
             subi[0].delay = 2.5f;
             subi[0].phase = -45;
             subi[0].crossover = 100;
         },
         [] { return KVT->SendDelay(kSub, false); },
         {{0x02, 0x00, 0x00, 0x00, 0xB4}, {0x02, 0x81, 0x01, 0x00, 0x2D}},
         [] { EXPECT_NEAR(KVT->ReadTimeOfFlightDelay(kSub, false), 2.5, 1e-3); }},
        {"subwoofer delay capped at 341 ms",
         [] {
             // The cap of 341 ms is 16368 samples = 0x3FF0. Phase 0 adds nothing, not a whole
             // turn, and stays set for the zero-delay row that follows.
             subi[0].delay = 400.0f;
             subi[0].phase = 0;
         },
         [] { return KVT->SendDelay(kSub, false); },
         {{0x02, 0x00, 0x00, 0x3F, 0xF0}, {0x02, 0x81, 0x00, 0x00, 0x00}},
         [] { EXPECT_FLOAT_EQ(KVT->ReadTimeOfFlightDelay(kSub, false), 341.0f); }},
        {"zero delay sends 0 and no phase",
         nullptr,
         [] { return KVT->SendDelay(kSub, true); },
         {{0x02, 0x00, 0x00, 0x00, 0x00}},
         [] { EXPECT_FLOAT_EQ(KVT->ReadTimeOfFlightDelay(kSub, false), 0.0f); }},
    });
}

// Frequencies are sent as plain hertz, and the roll-off as steps of 2 dB with the sign dropped:
// -14 becomes 7, the highest step, where -20 is held too. The first row sets no crossover and so
// needs the fixture to start at 85 Hz.
TEST_F(DspParams, SubwooferBands)
{
    Run({
        {"crossover 85 Hz",
         nullptr,
         [] { return KVT->SendSubwooferBand(kSub); },
         {{0x03, 0x00, 0x00, 0x00, 0x55}},
         [] { EXPECT_EQ(KVT->ReadSubwooferBand(kSub), 85); }},
        {"crossover 250 Hz",
         [] { subi[0].crossover = 250; },
         [] { return KVT->SendSubwooferBand(kSub); },
         {{0x03, 0x00, 0x00, 0x00, 0xFA}},
         [] { EXPECT_EQ(KVT->ReadSubwooferBand(kSub), 250); }},
        {"crossover 0 becomes 85 Hz",
         [] { subi[0].crossover = 0; },
         [] { return KVT->SendSubwooferBand(kSub); },
         {{0x03, 0x00, 0x00, 0x00, 0x55}},
         [] {
             // The writer must also correct the record, not just the frame, or the setup and the
             // loudspeaker would disagree.
             EXPECT_EQ(subi[0].crossover, 85);
             EXPECT_EQ(KVT->ReadSubwooferBand(kSub), 85);
         }},
        {"LFE band 120 Hz",
         [] {
             // Stays set for the 40 Hz row, which changes the band alone.
             subi[0].lfe_channel = LFE_CH1A;
             subi[0].lfe_band = 120;
         },
         [] { return KVT->SendSubwooferLFEBand(kSub); },
         {{0x03, 0x04, 0x00, 0x00, 0x78}},
         [] { EXPECT_EQ(KVT->ReadSubwooferLFEBand(kSub), 120); }},
        {"LFE band 40 Hz",
         [] { subi[0].lfe_band = 40; },
         [] { return KVT->SendSubwooferLFEBand(kSub); },
         {{0x03, 0x04, 0x00, 0x00, 0x28}},
         [] { EXPECT_EQ(KVT->ReadSubwooferLFEBand(kSub), 40); }},
        {"roll-off -14 dB is step 7",
         nullptr,
         [] { return KVT->SendSubwooferRollOff(kSub, -14); },
         {{0x08, 0x00, 0x00, 0x00, 0x07}},
         [] { EXPECT_EQ(KVT->ReadSubwooferRollOff(kSub), -14); }},
        {"roll-off -20 dB is held at step 7",
         nullptr,
         [] { return KVT->SendSubwooferRollOff(kSub, -20); },
         {{0x08, 0x00, 0x00, 0x00, 0x07}},
         [] { EXPECT_EQ(KVT->ReadSubwooferRollOff(kSub), -14); }},
        {"roll-off -6 dB",
         nullptr,
         [] { return KVT->SendSubwooferRollOff(kSub, -6); },
         {{0x08, 0x00, 0x00, 0x00, 0x03}},
         [] { EXPECT_EQ(KVT->ReadSubwooferRollOff(kSub), -6); }},
        {"roll-off 0 dB",
         nullptr,
         [] { return KVT->SendSubwooferRollOff(kSub, 0); },
         {{0x08, 0x00, 0x00, 0x00, 0x00}},
         [] { EXPECT_EQ(KVT->ReadSubwooferRollOff(kSub), 0); }},
    });
}

// Small builders turn plain numbers into the callables of a row. The read-back values differ from
// the written ones where the engine limits or cuts: 16000 Hz returns as 15541, and +2 dB as 1.999,
// which fits a stored gain just under the exact one and a result cut to thousandths.
TEST_F(DspParams, Filters)
{
    auto shelf = [](int rid, int selector, int hz, float dB, int rate) {
        // Captured by value because the parameters are gone once the builder returns, long before
        // Run calls the inner lambda.
        return [=] { return KVT->SendMonitorShelve(rid, selector, hz, dB, rate); };
    };
    auto shelfBack = [](int rid, int selector, int hz, float dB, int rate) {
        return [=] {
            // Impossible starting values, so an output the reader never fills is noticed.
            int h = -1, r = -1;
            float d = -99;
            // The gain comes back twice, as the return value and through d; both must agree.
            EXPECT_FLOAT_EQ(KVT->ReadShelvingFilter(rid, selector, h, d, r), dB);
            EXPECT_EQ(h, hz);
            EXPECT_FLOAT_EQ(d, dB);
            EXPECT_EQ(r, rate);
        };
    };
    auto notchBack = [](int rid, int selector, int hz, float dB, double q, int rate) {
        return [=] {
            int h = -1, r = -1;
            float d = -99, qq = -1;
            EXPECT_TRUE(KVT->ReadNotchFilter(rid, selector, h, d, qq, r));
            EXPECT_EQ(h, hz);
            EXPECT_FLOAT_EQ(d, dB);
            // Q is recovered from rounded coefficients, so 1.3 returns as 1.299995 and needs a
            // tolerance.
            EXPECT_NEAR(qq, q, 1e-5);
            EXPECT_EQ(r, rate);
        };
    };
    // Subwoofer notches are checked against what the simulated loudspeaker holds, without an
    // engine read-back. The copy capture also copies the bytes behind the reference; h is the
    // fixture's handle table here, not a frequency as in the builders above.
    auto subNotchHeld = [this](int selector, const Bytes& data) {
        return [=, this] { EXPECT_EQ(Hex(sim.dspParam(h[kSub], NOTCH, selector)), Hex(ValueOf(data))); };
    };
    Run({
        {"HF shelf 1 at 8 kHz -3 dB",
         nullptr,
         shelf(kTwo, HF_SHELVE1, 8000, -3.0f, 48000),
         {kShelfHf1_8000_m3},
         shelfBack(kTwo, HF_SHELVE1, 8000, -3.0f, 48000)},
        {"LF shelf 1 at 252 Hz -6 dB",
         nullptr,
         shelf(kThree, LF_SHELVE1, 252, -6.0f, 48000),
         {kShelfLf1_252_m6},
         shelfBack(kThree, LF_SHELVE1, 252, -6.0f, 48000)},
        {"shelf at 0 Hz",
         nullptr,
         shelf(kTwo, HF_SHELVE2, 0, 0.0f, 48000),
         {kShelfHf2_0_0},
         shelfBack(kTwo, HF_SHELVE2, 0, 0.0f, 48000)},
        {"shelf above 15.5 kHz plays at 15.5 kHz",
         nullptr,
         shelf(kTwo, HF_SHELVE2, 16000, 2.0f, 48000),
         {kShelfHf2_16000_p2},
         shelfBack(kTwo, HF_SHELVE2, 15541, 1.999f, 48000)},
        {"LF shelf 2 at 100 Hz +12 dB",
         nullptr,
         shelf(kCoaxial, LF_SHELVE2, 100, 12.0f, 48000),
         {kShelfLf2_100_p12},
         shelfBack(kCoaxial, LF_SHELVE2, 100, 11.999f, 48000)},
        {"notch 1 at 160 Hz -4 dB Q 1.3: without gain first",
         nullptr,
         [] { return KVT->SendMonitorNotch(kTwo, NOTCH1, 160, -4.0f, 1.3f, 48000); },
         {kNotch1First, kNotch1Second},
         notchBack(kTwo, NOTCH1, 160, -4.0f, 1.299995, 48000)},
        {"notch 6 of a three-way at 5 kHz +3 dB Q 4",
         nullptr,
         [] { return KVT->SendMonitorNotch(kThree, NOTCH6, 5000, 3.0f, 4.0f, 48000); },
         {kNotch6First, kNotch6Second},
         notchBack(kThree, NOTCH6, 5000, 2.999f, 4.0, 48000)},
        {"subwoofer notch 1 carries the rate 6000",
         nullptr,
         [] { return KVT->SendSubwooferNotch(kSub, NOTCH1, 50, -6.0f, 2.0f); },
         {kSubNotch1},
         subNotchHeld(NOTCH1, kSubNotch1)},
        {"subwoofer notch 4",
         nullptr,
         [] { return KVT->SendSubwooferNotch(kSub, NOTCH4, 120, 1.0f, 0.7f); },
         {kSubNotch4},
         subNotchHeld(NOTCH4, kSubNotch4)},
    });
}

// One frame checked whole: destination, identifier, data, CRC (CRC-16/GSM) and end marker.
TEST_F(DspParams, WholeFrameOfALevel)
{
    // Run compares the identifier and data alone, so this is the place where the address, checksum
    // and end marker around them are pinned.
    EXPECT_TRUE(Call([] { return KVT->SendSensitivity(kTwo, -6.0f); }));
    const auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    // 03 is the destination, 10 the identifier, 01 00 40 26 E6 the data of kLevelMinus6, BB AD the
    // CRC and 7E the end marker.
    EXPECT_EQ(Hex(frames[0].bytes), "03 10 01 00 40 26 E6 BB AD 7E");
}

} // namespace
