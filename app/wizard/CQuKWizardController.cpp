/*
 * Runs the setup wizard as a chain of pages described by a table. A PageRow ties a window to the
 * members behind its Next and Back; the constructor wires them through act, which holds EngineLock
 * while the member calls the engine and turns the page with showPage. The current cable and
 * loudspeaker are kept by the engine, so the order of its calls decides what the next page shows.
 * The group page works outside act, because its tree is built in the background and its save is
 * handed to m_pendingSave. Cancel asks in a sheet before it ends the run.
 */
#include "CQuKWizardController.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKEditSubWooferController.h"
#include "CQuKGroupController.h"
#include "CQuKGroupEditController.h"
#include "CQuKMainController.h"
#include "CQuKRapidWizardConntroller.h"
#include "CQuKSingleModeController.h"
#include "CQuKWizardCableListPage.h"
#include "CQuKWizardCablePage.h"
#include "CQuKWizardDemoPage.h"
#include "CQuKWizardDigitalPage.h"
#include "CQuKWizardIntroPage.h"
#include "CQuKWizardResults.h"
#include "CQuKWizardResultsPage.h"
#include "CQuKWizardSignalPage.h"
#include "EngineMutex.h"
#include "Registry.h"
#include "SleepNotifier.h"
#include "WizardPendingSave.h"
#include "WizardPoll.h"
#include "WizardRun.h"
#include "ui_CQuKGroupController.h"
#include "ui_CQuKWizardCableListPage.h"
#include "ui_CQuKWizardCablePage.h"
#include "ui_CQuKWizardDemoPage.h"
#include "ui_CQuKWizardDigitalPage.h"
#include "ui_CQuKWizardIntroPage.h"
#include "ui_CQuKWizardResultsPage.h"
#include "ui_CQuKWizardSignalPage.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QValidator>

namespace {

constexpr int kBusLoudspeakers = 123; // running IDs 2 to 124

// A demo count: a whole number from 0, and with the other field's count at most what the bus holds.
class DemoCountValidator : public QValidator {
public:
    // Keeps the other field itself rather than its count, so the limit follows what is typed
    // there. With 100 in the other field, 23 is accepted and 24 is refused.
    DemoCountValidator(const QLineEdit* other, QObject* parent)
        : QValidator(parent)
        , m_other(other)
    {
    }
    State validate(QString& input, int& /*pos*/) const override
    {
        // Intermediate lets the user clear the field before typing a new count.
        if (input.isEmpty())
            return Intermediate;
        // isDigit also accepts the digits of other scripts; the bound of 127 leaves 0 to 9. Signs
        // and spaces are refused here too.
        for (QChar c : input)
            if (!c.isDigit() || c.unicode() > 127)
                return Invalid;
        bool ok = false;
        const int n = input.toInt(&ok);
        const int other = m_other->text().toInt();
        // ok is false for a run of digits too long for an int, where toInt gives 0 and the sum
        // alone would let it pass.
        if (!ok || n < 0 || n + other > kBusLoudspeakers)
            return Invalid;
        return Acceptable;
    }

private:
    const QLineEdit* m_other;
};

} // namespace

// The flow: each page's window, its help page and what its Next and Back do. Actions are members
// run under EngineLock; a page without an action has that button disabled.
struct CQuKWizardController::PageRow {
    // Has to agree with the row's position in the table, since Row goes by position and does not
    // look at this field.
    Page page;
    const char* windowName;
    int helpPage;
    // The button's Qt object name, looked up with findChild at run time, so it must match the name
    // in the form.
    const char* nextButton;
    void (CQuKWizardController::*next)();
    const char* backButton;
    void (CQuKWizardController::*back)();
};

namespace {
using W = CQuKWizardController;
}

