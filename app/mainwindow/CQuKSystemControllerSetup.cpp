// The system controller's setup-window mode: opening and closing the system setup window, its
// three tables and their selection handlers, the group drag, the bypass-EQ button, the video
// delay, and the procedures the window's editors share.
//
// The tables are filled on the GUI thread from what EngineWorker jobs read; the GUI thread never
// waits for the engine. The loudspeaker rows come first (their store switches "-"), the switches
// follow in one job that reads them one loudspeaker at a time and hands each answer over as it
// comes, matched to its row by serial. A fill asked for later drops what an older one still
// delivers.
#include "CQuKSystemController.h"

#include "AcousticEditor.h"
#include "AlertSheet.h"
#include "CEngineAPI.h"
#include "CQuKMainController.h"
#include "CQuKMainWindow.h"
#include "CQuKNode.h"
#include "CQuKOutlineView.h"
#include "CQuKSystemSetupWindow.h"
#include "CQuKdBDisplayPanel.h"
#include "CableGroupEditing.h"
#include "EngineWorker.h"
#include "GroupOutlineModel.h"
#include "GuiInbox.h"
#include "InputAndRemoval.h"
#include "KVTTypes.h"
#include "PasswordGate.h"
#include "Registry.h"
#include "SetupProcedures.h"
#include "SetupReportDisplay.h"
#include "SetupTables.h"
#include "SystemLevel.h"
#include "WindowPlacement.h"
#include "WorkerJob.h"
#include "ui_CQuKMainWindow.h"
#include "ui_CQuKSystemSetupWindow.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr int kMostRowsOfAKind = 100; // subwoofer rows, and monitor rows, the table lists
constexpr int kMostCables = 12;
constexpr int kMostGroups = 32;
constexpr int kMostWalkSteps = 256; // a walk that never ends cannot hold the worker
constexpr int kSetupWindowShift = 100; // the setup window sits this far right of the centre
constexpr int kVideoDelayMax = 127;
constexpr char kGroupPrefix[] = "Group ";
constexpr char kNoChannel[] = "none";

QString EngineText(char* buffer, size_t size)
{
    buffer[size - 1] = '\0';
    return QString::fromUtf8(buffer, qsizetype(std::strlen(buffer)));
}

// The serial of a label "name, model, serial": its last blank-separated word (0 without one).
unsigned SerialOfLabel(const QString& label)
{
    const QString last = label.section(QLatin1Char(' '), -1, -1, QString::SectionSkipEmpty);
    bool ok = false;
    const unsigned serial = last.toUInt(&ok);
    return ok ? serial : 0;
}

// A video delay typed into the field: a whole number of 0 to 127 ms, blanks around it allowed.
std::optional<int> TypedVideoDelay(const QString& text)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*(\\d{1,3})\\s*$"));
    const QRegularExpressionMatch match = wholeNumber.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int ms = match.captured(1).toInt();
    if (ms < 0 || ms > kVideoDelayMax)
        return std::nullopt;
    return ms;
}

} // namespace

// ---- The window and its wiring ------------------------------------------------------------------

void CQuKSystemController::makeSetupWindow()
{
    m_setupWindow = std::make_unique<CQuKSystemSetupWindow>();
    m_pSystemSetupWindow = m_setupWindow.get();
    CQuKSystemSetupWindow* window = m_setupWindow.get();
    Ui::CQuKSystemSetupWindow* ui = window->ui();

    // The tables and the panel keep the level's keys and the scroll wheel.
    KvtLevelControl* level = m_pMainWindow->levelControl();
    ui->m_pCableTableView->setSlider(level);
    ui->m_pGroupTableView->setSlider(level);
    ui->m_pLoudspeakerTableView->setSlider(level);
    ui->m_pSystemSetupDrawer->setSlider(level);

    connect(ui->m_pLoudspeakerTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    connect(ui->m_pGroupTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChangeGroup(); });
    connect(ui->m_pCableTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChangeCable(); });
    connect(ui->m_pLoudspeakerTableView, &QAbstractItemView::doubleClicked, this,
            &CQuKSystemController::selectActionForDoubleClick);
    connect(window->groupModel(), &SetupGroupModel::groupDropped, this, &CQuKSystemController::groupDropped);
    connect(window->groupModel(), &SetupGroupModel::foreignDrop, this,
            [this](int row) { CQuKSystemSetupWindow::selectRow(m_setupWindow->ui()->m_pGroupTableView, row); });
    connect(m_pMainWindow->ui()->m_pSystemSetupButton, &QAbstractButton::clicked, this,
            &CQuKSystemController::systemSetup);
    connect(ui->m_pbyPassEqButton, &QAbstractButton::clicked, this, &CQuKSystemController::clickByPassEq);
    connect(ui->m_pBackToMainFromSetupButton, &QAbstractButton::clicked, this,
            &CQuKSystemController::backToMainFromSetup);
    connect(window, &KvtControllerWindow::closeRequested, this, &CQuKSystemController::backToMainFromSetup);
    connect(ui->m_pVideoDelay, &QLineEdit::editingFinished, this,
            [this] { videoDelay(m_setupWindow->ui()->m_pVideoDelay); });
    connect(ui->m_pVideoStepper, qOverload<int>(&QSpinBox::valueChanged), this,
            [this] { videoDelay(m_setupWindow->ui()->m_pVideoStepper); });

    // Laid out now, so that opening it costs the GUI thread its first paint only.
    window->ensurePolished();
    window->layout()->activate();

    // The editors connect their own buttons.
    KvtConnectCableGroupEditing(this, window);
    KvtConnectSetupReport(this, window);
    KvtConnectInputAndRemoval(this, window);
    KvtConnectAcousticEditor(this, window);
}

