// The system controller's group and channel outline: building the tree from the engine, the
// selection and expansion rules, and the solo, mute and reset actions.
#include "CEngineAPI.h"
#include "CQuKMainWindow.h"
#include "CQuKNode.h"
#include "CQuKOutlineView.h"
#include "CQuKSystemController.h"
#include "EngineWorker.h"
#include "GroupOutlineModel.h"
#include "GuiInbox.h"
#include "KVTTypes.h"
#include "Notifier.h"
#include "SystemLevel.h"
#include "ui_CQuKMainWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The engine names an unnamed group with the prefix the caller's buffer holds and its number.
constexpr char kGroupPrefix[] = "Group ";
// Bounds on the engine's walks, so that a walk that never ends cannot hold the worker.
constexpr int kMostWalkSteps = 256;

// Text from an engine buffer: up to its terminator (within the buffer), bytes that are not UTF-8
// shown as replacement characters.
QString EngineText(char* buffer, size_t size)
{
    // strlen needs a terminator inside the buffer, so one is forced at the end; a text that fills
    // the buffer loses its last byte. `size` must be at least 1.
    buffer[size - 1] = '\0';
    return QString::fromUtf8(buffer, qsizetype(std::strlen(buffer)));
}

} // namespace

// What a rebuild reads from the engine, on the EngineWorker.
struct CQuKSystemController::OutlineSnapshot {
    struct Channel {
        QString name;
        int tag = 0; // the engine's channel number
    };
    struct Group {
        QString name;
        std::vector<Channel> channels; // at most kOutlinePositions
        int dropped = 0; // channels past the outline's positions
    };
    // In the engine's order: index i holds engine group i + 1, and later becomes row i of the
    // tree.
    std::vector<Group> groups;
};

// ---- Set-up -------------------------------------------------------------------------------------

void CQuKSystemController::setUpOutline()
{
    m_pGroupOutlineView = m_pMainWindow->ui()->m_pGroupOutlineView;
    m_pOutlineModel = new GroupOutlineModel(this);
    // The two flags read crosswise and inverted: soloNow sets m_sMuteClicked to 0 while a channel
    // is soloed, and muteNow sets m_sSoloClicked to 0. So the solo column asks the mute flag, and
    // the mute column the solo flag.
    m_pOutlineModel->setShownStates([this](int column) {
        return column == GroupOutlineModel::SoloColumn ? m_sMuteClicked == 0 : m_sSoloClicked == 0;
    });
    CQuKOutlineView* view = m_pGroupOutlineView;
    view->setModel(m_pOutlineModel);
    view->setItemDelegate(new GroupOutlineDelegate(view));
    // Groups open and close only by being selected: one expanded group, the selected one.
    view->setItemsExpandable(false);
    view->setIndentation(14);
    view->header()->setStretchLastSection(false);
    // The header has its sections only once the model is set, so these calls must stay below
    // setModel.
    view->header()->setSectionResizeMode(GroupOutlineModel::NameColumn, QHeaderView::Stretch);
    view->header()->setSectionResizeMode(GroupOutlineModel::SoloColumn, QHeaderView::ResizeToContents);
    view->header()->setSectionResizeMode(GroupOutlineModel::MuteColumn, QHeaderView::ResizeToContents);
    view->header()->setSectionsMovable(false);

    // The level keys and the selection text's border are wired with the other level controls.
    view->setShouldSelect([this](const QModelIndex& index) { return outlineShouldSelect(index); });
    // setModel gives the view a new selection model, so the connection has to be made after it,
    // and made again if the model is ever set anew.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CQuKSystemController::outlineSelectionChanged);
    // The press has already moved the selection when `clicked` arrives, so soloNow and muteNow,
    // which work on the selected row, find the clicked channel there.
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == GroupOutlineModel::SoloColumn)
            soloNow(OutlineSender::Click);
        else if (index.column() == GroupOutlineModel::MuteColumn)
            muteNow(OutlineSender::Click);
    });
    // The groups are visible only under an open root row. setItemsExpandable(false) stops the
    // user's opening and closing, not calls to expand().
    view->expand(m_pOutlineModel->indexOf(m_pOutlineModel->rootNode()));
}

bool CQuKSystemController::outlineSettled() const
{
    // Three things can be outstanding: a rebuild, operations held back for it, and engine jobs
    // whose GUI half has not run yet.
    return !m_outlineRebuilding && m_outlineWaiting.empty() && m_outlineJobs == 0;
}

