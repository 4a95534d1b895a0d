// The system controller: one for the process, made by the first setup load (or wizard save) and
// reset and reused by every later one. It owns the main level window with its level controls
// (KvtSystemLevel), the status worker that watches the loudspeaker network while a setup is
// shown, the 0.25 s update timer, the alerts for a loudspeaker that goes while it is being edited,
// and the controller's side of sleep and wake. It lives in the registry's system slot.
//
// Everything here runs on the GUI thread. The status worker only calls the engine; its results
// come back through the GUI inbox, in cycle order, and are shown here (showStatusCycle). The
// engine calls of a setup coming on screen are one EngineWorker job.
#pragma once

#include "CQuKReplaceRemoveWindow.h"
#include "KnobPollThread.h"
#include "StatusWorker.h"
#include "WindowController.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CQuKEditSubWooferController;
class CQuKExitPasswordWindow;
class CQuKMainWindow;
class CQuKNode;
class CQuKOutlineView;
class CQuKSystemSetupWindow;
class GroupOutlineModel;
class KvtSystemLevel;
class QMessageBox;
class QModelIndex;
struct SetupLoudspeakerRow;

class CQuKSystemController : public KvtWindowController {
    Q_OBJECT
public:
    // init and the window's wiring (the registry slot among it). Use EnsureSystemController().
    explicit CQuKSystemController(QObject* parent = nullptr);
    ~CQuKSystemController() override; // the status thread joined (bounded), the timers stopped

    // ---- Putting a setup on screen (the creator: resetFlags, showMainWindow, updateWindow) -----
    void resetFlags();
    void showMainWindow();
    // Shows the engine's current setup, loaded from `path`, then starts the status thread and the
    // update timer. Returns at once: the engine's values arrive through EngineWorker, and
    // setupShown() is emitted once they are on screen and the status thread runs.
    void updateWindow(const QString& path);
    void closeMainWindow();

    // ---- The status thread and the timer -------------------------------------------------------
    // Run flag set and a status thread started. A running one is asked to end first and the new
    // one starts once it has been joined (the GUI thread does not wait for it).
    void startTimerNoWindow();
    // The "Thread" notification: a stopped status thread starts; a running one is told to end
    // and the update timer stops.
    void setThread();
    // Run flag cleared (the thread ends at its next check) and the update timer stopped.
    void stopTimer();
    // True while a status thread runs (set by the starter, cleared when the thread has ended).
    bool getMPThreadFlag() const;
    // stopTimer, then waits at most `bound` for the thread to end and joins it: what a load or
    // the quit routine does before it goes on. False, with a line on standard error, on time-out.
    bool stopStatusThread(std::chrono::milliseconds bound = std::chrono::milliseconds(2000));
    void stopUpdateTimer();
    bool updateTimerActive() const { return m_pTimer.isActive(); }

    // ---- Lost loudspeakers ----------------------------------------------------------------------
    // An alert owed to the input editing window: shown now (true) or none owed (false).
    bool ifLost();
    bool editLostOwed() const { return m_bEditLost.load(); }
    bool wooferLostOwed() const { return m_EditLostWoofer.load(); }
    bool loudLostOwed() const { return m_EditLostLoud.load(); }

    // ---- Sleep and wake (called by the sleep notifier on the GUI thread) ------------------------
    // The computer is about to sleep (the awake flag is already clear): lets a status cycle in
    // flight end, waiting at most about 1 s without blocking the GUI thread (the cycle is looked at
    // every few milliseconds), then calls whenQuiet, which releases the notifier's delay lock. A
    // wake before that forgets whenQuiet.
    void prepareForSleep(std::function<void()> whenQuiet);
    // The computer woke: the wake rules run from a 1 s single-shot timer (never a wait here).
    void resetAfterSleep();
    bool wakeTimerActive() const { return m_wakeTimer.isActive(); }
    // Whether the main controller's acoustic-setup choice window is up: the group timer and the
    // wake rules then send plain group mode to every loudspeaker.
    bool acousticChoiceUp() const;