void CQuKSystemController::setupJob(std::function<void()> job, std::function<void()> then)
{
    KvtWorkerJob(this, m_setupJobs, std::move(job), [this, then = std::move(then)] {
        if (then)
            then();
        emit setupStepShown();
    });
}

bool CQuKSystemController::setupSettled() const { return m_setupJobs == 0 && !m_switchesReading; }

int CQuKSystemController::mainLevelPosition() const { return m_pLevel->position(); }

// ---- Opening and closing ------------------------------------------------------------------------

void CQuKSystemController::systemSetup()
{
    if (window() == m_setupWindow.get() && m_setupWindow->isVisible()) {
        m_setupWindow->raise();
        m_setupWindow->activateWindow();
        return;
    }
    if (windowKind(window()) != StatusWindow::Main)
        return; // an editor or another mode is in front
    auto protectedSetup = std::make_shared<bool>(false);
    setupJob([protectedSetup] { *protectedSetup = CEngineAPI::PasswordSet(); },
             [this, protectedSetup] {
                 if (windowKind(window()) != StatusWindow::Main)
                     return;
                 if (!*protectedSetup) {
                     startSystemSetup();
                     return;
                 }
                 // A protected setup's window opens past its password only.
                 QPointer<CQuKSystemController> self(this);
                 if (auto* main = qobject_cast<CQuKMainController*>(GetSharedMainController()))
                     main->askPassword(GateAction::SystemSetup, [self] {
                         if (self)
                             self->startSystemSetup();
                     });
             });
}

void CQuKSystemController::startSystemSetup()
{
    if (window() == m_setupWindow.get() && m_setupWindow->isVisible())
        return;
    Ui::CQuKMainWindow* main = m_pMainWindow->ui();
    // 1. The dB display steps aside; level typing in progress is dropped.
    if (main->m_pOptionaldBValueCheckBox->isChecked())
        m_pLevel->dBDisplayPanel()->hide();
    for (QLineEdit* field :
         {static_cast<QLineEdit*>(main->m_pMainSliderValue), static_cast<QLineEdit*>(main->m_pSlider1Value),
          static_cast<QLineEdit*>(main->m_pSlider2Value), static_cast<QLineEdit*>(main->m_pSlider3Value)})
        field->clearFocus();
    // 3. The main window's fader column with the fader twins of mute-all and bypass.
    const QPoint origin = m_pMainWindow->pos();
    m_pMainWindow->showFaderColumnOnly(true);
    main->m_pBackToMainButton->setVisible(false);
    m_pMainWindow->setFixedSize(205, 580);
    m_pMainWindow->move(origin);
    // 4. - 6. The tables, their first loudspeaker selected, the expanded group selected.
    m_inSetupMode = true;
    m_selectFirstLoudspeaker = true;
    AddGroups([this] { selectSetupGroupFromOutline(); });
    AddCables();
    AddLoudspeakers();
    // 2. Solo and mute of the selected group cleared: queued behind the tables' reads, which it
    // does not change, so that its frames to every loudspeaker do not hold the rows back.
    resetAll(OutlineSender::Controller);
    videoDelay(nullptr); // the engine's delay shown in the field and the stepper
    // 7. The setup window in front with the level controls in its panel; the main window closed.
    if (auto* mainController = qobject_cast<CQuKMainController*>(GetSharedMainController()))
        mainController->attachMenuBar(m_setupWindow.get());
    m_setupWindow->putInPanel(main->m_pFaderColumn);
    m_setupWindow->resize(m_setupWindow->sizeHint().expandedTo(m_setupWindow->size()));
    setWindow(m_setupWindow.get());
    placeSetupWindow();
    m_pMainWindow->closeNow();
    m_setupWindow->show();
    m_setupWindow->raise();
    m_setupWindow->activateWindow();
    validateOpenRecent();
}

