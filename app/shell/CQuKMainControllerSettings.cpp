// The Setup menu's system-wide settings of the running setup: room profiles from "Profile.plist",
// the loudspeakers' standby timer and extra gain, and the knob settings window with the setup's
// "PowerMateSettings.plist". The menu's items are wired here, with the password windows.
//
// Files are read and written on the EngineWorker; what reaches every loudspeaker is one job of
// the system controller. The room profile and the knob settings are behind the password gate;
// the standby timer and the extra gain are not.
#include "CQuKMainController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKKnobSettingsWindow.h"
#include "CQuKPasswordWindowNew.h"
#include "CQuKPasswordWindowOld.h"
#include "CQuKSystemController.h"
#include "KnobSettings.h"
#include "MainMenu.h"
#include "PasswordGate.h"
#include "Registry.h"
#include "RoomProfiles.h"
#include "SupportFolder.h"
#include "SupportFolderRefresh.h"
#include "SystemLevel.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace {

// GetSetupDir takes a bare pointer and no length, so this size must never be smaller than what the
// engine may write.
constexpr std::size_t kPathSlot = 304;
constexpr int kStandbyNever = 255; // the loudspeakers' value for "never"

// Null while there is no system controller, or when the shared object is of another type. Callers
// test the result before they use it or ask the user anything.
CQuKSystemController* System() { return qobject_cast<CQuKSystemController*>(GetSharedSystemController()); }

// Position i holds the item of profile i + 1. Handlers, titles and marks all index this array, so
// its order must match the order of the profiles in RoomProfilesFile.
constexpr std::array<MenuItem, kRoomProfileCount> kProfileItems{
    MenuItem::Profile1, MenuItem::Profile2, MenuItem::Profile3, MenuItem::Profile4, MenuItem::Profile5};

// Reads from disk, so it is called from inside engine() jobs and not from the GUI thread. The file
// is read afresh on each call; nothing is cached here.
RoomProfilesFile ReadProfiles()
{
    return ReadRoomProfiles(CalibrationSupportFolder(), InstallationShareFolder() / "VAZo");
}

// The open setup's knob-settings folder, from the engine's setup folder; on the EngineWorker.
std::optional<std::filesystem::path> KnobFolder(const std::string& setupName)
{
    // The array starts zeroed and its last byte is set to NUL again after the call, so the folder
    // name ends within the slot whatever was written: at most 303 characters are used.
    std::array<char, kPathSlot> folder{};
    CEngineAPI::GetSetupDir(folder.data());
    folder.back() = '\0';
    return KnobSettingsFolder(folder.data(), setupName);
}

} // namespace

