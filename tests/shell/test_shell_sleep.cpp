// The connection poll and the computer's sleep: while logind says the computer prepares to sleep
// the polls send nothing to the bus; after the wake they send again. The idle lock is held while
// KVT runs.
#include "AppFixture.h"
#include "CQuKLoudSpeakerOnlineWindow.h"
#include "CQuKMainController.h"
#include "FakeLogind.h"
#include "IdleInhibitor.h"
#include "SleepNotifier.h"
#include "TimeScale.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using kvt_testing::WaitUntil;

namespace {

class ShellSleep : public AppTest { };

TEST_F(ShellSleep, PollsSendNothingWhileAsleepAndResumeOnWake)
{
    FakeLogind logind;
    ASSERT_TRUE(logind.registered());
    auto inhibitor = std::make_unique<IdleInhibitor>();
    sim.addTwoWay(2002);
    sim.addSubwoofer(1001);
    CQuKMainController::SetExitHandler([](int) {});
    auto controller = std::make_unique<CQuKMainController>();
    QSignalSpy ended(controller.get(), &CQuKMainController::startSequenceEnded);
    controller->applicationDidFinishLaunching();
    ASSERT_TRUE(WaitUntil([&] { return ended.count() > 0; }, 20000));
    ASSERT_TRUE(controller->isPollTimerActive());
    EXPECT_EQ(logind.openLocks("idle"), 1) << "the idle lock is held while KVT runs";

    logind.emitPrepareForSleep(true);
    ASSERT_TRUE(WaitUntil([] { return !IsSystemAwake(); }));
    QSignalSpy polls(controller.get(), &CQuKMainController::pollFinished);
    // A poll already on its way finishes; from then on nothing goes to the bus.
    WaitUntil([] { return false; }, ScaledMs(600));
    const int asleep = sim->FrameCount();
    WaitUntil([] { return false; }, ScaledMs(3000));
    EXPECT_EQ(sim->FrameCount(), asleep) << sim.dump(asleep);

    logind.emitPrepareForSleep(false);
    ASSERT_TRUE(WaitUntil([] { return IsSystemAwake(); }));
    EXPECT_TRUE(WaitUntil([&] { return sim->FrameCount() > asleep; }, 5000)) << "the polls resume on wake";

    controller->exitKVT(true, 0);
    controller.reset();
    inhibitor.reset();
    EXPECT_TRUE(WaitUntil([&] { return logind.openLocks("idle") == 0; })) << "the idle lock ends with KVT";
    CQuKMainController::SetExitHandler({});
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
