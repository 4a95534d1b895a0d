// Loudspeaker memory, EQ files and the room-response button in the acoustic windows on the
// simulated network: a two-way, a three-way with extra gain and a subwoofer. The checks read what
// the virtual loudspeakers stored and hold, the sheets that came up and the windows' controls.
#include "AcousticEditor.h"
#include "AcousticWindowFixture.h"
#include "CEngineAPI.h"
#include "CQuKMonitorWindow.h"
#include "CQuKRealResponseController.h"
#include "CQuKSubWooferWindow.h"
#include "CQuKSystemSetupWindow.h"
#include "CQuKTunevoController.h"
#include "CQuKTunevoWindow.h"
#include "DialogAnswerer.h"
#include "EqFiles.h"
#include "MainMenu.h"
#include "SavingFixture.h"
#include "Screens.h"
#include "StudioSetup.h"
#include "SubwooferEditor.h"
#include "ui_CQuKMonitorWindow.h"
#include "ui_CQuKSubWooferWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <fstream>
#include <functional>

using kvt_testing::WaitUntil;

namespace {

// Given to SetSwitches to make a loudspeaker refuse to keep what it is told to store.
const uint8_t kSwitchesOff[4] = {0, 0, 0, 0};

class LoudspeakerMemoryTest : public AcousticWindowTest<SavingTest> {
protected:
    // Indexes into `studio`, so the order must match the list filled in SetUp.
    enum { kTwoWay, kThreeWay, kSubwoofer };

    void SetUp() override
    {
        // The order matters: the loudspeakers exist before the engine starts, the setup is saved
        // before it is loaded, and the controllers are fetched only after the load has been
        // reported.
        SavingTest::SetUp();
        studio = {sim.addTwoWay(0x2001, "D412X"), sim.addThreeWay(0x3001, "T103X"), sim.addSubwoofer(0x1001)};
        startEngine();
        kvt_testing::BuildStudio(2, [this](int who) { return sim->GetRid(studio[size_t(who)]); },
                                 {{kTwoWay, 1, false}, {kThreeWay, 0, true}}, {{kSubwoofer, 0, 2, true, true}},
                                 {{"Studio", {1, 2}}});
        file = saveSetup("Studio");
        // Loaded through the File menu's load, so the main controller's menu knows the setup.
        SetSharedMainController(main.get());
        // Made before the load is ordered, so the signal cannot slip past between the two calls.
        QSignalSpy loaded(main.get(), &CQuKMainController::setupSettingsShown);
        main->loadSetup(QString::fromStdString(file.string()));
        ASSERT_TRUE(WaitUntil([&] { return loaded.count() > 0; }, 30000));
        c = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
        ASSERT_NE(c, nullptr);
        // A failed ASSERT inside the helper returns only from the helper; this wrapper stops SetUp
        // as well. `editor` and `sub` are still null here, which settle() allows for.
        ASSERT_NO_FATAL_FAILURE(openSetupWindow(3));
        editor = CQuKAcousticEditor::of(c);
        ASSERT_NE(editor, nullptr);
        sub = editor->subwooferEditor();
    }

    void TearDown() override
    {
        // Closing one alert can bring up the next, as a loss alert follows a failure sheet, so
        // this is repeated with time to settle in between. An open alert would otherwise outlive a
        // test that stopped early.
        for (int i = 0; i < 3; ++i) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->close();
            settle();
        }
        if (editor && editor->isOpen())
            editor->cancelMonitor();
        if (sub && sub->isOpen())
            sub->cancelWoofer();
        EXPECT_TRUE(settle());
        SavingTest::TearDown();
    }

