// The calibration wizard: the "Tunevo" window, its microphone (serial number and calibration
// file), one or more microphone positions, and the measuring pass (MeasuringPass.h) that measures
// every loudspeaker in turn and writes "marovi.txt", "plot_nodes.txt" and "Last_Mic.txt".
//
// One controller for the process while it lives, in the registry's calibration slot; it is made by
// OpenCalibrationWindow on a loaded setup. Everything here runs on the GUI thread; the pass runs on
// its own thread and its events come back through the GUI inbox, in order. The window's engine
// work (the support folder, the setup folder, the configuration, the starting level) is one
// EngineWorker job. Closing the window stops the pass (bounded), ends the controller and empties
// its slot.
#pragma once

#include "CurveFiles.h"
#include "MeasuringPass.h"
#include "OptimisationStage.h"
#include "WindowController.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

class CQuKTunevoWindow;
class KvtCalibrationPoll;
class CQuRecorder;
class QMessageBox;
struct AlertTexts;

class CQuKTunevoController : public KvtWindowController {
    Q_OBJECT
public:
    // init: the recorder, the empty log, the window (not shown), the registry slot.
    explicit CQuKTunevoController(QObject* parent = nullptr);
    ~CQuKTunevoController() override; // the pass stopped (bounded), the slot emptied

    // The system controller (setID:).
    void setID(QObject* systemController) { m_systemController = systemController; }
    // Shows the window with the input (the interface's sound card or the default input) and reads
    // the input's name (startController:).
    void startController(bool useInterfaceCard);

    CQuKTunevoWindow* window() const { return m_window.get(); }
    int getHelpPageForWindow(const QWidget* window) const override;
    // Help: the manual at the page of the front window, through the main controller.
    void KVTHelp();

    // ---- Microphone ------------------------------------------------------------------------
    void micSerialEdit(const QString& text);
    void checkMicrophone();
    uint32_t microphone() const { return mMic; }

    // ---- Positions and passes --------------------------------------------------------------
    void buttonSinglePointClick();
    void buttonMultiPointClick();
    // The primary button: a new primary pass (or the primary position measured again).
    void buttonStartClick();
    // A position button (1 to 3).
    void secButtonClick(int position);
    // A pass at the primary position with the level back at -20 (after the input calibration).
    void startMeasurement();
    bool passRunning() const;

    // Ends the calibration as Cancel does (tunevoCancel).
    void closeWindow();

    // ---- Optimisation, Finish and Cancel (CQuKTunevoControllerOptimise.cpp) -------------------
    // Calculate: tab 1, the result list emptied and disabled, the marovi component started with
    // the loudspeakers measured and the positions ("%d %d"), the bar bouncing while it runs.
    void buttonCalculateClick();
    // Finish and the window's close box: without results after a measurement the calibration
    // ends; otherwise the three-button question (OK saves, Don't Write ends, Cancel stays).
    void buttonFinishClick();
    // Ends the calibration: every measurement and component stopped, the input's volume back,
    // the window closed, the registry slots emptied, the setup reloaded, the controller gone.
    void tunevoCancel();
    // A loudspeaker went offline (the system controller, GUI thread): the calibration stops and
    // its critical alert ends it; it waits while the save question is up.
    Q_INVOKABLE void loudspeakerLostCloseController();
    // The curves of the selected row's ".tt" file, or the live "tunevo.txt" while the list is
    // disabled: -1 when there is no file to read (the curves stay as they are), else 0.
    int readTunevoFile();
    // The curves the graph shows.
    const calibration::CurveSet& curves() const { return *m_curves; }
    bool optimisationRunning() const { return mMarovi; }
    // The component's arguments of the last start (tests).
    QStringList lastComponentArguments() const { return m_lastArguments; }
    // Tests: the stage's poll interval and the component's grace after its done file.
    void setStageTimings(int intervalMs, int graceMs);

    // Tests and benches: the pass's timings (countdown, pauses, recording lengths, the hook that
    // feeds recordings).
    void setPassTimings(const calibration::PassTimings& timings);
    // The folders in use (valid once windowReady was emitted).
    const std::filesystem::path& supportFolder() const { return m_supportFolder; }
    const std::optional<std::filesystem::path>& setupFolder() const { return m_setupFolder; }
    QString logText() const { return mpInfoString; }
    int speakerVolumeLevel() const { return mSpeakerVolumeLevel; }