    // ---- Windows --------------------------------------------------------------------------------
    CQuKMainWindow* getMainWindow() const { return m_pMainWindow.get(); }
    KvtSystemLevel* level() const { return m_pLevel; }
    // The window the user works in (the controller's own window).
    QWidget* window() const { return m_currentWindow.data(); }
    void setWindow(QWidget* window);
    QString fileToBeLoaded() const { return m_pFileToBeLoaded; }
    bool readPresetsFromFile() const { return m_bReadPresetsFromFile; }
    void setReadPresetsFromFile(bool fromFile) { m_bReadPresetsFromFile = fromFile; }

    int getHelpPageForWindow(const QWidget* window) const override;

    // The controller's status worker (tests look at it).
    const StatusWorker& statusWorker() const { return *m_worker; }

signals:
    // The values of updateWindow are on screen and the status thread runs.
    void setupShown();
    // A status cycle's results are on screen.
    void statusCycleShown(quint64 number);
    // The wake's rules have run (1 s after the wake).
    void wakeHandled();

private:
    struct LoadedValues;
    void showLoadedValues(const LoadedValues& values);
    void startStatusThread();
    void restartWhenEnded();
    void showStatusCycle(const StatusCycle& cycle);
    void newLoudspeakers(const StatusCycle& cycle);
    void lostLoudspeakers(const StatusCycle& cycle);
    void acousticLost(QWidget* window, std::atomic<bool>& owed, void (CQuKSystemController::*ended)(int));
    void inputLost();
    void lostToCalibration();
    void sheetDidEndSetCancelWoofer(int answer);
    void sheetDidEndSetCancelMonitor(int answer);
    void sheetDidEndSetCancelEditInput(int answer);
    void update_groups_timer();
    void checkSleepQuiet();
    void afterSleepWait();
    void wakeRules();
    void groupModeToAll();
    StatusWindow windowKind(const QWidget* window) const;
    QMessageBox* showLostAlert(QWidget* window, void (CQuKSystemController::*ended)(int));

    // Handlers of windows and controls that later parts of the application fill: until they
    // exist, these do nothing.
    void cancelWoofer()
    {
        if (m_subwooferHooks.cancelWoofer)
            m_subwooferHooks.cancelWoofer();
    }
    void cancelMonitor()
    {
        if (m_acousticHooks.cancelMonitor)
            m_acousticHooks.cancelMonitor();
    }
    // ---- File menu ----
    // The main controller's File menu: a panel or save-changes sheet of it cancelled; its Open
    // Recent items enabled or not for the window now in front.
    void endPanelIfThere();
    void validateOpenRecent();
    bool isAcousticWindowUp() const
    {
        return m_pLoudSpeakerMonitorWindow && window() == m_pLoudSpeakerMonitorWindow.data();
    }

public:
    // Whether the main controller's channel-order window is up (it is modal: then it is in front).
    bool channelOrderWindowUp() const;
    // What the status thread knows of the windows, taken again (also when a window of the main
    // controller comes or goes).
    void refreshSnapshot();

private:

