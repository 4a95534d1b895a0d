// The acoustic settings wizard on the simulated network with the real engine, opened on a loaded
// setup as the acoustic-setup choice opens it: which pages come in which order for each mix of
// monitors and subwoofers, page 1's compensation word and Back, page 3's level field, page 5's
// invert and test channels, the summary, and the ends: Finish saves safely and loads the setup
// again, Don't Write loads it unsaved, Cancel ends the wizard, a second opening reuses it.
#include "AcousticWizardPoll.h"
#include "CQuKAcousticController.h"
#include "CQuKAcousticSetupChoiceWindow.h"
#include "CQuKCableSummary.h"
#include "EngineCallLog.h"
#include "SavingFixture.h"
#include "Screens.h"
#include "StudioSetup.h"
#include "TimeScale.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include <string>
#include <vector>

using kvt_testing::WaitUntil;
using WPage = CQuKAcousticController::Page;

namespace {

// Turns each page into one letter, so that a whole walk through the wizard can be compared as one
// string such as PPLRY.
char Letter(WPage page)
{
    switch (page) {
    case WPage::Placement: return 'P';
    case WPage::LowestLevel: return 'L';
    case WPage::Level: return 'R';
    case WPage::Crossover: return 'X';
    case WPage::SubPhase: return 'S';
    case WPage::Summary: return 'Y';
    }
    // A value outside the enumeration gives a letter that no expected walk contains, so the
    // comparison fails visibly.
    return '?';
}

// Fixture for the tests that run the wizard. It keeps no pointer to the wizard: the helpers fetch
// it from the shared slot on each call, so they notice when Cancel has emptied the slot.
class AcousticWizardTest : public SavingTest {
protected:
    // The order matters: the poll is stopped first, then the page windows are closed, and only
    // then does the base class take its part down. closeNow() is used because close() on a page
    // raises the quit question, as the cancel test shows.
    void TearDown() override
    {
        // The slot may be empty here, for instance when a test failed before the wizard was
        // opened.
        if (CQuKAcousticController* w = wizard()) {
            w->poll()->stop();
            for (int p = int(WPage::Placement); p <= int(WPage::Summary); ++p)
                w->window(WPage(p))->closeNow();
        }
        SavingTest::TearDown();
    }

    // The studio loaded and the wizard opened by the system controller.
    void open(const std::string& name = "Acoustic")
    {
        // A failed ASSERT in this helper returns from the helper only, and the calling test runs
        // on.
        system = start(name);
        ASSERT_NE(system, nullptr);
        main->SetSetupName(QString::fromStdString(file.string())); // the file the wizard's end loads
        reopen();
    }
    void reopen()
    {
        // The spy has to exist before the call, or a signal sent during the call itself would be
        // missed.
        QSignalSpy opened(system, &CQuKSystemController::acousticSettingsOpened);
        system->acousticSettings();
        ASSERT_TRUE(WaitUntil([&] { return opened.count() == 1; }));
        ASSERT_NE(wizard(), nullptr);
        ASSERT_TRUE(shown() != nullptr);
    }

    CQuKAcousticController* wizard() const
    {
        // The cast gives null for an empty slot as well as for an object of another class.
        return qobject_cast<CQuKAcousticController*>(GetSharedAcousticController());
    }
    // Gives null when there is no wizard, no current window, or a current window that is hidden.
    // Comparing the result with a page's window therefore also checks that this page is visible.
    QWidget* shown() const
    {
        CQuKAcousticController* w = wizard();
        QWidget* page = w != nullptr ? w->currentWindow() : nullptr;
        return page != nullptr && page->isVisible() ? page : nullptr;
    }
    // Dereferences the wizard unchecked, so call it only while one is open.
    WPage page() const { return wizard()->page(); }

