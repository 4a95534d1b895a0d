// The loudspeaker acoustic window on the simulated network, opened by a double click in the
// system setup window's loudspeaker table: a two-way, a plain three-way and a coaxial three-way
// monitor. The checks read what the virtual loudspeakers received and what the setup file holds.
#include "AcousticEditor.h"
#include "AcousticWindowFixture.h"
#include "CEngineAPI.h"
#include "CQuKLoudspeakerView.h"
#include "CQuKMonitorWindow.h"
#include "CQuKSliderCell.h"
#include "CQuKSubWooferWindow.h"
#include "CQuKSystemSetupWindow.h"
#include "DialogAnswerer.h"
#include "EngineCallLog.h"
#include "MainWindowFixture.h"
#include "SavingFixture.h"
#include "Screens.h"
#include "StudioSetup.h"
#include "SubwooferEditor.h"
#include "SystemLevel.h"
#include "Translations.h"
#include "ui_CQuKMonitorWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <iterator>

using kvt_testing::WaitUntil;

namespace {

// The first two and kMonitorNotch are passed as the parameter type of a DSP query, kTweeter and
// kWholeLoudspeaker as its selector.
constexpr int kSensitivity = 0x01, kDelay = 0x02, kTweeter = 3, kWholeLoudspeaker = 0, kMonitorNotch = 0x07;

// Binary mode keeps line ends as they are, so two results can be compared byte by byte. A file
// that cannot be opened gives an empty string.
std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class MonitorWindowTest : public AcousticWindowTest<MainWindowTest> {
protected:
    // These values index `studio`, so their order must stay that of the list filled in SetUp.
    enum { kTwoWay, kThreeWay, kCoaxial, kSubwoofer };

    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The loudspeakers join the network before the engine starts, in the order of the enum
        // above: kCoaxial, for example, is index 2 and gets 0x3002.
        studio = {sim.addTwoWay(0x2001, "D412X"), sim.addThreeWay(0x3001, "T103X"), sim.addThreeWay(0x3002, "T105KF"),
                  sim.addSubwoofer(0x1001)};
        startEngine();
        // The studio is described by enum index, and the lambda turns each index into the id the
        // simulated network has given that loudspeaker.
        kvt_testing::BuildStudio(2, [this](int who) { return sim->GetRid(studio[size_t(who)]); },
                                 {{kTwoWay, 1, false}, {kThreeWay, 1, true}, {kCoaxial, 2, false}},
                                 {{kSubwoofer, 0, 2, true, true}}, {{"Studio", {1, 2, 3}}});
        // The setup is written and then loaded again, so the controller works on a real file whose
        // bytes the tests can compare before and after a save.
        file = saveSetup("Studio");
        c = loadSetup(file);
        InstallTranslations();
        // A fatal failure inside a helper only leaves that helper. The macro carries it here, so
        // the editor is not looked up without a setup window.
        ASSERT_NO_FATAL_FAILURE(openSetupWindow(3));
        editor = CQuKAcousticEditor::of(c);
        ASSERT_NE(editor, nullptr);
    }

    void TearDown() override
    {
        // The process keeps its controller and editor: a window left open goes as Cancel does.
        if (editor && editor->isOpen()) {
            // A test that stopped early can leave a question open. It is closed first, so that the
            // editor is cancelled with no modal box above it.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->close();
            settle();
            editor->cancelMonitor();
            EXPECT_TRUE(settle());
        }
        MainWindowTest::TearDown();
    }

