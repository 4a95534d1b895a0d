// The USB knob on the simulated network, through the system controller and the real engine: a
// short press mutes every loudspeaker and a second one unmutes, a long press toggles the
// subwoofer bypass, a turn steps the level and a Ctrl-turn leaves it for the group instead, two
// showMainWindow calls start one knob thread, and a quit while the knob is held joins the thread
// before Close_KVT, with no frame after Close_KVT's broadcast.
#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "KnobPollThread.h"
#include "MainWindowFixture.h"
#include "SystemLevel.h"
#include "TimeScale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <atomic>
#include <fstream>

using kvt_testing::WaitUntil;

namespace {

// Threads of this process named as the knob thread.
int KnobThreads()
{
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        n += name == kKnobThreadName ? 1 : 0;
    }
    return n;
}

// Close_KVT watched: the knob threads it found, and the frames the network had once it returned.
std::atomic<int> gKnobThreadsAtClose{-1};
std::atomic<int> gFramesAfterClose{-1};
void (*gRealClose)() = nullptr;
const simnet::SimNetHarness* gSim = nullptr;

void WatchedClose()
{
    gKnobThreadsAtClose = KnobThreads();
    gRealClose();
    (*gSim)->WaitIdle(2000);
    gFramesAfterClose = (*gSim)->FrameCount();
}

class KnobTest : public MainWindowTest {
protected:
    CQuKSystemController* showStudio(const char* name)
    {
        addStudio();
        startEngine();
        {
            // A digital system, on which the subwoofer bypass can be switched.
            EngineLock lock;
            CEngineAPI::StartWizard(false);
        }
        CQuKSystemController* c = loadSetup(saveSetup(name));
        EXPECT_TRUE(WaitUntil([&] { return c->level()->settled(); }));
        return c;
    }
    // The knob plugged in and opened by the knob thread.
    bool plugKnob(CQuKSystemController* c)
    {
        sim->SetKnobPresent(1);
        return WaitUntil([&] { return c->knobThread() != nullptr && c->knobThread()->knobOpen(); });
    }
    // Runs the GUI thread for `ms` of the system's time (scaled).
    static void runFor(int ms)
    {
        WaitUntil([] { return false; }, ScaledMs(ms));
    }
    bool settle(CQuKSystemController* c)
    {
        const bool done = WaitUntil([&] { return c->level()->settled() && EngineWorker::instance().idle(); });
        sim->WaitIdle(2000);
        return done && WaitUntil([&] { return c->level()->settled(); });
    }
    static QAbstractButton* button(CQuKSystemController* c, const char* name)
    {
        return c->getMainWindow()->findChild<QAbstractButton*>(name);
    }
    // The level every loudspeaker was sent last; -2 when they differ.
    int32_t fraction() const
    {
        const int32_t first = sim->GetVolume(studio.front());
        for (int h : studio)
            if (sim->GetVolume(h) != first)
                return -2;
        return first;
    }
};

TEST_F(KnobTest, AShortPressMutesAndUnmutesAndALongPressTogglesTheBypass)
{
    CQuKSystemController* c = showStudio("Knob presses");
    c->level()->setLevel(-20);
    c->level()->mainSliderAction();
    ASSERT_TRUE(settle(c));
    const int32_t loud = fraction();
    ASSERT_GT(loud, 0);
    ASSERT_TRUE(plugKnob(c));

    // A quick press and release: mute-all, every loudspeaker silent.
    ASSERT_EQ(sim->KnobReport(1, 0), SIMNET_OK);
    ASSERT_EQ(sim->KnobReport(0, 0), SIMNET_OK);
    ASSERT_TRUE(WaitUntil([&] { return button(c, "m_pMuteAllButton")->isChecked(); }));
    ASSERT_TRUE(settle(c));
    EXPECT_EQ(fraction(), 0);
    EXPECT_TRUE(button(c, "m_pMuteAllFaderButton")->isChecked());

    // Again: the level comes back.
    ASSERT_EQ(sim->KnobReport(1, 0), SIMNET_OK);
    ASSERT_EQ(sim->KnobReport(0, 0), SIMNET_OK);
    ASSERT_TRUE(WaitUntil([&] { return !button(c, "m_pMuteAllButton")->isChecked(); }));
    ASSERT_TRUE(settle(c));
    EXPECT_EQ(fraction(), loud);

    // Held past five samples: the bypass toggles, the mute does not.
    QAbstractButton* bypass = button(c, "m_pByPassButton");
    ASSERT_TRUE(bypass->isEnabled()) << "a digital system";
    const int subwoofer = studio[3];
    const bool before = bypass->isChecked();
    const int sentBefore = sim->GetBypass(subwoofer);
    ASSERT_EQ(sim->KnobReport(1, 0), SIMNET_OK);
    runFor(600);
    ASSERT_EQ(sim->KnobReport(0, 0), SIMNET_OK);
    ASSERT_TRUE(WaitUntil([&] { return bypass->isChecked() != before; }));
    ASSERT_TRUE(settle(c));
    EXPECT_NE(sim->GetBypass(subwoofer), sentBefore) << "the subwoofer got the bypass switch";
    EXPECT_NE(sim->GetBypass(subwoofer), -1);
    EXPECT_FALSE(button(c, "m_pMuteAllButton")->isChecked());
    runFor(100);
    EXPECT_EQ(bypass->isChecked(), !before) << "toggled once";

    // With the mute switched off in the knob settings a press changes nothing.
    KvtSystemLevel::setMuteDisabledCheckbox(true);
    ASSERT_EQ(sim->KnobReport(1, 0), SIMNET_OK);
    ASSERT_EQ(sim->KnobReport(0, 0), SIMNET_OK);
    runFor(200);
    EXPECT_FALSE(button(c, "m_pMuteAllButton")->isChecked());
    KvtSystemLevel::setMuteDisabledCheckbox(false);
}

