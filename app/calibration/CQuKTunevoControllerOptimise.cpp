// The calibration window's second half: Calculate (the marovi component, its live curves and the
// result list), the completion and error sheets, Finish with its save, Cancel and the loss of a
// loudspeaker, which all end in one teardown.
//
// Everything here runs on the GUI thread. The component is watched by KvtOptimisationStage (a
// 500 ms timer); the engine's calls are EngineWorker jobs; the files Finish copies are copied on
// the EngineWorker too, so the GUI thread never waits for the disk or the bus.
#include "CQuKTunevoController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKCancelModeController.h"
#include "CQuKStereoEqController.h"
#include "CQuKSyntrelController.h"
#include "CQuKSystemController.h"
#include "CQuKTunevoGraphView.h"
#include "CQuKTunevoWindow.h"
#include "CQuRecorder.h"
#include "CalibrationPaths.h"
#include "CalibrationPoll.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "Registry.h"
#include "ResultCopies.h"
#include "SafeFile.h"
#include "SystemLevel.h"
#include "ui_CQuKTunevoWindow.h"

#include <QMessageBox>

#include <cstdio>
#include <system_error>

using namespace calibration;
namespace fs = std::filesystem;

namespace {

// Passed to the pass's stop in the teardown, which runs on the GUI thread, so the window waits two
// seconds at most for the measuring thread.
constexpr auto kStopBound = std::chrono::milliseconds(2000);
constexpr const char* kMaroviScript = "g_marovi.sh";

// The error_code overload does not throw for a missing or locked file, and the result is dropped,
// so callers may remove a done file that was never written.
void RemoveQuietly(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

// Null when the slot is empty and also when it holds an object of another type, so callers test
// the result before use.
CQuKSystemController* SystemController() { return qobject_cast<CQuKSystemController*>(GetSharedSystemController()); }

} // namespace

// Builds the stage anew, because folder, interval and grace are constructor arguments. It needs
// the support folder to be known already. The connections are made again each time, since those of
// the old stage go with it.
void CQuKTunevoController::setStageTimings(int intervalMs, int graceMs)
{
    QString folder = QString::fromStdString(m_supportFolder.string());
    // "/a/b" becomes "/a/b/", but an empty folder stays empty instead of turning into the root
    // "/".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // A polling stage is kept and the new timings are dropped: replacing it would destroy the
    // object that watches the running component.
    if (m_stage && m_stage->isPolling())
        return;
    m_stage = std::make_unique<KvtOptimisationStage>(folder, nullptr, intervalMs, graceMs);
    // A range of 0 to 0 turns the bar into Qt's busy indicator; stageEnded gives it the range 0 to
    // 100 again.
    connect(m_stage.get(), &KvtOptimisationStage::cycle, this,
            [this] { m_window->ui()->mProgressBar->setRange(0, 0); });
    // Each report while the component runs rereads the live curves. The mMarovi test keeps a late
    // report from touching the list once the run has ended.
    connect(m_stage.get(), &KvtOptimisationStage::running, this, [this] {
        if (mMarovi)
            readTunevoFile();
    });
    connect(m_stage.get(), &KvtOptimisationStage::ended, this, &CQuKTunevoController::stageEnded);
}

// ---- Calculate -----------------------------------------------------------------------------

void CQuKTunevoController::buttonCalculateClick()
{
    if (mMarovi || m_ended || mSheet || passRunning() || mTunevoWillTerminate)
        return;
    // The number of measured loudspeakers is the component's first argument, so with none there is
    // nothing to start.
    if (m_pass->measuredLoudspeakers().empty())
        return;
    // The answers of an earlier Calculate are forgotten before any dialog opens; otherwise a
    // dialog closed without OK would still count as answered.
    mStereo = false;
    mStereo_Phase = false;
    m_stereoAnswered = false;
    mbCancel_Mode = false;
    mbCancel_Mode_Phase = false;
    m_cancelAnswered = false;
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    // A pair needs two loudspeakers that are not subwoofers: one two-way and one three-way make 2
    // and bring the dialog, one two-way with two subwoofers does not. isVisibleTo asks whether the
    // box itself is hidden, whatever the state of the window.
    if (m_twoWays + m_threeWays >= 2 && ui->mCalculatePlacement->isChecked() &&
        ui->mCalculatePlacement->isVisibleTo(m_window.get())) {
        // The stereo-pair dialog first; its OK goes on through stereoEqCancel.
        if (m_stereoEq == nullptr)
            m_stereoEq = new CQuKStereoEqController(this);
        m_stereoEq->startStereoEq();
        m_stereoEq->window()->adjustSize();
        m_stereoEq->window()->show();
        m_stereoEq->window()->raise();
        return;
    }
    offerCancelMode();
}

void CQuKTunevoController::startOptimisation()
{
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    // The list's enabled state is also the mode switch of readTunevoFile: disabled means "read the
    // live file". It must therefore be off before the read below and stay off for the whole run.
    ui->mLoudspeakerList->setEnabled(false);
    ui->mLoudspeakerList->clearSelection();
    ui->mLoudspeakerList->setRowCount(0);
    // Without this, a run that begins with the loudspeaker the last one ended on would see no
    // change of serial and add no row for it.
    mCurrentSerial.clear();
    readTunevoFile();
    ui->mTabView->setCurrentIndex(1);
    ui->mCalculateButton->setEnabled(false);
    ui->mCalculatePlacement->setEnabled(false);
    ui->mSubwooferCancelModeEq->setEnabled(false);
    ui->mPrimaryButton->setEnabled(false);
    ui->mPointSingle->setEnabled(false);
    ui->mPointMulti->setEnabled(false);
    ui->mFinishButton->setEnabled(false);
    setPositionButtonsEnabled(false);
    appendLog(qtTrId("Optimizing Acoustical Settings..."));
    // Last: a component that cannot start ends the run at once.
    runMaroviApplication();
}

void CQuKTunevoController::runMaroviApplication()
{
    // Set before the start, because a component that cannot start reaches stageEnded at once,
    // which clears the flag; set afterwards, it would stay true and block Calculate.
    mMarovi = true;
    // Loudspeakers that no longer answer leave the engine's tables first.
    EngineWorker::instance().post([] {
        int current = 0;
        CEngineAPI::CheckOldNodes(current);
    });
    const int speakers = static_cast<int>(m_pass->measuredLoudspeakers().size());
    // The primary position is the one added: five loudspeakers and two secondary points give the
    // arguments "5" and "3".
    m_lastArguments = {QString::number(speakers), QString::number(mSecondary_Points + 1)};
    m_stage->start(QString::fromLatin1(kMaroviScript), m_lastArguments);
}

// Picks the file from the list's state: while the list is disabled the live file, which also names
// the loudspeaker being worked on; afterwards the ".tt" file of the selected row. An enabled but
// empty list falls back to the live file.
int CQuKTunevoController::readTunevoFile()
{
    QTableWidget* list = m_window->ui()->mLoudspeakerList;
    const bool running = !list->isEnabled();
    fs::path file = m_supportFolder / kTunevoFile;
    if (!running && list->rowCount() > 0) {
        const QList<QTableWidgetItem*> selected = list->selectedItems();
        if (selected.isEmpty())
            return -1;
        const QTableWidgetItem* item = list->item(selected.first()->row(), 0);
        const std::string serial = item != nullptr ? item->text().toStdString() : std::string();
        // The text of the cell becomes a file name, so it must pass IsDigits and have at most 19
        // characters: "1234" leads to "1234.tt", while a row with a title instead of a serial
        // gives -1.
        if (!IsDigits(serial) || serial.size() > 19)
            return -1;
        file = m_supportFolder / (serial + ".tt");
    }
    std::string serial;
    // Reads into the spare set, so a file that is missing or cannot be parsed leaves the curves on
    // the graph untouched. The serial is asked for only from the live file.
    if (ReadCurveFile(file.string(), *m_readCurves, running ? &serial : nullptr) != CurveRead::Ok)
        return -1;
    if (running && !serial.empty() && serial != mCurrentSerial) {
        // The component has moved on to another loudspeaker.
        mCurrentSerial = serial;
        const std::vector<MeasuringPass::Loudspeaker> measured = m_pass->measuredLoudspeakers();
        if (measured.empty())
            return 0;
        const auto found = std::find_if(measured.begin(), measured.end(),
                                        [&](const MeasuringPass::Loudspeaker& l) { return l.serial == serial; });
        if (found == measured.end())
            return 0; // not shown now; the next read finds the serial unchanged
        // The component may return to a loudspeaker it has worked on before; its row is then kept,
        // and neither a second row nor a new selection is made.
        bool listed = false;
        for (int row = 0; row < list->rowCount(); ++row)
            listed |= list->item(row, 0) != nullptr && list->item(row, 0)->text().toStdString() == serial;
        if (!listed) {
            const int row = list->rowCount();
            list->setRowCount(row + 1);
            list->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(found->serial)));
            list->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(found->name)));
            selectLastRow();
        }
    }
    showCurves();
    return 0;
}

