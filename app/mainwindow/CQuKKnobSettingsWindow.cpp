/*
 * Builds the form and turns its buttons and the close request into two signals. Nothing here hides
 * the window or reads the boxes, so both are left to whoever receives okClicked or cancelClicked.
 */
#include "CQuKKnobSettingsWindow.h"

#include "ui_CQuKKnobSettingsWindow.h"

CQuKKnobSettingsWindow::CQuKKnobSettingsWindow(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKKnobSettingsWindow>())
{
    m_ui->setupUi(this);
    setObjectName("m_pPowerMateConfigurationWindow");
    connect(m_ui->m_pPowerMateOK, &QPushButton::clicked, this, &CQuKKnobSettingsWindow::okClicked);
    connect(m_ui->m_pPowerMateCancel, &QPushButton::clicked, this, &CQuKKnobSettingsWindow::cancelClicked);
    connect(this, &KvtControllerWindow::closeRequested, this, &CQuKKnobSettingsWindow::cancelClicked);
}

// Defaulted here, where the form's type is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
CQuKKnobSettingsWindow::~CQuKKnobSettingsWindow() = default;

QCheckBox* CQuKKnobSettingsWindow::levelBox() const { return m_ui->m_pDisableLevelControlCheckBox; }
QCheckBox* CQuKKnobSettingsWindow::muteBox() const { return m_ui->m_pDisableMuteControlCheckBox; }
QCheckBox* CQuKKnobSettingsWindow::bypassBox() const { return m_ui->m_pDisableBMBypassControlCheckBox; }
QPushButton* CQuKKnobSettingsWindow::okButton() const { return m_ui->m_pPowerMateOK; }
QPushButton* CQuKKnobSettingsWindow::cancelButton() const { return m_ui->m_pPowerMateCancel; }
