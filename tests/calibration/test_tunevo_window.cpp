// The calibration window on the simulated network (two monitors and a subwoofer, digital), its
// recordings from ALSA's file plug-in fed prepared frames: one whole pass (the walk, the level
// rule's corrections, the frames each loudspeaker got, the files written byte for byte), the
// microphone serial's cases, the background noise stopping a pass, closing mid-pass, help page 34
// on every tab, and the grabs of both tabs.
#include "CQuKMainController.h"
#include "CQuKRealResponseController.h"
#include "CQuKRealResponseView.h"
#include "CQuKStereoEqController.h"
#include "CQuKTunevoController.h"
#include "CQuKTunevoWindow.h"
#include "CalibrationPaths.h"
#include "CurveFiles.h"
#include "DialogAnswerer.h"
#include "MainWindowFixture.h"
#include "OptimisationStage.h"
#include "PreparedRecordings.h"
#include "Registry.h"
#include "RoomResponse.h"
#include "Screens.h"
#include "SupportFolder.h"
#include "SupportFolderRefresh.h"
#include "ui_CQuKRealResponseWindow.h"
#include "ui_CQuKStereoEqWindow.h"
#include "ui_CQuKTunevoWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

using kvt_testing::WaitUntil;
using namespace calibration;
namespace fs = std::filesystem;

namespace {

// What the tests look for in the simulated frames: a sweep is a frame of command 0x05 whose first
// data byte is 5, and soloing a loudspeaker is a frame of command 0x2B whose first data byte is
// 12.
constexpr uint8_t kTestSignals = 0x05;
constexpr uint8_t kSweep = 5;
constexpr uint8_t kGroup = 0x2B;
constexpr uint8_t kAttention = 12;

// Reads without translating line ends, since the tests compare byte for byte. A missing file reads
// as an empty string, so absence is checked with `fs::exists`.
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the folders on the way and replaces an existing file. The temporary stream closes with
// the statement, so the content is complete on return and a script written this way can be started
// at once.
void Write(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Shared by all tests of this window: `openOnStudio` puts the network, the setup and the support
// files in place, the test queues its recordings on `device`, and a click on the primary button
// starts the pass. Each recording the pass makes takes the next queued one, so the queue has to
// list them in the order of the walk, repeats included.
class TunevoWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        device = std::make_unique<caltest::FileCaptureDevice>((kvt_testing::AppTestRoot()).string());
        support = CalibrationSupportFolder();
        fs::create_directories(support);
        // These lengths match the frames made by `Quiet` (0.3 s) and `Sweep` (1 s); change them
        // together.
        timings.noiseSeconds = 0.3f;
        timings.sweepSeconds = 1.0f;
        timings.beforeRecording = [this](int) { device->next(); };
    }
    void TearDown() override
    {
        // Closing goes first so that no pass is still using `device` or the support folder when
        // the fixture is taken apart.
        if (auto* c = qobject_cast<CQuKTunevoController*>(GetSharedTunevoController())) {
            c->closeWindow();
            WaitUntil([] { return GetSharedTunevoController() == nullptr; });
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
    }

    // Two monitors and a subwoofer, digital; the setup "Studio" loaded; the microphone files of the
    // default microphone and of 123456, and a stored input calibration for the file device.
    CQuKTunevoController* openOnStudio(const std::string& lastMic = "0")
    {
        sub = sim.addSubwoofer(0x1001);
        left = sim.addThreeWay(0x2001, "T101X");
        right = sim.addTwoWay(0x2002);
        startEngine();
        {
            // The lock is held just for this call and released before the setup is saved and
            // loaded, which need the engine themselves.
            EngineLock lock;
            CEngineAPI::ChangeSignalType(false); // digital
        }
        loadSetup(saveSetup("Studio"));
        // A microphone's file name carries its serial with six digits, so the default microphone,
        // serial 0, is looked up as 000000.
        Write(support / "Microphones" / "VarteloD400X000000.txt", "default microphone\n");
        Write(support / "Microphones" / "VarteloD400X123456.txt", "microphone 123456\n");
        Write(support / kLastMicFile, lastMic);
        // With these two files present the pass skips the input search and the loop-back run. The
        // test of a first calibration removes both to get them.
        Write(support / kLoopbackFile, "1\n0\ndefault\n1");
        Write(support / kSystemLoopbackFile, "stored");
        CQuKTunevoController* c = OpenCalibrationWindow(false);
        EXPECT_EQ(GetSharedTunevoController(), c);
        QSignalSpy ready(c, &CQuKTunevoController::windowReady);
        EXPECT_TRUE(WaitUntil([&] { return ready.count() > 0; }, 10000));
        // Has to be repeated after any later change to `timings`, and before the pass is started.
        c->setPassTimings(timings);
        return c;
    }
    static Ui::CQuKTunevoWindow* ui(CQuKTunevoController* c) { return c->window()->ui(); }
    // A peak of 0.01 is -40 dB, far below the limit; the noise test uses 0.3, about -10.5 dB, to
    // go over it.
    static std::vector<int16_t> Quiet() { return caltest::NoiseFrames(0.01, 0.3); }
    // The tests keep the first amplitude at 0.8 and steer the level rule with the second: 0.25 is
    // accepted, 0.1 is too quiet and 0.9 too loud, and both of these make the pass repeat the
    // loudspeaker's sweep.
    static std::vector<int16_t> Sweep(double p, double s) { return caltest::SweepFrames(p, s, 1.0); }

    std::unique_ptr<caltest::FileCaptureDevice> device;
    fs::path support;
    PassTimings timings;
    DialogAnswerer answers;
    // Simulator handles; their serials appear in file names in decimal: 0x1001 is 4097, 0x2001 is
    // 8193 and 0x2002 is 8194.
    int sub = 0, left = 0, right = 0;
};

TEST_F(TunevoWindowTest, OnePassMeasuresSubwooferThenMonitorsAndWritesTheDescription)
{
    CQuKTunevoController* c = openOnStudio();
    ASSERT_TRUE(ui(c)->mPrimaryButton->isEnabled()) << c->logText().toStdString();
    EXPECT_EQ(ui(c)->mSoundCardName->text(), "default");
    EXPECT_FALSE(ui(c)->mCalculateButton->isEnabled());
    EXPECT_FALSE(ui(c)->mFinishButton->isEnabled());
    EXPECT_TRUE(ui(c)->mCancelButton->isEnabled()) << "the calibration can be ended at any time";

    // The subwoofer 14 dB too quiet, then right; the first monitor right at -20 again; the second
    // too loud (its level 6 dB down), then right.
    device->queue({Quiet(), Sweep(0.8, 0.1), Sweep(0.8, 0.25), Sweep(0.8, 0.25), Sweep(0.8, 0.9), Sweep(0.8, 0.25)});
    // The simulator keeps its frames from the start, so the count taken here limits the search
    // below to this pass.
    const int framesBefore = sim->FrameCount();
    QSignalSpy ended(c, &CQuKTunevoController::passEnded);
    QTest::mouseClick(ui(c)->mPrimaryButton, Qt::LeftButton);
    EXPECT_FALSE(ui(c)->mPrimaryButton->isEnabled());
    EXPECT_FALSE(ui(c)->mPointMulti->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 60000)) << c->logText().toStdString();
    EXPECT_EQ(ended[0][0].toInt(), static_cast<int>(PassEnd::AllMeasured)) << c->logText().toStdString();