    bool settle() override
    {
        // The conditions have to hold in the same poll, because work finished in one part can
        // start work in another. The editors are skipped while null, as they are during the first
        // opening of the setup window.
        return WaitUntil([&] {
            return c->level()->settled() && c->setupSettled() && (!editor || editor->settled()) &&
                (!sub || sub->settled()) && !c->memoryBusy() && EngineWorker::instance().idle();
        });
    }
    Ui::CQuKMonitorWindow* mon() const { return editor->monitorWindow()->ui(); }
    Ui::CQuKSubWooferWindow* woofer() const { return sub->window()->ui(); }
    // A double click on the loudspeaker's row opens its acoustic window.
    bool open(int who)
    {
        // The setup window must be showing, since the row is looked up in its table and clicked
        // there.
        const int row = rowOf(who);
        if (row < 0)
            return false;
        const QModelIndex index = table()->model()->index(row, 0);
        // The row is selected and settled before the mouse is used, so that the double click meets
        // a table that is no longer changing.
        table()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (!settle())
            return false;
        // visualRect() answers in viewport coordinates, which is why the clicks go to the viewport
        // and not to the table.
        const QPoint at = table()->visualRect(index).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
        if (!settle())
            return false;
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);
        // The two-way and the three-way share the monitor window; only the subwoofer has its own.
        // The cast gives both branches one type.
        QWidget* expected = who == kSubwoofer ? static_cast<QWidget*>(sub->window()) : editor->monitorWindow();
        // Being visible is not enough: the controller must also have taken the window as its
        // current one.
        return WaitUntil([&] { return expected->isVisible() && c->window() == expected; }) && settle();
    }
    // Leaves through Cancel, so edits not yet applied are dropped, and waits for the setup window
    // because the next open() needs its table.
    void closeWindows()
    {
        if (editor->isOpen())
            mon()->m_pButtonCancel->click();
        if (sub->isOpen())
            woofer()->m_pButtonCancelWoofer->click();
        ASSERT_TRUE(WaitUntil([&] { return !editor->isOpen() && !sub->isOpen() && setup()->isVisible(); }));
        ASSERT_TRUE(settle());
    }
    // The alert up now (window-modal on `window` when given).
    QMessageBox* sheet(QWidget* window = nullptr)
    {
        // Stays null when no message box becomes the active modal widget before the wait ends, so
        // callers have to check the result or hand it to press(), which does.
        QMessageBox* box = nullptr;
        WaitUntil([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible();
        });
        if (box != nullptr && window != nullptr) {
            // Not fatal, so a sheet on the wrong window is still returned and can be answered.
            EXPECT_EQ(box->parentWidget() != nullptr ? box->parentWidget()->window() : nullptr, window);
        }
        return box;
    }
    static void press(QMessageBox* box, const char* button = "defaultButton")
    {
        // Lets callers pass the result of sheet() or confirmed() straight in; the button is found
        // by its object name.
        ASSERT_NE(box, nullptr);
        box->findChild<QAbstractButton*>(button)->click();
    }
    // The memory command `command` confirmed with OK; its result sheet (key `result`) returned.
    QMessageBox* confirmed(void (CQuKMainController::*command)(), const char* question, const char* result,
                           QWidget* window)
    {
        // A fresh spy for each command, so a count of 1 means this store and not an earlier one.
        QSignalSpy finished(c, &CQuKSystemController::storeFinished);
        (main.get()->*command)();
        QMessageBox* ask = sheet();
        EXPECT_NE(ask, nullptr);
        if (ask == nullptr)
            return nullptr;
        EXPECT_EQ(ask->objectName(), question);
        press(ask);
        EXPECT_TRUE(WaitUntil([&] { return finished.count() == 1; }, 10000));
        // Only the result is checked for its parent window; the question above is accepted on any.
        QMessageBox* box = sheet(window);
        EXPECT_NE(box, nullptr);
        if (box != nullptr) {
            EXPECT_EQ(box->objectName(), result);
        }
        return box;
    }
    // The whole course of the two store-all tests, which differ only in the command and in the
    // prefix of the grabs' names.
    void storeAllThenLose(void (CQuKMainController::*command)(), const char* grab);
    // The loudspeaker `who` leaves while the failure sheet `failed` is up on `window`: the loss is
    // owed (`owed`) and no second sheet comes; answered, the sheet gives way to the loss alert,
    // which closes the window (`isOpen`) back to the setup window.
    void lostWhileUp(int who, QMessageBox* failed, QWidget* window, bool (CQuKSystemController::*owed)() const,
                     const std::function<bool()>& isOpen)
    {
        // Removed while the sheet is still unanswered: this order is what makes the controller put
        // the loss off instead of showing it at once.
        sim->RemoveLoudspeaker(studio[size_t(who)]);
        ASSERT_TRUE(WaitUntil([&] { return (c->*owed)(); }, 15000)) << "owed, not a second sheet";
        EXPECT_TRUE(failed->isVisible()) << "the result stays up";
        press(failed);
        // The next alert may take a moment to come up; the name check below tells it from the
        // sheet just answered.
        QMessageBox* lost = sheet(window);
        ASSERT_NE(lost, nullptr);
        EXPECT_EQ(lost->objectName(), "LoudspeakerEditingLost");
        press(lost);
        ASSERT_TRUE(WaitUntil([&] { return !isOpen() && setup()->isVisible(); }));
        // Showing the alert settles the debt; a flag left set would announce the same loss again.
        EXPECT_FALSE((c->*owed)());
    }
    // Counts since the loudspeaker was added, not since the last command, so a second store is
    // expected to read 2.
    int stores(int who) const { return sim->GetStoreCount(studio[size_t(who)]); }
    bool enabled(MenuItem item)
    {
        // Brings the items' enabled state up to date first; without it the answer could be that of
        // an earlier window.
        main->mainMenu()->validate();
        return main->mainMenu()->action(item)->isEnabled();
    }

    // Null until SetUp has the setup window open; settle() and TearDown test both pointers before
    // using them.
    CQuKAcousticEditor* editor = nullptr;
    CQuKSubwooferEditor* sub = nullptr;
};

