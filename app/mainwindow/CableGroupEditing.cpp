// Cable and group editing of the system setup window.
//
// An edit runs from the button that opens its editor to the editor's OK or Cancel: the engine is
// in the matching edit mode meanwhile (StartCableAdd, StartCableEdit, StartGroupAdd, StartGroupCopy,
// StartGroupEdit); OK ends it with the setup stored (KvtStoreSetup), Cancel with the engine's own
// restore. Deleting a cable or a group stores the setup too, so no edit is left unsaved.
//
// The engine is read and changed in EngineWorker jobs (its calls can wait for the status thread's
// bus exchange); each job's result is shown on the GUI thread. While a job of this editor is under
// way, a second click is not taken.
#include "CableGroupEditing.h"

#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKCableDualEditWindow.h"
#include "CQuKCableSingleEditWindow.h"
#include "CQuKGroupEditController.h"
#include "CQuKMainWindow.h"
#include "CQuKMyTableView.h"
#include "CQuKSystemController.h"
#include "CQuKSystemSetupWindow.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "SetupProcedures.h"
#include "SystemLevel.h"
#include "ui_CQuKCableDualEditWindow.h"
#include "ui_CQuKCableSingleEditWindow.h"
#include "ui_CQuKMainWindow.h"
#include "ui_CQuKSystemSetupWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr std::size_t kChannelSlot = 64; // the engine writes at most a channel name slot (31)
constexpr std::size_t kGroupNameSlot = 41; // a group name slot with its NUL

// An emptied buffer holding `text` when it fits with its NUL; false (buffer left empty) when not.
template <std::size_t N>
bool PutText(std::array<char, N>& buffer, const QString& text)
{
    // The limit counts UTF-8 bytes and not characters: with N = 41, a text of 40 bytes fits and
    // one of 41 is refused, and a letter such as "ü" takes two of them.
    buffer.fill('\0');
    const QByteArray bytes = text.toUtf8();
    if (std::size_t(bytes.size()) >= N)
        return false;
    std::memcpy(buffer.data(), bytes.constData(), std::size_t(bytes.size()));
    return true;
}

template <std::size_t N>
QString TextOf(std::array<char, N>& buffer)
{
    // Ends the text inside the buffer even if every byte of it was filled.
    buffer.back() = '\0';
    return QString::fromUtf8(buffer.data());
}

// The matrix row of a channel type: normal row 0, LFE row 1, not in use row 2.
int RowOfType(char type) { return type == 1 ? 0 : type == 2 ? 1 : 2; }

int SelectedRow(const QAbstractItemView* table)
{
    return table != nullptr ? CQuKSystemSetupWindow::selectedRow(table) : -1;
}

int RowCount(const QAbstractItemView* table)
{
    return table != nullptr && table->model() != nullptr ? table->model()->rowCount() : 0;
}

void CheckRadio(QButtonGroup* matrix, int row)
{
    // A row without a button is passed over. setChecked does not raise idClicked, so filling an
    // editor does not send the channel type back to the engine.
    if (QAbstractButton* button = matrix->button(row))
        button->setChecked(true);
}

// Runs the cable and group edits. An action reads what it needs from the widgets on the GUI
// thread, hands the engine calls to job() and shows the outcome in the second function given to
// job(). Between opening an editor and its OK or Cancel the object remembers what is being edited:
// m_cable and m_twoChannelEditor for cables, m_group, m_sToSelect, m_pChar and the flags for
// groups. Engine numbers of cables and groups start at 1 and table rows at 0, hence the many "row
// + 1".
class CableGroupEditor : public QObject {
public:
    CableGroupEditor(CQuKSystemController* controller, CQuKSystemSetupWindow* window);

    // ---- Cables ----
    void addCable();
    void editCable();
    void deleteCable();
    void saveEditCable();
    void cancelEditCable();
    // The editor's Cancel button or close box (not while a job of this editor is under way).
    void cancelCableClicked()
    {
        // The test is here and not in cancelEditCable, which the save question also calls
        // directly.
        if (m_jobs == 0)
            cancelEditCable();
    }
    void asksaveForCable();
    void lfeLeftRadioSelect(int row);
    void lfeRightRadioSelect(int row);
    void lfeDualWireRadioSelect(int row);
    void storeCable();
    void removeCable(int row);

    // ---- Groups ----
    void addGroup();
    void copyGroup();
    void editGroup();
    void deleteGroup();
    void saveGroup();
    void cancelEditGroup();
    void cancelGroupClicked()
    {
        if (m_jobs == 0)
            cancelEditGroup();
    }
    void storeGroupName();

private:
    struct CableShown {
        bool refused = false; // a 13th cable
        bool twoChannels = false;
        QString a, b;
        // Type 1 is normal and 2 is LFE; other values are shown as not in use in the two-channel
        // editor.
        char typeA = 0, typeB = 0;
        int cable = 0;
    };
    // Runs `work` on the EngineWorker, then `then` here on the GUI thread (unless this editor has
    // gone). Further clicks wait until `then` has run.
    void job(std::function<void()> work, std::function<void()> then);
    // A job under way or an editor open: the setup window's actions wait (one edit at a time).
    bool busy() const;
    QWidget* setupWindow() const;
    QAbstractItemView* cableTable() const;
    QAbstractItemView* groupTable() const;
    QAbstractItemView* loudspeakerTable() const;