    // ---- Outline ----------------------------------------------------------------------------
    // The group and channel outline of the main window (GroupOutline.cpp). A rebuild reads the
    // engine in one EngineWorker job and builds the tree on the GUI thread from what it read; the
    // outline operations asked for meanwhile run, in order, once that tree is shown. A solo, mute
    // or reset shows its states at once and sends its engine calls as one job.
public:
    // Who asks for a solo, mute or reset: the user's click on the selected row, the controller
    // itself (the states kept by channel are applied again), or nobody (the rows' states are sent
    // again as they stand).
    enum class OutlineSender { Click, Controller, None };
    // The tree rebuilt and its first group made the engine's active group.
    void Update_Groups();
    // The tree rebuilt with the group that was expanded selected again (made active while
    // m_bChangeActive is set).
    void Update_Groups_LastExpanded();
    void outlineViewSelectionDidChange();
    void soloViewClick(OutlineSender sender = OutlineSender::Controller);
    void muteViewClick(OutlineSender sender = OutlineSender::Controller);
    // Every solo and mute of the selected row's group cleared.
    void resetAll(OutlineSender sender = OutlineSender::Controller);
    void resetMuteSolo();
    // A node under the selected row; with none selected, a beep and nothing added.
    void addChilds(const QString& name, int type);
    // The tree emptied below its top row.
    void removeOutlineViewObjects();
    // The knob's group change: +1 the group above the selected one, -1 the group below it.
    void changeGroupUpDown(int direction);
    CQuKOutlineView* outlineView() const { return m_pGroupOutlineView; }
    GroupOutlineModel* outlineModel() const { return m_pOutlineModel; }
    // No rebuild, outline job or outline operation waiting.
    bool outlineSettled() const;

signals:
    // A rebuilt tree is on screen.
    void outlineRebuilt();

private:
    struct OutlineSnapshot;
    struct OutlineCall {
        bool on;
        int tag;
    };
    void setUpOutline();
    // What the public operations do once no rebuild is in flight (a click runs them at once).
    void outlineSelectionChanged();
    void soloNow(OutlineSender sender);
    void muteNow(OutlineSender sender);
    void resetNow(OutlineSender sender);
    // Runs `op` now, or once the rebuild in flight is on screen.
    void outlineOp(std::function<void()> op);
    void rebuildOutline(bool firstGroupActive, bool changeActive);
    void showOutlineSnapshot(const OutlineSnapshot& snapshot, bool firstGroupActive, int keptGroup, bool changeActive);
    void updateChannels(const OutlineSnapshot& snapshot, int groupIndex, CQuKNode* group);
    // A setup on screen starts with its first group selected.
    void selectFirstOutlineGroup();
    bool outlineShouldSelect(const QModelIndex& index);
    bool outlineShouldExpand(CQuKNode* item);
    void expandOutlineItem(CQuKNode* item);
    void selectOutlineNode(CQuKNode* item);
    CQuKNode* selectedOutlineNode() const;
    CQuKNode* outlineGroupOfSelection() const;
    CQuKNode* expandedOutlineGroup() const;
    int outlineGroupNumber(const CQuKNode* group) const;
    void redisplayOutline(const CQuKNode* group);
    // One EngineWorker job: `calls` (outside demo mode), the loudspeaker states, then the level
    // sent again.
    void sendOutlineCalls(std::vector<OutlineCall> calls, bool solo, bool any);
    // EngineWorker job whose `then` runs on the GUI thread while this controller exists.
    void outlineJob(std::function<void()> job, std::function<void()> then = {});
    void showBypassPossible(bool possible);
    bool restoreOutlineSoloMute(bool faderTwin);

    static constexpr int kOutlinePositions = 24; // channel rows a group shows at most
    CQuKOutlineView* m_pGroupOutlineView = nullptr; // in the main window's form
    GroupOutlineModel* m_pOutlineModel = nullptr; // a child of this controller
    CQuKNode* m_pPreviousItem = nullptr; // the group expanded last; reset with the tree
    std::map<int, uint8_t> m_pTheStates; // the solo or mute state last applied, by channel number
    int m_sTag = 0; // position in its group of the channel row selected last
    bool m_outlineRebuilding = false;
    std::deque<std::function<void()>> m_outlineWaiting;
    int m_outlineJobs = 0;

private:
    std::unique_ptr<CQuKMainWindow> m_pMainWindow;
    KvtSystemLevel* m_pLevel = nullptr; // a child of this controller
    // The windows later parts build (setup, acoustic, editing, replace/remove, report); none yet.
    QPointer<QWidget> m_pSystemSetupWindow, m_pLoudSpeakerMonitorWindow, m_pSubWooferMonitorWindow, m_pEditInputWindow,
        m_pReplaceRemoveWindow, m_pGroupEditWindow, m_pCableSingleEditWindow, m_pCableDualEditWindow,
        m_pDisplayContentWindow;
    QPointer<QWidget> m_currentWindow;

    std::unique_ptr<StatusWorker> m_worker;
    std::atomic<bool> m_pbRunThread{true};
    QTimer m_pTimer; // the 0.25 s update timer
    QTimer m_wakeTimer; // the 1 s wait after a wake
    QTimer m_sleepTimer; // looks at the status cycle while a sleep waits for it to end
    QElapsedTimer m_sleepAsked;
    std::function<void()> m_whenQuiet; // the sleep's next step, owed once the cycle has ended
    QTimer m_restartTimer; // a start waits for the thread before it to end
    bool m_restartOwed = false;
    bool m_restartWarned = false;
    QElapsedTimer m_restartAsked;
    int m_lastVideoDelayMs = 0;
    bool m_haveVideoDelay = false;

