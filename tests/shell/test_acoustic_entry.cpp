// The acoustic set-up on the simulated network with the real engine: the choice window's box
// follows the interface type, the entry mutes every loudspeaker and sends the group mode before
// the window shows, the sound-card path switches the interface's card on and shows its progress
// five times before the calibration opens, the sound-input check follows ALSA's default input,
// declining brings the slider's level back, a join or a wake while the window is up sends plain
// group mode to all, and a protected setup sends nothing before the right
// password (acoustic set-up, SPL reference, recall). The channel order's menu item stays off
// without its window, and its OK and Cancel keep or restore the order.
#include "CQuKAcousticSetupChoiceWindow.h"
#include "CQuKPasswordWindowOld.h"
#include "CQuKSPLReferenceWindow.h"
#include "MainMenu.h"
#include "PasswordGate.h"
#include "SavingFixture.h"
#include "Screens.h"
#include "SoundInputs.h"
#include "StudioSetup.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <fstream>
#include <functional>

using kvt_testing::WaitUntil;
namespace fs = std::filesystem;

namespace {

constexpr uint8_t kGroupCommand = 0x2B; // group mode and its broadcasts
constexpr const char* kSecret = "Hollow 9";
constexpr int kCardOn = 33, kCardOff = 32; // what the interface took last for its sound card

// Adds to the saving fixture what the acoustic tests share: a start with a chosen interface type,
// the entry into the choice window, ALSA's default input and the password. A test calls startWith
// first, since the other helpers use the simulator and the controller that it works with.
class AcousticTest : public SavingTest {
protected:
    void TearDown() override
    {
        // The controller is tested first, so that a test which ended before it had one still
        // reaches the base tear-down. The windows are hidden before that, while their owner still
        // exists.
        if (main) {
            main->acousticChoiceWindow()->hide();
            main->splReferenceWindow()->hide();
        }
        SavingTest::TearDown();
    }

    // The setup loaded with the interface answering `type`.
    CQuKSystemController* startWith(char type, const std::string& name)
    {
        // The type is set before start, so that the interface already answers with it while the
        // setup loads.
        sim->SetOption(SIMNET_OPT_INTERFACE_TYPE, type);
        CQuKSystemController* c = start(name);
        main->setAcousticStepMs(1000);
        return c;
    }

    // Opens the choice window and tells whether it was announced exactly once within 20 seconds.
    // The spy exists before the call, so a signal sent from inside acousticSetup is counted too.
    bool enter()
    {
        QSignalSpy shown(main.get(), &CQuKMainController::acousticChoiceShown);
        main->acousticSetup();
        return WaitUntil([&] { return shown.count() == 1; }, 20000);
    }

    // The default input ALSA opens: its configuration in the test's home folder.
    static void writeAsoundrc(const std::string& text)
    {
        const char* home = std::getenv("HOME");
        ASSERT_NE(home, nullptr);
        // The text goes to a side file first, whose temporary stream is closed at the end of its
        // statement; the rename then puts the finished file in place in one step, so ALSA cannot
        // read half a configuration.
        const fs::path written = fs::path(home) / ".asoundrc.new";
        std::ofstream(written) << text;
        fs::rename(written, fs::path(home) / ".asoundrc");
        // ALSA keeps the configuration it read first; the next open reads it again.
        snd_config_update_free_global();
    }

    // Reads a loudspeaker's level in the simulator after giving the network up to a second to fall
    // idle, so that level commands still on their way are counted.
    int32_t volumeOf(int handle) const
    {
        sim->WaitIdle(1000);
        return sim->GetVolume(handle);
    }

