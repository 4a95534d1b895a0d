// The acoustic set-up of the main controller: the choice window (the acoustic-settings wizard or
// the room calibration through the computer's sound input or the interface's sound card), the SPL
// reference window, the recall of every online loudspeaker's stored settings and the ends of the
// channel-order window.
//
// The GUI thread never waits: every engine call is an EngineWorker job (in order, under
// EngineLock), every pause a timer step; a button pressed while a step is pending starts nothing.
// The recall's two engine steps and the pause between them are one job, so the engine is held
// across both.
#include "CQuKMainController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKAcousticSetupChoiceWindow.h"
#include "CQuKMainWindow.h"
#include "CQuKSPLReferenceWindow.h"
#include "CQuKSystemController.h"
#include "CQuKdBDisplayPanel.h"
#include "MainMenu.h"
#include "PasswordGate.h"
#include "Registry.h"
#include "SoundInputCheck.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>

namespace {

// Compared with the char that PCIF_Online returns, so it is the character '4' and not the number
// 4. A match is passed to showBox as true.
constexpr char kSoundCardInterface = '4'; // the interface type with a sound card of its own
// soundCardStep counts half blinks, so 5 means steps 0 to 9: even steps show the text, odd steps
// empty it, and step 10 goes on to the input check.
constexpr int kSoundCardBlinks = 5; // the progress text shown and emptied this many times
constexpr int kMuted = -140;

// The cast gives null when there is no shared controller or it is of another type, so callers test
// the result. It is looked up again after engine jobs rather than kept, or held in a QPointer,
// because the controller may go away in between.
CQuKSystemController* System() { return qobject_cast<CQuKSystemController*>(GetSharedSystemController()); }

// Size and position are set before show(), so the window does not appear in one place and then
// jump. show() alone does not bring an already visible window to the front, hence raise and
// activate.
void ShowInFront(QWidget* window)
{
    KvtSizeAndCentre(window);
    window->show();
    window->raise();
    window->activateWindow();
}

// Filled on the worker and read on the GUI thread once the job is done. The choice window asks
// all(), the SPL reference asks monitors(): with two subwoofers and nothing else, all() is 2 and
// monitors() is 0, so the first goes on and the second does not.
struct NodeCounts {
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    bool demo = false;
    bool protectedSetup = false;
    int all() const { return twoWays + threeWays + subwoofers; }
    int monitors() const { return twoWays + threeWays; }
};

// On the EngineWorker.
void ReadCounts(NodeCounts& counts)
{
    CEngineAPI::GetNumberOfNodes(counts.twoWays, counts.threeWays, counts.subwoofers);
    counts.demo = CEngineAPI::CheckDemo();
    counts.protectedSetup = CEngineAPI::PasswordSet();
}

} // namespace

