// Input settings and the removal or replacement of an offline loudspeaker,
// opened from the system setup window.
//
// Input settings: the user confirms "ChangingCableChangesInput"; the engine
// then saves the loudspeaker's connections for a cancel and the system goes to
// level -140 (one EngineWorker job), and the input editor opens. Its save
// stores the setup and its cancel (the button, the close box, the loudspeaker's
// loss) restores the connections; either way the setup window comes back and
// the level with it.
//
// Removal and replacement: the window lists the online loudspeakers of the
// offline one's kind that belong to no channel; the one selected plays its
// identification tone. The engine calls run as EngineWorker jobs under
// EngineMutex; after them the setup is stored, the table filled again and the
// offline rows read once more to tell whether the engine did what was asked.
#include "InputAndRemoval.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKEditSubWooferController.h"
#include "CQuKReplaceRemoveWindow.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "EngineMutex.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "KVTTypes.h"
#include "SetupProcedures.h"
#include "SetupTables.h"
#include "SystemLevel.h"
#include "TimeScale.h"
#include "WindowPlacement.h"
#include "ui_CQuKReplaceRemoveWindow.h"
#include "ui_CQuKSystemSetupWindow.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kInputEditLevel = -140; // the system is silent while inputs are edited
constexpr int kReplaceWaitMs = 1000; // the replaced loudspeaker is found again meanwhile
constexpr size_t kMaxCandidates = 124; // the running IDs a candidate can hold

// A label of the loudspeaker table as the engine takes it back (it may write
// into it).
struct LabelBuffer {
    explicit LabelBuffer(const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        const size_t n = std::min(size_t(bytes.size()), sizeof data - 1);
        std::memcpy(data, bytes.constData(), n);
        data[n] = '\0';
    }
    char data[KVT_TABLE_TEXT_SIZE] = "";
};

struct OfflineRow {
    QString label, channel;
    int type = 0;
};

// The engine's offline records as the loudspeaker table lists them. EngineMutex
// held.
std::vector<OfflineRow> ReadOfflineRows()
{
    std::vector<OfflineRow> rows;
    int position = 0, type = 0;
    for (;;) {
        char label[KVT_TABLE_TEXT_SIZE] = "", channel[KVT_TABLE_TEXT_SIZE] = "";
        if (!CEngineAPI::SearchOffLineSpeakers(position, type, label, channel))
            break;
        label[sizeof label - 1] = channel[sizeof channel - 1] = '\0';
        QString ch = QString::fromUtf8(channel);
        if (ch == QLatin1String("-"))
            ch = QStringLiteral("none");
        rows.push_back({QString::fromUtf8(label), ch, type});
        if (rows.size() > 1000)
            break; // the engine keeps far fewer records
    }
    return rows;
}

} // namespace

void KvtConnectInputAndRemoval(CQuKSystemController* controller, CQuKSystemSetupWindow* window)
{
    Ui::CQuKSystemSetupWindow* ui = window->ui();
    window->connectAction(ui->m_pInputSettingsButton, [controller] { controller->editInputSettings(); });
    window->connectAction(ui->m_pRemovereplaceButton, [controller] { controller->removeOrReplace(); });
    // The table's double click is the setup window's own (selectActionForDoubleClick): past the
    // first two columns it clicks the input-settings button.
}

// ---- Input settings -----------------------------------------------------------------------------

bool CQuKSystemController::idToneOn() const { return CEngineAPI::IdToneON(); }

void CQuKSystemController::ensureInputEditor()
{
    if (m_pEditSpeakerController)
        return;
    m_pEditSpeakerController = new CQuKEditSubWooferController(CQuKEditSubWooferController::Mode::SystemSetup);
    m_pEditInputWindow = m_pEditSpeakerController;
    m_pEditSpeakerController->setSysController(this);
    connect(m_pEditSpeakerController->saveButton(), &QPushButton::clicked, this,
            &CQuKSystemController::saveInputSettings);
    connect(m_pEditSpeakerController->cancelButton(), &QPushButton::clicked, this, [this] { cancelEditInput(true); });
    // The close box is the Cancel button: refused while a tone plays, as the button is.
    // Queued: the window is still in its close event when it asks, and closes only after it.
    connect(
        m_pEditSpeakerController, &KvtControllerWindow::closeRequested, this, [this] { cancelEditInput(true); },
        Qt::QueuedConnection);
}

void CQuKSystemController::editInputSettings()
{
    m_bEditLost.store(false);
    m_bLastAcousticClickedFlag = false;
    CQuKSystemSetupWindow* setup = setupWindow();
    if (setup == nullptr || !setup->ui()->m_pInputSettingsButton->isEnabled() || CEngineAPI::GetCurrentID() == 0)
        return;
    m_pStartEdit = true;
    QPointer<CQuKSystemController> self(this);
    ShowAlertSheet(setup, {"Confirm_String", "ChangingCableChangesInput", "OK_String", nullptr, "Cancel_String"},
                   [self](int answer) {
                       if (self)
                           self->sheetDidEndEditInputSettings(answer);
                   });
}

