/*
 * Runs a six-page wizard that sets placement, distance, level, crossover and phase of the
 * loudspeakers through the engine's static calls. The engine keeps the position among the
 * monitors: Next and Back step that position and refill the same page, and turn to another page
 * when the engine has no further monitor. Handlers that change settings run inside act(), which
 * holds EngineLock for the whole action, and call each other directly from there.
 * startController() opens a run and endRun() closes it and has the setup file loaded again. Sheets
 * and the save run outside the lock, with m_saving holding off Cancel and a second Finish.
 */
#include "CQuKAcousticController.h"

#include "AcousticWizardPoll.h"
#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKAcousticCrossoverPage.h"
#include "CQuKAcousticLevelPage.h"
#include "CQuKAcousticLowestLevelPage.h"
#include "CQuKAcousticPlacementPage.h"
#include "CQuKAcousticSubPhasePage.h"
#include "CQuKAcousticSummaryPage.h"
#include "CQuKCableSummary.h"
#include "CQuKMainController.h"
#include "CQuKSystemController.h"
#include "EngineMutex.h"
#include "Registry.h"
#include "WizardRun.h"
#include "ui_CQuKAcousticCrossoverPage.h"
#include "ui_CQuKAcousticLevelPage.h"
#include "ui_CQuKAcousticLowestLevelPage.h"
#include "ui_CQuKAcousticPlacementPage.h"
#include "ui_CQuKAcousticSubPhasePage.h"
#include "ui_CQuKAcousticSummaryPage.h"

#include <QButtonGroup>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStringListModel>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// The kinds of monitor that CheckNodesLeft() is asked about, joined as a mask.
constexpr int kTwoWayBit = 0x20000;
constexpr int kThreeWayBit = 0x40000;
// The parts of the compensation word: the placement index in the low byte, the screen in the byte
// above it, the desktop in a bit above both. kScreenBits covers the whole second byte, so any bit
// there counts as a screen when the word is read.
constexpr int kDesktopBit = 0x10000;
constexpr int kScreenRow0Bit = 0x100;
constexpr int kScreenRow1Bit = 0x200;
constexpr int kScreenBits = 0xFF00;
constexpr int kPlacementBits = 0xFF;
constexpr int kPhaseEnd = 12; // steps of 15 degrees: +-180
constexpr int kMostTestChannels = 25; // names after "none - OFF"
constexpr char kReturn = '\r';
constexpr size_t kTextSize = 512; // above the engine's longest label and value texts
using Text = std::array<char, kTextSize>;

// Reads up to the first NUL, or the whole array when there is none, so a full buffer is not read
// past its end.
QString FromEngine(const Text& text)
{
    const auto end = std::find(text.begin(), text.end(), '\0');
    return QString::fromUtf8(text.data(), int(end - text.begin()));
}

// The text as the engine takes it; a text that does not fit is refused (nullopt), never cut.
std::optional<Text> ToEngine(const QString& typed)
{
    const QByteArray bytes = typed.toUtf8();
    // The limit counts UTF-8 bytes, not characters. With >= the longest text is 511 bytes, which
    // leaves at least one NUL of the zero-filled array behind it.
    if (bytes.size() >= qsizetype(kTextSize))
        return std::nullopt;
    Text text{};
    std::copy(bytes.begin(), bytes.end(), text.begin());
    return text;
}

// The current loudspeaker's label: name, model and serial text.
QString Label()
{
    Text name{}, model{}, serial{}, hardware{}, controller{}, dsp{};
    CEngineAPI::GetLoudspeakerString(name.data(), model.data(), serial.data(), hardware.data(), controller.data(),
                                     dsp.data());
    return QStringLiteral("%1, %2, %3").arg(FromEngine(name), FromEngine(model), FromEngine(serial));
}

// One decimal from a value in tenths: -35 gives "-3.5". The decimal sign is a point whatever the
// locale, which is also the only one ParseLevel() reads.
QString Tenths(int value) { return QString::asprintf("%.1f", value / 10.0); }

// Keeps an engine value within the box's entries: with four entries 9 selects the last and -1 the
// first. The inner max gives an empty box the bounds 0 and 0, since std::clamp needs an upper
// bound not below the lower one.
void SetIndex(QComboBox* box, int index) { box->setCurrentIndex(std::clamp(index, 0, std::max(0, box->count() - 1))); }

} // namespace

// What the constructor needs to wire one page: the window's object name, the name of its forward
// button and the two handlers. A null `next` means that the forward button is connected
// separately.
struct CQuKAcousticController::PageRow {
    Page page;
    const char* windowName;
    const char* nextButton;
    void (CQuKAcousticController::*next)();
    void (CQuKAcousticController::*back)();
};

namespace {
using A = CQuKAcousticController;
}

// The page's number is the index into the table, so the rows have to stand in the order of the
// enum; a page added in one place only would give later pages the wrong handlers.
const CQuKAcousticController::PageRow& CQuKAcousticController::Row(Page page)
{
    static const PageRow rows[] = {
        {Page::Placement, "KVTPlacementAndDistanceWindow", "m_pNextButton", &A::placementAndDistNext,
         &A::placementAndDistBack},
        {Page::LowestLevel, "m_pKVTLowestLevelWindow", "m_pNextButton", &A::lowestLevelFinish, &A::lowestLevelBack},
        {Page::Level, "m_pKVTLevelCalibrationWindow", "m_pNextButton", &A::levelCalibrationFinish,
         &A::levelCalibrationBack},
        {Page::Crossover, "m_pKVTCrossoverSelectionWindow", "m_pNextButton", &A::crossoverNext, &A::crossoverBack},
        {Page::SubPhase, "m_pKVTSubDistPhaseWindow", "m_pNextButton", &A::distanceAndPhaseNext,
         &A::distanceAndPhaseBack},
        {Page::Summary, "m_pKVTCalibrationSummaryWindow", "m_pFinishButton", nullptr, &A::calibrationSummaryBack},
    };
    return rows[int(page)];
}

const char* CQuKAcousticController::WindowName(Page page) { return Row(page).windowName; }

