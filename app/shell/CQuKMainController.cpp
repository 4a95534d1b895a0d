/*
 * Runs start-up, the connection poll, close requests, menu enabling and the manual lookup as
 * chains of callbacks on the GUI thread. engine() posts a job to the EngineWorker and brings its
 * continuation back through the GUI inbox, after() puts a timed pause between steps, and both drop
 * the continuation once m_exiting is set. startSequence() leads through afterRefresh() to
 * interfaceFound() or noInterface(), and both branches emit startSequenceEnded. The timer and the
 * start steps share pollThen(), where gConnectionPollBusy keeps polls from overlapping. exitKVT()
 * stops the threads before it closes the engine, then hides the windows and hands over the exit
 * status.
 */
#include "CQuKMainController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKAcousticSetupChoiceWindow.h"
#include "CQuKFirstLaunchWindow.h"
#include "CQuKKnobSettingsWindow.h"
#include "CQuKLoadListWindow.h"
#include "CQuKLoudSpeakerOnlineWindow.h"
#include "CQuKMainWindow.h"
#include "CQuKPasswordWindowNew.h"
#include "CQuKPasswordWindowOld.h"
#include "CQuKReportWindow.h"
#include "CQuKSPLReferenceWindow.h"
#include "CQuKSplashWindow.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "LoadEngine.h"
#include "MainMenu.h"
#include "PasswordGate.h"
#include "PdfViewer.h"
#include "Registry.h"
#include "RemoteControl.h"
#include "SleepNotifier.h"
#include "SupportFolderRefresh.h"
#include "TimeScale.h"
#include "WindowPlacement.h"
#include "ui_CQuKFirstLaunchWindow.h"
#include "ui_CQuKLoadListWindow.h"
#include "ui_CQuKLoudSpeakerOnlineWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>

std::atomic<int> gConnectionPollBusy{0};

namespace {

// The engine's path slots hold 304 bytes with the final NUL.
constexpr std::size_t kPathSlotSize = 304;
constexpr int kRecentCount = 5;
// How long the quit routine waits for the EngineWorker's last job.
constexpr std::chrono::milliseconds kWorkerJoinBound{5000};

// The function-local static is built on first use, so SetExitHandler() can replace the handler
// before a controller exists. The reference lets it assign in place.
std::function<void(int)>& ExitHandler()
{
    static std::function<void(int)> handler = [](int status) { QCoreApplication::exit(status); };
    return handler;
}

// Filled on the worker and read on the GUI thread afterwards. `skipped` tells a poll that sent
// nothing from one that counted zero loudspeakers; only the second may change the counts on
// screen.
struct PollResult {
    bool skipped = false;
    int mains = 0;
    int subs = 0;
};

// One connection poll, on the EngineWorker. Sends nothing while the computer sleeps.
void PollJob(PollResult& result)
{
    // Asked again here although pollThen() has asked already: the computer may have gone to sleep
    // while the job waited in the queue.
    if (!IsSystemAwake()) {
        result.skipped = true;
        return;
    }
    if (CEngineAPI::Check_Interface() != 0) {
        CEngineAPI::CheckNewNodes();
        // The call needs somewhere to put its result, but the poll makes no use of it.
        int current = 0;
        CEngineAPI::CheckOldNodes(current);
        int twoWays = 0, threeWays = 0, subwoofers = 0;
        CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
        // Two-way and three-way loudspeakers share one figure: 4 and 2 are shown as 6 mains.
        result.mains = twoWays + threeWays;
        result.subs = subwoofers;
        if (CEngineAPI::IdToneON())
            CEngineAPI::HandleIdTone();
    } else {
        // On this branch the counts stay 0 and `skipped` stays false, so the window goes to 0 and
        // 0. In demo mode silence is expected and no restart is tried.
        if (!CEngineAPI::CheckDemo()) {
            // The interface is present but silent: its link is started again.
            if (CEngineAPI::ISDeviceConnected())
                CEngineAPI::Start_KVT();
            CEngineAPI::ClearStart();
        }
    }
}

} // namespace