    static void readCableForEditor(CableShown& shown);
    void sendChannelType(bool left, char type);
    std::pair<QString, QString> fieldNames() const;
    void showCableEditor(const CableShown& shown);
    QWidget* openCableEditor() const;
    void closeCableEditors();
    void restoreCableNames(const QString& a, const QString& b);

    void showGroupEditor(int mode, int group);
    void storeGroup();
    void clearGroupFlags();
    // Update_Groups_LastExpanded without changing the active group.
    void updateOutlineKeepingActive();

    // Guarded, because a job's result or an alert's answer can arrive after the controller or the
    // window has gone.
    QPointer<CQuKSystemController> m_controller;
    QPointer<CQuKSystemSetupWindow> m_window;
    std::unique_ptr<CQuKCableSingleEditWindow> m_pCableSingleEditWindow; // two channels a cable
    std::unique_ptr<CQuKCableDualEditWindow> m_pCableDualEditWindow; // one channel a cable
    std::unique_ptr<CQuKGroupEditController> m_pGroupController;
    // Which cable editor was filled last; openCableEditor, fieldNames and restoreCableNames go by
    // it.
    bool m_twoChannelEditor = false;
    // Jobs posted whose result has not yet come back. It is changed on the GUI thread only, so it
    // needs no lock.
    int m_jobs = 0;

    // The table row, counted from 0, to select once the group is stored: the row edited, or the
    // row count before an add or a copy, which is the index of the new last row.
    int m_sToSelect = 0;
    // The cable and the group being edited: each job makes them the engine's current ones again,
    // as other windows' engine work may have changed those in between.
    int m_cable = 0;
    int m_group = 0;
    std::array<char, kGroupNameSlot> m_pChar{}; // the edited group's name before the edit
    // cancelEditGroup picks its way of undoing by the add and copy flags; with both false the edit
    // was of an existing group. clearGroupFlags must run at the end of an edit, or the next Cancel
    // would undo the wrong kind.
    bool m_pAddGroupFlag = false, m_pCopyGroupFlag = false, m_bGroupCopyFlag = false, m_bEditGroupCancel = false;
};

// The setup window becomes the parent and so deletes this object, while the three editors are
// owned by the unique_ptr members. Both arguments must be non-null, as they are used at once.
CableGroupEditor::CableGroupEditor(CQuKSystemController* controller, CQuKSystemSetupWindow* window)
    : QObject(window)
    , m_controller(controller)
    , m_window(window)
    , m_pCableSingleEditWindow(std::make_unique<CQuKCableSingleEditWindow>())
    , m_pCableDualEditWindow(std::make_unique<CQuKCableDualEditWindow>())
    , m_pGroupController(std::make_unique<CQuKGroupEditController>())
{
    Ui::CQuKSystemSetupWindow* ui = window->ui();
    window->connectAction(ui->m_pAddCableButton, [this] { addCable(); });
    window->connectAction(ui->m_pEditCableButton, [this] { editCable(); });
    window->connectAction(ui->m_pDeleteCableButton, [this] { deleteCable(); });
    window->connectAction(ui->m_pAddGroupButton, [this] { addGroup(); });
    window->connectAction(ui->m_pCopyGroupButton, [this] { copyGroup(); });
    window->connectAction(ui->m_pEditGroupButton, [this] { editGroup(); });
    window->connectAction(ui->m_pDeleteGroupButton, [this] { deleteGroup(); });
    // A double click does not pass through the buttons, so here the checks inside editCable and
    // editGroup (busy, a selected row) decide.
    connect(ui->m_pCableTableView, &QAbstractItemView::doubleClicked, this, &CableGroupEditor::editCable);
    connect(ui->m_pGroupTableView, &QAbstractItemView::doubleClicked, this, &CableGroupEditor::editGroup);

    Ui::CQuKCableSingleEditWindow* single = m_pCableSingleEditWindow->ui();
    connect(single->m_pSingleOKButton, &QPushButton::clicked, this, &CableGroupEditor::saveEditCable);
    connect(single->m_pSingleCancelButton, &QPushButton::clicked, this, &CableGroupEditor::cancelCableClicked);
    // A request to close the editor is treated as Cancel, so that the engine is taken out of its
    // edit as well.
    connect(m_pCableSingleEditWindow.get(), &KvtControllerWindow::closeRequested, this,
            &CableGroupEditor::cancelCableClicked);
    // idClicked comes from the user's clicks only, so each one is a choice to pass on to the
    // engine.
    connect(m_pCableSingleEditWindow->typeA(), &QButtonGroup::idClicked, this, &CableGroupEditor::lfeLeftRadioSelect);
    connect(m_pCableSingleEditWindow->typeB(), &QButtonGroup::idClicked, this, &CableGroupEditor::lfeRightRadioSelect);
    Ui::CQuKCableDualEditWindow* dual = m_pCableDualEditWindow->ui();
    connect(dual->m_pDualOKButton, &QPushButton::clicked, this, &CableGroupEditor::saveEditCable);
    connect(dual->m_pDualCancelButton, &QPushButton::clicked, this, &CableGroupEditor::cancelCableClicked);
    connect(m_pCableDualEditWindow.get(), &KvtControllerWindow::closeRequested, this,
            &CableGroupEditor::cancelCableClicked);
    connect(m_pCableDualEditWindow->type(), &QButtonGroup::idClicked, this, &CableGroupEditor::lfeDualWireRadioSelect);

    connect(m_pGroupController.get(), &CQuKGroupEditController::okClicked, this, &CableGroupEditor::saveGroup);
    connect(m_pGroupController.get(), &CQuKGroupEditController::cancelClicked, this,
            &CableGroupEditor::cancelGroupClicked);
    connect(m_pGroupController.get(), &CQuKGroupEditController::closeRequested, this,
            &CableGroupEditor::cancelGroupClicked);

    // The controller gets bare pointers; ownership stays with this object.
    controller->setCableGroupEditors(m_pCableSingleEditWindow.get(), m_pCableDualEditWindow.get(),
                                     m_pGroupController->window());
}