CQuKAcousticController::CQuKAcousticController(QObject* parent)
    : KvtWindowController(parent)
    , KVTPlacementAndDistanceWindow(std::make_unique<CQuKAcousticPlacementPage>())
    , m_pKVTLowestLevelWindow(std::make_unique<CQuKAcousticLowestLevelPage>())
    , m_pKVTLevelCalibrationWindow(std::make_unique<CQuKAcousticLevelPage>())
    , m_pKVTCrossoverSelectionWindow(std::make_unique<CQuKAcousticCrossoverPage>())
    , m_pKVTSubDistPhaseWindow(std::make_unique<CQuKAcousticSubPhasePage>())
    , m_pKVTCalibrationSummaryWindow(std::make_unique<CQuKAcousticSummaryPage>())
{
    setObjectName(QStringLiteral("CQuKAcousticController"));
    m_pTimer = new AcousticWizardPoll(this);
    m_pCableController = new CQuKCableSummary(this);

    // Wires what the pages have in common. The buttons are found by object name, and a page that
    // lacks one simply gets no connection for it, so a renamed button goes dead without an error.
    for (int p = int(Page::Placement); p <= int(Page::Summary); ++p) {
        const Page page = Page(p);
        const PageRow& row = Row(page);
        KvtControllerWindow* w = window(page);
        w->setObjectName(QLatin1String(row.windowName));
        // The flag tells the two ways out apart: the Cancel button is ignored while the
        // identification tone plays, the close box is not.
        connect(w, &KvtControllerWindow::closeRequested, this, [this, w] { cancel(w, false); });
        if (auto* button = w->findChild<QPushButton*>(QStringLiteral("m_pCancelButton")))
            connect(button, &QPushButton::clicked, this, [this, w] { cancel(w, true); });
        if (auto* button = w->findChild<QPushButton*>(QStringLiteral("m_pHelpButton")))
            connect(button, &QPushButton::clicked, this, &CQuKAcousticController::KVTHelp);
        if (auto* button = w->findChild<QPushButton*>(QStringLiteral("m_pBackButton")))
            connect(button, &QPushButton::clicked, this,
                    [this, back = row.back] { act([this, back] { (this->*back)(); }); });
        if (row.next != nullptr)
            if (auto* button = w->findChild<QPushButton*>(QLatin1String(row.nextButton)))
                connect(button, &QPushButton::clicked, this,
                        [this, next = row.next] { act([this, next] { (this->*next)(); }); });
    }

    // Page 1.
    Ui::CQuKAcousticPlacementPage& p1 = KVTPlacementAndDistanceWindow->ui();
    m_pPlacementAndDistType = new QButtonGroup(this);
    m_pPlacementAndDistType->addButton(p1.m_pPlacementAndDistTypeRow0, 0);
    m_pPlacementAndDistType->addButton(p1.m_pPlacementAndDistTypeRow1, 1);
    p1.m_pPlacementAndDistTypeRow0->setChecked(true);
    // The engine takes placement, desktop and screen as one word, so a change to any of these
    // controls sends them all through the same handler.
    auto compensation = [this] { act([this] { placementAndDistPop(); }); };
    // activated, clicked and idClicked come from user input only, so setting these controls from
    // the engine's values calls no handler. The sliders' valueChanged also comes from setValue(),
    // which is why the code that fills sliders blocks their signals.
    connect(p1.m_pPlacementAndDistTytePop, &QComboBox::activated, this, compensation);
    connect(p1.m_pPlacementAndDistProjectorScrn, &QCheckBox::clicked, this, compensation);
    connect(m_pPlacementAndDistType, &QButtonGroup::idClicked, this, compensation);
    // The desktop box sends the same whole word: a screen bit stays while the screen box is on.
    connect(p1.m_pPlacementAndDistConsole, &QCheckBox::clicked, this, compensation);
    connect(p1.m_pPlacementAndDistUnitPop, &QComboBox::activated, this,
            [this] { act([this] { placementAndDistUnit(); }); });
    connect(p1.m_pPlacementAndDistDistance, &QLineEdit::returnPressed, this, [this] {
        act([this] { distanceReturn(KVTPlacementAndDistanceWindow->ui().m_pPlacementAndDistDistance); });
    });
    connect(p1.m_pPlacementAndDistTest, &QPushButton::clicked, this,
            [this] { act([this] { placementAndDistTest(); }); });

    // Page 2.
    Ui::CQuKAcousticLowestLevelPage& p2 = m_pKVTLowestLevelWindow->ui();
    m_pListModel = new QStringListModel(this);
    p2.m_pSummaryTable->setModel(m_pListModel);
    p2.m_pSummaryTable->horizontalHeader()->hide();
    p2.m_pSummaryTable->verticalHeader()->hide();
    p2.m_pSummaryTable->horizontalHeader()->setStretchLastSection(true);
    // The selection model exists only once setModel() has run, and another setModel() would
    // replace it and lose this connection. New lists therefore go into the same model through
    // setStringList().
    connect(p2.m_pSummaryTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { act([this] { tableViewSelectionDidChange(); }); });
    connect(p2.m_pLowestLevelTestButton, &QPushButton::clicked, this, [this] { act([this] { lowestLevelTest(); }); });

    // Page 3.
    Ui::CQuKAcousticLevelPage& p3 = m_pKVTLevelCalibrationWindow->ui();
    connect(p3.m_pLevelCalibrationReference, &QRadioButton::clicked, this,
            [this] { act([this] { levelCalibrationReferenceLoudSpkr(); }); });
    connect(p3.m_pLevelCalibrationCalibrating, &QRadioButton::clicked, this,
            [this] { act([this] { levelCalibrationCalibratiingLoudSpkr(); }); });
    connect(p3.m_pLevelCalibrationSlider, &QSlider::valueChanged, this,
            [this] { act([this] { LevelCalibrationSliderAction(); }); });
    connect(p3.m_pLevelCalibrationText, &QLineEdit::returnPressed, this, [this] { act([this] { levelText(); }); });
    connect(p3.m_pLevelCalibrationTestButton, &QPushButton::clicked, this,
            [this] { act([this] { levelCalibrationTestSignal(); }); });

    // Page 4.
    Ui::CQuKAcousticCrossoverPage& p4 = m_pKVTCrossoverSelectionWindow->ui();
    connect(p4.m_pCrossoverCrossoverPop, &QComboBox::activated, this,
            [this] { act([this] { crossoverCrossover(); }); });
    connect(p4.m_pCrossoverFrequencyPop, &QComboBox::activated, this,
            [this] { act([this] { crossoverLFEFrequency(); }); });
    connect(p4.m_pCrossoverGainPop, &QComboBox::activated, this, [this] { act([this] { crossoverLFE(); }); });
    connect(p4.m_pCrossoverLFEButton, &QCheckBox::clicked, this, [this] { act([this] { crossoverLFE(); }); });
    connect(p4.m_pCrossoverTest, &QPushButton::clicked, this, [this] { act([this] { crossoverTest(); }); });

    // Page 5.
    Ui::CQuKAcousticSubPhasePage& p5 = m_pKVTSubDistPhaseWindow->ui();
    // Set before the slider is connected, so a value moved by the new range does not reach the
    // engine.
    p5.m_pDistanceAndPhasePhaseSlider->setRange(-kPhaseEnd, kPhaseEnd);
    connect(p5.m_pDistanceAndPhaseLevelSlider, &QSlider::valueChanged, this,
            [this] { act([this] { distanceAndPhaseLevelSlider(); }); });
    connect(p5.m_pDistanceAndPhasePhaseSlider, &QSlider::valueChanged, this,
            [this] { act([this] { distanceAndPhasePhaseSlider(); }); });
    connect(p5.m_pDistanceAndPhaseInvert, &QPushButton::clicked, this,
            [this] { act([this] { distanceAndPhaseInvert(); }); });
    connect(p5.m_pDistanceAndPhaseChannel, &QComboBox::activated, this,
            [this] { act([this] { distanceAndPhaseTestChannel(); }); });
    connect(p5.m_pDistanceAndPhaseTest, &QPushButton::clicked, this,
            [this] { act([this] { distanceAndPhaseTest(); }); });
    connect(p5.m_pDistanceAndPhaseUnit, &QComboBox::activated, this,
            [this] { act([this] { distanceAndPhaseUnit(); }); });
    connect(p5.m_pDistanceAndPhaseText, &QLineEdit::returnPressed, this,
            [this] { act([this] { distanceReturn(m_pKVTSubDistPhaseWindow->ui().m_pDistanceAndPhaseText); }); });

    // Page 6: Finish asks first; its sheet's end takes the lock.
    m_pCableController->setTableView(m_pKVTCalibrationSummaryWindow->ui().m_pTableView);
    connect(m_pKVTCalibrationSummaryWindow->ui().m_pFinishButton, &QPushButton::clicked, this,
            &CQuKAcousticController::calibrationSummaryFinish);
}

