// The calibration window's phase-alignment button and the window it opens: the input
// calibration restored from "Loopback.txt" when nothing was measured in this window, the
// loudspeakers' inputs defined, the level at -25 dB, and the modal phase-alignment window. Also
// Calculate's two dialogs (stereo pairs, cancel mode) and the stages they add after the marovi
// component: "g_stereo.sh" in the support folder and the zerowoof1 launcher beside the
// application. The engine's calls are EngineWorker jobs; everything else runs on the GUI thread.
#include "CQuKTunevoController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKCancelModeController.h"
#include "CQuKStereoEqController.h"
#include "CQuKSyntrelController.h"
#include "CQuKSyntrelWindow.h"
#include "CQuKTunevoWindow.h"
#include "CQuRecorder.h"
#include "CalibrationPaths.h"
#include "ComponentStart.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "InputCalibration.h"
#include "OptimisationStage.h"
#include "Registry.h"
#include "SafeFile.h"
#include "WindowPlacement.h"
#include "ui_CQuKTunevoWindow.h"

namespace {
constexpr std::size_t kLoopbackFileLimit = 4096;

// A dialog of this window brought up in front, at its fitting size, centred on the primary screen.
void ShowCentred(QWidget* window)
{
    KvtSizeAndCentre(window);
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

QWidget* CQuKTunevoController::frontDialog() const
{
    if (m_syntrel != nullptr && m_syntrel->window()->isVisible())
        return m_syntrel->window();
    // Calculate's dialogs are application-modal: an alert behind one could not be answered.
    if (m_stereoEq != nullptr && m_stereoEq->window()->isVisible())
        return m_stereoEq->window();
    if (m_cancelMode != nullptr && m_cancelMode->window()->isVisible())
        return m_cancelMode->window();
    return nullptr;
}

void CQuKTunevoController::setSpeakerVolume(int level)
{
    mSpeakerVolumeLevel = level;
    if (mDemo)
        return;
    EngineWorker::instance().post([level] {
        char text[16] = "", spl[16] = "";
        CEngineAPI::Update_Volume_Text(level, text, spl);
        CEngineAPI::Change_Volume(level);
    });
}

void CQuKTunevoController::setFinishButtonEnabled(bool enabled) { m_window->ui()->mFinishButton->setEnabled(enabled); }

void CQuKTunevoController::putSyntrelFinishedMessageToLog() { appendLog(qtTrId("Finished_Syntrel")); }

void CQuKTunevoController::buttonSyntrelClick()
{
    if (m_ended || m_closing || passRunning() || mMarovi || frontDialog() != nullptr)
        return;
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    if (ui->mTabView->currentIndex() == 0) {
        QPointer<CQuKTunevoController> self(this);
        showSheet({"Confirm_String", "Run_Syntrel", "OK_String", "Cancel_String"}, [self](int answer) {
            if (self && answer == 1)
                self->startSyntrelWindow();
        });
        return;
    }
    // After the optimisation: the computed results go into the setup records first.
    QPointer<CQuKTunevoController> self(this);
    EngineWorker::instance().post([self] {
        CEngineAPI::SetTunevoValues();
        PostToGui([self] {
            if (self)
                self->startSyntrelWindow();
        });
    });
}

void CQuKTunevoController::startSyntrelWindow()
{
    if (m_ended || m_closing || frontDialog() != nullptr)
        return;
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    if (ui->mPrimaryButtonCap->isHidden()) {
        // Nothing measured in this window: the stored input calibration, else no gain.
        std::vector<uint8_t> bytes;
        KvtLoopbackSettings stored;
        std::string error;
        const std::string file = (m_supportFolder / calibration::kLoopbackFile).string();
        if (KvtReadRegularFile(file.c_str(), kLoopbackFileLimit, bytes) == KvtReadResult::Ok &&
            KvtParseLoopbackFile(std::string(bytes.begin(), bytes.end()), &stored, &error)) {
            mRecordinLevel = stored.recordingLevel;
            mAtten = stored.attenuator;
            mDigital_Multi = stored.multiplier;
            if (mRecorder->setMicrophoneVolume(mRecordinLevel) != 0)
                appendLog(qtTrId("ErrorMichrophoneVolumeSet"));
            setAttenuator(mAtten);
        } else {
            mDigital_Multi = 1.0f;
        }
    }
    QPointer<CQuKTunevoController> self(this);
    EngineWorker::instance().post([self] {
        int twoWays = 0, threeWays = 0, subwoofers = 0;
        CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
        if (subwoofers > 0 && !CEngineAPI::CheckDemo()) {
            CEngineAPI::DefineNodes();
            CEngineAPI::TurnInputsOn();
        }
        PostToGui([self, subwoofers] {
            if (self && subwoofers > 0)
                self->openSyntrelWindow();
        });
    });
}

void CQuKTunevoController::openSyntrelWindow()
{
    if (m_ended || m_closing || frontDialog() != nullptr)
        return;
    setSpeakerVolume(-50);
    if (m_syntrel == nullptr)
        m_syntrel = new CQuKSyntrelController(this);
    CQuKSyntrelWindow* window = m_syntrel->window();
    m_syntrel->startSyntrel(mVarteloSoundcard);
    ShowCentred(window);
}

void CQuKTunevoController::syntrelCancel()
{
    if (m_syntrel != nullptr)
        m_syntrel->window()->closeNow();
    SetSharedSyntrelController(nullptr);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// ---- The stereo-pair dialog and stage --------------------------------------------------------

int CQuKTunevoController::getSpeekersSweeped() const { return static_cast<int>(m_pass->measuredLoudspeakers().size()); }

void CQuKTunevoController::stereoEqCancel()
{
    if (m_stereoEq != nullptr)
        m_stereoEq->window()->closeNow();
    SetSharedStereoEqController(nullptr);
    m_window->show();
    m_window->raise();
    const bool wanted = m_stereoAnswered && mStereo;
    m_stereoAnswered = false;
    // Cancel, or an OK that wrote nothing, ends Calculate here.
    if (wanted && !m_ended && !m_closing && !mTunevoWillTerminate)
        offerCancelMode();
    else
        mStereo = false;
}

void CQuKTunevoController::addStageRow(const QString& title)
{
    listComputedLoudspeakers();
    QTableWidget* list = m_window->ui()->mLoudspeakerList;
    const int row = list->rowCount();
    list->setRowCount(row + 1);
    list->setItem(row, 0, new QTableWidgetItem(QString()));
    list->setItem(row, 1, new QTableWidgetItem(title));
    selectLastRow();
}

void CQuKTunevoController::removeStageRow()
{
    if (!mStereo_Phase && !mbCancel_Mode_Phase)
        return;
    QTableWidget* list = m_window->ui()->mLoudspeakerList;
    if (list->rowCount() > 0)
        list->removeRow(list->rowCount() - 1);
    mStereo_Phase = false;
    mbCancel_Mode_Phase = false;
}

// ---- The cancel-mode dialog and stage --------------------------------------------------------

void CQuKTunevoController::offerCancelMode()
{
    if (m_ended || m_closing || mTunevoWillTerminate)
        return;
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    if (m_subwoofers < 2 || !ui->mSubwooferCancelModeEq->isChecked()) {
        startOptimisation();
        return;
    }
    if (m_cancelMode == nullptr)
        m_cancelMode = new CQuKCancelModeController(this);
    m_cancelAnswered = false;
    mbCancel_Mode = false;
    m_cancelMode->startCancelModeController();
    ShowCentred(m_cancelMode->window());
}

void CQuKTunevoController::cancelModeCancel()
{
    if (m_cancelMode != nullptr)
        m_cancelMode->window()->closeNow();
    SetSharedCancelModeController(nullptr);
    m_window->show();
    m_window->raise();
    const bool wanted = m_cancelAnswered && mbCancel_Mode;
    m_cancelAnswered = false;
    // Cancel, or an OK that wrote nothing, ends Calculate here (the stereo answer too).
    if (wanted && !m_ended && !m_closing && !mTunevoWillTerminate) {
        startOptimisation();
    } else {
        mbCancel_Mode = false;
        mStereo = false;
    }
}

bool CQuKTunevoController::startCancelModeStage()
{
    mbCancel_Mode = false;
    // Its row takes the stereo stage's place.
    removeStageRow();
    addStageRow(qtTrId("Subwoofer Cancel Mode EQ's"));
    mbCancel_Mode_Phase = true;
    appendLog(qtTrId("Optimizing Subwoofer Cancel Mode EQ's."));
    // The launcher beside the application, run in the support folder; the distance in metres
    // with two decimals and a point whatever the locale.
    m_lastArguments = {QString::number(mCancel_Mode_Subs), QString::number(mCancel_Mode_Distance, 'f', 2)};
    const QString folder = KvtLauncherFolder();
    return m_stage->startProgram(folder.isEmpty() ? QString() : folder + QStringLiteral("/zerowoof1"), m_lastArguments);
}

bool CQuKTunevoController::startStereoStage()
{
    mStereo = false;
    addStageRow(qtTrId("Symmetrical Placement EQ's"));
    mStereo_Phase = true;
    appendLog(qtTrId("Optimizing Symmetrical Placement EQ's."));
    m_lastArguments = {QString::number(mPairs), QString::number(mSecondary_Points + 1)};
    return m_stage->start(QStringLiteral("g_stereo.sh"), m_lastArguments);
}