// Builds the gate and the three windows first, then wires their buttons and the menu items to this
// controller. m_menu must exist before this runs, because handlers are set on it and the title job
// at the end writes to its actions.
void CQuKMainController::initPasswordAndSettings()
{
    m_gate = std::make_unique<KvtPasswordGate>();
    m_pOldPassWindow = std::make_unique<CQuKPasswordWindowOld>();
    m_pNewPassWindow = std::make_unique<CQuKPasswordWindowNew>();
    m_pPowerMateConfigurationWindow = std::make_unique<CQuKKnobSettingsWindow>();
    connect(m_pOldPassWindow.get(), &CQuKPasswordWindowOld::okClicked, this, &CQuKMainController::oldPassOK);
    connect(m_pOldPassWindow.get(), &CQuKPasswordWindowOld::cancelClicked, this, &CQuKMainController::oldPassCancel);
    // The close box of the old-password window counts as Cancel, so closing it takes the same path
    // as the button.
    connect(m_pOldPassWindow.get(), &CQuKPasswordWindowOld::closeRequested, this, &CQuKMainController::oldPassCancel);
    connect(m_pNewPassWindow.get(), &CQuKPasswordWindowNew::okClicked, this, &CQuKMainController::newPassOK);
    connect(m_pNewPassWindow.get(), &CQuKPasswordWindowNew::cancelClicked, this, &CQuKMainController::newPassCancel);
    CQuKKnobSettingsWindow* knob = m_pPowerMateConfigurationWindow.get();
    connect(knob, &CQuKKnobSettingsWindow::okClicked, this, &CQuKMainController::powerMateConfigurationOK);
    connect(knob, &CQuKKnobSettingsWindow::cancelClicked, this, &CQuKMainController::powerMateConfigurationCancel);

    m_menu->setHandler(MenuItem::SystemSetup, [this] { KVTSystemSetup(); });
    m_menu->setHandler(MenuItem::StartUpLevel, [this] { setKVTStartUpLevel(); });
    m_menu->setHandler(MenuItem::SetPassword, [this] { setPassword(); });
    m_menu->setHandler(MenuItem::RemovePassword, [this] { removePassword(); });
    // The loop index counts from 0 but profiles count from 1, because 0 means "no profile" in
    // m_profileInUse. The first item therefore calls setRoomProfile1(1). The index is captured by
    // value, as the loop is long over when the item is chosen.
    for (int i = 0; i < kRoomProfileCount; ++i)
        m_menu->setHandler(kProfileItems[static_cast<std::size_t>(i)], [this, i] { setRoomProfile1(i + 1); });
    m_menu->setHandler(MenuItem::ProfileOff, [this] { removeRoomProfile(); });
    // The numbers are minutes, apart from kStandbyNever, which travels through the same int
    // parameter to setVyloTimer.
    const std::array<std::pair<MenuItem, int>, 6> standby{{{MenuItem::SleepNever, kStandbyNever},
                                                           {MenuItem::SleepHalfHour, 30},
                                                           {MenuItem::SleepOneHour, 60},
                                                           {MenuItem::SleepTwoHour, 120},
                                                           {MenuItem::SleepThreeHour, 180},
                                                           {MenuItem::SleepFourHour, 240}}};
    // The init-capture makes an ordinary int copy of the structured binding, which C++17 does not
    // let a lambda capture by its plain name.
    for (const auto& [item, minutes] : standby)
        m_menu->setHandler(item, [this, minutes = minutes] { setVyloTimer(minutes); });
    const std::array<std::pair<MenuItem, int>, 4> gains{{{MenuItem::ExtraGain0, 0},
                                                         {MenuItem::ExtraGain6, 6},
                                                         {MenuItem::ExtraGain12, 12},
                                                         {MenuItem::ExtraGain18, 18}}};
    for (const auto& [item, dB] : gains)
        m_menu->setHandler(item, [this, dB = dB] { setExtraGain(dB); });
    m_menu->setHandler(MenuItem::KnobSettings, [this] { configurePowerMateControls(); });

    // The profile items' titles, from the per-user file when it is there.
    auto file = std::make_shared<RoomProfilesFile>();
    // The first function fills the shared object on the worker and the second shows it afterwards.
    // The shared_ptr keeps the object alive between the two, when this method has already
    // returned.
    engine([file] { *file = ReadProfiles(); }, [this, file] { showProfileTitles(*file); });
    // A loaded setup brings its knob settings, its room profile and the standby items with it.
    connect(this, &CQuKMainController::setupLoaded, this, [this] { afterSetupLoaded(); });
}

// Runs after each setupLoaded and also through setPowerMateKnobControls. One worker job collects
// everything the new setup brings, then the GUI side takes it over in one go, so marks, titles and
// knob flags change together.
void CQuKMainController::afterSetupLoaded()
{
    struct Loaded {
        KnobSettings knob;
        int tilt = 0;
        bool vylo = false;
        RoomProfilesFile profiles;
    };
    auto loaded = std::make_shared<Loaded>();
    // Taken before the job starts: the worker gets its own copy of the name and does not touch the
    // controller.
    const std::string name = GetSetupName().toStdString();
    engine(
        [loaded, name] {
            // When the setup name gives no folder, loaded->knob keeps its default values. These
            // still replace the flags further down, so the previous setup's knob settings do not
            // carry over.
            if (const std::optional<std::filesystem::path> folder = KnobFolder(name))
                loaded->knob = ReadKnobSettings(*folder);
            // tilt starts at 0, which reads as "no profile" should the engine leave it unchanged.
            CEngineAPI::GetHFTilt(loaded->tilt);
            loaded->vylo = CEngineAPI::getVyloEnabledMonitorsExists();
            loaded->profiles = ReadProfiles();
        },
        [this, loaded] {
            // The three members must be set before handKnobFlags(), which passes on whatever they
            // hold at that moment.
            isPMKLevelChecked = loaded->knob.levelDisabled;
            isPMKMuteChecked = loaded->knob.muteDisabled;
            isPMKBypassChecked = loaded->knob.bypassDisabled;
            handKnobFlags();
            // Only 1 to kRoomProfileCount names a profile; anything else becomes 0. A tilt of 3
            // gives 3, while 0 or -1 gives 0. showProfileMarks() relies on this value, so it is
            // called after it.
            m_profileInUse = loaded->tilt >= 1 && loaded->tilt <= kRoomProfileCount ? loaded->tilt : 0;
            showProfileTitles(loaded->profiles);
            showProfileMarks();
            m_vyloEnabled = loaded->vylo;
            m_menu->validate();
            emit setupSettingsShown();
        });
}