    // Protects the loaded setup. The password is set in the engine directly, under its lock, so no
    // window takes part; the local copy is there because the call takes a writable buffer.
    void setPassword()
    {
        main->SetSetupName(QString::fromStdString(file.string()));
        EngineLock lock;
        std::string secret = kSecret;
        CEngineAPI::SetPassWord(secret.data());
    }
};

TEST_F(AcousticTest, TheBoxFollowsTheInterfaceTypeAndTheEntryMutesBeforeTheWindowShows)
{
    struct Case {
        char type;
        bool three;
        int row;
        const char* grab;
    };
    // Type 4 shows the box with three options and starts on row 2; types 1 and 5 both show the box
    // with two options and start on row 1, so only one of them is grabbed as a picture.
    const Case cases[] = {
        {'4', true, 2, "acoustic-choice-3"}, {'1', false, 1, "acoustic-choice-2"}, {'5', false, 1, nullptr}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(1, k.type));
        CQuKSystemController* c = startWith(k.type, std::string("Choice ") + k.type);
        // Without a level above zero here, the check for silence after the entry would hold even
        // if nothing had been muted.
        ASSERT_NE(volumeOf(studio[0]), 0) << "the setup's level is out before the entry";
        const int32_t before = volumeOf(studio[0]);
        // Loading the setup may already have sent group mode; clearing the frames makes sure that
        // the broadcast found below belongs to the entry.
        sim->ClearFrames();
        ASSERT_TRUE(enter());
        CQuKAcousticSetupChoiceWindow* w = main->acousticChoiceWindow();
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(c->getMainWindow()->isVisible());
        EXPECT_EQ(w->box(1)->isVisible(), k.three);
        EXPECT_EQ(w->box(2)->isVisible(), !k.three);
        EXPECT_EQ(w->selectedRow(), k.row);
        EXPECT_TRUE(w->row(k.three ? 1 : 2, 0)->isEnabled()) << "row 0 opens the acoustic settings wizard";
        for (int handle : studio) {
            EXPECT_EQ(volumeOf(handle), 0) << "handle " << handle;
        }
        bool broadcast = false;
        // One frame to 0xFF, the address of all loudspeakers, is enough; group frames to single
        // loudspeakers do not count.
        for (const simnet::SimFrame& f : sim.framesWith(kGroupCommand))
            broadcast = broadcast || f.dest() == 0xFF;
        EXPECT_TRUE(broadcast) << sim.dump();
        if (k.grab != nullptr) {
            EXPECT_TRUE(GrabWindow(w, k.grab).isEmpty());
        }

        // Declined: the main window back with the slider's level on every loudspeaker.
        QSignalSpy declined(main.get(), &CQuKMainController::acousticDeclined);
        QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return declined.count() == 1; }));
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(c->getMainWindow()->isVisible());
        // The level is waited for and not read once, because it may reach the loudspeaker later
        // than the declined signal reaches the test.
        EXPECT_TRUE(WaitUntil([&] { return volumeOf(studio[0]) == before; })) << volumeOf(studio[0]);
        EXPECT_EQ(sim->GetInterfaceSoundCard(), kCardOff);
    }
}

