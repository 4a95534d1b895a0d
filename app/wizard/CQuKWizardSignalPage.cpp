/*
 * Builds the signal-type page's form; the destructor is defined here, where the Ui type is
 * complete.
 */
#include "CQuKWizardSignalPage.h"

#include "ui_CQuKWizardSignalPage.h"

CQuKWizardSignalPage::CQuKWizardSignalPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKWizardSignalPage>())
{
    m_ui->setupUi(this);
}

CQuKWizardSignalPage::~CQuKWizardSignalPage() = default;