void CQuKSystemController::sheetDidEndEditInputSettings(int answer)
{
    m_pStartEdit = false;
    if (answer != 1)
        return;
    KvtByPassEqOff(this);
    ensureInputEditor();
    // The editor is the controller's window from now on, so no status cycle sends
    // the main level meanwhile; it is shown once the engine is in its edit mode.
    setWindow(m_pEditSpeakerController);
    if (CQuKSystemSetupWindow* setup = setupWindow())
        setup->setEnabled(false);
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self] {
        CEngineAPI::ResetCanShowMain();
        CEngineAPI::StartInputEdit();
        CEngineAPI::StartConnection();
        CEngineAPI::Change_Volume(kInputEditLevel);
        CEngineAPI::SetLoudspeakerForEditing();
        CEngineAPI::SearchNodesUp();
        PostToGui([self] {
            if (!self)
                return;
            CQuKEditSubWooferController* editor = self->m_pEditSpeakerController;
            if (CQuKSystemSetupWindow* setup = self->setupWindow())
                setup->setEnabled(true);
            if (self->window() != editor)
                return; // the loudspeaker went meanwhile
            KvtCentreOnScreen(editor);
            editor->show();
            editor->raise();
            editor->activateWindow();
            editor->addData();
            emit self->inputEditingShown();
        });
    });
}

void CQuKSystemController::saveInputSettings()
{
    if (idToneOn())
        return;
    if (!m_pEditSpeakerController)
        return;
    if (!m_pEditSpeakerController->getNameComparision()) {
        m_pEditSpeakerController->doTextEditedAction(); // ends in loudspeakerSameNameSheetDidEnd
        return;
    }
    loudspeakerSameNameSheetDidEnd();
}

void CQuKSystemController::loudspeakerSameNameSheetDidEnd()
{
    bool changed = false;
    {
        EngineLock lock;
        changed = CEngineAPI::InputSaveNeeded(); // also sends a subwoofer's LFE
            // parameters
    }
    if (!changed) {
        cancelEditInput(true);
        return;
    }
    QPointer<CQuKSystemController> self(this);
    ShowAlertSheet(m_pEditSpeakerController,
                   {"KVT", "SaveInputSettingToFile", "OK_String", "Don't_Write_String", "Cancel_String"},
                   [self](int answer) {
                       if (self)
                           self->sheetDidEndSaveInputSettings(answer);
                   });
}

void CQuKSystemController::sheetDidEndSaveInputSettings(int answer)
{
    if (answer == 0) {
        cancelEditInput(true);
        return;
    }
    if (answer != 1)
        return; // stays in the editor
    KvtStoreSetup(this);
    AddLoudspeakers();
    Update_Groups_LastExpanded();
    AddCables();
    tableViewSelectionDidChangeGroup();
    KvtReturnToSetupWindow(this);
    levelBack();
    tableViewSelectionDidChange();
}

void CQuKSystemController::cancelEditInput(bool fromButton)
{
    if (fromButton && idToneOn())
        return;
    if (!m_pEditSpeakerController || (window() != m_pEditSpeakerController && !m_pEditSpeakerController->isVisible()))
        return;
    KvtReturnToSetupWindow(this);
    // The saved connections go back into the record, also when the loudspeaker
    // went (then the engine finds its record by the serial text).
    const std::string serial = m_pEditSpeakerController->getSerialString();
    EngineWorker::instance().post([serial] {
        std::string copy = serial;
        copy.resize(KVT_TABLE_TEXT_SIZE);
        CEngineAPI::ReStoreData(copy.data());
    });
    tableViewSelectionDidChangeGroup();
    tableViewSelectionDidChange();
    levelBack();
}

void CQuKSystemController::levelBack()
{
    const int position = m_pLevel->position();
    EngineWorker::instance().post([position] { CEngineAPI::Change_Volume(position); });
}

// ---- Removal and replacement --------------------------------------------------------------------

