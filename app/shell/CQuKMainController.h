// The main controller: one object for the life of the process. It owns the start-up windows (the
// launch window, the loudspeakers-online window, the first-launch window and the load list), runs
// the start sequence and the connection poll, answers close requests and Quit, enables menu items
// and opens the manual at the page of the front window.
//
// Everything here runs on the GUI thread and never waits on the engine: every engine call is a
// job of the EngineWorker (in order, under EngineLock), whose result comes back through the GUI
// inbox; the pauses between the start-up steps are timers on the application's time scale.
#pragma once

#include "WindowController.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQuKSplashWindow;
class CQuKSystemController;
class CQuKLoudSpeakerOnlineWindow;
class KvtMainMenu;
enum class GateAction;
class CQuKFirstLaunchWindow;
class CQuKLoadListWindow;
class QFileDialog;
struct AlertTexts;
class CQuKKnobSettingsWindow;
class CQuKAcousticSetupChoiceWindow;
class CQuKSPLReferenceWindow;
class CQuKPasswordWindowNew;
class CQuKPasswordWindowOld;
class KvtPasswordGate;
struct RoomProfile;
struct RoomProfilesFile;

// The connection poll's busy guard: non-zero while a poll is in flight.
extern std::atomic<int> gConnectionPollBusy;

class CQuKMainController : public KvtWindowController {
    Q_OBJECT
public:
    explicit CQuKMainController(QObject* parent = nullptr);
    ~CQuKMainController() override;

    // Every engine entry point that the start sequence and the poll call.
    static const std::vector<const char*>& EntryPointsCalled();

    // The start sequence of an ordinary launch. Returns at once; the steps follow on timers.
    void applicationDidFinishLaunching();
    // The start sequence of a launch by a setup document: false when the start had already run;
    // else true, and `done` runs once the sequence has ended (the caller then opens the document).
    bool loadBasics(std::function<void()> done = {});

    // One connection poll; returns at once (the poll is one EngineWorker job, at most one in flight).
    void handleTimer();

    // After a launch by document: the window an ordinary launch would show (setups are not opened
    // from documents in this build).
    void showStartWindow();

    void loudSpeakerOnlineNext();
    void launchWiindowCancel();
    void cancel(QWidget* window);
    void windowShouldClose(QWidget* window);
    void menuClose();
    void terminateKVT();
    // Brings KVT's window to the front (the remote control's "activateKVT" on the session bus).
    Q_SLOT void activateKVTWindow();
    // Whether the menu item with `tag` and `title` is enabled now.
    bool validateMenuItem(int tag, const QString& title) const;

    int getHelpPageForWindow(const QWidget* window) const override;
    int getHelpPageNumber(const QWidget* window) const;
    void KVTHelp();

    // The window the main controller shows now (launch, online, first launch, load list).
    QWidget* currentWindow() const { return m_currentWindow; }
    // The application's main window: the active window, else the current one.
    QWidget* mainWindow() const;
    CQuKSplashWindow* launchWindow() const { return m_pLaunchWindow.get(); }
    CQuKLoudSpeakerOnlineWindow* loudSpeakerOnlineWindow() const { return m_pLoudSpeakerOnline.get(); }
    CQuKFirstLaunchWindow* firstLaunchWindow() const { return m_pFirstLaunchWindow.get(); }
    CQuKLoadListWindow* loadListWindow() const { return m_pLoadListWindow.get(); }
    bool isPollTimerActive() const { return m_pTimer.isActive(); }
    bool panelOpen() const { return m_bPanelOpen; }

    // The one way out of the process: stops the poll, joins the EngineWorker (bounded), calls
    // Close_KVT when `closeEngine`, then ends the process with `status`.
    void exitKVT(bool closeEngine, int status);
    // How the process ends (default: the event loop returns `status` to main). Tests record it.
    static void SetExitHandler(std::function<void(int status)> handler);

    // ---- File menu: New, Open, Open Recent, the load list and loading ----
    // The ways a setup is loaded; one routine runs them all, told apart by a table.
    enum class LoadKind {
        List, // the load list's Load button or a double click
        Reload, // the open setup (or the selection field's) again, from the system window
        AfterWarning, // the load list's, after the warning that no loudspeaker answers
        Open, // File > Open, the remote control's file name
        Recent, // File > Open Recent
        Document, // a setup file given on the command line
    };
    KvtMainMenu* mainMenu() const { return m_menu.get(); }
    // The menu bar on `window` (the load list has one from the start; the main level window gets
    // its own when the system controller is made).
    void attachMenuBar(QWidget* window);
    // The one system controller, made when none exists yet, with its main window's menu bar.
    CQuKSystemController* ensureSystemController();