    // Flags the status results and the timer share (GUI thread now; atomic, as other threads of
    // later parts read them).
    std::atomic<bool> m_bUpdateGroupFlag{false};
    std::atomic<bool> m_bEditLost{false}, m_EditLostWoofer{false}, m_EditLostLoud{false};
    std::atomic<bool> mDialogPutUp{false};
    std::atomic<bool> m_bCloseSubOperation{false};
    bool m_pStartEdit = false;
    bool m_bChangeActive = true;
    int m_sMuteClicked = 1;
    int m_sSoloClicked = 1;
    unsigned serial_s = 0;
    QString m_pFileToBeLoaded;
    bool m_bReadPresetsFromFile = false;
    uint64_t m_loadSerial = 0; // the updateWindow whose values are awaited

    // The edit and state flags of the windows later parts build; resetFlags and init clear them.
    struct EditFlags {
        bool m_bChangeStateFlag = false, m_bSubQAction = false, m_bSliderThreadToStart = false, m_pAddGroupFlag = false,
             m_bMonitorQAction = false, m_pCopyGroupFlag = false, m_bRefreshButtons = false,
             m_bShouldAskForSave = false, m_bGainMonitorEdited = false, m_bStatupLevelSet = false,
             m_bShouldQuitThread = false, m_bQSliderAction = false, m_bSubwooferFieldFrequencyEdited = false,
             m_bSetNeedsDialog = false, m_bGroupCopyFlag = false, m_bEditedFieldsChanged = false,
             m_bEditGroupCancel = false, m_pChangeUI = false, m_bChangeVerticalAxis = false;
    } m_flags;

    // ---- Saving and closing ----
public:
    // The one save of the open setup: the three presets and, once the start-up level was asked
    // for, the main level go to the engine, which writes its copy; the copy is put in place over
    // the open setup's file (the path the engine returns) on the EngineWorker. `done` gets the
    // result on the GUI thread. On failure the old file stays as it was, save-needed stays set and
    // an error sheet shows on the main window.
    void saveFile(std::function<void(bool saved)> done = {});
    // The same save with `before` run first in its EngineWorker job (Save As points the engine at
    // the new file there) and `afterSaved` after a successful copy, in that job too.
    void saveFileWith(std::function<void()> before, std::function<void()> afterSaved,
                      std::function<void(bool saved)> done);
    // A save of this controller is under way (its result has not reached the GUI thread).
    bool saveInProgress() const { return m_savesInFlight > 0; }
    bool isSaveNeeded() const;
    void resetSave();
    void setNeedsDialog();
    void Profile_Set(); // a room-profile change: save-needed
    // The question whether the current level becomes the setup's start-up level; OK stores it and
    // saves, and later saves store it too.
    void setStartUpLevel();
    // The same without the question (the password was checked first).
    void setStartUpLevelPassword();
    bool startUpLevelSet() const { return m_flags.m_bStatupLevelSet; }
    // A window of this controller asks to close (its close box, Close): true when it may close
    // now. The main window never closes here: fader-only goes back to the whole window, changes
    // are asked about, and quitting is the main controller's exitKVT.
    bool windowShouldClose(QWidget* window);
    // The open setup's path, and the main window's title "Vartelo Kovanti - <file name>".
    void setWindowTitle(const QString& path);
    // Whether the menu item with `tag` is enabled while one of this controller's windows is in
    // front: not while a sheet is up on it, a save runs or the exit password is asked for; the
    // acoustic-settings item (tag 5) only with the acoustic-settings button enabled.
    bool validateMenuItem(int tag) const;
    // For another window: `path` becomes the open setup's and it is saved there (no password).
    void setFileOpenInMain(const QString& path);
    // The open setup read again from its file (dim off first).
    void callLoadFile();
    CQuKExitPasswordWindow* exitPasswordWindow() const { return m_pSystemControllerOldPassWindow.get(); }

signals:
    // A save's result reached the GUI thread (after the error sheet, when it failed).
    void saveFinished(bool saved);

private:
    void initSaving();
    void writeSetup(bool presets, std::function<void()> before, std::function<void()> afterSaved,
                    std::function<void(bool saved)> done);
    void sheetDidEndSetStartUpLevel(int answer);
    void sheetDidEndSaveExit(int answer);
    void saveThenQuit();
    void oldPasswordOk();
    void oldPasswordCancel();
    void sheetDidEndPassExit(int answer);
    void backFromExitPassword();
    void quitKVT();

