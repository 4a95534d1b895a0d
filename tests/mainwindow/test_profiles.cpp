// Room profiles, the standby timer and the extra gain from the Setup menu on the simulated network:
// a profile's shelves reach every monitor (with or without the setup's password) and its item is
// checked; an unusable profile asks nothing and sends nothing; the profile off clears the marks
// and the gains; the standby and extra-gain items reach the loudspeakers that have them and say
// so, or say which loudspeaker was not reached. "Profile.plist" is read as the file says, and a
// damaged one counts as missing.
#include "CQuKPasswordWindowOld.h"
#include "MainMenu.h"
#include "RoomProfiles.h"
#include "SavingFixture.h"
#include "SupportFolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using kvt_testing::WaitUntil;
namespace fs = std::filesystem;

namespace {

// The command byte by which dspFrames() picks the DSP frames out of the recorded traffic.
constexpr uint8_t kDspCommand = 0x10;
// Each parameter is found by a type and a selector; the two high-frequency shelves share one type
// and differ in the selector.
constexpr int kShelf = 0x06, kHfShelf1 = 0x81, kHfShelf2 = 0x82;
constexpr int kDelay = 0x02, kStandbySelector = 0x85;
constexpr int kSensitivity = 0x01, kExtraGainSelector = 0xFF;
// Set as the setup's password and typed into the password window, so both have to come from this
// one constant.
constexpr const char* kSecret = "Rosewood 7";

// The bytes in threes, highest first: 0x12, 0x34, 0x56 become 0x123456. One or two bytes left over
// at the end are dropped, and no bytes give no words.
std::vector<uint32_t> Words(const std::vector<uint8_t>& b)
{
    std::vector<uint32_t> w;
    for (std::size_t i = 0; i + 2 < b.size(); i += 3)
        w.push_back(static_cast<uint32_t>(b[i]) << 16 | static_cast<uint32_t>(b[i + 1]) << 8 | b[i + 2]);
    return w;
}
// The filters' gain word of `dB`, worked out from the loudspeakers' encoding (half scale).
uint32_t GainWord(double dB) { return static_cast<uint32_t>(std::trunc(std::pow(10.0, dB / 20.0) * 0.5 * 8388607.0)); }

// A shelf's corner frequency from its words (first-order all-pass coefficient a = (t - 1) / (t + 1)
// with t = tan(pi f / rate), as a signed 24-bit fraction; the rate in the second word).
double CornerHz(const std::vector<uint32_t>& words)
{
    // Shifted up and back to carry the sign of the 24-bit number into the 32 bits: 0xFFFFFF
    // becomes -1. Without this a negative coefficient would read as a large positive one.
    const int32_t raw = static_cast<int32_t>(words[0] << 8) >> 8;
    const double a = raw / 8388607.0, rate = words[1];
    // The formula above solved for the frequency: t = (1 + a) / (1 - a), then f = atan(t) * rate /
    // pi. For a = 0, t is 1 and the corner is a quarter of the rate, 12000 Hz at 48000.
    return std::atan((1.0 + a) / (1.0 - a)) * rate / 3.14159265358979323846;
}

// One file for all cases: profile 1 has no gains and an escaped "&" in its name, profile 2 is
// complete with its gains in tenths of a decibel (-25 is -2.5 dB), 3 and 5 are missing, and 4 has
// a text where the integer F1 belongs.
const char* kProfiles = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>PROFILE1</key><dict><key>Name</key><string>Rock &amp; Roll</string><key>F1</key><integer>3000</integer>
  <key>F2</key><integer>10000</integer></dict>
<key>PROFILE2</key><dict><key>Name</key><string>Studio</string><key>F1</key><integer>1500</integer>
  <key>G1</key><integer>-25</integer><key>F2</key><integer>9000</integer><key>G2</key><integer>30</integer></dict>
<key>PROFILE4</key><dict><key>Name</key><string>Broken</string><key>F1</key><string>abc</string>
  <key>F2</key><integer>9000</integer></dict>
</dict></plist>)";

