// System-wide settings on the simulated network: the video delay, the EQ bypass, the room profile,
// the standby timer, the extra gain and the unsupported-model report reach every loudspeaker they
// should, and what they change is kept in the setup (written to a setup file and read back).
#include "KvtTestNet.h"

#include "Dsp.h"
#include "SystemSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>

using namespace simnet;
using namespace kvt_test;

namespace {

// A mixed network: a two-way and a three-way without the standby timer, two three-ways with it
// (distributed bass management), a subwoofer without it.
struct Mixed {
    // Handles of the simulated network, not running IDs: Rid(h) gives the running ID, and the
    // record lookups and Param() work from the handle.
    int twoWay, dbm1, dbm2, plain3, sub;
};
// Three three-ways with the standby timer: the first has left the bus since it was found, the
// second is still on it (a test makes it fail), the third answers everything.
struct OneGone {
    // The handles stay usable after a loudspeaker has left the bus, but Rid() and the lookups
    // built on it no longer find the offline one.
    int offline, silent, good;
};

// AddMixed() just puts loudspeakers on the network, so the test must call Discover() before it
// uses their records. AddOneGone() runs Discover() itself.
class SystemSettings : public EngineOnSimNet {
protected:
    Mixed AddMixed()
    {
        Mixed m{};
        m.twoWay = sim.addTwoWay(0x1101, "D412X");
        m.dbm1 = sim.addThreeWay(0x1201, "T103X");
        m.dbm2 = sim.addThreeWay(0x1202, "H31X");
        m.plain3 = sim.addThreeWay(0x1203, "D612X");
        m.sub = sim.addSubwoofer(0x1301, "S931X");
        return m;
    }
    // The OneGone network, found and then told the first one is offline; the frame log afresh.
    OneGone AddOneGone()
    {
        OneGone n{};
        n.offline = sim.addThreeWay(0x1201, "T103X");
        n.silent = sim.addThreeWay(0x1202, "H31X");
        n.good = sim.addThreeWay(0x1203, "H32X");
        // The ASSERT inside Discover() returns from Discover() alone, so this helper goes on after
        // a failure. Its callers therefore check HasFailure() before they rely on the network.
        Discover();
        sim->RemoveLoudspeaker(n.offline);
        int current = 0;
        // RemoveLoudspeaker() acts on the simulated bus; the engine learns of the loss through
        // this check. Afterwards the serial number has running ID 0, which means not online.
        KVT->CheckOldNodes(current);
        EXPECT_EQ(RidOfSerial(0x1201), 0);
        sim->ClearFrames();
        return n;
    }
    // Stored acoustic settings that differ from neutral ones.
    static void GiveSettings(two& r, float level, float delay, int axis)
    {
        // Changes the record and sends nothing: the loudspeaker gets these values when the engine
        // next sends its setup. MonitorOf() hands out three-way records as two as well, so one
        // helper serves both kinds.
        r.sensitivity = level;
        r.delay = delay;
        r.axis = axis;
        r.hf_shelf_gain[0] = -3.0f;
        r.hf_shelf_gain[1] = 2.0f;
        r.lf_shelf_gain[0] = -6.0f;
        r.lf_shelf_gain[1] = -1.5f;
        // Fills all six notches even for a two-way, for which the bypass test checks the first
        // four.
        for (int k = 0; k < 6; ++k)
            r.notch_gain[k] = -4.0f;
    }
    // Gives an empty directory of its own to each name and process, with a trailing slash so that
    // the caller can append a file name directly.
    std::string TempDir(const char* name) const
    {
        // The process ID keeps test processes that run side by side apart, and removing the
        // directory first keeps a file left by an earlier run from being read as this one's.
        const std::string d = ::testing::TempDir() + "kvt_system_" + name + "_" + std::to_string(::getpid());
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d + "/";
    }
    // Saves the setup and reads the file back.
    SetupImage SaveAndRead(const char* name)
    {
        const std::string path = TempDir(name) + "setup.kvt";
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a
        // failed write or read the caller still gets an image, and its own checks run on that.
        EXPECT_EQ(WriteSetupFile(path), SetupFileResult::Ok);
        SetupImage image;
        EXPECT_EQ(ReadSetupFile(path.c_str(), image), SetupFileResult::Ok);
        return image;
    }
    // Frames of identifier cid sent to loudspeaker h since the log was cleared.
    int Count(int h, int cid) const
    {
        int n = 0;
        for (const SimFrame& f : FramesTo(h))
            n += f.cid() == cid;
        return n;
    }
};

// ---- Video delay --------------------------------------------------------------------------------

TEST_F(SystemSettings, VideoDelayStoresOnlyValuesFrom0To127)
{
    struct Case {
        int written, stored;
    };
    // 0 and 127 are the ends of the range. A value outside it becomes 0 and is not clamped: 128
    // gives 0, not 127. 1000 and -128 cover values far beyond either end.
    const Case cases[] = {{40, 40}, {0, 0}, {127, 127}, {128, 0}, {200, 0}, {255, 0}, {-1, 0}, {-128, 0}, {1000, 0}};
    for (const Case& c : cases) {
        // 99 is none of the expected results, so a call that stores nothing is noticed, also in
        // the cases that expect 0.
        volume.video_delay = 99;
        int ms = c.written;
        // No loudspeaker has been added, so this tests the storing alone. The value comes back
        // three ways: in the record, through the reference and as the result, where 127 still fits
        // a signed char.
        const char result = KVT->VideoDelay(true, ms);
        EXPECT_EQ(volume.video_delay, c.stored) << c.written;
        EXPECT_EQ(ms, c.stored) << c.written;
        EXPECT_EQ(result, static_cast<char>(c.stored)) << c.written;
    }
    // Reading gives the stored value and changes nothing.
    SETUPS_CHANGEDED = false;
    // Starts at a value that cannot be the stored one, so the read must really write it. The last
    // case above, 1000, left 0 stored.
    int ms = -7;
    EXPECT_EQ(KVT->VideoDelay(false, ms), 0);
    EXPECT_EQ(ms, 0);
    EXPECT_FALSE(SETUPS_CHANGEDED);
}

TEST_F(SystemSettings, VideoDelayReachesEveryOnlineLoudspeakerAndIsKeptInTheSetup)
{
    const Mixed m = AddMixed();
    Discover();
    for (int h : {m.twoWay, m.dbm1, m.dbm2, m.plain3})
        MonitorOf(h)->delay = 2.5f;
    SubOf(m.sub)->delay = 1.0f;

    int ms = 40;
    EXPECT_EQ(KVT->VideoDelay(true, ms), 40);
    EXPECT_TRUE(SETUPS_CHANGEDED);
    // Each monitor: (40 + 2.5) ms at 48 samples per ms; the subwoofer (no phase): 41 ms.
    for (int h : {m.twoWay, m.dbm1, m.dbm2, m.plain3})
        EXPECT_EQ(Param(h, DELAY, WHOLE_LS), std::vector<uint32_t>{DelayWord(42.5)}) << h;
    // The video delay adds to the loudspeaker's own delay before the conversion to samples: (40 +
    // 1) * 48 = 1968 here, and 42.5 * 48 = 2040 for the monitors above.
    EXPECT_EQ(Param(m.sub, DELAY, WHOLE_LS), std::vector<uint32_t>{DelayWord(41.0)});

    // Reading the file back shows that the delay is part of the saved setup and not just of the
    // running engine.
    const SetupImage saved = SaveAndRead("video");
    EXPECT_EQ(saved.system.video_delay, 40);
}

TEST_F(SystemSettings, VideoDelayInDemoModeIsStoredAndNothingIsSent)
{
    sim.addTwoWay(0x1101, "D412X");
    Discover();
    // Set after Discover(), which needs the bus to find the loudspeaker and leaves the frame log
    // empty. The count below therefore covers the VideoDelay() call alone.
    DEMO_MODE.store(true);
    int ms = 12;
    EXPECT_EQ(KVT->VideoDelay(true, ms), 12);
    EXPECT_EQ(sim->FrameCount(), 0) << sim.dump();
}

// ---- EQ bypass ----------------------------------------------------------------------------------

TEST_F(SystemSettings, BypassSendsNeutralSettingsAndBackTheStoredOnesWithoutTouchingTheRecords)
{
    const Mixed m = AddMixed();
    Discover();
    // Each value given here differs from its neutral one, so a setting that the bypass leaves out
    // shows up in the checks below.
    for (int h : {m.twoWay, m.dbm1, m.dbm2, m.plain3})
        GiveSettings(*MonitorOf(h), -3.0f, 2.5f, 4);
    sub& s = *SubOf(m.sub);
    s.sensitivity = -6.0f;
    s.delay = 1.0f;
    s.roll_off = -4;
    for (float& g : s.notch_gain)
        g = -3.0f;
    // Copies taken after the settings were given and before the bypass. They are the reference for
    // the byte comparison at the end.
    const std::vector<two> twoBefore = two_way;
    const std::vector<three> threeBefore = three_way;
    const std::vector<sub> subBefore = subi;

    KVT->BypassEQ(true);
    for (int h : {m.twoWay, m.dbm1, m.dbm2, m.plain3}) {
        // ThreeWayOf() gives null for a two-way. The answer sets how many notches are checked: six
        // for a three-way, four for a two-way.
        const bool threeWay = ThreeWayOf(h) != nullptr;
        // Neutral level is 0 dB, which is the full-scale word 8388607.
        EXPECT_EQ(Param(h, SENSITIVITY, WHOLE_LS), std::vector<uint32_t>{LevelWord(0)}) << h;
        EXPECT_EQ(Param(h, DELAY, WHOLE_LS), std::vector<uint32_t>{0u}) << h;
        // The tweeter delay is checked just for models that are not coaxial; for the others the
        // test makes no claim about it.
        if (!KVT->CoAxial(Rid(h))) {
            EXPECT_EQ(Param(h, DELAY, TWEETER), std::vector<uint32_t>{0u}) << h;
        }
        // 0x81 and 0x82 select the two high shelves, 0x01 and 0x02 the two low ones. The third
        // word of a filter is its gain, and 0 dB is half scale, 4194303. at() throws if the
        // parameter is missing or short, so that fails the test instead of reading past the end.
        for (int sel : {0x81, 0x82, 0x01, 0x02})
            EXPECT_EQ(Param(h, SQR_SHELVE, sel).at(2), FilterGainWord(0)) << h << " shelf " << sel;
        // Notch selectors count from 1, while notch_gain in the records counts from 0.
        for (int n = 1; n <= (threeWay ? 6 : 4); ++n)
            EXPECT_EQ(Param(h, SQR_NOTCH, n).at(2), FilterGainWord(0)) << h << " notch " << n;
    }
    // Subwoofers are checked through NOTCH and ROLL_OFF, where the monitors above use SQR_NOTCH
    // and the shelves.
    EXPECT_EQ(Param(m.sub, SENSITIVITY, WHOLE_LS), std::vector<uint32_t>{LevelWord(0)});
    EXPECT_EQ(Param(m.sub, DELAY, WHOLE_LS), std::vector<uint32_t>{0u});
    EXPECT_EQ(Param(m.sub, ROLL_OFF, 0), std::vector<uint32_t>{0u});
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(Param(m.sub, NOTCH, n).at(2), FilterGainWord(0)) << "notch " << n;

    // The call takes no settings, so what goes out must come from the records. Had the bypass
    // written its neutral values into them, the stored settings would be lost here.
    KVT->BypassEQ(false);
    for (int h : {m.twoWay, m.dbm1, m.dbm2, m.plain3}) {
        const bool threeWay = ThreeWayOf(h) != nullptr;
        EXPECT_EQ(Param(h, SENSITIVITY, WHOLE_LS), std::vector<uint32_t>{LevelWord(-3.0)}) << h;
        // 2.5 ms is 2.5 * 48 = 120 samples, now without any video delay, as the setup was reset to
        // 0.
        EXPECT_EQ(Param(h, DELAY, WHOLE_LS), std::vector<uint32_t>{DelayWord(2.5)}) << h;
        if (!KVT->CoAxial(Rid(h))) {
            // The stored axis of 4 arrives as the tweeter delay word 2; under bypass the word was
            // 0.
            EXPECT_EQ(Param(h, DELAY, TWEETER), std::vector<uint32_t>{2u}) << h;
        }
        EXPECT_EQ(Param(h, SQR_SHELVE, 0x81).at(2), FilterGainWord(-3.0)) << h;
        EXPECT_EQ(Param(h, SQR_SHELVE, 0x82).at(2), FilterGainWord(2.0)) << h;
        EXPECT_EQ(Param(h, SQR_SHELVE, 0x01).at(2), FilterGainWord(-6.0)) << h;
        EXPECT_EQ(Param(h, SQR_SHELVE, 0x02).at(2), FilterGainWord(-1.5)) << h;
        for (int n = 1; n <= (threeWay ? 6 : 4); ++n)
            EXPECT_EQ(Param(h, SQR_NOTCH, n).at(2), FilterGainWord(-4.0)) << h << " notch " << n;
    }
    EXPECT_EQ(Param(m.sub, SENSITIVITY, WHOLE_LS), std::vector<uint32_t>{LevelWord(-6.0)});
    EXPECT_EQ(Param(m.sub, DELAY, WHOLE_LS), std::vector<uint32_t>{DelayWord(1.0)});
    // The stored roll_off of -4 arrives as the word 2. The signed record value is not sent as it
    // stands.
    EXPECT_EQ(Param(m.sub, ROLL_OFF, 0), std::vector<uint32_t>{2u});
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(Param(m.sub, NOTCH, n).at(2), FilterGainWord(-3.0)) << "notch " << n;

    // The records are what they were, byte for byte.
    ASSERT_EQ(two_way.size(), twoBefore.size());
    // The sizes must match before memcmp runs, because it reads as many records from the copy as
    // the live table has.
    ASSERT_EQ(three_way.size(), threeBefore.size());
    ASSERT_EQ(subi.size(), subBefore.size());
    // Comparing raw bytes also covers the fields that this test does not name.
    EXPECT_EQ(std::memcmp(two_way.data(), twoBefore.data(), sizeof(two) * two_way.size()), 0);
    EXPECT_EQ(std::memcmp(three_way.data(), threeBefore.data(), sizeof(three) * three_way.size()), 0);
    EXPECT_EQ(std::memcmp(subi.data(), subBefore.data(), sizeof(sub) * subi.size()), 0);
}

// ---- Room profile -------------------------------------------------------------------------------

TEST_F(SystemSettings, RoomProfileSetsBothHighShelvesOfEveryOnlineMonitor)
{
    const Mixed m = AddMixed();
    // A two-way that is found and then leaves, to show that the profile goes to online monitors
    // and leaves the others' records alone.
    const int gone = sim.addTwoWay(0x1102, "D512X");
    Discover();
    // Copied while the loudspeaker still has a running ID, since MonitorOf() searches by it. Later
    // the record has to be found by serial number.
    const two goneBefore = *MonitorOf(gone);
    sim->RemoveLoudspeaker(gone);
    int current = 0;
    KVT->CheckOldNodes(current); // noticed offline; its record stays in the setup
    // Drops the frames of the offline check, so that the subwoofer's frame count below starts at
    // the profile.
    sim->ClearFrames();

    int f1 = 2500, f2 = 9000;
    float g1 = -2.0f, g2 = -1.5f;
    KVT->SetRoomProfile(true, 0, f1, g1, f2, g2);
    EXPECT_TRUE(SETUPS_CHANGEDED);
    // The first frequency and gain belong to selector 0x81, the second pair to 0x82. Record and
    // loudspeaker are both checked, because either could be updated without the other.
    for (int h : {m.twoWay, m.dbm1, m.dbm2, m.plain3}) {
        const two& r = *MonitorOf(h);
        EXPECT_EQ(r.hf_shelf_freq[0], 2500);
        EXPECT_EQ(r.hf_shelf_freq[1], 9000);
        EXPECT_FLOAT_EQ(r.hf_shelf_gain[0], -2.0f);
        EXPECT_FLOAT_EQ(r.hf_shelf_gain[1], -1.5f);
        EXPECT_EQ(Param(h, SQR_SHELVE, 0x81).at(2), FilterGainWord(-2.0)) << h;
        EXPECT_EQ(Param(h, SQR_SHELVE, 0x82).at(2), FilterGainWord(-1.5)) << h;
        EXPECT_EQ(Param(h, SQR_SHELVE, 0x81).at(1), 48000u) << "the stored rate";
    }
    const two& goneAfter = two_way[static_cast<std::size_t>(FindTwoWayBySerial(0x1102))];
    // Equal bytes show that neither going offline nor the profile changed the record.
    EXPECT_EQ(std::memcmp(&goneAfter, &goneBefore, sizeof(two)), 0);
    // A profile concerns monitors, so the subwoofer must get no filter frame at all.
    EXPECT_EQ(Count(m.sub, CID_DSP_COEFF), 0);

    // Off: the same frequencies, no gain.
    KVT->SetRoomProfile(false, 0, f1, g1, f2, g2);
    for (int h : {m.twoWay, m.dbm1}) {
        EXPECT_FLOAT_EQ(MonitorOf(h)->hf_shelf_gain[0], 0.0f);
        EXPECT_FLOAT_EQ(MonitorOf(h)->hf_shelf_gain[1], 0.0f);
        EXPECT_EQ(Param(h, SQR_SHELVE, 0x81).at(2), FilterGainWord(0)) << h;
    }

    // A profile that is not a number changes nothing.
    const std::vector<two> before = two_way;
    // One bad gain among valid values must be enough to reject the whole profile. A half-applied
    // one would change the first or second shelf and show in the comparison.
    float bad = std::nanf("");
    KVT->SetRoomProfile(true, 0, f1, bad, f2, g2);
    EXPECT_EQ(std::memcmp(two_way.data(), before.data(), sizeof(two) * before.size()), 0);

    // The tilt is a separate value: it is set and read back on its own and then looked for in the
    // saved system record.
    KVT->SetHFTilt(3);
    int tilt = 0;
    KVT->GetHFTilt(tilt);
    EXPECT_EQ(tilt, 3);
    const SetupImage saved = SaveAndRead("profile");
    EXPECT_EQ(saved.system.hf_tilt, 3);
}

// ---- Models with and without the standby timer ------------------------------------------------------

TEST_F(SystemSettings, ModelsWithAndWithoutTheStandbyTimer)
{
    // A null model means that the case has no loudspeaker of that kind.
    struct Case {
        const char* twoWay;
        const char* threeWay;
        const char* subwoofer;
        bool enabled, without;
    };
    // The two answers are independent: the last case has a three-way with the timer and a
    // subwoofer without it, so both are true. D413X does not count as a model without the timer,
    // unlike D412X and D512X.
    const Case cases[] = {
        {nullptr, "T103X", nullptr, true, false},  {nullptr, "D612X", nullptr, false, true},
        {nullptr, "T105KF", nullptr, false, true}, {"D412X", nullptr, nullptr, false, true},
        {"D512X", nullptr, nullptr, false, true},  {nullptr, nullptr, "S921X", false, true},
        {nullptr, nullptr, "S932X", false, true},  {"D413X", "H37X", nullptr, true, false},
        {nullptr, "H31X", "S931X", true, true},
    };
    for (const Case& c : cases) {
        // Without this the records of earlier cases would still be in the tables and count in the
        // answers.
        ResetEngineState();
        // Adds a record holding just a model name, with no network or running ID, so the answers
        // can depend on nothing but the stored models. The record type is taken from the table
        // passed in, and snprintf cuts a long name to fit with its terminator.
        auto put = [](auto& records, const char* model) {
            auto r = ClearedRecord<typename std::decay_t<decltype(records)>::value_type>();
            std::snprintf(r.model, sizeof r.model, "%s", model);
            records.push_back(r);
        };
        if (c.twoWay)
            put(two_way, c.twoWay);
        if (c.threeWay)
            put(three_way, c.threeWay);
        if (c.subwoofer)
            put(subi, c.subwoofer);
        EXPECT_EQ(KVT->getVyloEnabledMonitorsExists(), c.enabled) << (c.threeWay ? c.threeWay : "-");
        EXPECT_EQ(KVT->getNonVyloNodes(), c.without) << (c.twoWay ? c.twoWay : "") << (c.subwoofer ? c.subwoofer : "");
    }
}

// ---- Standby timer -----------------------------------------------------------------------------

TEST_F(SystemSettings, StandbyTimerIsStoredInEverySupportingThreeWayAndTheSetupSentAgain)
{
    const int a = sim.addThreeWay(0x1201, "T103X");
    const int b = sim.addThreeWay(0x1202, "H31X");
    Discover();
    GiveSettings(*MonitorOf(a), -3.0f, 2.5f, 0);
    GiveSettings(*MonitorOf(b), -1.5f, 1.0f, 0);

    EXPECT_EQ(KVT->setVyloTimer(60), KVT_SYSTEM_SETTING_DONE);
    for (int h : {a, b}) {
        // One recall and one store for each loudspeaker: a second store could write the setup's
        // settings into its memory.
        EXPECT_EQ(sim->GetRecallCount(h), 1) << h;
        EXPECT_EQ(sim->GetStoreCount(h), 1) << h;
        // The memory holds the timer with the settings recalled, not the setup's.
        uint8_t stored[3] = {};
        // The timer is a 24-bit word, high byte first, so 60 stands in the last of the three
        // bytes.
        ASSERT_EQ(sim->GetStoredDspParam(h, DELAY, EXTR_INF_VYLO, stored, 3), 3);
        EXPECT_EQ(stored[0], 0);
        EXPECT_EQ(stored[1], 0);
        EXPECT_EQ(stored[2], 60);
        uint8_t level[3] = {};
        ASSERT_EQ(sim->GetStoredDspParam(h, SENSITIVITY, WHOLE_LS, level, 3), 3);
        // 0x7F is the high byte of full level. Had the setup's level been stored, it would be 0x5A
        // for -3 dB or 0x6B for -1.5 dB.
        EXPECT_EQ(level[0], 0x7F);
    }
    // Afterwards the loudspeakers play the setup's settings again.
    EXPECT_EQ(Param(a, SENSITIVITY, WHOLE_LS), std::vector<uint32_t>{LevelWord(-3.0)});
    EXPECT_EQ(Param(b, SENSITIVITY, WHOLE_LS), std::vector<uint32_t>{LevelWord(-1.5)});
    // Muted for the duration (the level fraction 0 went to all) and unmuted at the end.
    const auto levels = sim.framesWith(CID_VOLUME_FRACTION);
    // Must hold before front() is called, which is undefined on an empty vector.
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front().data(), (Bytes{0, 0, 0}));
    EXPECT_FALSE(MUTED);
    // "Never" goes out as 255.
    EXPECT_EQ(KVT->setVyloTimer(255), KVT_SYSTEM_SETTING_DONE);
    EXPECT_EQ(Param(a, DELAY, EXTR_INF_VYLO), std::vector<uint32_t>{255u});
}