TEST_F(KnobTest, ATurnStepsTheLevelAndACtrlTurnLeavesItForTheGroup)
{
    CQuKSystemController* c = showStudio("Knob turns");
    c->level()->setLevel(-40);
    c->level()->mainSliderAction();
    ASSERT_TRUE(settle(c));
    ASSERT_TRUE(plugKnob(c));

    ASSERT_EQ(sim->KnobReport(0, 0x01), SIMNET_OK);
    ASSERT_TRUE(WaitUntil([&] { return c->level()->position() == -39; })) << c->level()->position();
    ASSERT_EQ(sim->KnobReport(0, 0xFF), SIMNET_OK);
    ASSERT_EQ(sim->KnobReport(0, 0xFF), SIMNET_OK);
    ASSERT_TRUE(WaitUntil([&] { return c->level()->position() == -41; })) << c->level()->position();
    ASSERT_TRUE(settle(c));
    const int32_t at41 = fraction();
    EXPECT_GT(at41, 0);

    // Ctrl held (read on the GUI thread when the turn arrives): the turn changes the group, not
    // the level.
    QWidget* window = c->getMainWindow();
    QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    ASSERT_EQ(sim->KnobReport(0, 0x01), SIMNET_OK);
    runFor(300);
    EXPECT_EQ(c->level()->position(), -41);
    EXPECT_FALSE(c->level()->isGroupChanging()) << "the group change's flag is cleared after its pause";
    QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
    ASSERT_FALSE(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));

    // The level switched off in the knob settings: a turn changes nothing.
    KvtSystemLevel::setLevelDisabledCheckbox(true);
    ASSERT_EQ(sim->KnobReport(0, 0x01), SIMNET_OK);
    runFor(200);
    EXPECT_EQ(c->level()->position(), -41);
    KvtSystemLevel::setLevelDisabledCheckbox(false);
    ASSERT_EQ(sim->KnobReport(0, 0x01), SIMNET_OK);
    ASSERT_TRUE(WaitUntil([&] { return c->level()->position() == -40; })) << c->level()->position();
    ASSERT_TRUE(settle(c));
    EXPECT_GT(fraction(), at41);
}

TEST_F(KnobTest, TwoShowMainWindowCallsStartOneKnobThreadAndCloseMainWindowJoinsIt)
{
    CQuKSystemController* c = showStudio("Knob thread");
    c->showMainWindow();
    c->showMainWindow();
    ASSERT_TRUE(WaitUntil([] { return KnobThreads() >= 1; }));
    runFor(50);
    EXPECT_EQ(KnobThreads(), 1);
    c->closeMainWindow();
    EXPECT_EQ(KnobThreads(), 0) << "closeMainWindow joins the knob thread";
    EXPECT_FALSE(c->knobThread()->running());
}

TEST_F(KnobTest, AQuitWhileTheKnobIsHeldLeavesNoFrameAfterCloseKvt)
{
    EngineTable table = kvt_testing::RealEngineTable();
    gRealClose = table.Close_KVT;
    table.Close_KVT = &WatchedClose;
    gSim = &sim;
    gKnobThreadsAtClose = -1;
    gFramesAfterClose = -1;
    BindEngineTable(table);
    CQuKMainController::SetExitHandler([](int) {});
    auto main = std::make_unique<CQuKMainController>();
    CQuKSystemController* c = showStudio("Knob quit");
    SetSharedSystemController(c);
    ASSERT_TRUE(plugKnob(c));

    ASSERT_EQ(sim->KnobReport(1, 0), SIMNET_OK);
    ASSERT_TRUE(WaitUntil([&] { return c->knobThread()->pressing(); }, 5000));
    main->exitKVT(true, 0);
    EXPECT_EQ(gKnobThreadsAtClose.load(), 0) << "Close_KVT ran with the knob thread joined";
    ASSERT_GE(gFramesAfterClose.load(), 0) << "Close_KVT ran";

    // Long past the long press the thread would have seen, with the knob released.
    runFor(800);
    sim->KnobReport(0, 0);
    runFor(200);
    sim->WaitIdle(2000);
    EXPECT_EQ(sim->FrameCount(), gFramesAfterClose.load()) << sim.dump(gFramesAfterClose.load());
    main.reset();
    CQuKMainController::SetExitHandler({});
    gSim = nullptr;
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