    // The walk: the subwoofer first, then the monitors by running ID; each sweep soloed.
    const int rSub = sim->GetRid(sub), rLeft = sim->GetRid(left), rRight = sim->GetRid(right);
    std::vector<int> sweeps, solos;
    // A frame may carry no data, so that is tested before the first byte is read. Both lists keep
    // the order of sending, which lets them be compared with the walk.
    for (const simnet::SimFrame& f : sim.frames(framesBefore)) {
        const simnet::Bytes data = f.data();
        if (f.cid() == kTestSignals && !data.empty() && data[0] == kSweep)
            sweeps.push_back(f.dest());
        if (f.cid() == kGroup && !data.empty() && data[0] == kAttention)
            solos.push_back(f.dest());
    }
    // Five sweeps for three loudspeakers: the subwoofer and the second monitor each needed a
    // second one. With the noise recording that uses up the six queued.
    EXPECT_EQ(sweeps, (std::vector<int>{rSub, rSub, rLeft, rRight, rRight})) << sim.dump(framesBefore);
    EXPECT_EQ(solos, sweeps) << "each sweep's loudspeaker alone";
    // Soloing changes the groups, so equal codes here show that the pass put them back.
    EXPECT_EQ(sim->GetGroupCode(left), sim->GetGroupCode(right)) << "every loudspeaker back in its group";

    // The subwoofer raised from -20 to 0 (+10 dB), the first monitor back at -20 (0 dB), the
    // second lowered by 6 dB; the three-way's model written as its family's.
    EXPECT_EQ(Read(support / kMaroviFile),
              "4097.wav\tS931X\t0104\t0001\t000000\t4097.zqp\t10\tS931X [4097]\t\n"
              "8193.wav\tD612X\t0104\t0001\t000000\t8193.zqp\t0\tT101X [8193]\t\n"
              "8194.wav\tD412X\t0104\t0001\t000000\t8194.zqp\t-6\tD412X [8194]\t\n");
    EXPECT_EQ(Read(support / kPlotNodesFile), "4097\n8193\n8194\n");
    EXPECT_EQ(Read(support / kLastMicFile), "0");
    // The folder is an optional and is empty without a setup folder, so it must be checked before
    // the lines below dereference it.
    ASSERT_TRUE(c->setupFolder().has_value());
    EXPECT_EQ(c->setupFolder()->filename(), "Studio_Tunevo");
    // The recordings lie in the support folder and a copy goes to the setup's own folder; both
    // must hold the same bytes.
    for (const char* name : {"4097.wav", "8193.wav", "8194.wav"})
        EXPECT_EQ(Read(*c->setupFolder() / name), Read(support / name)) << name;
    EXPECT_EQ(c->speakerVolumeLevel(), -32);

    // After the pass: the primary mark, the buttons back, the log's last lines; the list tab.
    EXPECT_TRUE(ui(c)->mPrimaryButton->isEnabled());
    EXPECT_TRUE(ui(c)->mPrimaryButtonCap->isVisible());
    EXPECT_TRUE(c->logText().endsWith(qtTrId("Loudspeakers measured") + "\n" + qtTrId("Press Calculate") + "\n"))
        << c->logText().toStdString();
    EXPECT_EQ(ui(c)->mLoudspeakerList->rowCount(), 3);
    EXPECT_TRUE(ui(c)->mCalculateButton->isEnabled()) << "the measured loudspeakers can be calculated";
    GrabWindow(c->window(), "Tunevo_measurement");
    QTest::mouseClick(ui(c)->mPointMulti, Qt::LeftButton);
    EXPECT_TRUE(ui(c)->mMultiPoint1->isVisible());
    EXPECT_TRUE(ui(c)->mMultiPoint1->isEnabled() == false) << "a primary pass of this row comes first";
    GrabWindow(c->window(), "Tunevo_positions");
    ui(c)->mTabView->setCurrentIndex(1);
    GrabWindow(c->window(), "Tunevo_optimisation");
}

TEST_F(TunevoWindowTest, HelpIsPage34OnEveryTab)
{
    CQuKTunevoController* c = openOnStudio();
    for (int tab = 0; tab < ui(c)->mTabView->count(); ++tab) {
        ui(c)->mTabView->setCurrentIndex(tab);
        EXPECT_EQ(c->getHelpPageForWindow(c->window()), 34) << tab;
    }
    // Only the window itself has a help page here; null and a widget inside the window both give
    // 0.
    EXPECT_EQ(c->getHelpPageForWindow(nullptr), 0);
    EXPECT_EQ(c->getHelpPageForWindow(ui(c)->mInfo), 0);
}

TEST_F(TunevoWindowTest, MicrophoneSerialDecidesThePrimaryButton)
{
    CQuKTunevoController* c = openOnStudio("123456");
    QLineEdit* field = ui(c)->mSerialNo;
    EXPECT_EQ(field->text(), "123456");
    EXPECT_EQ(c->microphone(), 123456u);
    EXPECT_TRUE(ui(c)->mPrimaryButton->isEnabled());

    // The cases build on each other: `lastMic` is what the file holds after the typing, which for
    // a refused serial is the one accepted before it.
    struct Case {
        const char* typed;
        bool enabled;
        const char* sheet; // nullptr: none
        const char* lastMic;
    };
    // Serials are typed digit by digit, so "123456" passes through "1" to "12345", which disable
    // the button without a sheet; the sixth digit brings it back. "654321" has no microphone file:
    // the sheet comes up and the stored serial stays 123456. The "a" has to follow an accepted
    // serial, or an unchanged button would not show as enabled.
    const Case cases[] = {
        {"12345", false, nullptr, "123456"}, // 1 to 99999 are no serials of these microphones
        {"123456", true, nullptr, "123456"},
        {"a", true, nullptr, "123456"}, // not a number: nothing changes
        {"654321", false, "Calibration Data Not Found", "123456"},
        {"0", true, "DefaultSerialNumber", "0"},
    };
    for (const Case& k : cases) {
        // The answer is queued before the keys are sent, because the sheet can come up while they
        // are still being handled.
        const size_t seenBefore = answers.seen().size();
        if (k.sheet != nullptr)
            answers.answerNext(1);
        field->selectAll();
        QTest::keyClicks(field, k.typed);
        if (k.sheet != nullptr) {
            ASSERT_TRUE(answers.waitForAnswered(static_cast<int>(seenBefore) + 1)) << k.typed;
            EXPECT_EQ(answers.seen().back().objectName, k.sheet) << k.typed;
        } else {
            // Gives a sheet that was merely posted the chance to appear before its absence is
            // checked.
            QCoreApplication::processEvents();
            EXPECT_EQ(answers.seen().size(), seenBefore) << k.typed;
        }
        EXPECT_EQ(ui(c)->mPrimaryButton->isEnabled(), k.enabled) << k.typed;
        EXPECT_EQ(Read(support / kLastMicFile), k.lastMic) << k.typed;
    }
    // Only in the system-wide folder: copied in when asked for.
    const fs::path shared = InstallationShareFolder() / "VAZo" / "Microphones" / "VarteloD400X777777.txt";
    // This part runs only when no such file exists, so writing and removing it can't touch a file
    // that was there before the test.
    const bool canWrite = !fs::exists(shared);
    if (canWrite) {
        Write(shared, "shared microphone\n");
        field->selectAll();
        QTest::keyClicks(field, "777777");
        EXPECT_TRUE(ui(c)->mPrimaryButton->isEnabled());
        EXPECT_EQ(Read(support / "Microphones" / "VarteloD400X777777.txt"), "shared microphone\n");
        EXPECT_EQ(Read(support / kLastMicFile), "777777");
        fs::remove(shared);
    }
}

