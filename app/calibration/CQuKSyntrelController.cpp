/*
 * Measures, for each listed subwoofer and its partner loudspeaker, which phase step suits them,
 * and sets that step in the engine. A calibration is a chain of callbacks: countdown, background
 * noise, then per row the subwoofer alone, the partner alone and a sweep of both over the phase
 * steps. mBookmark holds the row in work and mMeasure the stage within it, and each finished
 * recording is dispatched by them. Engine calls go through engineThen, which keeps their order and
 * drops follow-ups of an older run. Failure, completion and closing each reset this state, so a
 * new run starts clean.
 */
#include "CQuKSyntrelController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKSyntrelWindow.h"
#include "CQuKTunevoController.h"
#include "CQuRecorder.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "Registry.h"
#include "SupportFolder.h"
#include "ui_CQuKSyntrelWindow.h"

#include <QComboBox>
#include <QMessageBox>

#include <cmath>
#include <cstring>
#include <vector>

using namespace calibration;

namespace {

// The bound handed to stop() both when the dialog closes and when the controller is destroyed.
constexpr int kStopBoundMs = 3000;
constexpr int kLabelSize = 304; // a loudspeaker label as the engine's slots hold it
// Both engine walks stop here at the latest, even if the engine kept answering that there is more.
constexpr int kMostWalkSteps = 256;
constexpr const char* kNone = "--None--";

// A row as the engine gave it.
struct FoundRow {
    std::string label; // name, model, serial joined by ", "
    int crossOver = 0;
    std::vector<std::string> channels;
    std::vector<std::string> monitors;
};

// Steps through the engine's list and collects the labels that are not empty. `names` selects the
// list: startSyntrel uses true for the channels and false for the partner loudspeakers.
std::vector<std::string> WalkTestSignalChannels(bool names)
{
    std::vector<std::string> items;
    char text[kLabelSize] = "";
    int position = 0, count = 1, rid = 2;
    for (int step = 0; step < kMostWalkSteps && CEngineAPI::AddTestSignalChannels(names, position, text, count, rid);
         ++step) {
        // Closes the buffer whatever the engine wrote, so reading it as a string cannot run past
        // its end.
        text[kLabelSize - 1] = '\0';
        if (text[0] != '\0')
            items.emplace_back(text);
        // Cleared so that a step which writes no text does not add the previous label a second
        // time.
        text[0] = '\0';
    }
    return items;
}

// The label is copied because the engine call gets a writable buffer; at most 303 characters are
// taken, which leaves the final zero in place. prepareCalibratePhase treats the result 0 as a
// loudspeaker that is gone.
int RunningIdOf(const std::string& label)
{
    char text[kLabelSize] = "";
    std::strncpy(text, label.c_str(), kLabelSize - 1);
    return CEngineAPI::GetRunningID(text);
}

// Makes `rid` the engine's current loudspeaker before changing its phase, and leaves it selected
// afterwards.
void SetPhase(int rid, int step)
{
    // The engine writes the phase as at most four characters and a terminator.
    char text[16] = "";
    bool changed = false, changed2 = false;
    CEngineAPI::SetCurrentID(rid);
    CEngineAPI::ChangeSubPhase(text, step, changed, changed2);
}

} // namespace

CQuKSyntrelController::CQuKSyntrelController(CQuKTunevoController* tunevo)
    : KvtWindowController(tunevo)
    , m_tunevo(tunevo)
    , m_window(std::make_unique<CQuKSyntrelWindow>())
{
    m_window->setWindowModality(Qt::ApplicationModal);
    Ui::CQuKSyntrelWindow* ui = m_window->ui();
    m_countdown.setInterval(m_timings.countdownStepMs);
    connect(&m_countdown, &QTimer::timeout, this, &CQuKSyntrelController::countdownTick);
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, [this] {
        // The callback is moved out and the member cleared before the call, because `next` may
        // itself call pause() and store a new callback there, which clearing afterwards would
        // wipe.
        std::function<void()> next = std::move(m_afterPause);
        m_afterPause = {};
        if (next)
            next();
    });
    connect(ui->mCalibrate, &QPushButton::clicked, this, &CQuKSyntrelController::calibrateButtonClick);
    connect(ui->mFinish, &QPushButton::clicked, this, &CQuKSyntrelController::finishButtonClick);
    connect(ui->mCancel, &QPushButton::clicked, this, &CQuKSyntrelController::cancelButtonClick);
    connect(ui->mIdToneButton, &QPushButton::clicked, this, &CQuKSyntrelController::speakerButtonClick);
    connect(ui->mHelpButton, &QPushButton::clicked, this, [this] { m_tunevo->KVTHelp(); });
    connect(m_window.get(), &KvtControllerWindow::closeRequested, this, &CQuKSyntrelController::cancelButtonClick);
    // The rows are numbered from 1, as in the names of the controls, while the arrays of
    // remembered indexes start at 0.
    for (int row = 1; row <= kRows; ++row) {
        auto* field = static_cast<CQuKTextFieldSyntrel*>(subwooferField(row));
        connect(field, &CQuKTextFieldSyntrel::clicked, this, [this, row] { subwooferClicked(row); });
        for (QComboBox* box : {crossOver(row), channel(row), loudspeaker(row)})
            connect(box, &QComboBox::currentIndexChanged, this, [this, box] { comboBoxSelectionDidChange(box); });
        // Adds 21 entries from 50 Hz (i = 0) to 150 Hz (i = 20) in steps of 5. The index itself is
        // what the engine gives and takes, so index 6 stands for 80 Hz and the order must not
        // change.
        for (int i = 0; i <= 20; ++i)
            crossOver(row)->addItem(QStringLiteral("%1 Hz").arg(50 + 5 * i));
    }
    // The slot is the opening's, not the window's.
    if (GetSharedSyntrelController() == this)
        SetSharedSyntrelController(nullptr);
}

