// The main level window on the simulated network: what the loudspeakers receive and what the
// window and the dB display show for each level, dim, presets, typed levels, and the fader-only
// window's sizes; the window grabs.
#include "CQuKdBDisplayPanel.h"
#include "LevelWindowFixture.h"
#include "Screens.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

// One row of the level scale. From 0 down to -120 a slider step is half a decibel (-60 gives -30
// dB); below that it is 2 dB, so -121 gives -60 - 2 = -62 dB and -139 gives -60 - 38 = -98 dB. The
// lowest position, -140, is silence and not -100 dB.
struct LevelCase {
    double level; // the level model's value
    int position; // the slider's
    float dB; // what the loudspeakers play (no dim)
    const char* text;
    const char* display;
};

TEST_F(LevelWindowTest, EachLevelReachesTheLoudspeakersAndTheTexts)
{
    const LevelCase cases[] = {
        {0.0, 0, 0.0f, "0.0", "0.0 dB"},
        {-60.0, -60, -30.0f, "-30.0", "-30.0 dB"},
        {-60.5, -60, -30.0f, "-30.0", "-30.0 dB"}, // the integer part, toward zero
        {-120.0, -120, -60.0f, "-60.0", "-60.0 dB"},
        {-121.0, -121, -62.0f, "-62.0", "-62.0 dB"}, // 2 dB a step below the knee
        {-139.0, -139, -98.0f, "-98.0", "-98.0 dB"},
        {-140.0, -140, 0.0f, "--", "-- dB"},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        // Away first, so that each case is a change.
        level->setLevel(-10);
        // The two calls go together: setLevel gives the model its value, and mainSliderAction
        // carries it on to the slider, the texts and the loudspeakers.
        level->mainSliderAction();
        ASSERT_TRUE(settle());
        level->setLevel(c.level);
        level->mainSliderAction();
        ASSERT_TRUE(settle());
        EXPECT_EQ(ui()->m_pMainSlider->value(), c.position);
        // Silence is the fraction 0. The 0.0f in the table's last row is only a filler there, as
        // FractionOf(0.0f) would be the full level.
        EXPECT_EQ(fraction(), c.position == -140 ? 0 : FractionOf(c.dB)) << sim.dump();
        EXPECT_EQ(ui()->m_pMainSliderValue->text().toStdString(), c.text);
        EXPECT_EQ(level->dBDisplayPanel()->plainText().toStdString(), c.display);
        if (c.position == -140) { // muted: no SPL either
            EXPECT_EQ(window->findChild<QLabel*>("m_pSPLText")->text(), "--");
        }
    }
    // The slider itself, moved by the user.
    ui()->m_pMainSlider->setValue(-24);
    // No mainSliderAction here: the slider's own change has to send the level, -24 / 2 = -12 dB.
    ASSERT_TRUE(settle());
    EXPECT_EQ(fraction(), FractionOf(-12.0f));
    EXPECT_EQ(ui()->m_pMainSliderValue->text(), "-12.0");
    // Checked once at the end, for all the traffic of this test.
    EXPECT_EQ(sim->ErrorCount(), 0) << sim.dump();
}

