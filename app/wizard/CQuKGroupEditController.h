// The group tree's controller, in two roles.
//
// The group editor of the system setup window: the tree of the engine's current group (its
// channels, and under each the loudspeakers that carry it, members or not), the group's name and
// its number. A double click on a loudspeaker row makes it a member for that channel or takes it
// out; on a channel row it takes every loudspeaker under it out when any is a member, else makes
// them all members. Each change goes to the engine (and so to the loudspeakers) at once; the
// system controller makes the group current before setupWindow, and stores or undoes the edit on
// OK or Cancel (okClicked, cancelClicked).
//
// The setup wizard's group page (CQuKGroupController, whose outline, name field, number and Add
// button it drives): the groups of a new setup, from group 1 of 1 with every loudspeaker a
// member. A click toggles as the double click does; the name typed is stored in the engine
// (StoreGroupName); newGroup adds a group (with the Add button) or moves on to the next one;
// back moves to the previous one.
//
// GUI thread. The engine is read and changed in EngineWorker jobs (under EngineMutex: a build
// sends every shown loudspeaker's membership again, which is a bus exchange each); the tree is
// built on the GUI thread from what the job read. The editor shows a tree once its memberships
// have been sent; the wizard's page shows it as soon as it is read, the memberships following in
// the same job, and every later job after them in posting order. A loudspeaker row whose serial
// names no loudspeaker on the bus (one that left after the build) changes nothing: no engine call
// is made for it, and the row goes back to the state the engine holds.
#pragma once

#include "CQuKGroupNode.h"
#include "WindowController.h"

#include <QAbstractItemModel>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class KvtControllerWindow;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace Ui {
class CQuKGroupEditController;
}

// The tree as the editor's outline shows it: an invisible top level whose one child is the root,
// one column "GroupName", each row's label with the image of its node's type.
class CQuKGroupTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CQuKGroupTreeModel(QObject* parent = nullptr);
    ~CQuKGroupTreeModel() override;

    CQuKGroupNode* rootNode() const { return m_root.get(); }
    // A new tree in place of the old one.
    void setRoot(std::unique_ptr<CQuKGroupNode> root);
    CQuKGroupNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const CQuKGroupNode* node) const;
    // The node's label or type changed.
    void nodeChanged(const CQuKGroupNode* node);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::unique_ptr<CQuKGroupNode> m_root;
};

class CQuKGroupEditController : public KvtWindowController {
    Q_OBJECT
public:
    enum Mode { NewGroup = 1, CopyGroup = 2, EditGroup = 3 };
    enum class Role { Editor, Wizard };
    // The wizard page's controls this controller drives.
    struct PageControls {
        QTreeView* outline = nullptr;
        QLineEdit* name = nullptr;
        QLabel* number = nullptr;
        QPushButton* add = nullptr;
    };

    // The system setup window's editor, with its own window.
    explicit CQuKGroupEditController(QObject* parent = nullptr);
    // The setup wizard's group page, on that page's controls.
    CQuKGroupEditController(const PageControls& page, QObject* parent);
    ~CQuKGroupEditController() override;

    Role role() const { return m_role; }
    // The group-edit window (never shown by the editor itself); none in the wizard's role.
    KvtControllerWindow* window() const { return m_window.get(); }
    // Prepares the editor for the engine's current group: mode 1 a new group (every loudspeaker
    // made a member, named "Group " and its number when it has no name), 2 a copy (the members the
    // copy took, named as a new group), 3 an edit (the group as it stands). Returns at once; the
    // tree is on screen when treeBuilt is emitted. Any other mode shows an unnamed root. `group`
    // (1-based) is made the engine's current group first in each of this editor's jobs, so that
    // other windows' engine work in between cannot redirect the edit; 0 keeps the engine's.
    void setupWindow(int mode, int group = 0);
    // The name field's text; empty when the user typed nothing.
    QString getName() const;
    // A double click on the selected row (see above); nothing while a build is under way.
    void outlineAction();
    // The name field's text becomes the root's label. The editor stores nothing (the system
    // controller stores getName on OK); the wizard's page stores it in the engine for the current
    // group (a name another group has is refused there, and the stored one comes back).
    void textAction();