    // ---- Phase alignment (CQuKTunevoControllerSyntrel.cpp) -----------------------------------
    // The phase-alignment button: on the measurement tab after a confirmation, after the
    // optimisation with the computed results taken into the setup first.
    void buttonSyntrelClick();
    // Opens the phase-alignment window modally (nothing without an online subwoofer).
    void startSyntrelWindow();
    // Ends the phase-alignment window's modal run and gives the calibration window back.
    void syntrelCancel();
    void putSyntrelFinishedMessageToLog();
    CQuRecorder& getRecorder() { return *mRecorder; }
    float getDigital_Multi() const { return mDigital_Multi; }
    // The system level position (half dB); nothing in demo mode.
    void setSpeakerVolume(int level);
    void setFinishButtonEnabled(bool enabled);
    // Shows a loudspeaker-lost alert that waited for another sheet.
    void putLoudspeakerLostSheet();
    class CQuKSyntrelController* syntrelController() const { return m_syntrel; }

    // ---- The stereo-pair dialog of Calculate (CQuKTunevoControllerSyntrel.cpp) ----------------
    int getSpeekersSweeped() const;
    int getSecondaryPoints() const { return mSecondary_Points; }
    void setPairs(int pairs) { mPairs = pairs; }
    void setStereo(bool stereo)
    {
        mStereo = stereo;
        m_stereoAnswered = true;
    }
    // Ends the stereo-pair dialog's modal run; Calculate goes on when it was answered with OK.
    void stereoEqCancel();
    class CQuKStereoEqController* stereoEqController() const { return m_stereoEq; }

    // ---- The cancel-mode dialog of Calculate (CQuKTunevoControllerSyntrel.cpp) ---------------
    // Offered with two subwoofers online when the window's cancel-mode box is on; the window keeps
    // that box hidden and off, so only a caller that turns it on reaches the dialog.
    void setCancelModeSubs(int subs) { mCancel_Mode_Subs = subs; }
    void setCancelDistance(float metres) { mCancel_Mode_Distance = metres; }
    float cancelDistance() const { return mCancel_Mode_Distance; }
    void setCancelMode(bool cancelMode)
    {
        mbCancel_Mode = cancelMode;
        m_cancelAnswered = true;
    }
    // Ends the cancel-mode dialog's modal run; Calculate goes on when it was answered with OK.
    void cancelModeCancel();
    class CQuKCancelModeController* cancelModeController() const { return m_cancelMode; }

signals:
    // The window's engine work is done: the folders are known and the configuration shown.
    void windowReady();
    // A pass has ended (a PassEnd).
    void passEnded(int how);
    // A sheet of this window is up (its message key).
    void sheetShown(const QString& key);
    // The optimisation has ended (a KvtOptimisationStage::End).
    void optimisationEnded(int how);
    // Finish's save failed or was refused: the window stays.
    void finishFailed();

private:
    struct Inbox;
    void awakeFromNib();
    void defineDirectoriesFiles(const std::string& setupDir);
    void checkSystemConfiguration(int twoWays, int threeWays, int subwoofers, bool digital);
    void getInfoOfDefaultSoundCard();
    void getMicSerial();
    void prepareToMakePrimaryMeasurement();
    // The input calibration: the stored one for this sound input, or a new search (true: the
    // pass may measure now).
    bool checkLoopBack();
    void startInputSearch();
    void inputCalibrationFailed(const QString& key, const QString& detail);
    void setAttenuator(bool on);
    void startPass(bool newPass, bool primary, int order, bool editLines);
    void passEvent(const calibration::PassEvent& event);
    void stopTunevo(calibration::PassEnd how);
    void appendLog(const QString& text);
    void showLog();
    void updatePrimaryButton();
    void setPositionButtonsEnabled(bool enabled);
    // An alert sheet of this window, unless one is up (then none; false).
    bool showSheet(const AlertTexts& texts, std::function<void(int)> done = {});
    void askQuestion(const std::string& key);
    bool rowMulti() const;
    // Optimisation and teardown.
    void runMaroviApplication();
    void stageEnded(KvtOptimisationStage::End how, const QString& text);
    void optimisationClosed();
    void tunevoFinishDidEnd(int answer);
    void saveAndEnd(bool takeResults);
    void stopProcessesLoudspeakerisLost();
    void endController(bool reload);
    void closeOwnSheet();
    void showCurves();
    void selectLastRow();
    void listComputedLoudspeakers();
    void finishAlert(const char* key, const QString& detail);

