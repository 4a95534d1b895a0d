/*
 * Runs the calibration window: it picks the microphone's file, calibrates the input, measures the
 * primary position and up to three extra ones, and opens the way to the calculation. Measuring
 * clicks end in startPass() or startInputSearch(), which hand a PassRequest to m_pass; its events
 * return through the inbox to passEvent(), and stopTunevo() sets the buttons anew when a
 * measurement ends. An input search goes on through m_poll, whose success presses Start a second
 * time. Engine calls are posted to EngineWorker and answer by posting to the GUI thread. mState,
 * mPositionsDone and mOrder carry progress between passes.
 */
#include "CQuKTunevoController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKCancelModeController.h"
#include "CQuKMainController.h"
#include "CQuKStereoEqController.h"
#include "CQuKSyntrelController.h"
#include "CQuKSystemController.h"
#include "CQuKTunevoWindow.h"
#include "CQuRecorder.h"
#include "CalibrationPaths.h"
#include "CalibrationPoll.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "InputCalibration.h"
#include "MeasurementFiles.h"
#include "Registry.h"
#include "SafeFile.h"
#include "SupportFolder.h"
#include "SupportFolderRefresh.h"
#include "SystemLevel.h"
#include "ui_CQuKTunevoWindow.h"

#include <QButtonGroup>
#include <QLayout>
#include <QMessageBox>
#include <QScrollBar>

#include <cstdio>
#include <system_error>

using namespace calibration;
namespace fs = std::filesystem;

// The pass's way back to the controller: made on the GUI thread; the pass's thread only copies
// the shared pointer and posts, and the QPointer is read on the GUI thread, where a controller
// gone in between reads as null.
struct CQuKTunevoController::Inbox {
    QPointer<CQuKTunevoController> controller;
};

