// The subwoofer acoustic window on the simulated network, opened from the system setup window's
// loudspeaker table: a subwoofer fed by two channels beside a monitor. The checks read what the
// virtual subwoofer received (its DSP parameters and the engine calls made) and the setup file.
#include "AcousticEditor.h"
#include "AcousticWindowFixture.h"
#include "CEngineAPI.h"
#include "CQuKSubWooferView.h"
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
#include "ui_CQuKSubWooferWindow.h"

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

// The first argument of GetDspParam and GetDspWriteCount is one of kXover, kNotch, kRollOff or
// kDelay; kSubBand, kLfeBand and kPhaseWord are selectors under them. kPhaseWord is 0x81 and is
// read under kDelay, beside selector 0, whose write count the distance check uses.
constexpr int kXover = 0x03, kSubBand = 0, kLfeBand = 4, kNotch = 0x05, kRollOff = 0x08, kDelay = 0x02,
              kPhaseWord = 0x80 + 1;

// Binary mode keeps line endings as they are on disk, so two reads compare byte for byte. A file
// that cannot be opened reads as an empty string.
std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// rfind with position 0 matches at the start of an entry and nowhere later. The prefix should
// therefore carry its delimiter: "SetSubNotch(1," counts calls for index 1 and leaves out one for
// index 10.
size_t Count(const std::vector<std::string>& log, const std::string& prefix)
{
    return size_t(std::count_if(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

// Fixture for the tests below: SetUp leaves the setup window open with the file loaded, and a test
// then calls open() to reach the subwoofer window. What the subwoofer holds is read back from the
// simulator through word() and writes(), not from the widgets, so a control that changes without
// sending anything is noticed.
class SubwooferWindowTest : public AcousticWindowTest<MainWindowTest> {
protected:
    // The values index the studio list, so their order must match the order in which SetUp adds
    // the loudspeakers.
    enum { kMonitor, kSubwoofer };

    // The order matters: the loudspeakers join the simulated network before the engine starts, the
    // studio is built from the rids they then have, and the setup is saved and loaded again before
    // the window opens. The editors are looked up last.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        studio = {sim.addTwoWay(0x2001, "D412X"), sim.addSubwoofer(0x1001)};
        startEngine();
        // Cable 3 carries the LFE channel, on the subwoofer's input 4.
        kvt_testing::BuildStudio(
            3, [this](int who) { return sim->GetRid(studio[size_t(who)]); }, {{kMonitor, 1, false}},
            {{kSubwoofer, 0, 1, true, false}, {kSubwoofer, 1, 2, true, false}, {kSubwoofer, 3, 3, true, false}},
            {{"Studio", {1, 2}}}, {3});
        file = saveSetup("Studio");
        c = loadSetup(file);
        InstallTranslations();
        // A fatal assertion inside a helper returns from that helper alone; the macro makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(openSetupWindow(2));
        monitors = CQuKAcousticEditor::of(c);
        editor = CQuKSubwooferEditor::of(c);
        // The tests dereference editor without checking it, so a null one must end the test here.
        // A null monitors pointer is tolerated, as settle() skips it.
        ASSERT_NE(editor, nullptr);
    }

    // Runs after a failed or skipped test too, when the window may still be open or editor still
    // null. A message box in front is closed before the cancel, and the cancel must finish before
    // the base class takes the studio down.
    void TearDown() override
    {
        if (editor && editor->isOpen()) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->close();
            settle();
            editor->cancelWoofer();
            EXPECT_TRUE(settle());
        }
        MainWindowTest::TearDown();
    }

    bool settle() override
    {
        // The conditions must hold together in one poll, because work finished in one place can
        // start more in another. An editor pointer that is still null counts as settled, but c
        // must already be set.
        return WaitUntil([&] {
            return c->level()->settled() && c->setupSettled() && (!editor || editor->settled()) &&
                (!monitors || monitors->settled()) && EngineWorker::instance().idle();
        });
    }
    // Looked up through the editor on each call, so a test that leaves and reopens the window gets
    // the widgets of the current one.
    Ui::CQuKSubWooferWindow* ui() const { return editor->window()->ui(); }
    // The subwoofer's row selected and the acoustic-settings button pressed.
    bool open()
    {
        const int row = rowOf(kSubwoofer);
        if (row < 0)
            return false;
        const QModelIndex index = table()->model()->index(row, 0);
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // table itself.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualRect(index).center());
        // The button's enabled state follows the selection, so it is read after the click has been
        // worked through.
        if (!settle())
            return false;
        auto* button = setup()->findChild<QPushButton*>("m_pAcousticSettingsButton");
        if (button == nullptr || !button->isEnabled())
            return false;
        // The spy must exist before the click, or a signal emitted during click() would be missed.
        QSignalSpy shown(editor, &CQuKSubwooferEditor::subwooferShown);
        button->click();
        return WaitUntil([&] { return shown.count() > 0; }) && settle();
    }
    bool closedBySetup()
    {
        // Both halves are needed: the editor closed and the setup window visible again. The result
        // is false when the wait runs out, so callers assert on it.
        return WaitUntil([&] { return !editor->isOpen() && setup()->isVisible(); }) && settle();
    }
    QByteArray dsp(int type, int selector) const
    {
        uint8_t buffer[32] = {};
        // A count of zero or less becomes an empty array, which word() then reports as -1.
        const int n = sim->GetDspParam(studio[kSubwoofer], type, selector, buffer, int(sizeof buffer));
        return n > 0 ? QByteArray(reinterpret_cast<const char*>(buffer), n) : QByteArray();
    }
    int word(int type, int selector) const
    {
        const QByteArray w = dsp(type, selector);
        // Joins three bytes, high byte first: 00 00 32 gives 50. The casts stop a byte of 0x80 or
        // more from being sign-extended where char is signed. Another length gives -1, which no
        // 24-bit word can equal.
        return w.size() == 3 ? (uint8_t(w[0]) << 16) | (uint8_t(w[1]) << 8) | uint8_t(w[2]) : -1;
    }
    // Compared before and after a step, the count shows that something was sent even where the
    // test does not know the value expected or the value stays the same.
    int writes(int type, int selector) const { return sim->GetDspWriteCount(studio[kSubwoofer], type, selector); }
    int rid() const { return sim->GetRid(studio[kSubwoofer]); }
    // Turns a handle's graph position into widget coordinates. The index counts from 0, so 1 is
    // notch 2. Graph y grows upwards and widget y downwards: a handle at (50, 80) lies at kLeft +
    // 50, kTop + 120.
    QPoint handleAt(int notch) const
    {
        const kvt_graph::Point h = editor->view()->handle(notch);
        return {int(CQuKSubWooferView::kLeft + h.x), int(CQuKSubWooferView::kTop + 200 - h.y)};
    }

    std::filesystem::path file;
    // Both editors stay null until SetUp has opened the setup window, which is why settle() and
    // TearDown test them first.
    CQuKAcousticEditor* monitors = nullptr;
    CQuKSubwooferEditor* editor = nullptr;
    // An answer is queued with answerNext before the step that brings up the box; a box without a
    // queued answer is left for the test to handle.
    DialogAnswerer answers;
};

// One long session, because the later parts lean on the earlier ones: the switch and Cancel are
// judged against the crossover read before the first edit, and the new side of the switch must
// bring back the last edit, 100.
TEST_F(SubwooferWindowTest, EditsReachTheSubwooferAndTheSwitchAndCancelSendTheOldSettings)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(c->window(), static_cast<QWidget*>(editor->window()));
    EXPECT_FALSE(setup()->isVisible());
    EXPECT_TRUE(ui()->m_pSubName->text().endsWith(QString::number(0x1001)));
    EXPECT_TRUE(ui()->m_pModifiedOldWoofer->isChecked());
    EXPECT_FALSE(ui()->m_pButtonApplyWoofer->isEnabled());
    EXPECT_GE(ui()->m_pChannelTypeWoofer->count(), 3) << "none - OFF and the two channels";
    EXPECT_LE(ui()->m_pChannelTypeWoofer->count(), 26);
    EXPECT_NE(editor->window()->findChild<QWidget*>("m_pFaderColumn"), nullptr) << "the level controls moved";
    const int storedXo = word(kXover, kSubBand);

    SetEngineCallLog(true);
    // The log is taken and dropped, so that the counts below start with the next edit.
    TakeEngineCallLog();
    // The list runs in steps of 5 from 50: index 0 is 50, index 2 is 60 and index 10 is 100. The
    // LFE list agrees, with index 6 giving 80.
    choose(ui()->m_pBandwidthWoofer, 0);
    std::vector<std::string> calls = TakeEngineCallLog();
    EXPECT_EQ(word(kXover, kSubBand), 50);
    EXPECT_EQ(Count(calls, "SubTestSignalChange(" + std::to_string(rid()) + ", 0, 0)"), 1u)
        << "the test signal set again for the new crossover";
    EXPECT_TRUE(ui()->m_pModifiedNewWoofer->isChecked());
    EXPECT_TRUE(ui()->m_pButtonApplyWoofer->isEnabled());
    EXPECT_GT(editor->view()->pointsAbove(), 0);
    // Kept for comparison: raising the crossover from 50 to 100 must leave fewer points above it.
    const int redAt50 = editor->view()->pointsAbove();
    EXPECT_TRUE(GrabWindow(editor->window(), "subwoofer-crossover-50").isEmpty());
    choose(ui()->m_pBandwidthWoofer, 10);
    EXPECT_EQ(word(kXover, kSubBand), 100);
    EXPECT_LT(editor->view()->pointsAbove(), redAt50) << "the red part moved up with the crossover";
    EXPECT_TRUE(GrabWindow(editor->window(), "subwoofer-crossover-100").isEmpty());

    const int rollOffs = writes(kRollOff, 0);
    choose(ui()->m_pBassRollWoofer, 3);
    EXPECT_EQ(word(kRollOff, 0), 3);
    EXPECT_GT(writes(kRollOff, 0), rollOffs);
    // One slider step is 15 degrees, so 2 is +30 and the end at -12 is -180.
    ui()->m_pTrackBarPhaseWoofer->setValue(2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(word(kDelay, kPhaseWord), 30) << "+30 degrees";
    EXPECT_EQ(ui()->m_pPhaseField->text(), "+30");
    const int delays = writes(kDelay, 0);
    type(ui()->m_pDistanceFieldWoofer, "3.5");
    EXPECT_GT(writes(kDelay, 0), delays);
    EXPECT_FALSE(ui()->m_pDelayFieldWoofer->text().isEmpty());
    // Holds because SetUp wires cable 3 to this subwoofer as the LFE channel.
    ASSERT_TRUE(ui()->m_pLFEBandwidthWoofer->isEnabled()) << "the LFE input makes the LFE controls live";
    const int lfeWrites = writes(kXover, kLfeBand);
    choose(ui()->m_pLFEBandwidthWoofer, 6);
    EXPECT_EQ(word(kXover, kLfeBand), 80);
    EXPECT_GT(writes(kXover, kLfeBand), lfeWrites);
    // The two write counts are added, so the gain may arrive in either parameter and still pass.
    // The sum is taken again before the redirect click, so that the gain's own writes do not count
    // for it.
    int gainWrites = writes(kXover, kLfeBand) + writes(0x01, 0);
    choose(ui()->m_pLFEGainWoofer, 1);
    EXPECT_GT(writes(kXover, kLfeBand) + writes(0x01, 0), gainWrites) << "the LFE gain sent";
    gainWrites = writes(kXover, kLfeBand) + writes(0x01, 0);
    ui()->m_pCheckRedirect->click();
    ASSERT_TRUE(settle());
    EXPECT_GT(writes(kXover, kLfeBand) + writes(0x01, 0), gainWrites) << "the redirect sent";

    // The switch: the settings from before editing, then the edited ones again.
    ui()->m_pModifiedOldWoofer->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(word(kXover, kSubBand), storedXo);
    EXPECT_FALSE(ui()->m_pButtonApplyWoofer->isEnabled());
    ui()->m_pModifiedNewWoofer->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(word(kXover, kSubBand), 100);
    EXPECT_TRUE(ui()->m_pButtonApplyWoofer->isEnabled());

    // Cancel: the settings from before editing, the setup window back, the question not owed.
    const std::string fileBefore = Read(file);
    // Empties the log of the switch's calls, so that the single GroupMode call counted below
    // belongs to Cancel.
    TakeEngineCallLog();
    ui()->m_pButtonCancelWoofer->click();
    ASSERT_TRUE(closedBySetup());
    calls = TakeEngineCallLog();
    SetEngineCallLog(false);
    EXPECT_EQ(word(kXover, kSubBand), storedXo);
    EXPECT_EQ(word(kRollOff, 0), 0);
    EXPECT_EQ(Count(calls, "GroupMode(" + std::to_string(rid()) + ", true, false, true)"), 1u);
    EXPECT_EQ(Read(file), fileBefore);
    EXPECT_FALSE(c->shouldAskForSave());
    EXPECT_EQ(c->window(), setup());
    EXPECT_NE(setup()->findChild<QWidget*>("m_pFaderColumn"), nullptr) << "the level controls are back";
    EXPECT_TRUE(answers.seen().empty());
}

// Inverting moves the slider 12 steps, 180 degrees, towards the other sign. From 0 both ends are
// equally far, so the result depends on the end remembered, and the order of the presses below is
// part of the test.
TEST_F(SubwooferWindowTest, InvertFollowsTheRememberedEnd)
{
    ASSERT_TRUE(open());
    QSlider* phase = ui()->m_pTrackBarPhaseWoofer;
    // A fresh editor remembers -180 degrees: 0 inverts to -12 steps.
    phase->setValue(0);
    ASSERT_TRUE(settle());
    ui()->m_pInvertWoofer->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(phase->value(), -12) << "0 in a fresh window";
    // A negative phase is sent as its size in the low bits with 0x010000 set, here the bytes 01 00
    // B4, while +30 was sent as plain 30.
    EXPECT_EQ(word(kDelay, kPhaseWord), 0x010000 | 180);
    struct Case {
        int from, to;
    };
    // 4 - 12 is -8, -4 + 12 is 8 and 12 - 12 is 0. The last pair must stay last: it leaves the
    // slider at 0 with +12 remembered, which the next press relies on.
    const Case presses[] = {{4, -8}, {-4, 8}, {12, 0}};
    for (const Case& p : presses) {
        phase->setValue(p.from);
        ASSERT_TRUE(settle());
        ui()->m_pInvertWoofer->click();
        ASSERT_TRUE(settle());
        EXPECT_EQ(phase->value(), p.to) << "from " << p.from;
    }
    ui()->m_pInvertWoofer->click(); // 0 after +12: back to +12
    ASSERT_TRUE(settle());
    EXPECT_EQ(phase->value(), 12);
    ui()->m_pInvertWoofer->click(); // +12 -> 0, remembers +12
    ASSERT_TRUE(settle());
    ui()->m_pInvertWoofer->click(); // 0 -> +12, the end used
    ASSERT_TRUE(settle());
    // The slider stands at +12 here, so this is a real change; QSlider emits no valueChanged for a
    // value it already has.
    phase->setValue(0); // dragged to 0
    ASSERT_TRUE(settle());
    ui()->m_pInvertWoofer->click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(phase->value(), -12) << "a 0 reached by dragging inverts to -180";
    EXPECT_EQ(ui()->m_pPhaseField->text(), "-180");
}

TEST_F(SubwooferWindowTest, TypedLevelsAndDistancesAreCheckedAndOkAsks)
{
    ASSERT_TRUE(open());
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The cases build on one another. "12" is taken as -12.0 and "-12.345" is cut to -12.3; the
    // rest are refused and must show that last accepted level, so the two accepted ones come
    // first.
    const Case cases[] = {{"12", "-12.0"},  {"-12.345", "-12.3"}, {"abc", "-12.3"},           {"nan", "-12.3"},
                          {"1,5", "-12.3"}, {"-45", "-12.3"},     {"-1234567890123", "-12.3"}};
    for (const Case& k : cases) {
        type(ui()->m_pSensitivityWooferField, k.typed);
        EXPECT_EQ(ui()->m_pSensitivityWooferField->text(), k.shown) << k.typed;
    }
    // The slider counts tenths, so -12.3 stands at -123.
    EXPECT_EQ(ui()->m_pTrackBarSensitivityWoofer->value(), -123);

    // A cancel-mode distance that is not wholly a number, or longer than 6 characters, sends
    // nothing and shows the stored distance again.
    const QString stored = ui()->m_pCancelModeDistance->text();
    SetEngineCallLog(true);
    TakeEngineCallLog();
    // "1234567" is a proper number but has 7 characters, so it tests the length rule by itself.
    for (const char* typed : {"abc", "1,5", "1234567", "nan"}) {
        type(ui()->m_pCancelModeDistance, typed);
        EXPECT_EQ(ui()->m_pCancelModeDistance->text(), stored) << typed;
    }
    const std::vector<std::string> calls = TakeEngineCallLog();
    SetEngineCallLog(false);
    EXPECT_EQ(Count(calls, "ChangeSubCancelMode("), 0u);

    // Distance and notch fields: text that is not wholly a number reaches no engine parser and
    // the stored value shows again.
    const QString distance = ui()->m_pDistanceFieldWoofer->text();
    const QString hz = ui()->m_pNotch3FreqField->text(), dB = ui()->m_pNotch3GainField->text();
    SetEngineCallLog(true);
    TakeEngineCallLog();
    // The last text is wholly a number and must be refused as well, so the check cannot rest on
    // parsing alone.
    for (const char* typed : {"abc", "1,5", "nan", "1234567890123"}) {
        type(ui()->m_pDistanceFieldWoofer, typed);
        EXPECT_EQ(ui()->m_pDistanceFieldWoofer->text(), distance) << typed;
        type(ui()->m_pNotch3FreqField, typed);
        EXPECT_EQ(ui()->m_pNotch3FreqField->text(), hz) << typed;
        type(ui()->m_pNotch3GainField, typed);
        EXPECT_EQ(ui()->m_pNotch3GainField->text(), dB) << typed;
    }
    const std::vector<std::string> parsed = TakeEngineCallLog();
    SetEngineCallLog(false);
    for (const char* entry : {"DistanceEdited(", "FrequencyEdited(", "GainEdited(", "SetSubNotch("})
        EXPECT_EQ(Count(parsed, entry), 0u) << entry;

    // A typed level left unapplied: OK asks, and "Cancel_String" keeps the window.
    answers.answerNext(-1);
    ui()->m_pButtonOKWoofer->click();
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen()[0].objectName, "ManualAcousticSaveConfirm");
    // The box has been answered, but the window's state is read once the answer has been worked
    // through.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(editor->isOpen());
    // "Don't_Write_String": the settings from before editing, and out.
    answers.answerNext(0);
    ui()->m_pButtonOKWoofer->click();
    ASSERT_TRUE(answers.waitForAnswered(2));
    ASSERT_TRUE(closedBySetup());
    EXPECT_FALSE(c->shouldAskForSave());
}