TEST_F(LoudspeakerMemoryTest, StoringOneReportsItsSwitchAndALossFollowsTheAlert)
{
    ASSERT_TRUE(open(kTwoWay));
    QWidget* window = editor->monitorWindow();
    QMessageBox* done =
        confirmed(&CQuKMainController::StoreToNVRAM, "StoreAcousticToSpeaker", "StoreAcousticToSpeakers2", window);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(GrabWindow(done, "store-one-stored").isEmpty());
    press(done);
    EXPECT_EQ(stores(kTwoWay), 1);
    EXPECT_EQ(stores(kThreeWay), 0) << "only the edited loudspeaker";
    ASSERT_TRUE(settle());

    // Its switch for stored settings off: the failure on the acoustic window; the loudspeaker
    // leaves while it is up, and its alert follows when it ends.
    sim->SetSwitches(studio[kTwoWay], kSwitchesOff);
    // The same command and question as before; only the switch changes the result. The store count
    // still goes from 1 to 2, so the count alone does not tell whether the settings were kept.
    QMessageBox* failed =
        confirmed(&CQuKMainController::StoreToNVRAM, "StoreAcousticToSpeaker", "CurrentSpeakerHasOFFState", window);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(GrabWindow(failed, "store-one-switch-off").isEmpty());
    EXPECT_EQ(stores(kTwoWay), 2) << "the order to store went out; the switch kept it";
    lostWhileUp(kTwoWay, failed, window, &CQuKSystemController::loudLostOwed, [&] { return editor->isOpen(); });
}

// Store-all from the subwoofer window: stored, then with one switch off the failure on the
// window; the subwoofer leaves while it is up and its alert follows when it ends.
void LoudspeakerMemoryTest::storeAllThenLose(void (CQuKMainController::*command)(), const char* grab)
{
    ASSERT_TRUE(open(kSubwoofer));
    QWidget* window = sub->window();
    QMessageBox* done = confirmed(command, "StoreAllAcousticToSpeakers", "StoreAllAcousticToSpeakers3", window);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(GrabWindow(done, QStringLiteral("%1-stored").arg(grab)).isEmpty());
    press(done);
    ASSERT_TRUE(settle());
    // Unlike the single store, one command reaches the loudspeakers whose windows are not open
    // too.
    for (int who : {kTwoWay, kThreeWay, kSubwoofer})
        EXPECT_EQ(stores(who), 1) << who;

    // The switch belongs to the three-way while the subwoofer is being edited: the failure of
    // another loudspeaker still has to come up on the window in use.
    sim->SetSwitches(studio[kThreeWay], kSwitchesOff);
    QMessageBox* failed = confirmed(command, "StoreAllAcousticToSpeakers", "StoredDipHasOFFSpeakers", window);
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(GrabWindow(failed, QStringLiteral("%1-switch-off").arg(grab)).isEmpty());
    for (int who : {kTwoWay, kThreeWay, kSubwoofer})
        EXPECT_EQ(stores(who), 2) << "every loudspeaker was told to store, " << who;
    lostWhileUp(kSubwoofer, failed, window, &CQuKSystemController::wooferLostOwed, [&] { return sub->isOpen(); });
}