namespace {

constexpr auto kPassStopBound = std::chrono::milliseconds(2000);

// The error code overload does not throw for a file that cannot be deleted, and a missing file is
// no error at all, so callers can run through a list of names without testing each one.
void RemoveQuietly(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

} // namespace

// The order counts. The inbox is filled before the pass that posts through it exists; the pass
// exists before awakeFromNib(), which asks passRunning() by way of updatePrimaryButton(); and the
// poll comes after awakeFromNib(), which finds the support folder it is given.
CQuKTunevoController::CQuKTunevoController(QObject* parent)
    : KvtWindowController(parent)
    , m_window(std::make_unique<CQuKTunevoWindow>())
    , mRecorder(std::make_unique<CQuRecorder>())
    , m_inbox(std::make_shared<Inbox>())
    , m_curves(std::make_unique<CurveSet>())
    , m_readCurves(std::make_unique<CurveSet>())
{
    m_inbox->controller = this;
    // A local copy, so that the callback holds a share of the inbox itself. Capturing the member
    // would capture this, which a late event could outlive.
    std::shared_ptr<Inbox> inbox = m_inbox;
    m_pass = std::make_unique<MeasuringPass>(*mRecorder, [inbox](PassEvent event) {
        PostToGui([inbox, event = std::move(event)] {
            if (CQuKTunevoController* c = inbox->controller.data())
                c->passEvent(event);
        });
    });
    SetSharedTunevoController(this);
    awakeFromNib();
    m_poll = std::make_unique<KvtCalibrationPoll>(QString::fromStdString(m_supportFolder.string()));
    connect(m_poll.get(), &KvtCalibrationPoll::cycle, this, [this] { m_window->ui()->mProgressBar->setRange(0, 0); });
    // A stored loopback result leads back into buttonStartClick(), where checkLoopBack() reads the
    // stored calibration again before the real measurement starts.
    connect(m_poll.get(), &KvtCalibrationPoll::loopbackStored, this, &CQuKTunevoController::startMeasurement);
    connect(m_poll.get(), &KvtCalibrationPoll::loopbackFailed, this, &CQuKTunevoController::inputCalibrationFailed);
    setStageTimings(500, 2000);
}

CQuKTunevoController::~CQuKTunevoController()
{
    // The dialogs go first: the phase alignment's recording uses this controller's recorder.
    delete m_syntrel;
    m_syntrel = nullptr;
    delete m_stereoEq;
    m_stereoEq = nullptr;
    delete m_cancelMode;
    m_cancelMode = nullptr;
    m_stage->stop();
    m_poll->stop();
    m_pass->stop(kPassStopBound);
    // Another controller may have registered itself since; its entry is left alone.
    if (GetSharedTunevoController() == this)
        SetSharedTunevoController(nullptr);
}

// The phase alignment and stereo dialogs only tell whether the window is theirs: any nonzero
// answer gives 37 or 36, not their own number. The cancel-mode dialog's answer is passed on as it
// is, so 0 comes back from the last line only while that dialog does not exist.
int CQuKTunevoController::getHelpPageForWindow(const QWidget* window) const
{
    // The calibration window's page, whichever tab is selected.
    if (window != nullptr && window == m_window.get())
        return 34;
    if (m_syntrel != nullptr && m_syntrel->getHelpPageForWindow(window) != 0)
        return 37;
    if (m_stereoEq != nullptr && m_stereoEq->getHelpPageForWindow(window) != 0)
        return 36;
    if (m_cancelMode != nullptr)
        return m_cancelMode->getHelpPageForWindow(window); // -1: no page
    return 0;
}

void CQuKTunevoController::KVTHelp()
{
    if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
        main->KVTHelp();
}

// Works in two halves. Controls, folders and microphone are settled before it returns; the
// engine's answers arrive later through the worker, and only then does m_ready let the Start
// button be enabled.
void CQuKTunevoController::awakeFromNib()
{
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    auto* point = new QButtonGroup(m_window.get());
    point->setObjectName("mPoint");
    point->addButton(ui->mPointSingle, 0);
    point->addButton(ui->mPointMulti, 1);
    connect(ui->mPointSingle, &QRadioButton::clicked, this, &CQuKTunevoController::buttonSinglePointClick);
    connect(ui->mPointMulti, &QRadioButton::clicked, this, &CQuKTunevoController::buttonMultiPointClick);
    connect(ui->mPrimaryButton, &QPushButton::clicked, this, &CQuKTunevoController::buttonStartClick);
    connect(ui->mMultiPoint1, &QPushButton::clicked, this, [this] { secButtonClick(1); });
    connect(ui->mMultiPoint2, &QPushButton::clicked, this, [this] { secButtonClick(2); });
    connect(ui->mMultiPoint3, &QPushButton::clicked, this, [this] { secButtonClick(3); });
    connect(ui->mSerialNo, &QLineEdit::textEdited, this, &CQuKTunevoController::micSerialEdit);
    connect(ui->mHelpButton, &QPushButton::clicked, this, &CQuKTunevoController::KVTHelp);
    // The close box asks as Finish does (the window never just closes).
    connect(m_window.get(), &KvtControllerWindow::closeRequested, this, &CQuKTunevoController::buttonFinishClick);
    connect(ui->mCalculateButton, &QPushButton::clicked, this, &CQuKTunevoController::buttonCalculateClick);
    connect(ui->mSyntrelButton, &QPushButton::clicked, this, &CQuKTunevoController::buttonSyntrelClick);
    connect(ui->mFinishButton, &QPushButton::clicked, this, &CQuKTunevoController::buttonFinishClick);
    connect(ui->mCancelButton, &QPushButton::clicked, this, &CQuKTunevoController::tunevoCancel);
    connect(ui->mLoudspeakerList, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_window->ui()->mLoudspeakerList->isEnabled())
            readTunevoFile();
    });
    ui->mLoudspeakerList->horizontalHeader()->setStretchLastSection(true);
    ui->mLoudspeakerList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->mCancelButton->setEnabled(true);

    ui->mProgressBar->setRange(0, 100);
    ui->mProgressBar->setValue(0);
    ui->mPrimaryButton->setEnabled(false); // until the input and the microphone are known
    // Called directly because no click arrives at opening: it hides the controls of the extra
    // positions.
    buttonSinglePointClick();

    // Must be known before getMicSerial(), which looks there for the last microphone and for its
    // file.
    m_supportFolder = CalibrationSupportFolder();
    // Without a share folder m_systemSupportFolder stays empty, and checkMicrophone() then looks
    // in the support folder alone.
    if (const fs::path share = InstallationShareFolder(); !share.empty())
        m_systemSupportFolder = share / kSystemSupportFolderName;
    // The files a calculation left behind go (the exchange files of a new one).
    if (!m_supportFolder.empty()) {
        for (const char* name : kRemovedOnOpen)
            RemoveQuietly(m_supportFolder / name);
    }
    getMicSerial();

    // The engine's part: the support folder as its exchange folder, the setup folder, what is
    // online, and the starting level of -20 (-10 dB).
    QPointer<CQuKTunevoController> self(this);
    // The worker gets its own string, so it need not read a member that belongs to the GUI thread.
    const std::string support = m_supportFolder.string();
    EngineWorker::instance().post([self, support] {
        char dir[304] = "";
        std::snprintf(dir, sizeof dir, "%s", support.c_str());
        CEngineAPI::SetDir(dir);
        char setupDir[304] = "";
        CEngineAPI::GetSetupDir(setupDir);
        int twoWays = 0, threeWays = 0, subwoofers = 0;
        CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
        const bool digital = CEngineAPI::CheckDigital();
        const bool demo = CEngineAPI::CheckDemo();
        // A demo has no volume to set; its level starts at 0 below instead of -20.
        if (!demo) {
            char text[16] = "", spl[16] = "";
            CEngineAPI::Update_Volume_Text(-20, text, spl);
            CEngineAPI::Change_Volume(-20);
        }
        // setupDir is a local array of this job and is gone when the posted function runs, so its
        // text is copied into a string that the function can carry.
        const std::string folder = setupDir;
        PostToGui([self, folder, twoWays, threeWays, subwoofers, digital, demo] {
            if (!self)
                return;
            self->mDemo = demo;
            self->mSpeakerVolumeLevel = demo ? 0 : -20;
            self->defineDirectoriesFiles(folder);
            self->checkSystemConfiguration(twoWays, threeWays, subwoofers, digital);
            // Set after the two calls above: once Start is enabled, a pass may begin, and
            // startPass() copies m_setupFolder into its request.
            self->m_ready = true;
            self->updatePrimaryButton();
            emit self->windowReady();
        });
    });
}