// During a rebuild the rows on show are about to be replaced, so an operation is held until
// showOutlineSnapshot runs it against the new tree. The flag and the queue have no lock and belong
// to the GUI thread.
void CQuKSystemController::outlineOp(std::function<void()> op)
{
    if (m_outlineRebuilding)
        m_outlineWaiting.push_back(std::move(op));
    else
        op();
}

// Runs `job` on the engine worker and then `then` on the GUI thread. `job` must not touch the
// controller, its nodes or widgets; it takes plain values or shared data by capture and leaves its
// result there for `then`.
void CQuKSystemController::outlineJob(std::function<void()> job, std::function<void()> then)
{
    ++m_outlineJobs;
    // The controller may be destroyed while the job is under way. The check of `self` before
    // `then` also covers the raw `this` that callers capture in `then`.
    QPointer<CQuKSystemController> self(this);
    EngineWorker::instance().post([self, job = std::move(job), then = std::move(then)]() mutable {
        job();
        PostToGui([self, then = std::move(then)] {
            if (!self)
                return;
            // Lowered before `then` runs, so that code reached from it no longer counts this job
            // as outstanding in outlineSettled.
            --self->m_outlineJobs;
            if (then)
                then();
        });
    });
}

// ---- Building the tree --------------------------------------------------------------------------

void CQuKSystemController::Update_Groups()
{
    // Both flags true: the first group is selected and made active, whatever was selected before.
    outlineOp([this] { rebuildOutline(true, true); });
}

void CQuKSystemController::Update_Groups_LastExpanded()
{
    // Whether the rebuild makes the group active is decided now, by the caller's flag, even when
    // the rebuild waits for another one.
    const bool changeActive = m_bChangeActive;
    outlineOp([this, changeActive] { rebuildOutline(false, changeActive); });
}

// The first lambda reads the engine into a snapshot on the worker and the second shows it on the
// GUI thread. Both share the snapshot through the shared_ptr; the GUI half is posted only when the
// reading is done, so no lock is needed. To be called through outlineOp, which keeps two rebuilds
// from overlapping.
void CQuKSystemController::rebuildOutline(bool firstGroupActive, bool changeActive)
{
    // The group to select again: the expanded one, else the selected row's.
    int kept = 0;
    // The row is read from the old tree now, as its nodes will be gone when the snapshot is shown.
    // With nothing expanded or selected, 0 stands for the first group.
    if (!firstGroupActive) {
        if (const CQuKNode* group = expandedOutlineGroup())
            kept = group->row();
        else if (const CQuKNode* group = outlineGroupOfSelection())
            kept = group->row();
    }
    // Set before the job is posted: from here on each outlineOp waits until showOutlineSnapshot
    // clears the flag.
    m_outlineRebuilding = true;
    auto snapshot = std::make_shared<OutlineSnapshot>();
    outlineJob(
        [snapshot] {
            const int n = CEngineAPI::GetNumberOfGroups();
            for (int g = 1; g <= n; ++g) {
                // The name and cable calls below take no group number; they work on the group
                // chosen here, so this call must come first.
                CEngineAPI::SetCurrentGroup(g);
                char name[KVT_TABLE_TEXT_SIZE] = {};
                // sizeof counts the terminator too, so the engine receives a complete string.
                std::memcpy(name, kGroupPrefix, sizeof kGroupPrefix);
                CEngineAPI::GetGroupName(name);
                OutlineSnapshot::Group group;
                group.name = EngineText(name, sizeof name);
                // Both start at 0 for each group and are passed again at each step of the cable
                // walk; `entry` then tells the name and speaker calls which channel is meant.
                int position = 0, entry = 0;
                for (int steps = 0; steps < kMostWalkSteps && CEngineAPI::CheckCablesForGroup(position, entry);
                     ++steps) {
                    char channel[KVT_TABLE_TEXT_SIZE] = {};
                    CEngineAPI::GetChannelNameForGroup(entry, channel);
                    channel[sizeof channel - 1] = '\0';
                    // Listed when a subwoofer or a monitor carrying the channel has the group among
                    // its input's groups; the walks only read.
                    char speaker[KVT_TABLE_TEXT_SIZE] = {};
                    bool found = false, member = false;
                    int rid = 2;
                    for (int s = 0; s < kMostWalkSteps && !found &&
                         CEngineAPI::SearchSubsFromGroup(entry, speaker, member, false, rid);
                         ++s) {
                        // The answer is moved into `found` and `member` is cleared, so that an
                        // answer from one step cannot be taken for the next step's.
                        found = member;
                        member = false;
                    }
                    // The second walk starts from the same value as the first. As `found` is
                    // tested before the engine call, a channel already found among the subwoofers
                    // costs no monitor search.
                    rid = 2;
                    for (int s = 0; s < kMostWalkSteps && !found &&
                         CEngineAPI::SearchMonFromGroup(entry, speaker, member, false, rid);
                         ++s) {
                        found = member;
                        member = false;
                    }
                    if (!found)
                        continue;
                    // Channels past the limit are only counted, and the walk goes on, so that
                    // updateChannels can report the full number.
                    if (int(group.channels.size()) >= kOutlinePositions) {
                        ++group.dropped;
                        continue;
                    }
                    // Looked up by the engine's own bytes, before EngineText: a byte that is not
                    // UTF-8 becomes a replacement character there, and the engine would not know
                    // the name.
                    const int tag = CEngineAPI::GetTagForChannel(channel);
                    group.channels.push_back({EngineText(channel, sizeof channel), tag});
                }
                snapshot->groups.push_back(std::move(group));
            }
        },
        [this, snapshot, firstGroupActive, kept, changeActive] {
            showOutlineSnapshot(*snapshot, firstGroupActive, kept, changeActive);
        });
}