TEST_F(LoudspeakerMemoryTest, StoringAllReportsAnOffSwitchAndALossFollowsTheAlert)
{
    storeAllThenLose(&CQuKMainController::StoreAcousticToNVRAM, "store-all");
}

TEST_F(LoudspeakerMemoryTest, StoringAllWithTheLevelEndsItsFailureAlertLikeTheOthers)
{
    // The same steps and the same sheets are expected of the command that also stores the level.
    storeAllThenLose(&CQuKMainController::StoreAcousticSettingsCurrentLevel, "store-all-level");
}

TEST_F(LoudspeakerMemoryTest, ReadBackShowsWhatTheLoudspeakerStoredAsNotYetApplied)
{
    // A three-way: +12 dB of extra gain and -5 dB stored, then changed in the window.
    ASSERT_TRUE(open(kThreeWay));
    ASSERT_FALSE(mon()->m_pPanelOptionalSensitivity->isHidden());
    // Entry 2 is the +12 dB one, as the text check after the read-back confirms.
    choose(mon()->m_pOptionalSensitivity, 2);
    type(mon()->m_pSensitivityMonitorField, "-5");
    press(confirmed(&CQuKMainController::StoreToNVRAM, "StoreAcousticToSpeaker", "StoreAcousticToSpeakers2",
                    editor->monitorWindow()));
    ASSERT_TRUE(settle());
    // Other values are applied over the stored ones, so the controls can only return to +12 dB and
    // -5 dB by way of the loudspeaker's memory.
    choose(mon()->m_pOptionalSensitivity, 0);
    type(mon()->m_pSensitivityMonitorField, "-1");
    mon()->m_pButtonApply->click();
    ASSERT_TRUE(settle());
    // The starting point for the check below: Apply is off now, so finding it on later is the work
    // of the read-back.
    ASSERT_FALSE(mon()->m_pButtonApply->isEnabled());

    // Serves both halves of the test, which is why the subwoofer's read-back waits for a count of
    // 2.
    QSignalSpy read(c, &CQuKSystemController::readBackFinished);
    main->loadFromNVRAM();
    QMessageBox* ask = sheet();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->objectName(), "ReadStoredSetting");
    press(ask);
    ASSERT_TRUE(WaitUntil([&] { return read.count() == 1; }, 10000));
    EXPECT_TRUE(read.at(0).at(0).toBool());
    EXPECT_EQ(mon()->m_pOptionalSensitivity->currentIndex(), 2);
    EXPECT_EQ(mon()->m_pOptionalSensitivity->currentText(), "+12 dB");
    // The slider counts in tenths of a dB: -5 dB is -50.
    EXPECT_EQ(mon()->m_pTrackBar_Sensitivity->value(), -50);
    EXPECT_TRUE(mon()->m_pButtonApply->isEnabled());
    EXPECT_TRUE(mon()->m_pModifiedNew->isChecked()) << "the switch on the edited settings";
    EXPECT_TRUE(c->shouldAskForSave());
    EXPECT_FALSE(c->readingFromNVRam());
    // The values came from the loudspeaker itself, by exactly one recall.
    EXPECT_EQ(sim->GetRecallCount(studio[kThreeWay]), 1);
    closeWindows();

    // A subwoofer keeps the LFE gain item it showed; the level comes from its memory.
    ASSERT_TRUE(open(kSubwoofer));
    // Stored with entry 1 and then shown with entry 0: staying at 0 after the read shows that this
    // item is not taken from memory, while the level goes from -2 back to -8.
    choose(woofer()->m_pLFEGainWoofer, 1);
    type(woofer()->m_pSensitivityWooferField, "-8");
    press(confirmed(&CQuKMainController::StoreToNVRAM, "StoreAcousticToSpeaker", "StoreAcousticToSpeakers2",
                    sub->window()));
    ASSERT_TRUE(settle());
    choose(woofer()->m_pLFEGainWoofer, 0);
    type(woofer()->m_pSensitivityWooferField, "-2");
    main->loadFromNVRAM();
    press(sheet());
    ASSERT_TRUE(WaitUntil([&] { return read.count() == 2; }, 10000));
    EXPECT_TRUE(read.at(1).at(0).toBool());
    EXPECT_EQ(woofer()->m_pLFEGainWoofer->currentIndex(), 0);
    EXPECT_EQ(woofer()->m_pTrackBarSensitivityWoofer->value(), -80);
    EXPECT_EQ(woofer()->m_pSensitivityWooferField->text(), "-8.0");
    EXPECT_TRUE(woofer()->m_pButtonApplyWoofer->isEnabled());
    EXPECT_TRUE(woofer()->m_pModifiedNewWoofer->isChecked());
    EXPECT_FALSE(c->readingFromNVRam());
}

