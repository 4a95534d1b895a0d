// The setup wizard's group page: the groups of the new setup, one at a time, each as a tree of
// its channels and the loudspeakers that carry them (CQuKGroupEditController in its wizard role
// drives the tree, the name field, the group number and Add Group). The page opens on group 1 of
// 1 with every loudspeaker a member. Next, Back, Finish and Cancel are the setup wizard's
// (CQuKWizardController), which asks this page where it stands.
#pragma once

#include "ControllerWindow.h"

#include <memory>

class CQuKGroupEditController;
class QPushButton;

namespace Ui {
class CQuKGroupController;
}

class CQuKGroupController : public KvtControllerWindow {
    Q_OBJECT
public:
    explicit CQuKGroupController(QWidget* parent = nullptr);
    ~CQuKGroupController() override;

    Ui::CQuKGroupController& ui() const { return *m_ui; }
    CQuKGroupEditController* tree() const { return m_tree; }

    // Group definition starts: group 1 of 1, every loudspeaker a member. Returns at once; the
    // tree's treeBuilt follows.
    void setupWindow();
    // With `sender` (Add Group) a new group; without (the wizard's Next) the next group. False
    // when nothing was done (no more groups allowed, no next group, or a build under way).
    bool newGroup(bool sender);
    // 1 at group 1 (nothing changes), else 0 and the previous group follows.
    int back();
    bool isLast() const;
    void deAllocGroup();
    QString getName() const;
    // The shown name stored for the current group (the wizard's Finish).
    void textAction();
    // A build of the tree is under way: the page's buttons wait for it.
    bool building() const;

signals:
    // Add Group was pressed and a new group is on its way.
    void groupAdded();

private:
    std::unique_ptr<Ui::CQuKGroupController> m_ui;
    CQuKGroupEditController* m_tree = nullptr; // a child of this window
};