class ProfilesTest : public SavingTest {
protected:
    // Two two-ways and two three-ways of models with the standby timer and extra gain, loaded through the File
    // menu's load (so the Setup menu follows the setup).
    CQuKSystemController* open(const char* twoWayModel = "D413X")
    {
        // The profiles are written before the main controller is made, so they are in place
        // whenever it reads them.
        const fs::path folder = CalibrationSupportFolder();
        fs::create_directories(folder);
        std::ofstream(folder / "Profile.plist") << kProfiles;
        // The order counts: the tests take the three-ways as studio[2] and studio[3].
        studio = {sim.addTwoWay(0x2001, twoWayModel), sim.addTwoWay(0x2002, twoWayModel),
                  sim.addThreeWay(0x3101, "T103X"), sim.addThreeWay(0x3102, "H31X")};
        main = std::make_unique<CQuKMainController>();
        startEngine();
        {
            // The setup holds this network's loudspeakers only (none of an earlier test's).
            EngineLock lock;
            // Both calls run under one lock, so nothing else can use the engine between the
            // emptied setup and the search that fills it.
            CEngineAPI::StartNewWizard();
            CEngineAPI::CheckNewNodes();
        }
        file = saveSetup("Profiles");
        // Made before the load, so the signal cannot be missed; once it has come, the menu shows
        // the loaded setup.
        QSignalSpy shown(main.get(), &CQuKMainController::setupSettingsShown);
        main->loadSetup(QString::fromStdString(file.string()));
        EXPECT_TRUE(WaitUntil([&] { return shown.count() == 1; }, 20000));
        // Null when the shared controller is of another type.
        return qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    }
    QAction* item(MenuItem which) const { return main->mainMenu()->action(which); }
    // Waits for the alert with this key and answers it with its default button. False when the
    // alert does not come, has no such button or does not go away in time.
    bool dismiss(const QString& key)
    {
        QMessageBox* box = nullptr;
        // The standby timer reaches each loudspeaker in turn, with a pause for each.
        if (!WaitUntil([&] { return (box = alert(key)) != nullptr; }, 30000))
            return false;
        // The button is known by its object name, so the test does not depend on the language of
        // its text.
        for (QAbstractButton* b : box->buttons())
            if (b->objectName() == QLatin1String("defaultButton")) {
                QPointer<QMessageBox> guard(box); // an alert goes once answered
                b->click();
                // Returns from within the loop, because the click may delete the box together with
                // its buttons.
                return WaitUntil([&] { return !guard || !guard->isVisible(); }, 30000);
            }
        return false;
    }
    std::vector<uint32_t> param(int h, int type, int selector) const { return Words(sim.dspParam(h, type, selector)); }
    size_t dspFrames() const
    {
        // Waits until the network is quiet, so that frames still under way are counted and two
        // counts can be compared.
        sim->WaitIdle(1000);
        return sim.framesWith(kDspCommand).size();
    }
    static int tilt()
    {
        EngineLock lock;
        // A value that no test expects, so a call that fills in nothing is noticed.
        int value = -1;
        CEngineAPI::GetHFTilt(value);
        return value;
    }
    // The first entry is the submenu's own item, so the entry at index n belongs to profile n.
    std::vector<bool> marks() const
    {
        std::vector<bool> on;
        for (MenuItem m : {MenuItem::ProfileMain, MenuItem::Profile1, MenuItem::Profile2, MenuItem::Profile3,
                           MenuItem::Profile4, MenuItem::Profile5})
            on.push_back(item(m)->isChecked());
        return on;
    }
    // Every monitor's two high-frequency shelves: frequency and gain words.
    void expectShelves(int f1, double g1, int f2, double g2)
    {
        sim->WaitIdle(1000);
        for (int h : studio) {
            SCOPED_TRACE(h);
            const std::vector<uint32_t> first = param(h, kShelf, kHfShelf1), second = param(h, kShelf, kHfShelf2);
            // Assertions, because the words at index 1 and 2 are read right below.
            ASSERT_GE(first.size(), 3u); // frequency, rate, gain ...
            ASSERT_GE(second.size(), 3u);
            // The coefficient is rounded to 24 bits, so the frequency worked back from it is only
            // near the one asked for.
            EXPECT_NEAR(CornerHz(first), f1, 1.0);
            // The gain is compared to the last bit; 0 dB is half of 8388607, cut to 4194303.
            EXPECT_EQ(first[2], GainWord(g1));
            EXPECT_NEAR(CornerHz(second), f2, 1.0);
            EXPECT_EQ(second[2], GainWord(g2));
        }
    }
};

