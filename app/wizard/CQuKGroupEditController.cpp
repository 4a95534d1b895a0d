#include "CQuKGroupEditController.h"

#include "CEngineAPI.h"
#include "CQuKLenghtFormatter.h"
#include "ControllerWindow.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "NameLimits.h"
#include "ui_CQuKGroupEditController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t kGroupNameSlot = 41; // the engine's group name slot with its NUL
constexpr std::size_t kTextSlot = 256; // channel and loudspeaker texts (the engine writes less)
constexpr int kFirstRid = 2; // the running IDs of the bus
constexpr int kLastRid = 124;

// A fixed text buffer for the engine, emptied, holding `text` when it fits (else left empty).
template <std::size_t N>
std::array<char, N> EngineText(const QByteArray& text = {})
{
    std::array<char, N> buffer{};
    if (std::size_t(text.size()) < N)
        std::memcpy(buffer.data(), text.constData(), std::size_t(text.size()));
    return buffer;
}

template <std::size_t N>
QString FromEngine(std::array<char, N>& buffer)
{
    buffer.back() = '\0';
    return QString::fromUtf8(buffer.data());
}

// Hands one loudspeaker row's membership for its channel to the engine (on the EngineWorker):
// the row's serial finds the loudspeaker, the channel's label its cable and side. Only a running
// ID of the bus (2 to 124) counts: for a loudspeaker that is not online the engine answers 0 or
// a record reference, and then nothing is made current or changed. False when the row's
// loudspeaker or channel was not found.
bool SendMembership(const QString& label, const QString& channel, int type)
{
    auto text = EngineText<kTextSlot>(label.toUtf8());
    const int rid = CEngineAPI::GetRunningIDOfSerial(unsigned(CEngineAPI::ToInteger(text.data())));
    if (rid < kFirstRid || rid > kLastRid)
        return false;
    CEngineAPI::SetCurrentID(rid);
    auto channelText = EngineText<kTextSlot>(channel.toUtf8());
    int side = 0, cable = 0;
    if (!CEngineAPI::GetIndexOfChannel(channelText.data(), side, cable))
        return false;
    switch (type) {
    case CQuKGroupNode::SubMember: CEngineAPI::AddSubChaFromGroup(rid, unsigned(cable), side); break;
    case CQuKGroupNode::SubNotMember: CEngineAPI::RemoveSubChaFromGroup(rid, unsigned(cable), side); break;
    case CQuKGroupNode::MonMember:
        CEngineAPI::AddMonChaFromGroup(rid, side);
        CEngineAPI::SetMonitorInputs(rid, CEngineAPI::GetCurrentGroup());
        break;
    case CQuKGroupNode::MonNotMember:
        CEngineAPI::RemoveMonChaFromGroup(rid, side);
        CEngineAPI::SetMonitorInputs(rid, CEngineAPI::GetCurrentGroup());
        break;
    default: break;
    }
    return true;
}

} // namespace

// ---- The tree's model ---------------------------------------------------------------------------

CQuKGroupTreeModel::CQuKGroupTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<CQuKGroupNode>())
{
}

CQuKGroupTreeModel::~CQuKGroupTreeModel() = default;

void CQuKGroupTreeModel::setRoot(std::unique_ptr<CQuKGroupNode> root)
{
    beginResetModel();
    m_root = std::move(root);
    endResetModel();
}

CQuKGroupNode* CQuKGroupTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<CQuKGroupNode*>(index.internalPointer()) : nullptr;
}

QModelIndex CQuKGroupTreeModel::indexOf(const CQuKGroupNode* node) const
{
    if (node == nullptr)
        return {};
    return createIndex(node->row(), 0, const_cast<CQuKGroupNode*>(node));
}

void CQuKGroupTreeModel::nodeChanged(const CQuKGroupNode* node)
{
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index);
}

QModelIndex CQuKGroupTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, m_root.get()) : QModelIndex();
    CQuKGroupNode* child = nodeOf(parent)->childAtIndx(row);
    return child != nullptr ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex CQuKGroupTreeModel::parent(const QModelIndex& index) const
{
    const CQuKGroupNode* node = nodeOf(index);
    return node != nullptr && node->parent() != nullptr ? indexOf(node->parent()) : QModelIndex();
}

int CQuKGroupTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    return nodeOf(parent)->childrenCount();
}

int CQuKGroupTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant CQuKGroupTreeModel::data(const QModelIndex& index, int role) const
{
    const CQuKGroupNode* node = nodeOf(index);
    if (node == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return node->itemName();
    case Qt::DecorationRole: {
        const QPixmap image = GroupTreeImage(node->itemType());
        return image.isNull() ? QVariant() : QVariant(image);
    }
    case Qt::ToolTipRole:
        if (node->isLoudspeaker())
            return node->isMember() ? qtTrId("GroupEdit_Member") : qtTrId("GroupEdit_NotMember");
        return {};
    default: return {};
    }
}

QVariant CQuKGroupTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("GroupName");
    return {};
}

Qt::ItemFlags CQuKGroupTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- Row images ---------------------------------------------------------------------------------

QPixmap GroupTreeImage(int type)
{
    const bool loudspeaker = type == 2 || type == -2 || type == 3 || type == -3;
    if (type != 0 && type != 1 && !loudspeaker)
        return {};
    QPixmap image(20, 20);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool member = type > 1;
    const QColor ink = loudspeaker && !member ? QColor(150, 150, 150) : QColor(40, 40, 40);
    p.setPen(QPen(ink, 1.2));
    switch (type) {
    case 0: // three loudspeakers side by side
        p.setBrush(QColor(90, 120, 170));
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(1.5 + i * 6, 5.5, 5, 10), 1, 1);
        break;
    case 1: // a cable's plug
        p.setBrush(QColor(200, 170, 60));
        p.drawRoundedRect(QRectF(3.5, 6.5, 9, 7), 1.5, 1.5);
        p.drawLine(QPointF(12.5, 10), QPointF(18.5, 10));
        p.drawLine(QPointF(1, 8.5), QPointF(3.5, 8.5));
        p.drawLine(QPointF(1, 11.5), QPointF(3.5, 11.5));
        break;
    case 2:
    case -2: // a subwoofer: a wide cabinet with one big driver
        p.setBrush(member ? QColor(70, 70, 70) : QColor(225, 225, 225));
        p.drawRoundedRect(QRectF(1.5, 3.5, 17, 13), 1.5, 1.5);
        p.setBrush(member ? QColor(170, 170, 170) : QColor(245, 245, 245));
        p.drawEllipse(QPointF(10, 10), 5, 5);
        break;
    default: // a monitor: a tall cabinet with a tweeter and a woofer
        p.setBrush(member ? QColor(70, 70, 70) : QColor(225, 225, 225));
        p.drawRoundedRect(QRectF(5.5, 1.5, 9, 17), 1.5, 1.5);
        p.setBrush(member ? QColor(170, 170, 170) : QColor(245, 245, 245));
        p.drawEllipse(QPointF(10, 5.5), 1.8, 1.8);
        p.drawEllipse(QPointF(10, 12.5), 3.5, 3.5);
        break;
    }
    if (loudspeaker && !member) { // struck through: not a member
        p.setPen(QPen(QColor(190, 40, 40), 1.6));
        p.drawLine(QPointF(2, 18), QPointF(18, 2));
    }
    return image;
}

// ---- The controller ----------------------------------------------------------------------------

// What a build read from the engine.
struct CQuKGroupEditController::Built {
    struct Row {
        QString label;
        int type;
    };
    struct Channel {
        QString name;
        std::vector<Row> rows;
    };
    QString name;
    bool named = false;
    int current = 0;
    int count = 0;
    bool more = false;
    std::vector<Channel> channels;
};

namespace {

// Reads the current group's tree: its name (an unnamed group's slot filled with `prefix` and its
// number), then each channel position's subwoofers and monitors. With `set` every one becomes a
// member. Each shown membership is sent again at once, or collected into `later`.
// `countEachPosition`: after each position the group count becomes the current group.
template <class BuiltT, class ToggleT>
void ReadTree(BuiltT& built, const QByteArray& prefix, bool set, bool countEachPosition, std::vector<ToggleT>* later)
{
    auto name = EngineText<kGroupNameSlot>(prefix);
    CEngineAPI::GetGroupName(name.data());
    built.name = FromEngine(name);
    built.named = true;
    int position = 0, out = 0;
    while (CEngineAPI::CheckCablesForGroup(position, out)) {
        auto channel = EngineText<kTextSlot>();
        CEngineAPI::GetChannelNameForGroup(out, channel.data());
        typename BuiltT::Channel row{FromEngine(channel), {}};
        auto label = EngineText<kTextSlot>();
        bool member = false;
        const auto shown = [&](int type) {
            row.rows.push_back({FromEngine(label), type});
            if (later != nullptr)
                later->push_back({row.rows.back().label, row.name, type});
            else
                SendMembership(row.rows.back().label, row.name, type);
            label = EngineText<kTextSlot>();
            member = false;
        };
        for (int rid = 2; CEngineAPI::SearchSubsFromGroup(out, label.data(), member, set, rid);)
            shown(set || member ? CQuKGroupNode::SubMember : CQuKGroupNode::SubNotMember);
        for (int rid = 2; CEngineAPI::SearchMonFromGroup(out, label.data(), member, set, rid);)
            shown(set || member ? CQuKGroupNode::MonMember : CQuKGroupNode::MonNotMember);
        // A channel that no loudspeaker carries gets no row.
        if (!row.rows.empty())
            built.channels.push_back(std::move(row));
        if (countEachPosition)
            CEngineAPI::SetNumberOfGroups(CEngineAPI::GetCurrentGroup());
    }
}

// A group name in a writable slot of the engine's size; none when it does not fit.
std::optional<std::array<char, kGroupNameSlot>> NameSlot(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || !KvtNameFits(text, kGroupNameLimit) || std::size_t(bytes.size()) >= kGroupNameSlot)
        return std::nullopt;
    return EngineText<kGroupNameSlot>(bytes);
}

} // namespace