void CQuKTunevoController::showCurves()
{
    // Swapping the owners shows the new set without copying and leaves the old one as buffer for
    // the next read. The arrays have other addresses after the swap, so all of them and the length
    // are handed to the graph again.
    std::swap(m_curves, m_readCurves);
    CQuKTunevoGraphView* graph = m_window->ui()->mTunevoGraphView;
    graph->setFreq(m_curves->freq.data());
    graph->setMeas_db(m_curves->meas.data());
    graph->setFilteredDb(m_curves->filtered.data());
    graph->setFixedDb(m_curves->fixed.data());
    graph->setLen(m_curves->len);
    graph->update();
}

void CQuKTunevoController::listComputedLoudspeakers()
{
    // A component faster than the poll passes loudspeakers the list never saw: at the end the
    // list holds, in measuring order, every loudspeaker seen or with its curves file.
    QTableWidget* list = m_window->ui()->mLoudspeakerList;
    std::vector<std::string> seen;
    for (int row = 0; row < list->rowCount(); ++row)
        if (const QTableWidgetItem* item = list->item(row, 0))
            seen.push_back(item->text().toStdString());
    std::vector<MeasuringPass::Loudspeaker> rows;
    // Walking the measured loudspeakers, not the list, gives the rows their measuring order. A
    // file check that fails with an error counts as no file.
    for (const MeasuringPass::Loudspeaker& l : m_pass->measuredLoudspeakers()) {
        std::error_code ec;
        const bool computed = IsDigits(l.serial) && fs::is_regular_file(m_supportFolder / (l.serial + ".tt"), ec);
        if (computed || std::find(seen.begin(), seen.end(), l.serial) != seen.end())
            rows.push_back(l);
    }
    // The listed rows come from the measured loudspeakers, so an equal count means nothing is
    // missing and the list is left alone. With three rows and four curve files, the list is
    // rebuilt with four.
    if (static_cast<int>(rows.size()) == list->rowCount())
        return;
    list->clearSelection();
    list->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        list->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(rows[static_cast<std::size_t>(row)].serial)));
        list->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(rows[static_cast<std::size_t>(row)].name)));
    }
}