TEST_F(SubwooferWindowTest, LeavingSwitchesTheSignalOffForTheNextWindow)
{
    ASSERT_TRUE(open());
    choose(ui()->m_pSignalTypeWoofer, 2); // "HF Pink Noise"
    choose(ui()->m_pChannelTypeWoofer, 1);
    // No answer is queued: choosing a signal and a channel is not an edit to be saved, so OK must
    // close without asking. A question here would keep the window open and fail the next line.
    ui()->m_pButtonOKWoofer->click();
    ASSERT_TRUE(closedBySetup());
    ASSERT_TRUE(open());
    EXPECT_EQ(ui()->m_pSignalTypeWoofer->currentIndex(), 0);
    EXPECT_EQ(ui()->m_pChannelTypeWoofer->currentIndex(), 0);
    SetEngineCallLog(true);
    TakeEngineCallLog();
    // The call's last two numbers are the channel and signal indexes. With the signal back at 0,
    // choosing channel 1 must send "1, 0"; "1, 2" would mean the noise from the first visit was
    // still chosen.
    choose(ui()->m_pChannelTypeWoofer, 1);
    const std::vector<std::string> calls = TakeEngineCallLog();
    SetEngineCallLog(false);
    EXPECT_EQ(Count(calls, "SubTestSignalChange(" + std::to_string(rid()) + ", 1, 0)"), 1u) << "the sine";
    EXPECT_EQ(Count(calls, "SubTestSignalChange(" + std::to_string(rid()) + ", 1, 2)"), 0u);
}