TEST_F(TunevoWindowTest, DamagedLastMicrophoneFileFallsBackToTheDefault)
{
    // The first opening just sets up the network and the support folder; the second one reads the
    // damaged file, since the stored serial is read when the window opens.
    CQuKTunevoController* c = openOnStudio("0"); // no notice while the window is not yet shown
    c->closeWindow();
    ASSERT_TRUE(WaitUntil([] { return GetSharedTunevoController() == nullptr; }));
    Write(support / kLastMicFile, "12x45");
    c = OpenCalibrationWindow(false);
    EXPECT_EQ(ui(c)->mSerialNo->text(), "0");
    EXPECT_EQ(c->microphone(), 0u);
    EXPECT_TRUE(c->logText().contains("Last_Mic.txt")) << c->logText().toStdString();
}

TEST_F(TunevoWindowTest, NoiseAboveTheLimitStopsThePassWithItsSheet)
{
    CQuKTunevoController* c = openOnStudio();
    // 20 x log10(0.3) is -10.46 dB, which the log shows rounded as -10.5dB. This is the only
    // recording queued, as the pass must stop before the first sweep.
    device->queue({caltest::NoiseFrames(0.3, 0.3)}); // about -10.5 dB
    const int framesBefore = sim->FrameCount();
    QSignalSpy ended(c, &CQuKTunevoController::passEnded);
    answers.answerNext(1);
    QTest::mouseClick(ui(c)->mPrimaryButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 30000));
    EXPECT_EQ(ended[0][0].toInt(), static_cast<int>(PassEnd::NoiseFailed));
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "BACKGROUD NOISE TOO HIGH, TUNEVO CANNOT OPERATE!!");
    EXPECT_TRUE(c->logText().contains("Background noise: Peak  -10.5dB")) << c->logText().toStdString();
    EXPECT_TRUE(ui(c)->mPrimaryButton->isEnabled());
    for (const simnet::SimFrame& f : sim.frames(framesBefore))
        EXPECT_FALSE(f.cid() == kTestSignals) << "no sweep was played";
    // The description comes from the sweeps, so a pass that stopped at the noise may not leave
    // one.
    EXPECT_FALSE(fs::exists(support / kMaroviFile));
}

TEST_F(TunevoWindowTest, ClosingMidPassEndsTheWorkerAndEmptiesTheSlot)
{
    CQuKTunevoController* c = openOnStudio();
    // 1000 seconds a step: the countdown can't end by itself during the test, so the pass is
    // certain to be waiting when the window closes.
    timings.countdownStepMs = 1000000; // the pass waits in its countdown
    c->setPassTimings(timings);
    QTest::mouseClick(ui(c)->mPrimaryButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return c->passRunning(); }));
    QPointer<CQuKTunevoController> guard(c);
    const auto before = std::chrono::steady_clock::now();
    c->window()->close(); // the close box
    // A close that waited for the countdown would take far longer than a second, so this shows
    // that the waiting worker is woken.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    // The slot is empty as soon as `close` returns, whereas the controller itself goes later, with
    // its deferred delete. That is why the loop below keeps delivering those events.
    EXPECT_EQ(GetSharedTunevoController(), nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    }));
    EXPECT_FALSE(fs::exists(support / kMaroviFile));
}

TEST_F(TunevoWindowTest, AFirstCalibrationSearchesTheInputRunsTheLoopBackThenMeasures)
{
    CQuKTunevoController* c = openOnStudio();
    // Both files have to go for the pass to take the path of a first calibration.
    fs::remove(support / kLoopbackFile);
    fs::remove(support / kSystemLoopbackFile);
    // The loop-back component's stand-in: it notes where and how it ran and leaves its results.
    const fs::path script = support / kRingtestScript;
    // The script logs its working folder and number of arguments and then leaves two result files,
    // which is enough for the pass to go on.
    Write(script,
          "#!/bin/sh\npwd > ringtest.log\necho \"$#\" >> ringtest.log\n"
          "echo lf > soundcardLF.txt\necho mat > _SystemLoopback.mat\n");
    // A newly written file isn't executable, and without the permission the script could not be
    // started.
    fs::permissions(script, fs::perms::owner_all);
    // The first sync recording peaks at 0.8 at full input volume: the search is done at once.
    device->queue(
        {caltest::SweepFrames(0.8, 0.25, 1.2), Quiet(), Sweep(0.8, 0.25), Sweep(0.8, 0.25), Sweep(0.8, 0.25)});
    const int framesBefore = sim->FrameCount();
    QSignalSpy ended(c, &CQuKTunevoController::passEnded);
    QTest::mouseClick(ui(c)->mPrimaryButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 60000)) << c->logText().toStdString();
    EXPECT_EQ(ended[0][0].toInt(), static_cast<int>(PassEnd::AllMeasured)) << c->logText().toStdString();

    // The support path ends in a slash, and `parent_path` of such a path only drops that slash. It
    // is thus the same folder as `pwd` prints, not the one above it.
    EXPECT_EQ(Read(support / "ringtest.log"), support.parent_path().string() + "\n0\n")
        << "run in the support folder, without arguments";
    EXPECT_EQ(Read(support / kLoopbackFile), "1\n0\ndefault\n1");
    EXPECT_TRUE(fs::exists(support / kSyncRecording));
    int syncPulses = 0;
    for (const simnet::SimFrame& f : sim.frames(framesBefore)) {
        const simnet::Bytes data = f.data();
        // The conditions give true or false, which add as 1 or 0, so this counts the sweep frames
        // sent to the left monitor.
        syncPulses += f.cid() == kTestSignals && !data.empty() && data[0] == kSweep && f.dest() == sim->GetRid(left);
    }
    EXPECT_EQ(syncPulses, 2) << "the search's pulse on the first monitor, then its sweep";
    const std::string marovi = Read(support / kMaroviFile);
    EXPECT_EQ(std::count(marovi.begin(), marovi.end(), '\n'), 3) << marovi;
}

// ---- The optimisation, Finish and Cancel ---------------------------------------------------

// A result file of the calculation: each value after a label, as the component writes it.
std::string ResultText(const std::vector<std::string>& values)
{
    std::ostringstream out;
    // Three values make a group and the third has its label on a line of its own: a, b, c become
    // "item1 a", tab, "item2 b", tab, "item3", line end, "c", line end. A reader must therefore
    // split at any white space, not by lines.
    for (std::size_t i = 0; i < values.size(); ++i)
        out << "item" << i + 1 << (i % 3 == 2 ? "\n" : " ") << values[i] << (i % 3 == 2 ? "\n" : "\t");
    return out.str();
}
std::string MonitorResult(int notches, const char* level)
{
    // The order of the values is the format, as the labels carry no meaning: 3 leading values, 11
    // of 0.25, four pairs, three values for each notch and one at the end. Six notches give 3 + 11
    // + 8 + 18 + 1 = 41 values and four give 35.
    std::vector<std::string> v = {"measured", "0.0100", level};
    for (int i = 0; i < 11; ++i)
        v.push_back("0.25");
    for (const char* x : {"1000", "-2.0", "8000", "-1.0", "100", "-3.0", "200", "1.5"})
        v.push_back(x);
    // The notches get the frequencies 250, 350, 450 and so on, so each can be told from the
    // others; gain and width stay the same.
    for (int n = 0; n < notches; ++n)
        for (const std::string& x : {std::to_string(250 + 100 * n), std::string("-6.0"), std::string("2.5")})
            v.push_back(x);
    v.push_back("80.0");
    return ResultText(v);
}
std::string SubwooferResult()
{
    // A subwoofer's file differs after the 11 equal values: four groups of three and one more
    // group of three, 29 values in all, with no variable part.
    std::vector<std::string> v = {"measured", "0.5", "90.0"};
    for (int i = 0; i < 11; ++i)
        v.push_back("0.25");
    for (const char* x : {"35", "-3.0", "3.0", "45", "-4.0", "2.0", "60", "-6.0", "5.0", "80", "-2.0", "1.5"})
        v.push_back(x);
    for (const char* x : {"88.0", "-4.0", "1.25"})
        v.push_back(x);
    return ResultText(v);
}