    // Searches the visible page only, at any depth, so a control of the same name on another page
    // is never returned. A missing control is reported here but still returned as null; callers
    // that cannot go on with null assert on the result.
    template <class T>
    T* child(const char* name) const
    {
        QWidget* page = shown();
        T* w = page != nullptr ? page->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    bool waitToneEnded()
    {
        // The engine lock is taken afresh for each try and released between tries, so other users
        // of the engine can get in and end the tone while the test waits.
        return WaitUntil([] {
            EngineLock lock;
            return !CEngineAPI::IdToneON();
        });
    }
    // Presses a button as a user would, once the identification tone is over, and then runs the
    // pending events so that the page change can be seen by the next line of the test.
    void click(const char* name)
    {
        ASSERT_TRUE(waitToneEnded());
        QAbstractButton* button = child<QAbstractButton>(name);
        ASSERT_NE(button, nullptr);
        // click() on a disabled Qt button does nothing and says nothing, so this is checked first.
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
        QApplication::processEvents();
    }
    void choose(const char* combo, int index)
    {
        QComboBox* box = child<QComboBox>(combo);
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(index);
        // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the helper sends it itself.
        emit box->activated(index);
    }
    void typeReturn(const char* field, const QString& text)
    {
        QLineEdit* edit = child<QLineEdit>(field);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        // setText() does not send returnPressed(), so the Return key is played by sending the
        // signal. Tests that want text left in the field without Return call setText() directly.
        emit edit->returnPressed();
    }
    // The engine's compensation word of the loudspeaker on page 1.
    static int storedWord()
    {
        EngineLock lock;
        // Stays -1 if the call does not fill it in, which matches no word the tests expect from
        // page 1. The word read is that of the engine's current loudspeaker, so the right one must
        // be current before the call.
        int word = -1;
        CEngineAPI::GetCompensations(false, word);
        return word;
    }
    // The answer `code` to the next sheet, which must carry the message key `key`.
    void answer(int code, const char* key, const std::function<void()>& action)
    {
        // Both counts are taken before the action, so the checks below refer to the sheet this
        // action raises, and the helper can be used several times in one test. The reply is queued
        // first because the sheet may open while the action is still running.
        const size_t before = answers.seen().size();
        const int answered = answers.answeredCount();
        answers.answerNext(code);
        action();
        ASSERT_TRUE(answers.waitForAnswered(answered + 1));
        ASSERT_GT(answers.seen().size(), before);
        EXPECT_EQ(answers.seen()[before].objectName, QLatin1String(key));
    }
    bool waitReloaded(QSignalSpy& shownAgain)
    {
        // The caller must create the spy before the step that ends the wizard. One or more signals
        // will do, so a reload that was already over when the wait began is accepted too.
        return WaitUntil([&] { return shownAgain.count() > 0; }, 15000);
    }

    DialogAnswerer answers;
    // Null until open() or the test itself sets it.
    CQuKSystemController* system = nullptr;
};

// ---- The pages in order --------------------------------------------------------------------------

struct Mix {
    int monitors;
    // Holds for all monitors of the mix; two-ways and three-ways are not mixed.
    bool threeWays;
    int subwoofers;
    const char* forward; // the pages from the start to the summary, one letter a move
};

// Runs the same fixture once for each mix in the table below.
class AcousticWizardFlow : public AcousticWizardTest, public ::testing::WithParamInterface<Mix> { };

TEST_P(AcousticWizardFlow, NextAndBackVisitThePagesTheMixCallsFor)
{
    const Mix mix = GetParam();
    // Two-ways count up from 0x2001, three-ways from 0x3001 and subwoofers from 0x1001, so no two
    // loudspeakers of a mix share a number.
    uint32_t uid = 0x2001;
    for (int m = 0; m < mix.monitors; ++m)
        studio.push_back(mix.threeWays ? sim.addThreeWay(0x3001 + uint32_t(m)) : sim.addTwoWay(uid++));
    for (int s = 0; s < mix.subwoofers; ++s)
        studio.push_back(sim.addSubwoofer(0x1001 + uint32_t(s)));
    if (studio.empty())
        studio.push_back(-1); // nothing on the network: the fixture's studio stays away
    open();

    // The walk starts with the page the wizard opened on, which with an empty network is already
    // the summary, giving just Y.
    std::string forward(1, Letter(page()));
    // The limit of 20 letters stops a wizard that never reaches the summary. The longest walk in
    // the table has 9.
    while (page() != WPage::Summary && forward.size() < 20) {
        click(page() == WPage::Summary ? "m_pFinishButton" : "m_pNextButton");
        forward += Letter(page());
    }
    EXPECT_EQ(forward, mix.forward);
    // The summary has one row for each loudspeaker, monitors and subwoofers alike.
    EXPECT_EQ(wizard()->cableController()->rowCount(), mix.monitors + mix.subwoofers);

    // Back walks the same way down to the first monitor, whose Back is disabled; with none, page
    // 1 ends the walk.
    std::string back(1, Letter(page()));
    while (back.size() < 20) {
        QPushButton* b = child<QPushButton>("m_pBackButton");
        ASSERT_NE(b, nullptr);
        // With monitors, the walk passes every placement page and stops at the first, where Back
        // is off. Without monitors the forward walk never showed page 1, so reaching it is the end
        // whatever state Back is in.
        if (page() == WPage::Placement && (!b->isEnabled() || mix.monitors == 0))
            break;
        click("m_pBackButton");
        back += Letter(page());
    }
    // The forward walk reversed, with one more P when there are no monitors: XSY becomes YSX and
    // then YSXP, and the lone Y becomes YP.
    std::string expected(mix.forward);
    std::reverse(expected.begin(), expected.end());
    if (mix.monitors == 0)
        expected += 'P';
    EXPECT_EQ(back, expected);
    // One page on screen at a time.
    int visible = 0;
    // Relies on the page values being consecutive from Placement to Summary.
    for (int p = int(WPage::Placement); p <= int(WPage::Summary); ++p)
        visible += wizard()->window(WPage(p))->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
}

// The pattern behind the strings: one P for each monitor; with two or more monitors one L, then an
// R for each monitor but one; with a subwoofer X and S; then Y. Three monitors and a subwoofer
// thus give PPP, L, RR, XS, Y.
INSTANTIATE_TEST_SUITE_P(Mixes, AcousticWizardFlow,
                         ::testing::Values(Mix{0, false, 0, "Y"}, Mix{0, false, 1, "XSY"}, Mix{1, false, 0, "PY"},
                                           Mix{1, true, 1, "PXSY"}, Mix{2, false, 0, "PPLRY"}, Mix{2, true, 0, "PPLRY"},
                                           Mix{2, true, 1, "PPLRXSY"}, Mix{3, false, 1, "PPPLRRXSY"}));

// ---- Page 1 ---------------------------------------------------------------------------------------

TEST_F(AcousticWizardTest, PageOneSendsOneWordFromAllThreeControlsAndBackFindsThreeWays)
{
    studio = {sim.addThreeWay(0x3001), sim.addThreeWay(0x3002)};
    open();
    ASSERT_EQ(page(), WPage::Placement);
    // The first three-way: nothing below it.
    EXPECT_FALSE(child<QPushButton>("m_pBackButton")->isEnabled());

    choose("m_pPlacementAndDistTytePop", 1); // Wall
    // The location index fills the lowest bits of the word, so index 1 is stored as 0x1.
    EXPECT_EQ(storedWord(), 0x1);
    child<QCheckBox>("m_pPlacementAndDistConsole")->click();
    // The desktop box adds 0x10000 and leaves the location alone.
    EXPECT_EQ(storedWord(), 0x10001);
    child<QCheckBox>("m_pPlacementAndDistProjectorScrn")->click();
    EXPECT_TRUE(child<QWidget>("m_pPlacementAndDistType")->isEnabled());
    child<QRadioButton>("m_pPlacementAndDistTypeRow1")->click();
    // The screen's second row adds 0x200: 0x1 + 0x10000 + 0x200 = 0x10201. The first row, tried
    // below, adds 0x100 instead.
    EXPECT_EQ(storedWord(), 0x10201);
    // The desktop box switched off while the screen box stays on keeps the screen's bit.
    child<QCheckBox>("m_pPlacementAndDistConsole")->click();
    EXPECT_EQ(storedWord(), 0x201);
    child<QRadioButton>("m_pPlacementAndDistTypeRow0")->click();
    EXPECT_EQ(storedWord(), 0x101);
    child<QCheckBox>("m_pPlacementAndDistProjectorScrn")->click();
    // With the screen box off its rows are disabled and their bit leaves the word, even though a
    // row was chosen: 0x101 goes back to 0x1.
    EXPECT_FALSE(child<QWidget>("m_pPlacementAndDistType")->isEnabled());
    EXPECT_EQ(storedWord(), 0x1);

    // The second three-way: Back is on (only three-ways lie below) and shows the first again,
    // with the word it stored.
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::Placement);
    EXPECT_TRUE(child<QPushButton>("m_pBackButton")->isEnabled());
    click("m_pBackButton");
    EXPECT_FALSE(child<QPushButton>("m_pBackButton")->isEnabled());
    EXPECT_EQ(child<QComboBox>("m_pPlacementAndDistTytePop")->currentIndex(), 1);
    EXPECT_FALSE(child<QCheckBox>("m_pPlacementAndDistProjectorScrn")->isChecked());
    // The title shows the number in decimal, so 0x3001 is looked for as 12289.
    EXPECT_TRUE(child<QGroupBox>("m_pPlacementAndDistBox")->title().contains(QString::number(0x3001)))
        << child<QGroupBox>("m_pPlacementAndDistBox")->title().toStdString();
}

TEST_F(AcousticWizardTest, ADistanceThatIsNoNumberLeavesTheStoredOneOnNext)
{
    studio = {sim.addTwoWay(0x2001), sim.addTwoWay(0x2002)};
    open();
    typeReturn("m_pPlacementAndDistDistance", "3.5");
    // The field may rewrite what was typed, so the later comparisons use the text it shows after
    // Return and not the typed 3.5.
    const QString stored = child<QLineEdit>("m_pPlacementAndDistDistance")->text();
    EXPECT_TRUE(stored.startsWith("3.5")) << stored.toStdString();
    click("m_pNextButton");
    click("m_pBackButton");
    EXPECT_EQ(child<QLineEdit>("m_pPlacementAndDistDistance")->text(), stored);
    // No Return is sent here: Next itself meets the unusable text, must still go on, and must not
    // overwrite the stored distance.
    child<QLineEdit>("m_pPlacementAndDistDistance")->setText("far");
    click("m_pNextButton");
    click("m_pBackButton");
    EXPECT_EQ(child<QLineEdit>("m_pPlacementAndDistDistance")->text(), stored);
}

// ---- Page 3 ---------------------------------------------------------------------------------------

TEST(AcousticWizardLevel, ALevelIsTheWholeTextInTheCLocale)
{
    struct Case {
        const char* text;
        bool number;
        double value;
    };
    const Case cases[] = {{"3", true, 3.0},    {"-3", true, -3.0},  {" -2.5 ", true, -2.5}, {"+1.5", true, 1.5},
                          {"abc", false, 0.0}, {"", false, 0.0},    {"3dB", false, 0.0},    {"2,5", false, 0.0},
                          {"nan", false, 0.0}, {"inf", false, 0.0}, {"1e400", false, 0.0}};
    for (const Case& k : cases) {
        double value = 0.0;
        EXPECT_EQ(CQuKAcousticController::ParseLevel(QString::fromUtf8(k.text), value), k.number) << k.text;
        // The value is compared only for accepted text; nothing is required of it after a refusal.
        if (k.number) {
            EXPECT_DOUBLE_EQ(value, k.value) << k.text;
        }
    }
}

TEST_F(AcousticWizardTest, PageThreeLevelFieldGivesTheSliderAndRefusesText)
{
    // Two monitors are the least that bring up the reference and level pages; with one the wizard
    // goes straight past them.
    studio = {sim.addTwoWay(0x2001), sim.addTwoWay(0x2002)};
    open();
    click("m_pNextButton");
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::LowestLevel);
    ASSERT_EQ(wizard()->listItems().size(), 2);
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::Level);
    EXPECT_TRUE(child<QRadioButton>("m_pLevelCalibrationReference")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("m_pLevelCalibrationCalibrating")->isChecked());
    // The level can only be a reduction, so the sign typed does not matter. The slider counts
    // tenths: 3 and -3 both give -30, shown as -3.0.
    for (const char* typed : {"3", "-3"}) {
        typeReturn("m_pLevelCalibrationText", typed);
        EXPECT_EQ(child<QSlider>("m_pLevelCalibrationSlider")->value(), -30) << typed;
        EXPECT_EQ(child<QLineEdit>("m_pLevelCalibrationText")->text(), "-3.0") << typed;
    }
    // Counted after the accepted entries, so that a frame sent because of the refused text would
    // raise the number.
    const size_t frames = sim.frames().size();
    typeReturn("m_pLevelCalibrationText", "abc");
    EXPECT_EQ(child<QSlider>("m_pLevelCalibrationSlider")->value(), -30);
    EXPECT_EQ(child<QLineEdit>("m_pLevelCalibrationText")->text(), "-3.0");
    // Gives a late frame time to arrive before the count is compared.
    sim->WaitIdle(500);
    EXPECT_EQ(sim.frames().size(), frames) << "nothing is sent for text that is no level";
    // The level stays with that loudspeaker: back and forth shows it again.
    click("m_pBackButton");
    ASSERT_EQ(page(), WPage::LowestLevel);
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::Level);
    EXPECT_EQ(child<QSlider>("m_pLevelCalibrationSlider")->value(), -30);
    // The reference radio clicked off stays on.
    child<QRadioButton>("m_pLevelCalibrationReference")->click();
    EXPECT_TRUE(child<QRadioButton>("m_pLevelCalibrationReference")->isChecked());
    child<QRadioButton>("m_pLevelCalibrationCalibrating")->click();
    EXPECT_TRUE(child<QRadioButton>("m_pLevelCalibrationCalibrating")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("m_pLevelCalibrationReference")->isChecked());
}

