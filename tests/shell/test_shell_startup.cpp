// The start sequence and the ways out, on the recording stand-in engine: the order and spacing of
// the start's engine calls, the stop when an entry point is missing, which way out calls
// Close_KVT and with which status, and that the connection poll never blocks the GUI thread.
#include "CEngineAPI.h"
#include "CQuKApplicationController.h"
#include "CQuKFirstLaunchWindow.h"
#include "CQuKLoadListWindow.h"
#include "CQuKLoudSpeakerOnlineWindow.h"
#include "CQuKMainController.h"
#include "CQuKSplashWindow.h"
#include "EngineCallLog.h"
#include "EngineStandIn.h"
#include "EngineWorker.h"
#include "GuiInboxNotifier.h"
#include "LoadEngine.h"
#include "ShellTestSupport.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

using namespace std::chrono;
using shell_test::Answer;
using shell_test::WaitForAlert;
using shell_test::WaitUntil;

namespace {

class ShellStartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallEngineStandIn();
        ClearStandInResults();
        // The result is dropped on purpose: taking the log empties it, so calls left by an earlier
        // test don't count in this one.
        TakeEngineCalls();
        // At 0.05 a scaled pause of 100 ms takes 5 ms. A test that measures the pauses sets the
        // scale back to 1.0 for its start.
        SetTimeScale(0.05);
        exitStatus_.reset();
        CQuKMainController::SetExitHandler([this](int status) { exitStatus_ = status; });
    }
    void TearDown() override
    {
        // The controller goes first, while the exit handler can still record a status. The handler
        // goes last; it holds this fixture's pointer and must not outlive it.
        controller_.reset();
        EngineWorker::instance().stop(milliseconds(2000));
        CQuKMainController::SetExitHandler({});
    }
    // Starts the controller and waits until the start sequence shows its window or question.
    void Start(bool interface)
    {
        // These results must be set before the launch. With neither set, the start ends at the
        // No_Network_Connected question instead of the loudspeakers-online window.
        if (interface) {
            SetStandInResult("PCIF_Online", 1);
            SetStandInResult("Check_Interface", 1);
        }
        controller_ = std::make_unique<CQuKMainController>();
        // The spy is connected before the launch, so a signal sent during the launch call itself
        // is counted too.
        QSignalSpy ended(controller_.get(), &CQuKMainController::startSequenceEnded);
        controller_->applicationDidFinishLaunching();
        ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0 || exitStatus_.has_value(); }));
    }
    // Lets the worker finish its queued jobs, for up to 2 s, and then takes the log. A bare
    // Names() call therefore serves as a reset: the next call returns only what was logged after
    // it.
    std::vector<std::string> Names()
    {
        EngineWorker::instance().waitIdle(milliseconds(2000));
        std::vector<std::string> names;
        for (const EngineCall& c : TakeEngineCalls())
            names.push_back(c.name);
        return names;
    }
    static bool Has(const std::vector<std::string>& names, const char* name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    shell_test::TempHomeFolder home_;
    std::unique_ptr<CQuKMainController> controller_;
    // Empty means no exit yet, which keeps that case apart from an exit with status 0.
    std::optional<int> exitStatus_;
};

TEST_F(ShellStartUp, EngineCallsComeInOrderWithThePausesBetween)
{
    for (const bool wizardDone : {false, true}) {
        SCOPED_TRACE(wizardDone ? "with w.bin" : "without w.bin");
        // The old controller is gone before its folder is removed, and w.bin is written before
        // Start, so the new controller finds the folder in its final state.
        controller_.reset();
        std::filesystem::remove_all(home_.supportFolder());
        if (wizardDone) {
            std::filesystem::create_directories(home_.supportFolder());
            std::ofstream(home_.supportFolder() / "w.bin") << '\x01';
        }
        // The lower bounds below are real milliseconds. At 0.05 the pauses of 100 and 150 ms would
        // shrink to 5 and 7.5 ms and the checks would fail.
        SetTimeScale(1.0);
        TakeEngineCalls();
        Start(true);
        SetTimeScale(0.05);
        EngineWorker::instance().waitIdle(milliseconds(2000));
        // The whole records are kept here, not just the names, because the checks need the times
        // and arguments. The iterators from find all point into this one vector, so a greater
        // iterator means a later call.
        const std::vector<EngineCall> calls = TakeEngineCalls();
        auto find = [&](const char* name) {
            return std::find_if(calls.begin(), calls.end(), [&](const EngineCall& c) { return c.name == name; });
        };
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().name, "Start_KVT");
        const auto load = find("LoadStartValues");
        const auto dir = find("SetSystemDir");
        ASSERT_NE(load, calls.end());
        ASSERT_NE(dir, calls.end());
        // Only lower bounds are checked, since a busy machine can stretch a pause. With Start_KVT
        // at 0 ms, LoadStartValues may come from 100 ms on and SetSystemDir no sooner than 250 ms.
        EXPECT_GE(load->at - calls.front().at, milliseconds(100));
        EXPECT_GE(dir->at - load->at, milliseconds(150));
        // The log keeps a string argument with its quotes; the slash after the folder is part of
        // what the engine receives.
        EXPECT_EQ(dir->args, "\"" + home_.supportFolder().string() + "/\"");
        const auto wizard = find("SetWizardDone");
        EXPECT_EQ(wizard != calls.end(), wizardDone);
        if (wizard != calls.end()) {
            EXPECT_GT(wizard, dir);
        }
        // The interface answered: the loudspeakers-online window shows, the poll runs.
        EXPECT_TRUE(controller_->loudSpeakerOnlineWindow()->isVisible());
        EXPECT_TRUE(controller_->isPollTimerActive());
        EXPECT_EQ(controller_->launchWindow()->isVisible(), false);
    }
}