TEST_F(SubwooferWindowTest, GraphSelectsOnClickAndSendsDragsLive)
{
    ASSERT_TRUE(open());
    CQuKSubWooferView* view = editor->view();
    // Notch 2 at 131 Hz, -6 dB.
    ui()->m_pNotch2Woofer->click();
    type(ui()->m_pNotch2FreqField, "131");
    type(ui()->m_pNotch2GainField, "-6");
    // Asserted because the rest of the test takes its handle position and its comparisons from
    // this frequency.
    ASSERT_EQ(view->notch(1).hz, 131);
    SetEngineCallLog(true);
    TakeEngineCallLog();
    // Selects another notch first, so that the click on notch 2's handle is a true change of
    // selection.
    ui()->m_pNotch1Woofer->click();
    ASSERT_TRUE(settle());
    QTest::mouseClick(view, Qt::LeftButton, {}, handleAt(1));
    ASSERT_TRUE(settle());
    std::vector<std::string> calls = TakeEngineCallLog();
    EXPECT_EQ(view->selectedNotch(), 2);
    EXPECT_TRUE(ui()->m_pNotch2Woofer->isChecked());
    EXPECT_EQ(view->notch(1).hz, 131) << "a click only selects";
    EXPECT_EQ(ui()->m_pNotch2FreqField->text(), "131");
    EXPECT_EQ(Count(calls, "SetSubNotch("), 0u);
    EXPECT_GE(Count(calls, "GetSubResponseData("), 1u) << "a selection change computes the curve";
    EXPECT_TRUE(GrabWindow(editor->window(), "subwoofer-notch-selected").isEmpty());

    const int notchWrites = writes(kNotch, 2);
    const QPoint start = handleAt(1);
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 3; ++step) {
        // Built by hand so that the event says the left button is held. The moves end 60 pixels
        // left of the start and 15 below it, and sendEvent delivers each one before returning.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(-20 * step, 5 * step)), QPointF(), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    ASSERT_TRUE(settle());
    calls = TakeEngineCallLog();
    // The engine call counts notches from 0, so index 1 is notch 2. Three moves must give three
    // calls, none merged or dropped.
    EXPECT_EQ(Count(calls, "SetSubNotch(1,"), 3u);
    EXPECT_EQ(Count(calls, "SendSubSetupNotchCoefficients(1)"), 3u);
    EXPECT_EQ(Count(calls, "GetSubResponseData("), 0u) << "no curve while dragging";
    EXPECT_GT(writes(kNotch, 2), notchWrites) << "the drag's notch frames reached the subwoofer";
    EXPECT_EQ(ui()->m_pNotch2FreqField->text().toInt(), view->notch(1).hz) << "the fields follow the drag";
    EXPECT_LT(view->notch(1).hz, 131);
    EXPECT_TRUE(c->shouldAskForSave());
    // Below 10 Hz: 10 Hz, the gain kept.
    const double dB = view->notch(1).dB;
    // This point is 30 pixels higher than the last move, so an unchanged gain shows that the
    // vertical part was ignored, not that the pointer stayed level.
    QMouseEvent far(QEvent::MouseMove, QPointF(CQuKSubWooferView::kLeft + 3, start.y() - 15), QPointF(), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &far);
    EXPECT_EQ(view->notch(1).hz, 10);
    EXPECT_DOUBLE_EQ(view->notch(1).dB, dB);
    // Released where the last move ended, so the release itself brings no new position.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(CQuKSubWooferView::kLeft + 3, start.y() - 15));
    ASSERT_TRUE(settle());
    calls = TakeEngineCallLog();
    SetEngineCallLog(false);
    // The log was last emptied before the move to the left edge, so a load of settings during that
    // move would also raise this count.
    EXPECT_EQ(Count(calls, "LoadNewSubSettings("), 1u) << "one at mouse-up";
    EXPECT_GE(Count(calls, "GetSubResponseData("), 1u) << "the curve afresh";
    EXPECT_EQ(ui()->m_pNotch2FreqField->text(), "10");
}

