#include "CQuKSystemController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKExitPasswordWindow.h"
#include "CQuKMainWindow.h"
#include "CQuKSystemSetupWindow.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "KVTTypes.h"
#include "Notifier.h"
#include "Registry.h"
#include "SleepNotifier.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "WindowPlacement.h"
#include "ui_CQuKMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QSlider>

#include <cstdio>

namespace {

constexpr int kUpdateTimerMs = 250;
constexpr int kWakeWaitMs = 1000;
constexpr auto kSleepCycleBound = std::chrono::milliseconds(1000);
constexpr int kSleepLookMs = 5; // how often a sleep looks whether the status cycle has ended
constexpr int kMainWindowPage = 39;
constexpr int kFaderOnlyPage = 65;
constexpr int kRestartPollMs = 5;
constexpr int kRestartWarnMs = 2000;

QPointer<CQuKSystemController> gController; // the process's one

} // namespace

// What a setup coming on screen reads from the engine, on the EngineWorker.
struct CQuKSystemController::LoadedValues {
    int videoDelayMs = 0;
    QString audioStatus;
};

CQuKSystemController::CQuKSystemController(QObject* parent)
    : KvtWindowController(parent)
{
    // init
    setObjectName("CQuKSystemController");
    InstallSleepNotifier();
    m_pbRunThread.store(true);
    KvtSystemLevel::setMuteDisabledCheckbox(false);
    KvtSystemLevel::setLevelDisabledCheckbox(false);
    KvtSystemLevel::setBypassDisabledCheckbox(false);

    // The window and its wiring (awakeFromNib)
    m_pMainWindow = std::make_unique<CQuKMainWindow>();
    m_pMainWindow->setObjectName("m_pMainWindow");
    m_pLevel = new KvtSystemLevel(m_pMainWindow.get(), this);
    KvtLevelHooks hooks;
    // The knob and the scroll wheel act while the user works in the main, setup or an acoustic
    // window (or the channel-order window, for the main level), or the main window is
    // miniaturized while KVT is active.
    auto levelWindows = [this] {
        const StatusWindow kind = windowKind(window());
        const bool minimized =
            m_pMainWindow->isMinimized() && QGuiApplication::applicationState() == Qt::ApplicationActive;
        return minimized || kind == StatusWindow::Main || kind == StatusWindow::Setup ||
            kind == StatusWindow::LoudspeakerAcoustic || kind == StatusWindow::SubwooferAcoustic;
    };
    hooks.levelWindowRule = [this, levelWindows] { return levelWindows() || channelOrderWindowUp(); };
    hooks.faderWindowRule = levelWindows;
    // After an unmute the outline's solo or mute in force is sent again.
    hooks.restoreOutlineSoloMute = [this](bool faderTwin) { return restoreOutlineSoloMute(faderTwin); };
    hooks.changeGroup = [this](int direction) { changeGroupUpDown(direction); };
    hooks.validateOpenRecent = [this] { validateOpenRecent(); };
    m_pLevel->setHooks(std::move(hooks));
    setUpOutline();

    m_bEditLost.store(false);
    m_EditLostWoofer.store(false);
    m_EditLostLoud.store(false);
    mDialogPutUp.store(false);
    m_bCloseSubOperation.store(false);
    m_pStartEdit = false;
    m_bUpdateGroupFlag.store(false);
    m_sMuteClicked = m_sSoloClicked = 1;
    m_bChangeActive = true;

    m_pTimer.setInterval(ScaledMs(kUpdateTimerMs));
    connect(&m_pTimer, &QTimer::timeout, this, &CQuKSystemController::update_groups_timer);
    connect(&m_restartTimer, &QTimer::timeout, this, &CQuKSystemController::restartWhenEnded);
    m_wakeTimer.setSingleShot(true);
    m_sleepTimer.setSingleShot(true);
    connect(&m_sleepTimer, &QTimer::timeout, this, &CQuKSystemController::checkSleepQuiet);
    connect(&m_wakeTimer, &QTimer::timeout, this, &CQuKSystemController::afterSleepWait);

    // The worker reads the window only through the snapshot, refreshed whenever what it holds
    // changes.
    StatusWorker::Config config;
    QPointer<CQuKSystemController> self(this);
    config.post = [self](const StatusCycle& cycle) {
        PostToGui([self, cycle] {
            if (self)
                self->showStatusCycle(cycle);
        });
    };
    config.awake = [] { return IsSystemAwake(); };
    config.calibrationPresent = [] { return GetSharedTunevoController() != nullptr; };
    m_worker = std::make_unique<StatusWorker>(std::move(config));
    connect(m_pLevel, &KvtSystemLevel::levelShown, this, &CQuKSystemController::refreshSnapshot);
    connect(m_pMainWindow->ui()->m_pMainSlider, &QSlider::valueChanged, this, &CQuKSystemController::refreshSnapshot);
    connect(m_pMainWindow->ui()->m_pDimButton, &QAbstractButton::toggled, this, &CQuKSystemController::refreshSnapshot);

    // "Thread" switches the status thread; "Timer" asks nothing of it.
    connect(&KvtNotifier::instance(), &KvtNotifier::notification, this, [this](const QString& name) {
        if (name == QLatin1String("Thread"))
            setThread();
    });

    SetSharedTunevoController(nullptr);
    SetSharedAcousticController(nullptr);
    m_pFileToBeLoaded.clear();
    initSaving();
    makeSetupWindow();
    SetSharedSystemController(this);
    gController = this;
    // The main controller pushes the knob settings to the system controller.
    KvtNotifier::instance().post(QStringLiteral("UpdatePowermateConfigurationSettings"));
}