// ---- Room profiles ------------------------------------------------------------------------------

void CQuKMainController::showProfileTitles(const RoomProfilesFile& file)
{
    // Each item falls back on its own: in a file that was found, a profile without a name still
    // gets the translated title, Menu_Profile1 for i = 0. A name such as "Hall & Stage" is set as
    // "Hall && Stage", which the menu shows with a single '&'.
    for (int i = 0; i < kRoomProfileCount; ++i) {
        QAction* item = m_menu->action(kProfileItems[static_cast<std::size_t>(i)]);
        const std::string& name = file.profiles[static_cast<std::size_t>(i)].name;
        // The file's text as it stands: an '&' is no mnemonic.
        item->setText(file.found && !name.empty()
                          ? QString::fromStdString(name).replace(QLatin1Char('&'), QLatin1String("&&"))
                          : qtTrId(QStringLiteral("Menu_Profile%1").arg(i + 1).toLatin1().constData()));
    }
}

void CQuKMainController::showProfileMarks()
{
    // At most one item is marked. With m_profileInUse at 2, only i = 1 matches; with 0 none does,
    // and the parent item loses its mark as well.
    for (int i = 0; i < kRoomProfileCount; ++i)
        m_menu->action(kProfileItems[static_cast<std::size_t>(i)])->setChecked(m_profileInUse == i + 1);
    m_menu->action(MenuItem::ProfileMain)->setChecked(m_profileInUse != 0);
}

// The path runs from the menu through a worker read, the password gate if the setup is protected,
// and the confirmation to the send. The number is checked first because it later indexes the
// profiles as number - 1.
void CQuKMainController::setRoomProfile1(int number)
{
    showProfileMarks(); // a chosen item shows its mark only once the profile is sent
    if (number < 1 || number > kRoomProfileCount || System() == nullptr)
        return;
    // The file is read again for each choice, so changes made to it since the setup was loaded
    // count. The password state is fetched in the same job, which saves a second trip to the
    // worker.
    struct Read {
        RoomProfilesFile file;
        bool protectedSetup = false;
    };
    auto read = std::make_shared<Read>();
    engine(
        [read] {
            read->file = ReadProfiles();
            read->protectedSetup = CEngineAPI::PasswordSet();
        },
        [this, read, number] {
            showProfileTitles(read->file);
            // A copy, since the gate and the confirmation may use it long after this function and
            // its read result are gone.
            const RoomProfile profile = read->file.profiles[static_cast<std::size_t>(number - 1)];
            if (!read->file.found || !profile.usable) {
                // As without a file: nothing is asked and nothing sent.
                std::fprintf(stderr, "KVT: room profile %d cannot be used; nothing was sent\n", number);
                emit roomProfileDone(false);
                return;
            }
            // The chosen profile goes through the gate with its number and its shelves.
            auto apply = [this, number, profile] { confirmRoomProfile(number, profile); };
            // Both branches end in the same function; the gate only delays it until the password
            // has been given.
            if (read->protectedSetup)
                askPassword(GateAction::SetProfile, apply);
            else
                apply();
        });
}

