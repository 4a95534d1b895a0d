// The application's services on the GUI thread: the logind layer against a stand-in logind on
// the private bus (the idle lock held for the program's life, the sleep notifier's awake flag and
// delay lock), the GUI inbox's notifier and the local notifications, and the app fixture's engine
// on the simulated network.
#include "AppFixture.h"
#include "CEngineAPI.h"
#include "FakeLogind.h"
#include "GuiInbox.h"
#include "IdleInhibitor.h"
#include "Notifier.h"
#include "SleepNotifier.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <thread>

namespace {

using kvt_testing::WaitUntil;

class LogindTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        logind = std::make_unique<FakeLogind>();
        ASSERT_TRUE(logind->registered());
    }
    void TearDown() override
    {
        logind.reset();
        AppTest::TearDown();
    }
    std::unique_ptr<FakeLogind> logind;
};

TEST_F(LogindTest, IdleLockIsHeldWithItsReasonUntilTheInhibitorGoes)
{
    auto inhibitor = std::make_unique<IdleInhibitor>();
    ASSERT_TRUE(inhibitor->held());
    const auto locks = logind->locks();
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].what, "idle");
    EXPECT_EQ(locks[0].who, "KVT");
    EXPECT_EQ(locks[0].why, "Controlling loudspeakers.");
    EXPECT_EQ(locks[0].mode, "block");
    // The descriptor stays open while the program runs (events and time pass) ...
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(logind->isOpen(0));
    // ... and closes with the inhibitor, at exit.
    inhibitor.reset();
    EXPECT_FALSE(logind->isOpen(0));
}

TEST_F(LogindTest, SleepClearsTheAwakeFlagAndWakeRetakesTheDelayLock)
{
    std::vector<bool> hook;
    InstallSleepNotifier([&](bool aboutToSleep) {
        EXPECT_EQ(IsSystemAwake(), !aboutToSleep); // the flag is set before the hook runs
        hook.push_back(aboutToSleep);
    });
    InstallSleepNotifier([&](bool) { ADD_FAILURE() << "a second notifier was installed"; });
    EXPECT_TRUE(IsSystemAwake());
    ASSERT_EQ(logind->locks().size(), 1u);
    EXPECT_EQ(logind->locks()[0].what, "sleep");
    EXPECT_EQ(logind->locks()[0].who, "KVT");
    EXPECT_EQ(logind->locks()[0].mode, "delay");
    EXPECT_TRUE(logind->isOpen(0));
    EXPECT_TRUE(SleepInhibitorHeld());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        logind->emitPrepareForSleep(true);
        ASSERT_TRUE(WaitUntil([] { return !IsSystemAwake(); }));
        // The delay lock goes, so the machine may sleep now.
        EXPECT_EQ(logind->openLocks("sleep"), 0);
        EXPECT_FALSE(SleepInhibitorHeld());

        logind->emitPrepareForSleep(false);
        ASSERT_TRUE(WaitUntil([] { return IsSystemAwake(); }));
        ASSERT_TRUE(WaitUntil([&] { return logind->openLocks("sleep") == 1; }));
        EXPECT_TRUE(SleepInhibitorHeld());
    }
    EXPECT_EQ(logind->locks().size(), 3u);
    EXPECT_EQ(hook, (std::vector<bool>{true, false, true, false}));
}

TEST_F(AppTest, InboxRunsOtherThreadsMessagesOnTheGuiThreadInOrder)
{
    const auto gui = QThread::currentThread();
    std::vector<int> order;
    bool allOnGui = true;
    QSignalSpy spy(&KvtNotifier::instance(), &KvtNotifier::notification);
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            PostToGui([&, i] {
                allOnGui = allOnGui && QThread::currentThread() == gui;
                order.push_back(i);
            });
        KvtNotifier::postFromAnyThread("Notch", {"3", "Ä"});
    });
    poster.join();
    ASSERT_TRUE(WaitUntil([&] { return spy.count() == 1; }));
    EXPECT_TRUE(allOnGui);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_EQ(spy.at(0).at(0).toString(), "Notch");
    EXPECT_EQ(spy.at(0).at(1).toStringList(), (QStringList{"3", QString::fromUtf8("Ä")}));

    KvtNotifier::instance().post("Click");
    ASSERT_EQ(spy.count(), 2); // at once, on the GUI thread
    EXPECT_EQ(spy.at(1).at(0).toString(), "Click");
}

TEST_F(AppTest, RealEngineReachesTheSimulatedNetwork)
{
    sim.addTwoWay(2002);
    sim.addTwoWay(2003);
    sim.addThreeWay(3003, "D612X");
    sim.addSubwoofer(1001);
    CEngineAPI::Start_KVT();
    EXPECT_TRUE(CEngineAPI::ISDeviceConnected());
    EXPECT_NE(CEngineAPI::Check_Interface(), 0) << sim.dump();
    EXPECT_EQ(CEngineAPI::PCIF_Online(), CEngineAPI::Check_Interface());
    const int before = sim->FrameCount();
    CEngineAPI::Close_KVT();
    EXPECT_GT(sim->FrameCount(), before) << sim.dump();
    // HOME is the fixture's own.
    EXPECT_EQ(std::string(std::getenv("HOME")), kvt_testing::AppTestHome().string());
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
