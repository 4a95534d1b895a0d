// The master level on the simulated bus: positions and dim to the broadcast fraction, the level
// and preset texts, typed levels and presets, mute, bypass, standby and demo mode.
#include "DspNet.h"
#include "Files.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

using namespace dsptest;

namespace {

// Worked out by golden_level.py from the level rules (not by the engine):
// position, fraction, fraction dimmed, level text, SPL text with a reference of 85 dB.
struct LevelRow {
    int position;
    uint32_t fraction, dimmed;
    const char* text;
    const char* spl;
};
const LevelRow kLevels[] = {
    {1, 0x7FFFFF, 0x0CCCCC, "0.0", "110.0"}, // above 0 dB plays and shows as 0 dB
    {40, 0x7FFFFF, 0x0CCCCC, "0.0", "110.0"},    {0, 0x7FFFFF, 0x0CCCCC, "0.0", "110.0"},
    {-1, 0x78D6FB, 0x0C157F, "-0.5", "109.5"},   {-2, 0x721481, 0x0B6873, "-1.0", "109.0"},
    {-12, 0x4026E6, 0x066A4A, "-6.0", "104.0"},  {-13, 0x3C9038, 0x060E6B, "-6.5", "103.5"},
    {-40, 0x0CCCCC, 0x0147AE, "-20.0", "90.0"},  {-119, 0x0022B5, 0x000378, "-59.5", "50.5"},
    {-120, 0x0020C4, 0x000346, "-60.0", "50.0"}, {-121, 0x001A07, 0x00029A, "-62.0", "49.5"},
    {-122, 0x0014AC, 0x000211, "-64.0", "49.0"}, {-130, 0x000346, 0x000053, "-80.0", "45.0"},
    {-138, 0x000084, 0x00000D, "-96.0", "41.0"}, {-139, 0x000069, 0x00000A, "-98.0", "40.5"},
    {-140, 0x000000, 0x000000, "--", "--"},      {-141, 0x000000, 0x000000, "--", "--"},
    {-200, 0x000000, 0x000000, "--", "--"},
};

std::string Word(uint32_t w)
{
    return Hex({static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)});
}

class Level : public DspNet {
protected:
    // The fraction of the one level broadcast sent since the last look ("" when none was sent),
    // checked against what every loudspeaker took.
    std::string Broadcast()
    {
        const auto frames = SentData(CID_VOLUME_FRACTION);
        if (frames.empty())
            return "";
        EXPECT_EQ(frames.size(), 1u);
        const Bytes& d = frames.back();
        const int32_t w = d.size() == 3 ? (d[0] << 16 | d[1] << 8 | d[2]) : -1;
        for (int rid : {kSub, kTwo, kThree, kCoaxial})
            EXPECT_EQ(sim->GetVolume(h[rid]), w) << rid;
        return Hex(d);
    }
};

TEST_F(Level, PositionsAndDimToTheBroadcastFraction)
{
    for (const LevelRow& r : kLevels) {
        SCOPED_TRACE(r.position);
        Call([&] { KVT->Change_Volume(r.position); });
        EXPECT_EQ(Broadcast(), Word(r.fraction));
        Call([&] { KVT->DimVolume(true, r.position); });
        EXPECT_EQ(Broadcast(), Word(r.dimmed));
        Call([&] { KVT->DimVolume(false, r.position); });
        EXPECT_EQ(Broadcast(), Word(r.fraction));
    }
    // Every broadcast goes to all without an answer wait.
    Call([] { KVT->Change_Volume(-12); });
    const auto frames = Sent();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Hex(frames[0].bytes), "FF 1F 40 26 E6 " + Hex({frames[0].bytes[5], frames[0].bytes[6]}) + " 7E");
}