CQuKAcousticController::~CQuKAcousticController()
{
    m_pTimer->stop();
    // The shared slot is emptied only while it still holds this controller; another one may have
    // taken it in the meantime.
    if (GetSharedAcousticController() == this)
        SetSharedAcousticController(nullptr);
}

KvtControllerWindow* CQuKAcousticController::window(Page page) const
{
    switch (page) {
    case Page::Placement: return KVTPlacementAndDistanceWindow.get();
    case Page::LowestLevel: return m_pKVTLowestLevelWindow.get();
    case Page::Level: return m_pKVTLevelCalibrationWindow.get();
    case Page::Crossover: return m_pKVTCrossoverSelectionWindow.get();
    case Page::SubPhase: return m_pKVTSubDistPhaseWindow.get();
    case Page::Summary: return m_pKVTCalibrationSummaryWindow.get();
    }
    return nullptr;
}

// Holds EngineLock from the first to the last engine call of an action, so that a poll tick cannot
// run between two calls that depend on the engine's current monitor. Anything that waits for the
// user has to stay outside.
void CQuKAcousticController::act(const std::function<void()>& action)
{
    EngineLock lock;
    action();
}

bool CQuKAcousticController::demoMode() const { return CEngineAPI::CheckDemo(); }

void CQuKAcousticController::showPage(Page page)
{
    TurnWizardPage(page, m_page, m_pageUp, [this](Page p) { return window(p); });
    emit pageShown(page);
}

// The counterpart of the start in startController(), which leaves the poll off in demo mode. It
// goes by the mode read at the start of the run, not by a new query.
void CQuKAcousticController::stopPoll()
{
    if (!m_demo)
        m_pTimer->stop();
}