// The folder's name comes from the setup open in the system controller; with no such controller or
// no level the name stays empty. An empty m_setupFolder is a valid state here: it goes into the
// request as it is, and the log tells that the recordings stay in the support folder.
void CQuKTunevoController::defineDirectoriesFiles(const std::string& setupDir)
{
    QString setupName;
    if (auto* system = qobject_cast<CQuKSystemController*>(GetSharedSystemController()); system && system->level())
        setupName = system->level()->setupName();
    m_setupFolder = SetupCalibrationFolder(setupDir, setupName.toStdString());
    if (!m_setupFolder) {
        appendLog(QStringLiteral("The setup name \"%1\" makes no folder name: the recordings are kept in the support "
                                 "folder only")
                      .arg(setupName));
        return;
    }
    std::error_code ec;
    // An existing folder is no error, so opening the same setup again logs nothing. After a
    // failure m_setupFolder keeps its value and is still handed to the passes.
    fs::create_directories(*m_setupFolder, ec);
    if (ec) {
        appendLog(QStringLiteral("The setup's calibration folder %1 cannot be made: %2")
                      .arg(QString::fromStdString(m_setupFolder->string()), QString::fromStdString(ec.message())));
    }
}

void CQuKTunevoController::checkSystemConfiguration(int twoWays, int threeWays, int subwoofers, bool digital)
{
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    // Phase alignment needs a subwoofer on a digital setup.
    const bool syntrel = subwoofers > 0 && digital;
    // The visibility also serves as the memory of this decision: stopTunevo() reads it back with
    // isVisibleTo() to tell whether the button may be enabled again after a pass.
    ui->mSyntrelButton->setEnabled(syntrel);
    ui->mSyntrelButton->setVisible(syntrel);
    // Stereo pairs need two main monitors.
    m_twoWays = twoWays;
    m_threeWays = threeWays;
    m_subwoofers = subwoofers;
    // Visible but disabled until stopTunevo() finds a measured primary position. One two-way and
    // one three-way monitor make 2 and show the box; a single monitor hides it.
    ui->mCalculatePlacement->setEnabled(false);
    ui->mCalculatePlacement->setVisible(twoWays + threeWays >= 2);
    // Nothing turns the cancel-mode stage on: its box stays hidden and off.
    ui->mSubwooferCancelModeEq->setEnabled(false);
    ui->mSubwooferCancelModeEq->setVisible(false);
}

// The card choice is stored first because getInfoOfDefaultSoundCard() opens the device by it. The
// window is shown before that call, so that a sheet about a missing input has a visible window to
// belong to.
void CQuKTunevoController::startController(bool useInterfaceCard)
{
    mVarteloSoundcard = useInterfaceCard;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    getInfoOfDefaultSoundCard();
}

// Both recorder calls report success as 0, and the name is asked for only if the device opened. On
// failure m_inputOk stays false and keeps Start disabled.
void CQuKTunevoController::getInfoOfDefaultSoundCard()
{
    std::string name;
    const bool ok = mRecorder->openDevice(mVarteloSoundcard) == 0 && mRecorder->getSelectedDeviceName(&name) == 0;
    m_inputOk = ok;
    // More than display: checkLoopBack() and the loopback settings read the device name back from
    // this label, so its text must stay the bare name.
    if (ok)
        m_window->ui()->mSoundCardName->setText(QString::fromStdString(name));
    else
        showSheet({"KVT", "NoValidInput", "OK_String"});
    mOriginalVolume = mRecorder->getMicrophoneVolume();
    updatePrimaryButton();
}

// ---- Microphone ----------------------------------------------------------------------------

void CQuKTunevoController::getMicSerial()
{
    QLineEdit* field = m_window->ui()->mSerialNo;
    if (m_supportFolder.empty()) {
        field->setText("0");
        return;
    }
    const std::optional<std::string> last = ReadLastMicrophone(m_supportFolder);
    if (!last) {
        // A missing file is normal and passes silently; only a file that is there but gives no
        // serial is worth a line in the log.
        std::error_code ec;
        if (fs::exists(m_supportFolder / kLastMicFile, ec))
            appendLog(QStringLiteral("Last_Mic.txt holds no microphone serial number: the default microphone is used"));
    }
    field->setText(last ? QString::fromStdString(*last) : QStringLiteral("0"));
    // textEdited is sent for the user's typing and not for setText(), so the check has to be
    // called by hand.
    micSerialEdit(field->text());
    bool converts = false;
    // The conversion fails for text that is no number and for a number too large for an unsigned
    // int; both end with serial 0 in the field and in mMic.
    const uint v = field->text().toUInt(&converts);
    if (!converts) {
        showSheet({"KVT", "Error in microphone serial number!", "OK_String"});
        mMic = 0;
        field->setText("0");
    } else {
        mMic = v;
    }
}