// The page's number is the index, so the rows must stand in the order of the Page enum. A new page
// needs its row at the matching place, a case in window(), and a place within the loops that run
// from Demo to Group.
const CQuKWizardController::PageRow& CQuKWizardController::Row(Page page)
{
    static const PageRow rows[] = {
        {Page::Demo, "m_pLoudSpeakersOnlineDemoWindow", -1, "m_pNextButton", &W::demoChooseWizard, "m_pOnlineDemoBack",
         &W::loudVirtualBack},
        {Page::Intro, "m_pWizardIntroWindow", 29, "m_pManualButton", &W::manualWizard, "m_pWizardIntroBack",
         &W::wizardIntroBackClick},
        {Page::Signal, "m_pManualWizardWindow", 30, "m_pNextButton", &W::chooseSignal, "m_pBackButton",
         &W::manualWizardBack},
        {Page::Digital, "m_pDigitalModeWindow", 30, "m_pNextButton", &W::aesModeSelection, "m_pBackButton",
         &W::aesModeSelectionback},
        {Page::Cable, "m_pSingleModeWindow", 31, "m_pNextButton", &W::cableSummarySingle, "m_pBackButton",
         &W::singleModeBack},
        {Page::CableList, "m_pCableSummaryWindow", 31, "m_pNextButton", &W::cableSummaryNext, "m_pBackButton",
         &W::cableSummaryBack},
        {Page::Connection, "m_pSubwooferConnection", 31, "m_pConnectionNext", &W::connectionNext, "m_pConnectionBack",
         &W::connectionBack},
        {Page::Results, "m_pSystemCableSummaryWindow", 32, "m_pNextButton", &W::systemCableSummaryNext, "m_pBackButton",
         &W::systemCableSummaryback},
        // The group page's Next, Back and Finish are wired on their own (they take no EngineLock).
        {Page::Group, "m_pGroupDefinationWindow", 32, nullptr, nullptr, nullptr, nullptr},
    };
    return rows[int(page)];
}

const char* CQuKWizardController::WindowName(Page page) { return Row(page).windowName; }