CQuKGroupEditController::CQuKGroupEditController(QObject* parent)
    : KvtWindowController(parent)
    , m_window(std::make_unique<KvtControllerWindow>())
    , m_ui(std::make_unique<Ui::CQuKGroupEditController>())
    , m_model(new CQuKGroupTreeModel(this))
{
    m_ui->setupUi(m_window.get());
    m_outline = m_ui->m_pOutlineView2;
    m_nameField = m_ui->m_pGroupName;
    m_groupNo = m_ui->m_pGroupNo;
    setUpOutline();
    connect(m_outline, &QTreeView::doubleClicked, this, [this] { outlineAction(); });
    connect(m_ui->m_pOKButton, &QPushButton::clicked, this, [this] {
        textAction();
        emit okClicked();
    });
    connect(m_ui->m_pCancelButton, &QPushButton::clicked, this, &CQuKGroupEditController::cancelClicked);
    connect(m_window.get(), &KvtControllerWindow::closeRequested, this, &CQuKGroupEditController::closeRequested);
}

CQuKGroupEditController::CQuKGroupEditController(const PageControls& page, QObject* parent)
    : KvtWindowController(parent)
    , m_role(Role::Wizard)
    , m_outline(page.outline)
    , m_nameField(page.name)
    , m_groupNo(page.number)
    , m_addButton(page.add)
    , m_model(new CQuKGroupTreeModel(this))
{
    setUpOutline();
    connect(m_outline, &QTreeView::clicked, this, [this] { outlineAction(); });
}

CQuKGroupEditController::~CQuKGroupEditController() = default;

void CQuKGroupEditController::setUpOutline()
{
    m_nameField->setValidator(new CQuKLenghtFormatter(kGroupNameLimit, m_nameField));
    m_outline->setModel(m_model);
    m_outline->setIconSize(QSize(20, 20));
    m_outline->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_outline->setTextElideMode(Qt::ElideNone);
    // Always fully expanded: no disclosure triangles.
    m_outline->setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    connect(m_nameField, &QLineEdit::editingFinished, this, &CQuKGroupEditController::textAction);
}

int CQuKGroupEditController::getHelpPageForWindow(const QWidget* window) const
{
    return window != nullptr && window == m_window.get() ? 32 : 0;
}

QString CQuKGroupEditController::getName() const { return m_nameField->text(); }

void CQuKGroupEditController::setupWindow(int mode, int group)
{
    m_mode = mode;
    m_group = group;
    const uint64_t generation = ++m_generation;
    // The old tree goes at once: nothing of it can be clicked while the new one is read.
    m_model->setRoot(std::make_unique<CQuKGroupNode>());
    m_rows.clear();
    m_nameField->clear();
    m_groupNo->clear();
    ++m_jobs;
    m_building = true;
    auto built = std::make_shared<Built>();
    QPointer<CQuKGroupEditController> self(this);
    EngineWorker::instance().post([self, built, mode, group, generation] {
        if (group > 0)
            CEngineAPI::SetCurrentGroup(group);
        if (!CEngineAPI::GetWizardNew() && CEngineAPI::GetGroupEdit())
            CEngineAPI::StoreGroupDataForCancel();
        if (mode == CopyGroup)
            CEngineAPI::StoreGroupDataForCancel();
        built->current = CEngineAPI::GetCurrentGroup();
        built->count = CEngineAPI::GetNumberOfGroups();
        // The prefix names a group that has no name yet; the engine then stores that name.
        if (mode == NewGroup || mode == CopyGroup || mode == EditGroup)
            ReadTree<Built, Toggle>(*built, mode == EditGroup ? QByteArray() : QByteArray("Group "), mode == NewGroup,
                                    false, nullptr);
        PostToGui([self, built, generation] {
            if (!self)
                return;
            --self->m_jobs;
            self->showBuilt(*built, generation);
        });
    });
}

