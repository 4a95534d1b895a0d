// The phase-alignment window on the simulated network (two subwoofers and two monitors,
// digital), its recordings from ALSA's file plug-in fed prepared low tones: the rows and the
// progress, a whole calibration of both rows (the phase each subwoofer keeps, the "rms.txt"
// lines), a broken recording that stops the row with no phase set, Cancel in the sweep, a
// lost partner ending the calibration, help page 37, and the grabs.
#include "CEngineAPI.h"
#include "CQuKSyntrelController.h"
#include "CQuKSyntrelWindow.h"
#include "CQuKTunevoController.h"
#include "CQuKTunevoWindow.h"
#include "DialogAnswerer.h"
#include "EngineMutex.h"
#include "MainWindowFixture.h"
#include "PhaseAlignment.h"
#include "PreparedRecordings.h"
#include "Registry.h"
#include "Screens.h"
#include "StudioSetup.h"
#include "SupportFolder.h"
#include "ui_CQuKSyntrelWindow.h"
#include "ui_CQuKTunevoWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <fstream>
#include <sstream>

using kvt_testing::WaitUntil;
using namespace calibration;
namespace fs = std::filesystem;

namespace {

// A tenth of a second holds six whole periods of 60 Hz, so the level of a recording doesn't depend
// on where in a period it was cut. The same length goes to the controller as `recordSeconds`.
constexpr double kToneHz = 60.0;
constexpr double kSeconds = 0.1;

std::vector<int16_t> Tone(double amplitude) { return caltest::ToneFrames(amplitude, kToneHz, kSeconds); }

// One row's recordings: the subwoofer alone, the partner alone, then the 25 sums with the
// quietest at `quietest`.
std::vector<std::vector<int16_t>> RowRecordings(int quietest)
{
    // Indices 0 and 1 are the subwoofer alone and the partner alone; the sums start at index 2,
    // which a test must add when it replaces one step's recording.
    std::vector<std::vector<int16_t>> r{Tone(0.1), Tone(0.1)};
    // One clear minimum: with `quietest` -5, step -5 gets 0.01, its neighbours -6 and -4 get 0.052
    // (about 14 dB louder) and step 0 gets 0.06. The levels rise on both sides, so no two steps
    // share the lowest one.
    for (int step = kPhaseFirstStep; step <= kPhaseLastStep; ++step)
        r.push_back(Tone(step == quietest ? 0.01 : 0.05 + 0.002 * std::abs(step - quietest)));
    return r;
}

// A file that can't be opened counts as 0 lines; a last line without a line end still counts.
int LineCount(const fs::path& p)
{
    std::ifstream in(p);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        ++n;
    return n;
}

// The tests share one flow: `openSyntrel` builds the network and both windows, the test queues its
// recordings on `device`, `chooseRows` completes the rows, and a click on Calibrate starts the
// run. The queue must be filled before that click, because the run takes the next prepared
// recording through the `beforeRecording` hook.
class SyntrelWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        device = std::make_unique<caltest::FileCaptureDevice>(kvt_testing::AppTestRoot().string());
        support = CalibrationSupportFolder();
        fs::create_directories(support);
    }
    void TearDown() override
    {
        // The cast gives null when the slot is empty, so a test that already ended the calibration
        // skips this. Otherwise the window is closed here, while `device`, which the timing hook
        // uses, still exists.
        if (auto* c = qobject_cast<CQuKTunevoController*>(GetSharedTunevoController())) {
            c->closeWindow();
            WaitUntil([] { return GetSharedTunevoController() == nullptr; });
        }
        // Objects given to `deleteLater` go only when their DeferredDelete events are delivered;
        // this delivers them before the base class takes down what they may still use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
    }

    // Two subwoofers and two monitors, digital, the setup loaded, the calibration window open and
    // the phase-alignment window opened from it with its rows filled.
    CQuKSyntrelController* openSyntrel(const std::string& multiplier = "1")
    {
        sub1 = sim.addSubwoofer(0x1001);
        sub2 = sim.addSubwoofer(0x1002);
        left = sim.addTwoWay(0x2001);
        right = sim.addTwoWay(0x2002);
        startEngine();
        // One cable: the left monitor and the first subwoofer on its A side, the right monitor and
        // the second subwoofer on its B side.
        const int handles[] = {sub1, sub2, left, right};
        // The first number of each entry indexes `handles`: 0 and 1 are the subwoofers, 2 and 3
        // the monitors. The lambda turns it into the running ID the simulator gives that
        // loudspeaker.
        kvt_testing::BuildStudio(1, [&](int who) { return sim->GetRid(handles[who]); }, {{2, 1, false}, {3, 1, true}},
                                 {{0, 0, 1, true, false}, {1, 0, 1, false, true}}, {{"Studio", {1, 2}}});
        loadSetup(saveSetup("Studio"));
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before the calibration window opens. The last line is the input gain.
        std::ofstream(support + "Loopback.txt") << "1\n0\ndefault\n" << multiplier;
        tunevo = OpenCalibrationWindow(false);
        // A spy counts only what is emitted after it was made, so it has to follow the opening
        // directly, before the event loop runs again.
        QSignalSpy ready(tunevo, &CQuKTunevoController::windowReady);
        EXPECT_TRUE(WaitUntil([&] { return ready.count() > 0; }, 10000));
        EXPECT_TRUE(tunevo->window()->ui()->mSyntrelButton->isVisible()) << "subwoofers on a digital setup";
        tunevo->startSyntrelWindow();
        EXPECT_TRUE(WaitUntil([&] { return tunevo->syntrelController() != nullptr; }, 10000));
        CQuKSyntrelController* s = tunevo->syntrelController();
        // The controller exists before its rows are filled; without this wait a test could look
        // for channels in empty lists.
        EXPECT_TRUE(WaitUntil([&] { return field(s, "mSubwoofer", 1)->isVisible(); }, 10000));
        EXPECT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(5000)));
        // The waits shrink to 5 ms so that a sweep of 25 steps takes little time, and the
        // recording length is that of the prepared tones. The hook moves the device on to the next
        // queued recording.
        CQuKSyntrelController::Timings t;
        t.countdownStepMs = 5;
        t.subPauseMs = 5;
        t.phasePauseMs = 5;
        t.partnerPauseMs = 5;
        t.recordSeconds = static_cast<float>(kSeconds);
        t.pollMs = 5;
        t.beforeRecording = [this] { device->next(); };
        s->setTimings(t);
        return s;
    }
    static Ui::CQuKSyntrelWindow* ui(CQuKSyntrelController* s) { return s->window()->ui(); }
    static QComboBox* box(CQuKSyntrelController* s, const char* name, int row)
    {
        // Rows are numbered from 1 and the number is part of the object name: "mChannel" and row 2
        // find "mChannel2". A name that doesn't exist gives null.
        return s->window()->findChild<QComboBox*>(QString("%1%2").arg(name).arg(row));
    }
    static QLineEdit* field(CQuKSyntrelController* s, const char* name, int row)
    {
        return s->window()->findChild<QLineEdit*>(QString("%1%2").arg(name).arg(row));
    }
    // Every visible row gets its first channel and its first partner.
    static void chooseRows(CQuKSyntrelController* s)
    {
        for (int row = 1; row <= 2; ++row) {
            // Entry 0 is no choice, so a list needs at least two entries before index 1 can be
            // picked. A failed ASSERT leaves only this helper; the caller goes on.
            ASSERT_GT(box(s, "mChannel", row)->count(), 1) << "row " << row << " has a channel";
            ASSERT_GT(box(s, "mLoudspeaker", row)->count(), 1) << "row " << row << " has a partner";
            box(s, "mChannel", row)->setCurrentIndex(1);
            // In the second turn row 1 is already complete, so this also checks that one
            // half-filled row is enough to keep Calibrate disabled.
            EXPECT_EQ(ui(s)->mCalibrate->isEnabled(), false) << "the partner is still missing";
            box(s, "mLoudspeaker", row)->setCurrentIndex(1);
        }
        // The partner chosen last plays its identification sound; Calibrate waits for its end.
        ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(5000)));
        // The lock is taken after the wait for the worker, not before, so that a queued job
        // needing the engine can still finish.
        EngineLock lock;
        EXPECT_TRUE(CEngineAPI::IdToneON()) << "a newly chosen partner is heard";
        CEngineAPI::StopSound();
    }
    // The engine reads the phase of its current loudspeaker, so choosing it and reading must
    // happen under one lock. The choice stays in force afterwards. Callers first wait for the
    // worker to be idle, or a phase still queued would be missed.
    int subPhase(int handle)
    {
        EngineLock lock;
        CEngineAPI::SetCurrentID(sim->GetRid(handle));
        return CEngineAPI::GetSubPhase();
    }

    std::unique_ptr<caltest::FileCaptureDevice> device;
    std::string support;
    DialogAnswerer answers;
    // Not owned: the pointer is stale once the calibration has ended, so tests that end it ask
    // `GetSharedTunevoController` instead.
    CQuKTunevoController* tunevo = nullptr;
    // Simulator handles, not running IDs; `GetRid` translates them when the engine is addressed.
    int sub1 = 0, sub2 = 0, left = 0, right = 0;
};