// Builds both windows and ties their signals and the menu items to this controller. The windows
// have to come first: setAcousticWizardOpener reaches straight through m_pEndSetup.
void CQuKMainController::initAcoustic()
{
    m_pEndSetup = std::make_unique<CQuKAcousticSetupChoiceWindow>();
    m_pCalibrationWindow = std::make_unique<CQuKSPLReferenceWindow>();
    // The system controller's opener: group mode 255, then the calibration window of its slot.
    m_calibrationOpener = [](bool useInterfaceCard) {
        // Looked up when the opener runs, not captured here, so a controller created or replaced
        // later is the one used; with none the call does nothing.
        if (CQuKSystemController* system = System())
            system->TunevoSettings(useInterfaceCard);
    };
    // Row 0: the acoustic settings wizard, opened by the system controller.
    setAcousticWizardOpener([] {
        if (CQuKSystemController* system = System())
            system->acousticSettings();
    });
    CQuKAcousticSetupChoiceWindow* choice = m_pEndSetup.get();
    connect(choice, &CQuKAcousticSetupChoiceWindow::okClicked, this, &CQuKMainController::acousticOK);
    connect(choice, &CQuKAcousticSetupChoiceWindow::cancelClicked, this, &CQuKMainController::acousticNO);
    // Closing the window takes the same path as Cancel. Otherwise the main window would stay
    // closed and the loudspeakers would stay at the mute that acousticEnter sent.
    connect(choice, &CQuKAcousticSetupChoiceWindow::closeRequested, this, &CQuKMainController::acousticNO);
    connect(choice, &CQuKAcousticSetupChoiceWindow::helpClicked, this, [this] { KVTHelpForWindow(m_pEndSetup.get()); });
    CQuKSPLReferenceWindow* spl = m_pCalibrationWindow.get();
    connect(spl, &CQuKSPLReferenceWindow::textEdited, this, &CQuKMainController::dBSPL);
    connect(spl, &CQuKSPLReferenceWindow::counterChanged, this, &CQuKMainController::dBSPLCounter);
    connect(spl, &CQuKSPLReferenceWindow::testToggled, this, &CQuKMainController::testCalibration);
    connect(spl, &CQuKSPLReferenceWindow::findNextClicked, this, &CQuKMainController::FindNext);
    connect(spl, &CQuKSPLReferenceWindow::okClicked, this, &CQuKMainController::OKCalibration);
    connect(spl, &CQuKSPLReferenceWindow::cancelClicked, this, &CQuKMainController::cancelCalibration);

    // The choice window's calibration rows are served by the calibration window, its first row by
    // the acoustic settings wizard; the channel order comes with its window.
    m_menu->setHandler(MenuItem::AcousticSetup, [this] { acousticSetup(); });
    m_menu->setHandler(MenuItem::SPLReference, [this] { calibratedBSPL(); });
    m_menu->setHandler(MenuItem::RecallSettings, [this] { RecallAcousticSettingsfromAllOnlineLoudspeakers(); });
}

// An empty function is allowed and disables the calibration rows, since an empty std::function
// converts to false. acousticStart tests the opener again before it uses it. Needs the choice
// window, so call it after initAcoustic.
void CQuKMainController::setCalibrationOpener(std::function<void(bool useInterfaceCard)> open)
{
    m_calibrationOpener = std::move(open);
    m_pEndSetup->setCalibrationRowsEnabled(static_cast<bool>(m_calibrationOpener));
}

// Does for row 0 what setCalibrationOpener does for the calibration rows, with the same need for
// an existing choice window.
void CQuKMainController::setAcousticWizardOpener(std::function<void()> open)
{
    m_acousticWizardOpener = std::move(open);
    m_pEndSetup->setWizardRowEnabled(static_cast<bool>(m_acousticWizardOpener));
}

// The null test lets this be asked before initAcoustic has made the window.
bool CQuKMainController::isAcousticWindow() const { return m_pEndSetup && m_pEndSetup->isVisible(); }

// ---- The choice window --------------------------------------------------------------------------

void CQuKMainController::acousticSetup()
{
    if (m_acousticBusy || isAcousticWindow() || System() == nullptr)
        return;
    // Set before the pause starts, so a second menu choice during the timer step or the engine job
    // is dropped by the test above.
    m_acousticBusy = true;
    after(m_acousticStepMs, [this] {
        // Shared pointers, because this function has returned long before the job runs: the worker
        // part writes the values and the GUI part reads them afterwards.
        auto type = std::make_shared<char>(0);
        auto counts = std::make_shared<NodeCounts>();
        engine(
            [type, counts] {
                *type = CEngineAPI::PCIF_Online();
                ReadCounts(*counts);
            },
            [this, type, counts] {
                m_demoMode = counts->demo;
                m_pEndSetup->showBox(*type == kSoundCardInterface);
                // Without a password the busy flag stays set and passes straight to acousticEnter,
                // which releases it at its end.
                if (!counts->protectedSetup) {
                    acousticEnter(*type);
                    return;
                }
                // Released before the prompt, because nothing here is called back if the password
                // is not given; a flag left set would block the menu item from then on.
                // acousticEnter sets it again.
                m_acousticBusy = false;
                if (System() != nullptr)
                    askPassword(GateAction::AcousticSetup, [this, t = *type] { acousticEnter(t); });
            });
    });
}