CQuKSyntrelController::~CQuKSyntrelController()
{
    // The flag goes up before the recording is stopped, so that nothing started from here on
    // records again.
    mbSyntrelCancel = true;
    if (m_recording)
        m_recording->stop(kStopBoundMs);
    if (GetSharedSyntrelController() == this)
        SetSharedSyntrelController(nullptr);
}

int CQuKSyntrelController::getHelpPageForWindow(const QWidget* window) const
{
    return window != nullptr && window == m_window.get() ? 37 : 0;
}

// ---- Controls ------------------------------------------------------------------------------

QLineEdit* CQuKSyntrelController::subwooferField(int row) const
{
    // The control is found by its object name, so the form needs one for each row from 1 to kRows;
    // callers use the pointer without a check.
    return m_window->findChild<QLineEdit*>(QStringLiteral("mSubwoofer%1").arg(row));
}
QComboBox* CQuKSyntrelController::crossOver(int row) const
{
    return m_window->findChild<QComboBox*>(QStringLiteral("mCrossOver%1").arg(row));
}
QComboBox* CQuKSyntrelController::channel(int row) const
{
    return m_window->findChild<QComboBox*>(QStringLiteral("mChannel%1").arg(row));
}
QComboBox* CQuKSyntrelController::loudspeaker(int row) const
{
    return m_window->findChild<QComboBox*>(QStringLiteral("mLoudspeaker%1").arg(row));
}
QLineEdit* CQuKSyntrelController::degree(int row) const
{
    return m_window->findChild<QLineEdit*>(QStringLiteral("mDegree%1").arg(row));
}
// isHidden tells whether the field itself was hidden. isVisible would also be false while the
// window is not shown yet, and the rows are filled independently of that.
bool CQuKSyntrelController::rowVisible(int row) const { return !subwooferField(row)->isHidden(); }

// Runs `job` on the engine worker and then `next` on the GUI thread. Either may be empty. Jobs
// posted one after another keep their order, which the callers rely on for selecting, switching
// and setting levels.
void CQuKSyntrelController::engineThen(std::function<void()> job, std::function<void()> next)
{
    QPointer<CQuKSyntrelController> self(this);
    // The run number is taken at the time of the call. If the dialog is closed or opened again
    // before the answer, the numbers differ and `next` is dropped; the job itself still runs.
    const uint64_t run = m_run;
    EngineWorker::instance().post([self, run, job = std::move(job), next = std::move(next)] {
        if (job)
            job();
        if (next)
            PostToGui([self, run, next] {
                if (self && self->m_run == run)
                    next();
            });
    });
}

void CQuKSyntrelController::setLevel(int level)
{
    if (m_tunevo)
        m_tunevo->setSpeakerVolume(level);
}

// Shows one sheet at a time: while one is up the call returns false and the new message is not
// shown.
bool CQuKSyntrelController::showSheet(const char* title, const char* key, bool critical)
{
    if (mSheet)
        return false;
    mSheet = true;
    QPointer<CQuKSyntrelController> self(this);
    QMessageBox* box = ShowAlertSheet(m_window.get(), {title, key, "OK_String"}, [self](int) {
        if (!self)
            return;
        // Cleared before the call below, which gives the calibration controller its turn to show a
        // sheet about a lost loudspeaker.
        self->mSheet = false;
        if (self->m_tunevo)
            self->m_tunevo->putLoudspeakerLostSheet();
    });
    if (critical)
        box->setIcon(QMessageBox::Critical);
    emit sheetShown(QString::fromLatin1(key));
    return true;
}

// ---- Opening -------------------------------------------------------------------------------

