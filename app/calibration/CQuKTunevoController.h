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

#include "MeasuringPass.h"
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

    // The window closes: the pass stops (bounded), every loudspeaker back in its group, the
    // controller ends (deleteLater) and its slot is emptied.
    void closeWindow();

    // Tests and benches: the pass's timings (countdown, pauses, recording lengths, the hook that
    // feeds recordings).
    void setPassTimings(const calibration::PassTimings& timings);
    // The folders in use (valid once windowReady was emitted).
    const std::filesystem::path& supportFolder() const { return m_supportFolder; }
    const std::optional<std::filesystem::path>& setupFolder() const { return m_setupFolder; }
    QString logText() const { return mpInfoString; }
    int speakerVolumeLevel() const { return mSpeakerVolumeLevel; }

signals:
    // The window's engine work is done: the folders are known and the configuration shown.
    void windowReady();
    // A pass has ended (a PassEnd).
    void passEnded(int how);
    // A sheet of this window is up (its message key).
    void sheetShown(const QString& key);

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
};

// The calibration window on the loaded setup: the controller of the calibration slot, or a new one
// (stored there), given the system controller and started with the input. GUI thread.
CQuKTunevoController* OpenCalibrationWindow(bool useInterfaceCard);