// Mutes the loudspeakers, puts the main window away and shows the choice window, in two engine
// jobs with GUI work after each. The QPointer turns null if the system controller is destroyed
// while a job runs; each continuation then frees the busy flag and stops.
void CQuKMainController::acousticEnter(char interfaceType)
{
    QPointer<CQuKSystemController> system(System());
    if (!system) {
        m_acousticBusy = false;
        return;
    }
    m_acousticBusy = true;
    m_pEndSetup->showBox(interfaceType == kSoundCardInterface);
    // The main level window stops being the system controller's window first, so that the status
    // worker no longer re-sends the slider's level over the mute below.
    system->setWindow(nullptr);
    engine(
        [] {
            CEngineAPI::GroupMode(255, false, false, false);
            CEngineAPI::Change_Volume(kMuted);
        },
        [this, system] {
            if (!system) {
                m_acousticBusy = false;
                return;
            }
            system->level()->resetBypassAndDimButtons();
            // Started only after the buttons are reset. As jobs run in order, this group mode
            // follows any engine call the reset itself queued. In demo mode it is left out.
            engine(
                [] {
                    if (!CEngineAPI::CheckDemo())
                        CEngineAPI::GroupMode(255, false, false, false);
                },
                [this, system] {
                    m_acousticBusy = false;
                    if (!system)
                        return;
                    // Must be read before the main window and the panel are put away;
                    // acousticBackToMain uses it to decide whether the panel comes back.
                    isOptionaldBPanelShouldDisplay = system->level()->valueOfOptionaldBCheckbox() != 0;
                    system->closeMainWindow();
                    system->level()->dBDisplayPanel()->hide();
                    m_pEndSetup->initText()->clear();
                    m_pEndSetup->setBusy(false);
                    ShowInFront(m_pEndSetup.get());
                    m_menu->validate();
                    emit acousticChoiceShown();
                });
        });
}

// Checks that there is something to set up, mutes again and hands the chosen row to acousticStart.
// The busy flag stays set along the whole chain, so further presses of OK or Cancel do nothing
// until a step releases it.
void CQuKMainController::acousticOK()
{
    if (m_acousticBusy || !isAcousticWindow())
        return;
    m_acousticBusy = true;
    m_pEndSetup->setBusy(true);
    // Row and layout are taken at the press and passed on by value, so the later steps act on what
    // was chosen then.
    const int row = m_pEndSetup->selectedRow();
    const bool three = m_pEndSetup->threeOptions();
    auto counts = std::make_shared<NodeCounts>();
    engine([counts] { ReadCounts(*counts); },
           [this, counts, row, three] {
               m_demoMode = counts->demo;
               CQuKSystemController* system = System();
               // Demo mode goes on with no loudspeakers at all; otherwise one node of any kind is
               // enough. On refusal the window stays open and usable, with the alert on it.
               if ((counts->all() == 0 && !counts->demo) || system == nullptr) {
                   m_acousticBusy = false;
                   m_pEndSetup->setBusy(false);
                   QMessageBox* box = showAlert(m_pEndSetup.get(), {"Information_String", "No_Enough_Loudspeaker"}, {});
                   box->setIcon(QMessageBox::Information);
                   return;
               }
               system->level()->resetMuteButton();
               // The mute is sent after the mute button's reset, and acousticStart waits for it,
               // so the wizard or calibration begins with the level down.
               engine([] { CEngineAPI::Change_Volume(kMuted); }, [this, row, three] { acousticStart(row, three); });
           });
}

// Entered with the busy flag set, and each way out must see to it: row 0 and the fall-through
// clear it here, rows 1 and 2 leave it to checkSoundInput or to soundCardStep when the window has
// gone.
void CQuKMainController::acousticStart(int row, bool threeOptions)
{
    if (row == 0 && m_acousticWizardOpener) {
        m_acousticBusy = false;
        // The window is hidden still marked busy; acousticEnter clears that before it shows the
        // window again.
        m_pEndSetup->hide();
        m_acousticWizardOpener();
        return;
    }
    if (row == 1 && m_calibrationOpener) {
        // The interface's sound card off before the computer's input is looked for, whichever box
        // is shown: a sound-card try before may have left it on.
        engine([] { CEngineAPI::ToggleInterfaceSoundcard(false); },
               [this] { after(m_acousticStepMs / 2, [this] { checkSoundInput(false); }); });
        return;
    }
    // The row counts only when the window offers three options. The card is switched on, then one
    // pause and ten half blinks follow, so the input is looked for after eleven times
    // m_acousticStepMs.
    if (row == 2 && threeOptions && m_calibrationOpener) {
        engine([] { CEngineAPI::ToggleInterfaceSoundcard(true); },
               [this] { after(m_acousticStepMs, [this] { soundCardStep(0); }); });
        return;
    }
    // No row matched, or its opener is empty: nothing was started, so the window is given back to
    // the user.
    m_acousticBusy = false;
    m_pEndSetup->setBusy(false);
}