CQuKSystemController::~CQuKSystemController()
{
    m_pTimer.stop();
    m_wakeTimer.stop();
    stopStatusThread(); // the worker's own destructor waits once more, then ends the program
}

CQuKSystemController* EnsureSystemController()
{
    if (auto* controller = qobject_cast<CQuKSystemController*>(GetSharedSystemController()))
        return controller;
    if (gController) {
        SetSharedSystemController(gController.data());
        return gController.data();
    }
    return new CQuKSystemController; // lives for the rest of the process
}

// ---- Putting a setup on screen ------------------------------------------------------------------

void CQuKSystemController::resetFlags()
{
    m_sMuteClicked = 1;
    m_sSoloClicked = 1;
    m_bChangeActive = true;
    m_pbRunThread.store(true);
    m_flags = EditFlags{};
    m_pLevel->resetSave(); // a setup just loaded has nothing to save
    m_bReadPresetsFromFile = false;
    m_pLevel->clearPresetsFromFile();
    // Whether a status thread runs is the worker's own state, never reset by a flag.
}

void CQuKSystemController::showMainWindow()
{
    startKnobThread();
    m_pLevel->setGroupChanging(false);
    Update_Groups_LastExpanded();
    outlineViewSelectionDidChange();
    setWindow(m_pMainWindow.get());
    KvtCentreOnScreen(m_pMainWindow.get());
    m_pMainWindow->show();
    m_pMainWindow->raise();
    validateOpenRecent();
    m_pLevel->optionaldBDisplayCheckBox();
}

void CQuKSystemController::updateWindow(const QString& path)
{
    m_pFileToBeLoaded = path;
    if (m_bReadPresetsFromFile)
        m_pLevel->ReadPresetsFromFile();
    const uint64_t serial = ++m_loadSerial;
    QPointer<CQuKSystemController> self(this);
    // The level half: title, start-up level, dim, presets, bypass, level texts, dB display.
    m_pLevel->showSetup(path, [self, serial] {
        if (!self || serial != self->m_loadSerial)
            return;
        auto values = std::make_shared<LoadedValues>();
        EngineWorker::instance().post([self, serial, values] {
            CEngineAPI::VideoDelay(false, values->videoDelayMs);
            char audio[KVT_TABLE_TEXT_SIZE] = "";
            CEngineAPI::GetAudioStatusStr(audio);
            audio[sizeof audio - 1] = '\0';
            values->audioStatus = QString::fromUtf8(audio);
            PostToGui([self, serial, values] {
                if (self && serial == self->m_loadSerial)
                    self->showLoadedValues(*values);
            });
        });
    });
}

