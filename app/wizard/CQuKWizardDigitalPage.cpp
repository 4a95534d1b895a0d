/*
 * Builds the digital-mode page's form; the destructor is defined here because unique_ptr needs the
 * complete Ui type.
 */
#include "CQuKWizardDigitalPage.h"

#include "ui_CQuKWizardDigitalPage.h"

CQuKWizardDigitalPage::CQuKWizardDigitalPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKWizardDigitalPage>())
{
    m_ui->setupUi(this);
}

CQuKWizardDigitalPage::~CQuKWizardDigitalPage() = default;