// startSequence() checks these names before the first engine call. A new call in the start
// sequence or the poll needs its name here, or an engine without it is not caught at start-up.
const std::vector<const char*>& CQuKMainController::EntryPointsCalled()
{
    static const std::vector<const char*> names = {
        "Start_KVT",          "Close_KVT",
        "ISDeviceConnected",  "LoadStartValues",
        "ClearStart",         "SetSystemDir",
        "CheckWizardDone",    "SetWizardDone",
        "Check_Interface",    "PCIF_Online",
        "CheckNewNodes",      "CheckOldNodes",
        "GetNumberOfNodes",   "SetDemoMode",
        "CheckDemo",          "GroupMode",
        "Set_Volume_New",     "IdToneON",
        "HandleIdTone",       "RW_History_List",
        "GetHistoryListItem", "RemoveHistoryListItem",
    };
    return names;
}

CQuKMainController::CQuKMainController(QObject* parent)
    : KvtWindowController(parent)
{
    setObjectName("CQuKMainController");
    InstallSleepNotifier();
    SetSharedSystemController(nullptr);
    SetSharedWizardController(nullptr);

    m_pLaunchWindow = std::make_unique<CQuKSplashWindow>();
    m_pLoudSpeakerOnline = std::make_unique<CQuKLoudSpeakerOnlineWindow>();
    m_pLoudSpeakerOnline->setObjectName("m_pLoudSpeakerOnline");
    m_pFirstLaunchWindow = std::make_unique<CQuKFirstLaunchWindow>();
    m_pFirstLaunchWindow->setObjectName("m_pFirstLaunchWindow");
    m_pLoadListWindow = std::make_unique<CQuKLoadListWindow>();
    m_pLoadListWindow->setObjectName("m_pLoadListWindow");

    // Adjacent string literals are joined by the preprocessor stage, so KVT_VERSION has to be a
    // string literal macro.
    m_pLaunchWindow->versionText()->setText(qtTrId("Revision_String") + QStringLiteral(" " KVT_VERSION));
    KvtSizeAndCentre(m_pLaunchWindow.get());

    Ui::CQuKLoudSpeakerOnlineWindow& online = m_pLoudSpeakerOnline->ui();
    connect(online.m_pNextButton, &QPushButton::clicked, this, &CQuKMainController::loudSpeakerOnlineNext);
    connect(online.m_pCancelButton, &QPushButton::clicked, this, &CQuKMainController::launchWiindowCancel);
    connect(online.m_pHelpButton, &QPushButton::clicked, this, &CQuKMainController::KVTHelp);
    connect(m_pFirstLaunchWindow->ui().m_pHelpButton, &QPushButton::clicked, this, &CQuKMainController::KVTHelp);
    connect(m_pFirstLaunchWindow->ui().m_pQuitButton, &QPushButton::clicked, this,
            [this] { cancel(m_pFirstLaunchWindow.get()); });
    connect(m_pLoadListWindow->ui().m_pHelpButton, &QPushButton::clicked, this, &CQuKMainController::KVTHelp);
    for (KvtControllerWindow* window : std::array<KvtControllerWindow*, 3>{
             m_pLoudSpeakerOnline.get(), m_pFirstLaunchWindow.get(), m_pLoadListWindow.get()}) {
        // `window` is captured by value, so each connection passes its own window and
        // windowShouldClose() can tell them apart.
        connect(window, &KvtControllerWindow::closeRequested, this, [this, window] { windowShouldClose(window); });
    }

    // Only the period is set here. interfaceFoundEnd() starts the timer, once the start sequence
    // has done its own polls.
    m_pTimer.setInterval(ScaledMs(500));
    connect(&m_pTimer, &QTimer::timeout, this, &CQuKMainController::handleTimer);

    setupFileMenu();
    installSetupReport();
    installWizard();
    initPasswordAndSettings();
    initAcoustic();
    initMemory();
    // Registered after the menu and the other parts are set up, so code that asks for the shared
    // main controller does not get a half-built one.
    SetSharedMainController(this);

    // The remote-control application's signals on the session bus, "activateKVT" among them.
    KvtRemoteControl::install();
}

CQuKMainController::~CQuKMainController()
{
    closeAlerts();
    // The registration is cleared only if it is still this object's, so another controller
    // registered since then keeps its place.
    if (GetSharedMainController() == this)
        SetSharedMainController(nullptr);
}

void CQuKMainController::SetExitHandler(std::function<void(int status)> handler)
{
    // An empty handler brings back the default, so the stored function can be called without a
    // test.
    ExitHandler() = handler ? std::move(handler) : [](int status) { QCoreApplication::exit(status); };
}