void CQuKTunevoController::micSerialEdit(const QString& text)
{
    // Digits only: anything else changes nothing.
    if (text.isEmpty() || !IsDigits(text.toStdString()))
        return;
    const uint v = text.toUInt();
    // So 0 and 100000 are looked up, while 4711 is turned down at once. Digits too many for an
    // unsigned int also convert to 0 and reach checkMicrophone(), which notices the failed
    // conversion and takes mMic instead.
    if (v == 0 || v > 99999) {
        checkMicrophone();
    } else {
        m_microphoneOk = false; // serials 1 to 99999 are not accepted
        updatePrimaryButton();
    }
}

// Accepts a microphone if its file is in the support folder, after trying to fetch it there from
// the shared folder. m_microphoneOk holds the outcome, and Start follows it.
void CQuKTunevoController::checkMicrophone()
{
    QLineEdit* field = m_window->ui()->mSerialNo;
    bool converts = false;
    uint v = field->text().toUInt(&converts);
    // A field that is not a plain number falls back on the last serial taken over.
    if (!converts || !IsDigits(field->text().toStdString()))
        v = mMic;
    const fs::path file = MicrophoneFile(m_supportFolder, v);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) && !m_systemSupportFolder.empty()) {
        const fs::path shared = MicrophoneFile(m_systemSupportFolder, v);
        if (fs::is_regular_file(shared, ec)) {
            // The copy needs the target's parent folder to exist. An error here is not tested,
            // since the copy after it would fail and be logged.
            fs::create_directories(file.parent_path(), ec);
            if (!KvtSafePutFileInPlace(shared.string(), file.string()))
                appendLog(QStringLiteral("The microphone file %1 could not be copied into the support folder")
                              .arg(QString::fromStdString(file.filename().string())));
        }
    }
    // Asked again after the copy, so one test covers a file that was already there and one just
    // fetched; a failed copy ends in the branch for missing data.
    if (fs::is_regular_file(file, ec)) {
        // Failing to remember the serial is only logged: the microphone can still be used in this
        // session.
        if (!WriteLastMicrophone(m_supportFolder, v))
            appendLog(QStringLiteral("Last_Mic.txt could not be written in %1")
                          .arg(QString::fromStdString(m_supportFolder.string())));
        mMic = v;
        m_microphoneOk = true;
        // The constructor comes through here too, by getMicSerial(), with the window still hidden;
        // testing the visibility keeps the sheets from appearing then.
        if (v == 0 && m_window->isVisible())
            showSheet({"KVT", "DefaultSerialNumber", "OK_String"});
    } else {
        m_microphoneOk = false;
        if (m_window->isVisible())
            showSheet({"Error", "Calibration Data Not Found", "OK_String"});
    }
    updatePrimaryButton();
}

// ---- Positions and passes ------------------------------------------------------------------

bool CQuKTunevoController::rowMulti() const { return m_window->ui()->mPointMulti->isChecked(); }

void CQuKTunevoController::buttonSinglePointClick()
{
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->mMultiPoint1, ui->mMultiPoint2, ui->mMultiPoint3, ui->mDistanceText,
                                         ui->mMultiPointCap1, ui->mMultiPointCap2, ui->mMultiPointCap3})
        w->setVisible(false);
    // mState tells in which row the current primary measurement was begun: index 0 for the single
    // point, 1 for several. Switching rows thus hides a mark that belongs to the other row without
    // forgetting it.
    ui->mPrimaryButtonCap->setVisible(mState[0]);
}

void CQuKTunevoController::buttonMultiPointClick()
{
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->mMultiPoint1, ui->mMultiPoint2, ui->mMultiPoint3, ui->mDistanceText})
        w->setVisible(true);
    ui->mPrimaryButtonCap->setVisible(mState[1]);
    ui->mMultiPointCap1->setVisible(mPositionsDone[0]);
    ui->mMultiPointCap2->setVisible(mPositionsDone[1]);
    ui->mMultiPointCap3->setVisible(mPositionsDone[2]);
    // The extra positions build on a primary one begun in this row, so they stay disabled until
    // there is one, and while a pass runs.
    setPositionButtonsEnabled(mState[1] && !passRunning());
    m_window->layout()->activate(); // the window grows at once to what the position rows need
}