TEST_F(LevelWindowTest, DimLowersTheLevelByTwentyDecibels)
{
    ui()->m_pMainSlider->setValue(0);
    ASSERT_TRUE(settle());
    // 0 dB is the largest positive signed 24-bit number, 8388607.
    ASSERT_EQ(fraction(), 0x7FFFFF);
    QTest::mouseClick(ui()->m_pDimButton, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(ui()->m_pDimButton->isChecked());
    // Twenty decibels less is a tenth: 8388607 / 10 = 838860.7, cut to 838860.
    EXPECT_EQ(fraction(), 838860);
    // A level change while dimmed stays dimmed.
    ui()->m_pMainSlider->setValue(-121);
    ASSERT_TRUE(settle());
    // Position -121 is -62 dB, and the dim takes off another 20.
    EXPECT_EQ(fraction(), FractionOf(-82.0f));
    QTest::mouseClick(ui()->m_pDimButton, Qt::LeftButton);
    ASSERT_TRUE(settle());
    // Undimmed, the level set in the meantime holds, not the 0 dB from before the dim.
    EXPECT_EQ(fraction(), FractionOf(-62.0f));
}

TEST_F(LevelWindowTest, PresetButtonMovesTheMainLevelToThePreset)
{
    level->showSetup(setupPath());
    ASSERT_TRUE(settle());
    // A setup without presets of its own gets -60, -80 and -100.
    EXPECT_EQ(ui()->m_pSlider1->value(), -60);
    // The sliders hold positions and the texts hold decibels: -80 shows as -40.0 and -100 as
    // -50.0.
    EXPECT_EQ(ui()->m_pSlider2->value(), -80);
    EXPECT_EQ(ui()->m_pSlider3->value(), -100);
    EXPECT_EQ(ui()->m_pSlider2Value->text(), "-40.0");
    EXPECT_EQ(ui()->m_pSlider3Value->text(), "-50.0");

    // Below the knee: -130 is -60 - 2 * 10 = -80 dB. The click on the button then takes this
    // position over to the main slider.
    ui()->m_pSlider3->setValue(-130);
    QTest::mouseClick(ui()->m_pPreset3Button, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ui()->m_pMainSlider->value(), -130);
    EXPECT_EQ(fraction(), FractionOf(-80.0f));
    EXPECT_EQ(ui()->m_pMainSliderValue->text(), "-80.0");
    EXPECT_EQ(ui()->m_pSlider3Value->text(), "-80.0");
    // The engine counts the presets from 0, so 2 is the third one, and it stores the slider
    // position, not the decibels.
    EXPECT_EQ(CEngineAPI::GetPresetLevel(2), -130);

    // Preset 1 still has its first value, so a change to preset 3 has not touched it.
    QTest::mouseClick(ui()->m_pPreset1Button, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ui()->m_pMainSlider->value(), -60);
    EXPECT_EQ(fraction(), FractionOf(-30.0f));
}

TEST_F(LevelWindowTest, TypedLevelsAreTakenAndTextThatIsNoLevelChangesNothing)
{
    ui()->m_pMainSlider->setValue(-60);
    ASSERT_TRUE(settle());
    // The loudspeakers' value at -60, to compare with after the texts that must change nothing.
    const int32_t before = fraction();

    // The rows run in this order on one window, each starting from where the last one ended. The
    // first two need the slider still at -60, and the last one leaves the level muted for the
    // check after the loop. Typed decibels are turned back into positions: -62 is two below the
    // knee, one step of 2 dB, so -121; -98 is 38 below it, so -120 - 19 = -139.
    struct Typed {
        const char* text;
        int position; // the slider afterwards
        const char* shown;
    } typed[] = {
        {"level", -60, "-30.0"}, // no number: the slider stays, its text comes back
        {"", -60, "-30.0"},      {"-62", -121, "-62.0"},
        {"6", -12, "-6.0"}, // a positive level is taken as its negative
        {"-150", -140, "--"}, // below the lowest level: muted, never a wrapped louder one
        {"-98", -139, "-98.0"},  {"--", -140, "--"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        ui()->m_pMainSliderValue->setFocus();
        // With everything selected the typed characters replace the old text instead of being
        // added to it.
        ui()->m_pMainSliderValue->selectAll();
        QTest::keyClicks(ui()->m_pMainSliderValue, t.text);
        // An empty string presses no key and would leave the selected text in place, so the field
        // is cleared directly.
        if (*t.text == '\0')
            ui()->m_pMainSliderValue->clear();
        QTest::keyClick(ui()->m_pMainSliderValue, Qt::Key_Return);
        ASSERT_TRUE(settle());
        EXPECT_EQ(ui()->m_pMainSlider->value(), t.position);
        EXPECT_EQ(ui()->m_pMainSliderValue->text().toStdString(), t.shown);
        // Only the two rows that are no level end at -60; for them the loudspeakers must keep
        // exactly the value they had.
        if (t.position == -60) {
            EXPECT_EQ(fraction(), before);
        }
    }
    EXPECT_EQ(fraction(), 0);

    // A typed preset: stored, its slider and text follow; no preset text changes nothing.
    ui()->m_pSlider2Value->setText("10");
    // Return is what hands the text in. "10" is taken as -10 dB, which is position -20.
    QTest::keyClick(ui()->m_pSlider2Value, Qt::Key_Return);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ui()->m_pSlider2->value(), -20);
    EXPECT_EQ(ui()->m_pSlider2Value->text(), "-10.0");
    // A preset belongs to the setup, so changing one marks the setup as not saved.
    EXPECT_TRUE(level->isSaveNeeded());
    // Limited like the main level: -150 dB lies below the scale and ends at -140, shown as "--".
    ui()->m_pSlider1Value->setText("-150");
    QTest::keyClick(ui()->m_pSlider1Value, Qt::Key_Return);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ui()->m_pSlider1->value(), -140);
    EXPECT_EQ(ui()->m_pSlider1Value->text(), "--");
    // The text is refused and the field goes back to the preset stored above.
    ui()->m_pSlider2Value->setText("ten");
    QTest::keyClick(ui()->m_pSlider2Value, Qt::Key_Return);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ui()->m_pSlider2->value(), -20);
    EXPECT_EQ(ui()->m_pSlider2Value->text(), "-10.0");
}