// Adds the calculation to the window fixture. The external components are replaced by shell
// scripts that talk to the window as the real ones do, through files in the support folder:
// "tunevo.txt" for the curves in progress, a ".tt" for each finished loudspeaker, and "done.txt"
// or "error.txt" for the end. The script has to be in place before Calculate is clicked.
class TunevoOptimisationTest : public TunevoWindowTest {
protected:
    // The window on a measured studio (one primary pass, each loudspeaker accepted at once).
    CQuKTunevoController* openMeasured()
    {
        CQuKTunevoController* c = openOnStudio();
        // The noise and then one accepted sweep for each loudspeaker, so no level is corrected and
        // the description holds level 0 in all three lines.
        device->queue({Quiet(), Sweep(0.8, 0.25), Sweep(0.8, 0.25), Sweep(0.8, 0.25)});
        QSignalSpy ended(c, &CQuKTunevoController::passEnded);
        QTest::mouseClick(ui(c)->mPrimaryButton, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 60000)) << c->logText().toStdString();
        c->setStageTimings(50, 300);
        return c;
    }
    // The marovi component's stand-in: notes its folder and arguments, then runs `body`.
    void marovi(const std::string& body)
    {
        // The log's first line is the working folder and the second the arguments, written before
        // `body` runs; a missing "marovi.log" therefore means that the component was never
        // started.
        const fs::path script = support / "g_marovi.sh";
        Write(script, "#!/bin/sh\npwd > marovi.log\necho \"$@\" >> marovi.log\n" + body);
        fs::permissions(script, fs::perms::owner_all);
    }
    // Each serial's curves in "tunevo.txt" in turn (20 points, its serial in the levels), then
    // its ".tt", then "done.txt".
    static std::string ComputeEach(const std::vector<std::string>& serials)
    {
        std::string body;
        // The curves are first written to "tunevo.tmp" and then renamed, so a poll finds either
        // the whole file or none. The pause of 0.3 s gives the window time to see each one before
        // the next replaces it.
        for (const std::string& s : serials) {
            body += "{ echo " + s + "; i=1; while [ $i -le 20 ]; do echo \"$((i*100)) " + s +
                " -1 -2\"; i=$((i+1)); done; } > tunevo.tmp\nmv tunevo.tmp tunevo.txt\nsleep 0.3\n";
            // The first line of "tunevo.txt" is the serial; `tail` drops it, leaving 20 points
            // from 100 to 2000 Hz. The first level column holds the serial too, so a test can tell
            // from a curve whose it is.
            body += "tail -n +2 tunevo.txt > " + s + ".tt\n";
        }
        // "done.txt" comes last because it ends the run; everything the window is to read must
        // exist by then.
        return body + "echo ok > done.txt\n";
    }
    // Blocks until the run has ended, so answers to its dialogs must be queued before the call.
    // Returns the way it ended, or -1 when it didn't end in time.
    int runOptimisation(CQuKTunevoController* c, int timeoutMs = 30000)
    {
        QSignalSpy ended(c, &CQuKTunevoController::optimisationEnded);
        c->buttonCalculateClick();
        EXPECT_TRUE(WaitUntil([&] { return ended.count() > 0; }, timeoutMs)) << c->logText().toStdString();
        return ended.isEmpty() ? -1 : ended[0][0].toInt();
    }
    static std::vector<std::string> Rows(CQuKTunevoController* c)
    {
        std::vector<std::string> rows;
        for (int r = 0; r < ui(c)->mLoudspeakerList->rowCount(); ++r)
            rows.push_back(ui(c)->mLoudspeakerList->item(r, 0)->text().toStdString());
        return rows;
    }
};

TEST_F(TunevoOptimisationTest, CalculateListsEachLoudspeakerAsTheComponentReachesItAndCompletes)
{
    CQuKTunevoController* c = openMeasured();
    ASSERT_TRUE(ui(c)->mCalculateButton->isEnabled());
    // Files an earlier run left: neither ends this one.
    Write(support / kDoneFile, "old");
    // If the window didn't clear both files at the start, its first poll would take them for the
    // end of this run.
    Write(support / kErrorFile, "Old_Failure");
    marovi(ComputeEach({"4097", "8193", "8194"}));
    // Queued in advance for the completion sheet, which appears when the run is done.
    answers.answerNext(1);
    EXPECT_EQ(runOptimisation(c), static_cast<int>(KvtOptimisationStage::End::Done)) << c->logText().toStdString();

    EXPECT_EQ(Read(support / "marovi.log"), support.parent_path().string() + "\n3 1\n")
        << "run in the support folder with the loudspeakers measured and one position";
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"4097", "8193", "8194"}));
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "OptiMizationComplete");
    EXPECT_EQ(ui(c)->mTabView->currentIndex(), 1);
    EXPECT_TRUE(ui(c)->mLoudspeakerList->isEnabled());
    const QList<QTableWidgetItem*> selected = ui(c)->mLoudspeakerList->selectedItems();
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(selected.first()->row(), 2) << "the last row selected";
    // The graph shows the selected loudspeaker's ".tt" curves.
    EXPECT_EQ(c->curves().len, 20u);
    // The level is the serial itself, which proves that the curve belongs to the selected last
    // row; row 0 must give 4097 below.
    EXPECT_FLOAT_EQ(c->curves().meas[0], 8194.0f);
    EXPECT_TRUE(ui(c)->mFinishButton->isEnabled());
    EXPECT_FALSE(ui(c)->mCalculateButton->isEnabled());
    EXPECT_TRUE(ui(c)->mPrimaryButton->isEnabled());
    // Another row: its curves.
    ui(c)->mLoudspeakerList->selectRow(0);
    EXPECT_FLOAT_EQ(c->curves().meas[0], 4097.0f);
    EXPECT_TRUE(ui(c)->mTunevoGraphView->drawsCurves());
    // For the grab, curves of the kind the component writes: a room mode at 60 Hz, its filter
    // and the corrected level.
    std::string tt;
    for (int i = 0; i < 2000; ++i) {
        // The points are spaced evenly in octaves from 10 Hz (i = 0) to 10 x 2400 = 24000 Hz (i =
        // 1999).
        const double f = 10.0 * std::pow(2400.0, i / 1999.0);
        // A bell of 9 dB at 60 Hz. The filter column is its negative and the last column is the
        // measured level minus the bell, so the three curves fit together.
        const double mode = 9.0 * std::exp(-std::pow(std::log2(f / 60.0) * 2.5, 2));
        const double measured = mode - 3.0 * std::exp(-std::pow(std::log2(f / 2500.0), 2)) - (f < 35 ? 12 : 0);
        tt += std::to_string(f) + " " + std::to_string(measured) + " " + std::to_string(-mode) + " " +
            std::to_string(measured - mode) + "\n";
    }
    Write(support / "8193.tt", tt);
    // The file was changed after the run; selecting the row must read it again, which shows in
    // 2000 points instead of 20.
    ui(c)->mLoudspeakerList->selectRow(1);
    EXPECT_EQ(c->curves().len, 2000u);
    GrabWindow(c->window(), "Tunevo_optimisation_curves");
}