// Two stages: `work` runs on the worker thread and may use only what it captured, never widgets or
// members of this object; `then` runs on the GUI thread and may use both. Results pass between
// them through a shared_ptr that `work` fills and `then` reads, in that order, so no lock is
// needed.
void CableGroupEditor::job(std::function<void()> work, std::function<void()> then)
{
    // Counted before the job is posted, so that busy() already holds when the click handler
    // returns.
    ++m_jobs;
    // The worker only carries this pointer along; it is tested on the GUI thread, where the object
    // lives and is deleted.
    QPointer<CableGroupEditor> self(this);
    EngineWorker::instance().post([self, work = std::move(work), then = std::move(then)]() mutable {
        work();
        PostToGui([self, then = std::move(then)] {
            if (!self)
                return;
            // Counted down before `then`, so that `then` can start a follow-up job: in addGroup
            // the count goes 1, 0, 1 within one call, without a return to the event loop in job()
            // itself. It also comes before the test below, so the count is right even when `then`
            // is skipped.
            --self->m_jobs;
            // An empty `then` is allowed; storeGroup passes one for jobs whose end needs nothing
            // shown.
            if (then && self->m_controller && self->m_window)
                then();
        });
    });
}

bool CableGroupEditor::busy() const
{
    // An open editor counts as well as a job, because the engine stays in that editor's mode
    // between jobs.
    return m_jobs > 0 || m_pCableSingleEditWindow->isVisible() || m_pCableDualEditWindow->isVisible() ||
        m_pGroupController->window()->isVisible();
}

QWidget* CableGroupEditor::setupWindow() const { return m_window.data(); }
QAbstractItemView* CableGroupEditor::cableTable() const
{
    return m_window ? m_window->ui()->m_pCableTableView : nullptr;
}
QAbstractItemView* CableGroupEditor::groupTable() const
{
    return m_window ? m_window->ui()->m_pGroupTableView : nullptr;
}
QAbstractItemView* CableGroupEditor::loudspeakerTable() const
{
    return m_window ? m_window->ui()->m_pLoudspeakerTableView : nullptr;
}

void CableGroupEditor::updateOutlineKeepingActive()
{
    // The former value is put back rather than a fixed true, so that a caller which has already
    // switched the flag off finds it still off.
    const bool was = m_controller->changeActive();
    m_controller->setChangeActive(false);
    m_controller->Update_Groups_LastExpanded();
    m_controller->setChangeActive(was);
}

// ---- Cables ---------------------------------------------------------------------------------------

// After the engine has made the cable to edit current (EngineWorker).
void CableGroupEditor::readCableForEditor(CableShown& shown)
{
    // Runs inside a job and touches no widget: everything the editor needs is copied into `shown`,
    // with the names turned into QString before the buffers go out of scope.
    std::array<char, kChannelSlot> a{}, b{};
    CEngineAPI::DefineAudioCable(a.data(), b.data());
    shown.a = TextOf(a);
    shown.b = TextOf(b);
    shown.twoChannels = CEngineAPI::CheckMode();
    CEngineAPI::GetChannelType(shown.typeA, shown.typeB);
    // The number is asked of the engine and not worked out by the caller, so the same code serves
    // a new cable and an existing one.
    shown.cable = CEngineAPI::GetCurrentCable();
}