TEST_F(LoudspeakerMemoryTest, EqItemsComeOnWithAnAcousticWindowOfTheirKind)
{
    c->backToMainFromSetup();
    ASSERT_TRUE(WaitUntil([&] { return c->getMainWindow()->isVisible(); }));
    ASSERT_TRUE(settle());
    c->getMainWindow()->activateWindow();
    // The menus go by the window the main controller holds as current, so this must have changed
    // before the items are read.
    ASSERT_TRUE(WaitUntil([&] { return main->mainWindow() == c->getMainWindow(); }));
    for (MenuItem item : {MenuItem::OpenEq1, MenuItem::OpenEq2, MenuItem::SaveEq3, MenuItem::StoreSettings,
                          MenuItem::ReadStoredSettings})
        EXPECT_FALSE(enabled(item)) << int(item) << " without an acoustic window";
    EXPECT_TRUE(enabled(MenuItem::StoreAllSettings));
    c->startSystemSetup();
    ASSERT_TRUE(WaitUntil([&] { return setup()->isVisible(); }));
    ASSERT_TRUE(settle());

    struct Case {
        int who;
        MenuItem save, open;
    };
    // The number in an item's name goes with the kind: 1 for the subwoofer, 2 for the two-way, 3
    // for the three-way.
    const Case cases[] = {{kTwoWay, MenuItem::SaveEq2, MenuItem::OpenEq2},
                          {kThreeWay, MenuItem::SaveEq3, MenuItem::OpenEq3},
                          {kSubwoofer, MenuItem::SaveEq1, MenuItem::OpenEq1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.who);
        ASSERT_TRUE(open(k.who));
        ASSERT_TRUE(WaitUntil([&] { return main->mainWindow() == c->window(); }));
        EXPECT_NE(main->mainMenu()->menuBarOf(c->window()), nullptr) << "the window has the menus";
        // Exactly two of the six may be on; with the two-way open these are SaveEq2 and OpenEq2.
        for (MenuItem item : {MenuItem::SaveEq1, MenuItem::SaveEq2, MenuItem::SaveEq3, MenuItem::OpenEq1,
                              MenuItem::OpenEq2, MenuItem::OpenEq3})
            EXPECT_EQ(enabled(item), item == k.save || item == k.open) << int(item);
        EXPECT_TRUE(enabled(MenuItem::StoreSettings));
        EXPECT_TRUE(enabled(MenuItem::ReadStoredSettings));
        closeWindows();
    }
}

