/*
 * Drives the rapid wizard's three pages: the chosen preset goes to the engine, which then walks
 * the monitors one by one, each taking the channel selected in the table, until none is left and
 * the summary is built. The buttons that step through the pages go through act, so one EngineLock
 * spans a whole step; Save and Cancel run outside it. The engine holds the position of the walk,
 * while this class holds the page on screen and the monitors left without a channel.
 * cablingPresetNext has to come before any marking, because it hands over the preset and clears
 * what an earlier pass left.
 */
#include "CQuKRapidWizardConntroller.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "CQuKRapidMarkingPage.h"
#include "CQuKRapidPresetPage.h"
#include "CQuKRapidSummaryPage.h"
#include "CQuKWizardController.h"
#include "CQuKWizardResults.h"
#include "EngineMutex.h"
#include "Registry.h"
#include "WizardPendingSave.h"
#include "WizardRun.h"
#include "ui_CQuKRapidMarkingPage.h"
#include "ui_CQuKRapidPresetPage.h"
#include "ui_CQuKRapidSummaryPage.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>

#include <cstring>

namespace {

constexpr int kHelpPage = 29;
constexpr int kSpeakerText = 256; // wider than the engine's "name, model" text
constexpr int kChannelText = 64; // wider than the engine's channel slot

// `text` into a name buffer of the engine's: at most size-1 bytes of UTF-8, cut at a character
// boundary, the rest zero.
void PutName(char* out, size_t size, const QString& text)
{
    std::memset(out, 0, size);
    const QByteArray utf8 = text.toUtf8();
    // size must be at least 1, and one byte stays zero as the terminator. Example with size 50: 48
    // ASCII bytes and a two-byte character make 50 bytes, so n starts at 49; byte 49 is a
    // continuation byte, n drops to 48, where the lead byte stops the loop, and the split
    // character is left out whole.
    size_t n = std::min(static_cast<size_t>(utf8.size()), size - 1);
    while (n > 0 && n < static_cast<size_t>(utf8.size()) && (static_cast<unsigned char>(utf8[int(n)]) & 0xC0) == 0x80)
        --n;
    std::memcpy(out, utf8.constData(), n);
}

} // namespace