    void newFile();
    void openFile();
    // An Open Recent item; a quick compare leaves the recent list and its menu as they are.
    void openRecentFile(const QString& path, bool quickCompare);
    // The load list's Load (the selection field's setup).
    void loadSetupFromList();
    // Loads the setup at `path` (empty: the one in the selection field) as the system window's
    // reload does: the status worker stopped, the level muted, then the check passes.
    void loadSetup(const QString& path = {});
    // A setup file given to the application (the command line), after the start sequence.
    void loadSetupForfile(const QString& path);
    // The local notification "NotificationForMainController" {fileName, faderButtonClicked}:
    // taken only while the main level window is in front and nothing modal is up.
    void openKVTFile(const QString& fileName, bool faderButtonClicked);
    // Reloads the setup open before File > New (the setup wizard's cancel).
    void loadSetUpForNewCancel();
    // The setup wizard's start: what runWizard uses. Until one is set, New is disabled.
    void setWizardStarter(std::function<void()> start);
    void runWizard();

    void browse();
    void deleteHistoryItem();
    // The load list's Display: the content report of the selected setup. Until a report window
    // is set here, Display stays disabled.
    void setDisplayContentHook(std::function<void(const QString& path)> display);
    void displayContent();
    void showLoadWindow();
    // Rebuilds the load list and the Open Recent submenu from the engine's recent list (missing
    // files pruned, at most five removals per rebuild). Returns at once; listRebuilt follows.
    void updatedListBox();

    // The open setup's file name without folder and extension.
    QString GetSetupName() const;
    void SetSetupName(const QString& path);
    QString setupPath() const { return m_pFilePath; }
    QString selectionPath() const;
    bool WasFromNewMenu() const { return m_bWasNewMenuItemClicked; }
    void setQuickCompare(bool quickCompare) { m_bQuickCompare = quickCompare; }
    bool isQuickCompareFlag() const { return m_bQuickCompare; }
    bool isLoading() const { return m_loading; }
    // Cancels a panel or save-changes sheet of the File menu that is up.
    void endPanelIfThere();
    void validateOpenRecent();

    // ---- Saving (Save, Save As, EQ files) ----
    // File > Save: the open setup saved into its file (a protected setup only past its password).
    void saveDocument();
    // File > Save As: the save panel on the main level window; savePanelDidEnd saves.
    void saveDocumentAs();
    // The chosen path of Save As: the setup written there (nothing is removed first), the
    // calibration folder carried to the new name, the title and the recent list in step.
    void savePanelDidEnd(const QString& path);
    // The EQ file of the edited loudspeaker's kind (1 "eq1", 2 "eq2", 3 "eq3"): save or open panel.
    void saveEqFile(int kind);
    void loadSettings(int kind);
    void saveEQPanelDidEnd(int kind, const QString& path);
    // The file is checked (a regular file of the kind's size) before the engine reads it.
    void openEQPanelDidEnd(int kind, const QString& path);
    // For another window (through the system controller): `path` saved as the open setup.
    void setFileOpenForMain(const QString& path);
    // A question of another controller is up: menu items are off meanwhile.
    void setDialogDisplayed() { m_bIsDialogDisplayed = true; }
    void setDialogFalse() { m_bIsDialogDisplayed = false; }
    // The save or open panel up now, if any.
    QFileDialog* panel() const;