// Only `then` is guarded: `job` runs even if the controller has gone or is quitting meanwhile. A
// job should therefore hold its data by value or through a shared pointer and not touch the
// controller.
void CQuKMainController::engine(std::function<void()> job, std::function<void()> then)
{
    QPointer<CQuKMainController> self(this);
    EngineWorker::instance().post([job = std::move(job), then = std::move(then), self]() mutable {
        job();
        if (!then)
            return;
        // `then` is moved on to the GUI thread and the guard is tested there, just before the
        // call, since the controller may go or start quitting while the result is queued.
        PostToGui([then = std::move(then), self] {
            if (self && !self->m_exiting)
                then();
        });
    });
}

QMessageBox* CQuKMainController::showAlert(QWidget* window, const AlertTexts& texts, std::function<void(int)> done)
{
    QMessageBox* box = ShowAlertSheet(window, texts, std::move(done));
    // Kept as a QPointer: a box deleted on its own leaves a null entry, which closeAlerts() passes
    // over.
    m_alerts.emplace_back(box);
    return box;
}

void CQuKMainController::closeAlerts()
{
    for (const QPointer<QMessageBox>& box : m_alerts)
        if (box)
            box->deleteLater();
    m_alerts.clear();
}

void CQuKMainController::after(int ms, std::function<void()> next)
{
    // With `this` as context object, Qt drops the shot if the controller is destroyed first; the
    // m_exiting test covers a controller that is still there but quitting.
    QTimer::singleShot(ScaledMs(ms), this, [this, next = std::move(next)] {
        if (!m_exiting)
            next();
    });
}

// ---- Start sequence -----------------------------------------------------------------------------

void CQuKMainController::applicationDidFinishLaunching() { startSequence(false, {}); }

bool CQuKMainController::loadBasics(std::function<void()> done)
{
    // When the start has already run, `done` is neither kept nor called; false tells the caller to
    // go on by itself.
    if (mBFileLoaded)
        return false;
    startSequence(true, std::move(done));
    return true;
}

void CQuKMainController::startSequence(bool byDocument, std::function<void()> done)
{
    std::fputs("\n After DeviceAdded\n", stderr);
    // Tested here as well as in loadBasics(), since an ordinary launch comes straight to this
    // function.
    if (mBFileLoaded)
        return;
    // Set before the engine is loaded and left set on failure, so the start is tried once per
    // controller.
    mBFileLoaded = true;
    m_byDocument = byDocument;
    m_documentDone = std::move(done);

    const EngineLoad load = LoadEngine();
    // Other outcomes go on to the name check below, which reports exactly which entry points are
    // absent.
    if (load == EngineLoad::NoFile || load == EngineLoad::NotAPlugIn) {
        stopOnBindingFailure("Engine_Not_Loaded", QString::fromStdString(LoadEngineError()));
        return;
    }
    QStringList missing;
    // The whole list is gone through before stopping, so one message names everything that is
    // missing.
    for (const char* name : EntryPointsCalled())
        if (!CEngineAPI::IsBound(name))
            missing << QString::fromLatin1(name);
    if (!missing.isEmpty()) {
        stopOnBindingFailure("Engine_Entry_Points_Missing", "the engine lacks " + missing.join(", "));
        return;
    }

    setCurrentWindow(m_pLaunchWindow.get(), true);
    m_pLaunchWindow->raise();
    m_pLaunchWindow->activateWindow();

    // The job writes this and the continuation reads it later, so the two never use it at the same
    // time. Shared ownership keeps it alive after this function has returned; the other engine
    // results here travel the same way.
    auto refresh = std::make_shared<SupportFolderRefreshResult>();
    engine([refresh] { *refresh = RefreshSupportFolder(); },
           [this, refresh] {
               // The folder goes on with a closing slash. An empty folder stays empty, as a lone
               // "/" would pass the later test and name the root folder.
               std::string folder = refresh->folder.empty() ? std::string() : refresh->folder.string() + "/";
               afterRefresh(refresh->wizardDone, folder);
           });
}

void CQuKMainController::stopOnBindingFailure(const char* key, const QString& detail)
{
    // terminateKVT() reads this flag to leave with status 1 and without Close_KVT.
    m_startFailed = true;
    std::fprintf(stderr, "KVT cannot start: %s\n", detail.toLocal8Bit().constData());
    // The box's main text is the same for both failures; the text for `key` and the detail go into
    // the informative text, which tells them apart.
    const QString message = qtTrId(key) + "\n" + detail;
    QMessageBox* box =
        showAlert(nullptr, {"Error_String", "Engine_Not_Loaded", "OK_String"}, [this](int) { exitKVT(false, 1); });
    box->setObjectName("Engine_Binding_Failure");
    box->setIcon(QMessageBox::Critical);
    box->setInformativeText(message);
    // Emitted on failure too, so whoever waits for the start to end is released. The document
    // callback is not run on this path.
    emit startSequenceEnded();
}