void CQuKSyntrelController::startSyntrel(bool useInterfaceCard)
{
    // From here on, answers still on their way from an earlier opening no longer match and are
    // ignored.
    ++m_run;
    mVarteloSoundcard = useInterfaceCard;
    mCheckBackgroundNoise = false;
    mIgnoreSelection = false;
    mSheet = false;
    mData_dir = CalibrationSupportFolder();
    mSync = std::make_unique<SyncPuls>();
    mPhase_value = kPhaseFirstStep;
    // Created at the first opening and kept for later ones, whereas mSync is made anew each time.
    if (!m_recording)
        m_recording = std::make_unique<PhaseRecording>(m_tunevo->getRecorder());
    mMeasure = 0;
    mBookmark = 0;
    // While this is set, list changes are remembered but send nothing to the engine; it is cleared
    // once the rows are filled.
    mAdding_Items = true;
    mbSyntrelCancel = false;
    m_countdown.setInterval(m_timings.countdownStepMs);

    SetSharedSyntrelController(this);
    Ui::CQuKSyntrelWindow* ui = m_window->ui();
    // The real range is known only after the engine walk. A range of 0 to 0 would make Qt show a
    // busy animation, hence the 1.
    ui->mProgressBar->setRange(0, 0 + 1);
    ui->mProgressBar->setValue(0);
    ui->mLabelCount->setVisible(false);
    setLevel(kPhaseStartLevel);
    setEnableBoxControls(true);
    initializeUI();
    mSpeakerVolume = kPhaseStartLevel;
    SetSyncPulsLimits(*mSync, 0.0, 0.0, m_tunevo->getDigital_Multi());
    // The rows stay hidden until the walk has found a subwoofer for them, and a hidden row is left
    // out of the calibration.
    for (int row = 1; row <= kRows; ++row)
        for (QWidget* w : std::initializer_list<QWidget*>{subwooferField(row), crossOver(row), channel(row),
                                                          loudspeaker(row), degree(row)})
            w->setVisible(false);

    // The worker fills these and the follow-up reads them later on the GUI thread, so both lambdas
    // share ownership.
    auto found = std::make_shared<std::vector<FoundRow>>();
    auto count = std::make_shared<int>(0);
    auto demo = std::make_shared<bool>(false);
    engineThen(
        [found, count, demo] {
            *demo = CEngineAPI::CheckDemo();
            CEngineAPI::StartConnectionDefinition(1);
            // The walk ends at the first node that is not a subwoofer, or when the engine finds no
            // further node.
            for (int n = 0; n < kMostWalkSteps; ++n) {
                if (!CEngineAPI::SearchNodesUp() || !CEngineAPI::SubwooferType())
                    break;
                char name[kLabelSize] = "", model[kLabelSize] = "", serial[kLabelSize] = "";
                char hardware[kLabelSize] = "", controller[kLabelSize] = "", dsp[kLabelSize] = "";
                CEngineAPI::GetLoudspeakerString(name, model, serial, hardware, controller, dsp);
                int xo = 0, lfe = 0, redirect = 0, lfeGain = 0;
                CEngineAPI::GetSubXoValues(xo, lfe, redirect, lfeGain);
                // Only the first kRows subwoofers get a row, while the count below goes on for all
                // that were found.
                if (n < kRows) {
                    FoundRow row;
                    row.label = std::string(name) + ", " + model + ", " + serial;
                    row.crossOver = xo;
                    row.channels = WalkTestSignalChannels(true);
                    row.monitors = WalkTestSignalChannels(false);
                    found->push_back(std::move(row));
                }
                ++*count;
            }
            if (!*demo)
                CEngineAPI::GroupMode(255, false, false, false);
            // Leaves no loudspeaker selected after the walk.
            CEngineAPI::SetCurrentID(0);
        },
        [this, found, count, demo] {
            mDemo = *demo;
            // Filling the lists changes their indexes, which must not be taken for choices by the
            // user.
            mIgnoreSelection = true;
            int row = 0;
            for (const FoundRow& f : *found) {
                ++row;
                subwooferField(row)->setText(QString::fromStdString(f.label));
                subwooferField(row)->setCursorPosition(0);
                // A value outside the list selects nothing; a value of 10 selects 100 Hz.
                crossOver(row)->setCurrentIndex(f.crossOver >= 0 && f.crossOver < crossOver(row)->count() ? f.crossOver
                                                                                                          : -1);
                QComboBox* boxes[2] = {channel(row), loudspeaker(row)};
                const std::vector<std::string>* lists[2] = {&f.channels, &f.monitors};
                for (int i = 0; i < 2; ++i) {
                    boxes[i]->clear();
                    boxes[i]->addItem(QString::fromLatin1(kNone));
                    for (const std::string& item : *lists[i])
                        boxes[i]->addItem(QString::fromStdString(item));
                    // Entry 0 means no choice. The Calibrate button stays off until each visible
                    // row has something else in both lists.
                    boxes[i]->setCurrentIndex(0);
                }
                // These copies are the accepted choices; setCurrentValuesBeforeCalibrate writes
                // them back into the lists before each step.
                mCurrCross[static_cast<std::size_t>(row - 1)] = crossOver(row)->currentIndex();
                mCurrChan[static_cast<std::size_t>(row - 1)] = 0;
                mCurrLoud[static_cast<std::size_t>(row - 1)] = 0;
                for (QWidget* w : std::initializer_list<QWidget*>{subwooferField(row), crossOver(row), channel(row),
                                                                  loudspeaker(row), degree(row)})
                    w->setVisible(true);
            }
            mIgnoreSelection = false;
            m_subwoofers = *count;
            m_window->ui()->mProgressBar->setRange(0, kPhaseProgressPerRow * m_subwoofers);
            m_window->ui()->mProgressBar->setValue(0);
            // Has to come after the lists are filled and before the user can change them, or the
            // first choice would not reach the engine.
            mAdding_Items = false;
            updateCalibrateButton();
            m_window->adjustSize();
            emit rowsFilled(m_subwoofers);
        });
}

void CQuKSyntrelController::initializeUI()
{
    Ui::CQuKSyntrelWindow* ui = m_window->ui();
    ui->mCalibrate->setEnabled(false);
    ui->mFinish->setEnabled(false);
    for (int row = 1; row <= kRows; ++row)
        degree(row)->clear();
}

