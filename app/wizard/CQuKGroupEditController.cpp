#include "CQuKGroupEditController.h"

#include "CEngineAPI.h"
#include "CQuKLenghtFormatter.h"
#include "ControllerWindow.h"
#include "EngineWorker.h"
#include "GuiInbox.h"
#include "ui_CQuKGroupEditController.h"

#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kGroupNameSlot = 41; // the engine's group name slot with its NUL
constexpr std::size_t kTextSlot = 256; // channel and loudspeaker texts (the engine writes less)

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
// the row's serial finds the loudspeaker, the channel's label its cable and side.
void SendMembership(const QString& label, const QString& channel, int type)
{
    auto text = EngineText<kTextSlot>(label.toUtf8());
    const int rid = CEngineAPI::GetRunningIDOfSerial(unsigned(CEngineAPI::ToInteger(text.data())));
    CEngineAPI::SetCurrentID(rid);
    auto channelText = EngineText<kTextSlot>(channel.toUtf8());
    int side = 0, cable = 0;
    const bool found = CEngineAPI::GetIndexOfChannel(channelText.data(), side, cable);
    if (rid == 0 || !found)
        return;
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

// ---- The editor ---------------------------------------------------------------------------------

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
    std::vector<Channel> channels;
};

CQuKGroupEditController::CQuKGroupEditController(QObject* parent)
    : KvtWindowController(parent)
    , m_window(std::make_unique<KvtControllerWindow>())
    , m_ui(std::make_unique<Ui::CQuKGroupEditController>())
    , m_model(new CQuKGroupTreeModel(this))
{
    m_ui->setupUi(m_window.get());
    m_ui->m_pGroupName->setValidator(new CQuKLenghtFormatter(kGroupNameLimit, m_ui->m_pGroupName));
    m_ui->m_pOutlineView2->setModel(m_model);
    m_ui->m_pOutlineView2->setIconSize(QSize(20, 20));
    m_ui->m_pOutlineView2->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ui->m_pOutlineView2->setTextElideMode(Qt::ElideNone);
    // Always fully expanded: no disclosure triangles.
    m_ui->m_pOutlineView2->setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
    connect(m_ui->m_pOutlineView2, &QTreeView::doubleClicked, this, [this] { outlineAction(); });
    connect(m_ui->m_pGroupName, &QLineEdit::editingFinished, this, &CQuKGroupEditController::textAction);
    connect(m_ui->m_pOKButton, &QPushButton::clicked, this, [this] {
        textAction();
        emit okClicked();
    });
    connect(m_ui->m_pCancelButton, &QPushButton::clicked, this, &CQuKGroupEditController::cancelClicked);
    connect(m_window.get(), &KvtControllerWindow::closeRequested, this, &CQuKGroupEditController::closeRequested);
}

CQuKGroupEditController::~CQuKGroupEditController() = default;

QTreeView* CQuKGroupEditController::outlineView() const { return m_ui->m_pOutlineView2; }
QLineEdit* CQuKGroupEditController::nameField() const { return m_ui->m_pGroupName; }

int CQuKGroupEditController::getHelpPageForWindow(const QWidget* window) const
{
    return window != nullptr && window == m_window.get() ? 32 : 0;
}

QString CQuKGroupEditController::getName() const { return m_ui->m_pGroupName->text(); }

void CQuKGroupEditController::setupWindow(int mode, int group)
{
    m_mode = mode;
    m_group = group;
    const uint64_t generation = ++m_generation;
    // The old tree goes at once: nothing of it can be clicked while the new one is read.
    m_model->setRoot(std::make_unique<CQuKGroupNode>());
    m_ui->m_pGroupName->clear();
    m_ui->m_pGroupNo->clear();
    ++m_jobs;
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
        if (mode == NewGroup || mode == CopyGroup || mode == EditGroup) {
            const bool set = mode == NewGroup;
            // The prefix names a group that has no name yet; the engine then stores that name.
            auto name = EngineText<kGroupNameSlot>(mode == EditGroup ? QByteArray() : QByteArray("Group "));
            CEngineAPI::GetGroupName(name.data());
            built->name = FromEngine(name);
            built->named = true;
            int position = 0, out = 0;
            while (CEngineAPI::CheckCablesForGroup(position, out)) {
                auto channel = EngineText<kTextSlot>();
                CEngineAPI::GetChannelNameForGroup(out, channel.data());
                Built::Channel row{FromEngine(channel), {}};
                auto label = EngineText<kTextSlot>();
                bool member = false;
                for (int rid = 2; CEngineAPI::SearchSubsFromGroup(out, label.data(), member, set, rid);) {
                    const int type = set || member ? CQuKGroupNode::SubMember : CQuKGroupNode::SubNotMember;
                    row.rows.push_back({FromEngine(label), type});
                    SendMembership(row.rows.back().label, row.name, type);
                    label = EngineText<kTextSlot>();
                    member = false;
                }
                for (int rid = 2; CEngineAPI::SearchMonFromGroup(out, label.data(), member, set, rid);) {
                    const int type = set || member ? CQuKGroupNode::MonMember : CQuKGroupNode::MonNotMember;
                    row.rows.push_back({FromEngine(label), type});
                    SendMembership(row.rows.back().label, row.name, type);
                    label = EngineText<kTextSlot>();
                    member = false;
                }
                // A channel that no loudspeaker carries gets no row.
                if (!row.rows.empty())
                    built->channels.push_back(std::move(row));
            }
        }
        PostToGui([self, built, generation] {
            if (!self)
                return;
            --self->m_jobs;
            self->showBuilt(*built, generation);
        });
    });
}