void CableGroupEditor::showCableEditor(const CableShown& shown)
{
    // Set before anything else, since later steps of the edit find their fields through it. The
    // cable number is kept for the jobs that save or cancel.
    m_twoChannelEditor = shown.twoChannels;
    m_cable = shown.cable;
    const QString title = qtTrId("Cable_Box").arg(shown.cable);
    QWidget* editor = nullptr;
    if (shown.twoChannels) {
        Ui::CQuKCableSingleEditWindow* ui = m_pCableSingleEditWindow->ui();
        ui->m_pSingleModeChannelAField->setText(shown.a);
        ui->m_pSingleModeChannelBField->setText(shown.b);
        CheckRadio(m_pCableSingleEditWindow->typeA(), RowOfType(shown.typeA));
        CheckRadio(m_pCableSingleEditWindow->typeB(), RowOfType(shown.typeB));
        ui->m_pSingleCableBox->setTitle(title);
        editor = m_pCableSingleEditWindow.get();
    } else {
        Ui::CQuKCableDualEditWindow* ui = m_pCableDualEditWindow->ui();
        ui->m_pDualModeField->setText(shown.a);
        // The one-channel matrix has the rows normal and LFE.
        CheckRadio(m_pCableDualEditWindow->type(), shown.typeA == 2 ? 1 : 0);
        ui->m_pDualCableBox->setTitle(title);
        editor = m_pCableDualEditWindow.get();
    }
    m_controller->setWindow(editor);
    editor->adjustSize();
    editor->show();
    editor->raise();
    editor->activateWindow();
}

QWidget* CableGroupEditor::openCableEditor() const
{
    return m_twoChannelEditor ? static_cast<QWidget*>(m_pCableSingleEditWindow.get())
                              : static_cast<QWidget*>(m_pCableDualEditWindow.get());
}

void CableGroupEditor::closeCableEditors()
{
    // Both are closed, so this does not depend on which of them was open.
    m_pCableSingleEditWindow->closeNow();
    m_pCableDualEditWindow->closeNow();
}

void CableGroupEditor::addCable()
{
    if (busy())
        return;
    auto shown = std::make_shared<CableShown>();
    job(
        [shown] {
            // The limit is tested in the same job as the add. When it is reached, StartCableAdd is
            // not called, so the engine has no edit to cancel and only the alert follows.
            if (CEngineAPI::MaxCablesAdded()) {
                shown->refused = true;
                return;
            }
            CEngineAPI::StartCableAdd();
            // With 5 cables, the fifth is made current before AddNewCable; readCableForEditor then
            // learns the new cable's number from the engine.
            CEngineAPI::SetCurrentCable(CEngineAPI::CableTotal());
            CEngineAPI::AddNewCable();
            readCableForEditor(*shown);
        },
        [this, shown] {
            if (shown->refused) {
                ShowAlertSheet(setupWindow(), {"Information_String", "CablesCannotBeAdded", "OK_String"});
                return;
            }
            showCableEditor(*shown);
            // Reached only when the cable was added; a refused add leaves the bypass alone.
            KvtByPassEqOff(m_controller);
        });
}

void CableGroupEditor::editCable()
{
    if (busy())
        return;
    // The row is read now and captured by value, because the selection may change before the
    // worker gets to the job.
    const int row = SelectedRow(cableTable());
    if (row < 0)
        return;
    KvtByPassEqOff(m_controller);
    auto shown = std::make_shared<CableShown>();
    job(
        [shown, row] {
            // The edit mode is entered first, then row 0 becomes cable 1, row 1 cable 2 and so on;
            // only after that are the names and types read.
            CEngineAPI::StartCableEdit();
            CEngineAPI::SetCurrentCable(row + 1);
            readCableForEditor(*shown);
        },
        [this, shown] { showCableEditor(*shown); });
}

// A channel type chosen in a matrix. The engine stores it; a subwoofer on that cable whose input
// cannot take an LFE channel is only told of.
void CableGroupEditor::sendChannelType(bool left, char type)
{
    // The type goes to the engine at the click and not at OK, so undoing it is left to the
    // engine's own cancel. While this job is under way OK and Cancel do nothing, as both test
    // m_jobs. A true result means the alert is due.
    auto refusedByInput = std::make_shared<bool>(false);
    job(
        [left, type, refusedByInput] {
            *refusedByInput = left ? CEngineAPI::ChangeLeftType(type) : CEngineAPI::ChangeRightType(type);
        },
        [this, refusedByInput] {
            if (*refusedByInput)
                ShowAlertSheet(openCableEditor(), {"Information_String", "ConnectedButNotLFESystemSetup", "OK_String"});
        });
}

// Undoes RowOfType: row 0 gives type 1, row 1 gives 2 and row 2 gives 0.
void CableGroupEditor::lfeLeftRadioSelect(int row) { sendChannelType(true, char(row == 2 ? 0 : row + 1)); }
void CableGroupEditor::lfeRightRadioSelect(int row) { sendChannelType(false, char(row == 2 ? 0 : row + 1)); }
// One channel has no "not in use" row: rows 0 and 1 give types 1 and 2. It is sent as the left
// type, that channel being the cable's A.
void CableGroupEditor::lfeDualWireRadioSelect(int row) { sendChannelType(true, char(row + 1)); }

// The names in the editor's fields: A and B, or the one channel's (B empty).
std::pair<QString, QString> CableGroupEditor::fieldNames() const
{
    if (m_twoChannelEditor) {
        Ui::CQuKCableSingleEditWindow* ui = m_pCableSingleEditWindow->ui();
        return {ui->m_pSingleModeChannelAField->text(), ui->m_pSingleModeChannelBField->text()};
    }
    return {m_pCableDualEditWindow->ui()->m_pDualModeField->text(), QString()};
}