void CQuKSystemController::placeSetupWindow() { KvtCentreOnScreen(m_setupWindow.get(), kSetupWindowShift); }

void CQuKSystemController::selectSetupGroupFromOutline()
{
    // The group the main window shows expanded (else the one above the selected row).
    int row = 0;
    if (const CQuKNode* group = expandedOutlineGroup())
        row = group->row();
    else if (const CQuKNode* group = outlineGroupOfSelection())
        row = group->row();
    CQuKSystemSetupWindow::selectRow(m_setupWindow->ui()->m_pGroupTableView, row);
}

void CQuKSystemController::selectSetupGroupNear(int row)
{
    QTableView* table = m_setupWindow->ui()->m_pGroupTableView;
    const int rows = m_setupWindow->groupModel()->rowCount();
    if (rows == 0)
        return;
    const int nearest = std::clamp(row, 0, rows - 1);
    if (CQuKSystemSetupWindow::selectedRow(table) == nearest)
        tableViewSelectionDidChangeGroup();
    else
        CQuKSystemSetupWindow::selectRow(table, nearest);
}

void CQuKSystemController::selectOutlineFromSetupGroup()
{
    const int row = CQuKSystemSetupWindow::selectedRow(m_setupWindow->ui()->m_pGroupTableView);
    CQuKNode* root = m_pOutlineModel->rootNode();
    if (row >= 0 && row < root->childrenCount())
        selectOutlineNode(root->childAtIndexw(row));
    else
        selectOutlineNode(root);
}

void CQuKSystemController::backToMainFromSetup()
{
    if (window() != m_setupWindow.get())
        return; // an editor of the setup window is in front: it returns to the window itself
    Ui::CQuKMainWindow* main = m_pMainWindow->ui();
    Ui::CQuKSystemSetupWindow* ui = m_setupWindow->ui();
    // 1. - 2. The level controls back in the main window, at its full size, with its title.
    if (QWidget* content = m_setupWindow->takeFromPanel())
        m_pMainWindow->restoreFaderColumn(content);
    m_pLevel->backToMain(); // the whole window, 814 x 592, titled with the setup's file name
    main->m_pBackToMainButton->setVisible(false);
    // 3. A delay typed and not yet entered is written now (a whole number of 0 to 127 only).
    if (const std::optional<int> typed = TypedVideoDelay(ui->m_pVideoDelay->text());
        typed && (!m_haveVideoDelay || *typed != m_lastVideoDelayMs))
        videoDelay(ui->m_pVideoDelay);
    // 4. The group of the setup window selected in the outline.
    selectOutlineFromSetupGroup();
    // 5. The bypass buttons from the loudspeakers' states.
    QPointer<CQuKSystemController> self(this);
    auto possible = std::make_shared<std::optional<bool>>();
    setupJob(
        [possible] {
            if (!CEngineAPI::CheckDemo())
                *possible = CEngineAPI::ChangeLoudspeakerStates();
        },
        [this, possible] {
            if (possible->has_value())
                showBypassPossible(**possible);
        });
    // 6. Bypass EQ off; the outline rebuilt with its expanded group.
    KvtByPassEqOff(this);
    Update_Groups_LastExpanded();
    // 7. The main window in front, the setup window closed.
    m_inSetupMode = false;
    ++m_loudFill; // switch answers still under way are dropped
    m_loudFillShared->store(m_loudFill);
    setWindow(m_pMainWindow.get());
    m_pMainWindow->show();
    m_pMainWindow->raise();
    m_setupWindow->closeNow();
    validateOpenRecent();
    if (main->m_pOptionaldBValueCheckBox->isChecked())
        m_pLevel->optionaldBDisplayCheckBox();
    refreshSnapshot();
}

// ---- The tables ---------------------------------------------------------------------------------