void CQuKGroupEditController::showBuilt(const Built& built, uint64_t generation)
{
    if (generation != m_generation)
        return; // a newer build is on its way
    auto root = std::make_unique<CQuKGroupNode>(built.named ? built.name : QString(), CQuKGroupNode::GroupRoot);
    for (const Built::Channel& channel : built.channels) {
        CQuKGroupNode* node = root->addChild(std::make_unique<CQuKGroupNode>(channel.name, CQuKGroupNode::ChannelNode));
        for (const Built::Row& row : channel.rows)
            node->addChild(std::make_unique<CQuKGroupNode>(row.label, row.type));
    }
    m_model->setRoot(std::move(root));
    m_ui->m_pGroupName->setText(built.named ? built.name : QString());
    m_ui->m_pGroupNo->setText(QStringLiteral("%1/%2").arg(built.current).arg(built.count));
    m_ui->m_pOutlineView2->expandAll();
    m_ui->m_pOutlineView2->clearSelection();
    emit treeBuilt();
}

void CQuKGroupEditController::textAction()
{
    const QString text = m_ui->m_pGroupName->text();
    if (text.isEmpty())
        return;
    rootNode()->setItemName(text);
    m_model->nodeChanged(rootNode());
}

void CQuKGroupEditController::toggleNode(CQuKGroupNode* node, CQuKGroupNode* parent, std::vector<Toggle>& toggles) const
{
    // The parent channel: the one given, else the row's own (a loudspeaker row is always a
    // channel's child here).
    const CQuKGroupNode* channel = parent != nullptr ? parent : node->parent();
    if (channel == nullptr)
        return;
    toggles.push_back({node->itemName(), channel->itemName(), node->itemType()});
}

void CQuKGroupEditController::outlineAction()
{
    // While a build is under way the tree is an empty root: nothing to change.
    const QModelIndexList selected = m_ui->m_pOutlineView2->selectionModel()->selectedRows();
    CQuKGroupNode* node = selected.size() == 1 ? m_model->nodeOf(selected.front()) : nullptr;
    if (node == nullptr)
        return;
    std::vector<Toggle> toggles;
    if (node->itemType() == CQuKGroupNode::GroupRoot) {
        return;
    } else if (node->itemType() == CQuKGroupNode::ChannelNode) {
        bool anyMember = false;
        for (int i = 0; i < node->childrenCount(); ++i)
            anyMember = anyMember || node->childAtIndx(i)->isMember();
        for (int i = 0; i < node->childrenCount(); ++i) {
            CQuKGroupNode* child = node->childAtIndx(i);
            const int magnitude = child->itemType() < 0 ? -child->itemType() : child->itemType();
            child->setItemType(anyMember ? -magnitude : magnitude);
            m_model->nodeChanged(child);
            toggleNode(child, node, toggles);
        }
    } else {
        node->setItemType(-node->itemType());
        m_model->nodeChanged(node);
        toggleNode(node, nullptr, toggles);
    }
    sendToggles(std::move(toggles));
}

void CQuKGroupEditController::sendToggles(std::vector<Toggle> toggles)
{
    if (toggles.empty())
        return;
    ++m_jobs;
    QPointer<CQuKGroupEditController> self(this);
    EngineWorker::instance().post([self, group = m_group, toggles = std::move(toggles)] {
        if (group > 0)
            CEngineAPI::SetCurrentGroup(group);
        for (const Toggle& t : toggles)
            SendMembership(t.label, t.channel, t.type);
        PostToGui([self] {
            if (!self)
                return;
            --self->m_jobs;
            emit self->membershipSent();
        });
    });
}