TEST_F(Level, TextsOfThePositions)
{
    Call([] {
        volume.spl_calibration_level = 85.0f;
        volume.spl_display_off = false;
    });
    for (const LevelRow& r : kLevels) {
        SCOPED_TRACE(r.position);
        char text[KVT_LEVEL_TEXT_SIZE] = "x", spl[KVT_LEVEL_TEXT_SIZE] = "x";
        Call([&] { KVT->Update_Volume_Text(r.position, text, spl); });
        EXPECT_STREQ(text, r.text);
        EXPECT_STREQ(spl, r.spl);
        EXPECT_EQ(Broadcast(), Word(r.fraction));
        // The slider text is the same, without applying the level.
        std::strcpy(text, "x");
        Call([&] { KVT->Update_Slider_Text(r.position, text, spl); });
        EXPECT_STREQ(text, r.text);
        EXPECT_EQ(Broadcast(), "");
        // The preset text of the same position.
        Call([&] {
            KVT->SetPresetLevel(1, r.position);
            KVT->GetPresetLevelString(1, text);
        });
        EXPECT_STREQ(text, r.text);
    }
    // The dB of the last text is what a store to memory adds to the loudspeakers' levels.
    char text[KVT_LEVEL_TEXT_SIZE], spl[KVT_LEVEL_TEXT_SIZE];
    Call([&] { KVT->Update_Slider_Text(-121, text, spl); });
    EXPECT_FLOAT_EQ(CURRENT_VOLUME, -62.0f);
    // Without the SPL reference the SPL text is "-", also when muted.
    Call([&] {
        volume.spl_display_off = true;
        KVT->Update_Slider_Text(-20, text, spl);
    });
    EXPECT_STREQ(spl, "-");
    Call([&] { KVT->Update_Slider_Text(-140, text, spl); });
    EXPECT_STREQ(text, "--");
    EXPECT_STREQ(spl, "-");
    // A preset far below mute (from a file) still shows as muted.
    for (int v : {-150, -240, -1000}) {
        Call([&] {
            KVT->SetPresetLevel(0, v);
            KVT->GetPresetLevelString(0, text);
        });
        EXPECT_STREQ(text, "--") << v;
    }
}