    // All four conditions must hold in the same poll, as the level, the setup, the editor and the
    // worker can each still have work when the others are done. The null test covers the time
    // before SetUp has found the editor.
    bool settle() override
    {
        return WaitUntil([&] {
            return c->level()->settled() && c->setupSettled() && (!editor || editor->settled()) &&
                EngineWorker::instance().idle();
        });
    }
    Ui::CQuKMonitorWindow* ui() const { return editor->monitorWindow()->ui(); }
    // A double click on the loudspeaker's row opens its window.
    bool open(int who)
    {
        // A negative row means the loudspeaker is not in the table. The caller then gets false and
        // no click is made.
        const int row = rowOf(who);
        if (row < 0)
            return false;
        const QModelIndex index = table()->model()->index(row, 0);
        table()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (!settle())
            return false;
        // Created before the clicks, so a signal sent while they are handled is counted too.
        QSignalSpy shown(editor, &CQuKAcousticEditor::monitorShown);
        const QPoint at = table()->visualRect(index).center();
        // The table reports a double click only on an index that an earlier press has marked, so a
        // plain click goes first and is allowed to settle.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
        if (!settle())
            return false;
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);
        return WaitUntil([&] { return shown.count() > 0; }) && settle();
    }
    bool closedBySetup()
    {
        // The editor being closed is not enough: the setup window has to be back as well, and the
        // work that closing started has to end before the next step reads the loudspeaker.
        return WaitUntil([&] { return !editor->isOpen() && setup()->isVisible(); }) && settle();
    }
    // The loudspeaker's level in dB (its 24-bit fraction of full scale).
    double levelDb(int who) const
    {
        const QByteArray w = dsp(who, kSensitivity, kWholeLoudspeaker);
        // Anything but three bytes is no level. 1000 dB lies far outside what the tests compare
        // with, so a missing value fails them.
        if (w.size() != 3)
            return 1000;
        // The bytes come highest first. Going through uint8_t keeps a byte of 0x80 or more from
        // being widened as a negative number.
        const int v = (uint8_t(w[0]) << 16) | (uint8_t(w[1]) << 8) | uint8_t(w[2]);
        // 0x7FFFFF gives 0 dB and 0x400000 about -6.02 dB. The floor of 1 avoids the logarithm of
        // zero and reads silence as about -138.5 dB.
        return 20.0 * std::log10(std::max(v, 1) / double(0x7FFFFF));
    }
    QByteArray dsp(int who, int type, int selector) const
    {
        uint8_t buffer[32] = {};
        const int n = sim->GetDspParam(studio[size_t(who)], type, selector, buffer, int(sizeof buffer));
        // No data or an error code becomes an empty array, which the callers recognise by its
        // size.
        return n > 0 ? QByteArray(reinterpret_cast<const char*>(buffer), n) : QByteArray();
    }
    int notchWrites(int who) const
    {
        // Adds up the writes of the six notch selectors, so a drag is noticed whichever of them
        // the moved notch uses.
        int n = 0;
        for (int selector = 1; selector <= 6; ++selector)
            n += sim->GetDspWriteCount(studio[size_t(who)], kMonitorNotch, selector);
        return n;
    }
    // The bottom-up position of a widget in the notch rows (the model's frames are given so).
    static int bottomUp(const QWidget* w) { return w->parentWidget()->height() - w->y() - w->height(); }

    // The setup file saved in SetUp, which Apply and OK rewrite.
    std::filesystem::path file;
    // Null until SetUp has loaded the setup, which is why settle and TearDown test it.
    CQuKAcousticEditor* editor = nullptr;
    // Its lists grow over the whole test: waitForAnswered(2) means two answers since the start,
    // not two more.
    DialogAnswerer answers;
};

TEST_F(MonitorWindowTest, LayoutsFollowTheModel)
{
    // Taken before a window is opened, because opening a two-way moves notches 3 and 4 to the
    // places of notches 5 and 6.
    const QRect notch5 = ui()->m_pNotch5->geometry(), notch6 = ui()->m_pNotch6->geometry();
    const QRect notch5Q = ui()->m_pLoudNotch5QField->geometry();
    ASSERT_TRUE(open(kTwoWay));
    EXPECT_EQ(ui()->m_pNotch3->geometry(), notch5);
    EXPECT_EQ(ui()->m_pNotch4->geometry(), notch6);
    EXPECT_EQ(ui()->m_pLoudNotch3QField->geometry(), notch5Q);
    for (QWidget* hidden :
         {static_cast<QWidget*>(ui()->m_pNotch5), static_cast<QWidget*>(ui()->m_pNotch6),
          static_cast<QWidget*>(ui()->m_pLoudNotch6FreqField), static_cast<QWidget*>(ui()->m_pTestMiddleMonitor),
          static_cast<QWidget*>(ui()->m_pCover), static_cast<QWidget*>(ui()->m_pPanelOptionalSensitivity)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_TRUE(ui()->m_pAxis->isVisible());
    // The name ends with the serial number in decimal, here 8193 for 0x2001.
    EXPECT_TRUE(ui()->m_pLoudName->text().endsWith(QString::number(0x2001)));
    EXPECT_EQ(c->window(), editor->monitorWindow());
    EXPECT_FALSE(setup()->isVisible());
    EXPECT_NE(editor->monitorWindow()->findChild<QWidget*>("m_pFaderColumn"), nullptr) << "the level controls moved";
    EXPECT_TRUE(GrabWindow(editor->monitorWindow(), "monitor-two-way").isEmpty());
    ui()->m_pButtonCancel->click();
    ASSERT_TRUE(closedBySetup());
    EXPECT_NE(setup()->findChild<QWidget*>("m_pFaderColumn"), nullptr) << "the level controls are back";

    ASSERT_TRUE(open(kThreeWay));
    // Opened after the two-way, so this also shows that the rows moved for that model return to a
    // place of their own. Qt counts y from the top: a 13 pixel high widget at y 47 in a parent of
    // 100 would give 40.
    EXPECT_EQ(bottomUp(ui()->m_pNotch3), 40);
    EXPECT_EQ(bottomUp(ui()->m_pLoudNotch3GainField), 42);
    EXPECT_EQ(bottomUp(ui()->m_pNotch4), 13);
    EXPECT_EQ(bottomUp(ui()->m_pLoudNotch4FreqField), 16);
    EXPECT_EQ(ui()->m_pNotch3->x(), notch5.x());
    for (QWidget* shown : {static_cast<QWidget*>(ui()->m_pNotch5), static_cast<QWidget*>(ui()->m_pNotch6),
                           static_cast<QWidget*>(ui()->m_pTestMiddleMonitor), static_cast<QWidget*>(ui()->m_pAxis),
                           static_cast<QWidget*>(ui()->m_pPanelOptionalSensitivity)})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    EXPECT_FALSE(ui()->m_pCover->isVisible());
    EXPECT_TRUE(GrabWindow(editor->monitorWindow(), "monitor-three-way").isEmpty());
    ui()->m_pButtonCancel->click();
    ASSERT_TRUE(closedBySetup());

    ASSERT_TRUE(open(kCoaxial));
    EXPECT_TRUE(ui()->m_pCover->isVisible());
    EXPECT_FALSE(ui()->m_pAxis->isVisible());
    EXPECT_FALSE(ui()->m_pPanelOptionalSensitivity->isVisible()) << "a model without extra sensitivity";
    // Right after opening: the stored settings playing, nothing to apply, OK leaves at once.
    EXPECT_TRUE(ui()->m_pModifiedOld->isChecked());
    EXPECT_FALSE(ui()->m_pButtonApply->isEnabled());
    ui()->m_pButtonOK->click();
    ASSERT_TRUE(closedBySetup());
    // Nothing was edited, so OK had no question to ask.
    EXPECT_TRUE(answers.seen().empty());

    // A subwoofer has a window of its own, not this one.
    const QModelIndex sub = table()->model()->index(rowOf(kSubwoofer), 0);
    // The steps of open() are repeated here because open() waits for monitorShown, which is not
    // expected for a subwoofer.
    table()->selectionModel()->select(sub, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(settle());
    // Proves that the double click reached the table. Without this count a missed click would also
    // leave the monitor editor closed and pass the check below.
    QSignalSpy doubleClicked(table(), &QAbstractItemView::doubleClicked);
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualRect(sub).center());
    ASSERT_TRUE(settle());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, table()->visualRect(sub).center());
    ASSERT_TRUE(settle());
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_FALSE(editor->isOpen());
    CQuKSubwooferEditor* subwoofer = editor->subwooferEditor();
    ASSERT_NE(subwoofer, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return subwoofer->isOpen(); }));
    EXPECT_EQ(c->window(), static_cast<QWidget*>(subwoofer->window()));
    // TearDown cancels the monitor editor only, so the subwoofer window has to be closed by the
    // test.
    subwoofer->cancelWoofer();
    ASSERT_TRUE(WaitUntil([&] { return !subwoofer->isOpen() && setup()->isVisible(); }) && settle());
    EXPECT_EQ(c->window(), setup());
}

