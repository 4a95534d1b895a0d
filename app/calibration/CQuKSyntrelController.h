// The subwoofer phase alignment: a modal window of the calibration window. One row per online
// subwoofer (at most ten) with its crossover, a channel it carries and a partner monitor on that
// channel. Calibrate records the background noise, then for each row the subwoofer's tone alone
// and the partner's alone (the system level raised once if a tone is too weak), then sweeps the
// subwoofer's phase from -180 to +180 degrees in 15-degree steps while both play. The subwoofer
// keeps the phase 180 degrees from the quietest step; the row shows it and the 25 levels are
// appended to "rms.txt" of the support folder.
//
// Everything here runs on the GUI thread: the countdown and the pauses are QTimers, the engine's
// calls are EngineWorker jobs (in order, under EngineLock), and each recording runs on a worker
// (calibration::PhaseRecording) that reports its end through the GUI inbox. The calibration
// controller owns this controller and reuses it for every opening.
#pragma once

#include "PhaseAlignment.h"
#include "WaveAnalysis.h"
#include "WindowController.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CQuKSyntrelWindow;
class CQuKTunevoController;
class QComboBox;
class QLineEdit;
class QMessageBox;

class CQuKSyntrelController : public KvtWindowController {
    Q_OBJECT
public:
    static constexpr int kRows = 10;

    // The flow's periods; tests shorten them.
    struct Timings {
        int countdownStepMs = 1000; // "5 sec." to "1 sec."
        int subPauseMs = 500; // before the subwoofer's tone is recorded
        int phasePauseMs = 1000; // after each phase change
        int partnerPauseMs = 200; // before the partner's repeated recording
        float recordSeconds = 1.2f;
        int pollMs = 200;
        // Called on the recording worker before each recording is prepared.
        std::function<void()> beforeRecording;
    };

    explicit CQuKSyntrelController(CQuKTunevoController* tunevo);
    ~CQuKSyntrelController() override; // a recording in progress is stopped (bounded)

    CQuKSyntrelWindow* window() const { return m_window.get(); }
    int getHelpPageForWindow(const QWidget* window) const override;
    void setTimings(const Timings& timings)
    {
        m_timings = timings;
        m_countdown.setInterval(timings.countdownStepMs);
    }

    // Prepares the window and fills the rows from the online subwoofers (rowsFilled follows).
    void startSyntrel(bool useInterfaceCard);
    // A loudspeaker was lost: the measurement stops; the window stays.
    void stopSyntrel();

    void calibrateButtonClick();
    void finishButtonClick();
    void cancelButtonClick();
    void speakerButtonClick();

    // The state (idle: bookmark 0, measure 0; a row: bookmark 1 to 10; done: 11).
    int bookmark() const { return mBookmark; }
    int measure() const { return mMeasure; }
    int speakerVolume() const { return mSpeakerVolume; }
    bool recordingInProgress() const { return m_recording && m_recording->inProgress(); }

signals:
    void rowsFilled(int subwoofers);
    // A run ended: completed (true) or stopped on a failure (false).
    void calibrationEnded(bool completed);
    void sheetShown(const QString& key);

private:
    enum class Recording { Noise, Sub, Two, Sum };

    QLineEdit* subwooferField(int row) const;
    QComboBox* crossOver(int row) const;
    QComboBox* channel(int row) const;
    QComboBox* loudspeaker(int row) const;
    QLineEdit* degree(int row) const;
    bool rowVisible(int row) const;

    // An engine job, then `next` on the GUI thread unless this controller has gone.
    void engineThen(std::function<void()> job, std::function<void()> next = {});
    void setLevel(int level);
    void initializeUI();
    void setEnableBoxControls(bool enable);
    void updateCalibrateButton();
    void comboBoxSelectionDidChange(QComboBox* box);
    void subwooferClicked(int row);
    void setCurrentValuesBeforeCalibrate();
    void countdownTick();
    void pause(int ms, std::function<void()> next);
    void checkBackGroundNoise();
    void noiseEnded(calibration::PhaseRecordingEnd how);
    void prepareCalibratePhase();
    void calibPhase();
    void recordSub();
    void recordTwo();
    void startRecording(Recording kind);
    void recordingEnded(Recording kind, calibration::PhaseRecordingEnd how);
    void saveToneRms(bool sub);
    void seekSubPhase();
    void saveSumRms();
    void rowFailed(const char* key, bool levelBack);
    void calibrationComplete();
    void closeSyntrel(bool endModal);
    bool showSheet(const char* title, const char* key, bool critical);

    CQuKTunevoController* m_tunevo;
    std::unique_ptr<CQuKSyntrelWindow> m_window;
    std::unique_ptr<calibration::PhaseRecording> m_recording;
    std::unique_ptr<SyncPuls> mSync;
    Timings m_timings;
    QTimer m_countdown;
    QTimer m_pause;
    std::function<void()> m_afterPause;
    int m_count = 0;
    uint64_t m_run = 0; // a new run or a stop makes late answers of the last one stale

    std::array<int, kRows> mCurrCross{};
    std::array<int, kRows> mCurrChan{};
    std::array<int, kRows> mCurrLoud{};
    bool mVarteloSoundcard = false;
    bool mDemo = false;
    std::string mData_dir; // the support folder, ending in '/'
    int mMeasure = 0;
    int mBookmark = 0;
    int mPhase_value = calibration::kPhaseFirstStep;
    calibration::PhaseSweep m_sweep;
    float mRms = 0.0f, mRms1 = 0.0f, mRms2 = 0.0f, mIdle_rms = 0.0f;
    int mSpeakerVolume = calibration::kPhaseStartLevel;
    bool mBoost = false;
    int mSub_s = 0;
    int mTwo_s = 0;
    std::atomic<bool> mbSyntrelCancel{false};
    std::atomic<bool> mCheckBackgroundNoise{false};
    bool mSheet = false;
    bool mIgnoreSelection = false;
    bool mAdding_Items = false;
    int m_subwoofers = 0;
};