TEST_F(SystemSettings, StandbyTimerReportsModelsWithoutTheFeatureAndSendsThemNothing)
{
    const int s = sim.addSubwoofer(0x1311, "S921X");
    Discover();
    EXPECT_TRUE(KVT->getNonVyloNodes());
    // With a subwoofer alone there is nobody to set, and the result still says "not everywhere"
    // rather than "failed".
    EXPECT_EQ(KVT->setVyloTimer(30), KVT_SYSTEM_SETTING_NOT_EVERYWHERE);
    EXPECT_TRUE(FramesTo(s).empty()) << sim.dump();

    // These five join the subwoofer already on the network, and the second Discover() gives them
    // records.
    const Mixed m = AddMixed();
    Discover();
    EXPECT_EQ(KVT->setVyloTimer(30), KVT_SYSTEM_SETTING_NOT_EVERYWHERE);
    EXPECT_EQ(Param(m.dbm1, DELAY, EXTR_INF_VYLO), std::vector<uint32_t>{30u});
    EXPECT_EQ(Param(m.dbm2, DELAY, EXTR_INF_VYLO), std::vector<uint32_t>{30u});
    // No recall means that the playing settings of these models were not replaced on the way to
    // the others.
    for (int h : {m.twoWay, m.plain3, m.sub})
        EXPECT_EQ(sim->GetRecallCount(h), 0) << h;
}

