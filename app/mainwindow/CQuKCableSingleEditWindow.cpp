/*
 * Builds the form and treats channels A and B alike, each with its own name validator and its own
 * exclusive group of type buttons.
 */
#include "CQuKCableSingleEditWindow.h"

#include "CQuKLenghtFormatter.h"
#include "ui_CQuKCableSingleEditWindow.h"

#include <QButtonGroup>

CQuKCableSingleEditWindow::CQuKCableSingleEditWindow(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKCableSingleEditWindow>())
{
    m_ui->setupUi(this);
    m_ui->m_pSingleModeChannelAField->setValidator(new CQuKLenghtFormatter(kCableNameLimit, this));
    m_ui->m_pSingleModeChannelBField->setValidator(new CQuKLenghtFormatter(kCableNameLimit, this));
    // Separate groups keep the channels independent: checking a button of A unchecks only A's
    // others, even where A's and B's buttons share a parent.
    m_typeA = new QButtonGroup(this);
    m_typeA->addButton(m_ui->m_pSingleChannelASelectNormal, 0);
    m_typeA->addButton(m_ui->m_pSingleChannelASelectLfe, 1);
    m_typeA->addButton(m_ui->m_pSingleChannelASelectNotInUse, 2);
    m_typeB = new QButtonGroup(this);
    m_typeB->addButton(m_ui->m_pSingleChannelBSelectNormal, 0);
    m_typeB->addButton(m_ui->m_pSingleChannelBSelectLfe, 1);
    m_typeB->addButton(m_ui->m_pSingleChannelBSelectNotInUse, 2);
}

CQuKCableSingleEditWindow::~CQuKCableSingleEditWindow() = default;