// One half blink per call, each starting the next through a timer so that the GUI thread stays
// free. The chain ends by itself if the window is no longer visible, and then has to free the busy
// flag.
void CQuKMainController::soundCardStep(int step)
{
    if (!isAcousticWindow()) {
        m_acousticBusy = false;
        return;
    }
    if (step >= 2 * kSoundCardBlinks) {
        checkSoundInput(true);
        return;
    }
    QLabel* text = m_pEndSetup->initText();
    if (step % 2 == 0)
        text->setText(qtTrId("AcousticChoice_Initializing"));
    else
        text->clear();
    // Paints the change at once instead of leaving it to the next paint event.
    text->repaint();
    after(m_acousticStepMs, [this, step] { soundCardStep(step + 1); });
}

// Last step of both calibration rows. The search for an input runs on the worker; the flag is
// cleared before the result is looked at, so after a failure another row can be tried at once.
void CQuKMainController::checkSoundInput(bool useInterfaceCard)
{
    auto present = std::make_shared<bool>(false);
    engine([present] { *present = KvtSoundInputPresent(); },
           [this, present, useInterfaceCard] {
               m_acousticBusy = false;
               m_pEndSetup->setBusy(false);
               if (!*present) {
                   // The window stays; on the sound-card path the card stays on.
                   QMessageBox* box = showAlert(m_pEndSetup.get(), {"Error_String", "NoWaveInDevice"}, {});
                   box->setIcon(QMessageBox::Critical);
                   emit soundInputChecked(false);
                   return;
               }
               // Hidden before the opener runs, so that the calibration window does not come up
               // beside the choice window.
               m_pEndSetup->hide();
               emit soundInputChecked(true);
               if (m_calibrationOpener)
                   m_calibrationOpener(useInterfaceCard);
           });
}

// Leaves the choice window for the main window. The interface's sound card is switched off first
// whichever row was tried, since a failed input check leaves it on.
void CQuKMainController::acousticNO()
{
    if (m_acousticBusy || !isAcousticWindow())
        return;
    m_acousticBusy = true;
    m_pEndSetup->setBusy(true);
    auto counts = std::make_shared<NodeCounts>();
    engine(
        [counts] {
            CEngineAPI::ToggleInterfaceSoundcard(false);
            ReadCounts(*counts);
        },
        [this, counts] {
            if (counts->all() != 0 || counts->demo) {
                acousticBackToMain(true);
                return;
            }
            // With no loudspeakers and no demo the return waits until the alert is closed. The
            // busy flag stays set meanwhile, so Cancel cannot start a second return under the
            // alert.
            QMessageBox* box =
                showAlert(m_pEndSetup.get(), {"Warning_String", "CouldNotFindAllLoudspeakers"}, [this](int) {
                    engine([] { CEngineAPI::ToggleInterfaceSoundcard(false); }, [this] { acousticBackToMain(true); });
                });
            box->setIcon(QMessageBox::Critical);
        });
}