void CableGroupEditor::restoreCableNames(const QString& a, const QString& b)
{
    // Writes to the same fields that fieldNames reads, so the two must change together.
    if (m_twoChannelEditor) {
        m_pCableSingleEditWindow->ui()->m_pSingleModeChannelAField->setText(a);
        m_pCableSingleEditWindow->ui()->m_pSingleModeChannelBField->setText(b);
    } else {
        m_pCableDualEditWindow->ui()->m_pDualModeField->setText(a);
    }
}

// OK leads through up to three steps: the names are checked in a job, then the user is asked
// whether to save, and then storeCable writes the names. Nothing is stored here. The question
// comes at once when the names are free, after an alert when A and B are equal, and not at all
// when a name is in use.
void CableGroupEditor::saveEditCable()
{
    if (m_jobs > 0)
        return;
    // Read here because widgets belong to the GUI thread. The bindings are copied by name in the
    // capture below, as structured bindings cannot be captured directly in C++17.
    const auto [a, b] = fieldNames();
    const bool two = m_twoChannelEditor;
    // Only a two-channel cable can have equal names; with one channel, B is always the empty
    // string from fieldNames.
    const bool equal = two && a == b;
    struct Checked {
        bool used = false;
        QString storedA, storedB;
    };
    auto checked = std::make_shared<Checked>();
    job(
        [cable = m_cable, a = a, b = b, two, equal, checked] {
            // Made current again first, because the names read further down are those of the
            // current cable.
            CEngineAPI::SetCurrentCable(cable);
            std::array<char, kChannelSlot> na{}, nb{};
            if (!equal) {
                // A name over the slot is refused by the field; one that still does not fit
                // counts as used (it cannot be stored as typed).
                const bool fitsA = PutText(na, a);
                // A name that does not fit is marked without asking the engine, since the buffer
                // is then empty and would test the wrong name.
                checked->used = !fitsA || CEngineAPI::CheckDoubleName(na.data());
                // B is looked at only if A passed. With A free and B taken, `used` ends up true
                // and both fields go back to the stored names, A included.
                if (two && !checked->used) {
                    const bool fitsB = PutText(nb, b);
                    checked->used = !fitsB || CEngineAPI::CheckDoubleName(nb.data());
                }
            }
            if (equal || checked->used) {
                // The buffers may still hold what was typed; they are emptied before the engine
                // writes the stored names into them.
                na.fill('\0');
                nb.fill('\0');
                CEngineAPI::GetChannelNames(na.data(), nb.data());
                checked->storedA = TextOf(na);
                checked->storedB = TextOf(nb);
            }
        },
        [this, equal, checked] {
            QWidget* editor = openCableEditor();
            if (equal || checked->used) {
                restoreCableNames(checked->storedA, checked->storedB);
                QPointer<CableGroupEditor> self(this);
                // Equal names: the stored names are back, and the save is asked for still.
                ShowAlertSheet(editor, {"Warning_String", "NameIgnoredAlert", "OK_String"}, [self, equal](int) {
                    // With a name in use the editor just stays open for another try; with equal
                    // names the question follows, and saving then stores the names put back above.
                    if (self && equal)
                        self->asksaveForCable();
                });
                return;
            }
            asksaveForCable();
        });
}

void CableGroupEditor::asksaveForCable()
{
    // Answer 1 stores and 0 cancels the whole edit. Another answer does neither, so the editor
    // stays open with its fields as they are.
    QPointer<CableGroupEditor> self(this);
    ShowAlertSheet(openCableEditor(), {"KVT", "SaveNewAudioCable", "OK_String", "Don't_Save_String", "Cancel_String"},
                   [self](int answer) {
                       // The answer arrives later, so the object, the controller and the window
                       // are tested again; job() made its own test before the sheet was shown.
                       if (!self || !self->m_controller || !self->m_window)
                           return;
                       if (answer == 0)
                           self->cancelEditCable();
                       else if (answer == 1)
                           self->storeCable();
                   });
}

void CableGroupEditor::storeCable()
{
    // The fields are read anew: after an alert they hold the stored names and not those that were
    // checked.
    const auto [a, b] = fieldNames();
    job(
        [cable = m_cable, a = a, b = b] {
            CEngineAPI::SetCurrentCable(cable);
            std::array<char, kChannelSlot> na{}, nb{};
            PutText(na, a);
            // For a one-channel cable b is empty, and so is the buffer handed over for B.
            PutText(nb, b);
            CEngineAPI::SetChannelNames(na.data(), nb.data());
        },
        [this] {
            // The setup is stored only after the job has written the names. The tables are then
            // filled again, and the selection handlers are called after them so that they work on
            // the new contents.
            KvtStoreSetup(m_controller);
            m_controller->AddCables();
            updateOutlineKeepingActive();
            m_controller->AddLoudspeakers();
            m_controller->tableViewSelectionDidChangeGroup();
            // With no loudspeakers there is no row for the handler to work on.
            if (RowCount(loudspeakerTable()) > 0)
                m_controller->tableViewSelectionDidChange();
            KvtReturnToSetupWindow(m_controller);
            closeCableEditors();
        });
}