// The windows exist before the wiring starts, since buttons are looked up by name inside them. The
// controller enters the shared slot and starts the poll last, when its pages and helpers are
// ready.
CQuKWizardController::CQuKWizardController(QObject* parent)
    : KvtWindowController(parent)
    , m_pLoudSpeakersOnlineDemoWindow(std::make_unique<CQuKWizardDemoPage>())
    , m_pWizardIntroWindow(std::make_unique<CQuKWizardIntroPage>())
    , m_pManualWizardWindow(std::make_unique<CQuKWizardSignalPage>())
    , m_pDigitalModeWindow(std::make_unique<CQuKWizardDigitalPage>())
    , m_pSingleModeWindow(std::make_unique<CQuKWizardCablePage>())
    , m_pCableSummaryWindow(std::make_unique<CQuKWizardCableListPage>())
    , m_pSpeakerController(std::make_unique<CQuKEditSubWooferController>(CQuKEditSubWooferController::Mode::Wizard))
    , m_pSystemCableSummaryWindow(std::make_unique<CQuKWizardResultsPage>())
    , m_pGroupDefinationWindow(std::make_unique<CQuKGroupController>())
{
    setObjectName(QStringLiteral("CQuKWizardController"));
    InstallSleepNotifier();
    m_poll = new KvtWizardPoll(this);
    m_pendingSave = new KvtWizardPendingSave(this);
    // Handed over: the last page has closed, and the next run starts with no page up.
    connect(m_pendingSave, &KvtWizardPendingSave::finished, this, [this](bool handedOver) {
        // When the save was not handed over, m_pageUp is left alone and the group page still
        // counts as up.
        if (handedOver)
            m_pageUp = false;
    });
    m_pSingleModeController =
        new CQuKSingleModeController(m_pSingleModeWindow.get(), m_pCableSummaryWindow.get(), this);
    m_pWizardSummary = new CQuKWizardResults(this);
    m_pRapidWizard = new CQuKRapidWizardConntroller(this, this);
    // Connected without act, so showPresetPage is entered without EngineLock.
    connect(m_pWizardIntroWindow->ui().m_pRapidButton, &QPushButton::clicked, this,
            [this] { m_pRapidWizard->showPresetPage(); });

    for (int p = int(Page::Demo); p <= int(Page::Group); ++p) {
        const Page page = Page(p);
        const PageRow& row = Row(page);
        KvtControllerWindow* w = window(page);
        w->setObjectName(QLatin1String(row.windowName));
        connect(w, &KvtControllerWindow::closeRequested, this, [this] { cancel(); });
        // One pass wires Next and the other Back. A null name skips the button, as on the group
        // page, and so does a name the window does not have.
        for (auto [name, action] : {std::pair{row.nextButton, row.next}, std::pair{row.backButton, row.back}}) {
            if (name == nullptr)
                continue;
            auto* button = w->findChild<QPushButton*>(QLatin1String(name));
            if (button == nullptr)
                continue;
            if (action == nullptr) {
                button->setEnabled(false);
                continue;
            }
            button->setEnabled(true);
            // The init-capture copies the member pointer: a structured binding cannot be captured
            // by plain name before C++20, and a reference would dangle once the loop has moved on.
            connect(button, &QPushButton::clicked, this,
                    [this, action = action] { act([this, action] { (this->*action)(); }); });
        }
        // The connection page is the loudspeaker editor's own window, where Cancel and Help have
        // other object names.
        const char* cancelName = page == Page::Connection ? "m_pCancelInputButton" : "m_pCancelButton";
        if (auto* button = w->findChild<QPushButton*>(QLatin1String(cancelName)))
            connect(button, &QPushButton::clicked, this, [this] { cancel(); });
        const char* helpName = page == Page::Connection ? "m_pConnectionHelp" : "m_pHelpButton";
        if (auto* button = w->findChild<QPushButton*>(QLatin1String(helpName)))
            connect(button, &QPushButton::clicked, this, &CQuKWizardController::KVTHelp);
    }

    // The demo page: its Cancel stands in for Back only when the run cannot go back.
    Ui::CQuKWizardDemoPage& demo = m_pLoudSpeakersOnlineDemoWindow->ui();
    demo.m_pCancelButton->hide();
    // Each validator watches the opposite field and belongs to its own, so the two counts share
    // one limit.
    demo.m_pMonitorText->setValidator(new DemoCountValidator(demo.m_pWooferText, demo.m_pMonitorText));
    demo.m_pWooferText->setValidator(new DemoCountValidator(demo.m_pMonitorText, demo.m_pWooferText));

    m_pSignalRadioButton = new QButtonGroup(this);
    // chooseSignal, manualWizard and singleModeBack rely on these IDs: 0 digital, 1 analog.
    m_pSignalRadioButton->addButton(m_pManualWizardWindow->ui().m_pDigitalRadio, 0);
    m_pSignalRadioButton->addButton(m_pManualWizardWindow->ui().m_pAnalogRadio, 1);
    m_pAESRadioButton = new QButtonGroup(this);
    // aesModeSelection takes any ID but 0 as one channel per cable, so these numbers must stay as
    // they are.
    m_pAESRadioButton->addButton(m_pDigitalModeWindow->ui().m_pTwoChannelRadio, 0);
    m_pAESRadioButton->addButton(m_pDigitalModeWindow->ui().m_pOneChannelRadio, 1);

    Ui::CQuKWizardCablePage& cable = m_pSingleModeWindow->ui();
    connect(cable.m_pAddButton, &QPushButton::clicked, this, [this] { act([this] { createNewSingleCable(true); }); });
    CQuKSingleModeController* cables = m_pSingleModeController;
    // The A radios and the one-channel radios both change the left channel; the B radios alone
    // pass true for the right one.
    connect(cables->typeGroupA(), &QButtonGroup::idClicked, this,
            [this, cables] { act([this, cables] { typeRadioSelect(cables->typeGroupA(), false); }); });
    connect(cables->typeGroupB(), &QButtonGroup::idClicked, this,
            [this, cables] { act([this, cables] { typeRadioSelect(cables->typeGroupB(), true); }); });
    connect(cables->typeGroupOne(), &QButtonGroup::idClicked, this,
            [this, cables] { act([this, cables] { typeRadioSelect(cables->typeGroupOne(), false); }); });
    connect(m_pCableSummaryWindow->ui().m_pDeleteButton, &QPushButton::clicked, this,
            [this] { act([this] { m_pSingleModeController->deleteItem(); }); });

    // The group page: Next and Finish both send Finish; the tree's builds set them.
    Ui::CQuKGroupController& group = m_pGroupDefinationWindow->ui();
    connect(group.m_pNextButton, &QPushButton::clicked, this, &CQuKWizardController::Finish);
    connect(group.m_pFinishButton, &QPushButton::clicked, this, &CQuKWizardController::Finish);
    connect(group.m_pBackButton, &QPushButton::clicked, this, &CQuKWizardController::groupBack);
    // Both signals lead to the same method, which asks the group page for its state instead of
    // relying on which signal came.
    connect(m_pGroupDefinationWindow->tree(), &CQuKGroupEditController::treeBuilt, this,
            &CQuKWizardController::setGroupButtons);
    connect(m_pGroupDefinationWindow.get(), &CQuKGroupController::groupAdded, this,
            &CQuKWizardController::setGroupButtons);

    QTableView* table = m_pSystemCableSummaryWindow->ui().m_pTableView;
    table->setModel(m_pWizardSummary);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->verticalHeader()->hide();

    // The window definition is loaded: the connection editor's window, the slot, the poll.
    m_pSpeakerController->setSpeakerWindow(m_pSpeakerController.get());
    SetSharedWizardController(this);
    // The lock is held just for the question and is free again before the poll starts. A demo run
    // gets no poll.
    bool demoRun = false;
    {
        EngineLock lock;
        demoRun = CEngineAPI::CheckDemo();
    }
    if (!demoRun)
        m_poll->start();
}