void CQuKSystemController::showLoadedValues(const LoadedValues& values)
{
    Ui::CQuKMainWindow* ui = m_pMainWindow->ui();
    m_lastVideoDelayMs = values.videoDelayMs;
    m_haveVideoDelay = true;
    ui->m_pVideoDelayField->setText(QStringLiteral("Video Delay Compensation: %1 ms").arg(values.videoDelayMs));
    AddLoudspeakers();
    AddGroups();
    AddCables();
    selectFirstOutlineGroup();
    Update_Groups_LastExpanded();
    ui->m_pAudioTypeField->setText(values.audioStatus);
    // The outline's first row, its selection and the selected-group field come with the outline.
    outlineViewSelectionDidChange();

    m_pbRunThread.store(true);
    startStatusThread();
    m_pTimer.stop();
    m_pTimer.setInterval(ScaledMs(kUpdateTimerMs));
    m_pTimer.start();
    emit setupShown();
}

void CQuKSystemController::closeMainWindow()
{
    stopKnobThread();
    m_pMainWindow->closeNow();
    if (window() == m_pMainWindow.get())
        setWindow(nullptr);
    refreshSnapshot();
}

void CQuKSystemController::setWindow(QWidget* window)
{
    m_currentWindow = window;
    refreshSnapshot();
}

StatusWindow CQuKSystemController::windowKind(const QWidget* window) const
{
    if (window == nullptr)
        return StatusWindow::None;
    if (window == m_pMainWindow.get())
        return StatusWindow::Main;
    const std::pair<const QPointer<QWidget>*, StatusWindow> kinds[] = {
        {&m_pSystemSetupWindow, StatusWindow::Setup},
        {&m_pLoudSpeakerMonitorWindow, StatusWindow::LoudspeakerAcoustic},
        {&m_pSubWooferMonitorWindow, StatusWindow::SubwooferAcoustic},
        {&m_pGroupEditWindow, StatusWindow::GroupEdit},
        {&m_pReplaceRemoveWindow, StatusWindow::ReplaceRemove},
        {&m_pEditInputWindow, StatusWindow::InputEdit},
    };
    for (const auto& [pointer, kind] : kinds)
        if (*pointer && pointer->data() == window)
            return kind;
    return StatusWindow::Other;
}

int CQuKSystemController::getHelpPageForWindow(const QWidget* window) const
{
    if (window == nullptr)
        return 0;
    if (window == m_pMainWindow.get())
        return m_pMainWindow->isFaderOnly() ? kFaderOnlyPage : kMainWindowPage;
    const std::pair<const QPointer<QWidget>*, int> pages[] = {
        {&m_pCableSingleEditWindow, 31},  {&m_pCableDualEditWindow, 31}, {&m_pGroupEditWindow, 32},
        {&m_pDisplayContentWindow, -1},   {&m_pEditInputWindow, 31},     {&m_pLoudSpeakerMonitorWindow, 46},
        {&m_pSubWooferMonitorWindow, 49}, {&m_pSystemSetupWindow, 43},   {&m_pReplaceRemoveWindow, 44},
    };
    for (const auto& [pointer, page] : pages)
        if (*pointer && pointer->data() == window)
            return page;
    // The room-response window answers for itself.
    if (mIREController != nullptr)
        if (const int page = mIREController->getHelpPageForWindow(window); page != 0)
            return page;
    if (const KvtWindowController* calibration = GetSharedTunevoController())
        return calibration->getHelpPageForWindow(window);
    return 0;
}

// ---- The status thread and the timer ------------------------------------------------------------

void CQuKSystemController::refreshSnapshot()
{
    StatusSnapshot s;
    s.window = windowKind(window());
    s.channelOrderWindow = channelOrderWindowUp();
    s.dim = m_pMainWindow->ui()->m_pDimButton->isChecked();
    s.mainSlider = m_pLevel->position();
    s.replaceSerial = serial_s;
    m_worker->setSnapshot(s);
}

void CQuKSystemController::startStatusThread()
{
    if (!m_pbRunThread.load())
        return;
    refreshSnapshot();
    if (!m_worker->running()) {
        m_worker->start(); // a thread that has ended is joined at once
        return;
    }
    // One status thread: the running one is asked to end and the new one starts once it has.
    // The GUI thread does not wait for it meanwhile (it may be in a long exchange).
    m_worker->requestStop();
    if (!m_restartOwed) {
        m_restartOwed = true;
        m_restartWarned = false;
        m_restartAsked.start();
    }
    if (!m_restartTimer.isActive())
        m_restartTimer.start(ScaledMs(kRestartPollMs));
}

