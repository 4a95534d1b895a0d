/*
 * Wraps the generated form and lends its left-edge drawer to a widget that putInPanel adds and
 * takeFromPanel hands back, with m_panelContent remembering which one.
 */
#include "CQuKMonitorWindow.h"

#include "ui_CQuKMonitorWindow.h"

#include <QLayout>

CQuKMonitorWindow::CQuKMonitorWindow(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKMonitorWindow>())
{
    m_ui->setupUi(this);
    m_ui->mIREButtonLoud->hide(); // shown only when a room-response result exists
    setObjectName(QStringLiteral("m_pLoudSpeakerMonitorWindow"));
    m_ui->m_pLoudspeakerDrawer->setAccessibleName(QStringLiteral("Level controls"));
    m_ui->m_pModifiedRadioButton->setAccessibleName(QStringLiteral("Edited or before editing"));
}

// Defaulted here, where the form's type is complete, because unique_ptr needs that to delete it.
CQuKMonitorWindow::~CQuKMonitorWindow() = default;

void CQuKMonitorWindow::putInPanel(QWidget* content)
{
    if (content == nullptr)
        return;
    m_panelContent = content;
    m_ui->m_pLoudspeakerDrawer->layout()->addWidget(content);
    content->show();
}

// The content stays a child of the drawer until the caller gives it another parent; a second call
// returns null.
QWidget* CQuKMonitorWindow::takeFromPanel()
{
    QWidget* content = m_panelContent;
    m_panelContent = nullptr;
    if (content != nullptr)
        m_ui->m_pLoudspeakerDrawer->layout()->removeWidget(content);
    return content;
}