TEST_F(TunevoOptimisationTest, AComponentFasterThanThePollStillListsEveryLoudspeakerComputed)
{
    CQuKTunevoController* c = openMeasured();
    // The curves of the second and third only, then done at once: no poll sees "tunevo.txt".
    marovi("echo '100 -1 -2 -3' > 8194.tt\necho '100 -1 -2 -3' > 8193.tt\necho ok > done.txt\n");
    answers.answerNext(1);
    ASSERT_EQ(runOptimisation(c), static_cast<int>(KvtOptimisationStage::End::Done));
    // The script wrote 8194 first, but the list follows the order of measuring. The subwoofer has
    // no ".tt" file and gets no row.
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"8193", "8194"})) << "in measuring order";
    EXPECT_EQ(c->curves().len, 1u);
}

TEST_F(TunevoOptimisationTest, StereoPairsAreChosenWrittenAndTheirStageRunsAfterMarovi)
{
    CQuKTunevoController* c = openMeasured();
    ASSERT_TRUE(ui(c)->mCalculatePlacement->isVisible()) << "two main monitors";
    ASSERT_TRUE(ui(c)->mCalculatePlacement->isEnabled());
    ui(c)->mCalculatePlacement->setChecked(true);
    marovi(ComputeEach({"4097", "8193", "8194"}));
    // Both scripts report with "done.txt", so the one from the first stage must lead on to this
    // one instead of ending the run.
    const fs::path script = support / "g_stereo.sh";
    Write(script, "#!/bin/sh\necho \"$@\" > stereo.log\necho ok > done.txt\n");
    fs::permissions(script, fs::perms::owner_all);

    // Cancel in the dialog: nothing is started.
    c->buttonCalculateClick();
    CQuKStereoEqController* d = c->stereoEqController();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetSharedStereoEqController(), d);
    EXPECT_EQ(c->getHelpPageForWindow(d->window()), 36);
    Ui::CQuKStereoEqWindow* w = d->window()->ui();
    // The lists are filled some time after the dialog opens. The subwoofer isn't offered, which
    // leaves the Select entry and the two monitors.
    ASSERT_TRUE(WaitUntil([&] { return w->mComboBoxLS1->count() == 3; }, 5000)) << "Select and two monitors";
    QTest::mouseClick(w->mCancelButton, Qt::LeftButton);
    EXPECT_FALSE(d->window()->isVisible());
    EXPECT_EQ(GetSharedStereoEqController(), nullptr);
    EXPECT_FALSE(c->optimisationRunning());
    // The script would have logged its start, so no log means that Cancel kept the first stage
    // from running too.
    EXPECT_FALSE(fs::exists(support / "marovi.log"));

    // The same monitor in both lists is refused; a pair is added; OK writes its lines.
    c->buttonCalculateClick();
    // Cancel only hid the dialog: `w` still points to its widgets, and opening it again fills the
    // same lists.
    ASSERT_TRUE(WaitUntil([&] { return w->mComboBoxLS1->count() == 3; }, 5000));
    answers.answerNext(1);
    w->mComboBoxLS1->setCurrentIndex(1);
    w->mComboBoxLS2->setCurrentIndex(1);
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "You cannot select the same loudspeaker in both list");
    // Only the list changed last is reset. The first keeps its monitor, so choosing entry 2 in the
    // second list completes the pair.
    EXPECT_EQ(w->mComboBoxLS2->currentIndex(), 0) << "the list just changed is back on Select";
    w->mComboBoxLS2->setCurrentIndex(2);
    ASSERT_TRUE(w->mAddPairButton->isEnabled());
    QTest::mouseClick(w->mAddPairButton, Qt::LeftButton);
    EXPECT_EQ(w->mPairList->rowCount(), 1);
    EXPECT_EQ(d->serials(), (std::vector<std::string>{"8193", "8194"}));
    // Both monitors are in the pair, so no further pair can be made.
    EXPECT_FALSE(w->mAddPairButton->isEnabled());
    GrabWindow(d->window(), "StereoEq");
    QSignalSpy ended(c, &CQuKTunevoController::optimisationEnded);
    answers.answerNext(1);
    QTest::mouseClick(w->mOKButton, Qt::LeftButton);
    // Read directly after the click without a wait: the file has to be written by the time OK
    // returns, before the first component needs it. The lines are those of the description, in the
    // pair's order.
    EXPECT_EQ(Read(support / "stereo.txt"),
              "8193.wav\tD612X\t0104\t0001\t000000\t8193.zqp\t0\tT101X [8193]\t\n"
              "8194.wav\tD412X\t0104\t0001\t000000\t8194.zqp\t0\tD412X [8194]\t\n");
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 30000)) << c->logText().toStdString();
    EXPECT_EQ(ended[0][0].toInt(), static_cast<int>(KvtOptimisationStage::End::Done));
    EXPECT_EQ(Read(support / "stereo.log"), "1 1\n") << "one pair, one position";
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"4097", "8193", "8194"})) << "the stage row is gone";
    EXPECT_TRUE(c->logText().contains(qtTrId("Optimizing Symmetrical Placement EQ's.")));
}

TEST_F(TunevoOptimisationTest, ComponentFailuresEndTheRunWithTheirMessage)
{
    CQuKTunevoController* c = openMeasured();
    // An empty `script` removes the component, so that starting it fails. With a null `sheet` no
    // dialog may appear and the failure shows only in the log.
    struct Case {
        const char* what;
        std::string script; // empty: no script at all
        const char* sheet; // nullptr: none, the log says "TunevoCalculationFail"
        const char* informative;
    };
    // From the first file only the first word is shown. The second has no space, so its whole text
    // is one word and must appear with the tags as typed. An empty error file still ends the run,
    // but has no word for a sheet.
    const Case cases[] = {
        {"error word", "echo 'Microphone_Overload <b>more</b>' > error.txt\n", "TunevoComponentError",
         "Microphone_Overload"},
        {"markup is plain text", "printf '<b>Bold</b>' > error.txt\n", "TunevoComponentError", "<b>Bold</b>"},
        {"empty error.txt", ": > error.txt\n", nullptr, nullptr},
        {"cannot start", "", nullptr, nullptr},
    };
    for (const Case& k : cases) {
        if (k.script.empty())
            fs::remove(support / "g_marovi.sh");
        else
            marovi(k.script);
        const std::size_t seen = answers.seen().size();
        // The log grows over all the cases, so only the text added after this point is searched;
        // otherwise the message of an earlier case would satisfy a later one.
        const QString logBefore = c->logText();
        if (k.sheet != nullptr)
            answers.answerNext(1);
        const int how = runOptimisation(c);
        if (k.sheet != nullptr) {
            EXPECT_EQ(how, static_cast<int>(KvtOptimisationStage::End::Error)) << k.what;
            ASSERT_TRUE(answers.waitForAnswered(static_cast<int>(seen) + 1)) << k.what;
            EXPECT_EQ(answers.seen().back().objectName, k.sheet) << k.what;
            EXPECT_EQ(answers.seen().back().informativeText, k.informative) << k.what;
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(answers.seen().size(), seen) << k.what << ": no sheet";
            EXPECT_TRUE(c->logText().mid(logBefore.size()).contains(qtTrId("TunevoCalculationFail")))
                << k.what << ": " << c->logText().toStdString();
        }
        // A failed run must leave the window ready for use; the next case starts its run in the
        // same window.
        EXPECT_FALSE(c->optimisationRunning()) << k.what;
        EXPECT_TRUE(ui(c)->mFinishButton->isEnabled()) << k.what;
        EXPECT_TRUE(ui(c)->mPrimaryButton->isEnabled()) << k.what;
    }
}