// ---- Page 5 ---------------------------------------------------------------------------------------

TEST_F(AcousticWizardTest, PageFiveInvertsByHalfATurnAndListsAtMostTwentyFiveChannels)
{
    studio = {sim.addSubwoofer(0x1001)};
    // This test builds its own setup in place of open(), because it needs more cables than
    // loudspeakers.
    startEngine();
    // 14 cables: 28 channels for the subwoofer's test list.
    std::vector<kvt_testing::StudioSubInput> inputs;
    for (int i = 0; i < 4; ++i)
        inputs.push_back({0, i, i + 1, true, true});
    // The callback turns an index into the studio list into the identifier that loudspeaker has on
    // the simulated network.
    kvt_testing::BuildStudio(14, [this](int who) { return sim->GetRid(studio[size_t(who)]); }, {}, inputs,
                             {{"Studio", {1, 2}}});
    file = saveSetup("Many channels");
    system = loadSetup(file);
    SetSharedMainController(main.get());
    main->SetSetupName(QString::fromStdString(file.string()));
    reopen();
    ASSERT_EQ(page(), WPage::Crossover);
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::SubPhase);
    // -12 steps of 15 degrees are -180 degrees, the half turn that Invert falls back on after a
    // fresh entry.
    EXPECT_EQ(wizard()->oldPhaseValue(), -12);
    // At least the OFF entry and one real channel.
    EXPECT_GE(wizard()->testChannels().size(), 2);
    // The 25 channels allowed plus the OFF entry, although the setup offers 28 channels.
    EXPECT_LE(wizard()->testChannels().size(), 26);
    EXPECT_EQ(wizard()->testChannels().front(), "none - OFF");
    EXPECT_EQ(child<QComboBox>("m_pDistanceAndPhaseChannel")->count(), wizard()->testChannels().size());

    QSlider* phase = child<QSlider>("m_pDistanceAndPhasePhaseSlider");
    struct Case {
        int start;
        std::vector<int> steps;
    };
    // Half a turn is 12 steps: 5 goes to 5 - 12 = -7 and then back to 5, and 12 goes to 0 and
    // back. From 0 both ends are half a turn away, and the remembered -12 is the one expected.
    const Case cases[] = {{0, {-12, 0, -12}}, {5, {-7, 5}}, {12, {0, 12}}};
    for (const Case& k : cases) {
        // A fresh entry remembers -12.
        click("m_pBackButton");
        ASSERT_EQ(page(), WPage::Crossover);
        click("m_pNextButton");
        ASSERT_EQ(page(), WPage::SubPhase);
        // Looked up again after the page change, through the page now visible.
        phase = child<QSlider>("m_pDistanceAndPhasePhaseSlider");
        phase->setValue(k.start);
        for (int expected : k.steps) {
            child<QPushButton>("m_pDistanceAndPhaseInvert")->click();
            EXPECT_EQ(phase->value(), expected) << "from " << k.start;
        }
    }
    // The phase reached the engine: a step of 15 degrees each.
    phase->setValue(4);
    {
        EngineLock lock;
        // 4 steps of 15 degrees are 60 degrees.
        EXPECT_EQ(CEngineAPI::GetSubPhase(), 60);
    }
    EXPECT_FALSE(child<QLabel>("m_pPhaseText")->text().isEmpty());
}