// `groupIndex` counts from 0 in the snapshot. The children are appended in snapshot order, so
// `group` must be a new node without any.
void CQuKSystemController::updateChannels(const OutlineSnapshot& snapshot, int groupIndex, CQuKNode* group)
{
    const OutlineSnapshot::Group& g = snapshot.groups[size_t(groupIndex)];
    for (const OutlineSnapshot::Channel& channel : g.channels)
        group->addChild(std::make_unique<CQuKNode>(channel.name, CQuKNode::Channel, channel.tag));
    // The listed and the dropped channels add up to the total: with 3 dropped, the message names
    // kOutlinePositions + 3.
    if (g.dropped > 0)
        std::fprintf(stderr, "KVT: group \"%s\" has %d channels; the outline shows the first %d\n",
                     g.name.toUtf8().constData(), int(g.channels.size()) + g.dropped, kOutlinePositions);
}

void CQuKSystemController::showOutlineSnapshot(const OutlineSnapshot& snapshot, bool firstGroupActive, int keptGroup,
                                               bool changeActive)
{
    // From here on the tree is the current one: what it sets off runs at once.
    m_outlineRebuilding = false;
    // The selection handler resets and activates a group only when this flag is set. It is cleared
    // because this method decides on activation itself, from `firstGroupActive` and
    // `changeActive`.
    m_flags.m_bChangeStateFlag = false;
    // Points into the old tree, so it must be cleared before the rebuild replaces the nodes; the
    // selection handler would otherwise look up a node that is gone.
    m_pPreviousItem = nullptr;
    m_pOutlineModel->rebuild([&](CQuKNode* root) {
        for (size_t i = 0; i < snapshot.groups.size(); ++i) {
            CQuKNode* group = root->addChild(std::make_unique<CQuKNode>(snapshot.groups[i].name, CQuKNode::Group));
            updateChannels(snapshot, int(i), group);
        }
    });
    CQuKNode* root = m_pOutlineModel->rootNode();
    m_pGroupOutlineView->expand(m_pOutlineModel->indexOf(root));

    if (root->childrenCount() > 0) {
        // The group count may have shrunk: with row 4 kept and 3 groups left, min(4, 2) selects
        // row 2, the last one.
        const int kept = firstGroupActive ? 0 : std::min(keptGroup, root->childrenCount() - 1);
        CQuKNode* item = root->childAtIndexw(kept);
        selectOutlineNode(item); // the selection handler shows and expands it
        if (firstGroupActive || changeActive) {
            const int number = kept + 1;
            auto possible = std::make_shared<std::optional<bool>>();
            // Here the group is made active even when CheckDemo is true; only the state change is
            // left out. `possible` then stays empty, and the bypass buttons keep their state.
            outlineJob(
                [number, possible] {
                    CEngineAPI::SetActiveGroup(number);
                    if (!CEngineAPI::CheckDemo())
                        *possible = CEngineAPI::ChangeLoudspeakerStates();
                },
                [this, possible] {
                    if (possible->has_value())
                        showBypassPossible(**possible);
                });
        }
        // Does nothing when the selection handler has already opened the item, since
        // outlineShouldExpand then refuses.
        expandOutlineItem(item);
        // Scrolling to the last channel instead of the group's own row brings the opened channels
        // into view; a group without channels falls back to its own row.
        const QModelIndex last = item->childrenCount() > 0
            ? m_pOutlineModel->indexOf(item->childAtIndexw(item->childrenCount() - 1))
            : m_pOutlineModel->indexOf(item);
        m_pGroupOutlineView->scrollTo(last);
    } else {
        m_pMainWindow->ui()->m_pGroupSelected->clear();
    }
    m_pGroupOutlineView->viewport()->update();
    emit outlineRebuilt();

    // The operations asked for meanwhile, in order, until one starts another rebuild.
    while (!m_outlineRebuilding && !m_outlineWaiting.empty()) {
        // Taken off the queue before it runs. If it starts another rebuild, the loop ends, and
        // what is left waits for that rebuild's own pass through here.
        std::function<void()> op = std::move(m_outlineWaiting.front());
        m_outlineWaiting.pop_front();
        op();
    }
}