TEST_F(SyntrelWindowTest, CalibratesEachRowAndTheSubwooferKeepsThePhaseOppositeTheQuietest)
{
    CQuKSyntrelController* s = openSyntrel();
    EXPECT_EQ(GetSharedSyntrelController(), s);
    EXPECT_TRUE(s->window()->isVisible());
    EXPECT_EQ(tunevo->getHelpPageForWindow(s->window()), 37);
    EXPECT_TRUE(field(s, "mSubwoofer", 1)->isVisible());
    EXPECT_TRUE(field(s, "mSubwoofer", 2)->isVisible());
    EXPECT_FALSE(field(s, "mSubwoofer", 3)->isVisible());
    EXPECT_EQ(ui(s)->mProgressBar->maximum(), 56);
    EXPECT_FALSE(ui(s)->mCalibrate->isEnabled()) << "no row is complete";
    chooseRows(s);
    ASSERT_TRUE(ui(s)->mCalibrate->isEnabled());

    // The run takes one very quiet recording first and then 27 for each row (two alone, 25 sums),
    // so 1 + 2 x 27 = 55 are queued. Without the first one every later recording would be taken
    // one place too early.
    std::vector<std::vector<int16_t>> recordings{caltest::ToneFrames(0.001, kToneHz, kSeconds)};
    for (int row = 0; row < 2; ++row)
        for (auto& r : RowRecordings(-5))
            recordings.push_back(r);
    device->queue(recordings);
    // Lines left in an older file would spoil the count of 50 below.
    fs::remove(support + kRmsFile);
    QSignalSpy ended(s, &CQuKSyntrelController::calibrationEnded);
    QSignalSpy sheets(s, &CQuKSyntrelController::sheetShown);
    QTest::mouseClick(ui(s)->mCalibrate, Qt::LeftButton);
    // The test has to catch the run in the middle of the sweep, as the locked rows and the "*" in
    // the degree field exist only while it runs. On a timeout the message tells where it stood.
    ASSERT_TRUE(WaitUntil([&] { return s->measure() == 153; }, 20000))
        << s->bookmark() << " " << s->measure() << " fed " << device->fed() << " "
        << (sheets.isEmpty() ? std::string() : sheets[0][0].toString().toStdString());
    EXPECT_FALSE(box(s, "mChannel", 1)->isEnabled()) << "the rows are locked while it runs";
    EXPECT_EQ(field(s, "mDegree", 1)->text(), "*");
    GrabWindow(s->window(), "Syntrel_sweep");
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 60000));
    EXPECT_TRUE(ended[0][0].toBool());
    // A finished run rests at bookmark 11, whereas a failed one goes back to 0.
    EXPECT_EQ(s->bookmark(), 11);
    // Step -5 is -5 x 15 = -75 degrees; the phase opposite to it is -75 + 180 = 105.
    EXPECT_EQ(field(s, "mDegree", 1)->text(), "105");
    EXPECT_EQ(field(s, "mDegree", 2)->text(), "105");
    // Only the 25 sums are written; the two recordings of the loudspeakers alone leave no line.
    EXPECT_EQ(LineCount(support + kRmsFile), 50) << "25 lines a row";
    EXPECT_EQ(ui(s)->mProgressBar->value(), 56);
    EXPECT_TRUE(ui(s)->mFinish->isEnabled());
    EXPECT_TRUE(ui(s)->mCalibrate->isEnabled()) << "it may be run again";
    EXPECT_TRUE(tunevo->window()->ui()->mFinishButton->isEnabled());
    ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(5000)));
    EXPECT_EQ(subPhase(sub1), 105);
    EXPECT_EQ(subPhase(sub2), 105);
    GrabWindow(s->window(), "Syntrel_finished");

    QTest::mouseClick(ui(s)->mFinish, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !s->window()->isVisible(); }, 5000));
    EXPECT_EQ(GetSharedSyntrelController(), nullptr);
    EXPECT_TRUE(tunevo->logText().contains(qtTrId("Finished_Syntrel")));
}