    std::unique_ptr<CQuKExitPasswordWindow> m_pSystemControllerOldPassWindow;
    int m_savesInFlight = 0;
    bool m_bExitQuestionUp = false; // the save question or the exit password window is up
    bool m_bPasswordChecking = false;

    // ---- System setup window ----
    // The setup window is a mode of this controller (CQuKSystemControllerSetup.cpp): while it is
    // open the main window is closed and its level controls live in the panel at the setup
    // window's left edge. The tables are filled from the engine in EngineWorker jobs and shown on
    // the GUI thread; `then` of a refresher runs once its table shows what was read.
public:
    CQuKSystemSetupWindow* setupWindow() const { return m_setupWindow.get(); }
    // The setup window's menu item: a setup with a password opens it only past the password gate.
    void systemSetup();
    void startSystemSetup();
    void backToMainFromSetup();
    void AddGroups(std::function<void()> then = {});
    void AddCables(std::function<void()> then = {});
    // The loudspeaker rows at once (switches "-"); the store switches read after them in one job,
    // each shown as it answers. A newer fill drops the answers of an older one.
    void AddLoudspeakers(std::function<void()> then = {});
    // The tables' selection handlers (loudspeakers, groups, cables).
    void tableViewSelectionDidChange();
    void tableViewSelectionDidChangeGroup();
    void tableViewSelectionDidChangeCable();
    // The group row nearest to `row` selected (after a delete: the row above, else the first),
    // its selection handler run; nothing without groups.
    void selectSetupGroupNear(int row);
    void selectActionForDoubleClick(const QModelIndex& index);
    // The video delay: the field's or the stepper's whole number of 0 to 127 ms written to the
    // engine (anything else writes nothing), then the engine's value shown.
    void videoDelay(QObject* sender);
    void UpdateVideoDelay(int ms);
    // The bypass-EQ button's action.
    void clickByPassEq();
    // The setup window's help page.
    static constexpr int kSetupWindowPage = 43;
    // No table fill, switch read-out or selection job of the setup window under way.
    bool setupSettled() const;

signals:
    // A table fill or a switch answer is on screen.
    void setupTablesChanged();
    // The setup window's selection, store or video-delay results are on screen.
    void setupStepShown();

private:
    void makeSetupWindow();
    void showLoudspeakerRows(uint64_t fill, std::vector<SetupLoudspeakerRow> rows);
    void readLoudspeakerSwitches(uint64_t fill);
    void showStoredSwitch(uint64_t fill, unsigned serial, const QString& value);
    void groupDropped(int from, int to);
    void showVideoDelay(int ms, bool status);
    void setupJob(std::function<void()> job, std::function<void()> then = {});
    void selectSetupGroupFromOutline();
    void selectOutlineFromSetupGroup();
    void placeSetupWindow();
    int mainLevelPosition() const;

    std::unique_ptr<CQuKSystemSetupWindow> m_setupWindow;
    int Selected_Group_Item = 0;
    std::vector<int> LS_Types; // per loudspeaker row, its type bit (kept with the row as well)
    int m_sDraggedRow = -1;
    uint64_t m_loudFill = 0; // the newest loudspeaker fill; older ones' results are dropped
    std::shared_ptr<std::atomic<uint64_t>> m_loudFillShared = std::make_shared<std::atomic<uint64_t>>(0);
    uint64_t m_cableFill = 0, m_groupFill = 0, m_loudSelection = 0, m_cableSelection = 0;
    int m_setupJobs = 0;
    bool m_switchesReading = false;
    uint64_t m_switchesFill = 0; // the fill whose switch read-out runs
    bool m_selectFirstLoudspeaker = false;
    bool m_inSetupMode = false; // from startSystemSetup to backToMainFromSetup
    int m_loudRowsCapped = 0; // kinds whose rows the table could not all list (1 subwoofers, 2 monitors)