TEST_F(MonitorWindowTest, OpeningTurnsBypassEqOffAndTheGraphNeedsNoCacheFile)
{
    auto* bypass = setup()->findChild<QPushButton*>("m_pbyPassEqButton");
    // Bypass is switched on first and checked, otherwise finding it off after opening would prove
    // nothing.
    bypass->click();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(bypass->isChecked());
    // The picture cache cannot be written: a file stands where its folder would be.
    const std::filesystem::path cache = std::filesystem::path(CQuKLoudspeakerView::cacheFile().toStdString());
    // The folder is removed, its parent is made sure of, and a plain file takes the folder's name,
    // so no cache file can be created below it.
    std::filesystem::remove_all(cache.parent_path());
    std::filesystem::create_directories(cache.parent_path().parent_path());
    std::ofstream(cache.parent_path()) << "not a folder";
    SetEngineCallLog(true);
    // Throws away the calls logged so far, so the list taken after opening holds only what opening
    // did.
    TakeEngineCallLog();
    ASSERT_TRUE(open(kTwoWay));
    const std::vector<std::string> calls = TakeEngineCallLog();
    SetEngineCallLog(false);
    EXPECT_FALSE(bypass->isChecked());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "BypassEQ(false)"), calls.end());
    EXPECT_TRUE(editor->view()->hasReference()) << "the reference curve is kept in memory";
    EXPECT_GT(editor->view()->curvePoints(), 6000);
    ui()->m_pButtonCancel->click();
    ASSERT_TRUE(closedBySetup());
    // A cache file that is not a JPEG changes nothing either; a writable one gets the picture.
    CQuKLoudspeakerView::waitForCache();
    std::filesystem::remove(cache.parent_path());
    std::filesystem::create_directories(cache.parent_path());
    std::ofstream(cache) << "not a picture";
    ASSERT_TRUE(open(kThreeWay));
    EXPECT_TRUE(editor->view()->hasReference());
    CQuKLoudspeakerView::waitForCache(); // written beside the window, never holding it up
    // A JPEG begins with the bytes FF D8, and rfind at position 0 tests just the beginning. The
    // old text "not a picture" would fail here.
    EXPECT_TRUE(Read(cache).rfind("\xFF\xD8", 0) == 0) << "written as a JPEG";
}

