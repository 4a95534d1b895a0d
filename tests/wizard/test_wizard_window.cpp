// The setup wizard's pages on the simulated network (two two-way monitors and a subwoofer): a
// whole run from the introduction to the results page, the flow of Next, Back and Cancel, the
// cable pages and the list of cables, the connection page and what each of its clicks leaves in
// the virtual loudspeakers, and the grabs of every page.
#include "CQuKSingleModeController.h"
#include "CQuKSystemController.h"
#include "CQuKWizardResults.h"
#include "CQuKdBDisplayPanel.h"
#include "EngineCallLog.h"
#include "Screens.h"
#include "SimNet.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "Translations.h"
#include "WizardPoll.h"
#include "WizardWindowFixture.h"

#include <QLabel>
#include <QTableView>

#include <algorithm>
#include <filesystem>

using kvt_testing::WaitUntil;

namespace {

// Adds nothing to its base; it gives the tests here a suite name of their own, while the page and
// network helpers come from WizardWindowTest.
class WizardWindow : public WizardWindowTest { };

// The results table as rows of (channel, loudspeaker).
std::vector<std::pair<QString, QString>> ResultRows(const CQuKWizardResults* model)
{
    std::vector<std::pair<QString, QString>> rows;
    // A cell without data gives an empty string, so a row that closes a block reads as a pair of
    // two empty strings.
    for (int r = 0; r < model->rowCount(); ++r)
        rows.emplace_back(model->index(r, 0).data().toString(), model->index(r, 1).data().toString());
    return rows;
}

// The space in front makes the serial count as the whole last word, so a longer number that merely
// ends in the same digits does not match.
bool EndsWithSerial(const QString& label, const std::string& serial)
{
    return label.endsWith(QLatin1Char(' ') + QString::fromStdString(serial));
}

TEST_F(WizardWindow, AWholeDigitalRunFromTheScanToTheResults)
{
    addStudio();
    // A fatal failure inside a helper returns only from that helper. The wrapper makes the test
    // stop as well, instead of going on with a page that is not there.
    ASSERT_NO_FATAL_FAILURE(startWizard());
    DialogAnswerer answers;
    ASSERT_NO_FATAL_FAILURE(toFirstCable());

    // The first cable: its caption, counter and the engine's default names.
    EXPECT_EQ(child<QGroupBox>("m_pBox")->title(), "Cable1");
    EXPECT_EQ(text("m_pCableNo"), "1/1");
    EXPECT_EQ(text("m_pAChannelName"), "Channel 1A");
    EXPECT_EQ(text("m_pBChannelName"), "Channel 1B");
    // The two short names are stored when the page is left. They come back below in the cable
    // list, the check boxes of the connection pages and the results table.
    type("m_pAChannelName", "L");
    type("m_pBChannelName", "R");
    ASSERT_NO_FATAL_FAILURE(toCableList(5));
    EXPECT_EQ(wizard()->cableController()->DoubleCables().front(), "L, R");
    EXPECT_EQ(wizard()->cableController()->DoubleCables().size(), 5u);

    // Back to the last cable, and back again twice: cable 3 of 5.
    click("m_pBackButton");
    ASSERT_EQ(page(), Page::Cable);
    click("m_pBackButton");
    click("m_pBackButton");
    EXPECT_EQ(child<QGroupBox>("m_pBox")->title(), "Cable3");
    EXPECT_EQ(text("m_pCableNo"), "3/5");
    EXPECT_EQ(text("m_pAChannelName"), "Channel 3A");
    // Three steps forward: cable 4, cable 5 and then, since 5 is the last one, the list.
    click("m_pNextButton");
    click("m_pNextButton");
    click("m_pNextButton");
    ASSERT_EQ(page(), Page::CableList);

    // The connection pages: the subwoofer first. Next waits while its identification tone plays.
    click("m_pNextButton");
    ASSERT_EQ(page(), Page::Connection);
    EXPECT_EQ(shownSerial(), serialOf(kSub));
    {
        // The lock covers just this one read of the engine and is released before the next click.
        EngineLock lock;
        EXPECT_TRUE(CEngineAPI::IdToneON());
    }
    // The button is clicked directly while the tone is still on, so the page has to ignore the
    // click and keep showing the same loudspeaker.
    child<QPushButton>("m_pConnectionNext")->click();
    EXPECT_EQ(shownSerial(), serialOf(kSub)) << "nothing happens while the tone plays";
    EXPECT_EQ(currentPage()->windowTitle(), "Vartelo Kovanti - Subwoofer Connection");
    // Inputs 1 and 4 stand for the first and last of the subwoofer's inputs. Without a cable, both
    // channel boxes of an input are unnamed, unchecked and disabled.
    for (const char* box : {"m_pBass1", "m_pBass1B", "m_pBass4", "m_pBass4B"}) {
        EXPECT_EQ(child<QCheckBox>(box)->text(), "-None") << box;
        EXPECT_FALSE(child<QCheckBox>(box)->isChecked()) << box;
        EXPECT_FALSE(child<QCheckBox>(box)->isEnabled()) << box;
    }
    choose("m_InputCom1", 1);
    EXPECT_EQ(child<QCheckBox>("m_pBass1")->text(), "L");
    EXPECT_EQ(child<QCheckBox>("m_pBass1B")->text(), "R");
    EXPECT_TRUE(child<QCheckBox>("m_pBass1")->isChecked());
    // Each input owns two bits, A below B: input 1 has bits 0 and 1 (0x03), input 2 has 0x0C and
    // input 4 has 0xC0. Choosing a cable turns both channels on.
    EXPECT_EQ(subInputBits() & 0xFF, 0x03) << "channels A and B of input 1";
    // Unchecking B clears bit 1 only, so 0x03 becomes 0x01. The second click has to bring the bit
    // back without disturbing A.
    child<QCheckBox>("m_pBass1B")->click();
    settle();
    EXPECT_EQ(subInputBits() & 0xFF, 0x01) << "only channel A of input 1";
    child<QCheckBox>("m_pBass1B")->click();
    settle();
    EXPECT_EQ(subInputBits() & 0xFF, 0x03);
    // The check goes past the page to the simulated loudspeaker, so it shows that the setting was
    // really sent. The box is then turned off again to leave the subwoofer in normal use for the
    // results.
    child<QCheckBox>("m_pIsSlave")->click();
    settle();
    EXPECT_EQ(child<QGroupBox>("m_pBoxSub2")->title(), "Use Subwoofer in Pass-Through Mode");
    EXPECT_EQ(sim->GetDaisyChain(studio[kSub]), 1);
    child<QCheckBox>("m_pIsSlave")->click();
    settle();
    EXPECT_EQ(child<QGroupBox>("m_pBoxSub2")->title(), "Bass Management/Channel Selections");
    EXPECT_EQ(sim->GetDaisyChain(studio[kSub]), 0);
    GrabWindow(currentPage(), "wizard-connection-subwoofer");

    // The monitors: the left one on channel A of cable 1, the right one on channel B.
    for (int who : {kLeft, kRight}) {
        click("m_pConnectionNext");
        ASSERT_EQ(page(), Page::Connection);
        EXPECT_EQ(shownSerial(), serialOf(who));
        EXPECT_EQ(currentPage()->windowTitle(), "Vartelo Kovanti - Loudspeaker Connection");
        choose("m_pInputCom11", 1);
        EXPECT_EQ(child<QCheckBox>("m_pSel1")->text(), "L");
        EXPECT_EQ(child<QCheckBox>("m_pSel1B")->text(), "R");
        const bool sideB = who == kRight;
        // Each box is clicked only if it is not yet in the wanted state, so the code does not
        // depend on what the page selects by itself. For the right monitor B is turned on before A
        // is turned off, which keeps at least one channel selected throughout.
        if (child<QCheckBox>("m_pSel1B")->isChecked() != sideB)
            child<QCheckBox>("m_pSel1B")->click();
        settle();
        if (child<QCheckBox>("m_pSel1")->isChecked() == sideB)
            child<QCheckBox>("m_pSel1")->click();
        settle();
        // The stored selection is 1 for channel A and 2 for channel B.
        EXPECT_EQ(monitorSelection(who), sideB ? 2 : 1);
    }
    GrabWindow(currentPage(), "wizard-connection-monitor");

    click("m_pConnectionNext");
    ASSERT_EQ(page(), Page::Results);
    EXPECT_EQ(pagesShown(), 1);
    // Each channel's block: its text beside its first loudspeaker (the subwoofer that takes it),
    // the next loudspeaker, a row that closes the block; a channel nobody plays is one row.
    const auto rows = ResultRows(wizard()->results());
    // The rows are indexed up to 6 below, so a shorter table has to end the test here.
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[0].first, "L [BM]");
    EXPECT_TRUE(EndsWithSerial(rows[0].second, serialOf(kSub))) << rows[0].second.toStdString();
    EXPECT_EQ(rows[1].first, "");
    EXPECT_TRUE(EndsWithSerial(rows[1].second, serialOf(kLeft))) << rows[1].second.toStdString();
    EXPECT_EQ(rows[2], std::make_pair(QString(), QString()));
    EXPECT_EQ(rows[3].first, "R [BM]");
    EXPECT_TRUE(EndsWithSerial(rows[4].second, serialOf(kRight))) << rows[4].second.toStdString();
    EXPECT_EQ(rows[5], std::make_pair(QString(), QString()));
    EXPECT_EQ(rows[6], std::make_pair(QString("Channel 2A [-]"), QString()));
    // L and R take three rows each, which makes 6. The other four cables have two unused channels
    // each at one row per channel, which makes 8, so 14 in all.
    EXPECT_EQ(rows.size(), 6u + 8u) << "and cables 2 to 5, two channels each";
    EXPECT_TRUE(child<QPushButton>("m_pNextButton")->isEnabled()) << "on to the group page";
    GrabWindow(currentPage(), "wizard-results");