void CQuKMainController::confirmRoomProfile(int number, const RoomProfile& profile)
{
    // Stays set from the question until the send has finished, or until the question is declined.
    // Every way out of the answer must clear it again.
    m_bIsDialogDisplayed = true;
    showAlert(nullptr, {"Confirm_String", "SetTilt", "OK_String", "Cancel_String"},
              [this, number, profile](int answer) {
                  // Looked up anew, because the answer comes later and the system controller may
                  // be gone by then. That case ends like a Cancel.
                  CQuKSystemController* system = System();
                  if (answer != 1 || system == nullptr) {
                      m_bIsDialogDisplayed = false;
                      emit roomProfileDone(false);
                      return;
                  }
                  // The send finishes later still. The QPointer turns null if this controller is
                  // destroyed in the meantime, and the completion then does nothing.
                  QPointer<CQuKMainController> self(this);
                  system->sendRoomProfile(number, profile.f1, profile.g1, profile.f2, profile.g2, [self, number] {
                      if (!self)
                          return;
                      self->m_bIsDialogDisplayed = false;
                      // The number in use changes only here, after the send. A declined question
                      // therefore leaves the earlier profile's mark where it was.
                      self->m_profileInUse = number;
                      self->showProfileMarks();
                      self->showAlert(self->mainWindow(), {"Information_String", "Set2Tilt", "OK_String"}, {});
                      emit self->roomProfileDone(true);
                  });
              });
}

void CQuKMainController::removeRoomProfile()
{
    if (System() == nullptr)
        return;
    gated(GateAction::RemoveProfile, [this] { confirmRemoveRoomProfile(); });
}

void CQuKMainController::confirmRemoveRoomProfile()
{
    m_bIsDialogDisplayed = true;
    showAlert(nullptr, {"Confirm_String", "RemoveTilt", "OK_String", "Cancel_String"}, [this](int answer) {
        CQuKSystemController* system = System();
        if (answer != 1 || system == nullptr) {
            m_bIsDialogDisplayed = false;
            emit roomProfileDone(false);
            return;
        }
        const RoomProfile off; // 2000 Hz and 8000 Hz, no gain
        QPointer<CQuKMainController> self(this);
        // Removing is the same send as setting a profile, with number 0 and shelves without gain.
        // The 0 matches what m_profileInUse takes in the completion.
        system->sendRoomProfile(0, off.f1, off.g1, off.f2, off.g2, [self] {
            if (!self)
                return;
            self->m_bIsDialogDisplayed = false;
            self->m_profileInUse = 0;
            self->showProfileMarks();
            self->showAlert(self->mainWindow(), {"Information_String", "Remove2Tilt", "OK_String"}, {});
            emit self->roomProfileDone(true);
        });
    });
}

// ---- Standby timer and extra gain ---------------------------------------------------------------

void CQuKMainController::setVyloTimer(int minutes)
{
    // Checked before the flag below is raised: without a system controller no completion would
    // come to lower it again.
    CQuKSystemController* system = System();
    if (system == nullptr)
        return;
    // The menu is off until the result is on screen.
    m_bIsDialogDisplayed = true;
    QPointer<CQuKMainController> self(this);
    system->sendStandbyTimer(minutes, [self](int result) {
        if (!self)
            return;
        // The flag is lowered by the answer to this alert and not by the end of the send.
        // systemSettingShown is emitted as soon as the alert has been put up, so a listener may
        // still find the flag set.
        self->showAlert(self->mainWindow(),
                        {"Information_String", CQuKSystemController::StandbyResultKey(result), "OK_String"},
                        [self](int) {
                            if (self)
                                self->m_bIsDialogDisplayed = false;
                        });
        emit self->systemSettingShown();
    });
}

// Follows the same course as setVyloTimer, with the gain in dB (0, 6, 12 or 18 from the menu) and
// its own result texts.
void CQuKMainController::setExtraGain(int dB)
{
    CQuKSystemController* system = System();
    if (system == nullptr)
        return;
    m_bIsDialogDisplayed = true;
    QPointer<CQuKMainController> self(this);
    system->sendExtraGain(dB, [self](int result) {
        if (!self)
            return;
        self->showAlert(self->mainWindow(),
                        {"Information_String", CQuKSystemController::ExtraGainResultKey(result), "OK_String"},
                        [self](int) {
                            if (self)
                                self->m_bIsDialogDisplayed = false;
                        });
        emit self->systemSettingShown();
    });
}