    // ---- Setup wizard (CQuKMainControllerWizard.cpp) ----
    // Sets the wizard's start for runWizard and enables New and the first-launch window's button.
    void installWizard();
    // The manual at the page of `window` (KVTHelp: the main window's page).
    void KVTHelpForWindow(QWidget* window);

signals:
    void saveAsFinished(bool saved);
    // An EQ file was written or read (true), or refused with an alert (false).
    void eqFileFinished(bool ok);
    // The engine has read an EQ file of `kind` into the edited loudspeaker's record.
    void eqFileRead(int kind);

private:
    // Close and Quit with the main level window up: its close handling (the save question) acts.
    // False when that window is not up.
    bool closeMainLevelWindow();
    // The menu's Save, Save As and EQ items (made by setupFileMenu).
    void setupSaveMenu();
    QFileDialog* openEqPanel(int kind, bool save);
    void eqFileAlert(const char* message, const QString& path, const QString& detail);
    // Save As to `path` once any password of the file there has been given; `keepPassword`: the
    // copy keeps the open setup's password state (it replaces a protected file).
    void saveAsChecked(const QString& path, const std::array<char, 304>& slot, bool existed, const QString& oldName,
                       const QString& newName, const QString& setupFolder, bool keepPassword);
    void saveAsTo(const QString& path, const std::array<char, 304>& slot, const QString& carryFrom,
                  const std::filesystem::path& setupFolder, bool keepPassword);

signals:
    // The start sequence has shown its window or its question.
    void startSequenceEnded();
    // A connection poll's result has reached the GUI thread.
    void pollFinished();
    // A load has put `path` on screen.
    void setupLoaded(const QString& path);
    // A load ended without loading `path` (missing, refused, unreadable).
    void loadRefused(const QString& path);
    // The load list and the Open Recent submenu show the engine's recent list.
    void listRebuilt();

private:
    void startSequence(bool byDocument, std::function<void()> done);
    void afterRefresh(bool wizardDone, const std::string& systemFolder);
    void interfaceFound();
    void progressStep(int value);
    void interfaceFoundEnd();
    void noInterface();
    void noInterfaceStep(int value);
    void demoAnswered(int answer);
    void showWizardDoneWindow(bool wizardDone);
    void finishStart();
    void stopOnBindingFailure(const char* key, const QString& detail);
    void pollThen(std::function<void()> next);
    void showCounts(int mains, int subs);
    void setCurrentWindow(QWidget* window, bool show);
    void cancelButtonSheetDidEnd(int answer);
    // Runs `job` on the EngineWorker; `then` gets its result on the GUI thread, unless the
    // controller is gone or quitting.
    void engine(std::function<void()> job, std::function<void()> then = {});
    // An alert of this controller (AlertSheet.h), closed when KVT exits or the controller goes.
    QMessageBox* showAlert(QWidget* window, const AlertTexts& texts, std::function<void(int)> done);
    void closeAlerts();
    // Runs `next` after `ms` milliseconds of the time scale, unless quitting.
    void after(int ms, std::function<void()> next);

    bool mPasswordwindowopen = false;
    bool mBFileLoaded = false;
    QTimer m_pTimer;
    bool m_bWindowCloseFlag = false;
    bool m_bWasNewMenuItemClicked = false;
    bool m_bIsDialogDisplayed = false;
    bool m_bPanelOpen = false;
    std::unique_ptr<CQuKSplashWindow> m_pLaunchWindow;
    std::unique_ptr<CQuKLoudSpeakerOnlineWindow> m_pLoudSpeakerOnline;
    std::unique_ptr<CQuKFirstLaunchWindow> m_pFirstLaunchWindow;
    std::unique_ptr<CQuKLoadListWindow> m_pLoadListWindow;
    QPointer<QWidget> m_currentWindow;

    bool m_byDocument = false;
    std::function<void()> m_documentDone;
    bool m_exiting = false;
    bool m_demo = false;
    bool m_startFailed = false;
    std::vector<QPointer<QMessageBox>> m_alerts;

    // ---- File menu ----
    struct LoadRun;
    void setupFileMenu();
    void startLoad(LoadKind kind, const QString& path, bool quickCompare);
    void loadStopStatus(std::shared_ptr<LoadRun> run);
    void loadRead(std::shared_ptr<LoadRun> run);
    void loadShow(std::shared_ptr<LoadRun> run);
    void loadFinish(std::shared_ptr<LoadRun> run);
    void loadRefuse(std::shared_ptr<LoadRun> run, const char* messageKey, const QString& detail = {});
    void selectionChanged();
    void promptOpenPanel();
    void askSaveChanges(std::function<void()> next, GateAction gate);
    void newRunWizard();
    // Saves the open setup before another is loaded over it; `next` runs only once it is saved.
    void saveOpenSetupBeforeLoad(std::function<void()> next);
    std::unique_ptr<KvtMainMenu> m_menu;
    std::shared_ptr<LoadRun> m_run; // the load under way
    QString m_pFilePath; // the open setup
    QStringList m_pListItems; // the load list's rows
    bool m_bQuickCompare = false;
    bool mainWindowShouldDispaly = true;
    bool m_loading = false;
    bool m_setupShown = false; // a setup has been on screen
    std::function<void()> m_wizardStarter;
    std::function<void(const QString&)> m_displayContent;
    QPointer<QWidget> m_pPanel;

