/*
 * Builds the password form and hands its text field and two buttons to the KvtPasswordPrompt base;
 * setupUi() must run first, because it creates those widgets.
 */
#include "CQuKWizardPasswordWindow.h"

#include "ui_CQuKWizardPasswordWindow.h"

CQuKWizardPasswordWindow::CQuKWizardPasswordWindow(QWidget* parent)
    : KvtPasswordPrompt(parent)
    , m_ui(std::make_unique<Ui::CQuKWizardPasswordWindow>())
{
    m_ui->setupUi(this);
    setObjectName("m_pOldPassWindow");
    bindControls(m_ui->m_pPasswordText, m_ui->m_pPasswordOK, m_ui->m_pPasswordCancel);
}

CQuKWizardPasswordWindow::~CQuKWizardPasswordWindow() = default;

void CQuKWizardPasswordWindow::setFile(const QString& path) { m_ui->m_pPasswordFile->setText(path); }