// ---- The wizard's group page --------------------------------------------------------------------

void CQuKGroupEditController::build(QByteArray prefix, bool set, bool countEachPosition, BuildSteps steps)
{
    const uint64_t generation = ++m_generation;
    ++m_jobs;
    m_building = true;
    auto built = std::make_shared<Built>();
    QPointer<CQuKGroupEditController> self(this);
    EngineWorker::instance().post(
        [self, built, generation, prefix = std::move(prefix), set, countEachPosition, steps = std::move(steps)] {
            if (steps)
                steps(*built);
            std::vector<Toggle> resend;
            ReadTree<Built, Toggle>(*built, prefix, set, countEachPosition, &resend);
            built->current = CEngineAPI::GetCurrentGroup();
            built->count = CEngineAPI::GetNumberOfGroups();
            built->more = CEngineAPI::MoreGroupsAllowed();
            // The tree goes on screen now; the memberships it shows follow on the bus.
            PostToGui([self, built, generation] {
                if (!self)
                    return;
                self->showBuilt(*built, generation);
            });
            for (const Toggle& t : resend)
                SendMembership(t.label, t.channel, t.type);
            PostToGui([self] {
                if (!self)
                    return;
                --self->m_jobs;
                emit self->membershipSent();
            });
        });
}

void CQuKGroupEditController::setupWizardGroups()
{
    build("Group ", true, false, [](Built&) {
        CEngineAPI::SetNumberOfGroups(1);
        CEngineAPI::SetCurrentGroup(1);
    });
}

bool CQuKGroupEditController::newGroup(bool sender)
{
    // Past the last group there is no next one, and the 33rd is never added.
    if (m_building || (sender ? !m_more : m_current >= m_count))
        return false;
    const std::optional<std::array<char, kGroupNameSlot>> name = NameSlot(m_nameField->text());
    build("Group ", sender, sender, [name](Built&) {
        if (name) {
            std::array<char, kGroupNameSlot> copy = *name;
            CEngineAPI::StoreGroupName(copy.data());
        }
        CEngineAPI::AddCurrentGroup();
    });
    return true;
}

int CQuKGroupEditController::back()
{
    if (m_current < 2)
        return 1;
    if (m_building)
        return 0;
    // The name typed for the group that is left is not stored.
    build("Group ", false, false, [](Built&) { CEngineAPI::LessCurrentGroup(); });
    return 0;
}

void CQuKGroupEditController::deAllocGroup()
{
    ++m_generation; // a build under way is not shown
    m_rows.clear();
    m_model->setRoot(std::make_unique<CQuKGroupNode>());
}

void CQuKGroupEditController::showBuilt(const Built& built, uint64_t generation)
{
    if (generation != m_generation)
        return; // a newer build is on its way
    m_building = false;
    m_rows.clear();
    auto root = std::make_unique<CQuKGroupNode>(built.named ? built.name : QString(), CQuKGroupNode::GroupRoot);
    for (const Built::Channel& channel : built.channels) {
        CQuKGroupNode* node = root->addChild(std::make_unique<CQuKGroupNode>(channel.name, CQuKGroupNode::ChannelNode));
        for (const Built::Row& row : channel.rows)
            node->addChild(std::make_unique<CQuKGroupNode>(row.label, row.type));
    }
    m_model->setRoot(std::move(root));
    m_nameField->setText(built.named ? built.name : QString());
    m_groupNo->setText(QStringLiteral("%1/%2").arg(built.current).arg(built.count));
    m_current = built.current;
    m_count = built.count;
    m_more = built.more;
    if (m_addButton != nullptr)
        m_addButton->setEnabled(built.more);
    m_outline->expandAll();
    m_outline->clearSelection();
    emit treeBuilt();
}

// ---- Names --------------------------------------------------------------------------------------