TEST_F(AcousticWizardTest, LeavingPageFiveSendsTheStoredLevelAgain)
{
    studio = {sim.addTwoWay(0x2001), sim.addSubwoofer(0x1001)};
    open();
    click("m_pNextButton");
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::SubPhase);
    QSlider* level = child<QSlider>("m_pDistanceAndPhaseLevelSlider");
    const int stored = level->value();
    // Fifty tenths lower than stored. A Qt slider clamps to its range, so the label check below
    // needs at least that much room under the stored level.
    level->setValue(stored - 50);
    EXPECT_EQ(child<QLabel>("m_pLevelText")->text(), QString::asprintf("%.1f", (stored - 50) / 10.0));
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::Summary);
    click("m_pBackButton");
    ASSERT_EQ(page(), WPage::SubPhase);
    // The level tried on the page is dropped on leaving, so the slider is back at the stored value
    // and not 50 lower.
    EXPECT_EQ(child<QSlider>("m_pDistanceAndPhaseLevelSlider")->value(), stored);
}

// ---- The summary ----------------------------------------------------------------------------------

TEST(AcousticWizardSummary, TheLocationFollowsTheWordExactly)
{
    struct Case {
        int word;
        const char* text;
    };
    // Only the locations 0 to 3, with or without the desktop bit 0x10000, have a text. Any other
    // bit gives the dash, including the screen's bits in 0x101 and 0x10201, and so does -1.
    const Case cases[] = {{0, "Free Field"},
                          {1, "Wall"},
                          {2, "Corner"},
                          {3, "Manual EQ"},
                          {0x10000, "Free Field, Desktop"},
                          {0x10001, "Wall, Desktop"},
                          {0x10002, "Corner, Desktop"},
                          {0x10003, "Manual EQ, Desktop"},
                          {0x101, " - "},
                          {0x10201, " - "},
                          {4, " - "},
                          {0x20000, " - "},
                          {-1, " - "}};
    for (const Case& k : cases)
        EXPECT_EQ(CQuKCableSummary::LocationText(k.word), QLatin1String(k.text)) << std::hex << k.word;
    // The arguments end in the screen row, which counts only while the screen is on: row 1 adds
    // 0x200 here, while in the next line the same row adds nothing and the word is plain 2.
    EXPECT_EQ(CQuKAcousticController::CompensationWord(1, true, true, 1), 0x10201);
    EXPECT_EQ(CQuKAcousticController::CompensationWord(2, false, false, 1), 2);
}