TEST_F(MonitorWindowTest, AxisAndLevelTypingReachTheLoudspeaker)
{
    ASSERT_TRUE(open(kTwoWay));
    // One step is 4 units and halves round away from zero: 6 / 4 = 1.5 gives 2 steps, shown as 8;
    // 5 / 4 = 1.25 gives 1, shown as 4; 10 / 4 = 2.5 gives 3, shown as 12. The last two texts are
    // no usable numbers and leave the 12 of the row before, so the order of the rows matters.
    struct Axis {
        const char* typed;
        const char* shown;
        int steps;
    } axes[] = {{"6", "8", 2}, {"5", "4", 1}, {"-6", "-8", -2}, {"10", "12", 3}, {"abc", "12", 3}, {"1e400", "12", 3}};
    for (const Axis& a : axes) {
        type(ui()->m_pVerticalAxisField, a.typed);
        EXPECT_EQ(ui()->m_pVerticalAxisField->text().toStdString(), a.shown) << a.typed;
        EXPECT_EQ(ui()->m_pTrackBar_Axis->value(), a.steps) << a.typed;
        const QByteArray word = dsp(kTwoWay, kDelay, kTweeter);
        ASSERT_EQ(word.size(), 3);
        const int value = (uint8_t(word[0]) << 16) | (uint8_t(word[1]) << 8) | uint8_t(word[2]);
        // A negative step is expected counted back from 0xFFFFFF: -2 is 0xFFFFFD. Zero and
        // positive steps are sent as they are.
        EXPECT_EQ(value, a.steps < 0 ? a.steps + 0xFFFFFF : a.steps) << a.typed;
    }

    // The level: a positive number is an attenuation; the slider's -3 dB sends the same.
    ui()->m_pTrackBar_Sensitivity->setValue(-30);
    ASSERT_TRUE(settle());
    const QByteArray minus3 = dsp(kTwoWay, kSensitivity, kWholeLoudspeaker);
    // The slider leaves -3 dB and the loudspeaker is seen to follow, otherwise the old word would
    // still be there and the typed "3" would pass without sending anything.
    ui()->m_pTrackBar_Sensitivity->setValue(0);
    ASSERT_TRUE(settle());
    ASSERT_NE(dsp(kTwoWay, kSensitivity, kWholeLoudspeaker), minus3);
    type(ui()->m_pSensitivityMonitorField, "3");
    EXPECT_EQ(ui()->m_pSensitivityMonitorField->text(), "-3.0");
    EXPECT_EQ(ui()->m_pTrackBar_Sensitivity->value(), -30);
    EXPECT_EQ(dsp(kTwoWay, kSensitivity, kWholeLoudspeaker), minus3);
    // Refused texts send nothing and show the slider's value again.
    const int writes = sim->GetDspWriteCount(studio[kTwoWay], kSensitivity, kWholeLoudspeaker);
    // The texts are refused for different reasons: 1e400 is beyond a double, and "nan" may be read
    // as a number that fails every range comparison. The shown text, the slider and the word on
    // the loudspeaker must stay in step after each one.
    for (const char* refused : {"-31", "loud", "nan", "1e400", ",", "-3.0000000000"}) {
        type(ui()->m_pSensitivityMonitorField, refused);
        EXPECT_EQ(ui()->m_pSensitivityMonitorField->text(), "-3.0") << refused;
        EXPECT_EQ(ui()->m_pTrackBar_Sensitivity->value(), -30) << refused;
        EXPECT_EQ(dsp(kTwoWay, kSensitivity, kWholeLoudspeaker), minus3) << refused;
    }
    // Escape puts the slider's value back without a commit.
    ui()->m_pSensitivityMonitorField->setFocus();
    // The key goes into the field without Return, so there is uncommitted text for Escape to
    // discard.
    QTest::keyClicks(ui()->m_pSensitivityMonitorField, "7");
    QTest::keyClick(ui()->m_pSensitivityMonitorField, Qt::Key_Escape);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ui()->m_pSensitivityMonitorField->text(), "-3.0");
    EXPECT_GE(sim->GetDspWriteCount(studio[kTwoWay], kSensitivity, kWholeLoudspeaker), writes);
    EXPECT_EQ(dsp(kTwoWay, kSensitivity, kWholeLoudspeaker), minus3);
}

