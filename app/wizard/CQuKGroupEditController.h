// The group editor of the system setup window: the tree of the engine's current group (its
// channels, and under each the loudspeakers that carry it, members or not), the group's name and
// its number. A double click on a loudspeaker row makes it a member for that channel or takes it
// out; on a channel row it takes every loudspeaker under it out when any is a member, else makes
// them all members. Each change goes to the engine (and so to the loudspeakers) at once; the
// system controller makes the group current before setupWindow, and stores or undoes the edit on
// OK or Cancel (okClicked, cancelClicked).
//
// GUI thread. The engine is read and changed in EngineWorker jobs (under EngineMutex: a build
// sends every shown loudspeaker's membership again, which is a bus exchange each); the tree is
// built on the GUI thread from what the job read.
#pragma once

#include "CQuKGroupNode.h"
#include "WindowController.h"

#include <QAbstractItemModel>
#include <QString>

#include <cstdint>
#include <memory>

class KvtControllerWindow;
class QLineEdit;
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

    explicit CQuKGroupEditController(QObject* parent = nullptr);
    ~CQuKGroupEditController() override;

    // The group-edit window (never shown by the editor itself).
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
    // The name field's text becomes the root's label (nothing is stored: the system controller
    // stores getName on OK).
    void textAction();

    int mode() const { return m_mode; }
    // A build or a membership change is under way.
    bool busy() const { return m_jobs > 0; }
    CQuKGroupNode* rootNode() const { return m_model->rootNode(); }
    CQuKGroupTreeModel* model() const { return m_model; }
    QTreeView* outlineView() const;
    QLineEdit* nameField() const;

    int getHelpPageForWindow(const QWidget* window) const override;

signals:
    void treeBuilt();
    void membershipSent();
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
    };
    void showBuilt(const Built& built, uint64_t generation);
    void sendToggles(std::vector<Toggle> toggles);
    void toggleNode(CQuKGroupNode* node, CQuKGroupNode* parent, std::vector<Toggle>& toggles) const;

    std::unique_ptr<KvtControllerWindow> m_window;
    std::unique_ptr<Ui::CQuKGroupEditController> m_ui;
    CQuKGroupTreeModel* m_model = nullptr; // a child of this controller
    int m_mode = 0;
    int m_group = 0; // the edited group, 0: the engine's current one
    int m_jobs = 0;
    uint64_t m_generation = 0; // the newest build; an older one's result is dropped
};

// The images of the group tree's rows, drawn here: by node type (0 group, 1 channel, 2 and -2 a
// subwoofer that is or is not a member, 3 and -3 a monitor); a null pixmap for any other type.
class QPixmap;
QPixmap GroupTreeImage(int type);