void CableGroupEditor::cancelEditCable()
{
    job(
        [cable = m_cable] {
            // The engine cancels whichever cable is current, so the edited one has to be made
            // current first.
            CEngineAPI::SetCurrentCable(cable);
            CEngineAPI::CancelCableDefinition();
        },
        [this] {
            KvtReturnToSetupWindow(m_controller);
            closeCableEditors();
        });
}

// Three steps: a job asks whether the cable is in use, the user confirms, and removeCable does the
// work. Asking the engine first spares the user a confirmation that would end in a refusal.
void CableGroupEditor::deleteCable()
{
    if (busy())
        return;
    const int row = SelectedRow(cableTable());
    if (row < 0)
        return;
    auto inUse = std::make_shared<bool>(false);
    job([row, inUse] { *inUse = CEngineAPI::CableInUse(unsigned(row + 1)); },
        [this, row, inUse] {
            if (*inUse) {
                ShowAlertSheet(setupWindow(), {"Information_String", "CannotDeleteCableInUse", "OK_String"});
                return;
            }
            QPointer<CableGroupEditor> self(this);
            ShowAlertSheet(setupWindow(),
                           {"Confirm_String", "DeleteAudioCableWarning", "OK_String", nullptr, "Cancel_String"},
                           [self, row](int answer) {
                               // The row was captured before the sheet came up, so the cable
                               // removed is the one selected at the click.
                               if (self && answer == 1)
                                   self->removeCable(row);
                           });
        });
}

void CableGroupEditor::removeCable(int row)
{
    // The engine keeps a cable that a loudspeaker uses without a word: only a lower count tells
    // that it went.
    auto removed = std::make_shared<bool>(false);
    // The use is judged again here, because loudspeakers may have changed since deleteCable asked.
    // Going from 6 cables to 5 means removed; 6 before and after means kept, and the same alert as
    // in deleteCable is shown.
    job(
        [row, removed] {
            // Counted in the same job as the removal, so the two totals differ by this call's
            // doing.
            const int before = CEngineAPI::CableTotal();
            CEngineAPI::ReOrganizeCables(unsigned(row + 1));
            *removed = CEngineAPI::CableTotal() < before;
        },
        [this, removed] {
            if (!*removed) {
                ShowAlertSheet(setupWindow(), {"Information_String", "CannotDeleteCableInUse", "OK_String"});
                return;
            }
            // Reached only after a real removal, so a refusal leaves the stored setup and the
            // tables untouched.
            KvtStoreSetup(m_controller);
            m_controller->AddCables();
            m_controller->Update_Groups_LastExpanded();
        });
}

// ---- Groups ---------------------------------------------------------------------------------------

void CableGroupEditor::showGroupEditor(int mode, int group)
{
    // Kept for the jobs that store or cancel, which make this group current again before they act.
    m_group = group;
    m_pGroupController->setupWindow(mode, group);
    KvtControllerWindow* editor = m_pGroupController->window();
    m_controller->setWindow(editor);
    editor->show();
    editor->raise();
    editor->activateWindow();
}

void CableGroupEditor::addGroup()
{
    if (busy())
        return;
    // With 3 groups in rows 0 to 2, this is 3: the row the new group will have once the table is
    // filled again.
    m_sToSelect = RowCount(groupTable());
    auto allowed = std::make_shared<bool>(false);
    // The check and the add are separate jobs because KvtByPassEqOff is called between them on the
    // GUI thread, and only when the add is allowed.
    job([allowed] { *allowed = CEngineAPI::MoreGroupsAllowed(); },
        [this, allowed] {
            if (!*allowed)
                return;
            KvtByPassEqOff(m_controller);
            auto group = std::make_shared<int>(0);
            job(
                [group] {
                    CEngineAPI::StartGroupAdd();
                    CEngineAPI::SetCurrentGroup(CEngineAPI::GetNumberOfGroups());
                    CEngineAPI::AddCurrentGroup();
                    // Group numbers start at 1, so a current group of 0 is replaced before it is
                    // used as the count and shown in the editor.
                    if (CEngineAPI::GetCurrentGroup() == 0)
                        CEngineAPI::SetCurrentGroup(1);
                    // The count takes the new group in before its tree is built, so that the
                    // editor shows its number among the groups.
                    CEngineAPI::SetNumberOfGroups(CEngineAPI::GetCurrentGroup());
                    *group = CEngineAPI::GetCurrentGroup();
                },
                [this, group] {
                    showGroupEditor(CQuKGroupEditController::NewGroup, *group);
                    // Tells cancelEditGroup to delete this group again. It is set in the same GUI
                    // step that shows the editor, so a click on Cancel cannot come before it.
                    m_pAddGroupFlag = true;
                });
        });
}