// The shared slot is cleared only while it still names this controller, so another one registered
// since then stays in place.
CQuKWizardController::~CQuKWizardController()
{
    m_poll->stop();
    if (GetSharedWizardController() == this)
        SetSharedWizardController(nullptr);
}

// Without a default case a compiler can warn when a Page value has no window here; the final
// nullptr covers values outside the enum.
KvtControllerWindow* CQuKWizardController::window(Page page) const
{
    switch (page) {
    case Page::Demo: return m_pLoudSpeakersOnlineDemoWindow.get();
    case Page::Intro: return m_pWizardIntroWindow.get();
    case Page::Signal: return m_pManualWizardWindow.get();
    case Page::Digital: return m_pDigitalModeWindow.get();
    case Page::Cable: return m_pSingleModeWindow.get();
    case Page::CableList: return m_pCableSummaryWindow.get();
    case Page::Connection: return m_pSpeakerController.get();
    case Page::Results: return m_pSystemCableSummaryWindow.get();
    case Page::Group: return m_pGroupDefinationWindow.get();
    }
    return nullptr;
}

// Holds one lock over the whole action, so no other holder of EngineLock can change the engine's
// current cable or loudspeaker between two of its calls. The actions themselves therefore call the
// engine without locking.
void CQuKWizardController::act(const std::function<void()>& action)
{
    EngineLock lock;
    action();
}

// Takes no lock of its own; wizardIntroBackClick calls it from inside act.
bool CQuKWizardController::demoMode() const { return CEngineAPI::CheckDemo(); }

void CQuKWizardController::showPage(Page page)
{
    TurnWizardPage(page, m_page, m_pageUp, [this](Page p) { return window(p); });
    // Sent after the turn. When the page was turned inside act, directly connected slots run with
    // EngineLock still held.
    emit pageShown(page);
}

// Returns while the sheet is still open, so anything that must wait for the user belongs in done.
// The icon is set only if a box came back.
void CQuKWizardController::showAlert(const char* title, const char* message, bool critical,
                                     std::function<void(int)> done)
{
    QMessageBox* box = ShowAlertSheet(currentWindow(), {title, message, "OK_String"}, std::move(done));
    if (box != nullptr)
        box->setIcon(critical ? QMessageBox::Critical : QMessageBox::Information);
}

// ---- Runs ---------------------------------------------------------------------------------------

void CQuKWizardController::startWizardController()
{
    m_pGroupDefinationWindow->deAllocGroup();
    m_pSpeakerController->setSpeakerWindow(m_pSpeakerController.get());
    SetSharedWizardController(this);
    m_pRapidWizard->resetRapidControllerFlags();
    bool demoRun = false;
    {
        EngineLock lock;
        demoRun = CEngineAPI::CheckDemo();
    }
    if (!demoRun)
        m_poll->start();
}

void CQuKWizardController::setBackController(CQuKMainController* controller) { m_pBackController = controller; }

void CQuKWizardController::hideWizardIntroBackButton() { m_pWizardIntroWindow->ui().m_pWizardIntroBack->hide(); }