void CQuKSystemController::ensureReplaceRemove()
{
    if (m_pReplaceRemove)
        return;
    m_pReplaceRemove = new CQuKReplaceRemoveWindow;
    m_pReplaceRemoveWindow = m_pReplaceRemove;
    Ui::CQuKReplaceRemoveWindow* ui = m_pReplaceRemove->ui();
    connect(ui->m_pRemoveReplaceOK, &QPushButton::clicked, this, &CQuKSystemController::clickOkReplace);
    connect(ui->m_pRemoveReplaceCancel, &QPushButton::clicked, this, &CQuKSystemController::cancelReplaceRemove);
    // removeRadio: / removeAndReplaceRadio:
    connect(ui->m_pRemoveRadio, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            m_pReplaceRemove->ui()->m_pRemoveReplaceOK->setEnabled(true);
    });
    connect(ui->m_pReplaceRadio, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            m_pReplaceRemove->ui()->m_pRemoveReplaceOK->setEnabled(m_pReplaceRemove->selectedCandidate() >= 0);
    });
    connect(m_pReplaceRemove, &CQuKReplaceRemoveWindow::candidateSelected, this,
            &CQuKSystemController::tableViewSelectionDidChangeReplace);
    // The close box is the Cancel button (refused while a tone plays).
    connect(m_pReplaceRemove, &KvtControllerWindow::closeRequested, this, &CQuKSystemController::cancelReplaceRemove,
            Qt::QueuedConnection);
    m_replaceWait.setSingleShot(true);
    connect(&m_replaceWait, &QTimer::timeout, this, &CQuKSystemController::afterReplaceWait);
}

void CQuKSystemController::removeOrReplace()
{
    CQuKSystemSetupWindow* setup = setupWindow();
    if (setup == nullptr || !setup->ui()->m_pRemovereplaceButton->isEnabled())
        return;
    const int selected = CQuKSystemSetupWindow::selectedRow(setup->ui()->m_pLoudspeakerTableView);
    const std::vector<SetupLoudspeakerRow>& rows = setup->loudspeakerModel()->rows();
    if (selected < 0 || selected >= int(rows.size()) || !rows[size_t(selected)].offline())
        return;
    const SetupLoudspeakerRow row = rows[size_t(selected)];
    KvtByPassEqOff(this);
    ensureReplaceRemove();
    setup->setEnabled(false);
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self, row] {
        CEngineAPI::GroupMode(255, false, false, false);
        std::vector<CQuKReplaceRemoveWindow::Candidate> candidates;
        for (int rid = 2; candidates.size() < kMaxCandidates;) {
            LabelBuffer text(row.loud);
            char channel[KVT_TABLE_TEXT_SIZE] = "";
            if (!CEngineAPI::SearchReplacingNodes(text.data, channel, row.type, rid))
                break;
            text.data[sizeof text.data - 1] = channel[sizeof channel - 1] = '\0';
            candidates.push_back(
                {QString::fromUtf8(text.data), QString::fromUtf8(channel), row.type == kSubwooferRowType});
        }
        LabelBuffer serialText(row.loud);
        const unsigned serial = unsigned(std::max(CEngineAPI::ToInteger(serialText.data), 0));
        PostToGui([self, row, serial, candidates] {
            if (self)
                self->showReplaceRemove(row.loud, row.channel, row.type, serial, candidates);
        });
    });
}

void CQuKSystemController::showReplaceRemove(const QString& label, const QString& channel, int type, unsigned serial,
                                             const std::vector<CQuKReplaceRemoveWindow::Candidate>& candidates)
{
    CQuKSystemSetupWindow* setup = setupWindow();
    if (setup)
        setup->setEnabled(true);
    m_replaceLabel = label;
    m_replaceChannel = channel;
    Replace_Type = type;
    serial_s = serial;
    m_pReplaceRemove->fill(label, candidates);
    m_pReplaceRemove->ui()->m_pRemoveReplaceOK->setEnabled(m_pReplaceRemove->chosenTag() == 0);
    m_pReplaceRemove->setEnabled(true);
    setWindow(m_pReplaceRemove);
    KvtCentreOnScreen(m_pReplaceRemove);
    m_pReplaceRemove->show();
    m_pReplaceRemove->raise();
    if (setup)
        setup->hide();
}

void CQuKSystemController::tableViewSelectionDidChangeReplace(int row)
{
    if (!m_pReplaceRemove || row < 0 || row >= int(m_pReplaceRemove->candidates().size()) || idToneOn())
        return;
    if (m_pReplaceRemove->chosenTag() == 1)
        m_pReplaceRemove->ui()->m_pRemoveReplaceOK->setEnabled(true);
    const QString label = m_pReplaceRemove->candidates()[size_t(row)].label;
    EngineWorker::instance().post([label] {
        CEngineAPI::GroupMode(255, false, false, false);
        LabelBuffer text(label);
        CEngineAPI::SetCurrentID(CEngineAPI::GetRunningID(text.data));
        CEngineAPI::GroupMode(unsigned(CEngineAPI::GetCurrentID()), false, false, true);
        if (!CEngineAPI::CheckDemo())
            CEngineAPI::MakeSound();
    });
}