TEST_F(LoudspeakerMemoryTest, AnEqFileRefillsTheWindowItWasMadeFor)
{
    const std::filesystem::path folder = kvt_testing::AppTestHome() / "EQ";
    std::filesystem::create_directories(folder);
    // Counts saves and opens alike, a refused open included: the two-way's save, the refused file
    // and the good one make three, so the subwoofer's save is the fourth.
    QSignalSpy finished(main.get(), &CQuKMainController::eqFileFinished);
    // Stays at 0 for a refused file, since it fires only when settings reach the window.
    QSignalSpy shown(c, &CQuKSystemController::eqSettingsShown);

    ASSERT_TRUE(open(kTwoWay));
    // Saved without being applied: the file takes what the window shows.
    type(mon()->m_pSensitivityMonitorField, "-6");
    const QString monitorFile = QString::fromStdString((folder / "Two.eq2").string());
    main->saveEQPanelDidEnd(kEqTwoWay, monitorFile);
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    // Applied, so that the window differs from the file and Apply is off before either file is
    // opened.
    type(mon()->m_pSensitivityMonitorField, "-2");
    mon()->m_pButtonApply->click();
    ASSERT_TRUE(settle());
    // A file the checks refuse: its alert, and the window as it was.
    const std::filesystem::path shortFile = folder / "Short.eq2";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is opened.
    std::ofstream(shortFile) << "not an EQ record";
    // Called directly with a path, as if the file panel had just ended, so no panel has to be
    // driven.
    main->openEQPanelDidEnd(kEqTwoWay, QString::fromStdString(shortFile.string()));
    QMessageBox* refused = sheet();
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->objectName(), "EqFileNotRead");
    press(refused);
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(mon()->m_pTrackBar_Sensitivity->value(), -20);
    EXPECT_FALSE(mon()->m_pButtonApply->isEnabled());
    main->openEQPanelDidEnd(kEqTwoWay, monitorFile);
    ASSERT_TRUE(WaitUntil([&] { return shown.count() == 1; }, 10000));
    EXPECT_TRUE(shown.at(0).at(0).toBool());
    EXPECT_EQ(mon()->m_pTrackBar_Sensitivity->value(), -60);
    EXPECT_TRUE(mon()->m_pButtonApply->isEnabled());
    EXPECT_TRUE(mon()->m_pModifiedNew->isChecked());
    EXPECT_TRUE(WaitUntil([&] { return c->getMPThreadFlag(); })) << "the status thread runs again";
    ASSERT_TRUE(settle());
    closeWindows();

    // A subwoofer's file shows the setup's distance unit, whatever the unit was when written.
    ASSERT_TRUE(open(kSubwoofer));
    type(woofer()->m_pSensitivityWooferField, "-7");
    const QString subFile = QString::fromStdString((folder / "Sub.eq1").string());
    main->saveEQPanelDidEnd(kEqSubwoofer, subFile);
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 4; }));
    const int unit = woofer()->m_pDistanceTypeWoofer->currentIndex();
    // choose() also emits activated(), through which the setup takes the new unit; the file keeps
    // the old one.
    choose(woofer()->m_pDistanceTypeWoofer, 1 - unit); // the setup's unit now
    type(woofer()->m_pSensitivityWooferField, "-3");
    // Without activated() the setup hears nothing. With unit 0 the file and the popup now say 0
    // and the setup says 1, so only a refill from the setup gives 1 and "inches".
    woofer()->m_pDistanceTypeWoofer->setCurrentIndex(unit); // the popup alone out of step
    main->openEQPanelDidEnd(kEqSubwoofer, subFile);
    ASSERT_TRUE(WaitUntil([&] { return shown.count() == 2; }, 10000));
    EXPECT_TRUE(shown.at(1).at(0).toBool());
    EXPECT_EQ(woofer()->m_pTrackBarSensitivityWoofer->value(), -70);
    EXPECT_EQ(woofer()->m_pDistanceTypeWoofer->currentIndex(), 1 - unit);
    EXPECT_EQ(woofer()->m_pCancelModeUnit->text(), unit == 0 ? "inches" : "meters");
    EXPECT_TRUE(woofer()->m_pButtonApplyWoofer->isEnabled());
    EXPECT_TRUE(WaitUntil([&] { return c->getMPThreadFlag(); }));
}