    // Back: the last monitor, then each loudspeaker down to the list of cables.
    click("m_pBackButton");
    ASSERT_EQ(page(), Page::Connection);
    EXPECT_EQ(shownSerial(), serialOf(kRight));
    // Going back visits the same loudspeakers in reverse order: right, left, subwoofer. One more
    // step down leaves the connection pages.
    click("m_pConnectionBack");
    EXPECT_EQ(shownSerial(), serialOf(kLeft));
    click("m_pConnectionBack");
    EXPECT_EQ(shownSerial(), serialOf(kSub));
    EXPECT_EQ(child<QComboBox>("m_InputCom1")->currentIndex(), 1) << "what was entered is kept";
    click("m_pConnectionBack");
    EXPECT_EQ(page(), Page::CableList);
    EXPECT_EQ(pagesShown(), 1);
    // The simulated network counts errors during the whole run; its dump is printed if there were
    // any.
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

TEST_F(WizardWindow, AddStopsAtTwelveCablesAndNamesAreRefusedWholeWithTheStoredOnesBack)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    DialogAnswerer answers;
    ASSERT_NO_FATAL_FAILURE(toFirstCable());
    // Starts on cable 1, so eleven clicks reach cable 12. There the button has to be disabled.
    for (int c = 1; c < 12; ++c)
        click("m_pAddButton");
    EXPECT_EQ(text("m_pCableNo"), "12/12");
    EXPECT_FALSE(child<QPushButton>("m_pAddButton")->isEnabled());