void CQuKWizardController::hideOnlineDemoBackButton()
{
    Ui::CQuKWizardDemoPage& demo = m_pLoudSpeakersOnlineDemoWindow->ui();
    demo.m_pOnlineDemoBack->hide();
    demo.m_pCancelButton->show();
}

void CQuKWizardController::demoWindow() { showPage(Page::Demo); }

void CQuKWizardController::wizardIntroductionWindow() { showPage(Page::Intro); }

void CQuKWizardController::invalidateTimer() { m_poll->stop(); }

// Closes the page but leaves the poll running, unlike a confirmed cancel. With no page up it only
// clears the flag.
void CQuKWizardController::leaveForRapid()
{
    if (m_pageUp)
        currentWindow()->closeNow();
    m_pageUp = false;
}

void CQuKWizardController::backToOnlineSpeakers() { showPage(Page::Intro); }

void CQuKWizardController::hideNextButton()
{
    m_pGroupDefinationWindow->ui().m_pNextButton->hide();
    m_pGroupDefinationWindow->ui().m_pFinishButton->show();
}

// A null pointer or a window that is no wizard page gives 0, while the demo page gives the -1 of
// its row, so the two can be told apart.
int CQuKWizardController::getHelpPageForWindow(const QWidget* w) const
{
    if (w == nullptr)
        return 0;
    for (int p = int(Page::Demo); p <= int(Page::Group); ++p)
        if (w == window(Page(p)))
            return Row(Page(p)).helpPage;
    return 0;
}

void CQuKWizardController::KVTHelp()
{
    // qobject_cast gives null for an empty slot as well as for an object of another class; Help
    // then does nothing.
    if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
        main->KVTHelpForWindow(currentWindow());
}

void CQuKWizardController::openSetUpFile(const QString& path)
{
    // A path that names no existing file ends here without a message, before the setup name or the
    // engine is touched.
    if (!QFileInfo(path).isFile())
        return;
    if (m_pBackController)
        m_pBackController->SetSetupName(path);
    QByteArray file = path.toUtf8();
    file.append('\0');
    // Taken only now, so SetSetupName above runs without the lock; from here it covers the whole
    // load, and no other holder sees a half-loaded setup.
    EngineLock lock;
    CEngineAPI::SetFileOpen(file.data(), file.data());
    // A run with loudspeakers boots the DSP, while a demo run loads the demo setup; the steps
    // after this are the same for both.
    const bool demo = CEngineAPI::CheckDemo();
    if (!demo)
        CEngineAPI::Send_DSP_Boot(true);
    else
        CEngineAPI::LoadDemoSetup();
    CEngineAPI::History();
    CEngineAPI::DefineNodes();
    // Group 1 is made active before the loudspeaker states change and once more after it, so the
    // load ends on group 1.
    CEngineAPI::SetActiveGroup(1);
    CEngineAPI::ChangeLoudspeakerStates();
    CEngineAPI::SetActiveGroup(1);
}

// ---- Cancel -------------------------------------------------------------------------------------

void CQuKWizardController::cancel()
{
    // Nothing stops yet: the page and the poll go on behind the sheet until OK is answered.
    QPointer<CQuKWizardController> self(this);
    ShowAlertSheet(currentWindow(), {"Confirm_String", "Wizard_Quit_Conformation", "OK_String", "Cancel_String"},
                   [self](int answer) {
                       if (self)
                           self->cancelSheetDidEnd(answer);
                   });
}

void CQuKWizardController::cancelSheetDidEnd(int answer)
{
    if (answer != 1)
        return;
    // The flag is copied out under a short lock, so closing the page and the main controller's
    // work below run without it.
    bool fromMain = false;
    {
        EngineLock lock;
        fromMain = CEngineAPI::GetWizardFromMain();
    }
    CQuKMainController* main = m_pBackController.data();
    // Three things must hold: a main controller, its own note of the New menu, and the engine's
    // flag. Otherwise the run ends through QuitFromWizard.
    if (main != nullptr && main->WasFromNewMenu() && fromMain) {
        // The run came from File > New: back to the setup that was open before.
        m_poll->stop();
        currentWindow()->closeNow();
        m_pageUp = false;
        main->loadSetUpForNewCancel();
        return;
    }
    m_poll->stop();
    QuitFromWizard(main);
}