    // ---- The setup report of the load list's Display (CQuKMainControllerReport.cpp) ----
    // The report window made and the load list's Display pointed at it (the constructor's).
    void installSetupReport();
    // The report of the setup at `path`: read into the engine with its loudspeakers as demo
    // nodes, the report built on the EngineWorker and shown once it is ready; the poll rests
    // meanwhile. A missing, damaged or empty file gets its sheet on the load list instead.
    void displaySetupReport(const QString& path);
    // The report window's OK (and close box): the engine reset, the load list back, the poll on.
    void contentWindowOK();
    void resumeListPoll();
    std::shared_ptr<class CQuKReportWindow> m_pDisplayContentWindow;
    bool m_reportBusy = false; // a report is being read or built
    // ---- Setup password, gated actions, room profiles, standby, extra gain, knob settings ----
    // (CQuKMainControllerPassword.cpp, CQuKMainControllerSettings.cpp)
public:
    // The gate: the old-password window asks for the password (checked on the EngineWorker, the
    // buttons off until the verdict); right: `onRight` runs; wrong or cancelled: as the gate
    // table says for `action` (`again` brings back the question that led here). With `otherFile`
    // the password is checked against that slot (another setup file's) instead of the open
    // setup's. False when another gate is pending.
    bool askPassword(GateAction action, std::function<void()> onRight, std::function<void()> again = {},
                     std::shared_ptr<const std::array<char, 256>> otherFile = {});
    // `helper` at once for a setup without a password, else behind the gate of `action`.
    void gated(GateAction action, std::function<void()> helper);
    const KvtPasswordGate& passwordGate() const { return *m_gate; }
    CQuKPasswordWindowOld* oldPasswordWindow() const { return m_pOldPassWindow.get(); }
    CQuKPasswordWindowNew* newPasswordWindow() const { return m_pNewPassWindow.get(); }
    CQuKKnobSettingsWindow* knobSettingsWindow() const { return m_pPowerMateConfigurationWindow.get(); }
    void setPassword();
    void removePassword();
    void setKVTStartUpLevel();
    void KVTSystemSetup();
    // Room profile `number` (1 to 5) from "Profile.plist"; switched off.
    void setRoomProfile1(int number);
    void removeRoomProfile();
    void setVyloTimer(int minutes);
    void setExtraGain(int dB);
    void configurePowerMateControls();
    void powerMateConfigurationOK();
    void powerMateConfigurationCancel();
    // The knob settings of the open setup read and handed to the system controller.
    void setPowerMateKnobControls();
    void updatPMKConfigurationsInSystemController();
    // The room profile the engine holds for the open setup (0: none).
    int roomProfileInUse() const { return m_profileInUse; }

signals:
    // A password set, changed or removed has been saved (true) or not (false).
    void passwordSaved(bool saved);
    // A room-profile action ended: sent to the loudspeakers (true) or not.
    void roomProfileDone(bool sent);
    // The standby or extra-gain result is on screen.
    void systemSettingShown();
    // The knob settings were stored (true) or could not be (false); the flags are in use anyway.
    void knobSettingsStored(bool stored);
    // What a load brings (knob settings, profile marks, the standby items) is on screen.
    void setupSettingsShown();

private:
    void initPasswordAndSettings();
    void oldPassOK();
    void oldPassCancel();
    void showGateEnd(const char* title, const char* message, bool critical, std::function<void()> then);
    void openNewPasswordWindow(bool change);
    void newPassOK();
    void newPassCancel();
    void savePasswordChange(const char* successKey);
    void afterSetupLoaded();
    void showProfileTitles(const RoomProfilesFile& file);
    void showProfileMarks();
    void confirmRoomProfile(int number, const RoomProfile& profile);
    void confirmRemoveRoomProfile();
    void showKnobWindow();
    void handKnobFlags();

    std::unique_ptr<KvtPasswordGate> m_gate;
    std::unique_ptr<CQuKPasswordWindowOld> m_pOldPassWindow;
    std::unique_ptr<CQuKPasswordWindowNew> m_pNewPassWindow;
    std::unique_ptr<CQuKKnobSettingsWindow> m_pPowerMateConfigurationWindow;
    std::shared_ptr<const std::array<char, 256>> m_gateSlot; // the other file's slot of a pending check
    bool m_passwordChecking = false;
    bool m_bChangeSystemPassword = false;
    int m_profileInUse = 0;
    bool m_vyloEnabled = false;
    bool isPMKLevelChecked = false, isPMKMuteChecked = false, isPMKBypassChecked = false;