// The degree fields are left out, since they only show results.
void CQuKSyntrelController::setEnableBoxControls(bool enable)
{
    m_window->ui()->mIdToneButton->setEnabled(enable);
    for (int row = 1; row <= kRows; ++row)
        for (QWidget* w :
             std::initializer_list<QWidget*>{subwooferField(row), crossOver(row), channel(row), loudspeaker(row)})
            w->setEnabled(enable);
}

// Looks at the visible rows only and needs a channel and a partner in each. The button is enabled
// when the dialog is idle (mBookmark 0) or a calibration has completed (11); while a row is being
// measured, say mBookmark 2, it stays disabled.
void CQuKSyntrelController::updateCalibrateButton()
{
    bool complete = true;
    bool any = false;
    for (int row = 1; row <= kRows; ++row) {
        if (!rowVisible(row))
            continue;
        any = true;
        complete &= channel(row)->currentIndex() > 0 && loudspeaker(row)->currentIndex() > 0;
    }
    m_window->ui()->mCalibrate->setEnabled(any && complete && mBookmark == 0 ? true : (mBookmark == 11 && complete));
}

// ---- List changes and identification -------------------------------------------------------

void CQuKSyntrelController::comboBoxSelectionDidChange(QComboBox* box)
{
    // Set while the code itself changes the lists; without this check the writes below would call
    // the handler again.
    if (mIgnoreSelection)
        return;
    int changedRow = 0;
    enum { Cross, Chan, Loud } kind = Cross;
    // Finds the row and the kind of list from the pointer and remembers the new index, also while
    // the rows are still being filled.
    for (int row = 1; row <= kRows; ++row) {
        const auto i = static_cast<std::size_t>(row - 1);
        if (box == crossOver(row)) {
            changedRow = row, kind = Cross;
            mCurrCross[i] = box->currentIndex();
        } else if (box == channel(row)) {
            changedRow = row, kind = Chan;
            mCurrChan[i] = box->currentIndex();
        } else if (box == loudspeaker(row)) {
            changedRow = row, kind = Loud;
            mCurrLoud[i] = box->currentIndex();
        }
    }
    if (changedRow == 0 || mAdding_Items)
        return;
    const bool demo = mDemo;
    // A new crossover goes straight to the engine and ends here: it neither plays a sound nor
    // affects the Calibrate button.
    if (kind == Cross) {
        const int index = box->currentIndex();
        if (index < 0 || !rowVisible(changedRow))
            return;
        const std::string label = subwooferField(changedRow)->text().toStdString();
        engineThen([label, index, demo] {
            CEngineAPI::SetCurrentID(RunningIdOf(label));
            if (!demo) {
                bool a = false, b = false;
                CEngineAPI::ChangeBandwidth(index, a, b);
            }
        });
        return;
    }
    // Stays empty when a channel was changed or the partner was set to the entry for none. The
    // engine job then only silences and deselects.
    std::string partner;
    if (kind == Loud && box->currentIndex() > 0)
        partner = box->currentText().toStdString();
    mIgnoreSelection = true;
    // A list without a selection gets its remembered index back before the button is judged.
    for (int row = 1; row <= kRows; ++row) {
        if (channel(row)->isHidden())
            continue;
        const auto i = static_cast<std::size_t>(row - 1);
        if (channel(row)->currentIndex() < 0)
            channel(row)->setCurrentIndex(mCurrChan[i]);
        if (loudspeaker(row)->currentIndex() < 0)
            loudspeaker(row)->setCurrentIndex(mCurrLoud[i]);
    }
    mIgnoreSelection = false;
    engineThen([partner, demo] {
        if (!demo) {
            // A sound still playing is stopped before the groups and the selection change.
            if (CEngineAPI::IdToneON())
                CEngineAPI::StopSound();
            CEngineAPI::GroupMode(255, false, false, false);
        }
        CEngineAPI::SetCurrentID(0);
        if (!partner.empty())
            CEngineAPI::SetCurrentID(RunningIdOf(partner));
        // Stays 0 when no partner was chosen or its label is no longer known, and then nothing is
        // played.
        const int current = CEngineAPI::GetCurrentID();
        if (current != 0 && !demo) {
            // A newly chosen partner plays its identification sound.
            CEngineAPI::GroupMode(static_cast<unsigned>(current), false, false, true);
            CEngineAPI::MakeSound();
        }
    });
    updateCalibrateButton();
}

// Selects and sounds the clicked subwoofer the same way as a newly chosen partner, so the user can
// tell where it stands. In the demo it is only selected.
void CQuKSyntrelController::subwooferClicked(int row)
{
    const std::string label = subwooferField(row)->text().toStdString();
    const bool demo = mDemo;
    engineThen([label, demo] {
        if (!demo) {
            if (CEngineAPI::IdToneON())
                CEngineAPI::StopSound();
            CEngineAPI::GroupMode(255, false, false, false);
        }
        CEngineAPI::SetCurrentID(RunningIdOf(label));
        if (!demo) {
            CEngineAPI::GroupMode(static_cast<unsigned>(CEngineAPI::GetCurrentID()), false, false, true);
            CEngineAPI::MakeSound();
        }
    });
}