// A search for the minimum that started from 0 dB would find no step here, since every sum lies
// above it; the result must still be 105 degrees.
TEST_F(SyntrelWindowTest, EveryLevelAboveZeroDbStillGivesThePhaseOppositeTheQuietest)
{
    // The stored input calibration's gain of 1000 (+60 dB) puts every recording of the sweep above
    // 0 dB, the quietest (step -5) at about +17 dB.
    CQuKSyntrelController* s = openSyntrel("1000");
    chooseRows(s);
    std::vector<std::vector<int16_t>> recordings{caltest::ToneFrames(0.001, kToneHz, kSeconds)};
    for (int row = 0; row < 2; ++row)
        for (auto& r : RowRecordings(-5))
            recordings.push_back(r);
    device->queue(recordings);
    fs::remove(support + kRmsFile);
    QSignalSpy ended(s, &CQuKSyntrelController::calibrationEnded);
    QTest::mouseClick(ui(s)->mCalibrate, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 60000));
    EXPECT_TRUE(ended[0][0].toBool());
    // The sweep's levels as "rms.txt" got them: all above 0 dB.
    std::ifstream rms(support + kRmsFile);
    std::string line;
    int lines = 0;
    // Starts above any level that can occur. If no line were read it would stay there and pass the
    // check above 0 dB, which is why the line count is checked too.
    double quietest = 1e9;
    while (std::getline(rms, line)) {
        ++lines;
        quietest = std::min(quietest, std::stod(line)); // one level a line
    }
    EXPECT_EQ(lines, 50);
    EXPECT_GT(quietest, 0.0) << "every step measured above 0 dB";
    EXPECT_EQ(field(s, "mDegree", 1)->text(), "105");
    EXPECT_EQ(field(s, "mDegree", 2)->text(), "105");
    ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(5000)));
    EXPECT_EQ(subPhase(sub1), 105);
    EXPECT_EQ(subPhase(sub2), 105);
}

