// The system controller on the simulated network: the status lines follow the network (count,
// interface, demo, video delay), a lost loudspeaker reaches the calibration controller on the GUI
// thread with EngineMutex free, restarts leave one status thread with Start_KVT never run twice at
// a time, and the quit routine joins the status thread before Close_KVT.
#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "CQuKTunevoController.h"
#include "MainWindowFixture.h"
#include "Notifier.h"
#include "Registry.h"
#include "Screens.h"
#include "StatusWorker.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

using kvt_testing::WaitUntil;

// A calibration controller that records how a loss reached it (its own loss path is not here).
class LossRecordingCalibration : public CQuKTunevoController {
    Q_OBJECT
public:
    Q_INVOKABLE void loudspeakerLostCloseController()
    {
        ++calls;
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        // The status worker never holds EngineMutex while it waits for the GUI thread, so the
        // mutex comes free within a moment.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < until) {
            if (EngineMutex().try_lock()) {
                EngineMutex().unlock();
                mutexFree = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    int calls = 0;
    bool onGuiThread = false;
    bool mutexFree = false;
};

namespace {

// Threads of this process named as the status thread.
int StatusThreads()
{
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        n += name == kStatusThreadName ? 1 : 0;
    }
    return n;
}

// Start_KVT and Close_KVT watched: how many run at once, and what Close_KVT found.
std::atomic<int> gStartsInFlight{0}, gStartsMost{0}, gStarts{0};
std::atomic<int> gStatusThreadsAtClose{-1};
void (*gRealStart)() = nullptr;
void (*gRealClose)() = nullptr;

void WatchedStart()
{
    const int now = ++gStartsInFlight;
    int most = gStartsMost.load();
    while (now > most && !gStartsMost.compare_exchange_weak(most, now)) { }
    gRealStart();
    ++gStarts;
    --gStartsInFlight;
}

void WatchedClose()
{
    gStatusThreadsAtClose = StatusThreads();
    gRealClose();
}

void BindWatchedLink()
{
    EngineTable table = kvt_testing::RealEngineTable();
    gRealStart = table.Start_KVT;
    gRealClose = table.Close_KVT;
    table.Start_KVT = &WatchedStart;
    table.Close_KVT = &WatchedClose;
    gStartsInFlight = 0;
    gStartsMost = 0;
    gStarts = 0;
    gStatusThreadsAtClose = -1;
    BindEngineTable(table);
}

class SystemControllerTest : public MainWindowTest {
protected:
    static QString text(CQuKSystemController* c, const char* field)
    {
        auto* label = c->getMainWindow()->findChild<QLabel*>(field);
        return label ? label->text() : QStringLiteral("(no %1)").arg(field);
    }
    static QAbstractButton* muteAll(CQuKSystemController* c)
    {
        return c->getMainWindow()->findChild<QAbstractButton*>("m_pMuteAllButton");
    }
    // Runs until the status lines show `count` and `network`.
    bool waitStatus(CQuKSystemController* c, const QString& count, const QString& network, int timeoutMs = 10000)
    {
        return WaitUntil(
            [&] { return text(c, "m_pLoudspeakerCountField") == count && text(c, "m_pNetworkStatusField") == network; },
            timeoutMs);
    }
    std::string status(CQuKSystemController* c)
    {
        return (text(c, "m_pLoudspeakerCountField") + " | " + text(c, "m_pNetworkStatusField") + " | " +
                text(c, "m_pVideoDelayField"))
            .toStdString();
    }
};

TEST_F(SystemControllerTest, StatusLinesFollowTheNetworkAndARestartedLinkGetsTheMuteAgain)
{
    BindWatchedLink();
    addStudio();
    startEngine();
    {
        EngineLock lock;
        int ms = 40;
        CEngineAPI::VideoDelay(true, ms);
    }
    CQuKSystemController* c = loadSetup(saveSetup("Studio A"));
    ASSERT_TRUE(waitStatus(c, "Loudspeakers: 4", "Network Status: OK")) << status(c);
    EXPECT_EQ(text(c, "m_pVideoDelayField"), "Video Delay Compensation: 40 ms");
    InstallTranslations(); // the outline's column titles as KVT shows them
    EXPECT_TRUE(GrabWindow(c->getMainWindow(), "mainwindow_status").isEmpty());
    EXPECT_TRUE(c->getMPThreadFlag());
    EXPECT_TRUE(c->updateTimerActive());

    // A loudspeaker leaves: the count is lower within two cycles begun after it went.
    QSignalSpy shown(c, &CQuKSystemController::statusCycleShown);
    sim->RemoveLoudspeaker(studio[1]);
    const uint64_t begun = c->statusWorker().cyclesBegun();
    ASSERT_TRUE(WaitUntil([&] {
        for (const QList<QVariant>& args : shown)
            if (args.at(0).toULongLong() >= begun + 2)
                return true;
        return false;
    }));
    EXPECT_EQ(text(c, "m_pLoudspeakerCountField"), "Loudspeakers: 3") << status(c);

    // The interface unplugged.
    sim->DetachInterface();
    ASSERT_TRUE(WaitUntil([&] { return text(c, "m_pNetworkStatusField") == "Network Status: Check IF"; })) << status(c);

    // Mute-all on at a level that is no silence; plugged in again, the link restarts and the
    // loudspeakers get silence, and keep it, while the cycles re-send the level.
    c->level()->setLevel(-20);
    c->level()->mainSliderAction();
    muteAll(c)->click();
    ASSERT_TRUE(WaitUntil([&] { return c->level()->settled(); }));
    ASSERT_TRUE(muteAll(c)->isChecked());
    const int startsBefore = gStarts.load();
    const int attachedAt = sim->FrameCount();
    sim->AttachInterface();
    ASSERT_TRUE(WaitUntil([&] { return text(c, "m_pNetworkStatusField") == "Network Status: OK"; })) << status(c);
    EXPECT_GT(gStarts.load(), startsBefore) << "the device link was started again";
    ASSERT_TRUE(waitCycles(c, 3));
    ASSERT_TRUE(WaitUntil([&] { return c->level()->settled(); }));
    const auto levels = sim.framesWith(0x1F, attachedAt);
    ASSERT_FALSE(levels.empty()) << sim.dump(attachedAt);
    EXPECT_EQ(simnet::Hex(levels.back().data()), "00 00 00") << sim.dump(attachedAt);
    for (int h : {studio[0], studio[2], studio[3]})
        EXPECT_EQ(sim->GetVolume(h), 0) << "loudspeaker " << h;
    EXPECT_LE(gStartsMost.load(), 1);
    muteAll(c)->click(); // mute-all off again
    ASSERT_TRUE(WaitUntil([&] { return c->level()->settled(); }));
}

TEST_F(SystemControllerTest, DemoModeShowsTheDemoLines)
{
    addStudio();
    startEngine();
    CQuKSystemController* c = loadSetup(saveSetup("Demo check"));
    ASSERT_TRUE(waitStatus(c, "Loudspeakers: 4", "Network Status: OK")) << status(c);
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    {
        EngineLock lock;
        CEngineAPI::SetDemoMode(true);
        CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
    }
    const int frames = sim->FrameCount();
    ASSERT_TRUE(waitStatus(c, QStringLiteral("DEMO Loudspeakers: %1").arg(twoWays + threeWays + subwoofers),
                           "Network Status: DEMO"))
        << status(c);
    InstallTranslations(); // the outline's column titles as KVT shows them
    EXPECT_TRUE(GrabWindow(c->getMainWindow(), "mainwindow_status_demo").isEmpty());
    ASSERT_TRUE(waitCycles(c, 2));
    // Demo: no probe, no discovery and no loss handling go to the bus.
    for (const simnet::SimFrame& f : sim.frames(frames))
        EXPECT_EQ(f.cid(), 0x1F) << "only the level re-send in demo mode: " << sim.dump(frames);
}

TEST_F(SystemControllerTest, ALossReachesTheCalibrationControllerOnTheGuiThreadWithEngineMutexFree)
{
    addStudio();
    startEngine();
    CQuKSystemController* c = loadSetup(saveSetup("Calibration"));
    ASSERT_TRUE(waitStatus(c, "Loudspeakers: 4", "Network Status: OK")) << status(c);
    LossRecordingCalibration calibration;
    SetSharedTunevoController(&calibration);
    ASSERT_EQ(GetSharedTunevoController(), &calibration);
    ASSERT_TRUE(waitCycles(c, 2)); // the worker is in hold mode now

    sim->RemoveLoudspeaker(studio[3]);
    ASSERT_TRUE(WaitUntil([&] { return calibration.calls > 0; })) << status(c);
    EXPECT_TRUE(calibration.onGuiThread);
    EXPECT_TRUE(calibration.mutexFree);
    EXPECT_TRUE(waitStatus(c, "Loudspeakers: 3", "Network Status: OK")) << status(c);
    SetSharedTunevoController(nullptr);
}

TEST_F(SystemControllerTest, RestartsAndASilentInterfaceLeaveOneStatusThreadAndOneStartAtATime)
{
    BindWatchedLink();
    addStudio();
    startEngine();
    CQuKSystemController* c = loadSetup(saveSetup("Restarts"));
    ASSERT_TRUE(waitStatus(c, "Loudspeakers: 4", "Network Status: OK")) << status(c);

    std::atomic<bool> sampling{true};
    std::atomic<int> most{0};
    std::thread sampler([&] {
        while (sampling) {
            most = std::max(most.load(), StatusThreads());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 5; ++i) {
        c->startTimerNoWindow();
        EXPECT_TRUE(c->getMPThreadFlag()) << "the starter sets the thread flag";
        ASSERT_TRUE(waitCycles(c, 1));
    }

    // The interface stays silent while the device is there: the link is restarted each cycle,
    // and the main controller's poll restarts it too.
    sim->InjectFault(SIMNET_FAULT_NO_ANSWER, 1000000);
    QSignalSpy cycles(c, &CQuKSystemController::statusCycleShown);
    int polls = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (EngineWorker::instance().idle() && polls < 40) {
                ++polls;
                EngineWorker::instance().post([] { CEngineAPI::Start_KVT(); });
            }
            return cycles.count() >= 20;
        },
        120000))
        << cycles.count() << " cycles";
    EXPECT_EQ(text(c, "m_pNetworkStatusField"), "Network Status: Check IF");
    sampling = false;
    sampler.join();
    EXPECT_EQ(most.load(), 1) << "one status thread at a time";
    EXPECT_EQ(gStartsMost.load(), 1) << "Start_KVT never ran twice at a time";
    EXPECT_GE(gStarts.load(), 20);
    sim->ClearFaults();
    ASSERT_TRUE(c->stopStatusThread());
    EXPECT_FALSE(c->getMPThreadFlag());
    EXPECT_EQ(StatusThreads(), 0);
}

TEST_F(SystemControllerTest, TheThreadNotificationStopsAndStartsTheStatusThread)
{
    addStudio();
    startEngine();
    CQuKSystemController* c = loadSetup(saveSetup("Thread"));
    ASSERT_TRUE(waitCycles(c, 1));
    KvtNotifier::instance().post("Thread");
    EXPECT_FALSE(c->updateTimerActive());
    EXPECT_TRUE(WaitUntil([&] { return !c->getMPThreadFlag(); })) << "the thread ends at its next check";
    EXPECT_EQ(StatusThreads(), 0);
    KvtNotifier::instance().post("Thread");
    EXPECT_TRUE(c->getMPThreadFlag());
    EXPECT_TRUE(waitCycles(c, 2));
}

// GetNumberOfNodes, the middle of a status cycle, held while the gate is closed.
std::mutex gGateMutex;
std::condition_variable gGateChanged;
bool gGateClosed = false, gInGate = false;
void (*gRealNodes)(int&, int&, int&) = nullptr;

void GatedNodes(int& a, int& b, int& c)
{
    {
        std::unique_lock<std::mutex> lock(gGateMutex);
        gInGate = gGateClosed;
        gGateChanged.notify_all();
        gGateChanged.wait(lock, [] { return !gGateClosed; });
        gInGate = false;
    }
    gRealNodes(a, b, c);
}

TEST_F(SystemControllerTest, AStartWhileTheThreadIsInTheEngineReturnsAtOnceAndFollowsItsEnd)
{
    EngineTable table = kvt_testing::RealEngineTable();
    gRealNodes = table.GetNumberOfNodes;
    table.GetNumberOfNodes = &GatedNodes;
    BindEngineTable(table);
    addStudio();
    startEngine();
    CQuKSystemController* c = loadSetup(saveSetup("Held"));
    ASSERT_TRUE(waitCycles(c, 1));
    {
        std::unique_lock<std::mutex> lock(gGateMutex);
        gGateClosed = true;
        ASSERT_TRUE(gGateChanged.wait_for(lock, std::chrono::seconds(5), [] { return gInGate; }));
    }
    const auto asked = std::chrono::steady_clock::now();
    c->startTimerNoWindow();
    const auto took = std::chrono::steady_clock::now() - asked;
    // The held cycle never ends by itself: a start that waited for it would take its 2 s bound.
    EXPECT_LT(took, std::chrono::milliseconds(1000)) << "the GUI thread does not wait for the engine";
    EXPECT_TRUE(c->getMPThreadFlag());
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(StatusThreads(), 1) << "no second thread while the first is in the engine";
    QSignalSpy cycles(c, &CQuKSystemController::statusCycleShown);
    {
        std::lock_guard<std::mutex> lock(gGateMutex);
        gGateClosed = false;
    }
    gGateChanged.notify_all();
    // The held cycle ends, its thread is joined, and a new one counts from 1.
    ASSERT_TRUE(WaitUntil([&] {
        for (const QList<QVariant>& args : cycles)
            if (args.at(0).toULongLong() == 1)
                return true;
        return false;
    }));
    EXPECT_TRUE(WaitUntil([] { return StatusThreads() == 1; }));
    EXPECT_TRUE(c->getMPThreadFlag());
}

TEST_F(SystemControllerTest, OneControllerIsReusedAndQuitJoinsItsThreadBeforeCloseKvt)
{
    BindWatchedLink();
    addStudio();
    CQuKMainController::SetExitHandler([](int) {});
    auto main = std::make_unique<CQuKMainController>(); // empties the system slot
    startEngine();
    CQuKSystemController* first = loadSetup(saveSetup("First"));
    CQuKSystemController* second = loadSetup(saveSetup("Second"));
    EXPECT_EQ(first, second) << "a later load reuses the controller";
    EXPECT_EQ(GetSharedSystemController(), second);
    ASSERT_TRUE(waitStatus(second, "Loudspeakers: 4", "Network Status: OK")) << status(second);
    EXPECT_TRUE(WaitUntil([] { return StatusThreads() == 1; }));

    main->exitKVT(true, 0);
    EXPECT_EQ(gStatusThreadsAtClose.load(), 0) << "Close_KVT ran with the status thread joined";
    EXPECT_FALSE(second->getMPThreadFlag());
    EXPECT_FALSE(second->updateTimerActive());
    main.reset();
    CQuKMainController::SetExitHandler({});
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }

#include "test_system_controller.moc"
