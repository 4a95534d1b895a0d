// The start-up windows on the simulated network with the real engine: the loudspeakers-online
// window's counts and their updates, the launch window's status text, the demo question when the
// interface is detached and where each answer leads, the closing broadcast on the way out, and
// the grabs of the four windows.
#include "AppFixture.h"
#include "CQuKFirstLaunchWindow.h"
#include "CQuKLoadListWindow.h"
#include "CQuKLoudSpeakerOnlineWindow.h"
#include "CQuKMainController.h"
#include "CQuKSplashWindow.h"
#include "DialogAnswerer.h"
#include "EngineWorker.h"
#include "Screens.h"
#include "Translations.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using kvt_testing::WaitUntil;

namespace {

constexpr uint8_t kBroadcast = 0xFF;
constexpr uint8_t kNetSettings = 0x17;

// Each test drives one controller through launch, and the exit handler turns the program's end
// into a recorded status the test can check. The controller is built by the test itself or by
// Start(), so a test can set up the simulated bus first.
class ShellWindows : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        InstallTranslations();
        exitStatus_.reset();
        // The handler captures this fixture, so TearDown clears it before the fixture is
        // destroyed.
        CQuKMainController::SetExitHandler([this](int status) { exitStatus_ = status; });
    }
    void TearDown() override
    {
        // A test that ended through Cancel or its own exitKVT call has a status by now and is not
        // ended twice. One that stopped early at a failed assertion is closed here.
        if (controller_ != nullptr && !exitStatus_)
            controller_->exitKVT(true, 0);
        // The controller goes while the exit handler is still installed and before the base
        // fixture takes its own parts down.
        controller_.reset();
        CQuKMainController::SetExitHandler({});
        AppTest::TearDown();
    }
    void Start()
    {
        controller_ = std::make_unique<CQuKMainController>();
        // The spy is connected before the launch, so a signal emitted during the call itself is
        // counted too.
        QSignalSpy ended(controller_.get(), &CQuKMainController::startSequenceEnded);
        controller_->applicationDidFinishLaunching();
        ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 20000));
    }
    // The engine's closing broadcast: network settings mode 0 to every loudspeaker.
    size_t ClosingBroadcasts() const
    {
        size_t n = 0;
        for (const simnet::SimFrame& f : sim.framesWith(kNetSettings))
            if (f.dest() == kBroadcast && f.data().size() == 1 && f.data()[0] == 0)
                ++n;
        return n;
    }
    // The label is looked up by object name and must exist, as the result is used directly.
    QString Text(QWidget* window, const char* label) const { return window->findChild<QLabel*>(label)->text(); }

    std::unique_ptr<CQuKMainController> controller_;
    // Empty until the exit handler runs, which keeps "not ended yet" apart from an exit with
    // status 0.
    std::optional<int> exitStatus_;
};