// Common end of the Cancel paths: frees the flag, hides the choice window and brings the main
// window back. The flag is cleared before the null test, so a missing system controller cannot
// leave the menu item blocked.
void CQuKMainController::acousticBackToMain(bool sendLevel)
{
    m_acousticBusy = false;
    m_pEndSetup->hide();
    m_pEndSetup->setBusy(false);
    CQuKSystemController* system = System();
    if (system == nullptr)
        return;
    // A panel that was showing at entry simply comes back. The other flag is looked at only when
    // it was not, and is cleared once used so that it restores the panel a single time.
    if (isOptionaldBPanelShouldDisplay) {
        system->level()->setOptionaldBValueCheckBox(1);
    } else if (isdBCheckBoxShouldCheck) {
        // Put away by New (its wizard left again): back, showing 0.0 until the next level.
        isOptionaldBPanelShouldDisplay = true;
        system->level()->setdBValueInOptionalWindowWithValue(0.0F);
        system->level()->setOptionaldBValueCheckBox(1);
        isdBCheckBoxShouldCheck = false;
    }
    system->showMainWindow();
    // The entry muted the loudspeakers; the slider's level goes out again, as after the SPL window.
    if (sendLevel)
        system->level()->mainSliderAction();
    m_menu->validate();
    emit acousticDeclined();
}

// ---- The SPL reference window -------------------------------------------------------------------

void CQuKMainController::calibratedBSPL()
{
    // A second choice is ignored while the window is up or a step is running, as is one made
    // without a system controller.
    if (m_splBusy || m_pCalibrationWindow->isVisible() || System() == nullptr)
        return;
    m_splBusy = true;
    auto counts = std::make_shared<NodeCounts>();
    engine([counts] { ReadCounts(*counts); },
           [this, counts] {
               // Released here because the next lines may return or wait for a password; splStart
               // sets it again when it really begins.
               m_splBusy = false;
               m_demoMode = counts->demo;
               // Subwoofers alone do not count here: the menu item then ends without a message,
               // unless in demo mode.
               if (counts->monitors() == 0 && !counts->demo)
                   return;
               if (counts->protectedSetup)
                   askPassword(GateAction::SPLReference, [this, demo = counts->demo] { splStart(demo); });
               else
                   splStart(counts->demo);
           });
}

// Swaps the main window for the SPL window, then reads the stored reference level. The window is
// shown busy and the busy flag is held until splShowStored has finished the first search.
void CQuKMainController::splStart(bool demo)
{
    QPointer<CQuKSystemController> system(System());
    if (!system)
        return;
    m_splBusy = true;
    system->stopTimer();
    // The connection poll stands in for the system controller's status worker meanwhile.
    if (!demo)
        after(5, [this] {
            // The timer step can run only after this function has returned, so ShowInFront has
            // been reached by then; if the window has been closed again the poll is not started.
            if (m_pCalibrationWindow->isVisible()) {
                m_pTimer.setInterval(ScaledMs(500));
                m_pTimer.start();
            }
        });
    system->level()->resetMuteAndDimButtons();
    isOptionaldBPanelShouldDisplay = system->level()->valueOfOptionaldBCheckbox() != 0;
    system->closeMainWindow();
    system->level()->dBDisplayPanel()->hide();
    CQuKSPLReferenceWindow* window = m_pCalibrationWindow.get();
    window->testButton()->setChecked(false);
    window->setBusy(true);
    ShowInFront(window);
    m_menu->validate();
    // The same pair testCalibration sets with the test button off. It must stand before
    // splShowStored calls FindNext, which sends both values.
    Type_Bits = 4;
    Input_Bits = 0;
    auto level = std::make_shared<float>(0.0f);
    auto off = std::make_shared<bool>(false);
    engine(
        [level, off] {
            CEngineAPI::GroupMode(255, false, false, false);
            CEngineAPI::SetCurrentID(1); // the search starts before the first loudspeaker
            // With false the call fills level and off from the engine; dBSPL uses true to send
            // them.
            CEngineAPI::SPLCalibLevel(false, *level, *off);
        },
        [this, level, off] { splShowStored(*level, *off); });
}

void CQuKMainController::splShowStored(float level, bool displayOff)
{
    CQuKSPLReferenceWindow* window = m_pCalibrationWindow.get();
    window->showLevel(level);
    // The engine keeps an "off" flag while the button means "use", so the value is inverted here
    // and again in dBSPL.
    window->useButton()->setChecked(!displayOff);
    FindNext();
    // An empty job used as a marker: jobs run in order, so its second part runs only after the
    // search queued by FindNext is done. Only then are the buttons released.
    engine([] {},
           [this] {
               m_splBusy = false;
               m_pCalibrationWindow->setBusy(false);
               emit splReferenceShown();
           });
}

