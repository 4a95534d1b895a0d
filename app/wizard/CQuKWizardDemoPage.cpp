/*
 * Builds the demo page's form; the destructor stays here, where the Ui type is complete.
 */
#include "CQuKWizardDemoPage.h"

#include "ui_CQuKWizardDemoPage.h"

CQuKWizardDemoPage::CQuKWizardDemoPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKWizardDemoPage>())
{
    m_ui->setupUi(this);
}

CQuKWizardDemoPage::~CQuKWizardDemoPage() = default;