// The steps are nested to keep their order: Start_KVT, 100 ms, LoadStartValues, 150 ms, then the
// job that sets the folder and looks for the interface. This function returns before they run, so
// each lambda holds its own copy of both arguments.
void CQuKMainController::afterRefresh(bool wizardDone, const std::string& systemFolder)
{
    // A folder that is too long is only logged: the start goes on, and the job below leaves out
    // SetSystemDir.
    if (systemFolder.size() >= kPathSlotSize)
        std::fprintf(stderr, "KVT: the support folder's path is longer than the engine takes (%zu bytes): %s\n",
                     kPathSlotSize - 1, systemFolder.c_str());
    engine([] { CEngineAPI::Start_KVT(); },
           [this, wizardDone, systemFolder] {
               after(100, [this, wizardDone, systemFolder] {
                   engine([] { CEngineAPI::LoadStartValues(); },
                          [this, wizardDone, systemFolder] {
                              after(150, [this, wizardDone, systemFolder] {
                                  auto online = std::make_shared<int>(0);
                                  engine(
                                      [wizardDone, systemFolder, online] {
                                          // The limit counts the closing slash but leaves room for
                                          // the NUL: 303 bytes fit the 304-byte slot, 304 do not.
                                          if (!systemFolder.empty() && systemFolder.size() < kPathSlotSize) {
                                              // The braces zero the array, and that supplies the
                                              // final NUL: std::string::copy() writes none.
                                              std::array<char, kPathSlotSize> path{};
                                              systemFolder.copy(path.data(), systemFolder.size());
                                              CEngineAPI::SetSystemDir(path.data());
                                              if (wizardDone)
                                                  CEngineAPI::SetWizardDone();
                                          }
                                          if (CEngineAPI::Check_Interface() != 0) {
                                              if (CEngineAPI::CheckNewNodes())
                                                  CEngineAPI::GroupMode(255, false, false, false);
                                              CEngineAPI::Set_Volume_New(0.0f);
                                          }
                                          // PCIF_Online is read in this same job, so no other
                                          // worker job comes between the set-up calls and the
                                          // answer that picks the branch.
                                          CEngineAPI::ClearStart();
                                          *online = CEngineAPI::PCIF_Online();
                                      },
                                      [this, online] {
                                          m_pLaunchWindow->raise();
                                          m_pLaunchWindow->activateWindow();
                                          m_bWindowCloseFlag = false;
                                          if (*online != 0)
                                              interfaceFound();
                                          else
                                              noInterface();
                                      });
                              });
                          });
               });
           });
}

// Runs one poll and then `next`. When asleep or already polling it skips the poll and calls `next`
// at once, before returning, so a start step that depends on it is not lost. Only quitting or the
// controller's end drops `next`.
void CQuKMainController::pollThen(std::function<void()> next)
{
    if (!IsSystemAwake() || gConnectionPollBusy.load() != 0) {
        if (next)
            next();
        return;
    }
    // Test and store both happen on the GUI thread, so two calls of this function cannot both get
    // past the test.
    gConnectionPollBusy.store(1);
    auto result = std::make_shared<PollResult>();
    engine([result] { PollJob(*result); },
           [this, result, next = std::move(next)] {
               // A poll skipped for sleep leaves the last counts on screen instead of showing
               // zeros.
               if (!result->skipped)
                   showCounts(result->mains, result->subs);
               // Cleared before the signal and `next`, because `next` may lead to another poll,
               // which would be skipped while the flag is up. On quitting this continuation is
               // dropped and exitKVT() clears the flag.
               gConnectionPollBusy.store(0);
               emit pollFinished();
               if (next)
                   next();
           });
}

// A tick that falls into a running poll does nothing and is not made up later.
void CQuKMainController::handleTimer() { pollThen({}); }

void CQuKMainController::showCounts(int mains, int subs)
{
    Ui::CQuKLoudSpeakerOnlineWindow& online = m_pLoudSpeakerOnline->ui();
    online.m_pNumOfMains->setText(QString::asprintf("%d", mains));
    online.m_pNumOfSubs->setText(QString::asprintf("%d", subs));
}

