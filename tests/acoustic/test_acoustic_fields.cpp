// The acoustic editor's stores, field editors and texts, in demo mode (nothing is sent, so no
// network is needed): clamping to the band limits, refusal of bad input, the distance unit and
// internal-delay correction, the texts, the bounded name, the connection copies.
#include "AcousticNet.h"
#include "Inputs.h"

#include <cmath>
#include <functional>

using namespace acoustictest;

namespace {

// Drives the editing calls of the global KVT object without a bus and checks what they leave in
// global state. The fixture clears that state and places one two-way, two three-ways and one
// subwoofer. A test then picks a loudspeaker through CURRENT_ID and has ReadMonData copy its setup
// record into an edit record, acu or acu_3. Edits to a monitor's level, axis and filters stay in
// the edit record until a commit such as ChangeTwoWaySetupData, while a typed distance and a
// subwoofer's level reach the setup record at once. CURRENT_ID must therefore be right before each
// call, and the edit record must be loaded before it is edited.
constexpr char kReturn = '\r';

class AcousticFields : public ::testing::Test {
protected:
    // Clearing comes first, because DEMO_MODE and the records are part of the global state the
    // tests share. DistanceTyped also calls this directly, to give each of its cases fresh
    // records.
    void SetUp() override
    {
        ClearEngineState();
        DEMO_MODE = true;
        // The records of the network fixture at their running IDs; no offline two-way.
        PlaceRecords(NamedRecord<sub>("S931X", 1001), StoredTwoWay(), NamedRecord<three>("T103X", 3003),
                     NamedRecord<three>("D612X", 3004));
    }
    // The engine state outlives the fixture object, so it is cleared again here; otherwise demo
    // mode and the placed records would still be there for the next test in the same process.
    void TearDown() override { ClearEngineState(); }

    // The two-way current, its stored record in the edit record.
    static void EditTwoWay()
    {
        // ReadMonData with record number 0 loads the loudspeaker named by CURRENT_ID, so the ID
        // has to be set before the call. The three outputs are slider positions that most tests do
        // not need.
        CURRENT_ID = kTwo;
        int l = 0, a = 0, p = 0;
        KVT->ReadMonData(0, l, a, p);
    }
    static void EditThreeWay(int rid)
    {
        CURRENT_ID = rid;
        int l = 0, a = 0, p = 0;
        KVT->ReadMonData(0, l, a, p);
    }
    // Runs one field editor on a copy of the text, since the editors take a writable buffer and a
    // literal must not be written to. The key is a by-value parameter, so a key the editor
    // rewrites is lost to the caller; tests of the comma key call the editor directly instead.
    // Text beyond 63 characters would be cut.
    static int Type(int (TKVT::*edit)(char*, int, char&), const char* text, int band, char key = kReturn)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", text);
        return (KVT->*edit)(buf, band, key);
    }
};

TEST_F(AcousticFields, EditorStateAndResponseLength)
{
    EXPECT_EQ(RL, KVT_MONITOR_RESPONSE_POINTS); // set before any editing starts
    // Starting the monitor setup has two effects that are checked together: a response length of
    // 65536 comes down to 32768, and a change mark left from earlier is cleared.
    RL = 65536;
    ACOUSTIC_SETUP_CHANGED = 1;
    KVT->StartMonitorSetup();
    EXPECT_EQ(RL, 32768);
    EXPECT_FALSE(KVT->GetSetupChanged());
    KVT->SetSetupChanged();
    EXPECT_TRUE(KVT->GetSetupChanged());
    KVT->ResetSetupChanged();
    EXPECT_FALSE(KVT->GetSetupChanged());
    KVT->SetSetupLoad();
    EXPECT_TRUE(KVT->GetSetupLoad());
    KVT->ResetSetupLoad();
    EXPECT_FALSE(KVT->GetSetupLoad());
}