TEST_F(AcousticWizardTest, TheSummaryListsSubwoofersFirstWithTheirTexts)
{
    // The monitor is added first on purpose, so the subwoofer in row 0 below shows that the
    // summary sorts and does not follow the order of adding.
    studio = {sim.addTwoWay(0x2001), sim.addSubwoofer(0x1001)};
    open();
    choose("m_pPlacementAndDistTytePop", 2); // Corner
    child<QCheckBox>("m_pPlacementAndDistConsole")->click();
    click("m_pNextButton");
    click("m_pNextButton");
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::Summary);
    CQuKCableSummary* summary = wizard()->cableController();
    ASSERT_EQ(summary->rowCount(), 2);
    EXPECT_TRUE(summary->objectValue("loudspeaker", 0).toString().contains(QString::number(0x1001)));
    EXPECT_EQ(summary->objectValue("location", 0).toString(), " - ");
    EXPECT_TRUE(summary->objectValue("loudspeaker", 1).toString().contains(QString::number(0x2001)));
    // Index 2 and the desktop box make the word 0x10002, which is the text seen here.
    EXPECT_EQ(summary->objectValue("location", 1).toString(), "Corner, Desktop");
    EXPECT_TRUE(summary->objectValue("level", 1).toString().endsWith(" dB"));
    EXPECT_TRUE(summary->objectValue("delay", 1).toString().endsWith(" ms"));
    EXPECT_FALSE(summary->objectValue("distance", 1).toString().isEmpty());
    // A column key the summary does not know gives an invalid value and not an empty text.
    EXPECT_FALSE(summary->objectValue("other", 0).isValid());
    EXPECT_FALSE(summary->flags(summary->index(0, 0)) & Qt::ItemIsEditable);
}