// ---- Demo and introduction ----------------------------------------------------------------------

void CQuKWizardController::demoChooseWizard()
{
    Ui::CQuKWizardDemoPage& demo = m_pLoudSpeakersOnlineDemoWindow->ui();
    // The fields take whole numbers only, within what the bus holds; an empty one counts 0.
    const int monitors = demo.m_pMonitorText->text().toInt();
    const int woofers = demo.m_pWooferText->text().toInt();
    // Checks the sum once more at the point where it goes to the engine: 100 and 23 go on, while
    // 100 and 24 would leave the page standing.
    if (monitors < 0 || woofers < 0 || monitors + woofers > kBusLoudspeakers)
        return;
    CEngineAPI::SetDemoNodes(monitors, 0, woofers);
    showPage(Page::Intro);
}

// Leaves m_poll alone, which is not started for a demo run; compare wizardIntroBackClick.
void CQuKWizardController::loudVirtualBack()
{
    currentWindow()->closeNow();
    m_pageUp = false;
    if (m_pBackController)
        m_pBackController->showLoadWindow();
}

void CQuKWizardController::manualWizard()
{
    CEngineAPI::StartWizard(false);
    // Read after StartWizard, so the radio shows the signal type the engine holds once the run has
    // begun.
    m_pSignalRadioButton->button(CEngineAPI::CheckDigital() ? 0 : 1)->setChecked(true);
    showPage(Page::Signal);
}

void CQuKWizardController::wizardIntroBackClick()
{
    // In a demo run Back leads to the loudspeaker counts. Otherwise the introduction is the first
    // page, so Back closes it, stops the poll and returns to the load window.
    if (demoMode()) {
        showPage(Page::Demo);
        return;
    }
    currentWindow()->closeNow();
    m_pageUp = false;
    m_poll->stop();
    if (m_pBackController)
        m_pBackController->showLoadWindow();
}

// ---- Signal type and digital mode ---------------------------------------------------------------

void CQuKWizardController::chooseSignal()
{
    if (m_pSignalRadioButton->checkedId() == 1) {
        int twoWays = 0, threeWays = 0, subwoofers = 0;
        CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
        // Refused before ChangeSignalType, so the engine keeps its signal type and the user stays
        // on the page.
        if (subwoofers != 0) {
            showAlert("Information_String", "AnalogInputWarning", false);
            return;
        }
        CEngineAPI::ChangeSignalType(true);
        // Analog uses the one-channel layout. The layout is set before the page is shown, because
        // nameA and checkCableNames pick their fields by it.
        m_pSingleModeController->showTwoChannels(false);
        createNewSingleCable(false);
        showPage(Page::Cable);
        return;
    }
    CEngineAPI::ChangeSignalType(false);
    bool on = false, off = false;
    // With false as first argument the call is used to read the mode into on and off;
    // aesModeSelection passes true to set it.
    CEngineAPI::AesMode(false, on, off);
    m_pAESRadioButton->button(on ? 1 : 0)->setChecked(true);
    showPage(Page::Digital);
}

void CQuKWizardController::manualWizardBack() { showPage(Page::Intro); }

void CQuKWizardController::aesModeSelection()
{
    const bool oneChannel = m_pAESRadioButton->checkedId() != 0;
    // The two flags are opposites: one channel per cable gives on true and off false, two channels
    // the reverse.
    bool on = oneChannel, off = !oneChannel;
    CEngineAPI::AesMode(true, on, off);
    m_pSingleModeController->showTwoChannels(!oneChannel);
    createNewSingleCable(false);
    showPage(Page::Cable);
}

void CQuKWizardController::aesModeSelectionback() { showPage(Page::Signal); }

// ---- Cable pages --------------------------------------------------------------------------------

void CQuKWizardController::createNewSingleCable(bool sender)
{
    if (sender) {
        if (m_pSingleModeController->checkCableNames())
            return;
        m_pSingleModeController->saveCurrentStatus();
    }
    CEngineAPI::AddNewCable();
    m_pSingleModeController->formShow();
}