TEST_F(AcousticFields, ReadMonDataFillsTheEditRecord)
{
    CURRENT_ID = kTwo;
    int level10 = 0, axisHalf = 0, placement = 0;
    KVT->ReadMonData(0, level10, axisHalf, placement);
    EXPECT_EQ(level10, -30); // trunc(-3 x 10 - 0.0001)
    // The slider position is half the stored axis: 4 gives 2. Halving cuts toward zero, so the -7
    // used further down gives -3, not -4.
    EXPECT_EQ(axisHalf, 2);
    EXPECT_EQ(placement, 1);
    EXPECT_STREQ(acu.model, "D412X");
    EXPECT_STREQ(acu.versions[0], "2100");
    EXPECT_EQ(acu.hf_shelf_freq[1], 8000);
    EXPECT_FLOAT_EQ(acu.notch_q[1], 4.0f);
    EXPECT_FLOAT_EQ(acu.distance, 2.0f);
    EXPECT_FLOAT_EQ(old_distance, 2.0f);

    // Record 2 of the two-way array (1-based), with a level of -2.55 dB.
    two_way.push_back(StoredTwoWay());
    // A nonzero record number counts from 1 within the array of the current loudspeaker's kind, so
    // 2 reads two_way[1]. The record added by hand needs the counts brought in line first.
    SyncRecordCounts();
    two_way[1].sensitivity = -2.55f;
    two_way[1].axis = -7;
    KVT->ReadMonData(2, level10, axisHalf, placement);
    // -2.55 x 10 - 0.0001 is about -25.5, and cutting toward zero gives -25; rounding to the
    // nearest step could have given -26.
    EXPECT_EQ(level10, -25);
    EXPECT_EQ(axisHalf, -3);

    // A record number past the array changes nothing.
    acu.distance = 9.0f;
    // 77 is a marker no record here would produce. Finding it again proves that the output was not
    // written, which a zero could not show.
    level10 = 77;
    KVT->ReadMonData(3, level10, axisHalf, placement);
    EXPECT_EQ(level10, 77);
    EXPECT_FLOAT_EQ(acu.distance, 9.0f);

    // A subwoofer is not a monitor: nothing.
    CURRENT_ID = kSub;
    KVT->ReadMonData(0, level10, axisHalf, placement);
    EXPECT_EQ(level10, 77);
}

TEST_F(AcousticFields, LevelAndAxis)
{
    EditTwoWay();
    char text[KVT_ACOUSTIC_TEXT_SIZE];
    bool a = false, b = false;
    KVT->ChangeLevel(text, -35, a, b);
    EXPECT_STREQ(text, "-3.5");
    // The edit record holds a value 0.001 dB past the tenth. Read back, -3.501 x 10 is about
    // -35.01 and is cut to -35; without the offset, a float lying just short of a tenth could be
    // cut to the step before it.
    EXPECT_FLOAT_EQ(acu.sensitivity, -3.501f);
    EXPECT_FLOAT_EQ(two_way[0].sensitivity, -3.0f); // the setup record waits for the commit
    EXPECT_TRUE(a && b);
    EXPECT_TRUE(KVT->GetSetupChanged());
    EXPECT_EQ(KVT->GetAcuSensitivity(), -35);

    // The window sets the level it was given when it opened, and commits: three edits and reopens
    // keep the level, boosts as well as cuts, and the editor reads back what it wrote.
    for (int tenths : {25, 1, 60, -35, -23, -1, 0}) {
        int level10 = tenths;
        // Each round feeds the level read back into the next edit, as reopening the window does. A
        // loss of one tenth per round would show as 25, 24, 23.
        for (int round = 0; round < 3; ++round) {
            KVT->ChangeLevel(text, level10, a, b);
            EXPECT_EQ(KVT->GetAcuSensitivity(), tenths);
            KVT->ChangeTwoWaySetupData();
            int axisHalf = 0, placement = 0;
            KVT->ReadMonData(0, level10, axisHalf, placement);
            EXPECT_EQ(level10, tenths) << "round " << round;
        }
        // The tolerance admits the 0.001 dB offset plus float rounding, but is far below the tenth
        // that a wrong step would cost.
        EXPECT_NEAR(two_way[0].sensitivity, tenths / 10.0f, 0.0011f);
    }
    // The loop committed its last level, so the edit record is loaded again before the axis is
    // tested.
    EditTwoWay();

    struct AxisCase {
        int steps;
        const char* text;
        int axis;
    };
    // One slider step is two units of the stored axis and four degrees in the text: -4 steps store
    // -8 and show "-16". A positive angle carries a plus sign and zero has none.
    for (const AxisCase& c : {AxisCase{-4, "-16", -8}, AxisCase{0, "0", 0}, AxisCase{2, "+8", 4}}) {
        KVT->ChangeMonAxis(text, c.steps, a, b);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(KVT->GetAcuAxis(), c.axis);
    }

    // A coaxial three-way keeps its axis.
    EditThreeWay(kCoaxial);
    // The starting axis of 6 differs from the 3 steps asked for, which would store 6 only by
    // doubling. The text still follows the slider to "+12".
    acu_3.axis = 6;
    KVT->ChangeMonAxis(text, 3, a, b);
    EXPECT_STREQ(text, "+12");
    EXPECT_EQ(acu_3.axis, 6);

    // A subwoofer's level goes into its record and its edit record.
    CURRENT_ID = kSub;
    KVT->ChangeLevel(text, -120, a, b);
    EXPECT_STREQ(text, "-12.0");
    // A subwoofer's level is stored exactly, without the 0.001 dB offset of a monitor, and needs
    // no commit.
    EXPECT_FLOAT_EQ(subi[0].sensitivity, -12.0f);
    EXPECT_FLOAT_EQ(s_acu.sensitivity, -12.0f);
    EXPECT_FLOAT_EQ(KVT->GetSensitivity(), -12.0f);
}