CQuKRapidWizardConntroller::CQuKRapidWizardConntroller(CQuKWizardController* wizard, QObject* parent)
    : KvtWindowController(parent)
    , m_pWizardController(wizard)
    , m_pRapidWindow(std::make_unique<CQuKRapidPresetPage>())
    , m_pMarkingWindow(std::make_unique<CQuKRapidMarkingPage>())
    , m_pRapidSummaryWindow(std::make_unique<CQuKRapidSummaryPage>())
{
    setObjectName(QStringLiteral("CQuKRapidWizardConntroller"));

    // awakeFromNib
    QComboBox* presets = m_pRapidWindow->ui().m_pRapidCablingPop;
    for (int i = 0; i < kPresets; ++i)
        presets->addItem(qtTrId(QStringLiteral("Rapid_Preset_%1").arg(i).toLatin1().constData()));
    connect(presets, &QComboBox::activated, this, [this](int index) { popupRapid(index); });

    m_pListModel = new QStringListModel(this);
    QTableView* table = m_pMarkingWindow->ui().m_pRapidTable;
    table->setModel(m_pListModel);
    table->horizontalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    // The table never has an empty selection while it has rows.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, table] {
        if (table->selectionModel()->selectedRows().isEmpty() && m_pListModel->rowCount() > 0) {
            // The current index survives a deselection, so the row just cleared is selected again.
            // selectRow triggers this handler once more, but by then the selection is not empty
            // and the handler does nothing.
            const int row = table->currentIndex().isValid() ? table->currentIndex().row() : 0;
            table->selectRow(row);
        }
    });
    // A double click first selects its row, so it counts as choosing that channel and pressing
    // Next.
    connect(table, &QTableView::doubleClicked, this, [this] { act([this] { markingNext(true); }); });

    m_pCablingSummary = new CQuKWizardResults(this);
    QTableView* summaryTable = m_pRapidSummaryWindow->ui().m_pTableView;
    summaryTable->setModel(m_pCablingSummary);
    summaryTable->horizontalHeader()->setStretchLastSection(true);
    summaryTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    summaryTable->verticalHeader()->hide();

    Ui::CQuKRapidPresetPage& preset = m_pRapidWindow->ui();
    connect(preset.m_pNextButton, &QPushButton::clicked, this, [this] { act([this] { cablingPresetNext(); }); });
    connect(preset.m_pBackButton, &QPushButton::clicked, this, [this] { act([this] { cablingPresetBack(); }); });
    Ui::CQuKRapidMarkingPage& marking = m_pMarkingWindow->ui();
    connect(marking.m_pNextButton, &QPushButton::clicked, this, [this] { act([this] { markingNext(true); }); });
    connect(marking.m_pBackButton, &QPushButton::clicked, this, [this] { act([this] { markingBack(true); }); });
    connect(marking.m_pTestButton, &QPushButton::clicked, this, [this] { act([this] { markingTest(); }); });
    Ui::CQuKRapidSummaryPage& summary = m_pRapidSummaryWindow->ui();
    connect(summary.m_pBackButton, &QPushButton::clicked, this, [this] {
        // Ignored while a save is pending: a step back would change the marking in the engine
        // under the save.
        if (!m_pWizardController->pendingSave()->pending())
            act([this] { rapidCablingBack(); });
    });
    summary.m_pNextButton->setEnabled(true);
    connect(summary.m_pNextButton, &QPushButton::clicked, this, &CQuKRapidWizardConntroller::rapidCablingNext);
    // Handed over: the summary page has closed, and the next run starts with no page up.
    connect(m_pWizardController->pendingSave(), &KvtWizardPendingSave::finished, this, [this](bool handedOver) {
        // The pending save belongs to the setup wizard, so the owner is checked before this
        // controller's page state is touched.
        if (handedOver && m_pWizardController->pendingSave()->owner() == KvtWizardPendingSave::Owner::RapidSummary)
            m_pageUp = false;
    });

    for (Page p : {Page::Preset, Page::Marking, Page::Summary}) {
        KvtControllerWindow* w = window(p);
        connect(w, &KvtControllerWindow::closeRequested, this, [this] { cancel(); });
        // The buttons are looked up by object name, so one loop serves all the pages; a page
        // without such a button just gets no connection.
        if (auto* button = w->findChild<QPushButton*>(QStringLiteral("m_pCancelButton")))
            connect(button, &QPushButton::clicked, this, [this] { cancel(); });
        if (auto* button = w->findChild<QPushButton*>(QStringLiteral("m_pHelpButton")))
            connect(button, &QPushButton::clicked, this, [this] {
                if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
                    main->KVTHelpForWindow(window(m_page));
            });
    }

    resetRapidControllerFlags();
    SetSharedRapidWizardController(this);
    // The texts are looked up once, in the language loaded at this moment; slot 0 gets
    // ChannelName1 and slot 19 ChannelName20.
    for (int i = 0; i < kNames; ++i)
        PutName(m_cCharArray[i], kNameSlot, qtTrId(QStringLiteral("ChannelName%1").arg(i + 1).toLatin1().constData()));
}

CQuKRapidWizardConntroller::~CQuKRapidWizardConntroller()
{
    // The slot is emptied only if it still names this controller, so one registered later keeps
    // its place.
    if (GetSharedRapidWizardController() == this)
        SetSharedRapidWizardController(nullptr);
}

KvtControllerWindow* CQuKRapidWizardConntroller::window(Page page) const
{
    switch (page) {
    case Page::Preset: return m_pRapidWindow.get();
    case Page::Marking: return m_pMarkingWindow.get();
    case Page::Summary: return m_pRapidSummaryWindow.get();
    }
    return nullptr;
}