TEST_F(SubwooferWindowTest, OkWritesTheFileSafely)
{
    ASSERT_TRUE(open());
    choose(ui()->m_pBandwidthWoofer, 2);
    const std::string fileBefore = Read(file);
    // The first argument of saveFinished tells whether the save succeeded. The spy spans both
    // attempts, so the second is awaited as a count of 2.
    QSignalSpy saved(c, &CQuKSystemController::saveFinished);
    {
        // The folder is unwritable for the length of this block; the second OK comes after it ends
        // and can write.
        ReadOnlyFolder readOnly(file.parent_path());
        // Folder permissions do not bind every account, root for one, and without a failing save
        // this test has nothing to check.
        if (!readOnly.ok())
            GTEST_SKIP() << "no folder here can be made unwritable";
        answers.answerNext(1);
        ui()->m_pButtonOKWoofer->click();
        ASSERT_TRUE(answers.waitForAnswered(1));
        ASSERT_TRUE(WaitUntil([&] { return saved.count() == 1; }));
        ASSERT_TRUE(settle());
        EXPECT_FALSE(saved.at(0).at(0).toBool());
        // The failure notice is a second box after the save question, and may come later than
        // saveFinished, so it is waited for.
        EXPECT_TRUE(WaitUntil([&] { return answers.seen().size() >= 2; }));
        EXPECT_EQ(answers.seen().back().objectName, "SaveFailed");
        EXPECT_EQ(Read(file), fileBefore) << "the old file is kept";
        EXPECT_TRUE(editor->isOpen()) << "the window stays with its edits";
        // No answer was queued for the notice, so it is closed here, before the second OK brings
        // its own question.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->close();
        ASSERT_TRUE(settle());
    }
    answers.answerNext(1);
    ui()->m_pButtonOKWoofer->click();
    ASSERT_TRUE(WaitUntil([&] { return saved.count() == 2; }));
    ASSERT_TRUE(closedBySetup());
    EXPECT_TRUE(saved.at(1).at(0).toBool());
    EXPECT_NE(Read(file), fileBefore);
    // 50 + 2 * 5 is 60. After Cancel the stored crossover returned; after a written OK the edited
    // one stays.
    EXPECT_EQ(word(kXover, kSubBand), 60) << "the subwoofer keeps the written settings";
}