TEST_F(AcousticTest, WhileTheChoiceWindowIsUpAJoinAndAWakeSendPlainGroupModeToAll)
{
    CQuKSystemController* c = startWith('4', "Group mode");
    ASSERT_TRUE(enter());
    // Looks for a group frame to all among the frames from the given index on, so that the
    // broadcasts of the entry or of an earlier case are left out.
    auto broadcastSince = [&](int from) {
        for (const simnet::SimFrame& f : sim.framesWith(kGroupCommand, from))
            if (f.dest() == 0xFF)
                return true;
        return false;
    };
    struct Case {
        const char* what;
        std::function<void()> trigger;
    };
    const Case cases[] = {
        {"a loudspeaker joins", [&] { sim.addTwoWay(0x2009); }},
        {"the computer wakes", [&] { c->resetAfterSleep(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(main->isAcousticWindow());
        // Lets the frames of the case before run out before the index is taken; otherwise a late
        // broadcast from the join could pass for the one from the wake.
        sim->WaitIdle(1000);
        const int from = static_cast<int>(sim.frames().size());
        k.trigger();
        EXPECT_TRUE(WaitUntil([&] { return broadcastSince(from); }, 10000)) << sim.dump(from);
    }
}

TEST_F(AcousticTest, TheSoundCardPathShowsItsProgressAndTheInputCheckFollowsTheDefaultInput)
{
    startWith('4', "Card");
    std::vector<bool> opened;
    // The opener stands in for the calibration and notes the flag of each call, so the list shows
    // both how often it was opened and whether with the interface's card.
    main->setCalibrationOpener([&](bool card) { opened.push_back(card); });
    // ALSA's null device opens without any hardware, so the input check succeeds on every machine
    // that runs the test.
    writeAsoundrc("pcm.!default { type null }\n");
    ASSERT_TRUE(enter());
    CQuKAcousticSetupChoiceWindow* w = main->acousticChoiceWindow();
    QSignalSpy checked(main.get(), &CQuKMainController::soundInputChecked);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    // A second press while the sequence runs starts nothing.
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    main->acousticOK();
    int shown = 0;
    QString last;
    // The condition also does the counting: it runs at each poll and counts a text that differs
    // from the last one seen. The same message counts again only after the label was blank in
    // between, so text, blank, text gives two. The step of 1000 ms set in startWith is long enough
    // for the polls to meet each phase.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QString now = w->initText()->text();
            if (now != last && !now.isEmpty()) {
                ++shown;
                EXPECT_EQ(now, "Initializing Vartelo sound card, please wait...");
            }
            last = now;
            return checked.count() > 0;
        },
        20000));
    EXPECT_EQ(shown, 5);
    // One check and one opening, in spite of three presses, show that the two later ones were
    // ignored.
    EXPECT_EQ(checked.count(), 1);
    EXPECT_TRUE(checked.at(0).at(0).toBool());
    EXPECT_EQ(opened, std::vector<bool>{true});
    EXPECT_EQ(sim->GetInterfaceSoundCard(), kCardOn);
    for (int handle : studio) {
        EXPECT_EQ(volumeOf(handle), 0);
    }
}

TEST_F(AcousticTest, NoInputKeepsTheWindowAndTheComputerInputRowSwitchesTheCardOff)
{
    // A machine with a real capture card could pass the check that has to fail here, so the test
    // is skipped there.
    if (ListSoundInputs().size() > 1)
        GTEST_SKIP() << "this machine has a capture card";
    startWith('4', "No input");
    std::vector<bool> opened;
    main->setCalibrationOpener([&](bool card) { opened.push_back(card); });
    // The progress texts are not counted in this test, so the steps can be short.
    main->setAcousticStepMs(100);
    // Points the default input at a card number that is not expected to exist, which makes opening
    // it fail.
    writeAsoundrc("pcm.!default { type hw card 27 }\nctl.!default { type hw card 27 }\n");
    ASSERT_TRUE(enter());
    CQuKAcousticSetupChoiceWindow* w = main->acousticChoiceWindow();
    QSignalSpy checked(main.get(), &CQuKMainController::soundInputChecked);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return checked.count() == 1; }, 20000));
    EXPECT_FALSE(checked.at(0).at(0).toBool());
    QMessageBox* box = alert("NoWaveInDevice");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(sim->GetInterfaceSoundCard(), kCardOn) << "the card stays on after the sound-card try";
    // The alert has to be answered before the second try, since the choice window behind it is
    // used again.
    box->defaultButton()->click();

    // The computer's input: the interface's card off before the check.
    w->selectRow(1);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    // The spy has kept the first check, so the second one brings its count to two.
    ASSERT_TRUE(WaitUntil([&] { return checked.count() == 2; }, 20000));
    EXPECT_EQ(sim->GetInterfaceSoundCard(), kCardOff);
    EXPECT_TRUE(opened.empty());
    if (QMessageBox* again = alert("NoWaveInDevice"))
        again->defaultButton()->click();
}

TEST_F(AcousticTest, TheTwoOptionBoxChecksTheComputerInputWithTheCardOff)
{
    startWith('1', "Two");
    std::vector<bool> opened;
    main->setCalibrationOpener([&](bool card) { opened.push_back(card); });
    writeAsoundrc("pcm.!default { type null }\n");
    {
        EngineLock lock;
        // Switches the card on beforehand, so that finding it off at the end is the work of the
        // two-option path and not just the state it started in.
        CEngineAPI::ToggleInterfaceSoundcard(true);
    }
    ASSERT_TRUE(enter());
    QSignalSpy checked(main.get(), &CQuKMainController::soundInputChecked);
    QTest::mouseClick(main->acousticChoiceWindow()->okButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return checked.count() == 1; }, 20000));
    EXPECT_EQ(sim->GetInterfaceSoundCard(), kCardOff);
    // The single entry false means that the calibration opened once, for the computer's own input.
    EXPECT_EQ(opened, std::vector<bool>{false});
    EXPECT_FALSE(main->acousticChoiceWindow()->isVisible());
}