QString CQuKRapidWizardConntroller::markingSpeaker() const { return m_pMarkingWindow->ui().m_pMarkingSpeaker->text(); }

QString CQuKRapidWizardConntroller::presetTitle() const { return m_pMarkingWindow->ui().m_pRapidNameText->text(); }

QString CQuKRapidWizardConntroller::presetCaption(int index) const
{
    return m_pRapidWindow->ui().m_pRapidCablingPop->itemText(index);
}

void CQuKRapidWizardConntroller::act(const std::function<void()>& action)
{
    // Held until the action returns, page changes included; the methods of this class that run
    // through here rely on it and take no lock themselves.
    EngineLock lock;
    action();
}

void CQuKRapidWizardConntroller::showPage(Page page)
{
    TurnWizardPage(page, m_page, m_pageUp, [this](Page p) { return window(p); });
    emit pageShown(page);
}

void CQuKRapidWizardConntroller::closeAll()
{
    if (m_pageUp)
        window(m_page)->closeNow();
    m_pageUp = false;
}

void CQuKRapidWizardConntroller::resetRapidControllerFlags()
{
    // setCurrentIndex does not emit activated, so popupRapid is not called and the stored index
    // has to be reset separately.
    m_pRapidWindow->ui().m_pRapidCablingPop->setCurrentIndex(0);
    m_iRapidIndex = 0;
}

void CQuKRapidWizardConntroller::showPresetPage()
{
    // The new page comes up before the setup wizard leaves its own, so there is no moment with
    // neither on screen.
    showPage(Page::Preset);
    m_pWizardController->leaveForRapid();
}

void CQuKRapidWizardConntroller::popupRapid(int index) { m_iRapidIndex = index; }

int CQuKRapidWizardConntroller::getHelpPageForWindow(const QWidget* w) const
{
    if (w != nullptr && (w == m_pRapidWindow.get() || w == m_pMarkingWindow.get() || w == m_pRapidSummaryWindow.get()))
        return kHelpPage;
    return 0;
}

// ---- Preset page --------------------------------------------------------------------------------

void CQuKRapidWizardConntroller::cablingPresetNext()
{
    // AddGroupData takes a table of pointers, unlike SetRapidSystem with its two-dimensional
    // array. The table points into this method's stack, so the names last only until it returns.
    char groups[kNames][kNameSlot];
    char* groupNames[kNames];
    for (int i = 0; i < kNames; ++i) {
        PutName(groups[i], kNameSlot, qtTrId(QStringLiteral("GroupName%1").arg(i + 1).toLatin1().constData()));
        groupNames[i] = groups[i];
    }
    // Read from the list again, because popupRapid hears only of choices made by the user.
    m_iRapidIndex = m_pRapidWindow->ui().m_pRapidCablingPop->currentIndex();
    CEngineAPI::SetRapidSystem(m_iRapidIndex, m_cCharArray);
    // The check comes after SetRapidSystem, as it compares the loudspeakers with the preset just
    // set. A mismatch returns before any group is added, and the preset page stays up for another
    // choice.
    if (!CEngineAPI::NumbersMatch()) {
        QMessageBox* box =
            ShowAlertSheet(m_pRapidWindow.get(), {"Information_String", "RapidPresetWarning", "OK_String"});
        if (box != nullptr)
            box->setIcon(QMessageBox::Information);
        emit presetRefused();
        return;
    }
    CEngineAPI::AddGroupData(groupNames);
    // The user may have come back from marking to choose another preset; channels taken and
    // monitors passed over in that earlier pass must not carry into the new walk.
    CEngineAPI::ClearAddedChannels();
    m_pMarkingWindow->ui().m_pRapidNameText->setText(
        QStringLiteral("Rapid Cabling Preset: %1").arg(presetCaption(m_iRapidIndex)));
    m_unassigned.clear();
    m_pMarkingWindow->ui().m_pUnassignedText->hide();
    // No monitor has been offered yet, so false keeps the table's old selection from being
    // assigned.
    markingNext(false);
}