TEST_F(SystemSettings, StandbyTimerGoesOnAfterALoudspeakerFailsAndAlwaysUnmutes)
{
    const auto [offline, silent, good] = AddOneGone();
    // Stops here if the network was not built as intended, since the handles would then lead to
    // missing records.
    ASSERT_FALSE(HasFailure());
    // The second loudspeaker refuses its recall.
    sim->InjectFaultAt(SIMNET_FAULT_NOCANDO, 1, Rid(silent));

    EXPECT_EQ(KVT->setVyloTimer(120), KVT_SYSTEM_SETTING_FAILED) << sim.dump();
    EXPECT_FALSE(MUTED) << "unmuted after a failure";
    // After a refused recall the loudspeaker still plays the setup's settings, and a store would
    // put those into its memory.
    EXPECT_EQ(sim->GetStoreCount(silent), 0) << sim.dump();
    EXPECT_EQ(Param(good, DELAY, EXTR_INF_VYLO), std::vector<uint32_t>{120u}) << "the next one is set";
    EXPECT_EQ(sim->GetStoreCount(good), 1);

    // Muted before: it stays muted.
    bool muted = false;
    // The user's own mute comes before the timer run, so the unmuting at the end of the run must
    // depend on the state found at its start.
    KVT->ToggleMute(muted);
    ASSERT_TRUE(MUTED);
    KVT->setVyloTimer(30);
    EXPECT_TRUE(MUTED);
}