void CQuKMainController::interfaceFound()
{
    m_demo = false;
    // Posted before the first poll: the worker keeps the order of its jobs, so the poll already
    // sees the new mode.
    engine([] { CEngineAPI::SetDemoMode(false); });
    // Made current but not shown yet; interfaceFoundEnd() shows it after the launch window has
    // gone.
    setCurrentWindow(m_pLoudSpeakerOnline.get(), false);
    m_bWindowCloseFlag = true;
    pollThen([this] { after(150, [this] { progressStep(0); }); });
}

// Moves the bar from `value` to `value` + 2 and calls itself through a timer until 100. Called
// with 18, it shows 18, sees that 20 divides by 20, polls, waits 100 ms and shows 20. From 0 that
// makes 50 steps, with polls at 20, 40, 60, 80 and 100.
void CQuKMainController::progressStep(int value)
{
    m_pLaunchWindow->progressBar()->setValue(value);
    value += 2;
    // Created after the addition, so it captures the new value by copy and can outlive this call.
    auto rest = [this, value] {
        m_pLaunchWindow->progressBar()->setValue(value);
        after(1, [this, value] {
            // An exact match, which works because steps of 2 from 0 land on 30; a step of 4 would
            // pass it and the text would not appear.
            if (value == 30)
                m_pLaunchWindow->controllerText()->setText(qtTrId("KVT_Connected"));
            if (value < 100)
                progressStep(value);
            else
                interfaceFoundEnd();
        });
    };
    if (value % 20 == 0)
        pollThen([this, rest] { after(100, rest); });
    else
        rest();
}

void CQuKMainController::interfaceFoundEnd()
{
    pollThen([this] {
        after(150, [this] {
            m_pLaunchWindow->hide();
            after(50, [this] {
                pollThen([this] {
                    after(150, [this] {
                        m_pTimer.setInterval(ScaledMs(500));
                        // Started only now, so that no tick competes with the polls the start
                        // sequence makes itself.
                        m_pTimer.start();
                        auto counts = std::make_shared<std::array<int, 3>>();
                        // Read directly and not through pollThen(), which may skip its poll; the
                        // counts are thus set before the window appears.
                        engine([counts] { CEngineAPI::GetNumberOfNodes((*counts)[0], (*counts)[1], (*counts)[2]); },
                               [this, counts] {
                                   showCounts((*counts)[0] + (*counts)[1], (*counts)[2]);
                                   KvtSizeAndCentre(m_pLoudSpeakerOnline.get());
                                   // After a launch by document the window stays hidden, and
                                   // finishStart() tests for just that before it runs the document
                                   // callback.
                                   if (!m_byDocument) {
                                       m_pLoudSpeakerOnline->show();
                                       m_pLoudSpeakerOnline->raise();
                                       m_pLoudSpeakerOnline->activateWindow();
                                   }
                                   finishStart();
                               });
                    });
                });
            });
        });
    });
}

void CQuKMainController::noInterface()
{
    m_demo = true;
    engine([] { CEngineAPI::SetDemoMode(true); });
    if (m_byDocument)
        std::fputs("KVT Started\n", stderr);
    m_pLaunchWindow->progressBar()->setValue(0);
    noInterfaceStep(0);
}

// Without an interface there is nothing to poll, so the bar runs on timers alone: 20 steps of 5,
// each with a 10 ms pause, then the demo question.
void CQuKMainController::noInterfaceStep(int value)
{
    m_pLaunchWindow->progressBar()->setValue(value);
    value += 5;
    after(10, [this, value] {
        m_pLaunchWindow->progressBar()->setValue(value);
        if (value < 100) {
            noInterfaceStep(value);
            return;
        }
        m_pLaunchWindow->hide();
        showAlert(nullptr, {"Confirm_String", "No_Network_Connected", "OK_String", "Cancel_String"},
                  [this](int answer) { demoAnswered(answer); });
        // Emitted when the question is up, not when it is answered; the document callback waits
        // for demoAnswered().
        emit startSequenceEnded();
    });
}

void CQuKMainController::demoAnswered(int answer)
{
    // Only answer 1 goes on in demo mode. Anything else ends KVT.
    if (answer != 1) {
        exitKVT(true, 0);
        return;
    }
    auto done = std::make_shared<bool>(false);
    engine([done] { *done = CEngineAPI::CheckWizardDone(); },
           [this, done] {
               if (!m_byDocument)
                   showWizardDoneWindow(*done);
               if (m_documentDone) {
                   // Moved out and cleared before the call, so the callback runs once at most even
                   // if it leads back here. The explicit clearing is needed because a moved-from
                   // std::function is not guaranteed to be empty.
                   auto next = std::move(m_documentDone);
                   m_documentDone = {};
                   next();
               }
           });
}