    struct Case {
        const char* what;
        QString a, b;
        bool refused;
    };
    // The cases run on cable 12 one after the other. The refused ones must leave its stored names
    // untouched, since the fourth case relies on "Channel 12A" still being there. The accepted one
    // stands last because it changes the names.
    const Case cases[] = {
        {"A and B alike", "Same", "Same", true},   {"the name of another cable's channel", "Channel 1A", "", true},
        {"a mark's opening", "Left [x", "", true}, {"B alike the stored A", "", "Channel 12A", true},
        {"two new names", "Left", "Right", false},
    };
    int answered = 0;
    for (const Case& c : cases) {
        // Read before typing: these are the names the fields must show again after a refusal.
        const QString storedA = text("m_pAChannelName"), storedB = text("m_pBChannelName");
        type("m_pAChannelName", c.a);
        type("m_pBChannelName", c.b);
        if (c.refused)
            answers.answerNext(1);
        click("m_pBackButton");
        if (c.refused) {
            ASSERT_TRUE(answers.waitForAnswered(++answered)) << c.what;
            EXPECT_EQ(answers.seen().back().objectName, "NameIgnoredAlert") << c.what;
            EXPECT_EQ(text("m_pCableNo"), "12/12") << c.what << ": the page stays";
            EXPECT_EQ(text("m_pAChannelName"), storedA) << c.what;
            EXPECT_EQ(text("m_pBChannelName"), storedB) << c.what;
        } else {
            // Accepted names let Back go through to cable 11. The step forward to 12 then shows
            // that the names were stored and not just left in the fields.
            EXPECT_EQ(text("m_pCableNo"), "11/12") << c.what;
            click("m_pNextButton");
            EXPECT_EQ(text("m_pAChannelName"), "Left");
            EXPECT_EQ(text("m_pBChannelName"), "Right");
        }
    }
    // Each alert seen belongs to one of the refused cases, so the accepted names raised none.
    EXPECT_EQ(int(answers.seen().size()), answered);

    // A name over the slot is refused at the field, never cut.
    QLineEdit* a = child<QLineEdit>("m_pAChannelName");
    a->clear();
    QTest::keyClicks(a, QString(40, QLatin1Char('x')));
    EXPECT_EQ(a->text(), QString(29, QLatin1Char('x')));
    a->clear();
    for (int i = 0; i < 20; ++i)
        a->insert(QString::fromUtf8("\xc3\xa4")); // two bytes each
    EXPECT_EQ(a->text().toUtf8().size(), 30);
    GrabWindow(currentPage(), "wizard-cable");
}

TEST_F(WizardWindow, TheListDeletesAFreeCableAndRefusesOneInUse)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    DialogAnswerer answers;
    ASSERT_NO_FATAL_FAILURE(toFirstCable());
    ASSERT_NO_FATAL_FAILURE(toCableList(3));
    // The subwoofer on cable 1, the left monitor on cable 3; cable 2 is free.
    click("m_pNextButton");
    // The index in the combo box equals the cable number, with 0 for no cable. Input 1 of the
    // subwoofer therefore takes cable 1, and the monitor below takes cable 3.
    choose("m_InputCom1", 1);
    click("m_pConnectionNext");
    choose("m_pInputCom11", 3);
    click("m_pConnectionBack");
    click("m_pConnectionBack");
    ASSERT_EQ(page(), Page::CableList);
    QTableView* table = child<QTableView>("m_pCablesTable");
    GrabWindow(currentPage(), "wizard-cables");

    // Table rows count from 0, so row 0 is cable 1, which the subwoofer uses. The table must still
    // have three rows after the refusal.
    table->selectRow(0);
    answers.answerNext(1);
    click("m_pDeleteButton");
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "CannotDeleteCableInUse");
    EXPECT_EQ(table->model()->rowCount(), 3);

    // Row 1 is the free cable 2. Here the dialog is a question, and the answer 1 lets the deletion
    // go ahead.
    table->selectRow(1);
    answers.answerNext(1);
    click("m_pDeleteButton");
    ASSERT_TRUE(answers.waitForAnswered(2));
    EXPECT_EQ(answers.seen().back().objectName, "DeleteAudioCableWarning");
    // The row goes away only some time after the dialog has been answered, so the test waits for
    // it instead of checking at once.
    ASSERT_TRUE(WaitUntil([&] { return table->model()->rowCount() == 2; }));
    EXPECT_EQ(table->model()->index(1, 0).data().toString(), "Channel 3A, Channel 3B");
    {
        EngineLock lock;
        // The cable getters read the current node, so the loudspeaker has to be selected before
        // each read.
        CEngineAPI::SetCurrentID(sim->GetRid(studio[kLeft]));
        // Deleting cable 2 closes the gap: cable 3 becomes 2, and a monitor that used it has to be
        // renumbered too. Cable 1 lies below the gap, so the subwoofer keeps its number.
        EXPECT_EQ(CEngineAPI::GetMonCable(), 2) << "the monitor follows its cable";
        CEngineAPI::SetCurrentID(sim->GetRid(studio[kSub]));
        EXPECT_EQ(CEngineAPI::GetSubCable(0), 1);
    }
}