void CQuKSyntrelController::speakerButtonClick()
{
    if (mDemo)
        return;
    engineThen([] {
        // A tone that is already on is left alone.
        if (!CEngineAPI::IdToneON())
            CEngineAPI::MakeSound();
    });
}

// Writes the remembered choices back into the visible rows with the handler muted, so what is
// measured and what is shown agree.
void CQuKSyntrelController::setCurrentValuesBeforeCalibrate()
{
    mIgnoreSelection = true;
    for (int row = 1; row <= kRows; ++row) {
        if (!rowVisible(row))
            continue;
        const auto i = static_cast<std::size_t>(row - 1);
        channel(row)->setCurrentIndex(mCurrChan[i]);
        loudspeaker(row)->setCurrentIndex(mCurrLoud[i]);
        crossOver(row)->setCurrentIndex(mCurrCross[i]);
    }
    mIgnoreSelection = false;
}

// ---- Calibrate -----------------------------------------------------------------------------

void CQuKSyntrelController::calibrateButtonClick()
{
    // Only an idle or a completed dialog may start. The follow-up tests this again, because a
    // second click can arrive before the engine has answered the first.
    if (mBookmark != 0 && mBookmark != 11)
        return;
    auto idTone = std::make_shared<bool>(false);
    engineThen([idTone] { *idTone = CEngineAPI::IdToneON(); },
               [this, idTone] {
                   if (*idTone || (mBookmark != 0 && mBookmark != 11) || !m_window->ui()->mCalibrate->isEnabled())
                       return;
                   Ui::CQuKSyntrelWindow* ui = m_window->ui();
                   for (int row = 1; row <= kRows; ++row) {
                       // Each row gets a star as its placeholder, but only the first is shown; the
                       // others appear when prepareCalibratePhase reaches them.
                       degree(row)->setText(QStringLiteral("*"));
                       degree(row)->setVisible(row == 1 && rowVisible(1));
                   }
                   // Row 1 is now in work, which keeps further clicks out and the button disabled
                   // until rowFailed or calibrationComplete resets the value.
                   mBookmark = 1;
                   setEnableBoxControls(false);
                   ui->mFinish->setEnabled(false);
                   ui->mCalibrate->setEnabled(false);
                   mBoost = false;
                   setLevel(kPhaseStartLevel);
                   mSpeakerVolume = kPhaseStartLevel;
                   ui->mProgressBar->setValue(0);
                   // The label shows 5 at once and each tick lowers it, so the fifth tick reaches
                   // 0 and starts the noise recording.
                   m_count = 5;
                   ui->mLabelCount->setText(QStringLiteral("%1 sec.").arg(m_count));
                   ui->mLabelCount->setVisible(true);
                   m_countdown.start();
               });
}

void CQuKSyntrelController::countdownTick()
{
    QLabel* label = m_window->ui()->mLabelCount;
    --m_count;
    if (m_count > 0) {
        label->setText(QStringLiteral("%1 sec.").arg(m_count));
        return;
    }
    m_countdown.stop();
    label->setText(QStringLiteral("0"));
    label->setVisible(false);
    checkBackGroundNoise();
}

// Holds a single waiting step: a new call restarts the timer and replaces the step that was
// pending. rowFailed and closeSyntrel cancel it by stopping the timer and clearing the callback.
void CQuKSyntrelController::pause(int ms, std::function<void()> next)
{
    m_afterPause = std::move(next);
    m_pause.start(ms);
}

void CQuKSyntrelController::checkBackGroundNoise()
{
    mCheckBackgroundNoise = true;
    mIdle_rms = 0.0f;
    startRecording(Recording::Noise);
}

void CQuKSyntrelController::noiseEnded(PhaseRecordingEnd how)
{
    mCheckBackgroundNoise = false;
    if (how == PhaseRecordingEnd::Cancelled)
        return;
    float rms = 0.0f, peak = 0.0f;
    const std::string path = mData_dir + kIdleNoiseFile;
    // A recording that was saved can still fail here, and both cases end in the same message. The
    // measured level becomes the reference for judging the tones in saveToneRms.
    if (how == PhaseRecordingEnd::Saved && MeasureWaveLevel(*mSync, path.c_str(), 4, rms, peak) == kWaveLevelMeasured) {
        mIdle_rms = rms;
        prepareCalibratePhase();
        return;
    }
    setLevel(kPhaseStartLevel);
    mSpeakerVolume = kPhaseStartLevel;
    rowFailed("Recording the background noise failed.", false);
}