void CQuKSystemController::AddCables(std::function<void()> then)
{
    const uint64_t fill = ++m_cableFill;
    auto cables = std::make_shared<QStringList>();
    setupJob(
        [cables] {
            for (unsigned i = 0; i < unsigned(kMostWalkSteps); ++i) {
                char text[KVT_TABLE_TEXT_SIZE] = {};
                if (!CEngineAPI::GetAllChannelNames(text, i))
                    break;
                cables->push_back(EngineText(text, sizeof text));
            }
        },
        [this, fill, cables, then = std::move(then)] {
            if (fill != m_cableFill)
                return;
            if (cables->size() > kMostCables)
                std::fprintf(stderr, "KVT: the setup has %lld cables; the setup window lists them all\n",
                             static_cast<long long>(cables->size()));
            CQuKSystemSetupWindow* window = m_setupWindow.get();
            Ui::CQuKSystemSetupWindow* ui = window->ui();
            const int kept = CQuKSystemSetupWindow::selectedRow(ui->m_pCableTableView);
            window->cableModel()->setItems(*cables);
            window->allowAction(ui->m_pAddCableButton, cables->size() < kMostCables);
            window->allowAction(ui->m_pEditCableButton, !cables->isEmpty());
            window->allowAction(ui->m_pDeleteCableButton, cables->size() >= 2);
            CQuKSystemSetupWindow::selectRow(ui->m_pCableTableView, kept);
            tableViewSelectionDidChangeCable();
            emit setupTablesChanged();
            if (then)
                then();
        });
}

void CQuKSystemController::AddGroups(std::function<void()> then)
{
    const uint64_t fill = ++m_groupFill;
    struct Groups {
        QStringList names;
        int active = 0;
    };
    auto groups = std::make_shared<Groups>();
    setupJob(
        [groups] {
            for (unsigned i = 0; i < unsigned(kMostWalkSteps); ++i) {
                char name[KVT_TABLE_TEXT_SIZE] = {};
                std::memcpy(name, kGroupPrefix, sizeof kGroupPrefix);
                if (!CEngineAPI::GetGroupCaption(name, i))
                    break;
                groups->names.push_back(EngineText(name, sizeof name));
            }
            groups->active = CEngineAPI::GetActiveGroup();
        },
        [this, fill, groups, then = std::move(then)] {
            if (fill != m_groupFill)
                return;
            CQuKSystemSetupWindow* window = m_setupWindow.get();
            Ui::CQuKSystemSetupWindow* ui = window->ui();
            const int kept = CQuKSystemSetupWindow::selectedRow(ui->m_pGroupTableView);
            Selected_Group_Item = groups->active - 1;
            // The selected row stays; one past the new end becomes the last row.
            const int rows = int(groups->names.size());
            const int nearest = kept < 0 || rows == 0 ? -1 : std::min(kept, rows - 1);
            {
                // The rows are the engine's already: the selection kept is no new choice.
                QSignalBlocker block(ui->m_pGroupTableView->selectionModel());
                window->groupModel()->setItems(groups->names);
                CQuKSystemSetupWindow::selectRow(ui->m_pGroupTableView, nearest);
            }
            if (nearest != kept && nearest >= 0)
                tableViewSelectionDidChangeGroup();
            ui->m_pGroupTableView->viewport()->update();
            const bool more = groups->names.size() < kMostGroups;
            window->allowAction(ui->m_pAddGroupButton, more);
            window->allowAction(ui->m_pCopyGroupButton, more && !groups->names.isEmpty());
            window->allowAction(ui->m_pEditGroupButton, !groups->names.isEmpty());
            window->allowAction(ui->m_pDeleteGroupButton, groups->names.size() >= 2);
            emit setupTablesChanged();
            if (then)
                then();
        });
}