TEST_F(AcousticFields, LoadingStoresWithoutMarking)
{
    EditTwoWay();
    DEMO_MODE = false; // loading alone keeps everything off the bus
    KVT->SetSetupLoad();
    char text[KVT_ACOUSTIC_TEXT_SIZE];
    bool a = false, b = false;
    KVT->ChangeLevel(text, -60, a, b);
    KVT->ChangeMonAxis(text, -1, a, b);
    KVT->SetFilterValues(5, 700, -2.0, 5.0);
    EXPECT_FLOAT_EQ(acu.sensitivity, -6.001f);
    EXPECT_EQ(acu.axis, -2);
    // The whole notch is stored while loading, its frequency too.
    EXPECT_EQ(acu.notch_freq[1], 700);
    EXPECT_FLOAT_EQ(acu.notch_gain[1], -2.0f);
    EXPECT_FLOAT_EQ(acu.notch_q[1], 5.0f);
    // The two flags are outputs that an edit sets once it counts as a user change. While loading,
    // values are stored but neither the flags nor the change mark may move, or merely opening the
    // window would look like an edit.
    EXPECT_FALSE(a || b);
    EXPECT_FALSE(KVT->GetSetupChanged());
}

TEST_F(AcousticFields, FilterValuesStoredWithinTheBandLimits)
{
    EditTwoWay();
    KVT->SetFilterValues(0, 20000, -30.0, 0.0); // HF shelf 1: 100 .. 15000 Hz, -15 .. 0 dB
    EXPECT_EQ(acu.hf_shelf_freq[0], 15000);
    EXPECT_FLOAT_EQ(acu.hf_shelf_gain[0], -15.0f);
    KVT->SetFilterValues(1, 50, 9.0, 0.0); // HF shelf 2 goes up to +3 dB
    EXPECT_EQ(acu.hf_shelf_freq[1], 100);
    EXPECT_FLOAT_EQ(acu.hf_shelf_gain[1], 3.0f);
    KVT->SetFilterValues(3, 252, -0.0, 0.0); // a gain of -0 is stored as +0
    EXPECT_EQ(acu.lf_shelf_freq[1], 252);
    // -0 and +0 compare equal, so only the sign bit can tell them apart.
    EXPECT_FALSE(std::signbit(acu.lf_shelf_gain[1]));
    KVT->SetFilterValues(7, 5000, -4.0, 40.0); // notch 4: 20 .. 1000 Hz, Q 0.5 .. 13
    // The upper frequency limit belongs to the single notch: 5000 Hz is cut to 1000 in notch 4,
    // while notch 1 accepts 10000 Hz in the field editor test.
    EXPECT_EQ(acu.notch_freq[3], 1000);
    EXPECT_FLOAT_EQ(acu.notch_q[3], 13.0f);

    // Not a number: nothing stored. Bands beyond a two-way's: nothing.
    const acoustic before = acu;
    // Ordered comparisons with NaN are false, so a clamp alone can let it through; it has to be
    // refused separately. The same goes for an infinite Q, which is refused here and not clamped
    // to 13.
    KVT->SetFilterValues(4, 300, std::nan(""), 2.0);
    KVT->SetFilterValues(4, 300, -3.0, INFINITY);
    KVT->SetFilterValues(8, 300, -3.0, 2.0);
    KVT->SetFilterValues(-1, 300, -3.0, 2.0);
    // Comparing the whole record also catches a partial store, such as 300 Hz written to the notch
    // before its bad gain was noticed.
    EXPECT_EQ(std::memcmp(&before, &acu, sizeof acu), 0);

    int hz = 0;
    double dB = 0, q = 0;
    // A two-way has bands 0 to 7 and a three-way 0 to 9. The 1000 Hz read from band 7 is the
    // clamped value stored above.
    EXPECT_FALSE(KVT->GetAllMonFilterValues(8, hz, dB, q));
    EXPECT_TRUE(KVT->GetAllMonFilterValues(7, hz, dB, q));
    EXPECT_EQ(hz, 1000);
    EditThreeWay(kThree);
    EXPECT_TRUE(KVT->GetAllMonFilterValues(9, hz, dB, q));
    EXPECT_FALSE(KVT->GetAllMonFilterValues(10, hz, dB, q));
}

// One typed entry and its expected outcome. The optional prepare member stays last so that most
// rows can leave it out.
struct FieldCase {
    const char* name;
    int rid;
    int (TKVT::*edit)(char*, int, char&);
    // The meaning depends on the loudspeaker. In a monitor 0 and 1 are the HF shelves, 2 and 3 the
    // LF shelves, and notches start at 4; in a subwoofer 0 to 3 are its notches.
    int band;
    const char* text;
    char key;
    // The editors answer 1 when the value was taken, 0 when the key was just passed through, and
    // 255 when the entry was refused or given up.
    int result;
    std::function<void()> check;
    std::function<void()> prepare = nullptr;
};