    // ---- Input settings, removal and replacement ------------------------------------------
    // The input editor (at level -140 while it is open) and the remove/replace window of an
    // offline loudspeaker, both opened from the setup window (InputAndRemoval.cpp).
public:
    // The input-settings button: "ChangingCableChangesInput" first, then the editor.
    void editInputSettings();
    // The editor's save: the rename when the name changed, then the save question.
    void saveInputSettings();
    // The editor's cancel (`fromButton`: the user's, refused while a tone plays) or the
    // loudspeaker's loss: the saved connections go back into its record either way.
    void cancelEditInput(bool fromButton = false);
    // The editor's rename is done: the save goes on.
    void loudspeakerSameNameSheetDidEnd();
    // The remove/replace button: the window for the offline loudspeaker selected.
    void removeOrReplace();
    void clickOkReplace();
    void cancelReplaceRemove();
    CQuKEditSubWooferController* inputEditor() const { return m_pEditSpeakerController; }
    CQuKReplaceRemoveWindow* replaceRemoveWindow() const { return m_pReplaceRemove; }

signals:
    // The input editor is on screen and filled.
    void inputEditingShown();
    // A removal or replacement ended and the setup window is back; `failed`: the offline
    // loudspeaker is still there.
    void replaceRemoveFinished(bool failed);

private:
    void sheetDidEndEditInputSettings(int answer);
    void sheetDidEndSaveInputSettings(int answer);
    void sheetDidEndRR1(int answer);
    void sheetDidEndRR2(int answer);
    void tableViewSelectionDidChangeReplace(int row);
    void showReplaceRemove(const QString& label, const QString& channel, int type, unsigned serial,
                           const std::vector<CQuKReplaceRemoveWindow::Candidate>& candidates);
    void afterReplaceWait();
    void checkOfflineAfter(bool wasReplace);
    void levelBack();
    void ensureInputEditor();
    void ensureReplaceRemove();
    bool idToneOn() const;

    CQuKEditSubWooferController* m_pEditSpeakerController = nullptr; // the input-editing window
    CQuKReplaceRemoveWindow* m_pReplaceRemove = nullptr;
    bool m_bLastAcousticClickedFlag = false;
    int Replace_Type = 0;
    QString m_replaceLabel, m_replaceChannel; // the offline row picked
    QTimer m_replaceWait; // the 1 s after a replacement
    bool m_replaceAsked = false; // the replacement was confirmed

    // ---- Knob ----------------------------------------------------------------------------------
    // The knob thread (KnobPollThread): one for the process, owned here. showMainWindow starts it
    // (a second call finds it running), closeMainWindow and the quit routine stop and join it.
    // Its actions reach the level controls through the GUI inbox (knobAction).
public:
    // Stops the knob thread and joins it, waiting at most `bound`; false, with a line on standard
    // error, on time-out. Actions it posted and not yet run are dropped.
    bool stopKnobThread(std::chrono::milliseconds bound = std::chrono::milliseconds(2000));
    // The controller's knob thread (made by the first start; tests and benches look at it).
    const KnobPollThread* knobThread() const { return m_knob.get(); }

private:
    void startKnobThread();
    void knobAction(const KnobAction& action);
    std::unique_ptr<KnobPollThread> m_knob;

    // ---- Cable and group editing (CableGroupEditing.cpp) ---------------------------------------
public:
    // The editors' windows, made by KvtConnectCableGroupEditing: the two-channel and the
    // one-channel cable editor and the group editor (help pages 31 and 32).
    void setCableGroupEditors(QWidget* twoChannelCable, QWidget* oneChannelCable, QWidget* groupEditor)
    {
        m_pCableSingleEditWindow = twoChannelCable;
        m_pCableDualEditWindow = oneChannelCable;
        m_pGroupEditWindow = groupEditor;
    }
    // Whether a group chosen in the outline or the group table becomes the engine's active group.
    bool changeActive() const { return m_bChangeActive; }
    void setChangeActive(bool on) { m_bChangeActive = on; }

    // ---- The one-loudspeaker report (SetupReportDisplay.cpp) -----------------------------------
public:
    // The report window, made by KvtConnectSetupReport (it has no help page).
    void setReportWindow(QWidget* window) { m_pDisplayContentWindow = window; }

    // ---- Room-response window (app/calibration, CQuKSystemControllerRoomResponse.cpp) ----------
    // Its controller (a CQuKRealResponseController, a child of this one), made on first use; the
    // help of its window is asked of it.
    KvtWindowController* realResponseController();

private:
    KvtWindowController* mIREController = nullptr;