void CQuKSystemController::AddLoudspeakers(std::function<void()> then)
{
    // Only the setup window and its editors show these rows. Outside them the walk is not made:
    // it moves the engine's current loudspeaker, which another window may be working on.
    if (!m_inSetupMode) {
        if (then)
            then();
        return;
    }
    const uint64_t fill = ++m_loudFill;
    m_loudFillShared->store(fill);
    m_setupWindow->allowAction(m_setupWindow->ui()->m_pRemovereplaceButton, false);
    auto rows = std::make_shared<std::vector<SetupLoudspeakerRow>>();
    auto capped = std::make_shared<int>(0);
    setupJob(
        [rows, capped] {
            CEngineAPI::SetCurrentID(0);
            char label[KVT_TABLE_TEXT_SIZE] = {};
            char channel[KVT_TABLE_TEXT_SIZE] = {};
            auto row = [&](const char* image, int type, const char* stored) {
                SetupLoudspeakerRow r;
                r.loud = EngineText(label, sizeof label);
                r.channel = EngineText(channel, sizeof channel);
                r.image = QString::fromLatin1(image);
                r.storedSwitch = QString::fromLatin1(stored);
                r.type = type;
                r.serial = SerialOfLabel(r.loud);
                rows->push_back(std::move(r));
            };
            // Online subwoofers.
            int subwoofers = 0;
            std::strcpy(channel, kNoChannel);
            int subRid = 2;
            for (; subwoofers < kMostRowsOfAKind && CEngineAPI::SearchSubwoofers(subRid, label, channel); ++subRid) {
                row(SetupIcon::kOnlineSubwoofer, kSubwooferRowType, "-");
                ++subwoofers;
                std::strcpy(channel, kNoChannel);
            }
            // Online monitors in channel order.
            CEngineAPI::ClearAddedTable();
            int monitors = 0;
            int rid = 2, position = 0;
            std::strcpy(channel, kNoChannel);
            for (int steps = 0; steps < kMostWalkSteps && monitors < kMostRowsOfAKind &&
                 CEngineAPI::SearchMains(rid, position, label, channel);
                 ++steps) {
                const int type =
                    CEngineAPI::TwoWayType() ? kTwoWayRowType : (CEngineAPI::ThreeWayType() ? kThreeWayRowType : 0);
                row(SetupIcon::kOnlineMonitor, type, "-");
                ++monitors;
                std::strcpy(channel, kNoChannel);
            }
            // Offline records under their header, each with its own type.
            bool header = false;
            int offlinePosition = 0, typeBit = 0;
            for (int steps = 0; steps < kMostWalkSteps * 3 &&
                 CEngineAPI::SearchOffLineSpeakers(offlinePosition, typeBit, label, channel);
                 ++steps) {
                if (!header) {
                    SetupLoudspeakerRow h;
                    h.loud = QStringLiteral("Offline Loudspeakers");
                    h.image = QString::fromLatin1(SetupIcon::kHeader);
                    rows->push_back(h);
                    header = true;
                }
                if (std::strcmp(channel, "-") == 0)
                    std::strcpy(channel, kNoChannel);
                row(typeBit == kSubwooferRowType ? SetupIcon::kOfflineSubwoofer : SetupIcon::kOfflineMonitor, typeBit,
                    "-");
            }
            // One more online loudspeaker of a kind whose rows are full: it is not listed.
            int more = 0;
            if (subwoofers >= kMostRowsOfAKind && CEngineAPI::SearchSubwoofers(subRid, label, channel))
                more |= 1;
            if (monitors >= kMostRowsOfAKind && CEngineAPI::SearchMains(rid, position, label, channel))
                more |= 2;
            *capped = more;
        },
        [this, fill, rows, capped, then = std::move(then)] {
            if (fill != m_loudFill)
                return;
            // Said once, when it begins, not on every refresh.
            if (*capped != 0 && *capped != m_loudRowsCapped)
                std::fprintf(stderr, "KVT: the setup window lists the first %d %s only\n", kMostRowsOfAKind,
                             *capped == 3 ? "subwoofers and monitors" : (*capped == 1 ? "subwoofers" : "monitors"));
            m_loudRowsCapped = *capped;
            showLoudspeakerRows(fill, std::move(*rows));
            if (then)
                then();
        });
}

void CQuKSystemController::showLoudspeakerRows(uint64_t fill, std::vector<SetupLoudspeakerRow> rows)
{
    CQuKSystemSetupWindow* window = m_setupWindow.get();
    Ui::CQuKSystemSetupWindow* ui = window->ui();
    // The selected loudspeaker stays selected when it is still listed.
    const int selected = CQuKSystemSetupWindow::selectedRow(ui->m_pLoudspeakerTableView);
    const unsigned keptSerial = selected >= 0 && selected < int(window->loudspeakerModel()->rows().size())
        ? window->loudspeakerModel()->rows()[size_t(selected)].serial
        : 0;
    const QString keptLabel =
        selected >= 0 ? window->loudspeakerModel()->value(selected, QStringLiteral("LOUD")) : QString();
    LS_Types.clear();
    for (const SetupLoudspeakerRow& row : rows)
        LS_Types.push_back(row.type);
    {
        QSignalBlocker block(ui->m_pLoudspeakerTableView->selectionModel());
        window->loudspeakerModel()->setRows(std::move(rows));
        const auto& shown = window->loudspeakerModel()->rows();
        int row = -1;
        for (size_t i = 0; i < shown.size() && selected >= 0; ++i)
            if (shown[i].loud == keptLabel || (keptSerial != 0 && shown[i].serial == keptSerial)) {
                row = int(i);
                break;
            }
        CQuKSystemSetupWindow::selectRow(ui->m_pLoudspeakerTableView, row);
    }
    emit setupTablesChanged();
    readLoudspeakerSwitches(fill);
    const bool empty = window->loudspeakerModel()->rowCount() == 0;
    if (m_selectFirstLoudspeaker) {
        m_selectFirstLoudspeaker = false;
        if (!empty) {
            // Selecting row 0 runs the selection handler.
            if (CQuKSystemSetupWindow::selectedRow(ui->m_pLoudspeakerTableView) == 0)
                tableViewSelectionDidChange();
            else
                CQuKSystemSetupWindow::selectRow(ui->m_pLoudspeakerTableView, 0);
            return;
        }
    }
    if (empty || CQuKSystemSetupWindow::selectedRow(ui->m_pLoudspeakerTableView) < 0) {
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(ui->m_pAcousticSettingsButton),
                                        static_cast<QAbstractButton*>(ui->m_pInputSettingsButton),
                                        static_cast<QAbstractButton*>(ui->m_pRemovereplaceButton),
                                        static_cast<QAbstractButton*>(ui->m_pDisplayContentButton)})
            window->allowAction(button, false);
    } else {
        tableViewSelectionDidChange();
    }
}