TEST_F(AcousticTest, WithNoLoudspeakerOnlineOkRefusesAndDeclineSwitchesTheCardOff)
{
    startWith('4', "Nobody");
    std::vector<bool> opened;
    main->setCalibrationOpener([&](bool card) { opened.push_back(card); });
    ASSERT_TRUE(enter());
    for (int handle : studio)
        sim->RemoveLoudspeaker(handle);
    // Removing a loudspeaker in the simulator does not change the engine's count at once. Pressing
    // OK before the count is zero would test the wrong case.
    ASSERT_TRUE(WaitUntil(
        [&] {
            EngineLock lock;
            int two = 0, three = 0, subs = 0;
            CEngineAPI::GetNumberOfNodes(two, three, subs);
            return two + three + subs == 0;
        },
        20000))
        << "the engine sees the loudspeakers gone";
    CQuKAcousticSetupChoiceWindow* w = main->acousticChoiceWindow();
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = alert("No_Enough_Loudspeaker")) != nullptr; }));
    box->defaultButton()->click();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(w->isVisible());
    {
        EngineLock lock;
        // The card goes on by hand because the refused OK is no proof of its state; only then does
        // the off state below show what declining does.
        CEngineAPI::ToggleInterfaceSoundcard(true);
    }
    QSignalSpy declined(main.get(), &CQuKMainController::acousticDeclined);
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return (box = alert("CouldNotFindAllLoudspeakers")) != nullptr; }));
    // Read while the alert is still open, so the card is switched off without waiting for the
    // answer; the second reading shows that it stays off.
    EXPECT_EQ(sim->GetInterfaceSoundCard(), kCardOff);
    box->defaultButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return declined.count() == 1; }));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(sim->GetInterfaceSoundCard(), kCardOff);

    // No record of the setup on the network: the recall asks with its own text, and Cancel
    // recalls nothing.
    main->RecallAcousticSettingsfromAllOnlineLoudspeakers();
    ASSERT_TRUE(WaitUntil([&] { return (box = alert("RecallAcousticSettings2")) != nullptr; }));
    QSignalSpy recalled(main.get(), &CQuKMainController::recallShown);
    // The button is found by its object name, which does not depend on the language of its text.
    for (QAbstractButton* b : box->buttons())
        if (b->objectName() == QLatin1String("alternateButton"))
            b->click();
    // Something that must not happen cannot be waited for, so the event loop runs for a fixed time
    // in which a recall would have the chance to show itself.
    QTest::qWait(200);
    EXPECT_EQ(recalled.count(), 0);
}