// The new node goes below whatever row is selected; the type of that row is not checked. With no
// selection there is no parent, so the call only beeps.
void CQuKSystemController::addChilds(const QString& name, int type)
{
    CQuKNode* parent = selectedOutlineNode();
    if (parent == nullptr) {
        QApplication::beep();
        return;
    }
    m_pOutlineModel->addChild(parent, std::make_unique<CQuKNode>(name, type));
}

void CQuKSystemController::removeOutlineViewObjects()
{
    // Cleared first for the same reason as in showOutlineSnapshot: the nodes are about to go.
    m_pPreviousItem = nullptr;
    m_pOutlineModel->rebuild({});
    m_pGroupOutlineView->expand(m_pOutlineModel->indexOf(m_pOutlineModel->rootNode()));
}

// ---- Rows, selection and expansion --------------------------------------------------------------

CQuKNode* CQuKSystemController::selectedOutlineNode() const
{
    const QModelIndexList rows = m_pGroupOutlineView->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_pOutlineModel->nodeOf(rows.first());
}

// A channel stands for the group it is in and a group for itself; the root or an empty selection
// gives null, which callers must check.
CQuKNode* CQuKSystemController::outlineGroupOfSelection() const
{
    CQuKNode* item = selectedOutlineNode();
    if (item == nullptr || item == m_pOutlineModel->rootNode())
        return nullptr;
    if (item->itemType() == CQuKNode::Channel)
        return item->parent();
    return item;
}

// The search goes in row order and stops at the first open group, which is enough because
// outlineSelectionChanged closes the previous group before it opens another.
CQuKNode* CQuKSystemController::expandedOutlineGroup() const
{
    const CQuKNode* root = m_pOutlineModel->rootNode();
    for (int i = 0; i < root->childrenCount(); ++i)
        if (m_pGroupOutlineView->isExpanded(m_pOutlineModel->indexOf(root->childAtIndexw(i))))
            return root->childAtIndexw(i);
    return nullptr;
}

// 0 is free to mean "no group", as the engine's numbers begin at 1.
int CQuKSystemController::outlineGroupNumber(const CQuKNode* group) const
{
    // One group is expanded at a time, so a group's row is its 1-based number.
    return group != nullptr ? group->row() + 1 : 0;
}