TEST_F(MonitorWindowTest, SwitchApplyOkAndCancel)
{
    ASSERT_TRUE(open(kTwoWay));
    const double before = levelDb(kTwoWay);
    type(ui()->m_pSensitivityMonitorField, "6");
    const double edited = levelDb(kTwoWay);
    // Fatal, because the later steps compare with `edited`. The tolerance of 0.01 dB leaves room
    // for the rounding of the 24-bit word.
    ASSERT_NEAR(edited, before - 6, 0.01);
    EXPECT_TRUE(ui()->m_pModifiedNew->isChecked());
    EXPECT_TRUE(ui()->m_pButtonApply->isEnabled());

    // The switch plays the old settings, then the new ones; the edit record stays.
    ui()->m_pModifiedOld->click();
    ASSERT_TRUE(settle());
    EXPECT_NEAR(levelDb(kTwoWay), before, 0.01);
    // Apply follows the switch: while the old settings play there is nothing to apply, although
    // the edit is kept and comes back below.
    EXPECT_FALSE(ui()->m_pButtonApply->isEnabled());
    ui()->m_pModifiedNew->click();
    ASSERT_TRUE(settle());
    EXPECT_NEAR(levelDb(kTwoWay), edited, 0.01);
    EXPECT_TRUE(ui()->m_pButtonApply->isEnabled());

    // OK asks; "Cancel_String" keeps the window and its edits.
    answers.answerNext(-1);
    ui()->m_pButtonOK->click();
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen()[0].objectName, "ManualAcousticSaveConfirm");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(ui()->m_pSensitivityMonitorField->text(), "-6.0");
    EXPECT_NEAR(levelDb(kTwoWay), edited, 0.01);

    // Apply writes the file; the switch's old side and Cancel now play the applied settings.
    const std::string fileBefore = Read(file);
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);
    ui()->m_pButtonApply->click();
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }));
    ASSERT_TRUE(settle());
    // The signal's first argument tells whether the save succeeded.
    EXPECT_TRUE(saved.at(0).at(0).toBool());
    const std::string applied = Read(file);
    EXPECT_NE(applied, fileBefore);
    EXPECT_TRUE(ui()->m_pModifiedOld->isChecked());
    EXPECT_FALSE(ui()->m_pButtonApply->isEnabled());
    // The close box after Apply acts as Cancel: the applied settings stay on the loudspeaker.
    editor->monitorWindow()->close();
    ASSERT_TRUE(closedBySetup());
    EXPECT_NEAR(levelDb(kTwoWay), edited, 0.01);
    // Still the one question from OK: closing the window after Apply asked nothing.
    EXPECT_EQ(answers.seen().size(), 1u);

    // "Don't_Write_String" sends the settings from before this edit and leaves the file.
    ASSERT_TRUE(open(kTwoWay));
    type(ui()->m_pSensitivityMonitorField, "9");
    // A typed 9 means -9 dB. The applied level was -6 dB, so the loudspeaker drops by 3 dB more.
    ASSERT_NEAR(levelDb(kTwoWay), edited - 3, 0.01);
    answers.answerNext(0);
    editor->monitorWindow()->close(); // the close box acts as OK while there is something to ask
    ASSERT_TRUE(answers.waitForAnswered(2));
    ASSERT_TRUE(closedBySetup());
    // Back to the applied -6 dB, not to the level from the start of the test, because Apply moved
    // the point to return to.
    EXPECT_NEAR(levelDb(kTwoWay), edited, 0.01);
    EXPECT_EQ(Read(file), applied);

    // Cancel sends the settings from before editing.
    ASSERT_TRUE(open(kTwoWay));
    type(ui()->m_pSensitivityMonitorField, "12");
    ui()->m_pButtonCancel->click();
    ASSERT_TRUE(closedBySetup());
    // Cancel returns to the same applied level, this time without a question.
    EXPECT_NEAR(levelDb(kTwoWay), edited, 0.01);
}

TEST_F(MonitorWindowTest, PlacementDistanceAndExtraSensitivity)
{
    ASSERT_TRUE(open(kThreeWay));
    // setCurrentIndex from code does not emit activated, which Qt sends for a choice by the user,
    // so the signal is emitted by hand.
    const auto choose = [](QComboBox* menu, int index) {
        menu->setCurrentIndex(index);
        emit menu->activated(index);
    };
    // With the desktop box on, a placement change sends the word with bit 16 and Q 1.3 shows.
    SetEngineCallLog(true);
    TakeEngineCallLog();
    ui()->m_pTopCompensation->click();
    ASSERT_TRUE(settle());
    choose(ui()->m_pPresetTypeMonitor, 2); // "Corner"
    ASSERT_TRUE(settle());
    std::vector<std::string> calls = TakeEngineCallLog();
    SetEngineCallLog(false);
    // 65538 is 65536 + 2: bit 16 for the desktop box and 2 for the menu index of "Corner". Only
    // the beginning of the logged call is compared, so its other arguments are free.
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& s) { return s.rfind("SetCompensations(true, 65538,", 0) == 0; }),
              calls.end());
    // The Q slider counts in tenths, so 13 is a Q of 1.3.
    EXPECT_EQ(ui()->m_pQValueMonitor->value(), 13);
    EXPECT_TRUE(ui()->m_pModifiedNew->isChecked());

    // A distance typed without Return is taken before the unit changes, then shown in inches.
    ui()->m_pDistanceField->setText("3");
    choose(ui()->m_pDistanceTypeMonitor, 1);
    ASSERT_TRUE(settle());
    // 3 m / 0.0254 is 118.1 inches. Had the pending 3 been dropped at the unit change, the old
    // distance would be converted and the check would fail.
    EXPECT_NEAR(ui()->m_pDistanceField->text().toDouble(), 3 / 0.0254, 0.1);
    choose(ui()->m_pDistanceTypeMonitor, 0);
    ASSERT_TRUE(settle());
    EXPECT_NEAR(ui()->m_pDistanceField->text().toDouble(), 3.0, 0.01);

    // +12 dB of extra sensitivity, applied, comes back when the window opens again.
    choose(ui()->m_pOptionalSensitivity, 2);
    ASSERT_TRUE(settle());
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);
    ui()->m_pButtonApply->click();
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }));
    ui()->m_pButtonCancel->click();
    ASSERT_TRUE(closedBySetup());
    // The menu is set to another entry while the window is closed, so the +12 dB found later must
    // have been put there by opening it.
    ui()->m_pOptionalSensitivity->setCurrentIndex(0);
    ASSERT_TRUE(open(kThreeWay));
    EXPECT_EQ(ui()->m_pOptionalSensitivity->currentText(), "+12 dB");
    EXPECT_EQ(ui()->m_pPresetTypeMonitor->currentText(), "Corner");
    EXPECT_TRUE(ui()->m_pTopCompensation->isChecked());

    // A click into HF shelf 2's gain field selects it and disables the Q slider.
    QTest::mouseClick(ui()->m_pNotch2, Qt::LeftButton);
    ASSERT_TRUE(ui()->m_pQValueMonitor->isEnabled());
    QTest::mouseClick(ui()->m_pLoudHfShelve2GainField, Qt::LeftButton);
    QTest::mouseClick(ui()->m_pLoudHfShelve2GainField, Qt::LeftButton);
    // Selection 4 is the second HF shelf. Codes 1 to 4 are shelves and have no Q, codes 5 to 10
    // are the notches.
    EXPECT_EQ(editor->view()->selectedNotch(), 4);
    EXPECT_TRUE(ui()->m_pHShelve4->isChecked());
    EXPECT_FALSE(ui()->m_pQValueMonitor->isEnabled());
}