TEST_F(SubwooferWindowTest, ASubwooferLeavingEndsTheWindowAsCancelDoes)
{
    ASSERT_TRUE(open());
    choose(ui()->m_pBandwidthWoofer, 4);
    // Queued before the loudspeaker goes, as the notice comes by itself and not from a click.
    answers.answerNext(1);
    sim->RemoveLoudspeaker(studio[kSubwoofer]);
    ASSERT_TRUE(answers.waitForAnswered(1, 15000));
    EXPECT_EQ(answers.seen()[0].objectName, "LoudspeakerEditingLost");
    ASSERT_TRUE(closedBySetup());
    EXPECT_EQ(c->window(), setup());
    EXPECT_FALSE(c->shouldAskForSave());
}

TEST_F(SubwooferWindowTest, ASubwooferLeavingEndsTheWindowAfterItsQuestion)
{
    ASSERT_TRUE(open());
    type(ui()->m_pSensitivityWooferField, "5");
    // The typed level is unapplied, so OK asks. With no answer queued, the question stays up while
    // the subwoofer is removed.
    ui()->m_pButtonOKWoofer->click();
    ASSERT_TRUE(answers.waitForSeen(1));
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    sim->RemoveLoudspeaker(studio[kSubwoofer]);
    // Gives the loss time to be noticed while the question is still open; the notice must then be
    // held back and marked as owed.
    ASSERT_TRUE(waitCycles(c, 3));
    EXPECT_TRUE(c->wooferLostOwed()) << "no second sheet over the question";
    // Meant for the loss notice, not the question, so it is queued before the click that closes
    // the question and lets the notice appear.
    answers.answerNext(1);
    question->findChild<QAbstractButton*>("otherButton")->click(); // "Cancel_String": stay
    ASSERT_TRUE(answers.waitForAnswered(1));
    EXPECT_EQ(answers.seen().back().objectName, "LoudspeakerEditingLost");
    ASSERT_TRUE(closedBySetup());
    // Showing the notice must also clear the debt, or it could be raised again later.
    EXPECT_FALSE(c->wooferLostOwed());
    EXPECT_EQ(c->window(), setup());
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