void CQuKMainController::finishStart()
{
    emit startSequenceEnded();
    // Tested after the signal, so a directly connected slot that shows the window keeps the
    // document callback from running.
    if (m_byDocument && m_pLoudSpeakerOnline->isHidden() && m_documentDone) {
        auto next = std::move(m_documentDone);
        m_documentDone = {};
        next();
    }
}

void CQuKMainController::showWizardDoneWindow(bool wizardDone)
{
    if (wizardDone) {
        setCurrentWindow(m_pLoadListWindow.get(), false);
        // Returns at once and the rows follow when the engine has answered, so the window may
        // appear before its list is up to date.
        updatedListBox();
        KvtSizeAndCentre(m_pLoadListWindow.get());
        m_pLoadListWindow->show();
        m_bWindowCloseFlag = true;
    } else {
        setCurrentWindow(m_pFirstLaunchWindow.get(), false);
        KvtSizeAndCentre(m_pFirstLaunchWindow.get());
        m_pFirstLaunchWindow->show();
    }
    m_currentWindow->raise();
    m_currentWindow->activateWindow();
}

void CQuKMainController::setCurrentWindow(QWidget* window, bool show)
{
    m_currentWindow = window;
    if (show) {
        // Sized and placed before it is shown, so it does not jump on screen.
        KvtSizeAndCentre(window);
        window->show();
    }
}

// ---- The rest of the start-up windows -----------------------------------------------------------

void CQuKMainController::loudSpeakerOnlineNext()
{
    auto done = std::make_shared<bool>(false);
    engine([done] { *done = CEngineAPI::CheckWizardDone(); },
           [this, done] {
               // The next window comes up before this one closes, so the screen is not left
               // without a KVT window in between.
               showWizardDoneWindow(*done);
               m_pLoudSpeakerOnline->closeNow();
           });
}

void CQuKMainController::showStartWindow()
{
    if (m_exiting)
        return;
    // With an interface present, the start by document left this window current but hidden, so it
    // only needs showing. Otherwise the wizard's state decides, as after the demo question.
    if (m_currentWindow == m_pLoudSpeakerOnline.get()) {
        m_pLoudSpeakerOnline->show();
        m_pLoudSpeakerOnline->raise();
        m_pLoudSpeakerOnline->activateWindow();
        return;
    }
    auto done = std::make_shared<bool>(false);
    engine([done] { *done = CEngineAPI::CheckWizardDone(); }, [this, done] { showWizardDoneWindow(*done); });
}

void CQuKMainController::launchWiindowCancel() { exitKVT(true, 0); }

// The argument is not used: the question is put on the main window, whichever window asked to
// close.
void CQuKMainController::cancel(QWidget* /*window*/)
{
    showAlert(mainWindow(), {"Confirm_String", "Wizard_Quit_Conformation", "OK_String", "Cancel_String"},
              [this](int answer) { cancelButtonSheetDidEnd(answer); });
}

void CQuKMainController::cancelButtonSheetDidEnd(int answer)
{
    if (answer != 1)
        return;
    // Returning to the setup open before File > New belongs to the File menu, which starts no
    // wizard here, so the flag stays false. The loudspeakers are released unless in demo mode.
    exitKVT(!m_demo, 0);
}

// The online window quits without a question, and so does the load list, which closes the engine
// only outside demo mode. Any other window, or null from menuClose(), gets the quit question.
void CQuKMainController::windowShouldClose(QWidget* window)
{
    if (window != nullptr && window == m_pLoudSpeakerOnline.get()) {
        exitKVT(true, 0);
        return;
    }
    if (window != nullptr && window == m_pLoadListWindow.get()) {
        exitKVT(!m_demo, 0);
        return;
    }
    cancel(window);
}

void CQuKMainController::menuClose()
{
    // With the main level window in front, Close is its close box: the setup's changes are asked
    // about there, never dropped by the quit question.
    if (closeMainLevelWindow())
        return;
    windowShouldClose(nullptr);
}

bool CQuKMainController::closeMainLevelWindow()
{
    // qobject_cast gives null for a null pointer too, so a system controller not made yet ends
    // here.
    auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    if (system == nullptr)
        return false;
    QWidget* level = system->getMainWindow();
    if (!level->isVisible() || (mainWindow() != level && system->window() != level))
        return false;
    system->windowShouldClose(level);
    return true;
}