TEST_F(ProfilesTest, AProfileReachesEveryMonitorAndIsCheckedWithOrWithoutAPassword)
{
    CQuKSystemController* c = open("D412X");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(item(MenuItem::Profile2)->text(), "Studio");
    EXPECT_EQ(item(MenuItem::Profile1)->text(), "Rock && Roll") << "the file's text, no mnemonic";
    EXPECT_EQ(item(MenuItem::Profile3)->text(), qtTrId("Menu_Profile3")) << "no entry: the menu's own title";
    // Reports the end of a profile's sending; its first argument says whether it succeeded.
    QSignalSpy done(main.get(), &CQuKMainController::roomProfileDone);

    // Both passes use the same window and setup. The first ends with the profile off, so the
    // second starts without marks too.
    for (bool password : {false, true}) {
        SCOPED_TRACE(password ? "with a password" : "without a password");
        if (password) {
            // Held only to the end of this block, so the engine is free again when the menu item
            // is triggered.
            EngineLock lock;
            // A copy, as the call is given a writable buffer and the constant is not one.
            std::string secret = kSecret;
            CEngineAPI::SetPassWord(secret.data());
        }
        const size_t frames = dspFrames();
        item(MenuItem::Profile2)->trigger();
        if (password) {
            CQuKPasswordWindowOld* w = main->oldPasswordWindow();
            ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }));
            EXPECT_EQ(dspFrames(), frames) << "nothing sent before the password";
            QTest::keyClicks(w->passwordField(), kSecret);
            QTest::mouseClick(w->okButton(), Qt::LeftButton);
        }
        // The question is still open at this point; the marks may follow only after the
        // loudspeakers have the profile.
        EXPECT_EQ(marks(), std::vector<bool>(6, false)) << "no mark before it is sent";
        // The first alert is the question that starts the sending, the second one below reports
        // that it is done.
        ASSERT_TRUE(dismiss("SetTilt"));
        ASSERT_TRUE(WaitUntil([&] { return done.count() > 0; }));
        EXPECT_TRUE(done.takeLast().at(0).toBool());
        ASSERT_TRUE(dismiss("Set2Tilt"));
        expectShelves(1500, -2.5, 9000, 3.0);
        // The submenu's item and profile 2.
        EXPECT_EQ(marks(), (std::vector<bool>{true, false, true, false, false, false})) << "the chosen one";
        // The engine keeps the number of the chosen profile, with 0 for none.
        EXPECT_EQ(tilt(), 2);
        EXPECT_TRUE(c->isSaveNeeded());

        // Off: nothing checked, tilt 0, the gains 0 dB.
        item(MenuItem::ProfileOff)->trigger();
        if (password) {
            CQuKPasswordWindowOld* w = main->oldPasswordWindow();
            ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }));
            QTest::keyClicks(w->passwordField(), kSecret);
            QTest::mouseClick(w->okButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(dismiss("RemoveTilt"));
        ASSERT_TRUE(dismiss("Remove2Tilt"));
        // Off does not leave the profile's corners in place: the shelves go to 2000 and 8000 Hz,
        // and at 0 dB they change nothing.
        expectShelves(2000, 0.0, 8000, 0.0);
        EXPECT_EQ(marks(), std::vector<bool>(6, false));
        EXPECT_EQ(tilt(), 0);
    }
}

TEST_F(ProfilesTest, AnUnusableProfileAsksNothingAndSendsNothing)
{
    open();
    QSignalSpy done(main.get(), &CQuKMainController::roomProfileDone);
    for (MenuItem unusable : {MenuItem::Profile3, MenuItem::Profile4}) { // missing; "F1" not an integer
        const size_t frames = dspFrames();
        item(unusable)->trigger();
        ASSERT_TRUE(WaitUntil([&] { return done.count() > 0; }));
        // Takes the signal out of the spy, so that the next pass waits for its own.
        EXPECT_FALSE(done.takeLast().at(0).toBool());
        // Keeps the event loop running for a moment, so that a question that came late would still
        // be seen.
        QTest::qWait(50);
        EXPECT_EQ(alert("SetTilt"), nullptr) << "no question";
        EXPECT_EQ(dspFrames(), frames) << "no shelf frames";
        EXPECT_EQ(marks(), std::vector<bool>(6, false)) << "nothing checked";
        EXPECT_EQ(tilt(), 0) << "no number stored";
    }
}