void CQuKTunevoController::setPositionButtonsEnabled(bool enabled)
{
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    ui->mMultiPoint1->setEnabled(enabled);
    ui->mMultiPoint2->setEnabled(enabled);
    ui->mMultiPoint3->setEnabled(enabled);
}

bool CQuKTunevoController::passRunning() const { return m_pass->running(); }

// Start needs all of its conditions at once, and the methods that change one of them call this
// afterwards. The row choice depends on idleness alone: stopTunevo() reads rowMulti() when the
// pass ends, so it must not change in between.
void CQuKTunevoController::updatePrimaryButton()
{
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    const bool idle = !passRunning();
    ui->mPrimaryButton->setEnabled(m_ready && m_inputOk && m_microphoneOk && idle && !m_supportFolder.empty());
    ui->mPointSingle->setEnabled(idle);
    ui->mPointMulti->setEnabled(idle);
}

void CQuKTunevoController::buttonStartClick()
{
    // Needed although the button gets disabled: startMeasurement() calls this method without a
    // click, and a disabled button would not hold that back.
    if (passRunning() || m_closing || mMarovi)
        return;
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    ui->mPrimaryButton->setEnabled(false);
    ui->mPointSingle->setEnabled(false);
    ui->mPointMulti->setEnabled(false);
    ui->mFinishButton->setEnabled(false);
    ui->mSyntrelButton->setEnabled(false);
    setPositionButtonsEnabled(false);
    mSecondary = false;
    mOptionalPosition = 0;
    // A hidden mark means there is no primary position yet. isHidden() asks about the mark itself,
    // whether or not the window is on screen. With the single point each start is a fresh one.
    if (ui->mPrimaryButtonCap->isHidden() || !rowMulti()) {
        prepareToMakePrimaryMeasurement();
        // On false nothing is measured yet: a question or an input search comes first, and its
        // success calls this method again.
        if (checkLoopBack())
            startPass(true, true, 0, false);
    } else {
        // The primary position of a calibration with extra positions, measured again: its lines
        // are edited, nothing else is reset.
        startPass(true, false, 0, true);
    }
}

// Forgets the earlier measurement before a fresh primary one. After an input search it runs a
// second time for the same start, which mLoopBackPhase lets it recognise.
void CQuKTunevoController::prepareToMakePrimaryMeasurement()
{
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    ui->mCalculateButton->setEnabled(false);
    ui->mCalculatePlacement->setEnabled(false);
    ui->mSubwooferCancelModeEq->setEnabled(false);
    mOptionalPosition = 0;
    mSecondary_Points = 0;
    mSyntrel = false; // a measurement has been started in this window
    // With several positions chosen this gives {false, true}, with the single point {true, false};
    // exactly one entry is set.
    mState = {!rowMulti(), rowMulti()};
    if (!mLoopBackPhase) {
        mpInfoString.clear(); // after the input calibration its lines stay
        showLog();
    }
    mLoopBackPhase = false;
    setPositionButtonsEnabled(false);
    mPositionsDone = {false, false, false};
    // Indexed by the position number 1 to 3, while mPositionsDone is indexed by that number minus
    // one. A 0 means that the position has no order number yet.
    mOrder = {0, 0, 0, 0};
    ui->mMultiPointCap1->setVisible(false);
    ui->mMultiPointCap2->setVisible(false);
    ui->mMultiPointCap3->setVisible(false);
    for (const char* name : kRemovedOnPrimaryPass)
        RemoveQuietly(m_supportFolder / name);
    m_window->ui()->mLoudspeakerList->setRowCount(0);
}

// Only posted: the engine may switch after this has returned.
void CQuKTunevoController::setAttenuator(bool on)
{
    if (mDemo)
        return;
    EngineWorker::instance().post([on] { CEngineAPI::ToggleInterfaceAttenuation(on); });
}

// Returns true if the stored input calibration fits and a pass can start at once. On false the way
// goes on by itself, through a sheet or an input search, and the caller must not start a pass.
bool CQuKTunevoController::checkLoopBack()
{
    setAttenuator(false);
    const std::string device = m_window->ui()->mSoundCardName->text().toStdString();
    const KvtStoredCheck stored = KvtCheckStoredCalibration(m_supportFolder.string() + "/", device);
    switch (stored.kind) {
    case KvtStoredCalibration::Use:
        mNotSameRecordingDevice = false;
        // These values reach the pass through the members: startPass() copies the level and the
        // multiplier into the request, and the attenuator is switched here.
        mRecordinLevel = stored.stored.recordingLevel;
        mAtten = stored.stored.attenuator;
        mDigital_Multi = stored.stored.multiplier;
        setAttenuator(mAtten);
        return true;
    case KvtStoredCalibration::DeviceChanged: {
        mDigital_Multi = 1.0f;
        mNotSameRecordingDevice = true;
        QPointer<CQuKTunevoController> self(this);
        // The sheet answers later, after this method has returned false. OK starts a new search
        // for the changed device; any other answer gives up and frees the controls.
        const bool shown = showSheet({"KVT", "DefaultSoundCardChange", "OK_String"}, [self](int answer) {
            if (!self)
                return;
            if (answer == 1) {
                self->mAtten = false;
                self->setAttenuator(false);
                self->mNotSameRecordingDevice = false;
                self->startInputSearch();
            } else {
                self->inputCalibrationFailed({}, {});
            }
        });
        if (shown && m_sheetBox) {
            m_sheetBox->setInformativeText(
                qtTrId("DefaultSoundCardChange") +
                QStringLiteral(" [%1 ].").arg(QString::fromStdString(stored.stored.deviceName)));
        } else if (!shown) {
            // With no sheet up for this question no answer would ever come, so it is treated as
            // declined.
            inputCalibrationFailed({}, {});
        }
        return false;
    }
    case KvtStoredCalibration::Damaged: appendLog(QString::fromStdString(stored.error)); [[fallthrough]];
    case KvtStoredCalibration::NewSearch:
        mDigital_Multi = 1.0f;
        startInputSearch();
        return false;
    }
    return false;
}

