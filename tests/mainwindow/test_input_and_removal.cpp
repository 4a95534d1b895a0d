// Input settings and the removal or replacement of offline loudspeakers, from the system setup
// window, on the simulated network: two two-ways (left and right of cable 1) and a subwoofer
// (input 1 on cable 1) online, and a monitor (cable 2) and a subwoofer of the setup offline.
// The checks read what the loudspeakers received and what the setup file holds afterwards.
#include "CEngineAPI.h"
#include "CQuKEditSubWooferController.h"
#include "CQuKReplaceRemoveWindow.h"
#include "CQuKSystemSetupWindow.h"
#include "DialogAnswerer.h"
#include "MainWindowFixture.h"
#include "Screens.h"
#include "StudioSetup.h"
#include "SystemLevel.h"
#include "Translations.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <cstring>
#include <fstream>
#include <iterator>

using kvt_testing::WaitUntil;

namespace {

// A control of a window by its object name (the window's outlet).
template <class T>
T* child(QWidget* window, const char* name)
{
    // The lookup needs both the type and the object name to fit. A miss is recorded as a non-fatal
    // failure and still returns null, so a caller that uses the pointer at once must name an
    // existing control.
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Each test calls openSetup first, since c, file and levelBefore are set there. The helpers then
// drive the windows by clicks and selections and compare the simulated loudspeakers with what the
// engine and the setup file hold.
class InputAndRemovalTest : public MainWindowTest {
protected:
    // These values index studio, so their order must stay that of the list that fills it in
    // openSetup.
    enum { kLeft, kRight, kSub, kGoneMonitor, kGoneSub };

    // Returns void because the ASSERT macros leave the function with a plain return. The tests
    // wrap the call in ASSERT_NO_FATAL_FAILURE, as a failure in here would otherwise not stop
    // them.
    void openSetup()
    {
        studio = {sim.addTwoWay(0x2001), sim.addTwoWay(0x2002), sim.addSubwoofer(0x1001), sim.addTwoWay(0x2003),
                  sim.addSubwoofer(0x1002)};
        startEngine();
        // A monitor entry starts with its index in studio and its cable. A subwoofer entry has the
        // index, the input counted from 0 and the cable, so {kSub, 0, 1, ...} is input 1 on cable
        // 1.
        kvt_testing::BuildStudio(2, [this](int who) { return sim->GetRid(studio[size_t(who)]); },
                                 {{kLeft, 1, false}, {kRight, 1, true}, {kGoneMonitor, 2, false}},
                                 {{kSub, 0, 1, true, true}, {kGoneSub, 0, 2, true, false}}, {{"Studio", {1, 2, 3}}});
        // The save comes before the two removals, so the file holds records of all five
        // loudspeakers while three of them are left on the network when it is loaded.
        file = saveSetup("Studio");
        sim->RemoveLoudspeaker(studio[kGoneMonitor]);
        sim->RemoveLoudspeaker(studio[kGoneSub]);
        {
            EngineLock lock;
            int current = 0;
            CEngineAPI::CheckOldNodes(current);
        }
        c = loadSetup(file);
        // The windows' texts set in code as KVT shows them (the grabs are looked at).
        InstallTranslations();
        ASSERT_TRUE(waitCycles(c, 2));
        // An audible level is needed first: allSilent looks for volume 0, which would prove
        // nothing if the loudspeakers had been at 0 before the editor opened.
        c->level()->setLevel(-30.0);
        c->level()->mainSliderAction();
        ASSERT_TRUE(settle());
        c->startSystemSetup();
        // setup() is tested first because the window may not exist in the early polls, and table()
        // searches inside it.
        ASSERT_TRUE(WaitUntil([&] { return setup() && setup()->isVisible() && table()->model()->rowCount() >= 6; }));
        ASSERT_TRUE(settle());
        // Taken after settling, so it is the volume that really reached the left monitor.
        // levelIsBack compares with this value for the rest of the test.
        levelBefore = sim->GetVolume(studio[kLeft]);
        ASSERT_GT(levelBefore, 0);
    }

    bool settle()
    {
        // All three are asked in the same poll, so the wait ends at a moment when the level, the
        // setup work and the engine worker are at rest together.
        return WaitUntil([&] { return c->level()->settled() && c->setupSettled() && EngineWorker::instance().idle(); });
    }
    CQuKSystemSetupWindow* setup() const { return c->setupWindow(); }
    QTableView* table() const { return child<QTableView>(setup(), "m_pLoudspeakerTableView"); }
    // The table row whose label ends with the loudspeaker's serial; -1 when none.
    int rowOf(int who) const
    {
        // The separator is part of the match so that a serial can't match the tail of a longer
        // one: 123 would otherwise fit a label ending in 9123.
        const QString serial = QString::number(sim->GetUid(studio[size_t(who)]));
        for (int r = 0; r < table()->model()->rowCount(); ++r)
            if (table()->model()->index(r, 0).data().toString().endsWith(QStringLiteral(", ") + serial))
                return r;
        return -1;
    }
    void selectRow(int row)
    {
        // Turns the -1 of rowOf into a failure. It leaves this function but not the caller, unless
        // the caller wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_GE(row, 0);
        // ClearAndSelect drops the row chosen earlier in the test, so exactly one loudspeaker is
        // selected when a button is clicked.
        table()->selectionModel()->select(table()->model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_TRUE(settle());
    }
    std::string fileBytes() const
    {
        // Binary mode keeps the bytes as stored. A file that can't be opened reads as an empty
        // string.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Whether the setup file names that serial (the records keep it as 4 bytes, little-endian).
    bool fileHasSerial(uint32_t serial) const
    {
        // Serial 0x012345 becomes the bytes 45 23 01 00. The fourth byte is fixed at 0, so the
        // serial has to fit in 24 bits.
        const char bytes[4] = {char(serial & 0xFF), char((serial >> 8) & 0xFF), char((serial >> 16) & 0xFF), 0};
        // The length is passed because the bytes contain a 0, at which a plain C string would end.
        // The search covers the whole file at any offset and does not parse records.
        return fileBytes().find(std::string(bytes, 4)) != std::string::npos;
    }
    // Asks the three loudspeakers that openSetup leaves online; the two removed ones are left out.
    bool allSilent() const
    {
        for (int who : {kLeft, kRight, kSub})
            if (sim->GetVolume(studio[size_t(who)]) != 0)
                return false;
        return true;
    }
    // The left monitor stands for the system here, as it stays online in all the tests, even when
    // the right one is removed.
    bool levelIsBack() const { return sim->GetVolume(studio[kLeft]) == levelBefore; }
    // Ends a tone by hand while the status thread is stopped. The limit of four calls keeps a tone
    // that will not end from looping forever with the engine locked.
    void stopTone()
    {
        EngineLock lock;
        for (int i = 0; i < 4 && CEngineAPI::IdToneON(); ++i)
            CEngineAPI::HandleIdTone();
    }

    // Opens the input editor for `who`, answering "ChangingCableChangesInput" with OK.
    CQuKEditSubWooferController* openEditor(int who)
    {
        selectRow(rowOf(who));
        // The spy and the answer are both in place before the click, so neither the signal nor the
        // question can come too early for them.
        QSignalSpy shown(c, &CQuKSystemController::inputEditingShown);
        answers.answerNext(1);
        QTest::mouseClick(child<QPushButton>(setup(), "m_pInputSettingsButton"), Qt::LeftButton);
        // The number waited for is the total of questions answered so far in the test, not those
        // of this call. A question left uncounted would let a later wait return at once on an old
        // answer.
        EXPECT_TRUE(answers.waitForAnswered(answered + 1));
        ++answered;
        EXPECT_EQ(answers.seen().back().informativeText, qtTrId("ChangingCableChangesInput"));
        EXPECT_TRUE(WaitUntil([&] { return shown.count() > 0; }));
        CQuKEditSubWooferController* editor = c->inputEditor();
        EXPECT_TRUE(editor != nullptr && editor->isVisible());
        // The identification tone ends after two status polls; the system is silent then.
        EXPECT_TRUE(WaitUntil([&] {
            EngineLock lock;
            return !CEngineAPI::IdToneON();
        }));
        EXPECT_TRUE(settle());
        return editor;
    }

    std::filesystem::path file;
    CQuKSystemController* c = nullptr;
    DialogAnswerer answers;
    // Running total of the questions answered, kept in step with answers.seen(). Each expected
    // question raises it by one, here or in openEditor.
    int answered = 0;
    int32_t levelBefore = 0;
};

TEST_F(InputAndRemovalTest, InputEditingIsSilentAndSavedInputsReachTheFileAndTheSubwoofer)
{
    ASSERT_NO_FATAL_FAILURE(openSetup());
    CQuKEditSubWooferController* editor = openEditor(kSub);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(allSilent()) << "the system is at -140 while inputs are edited";
    // One editor class serves both kinds of loudspeaker, so the subwoofer's box must be shown and
    // the monitor's hidden.
    EXPECT_FALSE(child<QWidget>(editor, "m_pBoxSub1")->isHidden());
    EXPECT_TRUE(child<QWidget>(editor, "m_pBoxMain1")->isHidden());
    EXPECT_EQ(child<QComboBox>(editor, "m_InputCom1")->currentIndex(), 1) << "the stored cable of input 1 is shown";
    EXPECT_EQ(editor->getSerialString(), std::to_string(sim->GetUid(studio[kSub])));
    GrabWindow(editor, "input_editor_subwoofer");

    // Cable 2 on input 2: both its channels switched on at the subwoofer.
    QComboBox* input2 = child<QComboBox>(editor, "m_InputCom2");
    input2->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // signal is sent by hand. The list index equals the cable number.
    emit input2->activated(2);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(child<QCheckBox>(editor, "m_pBass2")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(editor, "m_pBass2")->isEnabled());
    // The subwoofer's input-state bits (bass management): A and B of input 1, A of input 2.
    uint8_t bits[3] = {};
    ASSERT_EQ(sim->GetBassManage(studio[kSub], bits), 1);
    EXPECT_EQ(bits[2] & 0x07, 0x07);
    EXPECT_TRUE(allSilent());

    const std::string fileBefore = fileBytes();
    // This spy lives through both saves of the test, which is why the second one waits for a count
    // above 1.
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);
    answers.answerNext(1);
    QTest::mouseClick(child<QPushButton>(editor, "m_pSaveInputButton"), Qt::LeftButton);
    ASSERT_TRUE(answers.waitForAnswered(++answered));
    EXPECT_EQ(answers.seen().back().informativeText, qtTrId("SaveInputSettingToFile"));
    ASSERT_TRUE(WaitUntil([&] { return saved.count() > 0; }));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(saved.first().first().toBool());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(setup()->isVisible());
    EXPECT_EQ(c->window(), setup());
    EXPECT_TRUE(WaitUntil([&] { return levelIsBack(); })) << "the level is back after the save";
    EXPECT_NE(fileBytes(), fileBefore);

    // The file read back holds cable 2 on input 2.
    {
        EngineLock lock;
        // SetFileOpen is given pointers to writable characters, so the path is copied into a local
        // string that outlives the calls using it.
        std::string path = file.string();
        CEngineAPI::SetFileOpen(path.data(), path.data());
        ASSERT_TRUE(CEngineAPI::ReadBinaryFile(true));
        CEngineAPI::DefineNodes();
        CEngineAPI::SetCurrentID(sim->GetRid(studio[kSub]));
        // Inputs count from 0 here, so 1 means input 2.
        EXPECT_EQ(CEngineAPI::GetSubCable(1), 2);
    }

    // The left monitor plays channel B of its cable too: its input selection reaches it at once.
    ASSERT_NO_FATAL_FAILURE(selectRow(rowOf(kLeft)));
    editor = openEditor(kLeft);
    ASSERT_NE(editor, nullptr);
    // The click toggles the box. Channel A is already on for the left monitor, so adding B gives 1
    // + 2 = 3 below.
    QTest::mouseClick(child<QCheckBox>(editor, "m_pSel1B"), Qt::LeftButton);
    ASSERT_TRUE(settle());
    uint8_t input[2] = {};
    ASSERT_EQ(sim->GetInput(studio[kLeft], 0, input), 1);
    EXPECT_EQ(input[1], 3) << "channels A and B on";
    EXPECT_TRUE(allSilent());
    answers.answerNext(1);
    QTest::mouseClick(child<QPushButton>(editor, "m_pSaveInputButton"), Qt::LeftButton);
    ASSERT_TRUE(answers.waitForAnswered(++answered));
    ASSERT_TRUE(WaitUntil([&] { return saved.count() > 1; }));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(WaitUntil([&] { return levelIsBack(); }));
    {
        EngineLock lock;
        std::string path = file.string();
        CEngineAPI::SetFileOpen(path.data(), path.data());
        ASSERT_TRUE(CEngineAPI::ReadBinaryFile(true));
        CEngineAPI::DefineNodes();
        CEngineAPI::SetCurrentID(sim->GetRid(studio[kLeft]));
        EXPECT_TRUE(CEngineAPI::GetInputA());
        EXPECT_TRUE(CEngineAPI::GetInputB());
    }
}

TEST_F(InputAndRemovalTest, CancelCloseAndLossPutTheLevelBackAndTheConnectionsWithCancel)
{
    ASSERT_NO_FATAL_FAILURE(openSetup());

    // Cancel in the question: nothing opens, the level stays.
    selectRow(rowOf(kLeft));
    answers.answerNext(-1);
    QTest::mouseClick(child<QPushButton>(setup(), "m_pInputSettingsButton"), Qt::LeftButton);
    ASSERT_TRUE(answers.waitForAnswered(++answered));
    ASSERT_TRUE(settle());
    // Both states are accepted: an editor that was never created, or one that exists but stays
    // hidden.
    EXPECT_TRUE(c->inputEditor() == nullptr || !c->inputEditor()->isVisible());
    EXPECT_TRUE(levelIsBack());

    // Cancel button after a change: the monitor's connection restored, the level back.
    CQuKEditSubWooferController* editor = openEditor(kLeft);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(allSilent());
    EXPECT_EQ(child<QComboBox>(editor, "m_pInputCom11")->currentIndex(), 1);
    GrabWindow(editor, "input_editor_monitor");
    // Index 0 differs from the stored cable 1, so the cancel has a real change to undo.
    child<QComboBox>(editor, "m_pInputCom11")->setCurrentIndex(0);
    emit child<QComboBox>(editor, "m_pInputCom11")->activated(0);
    ASSERT_TRUE(settle());
    QTest::mouseClick(child<QPushButton>(editor, "m_pCancelInputButton"), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return levelIsBack(); })) << "cancel";
    {
        EngineLock lock;
        CEngineAPI::SetCurrentID(sim->GetRid(studio[kLeft]));
        EXPECT_EQ(CEngineAPI::GetMonCable(), 1) << "the cable the monitor had";
    }

    // The close box is a cancel, refused while the tone plays.
    editor = openEditor(kLeft);
    ASSERT_NE(editor, nullptr);
    {
        EngineLock lock;
        CEngineAPI::MakeSound();
    }
    // The tone is started first and the polls that would end it are stopped next; otherwise it
    // could be over before the two refused closes are tried.
    ASSERT_TRUE(c->stopStatusThread()); // the tone keeps playing
    editor->close();
    QTest::mouseClick(child<QPushButton>(editor, "m_pCancelInputButton"), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(editor->isVisible()) << "no close while a tone plays";
    EXPECT_EQ(c->window(), editor);
    stopTone();
    // The polls are needed again from here, because the next openEditor waits for a tone that ends
    // with them.
    c->startTimerNoWindow();
    editor->close();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(setup()->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return levelIsBack(); })) << "close";