TEST_F(ProfilesTest, StandbyAndExtraGainReachTheLoudspeakersThatHaveThemAndSaySo)
{
    open();
    // Only these two are looked at below; the two-ways are on the network but their values are not
    // checked.
    const std::vector<int> threeWays = {studio[2], studio[3]};
    ASSERT_TRUE(item(MenuItem::SleepNever)->isEnabled()) << "the setup has loudspeakers with the timer";
    QSignalSpy shown(main.get(), &CQuKMainController::systemSettingShown);
    // The stored value is the time in minutes, with 255 for never; 240, the longest time, still
    // fits into one byte.
    const std::vector<std::pair<MenuItem, int>> standby = {
        {MenuItem::SleepHalfHour, 30},   {MenuItem::SleepOneHour, 60},   {MenuItem::SleepTwoHour, 120},
        {MenuItem::SleepThreeHour, 180}, {MenuItem::SleepFourHour, 240}, {MenuItem::SleepNever, 255}};
    for (const auto& [which, minutes] : standby) {
        SCOPED_TRACE(minutes);
        // Brings the items up to date with the setup before one of them is used.
        main->mainMenu()->validate();
        ASSERT_TRUE(item(which)->isEnabled());
        item(which)->trigger();
        ASSERT_TRUE(dismiss("VyloSet"));
        for (int h : threeWays) {
            uint8_t stored[3] = {};
            ASSERT_EQ(sim->GetStoredDspParam(h, kDelay, kStandbySelector, stored, 3), 3);
            // The value is three bytes long with the highest first, so the minutes are in the last
            // one.
            EXPECT_EQ(stored[2], minutes);
        }
    }
    // The loudspeaker gets the number of 6 dB steps: 18 dB is sent as 3. The list ends with 0 dB,
    // so the 1 expected after the loudspeaker's removal can only come from that later choice.
    const std::vector<std::pair<MenuItem, int>> gains = {
        {MenuItem::ExtraGain6, 6}, {MenuItem::ExtraGain12, 12}, {MenuItem::ExtraGain18, 18}, {MenuItem::ExtraGain0, 0}};
    for (const auto& [which, dB] : gains) {
        SCOPED_TRACE(dB);
        main->mainMenu()->validate();
        item(which)->trigger();
        ASSERT_TRUE(dismiss("ExtraGainSet"));
        for (int h : threeWays)
            EXPECT_EQ(param(h, kSensitivity, kExtraGainSelector), std::vector<uint32_t>{static_cast<uint32_t>(dB / 6)});
    }
    // One message for each choice: six standby times and four gains.
    EXPECT_EQ(shown.count(), 10);

    // A loudspeaker of the setup gone silent: only the "not reached" message.
    sim->RemoveLoudspeaker(threeWays[0]);
    main->mainMenu()->validate();
    item(MenuItem::SleepOneHour)->trigger();
    ASSERT_TRUE(dismiss("VyloOffline"));
    EXPECT_EQ(alert("VyloSet"), nullptr);
    main->mainMenu()->validate();
    item(MenuItem::ExtraGain6)->trigger();
    ASSERT_TRUE(dismiss("ExtraGainOffline"));
    // The one that still answers gets the new gain all the same: 6 dB is one step.
    EXPECT_EQ(param(threeWays[1], kSensitivity, kExtraGainSelector), std::vector<uint32_t>{1u});
}

