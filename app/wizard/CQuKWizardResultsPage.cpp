/*
 * Builds the results page's form; the destructor is defined here, where the Ui type is complete.
 */
#include "CQuKWizardResultsPage.h"

#include "ui_CQuKWizardResultsPage.h"

CQuKWizardResultsPage::CQuKWizardResultsPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKWizardResultsPage>())
{
    m_ui->setupUi(this);
}

CQuKWizardResultsPage::~CQuKWizardResultsPage() = default;