    // ---- Acoustic editor (app/acoustic, AcousticEditor.cpp) ------------------------------------
public:
    struct AcousticEditorHooks {
        std::function<void()> cancelMonitor; // the end of the lost-loudspeaker alert over the window
    };
    // The loudspeaker acoustic window and the editor's hooks, set once by KvtConnectAcousticEditor.
    void setAcousticEditor(QWidget* monitorWindow, AcousticEditorHooks hooks)
    {
        m_pLoudSpeakerMonitorWindow = monitorWindow;
        m_acousticHooks = std::move(hooks);
    }
    QWidget* getMonitorWindow() const { return m_pLoudSpeakerMonitorWindow.data(); }
    // True unless the window in front is the loudspeaker acoustic window.
    bool isSubwoofer() const { return !isAcousticWindowUp(); }
    // The editor's flags shared with the status thread and the saving rules.
    std::atomic<bool>& closeSubOperation() { return m_bCloseSubOperation; }
    bool shouldAskForSave() const { return m_flags.m_bShouldAskForSave; }
    void setShouldAskForSave(bool on) { m_flags.m_bShouldAskForSave = on; }
    bool dialogPutUp() const { return mDialogPutUp.load(); }
    // The lost-loudspeaker alert the status thread owes the loudspeaker acoustic window while a
    // sheet was up on it: shown now (it ends in the editor's cancel), or only forgotten.
    void EditingLoudLostPutDialog(bool show = true)
    {
        if (!m_EditLostLoud.exchange(false))
            return;
        if (show && m_pLoudSpeakerMonitorWindow)
            showLostAlert(m_pLoudSpeakerMonitorWindow.data(), &CQuKSystemController::sheetDidEndSetCancelMonitor);
        else
            mDialogPutUp.store(false);
    }

private:
    AcousticEditorHooks m_acousticHooks;
    // ---- Room profiles, standby timer and extra gain (CQuKSystemControllerProfiles.cpp) -------
    // Each reaches every loudspeaker: one EngineWorker job (under EngineLock, beside the status
    // thread); `done` runs on the GUI thread with its result.
public:
    // Profile `number` (1 to 5) with its shelves (Hz, dB), or 0: the profile off (zero gains).
    // The engine keeps the number with the setup, which is marked changed.
    void sendRoomProfile(int number, int f1, float g1, int f2, float g2, std::function<void()> done);
    // The engine's result: 0 done, -1 a loudspeaker not reached, -2 some lack the feature.
    void sendStandbyTimer(int minutes, std::function<void(int result)> done);
    void sendExtraGain(int dB, std::function<void(int result)> done);
    // The message key of a result.
    static const char* StandbyResultKey(int result);
    static const char* ExtraGainResultKey(int result);

    // ---- Subwoofer acoustic window (app/acoustic, SubwooferEditor.cpp) -------------------------
public:
    struct SubwooferEditorHooks {
        std::function<void()> cancelWoofer; // the end of the lost-loudspeaker alert over the window
    };
    // The subwoofer acoustic window and its editor's hooks, set once when the editor is made.
    void setSubwooferEditor(QWidget* subWindow, SubwooferEditorHooks hooks)
    {
        m_pSubWooferMonitorWindow = subWindow;
        m_subwooferHooks = std::move(hooks);
    }
    QWidget* getSubWindow() const { return m_pSubWooferMonitorWindow.data(); }
    // The lost-loudspeaker alert the status thread owes the subwoofer window while a sheet was up
    // on it: shown now (it ends in the editor's cancel), or only forgotten.
    void EditingWooferLostPutDialog(bool show = true)
    {
        if (!m_EditLostWoofer.exchange(false))
            return;
        if (show && m_pSubWooferMonitorWindow)
            showLostAlert(m_pSubWooferMonitorWindow.data(), &CQuKSystemController::sheetDidEndSetCancelWoofer);
        else
            mDialogPutUp.store(false);
    }

private:
    SubwooferEditorHooks m_subwooferHooks;