TEST_F(AcousticFields, FieldEditors)
{
    const auto F = &TKVT::FrequencyEdited;
    const auto G = &TKVT::GainEdited;
    const auto Q = &TKVT::QEdited;
    const FieldCase cases[] = {
        {"6000.5 Hz in an LF shelf is clamped to 6000", kTwo, F, 2, "6000.5", kReturn, 1,
         [] { EXPECT_EQ(acu.lf_shelf_freq[0], 6000); }},
        {"150.5 Hz rounds up to 151", kTwo, F, 0, "150.5", kReturn, 1, [] { EXPECT_EQ(acu.hf_shelf_freq[0], 151); }},
        {"150.49 Hz rounds down", kTwo, F, 0, "150.49", kReturn, 1, [] { EXPECT_EQ(acu.hf_shelf_freq[0], 150); }},
        {"below the HF shelf's range", kTwo, F, 1, "50", kReturn, 1, [] { EXPECT_EQ(acu.hf_shelf_freq[1], 100); }},
        {"a 10 kHz notch raises its Q to 2 pi 10000 / 24000", kTwo, F, 4, "10000", kReturn, 1,
         [] {
             EXPECT_EQ(acu.notch_freq[0], 10000);
             // The lowest Q rises with the frequency. The stored Q of 2.0 is fine at 200 Hz but
             // below the 2.618 needed at 10000 Hz, so a frequency entry alone has to change it.
             EXPECT_NEAR(acu.notch_q[0], 2.6179938, 1e-5);
         }},
        {"Q 0.5 typed for a 10 kHz notch becomes 2.618", kTwo, Q, 4, "0.5", kReturn, 1,
         [] {
             EXPECT_EQ(acu.notch_freq[0], 10000);
             // The same floor seen from the Q field: it depends on the frequency already in the
             // edit record, which is why this row sets 10000 Hz first.
             EXPECT_NEAR(acu.notch_q[0], 2.6179938, 1e-5);
         },
         [] { acu.notch_freq[0] = 10000; }},
        {"Q above 13", kTwo, Q, 5, "20", kReturn, 1, [] { EXPECT_FLOAT_EQ(acu.notch_q[1], 13.0f); }},
        {"a shelf has no Q", kTwo, Q, 0, "2", kReturn, 255, nullptr},
        {"HF shelf 2 up to +3 dB", kTwo, G, 1, "5", kReturn, 1, [] { EXPECT_FLOAT_EQ(acu.hf_shelf_gain[1], 3.0f); }},
        {"HF shelf 1 up to 0 dB", kTwo, G, 0, "5", kReturn, 1, [] { EXPECT_FLOAT_EQ(acu.hf_shelf_gain[0], 0.0f); }},
        {"down to -15 dB", kTwo, G, 6, "-20", kReturn, 1, [] { EXPECT_FLOAT_EQ(acu.notch_gain[2], -15.0f); }},
        {"a decimal comma", kTwo, G, 1, "2,5", kReturn, 1, [] { EXPECT_FLOAT_EQ(acu.hf_shelf_gain[1], 2.5f); }},
        {"band 8 of a two-way", kTwo, F, 8, "500", kReturn, 255, nullptr},
        {"band 9 of a three-way", kThree, F, 9, "700", kReturn, 1, [] { EXPECT_EQ(acu_3.notch_freq[5], 700); }},
        {"subwoofer notch below 10 Hz", kSub, F, 0, "5", kReturn, 1, [] { EXPECT_EQ(s_acu.notch_freq[0], 10); }},
        {"subwoofer notch above 150 Hz", kSub, F, 3, "200.7", kReturn, 1, [] { EXPECT_EQ(s_acu.notch_freq[3], 150); }},
        {"subwoofer notch 80.5 Hz", kSub, F, 1, "80.5", kReturn, 1, [] { EXPECT_EQ(s_acu.notch_freq[1], 81); }},
        {"subwoofer Q above 20", kSub, Q, 2, "25", kReturn, 1, [] { EXPECT_FLOAT_EQ(s_acu.notch_q[2], 20.0f); }},
        {"subwoofer Q below 1", kSub, Q, 2, "0.2", kReturn, 1, [] { EXPECT_FLOAT_EQ(s_acu.notch_q[2], 1.0f); }},
        {"subwoofer gain above 0", kSub, G, 0, "3", kReturn, 1, [] { EXPECT_FLOAT_EQ(s_acu.notch_gain[0], 0.0f); }},
        {"subwoofer band 4", kSub, F, 4, "50", kReturn, 255, nullptr},
        {"a node without a record", 9, F, 0, "500", kReturn, 255, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditTwoWay();
        // Both monitor edit records are reloaded so that no case sees values typed by an earlier
        // one. The loaders change CURRENT_ID, so the case's own ID must be set after them, and
        // prepare must also follow or its values would be overwritten.
        EditThreeWay(kThree);
        CURRENT_ID = c.rid;
        if (c.prepare)
            c.prepare();
        // Cleared for each case, so that the mark checked below can only come from this entry. It
        // must be set exactly when the value was taken.
        ACOUSTIC_SETUP_CHANGED = 0;
        EXPECT_EQ(Type(c.edit, c.text, c.band, c.key), c.result);
        EXPECT_EQ(KVT->GetSetupChanged(), c.result == 1);
        if (c.check)
            c.check();
    }
}

TEST_F(AcousticFields, FieldKeysAndBadText)
{
    EditTwoWay();
    const acoustic before = acu;
    // The list covers text that is no number, values that are not finite, a number too large for a
    // double, and digits followed by other characters. "12Hz" must not be taken as 12.
    for (const char* bad : {"abc", "", "nan", "inf", "-inf", "1e400", "12Hz"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Type(&TKVT::FrequencyEdited, bad, 4), 255);
        EXPECT_EQ(Type(&TKVT::GainEdited, bad, 4), 255);
        EXPECT_EQ(Type(&TKVT::QEdited, bad, 4), 255);
    }
    EXPECT_EQ(std::memcmp(&before, &acu, sizeof acu), 0);
    EXPECT_FALSE(KVT->GetSetupChanged());

    char text[] = "500";
    char key = ',';
    // A key other than return or escape leaves the text unread, so 500 is not stored. The comma is
    // changed to a point in the caller's variable, because the key is passed by reference.
    EXPECT_EQ(KVT->FrequencyEdited(text, 4, key), 0);
    EXPECT_EQ(key, '.');
    key = '7';
    EXPECT_EQ(KVT->GainEdited(text, 4, key), 0);
    EXPECT_EQ(key, '7');
    key = KEY_ESCAPE;
    EXPECT_EQ(KVT->QEdited(text, 4, key), 255);
    EXPECT_EQ(std::memcmp(&before, &acu, sizeof acu), 0);
}

TEST_F(AcousticFields, SensitivityField)
{
    struct Case {
        const char* text;
        int result;
        double dB;
    };
    // Values are rounded to tenths with halves going up: -3.25 is -32.5 tenths and becomes -3.2,
    // while 2.45 is 24.5 tenths and becomes 2.5. Rounding away from zero would give -3.3 for the
    // first. Spaces around the number are accepted.
    for (const Case& c : {Case{"-3.25", 1, -3.2}, Case{"-3.26", 1, -3.3}, Case{" -6 ", 1, -6.0}, Case{"2,45", 1, 2.5},
                          Case{"x", 255, 77.0}, Case{"nan", 255, 77.0}}) {
        SCOPED_TRACE(c.text);
        char text[16];
        std::snprintf(text, sizeof text, "%s", c.text);
        char key = kReturn;
        // A marker that must survive when the text is refused.
        double dB = 77.0;
        ACOUSTIC_SETUP_CHANGED = 0;
        EXPECT_EQ(KVT->Sensitivity_Edited(text, key, dB), c.result);
        EXPECT_DOUBLE_EQ(dB, c.dB);
        EXPECT_EQ(KVT->GetSetupChanged(), c.result == 1);
    }
}

struct DistanceCase {
    const char* name;
    int rid;
    bool inches;
    const char* text;
    int result;
    // The value includes the loudspeaker's internal delay turned into metres at 344 m/s: 0.00097 s
    // gives 0.33368 m, so 2 m typed is stored as 2.33368.
    float stored; // m, in the setup record and the edit record
    // The internal delay is taken off again for display. The 50 m limit applies after it was
    // added: 49.9 + 0.33368 is cut to 50, and 50 - 0.33368 shows as 49.67, not as the 49.9 typed.
    const char* shown; // GetDistance afterwards
};

TEST_F(AcousticFields, DistanceTyped)
{
    const DistanceCase cases[] = {
        {"metres", kTwo, false, "3.25", 1, 3.25f, "3.25"},
        {"100 inches are 2.54 m", kTwo, true, "100", 1, 2.54f, "100.00"},
        {"above 50 m", kTwo, false, "60", 1, 50.0f, "50.00"},
        {"0 m", kTwo, false, "0", 1, 0.0f, "0.00"},
        // a coaxial D612X adds its internal delay of 0.97 ms: 0.33368 m
        {"D612X", kCoaxial, false, "2", 1, 2.33368f, "2.00"},
        {"D612X in inches", kCoaxial, true, "100", 1, 2.87368f, "100.00"},
        {"D612X near the limit", kCoaxial, false, "49.9", 1, 50.0f, "49.67"},
        // another three-way in demo mode: 1.23 ms, 0.42312 m
        {"T103X in demo mode", kThree, false, "2", 1, 2.42312f, "2.00"},
        {"subwoofer", kSub, false, "4", 1, 4.0f, "4.00"},
        {"negative", kTwo, false, "-1", 255, 2.0f, "2.00"},
        {"not a number", kTwo, false, "nan", 255, 2.0f, "2.00"},
        {"infinite", kTwo, false, "inf", 255, 2.0f, "2.00"},
        {"too large for a number", kTwo, false, "1e400", 255, 2.0f, "2.00"},
        {"text", kTwo, false, "far", 255, 2.0f, "2.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EditTwoWay();
        // The two three-ways share the edit record acu_3, so the one this case edits has to be
        // loaded.
        EditThreeWay(c.rid == kCoaxial ? kCoaxial : kThree);
        // All distances start at 2 m, which is what a refused entry must leave. This has to follow
        // the loading, which would otherwise overwrite the edit records.
        three_way[0].distance = three_way[1].distance = subi[0].distance = 2.0f;
        s_acu.distance = 2.0f;
        acu.distance = acu_3.distance = 2.0f;
        CURRENT_ID = c.rid;
        int inches = c.inches ? 1 : 0;
        KVT->DistanceUnit(true, inches);
        ACOUSTIC_SETUP_CHANGED = 0;
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.text);
        char key = kReturn;
        EXPECT_EQ(KVT->DistanceEdited(text, key), c.result);
        EXPECT_EQ(KVT->GetSetupChanged(), c.result == 1);
        float recordDistance = 0, editDistance = 0;
        if (c.rid == kSub) {
            recordDistance = subi[0].distance;
            editDistance = s_acu.distance;
        } else {
            // An accepted distance goes into both the setup record and the edit record, so both
            // are read.
            recordDistance = MonitorOfRid(c.rid)->distance;
            editDistance = c.rid == kTwo ? acu.distance : acu_3.distance;
        }
        if (c.result == 1) {
            EXPECT_NEAR(recordDistance, c.stored, 1e-5);
            EXPECT_NEAR(editDistance, c.stored, 1e-5);
            char shown[KVT_ACOUSTIC_TEXT_SIZE];
            KVT->GetDistance(shown);
            EXPECT_STREQ(shown, c.shown);
        } else {
            EXPECT_FLOAT_EQ(recordDistance, 2.0f);
            EXPECT_FLOAT_EQ(editDistance, 2.0f);
        }
    }
    // The keys.
    char text[] = "2";
    char key = '.';
    EXPECT_EQ(KVT->DistanceEdited(text, key), 0);
    key = ',';
    EXPECT_EQ(KVT->DistanceEdited(text, key), 0);
    EXPECT_EQ(key, '.');
    key = KEY_ESCAPE;
    EXPECT_EQ(KVT->DistanceEdited(text, key), 255);
}

TEST_F(AcousticFields, DistanceUnit)
{
    int inches = 5;
    // With true the call sets the unit from its argument, and any nonzero value such as 5 means
    // inches; with false it reports the unit through the same argument.
    KVT->DistanceUnit(true, inches);
    EXPECT_EQ(volume.distance_unit, INCH);
    inches = 0;
    KVT->DistanceUnit(true, inches);
    EXPECT_EQ(volume.distance_unit, METER);
    KVT->DistanceUnit(false, inches);
    EXPECT_EQ(inches, 0);
    volume.distance_unit = 7; // anything but metres reads as inches
    KVT->DistanceUnit(false, inches);
    EXPECT_EQ(inches, 1);
}

TEST_F(AcousticFields, InternalDelayByModel)
{
    EXPECT_FLOAT_EQ(KVT->GetInternalDelayFix(kTwo), 0.0f);
    EXPECT_FLOAT_EQ(KVT->GetInternalDelayFix(kSub), 0.0f);
    EXPECT_FLOAT_EQ(KVT->GetInternalDelayFix(kCoaxial), 0.00097f);
    EXPECT_FLOAT_EQ(KVT->GetInternalDelayFix(kThree), 0.00123f); // demo mode
    DEMO_MODE = false;
    // Demo mode is off, but no loudspeaker can be asked, so the fixed 1.23 ms stands in for the
    // value it would report.
    EXPECT_FLOAT_EQ(KVT->GetInternalDelayFix(kThree), 0.00123f); // offline
    std::strcpy(three_way[0].model, "T105KF");
    EXPECT_FLOAT_EQ(KVT->GetInternalDelayFix(kThree), 0.00123f);
    // IDs outside the node range must give no correction and not be used to look up a record.
    EXPECT_FLOAT_EQ(KVT->GetInternalDelayFix(-1), 0.0f);
    EXPECT_FLOAT_EQ(KVT->GetInternalDelayFix(500), 0.0f);
    // The word the other three-ways report (the calibration's test-signal base delay reads the
    // same): 0.02 - word / 1e6 - 0.00356 s, never below 0.
    for (const auto& [word, s] : {std::pair{0u, 0.01644f}, std::pair{15000u, 0.00144f}, std::pair{15440u, 0.001f},
                                  std::pair{16440u, 0.0f}, std::pair{20000u, 0.0f}, std::pair{0xFFFFFFu, 0.0f}})
        EXPECT_NEAR(KvtInternalDelayOfWord(word), s, 1e-9) << word;
}

TEST_F(AcousticFields, Texts)
{
    char t[KVT_ACOUSTIC_TEXT_SIZE];
    CURRENT_ID = kTwo;
    two_way[0].delay = 12.345f;
    KVT->GetAxis(t);
    // The text is twice the stored axis, 4 giving 8 degrees. Unlike the slider's text from
    // ChangeMonAxis it has no plus sign.
    EXPECT_STREQ(t, "8 deg");
    KVT->GetDelay(t);
    EXPECT_STREQ(t, "12.35 ms");
    KVT->GetSensitivityStr(t);
    EXPECT_STREQ(t, "-3.0 dB");
    KVT->GetDistance(t);
    EXPECT_STREQ(t, "2.00");
    EXPECT_EQ(KVT->GetMonInput(), 0);
    two_way[0].input_select = 3;
    EXPECT_EQ(KVT->GetMonInput(), 3);

    EditTwoWay();
    // GetMonDelay reads the edit record while GetDelay reads the setup record; the different
    // values, 4.5 and 12.345, show which one was used.
    acu.delay = 4.5f;
    KVT->GetMonDelay(t);
    EXPECT_STREQ(t, "4.50");

    // Filter texts: a notch with its Q, a shelf without, a band past the model's nothing.
    char hz[16] = "-", dB[16] = "-", q[16] = "-";
    KVT->GetFilterStr(4, hz, dB, q);
    EXPECT_STREQ(hz, "200");
    EXPECT_STREQ(dB, "-6.0");
    EXPECT_STREQ(q, "2.0");
    // A dash put back by hand shows whether the call wrote to the buffer: for a shelf the Q text
    // must stay untouched.
    std::strcpy(q, "-");
    KVT->GetFilterStr(1, hz, dB, q);
    EXPECT_STREQ(hz, "8000");
    EXPECT_STREQ(dB, "1.5");
    EXPECT_STREQ(q, "-");
    std::strcpy(hz, "-");
    KVT->GetFilterStr(8, hz, dB, q);
    EXPECT_STREQ(hz, "-");

    // The subwoofer's bands are its notches.
    CURRENT_ID = kSub;
    s_acu.notch_freq[2] = 45;
    s_acu.notch_gain[2] = -7.25f;
    s_acu.notch_q[2] = 3.0f;
    KVT->GetFilterStr(2, hz, dB, q);
    EXPECT_STREQ(hz, "45");
    // -7.25 is exact in binary and lies halfway between two tenths; the text takes the even digit,
    // -7.2.
    EXPECT_STREQ(dB, "-7.2");
    EXPECT_STREQ(q, "3.0");
    std::strcpy(hz, "-");
    KVT->GetFilterStr(4, hz, dB, q);
    EXPECT_STREQ(hz, "-");
    KVT->GetAxis(t);
    EXPECT_STREQ(t, "0 deg");

    // A coaxial three-way has no axis to show.
    CURRENT_ID = kCoaxial;
    three_way[1].axis = 6;
    KVT->GetAxis(t);
    EXPECT_STREQ(t, "0 deg");
    CURRENT_ID = kThree;
    three_way[0].axis = -3;
    KVT->GetAxis(t);
    EXPECT_STREQ(t, "-6 deg");

    // A node without a record.
    CURRENT_ID = 9;
    KVT->GetDelay(t);
    EXPECT_STREQ(t, "0.00 ms");
    KVT->GetSensitivityStr(t);
    EXPECT_STREQ(t, "0.0 dB");
    // Without a record there are two behaviours: the delay and level texts above are written as
    // zero, while these three calls leave the caller's buffer as it was. A caller must therefore
    // fill it beforehand.
    std::strcpy(t, "-");
    KVT->GetDistance(t);
    KVT->GetMonDelay(t);
    KVT->GetName(t);
    EXPECT_STREQ(t, "-");
    EXPECT_EQ(KVT->GetAcuAxis(), 0);
    EXPECT_EQ(KVT->GetAcuSensitivity(), 0);
    EXPECT_EQ(KVT->GetSensitivity(), 0.0f);
}

TEST_F(AcousticFields, NameIsMadeOnceAndBounded)
{
    char t[64];
    // Filled with a letter, so that a missing closing zero would show as extra characters.
    std::memset(t, 'x', sizeof t);
    CURRENT_ID = kTwo;
    KVT->GetName(t);
    EXPECT_STREQ(t, "D412X [2002]");
    // The first call builds the name from model and serial and stores it in the setup record. A
    // name already there, such as "Left" below, is returned unchanged.
    EXPECT_STREQ(two_way[0].name, "D412X [2002]");
    std::strcpy(two_way[0].name, "Left");
    KVT->GetName(t);
    EXPECT_STREQ(t, "Left");

    // A 19-character model and a seven-digit serial make 30 characters: the slot holds 29 and its
    // zero, and the versions that follow it are left alone.
    std::memset(two_way[0].name, 0, sizeof two_way[0].name);
    std::strcpy(two_way[0].model, "ABCDEFGHIJKLMNOPQRS");
    two_way[0].versions[0][0] = 'V';
    // Node_Array gives the serial by node ID, and the name is made from it, so the long serial is
    // set here and not in the record.
    Node_Array[kTwo] = 9999999;
    std::memset(t, 'x', sizeof t);
    KVT->GetName(t);
    EXPECT_EQ(std::strlen(t), static_cast<size_t>(NAME_SIZE - 1));
    EXPECT_EQ(std::string(t), std::string("ABCDEFGHIJKLMNOPQRS [9999999]").substr(0, NAME_SIZE - 1));
    EXPECT_EQ(two_way[0].name[NAME_SIZE - 1], '\0');
    EXPECT_EQ(two_way[0].versions[0][0], 'V');
    Node_Array[kTwo] = 0;

    // A full name slot without its zero is read within the slot.
    std::memset(two_way[0].name, 'N', sizeof two_way[0].name);
    KVT->GetName(t);
    EXPECT_EQ(std::strlen(t), static_cast<size_t>(NAME_SIZE - 1));

    CURRENT_ID = kSub;
    KVT->GetName(t);
    EXPECT_STREQ(t, "S931X [1001]");
}

TEST_F(AcousticFields, CurrentIdStepsBackOnlyFromTwo)
{
    struct Case {
        int before, after;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{125, 124}}) {
        CURRENT_ID = c.before;
        // Besides taking the copy of the connections, this call lowers CURRENT_ID by one, except
        // that 0 and 1 stay. Callers have to set the ID again before using the same loudspeaker.
        KVT->SetLoudspeakerForEditing();
        EXPECT_EQ(CURRENT_ID, c.after) << "from " << c.before;
    }
}