void CQuKSystemController::restartWhenEnded()
{
    if (m_worker->running()) {
        if (!m_restartWarned && m_restartAsked.elapsed() > kRestartWarnMs) {
            m_restartWarned = true;
            std::fprintf(stderr, "KVT: the status thread has not ended after %d ms; the new one waits for it\n",
                         kRestartWarnMs);
        }
        return;
    }
    m_restartTimer.stop();
    m_restartOwed = false;
    if (m_pbRunThread.load())
        m_worker->start();
}

void CQuKSystemController::startTimerNoWindow()
{
    m_pbRunThread.store(true);
    startStatusThread();
}

void CQuKSystemController::setThread()
{
    if (!m_pbRunThread.load()) {
        m_pbRunThread.store(true);
        startStatusThread();
    } else {
        m_pTimer.stop();
        m_pbRunThread.store(false);
        m_worker->requestStop();
    }
}

void CQuKSystemController::stopTimer()
{
    m_pbRunThread.store(false);
    m_worker->requestStop();
    stopUpdateTimer();
}

bool CQuKSystemController::getMPThreadFlag() const { return m_worker->running() || m_restartOwed; }

bool CQuKSystemController::stopStatusThread(std::chrono::milliseconds bound)
{
    stopTimer();
    m_restartTimer.stop();
    m_restartOwed = false;
    return m_worker->stop(bound);
}

void CQuKSystemController::stopUpdateTimer() { m_pTimer.stop(); }

void CQuKSystemController::showStatusCycle(const StatusCycle& cycle)
{
    // A cycle that reaches the window after its thread was stopped changes nothing.
    if (!m_pbRunThread.load() && !m_worker->running())
        return;

    if (cycle.haveVideoDelay) {
        m_lastVideoDelayMs = cycle.videoDelayMs;
        m_haveVideoDelay = true;
    }
    const QString videoDelay =
        m_haveVideoDelay ? QStringLiteral("Video Delay Compensation: %1 ms").arg(m_lastVideoDelayMs) : QString();
    if (cycle.demo) {
        m_pMainWindow->setStatusTexts(QStringLiteral("DEMO Loudspeakers: %1").arg(cycle.loudspeakers),
                                      QStringLiteral("Network Status: DEMO"), videoDelay);
        emit statusCycleShown(cycle.number);
        return;
    }
    m_pMainWindow->setStatusTexts(QStringLiteral("Loudspeakers: %1").arg(cycle.loudspeakers),
                                  cycle.interfaceOk ? QStringLiteral("Network Status: OK")
                                                    : QStringLiteral("Network Status: Check IF"),
                                  videoDelay);
    if (cycle.linkRestarted && m_pMainWindow->ui()->m_pMuteAllButton->isChecked())
        m_pLevel->muteAll(true); // the restarted link gets the mute again
    if (cycle.newLoudspeakers)
        newLoudspeakers(cycle);
    if (cycle.lostLoudspeakers)
        lostLoudspeakers(cycle);
    emit statusCycleShown(cycle.number);
}

void CQuKSystemController::newLoudspeakers(const StatusCycle& cycle)
{
    const StatusWindow kind = windowKind(window());
    if (kind != StatusWindow::GroupEdit)
        m_bUpdateGroupFlag.store(true);
    if (cycle.holdMode && !cycle.interfaceBranch)
        m_bUpdateGroupFlag.store(false); // the worker sent plain group mode to all
    if (kind == StatusWindow::ReplaceRemove) {
        if (cycle.pickedBack) {
            if (QWidget* sheet = QApplication::activeModalWidget();
                sheet != nullptr && sheet->parentWidget() == window())
                sheet->close();
            else
                cancelReplaceRemove();
        }
        if (!cycle.interfaceBranch)
            tableViewSelectionDidChange();
        tableViewSelectionDidChangeGroup();
    } else if (kind == StatusWindow::Setup) {
        tableViewSelectionDidChange();
        if (!cycle.interfaceBranch)
            tableViewSelectionDidChangeGroup();
    }
}