void CQuKSystemController::readLoudspeakerSwitches(uint64_t fill)
{
    struct Online {
        unsigned serial;
        QByteArray label;
        bool subwoofer;
    };
    std::vector<Online> online;
    for (const SetupLoudspeakerRow& row : m_setupWindow->loudspeakerModel()->rows())
        if (!row.header() && !row.offline() && row.serial != 0)
            online.push_back({row.serial, row.loud.toUtf8(), row.type == kSubwooferRowType});
    if (online.empty() || !m_inSetupMode)
        return;
    m_switchesReading = true;
    m_switchesFill = fill;
    QPointer<CQuKSystemController> self(this);
    std::shared_ptr<std::atomic<uint64_t>> newest = m_loudFillShared;
    EngineWorker::instance().post([self, fill, newest, online = std::move(online)] {
        for (const Online& speaker : online) {
            if (newest->load() != fill)
                break; // a newer fill reads the switches again
            // The loudspeaker of this serial now (it may have moved to another running ID).
            QByteArray label = speaker.label;
            label.append('\0');
            const int rid = CEngineAPI::GetRunningID(label.data());
            const char* value = "-";
            if (rid >= 2) {
                int switches[4] = {};
                int type = 0;
                if (CEngineAPI::ReadDips(rid, switches, type))
                    value = (switches[0] & (speaker.subwoofer ? 0x04 : 0x01)) != 0 ? "ON" : "OFF";
            }
            const unsigned serial = speaker.serial;
            PostToGui([self, fill, serial, value] {
                if (self)
                    self->showStoredSwitch(fill, serial, QString::fromLatin1(value));
            });
        }
        PostToGui([self, fill] {
            if (self && fill == self->m_switchesFill) {
                self->m_switchesReading = false;
                emit self->setupTablesChanged();
            }
        });
    });
}

void CQuKSystemController::showStoredSwitch(uint64_t fill, unsigned serial, const QString& value)
{
    if (fill != m_loudFill)
        return;
    if (m_setupWindow->loudspeakerModel()->setStoredSwitch(serial, value))
        emit setupTablesChanged();
}

// ---- Selection ----------------------------------------------------------------------------------

void CQuKSystemController::tableViewSelectionDidChange()
{
    CQuKSystemSetupWindow* window = m_setupWindow.get();
    Ui::CQuKSystemSetupWindow* ui = window->ui();
    const int row = CQuKSystemSetupWindow::selectedRow(ui->m_pLoudspeakerTableView);
    const auto& rows = window->loudspeakerModel()->rows();
    if (row < 0 || row >= int(rows.size()))
        return;
    const SetupLoudspeakerRow selected = rows[size_t(row)];
    // 1. What the row allows.
    const bool online = !selected.header() && !selected.offline();
    window->allowAction(ui->m_pInputSettingsButton, online);
    window->allowAction(ui->m_pAcousticSettingsButton, online);
    window->allowAction(ui->m_pRemovereplaceButton, selected.offline());
    window->allowAction(ui->m_pDisplayContentButton, !selected.header());

    // 2. - 3. On an analog system a subwoofer has nothing to edit here; the row's loudspeaker
    // becomes the current one, its attention indicator shown.
    struct Result {
        bool digital = true;
        bool currentSubwoofer = false;
        std::optional<bool> bypass;
    };
    auto result = std::make_shared<Result>();
    QByteArray label = selected.header() ? QByteArray() : selected.loud.toUtf8();
    label.append('\0');
    const uint64_t selection = ++m_loudSelection;
    setupJob(
        [result, label]() mutable {
            result->digital = CEngineAPI::CheckDigital();
            result->currentSubwoofer = CEngineAPI::SubwooferType();
            const bool demo = CEngineAPI::CheckDemo();
            if (!demo)
                result->bypass = CEngineAPI::ChangeLoudspeakerStates();
            const int rid = label.size() > 1 ? CEngineAPI::GetRunningID(label.data()) : 0;
            CEngineAPI::SetCurrentID(rid);
            if (!demo)
                CEngineAPI::ChangeAttentionState(CEngineAPI::GetCurrentID());
        },
        [this, result, selection, selected] {
            if (result->bypass)
                showBypassPossible(*result->bypass);
            if (selection != m_loudSelection)
                return;
            Ui::CQuKSystemSetupWindow* ui = m_setupWindow->ui();
            if (!result->digital &&
                (result->currentSubwoofer || selected.image == QLatin1String(SetupIcon::kOnlineSubwoofer)))
                for (QAbstractButton* button : {static_cast<QAbstractButton*>(ui->m_pInputSettingsButton),
                                                static_cast<QAbstractButton*>(ui->m_pAcousticSettingsButton),
                                                static_cast<QAbstractButton*>(ui->m_pRemovereplaceButton),
                                                static_cast<QAbstractButton*>(ui->m_pDisplayContentButton)})
                    m_setupWindow->allowAction(button, false);
        });
}