// Entry point for each step of a row, called after the noise, after each accepted tone and after a
// finished or skipped row. It resolves both loudspeakers again every time, so one that has left is
// noticed between steps, and then lets calibPhase choose the stage.
void CQuKSyntrelController::prepareCalibratePhase()
{
    setCurrentValuesBeforeCalibrate();
    const bool demo = mDemo;
    const int row = mBookmark;
    // No visible row is left at this number, so the calibration is done. With two rows this
    // happens at mBookmark 3.
    if (row < 1 || row > kRows || !rowVisible(row)) {
        engineThen([demo] {
            if (!demo)
                CEngineAPI::GroupMode(255, false, false, false);
        });
        calibrationComplete();
        return;
    }
    degree(row)->setVisible(true);
    const std::string sub = subwooferField(row)->text().toStdString();
    const std::string two = loudspeaker(row)->currentText().toStdString();
    auto ids = std::make_shared<std::pair<int, int>>(0, 0);
    engineThen(
        [demo, sub, two, ids] {
            if (!demo)
                CEngineAPI::GroupMode(255, false, false, false);
            ids->first = RunningIdOf(sub);
            ids->second = RunningIdOf(two);
        },
        [this, row, ids] {
            // While the engine looked up the ids the row may have failed or the dialog may have
            // been cancelled; the answer then no longer counts.
            if (mBookmark != row || mbSyntrelCancel)
                return;
            if (ids->first == 0 || ids->second == 0) {
                // The subwoofer or its partner has left: the row is skipped.
                degree(row)->setText(QStringLiteral("--"));
                // The stage goes back to 0, so the next row begins with its own subwoofer
                // recording. The bar jumps to the end of the skipped row, limited to its maximum.
                mMeasure = 0;
                ++mBookmark;
                m_window->ui()->mProgressBar->setValue(
                    std::min(m_window->ui()->mProgressBar->maximum(), kPhaseProgressPerRow * (row)));
                prepareCalibratePhase();
                return;
            }
            mSub_s = ids->first;
            mTwo_s = ids->second;
            calibPhase();
        });
}

// Moves the row on by one stage. mMeasure is set before the recording starts, because
// recordingEnded uses it to tell which result has arrived: 1 the subwoofer, 2 the partner, 153 a
// step of the sweep.
void CQuKSyntrelController::calibPhase()
{
    QProgressBar* bar = m_window->ui()->mProgressBar;
    const bool demo = mDemo;
    switch (mMeasure) {
    case 0:
        m_sweep.reset();
        // A raise of the last row's partner leaves no repeat for this row's subwoofer.
        mBoost = false;
        engineThen([demo] {
            if (!demo)
                CEngineAPI::GroupMode(255, false, false, false);
        });
        mMeasure = 1;
        recordSub();
        bar->setValue(bar->value() + 1);
        break;
    case 1:
        engineThen([demo] {
            if (!demo)
                CEngineAPI::GroupMode(255, false, false, false);
        });
        mMeasure = 2;
        recordTwo();
        bar->setValue(bar->value() + 1);
        break;
    case 2: {
        const unsigned sub = static_cast<unsigned>(mSub_s), two = static_cast<unsigned>(mTwo_s);
        engineThen([demo, sub, two] {
            if (!demo) {
                // Both loudspeakers are switched on together for the sweep, since the level of
                // their sum is what the phase changes.
                CEngineAPI::GroupMode(sub, true, false, true);
                CEngineAPI::GroupMode(two, true, false, true);
            }
        });
        setLevel(mSpeakerVolume);
        mMeasure = 153;
        mRms = 0.0f;
        // Values of an earlier row must not take part in the choice of this row's step.
        m_sweep.reset();
        mPhase_value = kPhaseFirstStep;
        seekSubPhase();
        break;
    }
    case 153: seekSubPhase(); break;
    default: break;
    }
}

// Switches the subwoofer's group on, waits, routes the test signal to the chosen channel, sets the
// level and only then records. It serves both the first try and the repeat after the level was
// raised.
void CQuKSyntrelController::recordSub()
{
    const bool demo = mDemo;
    const unsigned sub = static_cast<unsigned>(mSub_s);
    engineThen([demo, sub] {
        if (!demo)
            CEngineAPI::GroupMode(sub, true, false, false);
    });
    pause(m_timings.subPauseMs, [this, sub] {
        // Read after the pause, which is possible because failing or closing stops the pause timer
        // before it resets mBookmark.
        const int slot = channel(mBookmark)->currentIndex();
        // The mark holds for one repeat only. In that repeat the test signal is already on its
        // channel and is not sent again.
        const bool boost = mBoost;
        mBoost = false;
        engineThen(
            [sub, slot, boost] {
                CEngineAPI::SetCurrentID(static_cast<int>(sub));
                // The walk records the subwoofer's test inputs in the engine.
                WalkTestSignalChannels(true);
                if (!boost)
                    CEngineAPI::SubTestSignalChange(static_cast<int>(sub), slot, 0);
            },
            [this] {
                // The level is queued ahead of the recording, and startRecording passes through
                // the same queue.
                setLevel(mSpeakerVolume);
                mCheckBackgroundNoise = false;
                startRecording(Recording::Sub);
            });
    });
}

// The partner needs no routing, so this is the shorter form of recordSub: group on, level, record.
void CQuKSyntrelController::recordTwo()
{
    const unsigned two = static_cast<unsigned>(mTwo_s);
    const bool demo = mDemo;
    engineThen(
        [two, demo] {
            if (!demo)
                CEngineAPI::GroupMode(two, true, false, false);
        },
        [this] {
            setLevel(mSpeakerVolume);
            mCheckBackgroundNoise = false;
            startRecording(Recording::Two);
        });
}