TEST_F(TunevoOptimisationTest, LiveCurvesShowAtMost32768Points)
{
    CQuKTunevoController* c = openMeasured();
    std::string big = "8193\n";
    // The loop includes its upper end and so writes `kCurvePoints` + 1 points, one more than may
    // be shown.
    for (int i = 0; i <= kCurvePoints; ++i)
        big += std::to_string(10 + i) + " -3 -4 -5\n";
    Write(support / "big.txt", big);
    // The second of sleep keeps the run going long enough for a poll to read the large file while
    // it counts as live.
    marovi("cp big.txt tunevo.txt\nsleep 1\necho ok > done.txt\n");
    answers.answerNext(1);
    QSignalSpy ended(c, &CQuKTunevoController::optimisationEnded);
    c->buttonCalculateClick();
    EXPECT_TRUE(WaitUntil([&] { return ui(c)->mTunevoGraphView->len() == static_cast<unsigned>(kCurvePoints); }, 10000))
        << ui(c)->mTunevoGraphView->len();
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"8193"}));
    EXPECT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 10000));
}

TEST_F(TunevoOptimisationTest, FinishWithOkTakesTheResultsSavesCopiesAndReloads)
{
    // The main controller created here gets an exit handler that does nothing. It is taken back
    // only after the controller is gone.
    CQuKMainController::SetExitHandler([](int) {});
    // Finishing makes the setup load again, which is seen below through this controller's
    // `setupLoaded`, so it has to exist and know the setup's path beforehand.
    auto main = std::make_unique<CQuKMainController>();
    CQuKTunevoController* c = openMeasured();
    const fs::path setupFile = c->setupFolder()->parent_path() / "Studio.kvt";
    main->SetSetupName(QString::fromStdString(setupFile.string()));
    const std::string before = Read(setupFile);
    Write(support / "4097.txt", SubwooferResult());
    Write(support / "8193.txt", MonitorResult(6, "85.0"));
    Write(support / "8194.txt", MonitorResult(4, "83.0"));
    for (const char* serial : {"4097", "8193", "8194"})
        for (const char* ext : {".zqn", ".zqp", ".zqm"})
            Write(support / (std::string(serial) + ext), std::string("10 -1 -1\n") + serial + ext);
    // A copy from an earlier calibration would pass for a current result, so it must be removed
    // when the support folder has no such file any more.
    Write(*c->setupFolder() / "8194.zqp", "stale"); // its source is gone: no copy stays
    fs::remove(support / "8194.zqp");
    marovi(ComputeEach({"4097", "8193", "8194"}));
    answers.answerNext(1);
    ASSERT_EQ(runOptimisation(c), static_cast<int>(KvtOptimisationStage::End::Done));
    ASSERT_TRUE(answers.waitForAnswered(1));

    QSignalSpy loaded(main.get(), &CQuKMainController::setupLoaded);
    // Counted before Finish, since commands were sent to the loudspeaker earlier as well; only an
    // increase shows that the reloaded settings were sent.
    const int dspBefore = sim->GetCommandCount(left, 0x10);
    QPointer<CQuKTunevoController> guard(c);
    answers.answerNext(1);
    QTest::mouseClick(ui(c)->mFinishButton, Qt::LeftButton);
    // Answers are counted over the whole test: the completion sheet was the first, the save
    // question is the second.
    ASSERT_TRUE(answers.waitForAnswered(2));
    EXPECT_EQ(answers.seen().back().objectName, "ManualAcousticSaveConfirm");
    ASSERT_TRUE(WaitUntil([&] { return GetSharedTunevoController() == nullptr; }, 10000)) << c->logText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() > 0; }, 20000)) << "the setup read again";

    const std::string saved = Read(setupFile);
    EXPECT_NE(saved, before) << "the results are in the saved setup";
    const fs::path folder = setupFile.parent_path() / "Studio_Tunevo";
    // The backup must equal the file after saving, so it has to be made after the save and not
    // before it.
    EXPECT_EQ(Read(folder / "Studio.bak"), saved) << "the backup is the setup as saved";
    for (const char* serial : {"4097", "8193", "8194"}) {
        EXPECT_EQ(Read(folder / (std::string(serial) + ".txt")), Read(support / (std::string(serial) + ".txt")));
        EXPECT_EQ(Read(folder / (std::string(serial) + ".zqn")), Read(support / (std::string(serial) + ".zqn")));
    }
    EXPECT_FALSE(fs::exists(folder / "8194.zqp"));
    EXPECT_EQ(Read(folder / kMaroviFile), Read(support / kMaroviFile));
    EXPECT_TRUE(fs::exists(folder / "Studio_tunevo_levels.txt"));
    EXPECT_FALSE(fs::exists(support / kDoneFile));
    EXPECT_TRUE(WaitUntil([&] { return sim->GetCommandCount(left, 0x10) > dspBefore; }, 10000))
        << "the reloaded settings reached the loudspeakers";
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    }));
    // The controller goes while the handler that does nothing is still set, and the default is put
    // back after it, for the tests that follow.
    main.reset();
    CQuKMainController::SetExitHandler({});
}

TEST_F(TunevoOptimisationTest, FinishFailuresKeepTheWindowAndTheOldFile)
{
    CQuKTunevoController* c = openMeasured();
    const fs::path setupFile = c->setupFolder()->parent_path() / "Studio.kvt";
    marovi(ComputeEach({"4097"}));
    answers.answerNext(1);
    ASSERT_EQ(runOptimisation(c), static_cast<int>(KvtOptimisationStage::End::Done));
    ASSERT_TRUE(answers.waitForAnswered(1));

    // A damaged result file: the engine takes none, nothing is saved, the window stays.
    Write(support / "4097.txt", "item1 measured\titem2 nan\n");
    const std::string before = Read(setupFile);
    QSignalSpy failed(c, &CQuKTunevoController::finishFailed);
    // Two answers: one accepts the save question, the other dismisses the error. With the
    // completion sheet that makes the three waited for below.
    answers.answerNext(1);
    answers.answerNext(1);
    QTest::mouseClick(ui(c)->mFinishButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return failed.count() > 0; }, 10000));
    ASSERT_TRUE(answers.waitForAnswered(3));
    EXPECT_EQ(answers.seen().back().objectName, "TunevoResultsNotTaken");
    EXPECT_EQ(GetSharedTunevoController(), c);
    // The results are taken before anything is saved, so a file with "nan" as a value leaves the
    // saved setup unchanged to the byte.
    EXPECT_EQ(Read(setupFile), before);

    // "Don't Write": nothing saved, the calibration ends.
    Write(support / "4097.txt", SubwooferResult());
    QPointer<CQuKTunevoController> guard(c);
    // Answer 0 is "Don't Write": the window closes as after a finished calibration, but neither
    // the setup nor a backup is written. It also shows that Finish works again after a failure.
    answers.answerNext(0);
    QTest::mouseClick(ui(c)->mFinishButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return GetSharedTunevoController() == nullptr; }, 10000));
    EXPECT_EQ(Read(setupFile), before);
    EXPECT_FALSE(fs::exists(setupFile.parent_path() / "Studio_Tunevo" / "Studio.bak"));
}