TEST_F(LoudspeakerMemoryTest, TheRoomResponseButtonShowsOnlyWithItsLoudspeakersResult)
{
    std::filesystem::path calibration;
    {
        // The lock is held just for copying the folder's path; the block ends it before the
        // windows, which need the engine, are opened.
        EngineLock lock;
        char folder[kPathSlot] = "";
        CEngineAPI::GetSetupDir(folder);
        calibration = std::filesystem::path(folder) / "Studio_Tunevo";
    }
    std::filesystem::create_directories(calibration);
    // The result is found by the loudspeaker's serial in the folder named after the setup. It is
    // written before the window opens, because opening decides whether the button shows.
    std::ofstream(calibration / (std::to_string(sim->GetUid(studio[kTwoWay])) + ".zqm")) << "20 -3 -3\n";

    ASSERT_TRUE(open(kTwoWay));
    EXPECT_TRUE(mon()->mIREButtonLoud->isVisible());
    EXPECT_TRUE(GrabWindow(editor->monitorWindow(), "monitor-room-response").isEmpty());
    // The button opens the measured response; leaving the acoustic window closes it.
    auto* response = qobject_cast<CQuKRealResponseController*>(c->realResponseController());
    ASSERT_NE(response, nullptr);
    mon()->mIREButtonLoud->click();
    // Both the controller's own flag and the real window are waited for, as one could change
    // without the other.
    ASSERT_TRUE(WaitUntil([&] { return response->isIREWindowVisible() && response->window()->isVisible(); }));
    closeWindows();
    EXPECT_TRUE(WaitUntil([&] { return !response->window()->isVisible(); }));
    ASSERT_TRUE(open(kSubwoofer));
    EXPECT_FALSE(woofer()->mIREButtonSub->isVisible()) << "no result for the subwoofer";
    // isHidden() and not isVisible(): the monitor window is closed, so its button is invisible in
    // any case, and only isHidden() tells the button's own state.
    EXPECT_FALSE(mon()->mIREButtonLoud->isHidden()) << "the monitor window's button is left as it was";
    closeWindows();
    ASSERT_TRUE(open(kThreeWay));
    EXPECT_FALSE(mon()->mIREButtonLoud->isVisible()) << "no result for the three-way";
    closeWindows();

    // Written between two openings of the same window: the first had no button, so the second has
    // to look for the file again.
    std::ofstream(calibration / (std::to_string(sim->GetUid(studio[kSubwoofer])) + ".zqm")) << "20 -3 -3\n";
    ASSERT_TRUE(open(kSubwoofer));
    EXPECT_TRUE(woofer()->mIREButtonSub->isVisible());
    EXPECT_TRUE(GrabWindow(sub->window(), "subwoofer-room-response").isEmpty());
}

TEST_F(LoudspeakerMemoryTest, TheCalibrationOpenerReusesItsControllerAndLetsGoOfTheWindow)
{
    c->backToMainFromSetup();
    ASSERT_TRUE(settle());
    // The slot must start empty, or the wait below would pass on a controller left from before.
    ASSERT_EQ(GetSharedTunevoController(), nullptr);
    c->TunevoSettings(false);
    ASSERT_TRUE(WaitUntil([] { return GetSharedTunevoController() != nullptr; }));
    auto* first = qobject_cast<CQuKTunevoController*>(GetSharedTunevoController());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return first->window()->isVisible(); }, 10000));
    // With calibration on screen the system controller holds no window, so closeWindows() and its
    // wait for the setup window have no place in this test.
    EXPECT_EQ(c->window(), nullptr) << "the system controller let go of its window";
    ASSERT_TRUE(settle());
    c->TunevoSettings(true);
    ASSERT_TRUE(settle());
    // The same pointer after the second call shows that the opener found the occupied slot and
    // used it.
    EXPECT_EQ(GetSharedTunevoController(), first) << "the controller of the slot, not a new one";
    first->closeWindow();
    // Closing the window empties the slot, so a later opening starts with a new controller.
    EXPECT_TRUE(WaitUntil([] { return GetSharedTunevoController() == nullptr; }));
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
