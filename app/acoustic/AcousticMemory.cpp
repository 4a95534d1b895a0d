// Loudspeaker memory, the EQ file's refill of the acoustic window, the room-response button and
// the calibration window's opener: methods of the system controller.
//
// The GUI thread never waits for the bus: a store or a read-back is one EngineWorker job (under
// EngineLock, so no other conversation with the bus comes between its calls), its values come
// back through the GUI inbox and the window is filled here, on the GUI thread. The read-back flag
// the acoustic windows obey (their Apply and Cancel do nothing meanwhile) is set when the job is
// posted and cleared once the window shows what it read.
#include "AcousticMemory.h"

#include "AcousticEditor.h"
#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "CQuKMonitorWindow.h"
#include "CQuKRealResponseController.h"
#include "CQuKSubWooferWindow.h"
#include "CQuKSystemController.h"
#include "CQuKTunevoController.h"
#include "CalibrationPaths.h"
#include "LoudspeakerGraph.h"
#include "MemoryJobs.h"
#include "Registry.h"
#include "SubwooferEditor.h"
#include "SubwooferGraph.h"
#include "WorkerJob.h"
#include "ui_CQuKMonitorWindow.h"
#include "ui_CQuKSubWooferWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

constexpr int kStoreAllPauseMs = 500; // the loudspeakers' memories settle before the result
constexpr int kMonitorLevelLowest10 = -300; // the monitor window's level slider: -30.0 dB
constexpr int kSubLevelLowest10 = -400; // the subwoofer window's: -40.0 dB
constexpr int kExtraGainStep = 6; // the extra-gain popup's items are 0, +6, +12 and +18 dB
// This flag shares one settings word with the placement, which sits in the low byte, so the two
// never overlap: 0x10002 means placement 2 with the flag set.
constexpr int kDesktopBit = 0x10000;
constexpr int kHighShelf3 = 3; // the filter selection shown after a refill
constexpr int kCalibrationGroupMode = 255;

using Text = std::array<char, 256>;

// The cast gives null both when there is no shared controller and when the object is of another
// type, so each caller checks the result before using it.
CQuKMainController* Main() { return qobject_cast<CQuKMainController*>(GetSharedMainController()); }

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

// The order is kept because the view takes a value's index as its band number.
std::vector<CQuKLoudspeakerView::BandValues> ViewBands(const std::vector<kvt_memory::Band>& bands)
{
    std::vector<CQuKLoudspeakerView::BandValues> out;
    for (const kvt_memory::Band& b : bands)
        out.push_back({b.hz, b.dB, b.q});
    return out;
}

std::vector<CQuKSubWooferView::NotchValues> ViewNotches(const std::vector<kvt_memory::Band>& notches)
{
    std::vector<CQuKSubWooferView::NotchValues> out;
    for (const kvt_memory::Band& n : notches)
        out.push_back({n.hz, n.dB, n.q});
    return out;
}

// The extra-gain popup's item for a gain in dB: 0 dB for -5 to 5, +6 dB for 6 to 11 and so on;
// none (the popup unchanged) outside its items.
std::optional<int> ExtraGainItem(int dB, int items)
{
    // Integer division drops the remainder towards zero, so -5 and 5 both give item 0, 11 gives 1
    // and 18 gives 3. A gain of -6 gives -1, and with four items 24 gives 4; both are refused.
    const int tag = dB / kExtraGainStep;
    if (tag < 0 || tag >= items)
        return std::nullopt;
    return tag;
}