TEST_F(SystemSettings, StandbyTimerRefusesValuesThatDoNotFitItsByteAndSendsNothingInDemoMode)
{
    sim.addThreeWay(0x1201, "T103X");
    Discover();
    // -1 and 256 are the nearest values outside one byte. 255 is allowed and tested above.
    for (int timer : {-1, 256, 100000}) {
        EXPECT_EQ(KVT->setVyloTimer(timer), KVT_SYSTEM_SETTING_REFUSED) << timer;
        EXPECT_FALSE(MUTED);
    }
    DEMO_MODE.store(true);
    EXPECT_EQ(KVT->setVyloTimer(30), KVT_SYSTEM_SETTING_DONE);
    // The log was not cleared after the refused values, so a count of 0 covers them as well as the
    // demo-mode call.
    EXPECT_EQ(sim->FrameCount(), 0) << sim.dump();
}

// ---- Extra gain ---------------------------------------------------------------------------------

TEST_F(SystemSettings, ExtraGainGoesToEverySupportingThreeWayAndIsKeptInTheSetup)
{
    const Mixed m = AddMixed();
    Discover();
    // The supporting three-ways are set all the same; the result reports that the mixed network
    // also has models without the feature.
    EXPECT_EQ(KVT->setExtraGainForSystem(12), KVT_SYSTEM_SETTING_NOT_EVERYWHERE);
    EXPECT_EQ(ThreeWayOf(m.dbm1)->extra_gain, 12);
    EXPECT_EQ(ThreeWayOf(m.dbm2)->extra_gain, 12);
    EXPECT_EQ(ThreeWayOf(m.plain3)->extra_gain, 0);
    // The loudspeaker gets the number of 6 dB steps, 12 / 6 = 2, while the record keeps the
    // decibels.
    EXPECT_EQ(Param(m.dbm1, SENSITIVITY, EXTRA_GAIN), std::vector<uint32_t>{2u});
    EXPECT_EQ(Param(m.dbm2, SENSITIVITY, EXTRA_GAIN), std::vector<uint32_t>{2u});
    EXPECT_EQ(sim->GetDspWriteCount(m.plain3, SENSITIVITY, EXTRA_GAIN), 0);

    const SetupImage saved = SaveAndRead("extra");
    ASSERT_EQ(saved.three_ways.size(), 3u);
    // Goes by the model name, so the test does not depend on the order of the records in the file.
    for (const three& t : saved.three_ways)
        EXPECT_EQ(t.extra_gain, std::string(t.model) == "D612X" ? 0 : 12) << t.model;

    // getExtraGain() answers for the loudspeaker that CURRENT_ID names. The start value -1 and,
    // for the second call, the 12 left in gain differ from what is expected, so both calls must
    // write it.
    CURRENT_ID = Rid(m.dbm1);
    int gain = -1;
    KVT->getExtraGain(gain);
    EXPECT_EQ(gain, 12);
    CURRENT_ID = Rid(m.plain3);
    KVT->getExtraGain(gain);
    EXPECT_EQ(gain, 0);
}