TEST_F(ShellStartUp, MissingEntryPointIsNamedAndTheStartStopsWithStatus1)
{
    // Two entries are removed, so the alert has to name both and not just the first one it misses.
    RemoveStandInEntry("Start_KVT");
    RemoveStandInEntry("CheckOldNodes");
    Start(true);
    QMessageBox* box = WaitForAlert("Engine_Binding_Failure");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->informativeText().indexOf("Start_KVT"), -1) << box->informativeText().toStdString();
    EXPECT_NE(box->informativeText().indexOf("CheckOldNodes"), -1);
    EXPECT_TRUE(Names().empty()) << "no engine call before the stop";
    Answer(box, "defaultButton");
    ASSERT_TRUE(WaitUntil([&] { return exitStatus_.has_value(); }));
    EXPECT_EQ(*exitStatus_, 1);
    // The check before the answer emptied the log, so this one covers the calls made from the
    // answer to the exit.
    EXPECT_FALSE(Has(Names(), "Close_KVT"));
}

// Every way out of the start-up windows: whether Close_KVT comes first, and the status.
struct WayOut {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    bool interface;
    std::function<void(CQuKMainController&)> take;
    bool closesEngine;
};

// Sends the close event straight to the window. sendEvent returns after the event is handled and
// takes no ownership, so an event on the stack is enough.
void CloseBox(QWidget* window)
{
    QCloseEvent event;
    QApplication::sendEvent(window, &event);
}

void QuitQuestion(QWidget* window)
{
    CloseBox(window);
    QMessageBox* box = WaitForAlert("Wizard_Quit_Conformation");
    ASSERT_NE(box, nullptr);
    Answer(box, "defaultButton");
}

class ShellWaysOut : public ShellStartUp, public ::testing::WithParamInterface<WayOut> { };

TEST_P(ShellWaysOut, CloseKvtAsTheExitTableSays)
{
    const WayOut& way = GetParam();
    Start(way.interface);
    if (!way.interface) {
        QMessageBox* box = WaitForAlert("No_Network_Connected");
        ASSERT_NE(box, nullptr);
    }
    // Drops the start's own calls, so what is read after the exit belongs to the way out alone.
    Names();
    way.take(*controller_);
    ASSERT_TRUE(WaitUntil([&] { return exitStatus_.has_value(); })) << way.name;
    EXPECT_EQ(*exitStatus_, 0);
    const std::vector<std::string> names = Names();
    EXPECT_EQ(Has(names, "Close_KVT"), way.closesEngine);
    if (way.closesEngine) {
        EXPECT_EQ(names.back(), "Close_KVT") << "the engine is closed last";
    }
    EXPECT_TRUE(EngineWorker::instance().idle());
}

// The demo question answered OK, then `then` on the window it leads to (the first-launch window).
std::function<void(CQuKMainController&)> AfterDemoOk(std::function<void(CQuKMainController&)> then)
{
    // The closure keeps its own copy of `then`, because it is stored in the table and run long
    // after this function returns. If the window doesn't show, the ASSERT leaves the closure and
    // `then` is not run.
    return [then](CQuKMainController& c) {
        Answer(WaitForAlert("No_Network_Connected"), "defaultButton");
        ASSERT_TRUE(WaitUntil([&] { return c.firstLaunchWindow()->isVisible(); }));
        then(c);
    };
}