void CQuKTunevoController::selectLastRow()
{
    QTableWidget* list = m_window->ui()->mLoudspeakerList;
    // An empty list ends up with no selection, which sends the next readTunevoFile to the live
    // file.
    list->clearSelection();
    if (list->rowCount() > 0)
        list->selectRow(list->rowCount() - 1);
}

// Reached at the end of each stage, not just of the whole run. When a further stage starts, the
// early return skips the cleanup, so mMarovi stays set and the buttons stay disabled until the
// last stage has ended.
void CQuKTunevoController::stageEnded(KvtOptimisationStage::End how, const QString& text)
{
    using End = KvtOptimisationStage::End;
    // The marovi stage done: the stereo stage follows when it is wanted (after a failure the
    // run ends with the failure).
    if (how == End::Done && mStereo && startStereoStage())
        return;
    // Then the cancel-mode stage, when it is wanted.
    if (how == End::Done && mbCancel_Mode && startCancelModeStage())
        return;
    mMarovi = false;
    mStereo = false;
    mbCancel_Mode = false;
    // The stage's title row is no loudspeaker; left in, it would distort the row count that
    // listComputedLoudspeakers compares.
    removeStageRow();
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    ui->mProgressBar->setRange(0, 100);
    ui->mProgressBar->setValue(0);
    // Every loudspeaker back in its group.
    EngineWorker::instance().post([] { CEngineAPI::GroupMode(255, false, false, false); });
    bool sheet = false;
    // The sheet may be answered after the controller has been deleted, so its handler holds a
    // guarded pointer instead of a plain one.
    QPointer<CQuKTunevoController> self(this);
    auto closed = [self](int) {
        if (self)
            self->optimisationClosed();
    };
    switch (how) {
    case End::Done:
        // Lets Finish know of the results even when the done file is no longer on the disk.
        mIsDoneFileCreated = true;
        listComputedLoudspeakers();
        // The order matters: the list is completed, enabled so that readTunevoFile leaves the live
        // file, given a selection, and then read, which shows the curves of the last row.
        ui->mLoudspeakerList->setEnabled(true);
        selectLastRow();
        readTunevoFile();
        sheet = showSheet({"Information_String",
                           ui->mSyntrelButton->isVisibleTo(m_window.get()) ? "OPtimizationCompleteRunSyntrel"
                                                                           : "OptiMizationComplete",
                           "OK_String"},
                          closed);
        break;
    case End::Error:
        // The component's own word, as it wrote it.
        sheet = showSheet({"Information_String", "TunevoComponentError", "OK_String"}, closed);
        // Replaces the informative text of the box just opened, and only if that box is this one;
        // when showSheet refuses, m_sheetBox belongs to another sheet.
        if (sheet && m_sheetBox)
            m_sheetBox->setInformativeText(text);
        break;
    case End::ErrorUnreadable:
    // Both failures go to the log without a sheet, so the buttons are released directly below.
    case End::CannotStart:
        appendLog(qtTrId("TunevoCalculationFail"));
        if (!text.isEmpty())
            appendLog(text);
        break;
    }
    ui->mLoudspeakerList->setEnabled(true);
    // With a sheet up, its answer releases the buttons; with none, either by design or because
    // another sheet was in the way, nobody would, so it is done here.
    if (!sheet)
        optimisationClosed();
    emit optimisationEnded(static_cast<int>(how));
}