TEST_F(SystemSettings, ExtraGainTakesOnly0To18InSixDecibelSteps)
{
    const int a = sim.addThreeWay(0x1201, "T103X");
    Discover();
    // Written straight into the record, so that a refused value which still reset or replaced it
    // would be seen.
    ThreeWayOf(a)->extra_gain = 6;
    // -6 and 24 are whole steps outside the range, 1, 5, 7 and 13 lie between steps, and 1000 is
    // far too large.
    for (int gain : {-6, 1, 5, 7, 13, 24, 1000}) {
        SETUPS_CHANGEDED = false;
        EXPECT_EQ(KVT->setExtraGainForSystem(gain), KVT_SYSTEM_SETTING_REFUSED) << gain;
        EXPECT_EQ(ThreeWayOf(a)->extra_gain, 6) << gain;
        EXPECT_FALSE(SETUPS_CHANGEDED);
    }
    EXPECT_EQ(sim->FrameCount(), 0);
    for (int gain : {0, 6, 12, 18}) {
        EXPECT_EQ(KVT->setExtraGainForSystem(gain), KVT_SYSTEM_SETTING_DONE) << gain;
        // The four values go out as the words 0, 1, 2 and 3.
        EXPECT_EQ(Param(a, SENSITIVITY, EXTRA_GAIN), std::vector<uint32_t>{static_cast<uint32_t>(gain / 6)});
    }
}