// Searches for the input settings. If a search succeeds, InputSearchFound starts the loopback
// measurement in m_poll, and its stored result starts the real pass.
void CQuKTunevoController::startInputSearch()
{
    // Keeps the log: the next prepareToMakePrimaryMeasurement() leaves the search's lines standing
    // and clears this flag.
    mLoopBackPhase = true;
    mAtten = false;
    PassRequest request;
    request.supportFolder = m_supportFolder;
    request.useInterfaceCard = mVarteloSoundcard;
    request.inputSearch = true;
    request.newPass = false;
    request.level = mSpeakerVolumeLevel;
    m_pass->setTimings(m_timings);
    if (!m_pass->start(request))
        inputCalibrationFailed(QStringLiteral("Input Calibration failed"), {});
}

// The key is looked up in the translations, the detail is shown as given. Both may be empty, as
// after a declined sheet, and then only the controls are reset.
void CQuKTunevoController::inputCalibrationFailed(const QString& key, const QString& detail)
{
    mLoopBackPhase = false;
    mAtten = false;
    if (!key.isEmpty())
        appendLog(qtTrId(key.toUtf8().constData()));
    if (!detail.isEmpty())
        appendLog(detail);
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    ui->mProgressBar->setRange(0, 100);
    ui->mProgressBar->setValue(0);
    // With the mark hidden the next start counts as a fresh primary measurement.
    ui->mPrimaryButtonCap->setVisible(false);
    updatePrimaryButton();
}

// Measures one of the extra positions 1 to 3. The order number passed on follows the sequence of
// the clicks, not the number on the button.
void CQuKTunevoController::secButtonClick(int position)
{
    if (position < 1 || position > 3 || passRunning() || m_closing || mMarovi)
        return;
    mOptionalPosition = position;
    const bool measuredBefore = mPositionsDone[static_cast<std::size_t>(position - 1)];
    // A position gets its number once. Clicking 3 first and then 1 gives mOrder[3] = 1 and
    // mOrder[1] = 2; clicking 3 again, after a success or a broken pass, finds 1 there and does
    // not count up.
    if (!measuredBefore && mOrder[static_cast<std::size_t>(position)] == 0) {
        ++mSecondary_Points;
        mOrder[static_cast<std::size_t>(position)] = mSecondary_Points;
    }
    appendLog(qtTrId("Measuring Loudspeakers"));
    // Tells passEvent() to leave the loudspeaker list alone and stopTunevo() to mark this
    // position.
    mSecondary = true;
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    ui->mCalculateButton->setEnabled(false);
    ui->mCalculatePlacement->setEnabled(false);
    ui->mSubwooferCancelModeEq->setEnabled(false);
    ui->mPrimaryButton->setEnabled(false);
    ui->mPointSingle->setEnabled(false);
    ui->mPointMulti->setEnabled(false);
    ui->mFinishButton->setEnabled(false);
    setPositionButtonsEnabled(false);
    startPass(true, false, mOrder[static_cast<std::size_t>(position)], measuredBefore);
}

// Comes from the poll after a stored loopback result. The level returns to its starting value
// first, because startPass() copies it into the request.
void CQuKTunevoController::startMeasurement()
{
    mSpeakerVolumeLevel = mDemo ? 0 : -20;
    buttonStartClick();
}

// Order 0 stands for the primary position, 1 to 3 for the extra ones. A primary position measured
// again comes with primary false, order 0 and editLines true, which sets it apart from a fresh
// one.
void CQuKTunevoController::startPass(bool newPass, bool primary, int order, bool editLines)
{
    PassRequest request;
    request.supportFolder = m_supportFolder;
    request.setupFolder = m_setupFolder;
    request.useInterfaceCard = mVarteloSoundcard;
    // Taken over by value: a serial typed later changes mMic but not this request.
    request.microphone = mMic;
    request.recordingLevel = mRecordinLevel;
    request.digitalMultiplier = mDigital_Multi;
    request.newPass = newPass;
    request.primary = primary;
    request.order = order;
    request.editLines = editLines;
    request.level = mSpeakerVolumeLevel;
    m_pass->setTimings(m_timings);
    if (!m_pass->start(request))
        updatePrimaryButton();
}