void CQuKMainController::terminateKVT()
{
    // The main level window's save question takes over once a setup is loaded; before that the
    // engine is closed and KVT exits at once. A start stopped for want of the engine ends as it would.
    if (!m_startFailed && closeMainLevelWindow())
        return;
    // After a failed start there is no usable engine to close, and status 1 reports the failure to
    // whoever started the process.
    if (m_startFailed)
        exitKVT(false, 1);
    else
        exitKVT(true, 0);
}

void CQuKMainController::activateKVTWindow()
{
    if (QWidget* window = mainWindow()) {
        window->raise();
        window->activateWindow();
    }
}

void CQuKMainController::exitKVT(bool closeEngine, int status)
{
    // A second call, for instance from a close request that arrives during shutdown, must not stop
    // the threads or close the engine again.
    if (m_exiting)
        return;
    // Set before anything is stopped: from here on, pending continuations of engine() and after()
    // are dropped and cannot start new steps.
    m_exiting = true;
    m_pTimer.stop();
    // The status and knob threads first: they may be in the engine, and nothing may be after
    // Close_KVT (the knob's actions still queued are dropped with its thread).
    bool threadsJoined = true;
    if (auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController())) {
        threadsJoined = system->stopStatusThread(kWorkerJoinBound);
        // The call stands left of && so that it runs even when the status thread did not stop in
        // time; the other way round, short-circuiting would leave the knob thread running. The
        // same holds for the worker below. Each of the three stops has its own 5 s bound, so
        // together they may take up to 15 s.
        threadsJoined = system->stopKnobThread(kWorkerJoinBound) && threadsJoined;
    }
    const bool joined = EngineWorker::instance().stop(kWorkerJoinBound) && threadsJoined;
    if (joined)
        gConnectionPollBusy.store(0); // no poll is in flight any more
    if (closeEngine) {
        // If a thread did not stop, it may still be inside the engine: closing would pull the
        // engine away under it, and waiting for the lock could hang the exit.
        if (joined) {
            EngineLock lock;
            CEngineAPI::Close_KVT();
        } else {
            std::fputs("KVT: the engine is still busy, so it is left without Close_KVT\n", stderr);
        }
    }
    // Hidden first because closeAlerts() only defers the deletion; otherwise the boxes would stay
    // on screen until the event loop gets to them.
    for (const QPointer<QMessageBox>& box : m_alerts)
        if (box)
            box->hide();
    closeAlerts();
    // The windows are hidden and not destroyed, since this may be running inside a signal from one
    // of their own buttons.
    for (QWidget* window : std::array<QWidget*, 4>{m_pLaunchWindow.get(), m_pLoudSpeakerOnline.get(),
                                                   m_pFirstLaunchWindow.get(), m_pLoadListWindow.get()})
        window->hide();
    // The password and knob-settings windows go with them; a pending gate is given up.
    for (QWidget* window :
         std::array<QWidget*, 3>{m_pOldPassWindow.get(), m_pNewPassWindow.get(), m_pPowerMateConfigurationWindow.get()})
        window->hide();
    // The default handler only asks the event loop to end and then returns, so control goes back
    // to the caller and the process ends later.
    ExitHandler()(status);
}

// ---- Menus and help -----------------------------------------------------------------------------

QWidget* CQuKMainController::mainWindow() const
{
    // Once a setup is on screen, the system controller's window is the application's main window,
    // unless one of the main controller's own windows (the load list ...) has come back in front.
    QWidget* own = m_currentWindow.data();
    const bool ownInFront = own != nullptr && own->isVisible() &&
        (own == m_pLoadListWindow.get() || own == m_pLoudSpeakerOnline.get() || own == m_pFirstLaunchWindow.get());
    if (m_setupShown && !ownInFront) {
        if (auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController()); system && system->window())
            return system->window();
    }
    // May be null: before a window has been made current, or after that window was deleted, when
    // the QPointer clears itself.
    return m_currentWindow.data();
}