    // The loudspeaker leaves: "LoudspeakerEditingLost", then the setup window, usable, and the level.
    editor = openEditor(kRight);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(allSilent());
    answers.answerNext(1);
    sim->RemoveLoudspeaker(studio[kRight]);
    // Ten seconds are allowed because the loss has to be noticed before the question can appear.
    ASSERT_TRUE(answers.waitForAnswered(++answered, 10000));
    EXPECT_EQ(answers.seen().back().informativeText, qtTrId("LoudspeakerEditingLost"));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(setup()->isVisible());
    EXPECT_TRUE(setup()->isEnabled());
    EXPECT_EQ(c->window(), setup());
    EXPECT_TRUE(WaitUntil([&] { return sim->GetVolume(studio[kLeft]) == levelBefore; })) << "loss";
}

TEST_F(InputAndRemovalTest, RemovalTakesTheRecordOutOfTheFile)
{
    ASSERT_NO_FATAL_FAILURE(openSetup());
    const uint32_t gone = sim->GetUid(studio[kGoneSub]);
    // Shows that the search finds the serial while the record exists, so its absence at the end
    // means something.
    ASSERT_TRUE(fileHasSerial(gone));
    selectRow(rowOf(kGoneSub));
    EXPECT_TRUE(child<QPushButton>(setup(), "m_pRemovereplaceButton")->isEnabled());
    // An offline loudspeaker can be removed or replaced, but its inputs can't be edited.
    EXPECT_FALSE(child<QPushButton>(setup(), "m_pInputSettingsButton")->isEnabled());
    QTest::mouseClick(child<QPushButton>(setup(), "m_pRemovereplaceButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return c->replaceRemoveWindow() && c->replaceRemoveWindow()->isVisible(); }));
    CQuKReplaceRemoveWindow* rr = c->replaceRemoveWindow();
    // No online subwoofer on no channel: only remove.
    EXPECT_TRUE(rr->candidates().empty());
    EXPECT_FALSE(child<QRadioButton>(rr, "m_pReplaceRadio")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(rr, "m_pRemoveRadio")->isChecked());
    EXPECT_TRUE(child<QPushButton>(rr, "m_pRemoveReplaceOK")->isEnabled());
    EXPECT_FALSE(setup()->isVisible());
    GrabWindow(rr, "remove_replace_remove_only");

    QSignalSpy finished(c, &CQuKSystemController::replaceRemoveFinished);
    answers.answerNext(1);
    QTest::mouseClick(child<QPushButton>(rr, "m_pRemoveReplaceOK"), Qt::LeftButton);
    ASSERT_TRUE(answers.waitForAnswered(++answered));
    EXPECT_EQ(answers.seen().back().informativeText, qtTrId("LoudspeakerWillBeDeletedPermenantly"));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(finished.first().first().toBool()) << "no failure shown";
    EXPECT_FALSE(rr->isVisible());
    EXPECT_TRUE(setup()->isVisible());
    EXPECT_EQ(rowOf(kGoneSub), -1);
    EXPECT_NE(rowOf(kGoneMonitor), -1) << "the other offline loudspeaker stays";
    EXPECT_FALSE(fileHasSerial(gone)) << "the record is gone from the file";
    // The neighbouring record must survive, so the removal took out one record and did not empty
    // the file.
    EXPECT_TRUE(fileHasSerial(sim->GetUid(studio[kGoneMonitor])));
}

TEST_F(InputAndRemovalTest, ReplacementCandidateIdentifiesAndTakesTheRecord)
{
    ASSERT_NO_FATAL_FAILURE(openSetup());
    // A new monitor on no channel joins: the candidate.
    const int spare = sim.addTwoWay(0x2009);
    // A nonzero rid shows that the new monitor has joined the network; until then it could not be
    // offered.
    ASSERT_TRUE(WaitUntil([&] { return sim->GetRid(spare) != 0; }, 10000));
    ASSERT_TRUE(waitCycles(c, 2));
    ASSERT_TRUE(settle());
    const uint32_t oldSerial = sim->GetUid(studio[kGoneMonitor]);
    const uint32_t newSerial = sim->GetUid(spare);

    selectRow(rowOf(kGoneMonitor));
    QTest::mouseClick(child<QPushButton>(setup(), "m_pRemovereplaceButton"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return c->replaceRemoveWindow() && c->replaceRemoveWindow()->isVisible(); }));
    CQuKReplaceRemoveWindow* rr = c->replaceRemoveWindow();
    // The left and right monitors are online too, but they belong to the setup and must not be
    // offered.
    ASSERT_EQ(rr->candidates().size(), 1u);
    EXPECT_TRUE(rr->candidates()[0].label.endsWith(QString::number(newSerial)));
    EXPECT_TRUE(child<QRadioButton>(rr, "m_pReplaceRadio")->isChecked());
    EXPECT_FALSE(child<QPushButton>(rr, "m_pRemoveReplaceOK")->isEnabled()) << "until a candidate is selected";

    // The selected candidate plays its identification tone; meanwhile the window stays.
    ASSERT_TRUE(c->stopStatusThread());
    constexpr int kTestSignals = 0x05; // the bus command of a test signal
    // The counter covers the whole run, so the check looks for a rise over this value and not for
    // a fixed number.
    const int signalsBefore = sim->GetCommandCount(spare, kTestSignals);
    QTableView* candidates = child<QTableView>(rr, "m_pReplaceTableView");
    candidates->selectionModel()->select(candidates->model()->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(settle());
    EXPECT_GT(sim->GetCommandCount(spare, kTestSignals), signalsBefore) << "the candidate plays its tone";
    {
        EngineLock lock;
        EXPECT_TRUE(CEngineAPI::IdToneON());
    }
    GrabWindow(rr, "remove_replace");
    rr->close();
    QTest::mouseClick(child<QPushButton>(rr, "m_pRemoveReplaceCancel"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(rr, "m_pRemoveReplaceOK"), Qt::LeftButton);
    // Lets pending events run first, so a close that was merely queued would show in the checks
    // below.
    QApplication::processEvents();
    EXPECT_TRUE(rr->isVisible()) << "no close, cancel or OK while the tone plays";
    // The refused OK must not have asked its question either, so the total of answers is
    // unchanged.
    EXPECT_EQ(answers.seen().size(), size_t(answered));
    stopTone();
    c->startTimerNoWindow();

    QSignalSpy finished(c, &CQuKSystemController::replaceRemoveFinished);
    answers.answerNext(1);
    QTest::mouseClick(child<QPushButton>(rr, "m_pRemoveReplaceOK"), Qt::LeftButton);
    ASSERT_TRUE(answers.waitForAnswered(++answered));
    EXPECT_EQ(answers.seen().back().informativeText, qtTrId("LoudspeakerWillBeReplaced"));
    // Fails if both windows are enabled at once; one disabled window is enough to pass.
    EXPECT_FALSE(setup()->isEnabled() && rr->isEnabled()) << "the windows wait for the loudspeaker";
    ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_TRUE(setup()->isVisible());
    EXPECT_TRUE(setup()->isEnabled());
    // The old record (cable 2) now names the new serial.
    EXPECT_TRUE(fileHasSerial(newSerial));
    {
        EngineLock lock;
        CEngineAPI::SetCurrentID(sim->GetRid(spare));
        EXPECT_EQ(CEngineAPI::GetMonCable(), 2) << "the replacement took the old record's cable";
    }
    (void)oldSerial;
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