void CQuKSystemController::lostLoudspeakers(const StatusCycle& cycle)
{
    const StatusWindow kind = windowKind(window());
    if (!cycle.interfaceBranch)
        m_bChangeActive = false;
    if (kind != StatusWindow::GroupEdit)
        m_bUpdateGroupFlag.store(true);
    switch (kind) {
    case StatusWindow::Setup:
        if (!cycle.interfaceBranch)
            tableViewSelectionDidChange();
        tableViewSelectionDidChangeGroup();
        // The edited loudspeaker went: the confirmation sheet before an input edit is cancelled;
        // the alert follows (on the interface branch only while that sheet was up).
        if (cycle.editedLost && (m_pStartEdit || !cycle.interfaceBranch)) {
            if (QWidget* sheet = QApplication::activeModalWidget();
                m_pStartEdit && sheet != nullptr && sheet->parentWidget() == window())
                sheet->close();
            showLostAlert(window(), nullptr);
        }
        if (cycle.editedLost && !cycle.interfaceBranch)
            m_pStartEdit = false;
        return;
    case StatusWindow::SubwooferAcoustic:
        if (cycle.editedLost && (cycle.interfaceBranch || !m_bCloseSubOperation.load())) {
            acousticLost(window(), m_EditLostWoofer, &CQuKSystemController::sheetDidEndSetCancelWoofer);
            return;
        }
        break;
    case StatusWindow::LoudspeakerAcoustic:
        if (cycle.editedLost && (cycle.interfaceBranch || !m_bCloseSubOperation.load())) {
            acousticLost(window(), m_EditLostLoud, &CQuKSystemController::sheetDidEndSetCancelMonitor);
            return;
        }
        break;
    case StatusWindow::InputEdit:
        if (cycle.editedLost) {
            inputLost();
            return;
        }
        break;
    default: break;
    }
    lostToCalibration();
}

QMessageBox* CQuKSystemController::showLostAlert(QWidget* window, void (CQuKSystemController::*ended)(int))
{
    QPointer<CQuKSystemController> self(this);
    QMessageBox* box = ShowAlertSheet(window, {"Information_String", "LoudspeakerEditingLost", "OK_String"},
                                      [self, ended](int answer) {
                                          if (self && ended)
                                              (self.data()->*ended)(answer);
                                      });
    if (window) {
        window->raise();
        window->activateWindow();
    }
    if (box)
        box->raise();
    return box;
}

void CQuKSystemController::acousticLost(QWidget* window, std::atomic<bool>& owed,
                                        void (CQuKSystemController::*ended)(int))
{
    mDialogPutUp.store(true);
    // A sheet of the editor (its question, a store's result) stays up and the alert is owed; a
    // panel of the File menu on the window is ended first.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->parentWidget() == window && !filePanelUp()) {
        owed.store(true); // the acoustic editor shows it once its sheet ends
    } else {
        endPanelIfThere();
        showLostAlert(window, ended);
    }
    EngineWorker::instance().post([] { CEngineAPI::SetCurrentID(0); });
}

void CQuKSystemController::inputLost()
{
    // The input editor restores its edit copies (ReStoreData) once it exists.
    endPanelIfThere();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->parentWidget() == window())
        m_bEditLost.store(true);
    else
        showLostAlert(m_pEditInputWindow.data(), &CQuKSystemController::sheetDidEndSetCancelEditInput);
    EngineWorker::instance().post([] { CEngineAPI::SetCurrentID(0); });
}

void CQuKSystemController::lostToCalibration()
{
    // The calibration controller ends its measurement and takes EngineMutex itself; the status
    // worker holds none of it by now.
    if (KvtWindowController* calibration = GetSharedTunevoController())
        QMetaObject::invokeMethod(calibration, "loudspeakerLostCloseController", Qt::DirectConnection);
}

bool CQuKSystemController::ifLost()
{
    if (!m_bEditLost.exchange(false))
        return false;
    showLostAlert(m_pEditInputWindow.data(), &CQuKSystemController::sheetDidEndSetCancelEditInput);
    return true;
}