// Takes effect with the next pass or input search, as each hands m_timings over just before its
// start.
void CQuKTunevoController::setPassTimings(const calibration::PassTimings& timings) { m_timings = timings; }

// Runs on the GUI thread, reached through the inbox, so it may touch the controls directly. Log
// and ReplaceLog carry translation keys, LogText carries finished text.
void CQuKTunevoController::passEvent(const PassEvent& event)
{
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    switch (event.kind) {
    case PassEvent::Kind::Log: appendLog(qtTrId(event.text.c_str())); break;
    case PassEvent::Kind::LogText: appendLog(QString::fromStdString(event.text)); break;
    case PassEvent::Kind::ReplaceLog:
        mpInfoString.clear();
        appendLog(qtTrId(event.text.c_str()));
        break;
    // Goes past mpInfoString: the next appended line brings the collected log back and this text
    // disappears.
    case PassEvent::Kind::ShowOnly: ui->mInfo->setPlainText(qtTrId(event.text.c_str())); break;
    case PassEvent::Kind::ClearLog:
        mpInfoString.clear();
        showLog();
        break;
    case PassEvent::Kind::Progress:
        ui->mProgressBar->setRange(0, 0); // bouncing while a loudspeaker is measured
        break;
    case PassEvent::Kind::ProgressStop:
        ui->mProgressBar->setRange(0, 100);
        ui->mProgressBar->setValue(0);
        break;
    case PassEvent::Kind::Ask: askQuestion(event.text); break;
    case PassEvent::Kind::NoiseTooHigh:
        if (showSheet({"KVT", "BACKGROUD NOISE TOO HIGH, TUNEVO CANNOT OPERATE!!", "OK_String"})) {
            m_window->raise();
            if (m_sheetBox)
                m_sheetBox->setIcon(QMessageBox::Critical);
        }
        break;
    case PassEvent::Kind::Measured: {
        // The same test as in buttonStartClick(): the list is filled by a fresh primary pass only.
        // It still holds here because the mark is not shown until stopTunevo().
        if (!mSecondary && (ui->mPrimaryButtonCap->isHidden() || !rowMulti())) {
            const std::vector<MeasuringPass::Loudspeaker> list = m_pass->measuredLoudspeakers();
            ui->mLoudspeakerList->setRowCount(static_cast<int>(list.size()));
            for (int row = 0; row < static_cast<int>(list.size()); ++row) {
                const MeasuringPass::Loudspeaker& l = list[static_cast<std::size_t>(row)];
                ui->mLoudspeakerList->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(l.serial)));
                ui->mLoudspeakerList->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(l.name)));
            }
        }
        // The level that came with the measurement becomes the one the next request starts from.
        mSpeakerVolumeLevel = event.value;
        break;
    }
    case PassEvent::Kind::InputSearchFound:
        mRecordinLevel = event.search.recordingLevel;
        mAtten = event.search.attenuator;
        mDigital_Multi = event.search.multiplier;
        m_poll->startLoopback(KvtLoopbackSettingsOf(event.search, m_window->ui()->mSoundCardName->text().toStdString()),
                              event.peak, event.search.recordings);
        break;
    case PassEvent::Kind::InputSearchFailed:
        inputCalibrationFailed(QStringLiteral("Input Calibration failed"), {});
        if (!event.text.empty())
            showSheet({"Error", event.text.c_str(), "OK_String"});
        break;
    case PassEvent::Kind::Ended:
        // The end of an input search is not the end of a measurement: stopTunevo() would set marks
        // and enable the calculation, so only the Start button is looked at.
        if (static_cast<PassEnd>(event.value) == PassEnd::InputSearched)
            updatePrimaryButton();
        else
            stopTunevo(static_cast<PassEnd>(event.value));
        break;
    }
}