void CQuKSystemController::tableViewSelectionDidChangeGroup()
{
    const int row = CQuKSystemSetupWindow::selectedRow(m_setupWindow->ui()->m_pGroupTableView);
    if (row < 0)
        return; // no group chosen: the active group stays
    const bool changeActive = m_bChangeActive;
    // The outline follows (it is the main window's when the setup window closes), so that its
    // rebuilds meanwhile keep this group.
    if (changeActive)
        outlineOp([this, row] {
            CQuKNode* root = m_pOutlineModel->rootNode();
            if (row < root->childrenCount() && expandedOutlineGroup() != root->childAtIndexw(row)) {
                selectOutlineNode(root->childAtIndexw(row));
                expandOutlineItem(root->childAtIndexw(row));
            }
        });
    const bool dim = m_pMainWindow->ui()->m_pDimButton->isChecked();
    const int position = mainLevelPosition();
    auto bypass = std::make_shared<std::optional<bool>>();
    setupJob(
        [row, changeActive, dim, position, bypass] {
            if (changeActive && CEngineAPI::GetActiveGroup() != row + 1)
                CEngineAPI::SetActiveGroup(row + 1);
            if (CEngineAPI::CheckDemo())
                return;
            *bypass = CEngineAPI::ChangeLoudspeakerStates();
            CEngineAPI::DimVolume(dim, position);
        },
        [this, bypass] {
            if (bypass->has_value())
                showBypassPossible(**bypass);
        });
}

void CQuKSystemController::tableViewSelectionDidChangeCable()
{
    CQuKSystemSetupWindow* window = m_setupWindow.get();
    const int row = CQuKSystemSetupWindow::selectedRow(window->ui()->m_pCableTableView);
    if (row < 0)
        return;
    const uint64_t selection = ++m_cableSelection;
    auto deletable = std::make_shared<bool>(false);
    setupJob(
        [row, deletable] { *deletable = CEngineAPI::CableTotal() >= 2 && !CEngineAPI::CableInUse(unsigned(row) + 1); },
        [this, selection, deletable] {
            if (selection == m_cableSelection)
                m_setupWindow->allowAction(m_setupWindow->ui()->m_pDeleteCableButton, *deletable);
        });
}

void CQuKSystemController::selectActionForDoubleClick(const QModelIndex& index)
{
    Ui::CQuKSystemSetupWindow* ui = m_setupWindow->ui();
    if (m_setupWindow->loudspeakerModel()->rowCount() == 0 || !index.isValid())
        return;
    tableViewSelectionDidChange();
    // Column 0 opens the acoustic settings, column 1 nothing, the others the input settings, as
    // their buttons do while they are enabled.
    if (index.column() == SetupLoudspeakerModel::Loud) {
        if (ui->m_pAcousticSettingsButton->isEnabled())
            ui->m_pAcousticSettingsButton->click();
    } else if (index.column() != SetupLoudspeakerModel::Channel && ui->m_pInputSettingsButton->isEnabled())
        ui->m_pInputSettingsButton->click();
}

// ---- Moving a group -----------------------------------------------------------------------------

