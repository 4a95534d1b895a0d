/*
 * Builds the introduction page's form, whose buttons and texts the controller reaches through
 * ui().
 */
#include "CQuKWizardIntroPage.h"

#include "ui_CQuKWizardIntroPage.h"

CQuKWizardIntroPage::CQuKWizardIntroPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKWizardIntroPage>())
{
    m_ui->setupUi(this);
}

CQuKWizardIntroPage::~CQuKWizardIntroPage() = default;