// Brings the window back to rest after a pass, whatever its result. Only AllMeasured sets marks;
// after any other end the earlier marks stay as they were.
void CQuKTunevoController::stopTunevo(PassEnd how)
{
    Ui::CQuKTunevoWindow* ui = m_window->ui();
    mSpeakerVolumeLevel = m_pass->level();
    ui->mProgressBar->setRange(0, 100);
    ui->mProgressBar->setValue(0);
    if (how == PassEnd::AllMeasured) {
        const bool wasSecondary = mSecondary;
        mSecondary = false;
        ui->mPrimaryButtonCap->setVisible(true);
        if (rowMulti()) {
            // The range test also guards the index into marks below: position 3 uses entry 2, the
            // last one.
            if (wasSecondary && mOptionalPosition >= 1 && mOptionalPosition <= 3) {
                mPositionsDone[static_cast<std::size_t>(mOptionalPosition - 1)] = true;
                QLabel* marks[] = {ui->mMultiPointCap1, ui->mMultiPointCap2, ui->mMultiPointCap3};
                marks[mOptionalPosition - 1]->setVisible(true);
            }
            appendLog(qtTrId("Move microphone"));
        } else {
            appendLog(qtTrId("Loudspeakers measured"));
            appendLog(qtTrId("Press Calculate"));
        }
    } else {
        mSecondary = false;
    }
    updatePrimaryButton();
    setPositionButtonsEnabled(rowMulti() && mState[1] && ui->mPrimaryButtonCap->isVisible());
    // A measured primary position can be calculated.
    const bool measured =
        ui->mPrimaryButtonCap->isVisible() && mState[rowMulti() ? 1 : 0] && !m_pass->measuredLoudspeakers().empty();
    ui->mCalculateButton->setEnabled(measured && !mMarovi);
    // isVisibleTo() tells whether the box would show along with the window, which is what
    // checkSystemConfiguration() decided; isVisible() would also be false for a merely hidden
    // window.
    ui->mCalculatePlacement->setEnabled(measured && !mMarovi && ui->mCalculatePlacement->isVisibleTo(m_window.get()));
    ui->mFinishButton->setEnabled(!mMarovi);
    ui->mSyntrelButton->setEnabled(!mMarovi && ui->mSyntrelButton->isVisibleTo(m_window.get()));
    // Sent last, so that a receiver finds the buttons already in their final state.
    emit passEnded(static_cast<int>(how));
}

// Puts a question of the pass to the user and hands the answer back to it: 1 becomes kAnswerOk,
// anything else kAnswerCancel. One question can wait while another sheet is up.
void CQuKTunevoController::askQuestion(const std::string& key)
{
    if (mSheet) {
        m_pendingQuestion = key; // asked once the sheet up now has ended
        return;
    }
    QPointer<CQuKTunevoController> self(this);
    showSheet({"Confirm_String", key.c_str(), "OK_String", "Cancel_String"}, [self](int answer) {
        if (self)
            self->m_pass->answer(answer == 1 ? kAnswerOk : kAnswerCancel);
    });
}

// One sheet at a time: returns false, without calling done, if one is up or the calibration is
// closing. Callers that depend on an answer must handle that themselves.
bool CQuKTunevoController::showSheet(const AlertTexts& texts, std::function<void(int)> done)
{
    if (mSheet || m_closing)
        return false;
    mSheet = true;
    QPointer<CQuKTunevoController> self(this);
    const QString key = QString::fromUtf8(texts.message);
    // Each sheet remembers its own number. If m_sheetNumber has moved on to 5, an answer from
    // sheet 4 no longer matches and is dropped.
    const uint64_t number = ++m_sheetNumber;
    m_sheetBox = ShowAlertSheet(m_window.get(), texts, [self, number, done = std::move(done)](int answer) {
        if (!self || self->m_sheetNumber != number)
            return; // closed by the calibration's end: its answer is not acted on
        // Cleared before done() runs, because done() may want to open the next sheet and would be
        // refused otherwise.
        self->mSheet = false;
        if (done)
            done(answer);
        // self is tested again since done() may have led to the controller's deletion.
        if (self && self->m_pendingQuestion) {
            const std::string next = *self->m_pendingQuestion;
            // Emptied before asking: if done() has opened another sheet, askQuestion() stores the
            // question anew, and a later reset would lose it.
            self->m_pendingQuestion.reset();
            self->askQuestion(next);
        }
        if (self)
            self->putLoudspeakerLostSheet();
    });
    emit sheetShown(key);
    return true;
}

void CQuKTunevoController::appendLog(const QString& text)
{
    mpInfoString += text;
    mpInfoString += QLatin1Char('\n');
    showLog();
}

// Sets the whole text each time and scrolls to the end, so the newest line is in view.
void CQuKTunevoController::showLog()
{
    QPlainTextEdit* info = m_window->ui()->mInfo;
    info->setPlainText(mpInfoString);
    info->verticalScrollBar()->setValue(info->verticalScrollBar()->maximum());
}

void CQuKTunevoController::closeWindow() { tunevoCancel(); }

// The constructor registers the controller as the shared one, so a second call finds it and only
// brings its window forward. The card choice counts at creation; for a window already open the
// argument is not used.
CQuKTunevoController* OpenCalibrationWindow(bool useInterfaceCard)
{
    auto* controller = qobject_cast<CQuKTunevoController*>(GetSharedTunevoController());
    if (controller == nullptr) {
        controller = new CQuKTunevoController();
        controller->setID(GetSharedSystemController());
        controller->startController(useInterfaceCard);
    } else {
        controller->window()->show();
        controller->window()->raise();
        controller->window()->activateWindow();
    }
    return controller;
}