// Gives the buttons back after a run, whether it succeeded or failed. Calculate and its two
// options stay disabled here.
void CQuKTunevoController::optimisationClosed()
{
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    ui->mFinishButton->setEnabled(true);
    ui->mSyntrelButton->setEnabled(ui->mSyntrelButton->isVisibleTo(m_window.get()));
    ui->mCalculateButton->setEnabled(false);
    ui->mCalculatePlacement->setEnabled(false);
    ui->mSubwooferCancelModeEq->setEnabled(false);
    updatePrimaryButton();
    // Unlike isVisibleTo, isVisible is also false while the window itself is hidden, and the
    // position buttons then stay off.
    setPositionButtonsEnabled(rowMulti() && mState[1] && ui->mPrimaryButtonCap->isVisible());
}

// ---- Finish --------------------------------------------------------------------------------

void CQuKTunevoController::buttonFinishClick()
{
    if (m_ended || m_finishing || mSheet)
        return;
    EngineWorker::instance().post([] { CEngineAPI::GroupMode(255, false, false, false); });
    std::error_code ec;
    const bool doneThere = fs::exists(m_supportFolder / kDoneFile, ec);
    // mSyntrel is true until a measurement has started, so a window opened and left unused still
    // gets the question; a measurement without results ends without one.
    if (!doneThere && !mIsDoneFileCreated && !mSyntrel) {
        // Measured, but nothing calculated: nothing to save.
        RemoveQuietly(m_supportFolder / kDoneFile);
        tunevoCancel();
        return;
    }
    // Set before the sheet opens, so a loudspeaker lost during the question is noted but raises no
    // second alert. It is taken back when the sheet could not be shown.
    mLoudSpeakerlostShouldNotCome = true;
    QPointer<CQuKTunevoController> self(this);
    if (!showSheet({"KVT", "ManualAcousticSaveConfirm", "OK_String", "Don't_Write_String", "Cancel_String"},
                   [self](int answer) {
                       if (self)
                           self->tunevoFinishDidEnd(answer);
                   }))
        mLoudSpeakerlostShouldNotCome = false;
}

void CQuKTunevoController::tunevoFinishDidEnd(int answer)
{
    mLoudSpeakerlostShouldNotCome = false;
    if (answer == 1) {
        // The computed results are taken over only from the optimisation tab; from the other tab
        // the setup is saved as it stands.
        saveAndEnd(m_window->ui()->mTabView->currentIndex() == 1);
    } else if (answer == 0) {
        RemoveQuietly(m_supportFolder / kDoneFile);
        tunevoCancel();
    }
    // The other button: the window stays as it was.
}

void CQuKTunevoController::finishAlert(const char* key, const QString& detail)
{
    // Both flags are cleared first: m_finishing would make the next Finish return at once, and
    // either one would hold back a lost loudspeaker.
    m_finishing = false;
    mLoudSpeakerlostShouldNotCome = false;
    if (showSheet({"Error_String", key, "OK_String"}) && m_sheetBox) {
        m_sheetBox->setIcon(QMessageBox::Critical);
        if (!detail.isEmpty())
            m_sheetBox->setInformativeText(qtTrId(key) + QStringLiteral("\n\n") + detail);
    }
    emit finishFailed();
}