TEST_F(ShellWindows, OnlineWindowCountsTheLoudspeakersAndFollowsTheBus)
{
    sim.addTwoWay(2002);
    sim.addTwoWay(2003);
    sim.addThreeWay(3003, "D612X");
    sim.addSubwoofer(1001);
    // Start() is not used here, because the progress bar has to be connected before the launch and
    // the window grabbed midway through it.
    controller_ = std::make_unique<CQuKMainController>();
    CQuKSplashWindow* launch = controller_->launchWindow();
    // The status text at each value the bar shows.
    std::vector<std::pair<int, QString>> shown;
    // The text is read at the moment the bar moves, so each pair shows what the user sees at that
    // value. A status text set after its bar value would be recorded too late.
    QObject::connect(launch->progressBar(), &QProgressBar::valueChanged,
                     [&](int v) { shown.emplace_back(v, launch->controllerText()->text()); });
    QSignalSpy ended(controller_.get(), &CQuKMainController::startSequenceEnded);
    controller_->applicationDidFinishLaunching();
    // The grab has to happen before the sequence ends, since the launch window is hidden by then.
    ASSERT_TRUE(WaitUntil([&] { return launch->progressBar()->value() >= 40; }, 20000));
    EXPECT_TRUE(GrabWindow(launch, "launch").isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 20000));

    CQuKLoudSpeakerOnlineWindow* online = controller_->loudSpeakerOnlineWindow();
    ASSERT_TRUE(online->isVisible());
    EXPECT_FALSE(launch->isVisible());
    // Two two-way loudspeakers and one three-way make 3 mains; the subwoofer is counted apart.
    EXPECT_EQ(Text(online, "m_pNumOfMains"), "3");
    EXPECT_EQ(Text(online, "m_pNumOfSubs"), "1");
    ASSERT_FALSE(shown.empty());
    for (const auto& [value, text] : shown) {
        // At 40 the text must be the connected one and at 20 it must not be. Exactly 30 is the
        // changeover and is left unchecked.
        if (value > 30) {
            EXPECT_EQ(text, qtTrId("KVT_Connected")) << "at " << value;
        } else if (value < 30) {
            EXPECT_NE(text, qtTrId("KVT_Connected")) << "at " << value;
        }
    }
    EXPECT_TRUE(GrabWindow(online, "loudspeakers-online").isEmpty());

    // A loudspeaker switched on now is counted within two polls.
    sim.addTwoWay(2004);
    QSignalSpy polls(controller_.get(), &CQuKMainController::pollFinished);
    // The wait ends at the second poll even if the count is still 3, so the check below fails
    // rather than letting a later poll make it good.
    ASSERT_TRUE(WaitUntil([&] { return polls.count() >= 2 || Text(online, "m_pNumOfMains") == "4"; }, 10000));
    EXPECT_EQ(Text(online, "m_pNumOfMains"), "4") << "after " << polls.count() << " polls";
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();

    // Cancel releases the loudspeakers and ends with status 0.
    const size_t before = ClosingBroadcasts();
    QTest::mouseClick(online->findChild<QPushButton*>("m_pCancelButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return exitStatus_.has_value(); }));
    EXPECT_EQ(*exitStatus_, 0);
    EXPECT_EQ(ClosingBroadcasts(), before + 1);
}

TEST_F(ShellWindows, DetachedInterfaceAsksForDemoModeAndOkLeadsOn)
{
    for (const bool wizardDone : {false, true}) {
        SCOPED_TRACE(wizardDone ? "with w.bin" : "without w.bin");
        // On the second pass this destroys the previous controller before the home folder is reset
        // beneath it.
        controller_.reset();
        kvt_testing::ResetAppTestHome();
        // The file w.bin decides where OK leads: with it the load list opens, without it the
        // first-launch window.
        if (wizardDone) {
            const auto folder = kvt_testing::AppTestHome() / ".local" / "share" / "Vartelo" / "KVT" / "VAZo";
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "w.bin") << '\x01';
        }
        sim->DetachInterface();
        DialogAnswerer answers;
        // The answer is queued before Start(), which blocks until the start sequence ends and
        // leaves the test no chance to click.
        answers.answerNext(1);
        Start();
        ASSERT_TRUE(answers.waitForAnswered(1));
        EXPECT_EQ(answers.seen()[0].objectName, "No_Network_Connected");
        EXPECT_EQ(answers.seen()[0].informativeText, qtTrId("No_Network_Connected"));
        // The casts give both branches one pointer type, which the conditional operator needs.
        QWidget* next = wizardDone ? static_cast<QWidget*>(controller_->loadListWindow())
                                   : static_cast<QWidget*>(controller_->firstLaunchWindow());
        ASSERT_TRUE(WaitUntil([&] { return next->isVisible(); }));
        EXPECT_FALSE(controller_->loudSpeakerOnlineWindow()->isVisible());
        EXPECT_FALSE(controller_->isPollTimerActive()) << "no poll in demo mode";
        EXPECT_TRUE(GrabWindow(next, wizardDone ? "load-list" : "first-launch").isEmpty());
        controller_->exitKVT(false, 0);
        // Plugged in again so that the next pass begins attached and does its own detaching.
        sim->AttachInterface();
    }
}

// With the interface unplugged the closing broadcast goes nowhere; with one that is plugged in but
// silent it reaches the bus.
TEST_F(ShellWindows, SilentInterfaceCancelSendsTheClosingBroadcastWithStatus0)
{
    sim.addTwoWay(2002);
    // The count is far larger than the frames this test sends, so the silence lasts throughout.
    // This fault also suppresses the interface's own no-answer notice.
    sim->InjectFault(SIMNET_FAULT_NO_ANSWER, 1000000);
    controller_ = std::make_unique<CQuKMainController>();
    controller_->applicationDidFinishLaunching();
    DialogAnswerer answers;
    // No answer is queued, so the question stays open for the test to find, grab and click itself.
    ASSERT_TRUE(answers.waitForSeen(1, 20000));
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "No_Network_Connected" && w->isVisible())
            box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(GrabWindow(box, "demo-question").isEmpty());
    // Counted while the question is open, so only a broadcast sent after the click can raise it.
    const size_t before = ClosingBroadcasts();
    QTest::mouseClick(box->findChild<QPushButton*>("alternateButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return exitStatus_.has_value(); }));
    EXPECT_EQ(*exitStatus_, 0);
    EXPECT_EQ(ClosingBroadcasts(), before + 1);
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