    std::unique_ptr<CQuKTunevoWindow> m_window;
    std::unique_ptr<CQuRecorder> mRecorder;
    std::unique_ptr<calibration::MeasuringPass> m_pass;
    std::shared_ptr<Inbox> m_inbox;
    std::unique_ptr<KvtCalibrationPoll> m_poll;
    calibration::PassTimings m_timings;
    QPointer<QObject> m_systemController;
    QPointer<QMessageBox> m_sheetBox;

    bool mVarteloSoundcard = false;
    QString mpInfoString;
    uint32_t mMic = 0;
    bool mSheet = false;
    std::optional<std::string> m_pendingQuestion; // asked while another sheet was up
    std::array<bool, 2> mState{false, false};
    bool mSecondary = false;
    int mOptionalPosition = 0;
    int mSecondary_Points = 0;
    std::array<int, 4> mOrder{0, 0, 0, 0}; // entries 1 to 3
    std::array<bool, 3> mPositionsDone{false, false, false};
    int mSpeakerVolumeLevel = -20;
    float mDigital_Multi = 1.0f;
    float mRecordinLevel = -1.0f; // not set until the input calibration sets it
    float mOriginalVolume = 0.0f;
    bool mDemo = false;
    bool mNotSameRecordingDevice = false;
    bool mLoopBackPhase = false;
    bool mAtten = false;
    bool m_inputOk = false;
    bool m_microphoneOk = false;
    bool m_ready = false;
    bool m_closing = false;
    std::filesystem::path m_supportFolder;
    std::filesystem::path m_systemSupportFolder;
    std::optional<std::filesystem::path> m_setupFolder;

    // Optimisation.
    std::unique_ptr<KvtOptimisationStage> m_stage;
    std::unique_ptr<calibration::CurveSet> m_curves; // what the graph shows
    std::unique_ptr<calibration::CurveSet> m_readCurves; // the last file read
    QStringList m_lastArguments;
    std::string mCurrentSerial;
    bool mMarovi = false;
    bool mIsDoneFileCreated = false;
    bool mSyntrel = true; // no measurement started in this window yet
    bool mLoudSpeakerlostShouldNotCome = false;
    bool mLoudspeakerLostIsWaiting = false;
    bool mIsLoudSpeakerLostSheetAttached = false;
    bool mTunevoWillTerminate = false;
    bool m_finishing = false; // Finish's save is under way
    bool m_ended = false; // the teardown has run
    uint64_t m_sheetNumber = 0; // a closed sheet's answer is dropped when this moved on

    // Phase alignment: made on first use, reused (owned as a child).
    QWidget* frontDialog() const; // the phase-alignment window while it is up, else none
    void openSyntrelWindow();
    class CQuKSyntrelController* m_syntrel = nullptr;
    // Stereo pairs: the online counts, the dialog, its answer and the stage.
    void startOptimisation();
    bool startStereoStage();
    // Calculate's dialogs in turn, then the optimisation.
    void offerCancelMode();
    bool startCancelModeStage();
    // A stage's row (`title`) below the loudspeakers computed so far, selected.
    void addStageRow(const QString& title);
    void removeStageRow();
    int m_twoWays = 0;
    int m_threeWays = 0;
    class CQuKStereoEqController* m_stereoEq = nullptr;
    bool m_stereoAnswered = false;
    bool mStereo = false;
    bool mStereo_Phase = false;
    int mPairs = 0;
    // Cancel mode: the online count, the dialog, its answer and the stage.
    int m_subwoofers = 0;
    class CQuKCancelModeController* m_cancelMode = nullptr;
    bool m_cancelAnswered = false;
    bool mbCancel_Mode = false;
    bool mbCancel_Mode_Phase = false;
    int mCancel_Mode_Subs = 0;
    float mCancel_Mode_Distance = 0.0f;
};

// The calibration window on the loaded setup: the controller of the calibration slot, or a new one
// (stored there), given the system controller and started with the input. GUI thread.
CQuKTunevoController* OpenCalibrationWindow(bool useInterfaceCard);