    // ---- Acoustic set-up, SPL reference, recall and channel order (CQuKMainControllerAcoustic.cpp) ----
public:
    // The acoustic-setup choice window: after the entry's pause, behind the password gate, the
    // system muted and in group mode 255, the main level window closed.
    void acousticSetup();
    void acousticOK();
    void acousticNO();
    bool isAcousticWindow() const;
    CQuKAcousticSetupChoiceWindow* acousticChoiceWindow() const { return m_pEndSetup.get(); }
    // What opens the calibration window (the interface's sound card or the computer's input):
    // the calibration's own opener unless a test sets another.
    void setCalibrationOpener(std::function<void(bool useInterfaceCard)> open);
    // What opens the acoustic-settings wizard; until one is set, row 0 is disabled.
    void setAcousticWizardOpener(std::function<void()> open);
    // The sound-card sequence's step period (1 s by default), in the system's milliseconds.
    void setAcousticStepMs(int ms) { m_acousticStepMs = ms; }
    // The SPL reference window and its controls.
    void calibratedBSPL();
    void FindNext();
    void testCalibration();
    void dBSPL();
    void dBSPLCounter();
    void OKCalibration();
    void cancelCalibration();
    CQuKSPLReferenceWindow* splReferenceWindow() const { return m_pCalibrationWindow.get(); }
    // The stored settings of every online loudspeaker recalled into the setup.
    void RecallAcousticSettingsfromAllOnlineLoudspeakers();
    // The channel-order window: until one is set here, the menu item is disabled. `start` fills
    // the window from the setup (the channel controller's channelOrder:).
    void setChannelOrderWindow(QWidget* window, std::function<void()> start);
    QWidget* getChangeOrderWindow() const { return m_pCableWindow; }
    void changeChannelOrder();
    void cableOK();
    void cableCancel();

signals:
    // The choice window is on screen after the entry.
    void acousticChoiceShown();
    // The sound-input check found an input (true) or showed "NoWaveInDevice" (false).
    void soundInputChecked(bool present);
    // The choice window closed and the main level window is back (declined).
    void acousticDeclined();
    // The SPL window shows the stored reference and the first reference loudspeaker has its signal.
    void splReferenceShown();
    // An engine step of the SPL window has been sent.
    void splStepDone();
    // The SPL window closed and the main level window is back (OK or Cancel).
    void splReferenceClosed();
    // The recall's sheet is up with the offset and the delay.
    void recallShown(float offset, int delayMs);
    // The channel-order window's OK or Cancel has been handled by the engine.
    void channelOrderClosed();

private:
    void initAcoustic();
    void acousticEnter(char interfaceType);
    void acousticStart(int row, bool threeOptions);
    void soundCardStep(int step);
    void checkSoundInput(bool useInterfaceCard);
    void acousticBackToMain(bool sendLevel);
    void splStart(bool demo);
    void splShowStored(float level, bool displayOff);
    void splCloseDown(bool cancelled);
    void recallAsk();
    void recallRun();
    void closeChannelOrder(bool keep);

    std::unique_ptr<CQuKAcousticSetupChoiceWindow> m_pEndSetup;
    std::unique_ptr<CQuKSPLReferenceWindow> m_pCalibrationWindow;
    QPointer<QWidget> m_pCableWindow;
    std::function<void()> m_channelOrderStart;
    std::function<void(bool)> m_calibrationOpener;
    std::function<void()> m_acousticWizardOpener;
    int m_acousticStepMs = 1000;
    bool m_acousticBusy = false; // a step of the entry or of the sound-card sequence is pending
    bool m_splBusy = false; // the SPL window's start or close-down is under way
    bool m_demoMode = false; // the engine's demo flag as the last step read it
    // The floating dB panel was up when another window took the main window's place (New, the
    // acoustic set-up, the SPL reference): it comes back, its check box ticked, with the main window.
    bool isOptionaldBPanelShouldDisplay = false;
    bool isdBCheckBoxShouldCheck = false;
    // New: the dB panel remembered (and put away) before the wizard takes the main window's place.
    void rememberDBPanelForNew();
    int Type_Bits = 4;
    int Input_Bits = 0;

    // ---- Loudspeaker memory (CQuKMainControllerMemory.cpp) ----
    // Each asks first in a sheet on the main window (refused silently while it has a sheet); OK
    // hands the work to the system controller.
public:
    // The edited loudspeaker's settings into its memory.
    void StoreToNVRAM();
    // Every loudspeaker's settings, without the level and with the current level.
    void StoreAcousticToNVRAM();
    void StoreAcousticSettingsCurrentLevel();
    // The edited loudspeaker's stored settings read back into its acoustic window.
    void loadFromNVRAM();

signals:
    // A memory command's question is up.
    void memoryQuestionShown();

private:
    void initMemory();
    void storeAllAsk(bool levelIncluded);
    void threadTaskForRead();
    // Whether an item of tag 2 with `title` is enabled for the acoustic window of EQ kind `kind`
    // (0: none in front): an EQ item only of that kind.
    static bool acousticItemEnabled(int kind, const QString& title);
};