void CableGroupEditor::copyGroup()
{
    if (busy())
        return;
    const int count = RowCount(groupTable());
    const int row = SelectedRow(groupTable());
    // The copy goes behind the last group, so with 4 groups it will be in row 4.
    m_sToSelect = count;
    if (count < 1 || row < 0)
        return;
    auto allowed = std::make_shared<bool>(false);
    job([allowed] { *allowed = CEngineAPI::MoreGroupsAllowed(); },
        [this, count, row, allowed] {
            if (!*allowed)
                return;
            // Set only once the engine allows another group; an earlier return must not leave it
            // on, as the next Cancel would then be taken for a copy's.
            m_pCopyGroupFlag = true;
            KvtByPassEqOff(m_controller);
            job(
                [count, row] {
                    CEngineAPI::StartGroupCopy();
                    // Example with 4 groups and row 1 selected: the count becomes 5, DefineGroup
                    // gets 1 and group 5 becomes current. DefineGroup takes the table row as it
                    // is, while SetCurrentGroup takes the number from 1. The count is raised
                    // before the new group is used.
                    CEngineAPI::SetNumberOfGroups(count + 1);
                    CEngineAPI::DefineGroup(row); // the copy takes the selected group's members
                    CEngineAPI::SetCurrentGroup(count + 1);
                },
                [this, count] {
                    showGroupEditor(CQuKGroupEditController::CopyGroup, count + 1);
                    m_bGroupCopyFlag = true;
                });
        });
}

void CableGroupEditor::editGroup()
{
    if (busy())
        return;
    const int row = SelectedRow(groupTable());
    if (row < 0)
        return;
    // An edited group keeps its place in the table, so its own row is selected again after saving.
    m_sToSelect = row;
    auto name = std::make_shared<std::array<char, kGroupNameSlot>>();
    job(
        [row, name] {
            CEngineAPI::StartGroupEdit();
            CEngineAPI::SetCurrentGroup(row + 1);
            // Done before the editor opens, so that RestoreGroupDataForCancel has the state from
            // before the edit to go back to. It works on the current group, hence after
            // SetCurrentGroup.
            CEngineAPI::StoreGroupDataForCancel();
            name->fill('\0'); // read as a prefix by the engine: empty
            CEngineAPI::GetGroupName(name->data());
            name->back() = '\0';
        },
        [this, name, row] {
            // Copied to the member on the GUI thread; cancelEditGroup passes it back to the engine
            // with the restore.
            m_pChar = *name;
            KvtByPassEqOff(m_controller);
            showGroupEditor(CQuKGroupEditController::EditGroup, row + 1);
        });
}

void CableGroupEditor::saveGroup()
{
    if (m_jobs > 0)
        return;
    // The answers have the same meaning as in asksaveForCable: 1 stores, 0 cancels the edit, and
    // another one leaves the editor open.
    QPointer<CableGroupEditor> self(this);
    ShowAlertSheet(m_pGroupController->window(),
                   {"KVT", "SaveNewGroup", "OK_String", "Don't_Save_String", "Cancel_String"}, [self](int answer) {
                       if (!self || !self->m_controller || !self->m_window)
                           return;
                       if (answer == 0)
                           self->cancelEditGroup();
                       else if (answer == 1)
                           self->storeGroupName();
                   });
}

// First half of saving: gives the group its name and finds out whether the engine took it.
// storeGroup follows in either case, directly or after the alert, because the other changes to the
// group are to be saved even if its name is not.
void CableGroupEditor::storeGroupName()
{
    const QString name = m_pGroupController->getName();
    auto refused = std::make_shared<bool>(false);
    job(
        [group = m_group, name, refused] {
            CEngineAPI::SetCurrentGroup(group);
            // An empty field does not count as a refusal: no name is sent and the group keeps the
            // one it has.
            if (!name.isEmpty()) {
                // The engine writes the name it keeps back into the buffer: a copy of our own.
                std::array<char, kGroupNameSlot> buffer{};
                if (!PutText(buffer, name)) {
                    *refused = true;
                } else {
                    CEngineAPI::StoreGroupName(buffer.data());
                    std::array<char, kGroupNameSlot> kept{};
                    // StoreGroupName's outcome is judged by reading the name back: if "Stage" was
                    // typed and the engine still answers "Hall", the name was refused.
                    CEngineAPI::GetGroupName(kept.data());
                    *refused = TextOf(kept) != name;
                }
            }
            // Runs whether or not the name was taken, since the group is stored in both cases.
            CEngineAPI::SetSaveCopy();
        },
        [this, refused] {
            if (!*refused) {
                storeGroup();
                return;
            }
            // Another group has that name: the group keeps its own, which is what is stored.
            QPointer<CableGroupEditor> self(this);
            ShowAlertSheet(m_pGroupController->window(), {"Warning_String", "NameIgnoredAlert", "OK_String"},
                           [self](int) {
                               // The answer itself does not matter, as the sheet only informs.
                               if (self && self->m_controller && self->m_window)
                                   self->storeGroup();
                           });
        });
}