// The monitor window shows values the engine's edit copy holds now, as not yet applied.
void FillMonitor(CQuKAcousticEditor* editor, const kvt_memory::MonitorReadBack& r, bool threeWay)
{
    Ui::CQuKMonitorWindow* ui = editor->monitorWindow()->ui();
    {
        // While the blockers live, up to the closing brace, the two sliders send no signals, so
        // setting them does not run the handlers of a user's move. That is why the text fields
        // that go with them are filled by hand below.
        const QSignalBlocker b1(ui->m_pTrackBar_Axis), b2(ui->m_pTrackBar_Sensitivity);
        const int placement = r.word & 0xFF;
        // A placement without an item leaves the popup as it was; an index of -1 or past the end
        // would clear the selection.
        if (placement >= 0 && placement < ui->m_pPresetTypeMonitor->count())
            ui->m_pPresetTypeMonitor->setCurrentIndex(placement);
        ui->m_pTopCompensation->setChecked((r.word & kDesktopBit) != 0);
        // A three-way loudspeaker's read-back leaves the axis slider where it stands.
        if (!threeWay)
            ui->m_pTrackBar_Axis->setValue(r.axis);
        // The level is in tenths of a dB, as the slider counts it: -125 is -12.5 dB.
        ui->m_pTrackBar_Sensitivity->setValue(r.level10);
        if (r.extraGainRead) {
            if (const std::optional<int> item = ExtraGainItem(r.extraGain, ui->m_pOptionalSensitivity->count()))
                ui->m_pOptionalSensitivity->setCurrentIndex(*item);
        }
    }
    ui->m_pDistanceField->setText(FromStd(r.distance));
    ui->m_pDelayField->setText(FromStd(r.delay));
    ui->m_pSensitivityMonitorField->setText(FromStd(r.levelText));
    // Read from the slider and not from the read-back, so the text is right both when the slider
    // has limited the value to its range and when a three-way left it untouched. One slider step
    // counts 4, so position 3 shows 12.
    ui->m_pVerticalAxisField->setText(QString::number(ui->m_pTrackBar_Axis->value() * 4));
    editor->view()->setNotchImage(ViewBands(r.bands));
    editor->updateValuesLoudspeaker();
    editor->filterClick(kHighShelf3);
    editor->view()->setFlagBezierNotRequired();
    ui->m_pButtonApply->setEnabled(true);
    ui->m_pModifiedNew->setChecked(true);
}

// Fills the subwoofer window from one read-back. It runs on the GUI thread from the completions of
// setNVRam and loadSettings, which have checked that the window is still open. The LFE gain popup
// is only enabled or disabled here, its item is not set.
void FillSubwoofer(CQuKSubwooferEditor* editor, const kvt_memory::SubwooferReadBack& r)
{
    Ui::CQuKSubWooferWindow* ui = editor->window()->ui();
    {
        const QSignalBlocker b1(ui->m_pTrackBarPhaseWoofer), b2(ui->m_pTrackBarSensitivityWoofer);
        ui->m_pBandwidthWoofer->setCurrentIndex(kvt_subgraph::ShownCrossoverTag(r.crossover));
        // An index out of range moves to the nearest item here, unlike the monitor's placement,
        // which is then ignored: with four items, 7 selects item 3.
        ui->m_pLFEBandwidthWoofer->setCurrentIndex(std::clamp(r.lfeBand, 0, ui->m_pLFEBandwidthWoofer->count() - 1));
        ui->m_pBassRollWoofer->setCurrentIndex(std::clamp(r.rollOff, 0, ui->m_pBassRollWoofer->count() - 1));
        ui->m_pBassRollOff->setText(FromStd(r.caption));
        ui->m_pTrackBarPhaseWoofer->setValue(r.phase);
        // The slider holds tenths of a dB between -400 and 0, and the field shows the same number
        // divided by ten: -125 reads -12.5.
        ui->m_pTrackBarSensitivityWoofer->setValue(std::clamp(r.level10, kSubLevelLowest10, 0));
        ui->m_pSensitivityWooferField->setText(QString::asprintf("%.1f", r.level10 / 10.0));
        ui->m_pCheckRedirect->setChecked(r.redirect);
        // The LFE popups and the redirect box can be used only when the subwoofer read back has an
        // LFE input.
        for (QWidget* w : {static_cast<QWidget*>(ui->m_pLFEBandwidthWoofer),
                           static_cast<QWidget*>(ui->m_pLFEGainWoofer), static_cast<QWidget*>(ui->m_pCheckRedirect)})
            w->setEnabled(r.hasLfe);
        // Each non-zero unit counts as item 1, inches, so the index stays within the two units
        // known here.
        const int unit = r.unit != 0 ? 1 : 0;
        ui->m_pDistanceTypeWoofer->setCurrentIndex(unit);
        ui->m_pCancelModeUnit->setText(unit != 0 ? QStringLiteral("inches") : QStringLiteral("meters"));
    }
    ui->m_pDelayFieldWoofer->setText(FromStd(r.delay));
    ui->m_pDistanceFieldWoofer->setText(FromStd(r.distance));
    // One phase step counts 15, so step 6 shows 90.
    ui->m_pPhaseField->setText(QString::number(r.phase * 15));
    editor->view()->changeBassRollOff(ViewNotches(r.notches));
    editor->notchClick(1);
    ui->m_pButtonApplyWoofer->setEnabled(true);
    ui->m_pModifiedNewWoofer->setChecked(true);
}

} // namespace