// Moves on to the next loudspeaker and sends it the present test signal setting. The two members
// are copied on the GUI thread, so the worker does not read them while testCalibration may change
// them.
void CQuKMainController::FindNext()
{
    const int type = Type_Bits, inputs = Input_Bits;
    engine(
        [type, inputs] {
            if (CEngineAPI::CheckDemo())
                return;
            CEngineAPI::GroupMode(255, false, false, false);
            CEngineAPI::FindNextLSForSPL(true);
            // GetCurrentID has to come after the search, which is what selects the loudspeaker the
            // signal is meant for.
            CEngineAPI::Send_Monitor_Test_Signal(CEngineAPI::GetCurrentID(), static_cast<char>(type),
                                                 static_cast<char>(inputs));
        },
        [this] { emit splStepDone(); });
}

// Applies the test button to the loudspeaker found last. The bits are stored too, so a following
// FindNext carries the same setting on to the next loudspeaker.
void CQuKMainController::testCalibration()
{
    Input_Bits = m_pCalibrationWindow->testButton()->isChecked() ? 3 : 0;
    Type_Bits = 4;
    const int inputs = Input_Bits;
    engine(
        [inputs] {
            const int current = CEngineAPI::GetCurrentID();
            // splStart sets the ID to 1 before the search, so 1 or less means that no loudspeaker
            // has been found yet and there is nothing to test.
            if (current <= 1 || CEngineAPI::CheckDemo())
                return;
            // Muted while the signal is switched, so that the change itself is not heard at the
            // level in use.
            CEngineAPI::Change_Volume(kMuted);
            CEngineAPI::Send_Monitor_Test_Signal(current, 4, static_cast<char>(inputs));
            CEngineAPI::Change_Volume(-50); // the test is heard at -50 on the level scale
        },
        [this] { emit splStepDone(); });
}

// Sends the typed level and the "use" state to the engine, reads both back and shows the level the
// engine then reports, which may differ from the one typed.
void CQuKMainController::dBSPL()
{
    CQuKSPLReferenceWindow* window = m_pCalibrationWindow.get();
    // Unreadable text keeps the level shown last, which is shown again.
    auto level = std::make_shared<float>(static_cast<float>(window->typedLevel()));
    auto off = std::make_shared<bool>(!window->useButton()->isChecked());
    window->showLevel(*level);
    engine(
        [level, off] {
            CEngineAPI::SPLCalibLevel(true, *level, *off);
            CEngineAPI::SPLCalibLevel(false, *level, *off);
        },
        [this, level] {
            m_pCalibrationWindow->showLevel(*level);
            emit splStepDone();
        });
}

// No engine call is made here; OKCalibration sends the level through dBSPL, which takes it from
// the window's text.
void CQuKMainController::dBSPLCounter() { m_pCalibrationWindow->showCounterInText(); }

// Switches the test off, sends the level, then writes the final state and closes. The jobs of
// testCalibration and dBSPL are queued first and so are finished before the ones below run. The
// busy flag is held until splCloseDown has ended.
void CQuKMainController::OKCalibration()
{
    CQuKSPLReferenceWindow* window = m_pCalibrationWindow.get();
    if (m_splBusy || !window->isVisible())
        return;
    m_splBusy = true;
    window->setBusy(true);
    window->testButton()->setChecked(false);
    testCalibration();
    dBSPL();
    if (window->useButton()->isChecked()) {
        auto level = std::make_shared<float>(static_cast<float>(window->typedLevel()));
        engine(
            [level] {
                bool off = false;
                CEngineAPI::SPLCalibLevel(true, *level, off);
            },
            [this] { splCloseDown(false); });
        return;
    }
    // While this is set, a recall cannot be started from the menu. It is cleared as soon as the
    // alert is answered.
    m_bIsDialogDisplayed = true;
    QMessageBox* box = showAlert(window, {"Information_String", "ReferenceLevelDisabled"}, [this](int) {
        m_bIsDialogDisplayed = false;
        engine(
            [] {
                // A disabled reference is written as level 0.0 with the off flag set, whatever the
                // text field says.
                float level = 0.0f;
                bool off = true;
                CEngineAPI::SPLCalibLevel(true, level, off);
            },
            [this] { splCloseDown(false); });
    });
    box->setIcon(QMessageBox::Information);
}