void CQuKGroupEditController::textAction()
{
    const QString text = m_nameField->text();
    if (text.isEmpty() || (m_role == Role::Wizard && m_building))
        return;
    rootNode()->setItemName(text);
    m_model->nodeChanged(rootNode());
    if (m_role != Role::Wizard)
        return;
    // Stored for the current group in a writable copy: the engine puts the group's old name back
    // into it when another group has this one.
    const std::optional<std::array<char, kGroupNameSlot>> name = NameSlot(text);
    if (!name)
        return;
    auto stored = std::make_shared<std::array<char, kGroupNameSlot>>(*name);
    ++m_jobs;
    const uint64_t generation = m_generation;
    QPointer<CQuKGroupEditController> self(this);
    EngineWorker::instance().post([self, stored, generation] {
        CEngineAPI::StoreGroupName(stored->data());
        CEngineAPI::SetGroupEdited();
        PostToGui([self, stored, generation] {
            if (!self)
                return;
            --self->m_jobs;
            if (generation == self->m_generation) {
                const QString kept = FromEngine(*stored);
                self->rootNode()->setItemName(kept);
                self->m_model->nodeChanged(self->rootNode());
                if (self->m_nameField->text() != kept)
                    self->m_nameField->setText(kept);
            }
            emit self->nameStored();
        });
    });
}

// ---- Membership ---------------------------------------------------------------------------------

void CQuKGroupEditController::toggleNode(CQuKGroupNode* node, CQuKGroupNode* parent, std::vector<Toggle>& toggles) const
{
    // The parent channel: the one given, else the row's own (a loudspeaker row is always a
    // channel's child here).
    const CQuKGroupNode* channel = parent != nullptr ? parent : node->parent();
    if (channel == nullptr)
        return;
    toggles.push_back({node->itemName(), channel->itemName(), node->itemType(), node});
}

void CQuKGroupEditController::outlineAction()
{
    // While a build is under way the tree is an empty root or the one being replaced: nothing to
    // change.
    if (m_building)
        return;
    const QModelIndexList selected = m_outline->selectionModel()->selectedRows();
    CQuKGroupNode* node = selected.size() == 1 ? m_model->nodeOf(selected.front()) : nullptr;
    if (node == nullptr)
        return;
    std::vector<Toggle> toggles;
    const auto change = [this](CQuKGroupNode* row, int type) {
        RowState& state = m_rows.try_emplace(row, RowState{row->itemType(), 0}).first->second;
        ++state.pending;
        row->setItemType(type);
        m_model->nodeChanged(row);
    };
    if (node->itemType() == CQuKGroupNode::GroupRoot) {
        return;
    } else if (node->itemType() == CQuKGroupNode::ChannelNode) {
        bool anyMember = false;
        for (int i = 0; i < node->childrenCount(); ++i)
            anyMember = anyMember || node->childAtIndx(i)->isMember();
        for (int i = 0; i < node->childrenCount(); ++i) {
            CQuKGroupNode* child = node->childAtIndx(i);
            const int magnitude = child->itemType() < 0 ? -child->itemType() : child->itemType();
            change(child, anyMember ? -magnitude : magnitude);
            toggleNode(child, node, toggles);
        }
    } else {
        change(node, -node->itemType());
        toggleNode(node, nullptr, toggles);
    }
    sendToggles(std::move(toggles));
}

void CQuKGroupEditController::sendToggles(std::vector<Toggle> toggles)
{
    if (toggles.empty())
        return;
    ++m_jobs;
    const uint64_t generation = m_generation;
    QPointer<CQuKGroupEditController> self(this);
    EngineWorker::instance().post([self, group = m_group, toggles = std::move(toggles), generation] {
        if (group > 0)
            CEngineAPI::SetCurrentGroup(group);
        std::vector<bool> found;
        for (const Toggle& t : toggles)
            found.push_back(SendMembership(t.label, t.channel, t.type));
        PostToGui([self, toggles, found, generation] {
            if (!self)
                return;
            --self->m_jobs;
            self->togglesSent(toggles, found, generation);
            emit self->membershipSent();
        });
    });
}

void CQuKGroupEditController::togglesSent(const std::vector<Toggle>& toggles, const std::vector<bool>& found,
                                          uint64_t generation)
{
    if (generation != m_generation)
        return; // the rows are gone with their tree
    for (size_t i = 0; i < toggles.size(); ++i) {
        auto it = m_rows.find(toggles[i].node);
        if (it == m_rows.end())
            continue;
        RowState& state = it->second;
        --state.pending;
        if (found[i]) {
            state.confirmed = toggles[i].type;
            continue;
        }
        // Nothing was stored or sent for this row: once no later click of it is on its way, it
        // shows what the engine holds.
        if (state.pending == 0) {
            auto* row = const_cast<CQuKGroupNode*>(toggles[i].node);
            if (row->itemType() != state.confirmed) {
                row->setItemType(state.confirmed);
                m_model->nodeChanged(row);
            }
        }
    }
}
