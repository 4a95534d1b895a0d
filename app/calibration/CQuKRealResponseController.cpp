/*
 * Drives the room-response window: clicks on its controls either act on the view at once or only
 * raise a flag that the next timer tick turns into a file load. Opening resets the controls, loads
 * one loudspeaker and starts the timer; a tick then asks the view for a reload or just for a new
 * filter curve. Two atomic flags link these paths, one for the window being open and one for a
 * wanted reload. The view calls back for the smoothing and display choice and for pointer moves,
 * so it is given its controller before anything is loaded.
 */
#include "CQuKRealResponseController.h"

#include "CQuKMainController.h"
#include "CQuKRealResponseView.h"
#include "Registry.h"
#include "WindowPlacement.h"
#include "ui_CQuKRealResponseWindow.h"


namespace {

constexpr int kRefreshMs = 1000;
// The room-response window's page of the manual.
constexpr int kRealResponsePage = 53;

} // namespace

CQuKRealResponseWindow::CQuKRealResponseWindow(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKRealResponseWindow>())
{
    m_ui->setupUi(this);
}

CQuKRealResponseWindow::~CQuKRealResponseWindow() = default;

CQuKRealResponseController::CQuKRealResponseController(QObject* parent)
    : KvtWindowController(parent)
    , m_window(std::make_unique<CQuKRealResponseWindow>())
{
    Ui::CQuKRealResponseWindow* ui = m_window->ui();
    ui->mRealResponseView->setIREditorWindowController(this);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &CQuKRealResponseController::refresh);
    connect(ui->mSmoothingNone, &QRadioButton::clicked, this, &CQuKRealResponseController::frequencySmoothing);
    connect(ui->mSmoothingThird, &QRadioButton::clicked, this, &CQuKRealResponseController::frequencySmoothing);
    connect(ui->mSinglePoint, &QRadioButton::clicked, this, &CQuKRealResponseController::displayedResponse);
    connect(ui->mMultiPoint, &QRadioButton::clicked, this, &CQuKRealResponseController::displayedResponse);
    connect(ui->mSpan35, &QRadioButton::clicked, this, &CQuKRealResponseController::changeInGainScale);
    connect(ui->mSpan70, &QRadioButton::clicked, this, &CQuKRealResponseController::changeInGainScale);
    connect(ui->mCloseButton, &QPushButton::clicked, this, &CQuKRealResponseController::closeButtonClicked);
    connect(ui->mHelpButton, &QPushButton::clicked, this, &CQuKRealResponseController::KVTHelp);
    connect(m_window.get(), &KvtControllerWindow::closeRequested, this,
            &CQuKRealResponseController::closeButtonClicked);
}

CQuKRealResponseController::~CQuKRealResponseController() { m_refresh.stop(); }

CQuKRealResponseView* CQuKRealResponseController::view() const { return m_window->ui()->mRealResponseView; }

// While the visible flag is set, `uniqueId` is not used: the loudspeaker shown, the settings and
// the timer stay as they are.
void CQuKRealResponseController::loadIREWindowWithUniqID(int uniqueId)
{
    if (!m_window->isVisible()) {
        KvtSizeAndCentre(m_window.get());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (mWindowVisible.load())
        return; // already showing: only to the front
    Ui::CQuKRealResponseWindow* ui = m_window->ui();
    // setChecked does not emit clicked, the only signal connected here, so the scale has to be
    // applied by the direct call that follows.
    ui->mSpan70->setChecked(true);
    changeInGainScale();
    ui->mSmoothingThird->setChecked(true);
    // An earlier load may have disabled this button through disableAndDeselectMultipoint; a new
    // opening offers the choice again.
    ui->mMultiPoint->setEnabled(true);
    ui->mMultiPoint->setChecked(true);
    // With the serial at 0 the load below also asks the engine for the levels, so this has to come
    // first.
    view()->setSerialToZero();
    // A reload still waiting from before is dropped, because the load below reads the current
    // settings anyway.
    mLoadNewData.store(false);
    view()->loadTheDataWithUniqID(uniqueId);
    setIREWindowVisible(true);
    m_refresh.start(); // one timer: opening again never makes a second refresh
}

void CQuKRealResponseController::setTheGainLevel(float level) { view()->setTheGainLevel(level); }

void CQuKRealResponseController::changeInGainScale()
{
    Ui::CQuKRealResponseWindow* ui = m_window->ui();
    view()->setTheGainPoints(ui->mSpan70->isChecked(),
                             {ui->mGainPoint0, ui->mGainPoint1, ui->mGainPoint2, ui->mGainPoint3, ui->mGainPoint4,
                              ui->mGainPoint5, ui->mGainPoint6, ui->mGainPoint7});
}

void CQuKRealResponseController::closeButtonClicked()
{
    setIREWindowVisible(false);
    m_refresh.stop();
    m_window->closeNow();
}

void CQuKRealResponseController::mouseMoved(QPointF point)
{
    Ui::CQuKRealResponseWindow* ui = m_window->ui();
    view()->mouseMovedToPoint(point, ui->mFrequencyField, ui->mGainField);
}

bool CQuKRealResponseController::isThirdOctaveSmoothingEnabled() const
{
    return m_window->ui()->mSmoothingThird->isChecked();
}

bool CQuKRealResponseController::isMultiPointEnabled() const
{
    const QRadioButton* multi = m_window->ui()->mMultiPoint;
    // A disabled button counts as off even while it is checked.
    return multi->isEnabled() && multi->isChecked();
}

void CQuKRealResponseController::disableAndDeselectMultipoint()
{
    Ui::CQuKRealResponseWindow* ui = m_window->ui();
    ui->mSinglePoint->setChecked(true);
    ui->mMultiPoint->setEnabled(false);
}

void CQuKRealResponseController::setIREWindowVisible(bool visible) { mWindowVisible.store(visible); }

int CQuKRealResponseController::getHelpPageForWindow(const QWidget* window) const
{
    return window != nullptr && window == m_window.get() ? kRealResponsePage : 0;
}

void CQuKRealResponseController::KVTHelp()
{
    if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
        main->KVTHelp();
}

void CQuKRealResponseController::refresh()
{
    // The flag can also be cleared through setIREWindowVisible alone; the timer then ends itself
    // at its next tick.
    if (!mWindowVisible.load()) {
        m_refresh.stop();
        return;
    }
    // Reads and clears the flag in one step, so several clicks between two ticks cost one load.
    if (mLoadNewData.exchange(false))
        view()->loadNewData();
    else
        view()->refreshFilter();
}