// ---- The ends -------------------------------------------------------------------------------------

TEST_F(AcousticWizardTest, FinishSavesTheSetupAndLoadsItAgainAndASecondOpeningReusesTheWizard)
{
    studio = {sim.addTwoWay(0x2001)};
    open();
    // The file's content is kept so that each answer to the question can be checked by whether the
    // file changed.
    const std::string before = Read(file);
    choose("m_pPlacementAndDistTytePop", 3); // Manual EQ
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::Summary);
    CQuKAcousticController* first = wizard();
    QSignalSpy ended(first, &CQuKAcousticController::ended);
    // Both spies are set before Finish is pressed, since the end and the reload follow from it
    // without further action by the test.
    QSignalSpy reloaded(system, &CQuKSystemController::setupShown);
    // Cancel on the question: the summary stays.
    answer(-1, "ManualAcousticSaveConfirm", [&] { click("m_pFinishButton"); });
    EXPECT_EQ(shown(), first->window(WPage::Summary));
    EXPECT_EQ(Read(file), before);

    // The replies to this question are 1 to save, 0 to end without writing and -1 to stay.
    answer(1, "ManualAcousticSaveConfirm", [&] { click("m_pFinishButton"); });
    ASSERT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
    // The signal's argument tells whether the setup was written: true here, false after Don't
    // Write.
    EXPECT_TRUE(ended[0][0].toBool());
    EXPECT_FALSE(first->window(WPage::Summary)->isVisible());
    ASSERT_TRUE(waitReloaded(reloaded));
    EXPECT_NE(Read(file), before) << "the new placement is in the file";
    EXPECT_EQ(GetSharedAcousticController(), first) << "Finish leaves the wizard for the next opening";
    EXPECT_TRUE(system->getMainWindow()->isVisible());

    reopen();
    EXPECT_EQ(wizard(), first);
    EXPECT_EQ(page(), WPage::Placement);
    // The reopened wizard starts at page 1 again and shows the placement that went through the
    // file.
    EXPECT_EQ(child<QComboBox>("m_pPlacementAndDistTytePop")->currentIndex(), 3);
}