// Second half of saving, on the GUI thread: stores the setup, refills the tables, makes the group
// active, closes the editor and sends the dim state and level to the engine again.
void CableGroupEditor::storeGroup()
{
    KvtStoreSetup(m_controller);
    // Copied for the callback, since the member belongs to whichever edit is current when the
    // callback runs.
    const int select = m_sToSelect;
    QPointer<CableGroupEditor> self(this);
    m_controller->AddGroups([self, select] {
        if (!self || !self->m_controller || !self->m_window)
            return;
        self->updateOutlineKeepingActive();
        // The edited group becomes the active one, and only by this call.
        const bool was = self->m_controller->changeActive();
        // Selecting the row below can set off the selection handling; with the flag off, that does
        // not change the active group a second time.
        self->m_controller->setChangeActive(false);
        // Row 3 is group 4. The call goes through a job like the other engine calls, and nothing
        // waits for its end.
        self->job([select] { CEngineAPI::SetActiveGroup(select + 1); }, {});
        CQuKSystemSetupWindow::selectRow(self->m_window->ui()->m_pGroupTableView, select);
        self->m_controller->setChangeActive(was);
    });
    KvtReturnToSetupWindow(m_controller);
    m_pGroupController->window()->closeNow();
    m_controller->AddLoudspeakers();
    m_controller->tableViewSelectionDidChange();
    // Button and level are read here, before the job, because the worker must not touch the GUI's
    // objects.
    const bool dim = m_controller->getMainWindow()->ui()->m_pDimButton->isChecked();
    const int level = m_controller->level()->position();
    job([dim, level] { CEngineAPI::DimVolume(dim, level); }, {});
    // The edit is over; from here on a Cancel must not find the flags of this one.
    clearGroupFlags();
}

void CableGroupEditor::cancelEditGroup()
{
    // The state is copied on the GUI thread for the worker. The lambda is mutable because the
    // restore is given a pointer into its own copy of the name, which a const capture would not
    // allow.
    const bool copy = m_pCopyGroupFlag;
    const bool add = m_pAddGroupFlag;
    std::array<char, kGroupNameSlot> name = m_pChar;
    job(
        [group = m_group, copy, add, name]() mutable {
            // Each of the three ways below acts for the edited group, so it is made current first.
            CEngineAPI::SetCurrentGroup(group);
            if (copy) {
                CEngineAPI::CancelGroupCopy();
                CEngineAPI::StartGroupEdit();
            } else if (add) {
                CEngineAPI::DeleteGroup(group); // the slot past the last: the added group
            } else {
                CEngineAPI::RestoreGroupDataForCancel(name.data());
            }
        },
        [this] {
            // Nothing is stored on this path. The selection and the loudspeaker table are
            // refreshed, because they may show the state from during the edit.
            KvtReturnToSetupWindow(m_controller);
            m_pGroupController->window()->closeNow();
            clearGroupFlags();
            m_controller->tableViewSelectionDidChangeGroup();
            m_controller->AddLoudspeakers();
            m_controller->tableViewSelectionDidChange();
        });
}

void CableGroupEditor::deleteGroup()
{
    if (busy())
        return;
    const int count = RowCount(groupTable());
    const int row = SelectedRow(groupTable());
    // Tested before the selection, so the alert about the last group appears even with no row
    // selected.
    if (count < 2) {
        ShowAlertSheet(setupWindow(), {"Information_String", "AtleastOneGroup", "OK_String"});
        updateOutlineKeepingActive();
        return;
    }
    if (row < 0)
        return;
    QPointer<CableGroupEditor> self(this);
    ShowAlertSheet(setupWindow(), {"Confirm_String", "SureDeleteThisGroup", "OK_String", nullptr, "Cancel_String"},
                   [self, row](int answer) {
                       if (!self || !self->m_controller || !self->m_window)
                           return;
                       if (answer != 1) {
                           // Not confirmed: only the outline is refreshed, and the active group
                           // stays.
                           self->updateOutlineKeepingActive();
                           return;
                       }
                       // DeleteGroup gets the row as it is, counted from 0, and the setup is
                       // stored only once the job is done.
                       self->job([row] { CEngineAPI::DeleteGroup(row); },
                                 [self, row] {
                                     KvtStoreSetup(self->m_controller);
                                     self->m_controller->AddGroups([self, row] {
                                         if (!self || !self->m_controller || !self->m_window)
                                             return;
                                         // The row above the deleted one, or the new first row.
                                         QTableView* table = self->m_window->ui()->m_pGroupTableView;
                                         // After deleting row 2 of 4, row 1 is selected; after
                                         // deleting row 0, max(-1, 0) gives row 0. The upper bound
                                         // keeps the row inside the refilled table, and for an
                                         // empty one it gives -1, which selectRow takes as no
                                         // selection.
                                         CQuKSystemSetupWindow::selectRow(
                                             table, std::min(std::max(row - 1, 0), RowCount(table) - 1));
                                         self->m_controller->tableViewSelectionDidChangeGroup();
                                         self->updateOutlineKeepingActive();
                                     });
                                 });
                   });
}

void CableGroupEditor::clearGroupFlags()
{
    m_pAddGroupFlag = m_pCopyGroupFlag = m_bGroupCopyFlag = m_bEditGroupCancel = false;
}

} // namespace

void KvtConnectCableGroupEditing(CQuKSystemController* controller, CQuKSystemSetupWindow* window)
{
    if (controller == nullptr || window == nullptr)
        return;
    // Not a leak: the constructor makes the window its parent, which deletes it. Each call makes a
    // new set of editors and connects the buttons again, so this is called once for a window.
    new CableGroupEditor(controller, window);
}
