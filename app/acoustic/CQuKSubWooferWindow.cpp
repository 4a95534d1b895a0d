/*
 * Holds the subwoofer form and passes one borrowed widget in and out of its drawer, without
 * deciding where that widget goes afterwards.
 */
#include "CQuKSubWooferWindow.h"

#include "ui_CQuKSubWooferWindow.h"

#include <QLayout>

CQuKSubWooferWindow::CQuKSubWooferWindow(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKSubWooferWindow>())
{
    m_ui->setupUi(this);
    m_ui->mIREButtonSub->hide(); // shown only when a room-response result exists
    setObjectName(QStringLiteral("m_pSubWooferMonitorWindow"));
    m_ui->m_pWooferDrawer->setAccessibleName(QStringLiteral("Level controls"));
    m_ui->m_pModifiedRadioButtonWoofer->setAccessibleName(QStringLiteral("Edited or before editing"));
}

CQuKSubWooferWindow::~CQuKSubWooferWindow() = default;

void CQuKSubWooferWindow::putInPanel(QWidget* content)
{
    if (content == nullptr)
        return;
    m_panelContent = content;
    m_ui->m_pWooferDrawer->layout()->addWidget(content);
    // addWidget has made the drawer the content's parent; show also covers a widget that was
    // hidden before.
    content->show();
}

QWidget* CQuKSubWooferWindow::takeFromPanel()
{
    QWidget* content = m_panelContent;
    m_panelContent = nullptr;
    // Only the layout lets go here: unless the caller gives the content a new parent, it is
    // deleted together with the drawer.
    if (content != nullptr)
        m_ui->m_pWooferDrawer->layout()->removeWidget(content);
    return content;
}