TEST_F(LevelWindowTest, MuteAllSilencesAndUnmuteRestoresTheLevel)
{
    ui()->m_pMainSlider->setValue(-40);
    ASSERT_TRUE(settle());
    QTest::mouseClick(ui()->m_pMuteAllButton, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(fraction(), 0);
    // The fader-only window has a mute button of its own, which has to follow the full window's.
    EXPECT_TRUE(ui()->m_pMuteAllFaderButton->isChecked());
    // While muted, the field behind the controls gets a background colour, and it loses it again
    // on unmute.
    EXPECT_TRUE(ui()->m_pTextFieldForBackgroundColor->styleSheet().contains("background-color"));
    // A level change while muted sends silence.
    ui()->m_pMainSlider->setValue(-20);
    ASSERT_TRUE(settle());
    EXPECT_EQ(fraction(), 0);
    // The knob's press toggles it back.
    level->muteAll(false);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(ui()->m_pMuteAllButton->isChecked());
    // The level that comes back is the one set while muted, -20 or -10 dB, not the -40 from before
    // the mute.
    EXPECT_EQ(fraction(), FractionOf(-10.0f));
    EXPECT_FALSE(ui()->m_pTextFieldForBackgroundColor->styleSheet().contains("background-color"));
}

TEST_F(LevelWindowTest, TheKnobActsOnlyWhileTheWindowRuleLetsIt)
{
    // Both flags are captured by reference, so the test can change the rule's answer later without
    // setting the hooks again.
    bool ruleHolds = false;
    bool outlineAsked = false;
    KvtLevelHooks hooks;
    hooks.levelWindowRule = [&] { return ruleHolds; };
    // Notes the call and returns true in one expression.
    hooks.restoreOutlineSoloMute = [&](bool) { return outlineAsked = true; };
    level->setHooks(hooks);
    ui()->m_pMainSlider->setValue(-50);
    ASSERT_TRUE(settle());

    // Another window is current: a turn and a press change nothing.
    level->performActionForKnopRotation(+1);
    // Called directly, as the knob's press does, and so it is bound by the rule, unlike the click
    // on the button further down.
    level->muteAll(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ui()->m_pMainSlider->value(), -50);
    EXPECT_FALSE(ui()->m_pMuteAllButton->isChecked());
    EXPECT_EQ(fraction(), FractionOf(-25.0f));
    // The button itself always acts.
    QTest::mouseClick(ui()->m_pMuteAllButton, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(fraction(), 0);
    QTest::mouseClick(ui()->m_pMuteAllButton, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(outlineAsked); // the outline's solo or mute comes back on unmute
    EXPECT_EQ(fraction(), FractionOf(-25.0f));

    // From here on the same calls have an effect.
    ruleHolds = true;
    level->performActionForKnopRotation(+1);
    level->performActionForKnopRotation(+1);
    ASSERT_TRUE(settle());
    // Two turns of one step each: -50 + 2 = -48, which is -24 dB.
    EXPECT_EQ(ui()->m_pMainSlider->value(), -48);
    EXPECT_EQ(fraction(), FractionOf(-24.0f));
    // The slider stops at 0.
    level->moveMainSlider(+200);
    ASSERT_TRUE(settle());
    EXPECT_EQ(ui()->m_pMainSlider->value(), 0);
    EXPECT_EQ(fraction(), 0x7FFFFF);
}

TEST_F(LevelWindowTest, FaderOnlyWindowAndBackWithTheGrabs)
{
    level->showSetup(setupPath());
    ASSERT_TRUE(settle());
    // Qt counts a child widget as visible only while its window is shown, so the checks on the
    // buttons below need the window on screen.
    window->show();
    ASSERT_TRUE(kvt_testing::WaitUntil([&] { return window->isVisible(); }));
    ui()->m_pMainSlider->setValue(-60);
    ASSERT_TRUE(settle());
    EXPECT_EQ(window->size(), QSize(905, 592));
    EXPECT_EQ(window->windowTitle(), "Vartelo Kovanti - Studio A.kvt");
    GrabWindow(window.get(), "mainwindow_main");

    // Taken once the window is on screen, to show that the switch changes the size but not the
    // place.
    const QPoint origin = window->pos();
    QTest::mouseClick(ui()->m_pFaderOnlyButton, Qt::LeftButton);
    // Lets the events that the switch has queued run before size, place and title are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(KvtSystemLevel::faderBool());
    EXPECT_EQ(window->size(), QSize(205, 580));
    EXPECT_EQ(window->pos(), origin);
    EXPECT_EQ(window->windowTitle(), qtTrId("KVT"));
    EXPECT_TRUE(window->isFaderOnly());
    // The full window's controls must hide as well as the fader's twins appear, since both sets
    // belong to the same window.
    EXPECT_FALSE(ui()->m_pMuteAllButton->isVisible());
    EXPECT_FALSE(ui()->m_pNetworkStatusField->isVisible());
    EXPECT_FALSE(ui()->m_pByPassButton->isVisible());
    EXPECT_TRUE(ui()->m_pMuteAllFaderButton->isVisible());
    EXPECT_TRUE(ui()->m_pByPassFaderButton->isVisible());
    EXPECT_TRUE(ui()->m_pBackToMainButton->isVisible());
    GrabWindow(window.get(), "mainwindow_fader_only");

    // The fader twin mutes as the full window's button does.
    QTest::mouseClick(ui()->m_pMuteAllFaderButton, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(ui()->m_pMuteAllButton->isChecked());
    // The mute goes out to the loudspeakers too, not only to the other button.
    EXPECT_EQ(fraction(), 0);

    QTest::mouseClick(ui()->m_pBackToMainButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(KvtSystemLevel::faderBool());
    // Size, title and controls all return to what they were before the switch.
    EXPECT_EQ(window->size(), QSize(905, 592));
    EXPECT_EQ(window->windowTitle(), "Vartelo Kovanti - Studio A.kvt");
    EXPECT_TRUE(ui()->m_pMuteAllButton->isVisible());
    EXPECT_TRUE(ui()->m_pNetworkStatusField->isVisible());
    EXPECT_FALSE(ui()->m_pBackToMainButton->isVisible());
    EXPECT_FALSE(ui()->m_pMuteAllFaderButton->isVisible());
}

TEST_F(LevelWindowTest, TheDecibelDisplayFloatsAboveAndShowsTheLevel)
{
    level->showSetup(setupPath());
    ASSERT_TRUE(settle());
    ui()->m_pMainSlider->setValue(-60);
    ASSERT_TRUE(settle());
    CQuKdBDisplayPanel* panel = level->dBDisplayPanel();
    EXPECT_FALSE(panel->isVisible());
    // A click by the mouse rather than a call, so that the connection from the check box to the
    // panel is tested with it.
    QTest::mouseClick(ui()->m_pOptionaldBValueCheckBox, Qt::LeftButton);
    ASSERT_TRUE(kvt_testing::WaitUntil([&] { return panel->isVisible(); }));
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel->plainText(), "-30.0 dB");
    EXPECT_EQ(panel->setupName()->text(), "Studio A.kvt");
    ui()->m_pTransperencySlider->setValue(60);
    // The slider is in percent, and Qt keeps the opacity in whole steps of 1/255, so the value is
    // compared with a tolerance.
    EXPECT_NEAR(panel->windowOpacity(), 0.6, 0.01);
    GrabWindow(panel, "mainwindow_dB_display");
    ui()->m_pMainSlider->setValue(-140);
    ASSERT_TRUE(settle());
    // Silence shows as dashes, never as a number.
    EXPECT_EQ(panel->plainText(), "-- dB");
    GrabWindow(panel, "mainwindow_dB_display_muted");
    // Its own close box clears the check box.
    panel->close();
    // Otherwise the box would stay checked with no panel on screen, and the next click would only
    // clear it.
    EXPECT_FALSE(ui()->m_pOptionaldBValueCheckBox->isChecked());
}

} // namespace

int main(int argc, char** argv) { return kvt_testing::RunAppTests(argc, argv); }
