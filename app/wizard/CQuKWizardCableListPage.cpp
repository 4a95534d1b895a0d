/*
 * Builds the cable list's widgets; the destructor stands here, where the Ui type is complete.
 */
#include "CQuKWizardCableListPage.h"

#include "ui_CQuKWizardCableListPage.h"

CQuKWizardCableListPage::CQuKWizardCableListPage(QWidget* parent)
    : KvtControllerWindow(parent)
    , m_ui(std::make_unique<Ui::CQuKWizardCableListPage>())
{
    m_ui->setupUi(this);
}

CQuKWizardCableListPage::~CQuKWizardCableListPage() = default;