    // ---- The wizard's group page (Role::Wizard) ----
    // Group 1 of 1, every loudspeaker a member; the Add button on.
    void setupWizardGroups();
    // With `sender` (the Add button): a new group after the current one, every loudspeaker a
    // member, which becomes the last; nothing unless more groups are allowed. Without (Next): the
    // name stored, the next group shown; nothing at or beyond the last group. False when nothing
    // was done.
    bool newGroup(bool sender);
    // 1 at group 1 (nothing changes); else the previous group is shown and 0.
    int back();
    // The current group is the last one (as the newest build read them).
    bool isLast() const { return m_current >= m_count; }
    // The tree discarded: an empty root.
    void deAllocGroup();
    int currentGroup() const { return m_current; }
    int groupCount() const { return m_count; }

    int mode() const { return m_mode; }
    // A build or a membership change is under way.
    bool busy() const { return m_jobs > 0; }
    // A build is under way (its tree is not on screen yet).
    bool building() const { return m_building; }
    CQuKGroupNode* rootNode() const { return m_model->rootNode(); }
    CQuKGroupTreeModel* model() const { return m_model; }
    QTreeView* outlineView() const { return m_outline; }
    QLineEdit* nameField() const { return m_nameField; }

    int getHelpPageForWindow(const QWidget* window) const override;

signals:
    void treeBuilt();
    void membershipSent();
    // The wizard page's name was stored (or refused, and the stored one is back in the field).
    void nameStored();
    void okClicked();
    void cancelClicked();
    // The window's close box: the system controller decides (its Cancel).
    void closeRequested();

private:
    struct Built;
    struct Toggle {
        QString label;
        QString channel;
        int type;
        const CQuKGroupNode* node = nullptr; // the clicked row; none for a build's re-send
    };
    // What a build job does before it reads the tree (the engine's group steps).
    using BuildSteps = std::function<void(Built&)>;
    void build(QByteArray prefix, bool set, bool countEachPosition, BuildSteps steps);
    void showBuilt(const Built& built, uint64_t generation);
    void sendToggles(std::vector<Toggle> toggles);
    void toggleNode(CQuKGroupNode* node, CQuKGroupNode* parent, std::vector<Toggle>& toggles) const;
    void togglesSent(const std::vector<Toggle>& toggles, const std::vector<bool>& found, uint64_t generation);
    void setUpOutline();

    Role m_role = Role::Editor;
    std::unique_ptr<KvtControllerWindow> m_window;
    std::unique_ptr<Ui::CQuKGroupEditController> m_ui;
    QTreeView* m_outline = nullptr;
    QLineEdit* m_nameField = nullptr;
    QLabel* m_groupNo = nullptr;
    QPushButton* m_addButton = nullptr; // the wizard page's
    CQuKGroupTreeModel* m_model = nullptr; // a child of this controller
    int m_mode = 0;
    int m_group = 0; // the edited group, 0: the engine's current one
    int m_jobs = 0;
    bool m_building = false;
    int m_current = 0; // the wizard page's current group and count, as the newest build read them
    int m_count = 0;
    bool m_more = false; // more groups allowed
    uint64_t m_generation = 0; // the newest build; an older one's result is dropped
    // Per clicked row: the membership type the engine holds, and the clicks not yet answered.
    struct RowState {
        int confirmed = 0;
        int pending = 0;
    };
    std::unordered_map<const CQuKGroupNode*, RowState> m_rows;
};

// The images of the group tree's rows, drawn here: by node type (0 group, 1 channel, 2 and -2 a
// subwoofer that is or is not a member, 3 and -3 a monitor); a null pixmap for any other type.
class QPixmap;
QPixmap GroupTreeImage(int type);