void CQuKMainController::cancelCalibration()
{
    if (m_splBusy || !m_pCalibrationWindow->isVisible())
        return;
    m_splBusy = true;
    m_pCalibrationWindow->setBusy(true);
    splCloseDown(true);
}

// Shared end of OK and Cancel, entered with m_splBusy set. OK saves the file and later sends the
// slider's level again; Cancel mutes and afterwards updates the groups instead.
void CQuKMainController::splCloseDown(bool cancelled)
{
    engine(
        [cancelled] {
            CEngineAPI::FindNextLSForSPL(false); // test signal and attention off
            CEngineAPI::RW_History_List(false);
            if (cancelled)
                CEngineAPI::Change_Volume(kMuted);
        },
        [this, cancelled] {
            QPointer<CQuKSystemController> system(System());
            if (system && !cancelled)
                system->saveFile();
            m_pCalibrationWindow->hide();
            // The reverse of splStart: the connection poll stops before the system controller's
            // own timer starts, so the two do not run side by side.
            m_pTimer.stop();
            if (system)
                system->startTimerNoWindow();
            // The busy flag is kept through this pause, so the menu cannot open the window again
            // before the main window is back. The controller may have gone by then and is tested
            // once more.
            after(500, [this, system, cancelled] {
                m_splBusy = false;
                if (system) {
                    if (cancelled)
                        system->Update_Groups_LastExpanded();
                    else
                        system->level()->mainSliderAction();
                    if (isOptionaldBPanelShouldDisplay)
                        system->level()->setOptionaldBValueCheckBox(1);
                    system->showMainWindow();
                }
                m_menu->validate();
                emit splReferenceClosed();
            });
        });
}

// ---- Recall -------------------------------------------------------------------------------------

void CQuKMainController::RecallAcousticSettingsfromAllOnlineLoudspeakers()
{
    // m_bIsDialogDisplayed covers the whole recall, from the question to the closing of the result
    // box, so a second recall cannot start in between.
    if (System() == nullptr || m_bIsDialogDisplayed)
        return;
    gated(GateAction::Recall, [this] { recallAsk(); });
}

void CQuKMainController::recallAsk()
{
    // Tested again, because the gate may have held the request for some time since the menu
    // choice.
    CQuKSystemController* system = System();
    if (system == nullptr)
        return;
    m_bIsDialogDisplayed = true;
    auto onNetwork = std::make_shared<bool>(false);
    engine([onNetwork] { *onNetwork = CEngineAPI::CheckSerials(true, 0); },
           [this, onNetwork] {
               CQuKSystemController* system = System();
               if (system == nullptr) {
                   m_bIsDialogDisplayed = false;
                   return;
               }
               // No record of the setup on the network: a sheet on the main window; else a panel.
               QWidget* on = *onNetwork ? nullptr : system->getMainWindow();
               const char* key = *onNetwork ? "RecallAcousticSettings" : "RecallAcousticSettings2";
               showAlert(on, {"Confirm_String", key, "OK_String", "Cancel_String"}, [this](int answer) {
                   // Only answer 1 starts the recall, and the dialog flag then stays set for
                   // recallRun to clear. Any other answer clears it here.
                   if (answer == 1) {
                       recallRun();
                       return;
                   }
                   m_bIsDialogDisplayed = false;
                   validateOpenRecent();
               });
           });
}