void KvtConnectAcousticMemory(CQuKSystemController* controller, CQuKAcousticEditor* editor)
{
    // The controller is the connection's context object, so the connection ends with it and the
    // lambda cannot run on a destroyed controller. A second call of this function would connect
    // again, and one click would then open the editor twice.
    QObject::connect(editor->monitorWindow()->ui()->mIREButtonLoud, &QAbstractButton::clicked, controller,
                     [controller] { controller->loadIREditor(); });
    // The subwoofer editor may be missing, and then only the monitor window's button is wired.
    if (CQuKSubwooferEditor* sub = editor->subwooferEditor())
        QObject::connect(sub->window()->ui()->mIREButtonSub, &QAbstractButton::clicked, controller,
                         [controller] { controller->loadIREditor(); });
}

// ---- The acoustic editor's room-response hooks ------------------------------------------------------

void CQuKAcousticEditor::setTheGainLevel(float level) { m_controller->setTheGainLevel(level); }
void CQuKAcousticEditor::checkAndEnableTheIREButton() { m_controller->checkAndEnableTheIREButton(); }
void CQuKAcousticEditor::closeIREWindow() { m_controller->closeIREWindow(); }

// ---- Jobs and the busy state --------------------------------------------------------------------------

void CQuKSystemController::memoryJob(std::function<void()> work, std::function<void()> then)
{
    // Work runs on the worker and must not touch widgets; then runs on the GUI thread. Where a job
    // has a result, both lambdas hold the same shared_ptr: the first fills it, the second reads it
    // once the first is done, so it needs no lock of its own.
    KvtWorkerJob(this, m_memoryJobs, std::move(work), std::move(then));
}

void CQuKSystemController::setMemoryBusy(QWidget* window, bool busy)
{
    // Null is accepted because the completions pass a QPointer, which is null once the window has
    // been destroyed during the job.
    if (window == nullptr)
        return;
    // Disabling the window disables its child controls too. Each call with true needs one with
    // false in the job's completion, or the window stays dead.
    window->setEnabled(!busy);
    if (busy)
        window->setCursor(Qt::BusyCursor);
    else
        window->unsetCursor();
}

bool CQuKSystemController::filePanelUp() const
{
    const CQuKMainController* main = Main();
    return main != nullptr && main->panelOpen();
}

// Tells which acoustic window is in front, and so which kind of values to read: 1 for the
// subwoofer, 2 for a two-way monitor, 3 for a three-way, 0 for none. setNVRam and loadSettings
// branch on these numbers.
int CQuKSystemController::acousticEqKind() const
{
    const QWidget* front = window();
    if (front == nullptr)
        return 0;
    const CQuKAcousticEditor* editor = CQuKAcousticEditor::of(this);
    if (front == m_pSubWooferMonitorWindow.data() && front->isVisible())
        return 1;
    // The editor is needed only here, as it alone knows whether the loudspeaker is three-way.
    if (front == m_pLoudSpeakerMonitorWindow.data() && front->isVisible() && editor != nullptr)
        return editor->threeWay() ? 3 : 2;
    return 0;
}

// ---- Storing --------------------------------------------------------------------------------------------