// ---- Knob settings ------------------------------------------------------------------------------

void CQuKMainController::configurePowerMateControls()
{
    if (System() == nullptr)
        return;
    gated(GateAction::KnobSettings, [this] { showKnobWindow(); });
}

void CQuKMainController::showKnobWindow()
{
    CQuKKnobSettingsWindow* window = m_pPowerMateConfigurationWindow.get();
    // The boxes are filled from the flags in use every time the window opens, so ticks left behind
    // by a Cancel do not come back.
    window->levelBox()->setChecked(isPMKLevelChecked);
    window->muteBox()->setChecked(isPMKMuteChecked);
    window->bypassBox()->setChecked(isPMKBypassChecked);
    KvtSizeAndCentre(window);
    window->show();
    window->raise();
    window->activateWindow();
}

// The boxes are first copied into the members, then the flags are handed on, and only then is the
// file written. A failed write is reported but does not undo the flags.
void CQuKMainController::powerMateConfigurationOK()
{
    CQuKKnobSettingsWindow* window = m_pPowerMateConfigurationWindow.get();
    isPMKLevelChecked = window->levelBox()->isChecked();
    isPMKMuteChecked = window->muteBox()->isChecked();
    isPMKBypassChecked = window->bypassBox()->isChecked();
    window->closeNow();
    // In use at once, stored or not.
    handKnobFlags();
    // A copy for the worker, so that the job does not read members the GUI thread may change
    // meanwhile.
    KnobSettings settings;
    settings.levelDisabled = isPMKLevelChecked;
    settings.muteDisabled = isPMKMuteChecked;
    settings.bypassDisabled = isPMKBypassChecked;
    const std::string name = GetSetupName().toStdString();
    auto why = std::make_shared<std::string>();
    auto stored = std::make_shared<bool>(false);
    engine(
        [settings, name, why, stored] {
            // Without a folder the job leaves early with stored still false and the reason in why,
            // so the GUI side handles it like a failed write.
            const std::optional<std::filesystem::path> folder = KnobFolder(name);
            if (!folder) {
                *why = "the setup name \"" + name + "\" makes no folder name";
                return;
            }
            *stored = WriteKnobSettings(*folder, settings, *why);
        },
        [this, why, stored] {
            if (!*stored) {
                QMessageBox* box = showAlert(mainWindow(), {"Error_String", "KnobSettingsNotSaved", "OK_String"}, {});
                box->setIcon(QMessageBox::Warning);
                box->setInformativeText(qtTrId("KnobSettingsNotSaved") + QStringLiteral("\n\n") +
                                        QString::fromStdString(*why));
            }
            // Emitted after success and failure alike, with the outcome as its argument.
            emit knobSettingsStored(*stored);
        });
}

// Nothing is read from the boxes, so the flags and the stored file stay as they are.
void CQuKMainController::powerMateConfigurationCancel() { m_pPowerMateConfigurationWindow->closeNow(); }

// Reloads more than the knob flags: the room profile, its titles and the standby state are read
// again too, and setupSettingsShown is emitted at the end.
void CQuKMainController::setPowerMateKnobControls() { afterSetupLoaded(); }

// Hands on the flags as they stand in memory, without reading the file.
void CQuKMainController::updatPMKConfigurationsInSystemController() { handKnobFlags(); }

// The members belong to the GUI side; these static setters are where their values cross over to
// the knob thread. Any change to the members has no effect there until this is called.
void CQuKMainController::handKnobFlags()
{
    // The knob thread reads them as atomics; mute, then level, then bypass.
    KvtSystemLevel::setMuteDisabledCheckbox(isPMKMuteChecked);
    KvtSystemLevel::setLevelDisabledCheckbox(isPMKLevelChecked);
    KvtSystemLevel::setBypassDisabledCheckbox(isPMKBypassChecked);
}