// Builds the request for one recording and starts it. The sweep steps use the same file as the
// subwoofer's tone, so each recording replaces the one before and has to be measured before the
// next starts.
void CQuKSyntrelController::startRecording(Recording kind)
{
    if (mbSyntrelCancel)
        return;
    PhaseRecordingRequest request;
    const char* name =
        kind == Recording::Noise ? kIdleNoiseFile : (kind == Recording::Two ? kTwoRmsFileName : kSubRmsFileName);
    request.file = mData_dir + name;
    request.seconds = m_timings.recordSeconds;
    request.useInterfaceCard = mVarteloSoundcard;
    request.pollMs = m_timings.pollMs;
    request.beforeRecording = m_timings.beforeRecording;
    QPointer<CQuKSyntrelController> self(this);
    const uint64_t run = m_run;
    // The level is set (an engine job, in order) before the recording is prepared.
    engineThen({}, [this, request, self, run, kind] {
        // The ending is posted to the GUI thread with the run number, so one that belongs to a
        // closed run changes nothing.
        const bool started = m_recording->start(request, [self, run, kind](PhaseRecordingEnd how) {
            PostToGui([self, run, kind, how] {
                if (self && self->m_run == run)
                    self->recordingEnded(kind, how);
            });
        });
        // A recording that could not start sends no ending of its own, so it is reported here as a
        // recording error and the row does not hang.
        if (!started)
            recordingEnded(kind, PhaseRecordingEnd::RecordError);
    });
}

void CQuKSyntrelController::recordingEnded(Recording kind, PhaseRecordingEnd how)
{
    // Done first and for each ending, cancelled ones included, before a next recording can be
    // started below.
    if (m_recording)
        m_recording->reap();
    if (mbSyntrelCancel || how == PhaseRecordingEnd::Cancelled)
        return;
    // The noise comes before any row stage, so mMeasure says nothing about it and it has its own
    // way out.
    if (kind == Recording::Noise) {
        noiseEnded(how);
        return;
    }
    if (how == PhaseRecordingEnd::RecordError) {
        rowFailed("Error_Recording", false);
        return;
    }
    if (how == PhaseRecordingEnd::SaveError) {
        rowFailed("Error_Saving", false);
        return;
    }
    switch (mMeasure) {
    case 1: saveToneRms(true); break;
    case 2: saveToneRms(false); break;
    case 153: saveSumRms(); break;
    default: break;
    }
}

// Judges one tone against the background noise. An accepted one returns to prepareCalibratePhase,
// which goes on with the partner or the sweep; a weak one may be repeated louder; anything else
// fails the row.
void CQuKSyntrelController::saveToneRms(bool sub)
{
    float level = 0.0f, peak = 0.0f;
    const int measured = MeasureWaveLevel(*mSync, mData_dir.c_str(), sub ? 1 : 2, level, peak);
    (sub ? mRms1 : mRms2) = level;
    switch (JudgeToneLevel(measured, level, mIdle_rms)) {
    case ToneLevel::Failed: rowFailed("Error_Recording", false); return;
    case ToneLevel::Accepted: prepareCalibratePhase(); return;
    case ToneLevel::TooLow: break;
    }
    // The level is raised only from the start level. A tone that is still weak at a raised level
    // goes on to the failure below.
    if (mSpeakerVolume == kPhaseStartLevel) {
        const bool demo = mDemo;
        engineThen([demo] {
            if (!demo)
                CEngineAPI::GroupMode(255, false, false, false);
        });
        // The raised level stays in mSpeakerVolume, so the partner, the sweep and the following
        // rows use it too.
        mSpeakerVolume = RaisedPhaseLevel(mSpeakerVolume, mIdle_rms, level);
        setLevel(mSpeakerVolume);
        mBoost = true;
        if (sub)
            recordSub();
        else
            pause(m_timings.partnerPauseMs, [this] { recordTwo(); });
        return;
    }
    // Too weak after the raise: the level goes back after a weak subwoofer only.
    rowFailed(sub ? "Low_Tone_Level" : "Low_Tone_Level2", sub);
}

// One step of the sweep: sets the phase, waits for it to take effect in the room, then records the
// sum of both loudspeakers. saveSumRms raises the step and calls it again until the last one is
// done.
void CQuKSyntrelController::seekSubPhase()
{
    const bool demo = mDemo;
    // Copied here because the engine job runs later on another thread and must not read the
    // members.
    const int sub = mSub_s, step = mPhase_value;
    engineThen(
        [demo, sub, step] {
            if (!demo)
                SetPhase(sub, step);
        },
        [this] {
            pause(m_timings.phasePauseMs, [this] {
                if (mbSyntrelCancel)
                    return;
                mCheckBackgroundNoise = false;
                startRecording(Recording::Sum);
                QProgressBar* bar = m_window->ui()->mProgressBar;
                bar->setValue(bar->value() + 1);
            });
        });
}

