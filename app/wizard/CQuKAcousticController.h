// The acoustic settings wizard: the last step of a new setup, made by hand page by page. Page 1
// places each monitor and gives its distance; page 2 chooses the reference loudspeaker and page 3
// matches every other monitor's level to it (both only with two monitors or more); page 4 sets
// each subwoofer's crossover and LFE handling and page 5 its distance, level and phase (both only
// with a subwoofer); page 6 sums up, and Finish saves the setup and loads it into the loudspeakers
// again. All values live in the engine: the pages follow the engine's current loudspeaker.
//
// The system controller makes the wizard once and keeps it in the registry's acoustic-settings
// slot; Finish leaves it there for the next opening, Cancel empties the slot and deletes it.
//
// Every page action runs its engine calls under one EngineLock on the GUI thread (never across a
// sheet: a sheet returns at once and its end takes the lock again), so the knob, the remote
// control and the poll's tick (an EngineWorker job) never land inside one.
#pragma once

#include "WindowController.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AcousticWizardPoll;
class CQuKAcousticCrossoverPage;
class CQuKAcousticLevelPage;
class CQuKAcousticLowestLevelPage;
class CQuKAcousticPlacementPage;
class CQuKAcousticSubPhasePage;
class CQuKAcousticSummaryPage;
class CQuKCableSummary;
class CQuKSystemController;
class KvtControllerWindow;
class QButtonGroup;
class QLineEdit;
class QStringListModel;

class CQuKAcousticController : public KvtWindowController {
    Q_OBJECT
public:
    enum class Page { Placement, LowestLevel, Level, Crossover, SubPhase, Summary };

    explicit CQuKAcousticController(QObject* parent = nullptr);
    ~CQuKAcousticController() override;

    // ---- What the system controller sends ----
    void setID(CQuKSystemController* controller);
    // Begins a run: the registry slot, the poll (outside demo mode) and the first page.
    void startController();
    int getHelpPageForWindow(const QWidget* window) const override;
    void KVTHelp();
    bool validateMenuItem(int tag) const
    {
        (void)tag;
        return true;
    }

    // ---- What the tests and the benchmark look at ----
    Page page() const { return m_page; }
    KvtControllerWindow* window(Page page) const;
    KvtControllerWindow* currentWindow() const { return window(m_page); }
    static const char* WindowName(Page page);
    CQuKCableSummary* cableController() const { return m_pCableController; }
    AcousticWizardPoll* poll() const { return m_pTimer; }
    // Page 5's test channels ("none - OFF" first).
    const QStringList& testChannels() const { return the_pArray; }
    // Page 2's monitors.
    const QStringList& listItems() const { return m_pListItems; }
    int oldPhaseValue() const { return Old_Phase_Value; }

    // The number of a level field as typed: the whole text in the C locale, else false.
    static bool ParseLevel(const QString& text, double& value);
    // The compensation word of page 1's controls: the placement, the desktop bit and, while the
    // screen box is on, the bit of the screen type chosen.
    static int CompensationWord(int placement, bool desktop, bool screen, int screenRow);

signals:
    // A page came up (after its engine calls).
    void pageShown(CQuKAcousticController::Page page);
    // The run ended and the setup is being loaded again; `saved`: Finish wrote it first.
    void ended(bool saved);

private:
    struct PageRow;
    static const PageRow& Row(Page page);
    void act(const std::function<void()>& action);
    void showPage(Page page);
    bool demoMode() const; // caller holds EngineLock
    void stopPoll();
    void endRun(bool saved, bool release);

    // The page actions (the caller holds EngineLock).
    void commitDistance(QLineEdit* field, bool full);
    void distanceReturn(QLineEdit* field);
    void changeVisibleItems();
    void placementAndDistNext();
    void placementAndDistBack();
    void placementAndDistPop();
    void placementAndDistUnit();
    void placementAndDistTest();
    void setLowestLevelWindow();
    int selectedLowestRow() const;
    void selectLowestRow(int row);
    void tableViewSelectionDidChange();
    void lowestLevelTest();
    void lowestLevelBack();
    void lowestLevelFinish();
    void levelText();
    void LevelCalibrationSliderAction();
    void levelCalibrationTestSignal();
    void levelCalibrationReferenceLoudSpkr();
    void levelCalibrationCalibratiingLoudSpkr();
    void showCalibrating(const QString& label, int level);
    void levelCalibrationFinish();
    void levelCalibrationBack();
    void toSubwoofersOrSummary(int subwoofers);
    void updateDataFields();
    void crossoverCrossover();
    void crossoverLFEFrequency();
    void crossoverLFE();
    void crossoverTest();
    void crossoverNext();
    void crossoverBack();
    void showSubwooferPhase();
    void distanceAndPhaseLevelSlider();
    void distanceAndPhasePhaseSlider();
    void distanceAndPhaseInvert();
    void distanceAndPhaseTestChannel();
    void distanceAndPhaseTest();
    void distanceAndPhaseUnit();
    void resendStoredLevel();
    void testChannelOff();
    void distanceAndPhaseNext();
    void distanceAndPhaseBack();
    void setSummaryWindow();
    void calibrationSummaryBack();
    void readUnitInto(Page page);

    // Sheets (each end takes the lock itself).
    void cancel(KvtControllerWindow* page, bool fromButton);
    void sheetDidEndManualAcousticCancel(KvtControllerWindow* page, int answer);
    void calibrationSummaryFinish();
    void calibrationSummaryFinishSheetDidEnd(int answer);
    void callShowMain();

    std::unique_ptr<CQuKAcousticPlacementPage> KVTPlacementAndDistanceWindow;
    std::unique_ptr<CQuKAcousticLowestLevelPage> m_pKVTLowestLevelWindow;
    std::unique_ptr<CQuKAcousticLevelPage> m_pKVTLevelCalibrationWindow;
    std::unique_ptr<CQuKAcousticCrossoverPage> m_pKVTCrossoverSelectionWindow;
    std::unique_ptr<CQuKAcousticSubPhasePage> m_pKVTSubDistPhaseWindow;
    std::unique_ptr<CQuKAcousticSummaryPage> m_pKVTCalibrationSummaryWindow;
    QButtonGroup* m_pPlacementAndDistType = nullptr; // page 1's screen-type matrix
    QStringListModel* m_pListModel = nullptr; // page 2's list, showing m_pListItems
    CQuKCableSummary* m_pCableController = nullptr;
    AcousticWizardPoll* m_pTimer = nullptr;
    QPointer<CQuKSystemController> m_pSystemController;
    QStringList m_pListItems;
    QStringList the_pArray;
    int m_iSelectedRow = 0;
    int Old_Phase_Value = -12;
    bool Allow_Event = false;
    bool m_demo = false; // demo mode when the run started: no poll, no check for loudspeakers
    bool m_saving = false;
    Page m_page = Page::Placement;
    bool m_pageUp = false;
};