void CQuKSystemController::storeSettingsToNVRAM()
{
    QWidget* front = window();
    const bool acoustic = front != nullptr && front->isVisible() &&
        (front == m_pLoudSpeakerMonitorWindow.data() || front == m_pSubWooferMonitorWindow.data());
    // Meant for an open acoustic window: without one nothing is stored and nothing said.
    if (!acoustic || memoryBusy())
        return;
    // The window can be destroyed while the job runs; the QPointer then turns null and the
    // completion leaves it alone.
    QPointer<QWidget> busy(front);
    setMemoryBusy(front, true);
    auto result = std::make_shared<kvt_memory::StoreResult>();
    memoryJob([result] { *result = kvt_memory::StoreCurrent(); },
              [this, result, busy] {
                  // The window is released before the result is looked at, so that no way out of
                  // this completion leaves it disabled.
                  setMemoryBusy(busy, false);
                  // Demo mode stores nothing; a lost-loudspeaker alert up says enough.
                  if (result->demo || mDialogPutUp.load() || !busy) {
                      // The signal goes out although no sheet is shown, so whoever waits for the
                      // end of the store still hears it. False on this path does not by itself
                      // mean that the loudspeaker refused the store.
                      emit storeFinished(false);
                      return;
                  }
                  showStoreResult(result->stored, false, true, busy);
              });
}

void CQuKSystemController::storeSettingsToNVRAMAllSpeakers() { storeAll(false); }

void CQuKSystemController::storeAcousticSettingsCurrentLevel() { storeAll(true); }

// Stores every loudspeaker's settings, with or without the level. Unlike the store of a single one
// it needs no acoustic window open, only that no other memory job is running.
void CQuKSystemController::storeAll(bool levelIncluded)
{
    if (memoryBusy())
        return;
    // The controller's window is blocked during the job, or the main window when it has none.
    QPointer<QWidget> busy(window() != nullptr ? window() : getMainWindow());
    setMemoryBusy(busy, true);
    auto result = std::make_shared<kvt_memory::StoreResult>();
    memoryJob([result, levelIncluded] { *result = kvt_memory::StoreAll(levelIncluded, kStoreAllPauseMs); },
              [this, result, busy] {
                  setMemoryBusy(busy, false);
                  showStoreResult(result->stored, true, true, busy);
              });
}

void CQuKSystemController::showStoreResult(bool stored, bool all, bool endHandler, QWidget* busyWindow)
{
    // Success goes on the application's main window, a failure on this controller's window.
    QWidget* target = nullptr;
    if (stored) {
        CQuKMainController* main = Main();
        target = main != nullptr ? main->mainWindow() : nullptr;
    } else {
        target = window();
    }
    // Without the preferred window the sheet goes on the one that was blocked during the job, and
    // on the main window if that is gone as well.
    if (target == nullptr)
        target = busyWindow != nullptr ? busyWindow : getMainWindow();
    // The two flags pick one of four message keys: a failed store of all loudspeakers, for
    // example, takes StoredDipHasOFFSpeakers.
    const char* message = stored ? (all ? "StoreAllAcousticToSpeakers3" : "StoreAcousticToSpeakers2")
                                 : (all ? "StoredDipHasOFFSpeakers" : "CurrentSpeakerHasOFFState");
    // The sheet's handler runs later, when the user closes it, and the controller may be gone by
    // then; the weak pointer lets the handler notice.
    QPointer<CQuKSystemController> self(this);
    // Every result sheet ends in the same handler, so a loss reported while it is up is shown
    // when it ends.
    QMessageBox* box = ShowAlertSheet(target, {"Information_String", message, "OK_String"}, [self, endHandler](int a) {
        if (self && endHandler)
            self->sheetCloseOfSwitchedState(a);
    });
    box->setIcon(stored ? QMessageBox::Information : QMessageBox::Warning);
    // Sent as soon as the sheet has been put up, without waiting for the user to close it.
    emit storeFinished(stored);
}

