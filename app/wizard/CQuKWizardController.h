// The setup wizard: one object per process, made on the first run and reused. It leads through
// its pages (demo, introduction, signal type, digital mode, the cable pages, the connection of
// each loudspeaker, the results), one window at a time, polls the network while it is open and
// answers Cancel and the close boxes.
//
// Every page action runs its engine calls under one EngineLock on the GUI thread (never across a
// sheet: a sheet returns at once, and its end takes the lock again), so the poll's tick, a job of
// the EngineWorker, never lands inside one.
#pragma once

#include "WindowController.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class CQuKEditSubWooferController;
class CQuKGroupController;
class CQuKMainController;
class CQuKRapidWizardConntroller;
class CQuKSingleModeController;
class CQuKWizardCableListPage;
class CQuKWizardCablePage;
class CQuKWizardDemoPage;
class CQuKWizardDigitalPage;
class CQuKWizardIntroPage;
class CQuKWizardResults;
class CQuKWizardResultsPage;
class CQuKWizardSignalPage;
class KvtControllerWindow;
class KvtWizardPendingSave;
class KvtWizardPoll;
class QButtonGroup;
class QPushButton;

class CQuKWizardController : public KvtWindowController {
    Q_OBJECT
public:
    enum class Page { Demo, Intro, Signal, Digital, Cable, CableList, Connection, Results, Group };

    // Made by the main controller on the first run: the sleep notifier installed, the pages made,
    // the registry slot taken and (outside demo mode) the poll started.
    explicit CQuKWizardController(QObject* parent = nullptr);
    ~CQuKWizardController() override;

    // ---- What the main controller sends ----
    void startWizardController(); // a later run: slot and poll again
    void setBackController(CQuKMainController* controller);
    void hideWizardIntroBackButton();
    void hideOnlineDemoBackButton();
    void demoWindow();
    void wizardIntroductionWindow();
    void invalidateTimer();
    // The group page's Next hidden and its Finish shown.
    void hideNextButton();
    // Takes the setup file at `path` as the open setup (nothing when there is no file).
    void openSetUpFile(const QString& path);
    int getHelpPageForWindow(const QWidget* window) const override;
    void KVTHelp();
    // The page's Cancel and close box: "Wizard_Quit_Conformation"; OK returns to the setup open
    // before File > New, or ends KVT with status 0.
    void cancel();

    // ---- What the tests and the benchmark look at ----
    Page page() const { return m_page; }
    KvtControllerWindow* window(Page page) const;
    KvtControllerWindow* currentWindow() const { return window(m_page); }
    CQuKEditSubWooferController* connectionEditor() const { return m_pSpeakerController.get(); }
    CQuKSingleModeController* cableController() const { return m_pSingleModeController; }
    CQuKWizardResults* results() const { return m_pWizardSummary; }
    CQuKGroupController* groupPage() const { return m_pGroupDefinationWindow.get(); }
    KvtWizardPoll* poll() const { return m_poll; }
    // The save at the end of a run (both wizards'): the save panel, the password window, the
    // save and the hand-over.
    KvtWizardPendingSave* pendingSave() const { return m_pendingSave; }
    // The object name of a page's window.
    static const char* WindowName(Page page);

    // ---- The rapid wizard, entered from the introduction page ----
    CQuKRapidWizardConntroller* rapidWizard() const { return m_pRapidWizard; }
    // The introduction page closed as the rapid wizard's first page comes up, and shown again
    // for that page's Back.
    void leaveForRapid();
    void backToOnlineSpeakers();

signals:
    // A page came up (after its engine calls).
    void pageShown(CQuKWizardController::Page page);

private:
    struct PageRow;
    static const PageRow& Row(Page page);
    // Runs a page action under one EngineLock.
    void act(const std::function<void()>& action);
    void showPage(Page page);
    void showAlert(const char* title, const char* message, bool critical, std::function<void(int)> done = {});
    bool demoMode() const; // caller holds EngineLock

    // The page actions (caller holds EngineLock). `sender` false: sent by the wizard itself.
    void demoChooseWizard();
    void loudVirtualBack();
    void manualWizard();
    void wizardIntroBackClick();
    void chooseSignal();
    void manualWizardBack();
    void aesModeSelection();
    void aesModeSelectionback();
    void createNewSingleCable(bool sender);
    void cableSummarySingle();
    void singleModeBack();
    void typeRadioSelect(QButtonGroup* group, bool channelB);
    void cableSummaryBack();
    void cableSummaryNext();
    void connectionNext() { subwooferConnectionNext(true); }
    void connectionBack() { subwooferConnectionBack(true); }
    void subwooferConnectionNext(bool sender);
    void subwooferConnectionBack(bool sender);
    // One step of the connection pages' walk, up (Next) or down (Back); `sender`: asked by the
    // page's button, so a renamed loudspeaker's refused name gets its alert first.
    void connectionStep(bool next, bool sender);
    void systemCableSummaryback();
    void buildResults();
    void systemCableSummaryNext();
    // The group page's buttons: they make no engine call on the GUI thread (the page's tree works
    // on the EngineWorker), and do nothing while its tree is being built.
    void Finish();
    void groupNext();
    void groupBack();
    void groupBackSheetDidEnd(int answer);
    // Next shown while the current group is not the last, Finish while it is.
    void setGroupButtons();
    void cancelSheetDidEnd(int answer);

    std::unique_ptr<CQuKWizardDemoPage> m_pLoudSpeakersOnlineDemoWindow;
    std::unique_ptr<CQuKWizardIntroPage> m_pWizardIntroWindow;
    std::unique_ptr<CQuKWizardSignalPage> m_pManualWizardWindow;
    std::unique_ptr<CQuKWizardDigitalPage> m_pDigitalModeWindow;
    std::unique_ptr<CQuKWizardCablePage> m_pSingleModeWindow;
    std::unique_ptr<CQuKWizardCableListPage> m_pCableSummaryWindow;
    std::unique_ptr<CQuKEditSubWooferController> m_pSpeakerController; // the connection page
    std::unique_ptr<CQuKWizardResultsPage> m_pSystemCableSummaryWindow;
    std::unique_ptr<CQuKGroupController> m_pGroupDefinationWindow; // the group page
    CQuKSingleModeController* m_pSingleModeController = nullptr;
    CQuKWizardResults* m_pWizardSummary = nullptr;
    QButtonGroup* m_pSignalRadioButton = nullptr;
    QButtonGroup* m_pAESRadioButton = nullptr;
    KvtWizardPoll* m_poll = nullptr;
    KvtWizardPendingSave* m_pendingSave = nullptr;
    QPointer<CQuKMainController> m_pBackController;
    QStringList m_pAudioCables;
    QStringList m_pLoudSpeaker;
    Page m_page = Page::Intro;
    bool m_pageUp = false; // a page has been shown in this run
    CQuKRapidWizardConntroller* m_pRapidWizard = nullptr; // a child of this controller
};