// Runs in a fixed order: results into the setup, their files copied, the setup saved, the ".bak"
// copied, then the teardown. A failure reported on the way goes through finishFailed and leaves
// the window open.
void CQuKTunevoController::saveAndEnd(bool takeResults)
{
    CQuKSystemController* system = SystemController();
    if (system == nullptr) {
        finishAlert("SaveFailed", {});
        return;
    }
    m_finishing = true;
    mLoudSpeakerlostShouldNotCome = true; // a loss waits until the save is done
    // Name and folders are copied here on the GUI thread, so the worker jobs never read the
    // controller's members.
    const QString setupName = system->level() != nullptr ? system->level()->setupName() : QString();
    const fs::path support = m_supportFolder;
    const std::optional<fs::path> folder = m_setupFolder;
    QPointer<CQuKTunevoController> self(this);
    // Kept as a function because it runs either at once or after the results job. The system
    // controller is looked up again inside, since it may have gone in the meantime.
    auto save = [self, folder, setupName] {
        if (!self)
            return;
        CQuKSystemController* system = SystemController();
        if (system == nullptr) {
            self->finishAlert("SaveFailed", {});
            return;
        }
        // The ".bak" is a copy of the file just saved, wherever the setup lives.
        auto backup = std::make_shared<std::string>();
        // Shared between the step that writes the copy and the one that reports it. It starts as
        // true, so a copy that is skipped, for example without a setup folder, does not count as
        // failed.
        auto backupOk = std::make_shared<bool>(true);
        const std::string name = setupName.toStdString();
        system->saveFileWith(
            {},
            [folder, name, backup, backupOk] {
                // SetKVTOpenedFile is used here to fill the buffer with the path of the opened
                // file. The last byte is forced to zero, and an empty result skips the copy.
                char saved[304] = "";
                CEngineAPI::SetKVTOpenedFile(saved);
                saved[sizeof saved - 1] = '\0';
                if (!folder || !IsUsableFileName(name + ".bak") || saved[0] == '\0')
                    return;
                *backup = (*folder / (name + ".bak")).string();
                *backupOk = KvtSafePutFileInPlace(saved, *backup);
            },
            [self, backup, backupOk](bool saved) {
                if (!self)
                    return;
                // Tested before the backup, because the copy's result means nothing when the setup
                // itself was not saved.
                if (!saved) {
                    // The save's own error sheet is up; the window stays.
                    self->m_finishing = false;
                    self->mLoudSpeakerlostShouldNotCome = false;
                    emit self->finishFailed();
                    return;
                }
                if (!*backupOk) {
                    self->finishAlert("TunevoBackupFailed", QString::fromStdString(*backup));
                    return;
                }
                self->m_finishing = false;
                self->mLoudSpeakerlostShouldNotCome = false;
                RemoveQuietly(self->m_supportFolder / kDoneFile);
                self->tunevoCancel();
            });
    };
    if (!takeResults) {
        save();
        return;
    }
    // The results into the setup records, then copied into the setup's calibration folder.
    const std::string name = setupName.toStdString();
    // The job carries the guarded pointer along but does not look into it; that happens back on
    // the GUI thread, where the controller lives and is deleted.
    EngineWorker::instance().post([self, save, support, folder, name] {
        const bool taken = CEngineAPI::SetTunevoValues();
        if (taken && folder)
            CopyCalibrationResults(support, *folder, name);
        PostToGui([self, save, taken] {
            if (!self)
                return;
            if (!taken) {
                self->finishAlert("TunevoResultsNotTaken", {});
                return;
            }
            save();
        });
    });
}

// ---- Cancel and the lost loudspeaker -------------------------------------------------------

void CQuKTunevoController::closeOwnSheet()
{
    if (!m_sheetBox)
        return;
    // Moved on before the close, because closing can itself deliver an answer, which must already
    // count as outdated.
    ++m_sheetNumber; // its answer is dropped
    m_sheetBox->close();
    mSheet = false;
    // A question waiting for this sheet to go would otherwise still be due during the teardown.
    m_pendingQuestion.reset();
}