void CQuKRapidWizardConntroller::cablingPresetBack()
{
    m_pWizardController->backToOnlineSpeakers();
    closeAll();
}

// ---- Marking page -------------------------------------------------------------------------------

void CQuKRapidWizardConntroller::selectedChannel(QByteArray& name) const
{
    // An empty name means that no row is selected, which markingNext takes as no channel for this
    // monitor.
    name.clear();
    const QModelIndexList rows = m_pMarkingWindow->ui().m_pRapidTable->selectionModel()->selectedRows();
    if (!rows.isEmpty() && rows.first().row() < m_pListItems.size())
        name = m_pListItems.at(rows.first().row()).toUtf8();
}

void CQuKRapidWizardConntroller::markingNext(bool sender)
{
    // While the identification tone is on the step is dropped, not queued; the user has to press
    // again.
    if (CEngineAPI::IdToneON())
        return;
    Ui::CQuKRapidMarkingPage& marking = m_pMarkingWindow->ui();
    // The selected channel must be assigned before FindNextSpeakerForMark below moves the walk on
    // to another monitor.
    if (sender) {
        QByteArray channel;
        selectedChannel(channel);
        if (!channel.isEmpty()) {
            CEngineAPI::DoMonitorSettings(channel.data());
        } else {
            // More monitors than channels (one joined during marking): this one keeps none.
            m_unassigned.append(marking.m_pMarkingSpeaker->text());
            marking.m_pUnassignedText->setText(
                qtTrId("Rapid_Marking_Unassigned").arg(m_unassigned.join(QStringLiteral("; "))));
            marking.m_pUnassignedText->show();
        }
    }
    char text[kSpeakerText] = "";
    if (CEngineAPI::FindNextSpeakerForMark(text)) {
        text[kSpeakerText - 1] = 0;
        marking.m_pMarkingSpeaker->setText(QString::fromUtf8(text));
        rebuildList();
        showPage(Page::Marking);
        return;
    }
    // No monitor is left to mark, so the walk ends in the summary.
    buildSummary();
    showPage(Page::Summary);
}

void CQuKRapidWizardConntroller::markingBack(bool sender)
{
    // This comes before the tone check, so a return from the summary restores the added channels
    // even when the step itself is then dropped.
    if (!sender)
        CEngineAPI::SetAddedChannels();
    if (CEngineAPI::IdToneON())
        return;
    Ui::CQuKRapidMarkingPage& marking = m_pMarkingWindow->ui();
    char text[kSpeakerText] = "";
    if (CEngineAPI::FindPrevSpeakerForMark(text)) {
        text[kSpeakerText - 1] = 0;
        const QString speaker = QString::fromUtf8(text);
        marking.m_pMarkingSpeaker->setText(speaker);
        // Stepping back to a monitor that had no channel: it is offered one again.
        if (m_unassigned.removeAll(speaker) > 0) {
            marking.m_pUnassignedText->setText(
                qtTrId("Rapid_Marking_Unassigned").arg(m_unassigned.join(QStringLiteral("; "))));
            marking.m_pUnassignedText->setVisible(!m_unassigned.isEmpty());
        }
        rebuildList();
        showPage(Page::Marking);
        return;
    }
    // There is no earlier monitor, so Back leaves the walk for the preset page.
    showPage(Page::Preset);
}

void CQuKRapidWizardConntroller::markingTest() { CEngineAPI::MakeSound(); }

void CQuKRapidWizardConntroller::rebuildList()
{
    m_pListItems.clear();
    char name[kChannelText] = "";
    int slot = 0;
    // Nothing in the loop changes slot: the call itself has to advance it, and its false ends the
    // list.
    while (CEngineAPI::FindChannelsForRapid(name, slot)) {
        name[kChannelText - 1] = 0;
        m_pListItems.append(QString::fromUtf8(name));
    }
    m_pListModel->setStringList(m_pListItems);
    QTableView* table = m_pMarkingWindow->ui().m_pRapidTable;
    // Setting the list resets the model and drops the selection without a selectionChanged signal,
    // so row 0 is selected by hand. An empty list leaves nothing selected, and Next then records
    // the monitor as unassigned.
    if (!m_pListItems.isEmpty()) {
        table->setCurrentIndex(m_pListModel->index(0));
        table->selectRow(0);
    }
}