TEST_F(TunevoOptimisationTest, AFailedSaveOrBackupKeepsTheWindow)
{
    CQuKTunevoController* c = openMeasured();
    const fs::path setupFile = c->setupFolder()->parent_path() / "Studio.kvt";
    marovi(ComputeEach({"4097"}));
    Write(support / "4097.txt", SubwooferResult());
    answers.answerNext(1);
    ASSERT_EQ(runOptimisation(c), static_cast<int>(KvtOptimisationStage::End::Done));
    ASSERT_TRUE(answers.waitForAnswered(1));
    // The backup's name is taken by a folder: the setup is saved, the failure shown, the window stays.
    fs::create_directories(*c->setupFolder() / "Studio.bak");
    QSignalSpy failed(c, &CQuKTunevoController::finishFailed);
    answers.answerNext(1); // the question
    answers.answerNext(1); // the backup's error
    QTest::mouseClick(ui(c)->mFinishButton, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return failed.count() > 0; }, 10000));
    ASSERT_TRUE(answers.waitForAnswered(3));
    EXPECT_EQ(answers.seen().back().objectName, "TunevoBackupFailed");
    EXPECT_EQ(GetSharedTunevoController(), c) << "the window stays";
    // Root isn't bound by permission bits, so the second half would not fail as intended and is
    // left out.
    if (::geteuid() == 0)
        return; // root writes into read-only folders
    // A setup folder that cannot be written: the old file stays as it was.
    const std::string before = Read(setupFile);
    // Without the write permission no file can be created or replaced in the folder, while reading
    // the old one still works.
    fs::permissions(setupFile.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    answers.answerNext(1);
    answers.answerNext(1); // the save's error
    QTest::mouseClick(ui(c)->mFinishButton, Qt::LeftButton);
    // The spy already holds the backup's failure, so the second one is waited for. EXPECT rather
    // than ASSERT, because an early return would leave the folder without its write permission.
    EXPECT_TRUE(WaitUntil([&] { return failed.count() > 1; }, 10000));
    fs::permissions(setupFile.parent_path(), fs::perms::owner_all);
    EXPECT_EQ(Read(setupFile), before);
    EXPECT_EQ(GetSharedTunevoController(), c) << "the window stays";
}

// Cancel, or a loudspeaker leaving the network, while the component runs: the window, the
// controller, its slots and the component all end.
class TunevoTeardownTest : public TunevoOptimisationTest {
protected:
    void endsEverything(bool lost)
    {
        CQuKTunevoController* c = openMeasured();
        // The script writes no result and would go on for 30 seconds, so the run can't end by
        // itself while the teardown is checked.
        marovi("sleep 30\n");
        QSignalSpy ended(c, &CQuKTunevoController::optimisationEnded);
        c->buttonCalculateClick();
        ASSERT_TRUE(c->optimisationRunning());
        // `std::system` runs this through a shell whose own command line contains the pattern.
        // Written as [i][.], it matches "g_marovi.sh" but not itself, so `pgrep` doesn't find that
        // shell. The wait makes sure that the component is running before it is ended.
        ASSERT_TRUE(WaitUntil([] { return std::system("pgrep -f 'g_marov[i][.]sh' > /dev/null") == 0; }, 5000));
        QPointer<CQuKTunevoController> guard(c);
        if (lost) {
            // The count so far is kept because only an answer given after the loss may count for
            // the alert.
            const int answered = answers.answeredCount();
            answers.answerNext(1);
            sim->RemoveLoudspeaker(right);
            ASSERT_TRUE(answers.waitForAnswered(answered + 1, 15000));
            EXPECT_EQ(answers.seen().back().objectName, "LoudspeakerlostTunevowindowclose");
        } else {
            QTest::mouseClick(ui(c)->mCancelButton, Qt::LeftButton);
        }
        ASSERT_TRUE(WaitUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return guard.isNull();
            },
            10000));
        // A teardown isn't an ending of the calculation: the signal must not come, or its
        // receivers would act on a window that is going away.
        EXPECT_EQ(ended.count(), 0);
        // All four slots must be empty, since the secondary windows belong to the calibration and
        // end with it.
        for (RegistrySlot slot : {RegistrySlot::Calibration, RegistrySlot::PhaseAlignment, RegistrySlot::StereoEq,
                                  RegistrySlot::CancelMode})
            EXPECT_EQ(GetSharedController(slot), nullptr);
        EXPECT_TRUE(WaitUntil([] { return std::system("pgrep -f 'g_marov[i][.]sh' > /dev/null") != 0; }, 5000))
            << "no component left";
    }
};

TEST_F(TunevoTeardownTest, CancelEndsEverything) { endsEverything(false); }

TEST_F(TunevoTeardownTest, ALossDuringTheSaveQuestionWaitsUntilItIsAnswered)
{
    CQuKTunevoController* c = openMeasured();
    marovi(ComputeEach({"4097"}));
    answers.answerNext(1);
    ASSERT_EQ(runOptimisation(c), static_cast<int>(KvtOptimisationStage::End::Done));
    ASSERT_TRUE(answers.waitForAnswered(1));
    // No answer is queued, so the save question stays open while the loudspeaker is removed.
    QTest::mouseClick(ui(c)->mFinishButton, Qt::LeftButton); // the question stays up
    ASSERT_TRUE(answers.waitForSeen(2));
    EXPECT_EQ(answers.seen().back().objectName, "ManualAcousticSaveConfirm");
    sim->RemoveLoudspeaker(right);
    // Three cycles of the system controller give it time to notice the loss; without them the
    // missing alert would prove nothing.
    ASSERT_TRUE(waitCycles(qobject_cast<CQuKSystemController*>(GetSharedSystemController()), 3));
    EXPECT_EQ(answers.seen().size(), 2u) << "no alert over the question";
    EXPECT_EQ(GetSharedTunevoController(), c);
    // Cancel in the question: then the loss is told and the calibration ends.
    auto* box = c->window()->findChild<QMessageBox*>("ManualAcousticSaveConfirm");
    ASSERT_NE(box, nullptr);
    QPointer<CQuKTunevoController> guard(c);
    // This answer is meant for the loss alert. The question, already seen, is answered by hand
    // with the click on its third button.
    answers.answerNext(1);
    QTest::mouseClick(box->findChild<QAbstractButton*>("otherButton"), Qt::LeftButton);
    // The completion sheet and the alert make two; the question was clicked by the test and
    // doesn't count as answered here.
    ASSERT_TRUE(answers.waitForAnswered(2, 10000));
    EXPECT_EQ(answers.seen().back().objectName, "LoudspeakerlostTunevowindowclose");
    EXPECT_TRUE(WaitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return guard.isNull();
        },
        10000));
}
TEST_F(TunevoTeardownTest, ALostLoudspeakerEndsEverythingThroughItsAlert) { endsEverything(true); }