// The part shared by Cancel and the lost loudspeaker: it stops everything that runs but leaves the
// window open, so the alert can still be shown on it.
void CQuKTunevoController::stopProcessesLoudspeakerisLost()
{
    m_closing = true;
    closeOwnSheet();
    if (m_syntrel != nullptr)
        m_syntrel->stopSyntrel();
    // Read before the stop, since afterwards it would no longer tell whether a sweep may still be
    // sounding.
    const bool wasRunning = passRunning();
    m_pass->stop(kStopBound);
    m_poll->stop();
    m_stage->stop();
    mMarovi = false;
    // mOriginalVolume starts at 0, so it is written back only when the input has been found good.
    if (m_inputOk)
        mRecorder->setMicrophoneVolume(mOriginalVolume);
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    ui->mProgressBar->setRange(0, 100);
    ui->mProgressBar->setValue(0);
    if (wasRunning) {
        // No loudspeaker stays soloed with its sweep.
        EngineWorker::instance().post([] {
            if (CEngineAPI::CheckDemo())
                return;
            CEngineAPI::GroupMode(255, false, false, false);
            CEngineAPI::StopSineSweep();
        });
    }
    // With an empty folder the path would be the bare file name, and a file in the current
    // directory would be removed.
    if (!m_supportFolder.empty())
        RemoveQuietly(m_supportFolder / kDoneFile);
    // Empties the slot only while it still holds this controller, so another one stored there
    // stays.
    if (GetSharedTunevoController() == this)
        SetSharedTunevoController(nullptr);
}

void CQuKTunevoController::endController(bool reload)
{
    // Calculate's dialogs go with the calibration window.
    if (m_stereoEq != nullptr)
        m_stereoEq->window()->closeNow();
    if (m_cancelMode != nullptr)
        m_cancelMode->window()->closeNow();
    m_window->closeNow();
    if (reload) {
        if (CQuKSystemController* system = SystemController())
            system->callLoadFile();
    }
    // The dialog controllers are children of this one and are deleted with it, so their slots are
    // emptied before that.
    SetSharedStereoEqController(nullptr);
    SetSharedSyntrelController(nullptr);
    SetSharedCancelModeController(nullptr);
    mIsLoudSpeakerLostSheetAttached = false;
    // Deferred, because the call can come from a handler of this controller's own sheet or window,
    // which still has to return into it.
    deleteLater();
}

void CQuKTunevoController::tunevoCancel()
{
    if (m_ended)
        return;
    // Set before the teardown, so a second Cancel or a loss reported meanwhile returns at once and
    // nothing is stopped or reloaded twice.
    m_ended = true;
    // The interface's sound card out again.
    EngineWorker::instance().post([] { CEngineAPI::ToggleInterfaceSoundcard(false); });
    stopProcessesLoudspeakerisLost();
    endController(true);
}

void CQuKTunevoController::putLoudspeakerLostSheet()
{
    // The waiting flag alone is not enough: while the save question or the save still holds alerts
    // back, the loss goes on waiting.
    if (mLoudspeakerLostIsWaiting && !mLoudSpeakerlostShouldNotCome)
        loudspeakerLostCloseController();
}

void CQuKTunevoController::loudspeakerLostCloseController()
{
    // Noted before the checks, so a loss turned away now can be raised later by
    // putLoudspeakerLostSheet.
    mLoudspeakerLostIsWaiting = true;
    if (m_ended || m_finishing || mLoudSpeakerlostShouldNotCome || mIsLoudSpeakerLostSheetAttached ||
        GetSharedTunevoController() != this)
        return;
    mIsLoudSpeakerLostSheetAttached = true;
    // From here on Finish and Cancel do nothing while the alert is up. For the same reason the
    // answer calls endController directly: tunevoCancel would return at once.
    m_ended = true;
    EngineWorker::instance().post([] { CEngineAPI::GroupMode(255, false, false, false); });
    stopProcessesLoudspeakerisLost();
    // Nothing is saved on this path; the setup is read again from its file.
    QPointer<CQuKTunevoController> self(this);
    // The phase-alignment window runs modally, so the alert belongs on it while it is up; on the
    // calibration window behind, it could not be answered.
    QWidget* on = frontDialog() != nullptr ? frontDialog() : m_window.get();
    QMessageBox* box =
        ShowAlertSheet(on, {"Error_String", "LoudspeakerlostTunevowindowclose", "OK_String"}, [self](int) {
            if (!self)
                return;
            self->mTunevoWillTerminate = true;
            // The modal run has to end before endController schedules the deletion of this
            // controller and its children.
            if (self->frontDialog() != nullptr)
                self->syntrelCancel();
            self->endController(true);
        });
    box->setIcon(QMessageBox::Critical);
    on->raise();
    box->raise();
    emit sheetShown(QStringLiteral("LoudspeakerlostTunevowindowclose"));
}