void CQuKSystemController::clickOkReplace()
{
    if (!m_pReplaceRemove || idToneOn())
        return;
    const bool replace = m_pReplaceRemove->chosenTag() == 1;
    if (replace && m_pReplaceRemove->selectedCandidate() < 0)
        return;
    QPointer<CQuKSystemController> self(this);
    QMessageBox* box =
        ShowAlertSheet(m_pReplaceRemove,
                       {"Confirm_String", replace ? "LoudspeakerWillBeReplaced" : "LoudspeakerWillBeDeletedPermenantly",
                        "OK_String", nullptr, "Cancel_String"},
                       [self, replace](int answer) {
                           if (!self)
                               return;
                           if (replace)
                               self->sheetDidEndRR2(answer);
                           else
                               self->sheetDidEndRR1(answer);
                       });
    if (box)
        box->setIcon(QMessageBox::Information);
}

void CQuKSystemController::sheetDidEndRR1(int answer)
{
    const unsigned serial = serial_s;
    const int type = Replace_Type;
    const bool asked = answer == 1;
    m_pReplaceRemove->setEnabled(false);
    QPointer<CQuKSystemController> self(this);
    // A label without a serial at its end names no record: nothing is removed
    // (and it shows).
    EngineWorker::instance().post([self, serial, type, asked] {
        if (asked && serial != 0)
            CEngineAPI::RemoveNode(serial, type);
        PostToGui([self, asked] {
            if (!self)
                return;
            KvtStoreSetup(self);
            self->AddLoudspeakers();
            self->m_pReplaceRemove->setEnabled(true);
            KvtReturnToSetupWindow(self);
            self->tableViewSelectionDidChange();
            if (asked)
                self->checkOfflineAfter(false);
            else
                emit self->replaceRemoveFinished(false);
        });
    });
}

void CQuKSystemController::sheetDidEndRR2(int answer)
{
    const unsigned oldSerial = serial_s;
    const int type = Replace_Type;
    const bool asked = answer == 1;
    unsigned newSerial = 0;
    if (asked) {
        const int row = m_pReplaceRemove->selectedCandidate();
        if (row >= 0) {
            LabelBuffer text(m_pReplaceRemove->candidates()[size_t(row)].label);
            newSerial = unsigned(std::max(CEngineAPI::ToInteger(text.data), 0));
        }
    }
    m_pReplaceRemove->setEnabled(false);
    if (CQuKSystemSetupWindow* setup = setupWindow())
        setup->setEnabled(false);
    m_replaceAsked = asked;
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self, oldSerial, newSerial, type, asked] {
        if (asked && oldSerial != 0 && newSerial != 0)
            CEngineAPI::ReplaceNode(oldSerial, newSerial, type);
        PostToGui([self] {
            if (!self)
                return;
            KvtStoreSetup(self);
            // The replaced loudspeaker is found again meanwhile; the windows wait
            // disabled.
            self->m_replaceWait.start(ScaledMs(kReplaceWaitMs));
        });
    });
}

void CQuKSystemController::afterReplaceWait()
{
    const bool monitor = CEngineAPI::TwoWayType() || CEngineAPI::ThreeWayType();
    if (monitor)
        AddLoudspeakers();
    m_pReplaceRemove->setEnabled(true);
    if (CQuKSystemSetupWindow* setup = setupWindow())
        setup->setEnabled(true);
    KvtReturnToSetupWindow(this);
    if (monitor)
        tableViewSelectionDidChange();
    if (m_replaceAsked)
        checkOfflineAfter(true);
    else
        emit replaceRemoveFinished(false);
}

void CQuKSystemController::checkOfflineAfter(bool wasReplace)
{
    const QString label = m_replaceLabel, channel = m_replaceChannel;
    const bool noSerial = serial_s == 0;
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self, label, channel, wasReplace, noSerial] {
        bool still = noSerial;
        for (const OfflineRow& row : ReadOfflineRows()) {
            // A replacement leaves the old identity on the unconnected record it took
            // the place of: the offline row is gone when no row has both the label
            // and its channel.
            if (row.label == label && (!wasReplace || row.channel == channel))
                still = true;
        }
        if (wasReplace && channel == QLatin1String("none") && !noSerial)
            still = false; // such a row cannot be told from the record swapped in
        PostToGui([self, still, wasReplace] {
            if (!self)
                return;
            if (still)
                ShowAlertSheet(
                    self->window(),
                    {"Error_String", wasReplace ? "LoudspeakerNotReplaced" : "LoudspeakerNotRemoved", "OK_String"});
            emit self->replaceRemoveFinished(still);
        });
    });
}

void CQuKSystemController::cancelReplaceRemove()
{
    if (idToneOn())
        return;
    if (!m_pReplaceRemove || window() != m_pReplaceRemove)
        return;
    KvtReturnToSetupWindow(this);
    tableViewSelectionDidChange();
    tableViewSelectionDidChangeGroup();
}