TEST_F(AcousticFields, ConnectionCopiesRestored)
{
    // A monitor: its connections edited, then restored.
    CURRENT_ID = kTwo;
    two& m = two_way[0];
    std::strcpy(m.name, "Left");
    m.input_select = 1;
    m.channel_mask = 0x5;
    m.cable = 3;
    m.groups_a = 0x11;
    m.groups_b = 0x22;
    KVT->SetLoudspeakerForEditing();
    // SUB_SEARCH tells which kind of copy was taken last: false after a monitor, true after a
    // subwoofer.
    EXPECT_FALSE(SUB_SEARCH);
    EXPECT_EQ(CURRENT_ID, kTwo - 1);
    std::strcpy(m.name, "Other");
    m.input_select = 4;
    m.channel_mask = 0;
    m.cable = 9;
    m.groups_a = m.groups_b = 0;
    // The call above stepped the ID back, so it is set again; ReStoreData would otherwise look at
    // the neighbouring node.
    CURRENT_ID = kTwo;
    char serial[] = "";
    KVT->ReStoreData(serial);
    EXPECT_STREQ(m.name, "Left");
    EXPECT_EQ(m.input_select, 1u);
    EXPECT_EQ(m.channel_mask, 0x5u);
    EXPECT_EQ(m.cable, 3);
    EXPECT_EQ(m.groups_a, 0x11u);
    EXPECT_EQ(m.groups_b, 0x22u);

    // A subwoofer, restored through its serial while no node is current.
    CURRENT_ID = kSub;
    sub& s = subi[0];
    s.input_use = 0x3;
    s.input_cable[0] = 2;
    s.input_groups[1][1] = 0x40;
    s.daisy_chain = true;
    // This flag lives in the volume settings, not in the subwoofer's record, yet it is saved and
    // restored with the subwoofer's connections.
    volume.bass_managed_a[4] = true;
    KVT->SetLoudspeakerForEditing();
    EXPECT_TRUE(SUB_SEARCH);
    s.input_use = 0;
    s.input_cable[0] = 0;
    s.input_groups[1][1] = 0;
    s.daisy_chain = false;
    volume.bass_managed_a[4] = false;
    // No record has this ID, so the subwoofer can only be found through the serial at the end of
    // the text.
    CURRENT_ID = 9;
    char wrong[] = "Subwoofer 1002";
    KVT->ReStoreData(wrong); // no record has that serial
    EXPECT_EQ(s.input_use, 0u);
    char right[] = "Subwoofer 1001";
    KVT->ReStoreData(right);
    EXPECT_EQ(s.input_use, 0x3u);
    EXPECT_EQ(s.input_cable[0], 2);
    EXPECT_EQ(s.input_groups[1][1], 0x40u);
    EXPECT_TRUE(s.daisy_chain);
    EXPECT_TRUE(volume.bass_managed_a[4]);

    // The subwoofer's copy never lands in a monitor.
    CURRENT_ID = kTwo;
    m.cable = 9;
    KVT->ReStoreData(serial);
    // The value stays 9. Neither the subwoofer's 2 nor the 3 from the earlier monitor copy is
    // written, since the last copy was of the other kind.
    EXPECT_EQ(m.cable, 9);
}

} // namespace