// Recalls the stored settings and reports the offset and delay that came back. Every way out has
// to clear m_bIsDialogDisplayed, or later recalls would be refused.
void CQuKMainController::recallRun()
{
    struct Recalled {
        float offset = 0.0f;
        int delay = 0;
    };
    auto recalled = std::make_shared<Recalled>();
    engine(
        [recalled] {
            CEngineAPI::ReadSettings(255); // every loudspeaker recalls its stored settings
            // This pause blocks the worker and not the GUI thread. Split into two jobs, it would
            // let another engine call in between the two steps.
            PauseMs(100);
            CEngineAPI::RecallAllSettings(recalled->offset, recalled->delay, 0);
        },
        [this, recalled] {
            QPointer<CQuKSystemController> system(System());
            if (!system) {
                m_bIsDialogDisplayed = false;
                return;
            }
            system->resetMuteSolo();
            system->Update_Groups_LastExpanded();
            QMessageBox* box =
                showAlert(system->getMainWindow(), {"Information_String", "RecallAcousticSettingsDone"}, [this](int) {
                    m_bIsDialogDisplayed = false;
                    validateOpenRecent();
                });
            box->setIcon(QMessageBox::Information);
            // The alert does not block, so its text can still be set after showAlert has returned.
            // An offset of -1.5 and a delay of 20 read as "[-1.5 db]" and "[20 ms]".
            box->setInformativeText(
                QString::asprintf("Level sensitivity offset was [%.1f db] and Video Delay Compensation [%d ms].",
                                  static_cast<double>(recalled->offset), recalled->delay));
            system->UpdateVideoDelay(recalled->delay);
            emit recallShown(recalled->offset, recalled->delay);
        });
}

// ---- Channel order ------------------------------------------------------------------------------

void CQuKMainController::setChannelOrderWindow(QWidget* window, std::function<void()> start)
{
    m_pCableWindow = window;
    m_channelOrderStart = std::move(start);
    if (window != nullptr)
        m_menu->setHandler(MenuItem::ChannelOrder, [this] { changeChannelOrder(); });
}

void CQuKMainController::changeChannelOrder()
{
    if (!m_pCableWindow || m_pCableWindow->isVisible() || System() == nullptr)
        return;
    // Kept as a lambda because two paths end in it: directly without a password, or after the
    // prompt and the level change. Both take time, so controller and window are tested again
    // inside.
    auto open = [this] {
        QPointer<CQuKSystemController> system(System());
        if (!system || !m_pCableWindow)
            return;
        system->resetMuteSolo();
        system->Update_Groups_LastExpanded();
        // Runs before the window is shown, so that its content is prepared when it appears.
        if (m_channelOrderStart)
            m_channelOrderStart();
        mPasswordwindowopen = true;
        m_pCableWindow->setWindowModality(Qt::ApplicationModal);
        ShowInFront(m_pCableWindow);
        system->refreshSnapshot(); // the status cycle re-sends the level while the window is up
        m_menu->validate();
    };
    auto protectedSetup = std::make_shared<bool>(false);
    engine([protectedSetup] { *protectedSetup = CEngineAPI::PasswordSet(); },
           [this, protectedSetup, open] {
               if (!*protectedSetup) {
                   open();
                   return;
               }
               // On this path the level goes down to -100 first, and the window opens only when
               // that job is done.
               askPassword(GateAction::ChannelOrder,
                           [this, open] { engine([] { CEngineAPI::Change_Volume(-100); }, open); });
           });
}

void CQuKMainController::cableOK() { closeChannelOrder(true); }

void CQuKMainController::cableCancel() { closeChannelOrder(false); }

// Ends the channel-order window for both buttons. The engine settles the order first; only then is
// the window hidden and the snapshot refreshed, so the main window is updated from the final
// order.
void CQuKMainController::closeChannelOrder(bool keep)
{
    engine(
        [keep] {
            // Kept: the engine keeps the edited order and marks the setup changed; else it puts
            // back the order as it stood when the window listed it.
            CEngineAPI::ChannelOrderSave(keep);
            CEngineAPI::CheckChannelOrderForClosing();
        },
        [this, keep] {
            // Cleared before refreshSnapshot, just as changeChannelOrder sets it before its own
            // refresh.
            mPasswordwindowopen = false;
            if (m_pCableWindow)
                m_pCableWindow->hide();
            if (CQuKSystemController* system = System()) {
                system->refreshSnapshot();
                system->Update_Groups_LastExpanded();
                // Only a kept order is marked on the system controller; a cancelled one leaves
                // this mark alone.
                if (keep)
                    system->setNeedsDialog();
            }
            validateOpenRecent();
            m_menu->validate();
            emit channelOrderClosed();
        });
}