void CQuKSystemController::sheetDidEndSetCancelWoofer(int)
{
    cancelWoofer();
    mDialogPutUp.store(false);
}

void CQuKSystemController::sheetDidEndSetCancelMonitor(int)
{
    cancelMonitor();
    mDialogPutUp.store(false);
}

void CQuKSystemController::sheetDidEndSetCancelEditInput(int) { cancelEditInput(); }

void CQuKSystemController::update_groups_timer()
{
    if (!m_bUpdateGroupFlag.exchange(false))
        return;
    if (m_sSoloClicked == 0 || m_sMuteClicked == 0)
        m_bChangeActive = false;
    Update_Groups_LastExpanded();
    m_bChangeActive = true;
    const StatusWindow kind = windowKind(window());
    if (kind != StatusWindow::LoudspeakerAcoustic && kind != StatusWindow::SubwooferAcoustic)
        AddLoudspeakers();
    if (kind == StatusWindow::Setup) {
        tableViewSelectionDidChange();
        tableViewSelectionDidChangeGroup();
    }
    if (kind == StatusWindow::Main) {
        if (m_sMuteClicked == 0)
            soloViewClick();
        else if (m_sSoloClicked != 0)
            outlineViewSelectionDidChange();
        else
            muteViewClick();
    }
    if (acousticChoiceUp())
        groupModeToAll();
}

void CQuKSystemController::groupModeToAll()
{
    EngineWorker::instance().post([] { CEngineAPI::GroupMode(255, false, false, false); });
}

// ---- Sleep and wake -----------------------------------------------------------------------------

void CQuKSystemController::prepareForSleep(std::function<void()> whenQuiet)
{
    m_wakeTimer.stop();
    // The worker begins no cycle while the computer is not awake; one under way gets to its end,
    // so no bus exchange is cut off by the sleep. Its results reach the window after the wake.
    m_whenQuiet = std::move(whenQuiet);
    m_sleepAsked.start();
    checkSleepQuiet();
}

void CQuKSystemController::checkSleepQuiet()
{
    if (!m_whenQuiet)
        return;
    const bool quiet = m_worker->waitCycleEnd(std::chrono::milliseconds(0));
    if (!quiet && m_sleepAsked.elapsed() < kSleepCycleBound.count()) {
        m_sleepTimer.start(kSleepLookMs);
        return;
    }
    if (!quiet)
        std::fputs("KVT: a status cycle was still in the engine when the computer went to sleep\n", stderr);
    std::function<void()> next = std::move(m_whenQuiet);
    m_whenQuiet = nullptr;
    next();
}

void CQuKSystemController::resetAfterSleep()
{
    // A sleep still waiting for its cycle is over: the computer did not go to sleep after all.
    m_sleepTimer.stop();
    m_whenQuiet = nullptr;
    m_wakeTimer.start(ScaledMs(kWakeWaitMs));
}

void CQuKSystemController::afterSleepWait()
{
    wakeRules();
    emit wakeHandled();
}

void CQuKSystemController::wakeRules()
{
    const StatusWindow kind = windowKind(window());
    const bool run = m_pbRunThread.load();
    if (kind == StatusWindow::GroupEdit && run) {
        m_bUpdateGroupFlag.store(true);
        return;
    }
    if ((acousticChoiceUp() || kind == StatusWindow::ReplaceRemove) && run) {
        groupModeToAll();
        return;
    }
    if (kind == StatusWindow::Main && run) {
        if (m_pMainWindow->ui()->m_pMuteAllButton->isChecked())
            return;
        if (m_sMuteClicked == 0)
            soloViewClick();
        else if (m_sSoloClicked == 0)
            muteViewClick();
        else
            resetAll();
        return;
    }
    const bool editing = kind == StatusWindow::Setup || kind == StatusWindow::SubwooferAcoustic ||
        kind == StatusWindow::LoudspeakerAcoustic || kind == StatusWindow::InputEdit ||
        (window() != nullptr &&
         (window() == m_pCableSingleEditWindow.data() || window() == m_pCableDualEditWindow.data())) ||
        (window() != nullptr && window() == m_pDisplayContentWindow.data() && run);
    if (editing) {
        tableViewSelectionDidChangeGroup();
        return;
    }
    groupModeToAll();
}