// ---- Summary page -------------------------------------------------------------------------------

void CQuKRapidWizardConntroller::buildSummary()
{
    // This runs each time the walk reaches its end, so the lists are emptied to keep rows of an
    // earlier pass out.
    m_pAudioCables.clear();
    m_pLoudSpeaker.clear();
    CEngineAPI::GroupMode(255, false, false, false);
    KvtBuildWizardResults(m_pAudioCables, m_pLoudSpeaker);
    m_pCablingSummary->valuesForChannel(m_pAudioCables, m_pLoudSpeaker);
}

void CQuKRapidWizardConntroller::rapidCablingBack()
{
    CEngineAPI::BackToLSMark();
    // Shown before markingBack, which may return early while the tone is on; the marking page is
    // then already up.
    showPage(Page::Marking);
    markingBack(false);
}

void CQuKRapidWizardConntroller::rapidCablingNext()
{
    KvtWizardPendingSave* save = m_pWizardController->pendingSave();
    if (save->pending())
        return;
    // The new setup's default levels (the saved mark cleared), then the save panel on this page;
    // the save, its password window and the hand-over are the setup wizard's.
    save->start(m_pRapidSummaryWindow.get(), KvtWizardPendingSave::Owner::RapidSummary,
                [] { CEngineAPI::SetDefaultsForRapid(); });
}

// ---- Cancel -------------------------------------------------------------------------------------

void CQuKRapidWizardConntroller::cancel()
{
    // The answer may come after this controller is gone, so the callback holds a guarded pointer
    // and does nothing in that case.
    QPointer<CQuKRapidWizardConntroller> self(this);
    QMessageBox* box =
        ShowAlertSheet(window(m_page), {"Confirm_String", "Wizard_Quit_Conformation", "OK_String", "Cancel_String"},
                       [self](int answer) {
                           if (self)
                               self->cancelSheetDidEnd(answer);
                       });
    if (box != nullptr)
        box->setIcon(QMessageBox::Information);
}

void CQuKRapidWizardConntroller::cancelSheetDidEnd(int answer)
{
    // 1 is the first button, OK; any other answer leaves the wizard as it stands.
    if (answer != 1)
        return;
    bool fromMain = false, demo = false;
    {
        EngineLock lock;
        fromMain = CEngineAPI::GetWizardFromMain();
        demo = CEngineAPI::CheckDemo();
    }
    auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController());
    // Both conditions are needed to go back to the earlier setup; if either fails, OK quits the
    // application.
    if (main != nullptr && main->WasFromNewMenu() && fromMain) {
        // The run came from File > New: back to the setup that was open before.
        if (!demo)
            m_pWizardController->invalidateTimer();
        closeAll();
        main->loadSetUpForNewCancel();
        return;
    }
    m_pWizardController->invalidateTimer();
    QuitFromWizard(main);
}

// ---- A setup file taken as the open setup -------------------------------------------------------

void CQuKRapidWizardConntroller::openSetUpFile(const QString& path)
{
    // A missing path or a directory stops here, before the setup name changes.
    if (!QFileInfo(path).isFile())
        return;
    if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
        main->SetSetupName(path);
    QByteArray file = path.toUtf8();
    file.append('\0');
    // Held to the end, so the wizard's poll cannot come between naming the file, loading it and
    // making group 1 active.
    EngineLock lock;
    CEngineAPI::SetFileOpen(file.data(), file.data());
    if (!CEngineAPI::CheckDemo())
        CEngineAPI::Send_DSP_Boot(true);
    else
        CEngineAPI::LoadDemoSetup();
    CEngineAPI::History();
    CEngineAPI::ChangeLoudspeakerStates();
    CEngineAPI::SetActiveGroup(1);
}