void CQuKSystemController::groupDropped(int from, int to)
{
    Ui::CQuKSystemSetupWindow* ui = m_setupWindow->ui();
    const int rows = m_setupWindow->groupModel()->rowCount();
    if (from < 0 || from >= rows || to < 0 || to >= rows)
        return;
    m_sDraggedRow = from;
    if (from == to) {
        CQuKSystemSetupWindow::selectRow(ui->m_pGroupTableView, to);
        return;
    }
    QStringList names = m_setupWindow->groupModel()->items();
    names.move(from, to);
    {
        QSignalBlocker block(ui->m_pGroupTableView->selectionModel());
        m_setupWindow->groupModel()->setItems(names);
    }
    setupJob([to, from] { CEngineAPI::SwapGroup(to, from); });
    // The outline shows the new order with its first group, without making it active; once it is
    // on screen the moved group is selected here and made the active one.
    m_bChangeActive = false;
    CQuKNode* root = m_pOutlineModel->rootNode();
    if (root->childrenCount() > 0) {
        selectOutlineNode(root->childAtIndexw(0));
        expandOutlineItem(root->childAtIndexw(0));
    }
    Update_Groups_LastExpanded();
    m_bChangeActive = true;
    outlineOp([this, to] { selectSetupGroupNear(to); });
    // The move is an edit like any other: stored at once.
    KvtStoreSetup(this);
    AddGroups();
}

// ---- Bypass EQ ----------------------------------------------------------------------------------

void CQuKSystemController::clickByPassEq()
{
    const bool on = m_setupWindow->ui()->m_pbyPassEqButton->isChecked();
    const bool dim = m_pMainWindow->ui()->m_pDimButton->isChecked();
    const int position = mainLevelPosition();
    setupJob([on, dim, position] {
        if (CEngineAPI::CheckDemo())
            return;
        // Silent while the filters change; a system muted before stays muted.
        bool muted = false;
        CEngineAPI::ToggleMute(muted);
        const bool wasMuted = !muted;
        if (wasMuted)
            CEngineAPI::ToggleMute(muted);
        CEngineAPI::BypassEQ(on);
        if (!wasMuted)
            CEngineAPI::ToggleMute(muted);
        CEngineAPI::DimVolume(dim, position);
    });
}

// ---- Video delay --------------------------------------------------------------------------------

void CQuKSystemController::videoDelay(QObject* sender)
{
    Ui::CQuKSystemSetupWindow* ui = m_setupWindow->ui();
    std::optional<int> ms;
    if (sender == ui->m_pVideoStepper)
        ms = ui->m_pVideoStepper->value();
    else if (sender == ui->m_pVideoDelay)
        ms = TypedVideoDelay(ui->m_pVideoDelay->text());
    auto shown = std::make_shared<int>(0);
    auto changed = std::make_shared<bool>(false);
    setupJob(
        [ms, shown, changed] {
            int before = 0;
            CEngineAPI::VideoDelay(false, before);
            if (ms) {
                int value = *ms;
                CEngineAPI::VideoDelay(true, value);
            }
            int now = 0;
            CEngineAPI::VideoDelay(false, now);
            *shown = now;
            *changed = ms.has_value();
        },
        [this, shown, changed] {
            showVideoDelay(*shown, true);
            if (*changed)
                setNeedsDialog();
        });
}

void CQuKSystemController::UpdateVideoDelay(int ms) { showVideoDelay(ms, false); }

void CQuKSystemController::showVideoDelay(int ms, bool status)
{
    Ui::CQuKSystemSetupWindow* ui = m_setupWindow->ui();
    if (status) {
        m_lastVideoDelayMs = ms;
        m_haveVideoDelay = true;
        m_pMainWindow->ui()->m_pVideoDelayField->setText(QStringLiteral("Video Delay Compensation: %1 ms").arg(ms));
    }
    ui->m_pVideoDelay->setText(QString::number(ms));
    QSignalBlocker block(ui->m_pVideoStepper);
    ui->m_pVideoStepper->setValue(std::clamp(ms, 0, kVideoDelayMax));
}

// ---- The shared procedures ----------------------------------------------------------------------

bool KvtStoreSetup(CQuKSystemController* controller, std::function<void(bool saved)> done)
{
    if (controller == nullptr)
        return false;
    controller->saveFile(std::move(done));
    return true;
}

void KvtReturnToSetupWindow(CQuKSystemController* controller)
{
    if (controller == nullptr || controller->setupWindow() == nullptr)
        return;
    CQuKSystemSetupWindow* setup = controller->setupWindow();
    QPointer<QWidget> editor = controller->window();
    controller->setWindow(setup);
    KvtCentreOnScreen(setup, kSetupWindowShift);
    setup->show();
    setup->raise();
    setup->activateWindow();
    if (editor && editor.data() != setup) {
        if (auto* own = qobject_cast<KvtControllerWindow*>(editor.data()))
            own->closeNow();
        else
            editor->close();
    }
}

void KvtByPassEqOff(CQuKSystemController* controller)
{
    if (controller == nullptr || controller->setupWindow() == nullptr)
        return;
    QPushButton* button = controller->setupWindow()->ui()->m_pbyPassEqButton;
    if (!button->isChecked())
        return;
    button->setChecked(false);
    controller->clickByPassEq();
}