TEST_F(WizardWindow, ConnectionRefusalsLeaveTheInputWithoutCable)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    DialogAnswerer answers;
    ASSERT_NO_FATAL_FAILURE(toFirstCable());
    // Cable 2 carries an LFE channel.
    click("m_pAddButton");
    clickRadio("m_pALfe");
    ASSERT_NO_FATAL_FAILURE(toCableList(2));
    click("m_pNextButton");
    ASSERT_EQ(shownSerial(), serialOf(kSub));

    int answered = 0;
    // Inputs 1 to 3 refuse a cable that carries an LFE channel. After each warning the combo box
    // must be back at 0, not at the refused choice.
    for (const char* input : {"m_InputCom1", "m_InputCom2", "m_InputCom3"}) {
        answers.answerNext(1);
        choose(input, 2);
        ASSERT_TRUE(answers.waitForAnswered(++answered)) << input;
        EXPECT_EQ(answers.seen().back().objectName, "LFECableAssignWarning") << input;
        EXPECT_EQ(child<QComboBox>(input)->currentIndex(), 0) << input;
    }
    choose("m_InputCom4", 2);
    EXPECT_EQ(int(answers.seen().size()), answered) << "input 4 takes the LFE cable";
    EXPECT_EQ(child<QComboBox>("m_InputCom4")->currentIndex(), 2);
    // 0xC0 is bits 6 and 7, the A and B channels of input 4.
    EXPECT_EQ(subInputBits() & 0xC0, 0xC0) << "both channels of input 4";

    choose("m_InputCom1", 1);
    EXPECT_EQ(subInputBits() & 0x03, 0x03);
    // The check for a cable already in use must leave out the input being changed, or choosing the
    // same cable again would be refused.
    choose("m_InputCom1", 1);
    EXPECT_EQ(int(answers.seen().size()), answered) << "an input's own cable again is accepted";
    EXPECT_EQ(subInputBits() & 0x03, 0x03);

    answers.answerNext(1);
    // Cable 1 is taken by input 1, so a second input may not have it. The refusal has to leave
    // input 2 empty on the page, in its channel bits and in the engine.
    choose("m_InputCom2", 1);
    ASSERT_TRUE(answers.waitForAnswered(++answered));
    EXPECT_EQ(answers.seen().back().objectName, "CableUsedWarning");
    EXPECT_EQ(child<QComboBox>("m_InputCom2")->currentIndex(), 0);
    for (const char* box : {"m_pBass2", "m_pBass2B"}) {
        EXPECT_EQ(child<QCheckBox>(box)->text(), "-None");
        EXPECT_FALSE(child<QCheckBox>(box)->isEnabled());
    }
    EXPECT_EQ(subInputBits() & 0x0C, 0) << "the refused input has no cable";
    {
        EngineLock lock;
        // The engine counts the inputs from 0, so index 1 is input 2.
        EXPECT_EQ(CEngineAPI::GetSubCable(1), 0);
    }
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

TEST_F(WizardWindow, InDualWireModeChoosingInputOnesCableAgainKeepsCableTwo)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    DialogAnswerer answers;
    // The argument false leads through the page with the other wire mode, in which a cable carries
    // a single channel. The box for the A and B pair is therefore hidden and one name field is
    // used.
    ASSERT_NO_FATAL_FAILURE(toFirstCable(false));
    EXPECT_TRUE(child<QGroupBox>("m_pBox")->isHidden());
    EXPECT_EQ(text("m_pChannelName"), "Channel 1A");
    ASSERT_NO_FATAL_FAILURE(toCableList(2));
    click("m_pNextButton");
    EXPECT_TRUE(child<QCheckBox>("m_pBass1B")->isHidden());
    choose("m_InputCom1", 1);
    choose("m_InputCom2", 2);
    const std::vector<int> both = subBassManage();
    // 0x05 is bits 0 and 2: channel A of input 1 and channel A of input 2. The B bits 1 and 3 stay
    // clear because these cables have no second channel.
    EXPECT_EQ(both[2] & 0x0F, 0x05) << "channel A of inputs 1 and 2";
    choose("m_InputCom1", 1);
    // The whole list is compared, so a change to any value it holds counts as a failure, not just
    // a lost cable.
    EXPECT_EQ(subBassManage(), both) << "cable 2 stays on the subwoofer";
    // No dialog is expected in this run; one that did appear is reported by its name.
    for (const DialogAnswerer::Seen& seen : answers.seen())
        ADD_FAILURE() << seen.objectName.toStdString();
    {
        EngineLock lock;
        EXPECT_EQ(CEngineAPI::GetSubCable(1), 2);
    }
}