// In the demo the way out matters: the quit question's OK ends without Close_KVT, while Cancel on
// the demo question and terminateKVT both call it. With an interface, every row expects Close_KVT.
INSTANTIATE_TEST_SUITE_P(
    Table, ShellWaysOut,
    ::testing::Values(
        WayOut{"OnlineCancel", true,
               [](CQuKMainController& c) {
                   QTest::mouseClick(c.loudSpeakerOnlineWindow()->findChild<QPushButton*>("m_pCancelButton"),
                                     Qt::LeftButton);
               },
               true},
        WayOut{"OnlineClosed", true, [](CQuKMainController& c) { CloseBox(c.loudSpeakerOnlineWindow()); }, true},
        WayOut{"QuitWithInterface", true, [](CQuKMainController& c) { c.terminateKVT(); }, true},
        // The quit question's OK with an interface online releases the loudspeakers.
        WayOut{"QuitQuestionWithInterface", true,
               [](CQuKMainController& c) {
                   QTest::mouseClick(c.loudSpeakerOnlineWindow()->findChild<QPushButton*>("m_pNextButton"),
                                     Qt::LeftButton);
                   ASSERT_TRUE(WaitUntil([&] { return c.firstLaunchWindow()->isVisible(); }));
                   QuitQuestion(c.firstLaunchWindow());
               },
               true},
        WayOut{"DemoCancel", false,
               [](CQuKMainController&) { Answer(WaitForAlert("No_Network_Connected"), "alternateButton"); }, true},
        WayOut{"QuitQuestionInDemo", false,
               AfterDemoOk([](CQuKMainController& c) { QuitQuestion(c.firstLaunchWindow()); }), false},
        WayOut{"QuitInDemo", false, AfterDemoOk([](CQuKMainController& c) { c.terminateKVT(); }), true}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

TEST_F(ShellStartUp, LoadListClosedExitsWithCloseKvtOnlyWithAnInterface)
{
    for (const bool interface : {true, false}) {
        SCOPED_TRACE(interface ? "interface" : "demo");
        controller_.reset();
        // Without this, the status 0 of the first pass would end the waits of the second pass at
        // once.
        exitStatus_.reset();
        // A wizard already done leads to the load list; otherwise the same steps lead to the
        // first-launch window.
        SetStandInResult("CheckWizardDone", 1);
        Start(interface);
        if (interface)
            QTest::mouseClick(controller_->loudSpeakerOnlineWindow()->findChild<QPushButton*>("m_pNextButton"),
                              Qt::LeftButton);
        else
            Answer(WaitForAlert("No_Network_Connected"), "defaultButton");
        ASSERT_TRUE(WaitUntil([&] { return controller_->loadListWindow()->isVisible(); }));
        EXPECT_FALSE(controller_->firstLaunchWindow()->isVisible());
        Names();
        CloseBox(controller_->loadListWindow());
        ASSERT_TRUE(WaitUntil([&] { return exitStatus_.has_value(); }));
        EXPECT_EQ(*exitStatus_, 0);
        EXPECT_EQ(Has(Names(), "Close_KVT"), interface);
        // Start sets the interface results but never takes them back. Clearing them here makes the
        // second pass a demo start.
        ClearStandInResults();
    }
}

TEST_F(ShellStartUp, PollTickReturnsAtOnceWithAtMostOnePollInFlight)
{
    Start(true);
    ASSERT_TRUE(controller_->loudSpeakerOnlineWindow()->isVisible());
    // The worker is held busy by a long engine conversation.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    EngineWorker::instance().waitIdle(milliseconds(2000));
    // The job uses the test's locals by reference, so it must end before the test returns; the
    // waitIdle after the release sees to that. The 5 s limit frees the worker even if the release
    // never comes.
    EngineWorker::instance().post([&] {
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, seconds(5), [&] { return release; });
    });
    TakeEngineCalls();
    QElapsedTimer longest;
    qint64 worst = 0;
    for (int i = 0; i < 20; ++i) {
        longest.start();
        controller_->handleTimer();
        worst = std::max(worst, longest.nsecsElapsed());
    }
    // The slowest of the 20 ticks counts, in nanoseconds: 16,000,000 is 16 ms.
    EXPECT_LT(worst, 16'000'000) << "a tick blocked the GUI thread";
    EXPECT_LE(EngineWorker::instance().pending(), 2u) << "the long job and at most one poll";
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    EngineWorker::instance().waitIdle(milliseconds(2000));
    const std::vector<std::string> names = Names();
    // The log was emptied before the 20 ticks, so one Check_Interface means that the other 19
    // ticks queued no poll of their own.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Check_Interface"), 1);
}

TEST_F(ShellStartUp, DocumentLaunchRunsTheStartOnceThenTheOrdinaryWindow)
{
    const std::filesystem::path document = home_.root() / "studio.kvt";
    std::ofstream(document) << "setup";
    controller_ = std::make_unique<CQuKMainController>();
    // Declared after the controller exists and destroyed when the test body ends, before TearDown
    // deletes the controller it points to.
    CQuKApplicationController delegate(controller_.get());
    QSignalSpy ended(controller_.get(), &CQuKMainController::startSequenceEnded);
    ::testing::internal::CaptureStderr();
    delegate.applicationDidFinishLaunching({QString::fromStdString(document.string()), "/second/ignored.kvt"});
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }));
    Answer(WaitForAlert("No_Network_Connected"), "defaultButton");
    ASSERT_TRUE(WaitUntil([&] { return controller_->firstLaunchWindow()->isVisible(); }));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("KVT Started"), std::string::npos) << err;
    EXPECT_NE(err.find(document.string()), std::string::npos) << "the document not opened is named";
    EXPECT_EQ(err.find("ignored.kvt"), std::string::npos) << "only the first document counts";
    const std::vector<std::string> names = Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Start_KVT"), 1) << "the start ran once";
    // loadBasics returns false when the start has already run, so a later document can't start the
    // engine a second time.
    EXPECT_FALSE(controller_->loadBasics()) << "a document opened later finds the start done";
}