void CQuKWizardController::cableSummarySingle()
{
    if (m_pSingleModeController->checkCableNames())
        return;
    // Next walks the cables on one and the same page. With three cables, the first two presses
    // fill the page again and the third opens the list.
    if (m_pSingleModeController->goNext() == 0) {
        m_pSingleModeController->formShow();
        return;
    }
    m_pSingleModeController->setTableValue();
    showPage(Page::CableList);
}

void CQuKWizardController::singleModeBack()
{
    if (m_pSingleModeController->checkCableNames())
        return;
    if (m_pSingleModeController->goBack() == 0) {
        m_pSingleModeController->formShow();
        return;
    }
    // Analog never passed the digital page, so its Back skips that page; ID 0, digital, returns to
    // it.
    showPage(m_pSignalRadioButton->checkedId() != 0 ? Page::Signal : Page::Digital);
}

void CQuKWizardController::typeRadioSelect(QButtonGroup* group, bool channelB)
{
    const char type = CQuKSingleModeController::TypeOfRow(group->checkedId());
    // The type is sent first and a true answer only brings the notice; the radio is not set back
    // here.
    const bool notLfe = channelB ? CEngineAPI::ChangeRightType(type) : CEngineAPI::ChangeLeftType(type);
    if (notLfe)
        showAlert("Information_String", "ConnectedButNotLFE", false);
}

void CQuKWizardController::cableSummaryBack()
{
    CEngineAPI::CableDefinitionBack();
    CEngineAPI::BackToCableDef();
    // Must follow both engine calls, since it shows whichever cable they have made current.
    m_pSingleModeController->formShow();
    showPage(Page::Cable);
}

// Enters the loudspeakers from the front: StartConnectionDefinition gets 1 here and -1 when coming
// back from the results. The last call then looks for the first loudspeaker, with false because no
// name has been typed yet.
void CQuKWizardController::cableSummaryNext()
{
    m_pSpeakerController->setThisWindow(m_pSpeakerController.get());
    CEngineAPI::StartConnectionDefinition(1);
    CEngineAPI::StartConnection();
    CEngineAPI::GroupMode(255, false, false, false);
    // The page turns before the search. If the search finds no loudspeaker, connectionStep goes
    // straight on to the results.
    showPage(Page::Connection);
    subwooferConnectionNext(false);
}

// ---- Connection pages ---------------------------------------------------------------------------

void CQuKWizardController::subwooferConnectionNext(bool sender) { connectionStep(true, sender); }

void CQuKWizardController::subwooferConnectionBack(bool sender) { connectionStep(false, sender); }

// One step of the walk in either direction. With sender true the typed name is handled first; if
// it is refused, the step waits for the sheet and is then taken with sender false, so the same
// name is not refused a second time.
void CQuKWizardController::connectionStep(bool next, bool sender)
{
    if (sender && m_pSpeakerController->changeSubWooferName()) {
        QPointer<CQuKWizardController> self(this);
        showAlert("Warning_String", "NameIgnoredAlert", true, [self, next](int) {
            if (self)
                self->act([self, next] { self->connectionStep(next, false); });
        });
        return;
    }
    // Tested before the search, which would already have moved the engine to another loudspeaker.
    if (CEngineAPI::IdToneON())
        return;
    // Each call moves the engine's current loudspeaker as well as telling whether there was one,
    // so it must run once per step.
    auto search = [next] { return next ? CEngineAPI::SearchNodesUp() : CEngineAPI::SearchNodesDown(); };
    bool found = search();
    // In analog mode subwoofers take no connection; the walk ends when no loudspeaker is left.
    if (found && !CEngineAPI::CheckDigital())
        while (found && CEngineAPI::SubwooferType())
            found = search();
    if (found) {
        m_pSpeakerController->addData();
        // A step within the page does not turn it, yet pageShown is still sent because the page
        // now shows another loudspeaker.
        if (m_page != Page::Connection)
            showPage(Page::Connection);
        else
            emit pageShown(Page::Connection);
        return;
    }
    // Past the last loudspeaker the results; before the first the list of cables.
    if (next) {
        // Filled before the turn, so the results page does not come up with the rows of an earlier
        // pass.
        buildResults();
        showPage(Page::Results);
    } else {
        m_pSingleModeController->setTableValue();
        showPage(Page::CableList);
    }
}

// ---- Results ------------------------------------------------------------------------------------