// Shows a loss that was held back while a sheet was up. The subwoofer is looked at first and at
// most one dialog is opened per call; the button that closed the sheet makes no difference.
void CQuKSystemController::sheetCloseOfSwitchedState(int)
{
    if (m_EditLostWoofer.load())
        EditingWooferLostPutDialog();
    else if (m_EditLostLoud.load())
        EditingLoudLostPutDialog();
}

// ---- Reading back -------------------------------------------------------------------------------------

void CQuKSystemController::resetReadingFromNVRamFlag()
{
    if (CQuKAcousticEditor* editor = CQuKAcousticEditor::of(this))
        editor->resetReadingFromNVRamFlag();
}

// Without an acoustic editor there is no flag to ask, and the answer is false.
bool CQuKSystemController::readingFromNVRam() const
{
    const CQuKAcousticEditor* editor = CQuKAcousticEditor::of(this);
    return editor != nullptr && editor->readingFlag();
}

// Starts a read-back into the acoustic window in front. A request that cannot start, because there
// is no editor, a job is running, a read-back is under way or no acoustic window is in front, is
// answered at once with readBackFinished(false).
void CQuKSystemController::setNVRam()
{
    CQuKAcousticEditor* editor = CQuKAcousticEditor::of(this);
    if (editor == nullptr || memoryBusy() || editor->readingFlag()) {
        emit readBackFinished(false);
        return;
    }
    const int kind = acousticEqKind();
    if (kind == 0) {
        emit readBackFinished(false);
        return;
    }
    // Set only after all the refusals above, so a refused request cannot leave the windows' Apply
    // and Cancel blocked.
    editor->setReadingFlag(true);
    QPointer<CQuKAcousticEditor> guard(editor);
    if (kind == 1) {
        auto r = std::make_shared<kvt_memory::SubwooferReadBack>();
        memoryJob([r] { *r = kvt_memory::ReadBackSubwoofer(kvt_subgraph::kNotches); },
                  [this, r, guard] {
                      // With the editor destroyed there is neither a flag to clear nor a window to
                      // fill, and no signal is sent.
                      if (!guard)
                          return;
                      // Asked for again in the completion, since the state found when the job was
                      // posted may have changed during the bus conversation.
                      CQuKSubwooferEditor* sub = guard->subwooferEditor();
                      if (r->read && sub != nullptr && sub->isOpen()) {
                          // The LFE gain item stays as the user left it.
                          FillSubwoofer(sub, *r);
                          setShouldAskForSave(true);
                      }
                      // Cleared outside the condition above, so a failed read or a window closed
                      // meanwhile also ends the read-back.
                      guard->setReadingFlag(false);
                      emit readBackFinished(r->read);
                  });
        return;
    }
    Ui::CQuKMonitorWindow* ui = editor->monitorWindow()->ui();
    const bool threeWay = kind == 3;
    // All that the job needs from the widgets is copied here, on the GUI thread, because the
    // worker must not read them.
    const int axisKept = ui->m_pTrackBar_Axis->value();
    const int axisLow = ui->m_pTrackBar_Axis->minimum(), axisHigh = ui->m_pTrackBar_Axis->maximum();
    // isHidden asks about the panel's own state. isVisible would also be false when only a window
    // around it is hidden.
    const bool extraShown = !ui->m_pPanelOptionalSensitivity->isHidden();
    auto r = std::make_shared<kvt_memory::MonitorReadBack>();
    memoryJob(
        [r, threeWay, axisKept, extraShown, axisLow, axisHigh] {
            *r = kvt_memory::ReadBackMonitor(threeWay, axisKept, extraShown, axisLow, axisHigh, kMonitorLevelLowest10,
                                             kvt_graph::kBands);
        },
        [this, r, guard, threeWay] {
            if (!guard)
                return;
            if (r->read && guard->isOpen()) {
                FillMonitor(guard, *r, threeWay);
                setShouldAskForSave(true);
            }
            guard->setReadingFlag(false);
            // Reports whether the read succeeded, even if the window was closed meanwhile and the
            // values were dropped.
            emit readBackFinished(r->read);
        });
}