TEST_F(SyntrelWindowTest, ABrokenRecordingStopsTheRowWithNoPhaseSet)
{
    CQuKSyntrelController* s = openSyntrel();
    chooseRows(s);
    const int before = subPhase(sub1);
    std::vector<std::vector<int16_t>> recordings{caltest::ToneFrames(0.001, kToneHz, kSeconds)};
    auto row = RowRecordings(-5);
    // Index 2 + 4 skips the two recordings made alone and four sums, which leaves the fifth step,
    // -120 degrees. One row's recordings are enough because the run stops there.
    row[2 + 4] = caltest::ToneFrames(0.0, kToneHz, kSeconds); // the sweep's fifth recording is silent
    for (auto& r : row)
        recordings.push_back(r);
    device->queue(recordings);
    fs::remove(support + kRmsFile);
    QSignalSpy ended(s, &CQuKSyntrelController::calibrationEnded);
    QSignalSpy sheets(s, &CQuKSyntrelController::sheetShown);
    QTest::mouseClick(ui(s)->mCalibrate, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 30000));
    EXPECT_FALSE(ended[0][0].toBool());
    ASSERT_GE(sheets.count(), 1);
    EXPECT_EQ(sheets[0][0].toString(), "Error_Recording");
    EXPECT_EQ(s->bookmark(), 0) << "idle again";
    EXPECT_EQ(s->measure(), 0);
    EXPECT_TRUE(ui(s)->mCalibrate->isEnabled());
    EXPECT_TRUE(box(s, "mChannel", 1)->isEnabled());
    EXPECT_NE(field(s, "mDegree", 1)->text(), "105");
    // Four sums were measured before the silent one and still no file may exist: a row that fails
    // leaves no levels behind.
    EXPECT_FALSE(fs::exists(support + kRmsFile));
    ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(5000)));
    const int now = subPhase(sub1);
    // The failing step's phase may already have been set before its recording, so -180 to -120 in
    // steps of 15 are all allowed. The range shuts out 105, which is a multiple of 15 as well.
    EXPECT_TRUE(now == before || (now % 15 == 0 && now >= -180 && now <= -120))
        << "only the sweep's own steps before the failure, never a result: " << now;
}