// The order of the tests carries the rules: first the states that block the whole menu, then the
// items that need no setup, then those that need the main level window.
bool CQuKMainController::validateMenuItem(int tag, const QString& title) const
{
    if (mPasswordwindowopen || m_bPanelOpen)
        return false;
    // Only a sheet on the main window blocks the menu at this point; a modal window of another
    // kind or on another window passes this test.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal->windowModality() == Qt::WindowModal && modal->parentWidget() != nullptr &&
            modal->parentWidget()->window() == mainWindow())
            return false;
    }
    if (title == QLatin1String("Special Characters"))
        return false;
    if (m_bIsDialogDisplayed)
        return false;
    if (tag == 4 || tag == 15)
        return true;
    // Every other item needs the system controller's main level window, which exists only once a
    // setup is loaded.
    auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController());
    if (system == nullptr || !m_setupShown)
        return false;
    const QWidget* levelWindow = system->getMainWindow();
    const bool levelInFront = mainWindow() == levelWindow;
    // A window titled "KVT" is the fader-only window of a remote-control open.
    const bool titledKVT = levelWindow->windowTitle() == qtTrId("KVT");
    // Tested before the acoustic items, as it needs the level window in front under its own title,
    // not as the fader-only window.
    if (tag == 10)
        return levelInFront && !titledKVT;
    // An acoustic window in front: its EQ items of the edited loudspeaker's kind, storing it and
    // reading it back (tag 2).
    if (!levelInFront)
        return tag == menu_tag::EqFile && acousticItemEnabled(system->acousticEqKind(), title);
    if (titledKVT)
        return false;
    if (tag == 1 || tag == 5)
        return true;
    // The standby and extra-gain items: only when a loudspeaker of the setup has them.
    if (tag == menu_tag::Vylo)
        return m_vyloEnabled;
    // A tag without a test above stays disabled, so a new menu item needs its own rule in this
    // function.
    return false;
}

// The result has three meanings: a positive number is a page, 0 means the window is not known here
// and others may be asked, and -1 means the window is known but has no help.
int CQuKMainController::getHelpPageForWindow(const QWidget* window) const
{
    // Also keeps a null window from matching a member window that has not been made, whose pointer
    // is null too.
    if (window == nullptr)
        return 0;
    if (window == m_pLoadListWindow.get() || window == m_pLoudSpeakerOnline.get())
        return 60;
    if (window == m_pFirstLaunchWindow.get())
        return 35;
    if (window == m_pDisplayContentWindow.get())
        return -1;
    if (window == m_pPowerMateConfigurationWindow.get())
        return 67;
    if (window == m_pEndSetup.get())
        return 33;
    if (window == m_pCalibrationWindow.get())
        return 65;
    if (window != nullptr && window == m_pCableWindow)
        return -1;
    return 0;
}

int CQuKMainController::getHelpPageNumber(const QWidget* window) const
{
    // Any non-zero answer ends the search, -1 included, so a window known to have no help is not
    // passed on to the other controllers.
    if (const int own = getHelpPageForWindow(window); own != 0)
        return own;
    for (RegistrySlot slot : {RegistrySlot::AcousticWizard, RegistrySlot::SetupWizard, RegistrySlot::RapidWizard,
                              RegistrySlot::Calibration}) {
        if (const KvtWindowController* controller = GetSharedController(slot)) {
            if (const int page = controller->getHelpPageForWindow(window); page != 0)
                return page;
        }
    }
    if (const KvtWindowController* system = GetSharedSystemController())
        return system->getHelpPageForWindow(window);
    return 0;
}

void CQuKMainController::KVTHelp() { KVTHelpForWindow(mainWindow()); }

void CQuKMainController::KVTHelpForWindow(QWidget* window)
{
    auto alert = [this, window](const char* title, const char* message) {
        // Holds the menu disabled through validateMenuItem() until the alert is answered.
        m_bPanelOpen = true;
        // The answer may arrive after the controller has gone, so the callback tests this pointer
        // before it touches the flag.
        QPointer<CQuKMainController> self(this);
        showAlert(window, {title, message, "OK_String"}, [self](int) {
            if (self)
                self->m_bPanelOpen = false;
        });
    };
    const QString manual = ManualFile();
    if (manual.isEmpty() || !QFileInfo(manual).isFile()) {
        alert("FileNotFound", "HelpNotFound");
        return;
    }
    const int page = getHelpPageNumber(window);
    const std::optional<PdfViewerLaunch> viewer = ChoosePdfViewer(manual, page);
    if (!viewer) {
        alert("Information_String", "NoPDFViewer");
        return;
    }
    // Only a negative page is refused. Page 0, for a window nobody knows, still opens the manual.
    // As this test comes after the viewer's, a computer without a viewer gets that message first.
    if (page < 0) {
        alert("KVT", "NoHelp");
        return;
    }
    if (!StartPdfViewer(*viewer))
        alert("Information_String", "NoPDFViewer");
}