// ---- An EQ file read --------------------------------------------------------------------------------------

void CQuKSystemController::loadSettings()
{
    CQuKAcousticEditor* editor = CQuKAcousticEditor::of(this);
    // A missing editor gives kind 0 as well, so below this check the editor is known to exist for
    // each of the other kinds.
    const int kind = editor != nullptr ? acousticEqKind() : 0;
    if (kind == 0) {
        // Nothing to show it in: the status thread runs again all the same.
        startTimerNoWindow();
        emit eqSettingsShown(false);
        return;
    }
    QPointer<CQuKAcousticEditor> guard(editor);
    if (kind == 1) {
        auto r = std::make_shared<kvt_memory::SubwooferReadBack>();
        memoryJob([r] { *r = kvt_memory::LoadEqSubwoofer(kvt_subgraph::kNotches); },
                  [this, r, guard] {
                      // A destroyed editor does not end this completion early, as it does in
                      // setNVRam: the status thread must be started again and the signal sent
                      // whatever became of the window.
                      CQuKSubwooferEditor* sub = guard ? guard->subwooferEditor() : nullptr;
                      const bool shown = sub != nullptr && sub->isOpen();
                      if (shown) {
                          FillSubwoofer(sub, *r);
                          setShouldAskForSave(true);
                      }
                      startTimerNoWindow();
                      emit eqSettingsShown(shown);
                  });
        return;
    }
    Ui::CQuKMonitorWindow* ui = editor->monitorWindow()->ui();
    const bool threeWay = kind == 3;
    const int axisKept = ui->m_pTrackBar_Axis->value();
    const int axisLow = ui->m_pTrackBar_Axis->minimum(), axisHigh = ui->m_pTrackBar_Axis->maximum();
    const bool extraShown = !ui->m_pPanelOptionalSensitivity->isHidden();
    // The modified mark and the state of Apply are taken before the job, because FillMonitor turns
    // both on afterwards.
    const bool edited = ui->m_pModifiedNew->isChecked();
    const bool applyOn = ui->m_pButtonApply->isEnabled();
    auto r = std::make_shared<kvt_memory::MonitorReadBack>();
    // The worker's lambda copies just the plain values and the shared result that it names;
    // neither a widget pointer nor the controller goes with it.
    memoryJob(
        [=] {
            *r = kvt_memory::LoadEqMonitor(threeWay, axisKept, extraShown, edited, applyOn, axisLow, axisHigh,
                                           kMonitorLevelLowest10, kvt_graph::kBands);
        },
        [this, r, guard, threeWay] {
            const bool shown = guard && guard->isOpen();
            if (shown) {
                FillMonitor(guard, *r, threeWay);
                setShouldAskForSave(true);
            }
            startTimerNoWindow();
            emit eqSettingsShown(shown);
        });
}

// ---- The calibration window's opener -------------------------------------------------------------------

void CQuKSystemController::TunevoSettings(bool useInterfaceCard)
{
    // The window is opened in the completion, so the group mode call has returned before the
    // calibration window appears.
    memoryJob([] { CEngineAPI::GroupMode(kCalibrationGroupMode, false, false, false); },
              [this, useInterfaceCard] {
                  // The controller of the calibration slot is reused; a new one takes the input.
                  OpenCalibrationWindow(useInterfaceCard);
                  setWindow(nullptr);
              });
}

// ---- The room-response button -------------------------------------------------------------------------