TEST_F(SystemSettings, ExtraGainGoesOnAfterALoudspeakerFails)
{
    const auto [offline, silent, good] = AddOneGone();
    ASSERT_FALSE(HasFailure());
    // Here the second loudspeaker stays silent instead of refusing, so the engine must get past a
    // missing answer.
    sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER, 1, Rid(silent));

    EXPECT_EQ(KVT->setExtraGainForSystem(18), KVT_SYSTEM_SETTING_FAILED);
    // 18 / 6 = 3 reaches the loudspeaker after the silent one. The records are filled whether or
    // not the sending succeeds.
    EXPECT_EQ(Param(good, SENSITIVITY, EXTRA_GAIN), std::vector<uint32_t>{3u});
    // Every record holds the value, the offline one too.
    for (const three& t : three_way)
        EXPECT_EQ(t.extra_gain, 18) << t.model;
}

TEST_F(SystemSettings, ExtraGainOfTheLoudspeakerBeingEdited)
{
    const int dbm = sim.addThreeWay(0x1201, "T103X");
    const int plain = sim.addThreeWay(0x1202, "D612X");
    Discover();

    // Selects the loudspeaker being edited, to which setExtraGain() sends; its edit record is
    // acu_3.
    CURRENT_ID = Rid(dbm);
    bool changed = false, changed2 = false;
    EXPECT_EQ(KVT->setExtraGain(6, changed, changed2), 0);
    EXPECT_EQ(acu_3.extra_gain, 6);
    EXPECT_EQ(KVT->GetAcuExtraGain(), 6);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(changed2);
    EXPECT_EQ(ACOUSTIC_SETUP_CHANGED, 1);
    EXPECT_EQ(Param(dbm, SENSITIVITY, EXTRA_GAIN), std::vector<uint32_t>{1u});
    EXPECT_EQ(ThreeWayOf(dbm)->extra_gain, 0) << "only the edit record";

    // While a file fills the window: stored, not sent, nothing marked.
    ACOUSTIC_SETUP_LOAD = 1;
    // Clears the marks of the edit above, so that finding them still clear shows that loading sets
    // none.
    ACOUSTIC_SETUP_CHANGED = 0;
    changed = changed2 = false;
    EXPECT_EQ(KVT->setExtraGain(18, changed, changed2), 0);
    EXPECT_EQ(acu_3.extra_gain, 18);
    EXPECT_FALSE(changed);
    EXPECT_EQ(ACOUSTIC_SETUP_CHANGED, 0);
    // Still the word of the earlier 6 dB; 18 dB would have been 3.
    EXPECT_EQ(Param(dbm, SENSITIVITY, EXTRA_GAIN), std::vector<uint32_t>{1u});
    ACOUSTIC_SETUP_LOAD = 0;

    // A value without a step is refused.
    EXPECT_EQ(KVT->setExtraGain(9, changed, changed2), KVT_SYSTEM_SETTING_REFUSED);
    EXPECT_EQ(acu_3.extra_gain, 18);

    // A model without the feature: nothing.
    CURRENT_ID = Rid(plain);
    changed = false;
    // Returns 0 and not "refused": 12 is a valid gain, and the call simply has no effect on this
    // model.
    EXPECT_EQ(KVT->setExtraGain(12, changed, changed2), 0);
    EXPECT_FALSE(changed);
    EXPECT_EQ(acu_3.extra_gain, 18);
    // Gives 0 although acu_3 still holds 18, because the answer also depends on the model of the
    // current loudspeaker.
    EXPECT_EQ(KVT->GetAcuExtraGain(), 0);
    EXPECT_EQ(Count(plain, CID_DSP_COEFF), 0);
}