TEST_F(MonitorWindowTest, OkWritesTheFileSafely)
{
    ASSERT_TRUE(open(kThreeWay));
    type(ui()->m_pSensitivityMonitorField, "4");
    const std::string fileBefore = Read(file);
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);
    {
        // The folder is unwritable for this block only. The second attempt below has to stay
        // outside it.
        ReadOnlyFolder readOnly(file.parent_path());
        // Where the folder stays writable the save would succeed and the failure could not be
        // tested, so the test is skipped.
        if (!readOnly.ok())
            GTEST_SKIP() << "no folder here can be made unwritable";
        answers.answerNext(1);
        ui()->m_pButtonOK->click();
        ASSERT_TRUE(answers.waitForAnswered(1));
        ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }));
        ASSERT_TRUE(settle());
        EXPECT_FALSE(saved.at(0).at(0).toBool());
        // The failure report is a second box after the question, so two boxes must have been seen
        // before the last one is looked at.
        EXPECT_TRUE(WaitUntil([&] { return answers.seen().size() >= 2; }));
        EXPECT_EQ(answers.seen().back().objectName, "SaveFailed");
        EXPECT_EQ(Read(file), fileBefore) << "the old file is kept";
        EXPECT_TRUE(editor->isOpen()) << "the window stays with its edits";
        // The failed save must not mark the setup as saved, or the changes could be lost without a
        // question.
        EXPECT_TRUE(c->shouldAskForSave());
        // The failure report may still be open. It has to go before OK can be clicked again.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->close();
        ASSERT_TRUE(settle());
    }
    // Writable again: OK asks again and writes.
    const size_t seen = answers.seen().size();
    answers.answerNext(1);
    ui()->m_pButtonOK->click();
    // Counted from the answers already given, as it depends on the box above how many there are.
    ASSERT_TRUE(answers.waitForAnswered(int(answers.answeredCount()) + 1));
    EXPECT_EQ(answers.seen()[seen].objectName, "ManualAcousticSaveConfirm");
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 2; }));
    ASSERT_TRUE(closedBySetup());
    // Entry 0 is the failed save, entry 1 this one.
    EXPECT_TRUE(saved.at(1).at(0).toBool());
    EXPECT_NE(Read(file), fileBefore);
}

TEST_F(MonitorWindowTest, ALoudspeakerLeavingEndsTheEditor)
{
    ASSERT_TRUE(open(kTwoWay));
    // Prepared in advance, because the report comes by itself once the loss is noticed and not
    // from a click of the test.
    answers.answerNext(1);
    sim->RemoveLoudspeaker(studio[kTwoWay]);
    // Given a longer limit than the other waits, since the engine must first notice that the
    // loudspeaker has left.
    ASSERT_TRUE(answers.waitForAnswered(1, 15000));
    EXPECT_EQ(answers.seen()[0].objectName, "LoudspeakerEditingLost");
    ASSERT_TRUE(closedBySetup());
    EXPECT_EQ(c->window(), setup());
}

TEST_F(MonitorWindowTest, ALoudspeakerLeavingUnderOksQuestionIsReportedAfterIt)
{
    ASSERT_TRUE(open(kTwoWay));
    type(ui()->m_pSensitivityMonitorField, "5");
    ui()->m_pButtonOK->click();
    // No answer was prepared, so the question stays open. The test waits for it to be seen, not
    // answered.
    ASSERT_TRUE(answers.waitForSeen(1));
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    sim->RemoveLoudspeaker(studio[kTwoWay]);
    // Gives the controller three cycles to notice the loss while the question is still up. The
    // report must then be owed and not shown.
    ASSERT_TRUE(waitCycles(c, 3));
    EXPECT_TRUE(c->loudLostOwed()) << "no second sheet over the question";
    // Meant for the report that follows, so it is set before the question is closed: the click may
    // raise the report at once.
    answers.answerNext(1);
    question->findChild<QAbstractButton*>("otherButton")->click(); // "Cancel_String": stay
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "LoudspeakerEditingLost");
    ASSERT_TRUE(closedBySetup());
    // Showing the report must clear the debt, or the same loss would be reported again.
    EXPECT_FALSE(c->loudLostOwed());
}

