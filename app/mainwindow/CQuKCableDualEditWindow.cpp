/*
 * Builds the form, gives the name field its validator and joins the two type buttons in one
 * exclusive group.
 */
#include "CQuKCableDualEditWindow.h"

#include "CQuKLenghtFormatter.h"
#include "ui_CQuKCableDualEditWindow.h"

#include <QButtonGroup>

CQuKCableDualEditWindow::CQuKCableDualEditWindow(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKCableDualEditWindow>())
{
    m_ui->setupUi(this);
    m_ui->m_pDualModeField->setValidator(new CQuKLenghtFormatter(kCableNameLimit, this));
    m_type = new QButtonGroup(this);
    // Without an explicit id QButtonGroup assigns a negative one, and row + 1 would give no type.
    m_type->addButton(m_ui->m_pDualChannelSelectNormal, 0);
    m_type->addButton(m_ui->m_pDualChannelSelectLfe, 1);
}

CQuKCableDualEditWindow::~CQuKCableDualEditWindow() = default;
