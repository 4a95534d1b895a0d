/*
 * Puts the tree controller to work on this page's own widgets and forwards the wizard's calls to
 * it, so the group state lives there.
 */
#include "CQuKGroupController.h"

#include "CQuKGroupEditController.h"
#include "ui_CQuKGroupController.h"

#include <QPushButton>

CQuKGroupController::CQuKGroupController(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKGroupController>())
{
    m_ui->setupUi(this);
    m_tree = new CQuKGroupEditController(
        {m_ui->m_pOutlineView, m_ui->m_pGroupName, m_ui->m_pGroupNo, m_ui->m_pAddButton}, this);
    // Emitted once the work is queued, before the engine has added the group.
    connect(m_ui->m_pAddButton, &QPushButton::clicked, this, [this] {
        if (newGroup(true))
            emit groupAdded();
    });
}

// Defined here because unique_ptr needs the complete Ui type, which the header only declares.
CQuKGroupController::~CQuKGroupController() = default;

void CQuKGroupController::setupWindow() { m_tree->setupWizardGroups(); }

bool CQuKGroupController::newGroup(bool sender) { return m_tree->newGroup(sender); }

// Also 0 during a build at group 2 or later, with no step back queued.
int CQuKGroupController::back() { return m_tree->back(); }

bool CQuKGroupController::isLast() const { return m_tree->isLast(); }

void CQuKGroupController::deAllocGroup() { m_tree->deAllocGroup(); }

QString CQuKGroupController::getName() const { return m_tree->getName(); }

void CQuKGroupController::textAction() { m_tree->textAction(); }

bool CQuKGroupController::building() const { return m_tree->building(); }