TEST_F(Level, TextsAreBoundedAndLocaleFree)
{
    char text[KVT_LEVEL_TEXT_SIZE + 4], spl[KVT_LEVEL_TEXT_SIZE + 4];
    std::memset(spl, '#', sizeof spl);
    Call([&] {
        volume.spl_display_off = false;
        volume.spl_calibration_level = 1e30f;
        KVT->Update_Slider_Text(0, text, spl);
    });
    EXPECT_LT(std::strlen(spl), KVT_LEVEL_TEXT_SIZE);
    for (size_t i = KVT_LEVEL_TEXT_SIZE; i < sizeof spl; ++i)
        EXPECT_EQ(spl[i], '#');
    Call([&] {
        volume.spl_calibration_level = std::numeric_limits<float>::quiet_NaN();
        KVT->Update_Slider_Text(0, text, spl);
    });
    EXPECT_STREQ(spl, "-");
    // No buffer, no crash.
    Call([] {
        KVT->Update_Volume_Text(-12, nullptr, nullptr);
        KVT->GetPresetLevelString(0, nullptr);
    });
    EXPECT_EQ(Broadcast(), "40 26 E6");

    // A decimal comma locale changes nothing.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) == nullptr)
            continue;
        Call([&] {
            volume.spl_calibration_level = 85.0f;
            KVT->Update_Slider_Text(-13, text, spl);
        });
        EXPECT_STREQ(text, "-6.5") << name;
        char typed[] = "-6.5";
        char key = '\r';
        EXPECT_EQ(Call([&] { return KVT->VolumeTextEdit(typed, key); }), -13) << name;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(Level, TypedLevels)
{
    // Worked by hand from the typed-level rules: down to -60 dB, value/0.5 truncated (0.25 taken off
    // unless 100 x value is a multiple of 24); below, odd whole dB go one down, then
    // -120 + (whole remainder 60)/2; below -98 dB: mute.
    struct Row {
        const char* text;
        int position;
    };
    const Row rows[] = {
        {"6", -12},     {"-6", -12},     {"+6", -12},   {"0", 0},        {"-0.5", -1},  {"-1", -2},     {"-6.5", -13},
        {"-6,5", -13},  {" -6 ", -12},   {"-12", -24},  {"-59.5", -119}, {"-60", -120}, {"-61", -121},  {"-62", -121},
        {"-75", -128},  {"-97", -139},   {"-98", -139}, {"-98.5", -140}, {"-99", -140}, {"-120", -140}, {"-130", -140},
        {"-1e6", -140}, {"--", -140},    {"-", -140},   {"abc", -200},   {"", -200},    {"6dB", -200},  {"nan", -200},
        {"inf", -200},  {"1e400", -200}, {"- 6", -200}, {"--6", -200},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        char text[64];
        std::strcpy(text, r.text);
        char key = '\r';
        EXPECT_EQ(Call([&] { return KVT->VolumeTextEdit(text, key); }), r.position);
        EXPECT_EQ(key, 0);
    }
    char text[] = "-6";
    char key = ',';
    EXPECT_EQ(Call([&] { return KVT->VolumeTextEdit(text, key); }), -200);
    EXPECT_EQ(key, '.');
    key = '7';
    EXPECT_EQ(Call([&] { return KVT->VolumeTextEdit(text, key); }), -200);
    EXPECT_EQ(key, '7');
    key = '\r';
    EXPECT_EQ(Call([&] { return KVT->VolumeTextEdit(nullptr, key); }), -200);
    // A typed level is only parsed: nothing is sent.
    EXPECT_EQ(Broadcast(), "");
}

TEST_F(Level, PresetsAndStartUpLevel)
{
    struct Row {
        const char* text;
        bool stored;
        int position;
    };
    const Row rows[] = {{"10", true, -20},   {"-", true, -140}, {"--", true, -140}, {"-130", true, -140},
                        {"-62", true, -121}, {"0", true, 0},    {"abc", false, 0},  {"", false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Call([] {
            KVT->SetPresetLevel(2, 7);
            SETUPS_CHANGEDED = false;
        });
        char text[64];
        std::strcpy(text, r.text);
        char key = '\n';
        EXPECT_EQ(Call([&] { return KVT->PresetTextEdit(text, key, 2); }), r.stored);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(Call([] { return KVT->GetPresetLevel(2); }), r.stored ? r.position : 7);
        EXPECT_EQ(SETUPS_CHANGEDED, r.stored);
    }
    char text[] = "-6";
    char key = '.';
    EXPECT_FALSE(Call([&] { return KVT->PresetTextEdit(text, key, 0); }));
    EXPECT_EQ(key, '.');
    key = '\r';
    EXPECT_FALSE(Call([&] { return KVT->PresetTextEdit(text, key, 4); }));
    EXPECT_FALSE(Call([&] { return KVT->PresetTextEdit(text, key, -1); }));

    // Index 3 is the start-up level; the four are the system record's consecutive fields.
    Call([] {
        KVT->SetPresetLevel(0, -10);
        KVT->SetPresetLevel(1, -20);
        KVT->SetPresetLevel(2, -30);
        KVT->SetPresetLevel(3, -40);
        KVT->SetPresetLevel(4, -50); // no such slot: nothing changes
    });
    EXPECT_EQ(volume.preset_level_1, -10);
    EXPECT_EQ(volume.preset_level_2, -20);
    EXPECT_EQ(volume.preset_level_3, -30);
    EXPECT_EQ(volume.startup_level, -40);
    EXPECT_EQ(Call([] { return KVT->GetKVTStartUpVolume(); }), -40);
    Call([] {
        SETUPS_CHANGEDED = false;
        KVT->SetKVTStartUpVolume(-24);
    });
    EXPECT_TRUE(SETUPS_CHANGEDED);
    EXPECT_EQ(Call([] { return KVT->GetPresetLevel(3); }), -24);
    EXPECT_EQ(Call([] { return KVT->GetPresetLevel(5); }), -200);
    char out[KVT_LEVEL_TEXT_SIZE] = "x";
    Call([&] { KVT->GetPresetLevelString(9, out); });
    EXPECT_STREQ(out, "");
    // Presets are stored only: nothing is sent.
    EXPECT_EQ(Broadcast(), "");
}

TEST_F(Level, MuteBypassStandbyAndDemo)
{
    bool muted = false;
    EXPECT_TRUE(Call([&] { return KVT->ToggleMute(muted); }));
    EXPECT_TRUE(muted);
    EXPECT_EQ(Broadcast(), "00 00 00");
    Call([] { KVT->Change_Volume(0); });
    EXPECT_EQ(Broadcast(), "00 00 00"); // muted: silence whatever the position
    EXPECT_FALSE(Call([&] { return KVT->ToggleMute(muted); }));
    EXPECT_FALSE(muted);
    EXPECT_EQ(Broadcast(), ""); // unmuting leaves the level to the caller
    Call([] { KVT->Change_Volume(0); });
    EXPECT_EQ(Broadcast(), "7F FF FF");

    Call([] { KVT->ToggleBypass(); });
    EXPECT_TRUE(bass_manager_bypass);
    for (int rid : {kSub, kTwo, kThree})
        EXPECT_EQ(sim->GetBypass(h[rid]), 1);
    Call([] { KVT->ToggleBypass(); });
    EXPECT_FALSE(bass_manager_bypass);
    EXPECT_EQ(sim->GetBypass(h[kTwo]), 0);
    auto bypass = SentData(CID_SWITCH_BYPASS);
    ASSERT_EQ(bypass.size(), 2u);

    // In standby no level is sent; in demo mode nothing is, and the bypass flag still toggles.
    Call([] {
        Standby = true;
        KVT->Change_Volume(-12);
        bool ignored = false;
        KVT->ToggleMute(ignored);
    });
    EXPECT_TRUE(Sent().empty());
    Call([&] {
        Standby = false;
        KVT->ToggleMute(muted);
        DEMO_MODE = true;
        KVT->Change_Volume(-12);
        KVT->DimVolume(true, 0);
        KVT->ToggleMute(muted);
        KVT->ToggleBypass();
        char text[KVT_LEVEL_TEXT_SIZE], spl[KVT_LEVEL_TEXT_SIZE];
        KVT->Update_Volume_Text(-12, text, spl);
        EXPECT_STREQ(text, "-6.0");
        KVT->Set_Volume_New(1.0f);
    });
    EXPECT_TRUE(bass_manager_bypass);
    EXPECT_TRUE(Sent().empty());
    Call([] { DEMO_MODE = false; });
}

TEST_F(Level, TheFractionNeverWraps)
{
    struct Row {
        float gain;
        const char* word;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {1.0f, "7F FF FF"},  {1.0001f, "7F FF FF"}, {4.0f, "7F FF FF"},
        {1e30f, "7F FF FF"}, {0.5f, "3F FF FF"},    {0.0f, "00 00 00"},
        {-0.5f, "00 00 00"}, {nan, "00 00 00"},     {std::numeric_limits<float>::infinity(), "7F FF FF"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.gain);
        EXPECT_EQ(Call([&] { return KVT->Set_Volume_New(r.gain); }), KVT_SEND_OK);
        EXPECT_EQ(Broadcast(), r.word);
    }
}

TEST_F(Level, ANewSetupStartsUndimmed)
{
    Call([] { KVT->DimVolume(true, -12); });
    EXPECT_EQ(DIM, -40.0f);
    KvtClearLevelState(); // what the setup reset calls
    EXPECT_EQ(DIM, 0.0f);
    KvtClearMute();
    EXPECT_FALSE(MUTED);
}

} // namespace