TEST_F(ShellStartUp, DocumentThatIsNoRegularFileIsRefusedAndTheStartIsOrdinary)
{
    controller_ = std::make_unique<CQuKMainController>();
    CQuKApplicationController delegate(controller_.get());
    QSignalSpy ended(controller_.get(), &CQuKMainController::startSequenceEnded);
    ::testing::internal::CaptureStderr();
    // The home folder itself is passed: the path exists but is a directory, so existence alone
    // must not be enough.
    delegate.applicationDidFinishLaunching({QString::fromStdString(home_.root().string())});
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is not a setup file"), std::string::npos) << err;
    EXPECT_EQ(err.find("KVT Started"), std::string::npos) << "the ordinary start, not the document's";
    EXPECT_NE(WaitForAlert("No_Network_Connected"), nullptr);
}

TEST_F(ShellStartUp, QuitWhileAnEngineJobRunsClosesTheEngineAfterIt)
{
    Start(true);
    Names();
    std::atomic<bool> running{false};
    steady_clock::time_point jobEnd;
    EngineWorker::instance().post([&] {
        running = true;
        std::this_thread::sleep_for(milliseconds(300));
        jobEnd = steady_clock::now();
    });
    // The quit has to meet a job that is running, not one still waiting in the queue.
    ASSERT_TRUE(WaitUntil([&] { return running.load(); }));
    controller_->terminateKVT();
    // Checked without WaitUntil: the status must be there when terminateKVT returns, so that call
    // itself waits out the rest of the 300 ms job.
    ASSERT_TRUE(exitStatus_.has_value()) << "the quit routine ends the process itself";
    EXPECT_EQ(*exitStatus_, 0);
    // Taken directly and not through Names, whose wait for the worker could hide a Close_KVT that
    // came only after the quit returned.
    const std::vector<EngineCall> calls = TakeEngineCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "Close_KVT");
    EXPECT_GE(calls.back().at, jobEnd) << "Close_KVT waits for the running job";
    EXPECT_TRUE(EngineWorker::instance().idle());
}

TEST_F(ShellStartUp, SilentInterfaceIsRestartedByThePollOffTheGuiThread)
{
    Start(true);
    // Set after Start, which sets this result to 1; the interface is thus found first and falls
    // silent later.
    SetStandInResult("Check_Interface", 0);
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "present on USB" : "gone from USB");
        SetStandInResult("ISDeviceConnected", present ? 1 : 0);
        Names();
        QSignalSpy polled(controller_.get(), &CQuKMainController::pollFinished);
        QElapsedTimer tick;
        tick.start();
        controller_->handleTimer();
        EXPECT_LT(tick.elapsed(), 16) << "the tick returned at once";
        ASSERT_TRUE(WaitUntil([&] { return polled.count() > 0; }));
        const std::vector<std::string> names = Names();
        // Start_KVT is called again only while the device is still on USB. ClearStart comes in
        // both cases, and the count of mains shown goes to 0 in both.
        EXPECT_EQ(Has(names, "Start_KVT"), present);
        EXPECT_TRUE(Has(names, "ClearStart"));
        EXPECT_EQ(controller_->loudSpeakerOnlineWindow()->findChild<QLabel*>("m_pNumOfMains")->text(), "0");
    }
}

} // namespace

int main(int argc, char** argv) { return shell_test::RunStandInTests(argc, argv); }
