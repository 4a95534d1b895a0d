// The setup wizard's poll while the computer sleeps, with a stand-in logind: no engine call from
// the moment PrepareForSleep(true) comes until the wake, and the ticks go on after it. Its own
// program: the sleep notifier is installed once per process, with this logind.
#include "EngineCallLog.h"
#include "FakeLogind.h"
#include "SleepNotifier.h"
#include "TimeScale.h"
#include "WizardWindowFixture.h"

#include <QTest>

using kvt_testing::WaitUntil;

namespace {

class WizardPollSleep : public WizardWindowTest {
protected:
    void SetUp() override
    {
        logind = std::make_unique<FakeLogind>(); // before the first sleep notifier of the process
        WizardWindowTest::SetUp();
    }
    void TearDown() override
    {
        WizardWindowTest::TearDown();
        logind.reset();
    }
    std::unique_ptr<FakeLogind> logind;
};

TEST_F(WizardPollSleep, NothingReachesTheEngineWhileTheMachineSleeps)
{
    ASSERT_TRUE(logind->registered());
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    KvtWizardPoll* poll = wizard()->poll();
    ASSERT_TRUE(poll->isActive());

    logind->emitPrepareForSleep(true);
    ASSERT_TRUE(WaitUntil([] { return !IsSystemAwake(); }));
    ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(3000)));
    SetEngineCallLog(true);
    TakeEngineCallLog();
    const int skipped = poll->ticksSkipped();
    QTest::qWait(ScaledMs(500) * 8);
    ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(3000)));
    EXPECT_EQ(TakeEngineCallLog(), std::vector<std::string>{});
    EXPECT_GE(poll->ticksSkipped() - skipped, 4) << "the timer keeps firing";

    logind->emitPrepareForSleep(false);
    ASSERT_TRUE(WaitUntil([] { return IsSystemAwake(); }));
    QSignalSpy ticks(poll, &KvtWizardPoll::tickDone);
    ASSERT_TRUE(WaitUntil([&] { return ticks.count() > 0; }));
    bool polled = false;
    for (const std::string& call : TakeEngineCallLog())
        polled = polled || call == "Check_Interface()";
    EXPECT_TRUE(polled);
    SetEngineCallLog(false);
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