TEST_F(AcousticWizardTest, DontWriteLoadsTheSetupAsLastSaved)
{
    studio = {sim.addTwoWay(0x2001)};
    open();
    const std::string before = Read(file);
    const int saved = storedWord();
    // Picks a location that differs from the stored one: 2 becomes 1, anything else becomes 2.
    choose("m_pPlacementAndDistTytePop", (saved & 0xFF) == 2 ? 1 : 2);
    // Without a real change the comparison at the end would hold even if nothing had been loaded
    // again.
    ASSERT_NE(storedWord(), saved);
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::Summary);
    QSignalSpy ended(wizard(), &CQuKAcousticController::ended);
    QSignalSpy reloaded(system, &CQuKSystemController::setupShown);
    answer(0, "ManualAcousticSaveConfirm", [&] { click("m_pFinishButton"); });
    ASSERT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
    EXPECT_FALSE(ended[0][0].toBool());
    ASSERT_TRUE(waitReloaded(reloaded));
    EXPECT_EQ(Read(file), before);
    {
        // The reload may leave another loudspeaker current, so this one is selected before its
        // word is read. The braces release the lock before storedWord() takes it for itself.
        EngineLock lock;
        CEngineAPI::SetCurrentID(sim->GetRid(studio[0]));
    }
    EXPECT_EQ(storedWord(), saved) << "the loaded setup has the placement as last saved";
}

TEST_F(AcousticWizardTest, AFailedSaveKeepsTheOldFileAndTheSummary)
{
    studio = {sim.addTwoWay(0x2001)};
    open();
    const std::string before = Read(file);
    choose("m_pPlacementAndDistTytePop", 1);
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::Summary);
    // Made only now, because setting up the studio has to write the setup file into this folder.
    // The guard goes at the end of the test body, before TearDown() runs.
    ReadOnlyFolder guard(file.parent_path());
    if (!guard.ok())
        GTEST_SKIP() << "no read-only folder can be had here";
    QSignalSpy ended(wizard(), &CQuKAcousticController::ended);
    // Both replies are queued ahead, because the error sheet follows the question without the test
    // acting in between.
    answers.answerNext(1); // the question
    answers.answerNext(1); // the error sheet
    click("m_pFinishButton");
    ASSERT_TRUE(answers.waitForAnswered(2));
    EXPECT_EQ(answers.seen()[1].objectName, "SaveFailed");
    EXPECT_TRUE(answers.seen()[1].windowModal);
    QApplication::processEvents();
    // The events were processed just before, so an end signal still waiting in the queue would
    // have been counted.
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(shown(), wizard()->window(WPage::Summary));
    EXPECT_TRUE(shown()->isEnabled());
    EXPECT_EQ(Read(file), before);
    EXPECT_TRUE(wizard()->poll()->isActive()) << "the wizard goes on polling";
}