TEST_F(AcousticTest, ProtectedSetupSendsNothingBeforeTheRightPassword)
{
    CQuKSystemController* c = startWith('1', "Gates");
    (void)c;
    setPassword();
    const int monitor = studio[0];
    struct Row {
        const char* name;
        std::function<void()> start;
        std::function<bool()> sent; // whether the action reached the loudspeakers
    };
    // The recall and test signal counts are taken before the gates are tried; a row counts as sent
    // when its number differs from the one noted here.
    const int recalls = sim->GetRecallCount(monitor);
    uint8_t signal[16] = {};
    const int signalBefore = sim->GetTestSignal(monitor, signal, sizeof signal);
    const std::vector<Row> rows = {
        {"acoustic set-up", [&] { main->acousticSetup(); }, [&] { return volumeOf(monitor) == 0; }},
        {"SPL reference", [&] { main->calibratedBSPL(); },
         [&] { return sim->GetTestSignal(monitor, signal, sizeof signal) != signalBefore; }},
        {"recall", [&] { main->RecallAcousticSettingsfromAllOnlineLoudspeakers(); },
         [&] { return sim->GetRecallCount(monitor) != recalls; }},
    };
    // Each action is started, found waiting behind the password window and cancelled. The second
    // look comes after 300 ms of event loop, to catch an action that would run late, and the gate
    // must hold nothing pending before the next row starts.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.start();
        CQuKPasswordWindowOld* w = main->oldPasswordWindow();
        ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }, 20000));
        EXPECT_FALSE(row.sent());
        QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
        QTest::qWait(300);
        EXPECT_FALSE(row.sent());
        EXPECT_FALSE(main->passwordGate().pending());
    }
    // Past the right password the choice window comes.
    QSignalSpy shown(main.get(), &CQuKMainController::acousticChoiceShown);
    // The helper enter cannot be used here: it would wait for the choice window while nobody types
    // the password that has to come first.
    main->acousticSetup();
    CQuKPasswordWindowOld* w = main->oldPasswordWindow();
    ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }, 20000));
    QTest::keyClicks(w->passwordField(), kSecret);
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return shown.count() == 1; }, 60000));
    EXPECT_EQ(volumeOf(monitor), 0);
}

TEST_F(AcousticTest, ChannelOrderItemIsOffWithoutItsWindowAndItsEndsKeepOrRestoreTheOrder)
{
    CQuKSystemController* c = startWith('1', "Order");
    EXPECT_FALSE(main->mainMenu()->hasHandler(MenuItem::ChannelOrder));
    // The menu item takes its enabled state from validate, so it is called before the state is
    // read.
    main->mainMenu()->validate();
    EXPECT_FALSE(main->mainMenu()->action(MenuItem::ChannelOrder)->isEnabled());
    EXPECT_TRUE(main->mainMenu()->hasHandler(MenuItem::AcousticSetup));
    // Gives the setup channels to put in order; the callback turns a loudspeaker's index into the
    // rid that the simulator gave it.
    kvt_testing::BuildStudio(2, [&](int who) { return sim->GetRid(studio[static_cast<size_t>(who)]); },
                             {{0, 1, false}, {1, 1, true}, {2, 2, false}}, {}, {{"Studio", {1, 2, 3}}});

    // A stand-in for the order window: its start lists the order as the window does.
    QWidget window;
    // Lists the channel names in their present order by asking the engine until it has no more,
    // all under one lock so that the order cannot change halfway.
    auto order = [] {
        EngineLock lock;
        std::vector<std::string> names;
        char text[256] = "";
        int position = 0;
        while (CEngineAPI::GetChannelsInOrder(text, position))
            names.emplace_back(text);
        return names;
    };
    main->setChannelOrderWindow(&window, [&] { order(); });
    EXPECT_TRUE(main->mainMenu()->hasHandler(MenuItem::ChannelOrder));
    const std::vector<std::string> original = order();
    ASSERT_GE(original.size(), 2u);
    // Cancel comes first because it has to leave the original order in place for the round with
    // OK, which changes it for good.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "OK" : "Cancel");
        // Clears the mark left by building the studio or by the round before, so that the check
        // below sees only what this round did.
        c->resetSave();
        main->changeChannelOrder();
        ASSERT_TRUE(WaitUntil([&] { return window.isVisible(); }));
        {
            EngineLock lock;
            // The name is copied, since the call takes a writable buffer and the original list is
            // still needed for the comparison. With the order A, B, C this moves B to the front:
            // OK then has to leave B first, and Cancel has to bring A back.
            std::string second = original[1];
            CEngineAPI::UpdateOrder(second.data(), 0);
        }
        QSignalSpy closed(main.get(), &CQuKMainController::channelOrderClosed);
        keep ? main->cableOK() : main->cableCancel();
        ASSERT_TRUE(WaitUntil([&] { return closed.count() == 1; }));
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(c->isSaveNeeded(), keep);
        const std::vector<std::string> now = order();
        ASSERT_FALSE(now.empty());
        EXPECT_EQ(now[0], keep ? original[1] : original[0]);
    }
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