TEST_F(SyntrelWindowTest, CancelInTheSweepLeavesTheLastStepsPhaseAndNoRecording)
{
    CQuKSyntrelController* s = openSyntrel();
    chooseRows(s);
    std::vector<std::vector<int16_t>> recordings{caltest::ToneFrames(0.001, kToneHz, kSeconds)};
    for (auto& r : RowRecordings(-5))
        recordings.push_back(r);
    device->queue(recordings);
    QTest::mouseClick(ui(s)->mCalibrate, Qt::LeftButton);
    // The eighth recording is the fifth sum (one quiet, two alone, five sums), so Cancel falls in
    // the sweep and well before step 0. That is why the phase must be negative below.
    ASSERT_TRUE(WaitUntil([&] { return device->fed() >= 8; }, 30000));
    QTest::mouseClick(ui(s)->mCancel, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !s->window()->isVisible(); }, 5000));
    EXPECT_FALSE(s->recordingInProgress());
    const int fed = device->fed();
    // 200 ms is many times the 5 ms pauses, so a sweep that went on would have taken further
    // recordings by then.
    QTest::qWait(200);
    EXPECT_EQ(device->fed(), fed) << "no further step runs";
    ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(5000)));
    const int phase = subPhase(sub1);
    EXPECT_TRUE(phase % 15 == 0 && phase >= -180 && phase < 0) << "a step of the sweep, kept: " << phase;
    EXPECT_TRUE(tunevo->window()->isVisible());
}

TEST_F(SyntrelWindowTest, APartnerLeavingEndsTheCalibration)
{
    CQuKSyntrelController* s = openSyntrel();
    chooseRows(s);
    std::vector<std::vector<int16_t>> recordings{caltest::ToneFrames(0.001, kToneHz, kSeconds)};
    for (auto& r : RowRecordings(-5))
        recordings.push_back(r);
    device->queue(recordings);
    // A fresh set of timings replaces the one from `openSyntrel`, so the recording hook has to be
    // given again.
    CQuKSyntrelController::Timings slow;
    slow.countdownStepMs = 5;
    slow.subPauseMs = 5;
    slow.phasePauseMs = 200; // the sweep still runs when the partner leaves
    slow.recordSeconds = static_cast<float>(kSeconds);
    slow.pollMs = 5;
    slow.beforeRecording = [this] { device->next(); };
    s->setTimings(slow);
    QTest::mouseClick(ui(s)->mCalibrate, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return s->measure() == 153; }, 30000));
    // More answers than the single expected alert, so another dialog on the way can't block the
    // teardown.
    for (int i = 0; i < 4; ++i)
        answers.answerNext(1);
    // The calibration's teardown deletes the phase alignment with its window.
    const QPointer<QWidget> window = s->window();
    // The controller is about to be deleted; clearing the pointer keeps later lines from using it.
    // The window is followed through a QPointer, which turns null with it.
    s = nullptr;
    sim->RemoveLoudspeaker(left);
    ASSERT_TRUE(WaitUntil([&] { return GetSharedTunevoController() == nullptr; }, 30000));
    EXPECT_EQ(GetSharedSyntrelController(), nullptr);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    std::string names;
    bool lost = false;
    // All dialogs seen are searched, since the alert need not be the last one, and their names are
    // collected for the failure message.
    for (const DialogAnswerer::Seen& seen : answers.seen()) {
        names += seen.objectName.toStdString() + " ";
        lost |= seen.objectName == "LoudspeakerlostTunevowindowclose";
    }
    EXPECT_TRUE(lost) << names;
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