TEST_F(AcousticWizardTest, CancelEndsTheWizardAndEmptiesItsSlot)
{
    studio = {sim.addTwoWay(0x2001), sim.addSubwoofer(0x1001)};
    open();
    click("m_pNextButton");
    ASSERT_EQ(page(), WPage::Crossover);
    // A QPointer becomes null when its object is deleted, which is how the test sees below that
    // the wizard is really gone. A plain pointer would be left dangling.
    QPointer<CQuKAcousticController> first(wizard());
    QSignalSpy reloaded(system, &CQuKSystemController::setupShown);
    // Cancel on the question: nothing happens.
    answer(0, "Wizard_Quit_Conformation", [&] { click("m_pCancelButton"); });
    EXPECT_EQ(shown(), first->window(WPage::Crossover));
    EXPECT_EQ(answers.seen().back().text, qtTrId("AcousticWizard_Quit_Text"));
    // The close box asks the same.
    answer(1, "Wizard_Quit_Conformation", [&] { first->window(WPage::Crossover)->close(); });
    ASSERT_TRUE(WaitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(GetSharedAcousticController(), nullptr);
    // Cancelling loads the setup again too, and the wizard can be reopened only after that.
    ASSERT_TRUE(waitReloaded(reloaded));
    reopen();
    EXPECT_NE(wizard(), nullptr);
}

TEST_F(AcousticWizardTest, HelpHasNoPageForAnyOfTheSixWindows)
{
    studio = {sim.addTwoWay(0x2001)};
    open();
    for (int p = int(WPage::Placement); p <= int(WPage::Summary); ++p) {
        EXPECT_EQ(wizard()->getHelpPageForWindow(wizard()->window(WPage(p))), -1);
        EXPECT_EQ(main->getHelpPageNumber(wizard()->window(WPage(p))), -1);
    }
    // A window that is not one of the wizard's gives 0, which is distinct from the -1 for its own
    // pages.
    EXPECT_EQ(wizard()->getHelpPageForWindow(system->getMainWindow()), 0);
}

// ---- The poll ---------------------------------------------------------------------------------------

TEST_F(AcousticWizardTest, ThePollEndsTheIdentificationToneAndRestartsASilentInterfaceOneTickAtATime)
{
    studio = {sim.addTwoWay(0x2001), sim.addTwoWay(0x2002)};
    open();
    AcousticWizardPoll* poll = wizard()->poll();
    EXPECT_TRUE(poll->isActive());
    // Page 1's loudspeaker plays its sound; the poll's ticks end it, and Next goes on.
    EXPECT_TRUE(waitToneEnded());
    click("m_pNextButton");
    EXPECT_EQ(page(), WPage::Placement);

    // From here on only the calls in the loop may start ticks. Waiting for the worker lets a tick
    // already under way finish, so that it is not counted.
    poll->stop();
    ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(3000)));
    sim->InjectFaultAt(SIMNET_FAULT_NO_ANSWER, 100000, 1); // the interface answers nothing
    SetEngineCallLog(true);
    // Empties the log, so the later reading holds only calls made by the ticks below.
    TakeEngineCallLog();
    const int startedBefore = poll->ticksStarted();
    size_t mostPending = 0;
    for (int i = 0; i < 20; ++i) {
        poll->handleTimer();
        // Read right after each call, when a second queued tick would show. The wait that follows
        // runs the event loop, so a finished tick can report back and the next one be allowed.
        mostPending = std::max(mostPending, EngineWorker::instance().pending());
        QTest::qWait(ScaledMs(500));
    }
    ASSERT_TRUE(EngineWorker::instance().waitIdle(std::chrono::milliseconds(5000)));
    const int started = poll->ticksStarted() - startedBefore;
    int starts = 0, clears = 0;
    for (const std::string& call : TakeEngineCallLog()) {
        starts += call == "Start_KVT()" ? 1 : 0;
        clears += call == "ClearStart()" ? 1 : 0;
    }
    SetEngineCallLog(false);
    sim->ClearFaults();
    // Exactly one: a tick was seen in the worker at least once, and never two together.
    EXPECT_EQ(mostPending, 1u) << "one tick in the worker at a time";
    EXPECT_GE(starts, 1) << "the interface is started again";
    EXPECT_EQ(starts, started) << "one Start_KVT per tick that ran";
    EXPECT_EQ(clears, started);
    // With the interface silent, a tick outlasts the pause between two calls, so some of the 20
    // calls must find one still running.
    EXPECT_LT(started, 20) << "ticks that came while one ran did nothing";
}

// ---- The choice window's first row, and the grabs ---------------------------------------------

TEST_F(AcousticWizardTest, TheChoiceWindowsFirstRowOpensTheWizardWhosePagesAreGrabbed)
{
    // Two monitors and a subwoofer are the smallest studio that brings up all six pages.
    studio = {sim.addTwoWay(0x2001), sim.addTwoWay(0x2002), sim.addSubwoofer(0x1001)};
    system = start("Grabs");
    main->setAcousticStepMs(1000);
    QSignalSpy choice(main.get(), &CQuKMainController::acousticChoiceShown);
    main->acousticSetup();
    ASSERT_TRUE(WaitUntil([&] { return choice.count() == 1; }, 20000));
    CQuKAcousticSetupChoiceWindow* w = main->acousticChoiceWindow();
    // The row to press sits in a different box depending on whether the window shows three
    // options.
    const int box = w->threeOptions() ? 1 : 2;
    ASSERT_TRUE(w->row(box, 0)->isEnabled());
    w->row(box, 0)->click();
    QSignalSpy opened(system, &CQuKSystemController::acousticSettingsOpened);
    w->okButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return opened.count() == 1; }, 20000));
    EXPECT_FALSE(w->isVisible());
    ASSERT_NE(wizard(), nullptr);
    EXPECT_TRUE(wizard()->poll()->isActive());

    // Indexed by the page value, so the names must stay in the order of the Page enumeration.
    const char* names[] = {"acoustic-wizard-placement", "acoustic-wizard-reference", "acoustic-wizard-level",
                           "acoustic-wizard-crossover", "acoustic-wizard-subwoofer", "acoustic-wizard-summary"};
    for (int p = int(WPage::Placement); p <= int(WPage::Summary); ++p) {
        ASSERT_EQ(int(page()), p);
        EXPECT_TRUE(GrabWindow(shown(), names[p]).isEmpty()) << names[p];
        // Page 1 comes once for each monitor, so with two it takes two moves to leave it: this one
        // and the one below. Without it the next round would find Placement where LowestLevel is
        // due.
        if (p == int(WPage::Placement))
            click("m_pNextButton"); // the second monitor
        if (p < int(WPage::Summary))
            click("m_pNextButton");
    }
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