// ---- The room-response window ---------------------------------------------------------------

class RealResponseTest : public TunevoWindowTest {
protected:
    // Refreshes every 50 ms so that a test needn't wait long for the filter curve or another file.
    // The spy is made before loading starts. `dataLoaded` also comes when the file is missing, and
    // the test of that case relies on it.
    CQuKRealResponseController* open(int uid)
    {
        auto* r = qobject_cast<CQuKRealResponseController*>(system->realResponseController());
        r->setRefreshInterval(50);
        QSignalSpy loaded(r->view(), &CQuKRealResponseView::dataLoaded);
        r->loadIREWindowWithUniqID(uid);
        EXPECT_TRUE(WaitUntil([&] { return loaded.count() > 0; }, 10000));
        return r;
    }
    void studio()
    {
        sub = sim.addSubwoofer(0x1001);
        left = sim.addThreeWay(0x2001, "T101X");
        right = sim.addTwoWay(0x2002);
        startEngine();
        system = loadSetup(saveSetup("Studio"));
        // The engine writes the folder's path into this buffer, under the lock; the test then
        // builds the calibration folder "Studio_Tunevo" from it.
        char dir[304] = "";
        {
            EngineLock lock;
            CEngineAPI::GetSetupDir(dir);
        }
        folder = fs::path(dir) / "Studio_Tunevo";
        fs::create_directories(folder);
    }
    // A room response from 0 to 24000 Hz: a dip at 100 Hz, the multi-point column 2 dB lower.
    static std::string Response(int points, bool multi)
    {
        std::string text;
        for (int i = 0; i < points; ++i) {
            // Dividing by `points` - 1 puts the last point exactly at 24000 Hz, so at least two
            // points are needed. 4000 points lie about 6 Hz apart.
            const double f = 24000.0 * i / (points - 1);
            // Adding 1 keeps the logarithm finite at 0 Hz. The dip is 10 dB deep near 100 Hz, and
            // above 8000 Hz the level is 6 dB lower.
            const double single = -10.0 * std::exp(-std::pow(std::log2((f + 1) / 100.0), 2)) + (f > 8000 ? -6 : 0);
            // The columns are frequency, multi-point and single-point level. Without `multi` the
            // two levels are equal, which the window takes as a measurement at one position.
            text += std::to_string(f) + " " + std::to_string(single - (multi ? 2.0 : 0.0)) + " " +
                std::to_string(single) + "\n";
        }
        return text;
    }
    CQuKSystemController* system = nullptr;
    fs::path folder;
};

TEST_F(RealResponseTest, ShowsTheSetupsResponseWithTheFiltersInBothSpans)
{
    studio();
    Write(folder / "8193.zqn", Response(4000, true));
    {
        // The current loudspeaker is set to the one whose response is opened: 8193 is 0x2001, the
        // left monitor.
        EngineLock lock;
        CEngineAPI::SetCurrentID(sim->GetRid(left));
    }
    CQuKRealResponseController* r = open(8193);
    CQuKRealResponseView* v = r->view();
    EXPECT_FALSE(v->noData());
    EXPECT_EQ(v->file().len, 4000);
    EXPECT_TRUE(r->isMultiPointEnabled());
    EXPECT_TRUE(r->isThirdOctaveSmoothingEnabled());
    EXPECT_GT(v->measuredCurve().len, 100) << "smoothed to 1/3 octave";
    EXPECT_TRUE(r->refreshing());
    QSignalSpy filter(v, &CQuKRealResponseView::filterRefreshed);
    EXPECT_TRUE(WaitUntil([&] { return filter.count() > 0; }, 5000)) << "the engine's filter curve";
    EXPECT_EQ(system->getHelpPageForWindow(r->window()), 53);
    EXPECT_EQ(r->getHelpPageForWindow(nullptr), 0);
    r->setTheGainLevel(6.0f); // the corrected curve 6 dB above the measured one
    EXPECT_FLOAT_EQ(v->gainLevel(), 6.0f);
    GrabWindow(r->window(), "RealResponse_70dB");

    Ui::CQuKRealResponseWindow* u = r->window()->ui();
    QTest::mouseClick(u->mSpan35, Qt::LeftButton);
    // The ends of the scale, +15 and -20, are 35 dB apart, the span just chosen.
    EXPECT_EQ(u->mGainPoint0->text(), "+15");
    EXPECT_EQ(u->mGainPoint7->text(), "-20");
    // The read-out inverts the curves' mapping.
    const ResponseGeometry g = v->geometry();
    QTest::mouseMove(v, QPoint(static_cast<int>(g.x(1000.0)) + 1, static_cast<int>(g.y(-5.0))));
    // Called directly as well, because the simulated mouse move has whole pixels only while the
    // check needs the exact position. Half a pixel to the right explains part of the 12 Hz
    // allowed.
    r->mouseMoved(QPointF(g.x(1000.0) + 0.5, g.y(-5.0)));
    EXPECT_NEAR(u->mFrequencyField->text().toDouble(), 1000.0, 12.0);
    EXPECT_NEAR(u->mGainField->text().toDouble(), -5.0, 0.051);
    GrabWindow(r->window(), "RealResponse_35dB");

    // No smoothing: the ".zqm" file, read within a refresh.
    Write(folder / "8193.zqm", Response(1000, true));
    QSignalSpy loaded(v, &CQuKRealResponseView::dataLoaded);
    QTest::mouseClick(u->mSmoothingNone, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() > 0; }, 5000));
    // The two files have different lengths, 4000 and 1000 points, so the length tells which one
    // was read.
    EXPECT_EQ(v->file().len, 1000);
    EXPECT_EQ(v->measuredCurve().len, kGridPoints - 1) << "on the linear grid";

    // Closing stops the refresh; opening again starts the one timer again.
    QTest::mouseClick(u->mCloseButton, Qt::LeftButton);
    EXPECT_FALSE(r->refreshing());
    EXPECT_FALSE(r->isIREWindowVisible());
    // The window is opened a second time to show that the refresh stopped by closing starts again.
    open(8193);
    EXPECT_TRUE(r->refreshing());
    r->closeButtonClicked();
}

TEST_F(RealResponseTest, AMissingFileTellsItsPathAndEqualColumnsMeanOnePosition)
{
    studio();
    answers.answerNext(1);
    CQuKRealResponseController* r = open(4097);
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "Cannot_Open_File");
    EXPECT_TRUE(answers.seen().back().informativeText.contains(QString::fromStdString((folder / "4097.zqn").string())))
        << answers.seen().back().informativeText.toStdString();
    EXPECT_TRUE(r->view()->noData());
    r->closeButtonClicked();

    // The damaged line stands after 300 good points and before one more valid line; reading must
    // stop at the damage, so that last line isn't counted either.
    Write(folder / "4097.zqn", Response(300, false) + "nan 1 1\n10 2 2\n");
    r = open(4097);
    EXPECT_FALSE(r->view()->noData());
    EXPECT_EQ(r->view()->file().len, 300) << "the points before the damage";
    // With equal columns there is nothing to choose between, so the multi-point button is disabled
    // and the single-point one is checked.
    EXPECT_FALSE(r->isMultiPointEnabled());
    EXPECT_TRUE(r->window()->ui()->mSinglePoint->isChecked());
    EXPECT_FALSE(r->window()->ui()->mMultiPoint->isEnabled());
    r->closeButtonClicked();
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