TEST_F(MonitorWindowTest, GraphDragSendsNotchesLiveAndComputesTheCurveAtMouseUp)
{
    ASSERT_TRUE(open(kTwoWay));
    ui()->m_pPresetTypeMonitor->setCurrentIndex(1);
    // Changing the index from code is no user choice for the menu, so the handler is called
    // directly.
    editor->changeCompensation(ui()->m_pPresetTypeMonitor); // "Wall"
    ASSERT_TRUE(settle());
    CQuKLoudspeakerView* view = editor->view();
    const int band = 7; // notch 2
    const kvt_graph::Point h = view->handle(band);
    // The handle's y is measured upwards from the bottom of a 200 high graph, while the widget's y
    // runs downwards: a handle at y 50 lies at kTop + 150.
    const QPoint start(int(CQuKLoudspeakerView::kLeft + h.x), int(CQuKLoudspeakerView::kTop + 200 - h.y));
    // Taken before the mouse goes down, so the later comparison counts only writes caused by the
    // drag.
    const int writes = notchWrites(kTwoWay);
    SetEngineCallLog(true);
    TakeEngineCallLog();
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    EXPECT_EQ(ui()->m_pPresetTypeMonitor->currentText(), "Manual EQ") << "a mouse-down on the graph";
    EXPECT_TRUE(ui()->m_pNotch2->isChecked());
    EXPECT_TRUE(ui()->m_pQValueMonitor->isEnabled());
    for (int step = 1; step <= 3; ++step) {
        // Built by hand to state that the left button is held. The changed button is NoButton, as
        // it must be for a move event. The third move ends at (-30, 18) from the start, where the
        // button is released.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(-10 * step, 6 * step)), QPointF(), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    ASSERT_TRUE(settle());
    std::vector<std::string> calls = TakeEngineCallLog();
    // Matches only the beginning of an entry, so calls count whatever their arguments are.
    const auto count = [](const std::vector<std::string>& log, const char* name) {
        return std::count_if(log.begin(), log.end(), [name](const std::string& s) { return s.rfind(name, 0) == 0; });
    };
    // One call for each of the three moves: none was merged or left out.
    EXPECT_EQ(count(calls, "SetFilterValues(7,"), 3);
    EXPECT_EQ(count(calls, "GetResponseData("), 0) << "no curve while dragging";
    EXPECT_GT(notchWrites(kTwoWay), writes) << "the drag's notch frames reached the loudspeaker";
    EXPECT_EQ(ui()->m_pLoudNotch2FreqField->text().toInt(), view->band(band).hz) << "the fields follow the drag";
    QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(-30, 18));
    ASSERT_TRUE(settle());
    // The first take emptied the log, so this one holds only the calls made by the release.
    calls = TakeEngineCallLog();
    SetEngineCallLog(false);
    EXPECT_EQ(count(calls, "GetResponseData("), 1) << "the curve at mouse-up";
    EXPECT_TRUE(GrabWindow(editor->monitorWindow(), "monitor-two-way-reference").isEmpty());

    // An LF shelf disables the Q slider.
    const kvt_graph::Point shelf = view->handle(2);
    QTest::mouseClick(
        view, Qt::LeftButton, {},
        QPoint(int(CQuKLoudspeakerView::kLeft + shelf.x), int(CQuKLoudspeakerView::kTop + 200 - shelf.y)));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(ui()->m_pLShelve1->isChecked());
    EXPECT_FALSE(ui()->m_pQValueMonitor->isEnabled());
}