void CQuKWizardController::buildResults()
{
    // Both callers reach this inside act, so the lists are gathered and given to the table's model
    // under one lock.
    KvtBuildWizardResults(m_pAudioCables, m_pLoudSpeaker);
    m_pWizardSummary->valuesForChannel(m_pAudioCables, m_pLoudSpeaker);
}

// The mirror of cableSummaryNext: -1 and a step down enter the loudspeakers from the end. If none
// is found, the step goes on to the list of cables.
void CQuKWizardController::systemCableSummaryback()
{
    CEngineAPI::GroupMode(255, false, false, false);
    CEngineAPI::StartConnectionDefinition(-1);
    showPage(Page::Connection);
    subwooferConnectionBack(false);
}

void CQuKWizardController::systemCableSummaryNext()
{
    CEngineAPI::DefineDefaultChannelOrder();
    // Gives the page a definite button to start with, since setGroupButtons leaves the choice
    // between Next and Finish alone while a tree is being built.
    hideNextButton();
    // Group 1 of 1 is built on the EngineWorker once this action has let EngineLock go.
    m_pGroupDefinationWindow->setupWindow();
    // Called at once to turn the buttons off during the build; treeBuilt calls it again to turn
    // them on.
    setGroupButtons();
    showPage(Page::Group);
}

// ---- Group page ---------------------------------------------------------------------------------

void CQuKWizardController::setGroupButtons()
{
    Ui::CQuKGroupController& ui = m_pGroupDefinationWindow->ui();
    const bool building = m_pGroupDefinationWindow->building();
    for (QPushButton* b : {ui.m_pNextButton, ui.m_pFinishButton, ui.m_pBackButton})
        b->setEnabled(!building);
    // isLast is asked only when no build is running; until then the visible button stays as it
    // was.
    if (building)
        return;
    // Both from where the page stands, so one of them is always there.
    const bool last = m_pGroupDefinationWindow->isLast();
    ui.m_pNextButton->setVisible(!last);
    ui.m_pFinishButton->setVisible(last);
}

void CQuKWizardController::Finish()
{
    // Stops a second press while a tree is being built or a save is under way.
    if (m_pGroupDefinationWindow->building() || m_pendingSave->pending())
        return;
    // What is visible decides what the press means, so setGroupButtons has to be up to date before
    // the buttons are enabled.
    if (m_pGroupDefinationWindow->ui().m_pNextButton->isVisible()) {
        groupNext();
        return;
    }
    // The save: the shown name stored, the new setup's default levels, then the save panel.
    m_pGroupDefinationWindow->textAction();
    // This slot holds no EngineLock, so the engine calls are handed over as a callback and not
    // made here.
    m_pendingSave->start(m_pGroupDefinationWindow.get(), KvtWizardPendingSave::Owner::GroupPage, [] {
        CEngineAPI::SetDefaultsLevels();
        CEngineAPI::SetSaveCopy();
    });
}

void CQuKWizardController::groupNext()
{
    if (m_pGroupDefinationWindow->newGroup(false))
        setGroupButtons(); // off until the next group's tree is built
}

void CQuKWizardController::groupBack()
{
    if (m_pGroupDefinationWindow->building() || m_pendingSave->pending())
        return;
    // 0 means the page has moved to the previous group. Any other value means the first group was
    // left, which costs the groups and is therefore asked about below.
    if (m_pGroupDefinationWindow->back() == 0) {
        setGroupButtons();
        return;
    }
    QPointer<CQuKWizardController> self(this);
    ShowAlertSheet(m_pGroupDefinationWindow.get(),
                   {"Confirm_String", "GroupDefinationBackWarning", "OK_String", "Cancel_String"}, [self](int answer) {
                       if (self)
                           self->groupBackSheetDidEnd(answer);
                   });
}

void CQuKWizardController::groupBackSheetDidEnd(int answer)
{
    if (answer != 1)
        return;
    // The groups start over: the results are built again and shown.
    m_pAudioCables.clear();
    m_pLoudSpeaker.clear();
    // Dropped before act, so the group page lets go of its groups without EngineLock held, as in
    // startWizardController.
    m_pGroupDefinationWindow->deAllocGroup();
    act([this] {
        buildResults();
        showPage(Page::Results);
    });
}