TEST_F(WizardWindow, AnalogIsRefusedWithASubwooferOnlineAndSkipsOneThatJoinsLater)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    DialogAnswerer answers;
    click("m_pManualButton");
    clickRadio("m_pAnalogRadio");
    // The studio has a subwoofer online, which is what blocks the analog choice. The page must
    // stay where it is once the warning is closed.
    answers.answerNext(1);
    click("m_pNextButton");
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "AnalogInputWarning");
    EXPECT_EQ(page(), Page::Signal);
    GrabWindow(currentPage(), "wizard-signal");
}

TEST_F(WizardWindow, AnAnalogRunReachesTheResultsPastASubwooferThatJoined)
{
    // The -1 stands in the subwoofer's place: without one on the network the signal page accepts
    // analog.
    studio = {-1, sim.addTwoWay(0x2001), sim.addTwoWay(0x2002)};
    ASSERT_NO_FATAL_FAILURE(startWizard());
    click("m_pManualButton");
    clickRadio("m_pAnalogRadio");
    click("m_pNextButton");
    ASSERT_EQ(page(), Page::Cable);
    EXPECT_TRUE(child<QGroupBox>("m_pBox")->isHidden());
    ASSERT_NO_FATAL_FAILURE(toCableList(1));
    EXPECT_FALSE(child<QPushButton>("m_pDeleteButton")->isEnabled()) << "the one cable stays";
    // A subwoofer joins; the wizard's poll finds it.
    studio[kSub] = sim.addSubwoofer(0x1005);
    // A RID other than 0 means that the poll has found the new loudspeaker and given it a place on
    // the network.
    ASSERT_TRUE(WaitUntil([&] { return sim->GetRid(studio[kSub]) != 0; }, 10000));
    click("m_pNextButton");
    ASSERT_EQ(page(), Page::Connection);
    std::vector<std::string> walked;
    // The limit of five steps ends the loop even if the connection page never gives way to the
    // results.
    for (int i = 0; i < 5 && page() == Page::Connection; ++i) {
        walked.push_back(shownSerial());
        click("m_pConnectionNext");
    }
    EXPECT_EQ(page(), Page::Results);
    // Just the two monitors were shown, so the walk went past the subwoofer although it is online
    // by now.
    EXPECT_EQ(walked, (std::vector<std::string>{serialOf(kLeft), serialOf(kRight)}));
    // Back from the results and down past the subwoofer to the list of cables.
    click("m_pBackButton");
    click("m_pConnectionBack");
    click("m_pConnectionBack");
    EXPECT_EQ(page(), Page::CableList);
}

// Next, Back and Cancel of each page: where each leads, in digital and analog mode.
TEST_F(WizardWindow, TheFlowOfNextBackAndCancel)
{
    // With two monitors and no subwoofer, the connection page appears exactly twice per pass, and
    // the analog part at the end is not refused.
    studio = {-1, sim.addTwoWay(0x2001), sim.addTwoWay(0x2002)};
    ASSERT_NO_FATAL_FAILURE(startWizard());
    DialogAnswerer answers;
    struct Step {
        const char* button;
        Page before, after;
    };
    // The steps form one chain: the page a step leads to must be the page the next one starts
    // from. A new step therefore has to fit on both sides.
    const std::vector<Step> digital = {
        {"m_pManualButton", Page::Intro, Page::Signal},
        {"m_pBackButton", Page::Signal, Page::Intro},
        {"m_pManualButton", Page::Intro, Page::Signal},
        {"m_pNextButton", Page::Signal, Page::Digital},
        {"m_pBackButton", Page::Digital, Page::Signal},
        {"m_pNextButton", Page::Signal, Page::Digital},
        {"m_pNextButton", Page::Digital, Page::Cable},
        {"m_pBackButton", Page::Cable, Page::Digital},
        {"m_pNextButton", Page::Digital, Page::Cable},
        {"m_pNextButton", Page::Cable, Page::CableList},
        {"m_pBackButton", Page::CableList, Page::Cable},
        {"m_pNextButton", Page::Cable, Page::CableList},
        {"m_pNextButton", Page::CableList, Page::Connection},
        {"m_pConnectionBack", Page::Connection, Page::CableList},
        {"m_pNextButton", Page::CableList, Page::Connection},
        {"m_pConnectionNext", Page::Connection, Page::Connection},
        {"m_pConnectionNext", Page::Connection, Page::Results},
        {"m_pBackButton", Page::Results, Page::Connection},
    };
    // Continues where the first table stops, on the second monitor. The first Back therefore stays
    // on the connection page and the second one leaves it.
    const std::vector<Step> back = {
        {"m_pConnectionBack", Page::Connection, Page::Connection},
        {"m_pConnectionBack", Page::Connection, Page::CableList},
        {"m_pBackButton", Page::CableList, Page::Cable},
        {"m_pBackButton", Page::Cable, Page::Digital},
        {"m_pBackButton", Page::Digital, Page::Signal},
    };
    int answered = 0;
    auto run = [&](const std::vector<Step>& steps, const char* mode) {
        for (const Step& s : steps) {
            // Inside a lambda a failed assertion returns only from the lambda, so the test itself
            // goes on after the call.
            ASSERT_EQ(page(), s.before) << mode << " " << s.button;
            // Cancel first, answered Cancel: the page stays.
            answers.answerNext(0);
            // The connection page has its own name for the Cancel button; the other pages share
            // one.
            click(s.before == Page::Connection ? "m_pCancelInputButton" : "m_pCancelButton");
            ASSERT_TRUE(answers.waitForAnswered(++answered)) << mode;
            EXPECT_EQ(answers.seen().back().objectName, "Wizard_Quit_Conformation");
            EXPECT_EQ(page(), s.before) << mode;
            click(s.button);
            EXPECT_EQ(page(), s.after) << mode << " " << s.button;
            EXPECT_EQ(pagesShown(), 1) << mode << " " << s.button;
        }
    };
    run(digital, "digital");
    run(back, "back");
    // Analog: Back from the first cable leads to the signal-type page.
    clickRadio("m_pAnalogRadio");
    click("m_pNextButton");
    ASSERT_EQ(page(), Page::Cable);
    // An analog setup has no digital page between the signal type and the cables, so Back must
    // skip it in this direction too.
    click("m_pBackButton");
    EXPECT_EQ(page(), Page::Signal);
    GrabWindow(wizard()->window(Page::Signal), "wizard-signal");
    // The close box asks as Cancel does.
    answers.answerNext(0);
    // The answer 0 keeps the wizard open: the page is still there and no exit status has been set.
    currentPage()->close();
    ASSERT_TRUE(answers.waitForAnswered(++answered));
    EXPECT_EQ(answers.seen().back().objectName, "Wizard_Quit_Conformation");
    EXPECT_TRUE(currentPage() != nullptr);
    EXPECT_FALSE(exitStatus.has_value());
}