TEST_F(MonitorWindowTest, FilterControlsAndGraphKeepInStep)
{
    ASSERT_TRUE(open(kThreeWay));
    // Three numberings meet here. `code` is the view's selection, from 1; `tag` is the field's
    // number, one less; `band` is the engine's own order. Notch 2, for example, has code 6, tag 5
    // and band 7.
    struct Row {
        const char* button;
        int code;
        const char* freqField;
        int tag;
        int band;
    } rows[] = {
        {"m_pLShelve1", 1, "m_pLoudLfShelve1FreqField", 0, 2}, {"m_pLShelve2", 2, "m_pLoudLfShelve2FreqField", 1, 3},
        {"m_pHShelve3", 3, "m_pLoudHfShelve1FreqField", 2, 0}, {"m_pHShelve4", 4, "m_pLoudHfShelve2FreqField", 3, 1},
        {"m_pNotch1", 5, "m_pLoudNotch1FreqField", 4, 5},      {"m_pNotch2", 6, "m_pLoudNotch2FreqField", 5, 7},
        {"m_pNotch3", 7, "m_pLoudNotch3FreqField", 6, 4},      {"m_pNotch4", 8, "m_pLoudNotch4FreqField", 7, 6},
        {"m_pNotch5", 9, "m_pLoudNotch5FreqField", 8, 8},      {"m_pNotch6", 10, "m_pLoudNotch6FreqField", 9, 9},
    };
    QWidget* w = editor->monitorWindow();
    for (const Row& r : rows) {
        QTest::mouseClick(w->findChild<QPushButton*>(r.button), Qt::LeftButton);
        EXPECT_EQ(editor->view()->selectedNotch(), r.code) << r.button;
        EXPECT_EQ(ui()->m_pQValueMonitor->isEnabled(), r.code >= 5) << r.button;
        auto* field = w->findChild<QLineEdit*>(r.freqField);
        EXPECT_EQ(editor->fieldTag(field), r.tag) << r.freqField;
        // Converts the tag to a selection code and that to a band. A wrong mapping would let a
        // field edit another filter than the one beside it.
        EXPECT_EQ(kvt_graph::BandOfSelection(r.tag + 1), r.band) << r.freqField;
        EXPECT_EQ(field->text().toInt(), editor->view()->band(r.band).hz) << r.freqField;
        if (r.code == 8) {
            // Slider positions are tenths: a Q of 2.36 is rounded to 24. Band 6 is notch 4, the
            // row with code 8.
            EXPECT_EQ(ui()->m_pQValueMonitor->value(), int(std::lround(editor->view()->band(6).q * 10)));
        }
    }
    // A typed Q above the engine's limit comes back clamped, in the field and on the slider.
    type(ui()->m_pLoudNotch2QField, "20");
    EXPECT_EQ(ui()->m_pLoudNotch2QField->text(), "13.0");
    EXPECT_EQ(ui()->m_pQValueMonitor->value(), 130);
    // The graph holds the limited 13.0 as well, so field, slider (130 tenths) and graph agree
    // after the correction.
    EXPECT_NEAR(editor->view()->band(7).q, 13.0, 1e-6);
    // A typed frequency under "Wall" sends the placement first, then the frequency.
    ui()->m_pPresetTypeMonitor->setCurrentIndex(1);
    editor->changeCompensation(ui()->m_pPresetTypeMonitor);
    ASSERT_TRUE(settle());
    SetEngineCallLog(true);
    TakeEngineCallLog();
    type(ui()->m_pLoudNotch3FreqField, "2500");
    const std::vector<std::string> calls = TakeEngineCallLog();
    SetEngineCallLog(false);
    // Gives the position of the first matching call, or the size of the log if there is none.
    const auto at = [&](const char* name) {
        return std::find_if(calls.begin(), calls.end(),
                            [name](const std::string& s) { return s.rfind(name, 0) == 0; }) -
            calls.begin();
    };
    ASSERT_LT(at("SetCompensations("), at("FrequencyEdited("));
    // Proves that the frequency call exists. With the check above it follows that the placement
    // call exists too, since a missing one would have the size of the log as its position.
    ASSERT_LT(at("FrequencyEdited("), std::ptrdiff_t(calls.size()));
    EXPECT_EQ(ui()->m_pPresetTypeMonitor->currentText(), "Manual EQ");
    EXPECT_EQ(editor->view()->band(4).hz, 2500);
    EXPECT_EQ(ui()->m_pLoudNotch3FreqField->text(), "2500");
    // Text that is not a number sends nothing and the field shows the graph's value again.
    SetEngineCallLog(true);
    TakeEngineCallLog();
    type(ui()->m_pLoudNotch3FreqField, "loud");
    const std::vector<std::string> refused = TakeEngineCallLog();
    SetEngineCallLog(false);
    EXPECT_EQ(std::count_if(refused.begin(), refused.end(),
                            [](const std::string& s) { return s.rfind("FrequencyEdited(", 0) == 0; }),
              0);
    EXPECT_EQ(ui()->m_pLoudNotch3FreqField->text(), "2500");
    // The Q slider keeps a high notch's Q floor (2 pi f / 24000), as a typed value gets it.
    QTest::mouseClick(ui()->m_pNotch3, Qt::LeftButton);
    type(ui()->m_pLoudNotch3FreqField, "9000");
    // Position 10 asks for a Q of 1.0, below the floor of 2 * pi * 9000 / 24000 = 2.356. The
    // slider is therefore moved up to 24 and the field shows 2.4.
    ui()->m_pQValueMonitor->setValue(10);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ui()->m_pQValueMonitor->value(), 24);
    EXPECT_EQ(ui()->m_pLoudNotch3QField->text(), "2.4");
    {
        // The test thread calls the engine directly here, so it has to hold the lock the worker
        // uses. The scope releases it before the window is used again.
        EngineLock lock;
        int hz = 0;
        double dB = 0, q = 0;
        ASSERT_TRUE(CEngineAPI::GetAllMonFilterValues(4, hz, dB, q));
        EXPECT_EQ(hz, 9000);
        // The engine keeps the exact 2.356. Only the slider and the field round it to a tenth.
        EXPECT_NEAR(q, 2.356, 0.001);
    }
    EXPECT_TRUE(GrabWindow(editor->monitorWindow(), "monitor-three-way-reference").isEmpty());
    ui()->m_pButtonCancel->click();
    ASSERT_TRUE(closedBySetup());
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