// The selection signal is delivered before this returns, so a caller finds the group already
// expanded by the handler. Selecting the row that is already selected changes nothing and sends no
// signal.
void CQuKSystemController::selectOutlineNode(CQuKNode* item)
{
    m_pGroupOutlineView->selectionModel()->setCurrentIndex(
        m_pOutlineModel->indexOf(item), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// More than a yes or no: accepting a group sets m_bChangeStateFlag, which lets
// outlineSelectionChanged reset and activate that group, while accepting a channel only records
// its row. The root is refused.
bool CQuKSystemController::outlineShouldSelect(const QModelIndex& index)
{
    CQuKNode* node = m_pOutlineModel->nodeOf(index);
    if (node == nullptr || node == m_pOutlineModel->rootNode())
        return false;
    if (node->itemType() == CQuKNode::Group)
        m_flags.m_bChangeStateFlag = true;
    else
        m_sTag = node->row();
    return true;
}

bool CQuKSystemController::outlineShouldExpand(CQuKNode* item)
{
    // Only an item that is both the last one expanded and still open is refused; one that was
    // closed since may open again.
    if (item == m_pPreviousItem && m_pGroupOutlineView->isExpanded(m_pOutlineModel->indexOf(item)))
        return false;
    // Each channel row carries its own channel number, read with the tree it belongs to: after a
    // rebuild that moved a channel to another row, the row still reaches the channel it shows.
    m_pPreviousItem = item;
    return true;
}

void CQuKSystemController::expandOutlineItem(CQuKNode* item)
{
    if (outlineShouldExpand(item))
        m_pGroupOutlineView->expand(m_pOutlineModel->indexOf(item));
}

// The same handler as the one on the selection signal, but through outlineOp, so that a call
// during a rebuild works on the new tree.
void CQuKSystemController::outlineViewSelectionDidChange()
{
    outlineOp([this] { outlineSelectionChanged(); });
}

void CQuKSystemController::outlineSelectionChanged()
{
    CQuKNode* item = selectedOutlineNode();
    CQuKNode* root = m_pOutlineModel->rootNode();
    // Channel rows and the group already open end here, so moving among the channels of the open
    // group neither resets its solos and mutes nor activates it again.
    if (item == nullptr || item == root || item->itemType() != CQuKNode::Group ||
        m_pGroupOutlineView->isExpanded(m_pOutlineModel->indexOf(item)))
        return;
    m_pMainWindow->ui()->m_pGroupSelected->setText(item->itemName());
    // Must come before expandOutlineItem, which overwrites m_pPreviousItem with the new group; the
    // old one would then stay open, and expandedOutlineGroup could return the wrong group.
    if (m_pPreviousItem != nullptr && m_pPreviousItem != root && m_pPreviousItem != item &&
        m_pGroupOutlineView->isExpanded(m_pOutlineModel->indexOf(m_pPreviousItem)))
        m_pGroupOutlineView->collapse(m_pOutlineModel->indexOf(m_pPreviousItem));
    expandOutlineItem(item);
    m_pGroupOutlineView->setTag(outlineGroupNumber(item));
    if (m_flags.m_bChangeStateFlag && m_bChangeActive) {
        // The selection is already the new group, so this clears that group's solos and mutes. It
        // posts an engine job of its own; the one below repeats the activation and state change to
        // keep the result for the bypass buttons.
        resetNow(OutlineSender::None);
        const int number = outlineGroupNumber(item);
        auto possible = std::make_shared<std::optional<bool>>();
        outlineJob(
            [number, possible] {
                if (CEngineAPI::CheckDemo())
                    return;
                CEngineAPI::SetActiveGroup(number);
                *possible = CEngineAPI::ChangeLoudspeakerStates();
            },
            [this, possible] {
                if (!possible->has_value())
                    return;
                showBypassPossible(**possible);
                m_pLevel->dimAction(); // the level again, after the new group's states
            });
        // Used up at once, so one choice of a group activates it once.
        m_flags.m_bChangeStateFlag = false;
    }
    // Still set only when m_bChangeActive was false: the group was opened without being activated,
    // and a repaint is all that is left to do.
    if (m_flags.m_bChangeStateFlag)
        m_pGroupOutlineView->viewport()->update();
}

void CQuKSystemController::selectFirstOutlineGroup()
{
    outlineOp([this] {
        if (CQuKNode* first = m_pOutlineModel->rootNode()->childAtIndexw(0))
            selectOutlineNode(first);
    });
}

void CQuKSystemController::changeGroupUpDown(int direction)
{
    outlineOp([this, direction] {
        CQuKNode* group = outlineGroupOfSelection();
        if (group == nullptr)
            return;
        // A positive direction goes up the list: from row 2, direction 1 leads to row 1 and
        // direction -1 to row 3. There is no wrapping; a null node for a target past either end
        // stops the move.
        const int target = group->row() + (direction > 0 ? -1 : 1);
        CQuKNode* next = m_pOutlineModel->rootNode()->childAtIndexw(target);
        if (next == nullptr)
            return;
        // As the user's selection: the group becomes the active one.
        m_flags.m_bChangeStateFlag = true;
        selectOutlineNode(next);
    });
}

// ---- Solo, mute, reset --------------------------------------------------------------------------

void CQuKSystemController::redisplayOutline(const CQuKNode* group)
{
    m_pOutlineModel->statesChanged(group);
    m_pGroupOutlineView->viewport()->update();
}

void CQuKSystemController::soloViewClick(OutlineSender sender)
{
    outlineOp([this, sender] { soloNow(sender); });
}

void CQuKSystemController::muteViewClick(OutlineSender sender)
{
    outlineOp([this, sender] { muteNow(sender); });
}

void CQuKSystemController::resetAll(OutlineSender sender)
{
    outlineOp([this, sender] { resetNow(sender); });
}

void CQuKSystemController::resetMuteSolo()
{
    // Set at once, even if resetAll has to wait for a rebuild, so that restoreOutlineSoloMute no
    // longer sees a mute in force meanwhile.
    m_sSoloClicked = 1;
    resetAll(OutlineSender::None);
}

// A click toggles the selected channel; any other sender toggles nothing and sends the group's
// states again. With Controller the states come from m_pTheStates and are written into the nodes;
// otherwise the nodes are the source and the map is brought up to date.
void CQuKSystemController::soloNow(OutlineSender sender)
{
    CQuKNode* item = selectedOutlineNode();
    const bool click = sender == OutlineSender::Click;
    if (item != nullptr && item->state() == 1 && click) {
        // Un-solo: the other solos of the group stay; the mutes are untouched.
        if (item->itemType() != CQuKNode::Channel)
            return;
        item->setState(0);
        CQuKNode* group = item->parent();
        m_sMuteClicked = 1;
        // Collected before anything is sent, because each solo call also carries `any`, which is
        // known only after the last channel. With A and B soloed and A clicked, the list is A off,
        // B on, and `any` is true.
        std::vector<OutlineCall> calls;
        bool any = false;
        for (int k = 0; k < group->childrenCount(); ++k) {
            const CQuKNode* child = group->childAtIndexw(k);
            const bool on = child->state() == 1;
            m_pTheStates[child->tag()] = on ? 1 : 0;
            any = any || on;
            calls.push_back({on, child->tag()});
        }
        if (any)
            m_sMuteClicked = 0;
        redisplayOutline(group);
        sendOutlineCalls(std::move(calls), true, any);
        return;
    }
    if (click) {
        if (item == nullptr || item->itemType() != CQuKNode::Channel)
            return;
        // Set before the loop below, which reads the nodes and so counts this channel among the
        // group's solos.
        item->setState(1);
    }
    CQuKNode* group = outlineGroupOfSelection();
    if (group == nullptr)
        return;
    m_sMuteClicked = 1;
    std::vector<OutlineCall> calls;
    bool any = false;
    for (int k = 0; k < group->childrenCount(); ++k) {
        CQuKNode* child = group->childAtIndexw(k);
        bool on;
        if (sender != OutlineSender::Controller) {
            on = child->state() != 0;
            m_pTheStates[child->tag()] = on ? 1 : 0;
        } else {
            // find() is used because operator[] would add an entry; a channel with no kept state
            // counts as off.
            const auto kept = m_pTheStates.find(child->tag());
            on = kept != m_pTheStates.end() && kept->second != 0;
            child->setState(on ? 1 : 0);
        }
        any = any || child->state() == 1;
        calls.push_back({on, child->tag()});
    }
    if (any)
        m_sMuteClicked = 0;
    // A solo clears every mute of the group.
    for (int k = 0; k < group->childrenCount(); ++k)
        group->childAtIndexw(k)->setMute(0);
    // The mutes were just cleared, so the flag goes back to 1, meaning no mute in force.
    m_sSoloClicked = 1;
    redisplayOutline(group);
    sendOutlineCalls(std::move(calls), true, any);
}

void CQuKSystemController::muteNow(OutlineSender sender)
{
    CQuKNode* item = selectedOutlineNode();
    const bool click = sender == OutlineSender::Click;
    if (item != nullptr && item->mute() == 1 && click) {
        // Un-mute: only this channel changes.
        if (item->itemType() != CQuKNode::Channel)
            return;
        // Unlike taking off a solo, this needs one call only: a mute call carries nothing about
        // the other channels.
        item->setMute(0);
        m_pTheStates[item->tag()] = 0;
        redisplayOutline(item->parent());
        sendOutlineCalls({{false, item->tag()}}, false, false);
        return;
    }
    if (click) {
        if (item == nullptr || item->itemType() != CQuKNode::Channel)
            return;
        item->setMute(1);
    }
    CQuKNode* group = outlineGroupOfSelection();
    if (group == nullptr)
        return;
    std::vector<OutlineCall> calls;
    for (int k = 0; k < group->childrenCount(); ++k) {
        CQuKNode* child = group->childAtIndexw(k);
        bool on;
        // m_pTheStates serves both modes: from here it holds mutes where soloNow left solos. The
        // two flags set after the loop tell restoreOutlineSoloMute which kind it holds.
        if (sender != OutlineSender::Controller) {
            on = child->mute() == 1;
            m_pTheStates[child->tag()] = on ? 1 : 0;
        } else {
            const auto kept = m_pTheStates.find(child->tag());
            on = kept != m_pTheStates.end() && kept->second != 0;
            child->setMute(on ? 1 : 0);
        }
        calls.push_back({on, child->tag()});
        // A mute clears every solo of the group.
        child->setState(0);
    }
    m_sSoloClicked = 0;
    m_sMuteClicked = 1;
    redisplayOutline(group);
    sendOutlineCalls(std::move(calls), false, false);
}

void CQuKSystemController::resetNow(OutlineSender sender)
{
    // Both at 1 means neither a solo nor a mute is in force. The entries of m_pTheStates are kept,
    // but with these flags restoreOutlineSoloMute does not replay them.
    m_sMuteClicked = 1;
    m_sSoloClicked = 1;
    CQuKNode* group = outlineGroupOfSelection();
    if (group == nullptr) {
        m_pGroupOutlineView->viewport()->update();
        return;
    }
    for (int k = 0; k < group->childrenCount(); ++k) {
        group->childAtIndexw(k)->setState(0);
        group->childAtIndexw(k)->setMute(0);
    }
    redisplayOutline(group);
    // Worked out here because the worker must not touch the nodes. For Controller it is 0, and the
    // job then leaves the active group as it is and only renews the speaker states.
    const int number = sender != OutlineSender::Controller ? outlineGroupNumber(group) : 0;
    outlineJob([number] {
        if (CEngineAPI::CheckDemo())
            return;
        if (number > 0)
            CEngineAPI::SetActiveGroup(number);
        CEngineAPI::ChangeLoudspeakerStates();
    });
}

// Sends the list in order and updates the speakers once at the end, not per channel. `any` matters
// only for solos. When CheckDemo is true the engine gets none of these calls, but the level is
// still applied afterwards.
void CQuKSystemController::sendOutlineCalls(std::vector<OutlineCall> calls, bool solo, bool any)
{
    outlineJob(
        [calls = std::move(calls), solo, any] {
            if (CEngineAPI::CheckDemo())
                return;
            for (const OutlineCall& call : calls) {
                if (solo)
                    CEngineAPI::SoloChannel(call.on, call.tag, any);
                else
                    CEngineAPI::MuteChannel(call.on, call.tag);
            }
            CEngineAPI::UpdateLoudspeakerStates();
        },
        [this] { m_pLevel->dimAction(); });
}

void CQuKSystemController::showBypassPossible(bool possible)
{
    Ui::CQuKMainWindow* ui = m_pMainWindow->ui();
    ui->m_pByPassButton->setEnabled(possible);
    // isEnabled() is also false while a parent widget is disabled, so the fader button follows the
    // bypass button's effective state and not just `possible`.
    ui->m_pByPassFaderButton->setEnabled(ui->m_pByPassButton->isEnabled());
}

// Applies the kept solo or mute again and tells whether there was one. After a solo the flags are
// mute 0 and solo 1, so the solo is replayed; after a reset both are 1 and the result is false.
// True may also mean that the replay is queued behind a rebuild.
bool CQuKSystemController::restoreOutlineSoloMute(bool faderTwin)
{
    // A request from the fader's twin counts only while the main window is the one in use;
    // otherwise nothing is replayed.
    if (faderTwin && windowKind(window()) != StatusWindow::Main)
        return false;
    if (m_sMuteClicked == 0) {
        soloViewClick(OutlineSender::Controller);
        return true;
    }
    if (m_sSoloClicked == 0) {
        muteViewClick(OutlineSender::Controller);
        return true;
    }
    return false;
}