TEST_F(WizardWindow, CancelOnAFirstRunClosesTheEngineAndQuitsWithStatusZero)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    GrabWindow(currentPage(), "wizard-intro");
    EXPECT_EQ(wizard()->getHelpPageForWindow(currentPage()), 29);
    EXPECT_TRUE(child<QPushButton>("m_pWizardIntroBack")->isHidden()) << "a first run has no way back";
    EXPECT_TRUE(child<QPushButton>("m_pRapidButton")->isEnabled()) << "the rapid wizard starts from here";
    DialogAnswerer answers;
    SetEngineCallLog(true);
    // Empties the log of the calls made so far, so that the close found below belongs to the
    // Cancel.
    TakeEngineCallLog();
    answers.answerNext(1);
    click("m_pCancelButton");
    ASSERT_TRUE(answers.waitForAnswered(1));
    // The program quits some time after the dialog is answered, so the test waits for the status
    // to be set.
    ASSERT_TRUE(WaitUntil([&] { return exitStatus.has_value(); }));
    EXPECT_EQ(*exitStatus, 0);
    bool closed = false;
    for (const std::string& call : TakeEngineCallLog())
        closed = closed || call == "Close_KVT()";
    EXPECT_TRUE(closed);
    EXPECT_FALSE(wizard()->poll()->isActive());
}

TEST_F(WizardWindow, PagesAreGrabbedWithNothingCutOff)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ASSERT_NO_FATAL_FAILURE(toFirstCable());
    GrabWindow(wizard()->window(Page::Digital), "wizard-digital");
    GrabWindow(currentPage(), "wizard-cable");
    for (Page p : {Page::Demo, Page::Intro, Page::Signal, Page::Digital, Page::Cable, Page::CableList, Page::Connection,
                   Page::Results})
        EXPECT_EQ(wizard()->getHelpPageForWindow(wizard()->window(p)),
                  p == Page::Demo          ? -1
                      : p == Page::Intro   ? 29
                      : p <= Page::Digital ? 30
                      : p == Page::Results ? 32
                                           : 31);
    // No window gives 0, which differs from the -1 of the demo page that has no help page.
    EXPECT_EQ(wizard()->getHelpPageForWindow(nullptr), 0);
}

TEST_F(WizardWindow, ASilentInterfaceLeavesAtMostOneStartInFlight)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    KvtWizardPoll* poll = wizard()->poll();
    // From here on, ticks come only from the calls below. Waiting for the worker makes sure that
    // an earlier tick does not end up in the new call log.
    poll->stop();
    ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(3000)));
    sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER, 100000, 1); // the interface answers nothing
    SetEngineCallLog(true);
    TakeEngineCallLog();
    // The poll has been running since the wizard started, so its counter is not 0 and only the
    // difference counts.
    const int startedBefore = poll->ticksStarted();
    size_t mostPending = 0;
    for (int i = 0; i < 20; ++i) {
        // Each round offers a tick whether or not the one before has finished, which is the case a
        // silent interface brings about.
        poll->handleTimer();
        mostPending = std::max(mostPending, EngineWorker::instance().pending());
        QTest::qWait(ScaledMs(500));
    }
    ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(5000)));
    const int started = poll->ticksStarted() - startedBefore;
    int starts = 0, inFlight = 0, mostInFlight = 0;
    for (const std::string& call : TakeEngineCallLog()) {
        // Replays the log in order: a start counts as in flight until ClearStart() follows. Two
        // starts without a clear between them would raise the highest value to 2.
        if (call == "Start_KVT()") {
            ++starts;
            mostInFlight = std::max(mostInFlight, ++inFlight);
        } else if (call == "ClearStart()") {
            inFlight = 0;
        }
    }
    // The fault is lifted before the checks, so the cleanup after the test finds an interface that
    // answers again.
    sim->ClearFaults();
    EXPECT_EQ(mostPending, 1u) << "one tick in the worker at a time";
    EXPECT_EQ(mostInFlight, 1);
    EXPECT_GE(starts, 1) << "the interface is started again";
    EXPECT_EQ(starts, started) << "one Start_KVT per tick that ran";
    EXPECT_LT(started, 20) << "ticks that came while one ran did nothing";
}