// ---- Unsupported models -----------------------------------------------------------------------

TEST_F(SystemSettings, UnsupportedModelsAreListedInTheOrderSeen)
{
    char text[KVT_NON_SUPPORTED_TEXT_SIZE];
    // The text is set to an empty string even when the answer is false, so a caller may print it
    // without looking at the result.
    EXPECT_FALSE(KVT->getNonSupportedModelExists(text));
    EXPECT_STREQ(text, "");

    // Both ways of being unsupported: a device of another kind, and a two-way with an unknown
    // model name. X100Z is there twice to test that it is listed once, and D412X must not appear.
    sim.add(SIMNET_OTHER, 0x1401, "X100Z");
    sim.addTwoWay(0x1402, "Z999Q");
    sim.addTwoWay(0x1403, "D412X");
    sim.add(SIMNET_OTHER, 0x1404, "X100Z");
    Discover();
    EXPECT_TRUE(KVT->getNonSupportedModelExists(text));
    // Race order decides which came first; both appear once, each followed by a blank.
    const std::string listed = text;
    EXPECT_TRUE(listed == "X100Z Z999Q " || listed == "Z999Q X100Z ") << listed;
}

TEST_F(SystemSettings, TheLongestUnsupportedModelListFitsTheStatedBuffer)
{
    // The number stands near the front of the name, so the names still differ after they are cut
    // and none is dropped as a duplicate.
    for (int i = 0; i < 12; ++i) {
        char model[32];
        std::snprintf(model, sizeof model, "MODEL%02d-ABCDEFGHIJKLMNOP", i); // longer than a slot
        KVT->addToNonSupportedModelsList(model);
    }
    // Names offered beyond the maximum are ignored, which leaves the list full for the length
    // check below.
    ASSERT_EQ(non_supported_models_count, NON_SUPPORTED_MODELS_MAX);
    // The 16 extra bytes are a guard area: their '#' must survive, which shows that the text ends
    // within the stated size.
    std::array<char, KVT_NON_SUPPORTED_TEXT_SIZE + 16> buffer;
    buffer.fill('#');
    EXPECT_TRUE(KVT->getNonSupportedModelExists(buffer.data()));
    const std::size_t n = std::strlen(buffer.data());
    // The longest text fills the stated size exactly, with its terminating zero in the last byte.
    EXPECT_EQ(n, KVT_NON_SUPPORTED_TEXT_SIZE - 1);
    for (std::size_t i = KVT_NON_SUPPORTED_TEXT_SIZE; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], '#') << "written past the stated size at " << i;
    // A name is cut to 19 characters, and with the blank after it each entry takes 20.
    EXPECT_EQ(std::string(buffer.data(), 20), "MODEL00-ABCDEFGHIJK ");
}

} // namespace