    // ---- Acoustic settings wizard (app/wizard, CQuKSystemControllerAcousticSettings.cpp) -------
public:
    // Opens the acoustic settings wizard: the status thread and the update timer stopped (the
    // wizard starts once the thread has ended, waiting at most 2 s without blocking the GUI
    // thread), the level muted, the wizard made once and kept in the registry, then started.
    void acousticSettings();
    // The wizard (a CQuKAcousticController), or none before the first opening or after a cancel.
    KvtWindowController* acousticController() const { return m_pAcousticController.data(); }

signals:
    // The wizard has been started.
    void acousticSettingsOpened();

private:
    void acousticSettingsWhenStopped();
    QPointer<KvtWindowController> m_pAcousticController;
    QElapsedTimer m_acousticAsked;
    bool m_acousticOpening = false;

    // ---- Loudspeaker memory, EQ files and the editor openers (app/acoustic/AcousticMemory.cpp) ----
    // The store and read-back bus work runs as one EngineWorker job (under EngineLock); the GUI
    // thread never waits for it. While a store runs, its acoustic window shows it is busy.
public:
    // The edited loudspeaker's settings stored in its memory (an acoustic window in front, not in
    // demo mode); the result in a sheet on that window.
    void storeSettingsToNVRAM();
    // Every loudspeaker's settings stored, without the level or with the current level.
    void storeSettingsToNVRAMAllSpeakers();
    void storeAcousticSettingsCurrentLevel();
    void resetReadingFromNVRamFlag();
    // The edited loudspeaker's stored settings read back into its acoustic window, shown as not
    // yet applied. Nothing changes when it does not answer.
    void setNVRam();
    bool readingFromNVRam() const;
    // The EQ file the engine has just read shown in the acoustic window; the status thread
    // restarts on every path.
    void loadSettings();
    // The calibration window (reused from its registry slot); the interface's sound card is
    // taken only by a new one.
    void TunevoSettings(bool useInterfaceCard);
    // The room-response button of the edited loudspeaker's kind: shown only when its
    // calibration result (<serial>.zqm in the setup's calibration folder) exists.
    void checkAndEnableTheIREButton();
    void loadIREditor();
    void closeIREWindow();
    void setTheGainLevel(float level);
    void SetShouldAskForSave() { m_flags.m_bShouldAskForSave = true; }
    // A store or read-back is under way.
    bool memoryBusy() const { return m_memoryJobs > 0; }
    // The EQ file kind of the acoustic window in front (1 subwoofer, 2 two-way, 3 three-way), 0
    // when none is.
    int acousticEqKind() const;

signals:
    // A store's result sheet is up (or, in demo mode or with a loss pending, nothing was shown).
    void storeFinished(bool stored);
    // A read-back ended: the window refilled (true) or nothing changed (false).
    void readBackFinished(bool read);
    // An EQ file's settings are in the acoustic window (false: no window to show them in).
    void eqSettingsShown(bool shown);

private:
    void storeAll(bool levelIncluded);
    void showStoreResult(bool stored, bool all, bool endHandler, QWidget* busyWindow);
    void sheetCloseOfSwitchedState(int answer);
    void setMemoryBusy(QWidget* window, bool busy);
    // EngineWorker job counted as the memory's; `then` runs on the GUI thread while this exists.
    void memoryJob(std::function<void()> work, std::function<void()> then);
    // A panel of the File menu (the EQ files') is up.
    bool filePanelUp() const;
    int m_memoryJobs = 0;
    int m_ireSerial = 0; // the loudspeaker whose room response the button opens

    // ---- Setup wizard: a new setup saved and handed over (app/wizard/WizardPendingSave.cpp) ----
public:
    // The one save for a setup the wizard made: `before` runs first in the EngineWorker job (the
    // engine pointed at the chosen file), then the engine's copy is put in place as saveFile puts
    // it (nothing removed first; on failure the old file stays), with the engine's own levels:
    // no preset or start-up level of this controller's window goes with it. `afterSaved` runs in
    // the same job after a successful copy. `done` gets the result on the GUI thread, with the
    // file's path and, on failure, why; the caller shows the failure on its own page.
    void saveNewSetup(std::function<void()> before, std::function<void()> afterSaved,
                      std::function<void(bool saved, const QString& path, const QString& why)> done);
    // The hand-over's last word to this controller: `path` is the open setup's, for the main
    // controller too (setFileOpenInMain).
    void handOverFileOpen(const QString& path) { setFileOpenInMain(path); }
};

// The process's system controller: the one in the registry, else the one made before (put back
// into the registry), else a new one. GUI thread.
CQuKSystemController* EnsureSystemController();
