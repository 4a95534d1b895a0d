// The rapid setup wizard: a new setup from one of fourteen cabling presets. The user picks a
// preset, the wizard checks that the loudspeakers online fit it, then marks each monitor in turn
// (it plays its identification sound and takes one of the preset's free channels); subwoofers get
// the preset's connection as the walk passes them. A summary of channels and loudspeakers ends
// the run. Reached from the setup wizard's introduction page, whose poll keeps running meanwhile.
//
// Every page action runs its engine calls under one EngineLock on the GUI thread, as the setup
// wizard's do, so the poll's tick never lands inside one.
#pragma once

#include "WindowController.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class CQuKRapidMarkingPage;
class CQuKRapidPresetPage;
class CQuKRapidSummaryPage;
class CQuKWizardController;
class CQuKWizardResults;
class KvtControllerWindow;
class QStringListModel;

class CQuKRapidWizardConntroller : public KvtWindowController {
    Q_OBJECT
public:
    enum class Page { Preset, Marking, Summary };
    static constexpr int kPresets = 14;
    static constexpr int kNames = 20; // channel names and group names each
    static constexpr int kNameSlot = 50; // the engine's buffer of one name handed over

    // Made by the setup wizard: the pages, the registry slot, the channel names.
    explicit CQuKRapidWizardConntroller(CQuKWizardController* wizard, QObject* parent = nullptr);
    ~CQuKRapidWizardConntroller() override; // the registry slot emptied

    // ---- What the setup wizard sends ----
    void resetRapidControllerFlags();
    // The preset page, from the introduction page (which closes).
    void showPresetPage();

    // ---- The pages' actions: the caller holds EngineLock (the buttons run each under one) ----
    void popupRapid(int index);
    void cablingPresetNext();
    void cablingPresetBack();
    // `sender` false: sent by the wizard itself (no channel taken, or stepping back from the
    // summary).
    void markingNext(bool sender);
    void markingBack(bool sender);
    void markingTest();
    void rapidCablingBack();
    // The summary's Save: the new setup saved and handed over through the setup wizard's pending
    // save (no EngineLock held: its engine steps are EngineWorker jobs).
    void rapidCablingNext();
    // Cancel on any page: "Wizard_Quit_Conformation"; OK returns to the setup open before
    // File > New, or ends KVT with status 0.
    void cancel();

    int getHelpPageForWindow(const QWidget* window) const override;
    // Takes the setup file at `path` as the open setup (nothing when there is no file).
    void openSetUpFile(const QString& path);

    // ---- What the tests and the benchmark look at ----
    Page page() const { return m_page; }
    KvtControllerWindow* window(Page page) const;
    int rapidIndex() const { return m_iRapidIndex; }
    const QStringList& listItems() const { return m_pListItems; }
    QString markingSpeaker() const;
    QString presetTitle() const;
    CQuKWizardResults* summary() const { return m_pCablingSummary; }
    // The caption of preset `index` in the list.
    QString presetCaption(int index) const;
    // The channel names handed to the engine (from "ChannelName1" on).
    const char (*channelNames() const)[kNameSlot] { return m_cCharArray; }

signals:
    // A page came up, or the marking page shows the next or previous monitor.
    void pageShown(CQuKRapidWizardConntroller::Page page);
    // "RapidPresetWarning" is up: the loudspeakers online do not fit the preset.
    void presetRefused();

private:
    void act(const std::function<void()>& action);
    void showPage(Page page);
    void closeAll();
    // The marking page's list from the engine's free slots, row 0 selected (caller holds EngineLock).
    void rebuildList();
    void buildSummary(); // caller holds EngineLock
    void selectedChannel(QByteArray& name) const;
    void cancelSheetDidEnd(int answer);

    CQuKWizardController* m_pWizardController;
    std::unique_ptr<CQuKRapidPresetPage> m_pRapidWindow;
    std::unique_ptr<CQuKRapidMarkingPage> m_pMarkingWindow;
    std::unique_ptr<CQuKRapidSummaryPage> m_pRapidSummaryWindow;
    QStringListModel* m_pListModel = nullptr;
    CQuKWizardResults* m_pCablingSummary = nullptr;
    QStringList m_pListItems;
    QStringList m_pAudioCables;
    QStringList m_pLoudSpeaker;
    char m_cCharArray[kNames][kNameSlot] = {};
    QStringList m_unassigned; // monitors the walk passed with no channel left for them
    int m_iRapidIndex = 0;
    Page m_page = Page::Preset;
    bool m_pageUp = false;
};