void CQuKSyntrelController::saveSumRms()
{
    float level = 0.0f, peak = 0.0f;
    const std::string path = mData_dir + kSubRmsFileName;
    // Digital silence is a dead input, not the quietest step.
    if (MeasureWaveLevel(*mSync, path.c_str(), 4, level, peak) != kWaveLevelMeasured || !std::isfinite(level) ||
        level <= kWaveLevelFloorDb) {
        rowFailed("Error_Recording", false);
        return;
    }
    mRms = level;
    m_sweep.add(mPhase_value, level);
    if (mPhase_value < kPhaseLastStep) {
        // Steps from kPhaseFirstStep up to and including kPhaseLastStep are measured; the last one
        // falls through to the evaluation.
        ++mPhase_value;
        seekSubPhase();
        return;
    }
    const int result = m_sweep.resultStep();
    const int sub = mSub_s;
    const bool demo = mDemo;
    AppendRmsLines(mData_dir + kRmsFile, m_sweep.values());
    // Written before mBookmark moves on, so the result lands in the row it belongs to. The step
    // number is turned into degrees by a fixed factor.
    degree(mBookmark)->setText(QString::number(result * kPhaseDegreesPerStep));
    engineThen([sub, result, demo] {
        // The sweep left the phase at its last step, so the chosen one has to be set again before
        // the groups are switched off.
        SetPhase(sub, result);
        if (!demo)
            CEngineAPI::GroupMode(255, false, false, false);
        CEngineAPI::SubTestSignalChange(sub, 0, 0);
    });
    // Row and stage are set first, because prepareCalibratePhase reads both to find its next work
    // or the end.
    ++mBookmark;
    mMeasure = 0;
    prepareCalibratePhase();
}

// Ends the whole calibration, not just the row: pending steps are cancelled, the engine is
// silenced and the controls open again. `levelBack` says whether the level also returns to the
// start value.
void CQuKSyntrelController::rowFailed(const char* key, bool levelBack)
{
    if (levelBack) {
        setLevel(kPhaseStartLevel);
        mSpeakerVolume = kPhaseStartLevel;
    }
    m_pause.stop();
    m_afterPause = {};
    m_window->ui()->mProgressBar->setValue(0);
    const bool demo = mDemo;
    const int sub = mSub_s;
    engineThen([demo, sub] {
        if (!demo)
            CEngineAPI::GroupMode(255, false, false, false);
        // The id of the last subwoofer measured; 0 means there is no test signal to take back.
        if (sub != 0)
            CEngineAPI::SubTestSignalChange(sub, 0, 0);
    });
    // Reset before updateCalibrateButton, which enables the button only for an idle or completed
    // dialog.
    mBookmark = 0;
    mMeasure = 0;
    setEnableBoxControls(true);
    updateCalibrateButton();
    // The noise message gets a neutral title and no critical icon; the others are shown as errors.
    const bool noise = std::strcmp(key, "Recording the background noise failed.") == 0;
    showSheet(noise ? "KVT" : "Error", key, !noise);
    emit calibrationEnded(false);
}

void CQuKSyntrelController::calibrationComplete()
{
    // Marks a completed calibration, from which Calibrate may be pressed again.
    mBookmark = 11;
    mMeasure = 0;
    Ui::CQuKSyntrelWindow* ui = m_window->ui();
    ui->mFinish->setEnabled(true);
    setEnableBoxControls(true);
    ui->mCalibrate->setEnabled(true);
    if (m_tunevo)
        m_tunevo->setFinishButtonEnabled(true);
    // Rows that were skipped or repeated leave the bar at an uneven value, so it is set to its end
    // here.
    ui->mProgressBar->setValue(ui->mProgressBar->maximum());
    emit calibrationEnded(true);
}

// ---- Finish, Cancel and stopping -----------------------------------------------------------

void CQuKSyntrelController::finishButtonClick()
{
    if (m_tunevo)
        m_tunevo->putSyntrelFinishedMessageToLog();
    cancelButtonClick();
}

// Closes only when no identification tone is on; while one sounds, the click has no effect.
void CQuKSyntrelController::cancelButtonClick()
{
    auto idTone = std::make_shared<bool>(false);
    engineThen([idTone] { *idTone = CEngineAPI::IdToneON(); },
               [this, idTone] {
                   if (!*idTone)
                       closeSyntrel(true);
               });
}

// Stops everything as Cancel does but without syntrelCancel, for a caller that ends the dialog
// itself.
void CQuKSyntrelController::stopSyntrel() { closeSyntrel(false); }

void CQuKSyntrelController::closeSyntrel(bool endModal)
{
    // Flag and run number change before anything is stopped, so an ending caused by the stop
    // itself finds a closed run and starts nothing.
    mbSyntrelCancel = true;
    ++m_run; // late answers of this run are dropped
    m_countdown.stop();
    m_pause.stop();
    m_afterPause = {};
    m_window->ui()->mLabelCount->setVisible(false);
    if (m_recording)
        m_recording->stop(kStopBoundMs);
    m_window->ui()->mProgressBar->setValue(0);
    m_tunevo->getRecorder().abortRecording();
    const bool demo = mDemo;
    const int sub = mSub_s;
    // Only follow-ups are tied to the run number, so this job still runs although the number was
    // raised above. The test signal is taken back before the groups are switched off.
    engineThen([demo, sub] {
        if (demo)
            return;
        if (sub != 0)
            CEngineAPI::SubTestSignalChange(sub, 0, 0);
        CEngineAPI::GroupMode(255, false, false, false);
    });
    // Released only after the recording has been stopped; startSyntrel makes a new one.
    mSync.reset();
    mBookmark = 0;
    mMeasure = 0;
    if (endModal)
        m_tunevo->syntrelCancel();
}