// Takes the whole text or nothing: "-3.5" and " +2 " are numbers, while "3,5", "3 dB" and an empty
// text are refused. On refusal `value` is left as it was.
bool CQuKAcousticController::ParseLevel(const QString& text, double& value)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty() || bytes.size() != text.trimmed().size())
        return false;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (*begin == '+')
        ++begin; // from_chars takes no plus sign
    double parsed = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    // from_chars stops at the first character that does not belong to the number, so the end is
    // compared as well. It also accepts "inf" and "nan", which must not get as far as the rounding
    // in levelText().
    if (ec != std::errc() || ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Placement 3 with the desktop and screen row 1 gives 0x10000 + 0x200 + 3 = 0x10203. Without a
// screen the row is ignored, and any row other than 0 counts as row 1. The placement has to stay
// below 256 or it would run into the screen bits.
int CQuKAcousticController::CompensationWord(int placement, bool desktop, bool screen, int screenRow)
{
    int word = desktop ? kDesktopBit : 0;
    if (screen)
        word += screenRow == 0 ? kScreenRow0Bit : kScreenRow1Bit;
    return word + placement;
}

// ---- Runs ---------------------------------------------------------------------------------------

void CQuKAcousticController::setID(CQuKSystemController* controller) { m_pSystemController = controller; }

// Clears what an earlier run left, because the controller stays in use after a run that ended with
// Finish. The mode is read in a lock scope of its own, which ends before the page is shown; act()
// then takes the lock again.
void CQuKAcousticController::startController()
{
    the_pArray.clear();
    m_pListItems.clear();
    m_pListModel->setStringList({});
    SetSharedAcousticController(this);
    m_saving = false;
    m_pKVTCalibrationSummaryWindow->setEnabled(true);
    m_pageUp = false;
    {
        EngineLock lock;
        m_demo = demoMode();
    }
    if (!m_demo)
        m_pTimer->start();
    showPage(Page::Placement);
    act([this] {
        CEngineAPI::StartPlacementDefinition(1);
        CEngineAPI::GroupMode(255, false, false, false);
        CEngineAPI::SetTerminated(true);
        CEngineAPI::SetWizardNew(true);
        // The first monitor comes up by the same path as a click on Next. If the engine finds
        // none, this call goes straight on to a later page, for instance to the crossover page
        // when there are only subwoofers.
        placementAndDistNext();
    });
    m_iSelectedRow = 0;
}

// Gives -1 for the wizard's own windows and 0 for null or a window that is not one of them.
int CQuKAcousticController::getHelpPageForWindow(const QWidget* w) const
{
    if (w == nullptr)
        return 0;
    for (int p = int(Page::Placement); p <= int(Page::Summary); ++p)
        if (w == window(Page(p)))
            return -1; // no page of the manual
    return 0;
}

void CQuKAcousticController::KVTHelp()
{
    // qobject_cast gives null both for an empty slot and for an object of another class, and Help
    // then does nothing.
    if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
        main->KVTHelpForWindow(currentWindow());
}

void CQuKAcousticController::readUnitInto(Page page)
{
    int unit = 0;
    // The first argument chooses the direction: false reads the unit into `unit`, true sets it, as
    // the unit handlers do.
    CEngineAPI::DistanceUnit(false, unit);
    QComboBox* box = page == Page::Placement ? KVTPlacementAndDistanceWindow->ui().m_pPlacementAndDistUnitPop
                                             : m_pKVTSubDistPhaseWindow->ui().m_pDistanceAndPhaseUnit;
    SetIndex(box, unit);
}

// ---- Distances ----------------------------------------------------------------------------------

void CQuKAcousticController::commitDistance(QLineEdit* field, bool full)
{
    Text distance{}, delay{};
    bool changed = false, changed2 = false;
    // The engine's own text for the distance is fetched first, and the field is sent only when it
    // differs. Leaving a page with the field untouched thus sends no edit.
    CEngineAPI::ChangeDistance(distance.data(), delay.data(), changed, changed2);
    const bool equal = field->text() == FromEngine(distance);
    int answer = 1;
    if (!equal) {
        // A text too long for the engine is not a distance: the stored one stays.
        std::optional<Text> typed = ToEngine(field->text());
        char key = kReturn;
        // A text that is too long takes the place of a nonzero answer, so that the condition below
        // puts the engine's distance back into the field.
        answer = typed ? CEngineAPI::DistanceEdited(typed->data(), key) : 255;
    }
    // With `full` the field is refreshed from the engine, except after an edit answered with 0,
    // where the typed text stays. Without `full` the edit is sent and the field is left alone.
    if (full && (equal || answer != 0)) {
        CEngineAPI::ChangeDistance(distance.data(), delay.data(), changed, changed2);
        field->setText(FromEngine(distance));
    }
}

void CQuKAcousticController::distanceReturn(QLineEdit* field)
{
    // Return sends the field even when it is unchanged, unlike commitDistance(). A text that is
    // too long, or an answer of 0, leaves the field as typed.
    std::optional<Text> typed = ToEngine(field->text());
    char key = kReturn;
    if (!typed || CEngineAPI::DistanceEdited(typed->data(), key) == 0)
        return;
    Text distance{}, delay{};
    bool changed = false, changed2 = false;
    CEngineAPI::ChangeDistance(distance.data(), delay.data(), changed, changed2);
    field->setText(FromEngine(distance));
}

// ---- Page 1: placement and distance -------------------------------------------------------------

void CQuKAcousticController::changeVisibleItems()
{
    Ui::CQuKAcousticPlacementPage& ui = KVTPlacementAndDistanceWindow->ui();
    // While this is off, placementAndDistPop() sends nothing, so filling the page cannot write
    // half-set controls back to the monitor. It has to be switched on again at the end, or later
    // choices would not reach the engine.
    Allow_Event = false;
    ui.m_pPlacementAndDistBox->setTitle(Label());
    // Back finds any monitor below the current one, two-way or three-way.
    ui.m_pBackButton->setEnabled(CEngineAPI::CheckNodesLeft(kTwoWayBit | kThreeWayBit));
    readUnitInto(Page::Placement);
    Text distance{};
    CEngineAPI::GetDistance(distance.data());
    ui.m_pPlacementAndDistDistance->setText(FromEngine(distance));
    int word = 0;
    CEngineAPI::GetCompensations(false, word);
    SetIndex(ui.m_pPlacementAndDistTytePop, word & kPlacementBits);
    ui.m_pPlacementAndDistConsole->setChecked((word & kDesktopBit) != 0);
    const bool screen = (word & kScreenBits) != 0;
    ui.m_pPlacementAndDistProjectorScrn->setChecked(screen);
    ui.m_pPlacementAndDistType->setEnabled(screen);
    // Row 0 wins if its bit is set, and any other screen bit selects row 1. Without a screen the
    // buttons keep their last choice and are only disabled.
    if (screen)
        m_pPlacementAndDistType->button((word & kScreenRow0Bit) != 0 ? 0 : 1)->setChecked(true);
    CEngineAPI::MakeSound();
    Allow_Event = true;
}

void CQuKAcousticController::placementAndDistPop()
{
    Ui::CQuKAcousticPlacementPage& ui = KVTPlacementAndDistanceWindow->ui();
    const bool screen = ui.m_pPlacementAndDistProjectorScrn->isChecked();
    ui.m_pPlacementAndDistType->setEnabled(screen);
    const int word =
        CompensationWord(ui.m_pPlacementAndDistTytePop->currentIndex(), ui.m_pPlacementAndDistConsole->isChecked(),
                         screen, m_pPlacementAndDistType->checkedId());
    // The row buttons follow the screen box in any case; only the sending is held back while the
    // page is being filled.
    if (!Allow_Event)
        return;
    bool changed = false, changed2 = false;
    CEngineAPI::SetCompensations(false, word, changed, changed2);
}

void CQuKAcousticController::placementAndDistNext()
{
    // While the identification tone plays, Next does nothing, so the engine's current monitor does
    // not change under it.
    if (CEngineAPI::IdToneON())
        return;
    QLineEdit* field = KVTPlacementAndDistanceWindow->ui().m_pPlacementAndDistDistance;
    // The field belongs to the monitor the engine stands on, so it has to be sent before
    // SearchNodesUp() moves on.
    commitDistance(field, true);
    if (CEngineAPI::SearchNodesUp()) {
        changeVisibleItems();
        return;
    }
    commitDistance(field, true);
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
    // A reference level needs at least two monitors to compare, and subwoofers do not count. One
    // two-way and one three-way lead to page 2; one two-way with a subwoofer skips pages 2 and 3.
    if (twoWays + threeWays >= 2) {
        setLowestLevelWindow();
        // setLowestLevelWindow() has just selected the first row; this restores the row remembered
        // from an earlier visit, cut to the length of the new list.
        selectLowestRow(m_iSelectedRow);
        showPage(Page::LowestLevel);
        return;
    }
    CEngineAPI::StartConnectionDefinition(1);
    toSubwoofersOrSummary(subwoofers);
}

// The common way on from pages 1 and 3. Both callers run StartConnectionDefinition(1) first, so
// that the crossoverNext() here steps to the first subwoofer and fills the page with it.
void CQuKAcousticController::toSubwoofersOrSummary(int subwoofers)
{
    if (subwoofers > 0) {
        showPage(Page::Crossover);
        crossoverNext();
        return;
    }
    setSummaryWindow();
    showPage(Page::Summary);
    CEngineAPI::SelectNodeForLevelCalibration(false, true);
}

// The distance is sent before the tone is checked, so it is not lost when the step itself is
// refused. When there is no monitor further down, the page stays as it is. Later pages also call
// this after turning back to page 1.
void CQuKAcousticController::placementAndDistBack()
{
    commitDistance(KVTPlacementAndDistanceWindow->ui().m_pPlacementAndDistDistance, false);
    if (CEngineAPI::IdToneON())
        return;
    if (CEngineAPI::SearchNodesDown())
        changeVisibleItems();
}

void CQuKAcousticController::placementAndDistUnit()
{
    Ui::CQuKAcousticPlacementPage& ui = KVTPlacementAndDistanceWindow->ui();
    // The typed number is meant in the old unit, so it goes out before the unit changes. Sent
    // afterwards, the same digits would be taken in the new unit.
    commitDistance(ui.m_pPlacementAndDistDistance, false);
    int unit = ui.m_pPlacementAndDistUnitPop->currentIndex();
    CEngineAPI::DistanceUnit(true, unit);
    Text distance{};
    CEngineAPI::GetDistance(distance.data());
    ui.m_pPlacementAndDistDistance->setText(FromEngine(distance));
}

void CQuKAcousticController::placementAndDistTest() { CEngineAPI::MakeSound(); }

// ---- Page 2: the reference loudspeaker ----------------------------------------------------------

void CQuKAcousticController::setLowestLevelWindow()
{
    CEngineAPI::StartConnectionDefinition(1);
    m_pListItems.clear();
    // Each call hands out one label and moves on by itself; false ends the list. The walk is
    // restarted above, or a second visit would go on from wherever the last one stopped.
    for (;;) {
        Text label{};
        bool reference = false;
        if (!CEngineAPI::FindNodesForLowest(label.data(), reference))
            break;
        m_pListItems << FromEngine(label);
    }
    CEngineAPI::GroupMode(unsigned(CEngineAPI::GetCurrentID()), true, false, false);
    {
        // Replacing the list can disturb the selection, and the handler would then send a
        // reference and the test state in the middle of the setup.
        QSignalBlocker block(m_pKVTLowestLevelWindow->ui().m_pSummaryTable->selectionModel());
        m_pListModel->setStringList(m_pListItems);
    }
    if (!m_pListItems.isEmpty())
        selectLowestRow(0);
}

int CQuKAcousticController::selectedLowestRow() const
{
    const QModelIndexList rows = m_pKVTLowestLevelWindow->ui().m_pSummaryTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Selects `row` (within the list) and makes its monitor the reference.
void CQuKAcousticController::selectLowestRow(int row)
{
    if (m_pListItems.isEmpty())
        return;
    row = std::clamp(row, 0, int(m_pListItems.size()) - 1);
    QTableView* table = m_pKVTLowestLevelWindow->ui().m_pSummaryTable;
    {
        // The engine call follows below, so the selection handler must not run as well; it would
        // also send the state of the Test button.
        QSignalBlocker block(table->selectionModel());
        table->selectRow(row);
    }
    // The engine is given the label, not the row, so the text has to go back just as
    // FindNodesForLowest() supplied it.
    if (std::optional<Text> label = ToEngine(m_pListItems.at(row)))
        CEngineAPI::SetNodeForLevelCalibration(label->data());
}

void CQuKAcousticController::tableViewSelectionDidChange()
{
    const int row = selectedLowestRow();
    if (row >= 0 && row < m_pListItems.size())
        if (std::optional<Text> label = ToEngine(m_pListItems.at(row)))
            CEngineAPI::SetNodeForLevelCalibration(label->data());
    // The Test button's state is sent again after a new reference has been set, even though the
    // button itself did not change.
    lowestLevelTest();
}

void CQuKAcousticController::lowestLevelTest()
{
    CEngineAPI::ToggleLevelCalibrationMute(m_pKVTLowestLevelWindow->ui().m_pLowestLevelTestButton->isChecked());
}

void CQuKAcousticController::lowestLevelBack()
{
    CEngineAPI::LowestToLocation();
    // Kept for the next visit to this page; with nothing selected the -1 becomes row 0.
    m_iSelectedRow = std::max(0, selectedLowestRow());
    // setChecked() emits no clicked signal, so the engine is told by the explicit call that
    // follows. Without it the signal would go on after the page is left.
    m_pKVTLowestLevelWindow->ui().m_pLowestLevelTestButton->setChecked(false);
    lowestLevelTest();
    showPage(Page::Placement);
    placementAndDistBack();
}

// Makes the selected monitor the reference and opens page 3. The state of the Test button is
// carried over, so a signal that is playing goes on across the page turn.
void CQuKAcousticController::lowestLevelFinish()
{
    const int row = selectedLowestRow();
    if (row < 0 || row >= m_pListItems.size())
        return; // no reference chosen
    std::optional<Text> label = ToEngine(m_pListItems.at(row));
    if (!label)
        return;
    CEngineAPI::DefineLowestNode(label->data());
    CEngineAPI::StartConnectionDefinition(1);
    Ui::CQuKAcousticLevelPage& p3 = m_pKVTLevelCalibrationWindow->ui();
    p3.m_pLevelCalibrationReference->setText(FromEngine(*label));
    const bool playing = m_pKVTLowestLevelWindow->ui().m_pLowestLevelTestButton->isChecked();
    showPage(Page::Level);
    p3.m_pLevelCalibrationReference->setChecked(true);
    p3.m_pLevelCalibrationCalibrating->setChecked(false);
    p3.m_pLevelCalibrationTestButton->setChecked(playing);
    CEngineAPI::ToggleLevelCalibrationMute(playing);
    m_iSelectedRow = row;
    // Takes the first Next step at once, which brings up the first monitor to calibrate. If there
    // is none, this already goes on to the subwoofers or the summary.
    levelCalibrationFinish();
    levelCalibrationTestSignal();
}

// ---- Page 3: the level of each other monitor ----------------------------------------------------

void CQuKAcousticController::levelText()
{
    Ui::CQuKAcousticLevelPage& ui = m_pKVTLevelCalibrationWindow->ui();
    double typed = 0.0;
    if (!ParseLevel(ui.m_pLevelCalibrationText->text(), typed)) {
        // Not a number: nothing is sent and the level set stays on show.
        ui.m_pLevelCalibrationText->setText(Tenths(ui.m_pLevelCalibrationSlider->value()));
        return;
    }
    // A level is never above the reference: "3" and "-3" both mean -3.0 dB.
    const double tenths = std::min(std::fabs(typed) * 10.0, 1.0e6);
    {
        // A typed 3.27 makes 32.7 tenths, is rounded to 33 and sets the slider to -33, so the
        // field then reads "-3.3". The cap above keeps a huge number within the range of int, and
        // the slider cuts the rest to its own range. Signals are blocked because the explicit call
        // below has to run once even when the value stays the same.
        QSignalBlocker block(ui.m_pLevelCalibrationSlider);
        ui.m_pLevelCalibrationSlider->setValue(-int(std::lround(tenths)));
    }
    LevelCalibrationSliderAction();
}

void CQuKAcousticController::LevelCalibrationSliderAction()
{
    Ui::CQuKAcousticLevelPage& ui = m_pKVTLevelCalibrationWindow->ui();
    const int value = ui.m_pLevelCalibrationSlider->value();
    CEngineAPI::SetMonSensitivity(value);
    // The text is written from the slider's value, so it shows the level really set after rounding
    // and cutting to the range.
    ui.m_pLevelCalibrationText->setText(Tenths(value));
}

void CQuKAcousticController::levelCalibrationTestSignal()
{
    CEngineAPI::LevelCalibrationMute(m_pKVTLevelCalibrationWindow->ui().m_pLevelCalibrationTestButton->isChecked());
}

void CQuKAcousticController::levelCalibrationReferenceLoudSpkr()
{
    Ui::CQuKAcousticLevelPage& ui = m_pKVTLevelCalibrationWindow->ui();
    // The two buttons are kept exclusive by hand: choosing one clears the other. The first
    // argument of SelectNodeForLevelCalibration() is true for the reference and false for the
    // monitor being calibrated.
    if (ui.m_pLevelCalibrationReference->isChecked()) {
        ui.m_pLevelCalibrationCalibrating->setChecked(false);
        CEngineAPI::SelectNodeForLevelCalibration(true, false);
    } else {
        // A click that switched the button off is undone, so one of the two loudspeakers stays
        // chosen.
        ui.m_pLevelCalibrationReference->setChecked(true);
    }
    levelCalibrationTestSignal();
}

void CQuKAcousticController::levelCalibrationCalibratiingLoudSpkr()
{
    Ui::CQuKAcousticLevelPage& ui = m_pKVTLevelCalibrationWindow->ui();
    if (ui.m_pLevelCalibrationCalibrating->isChecked()) {
        ui.m_pLevelCalibrationReference->setChecked(false);
        CEngineAPI::SelectNodeForLevelCalibration(false, false);
    } else {
        // As for the reference: clicking the chosen button again does not leave the pair without a
        // choice.
        ui.m_pLevelCalibrationCalibrating->setChecked(true);
    }
    levelCalibrationTestSignal();
}

void CQuKAcousticController::showCalibrating(const QString& label, int level)
{
    Ui::CQuKAcousticLevelPage& ui = m_pKVTLevelCalibrationWindow->ui();
    ui.m_pLevelCalibrationCalibrating->setText(label);
    // The level has just come from the engine and need not be sent back. With the handler blocked,
    // the text has to be set here too.
    QSignalBlocker block(ui.m_pLevelCalibrationSlider);
    ui.m_pLevelCalibrationSlider->setValue(level);
    ui.m_pLevelCalibrationText->setText(Tenths(level));
}

void CQuKAcousticController::levelCalibrationFinish()
{
    // Takes over a level typed without Return. For a text already on show this changes nothing:
    // "-3.5" becomes 35 tenths and then -35 again.
    levelText();
    Text label{};
    int level = 0;
    // The last argument is the direction: 1 looks for the next monitor, 0 in
    // levelCalibrationBack() for the one before.
    if (CEngineAPI::FindNodeForCalibration(label.data(), level, 1)) {
        showCalibrating(FromEngine(label), level);
        return;
    }
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
    // No monitor is left, so the test signal is ended before the page is turned; the following
    // pages have no control for it.
    m_pKVTLevelCalibrationWindow->ui().m_pLevelCalibrationTestButton->setChecked(false);
    levelCalibrationTestSignal();
    CEngineAPI::StartConnectionDefinition(1);
    toSubwoofersOrSummary(subwoofers);
}

// Steps to the monitor before, or returns to page 2 when there is none. The level in the field is
// sent first, while the engine still stands on the monitor it belongs to.
void CQuKAcousticController::levelCalibrationBack()
{
    levelText();
    Text label{};
    int level = 0;
    if (CEngineAPI::FindNodeForCalibration(label.data(), level, 0)) {
        showCalibrating(FromEngine(label), level);
        return;
    }
    CEngineAPI::SetCurrentID(1);
    Ui::CQuKAcousticLowestLevelPage& p2 = m_pKVTLowestLevelWindow->ui();
    showPage(Page::LowestLevel);
    // The test state goes back with the page, as lowestLevelFinish() carried it forward;
    // tableViewSelectionDidChange() at the end sends it to the engine.
    p2.m_pLowestLevelTestButton->setChecked(
        m_pKVTLevelCalibrationWindow->ui().m_pLevelCalibrationTestButton->isChecked());
    {
        QSignalBlocker block(p2.m_pSummaryTable->selectionModel());
        if (!m_pListItems.isEmpty())
            p2.m_pSummaryTable->selectRow(std::clamp(m_iSelectedRow, 0, int(m_pListItems.size()) - 1));
    }
    // Called by hand with the selection signals blocked, so the reference goes out exactly once,
    // also when the remembered row was already selected.
    tableViewSelectionDidChange();
}

// ---- Page 4: crossover and LFE of each subwoofer ------------------------------------------------

void CQuKAcousticController::updateDataFields()
{
    Ui::CQuKAcousticCrossoverPage& ui = m_pKVTCrossoverSelectionWindow->ui();
    ui.m_pCrossoverBox->setTitle(Label());
    int crossover = 0, lfeBand = 0, redirect = 0, gain = 0;
    CEngineAPI::GetSubXoValues(crossover, lfeBand, redirect, gain);
    SetIndex(ui.m_pCrossoverCrossoverPop, crossover);
    SetIndex(ui.m_pCrossoverFrequencyPop, lfeBand);
    ui.m_pCrossoverLFEButton->setChecked(redirect != 0);
    SetIndex(ui.m_pCrossoverGainPop, gain);
    // Without an LFE channel its three controls are disabled but still show the stored values.
    const bool lfe = CEngineAPI::CheckIfLFEExist();
    ui.m_pCrossoverFrequencyPop->setEnabled(lfe);
    ui.m_pCrossoverGainPop->setEnabled(lfe);
    ui.m_pCrossoverLFEButton->setEnabled(lfe);
    CEngineAPI::MakeSound();
}

void CQuKAcousticController::crossoverCrossover()
{
    // The engine call needs these two as outputs; nothing here reads them.
    bool changed = false, changed2 = false;
    CEngineAPI::ChangeBandwidth(m_pKVTCrossoverSelectionWindow->ui().m_pCrossoverCrossoverPop->currentIndex(), changed,
                                changed2);
}

void CQuKAcousticController::crossoverLFEFrequency()
{
    bool changed = false, changed2 = false;
    CEngineAPI::ChangeLFEBandwidth(m_pKVTCrossoverSelectionWindow->ui().m_pCrossoverFrequencyPop->currentIndex(),
                                   changed, changed2);
}

void CQuKAcousticController::crossoverLFE()
{
    // The LFE box and the gain list share this handler, because ToggleLFE() takes both values in
    // one call.
    Ui::CQuKAcousticCrossoverPage& ui = m_pKVTCrossoverSelectionWindow->ui();
    bool changed = false, changed2 = false;
    CEngineAPI::ToggleLFE(ui.m_pCrossoverLFEButton->isChecked(), ui.m_pCrossoverGainPop->currentIndex(), changed,
                          changed2);
}

void CQuKAcousticController::crossoverTest()
{
    // A tone that is already playing is not started a second time.
    if (!CEngineAPI::IdToneON())
        CEngineAPI::MakeSound();
}

// Walks the subwoofers for page 4. When XOCountUp() has none left, the walk is restarted and goes
// through the same subwoofers again for page 5.
void CQuKAcousticController::crossoverNext()
{
    if (CEngineAPI::IdToneON())
        return;
    if (CEngineAPI::XOCountUp()) {
        updateDataFields();
        return;
    }
    CEngineAPI::StartConnectionDefinition(1);
    showPage(Page::SubPhase);
    // The end that Invert goes to from 0 on the new page: the first press there gives -12 steps,
    // which is -180 degrees.
    Old_Phase_Value = -kPhaseEnd;
    // The unit is read on entry only, since showSubwooferPhase() does not touch the unit box when
    // it moves between subwoofers.
    readUnitInto(Page::SubPhase);
    distanceAndPhaseNext();
}

void CQuKAcousticController::crossoverBack()
{
    if (CEngineAPI::IdToneON())
        return;
    if (CEngineAPI::XOCountDown()) {
        updateDataFields();
        return;
    }
    // The backward ways pass -1 where the forward ones pass 1, so that the steps down which follow
    // begin at the far end.
    CEngineAPI::StartPlacementDefinition(-1);
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
    // Goes back to the level page only where the way forward had one: at least two monitors and a
    // reference defined. Otherwise the step leads to page 1.
    if (twoWays + threeWays > 1 && CEngineAPI::GetLowestID() != 0) {
        Text label{};
        CEngineAPI::DefineLowestNode(label.data());
        Ui::CQuKAcousticLevelPage& p3 = m_pKVTLevelCalibrationWindow->ui();
        p3.m_pLevelCalibrationCalibrating->setChecked(false);
        p3.m_pLevelCalibrationReference->setChecked(true);
        showPage(Page::Level);
        levelCalibrationBack();
        levelCalibrationTestSignal();
        return;
    }
    CEngineAPI::LowestToLocation();
    showPage(Page::Placement);
    placementAndDistBack();
    readUnitInto(Page::SubPhase);
}

// ---- Page 5: distance, level and phase of each subwoofer ----------------------------------------

void CQuKAcousticController::showSubwooferPhase()
{
    Ui::CQuKAcousticSubPhasePage& ui = m_pKVTSubDistPhaseWindow->ui();
    ui.m_pDistanceAndPhaseBox->setTitle(Label());
    Text distance{};
    CEngineAPI::GetDistance(distance.data());
    ui.m_pDistanceAndPhaseText->setText(FromEngine(distance));
    the_pArray.clear();
    // "none - OFF" takes index 0 and the engine's names follow from 1, so the box's index can be
    // passed to PhaseAdjustChannelSelect() unchanged.
    the_pArray << QStringLiteral("none - OFF");
    // These carry the engine's place in the channel list from one call to the next, so they must
    // live outside the loop. The loop ends at the first false or after kMostTestChannels names.
    int position = 0, entry = 1, rid = 0;
    for (int n = 0; n < kMostTestChannels; ++n) {
        Text name{};
        if (!CEngineAPI::AddTestSignalChannels(true, position, name.data(), entry, rid))
            break;
        the_pArray << FromEngine(name);
    }
    {
        // clear() and addItems() change the current index on their way; no signal leaves the box
        // before it stands on OFF.
        QSignalBlocker block(ui.m_pDistanceAndPhaseChannel);
        ui.m_pDistanceAndPhaseChannel->clear();
        ui.m_pDistanceAndPhaseChannel->addItems(the_pArray);
        ui.m_pDistanceAndPhaseChannel->setCurrentIndex(0);
    }
    {
        QSignalBlocker block(ui.m_pDistanceAndPhasePhaseSlider);
        // From degrees to slider steps: -90 gives -6. The integer division drops a remainder, so
        // 100 gives 6, which is 90 degrees.
        ui.m_pDistanceAndPhasePhaseSlider->setValue(CEngineAPI::GetSubPhase() / 15);
    }
    // Called by hand because the slider was blocked. It is also what fills the phase text, which
    // the engine returns only from ChangeSubPhase().
    distanceAndPhasePhaseSlider();
    {
        QSignalBlocker block(ui.m_pDistanceAndPhaseLevelSlider);
        // The engine gives the level as a fraction, the slider works in tenths: -3.5 becomes -35.
        // Rounding matters, since a float product just short of a whole number would otherwise
        // lose a tenth.
        ui.m_pDistanceAndPhaseLevelSlider->setValue(int(std::lround(CEngineAPI::GetSensitivity() * 10.0f)));
    }
    ui.m_pLevelText->setText(Tenths(ui.m_pDistanceAndPhaseLevelSlider->value()));
    CEngineAPI::MakeSound();
}

void CQuKAcousticController::distanceAndPhaseLevelSlider()
{
    Ui::CQuKAcousticSubPhasePage& ui = m_pKVTSubDistPhaseWindow->ui();
    const int value = ui.m_pDistanceAndPhaseLevelSlider->value();
    CEngineAPI::SetMonSensitivity(value);
    ui.m_pLevelText->setText(Tenths(value));
}

void CQuKAcousticController::distanceAndPhasePhaseSlider()
{
    Ui::CQuKAcousticSubPhasePage& ui = m_pKVTSubDistPhaseWindow->ui();
    Text text{};
    bool changed = false, changed2 = false;
    CEngineAPI::ChangeSubPhase(text.data(), ui.m_pDistanceAndPhasePhaseSlider->value(), changed, changed2);
    ui.m_pPhaseText->setText(FromEngine(text));
}

// Turns the phase by 180 degrees, which is 12 steps, towards the other side of 0 so that it stays
// in range: 4 (60 degrees) becomes -8 (-120 degrees), and -8 becomes 4 again.
void CQuKAcousticController::distanceAndPhaseInvert()
{
    QSlider* slider = m_pKVTSubDistPhaseWindow->ui().m_pDistanceAndPhasePhaseSlider;
    const int v = slider->value();
    int next = 0;
    if (v > 0) {
        // Both ends lead to 0, so the end left is remembered: 12 goes to 0, and the next press
        // goes back to 12 rather than to -12.
        if (v == kPhaseEnd)
            Old_Phase_Value = kPhaseEnd;
        next = v - kPhaseEnd;
    } else if (v < 0) {
        if (v == -kPhaseEnd)
            Old_Phase_Value = -kPhaseEnd;
        next = v + kPhaseEnd;
    } else {
        next = Old_Phase_Value;
        Old_Phase_Value = 0;
    }
    {
        QSignalBlocker block(slider);
        slider->setValue(next);
    }
    // The slider was moved with its signals blocked, so this one call sends the new phase and
    // updates its text.
    distanceAndPhasePhaseSlider();
}

void CQuKAcousticController::distanceAndPhaseTestChannel()
{
    CEngineAPI::PhaseAdjustChannelSelect(m_pKVTSubDistPhaseWindow->ui().m_pDistanceAndPhaseChannel->currentIndex());
}

void CQuKAcousticController::distanceAndPhaseTest()
{
    // The tone is given only with the test channel at "none - OFF" and no other tone playing.
    if (!CEngineAPI::IdToneON() && m_pKVTSubDistPhaseWindow->ui().m_pDistanceAndPhaseChannel->currentIndex() == 0)
        CEngineAPI::MakeSound();
}

void CQuKAcousticController::distanceAndPhaseUnit()
{
    Ui::CQuKAcousticSubPhasePage& ui = m_pKVTSubDistPhaseWindow->ui();
    // As on page 1, the number is sent in the old unit before the unit changes.
    commitDistance(ui.m_pDistanceAndPhaseText, false);
    int unit = ui.m_pDistanceAndPhaseUnit->currentIndex();
    CEngineAPI::DistanceUnit(true, unit);
    Text distance{};
    CEngineAPI::GetDistance(distance.data());
    ui.m_pDistanceAndPhaseText->setText(FromEngine(distance));
}

// The level the slider set serves only while the phase is set: the stored one goes out again.
void CQuKAcousticController::resendStoredLevel()
{
    QSlider* slider = m_pKVTSubDistPhaseWindow->ui().m_pDistanceAndPhaseLevelSlider;
    {
        // Blocked so that the level goes out once, through the call below, and does so even when
        // the slider already stands on that value.
        QSignalBlocker block(slider);
        slider->setValue(int(std::lround(CEngineAPI::GetSensitivity() * 10.0f)));
    }
    distanceAndPhaseLevelSlider();
}

void CQuKAcousticController::testChannelOff()
{
    QComboBox* box = m_pKVTSubDistPhaseWindow->ui().m_pDistanceAndPhaseChannel;
    {
        QSignalBlocker block(box);
        box->setCurrentIndex(0);
    }
    // The engine is told in any case, also when the box already stood on OFF.
    CEngineAPI::PhaseAdjustChannelSelect(0);
}

void CQuKAcousticController::distanceAndPhaseNext()
{
    if (CEngineAPI::IdToneON())
        return;
    // The distance, the stored level and the test channel all concern the subwoofer the engine
    // stands on, so they are settled before XOCountUp() moves to the next one.
    commitDistance(m_pKVTSubDistPhaseWindow->ui().m_pDistanceAndPhaseText, true);
    resendStoredLevel();
    testChannelOff();
    if (CEngineAPI::XOCountUp()) {
        showSubwooferPhase();
        return;
    }
    // The delays depend on the distances, so they are calculated only after the last subwoofer's
    // distance has been sent.
    CEngineAPI::CalculateDelays();
    CEngineAPI::StartConnectionDefinition(1);
    setSummaryWindow();
    showPage(Page::Summary);
    CEngineAPI::SelectNodeForLevelCalibration(false, true);
}

void CQuKAcousticController::distanceAndPhaseBack()
{
    if (CEngineAPI::IdToneON())
        return;
    testChannelOff();
    commitDistance(m_pKVTSubDistPhaseWindow->ui().m_pDistanceAndPhaseText, true);
    resendStoredLevel();
    // When there is no subwoofer before this one, the walk is restarted backwards, and
    // crossoverBack() steps to the last subwoofer and fills page 4 with it.
    if (CEngineAPI::XOCountDown()) {
        showSubwooferPhase();
        return;
    }
    CEngineAPI::StartConnectionDefinition(-1);
    showPage(Page::Crossover);
    crossoverBack();
}

// ---- Page 6: summary and saving -----------------------------------------------------------------

void CQuKAcousticController::setSummaryWindow()
{
    CEngineAPI::StartConnectionDefinition(1);
    m_pCableController->setTableViewValues();
}

void CQuKAcousticController::calibrationSummaryBack()
{
    CEngineAPI::StartPlacementDefinition(-1);
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
    // Back has to land on the page the way forward came from: the phase page with subwoofers, else
    // the level page with two or more monitors and a reference, else page 1.
    if (subwoofers > 0) {
        CEngineAPI::StartConnectionDefinition(-1);
        Old_Phase_Value = -kPhaseEnd;
        showPage(Page::SubPhase);
        readUnitInto(Page::SubPhase);
        distanceAndPhaseBack();
        return;
    }
    if (twoWays + threeWays > 1 && CEngineAPI::GetLowestID() != 0) {
        CEngineAPI::StartPlacementDefinition(-1);
        levelCalibrationBack();
        showPage(Page::Level);
        levelCalibrationTestSignal();
        return;
    }
    CEngineAPI::LowestToLocation();
    placementAndDistBack();
    showPage(Page::Placement);
    readUnitInto(Page::SubPhase);
}

void CQuKAcousticController::calibrationSummaryFinish()
{
    if (m_saving)
        return;
    // The answer may come after the controller has been deleted; the guarded pointer is then null
    // and the answer is dropped.
    QPointer<CQuKAcousticController> self(this);
    ShowAlertSheet(m_pKVTCalibrationSummaryWindow.get(),
                   {"KVT", "ManualAcousticSaveConfirm", "OK_String", "Don't_Write_String", "Cancel_String"},
                   [self](int answer) {
                       if (self)
                           self->calibrationSummaryFinishSheetDidEnd(answer);
                   });
}

void CQuKAcousticController::calibrationSummaryFinishSheetDidEnd(int answer)
{
    // m_saving is looked at again here because time passes between the question and its answer.
    if (answer == -1 || m_saving)
        return; // Cancel: the wizard stays on the summary
    if (answer == 0) {
        // Don't Write: nothing is saved; the setup as last saved goes to the loudspeakers again.
        stopPoll();
        // The controller is not released after Finish, so the next startController() can use it
        // again; only a cancel deletes it.
        endRun(false, false);
        return;
    }
    CQuKSystemController* system = m_pSystemController.data();
    if (system == nullptr)
        return;
    // The poll is stopped for the save, and started again only if the save fails and the page
    // stays.
    stopPoll();
    int twoWays = 0, threeWays = 0, subwoofers = 0;
    bool demo = false;
    {
        // The lock covers only these queries and is given back before saveFile() starts.
        EngineLock lock;
        CEngineAPI::GetNumberOfNodes(twoWays, threeWays, subwoofers);
        demo = demoMode();
    }
    // Worked out before the save but used after it: a setup without any loudspeaker on the network
    // is still saved, and the user is then told. Demo mode does not count as such a case.
    const bool noneOnline = twoWays + threeWays + subwoofers == 0 && !demo;
    // The one safe save: the old file stays until the new one is in place; a failure shows its
    // error sheet on this page, which stays.
    m_saving = true;
    // The disabled page takes no clicks during the save, while m_saving stops cancel(), which the
    // close box also calls. The callback undoes both, whether or not the save succeeded.
    m_pKVTCalibrationSummaryWindow->setEnabled(false);
    system->setWindow(m_pKVTCalibrationSummaryWindow.get());
    QPointer<CQuKAcousticController> self(this);
    system->saveFile([self, noneOnline](bool saved) {
        if (!self)
            return;
        self->m_saving = false;
        self->m_pKVTCalibrationSummaryWindow->setEnabled(true);
        if (self->m_pSystemController)
            self->m_pSystemController->setWindow(nullptr);
        // After a failure the run goes on as before: the page is enabled, the poll runs again
        // outside demo mode, and Finish can be tried once more.
        if (!saved) {
            if (!self->m_demo)
                self->m_pTimer->start();
            return;
        }
        if (!noneOnline) {
            self->endRun(true, false);
            return;
        }
        // The file is already written here. The run ends only when this notice is answered, so the
        // page stays up beneath it until then.
        QMessageBox* box = ShowAlertSheet(self->m_pKVTCalibrationSummaryWindow.get(),
                                          {"Warning_String", "CouldNotFindAllLoudspeakers", "OK_String"}, [self](int) {
                                              if (self)
                                                  self->callShowMain();
                                          });
        box->setIcon(QMessageBox::Critical);
    });
}

void CQuKAcousticController::callShowMain() { endRun(true, false); }

// The run ends: the page closed and the setup file as last saved loaded into the loudspeakers.
// `release`: the slot emptied and the controller deleted (a cancel); else it stays for the next.
void CQuKAcousticController::endRun(bool saved, bool release)
{
    currentWindow()->closeNow();
    m_pageUp = false;
    // Copied to a local because a receiver of ended() may delete this controller; after the signal
    // no member is used.
    QPointer<CQuKSystemController> system = m_pSystemController;
    if (release) {
        if (GetSharedAcousticController() == this)
            SetSharedAcousticController(nullptr);
        // The slot is emptied at once, but the object itself has to outlive the callback that is
        // still running, so its deletion waits for the event loop.
        deleteLater();
    }
    emit ended(saved);
    if (system)
        system->callLoadFile();
}

// ---- Cancel -------------------------------------------------------------------------------------

void CQuKAcousticController::cancel(KvtControllerWindow* page, bool fromButton)
{
    if (page == nullptr || !page->isVisible() || m_saving)
        return;
    if (fromButton) {
        // The lock is held for this question only and is released before the sheet opens, so the
        // poll is not held up while the user decides.
        EngineLock lock;
        if (CEngineAPI::IdToneON())
            return;
    }
    QPointer<CQuKAcousticController> self(this);
    // The page is watched as well as the controller, since the answer is passed on together with
    // it.
    QPointer<KvtControllerWindow> on(page);
    QMessageBox* box = ShowAlertSheet(
        page, {"Confirm_String", "Wizard_Quit_Conformation", "OK_String", "Cancel_String"}, [self, on](int answer) {
            if (self && on)
                self->sheetDidEndManualAcousticCancel(on, answer);
        });
    // The text says what OK does here: the wizard ends, KVT goes on.
    if (box != nullptr)
        box->setText(qtTrId("AcousticWizard_Quit_Text"));
}

void CQuKAcousticController::sheetDidEndManualAcousticCancel(KvtControllerWindow* page, int answer)
{
    // Only 1, the OK button, ends the wizard; with any other answer it goes on where it was.
    if (answer != 1 || m_saving)
        return;
    {
        // Ends the test signal that the page may have left on. The phase page also gets its stored
        // level back, because its slider has changed the level at the loudspeaker directly.
        EngineLock lock;
        if (page == m_pKVTLowestLevelWindow.get()) {
            m_pKVTLowestLevelWindow->ui().m_pLowestLevelTestButton->setChecked(false);
            lowestLevelTest();
        } else if (page == m_pKVTSubDistPhaseWindow.get()) {
            resendStoredLevel();
            testChannelOff();
        } else if (page == m_pKVTLevelCalibrationWindow.get()) {
            m_pKVTLevelCalibrationWindow->ui().m_pLevelCalibrationTestButton->setChecked(false);
            levelCalibrationTestSignal();
        }
    }
    stopPoll();
    // The wizard may have turned to another page since the question was asked, and endRun() closes
    // only the current one.
    if (page != currentWindow())
        page->closeNow();
    endRun(false, true);
}