TEST_F(WizardWindow, CancelAfterNewReloadsTheSetupOpenBefore)
{
    addStudio();
    // The engine is started without the wizard, because this test first needs a saved setup that
    // can be open when New is chosen.
    kvt_testing::StartEngineAsTheLaunchDoes();
    std::filesystem::path file;
    {
        EngineLock lock;
        CEngineAPI::StartNewWizard();
        CEngineAPI::CheckNewNodes();
        char folder[304] = "";
        CEngineAPI::GetSetupDir(folder);
        // If the engine names no setup folder, the file goes into the test's own home folder.
        std::filesystem::path dir = folder[0] != '\0' ? std::filesystem::path(folder) : kvt_testing::AppTestHome();
        std::filesystem::create_directories(dir);
        file = dir / "Before.kvt";
        std::string path = file.string();
        CEngineAPI::SetFileOpen(path.data(), path.data());
        char user[304] = "", written[304] = "";
        // The engine reports in its second argument where it wrote the file. That file is then
        // copied to the name used by this test, replacing one left there earlier.
        ASSERT_TRUE(CEngineAPI::NewSetupSave(user, written));
        std::filesystem::copy_file(written, file, std::filesystem::copy_options::overwrite_existing);
    }
    const QString path = QString::fromStdString(file.string());
    // The spy has to exist before the load begins, or a quick signal would be missed.
    QSignalSpy loaded(main.get(), &CQuKMainController::setupLoaded);
    main->loadSetup(path);
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() > 0; }, 15000));

    // The floating dB panel is up: New puts it away, the reload after Cancel brings it back.
    auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    ASSERT_NE(system, nullptr);
    system->level()->setOptionaldBValueCheckBox(1);
    system->level()->optionaldBDisplayCheckBox();
    ASSERT_TRUE(system->level()->dBDisplayPanel()->isVisible());

    DialogAnswerer answers;
    main->newFile();
    ASSERT_TRUE(WaitUntil([&] { return wizard() != nullptr && currentPage() != nullptr; }, 10000));
    EXPECT_EQ(page(), Page::Intro);
    EXPECT_TRUE(child<QPushButton>("m_pWizardIntroBack")->isHidden()) << "a run from New has no way back";
    EXPECT_FALSE(system->level()->dBDisplayPanel()->isVisible()) << "the dB panel is away while the wizard runs";
    answers.answerNext(1);
    click("m_pCancelButton");
    ASSERT_TRUE(answers.waitForAnswered(1));
    // The first signal came from the load above, so a second one means that Cancel has loaded the
    // setup again. Its argument must be the same path.
    ASSERT_TRUE(WaitUntil([&] { return loaded.count() > 1; }, 15000));
    EXPECT_EQ(loaded.last().first().toString(), path);
    EXPECT_TRUE(WaitUntil([&] { return system->level()->dBDisplayPanel()->isVisible(); }, 5000))
        << "the dB panel is back with the main window";
    EXPECT_EQ(currentPage(), nullptr);
    EXPECT_FALSE(wizard()->poll()->isActive());
    // On a first run the same answer ends the program; with a setup to return to, the program must
    // keep running.
    EXPECT_FALSE(exitStatus.has_value());
    // Switches the floating panel off again, then stops the status thread before the main window
    // closes.
    system->level()->setOptionaldBValueCheckBox(0);
    system->level()->optionaldBDisplayCheckBox();
    EXPECT_TRUE(system->stopStatusThread());
    system->closeMainWindow();
}

TEST_F(WizardWindow, ARefusedNameIsKeptAndTheStepRunsOnceTheSheetEnds)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    DialogAnswerer answers;
    ASSERT_NO_FATAL_FAILURE(toFirstCable());
    ASSERT_NO_FATAL_FAILURE(toCableList(1));
    click("m_pNextButton");
    click("m_pConnectionNext"); // the left monitor
    ASSERT_EQ(shownSerial(), serialOf(kLeft));
    type("m_pNameOfSW", "Left");
    click("m_pConnectionNext");
    ASSERT_EQ(shownSerial(), serialOf(kRight));
    // The left monitor's new name for the right one: refused, and Next goes on once it ends.
    type("m_pNameOfSW", "Left");
    answers.answerNext(1);
    click("m_pConnectionNext");
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "NameIgnoredAlert");
    ASSERT_TRUE(WaitUntil([&] { return page() == Page::Results; }));
    // A name over 20 characters is refused at the field.
    click("m_pBackButton");
    QLineEdit* name = child<QLineEdit>("m_pNameOfSW");
    name->clear();
    // 25 characters are typed and the field keeps the first 20.
    QTest::keyClicks(name, QString(25, QLatin1Char('n')));
    EXPECT_EQ(name->text(), QString(20, QLatin1Char('n')));
    // Selects the loudspeaker and reads its strings from the engine, not from the page. The call
    // fills six buffers, of which only the name is used.
    const auto nameOf = [this](int who) {
        EngineLock lock;
        CEngineAPI::SetCurrentID(sim->GetRid(studio[size_t(who)]));
        char name[256] = "", model[256] = "", serial[256] = "", h[256] = "", c[256] = "", d[256] = "";
        CEngineAPI::GetLoudspeakerString(name, model, serial, h, c, d);
        return std::string(name);
    };
    EXPECT_EQ(nameOf(kLeft), "Left");
    EXPECT_NE(nameOf(kRight), "Left") << "the right monitor keeps its name";
}