TEST(RoomProfileFile, ReadAsTheFileSaysAndDamagedCountsAsMissing)
{
    // Gives the parser its bytes straight from the text, so no file is needed; the second argument
    // is only a label for the source.
    auto parse = [](const std::string& text) {
        return ParseRoomProfiles(std::vector<uint8_t>(text.begin(), text.end()), "test");
    };
    const auto good = parse(kProfiles);
    ASSERT_TRUE(good);
    // The list counts from 0, so PROFILE2 is at index 1.
    const RoomProfile& studio = (*good)[1];
    EXPECT_TRUE(studio.usable);
    EXPECT_EQ(studio.name, "Studio");
    EXPECT_EQ(studio.f1, 1500);
    EXPECT_FLOAT_EQ(studio.g1, -2.5f) << "tenths of a dB";
    EXPECT_EQ(studio.f2, 9000);
    EXPECT_FLOAT_EQ(studio.g2, 3.0f);
    // The gains may be left out, unlike the two frequencies.
    EXPECT_TRUE((*good)[0].usable) << "missing gains read 0 dB";
    EXPECT_FLOAT_EQ((*good)[0].g1, 0.0f);
    EXPECT_FALSE((*good)[2].usable) << "missing";
    EXPECT_FALSE((*good)[3].usable) << "F1 not an integer";

    // True only when the file parses and its first profile is usable. The first call below
    // succeeds, so the wrapper around the entry is itself in order and the refusals come from the
    // entry.
    auto one = [&](const std::string& entry) {
        const auto p =
            parse("<plist version=\"1.0\"><dict><key>PROFILE1</key><dict>" + entry + "</dict></dict></plist>");
        return p && (*p)[0].usable;
    };
    EXPECT_TRUE(one("<key>F1</key><integer>100</integer><key>F2</key><integer>200</integer>"));
    EXPECT_FALSE(one("<key>F1</key><integer>0</integer><key>F2</key><integer>200</integer>")) << "not positive";
    EXPECT_FALSE(one("<key>F1</key><integer>-5</integer><key>F2</key><integer>200</integer>"));
    EXPECT_FALSE(one("<key>F1</key><integer>100</integer>")) << "F2 missing";
    // A gain may be missing, but one that is there must be an integer; it is not quietly read as 0
    // dB.
    EXPECT_FALSE(one("<key>F1</key><integer>100</integer><key>F2</key><integer>200</integer>"
                     "<key>G1</key><string>-3</string>"))
        << "a gain of the wrong type";
    // A real number is refused and not rounded.
    EXPECT_FALSE(one("<key>F1</key><real>100.5</real><key>F2</key><integer>200</integer>"));

    // Here the whole file gives no result, while a bad entry above only makes its own profile
    // unusable.
    EXPECT_FALSE(parse("not a property list"));
    EXPECT_FALSE(parse("<plist version=\"1.0\"><array><integer>1</integer></array></plist>")) << "root not a dict";
    EXPECT_FALSE(parse(""));
}

TEST(RoomProfileFile, TheShippedFileIsCopiedInOnlyWhenTheUsersFolderHasNone)
{
    // The process id keeps runs at the same time apart; what an earlier run with the same id left
    // behind is removed first.
    const fs::path root = fs::path(::testing::TempDir()) / ("kvt-profiles-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path user = root / "user", shipped = root / "shipped";
    fs::create_directories(shipped);
    std::ofstream(shipped / "profile.plist") << kProfiles; // either spelling is read
    // No user folder: nothing is made, nothing read.
    EXPECT_FALSE(ReadRoomProfiles(user, shipped).found);
    // The user's folder is not made just to hold the copy.
    EXPECT_FALSE(fs::exists(user));
    fs::create_directories(user);
    RoomProfilesFile read = ReadRoomProfiles(user, shipped);
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.profiles[1].name, "Studio");
    // The copy always gets the capital spelling, whichever one the shipped file has.
    EXPECT_TRUE(fs::exists(user / "Profile.plist"));
    // The user's own file stays the user's.
    std::ofstream(user / "Profile.plist", std::ios::trunc) << "damaged";
    // A damaged file counts as not found, yet the shipped one does not take its place.
    EXPECT_FALSE(ReadRoomProfiles(user, shipped).found);
    std::ifstream in(user / "Profile.plist");
    // The content must still be the damaged text, so the read has neither mended nor replaced the
    // file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "damaged");
    fs::remove_all(root);
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