void CQuKSystemController::checkAndEnableTheIREButton()
{
    CQuKAcousticEditor* editor = CQuKAcousticEditor::of(this);
    if (editor == nullptr)
        return;
    CQuKMainController* main = Main();
    // An acoustic window opens: the File menu's EQ items and the Setup menu's memory commands
    // are reached from its own menu bar (given once per main controller).
    if (main != nullptr) {
        main->attachMenuBar(editor->monitorWindow());
        if (CQuKSubwooferEditor* sub = editor->subwooferEditor())
            main->attachMenuBar(sub->window());
    }
    // The name is fetched on the GUI thread and copied into the job; it is empty without a main
    // controller.
    const std::string setupName = main != nullptr ? main->GetSetupName().toStdString() : std::string();
    struct Found {
        bool subwoofer = false;
        bool exists = false;
        int serial = 0;
    };
    // The defaults are the answer when the job gives up early: no file, so the button is hidden,
    // and serial 0, which loadIREditor refuses.
    auto found = std::make_shared<Found>();
    QPointer<CQuKAcousticEditor> guard(editor);
    memoryJob(
        [found, setupName] {
            std::array<char, 304> folder{};
            CEngineAPI::GetSetupDir(folder.data());
            // The last byte is forced to zero, so the text ends inside the buffer whatever the
            // engine wrote; the serial gets the same below.
            folder.back() = '\0';
            Text name{}, model{}, serial{}, hardware{}, controller{}, dsp{};
            CEngineAPI::GetLoudspeakerString(name.data(), model.data(), serial.data(), hardware.data(),
                                             controller.data(), dsp.data());
            serial.back() = '\0';
            // Found before the job can give up, so the completion hides the button of the right
            // window even when there is no calibration file.
            found->subwoofer = CEngineAPI::SubwooferType();
            const std::string digits(serial.data());
            const std::optional<std::filesystem::path> calibration =
                calibration::SetupCalibrationFolder(folder.data(), setupName);
            // Nine digits are the most taken, because 999999999 still fits an int, while ten
            // digits could overflow it and make stoi throw.
            if (!calibration || !calibration::IsDigits(digits) || digits.size() > 9)
                return;
            std::error_code error;
            // With the error code passed in, a missing folder or an unreadable path gives false
            // and no exception on the worker.
            found->exists = std::filesystem::is_regular_file(*calibration / (digits + ".zqm"), error);
            // The file is looked up by the digits as written and the number is kept without
            // leading zeros: 00123 looks for 00123.zqm and gives serial 123.
            found->serial = std::stoi(digits);
        },
        [this, found, guard] {
            if (!guard)
                return;
            m_ireSerial = found->serial;
            QAbstractButton* button = nullptr;
            if (found->subwoofer) {
                if (CQuKSubwooferEditor* sub = guard->subwooferEditor())
                    button = sub->window()->ui()->mIREButtonSub;
            } else {
                button = guard->monitorWindow()->ui()->mIREButtonLoud;
            }
            if (button == nullptr)
                return;
            // The button is shown only when the calibration file is there; only the window of the
            // loudspeaker's own type is touched.
            button->setEnabled(found->exists);
            button->setVisible(found->exists);
        });
}

void CQuKSystemController::loadIREditor()
{
    CQuKAcousticEditor* editor = CQuKAcousticEditor::of(this);
    auto* response = qobject_cast<CQuKRealResponseController*>(realResponseController());
    // Serial 0 means that checkAndEnableTheIREButton has found no usable serial number yet, so
    // there is nothing to open.
    if (editor == nullptr || response == nullptr || m_ireSerial == 0)
        return;
    const CQuKSubwooferEditor* sub = editor->subwooferEditor();
    const bool subwoofer = sub != nullptr && window() == m_pSubWooferMonitorWindow.data();
    const QSlider* level = subwoofer ? sub->window()->ui()->m_pTrackBarSensitivityWoofer
                                     : editor->monitorWindow()->ui()->m_pTrackBar_Sensitivity;
    // The slider counts tenths of a dB, so -125 is passed on as -12.5. The level is set before the
    // window is loaded.
    response->setTheGainLevel(float(level->value()) / 10.0f);
    response->loadIREWindowWithUniqID(m_ireSerial);
}

void CQuKSystemController::closeIREWindow()
{
    // The cast of a null pointer is null, so with no room-response controller the call does
    // nothing.
    if (auto* response = qobject_cast<CQuKRealResponseController*>(mIREController))
        response->closeButtonClicked();
}

void CQuKSystemController::setTheGainLevel(float level)
{
    if (auto* response = qobject_cast<CQuKRealResponseController*>(mIREController))
        response->setTheGainLevel(level);
}