TEST_F(WizardWindow, ALoudspeakerThatLeavesIsSteppedOver)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ASSERT_NO_FATAL_FAILURE(toFirstCable());
    ASSERT_NO_FATAL_FAILURE(toCableList(1));
    click("m_pNextButton");
    click("m_pConnectionNext");
    ASSERT_EQ(shownSerial(), serialOf(kLeft));
    // The right monitor leaves; the poll notices.
    sim->RemoveLoudspeaker(studio[kRight]);
    // Removing the loudspeaker does not change the engine's count at once. The wait ends when a
    // poll has brought the two-way monitors from two down to one.
    ASSERT_TRUE(WaitUntil(
        [&] {
            EngineLock lock;
            int two = 0, three = 0, subs = 0;
            CEngineAPI::GetNumberOfNodes(two, three, subs);
            return two == 1;
        },
        10000));
    // The left monitor is now the last one, so Next goes straight to the results. Back from there
    // must skip the missing monitor as well.
    click("m_pConnectionNext");
    EXPECT_EQ(page(), Page::Results);
    click("m_pBackButton");
    EXPECT_EQ(shownSerial(), serialOf(kLeft));
    click("m_pConnectionBack");
    EXPECT_EQ(shownSerial(), serialOf(kSub));
}

TEST_F(WizardWindow, AnLfeTypeOnACableASubwooferTakesAsNormalIsKeptWithANotice)
{
    addStudio();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    DialogAnswerer answers;
    ASSERT_NO_FATAL_FAILURE(toFirstCable());
    ASSERT_NO_FATAL_FAILURE(toCableList(1));
    click("m_pNextButton");
    // The subwoofer takes cable 1 on input 1 while both of its channels are still normal ones, so
    // the later change of type meets an existing connection.
    choose("m_InputCom1", 1);
    click("m_pConnectionBack");
    ASSERT_EQ(page(), Page::CableList);
    click("m_pBackButton");
    ASSERT_EQ(page(), Page::Cable);
    answers.answerNext(1);
    // The notice only informs: after it is closed the radio button and the stored type must both
    // say LFE, with no return to the earlier choice.
    clickRadio("m_pALfe");
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "ConnectedButNotLFE");
    EXPECT_TRUE(child<QRadioButton>("m_pALfe")->isChecked());
    // This lock is held until the test ends, so it has to come after the last step in the window.
    EngineLock lock;
    char a = 0, b = 0;
    CEngineAPI::GetChannelType(a, b);
    EXPECT_EQ(int(a), 2) << "the type stays LFE";
}

// Demo records stay in the engine after this test, so it runs last.
TEST_F(WizardWindow, DemoCountsAreWholeNumbersWithinTheBus)
{
    ASSERT_NO_FATAL_FAILURE(startWizard(true));
    ASSERT_EQ(page(), Page::Demo);
    EXPECT_FALSE(wizard()->poll()->isActive()) << "no poll in demo mode";
    EXPECT_EQ(wizard()->getHelpPageForWindow(currentPage()), -1);
    QLineEdit* monitors = child<QLineEdit>("m_pMonitorText");
    QLineEdit* woofers = child<QLineEdit>("m_pWooferText");
    struct Case {
        const char* typed;
        const char* kept;
    };
    // The keys are checked one by one and a refused key is dropped, not the whole text: "2.5"
    // loses its point and becomes 25, and "124" stops at 12. The 100 stands last because the
    // woofer field below is checked against it.
    for (const Case& c : {Case{"-3", "3"}, Case{"2.5", "25"}, Case{"124", "12"}, Case{"abc", ""}, Case{"100", "100"}}) {
        monitors->clear();
        QTest::keyClicks(monitors, c.typed);
        EXPECT_EQ(monitors->text(), c.kept) << c.typed;
    }
    // The 3 is accepted because 100 and 3 still fit. The 0 would make 130 loudspeakers, so that
    // key is refused.
    QTest::keyClicks(woofers, "30");
    EXPECT_EQ(woofers->text(), "3") << "100 and 30 is more than the bus holds";
    GrabWindow(currentPage(), "wizard-demo");
    click("m_pNextButton");
    ASSERT_EQ(page(), Page::Intro);
    {
        EngineLock lock;
        int two = 0, three = 0, subs = 0;
        CEngineAPI::GetNumberOfNodes(two, three, subs);
        // Next has turned the two numbers into demo records: 100 two-way monitors and 3
        // subwoofers.
        EXPECT_EQ(two, 100);
        EXPECT_EQ(subs, 3);
    }
    // A first run has no way back from the introduction.
    EXPECT_FALSE(child<QPushButton>("m_pWizardIntroBack")->isVisible());
}

} // namespace

// RunAppTests takes over the command line, and its result becomes the exit status of the test
// program.
int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
